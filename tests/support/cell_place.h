// The cell a message names by numbers, each after its word: its column,
// row and layer in its grid, the grid's magnifier (0: the global grid) and
// the sub-cell of a cell divided by #lokale (0, 0: the whole cell).
#pragma once

#include <gtest/gtest.h>

#include <regex>
#include <string>

struct Place {
    int column, row, layer, magnifier = 0, subColumn = 0, subRow = 0;
};

// Checks that text names the cell p after what (a regular expression),
// whatever the widths of its numbers; where it names another, or no cell,
// the test fails. A cell of the input, which is no grid volume yet, is
// named without a sub-cell (subCell false).
inline void expectPlace(const std::string& text, const std::string& what, const Place& p, bool subCell = true) {
    std::smatch m;
    const std::string cell = what + R"(\s+column\s+(\d+),\s+row\s+(\d+),\s+layer\s+(\d+)\s+of\s+magnifier\s+(\d+)\s+)"
                                    R"(\(0:\s+the\s+global\s+grid)";
    const std::regex place(subCell ? cell + R"(\),\s+sub-cell\s+(\d+),\s+(\d+)\s+\(0,\s+0:\s+the\s+whole\s+cell\))"
                                   : cell + R"([);])");
    ASSERT_TRUE(std::regex_search(text, m, place)) << what << "\n" << text;
    EXPECT_EQ(std::stoi(m[1]), p.column) << text;
    EXPECT_EQ(std::stoi(m[2]), p.row) << text;
    EXPECT_EQ(std::stoi(m[3]), p.layer) << text;
    EXPECT_EQ(std::stoi(m[4]), p.magnifier) << text;
    if (!subCell) return;
    EXPECT_EQ(std::stoi(m[5]), p.subColumn) << text;
    EXPECT_EQ(std::stoi(m[6]), p.subRow) << text;
}

// Checks that text names the cell a after what and then, as the messages
// naming a volume and its neighbour do, the cell b: "and that of column
// ..., row ..., layer ... of magnifier ..., sub-cell ..., ...".
inline void expectPlaces(const std::string& text, const std::string& what, const Place& a, const Place& b) {
    expectPlace(text, what, a);
    std::smatch m;
    const std::regex second(what + R"([\s\S]*?\(0,\s+0:\s+the\s+whole\s+cell\)\s+and\s+that\s+of\s+column\s+(\d+),)"
                                   R"(\s+row\s+(\d+),\s+layer\s+(\d+)\s+of\s+magnifier\s+(\d+),\s+sub-cell\s+(\d+),\s+(\d+))");
    ASSERT_TRUE(std::regex_search(text, m, second)) << what << "\n" << text;
    EXPECT_EQ(std::stoi(m[1]), b.column) << text;
    EXPECT_EQ(std::stoi(m[2]), b.row) << text;
    EXPECT_EQ(std::stoi(m[3]), b.layer) << text;
    EXPECT_EQ(std::stoi(m[4]), b.magnifier) << text;
    EXPECT_EQ(std::stoi(m[5]), b.subColumn) << text;
    EXPECT_EQ(std::stoi(m[6]), b.subRow) << text;
}
