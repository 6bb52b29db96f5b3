// The field texts of the table writers: numbers exactly as the formatted
// write "%*.*f" gives them (also at and near the ties of their rounding),
// integers and texts, and the stars of a value that does not fit.
#include "foundation/dbase/dbfields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string number(int32_t width, int32_t decimals, double value, bool* fits = nullptr) {
    std::string field(static_cast<size_t>(width), '?');
    const bool ok = DBFIELDS::putNumber(field.data(), width, decimals, value);
    if (fits != nullptr) *fits = ok;
    return field;
}

// The same through the inline form that the column loops of the result
// tables use, its decimals a constant of the loop.
std::string inlineNumber(int32_t width, int32_t decimals, double value) {
    std::string field(static_cast<size_t>(width), '?');
    DBFIELDS::withDecimals(decimals, [&](auto d) { DBFIELDS::putNumberInline(field.data(), width, d, value); });
    return field;
}

std::string printed(int32_t width, int32_t decimals, double value) {
    char text[600];
    std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
    return text;
}

}  // namespace

// Values of every kind against the formatted write: random magnitudes and
// signs, values that are ties in binary (0.125, 2.5) or just off a tie in
// decimal (1.005, 0.045), small negatives that round to 0, -0.0, integers.
TEST(DbFields, NumbersAreThoseOfTheFormattedWrite) {
    std::mt19937_64 random(17);
    std::uniform_real_distribution<double> exponent(-8.0, 9.0), unit(-1.0, 1.0);
    std::vector<double> values = {0.0,    -0.0,  0.125, -0.125, 2.5,     3.5,     1.005,  0.045, -0.0004,
                                  0.0005, 1e-300, 99.995, 1234.5, 0.3,     -2.675, 1e15,   4.35,  8.125e-3,
                                  -1e-20, 1.0,    0.5,    1.5,    1e9 + 0.5, -7.0, 123456.78901234};
    for (int32_t k = 0; k < 200000; ++k) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
    // Ties of the scaled value in binary: n / 2^j.
    for (int32_t k = 0; k < 20000; ++k)
        values.push_back(static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) / 1024.0);
    for (const double v : values) {
        for (const int32_t decimals : {0, 1, 2, 3, 4, 5, 6, 7, 12}) {
            const std::string expected = printed(1, decimals, v);
            const int32_t width = static_cast<int32_t>(expected.size());
            ASSERT_EQ(number(width + 2, decimals, v), "  " + expected) << v << " " << decimals;
            ASSERT_EQ(inlineNumber(width + 2, decimals, v), "  " + expected) << v << " " << decimals;
        }
    }
}

// Values whose digits need more than 32 bits (coordinates of seven integral
// digits with three decimals, large volumes, keys of cells) and those about
// the bounds where the arithmetic of the form changes: 4e9 and 2^32 read as
// integers of digits, ten and more integral digits, 2^52 and 2^53, with
// every count of decimals, against the formatted write. Ties in binary
// (x.5 at decimals 0, x.25 at 1), halves that are no ties in binary
// (4500025.0005), negative values and negative zero, widths just too small.
TEST(DbFields, LongNumbersAreThoseOfTheFormattedWrite) {
    std::vector<double> values = {4500025.0, 5600025.0, 4500025.0005, -4500025.0005, 4500025.1235, 4294967295.5,
                                  4294967296.5, 4000000000.5, 3999999999.5, 9999999999.5, 1e10, 1e10 + 0.5,
                                  12345678901.25, -12345678901.25, 0x1p52 - 1.5, 0x1p52 - 0.5, 0x1p52, 0x1p52 + 1.0,
                                  0x1p53 - 1.0, 0x1p53, 1e15 + 0.5, 999999999999999.0, 1e16, -0x1p52 + 0.5,
                                  100100100.0, 4294.9672955, 42949.672955, 4294967.2955, 99999999.99999999};
    for (int32_t e = 9; e <= 16; ++e) {
        const double power = std::pow(10.0, e);
        for (const double v : {power, std::nextafter(power, 0.0), std::nextafter(power, 1e300), power - 0.5,
                               power + 0.5, -power, -(power - 0.5)})
            values.push_back(v);
    }
    // For each count of decimals the values whose scaled digits lie about
    // the bounds: 4e9, 2^32 and 2^52 read back at that scale, and their
    // neighbours.
    for (int32_t d = 0; d <= 9; ++d) {
        const double scale = std::pow(10.0, d);
        for (const double bound : {4.0e9, 0x1p32, 1e10, 1e12, 0x1p52}) {
            const double v = bound / scale;
            for (const double w : {v, std::nextafter(v, 0.0), std::nextafter(v, 1e300), v + 0.5 / scale,
                                   v - 0.5 / scale, -v})
                values.push_back(w);
        }
    }
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> exponent(6.0, 16.0), unit(-1.0, 1.0);
    for (int32_t k = 0; k < 40000; ++k) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
    // Ties in binary at large magnitudes: n + 1/2 and n + 1/4.
    for (int32_t k = 0; k < 20000; ++k)
        values.push_back(static_cast<double>(static_cast<int64_t>(random() % (int64_t{1} << 44))) +
                         (k % 2 == 0 ? 0.5 : 0.25));
    for (const double v : values) {
        for (int32_t decimals = 0; decimals <= 9; ++decimals) {
            const std::string expected = printed(1, decimals, v);
            const int32_t width = static_cast<int32_t>(expected.size());
            // Fields of at most 16 bytes take the short form, wider ones the
            // general one: both as the formatted write.
            for (const int32_t w : {width, width + 1, 16}) {
                if (w < width) continue;
                const std::string field = std::string(static_cast<size_t>(w - width), ' ') + expected;
                ASSERT_EQ(number(w, decimals, v), field) << v << " " << decimals << " " << w;
                ASSERT_EQ(inlineNumber(w, decimals, v), field) << v << " " << decimals << " " << w;
            }
            // One byte too few: stars, reported as not written.
            bool fits = true;
            const std::string stars(static_cast<size_t>(width - 1), '*');
            ASSERT_EQ(number(width - 1, decimals, v, &fits), stars) << v << " " << decimals;
            ASSERT_FALSE(fits) << v << " " << decimals;
            ASSERT_EQ(inlineNumber(width - 1, decimals, v), stars) << v << " " << decimals;
        }
    }
}

