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

namespace {

// The text of a factor of a cell (a porosity, a storage coefficient) in its
// field: at the field's decimals where they hold the value; else its
// exponent form with the fewest places of the power, which holds the
// digits the fixed form loses (a storage coefficient of a confined layer,
// 3.75e-6, in S0 of 7 places of five decimals: "3.75E-6", where "0.00000"
// is 0 and "3.8E-06" 1.3 % off). Read back as a number, each text lies
// within 1 % of the value (the digits a field of its width holds).
struct FactorText {
    const char* name;
    double value;
    int32_t width, decimals;
    const char* text;  // empty: the text at the field's decimals stands
    double relative;   // how far the text read back may lie from the value
};

void PrintTo(const FactorText& c, std::ostream* os) {
    *os << c.name;
}

const FactorText kFactors[] = {
    {"HeldAtTheDecimals", 1e-4, 7, 5, "", 5e-7},
    {"Porosity", 0.25, 5, 3, "", 5e-7},
    {"PorosityOfSinglePrecision", static_cast<float>(0.15), 5, 3, "", 5e-7},
    {"ConfinedStorage", 3.75e-6, 7, 5, "3.75E-6", 5e-7},
    {"StorageOfTwoDigits", 2.5e-5, 7, 5, " 2.5E-5", 5e-7},
    {"StorageOfThreeDigitsAboveATenThousandth", 1.25e-4, 7, 5, "1.25E-4", 5e-7},
    {"ThreeDigitsOfSeven", 1.234567e-6, 7, 5, "1.23E-6", 0.005},
    {"SmallestOfAModel", 1e-9, 7, 5, "   1E-9", 5e-7},
    {"PowerOfTwoDigits", 4.5e-12, 7, 5, "4.5E-12", 5e-7},
    // Three digits shown at the decimals: they stand.
    {"ThreeDigitsAtTheDecimals", 0.00375, 7, 5, "", 5e-7},
};

class FactorTexts : public ::testing::TestWithParam<FactorText> {};

TEST_P(FactorTexts, AFactorKeepsItsDigitsInItsFieldsWidth) {
    const FactorText& c = GetParam();
    const std::string text = OUTPUTRECORD::factorText(c.value, c.width, c.decimals);
    EXPECT_EQ(text, c.text);
    const std::string shown = text.empty() ? OUTPUTRECORD::numberText(c.value, c.width, c.decimals) : text;
    EXPECT_EQ(shown.size(), static_cast<size_t>(c.width));
    const double read = std::strtod(shown.c_str(), nullptr);
    EXPECT_NEAR(read, c.value, c.relative * std::fabs(c.value)) << shown;
    EXPECT_NEAR(read, c.value, 0.01 * std::fabs(c.value)) << shown;
}

INSTANTIATE_TEST_SUITE_P(Values, FactorTexts, ::testing::ValuesIn(kFactors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
