// Field texts of the records that the table writers build themselves, a
// record buffer at a time, for tables of a million records and more: every
// value formatted in place, without a text object or a formatted-output
// call per value.
//
// A number goes into its field right-aligned with its decimals, exactly as
// the formatted write "%*.*f" gives it (rounded to the nearest decimal, a tie
// of the binary value to the even digit); an integer as its digits. The put
// routines write a number only where its text at the field's decimals fits
// the field; one that does not, and one that is no number (NaN, infinite),
// they leave to the one rule of every writer (foundation/base/numberfit.h):
// fitNumber and fitInteger write it with as many decimals as fit, or tell
// the writer that its field is to be widened, or that it is no number. No
// field is ever filled with stars. Texts are left-aligned and padded with
// blanks.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "dbopen.h"
#include "foundation/base/numberfit.h"

namespace DBFIELDS {

// Writes value with the given decimals (0 to 15) right-aligned into the
// width bytes at field (blank-filled to its left). False, with the field as
// it was, when the text does not fit or the value is no number.
bool putNumber(char* field, int32_t width, int32_t decimals, double value);

// A number that putNumber did not write, by the one rule (NUMBERFIT::fixed):
// with as many decimals as fit, right-aligned in the field (FewerDecimals);
// a number whose digits before the point do not fit (Wider, whose text the
// writer keeps for the widened field) and a value that is no number
// (NoNumber) leave the field blank. A number that fits is written as
// putNumber writes it (Exact).
NUMBERFIT::Fitted fitNumber(char* field, int32_t width, int32_t decimals, double value);

// Copies a field of width bytes (a value formed once and repeated in
// another record); up to 16 bytes in fixed-size moves that need no library
// call.
inline void copyField(char* to, const char* from, int32_t width) {
    if (width > 16) {
        std::memcpy(to, from, static_cast<size_t>(width));
    } else if (width >= 8) {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + width - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + width - 8, &b, 8);
    } else if (width >= 4) {
        uint32_t a = 0, b = 0;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + width - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + width - 4, &b, 4);
    } else {
        for (int32_t k = 0; k < width; ++k) to[k] = from[k];
    }
}

// The short form of putNumber, inline for loops that format one column of
// many records: a value whose digits (at most nine of them decimals), read
// as an integer, lie below 2^52, in a field of at most 16 bytes; those of
// at most ten digits (which fit 32 bits also after rounding up) in 32-bit
// arithmetic. Decimals is an int32_t, or a std::integral_constant of one
// (withDecimals), with which the powers and divisions become constants.
// Returns 1 when written, 0 when the text does not fit (the field then as it
// was), -1 for any other value, which putNumber then writes.
namespace SHORTFORM {

inline constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
inline constexpr uint32_t kPowers[] = {1u,      10u,      100u,      1000u,      10000u,
                                       100000u, 1000000u, 10000000u, 100000000u, 1000000000u};
inline constexpr double kScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// The number of decimal digits of v (1 for 0): from its bit length (times
// log10 2, at most one too low), then one comparison.
inline int32_t digitCount(uint32_t v) {
    const int32_t bits = 32 - std::countl_zero(v | 1);
    const int32_t n = (bits * 1233) >> 12;
    return std::max(n + (v >= kPowers[n] ? 1 : 0), 1);
}

// v / 10^d without a division: v times 2^64 / 10^d rounded up, of which
// the high 64 bits are the quotient (the error is below v 2^-64 < 2^-32,
// less than the least distance 10^-9 of v / 10^d from the next integer
// above it). (2^64 - 1) / 10^d + 1 is that reciprocal, as 10^d does not
// divide 2^64.
inline uint32_t dividedByPower(uint32_t v, int32_t d) {
    static constexpr auto kReciprocals = [] {
        std::array<uint64_t, 10> r{};
        for (size_t k = 1; k < r.size(); ++k) r[k] = ~uint64_t{0} / kPowers[k] + 1;
        return r;
    }();
    if (d == 0) return v;
    return static_cast<uint32_t>((static_cast<unsigned __int128>(v) * kReciprocals[static_cast<size_t>(d)]) >> 64);
}

// Writes the count (at most 10) last digits of v, leading zeros where v
// has fewer, so that the last ends just before end: four digits at a step,
// each step's two pairs apart from the next step's division.
inline void digits(char* end, uint32_t v, int32_t count) {
    for (; count >= 4; count -= 4) {
        const uint32_t q = v / 10000, r = v - q * 10000;
        const uint32_t high = r / 100, low = r - high * 100;
        end -= 4;
        std::memcpy(end, kPairs + 2 * high, 2);
        std::memcpy(end + 2, kPairs + 2 * low, 2);
        v = q;
    }
    if (count >= 2) {
        const uint32_t q = v / 100;
        end -= 2;
        std::memcpy(end, kPairs + 2 * (v - q * 100), 2);
        v = q;
        count -= 2;
    }
    if (count == 1) *--end = static_cast<char>('0' + v % 10);
}

// Blanks width (at most 16) bytes in two fixed-size stores that overlap.
inline void blank(char* field, int32_t width) {
    constexpr uint64_t kBlanks = 0x2020202020202020ull;
    if (width >= 8) {
        std::memcpy(field, &kBlanks, 8);
        std::memcpy(field + width - 8, &kBlanks, 8);
    } else if (width >= 4) {
        std::memcpy(field, &kBlanks, 4);
        std::memcpy(field + width - 4, &kBlanks, 4);
    } else {
        for (int32_t k = 0; k < width; ++k) field[k] = ' ';
    }
}

// The number of decimal digits of v below 10^16 (1 for 0).
inline int32_t digitCount64(uint64_t v) {
    static constexpr uint64_t kPowers64[] = {1ull,
                                             10ull,
                                             100ull,
                                             1000ull,
                                             10000ull,
                                             100000ull,
                                             1000000ull,
                                             10000000ull,
                                             100000000ull,
                                             1000000000ull,
                                             10000000000ull,
                                             100000000000ull,
                                             1000000000000ull,
                                             10000000000000ull,
                                             100000000000000ull,
                                             1000000000000000ull,
                                             10000000000000000ull};
    const int32_t bits = 64 - std::countl_zero(v | 1);
    const int32_t n = (bits * 1233) >> 12;
    return std::max(n + (v >= kPowers64[n] ? 1 : 0), 1);
}

}  // namespace SHORTFORM

