// Numbers as short texts: tables of values and field widths, with the
// rounding of the exact binary value, the switches between fixed and
// exponent notation, negative zero, huge and tiny values, values that are
// no numbers and fields too short for the text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/base/fixedtext.h"
#include "toolbox/util/tlv_encode.h"

namespace {

using namespace TLV;

struct Case {
    char routine;  // s GETENCOD, d GETENCOD8, l GETENCODL
    double value;
    size_t length;
    std::string text;  // the whole field
};

std::string run(const Case& c) {
    std::string text(c.length, '#');
    if (c.routine == 's') GETENCOD(static_cast<float>(c.value), text);
    if (c.routine == 'd') GETENCOD8(c.value, text);
    if (c.routine == 'l') GETENCODL(static_cast<float>(c.value), text);
    return text;
}

std::string padded(const std::string& s, size_t n) {
    std::string t = s.substr(0, n);
    t.resize(n, ' ');
    return t;
}

TEST(NumberTexts, ShortTextsOfSingleAndDoubleValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Case> cases = {
        {'s', 0, 20, "0"},
        {'s', -0.0, 20, "0"},
        {'s', 0.5, 20, "0.5"},
        {'s', -0.5, 20, "-0.5"},
        {'s', 0.001, 20, "0.001"},
        {'s', 0.0123, 20, "0.012"},
        {'s', 0.05, 20, "0.05"},
        {'s', 0.125, 20, "0.125"},
        {'s', 0.9996, 20, "1.0"},
        {'s', 1, 20, "1"},
        {'s', 1.0005, 20, "1"},      // holds 1.00049996...
        {'s', 0.0015, 20, "0.002"},  // holds 0.00150000001...
        {'s', 0.9995, 20, "0.999"},  // holds 0.99949997...
        {'s', 12.25, 20, "12.25"},
        {'s', 5.05, 20, "5.05"},
        {'s', 5.005, 20, "5.005"},
        {'s', 100, 20, "100"},
        {'s', 1234.5678, 20, "1234.568"},
        {'s', -1234.5678, 20, "-1234.568"},
        {'s', 1234567.25, 20, "1234567.25"},
        {'s', 9999999, 20, "9999999"},
        {'s', 10000000, 20, "1.000E+7"},
        {'s', 12345678, 20, "1.235E+7"},
        {'s', 99999000, 20, "1.000E+8"},
        {'s', 0.00099, 20, "9.900E-4"},
        {'s', 0.00099999, 20, "1.000E-3"},
        {'s', 0.0000025, 20, "2.500E-6"},
        {'s', 1e-10, 20, "1.000E-10"},
        {'s', -1e20, 20, "-1.000E+20"},
        {'s', 1.5e20, 20, "1.500E+20"},
        {'s', 3e38, 20, "3.000E+38"},
        {'s', 1.4e-45, 20, "1.401E-45"},  // the smallest single value
        {'s', -1234567.875, 11, "-1234567.87"},
        {'s', -1234567.875, 12, "-1234567.875"},
        // Fields too short for the text are cut, never overrun.
        {'s', 1e-10, 9, "1.000E-10"},
        {'s', -1e-10, 6, "-1.000"},
        {'s', 12.25, 2, "12"},
        {'d', 0.0009999, 20, "9.999E-4"},
        {'d', 123456.789, 20, "123456.789"},
        {'d', 9999999.9989, 20, "9999999.999"},
        // A double from 9999999.999 on in the fixed form up to the digits
        // it holds: a coordinate of eight digits whole.
        {'d', 9999999.999, 20, "9999999.999"},
        {'d', 32512345.125, 20, "32512345.125"},
        {'d', -32512345.0, 20, "-32512345"},
        {'d', 123456789012.0625, 20, "123456789012.062"},
        {'d', 1.0e15, 20, "1.000E+15"},
        {'d', 0.001, 20, "0.001"},
        {'d', -0.0, 20, "0"},
        {'d', 4512345.0, 20, "4512345"},
        {'d', 1000.0 / 249.0, 20, "4.016"},
        // Three exponent digits in double precision.
        {'d', 1e100, 20, "1.000E+100"},
        {'d', -2.5e-123, 20, "-2.500E-123"},
        {'d', -2.5e-123, 11, "-2.500E-123"},
        {'d', -2.5e-123, 10, "-2.500E-12"},
        {'d', 9.9996e99, 20, "1.000E+100"},
        {'d', 1.7976931348623157e308, 20, "1.798E+308"},
        {'l', 0, 20, " 0.000000"},
        {'l', -0.0, 20, " 0.000000"},
        {'l', 0.5, 20, " 0.500000"},
        {'l', -0.25, 20, "-0.250000"},
        {'l', 0.0001, 20, " 0.000100"},
        {'l', 0.123456789, 20, " 0.123457"},
        {'l', 0.00005, 20, "5.000E-5"},
        {'l', -0.00005, 20, "-5.000E-5"},
        {'l', 1.23e-10, 20, "1.230E-10"},
        {'l', -1.23e-10, 10, "-1.230E-10"},
        {'l', -1.23e-10, 9, "-1.230E-1"},
        // Magnitudes from 1 up keep their integer part.
        {'l', 0.9999996, 20, " 1.000000"},
        {'l', -3.25, 20, "-3.250000"},
        {'l', 12.5, 20, "12.5"},
        // No numbers.
        {'s', nan, 20, "NaN"},
        {'s', inf, 20, "Inf"},
        {'s', -inf, 20, "-Inf"},
        {'s', -inf, 2, "-I"},
        {'d', nan, 20, "NaN"},
        {'d', -inf, 20, "-Inf"},
        {'l', inf, 20, "Inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.routine) + " " + std::to_string(c.value) + " L=" + std::to_string(c.length));
        EXPECT_EQ(run(c), padded(c.text, c.length));
    }
}

TEST(NumberTexts, ShortTextsWithoutAField) {
    std::string text;
    GETENCOD(-1234.5678f, text);
    EXPECT_EQ(text, "-1234.568");
    EXPECT_EQ(encodeText(250.0f), "250");
    EXPECT_EQ(encodeText8(32512345.0), "32512345");
    EXPECT_EQ(encodeText8(-123456789012.25), "-123456789012.25");
    EXPECT_EQ(encodeTextL(0.5f), " 0.500000");
}

TEST(NumberTexts, IntegersRightJustifiedOrWhole) {
    struct IntCase {
        int32_t value;
        size_t length;
        std::string text;
    };
    const std::vector<IntCase> cases = {
        {0, 6, "     0"},
        {-42, 6, "   -42"},
        {123456, 6, "123456"},
        {-12345, 6, "-12345"},
        // Wider than the field: whole, the text longer than it.
        {-123456, 6, "-123456"},
        {1234567, 6, "1234567"},
        {7, 1, "7"},
        {-7, 1, "-7"},
        {12, 12, "          12"},
        {99999999, 12, "    99999999"},
        {2147483647, 10, "2147483647"},
        {std::numeric_limits<int32_t>::min(), 11, "-2147483648"},
        {std::numeric_limits<int32_t>::min(), 10, "-2147483648"},
        {std::numeric_limits<int32_t>::min(), 12, " -2147483648"},
        {123456789, 14, "     123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " L=" + std::to_string(c.length));
        std::string text(c.length, '#');
        GETINCOD(c.value, text);
        EXPECT_EQ(text, c.text);
    }
    std::string wide(3, '#');
    GETINCOD(-5000, wide);
    EXPECT_EQ(wide, "-5000");
    std::string natural;
    GETINCOD(-42, natural);
    EXPECT_EQ(natural, "-42");
}

// Every text of a value in the fixed range reads back within half a unit
// of its last decimal.
TEST(NumberTexts, FixedTextsReadBackWithinTheirRounding) {
    for (double v = 0.001; v < 1.0e7; v *= 1.37) {
        const float f = static_cast<float>(v);
        const std::string t = encodeText(f);
        ASSERT_EQ(t.find('E'), std::string::npos) << t;
        EXPECT_NEAR(std::stod(t), static_cast<double>(f), 0.0005 + 1e-9) << t;
        EXPECT_LE(t.size(), 11u) << t;
    }
}

}  // namespace
