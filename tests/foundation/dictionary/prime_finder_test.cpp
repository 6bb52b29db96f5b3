/*
 * Checks the prime search against hand-picked values and against trial division, which shares no
 * code with the routines under test. The table route, the GCD route and the primality test must
 * agree on the smallest prime strictly above a number. Further tests pin the stored blocks
 * themselves and what the block routines and the raw lookup do when a block holds nothing greater.
 */
#include "foundation/dictionary/prime_finder.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace PRIME_FINDER;

bool slowPrime(int32_t n) {
    if (n < 2) return false;
    // The divisor is 64-bit because for n near 2147483647 the loop ends at d = 46341, whose square
    // 2147488281 does not fit in 32 bits.
    for (int64_t d = 2; d * d <= n; ++d)
        if (n % d == 0) return false;
    return true;
}

TEST(PrimeFinder, NextPrimeAroundBlockEdgesAndSearch) {
    const struct {
        int32_t n, expected;
    } cases[] = {
        {-5, 2},
        {0, 2},
        {1, 2},
        {2, 3},
        {3, 5},
        {4, 5},
        {5, 7},
        {718, 719},
        {719, 727},
        {727, 733},
        {10458, 10459},
        {10459, 10463},
        {10460, 10463},
        {10463, 10477},
        {std::numeric_limits<int32_t>::min(), 2},
        {2147483646, 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NEXT_PRIME(c.n), c.expected) << c.n;
        EXPECT_EQ(NEXT_PRIME_GCD(c.n), c.expected) << c.n;
        int32_t p = 0;
        NEXT_PRIME_GCD_SUB(c.n, p);
        EXPECT_EQ(p, c.expected) << c.n;
    }
}

// Every block boundary and every number up to well past the last stored
// prime: both routes give the smallest prime strictly above n.
TEST(PrimeFinder, BothRoutesAgreeWithTrialDivision) {
    int32_t expected = 2;
    for (int32_t n = -3; n < 12000; ++n) {
        // The last answer stays valid until n reaches it, so trial division runs only then: at n =
        // 3 it moves from 3 past 4 to 5.
        if (expected <= n) {
            expected = n + 1;
            while (!slowPrime(expected)) ++expected;
        }
        ASSERT_EQ(NEXT_PRIME(n), expected) << n;
        ASSERT_EQ(NEXT_PRIME_GCD(n), expected) << n;
        ASSERT_EQ(IS_PRIME(n), slowPrime(n)) << n;
    }
    // Large numbers, including squares of primes and products of twin divisors.
    for (int32_t n : {1000000, 25000000, 1018080, 2147395599, 2147483600}) {
        // For 1018080 the first candidate is 1018081 = 1009 * 1009, which has no smaller factor to
        // reveal it. The search from 2147483600 cannot overflow, since 2147483647 is prime.
        int32_t p = n + 1;
        while (!slowPrime(p)) ++p;
        EXPECT_EQ(NEXT_PRIME(n), p) << n;
    }
}

TEST(PrimeFinder, IsPrimeCases) {
    for (int32_t n : {std::numeric_limits<int32_t>::min(), -7, 0, 1, 4, 25, 49, 121, 169, 721, 10461})
        EXPECT_FALSE(IS_PRIME(n)) << n;
    for (int32_t n : {2, 3, 719, 727, 10459, 10463, 2147483647}) EXPECT_TRUE(IS_PRIME(n)) << n;
}

TEST(PrimeFinder, BlocksHoldTheFirst1280PrimesWithoutGaps) {
    const int32_t firsts[] = {2, 727, 1621, 2659, 3673, 4759, 5851, 6977, 8167, 9319};
    const int32_t lasts[] = {719, 1619, 2657, 3671, 4751, 5849, 6971, 8161, 9311, 10459};
    // Carried across blocks, so a gap, duplicate or misplaced entry fails even where two blocks
    // meet.
    int32_t previous = 1;
    for (int32_t k = 1; k <= 10; ++k) {
        EXPECT_EQ(block(k).front(), firsts[k - 1]);
        EXPECT_EQ(block(k).back(), lasts[k - 1]);
        for (int32_t p : block(k)) {
            ASSERT_EQ(p, NEXT_PRIME_GCD(previous));
            previous = p;
        }
    }
}

TEST(PrimeFinder, BlockRoutinesGiveTheLastPrimeWhenNoneIsGreater) {
    int32_t p = 0;
    PRIME_128(719, p);
    EXPECT_EQ(p, 719);
    PRIME_128(-3, p);
    EXPECT_EQ(p, 2);
    PRIME_1280(20000, p);
    EXPECT_EQ(p, 10459);
    PRIME_1280(9319, p);
    EXPECT_EQ(p, 9323);
    // A block routine ignores earlier blocks: 100 gives 727, the first entry of block 2, not 101.
    PRIME_256(100, p);
    EXPECT_EQ(p, 727);
    PRIME_1152(8200, p);
    EXPECT_EQ(p, 8209);

    void (*const routines[])(int32_t, int32_t&) = {PRIME_128, PRIME_256, PRIME_384,  PRIME_512,  PRIME_640,
                                                   PRIME_768, PRIME_896, PRIME_1024, PRIME_1152, PRIME_1280};
    for (int32_t k = 1; k <= 10; ++k) {
        routines[k - 1](block(k).back() - 1, p);
        EXPECT_EQ(p, block(k).back()) << k;
        routines[k - 1](block(k).front() - 1, p);
        EXPECT_EQ(p, block(k).front()) << k;
    }
}

TEST(PrimeFinder, LookupLeavesItsOutputWhenNothingIsGreater) {
    // No prime is negative, so -99 surviving proves that the lookup wrote nothing.
    int32_t p = -99;
    PRIME_LOOKUP(block(1), 719, p);
    EXPECT_EQ(p, -99);
    PRIME_LOOKUP(block(1), 5000, p);
    EXPECT_EQ(p, -99);
    PRIME_LOOKUP(block(1), 2, p);
    EXPECT_EQ(p, 3);
}

}  // namespace
