// Number tokens and rounding of the tool box: sequences of reads on one
// text, as tables of cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/util/tlv_coordinates.h"
#include "toolbox/util/tlv_numbers.h"

namespace {

struct Read {
    double value;
    int32_t flag;
};

struct Case {
    char reader;  // i GEOINT, r GEOREA, d GEOREA8
    std::string text;
    std::vector<Read> reads;  // one per call, in order
    std::string rest;         // the text after the calls, without trailing blanks
};

TEST(NumberTokens, ReadsOneAfterAnother) {
    const std::string digits25 = "1234567890123456789012345";
    const std::vector<Case> cases = {
        {'i', "  12  34", {{12, 0}, {34, 0}, {0, 0}}, ""},
        {'i', "  12  34", {{12, 0}}, "  34"},
        // A colon ends the numbers of a line: it stays and every call fails.
        {'i', "12:30", {{12, 0}}, ":30"},
        {'i', "12:30", {{12, 0}, {0, -1}, {0, -1}}, ":30"},
        {'r', " :2.5", {{0, -1}, {0, -1}}, ":2.5"},
        {'d', ":2.5", {{0, -1}}, ":2.5"},
        {'r', "3,75", {{3.75, 0}}, ""},
        {'i', "3,75", {{3, 0}}, ""},
        {'r', "1 2", {{1, 0}, {2, 0}}, ""},
        {'r', "1*2", {{12, 0}}, ""},
        {'i', "1*2", {{1, 0}}, " 2"},
        {'i', "1*2", {{1, 0}, {2, 0}}, ""},
        {'i', "**5", {{5, 0}}, ""},
        {'i', "***", {{0, 0}}, ""},
        {'r', "***", {{0, 0}}, ""},
        {'i', "abc 5", {{0, -1}, {5, 0}}, ""},
        {'d', digits25, {{12345678901234567890.0, 0}, {12345, 0}}, ""},
        {'i', ".5", {{0, 0}}, ""},
        {'r', ".5", {{0.5, 0}}, ""},
        {'i', "12.9 -0.5", {{12, 0}, {0, 0}}, ""},
        {'r', "1.5E3 2D-1 1.5-3", {{1500, 0}, {0.2, 0}, {0.0015, 0}}, ""},
        {'r', "25", {{25, 0}}, ""},
        {'i', "99999999999", {{0, -1}}, ""},
        // A blank text reads as 0 with flag 0 in every reader.
        {'i', "    ", {{0, 0}}, ""},
        {'r', "", {{0, 0}}, ""},
        {'d', "   ", {{0, 0}, {0, 0}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.reader) + " \"" + c.text + "\"");
        std::string text = c.text;
        for (size_t k = 0; k < c.reads.size(); ++k) {
            SCOPED_TRACE(k);
            int32_t flag = 9;
            double value = 99;
            if (c.reader == 'i') {
                int32_t v = 99;
                TLV::GEOINT(text, v, flag);
                value = v;
            } else if (c.reader == 'r') {
                float v = 99;
                TLV::GEOREA(text, v, flag);
                EXPECT_FLOAT_EQ(v, static_cast<float>(c.reads[k].value));
                value = c.reads[k].value;
            } else {
                TLV::GEOREA8(text, value, flag);
            }
            EXPECT_DOUBLE_EQ(value, c.reads[k].value);
            EXPECT_EQ(flag, c.reads[k].flag);
            EXPECT_EQ(text.size(), c.text.size());
        }
        EXPECT_EQ(FIXEDTEXT::trimRight(text), c.rest);
    }
}

TEST(NumberTokens, NearestWholeNumbers) {
    struct Round {
        double x;
        double expected;
    };
    for (const Round& c : {Round{2.5, 3.0}, Round{-2.5, -3.0}, Round{2.49, 2.0}, Round{-0.4, 0.0},
                           Round{0.0, 0.0}, Round{1e12, 2147483647.0}, Round{-1e12, -2147483648.0}}) {
        EXPECT_EQ(TLV::ROUNDD(c.x), c.expected) << c.x;
    }
    for (const Round& c : {Round{-0.5, -1.0}, Round{0.49, 0.0}, Round{0.5, 1.0}, Round{-7.5, -8.0},
                           Round{123456.4, 123456.0}}) {
        EXPECT_EQ(TLV::ROUNDE(static_cast<float>(c.x)), static_cast<float>(c.expected)) << c.x;
    }
}

// The value fields Z and ZEXP: the texts as worked out by hand, each read
// back as Z x 10^ZEXP within the rounding of its digits.
TEST(NumberTokens, ValueAndExponentFields) {
    struct Field {
        double v;
        const char *z, *zexp;
    };
    const Field cases[] = {{1234.0, "  1.234", "+03"},   {12.5, " 12.500", "   "},   {999.998, "999.998", "   "},
                           {999.999, "  1.000", "+03"},  {-99.998, "-99.998", "   "}, {-99.999, " -1.000", "+02"},
                           {0.1, "  1.000", "-01"},      {0.1001, "  0.100", "   "},  {-0.5, " -0.500", "   "},
                           {-0.05, " -5.000", "-02"},    {0.0, "  0.000", "+00"},    {1e-120, "  0.000", "+00"},
                           {-3.4e38, " -3.400", "+38"},  {123456.0, "  1.235", "+05"}};
    for (const Field& c : cases) {
        std::string z, e;
        TLV::valueFields(c.v, z, e);
        EXPECT_EQ(z, c.z) << c.v;
        EXPECT_EQ(e, c.zexp) << c.v;
        const double back = std::stod(z) * std::pow(10.0, FIXEDTEXT::isBlank(e) ? 0.0 : std::stod(e));
        const double digit = FIXEDTEXT::isBlank(e) ? 0.0005 : 0.0005 * std::pow(10.0, std::stod(e));
        if (std::fabs(c.v) >= 1e-99) {
            EXPECT_NEAR(back, c.v, digit) << c.v;
        }
    }
}

// The section table's fields come from the same formatter: the value
// written with eight decimals, its mantissa cut to seven (densities five)
// with its sign, right-aligned in 11 characters; Z x 10^ZEXP gives the
// value back to the last kept digit.
TEST(NumberRules, TheSectionTableFieldsOfTheOneFormatter) {
    struct Field {
        double v;
        int32_t kept;
        const char* z;
        const char* zexp;
    };
    const Field cases[] = {{123.456, 7, "  1.2345600", "+02"},   {-0.5, 7, " -5.0000000", "-01"},
                           {0.0, 7, "  0.0000000", "+00"},       {1000.25, 5, "    1.00025", "+03"},
                           {-2.5, 5, "   -2.50000", "+00"},      {-1.0e38, 7, " -1.0000000", "+38"},
                           {9.87654321e-5, 7, "  9.8765432", "-05"}, {99.9999999, 7, "  9.9999999", "+01"}};
    for (const Field& c : cases) {
        std::string z, e;
        TLV::scientificFields(c.v, 8, c.kept, 11, z, e);
        EXPECT_EQ(z, c.z) << c.v;
        EXPECT_EQ(e, c.zexp) << c.v;
        const double back = std::stod(z) * std::pow(10.0, std::stod(e));
        EXPECT_NEAR(back, c.v, std::pow(10.0, std::stod(e) - c.kept)) << c.v;
    }
}

// A value as a refusal shows it, in the 13 columns of its number: beyond
// the 4-byte reals as it is (1e308 is no 3e38), an infinity and no number
// by their names, a blank in the place of the sign a value has not.
TEST(NumberTokens, ARefusedValueIsShownAsItIs) {
    const std::vector<std::pair<double, std::string>> cases = {
        {1.0e308, " 1.00000E+308"},          {-1.0e308, "-1.00000E+308"},
        {INFINITY, " Infinity    "},         {-INFINITY, "-Infinity    "},
        {std::nan(""), " NaN         "},     {4590000.0, " 4.59000E+06 "},
        {-1.5e9, "-1.50000E+09 "},           {3.0e38, " 3.00000E+38 "},
        {std::numeric_limits<double>::denorm_min(), " 4.94066E-324"},
    };
    for (const auto& [value, shown] : cases) EXPECT_EQ(TLV::shownNumber(value), shown) << value;
}

}  // namespace
