// The one rule for a number in a field of fixed width.
#include "foundation/base/numberfit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

using NUMBERFIT::Fit;

struct FixedCase {
    double value;
    int32_t width, decimals;
    Fit fit;
    int32_t written;  // decimals written
    const char* text;
};

// Values of ordinary models in the fields of the result tables, worked by
// hand: a well of 2,400 m3/d in m3/d with 6 decimals in 11 places, a base
// at -3,000 m in 7 places with 2, a storage of 1e12 m3 in 12 places with 4.
TEST(NumberFit, FixedTakesFewerDecimalsThenAWiderField) {
    const FixedCase cases[] = {
        {3.14159, 8, 2, Fit::Exact, 2, "    3.14"},
        {-2400.0, 11, 6, Fit::FewerDecimals, 5, "-2400.00000"},
        {-50000.0, 11, 6, Fit::FewerDecimals, 4, "-50000.0000"},
        {-3000.0, 7, 2, Fit::FewerDecimals, 1, "-3000.0"},
        {-1200.0, 7, 2, Fit::FewerDecimals, 1, "-1200.0"},
        {1500.0, 6, 2, Fit::FewerDecimals, 1, "1500.0"},
        {20000.0, 8, 3, Fit::FewerDecimals, 2, "20000.00"},
        {12345678.125, 11, 3, Fit::FewerDecimals, 2, "12345678.12"},
        // Rounding to fewer decimals may carry into one more digit.
        {99999.996, 8, 2, Fit::FewerDecimals, 1, "100000.0"},
        {9.96, 3, 2, Fit::FewerDecimals, 0, " 10"},
        {1.0e12, 12, 4, Fit::Wider, 0, "1000000000000"},
        {-12345678.0, 7, 2, Fit::Wider, 0, "-12345678"},
        // Past the digits a double holds, the exponent form that reads back.
        // (shorter than the field, right-aligned in it).
        {1.0e300, 11, 3, Fit::Wider, 0, "     1E+300"},
        {-1.5e25, 11, 3, Fit::Wider, 0, "   -1.5E+25"},
        {-1.5e25, 5, 3, Fit::Wider, 0, "-1.5E+25"},
        // A negative number keeps its sign where it rounds to 0.
        {-0.001, 5, 2, Fit::Exact, 2, "-0.00"},
        {0.0, 3, 1, Fit::Exact, 1, "0.0"},
    };
    for (const FixedCase& c : cases) {
        const NUMBERFIT::Fitted f = NUMBERFIT::fixed(c.value, c.width, c.decimals);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(f.fit, c.fit);
        EXPECT_EQ(f.decimals, c.written);
        EXPECT_EQ(f.text, c.text);
        EXPECT_TRUE(f.written());
        // What is written reads back as the value to the decimals written.
        EXPECT_NEAR(std::stod(f.text), c.value,
                    0.5 * std::pow(10.0, -f.decimals) * (1 + 1e-12) + std::fabs(c.value) * 1e-15);
    }
}

// A number written whole never takes more places than the widest number
// field read: past them its exponent form keeps the digits that fit.
TEST(NumberFit, ANumberWrittenWholeTakesAtMostTheWidestField) {
    for (const double v : {-1.2345678901234567e300, 9.876543210987654e-3 * 1e40, -1234567890123456789012.0,
                           1.0e300, -3.4028234663852886e38}) {
        SCOPED_TRACE(v);
        const NUMBERFIT::Fitted f = NUMBERFIT::fixed(v, 11, 3);
        ASSERT_EQ(f.fit, Fit::Wider);
        const std::string t = f.text.substr(f.text.find_first_not_of(' '));
        EXPECT_LE(static_cast<int32_t>(t.size()), NUMBERFIT::kLongestWhole);
        EXPECT_LE(std::fabs(std::stod(t) / v - 1.0), 1e-12);
    }
    EXPECT_EQ(NUMBERFIT::fixed(-1.2345678901234567e300, 1, 0).text, "-1.234567890123E+300");
}

