// The field texts of the table writers: numbers exactly as the formatted
// write "%*.*f" gives them (also at and near the ties of their rounding),
// integers and texts, and a value that does not fit left to the one rule
// (fewer decimals, a wider field), never stars.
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
            // One byte too few: not written, the field as it was.
            bool fits = true;
            const std::string untouched(static_cast<size_t>(width - 1), '?');
            ASSERT_EQ(number(width - 1, decimals, v, &fits), untouched) << v << " " << decimals;
            ASSERT_FALSE(fits) << v << " " << decimals;
            ASSERT_EQ(inlineNumber(width - 1, decimals, v), untouched) << v << " " << decimals;
        }
    }
}

// The field of a number that putNumber did not write, as fitNumber leaves
// it: the text of the one rule, or blanks.
std::string fitted(int32_t width, int32_t decimals, double value, NUMBERFIT::Fit* fit = nullptr) {
    std::string field(static_cast<size_t>(width), '?');
    const NUMBERFIT::Fitted f = DBFIELDS::fitNumber(field.data(), width, decimals, value);
    if (fit != nullptr) *fit = f.fit;
    return field;
}

// A number that does not fit its field at its decimals is not written by
// the put routines (the field as it was) and goes in by the one rule: with
// as many decimals as fit, rounded; a number that fits no decimals and a
// value that is no number leave the field blank, for the writer to widen
// or refuse. A value that just fits is written by both.
TEST(DbFields, ANumberThatDoesNotFitIsLeftToTheOneRule) {
    using NUMBERFIT::Fit;
    struct Case {
        int32_t width, decimals;
        double value;
        bool fits;
        Fit fit;
        const char* field;  // as fitNumber leaves it
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {2, 0, 99.0, true, Fit::Exact, "99"},
        {2, 0, 100.0, false, Fit::Wider, "  "},
        {3, 1, -9.94, false, Fit::FewerDecimals, "-10"},
        {4, 1, -9.94, true, Fit::Exact, "-9.9"},
        {8, 3, 12345.678, false, Fit::FewerDecimals, "12345.68"},
        {9, 3, 12345.678, true, Fit::Exact, "12345.678"},
        {11, 6, -2400.0, false, Fit::FewerDecimals, "-2400.00000"},
        {5, 0, inf, false, Fit::NoNumber, "     "},
        {11, 6, -inf, false, Fit::NoNumber, "           "},
        {11, 6, std::nan(""), false, Fit::NoNumber, "           "},
        {11, 6, 1e300, false, Fit::Wider, "           "},
        // Around the bounds of the short form: ten digits, 32 bits after
        // rounding up, a 16-byte field, a sign that rounds to zero.
        {10, 0, 3999999999.7, true, Fit::Exact, "4000000000"},
        {10, 0, 4294967295.7, true, Fit::Exact, "4294967296"},
        {16, 9, 3.9999999996, true, Fit::Exact, "     4.000000000"},
        {16, 9, -3.9999999996, true, Fit::Exact, "    -4.000000000"},
        {17, 9, 4294967.2955, true, Fit::Exact, "4294967.295500000"},
        {16, 9, 4294967.2955, false, Fit::FewerDecimals, "4294967.29550000"},
        {2, 0, -0.4, true, Fit::Exact, "-0"},
        {1, 0, -0.4, false, Fit::Wider, " "},
        {3, 1, -0.04, false, Fit::FewerDecimals, " -0"},
        {4, 1, -0.04, true, Fit::Exact, "-0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        bool fits = false;
        const std::string field = number(c.width, c.decimals, c.value, &fits);
        EXPECT_EQ(fits, c.fits);
        EXPECT_EQ(field, c.fits ? std::string(c.field) : std::string(static_cast<size_t>(c.width), '?'));
        EXPECT_EQ(inlineNumber(c.width, c.decimals, c.value), field);
        Fit fit = Fit::Exact;
        EXPECT_EQ(fitted(c.width, c.decimals, c.value, &fit), c.field);
        EXPECT_EQ(fit, c.fit);
    }
}

// The fast forms and the one rule agree at every width: where putNumber
// (or its inline form) writes a number, the rule says it fits and gives the
// same text; where it does not, the rule takes fewer decimals or a wider
// field, and its text reads back as the value to the decimals it kept.
TEST(DbFields, TheFastFormsAndTheOneRuleAgreeAtEveryWidth) {
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> exponent(-6.0, 13.0), unit(-1.0, 1.0);
    std::vector<double> values = {0.0, -0.0, -2400.0, -50000.0, 99999.996, 9.96, -0.004, 1e15, 4294967295.5};
    for (int32_t k = 0; k < 20000; ++k) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
    int wrong = 0;
    for (const double v : values) {
        for (const int32_t decimals : {0, 1, 2, 3, 6, 9}) {
            const int32_t longest = static_cast<int32_t>(printed(1, decimals, v).size());
            for (int32_t width = 1; width <= longest + 1; ++width) {
                bool fits = false;
                const std::string put = number(width, decimals, v, &fits);
                const std::string inlined = inlineNumber(width, decimals, v);
                const NUMBERFIT::Fitted rule = NUMBERFIT::fixed(v, width, decimals);
                bool same = inlined == put && fits == rule.fits() &&
                            put == (fits ? rule.text : std::string(static_cast<size_t>(width), '?'));
                if (!fits) {
                    const std::string field = fitted(width, decimals, v);
                    same = same && (rule.fit == NUMBERFIT::Fit::Wider
                                        ? field == std::string(static_cast<size_t>(width), ' ')
                                        : field == rule.text && rule.decimals < decimals);
                    same = same && std::fabs(std::stod(rule.text) - v) <=
                                       0.5 * std::pow(10.0, -rule.decimals) * (1 + 1e-9) + std::fabs(v) * 1e-15;
                }
                if (!same && ++wrong <= 5)
                    ADD_FAILURE() << v << " in " << width << " places with " << decimals << ": put \"" << put
                                  << "\", rule \"" << rule.text << "\"";
            }
        }
    }
    EXPECT_EQ(wrong, 0);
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
                                           : std::string(static_cast<size_t>(width), '?');
            std::string general(static_cast<size_t>(width), '?'), inlined(static_cast<size_t>(width), '?');
            EXPECT_EQ(DBFIELDS::putInteger(general.data(), width, v), fits) << v << " " << width;
            EXPECT_EQ(DBFIELDS::putIntegerInline(inlined.data(), width, v), fits) << v << " " << width;
            EXPECT_EQ(general, field) << v << " " << width;
            EXPECT_EQ(inlined, field) << v << " " << width;
            // One that does not fit is kept whole for a wider field, its
            // field blank.
            std::string rest(static_cast<size_t>(width), '?');
            const NUMBERFIT::Fitted f = DBFIELDS::fitInteger(rest.data(), width, v);
            EXPECT_EQ(f.fit, fits ? NUMBERFIT::Fit::Exact : NUMBERFIT::Fit::Wider) << v << " " << width;
            EXPECT_EQ(rest, fits ? field : std::string(static_cast<size_t>(width), ' ')) << v << " " << width;
            if (!fits) {
                EXPECT_EQ(f.text, expected) << v << " " << width;
            }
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
    EXPECT_EQ(field, "-99");
    EXPECT_FALSE(DBFIELDS::putInteger(field.data(), 3, -100));
    EXPECT_EQ(field, "-99");
    std::string text(5, '?');
    EXPECT_TRUE(DBFIELDS::putText(text.data(), 5, "ab"));
    EXPECT_EQ(text, "ab   ");
    EXPECT_TRUE(DBFIELDS::putText(text.data(), 5, ""));
    EXPECT_EQ(text, "     ");
    EXPECT_FALSE(DBFIELDS::putText(text.data(), 5, "abcdefg"));
    EXPECT_EQ(text, "abcde");
}