// The field of putShortNumber from magnitude = |value| 10^d: below 4e9 in
// 32-bit arithmetic, below 2^52 (where the integer part is the truncation)
// in 64-bit arithmetic, the integral digits then in two runs of at most
// eight. Returns as putShortNumber.
template <class Unsigned, class Decimals>
[[gnu::always_inline]] inline int putScaled(char* field, int32_t width, Decimals decimals, double value,
                                            double magnitude) {
    constexpr bool kWide = sizeof(Unsigned) == 8;
    const int32_t d = decimals;
    const Unsigned whole = static_cast<Unsigned>(magnitude);
    const double fraction = magnitude - static_cast<double>(whole);
    if (!(std::fabs(fraction - 0.5) > magnitude * 0x1p-50 + 0x1p-70)) return -1;
    const Unsigned rounded = whole + (fraction > 0.5 ? 1u : 0u);
    Unsigned integral = 0;
    if constexpr (!std::is_same_v<Decimals, int32_t>) {
        integral = rounded / SHORTFORM::kPowers[Decimals::value];
    } else if constexpr (kWide) {
        integral = rounded / SHORTFORM::kPowers[d];
    } else {
        integral = SHORTFORM::dividedByPower(rounded, d);
    }
    const int32_t integralDigits = kWide ? SHORTFORM::digitCount64(integral)
                                         : SHORTFORM::digitCount(static_cast<uint32_t>(integral));
    // A negative value keeps its sign also where it rounds to 0.
    const bool negative = std::signbit(value);
    const int32_t length = integralDigits + (d > 0 ? d + 1 : 0) + (negative ? 1 : 0);
    if (length > width) return 0;
    SHORTFORM::blank(field, width);
    char* at = field + width;
    if (d > 0) {
        SHORTFORM::digits(at, static_cast<uint32_t>(rounded - integral * SHORTFORM::kPowers[d]), d);
        at -= d;
        *--at = '.';
    }
    if (kWide && integralDigits > 8) {
        const Unsigned high = integral / 100000000u;
        SHORTFORM::digits(at, static_cast<uint32_t>(integral - high * 100000000u), 8);
        SHORTFORM::digits(at - 8, static_cast<uint32_t>(high), integralDigits - 8);
    } else {
        SHORTFORM::digits(at, static_cast<uint32_t>(integral), integralDigits);
    }
    if (negative) at[-integralDigits - 1] = '-';
    return 1;
}

// putScaled in 64-bit arithmetic, apart from the loops of the 32-bit form
// (a value of more than ten digits is rare in most columns).
template <class Decimals>
[[gnu::noinline]] int putWideScaled(char* field, int32_t width, Decimals decimals, double value, double magnitude) {
    return putScaled<uint64_t>(field, width, decimals, value, magnitude);
}

template <class Decimals>
inline int putShortNumber(char* field, int32_t width, Decimals decimals, double value) {
    const int32_t d = decimals;
    if (d < 0 || d > 9 || width > 16) return -1;
    // As putNumber: the value times 10^d, rounded to the nearest integer, is
    // the field's digits; where the product's fraction is within its
    // rounding error of one half, putNumber decides from the exact value.
    const double magnitude = std::fabs(value * SHORTFORM::kScales[d]);
    if (magnitude < 4.0e9) return putScaled<uint32_t>(field, width, decimals, value, magnitude);
    if (magnitude < 0x1p52) return putWideScaled(field, width, decimals, value, magnitude);
    return -1;
}

