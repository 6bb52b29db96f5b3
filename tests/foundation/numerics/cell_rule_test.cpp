// The grid's cell rule: the lower line of a cell included, the upper one
// excluded, on lines of unequal spacing.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/numerics/cell_rule.h"

namespace {

TEST(CellRule, TheCellOfAPointAmongIncreasingLines) {
    const std::vector<double> lines = {0.0, 10.0, 25.0, 25.5, 100.0};
    struct Case {
        double p;
        int32_t cell;
    };
    const Case cases[] = {{-0.001, 0}, {0.0, 1},    {9.999, 1},  {10.0, 2}, {24.9, 2},
                          {25.0, 3},   {25.49, 3},  {25.5, 4},   {99.99, 4}, {100.0, 0}, {1e9, 0}};
    for (const Case& c : cases) EXPECT_EQ(CELLRULE::cellOf(lines, c.p), c.cell) << c.p;
    EXPECT_EQ(CELLRULE::cellOf(std::vector<double>{5.0}, 5.0), 0);
    EXPECT_TRUE(CELLRULE::holds(1.0, 2.0, 1.0));
    EXPECT_FALSE(CELLRULE::holds(1.0, 2.0, 2.0));
}

}  // namespace
