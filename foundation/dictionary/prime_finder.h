// Prime numbers for the slot counts of the hash tables.
//
// The first 1280 primes (2 to 10459) are held in ten constant blocks of 128;
// a number below 10459 is answered by a short scan of one block, a larger one
// by trial division with the divisors 6j - 1 and 6j + 1. All arithmetic is
// signed 32-bit; nothing is reported.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace PRIME_FINDER {

using Block = std::array<int32_t, 128>;

// Block k (1 to 10) holds primes number 128(k-1)+1 to 128k.
const Block& block(int32_t k);

// The smallest prime strictly greater than n (2 for every n below 2). For n
// of 2147483647 and above no such prime fits; the result is then 2147483647.
int32_t NEXT_PRIME(int32_t n);
// The same number, found without the blocks.
int32_t NEXT_PRIME_GCD(int32_t n);
void NEXT_PRIME_GCD_SUB(int32_t n, int32_t& p);
// True exactly when n is prime.
bool IS_PRIME(int32_t n);

// p becomes the first prime of the block greater than n, or the block's last
// prime when none is.
void PRIME_128(int32_t n, int32_t& p);
void PRIME_256(int32_t n, int32_t& p);
void PRIME_384(int32_t n, int32_t& p);
void PRIME_512(int32_t n, int32_t& p);
void PRIME_640(int32_t n, int32_t& p);
void PRIME_768(int32_t n, int32_t& p);
void PRIME_896(int32_t n, int32_t& p);
void PRIME_1024(int32_t n, int32_t& p);
void PRIME_1152(int32_t n, int32_t& p);
void PRIME_1280(int32_t n, int32_t& p);

// p becomes the first value of the ascending block greater than n; when none
// is, p is left as it was.
void PRIME_LOOKUP(std::span<const int32_t, 128> block, int32_t n, int32_t& p);

}  // namespace PRIME_FINDER
