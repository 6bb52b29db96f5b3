#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_section.h"
#include "foundation/register/subdivided_cells.h"
#include "foundation/base/subsystem.h"

namespace {

class GridKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        RUN.magnifierMode = MagnifierMode::Narrow;
        SUBSYSTEM::resetRecords();
    }
    void TearDown() override {
        RUN.magnifierMode = MagnifierMode::Narrow;
        SUBSYSTEM::resetRecords();
    }
};

int32_t pack(int32_t magnifier, int32_t column, int32_t row, int32_t layer) {
    int32_t key = 0;
    INDEXPK(1, key, magnifier, column, row, layer);
    return key;
}

struct Parts {
    int32_t magnifier, column, row, layer;
    bool operator==(const Parts&) const = default;
};

Parts unpack(int32_t key) {
    Parts p{};
    INDEXPK(2, key, p.magnifier, p.column, p.row, p.layer);
    return p;
}

}  // namespace

TEST_F(GridKeys, NarrowLayout) {
    EXPECT_EQ(pack(10, 12, 345, 3), 1345676300);
    EXPECT_EQ(unpack(1345676300), (Parts{10, 12, 345, 3}));
    // The largest values of every field, and magnifier 16 and above with the
    // top bit set, come back unchanged.
    for (const Parts& p :
         {Parts{31, 1023, 1023, 127}, Parts{16, 1, 1, 1}, Parts{0, 0, 0, 0}, Parts{1, 1, 1, 1}}) {
        const int32_t key = pack(p.magnifier, p.column, p.row, p.layer);
        EXPECT_EQ(unpack(key), p);
    }
    EXPECT_LT(pack(16, 1, 1, 1), 0);
    // Wider parts are cut to their fields.
    EXPECT_EQ(unpack(pack(33, 1024 + 5, 1024 + 6, 128 + 7)), (Parts{1, 5, 6, 7}));
}

TEST_F(GridKeys, WideLayout) {
    RUN.magnifierMode = MagnifierMode::Wide;
    EXPECT_EQ(pack(99, 12, 345, 3), (99 << 25) + (3 << 18) + (345 << 9) + 12);
    for (const Parts& p : {Parts{127, 511, 511, 127}, Parts{64, 1, 2, 3}, Parts{0, 12, 345, 3}}) {
        EXPECT_EQ(unpack(pack(p.magnifier, p.column, p.row, p.layer)), p);
    }
    EXPECT_EQ(unpack(pack(0, 512 + 5, 512 + 6, 128 + 7)), (Parts{0, 5, 6, 7}));
}

// The limits that the model spool refuses a grid beyond are the largest
// parts that come back from the packed index in either layout; one more
// is cut.
TEST_F(GridKeys, TheLimitsOfTheIndexAreItsLargestParts) {
    for (const MagnifierMode mode : {MagnifierMode::Narrow, MagnifierMode::Wide}) {
        SCOPED_TRACE(mode == MagnifierMode::Wide ? "wide" : "narrow");
        RUN.magnifierMode = mode;
        const int32_t field = GRIDKEYS::largestColumn(mode), top = GRIDKEYS::largestTop(mode);
        EXPECT_EQ(field, mode == MagnifierMode::Wide ? 511 : 1023);
        EXPECT_EQ(top, mode == MagnifierMode::Wide ? 127 : 31);
        EXPECT_EQ(GRIDKEYS::kLargestLayer, 127);
        const Parts largest{top, field, field, GRIDKEYS::kLargestLayer};
        EXPECT_EQ(unpack(pack(largest.magnifier, largest.column, largest.row, largest.layer)), largest);
        EXPECT_EQ(unpack(pack(0, field + 1, 1, 1)).column, 0);
        EXPECT_EQ(unpack(pack(0, 1, field + 1, 1)).row, 0);
        EXPECT_EQ(unpack(pack(0, 1, 1, GRIDKEYS::kLargestLayer + 1)).layer, 0);
    }
}

TEST_F(GridKeys, SubCellLayoutBothModes) {
    for (MagnifierMode mode : {MagnifierMode::Narrow, MagnifierMode::Wide}) {
        RUN.magnifierMode = mode;
        const int32_t cellMax = mode == MagnifierMode::Wide ? (1 << 17) - 1 : (1 << 19) - 1;
        const int32_t topMax = mode == MagnifierMode::Wide ? 127 : 31;
        int32_t key = 0, top = topMax, cell = cellMax, first = 15, second = 9;
        INDEXPX(1, key, top, cell, first, second);
        int32_t t = 0, c = 0, f = 0, s = 0;
        INDEXPX(2, key, t, c, f, s);
        EXPECT_EQ(t, topMax);
        EXPECT_EQ(c, cellMax);
        EXPECT_EQ(f, 15);
        EXPECT_EQ(s, 9);
        // The top field of a sub-cell index is the magnifier field of a cell
        // index.
        int32_t m = 0, col = 0, row = 0, lay = 0;
        INDEXPK(2, key, m, col, row, lay);
        EXPECT_EQ(m, topMax);
    }
}

