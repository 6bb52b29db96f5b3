// The rows of the comparison table in their columns: a difference whose
// power has three digits keeps its ten columns with fewer digits of the
// mantissa, and a cell of a layer of 100 or more is named by its whole
// layer, never by the remainder of 100 that names another layer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "toolbox/tools/grid/comparison.h"

namespace {

TEST(ComparisonTable, NumbersAndCellsKeepTheirColumns) {
    struct Case {
        double value;
        const char* text;
    };
    const Case cases[] = {{0.5, " 5.000E-01"}, {-1234.5, "-1.234E+03"}, {0.0, " 0.000E+00"},
                          {-2.5e200, "-2.50E+200"}, {1.5e-120, "1.500E-120"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GRID::scientific(c.value), c.text);
        EXPECT_NEAR(std::strtod(c.text, nullptr), c.value, std::abs(c.value) * 5e-3);
    }
    EXPECT_EQ(GRID::cellText({0, 12, 345, 7}, 2), " 0 12345 7");
    EXPECT_EQ(GRID::cellText({1, 12, 345, 7}, 1), " 1 12345 7");
    EXPECT_EQ(GRID::cellText({0, 12, 345, 100}, 2), " 0 12345A0");
    EXPECT_EQ(GRID::cellText({0, 12, 345, 101}, 2), " 0 12345A1");
    EXPECT_EQ(GRID::cellText({1, 1023, 1000, 127}, 1), " 1A23A00C7");

    // A model of 101 layers: the row of layer 101 names its cell by it, and
    // every number stands in its columns.
    GRID::ComparisonStatistics s({101}, 101);
    s.add(0, 101, 101, -2.5e200, 1.0, {0, 3, 4, 101});
    s.add(0, 101, 101, 1.5e-120, 1.0, {0, 5, 6, 101});
    const std::vector<std::string> lines = s.lines("Comparison", false, 2);
    ASSERT_GE(lines.size(), 5u);
    const std::string& row = lines[4];
    EXPECT_EQ(row.substr(0, 8), " 0   101");
    EXPECT_EQ(row.substr(10, 10), "-2.50E+200");
    EXPECT_EQ(row.substr(22, 11), " 0  3  4A1 ");
    EXPECT_EQ(row.substr(34, 10), "1.500E-120");
    EXPECT_EQ(row.substr(46, 11), " 0  5  6A1 ");
    EXPECT_EQ(row.substr(58, 10), "-1.25E+200");
}

}  // namespace
