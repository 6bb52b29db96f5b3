// What the fields of the result tables hold, which the input checks a
// model's values against: the largest and smallest number of a field by
// hand (all places nines, the sign taking one), and at those numbers and
// one step beyond them what the table writers' formatting takes.
#include "foundation/dbase/result_fields.h"

#include <gtest/gtest.h>
#include <shapefil.h>

#include <limits>
#include <ostream>
#include <string>

#include "foundation/dbase/dbfields.h"

namespace {

using RESULTFIELDS::Field;

struct LimitCase {
    const char* name;
    Field field;
    double largest, smallest;
    double step;  // one unit of the field's last place
};

const LimitCase kCases[] = {
    {"Column", RESULTFIELDS::kColumn, 999.0, -99.0, 1.0},
    {"Row", RESULTFIELDS::kRow, 999.0, -99.0, 1.0},
    {"Layer", RESULTFIELDS::kLayer, 99.0, -9.0, 1.0},
    {"Bottom", RESULTFIELDS::kBottom, 9999.99, -999.99, 0.01},
    {"Thickness", RESULTFIELDS::kThickness, 999.99, -99.99, 0.01},
    {"Top", RESULTFIELDS::kTop, 9999.99, -999.99, 0.01},
    {"GroundLevel", RESULTFIELDS::kGround, 9999.99, -999.99, 0.01},
    {"IsothermClass", RESULTFIELDS::kIsotherm, 99.0, -9.0, 1.0},
    {"CentreX", RESULTFIELDS::kCentreX, 9999999.999, -999999.999, 0.001},
    {"CentreY", RESULTFIELDS::kCentreY, 9999999.999, -999999.999, 0.001},
    // A field whose negative numbers have no room for a digit before the
    // point: the porosities' 5.3.
    {"NoRoomForASign", {"NE", FTDouble, 5, 3}, 9.999, 0.0, 0.001},
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class ResultFieldLimits : public testing::TestWithParam<LimitCase> {};

TEST_P(ResultFieldLimits, AreTheFieldsNinesAndTheWritersTakeThemAndNoMore) {
    const LimitCase& c = GetParam();
    EXPECT_NEAR(RESULTFIELDS::largest(c.field), c.largest, 1e-9 * c.largest);
    EXPECT_NEAR(RESULTFIELDS::smallest(c.field), c.smallest, 1e-9 * (1.0 + -c.smallest));
    EXPECT_TRUE(RESULTFIELDS::holds(c.field, c.largest));
    EXPECT_FALSE(RESULTFIELDS::holds(c.field, c.largest + c.step));
    EXPECT_TRUE(RESULTFIELDS::holds(c.field, c.smallest));
    EXPECT_FALSE(RESULTFIELDS::holds(c.field, c.smallest - c.step));
    EXPECT_TRUE(RESULTFIELDS::holds(c.field, 0.0));
    EXPECT_FALSE(RESULTFIELDS::holds(c.field, std::numeric_limits<double>::infinity()));
    // The table writer agrees: it writes the largest at the field's
    // decimals, and leaves one step more to the one rule of a number that
    // does not fit (fewer decimals, or a wider field).
    std::string text(static_cast<size_t>(c.field.width), ' ');
    const int decimals = c.field.type == FTDouble ? c.field.decimals : 0;
    EXPECT_TRUE(DBFIELDS::putNumber(text.data(), c.field.width, decimals, c.largest));
    const std::string largest = text;
    EXPECT_FALSE(DBFIELDS::putNumber(text.data(), c.field.width, decimals, c.largest + c.step));
    EXPECT_EQ(text, largest);
    EXPECT_NE(DBFIELDS::fitNumber(text.data(), c.field.width, decimals, c.largest + c.step).fit,
              NUMBERFIT::Fit::Exact);
}

INSTANTIATE_TEST_SUITE_P(Fields, ResultFieldLimits, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST(ResultFields, AValueIsShownWithItsFieldsDecimals) {
    EXPECT_EQ(RESULTFIELDS::shown(RESULTFIELDS::kBottom, -1000.0), "-1000.00");
    EXPECT_EQ(RESULTFIELDS::shown(RESULTFIELDS::kLayer, 100.0), "100");
    EXPECT_EQ(RESULTFIELDS::shown(RESULTFIELDS::kCentreX, 33400005.0), "33400005.000");
}

// A value that rounds to one beyond the field is beyond it: -999.996 is
// written as -1000.00.
TEST(ResultFields, AValueThatRoundsBeyondTheFieldDoesNotFit) {
    EXPECT_TRUE(RESULTFIELDS::holds(RESULTFIELDS::kBottom, -999.994));
    EXPECT_FALSE(RESULTFIELDS::holds(RESULTFIELDS::kBottom, -999.996));
    EXPECT_TRUE(RESULTFIELDS::holds(RESULTFIELDS::kLayer, 99.4));
    EXPECT_FALSE(RESULTFIELDS::holds(RESULTFIELDS::kLayer, 99.6));
}

}  // namespace
