// The places of a cell in a key: the same text as the edit Iw within the
// places, the letter form beyond, one key for every cell the engine takes.
#include "foundation/base/cellkey.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

struct FieldCase {
    int64_t value;
    int width;
    bool blankZero;
    const char* text;
};

// Worked by hand: 1000 is ten hundreds and no more ("A" and "00"), 1023 ten
// hundreds and 23, 1110 eleven hundreds and 10; layer 100 ten tens, 127
// twelve tens and 7.
TEST(CellKey, FieldsKeepTheirPlacesBeyondTheirDigits) {
    const FieldCase cases[] = {
        {1, 3, false, "  1"},      {999, 3, false, "999"},    {1000, 3, false, "A00"},
        {1005, 3, false, "A05"},   {1023, 3, false, "A23"},   {1110, 3, false, "B10"},
        {3599, 3, false, "Z99"},   {3600, 3, false, "***"},   {99, 2, false, "99"},
        {100, 2, false, "A0"},     {127, 2, false, "C7"},     {359, 2, false, "Z9"},
        {360, 2, false, "**"},     {0, 3, false, "  0"},      {0, 2, true, "  "},
        {0, 3, true, "   "},       {-5, 3, false, " -5"},     {-99, 3, false, "-99"},
        {-100, 3, false, "***"},   {1023, 4, false, "1023"},  {127, 3, false, "127"},
        {10, 1, false, "A"},       {35, 1, false, "Z"},       {36, 1, false, "*"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(CELLKEY::field(c.value, c.width, c.blankZero), c.text) << c.value << " in " << c.width;
        int32_t back = -1;
        const bool read = CELLKEY::read(c.text, back);
        EXPECT_EQ(read, std::string(c.text).find('*') == std::string::npos) << c.text;
        if (read) {
            EXPECT_EQ(back, c.value) << c.text;
        }
    }
}

// The layer of a contour map's name: leading blanks as zeros within the
// places (01, 09), the letter form beyond (100 A0, 127 C7); a negative
// number keeps its sign in front.
TEST(CellKey, ZeroFilledPlacesOfAName) {
    const FieldCase cases[] = {
        {1, 2, false, "01"},  {9, 2, false, "09"},   {10, 2, false, "10"}, {99, 2, false, "99"}, {100, 2, false, "A0"},
        {101, 2, false, "A1"}, {127, 2, false, "C7"}, {0, 2, false, "00"},  {-5, 2, false, "-5"}, {7, 3, false, "007"},
    };
    for (const FieldCase& c : cases) EXPECT_EQ(CELLKEY::zeroFilled(c.value, c.width), c.text) << c.value;
    std::set<std::string> seen;
    for (int32_t layer = 1; layer <= 127; ++layer) EXPECT_TRUE(seen.insert(CELLKEY::zeroFilled(layer, 2)).second) << layer;
}

// Within the places every number is written as the formatted write "%*d"
// writes it; every column and row the cell index holds (1 to 1,023) and
// every layer (1 to 127) has a field of its own, which reads back as it.
TEST(CellKey, EveryCellOfTheIndexHasAKeyOfItsOwn) {
    for (const auto& [width, largest] : {std::pair{3, 1023}, std::pair{2, 127}}) {
        std::set<std::string> seen;
        for (int32_t v = 0; v <= largest; ++v) {
            const std::string text = CELLKEY::field(v, width);
            ASSERT_EQ(text.size(), static_cast<size_t>(width));
            EXPECT_EQ(text.find('*'), std::string::npos) << v;
            char plain[16];
            std::snprintf(plain, sizeof plain, "%*d", width, v);
            if (std::string(plain).size() == static_cast<size_t>(width)) {
                EXPECT_EQ(text, plain);
            }
            EXPECT_TRUE(seen.insert(text).second) << text;
            int32_t back = -1;
            EXPECT_TRUE(CELLKEY::read(text, back)) << text;
            EXPECT_EQ(back, v) << text;
        }
    }
}

TEST(CellKey, ACellIsItsEightPlaces) {
    EXPECT_EQ(CELLKEY::cell(12, 7, 2), " 12  7 2");
    EXPECT_EQ(CELLKEY::cell(1000, 999, 100), "A00999A0");
    EXPECT_EQ(CELLKEY::cell(1023, 1023, 127), "A23A23C7");
    EXPECT_EQ(CELLKEY::cell(5, 0, 0), "  5  0 0");
    EXPECT_EQ(CELLKEY::cell(5, 0, 0, true), "  5     ");
    // Keys that the three-digit form made equal are two.
    EXPECT_NE(CELLKEY::cell(1000, 1, 1), CELLKEY::cell(1001, 1, 1));
    EXPECT_NE(CELLKEY::cell(1, 1, 100), CELLKEY::cell(1, 1, 101));
    int32_t c = -1, r = -1, l = -1;
    EXPECT_TRUE(CELLKEY::readCell("A10 12C7", c, r, l));
    EXPECT_EQ(c, 1010);
    EXPECT_EQ(r, 12);
    EXPECT_EQ(l, 127);
    EXPECT_TRUE(CELLKEY::readCell("  5     ", c, r, l));
    EXPECT_EQ(c, 5);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(l, 0);
    // Not read: asterisks, a letter after a digit or a blank, a short text.
    for (const char* bad : {"*** 12 1", "1A0 12 1", " A0 12 1", "  5  7 b", "  5  7"}) {
        EXPECT_FALSE(CELLKEY::readCell(bad, c, r, l)) << bad;
        EXPECT_EQ(c, 0) << bad;
    }
    std::string name = "riv         ";
    CELLKEY::put(name, 4, 1010, 3);
    EXPECT_EQ(name, "riv A10     ");
    CELLKEY::put(name, 10, 1, 3);  // past the end: nothing
    EXPECT_EQ(name, "riv A10     ");
}

// The widths of a model's key fields and its cell index, worked by hand:
// the usual 3, 3 and 2 up to 999 columns and rows and 99 layers, and the
// index magnifier x 10^8 + column x 10^5 + row x 10^2 + layer in them.
TEST(CellKey, KeyWidthsGrowWithTheGridAndTheCellIndexWithThem) {
    struct Case {
        int64_t columns, rows, layers;
        CELLKEY::KeyWidths widths;
        double index;  // of magnifier 2, column 7, row 8, layer 9
    };
    const Case cases[] = {
        {999, 999, 99, {3, 3, 2}, 200700809.0},    {1, 1, 1, {3, 3, 2}, 200700809.0},
        {1000, 5, 5, {4, 3, 2}, 2000700809.0},     {5, 1023, 5, {3, 4, 2}, 2007000809.0},
        {5, 5, 100, {3, 3, 3}, 2007008009.0},      {1023, 1023, 127, {4, 4, 3}, 200070008009.0},
    };
    for (const Case& c : cases) {
        const CELLKEY::KeyWidths w = CELLKEY::keyWidths(c.columns, c.rows, c.layers);
        EXPECT_EQ(w, c.widths) << c.columns << " " << c.rows << " " << c.layers;
        EXPECT_EQ(w.extra(), c.widths.column - 3 + c.widths.row - 3 + c.widths.layer - 2);
        EXPECT_EQ(CELLKEY::cellIndex(w, 2, 7, 8, 9), c.index) << c.columns << " " << c.rows << " " << c.layers;
    }
    // The largest cell of the index in numbered magnifiers: 99, 1023,
    // 1023, 127 in 4, 4 and 3 places.
    EXPECT_EQ(CELLKEY::cellIndex(CELLKEY::keyWidths(1023, 1023, 127), 99, 1023, 1023, 127), 9910231023127.0);
}

}  // namespace
