// A mantissa field and its power of ten as the one decimal number they give.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "foundation/base/value_ranges.h"

namespace {

// The decimal number written out: the shortest digits of the mantissa with
// the power added to their own, read back by the standard conversion.
double written(double mantissa, int32_t exponent) {
    char text[64];
    const auto digits = std::to_chars(text, text + 40, mantissa, std::chars_format::scientific);
    char* e = std::find(text, digits.ptr, 'e');
    int32_t own = 0;
    std::from_chars(e + (e[1] == '+' ? 2 : 1), digits.ptr, own);
    const auto end = std::to_chars(e + 1, text + sizeof text, static_cast<int64_t>(own) + exponent);
    double value = 0.0;
    const auto read = std::from_chars(text, end.ptr, value);
    if (read.ec != std::errc()) return mantissa * std::pow(10.0, static_cast<double>(exponent));
    return value;
}

uint64_t bitsOf(double v) {
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Values as the tables of models give them (a conductivity 8.99 and -4, a
// storage 1 and -20, a mantissa of more digits than a product rounds
// exactly), each against the compiler's reading of the same decimal
// number, to the last bit.
TEST(DecimalValue, TableFieldsGiveTheirDecimalNumber) {
    struct Case {
        double mantissa;
        int32_t exponent;
        double expected;
    };
    const Case cases[] = {
        {8.99, -4, 8.99e-4},    {1.0, -20, 1e-20},        {1.2, -38, 1.2e-38},     {2.5, -5, 2.5e-5},
        {9.99, -6, 9.99e-6},    {5.0, -9, 5e-9},          {3.0, 0, 3.0},           {0.1, 1, 1.0},
        {0.3, -1, 0.03},        {1.23456789, 3, 1234.56789}, {-7.5, -3, -7.5e-3},  {123456.0, -30, 1.23456e-25},
        {4.35, 20, 4.35e20},    {1.0, 22, 1e22},          {1.0, 30, 1e30},         {6.02214076, 23, 6.02214076e23},
        {0.000123, 2, 0.0123},  {1e-30, 5, 1e-25},        {1.7976931348623157, 308, 1.7976931348623157e308},
    };
    for (const Case& c : cases) {
        const double v = decimalValue(c.mantissa, c.exponent);
        EXPECT_EQ(bitsOf(v), bitsOf(c.expected)) << c.mantissa << "e" << c.exponent << ": " << v;
        EXPECT_EQ(bitsOf(v), bitsOf(written(c.mantissa, c.exponent))) << c.mantissa << "e" << c.exponent;
    }
    // The product of the two doubles lies a rounding beside some of them.
    EXPECT_NE(8.99 * std::pow(10.0, -4.0), 8.99e-4);
    // Signs, zeros and what is not a number.
    EXPECT_TRUE(std::signbit(decimalValue(-0.0, 3)));
    EXPECT_EQ(decimalValue(0.0, -7), 0.0);
    EXPECT_FALSE(std::signbit(decimalValue(0.0, -7)));
    EXPECT_TRUE(std::isinf(decimalValue(1.0, 400)));
    EXPECT_EQ(decimalValue(2.0, -400), 0.0);
    EXPECT_TRUE(std::isnan(decimalValue(std::nan(""), 2)));
    EXPECT_EQ(decimalValue(std::numeric_limits<double>::infinity(), -3), std::numeric_limits<double>::infinity());
}

// Over many mantissas of a field (up to 15 digits, 0 to 12 decimals, as the
// reading of a field forms them: digits over a power of ten) and any double,
// each with powers from -330 to 330: the same bits as the written number.
TEST(DecimalValue, EveryMantissaGivesTheWrittenNumber) {
    std::mt19937_64 random(20260103);
    const double powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    int64_t differing = 0;
    for (int32_t n = 0; n < 400000; ++n) {
        const int32_t decimals = static_cast<int32_t>(random() % 13);
        const int32_t digits = 1 + static_cast<int32_t>(random() % 15);
        uint64_t whole = 0;
        for (int32_t d = 0; d < digits; ++d) whole = whole * 10 + random() % 10;
        double mantissa = static_cast<double>(whole) / powers[decimals];
        if (n % 4 == 3) {
            // Any double of a like magnitude.
            const uint64_t bits = (uint64_t{0x3c0} + random() % 0x100) << 52 | (random() & ((uint64_t{1} << 52) - 1));
            std::memcpy(&mantissa, &bits, sizeof mantissa);
        }
        if (n % 2 == 1) mantissa = -mantissa;
        const int32_t exponent = static_cast<int32_t>(random() % 661) - 330;
        const double v = decimalValue(mantissa, exponent), w = written(mantissa, exponent);
        if (bitsOf(v) != bitsOf(w) && ++differing <= 5)
            ADD_FAILURE() << mantissa << " e" << exponent << ": " << v << " against " << w;
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