TEST(NumberFit, NoNumberIsNotWritten) {
    for (const double v :
         {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        const NUMBERFIT::Fitted f = NUMBERFIT::fixed(v, 11, 3);
        EXPECT_EQ(f.fit, Fit::NoNumber);
        EXPECT_FALSE(f.written());
        EXPECT_TRUE(f.text.empty());
        char field[4] = {'x', 'x', 'x', 'x'};
        EXPECT_TRUE(NUMBERFIT::place(field, 4, f));
        EXPECT_EQ(std::string(field, 4), "    ");
        EXPECT_EQ(NUMBERFIT::fixedOrExponent(v, 11, 3).fit, Fit::NoNumber);
    }
    EXPECT_EQ(NUMBERFIT::shown(std::nan("")), "NaN");
    EXPECT_EQ(NUMBERFIT::shown(-std::numeric_limits<double>::infinity()), "-Infinity");
    EXPECT_EQ(NUMBERFIT::shown(-2400.0), "-2400");
}

// A value that fits is written as the formatted write "%*.*f" writes it,
// so that a table whose values fit keeps its bytes; over random values,
// widths and decimals, also ties of the binary value.
TEST(NumberFit, AValueThatFitsIsTheFormattedWritesText) {
    std::mt19937_64 random(20261231);
    std::uniform_real_distribution<double> power(-8.0, 14.0);
    std::uniform_int_distribution<int32_t> width(1, 24), decimals(0, 9);
    std::bernoulli_distribution negative(0.4), half(0.2);
    char buf[512];
    for (int n = 0; n < 200000; ++n) {
        double v = std::pow(10.0, power(random)) * (negative(random) ? -1.0 : 1.0);
        const int32_t w = width(random), d = decimals(random);
        // Exact ties in binary (x.5, x.25, x.125) at some decimals.
        if (half(random)) v = std::round(v * 8.0) / 8.0;
        std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
        const std::string expected(buf);
        const NUMBERFIT::Fitted f = NUMBERFIT::fixed(v, w, d);
        if (static_cast<int32_t>(expected.size()) <= w) {
            ASSERT_EQ(f.fit, Fit::Exact) << v << " " << w << " " << d;
            ASSERT_EQ(f.text, expected) << v << " " << w << " " << d;
        } else {
            ASSERT_NE(f.fit, Fit::Exact) << v << " " << w << " " << d;
            // Fewer decimals: the formatted write at those decimals.
            if (f.fit == Fit::FewerDecimals) {
                std::snprintf(buf, sizeof buf, "%*.*f", w, f.decimals, v);
                ASSERT_EQ(f.text, std::string(buf));
                ASSERT_LT(f.decimals, d);
                // One decimal more would not have fitted.
                std::snprintf(buf, sizeof buf, "%.*f", f.decimals + 1, v);
                ASSERT_GT(static_cast<int32_t>(std::string(buf).size()), w);
            } else {
                ASSERT_EQ(f.fit, Fit::Wider);
                std::snprintf(buf, sizeof buf, "%.0f", v);
                ASSERT_GT(static_cast<int32_t>(std::string(buf).size()), w);
                ASSERT_EQ(f.text, std::string(buf));
                ASSERT_EQ(NUMBERFIT::widthFor(v, w, d), static_cast<int32_t>(f.text.size()));
            }
        }
    }
}

// A field read by its position keeps its width: the exponent form with the
// digits of the mantissa that fit.
TEST(NumberFit, AFieldThatCannotGrowTakesTheExponentForm) {
    const FixedCase cases[] = {
        {-2.4e7, 8, 2, Fit::Exponent, 1, "-2.4E+07"},
        {123456789.0, 6, 0, Fit::Exponent, 0, " 1E+08"},
        {123456789.0, 8, 2, Fit::Exponent, 2, "1.23E+08"},
        // A rounding that carries into the power.
        {9.99e9, 7, 0, Fit::Exponent, 1, "1.0E+10"},
        {1.0e300, 8, 2, Fit::Exponent, 1, "1.0E+300"},
        // Where the fixed form fits it is taken, with fewer decimals.
        {-2400.0, 8, 6, Fit::FewerDecimals, 2, "-2400.00"},
        // Not even one digit and its power: wider.
        {123456.0, 4, 0, Fit::Wider, 0, "123456"},
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(c.text);
        const NUMBERFIT::Fitted f = NUMBERFIT::fixedOrExponent(c.value, c.width, c.decimals);
        EXPECT_EQ(f.fit, c.fit);
        EXPECT_EQ(f.decimals, c.written);
        EXPECT_EQ(f.text, c.text);
        // Within half a unit of the mantissa's last digit written.
        EXPECT_LE(std::fabs(std::stod(f.text) / c.value - 1.0), 0.5 * std::pow(10.0, -f.decimals));
    }
}

// A column of a text table read by blanks: the formatted write where it
// leaves the first place blank, else fewer decimals in the places after
// one blank, then the whole number after its blank.
TEST(NumberFit, AColumnReadByBlanksKeepsOneBlankBeforeItsNumber) {
    const FixedCase cases[] = {
        {1000.0, 12, 3, Fit::Exact, 3, "    1000.000"},
        {-0.25, 6, 2, Fit::Exact, 2, " -0.25"},
        // An eight-digit coordinate fills its 12 places at 3 decimals.
        {32500000.0, 12, 3, Fit::FewerDecimals, 2, " 32500000.00"},
        {-50000.0, 9, 2, Fit::FewerDecimals, 1, " -50000.0"},
        {123456789.0, 9, 1, Fit::Wider, 0, " 123456789"},
        {7.0, 1, 0, Fit::Exact, 0, " 7"},
    };
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(c.text);
        const NUMBERFIT::Fitted f = NUMBERFIT::column(c.value, c.width, c.decimals);
        EXPECT_EQ(f.fit, c.fit);
        EXPECT_EQ(f.decimals, c.written);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.text[0], ' ');
    }
    EXPECT_EQ(NUMBERFIT::column(std::nan(""), 8, 2).fit, Fit::NoNumber);
    EXPECT_TRUE(NUMBERFIT::column(std::nan(""), 8, 2).text.empty());
}

