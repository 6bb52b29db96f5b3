// The label of a flow arrow: the speed in 5 places at the engine's one
// decimal and the tool box's two, by the one rule of a number in a field
// beyond them; worked by hand.
#include "foundation/contours/flow_arrows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct LabelCase {
    double speed;
    int32_t decimals;
    const char* label;
};

TEST(FlowArrowLabel, SpeedsOfEveryMagnitudeKeepTheirDigits) {
    const LabelCase cases[] = {
        // At the decimals: a 0 before the point, a last 0 dropped, the text
        // moved to the left.
        {0.5, 1, " 0.5 "},      {0.5, 2, "0.5  "},      {12.34, 2, "12.34"},   {10.0, 2, "10.0 "},
        {99.9, 1, "99.9 "},     {999.9, 1, "999.9"},    {99.99, 2, "99.99"},
        // Fewer decimals from 100 m/d on (two) and 1,000 m/d on (one).
        {100.0, 2, "100.0"},    {123.456, 2, "123.5"},  {1234.56, 1, "1235 "}, {1234.56, 2, "1235 "},
        {99999.4, 1, "99999"},
        // Not even without decimals: the number whole.
        {123456.0, 1, "123456"}, {2.5e7, 2, "25000000"},
        // No number: no label.
        {std::nan(""), 1, "     "}, {INFINITY, 2, "     "},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(FLOWARROWS::speedLabel(c.speed, c.decimals), c.label) << c.speed << " " << c.decimals;
}

}  // namespace
