// The rows of the comparison table in their columns: a difference whose
// power has three digits keeps its ten columns with fewer digits of the
// mantissa, and a cell of a layer of 100 or more is named by its whole
// layer, never by the remainder of 100 that names another layer.
#include <gtest/gtest.h>

#include <sstream>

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
    EXPECT_EQ(GRID::cellText({0, 12, 34, 7}, 2), " 0 12 34 7");
    EXPECT_EQ(GRID::cellText({0, 12, 345, 7}, 2), " 0 12 345 7");
    EXPECT_EQ(GRID::cellText({1, 12, 345, 7}, 1), " 1 12 345 7");
    EXPECT_EQ(GRID::cellText({0, 12, 345, 100}, 2), " 0 12 345 100");
    EXPECT_EQ(GRID::cellText({0, 12, 345, 101}, 2), " 0 12 345 101");
    EXPECT_EQ(GRID::cellText({0, 181, 1, 98}, 2), " 0 181  1 98");
    EXPECT_EQ(GRID::cellText({1, 1023, 1000, 127}, 1), " 1 1023 1000 127");

    // A model of 101 layers: the row of layer 101 names its cell by it, its
    // layer whole after a blank, and the columns after a wider cell move
    // on, each number apart from the next.
    GRID::ComparisonStatistics s({101}, 101);
    s.add(0, 101, 101, -2.5e200, 1.0, {0, 3, 4, 101});
    s.add(0, 101, 101, 1.5e-120, 1.0, {0, 5, 6, 101});
    const std::vector<std::string> lines = s.lines("Comparison", false, 2);
    ASSERT_GE(lines.size(), 5u);
    const std::string& row = lines[4];
    EXPECT_EQ(row.substr(0, 8), " 0   101");
    EXPECT_EQ(row.substr(10, 10), "-2.50E+200");
    EXPECT_EQ(row.substr(22, 13), " 0  3  4 101 ");
    EXPECT_EQ(row.substr(35, 10), "1.500E-120");
    EXPECT_EQ(row.substr(46, 13), " 0  5  6 101 ");
    EXPECT_EQ(row.substr(59, 10), "-1.25E+200");
    std::istringstream words(row);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    EXPECT_EQ(w, (std::vector<std::string>{"0", "101", "-2.50E+200", "0", "3", "4", "101", "1.500E-120", "0", "5", "6",
                                           "101", "-1.25E+200", "1.000E+00"}));
}

}  // namespace
