// The candidate time lists: sorting with near-equal times dropped, and the
// bounded append with its margins and its compaction of a full list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "tests/support/store_fixture.h"
#include "engine/modelbuild/subbld.h"

namespace {

// What the sort must give: the values in order, each kept when it differs
// from the last kept one by more than a millionth of their magnitudes.
template <class T>
std::vector<T> expectedList(std::vector<T> v) {
    std::sort(v.begin(), v.end());
    std::vector<T> kept;
    for (T t : v) {
        if (kept.empty() ||
            std::fabs(kept.back() - t) > static_cast<T>(1e-6) * (std::fabs(kept.back()) + std::fabs(t)))
            kept.push_back(t);
    }
    return kept;
}

template <class T>
std::vector<T> sorted(std::vector<T> v) {
    int32_t n = static_cast<int32_t>(v.size());
    if constexpr (std::is_same_v<T, float>) {
        CONSOR(v, n);
    } else {
        CONSORD(v, n);
    }
    v.resize(static_cast<size_t>(n));
    return v;
}

TEST(TimeListSort, Cases) {
    struct Case {
        const char* what;
        std::vector<float> in;
        std::vector<float> out;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"one", {7}, {7}},
        {"equal times", {5, 5, 5}, {5}},
        {"two reversed", {9, 2}, {2, 9}},
        // Ten elements are sorted by selection alone, eleven are partitioned first.
        {"ten", {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"eleven", {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"eleven with duplicates", {3, 1, 3, 1, 2, 2, 3, 1, 2, 0, 0}, {0, 1, 2, 3}},
        // Near 3e8 s two times less than about 600 s apart are one.
        {"relative tolerance", {3.0e8f + 500.0f, 3.0e8f, 3.0e8f + 1200.0f}, {3.0e8f, 3.0e8f + 1200.0f}},
        {"zero and tiny", {0.0f, 1e-7f, 0.0f}, {0.0f, 1e-7f}},
    };
    for (const Case& c : cases) EXPECT_EQ(sorted(c.in), c.out) << c.what;
}

// Long lists of every shape that troubles a quicksort (sorted, reversed,
// all equal, many repeats, random) come out as the reference gives them, in
// both precisions. (A range of equal times is peeled one time per
// partition, so the run of equal times is kept short here.)
TEST(TimeListSort, LongListsOfEveryShape) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> any(0.0, 1e9);
    std::uniform_int_distribution<int> repeats(0, 2000);
    const size_t n = 60000;
    std::vector<std::vector<double>> lists(5);
    for (size_t k = 0; k < n; ++k) {
        lists[0].push_back(static_cast<double>(k) * 3600.0);
        lists[1].push_back(static_cast<double>(n - k) * 3600.0);
        if (k < 2000) lists[2].push_back(86400.0);
        lists[3].push_back(repeats(random) * 86400.0);
        lists[4].push_back(any(random));
    }
    for (size_t s = 0; s < lists.size(); ++s) {
        EXPECT_EQ(sorted(lists[s]), expectedList(lists[s])) << s;
        std::vector<float> single(lists[s].begin(), lists[s].end());
        EXPECT_EQ(sorted(single), expectedList(single)) << s;
    }
}

class TimeListAppend : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
    }
};

TEST_F(TimeListAppend, OnlyTimesInsideTheRun) {
    std::vector<float> x(10, -1.0f);
    int32_t n = 0;
    int32_t status = -5;
    const std::vector<float> v = {0.0f, 0.00005f, 0.001f, 50.0f, 100.0f, 99.99995f, 120.0f, -3.0f, 50.0f};
    CONSTO(x, n, v, 0.0, 100.0, status);
    EXPECT_EQ(status, 0);
    // Duplicates stay until the next sort.
    EXPECT_EQ(std::vector<float>(x.begin(), x.begin() + n), (std::vector<float>{0.001f, 50.0f, 50.0f}));

    // The double-precision twin has no margin.
    std::vector<double> xd(10, -1.0);
    int32_t nd = 0;
    CONSTOD(xd, nd, std::vector<double>{0.0, 1e-9, 100.0 - 1e-9, 100.0}, 0.0, 100.0, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::vector<double>(xd.begin(), xd.begin() + nd), (std::vector<double>{1e-9, 100.0 - 1e-9}));
}

// A full list is sorted and thinned before the next time is added; the
// duplicates it drops make room for the rest.
TEST_F(TimeListAppend, FullListIsCompacted) {
    std::vector<float> x(kTimeListLimit);
    int32_t n = kTimeListLimit - 1;
    for (int32_t k = 0; k < n; ++k) x[static_cast<size_t>(k)] = static_cast<float>((k % 30000) + 1);
    std::vector<float> v;
    for (int32_t k = 0; k < 10; ++k) v.push_back(40000.0f + static_cast<float>(k));
    int32_t status = 0;
    CONSTO(x, n, v, 0.0, 1e6, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(n, 30000 + 10);
    EXPECT_EQ(x[0], 1.0f);
    EXPECT_EQ(x[29999], 30000.0f);
    EXPECT_EQ(x[30000], 40000.0f);
    EXPECT_EQ(x[static_cast<size_t>(n - 1)], 40009.0f);
}

TEST_F(TimeListAppend, FullListOfDistinctTimesIsAnError) {
    std::vector<float> x(kTimeListLimit);
    int32_t n = kTimeListLimit;
    for (int32_t k = 0; k < n; ++k) x[static_cast<size_t>(k)] = static_cast<float>(n - k);
    int32_t status = 0;
    CONSTO(x, n, std::vector<float>{0.5f}, 0.0, 1e6, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Too many different times were found."), std::string::npos);
    EXPECT_EQ(traceback(), std::vector<std::string>{"consto"});
    // The list keeps its compacted (sorted) contents.
    EXPECT_EQ(n, kTimeListLimit);
    EXPECT_EQ(x[0], 1.0f);
    EXPECT_EQ(x[static_cast<size_t>(n - 1)], static_cast<float>(kTimeListLimit));
}

}  // namespace