// A text wider than the field gives stars over the whole field; a value
// that just fits is written.
TEST(DbFields, OverflowFillsTheFieldWithStars) {
    struct Case {
        int32_t width, decimals;
        double value;
        const char* field;
        bool fits;
    };
    const Case cases[] = {
        {2, 0, 99.0, "99", true},
        {2, 0, 100.0, "**", false},
        {3, 1, -9.94, "***", false},
        {4, 1, -9.94, "-9.9", true},
        {8, 3, 12345.678, "****", false},
        {9, 3, 12345.678, "12345.678", true},
        {5, 0, std::numeric_limits<double>::infinity(), "  inf", true},
        {11, 6, 1e300, "***********", false},
        // Around the bounds of the short form: ten digits, 32 bits after
        // rounding up, a 16-byte field, a sign that rounds to zero.
        {10, 0, 3999999999.7, "4000000000", true},
        {10, 0, 4294967295.7, "4294967296", true},
        {16, 9, 3.9999999996, "     4.000000000", true},
        {16, 9, -3.9999999996, "    -4.000000000", true},
        {17, 9, 4294967.2955, "4294967.295500000", true},
        {16, 9, 4294967.2955, "****************", false},
        {2, 0, -0.4, "-0", true},
        {1, 0, -0.4, "*", false},
        {3, 1, -0.04, "***", false},
        {4, 1, -0.04, "-0.0", true},
    };
    for (const Case& c : cases) {
        bool fits = false;
        const std::string field = number(c.width, c.decimals, c.value, &fits);
        EXPECT_EQ(fits, c.fits) << c.value;
        if (c.fits) {
            EXPECT_EQ(field, c.field) << c.value;
        } else {
            EXPECT_EQ(field, std::string(static_cast<size_t>(c.width), '*')) << c.value;
        }
        EXPECT_EQ(inlineNumber(c.width, c.decimals, c.value), field) << c.value;
    }
}

// Integers through the general and the inline form, against the formatted
// write, in every width from one byte to more than the short form takes:
// zero, the powers of ten and their neighbours, the bounds of 32 bits (the
// short form's limit) and of 64, negative values.
TEST(DbFields, IntegersAreThoseOfTheFormattedWrite) {
    std::vector<int64_t> values = {0,          1,          -1,         std::numeric_limits<int32_t>::max(),
                                   std::numeric_limits<int32_t>::min(), 4294967295ll, 4294967296ll, -4294967295ll,
                                   -4294967296ll, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    for (int32_t e = 0; e <= 18; ++e) {
        int64_t power = 1;
        for (int32_t k = 0; k < e; ++k) power *= 10;
        for (const int64_t v : {power - 1, power, power + 1, -(power - 1), -power, -(power + 1)}) values.push_back(v);
    }
    for (const int64_t v : values) {
        char text[32];
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
        const std::string expected = text;
        for (int32_t width = 1; width <= 21; ++width) {
            const bool fits = expected.size() <= static_cast<size_t>(width);
            const std::string field = fits ? std::string(static_cast<size_t>(width) - expected.size(), ' ') + expected
                                           : std::string(static_cast<size_t>(width), '*');
            std::string general(static_cast<size_t>(width), '?'), inlined(static_cast<size_t>(width), '?');
            EXPECT_EQ(DBFIELDS::putInteger(general.data(), width, v), fits) << v << " " << width;
            EXPECT_EQ(DBFIELDS::putIntegerInline(inlined.data(), width, v), fits) << v << " " << width;
            EXPECT_EQ(general, field) << v << " " << width;
            EXPECT_EQ(inlined, field) << v << " " << width;
        }
    }
}

TEST(DbFields, IntegersAndTexts) {
    std::string field(3, '?');
    EXPECT_TRUE(DBFIELDS::putInteger(field.data(), 3, 7));
    EXPECT_EQ(field, "  7");
    EXPECT_TRUE(DBFIELDS::putInteger(field.data(), 3, -99));
    EXPECT_EQ(field, "-99");
    EXPECT_FALSE(DBFIELDS::putInteger(field.data(), 3, 1000));
    EXPECT_EQ(field, "***");
    EXPECT_FALSE(DBFIELDS::putInteger(field.data(), 3, -100));
    EXPECT_EQ(field, "***");
    std::string text(5, '?');
    EXPECT_TRUE(DBFIELDS::putText(text.data(), 5, "ab"));
    EXPECT_EQ(text, "ab   ");
    EXPECT_TRUE(DBFIELDS::putText(text.data(), 5, ""));
    EXPECT_EQ(text, "     ");
    EXPECT_FALSE(DBFIELDS::putText(text.data(), 5, "abcdefg"));
    EXPECT_EQ(text, "abcde");
}