TEST_F(GridKeys, DoubleCellIndex) {
    double key = 0;
    int32_t a = 3, b = 120, c = 45, d = 7;
    IDXFVPK(1, key, a, b, c, d);
    EXPECT_EQ(key, 312004507.0);
    a = b = c = d = -1;
    IDXFVPK(2, key, a, b, c, d);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 120);
    EXPECT_EQ(c, 45);
    EXPECT_EQ(d, 7);
}

// Keys that are no number or lie beyond the integer range unpack to defined
// parts: zeros for NaN, the nearest integers otherwise.
TEST_F(GridKeys, DoubleCellIndexOutsideTheIntegerRange) {
    struct Case {
        double key;
        int32_t a, b, c, d;
    };
    const Case cases[] = {
        {std::nan(""), 0, 0, 0, 0},
        {-std::nan(""), 0, 0, 0, 0},
        {HUGE_VAL, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {-HUGE_VAL, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
        {1e300, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {-312004507.0, -3, -120, -45, -7},
    };
    for (const Case& c : cases) {
        double key = c.key;
        int32_t a = 9, b = 9, cc = 9, d = 9;
        IDXFVPK(2, key, a, b, cc, d);
        EXPECT_EQ(a, c.a) << c.key;
        EXPECT_EQ(b, c.b) << c.key;
        EXPECT_EQ(cc, c.c) << c.key;
        EXPECT_EQ(d, c.d) << c.key;
    }
}

TEST_F(GridKeys, MagnifierFields) {
    struct Case {
        MagnifierMode mode;
        const char* text;
        int32_t magnifier;
        int32_t status;
    };
    const Case cases[] = {
        {MagnifierMode::Narrow, "", 0, 0},         {MagnifierMode::Narrow, "      ", 0, 0},
        {MagnifierMode::Narrow, "0", 0, 0},        {MagnifierMode::Narrow, "a", 10, 0},
        {MagnifierMode::Narrow, "v", 31, 0},       {MagnifierMode::Narrow, "A", 0, -1},
        {MagnifierMode::Narrow, "w", 0, -1},       {MagnifierMode::Narrow, " 1", 0, -1},
        {MagnifierMode::Narrow, "1x", 1, 0},       {MagnifierMode::Wide, " 12", 12, 0},
        {MagnifierMode::Wide, "12.5", 12, 0},      {MagnifierMode::Wide, ".5", 0, 0},
        {MagnifierMode::Wide, "**", 0, 0},         {MagnifierMode::Wide, "100", 0, -1},
        {MagnifierMode::Wide, "1a", 0, -1},        {MagnifierMode::Wide, "99", 99, 0},
        {MagnifierMode::Wide, "7:x", 7, 0},        {MagnifierMode::Wide, "", 0, 0},
        {MagnifierMode::Wide, "  3  12345", 3, 0}, {MagnifierMode::Wide, "-2", 0, -1},
        {MagnifierMode::Wide, "-", 0, -1},         {MagnifierMode::Wide, "-40550", 0, -1},
        {MagnifierMode::Wide, "+7", 7, 0},         {MagnifierMode::Wide, "-0", 0, 0},
    };
    for (const Case& c : cases) {
        RUN.magnifierMode = c.mode;
        int32_t magnifier = -9, status = -9;
        char code = '#';
        GEOLUPRD(c.text, magnifier, code, status);
        EXPECT_EQ(magnifier, c.magnifier) << "'" << c.text << "'";
        EXPECT_EQ(status, c.status) << "'" << c.text << "'";
        if (c.status == 0) {
            EXPECT_EQ(code, static_cast<char>(32 + c.magnifier)) << "'" << c.text << "'";
        } else if (c.mode == MagnifierMode::Narrow) {
            EXPECT_EQ(code, '#') << "code unchanged for '" << c.text << "'";
        }
    }
}

TEST_F(GridKeys, MagnifierAtTheEndOfDataSetNames) {
    EXPECT_EQ(LUPENNR("rgvia.dbf   "), 10);  // narrow: fifth character from the end
    EXPECT_EQ(LUPENNR("rgvi0.dbf"), 0);
    EXPECT_EQ(LUPENNR("rgviX.dbf"), -1);
    EXPECT_EQ(LUPENNR(".dbf"), -1);
    RUN.magnifierMode = MagnifierMode::Wide;
    EXPECT_EQ(LUPENNR("rgvi12  "), 12);
    EXPECT_EQ(LUPENNR("rgvi.dbf"), 0);
    EXPECT_EQ(LUPENNR("rgvi 7"), 7);
    EXPECT_EQ(LUPENNR("rgvixy"), -1);
    EXPECT_EQ(LUPENNR("rgvi-5"), -1);
    EXPECT_EQ(LUPENNR("rgvi+5"), -1);
    EXPECT_EQ(LUPENNR("rgvi5 "), -1);  // "i5": a letter in the tens column
    EXPECT_EQ(LUPENNR("rgvi99"), 99);
    EXPECT_EQ(LUPENNR("rgvi00"), 0);
    EXPECT_EQ(LUPENNR("x"), -1);
}

TEST_F(GridKeys, CellNamesNarrow) {
    MAGNIFIERS.count = 10;
    EXPECT_EQ(cellName(pack(10, 12, 345, 3), 12), "a  12 345  3");
    EXPECT_EQ(cellName(pack(0, 12, 345, 3), 12), "   12 345  3");
    EXPECT_EQ(cellName(pack(0, 12, 345, 3), 16), "   12 345  3    ");
    EXPECT_EQ(cellName(pack(1, 1000, 1, 127), 12), "11000   1127");
    // A sub-cell of magnifier cell (2, 34, 5) of magnifier 3.
    SUBDIVIDED_CELLS = {2, pack(0, 7, 8, 9), pack(3, 2, 34, 5)};
    int32_t key = 0, top = 11, cell = 2, first = 1, second = 2;
    INDEXPX(1, key, top, cell, first, second);
    EXPECT_EQ(cellName(key, 12), "3  2 34 5x12");
    EXPECT_EQ(cellName(key, 16), "3   2  34  5x1 2");
    cell = 1;
    INDEXPX(1, key, top, cell, first, second);
    EXPECT_EQ(cellName(key, 12), "   7  8 9x12");
    // A column wider than its three places: their letter form.
    SUBDIVIDED_CELLS = {1, pack(0, 1000, 8, 9)};
    EXPECT_EQ(cellName(key, 12), " A00  8 9x12");
    // A cell number beyond the table names a cell of zeros.
    cell = 5;
    INDEXPX(1, key, top, cell, first, second);
    EXPECT_EQ(cellName(key, 12), "   0  0 0x12");
}

TEST_F(GridKeys, CellNamesWide) {
    RUN.magnifierMode = MagnifierMode::Wide;
    MAGNIFIERS.count = 40;
    EXPECT_EQ(cellName(pack(0, 12, 345, 3), 12), "    12 345 3");
    EXPECT_EQ(cellName(pack(40, 12, 345, 3), 12), "40  12 345 3");
    EXPECT_EQ(cellName(pack(40, 12, 345, 3), 16), "40  12 345 3    ");
    SUBDIVIDED_CELLS = {1, pack(40, 2, 34, 5)};
    int32_t key = 0, top = 41, cell = 1, first = 1, second = 2;
    INDEXPX(1, key, top, cell, first, second);
    EXPECT_EQ(cellName(key, 12), "40  2 34 512");
    EXPECT_EQ(cellName(key, 16), "40   2  34 5x1 2");
}

TEST_F(GridKeys, BoundaryNameDisplayForms) {
    // A 12-character name with the magnifier character of magnifier 3
    // (code 35) at position 4.
    const std::string base = std::string("brn") + static_cast<char>(35) + "well01ab";
    std::string name = base;
    EXPECT_EQ(GEORBNAME(name, 0), base + " ");
    EXPECT_EQ(GEORBNAME(name, 2), "brn 3well01ab");
    EXPECT_EQ(name, base);  // mode 2 leaves the name as it is
    EXPECT_EQ(GEORBNAME(name, 1), "brn3well01ab ");
    EXPECT_EQ(name, "brn3well01ab");       // mode 1 changes it in place
    name = std::string("abc ") + "defgh";  // blank: main grid
    EXPECT_EQ(GEORBNAME(name, 2), "abc  defgh   ");
    std::string shortName = "ab  ";
    EXPECT_EQ(GEORBNAME(shortName, 1), "ab           ");
    shortName = "abcdefg";
    EXPECT_EQ(GEORBNAME(shortName, 2), "abcdefg      ");
    shortName = "abcd";
    EXPECT_EQ(GEORBNAME(shortName, 1), "abc          ");

    name = base;
    EXPECT_EQ(GEORBNAME2(name, 2), "brn  3 wel l01 ab");
    EXPECT_EQ(GEORBNAME2(name, 1), "brn 3 wel l01 ab ");
    EXPECT_EQ(name, "brn3well01ab");
    shortName = "abcdefg";
    EXPECT_EQ(GEORBNAME2(shortName, 1), "abcdefg          ");
    EXPECT_EQ(GEORBNAME2(name, 0), "brn3well01ab     ");
}

// The cell of a boundary name read back as the readers wrote it: a cell of
// the global grid; column 1,000 and layer 100 in the letter form of their
// places ("A00", "A0") in magnifier 3; a well head's name without its
// layer; a water's name of its stem alone (all 0). A name too short or with
// a place of no number gives none. A message names the boundary by its
// row's name and the cell by its four numbers.
TEST_F(GridKeys, BoundaryNamesGiveTheirCellsBack) {
    struct Case {
        std::string name;
        bool read;
        int32_t magnifier, column, row, layer;
    };
    const Case cases[] = {
        {boundaryNodeName("out", 0, 5, 1, 1), true, 0, 5, 1, 1},
        {boundaryNodeName("brn", 3, 1000, 2, 100), true, 3, 1000, 2, 100},
        {"brn   8  6  ", true, 0, 8, 6, 0},
        {"see         ", true, 0, 0, 0, 0},
        {"see", false, 0, 0, 0, 0},
        {"out ***  1 1", false, 0, 0, 0, 0},
    };
    ASSERT_EQ(cases[1].name, std::string("brn") + static_cast<char>(35) + "A00  2A0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t magnifier = -1, column = -1, row = -1, layer = -1;
        EXPECT_EQ(boundaryNodeCell(c.name, magnifier, column, row, layer), c.read);
        EXPECT_EQ(magnifier, c.magnifier);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(layer, c.layer);
    }
    // The row's name alone of a name made of it and its cell; a short name
    // as GEORBNAME shows it.
    EXPECT_EQ(boundaryRowName(boundaryNodeName("out", 0, 5, 1, 1), 2), "out          ");
    EXPECT_EQ(boundaryRowName("abcdefg", 2), "abcdefg      ");
    CatValues values;
    boundaryPlace(values, boundaryNodeName("brn", 3, 1000, 2, 100), 2);
    ASSERT_EQ(values.count(), 8) << "16 characters in 4 words, then the cell";
    const auto words = values.words();
    EXPECT_EQ(std::vector<int32_t>(words.begin() + 4, words.end()), (std::vector<int32_t>{1000, 2, 100, 3}));
    CatValues stem;
    stem.a("brn", 16);
    EXPECT_TRUE(std::equal(words.begin(), words.begin() + 4, stem.words().begin())) << "the row's name alone";
}

TEST_F(GridKeys, ModelSectionTest) {
    EXPECT_TRUE(GEOPARD(0, 1, 1, 1));
    EXPECT_TRUE(GEOPARD(5, 9999, 9999, 99));  // no section: any cell
    MODEL_SECTION = ModelSection{true, 10, 20, 5, 8, 1, 2};
    MAGNIFIERS.count = 2;
    MagnifierRecord& r = MAGNIFIERS.record[1];
    r.lucode = 1;
    r.iteil = 3;
    r.jteil = 3;
    r.kteil = 1;
    r.i1 = 19;
    r.j1 = 8;
    r.k1 = 2;
    struct Case {
        int32_t m, c, r, l;
        bool inside;
    };
    const Case cases[] = {
        {0, 10, 5, 1, true},   {0, 20, 8, 2, true},  {0, 9, 5, 1, false},
        {0, 21, 5, 1, false},  {0, 10, 4, 1, false}, {0, 10, 9, 1, false},
        {0, 10, 5, 3, false},  {1, 1, 1, 1, true},  // main-grid cell (19, 8, 2)
        {1, 6, 3, 1, true},                         // (19 + 5/3, 8 + 2/3, 2) = (20, 8, 2)
        {1, 7, 1, 1, false},                        // column 19 + 2 = 21
        {1, 1, 4, 1, false},                        // row 8 + 1 = 9
        {2, 1, 1, 1, false},                        // magnifier 2 is not defined
        {120, 1, 1, 1, false},                      // no such magnifier
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GEOPARD(c.m, c.c, c.r, c.l), c.inside) << c.m << " " << c.c << " " << c.r << " " << c.l;
    }
    EXPECT_TRUE(GEOPART(' ', 10, 5, 1));
    EXPECT_TRUE(GEOPART(static_cast<char>(33), 1, 1, 1));
    EXPECT_FALSE(GEOPART(static_cast<char>(34), 1, 1, 1));
    // Without magnifiers the cell is taken as a main-grid cell.
    MAGNIFIERS.count = 0;
    EXPECT_TRUE(GEOPARD(3, 10, 5, 1));
    EXPECT_TRUE(GEOPART('x', 10, 5, 1));
}
