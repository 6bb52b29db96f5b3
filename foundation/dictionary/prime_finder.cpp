/*
 * Answers next-prime queries from a table built at compile time, and by trial division beyond it.
 * NEXT_PRIME picks the first block whose last prime exceeds n and searches it through primeAbove
 * and PRIME_LOOKUP; from 10459 on it calls search. NEXT_PRIME_GCD goes to search without the
 * table, and IS_PRIME rests on NEXT_PRIME.
 */
#include "prime_finder.h"

#include <algorithm>
#include <limits>

namespace PRIME_FINDER {
namespace {

constexpr int32_t kBlocks = 10;
constexpr int32_t kPerBlock = 128;
constexpr int32_t kLargestPrime = std::numeric_limits<int32_t>::max();  // 2^31 - 1 is prime

// The first 1280 primes, computed once at compile time by trial division.
constexpr std::array<Block, kBlocks> makeBlocks() {
    std::array<Block, kBlocks> blocks{};
    int32_t count = 0;
    for (int32_t c = 2; count < kBlocks * kPerBlock; ++c) {
        bool prime = true;
        for (int32_t d = 2; d * d <= c; ++d) {
            if (c % d == 0) {
                prime = false;
                break;
            }
        }
        if (prime) {
            // The running count gives block and place: count 128 goes to block index 1, place 0,
            // which is 727.
            blocks[count / kPerBlock][count % kPerBlock] = c;
            ++count;
        }
    }
    return blocks;
}

constexpr std::array<Block, kBlocks> kPrimes = makeBlocks();
static_assert(kPrimes[0].front() == 2 && kPrimes[0].back() == 719);
static_assert(kPrimes[1].front() == 727 && kPrimes[9].back() == 10459);

// Smallest prime above n for n >= 5: odd candidates not divisible by 3,
// tried against the divisor pairs k, k + 2 for k = 5, 11, 17, ...
int32_t search(int32_t n) {
    // 64-bit arithmetic keeps n + 2 from overflowing when n is 2147483647; the limit test below
    // then ends the search.
    int64_t c = (n % 2 == 0) ? int64_t{n} + 1 : int64_t{n} + 2;
    for (;; c += 2) {
        if (c > kLargestPrime) return kLargestPrime;  // no larger prime fits in 32 bits
        if (c % 2 == 0 || c % 3 == 0) continue;
        // What gets here below 25 is odd and not a multiple of 3, hence prime; 25 = 5 * 5 is the
        // first composite to pass those tests.
        if (c < 25) return static_cast<int32_t>(c);
        bool prime = true;
        for (int64_t k = 5; k * k <= c; k += 6) {
            if (c % (k + 2) == 0 || c % k == 0) {
                prime = false;
                break;
            }
        }
        if (prime) return static_cast<int32_t>(c);
    }
}

// The smallest prime of the block above n; the block's last prime when none
// is.
int32_t primeAbove(const Block& b, int32_t n) {
    // Set beforehand because PRIME_LOOKUP leaves p alone when it finds nothing.
    int32_t p = b.back();
    PRIME_LOOKUP(b, n, p);
    return p;
}

void blockPrime(int32_t k, int32_t n, int32_t& p) {
    p = primeAbove(kPrimes[k - 1], n);
}

}  // namespace

const Block& block(int32_t k) {
    return kPrimes[std::clamp(k, 1, kBlocks) - 1];
}

void PRIME_LOOKUP(std::span<const int32_t, 128> block, int32_t n, int32_t& p) {
    const auto it = std::upper_bound(block.begin(), block.end(), n);
    if (it != block.end()) p = *it;
}

int32_t NEXT_PRIME(int32_t n) {
    if (n < 2) return 2;
    for (const Block& b : kPrimes) {
        // Strictly less: 719 is passed on to the second block, which yields 727.
        if (n < b.back()) return primeAbove(b, n);
    }
    return search(n);
}

int32_t NEXT_PRIME_GCD(int32_t n) {
    if (n < 2) return 2;
    // search skips multiples of 3, so it would answer 5 here.
    if (n == 2) return 3;
    if (n <= 4) return 5;
    return search(n);
}

void NEXT_PRIME_GCD_SUB(int32_t n, int32_t& p) {
    p = NEXT_PRIME_GCD(n);
}

bool IS_PRIME(int32_t n) {
    if (n < 2) return false;  // also keeps n - 1 from wrapping
    // For 9, the next prime above 8 is 11, so the answer is false.
    return NEXT_PRIME(n - 1) == n;
}

void PRIME_128(int32_t n, int32_t& p) {
    blockPrime(1, n, p);
}
// The block is fixed whatever n is: n = 5 gives 727, not 7.
void PRIME_256(int32_t n, int32_t& p) {
    blockPrime(2, n, p);
}
void PRIME_384(int32_t n, int32_t& p) {
    blockPrime(3, n, p);
}
void PRIME_512(int32_t n, int32_t& p) {
    blockPrime(4, n, p);
}
void PRIME_640(int32_t n, int32_t& p) {
    blockPrime(5, n, p);
}
void PRIME_768(int32_t n, int32_t& p) {
    blockPrime(6, n, p);
}
void PRIME_896(int32_t n, int32_t& p) {
    blockPrime(7, n, p);
}
void PRIME_1024(int32_t n, int32_t& p) {
    blockPrime(8, n, p);
}
void PRIME_1152(int32_t n, int32_t& p) {
    blockPrime(9, n, p);
}
void PRIME_1280(int32_t n, int32_t& p) {
    blockPrime(10, n, p);
}

}  // namespace PRIME_FINDER