// The exponent form a field asks for: "%*.*E" where it fits, fewer digits
// of the mantissa where a power of three digits takes its room.
TEST(NumberFit, AnExponentFieldTakesFewerDigitsOfItsMantissa) {
    const FixedCase cases[] = {
        {-1234.5, 10, 3, Fit::Exact, 3, "-1.234E+03"},
        {0.0, 10, 3, Fit::Exact, 3, " 0.000E+00"},
        {1.5e-120, 10, 3, Fit::Exact, 3, "1.500E-120"},
        {-1.5e-120, 10, 3, Fit::FewerDecimals, 2, "-1.50E-120"},
        {-2.5e200, 10, 3, Fit::FewerDecimals, 2, "-2.50E+200"},
        {-2.5e200, 6, 3, Fit::Wider, 0, "-3E+200"},
    };
    char buf[64];
    for (const FixedCase& c : cases) {
        SCOPED_TRACE(c.text);
        const NUMBERFIT::Fitted f = NUMBERFIT::scientific(c.value, c.width, c.decimals);
        EXPECT_EQ(f.fit, c.fit);
        EXPECT_EQ(f.decimals, c.written);
        EXPECT_EQ(f.text, c.text);
        std::snprintf(buf, sizeof buf, "%*.*E", c.width, f.decimals, c.value);
        if (f.fit != Fit::Wider) {
            EXPECT_EQ(f.text, std::string(buf));
        }
    }
    EXPECT_EQ(NUMBERFIT::scientific(std::nan(""), 10, 3).fit, Fit::NoNumber);
}

// A single written whole past the digits it holds: its own shortest form.
TEST(NumberFit, ASingleTakesItsOwnShortestForm) {
    EXPECT_EQ(NUMBERFIT::fixedSingle(1.0e38f, 8, 2).text, "   1E+38");
    EXPECT_EQ(NUMBERFIT::fixedSingle(1.0e38f, 8, 2).fit, Fit::Wider);
    EXPECT_EQ(NUMBERFIT::fixedSingle(-3.4e38f, 4, 2).text, "-3.4E+38");
    // The double of that single needs 21 places; 20 keep it as a single.
    EXPECT_EQ(NUMBERFIT::fixed(1.0e38f, 8, 2).text, "9.99999968028569E+37");
    EXPECT_EQ(std::stof(NUMBERFIT::fixed(1.0e38f, 8, 2).text), 1.0e38f);
    // Below that the same texts as for the double.
    EXPECT_EQ(NUMBERFIT::fixedSingle(-2400.0f, 7, 6).text, "-2400.0");
    EXPECT_EQ(NUMBERFIT::fixedSingle(-1.0e6f, 7, 1).text, "-1000000");
    EXPECT_EQ(NUMBERFIT::fixedSingle(1.5f, 7, 2).text, "   1.50");
}

// A line of a listing grows for a number; a value that is no number is
// named.
TEST(NumberFit, AListingShowsEveryValue) {
    EXPECT_EQ(NUMBERFIT::listed(12.5, 8, 2), "   12.50");
    EXPECT_EQ(NUMBERFIT::listed(-2400.0, 7, 2), "-2400.0");
    EXPECT_EQ(NUMBERFIT::listed(-1.0e6, 7, 2), "-1000000");
    EXPECT_EQ(NUMBERFIT::listed(std::nan(""), 7, 2), "    NaN");
    EXPECT_EQ(NUMBERFIT::listed(-std::numeric_limits<double>::infinity(), 7, 2), "-Infinity");
}

TEST(NumberFit, IntegersAreExactOrWider) {
    EXPECT_EQ(NUMBERFIT::integer(-5, 2).text, "-5");
    EXPECT_EQ(NUMBERFIT::integer(-5, 2).fit, Fit::Exact);
    EXPECT_EQ(NUMBERFIT::integer(99, 2).text, "99");
    const NUMBERFIT::Fitted wide = NUMBERFIT::integer(100, 2);
    EXPECT_EQ(wide.fit, Fit::Wider);
    EXPECT_EQ(wide.text, "100");
    char field[2] = {'x', 'y'};
    EXPECT_FALSE(NUMBERFIT::place(field, 2, wide));
    EXPECT_EQ(std::string(field, 2), "xy");
    EXPECT_EQ(NUMBERFIT::integer(-2147483648LL, 11).text, "-2147483648");
    EXPECT_EQ(NUMBERFIT::integer(7, 4).text, "   7");
}

// A message's real of 12 places: the value as it is, also beyond the
// 4-byte reals, in the e12.5 form of the catalog's reals where that holds it.
TEST(NumberFit, AMessageRealShowsTheValueAsItIs) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> cases[] = {
        {100.0, " 1.00000E+02"},   {-2.5e-7, "-2.50000E-07"}, {3.0e38, " 3.00000E+38"},
        {1e300, "1.00000E+300"},   {-1e300, "-1.0000E+300"},  {1e-300, "1.00000E-300"},
        {std::nan(""), "         NaN"}, {-inf, "   -Infinity"}, {0.0, " 0.00000E+00"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(NUMBERFIT::messageReal(value), text) << value;
}

}  // namespace
