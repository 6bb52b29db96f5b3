#include "foundation/collections/sortsearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "foundation/base/mcpu.h"
#include "tests/support/one_cpu.h"

namespace {

using namespace SORTSEARCH;

std::vector<int32_t> positions(size_t n) {
    std::vector<int32_t> c(n);
    std::iota(c.begin(), c.end(), 1);
    return c;
}

// Keys of n elements in the shapes every sort meets: random, only few
// distinct values (0 to few - 1), ascending, descending.
std::vector<std::vector<int32_t>> keyShapes(size_t n, std::mt19937& rng, uint32_t few) {
    std::vector<std::vector<int32_t>> shapes;
    std::vector<int32_t> v(n);
    for (auto& x : v) x = static_cast<int32_t>(rng());
    shapes.push_back(v);
    for (auto& x : v) x = static_cast<int32_t>(rng() % few);
    shapes.push_back(v);
    std::iota(v.begin(), v.end(), 0);
    shapes.push_back(v);
    std::reverse(v.begin(), v.end());
    shapes.push_back(v);
    return shapes;
}

TEST(Sort, CompanionOrderOfTheHalvingPartition) {
    const struct {
        std::vector<int32_t> in, sorted, companion;
    } cases[] = {
        {{3, 1, 2}, {1, 2, 3}, {2, 3, 1}},
        {{4, 1, 3, 1, 2}, {1, 1, 2, 3, 4}, {4, 2, 5, 3, 1}},  // equal values leave in opposite order
        {{7, 7}, {7, 7}, {2, 1}},
        {{7, 7, 7}, {7, 7, 7}, {3, 2, 1}},
        {{5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
        {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {{9}, {9}, {1}},
        {{}, {}, {}},
    };
    for (const auto& c : cases) {
        auto a = c.in;
        auto comp = positions(a.size());
        QUICKSORT_I(a, comp);
        EXPECT_EQ(a, c.sorted);
        EXPECT_EQ(comp, c.companion);
        // The real form follows the integer form step for step.
        std::vector<float> r(c.in.begin(), c.in.end());
        auto rcomp = positions(r.size());
        QUICKSORT_R(r, rcomp);
        EXPECT_EQ(rcomp, c.companion);
        EXPECT_TRUE(std::is_sorted(r.begin(), r.end()));
    }
}

TEST(Sort, WithoutCompanionAndWithAShortOne) {
    std::vector<int32_t> a{3, 1, 2};
    QUICKSORT_I(a);
    EXPECT_EQ(a, (std::vector<int32_t>{1, 2, 3}));
    std::vector<int32_t> b{3, 1, 2};
    std::vector<int32_t> shortCompanion{1, 2};
    QUICKSORT_I(b, shortCompanion);  // too short to follow: nothing is touched
    EXPECT_EQ(b, (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(shortCompanion, (std::vector<int32_t>{1, 2}));
    // A longer companion: only its first n entries move.
    std::vector<int32_t> c{2, 1};
    std::vector<int32_t> longCompanion{1, 2, 3};
    QUICKSORT_I(c, longCompanion);
    EXPECT_EQ(longCompanion, (std::vector<int32_t>{2, 1, 3}));
}

// Larger arrays of many shapes: the result is sorted and the companion
// still names every element's position before the sort.
TEST(Sort, LargeArraysStaySortedWithATrueCompanion) {
    std::mt19937 rng(7);
    const size_t n = 20000;
    std::vector<std::vector<int32_t>> inputs = keyShapes(n, rng, 5);
    std::vector<int32_t> v(n);
    for (size_t k = 0; k < n; ++k) v[k] = static_cast<int32_t>(k < n / 2 ? k : n - k);  // organ pipe
    inputs.push_back(v);
    v.assign(n, std::numeric_limits<int32_t>::min());
    v[n / 2] = std::numeric_limits<int32_t>::max();
    inputs.push_back(v);
    for (const auto& input : inputs) {
        auto a = input;
        auto comp = positions(n);
        QUICKSORT_I(a, comp);
        ASSERT_TRUE(std::is_sorted(a.begin(), a.end()));
        for (size_t k = 0; k < n; ++k) ASSERT_EQ(a[k], input[comp[k] - 1]);
        auto sortedComp = comp;
        std::sort(sortedComp.begin(), sortedComp.end());
        ASSERT_EQ(sortedComp, positions(n));
    }
}

// Arrays large enough to be sorted on the cores: the values and their
// companions leave in exactly the order of the sort on one CPU, equal
// values included (their order is the sort's own), for keys of every
// shape: distinct, few distinct values, ascending, descending, a few
// sections far larger than the others, reals with negative zero.
TEST(Sort, OnTheCoresTheOrderIsThatOfOneCpu) {
    std::mt19937 rng(11);
    const size_t n = 400000;
    std::vector<std::vector<int32_t>> inputs = keyShapes(n, rng, 7);
    std::vector<int32_t> v(n);
    for (auto& x : v) x = static_cast<int32_t>(rng() % 3000);
    inputs.push_back(v);
    // Mostly one value, a few others: sections of very different sizes.
    for (size_t k = 0; k < n; ++k) v[k] = k % 1000 == 0 ? static_cast<int32_t>(rng() % 100) : 50;
    inputs.push_back(v);
    for (const auto& input : inputs) {
        auto one = input, shared = input;
        auto oneCompanion = positions(n), sharedCompanion = positions(n);
        ASSERT_TRUE(ONECPU::pinned([&] { QUICKSORT_I(one, oneCompanion); }));
        ASSERT_TRUE(ONECPU::onCpus(8, [&] { QUICKSORT_I(shared, sharedCompanion); }));
        ASSERT_TRUE(std::is_sorted(one.begin(), one.end()));
        ASSERT_EQ(shared, one);
        ASSERT_EQ(sharedCompanion, oneCompanion);
        std::vector<float> reals(input.size());
        for (size_t k = 0; k < n; ++k) reals[k] = input[k] % 5 == 0 ? -0.0f : static_cast<float>(input[k] % 9000) * 0.25f;
        auto realsOne = reals;
        auto realsCompanion = positions(n), realsOneCompanion = positions(n);
        ASSERT_TRUE(ONECPU::pinned([&] { QUICKSORT_R(realsOne, realsOneCompanion); }));
        ASSERT_TRUE(ONECPU::onCpus(8, [&] { QUICKSORT_R(reals, realsCompanion); }));
        ASSERT_EQ(realsCompanion, realsOneCompanion);
        for (size_t k = 0; k < n; ++k) ASSERT_EQ(std::signbit(reals[k]), std::signbit(realsOne[k])) << k;
        // Without a companion, on the cores as on one.
        auto bare = input;
        ASSERT_TRUE(ONECPU::onCpus(8, [&] { QUICKSORT_I(bare); }));
        ASSERT_EQ(bare, one);
    }
}

TEST(Sort, RealsWithNaNStayInsideTheArray) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> a{3.0f, nan, 1.0f, nan, 2.0f, -0.0f, 0.0f};
    auto comp = positions(a.size());
    QUICKSORT_R(a, comp);
    auto sortedComp = comp;
    std::sort(sortedComp.begin(), sortedComp.end());
    EXPECT_EQ(sortedComp, positions(a.size()));
}

TEST(Search, HalvingFindsTheFirstProbedEqualElement) {
    const struct {
        std::vector<int32_t> a;
        int32_t v, expected;
    } cases[] = {
        {{1, 3, 5, 7}, 4, 0}, {{1, 3, 5, 7}, 7, 4}, {{1, 3, 5, 7}, 1, 1},    {{1, 3, 5, 7}, 0, 0},
        {{1, 3, 5, 7}, 8, 0}, {{}, 1, 0},           {{1, 2, 2, 2, 3}, 2, 3}, {{2, 2, 2, 2}, 2, 3},
        {{5}, 5, 1},          {{5}, 4, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BINARYSEARCH_I(c.a, c.v), c.expected);
        std::vector<float> r(c.a.begin(), c.a.end());
        EXPECT_EQ(BINARYSEARCH_R(r, static_cast<float>(c.v)), c.expected);
    }
    std::vector<int32_t> big(1001);
    std::iota(big.begin(), big.end(), -500);
    for (int32_t k = 0; k < 1001; ++k) ASSERT_EQ(BINARYSEARCH_I(big, k - 500), k + 1);
    const std::vector<float> r{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(BINARYSEARCH_R(r, std::numeric_limits<float>::quiet_NaN()), 2);  // found at the first probe
}

TEST(Search, SortedNumbersGiveTheirFormerPositions) {
    std::vector<int32_t> numbers{40, 10, 30, 20};
    auto former = positions(numbers.size());
    QUICKSORT_I(numbers, former);
    const int32_t k = BINARYSEARCH_I(numbers, 30);
    ASSERT_GT(k, 0);
    EXPECT_EQ(former[k - 1], 3);
}

TEST(Mcpu, HundredthsOfAProcessorSecond) {
    EXPECT_EQ(cpuHundredths(12.345f), 1234);
    EXPECT_EQ(cpuHundredths(0.0f), 0);
    EXPECT_EQ(cpuHundredths(0.009f), 0);
    const int32_t before = MCPU();
    volatile double sink = 0;
    for (int k = 0; k < 2000000; ++k) sink = sink + std::sqrt(static_cast<double>(k));
    EXPECT_GE(MCPU(), before);
    EXPECT_GE(before, 0);
}

}  // namespace