// Calls body(decimals) with decimals 0 to 9 as a std::integral_constant,
// any other as an int32_t.
template <class Body>
inline void withDecimals(int32_t decimals, Body&& body) {
    switch (decimals) {
        case 0: return body(std::integral_constant<int32_t, 0>{});
        case 1: return body(std::integral_constant<int32_t, 1>{});
        case 2: return body(std::integral_constant<int32_t, 2>{});
        case 3: return body(std::integral_constant<int32_t, 3>{});
        case 4: return body(std::integral_constant<int32_t, 4>{});
        case 5: return body(std::integral_constant<int32_t, 5>{});
        case 6: return body(std::integral_constant<int32_t, 6>{});
        case 7: return body(std::integral_constant<int32_t, 7>{});
        case 8: return body(std::integral_constant<int32_t, 8>{});
        case 9: return body(std::integral_constant<int32_t, 9>{});
        default: return body(decimals);
    }
}

// putNumber, its short form inline.
template <class Decimals>
inline bool putNumberInline(char* field, int32_t width, Decimals decimals, double value) {
    const int written = putShortNumber(field, width, decimals, value);
    return written >= 0 ? written == 1 : putNumber(field, width, static_cast<int32_t>(decimals), value);
}

// Writes the integer right-aligned; false (the field as it was) when it does
// not fit.
bool putInteger(char* field, int32_t width, int64_t value);

// An integer that putInteger did not write: Wider with its digits, the field
// blank (an integer has no decimals to give up); Exact, written, when it
// fits.
NUMBERFIT::Fitted fitInteger(char* field, int32_t width, int64_t value);

// putInteger, inline for the loops that format one column of many records:
// a value of at most ten digits in a field of at most 16 bytes goes in
// without a text of its own.
inline bool putIntegerInline(char* field, int32_t width, int64_t value) {
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    if (width > 16 || magnitude > 0xFFFFFFFFull) return putInteger(field, width, value);
    const uint32_t m = static_cast<uint32_t>(magnitude);
    const int32_t count = SHORTFORM::digitCount(m);
    if (count + (value < 0 ? 1 : 0) > width) return false;
    SHORTFORM::blank(field, width);
    SHORTFORM::digits(field + width, m, count);
    if (value < 0) field[width - count - 1] = '-';
    return true;
}

// Writes the text left-aligned, padded with blanks; false when it is longer
// than the field, of which it then fills the whole width.
bool putText(char* field, int32_t width, std::string_view text);

// A new table written in one pass into a file of the caller's (opened for
// writing at its start): the header of its fields in the dBase layer's
// layout (DBASE::tableImage) with the record count given, the records, the
// end mark. Each record is built in place in the writer's record text and
// goes into a buffer of a megabyte, which goes to the file in large
// sequential writes.
class TableWriter {
  public:
    // languageDriver: the code page mark of the header (0x57: Windows ANSI).
    TableWriter(std::FILE* file, std::span<const DBASE::ImageField> fields, int64_t records,
                unsigned char languageDriver);
    TableWriter(const TableWriter&) = delete;
    TableWriter& operator=(const TableWriter&) = delete;

    // The field bytes of the record under way (the record without its
    // deletion flag), blanks after each append; field j (0-based, in the
    // order given) at offset(j) with width(j) bytes.
    char* record() { return text_.data(); }
    int32_t offset(size_t j) const { return offsets_[j]; }
    int32_t width(size_t j) const { return fields_[j].width; }
    // Appends the record under way.
    bool append();
    // Appends count records of recordBytes bytes each (a deletion flag and
    // the fields) that the caller formed in block.
    bool appendBlock(const char* block, int64_t count, size_t recordBytes);
    // Puts the records in place instead of appending them: writes the
    // header out, after which placeRecords writes each block of records at
    // its own position, from any thread. False, with nothing changed, after
    // a record was appended or when the header cannot be written.
    bool beginPlacing();
    // Writes count records of the table's record length (a deletion flag
    // and the fields) from block as records first to first + count - 1
    // (0-based); safe to call from several threads at once. 0, or the
    // error of the failed write.
    int placeRecords(int64_t first, const char* block, int64_t count);
    // Writes the end mark and what is buffered: false when a write failed
    // or the records appended are not the count given.
    bool finish();

  private:
    bool writeOut();

    std::FILE* file_;
    std::vector<DBASE::ImageField> fields_;
    std::vector<int32_t> offsets_;
    std::vector<char> text_;
    std::vector<char> buffer_;
    int64_t records_ = 0;
    int64_t appended_ = 0;
    bool ok_ = true;
    // Where record 0 is, once the records are placed (-1: appended), and
    // the records placed by writes that succeeded.
    int64_t placedAt_ = -1;
    std::atomic<int64_t> placed_{0};
};

}  // namespace DBFIELDS
