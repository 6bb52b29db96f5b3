// The text of a flow in a numeric field of a result table: the field's
// decimals, the further ones its single precision value needs as far as
// the width holds them, and the exponent form in the same width where even
// those keep fewer than three of its digits. Each text is read back as a
// number (the way dBase readers read a numeric field) and lies within the
// single precision of the value, or is the value at the decimals shown.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

#include "engine/output/output_record.h"

namespace {

struct FlowText {
    const char* name;
    double value;
    int32_t width, decimals;
    const char* text;  // the field's text, right-aligned in its width
    // How far the text read back may lie from the value, relative: the
    // single precision, or half the last digit the width leaves.
    double relative = 5e-7;
};

void PrintTo(const FlowText& c, std::ostream* os) {
    *os << c.name;
}

const FlowText kTexts[] = {
    // An ordinary rate keeps its fixed text.
    {"OrdinaryRate", -864.0, 10, 5, "-864.00000"},
    {"OrdinaryFlowOfSixDecimals", 0.012934, 12, 6, "    0.012934"},
    // Further decimals where they keep three digits or the value itself.
    {"FurtherDecimals", 4.32e-7, 12, 6, " 0.000000432"},
    {"ExactAtFewerDigits", 0.05, 7, 2, "   0.05"},
    // Below them: the exponent form, never 0.
    {"TightWell", -4.32e-15, 10, 5, " -4.32E-15"},
    {"TightWellRate", -4.32e-15, 9, 3, "-4.32E-15"},
    {"Tightest", -1e-30, 10, 5, "    -1E-30"},
    {"PowerOfThreeDigits", 1e-100, 10, 5, "    1E-100"},
    {"OneDigitOfTheFixedForm", 4.32e-10, 12, 6, "    4.32E-10"},
    {"TwoDigitsBesideTheSign", -4.32e-7, 11, 6, "  -4.32E-07"},
    {"MantissaCutToTheWidth", 1.2345678e-12, 11, 6, "1.23457E-12", 0.5e-5 / 1.23},
    {"NarrowField", 4.32e-15, 5, 2, "4E-15", 0.32 / 4.32},
    // Zero at the field's decimals, without a sign.
    {"Zero", 0.0, 11, 6, "   0.000000"},
    {"NegativeZero", -0.0, 11, 6, "   0.000000"},
};

class FlowTexts : public ::testing::TestWithParam<FlowText> {};

TEST_P(FlowTexts, AFlowKeepsItsDigitsInItsFieldsWidth) {
    const FlowText& c = GetParam();
    const DBASE::ImageField fields[] = {{"Q", 'N', c.width, c.decimals}};
    OUTPUTRECORD::Record record(fields);
    ASSERT_TRUE(record.numberToSingle(0, c.value));
    EXPECT_EQ(record.text(), c.text);
    EXPECT_EQ(record.text().size(), static_cast<size_t>(c.width));
    const double read = std::strtod(record.text().c_str(), nullptr);
    EXPECT_NEAR(read, c.value, c.relative * std::fabs(c.value));
}

INSTANTIATE_TEST_SUITE_P(Values, FlowTexts, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
