// The closed forms of the hydrograph sheets: the page of an HP-GL/2 or EPS
// sheet, the whole-metre head limits, the series key of a list row, the
// refinement characters and the marker-line attributes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/dbase_fixture.h"
#include "toolbox/plotexport/sheetplot.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/tools/hydrograph/tlvgangp.h"
#include "toolbox/tools/hydrograph/tlvgraf.h"

namespace {

// The page: 263 x 200 mm less the margin holds 45000 x 30000 units; the
// landscape fit max(45000 / (263 - m), 30000 / (200 - m)) + 1 in whole
// thousands, times 1.05 for a printer. m = 15: 45000 / 248 = 181.45, so
// 182000 and 191100 less the single-precision cut, 191099; m = 22.5:
// 45000 / 240.5 = 187.11, 188000, 197399. Letters 1.75 mm on HP-GL/2 and
// 2 mm on EPS at the scale: 191.099 x 1.75 = 334.42, x 2 = 382.20.
TEST(SheetPage, ScaleAndLetterHeightFollowTheMargin) {
    struct Case {
        bool both, hpgl;
        int32_t scale;
        float letter;
    };
    const Case cases[] = {{true, true, 191099, 334.42f},
                          {true, false, 191099, 382.20f},
                          {false, true, 197399, 345.45f},
                          {false, false, 197399, 394.80f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.both) + " " + std::to_string(c.hpgl));
        const PLOTEXPORT::SheetPageLayout page = PLOTEXPORT::sheetPageLayout(c.both, c.hpgl);
        EXPECT_TRUE(page.landscape);
        EXPECT_EQ(page.scale, c.scale);
        EXPECT_NEAR(page.letterHeight, c.letter, 0.01f);
    }
}

// Heads 101.3 to 104.6 give 101 to 105; a constant 50 gives 50 and 51; a
// constant -0.5 gives -1 (the metre below, so that the frame holds it) and
// 0; heads -3.7 to -1.2 give -4 and -0.19 -> 0; with the offset 0.15
// heads 100.3 to 104.7 give 100 and 105 (the whole metres of 100.15 and
// 104.55 + 1.01). The sheets scale their axes from these limits; the
// sheets' tests show that the frame then holds the curves.
TEST(SheetAxis, WholeMetreHeadLimits) {
    struct Case {
        float lo, hi, offset, low, high;
    };
    const Case cases[] = {{101.3f, 104.6f, 0.0f, 101.0f, 105.0f},
                          {50.0f, 50.0f, 0.0f, 50.0f, 51.0f},
                          {-0.5f, -0.5f, 0.0f, -1.0f, 0.0f},
                          {-3.7f, -1.2f, 0.0f, -4.0f, 0.0f},
                          {100.3f, 104.7f, 0.15f, 100.0f, 105.0f}};
    for (const Case& c : cases) {
        float low = 0.0f, high = 0.0f;
        HYDROGRAPH::headLimits(c.lo, c.hi, c.offset, low, high);
        EXPECT_EQ(low, c.low) << c.lo;
        EXPECT_EQ(high, c.high) << c.lo;
        if (c.offset != 0.0f) {
            EXPECT_NEAR(low - c.offset, 99.85f, 1e-5f);
            EXPECT_NEAR(high - c.offset, 104.85f, 1e-5f);
        }
    }
}

// An axis of zero span becomes the span 1 around its value.
TEST(SheetAxis, AZeroSpanIsOpened) {
    float lo = 7.0f, hi = 7.0f;
    HYDROGRAPH::openAxis(lo, hi);
    EXPECT_EQ(lo, 6.5f);
    EXPECT_EQ(hi, 7.5f);
    lo = 1.0f, hi = 3.0f;
    HYDROGRAPH::openAxis(lo, hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 3.0f);
}

TEST(SheetList, SeriesKeysOfCellRows) {
    struct Case {
        const char* name;
        int32_t refinement, column, row, layer;
        const char* key;
        bool fits;
    };
    const Case cases[] = {
        {"brn", 10, 12, 7, 1, "brn* 12  7 1    ", true},
        {"brn", 0, 12, 7, 0, "brn  12  7      ", true},
        {"brn", 3, 0, 0, 0, "brn#            ", true},
        {"fls         wxyz", 0, 5, 45, 1, "fls   5 45 1wxyz", true},
        {"brn", 1, 1000, 7, 1, "brn!A00  7 1    ", true},
        {"brn", 1, 1023, 1023, 127, "brn!A23A23C7    ", true},
        {"brn", 1, 3600, 7, 1, "brn!***  7 1    ", false},  // the place of no cell
    };
    for (const Case& c : cases) {
        std::string key;
        EXPECT_EQ(HYDROGRAPH::seriesKey(c.name, c.refinement, c.column, c.row, c.layer, key), c.fits) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
    }
}

TEST(SheetList, RefinementCharacters) {
    const std::pair<char, int32_t> cases[] = {{' ', 0}, {'0', 0}, {'9', 9}, {'a', 10}, {'v', 31}, {'A', -1}, {'w', -1}};
    for (const auto& [c, r] : cases) EXPECT_EQ(HYDROGRAPH::refinementOf(c), r) << c;
}

TEST(SheetMarkers, AttributesReadFromTheFront) {
    struct Case {
        const char* text;
        int32_t pen;
        float value;
        int32_t colour, style, kind;
        const char* label;
    };
    const Case cases[] = {
        {"2 0 5 1 0 Limit", 2, 0.0f, 5, 1, 0, "Limit"},
        {"Limit top", 1, -1.0e38f, 1, 1, 0, "top"},
        {"", 0, 0.0f, 0, 0, 0, " "},
        {"1 -1.e+38 1 1 0", 1, -1.0e38f, 1, 1, 0, " "},
        {"3 x", 3, -1.0e38f, 1, 1, 0, " "},
        {"3 1.5 x", 3, 1.5f, 0, 1, 0, " "},
        {"3 1.5 4 x more", 3, 1.5f, 4, 0, 0, "more"},
    };
    for (const Case& c : cases) {
        const HYDROGRAPH::MarkerAttributes m = HYDROGRAPH::markerAttributes(c.text);
        EXPECT_EQ(m.pen, c.pen) << c.text;
        EXPECT_FLOAT_EQ(m.value, c.value) << c.text;
        EXPECT_EQ(m.colour, c.colour) << c.text;
        EXPECT_EQ(m.style, c.style) << c.text;
        EXPECT_EQ(m.kind, c.kind) << c.text;
        EXPECT_EQ(m.label, c.label) << c.text;
    }
}

TEST(SheetNames, DisallowedCharactersBecomeUnderscores) {
    std::string name = "B 12/3  ";
    HYDROGRAPH::sheetBaseName(name);
    EXPECT_EQ(name, "B_12_3  ");
    name = " a$b.c";
    HYDROGRAPH::sheetBaseName(name);
    EXPECT_EQ(name, "_a$b_c");
}

// The list dialog starts in the project's folder as the catalogue names
// it, whatever words its path holds: no cut after "talveron" or "senvik".
TEST(SheetList, TheListFolderIsTheCataloguesProjectFolder) {
    for (const std::string folder : {"/data/senvik/talveron/talveron_x/proj/", "/srv/models/proj/",
                                     "/home/talveron/senvik/a/"}) {
        TLV::setCatalogueFolder(folder);
        std::string found;
        int32_t status = 0;
        EXPECT_TRUE(HYDROGRAPH::sheetListFolder(found, status));
        EXPECT_EQ(status, 0);
        EXPECT_EQ(found, folder);
    }
}

// The layout from the list's columns: "lupe" gives 1 (3 with "dmig1"),
// else a "name" of exactly 3 characters 5 (also with "dmig1"), else 2 (4
// with "dmig1"); the name width 12 with "lupe", 16 otherwise.
TEST(SheetList, TheColumnsGiveTheLayout) {
    using dbtest::Field;
    struct Case {
        std::vector<Field> fields;
        int32_t layout, width;
    };
    const Field name12{"NAME", 'C', 12}, name16{"NAME", 'C', 16}, name3{"NAME", 'C', 3}, lupe{"LUPE", 'C', 1},
        lupe2{"LUPE", 'N', 2}, dmig{"DMIG1", 'N', 8, 3}, is{"IS", 'N', 4}, gang{"NAMEGANG", 'C', 10};
    const Case cases[] = {{{name12, lupe, is, gang}, 1, 12}, {{name12, lupe2, is, dmig}, 3, 12},
                          {{name16, gang}, 2, 16},           {{name16, dmig}, 4, 16},
                          {{name3, gang}, 5, 16},            {{name3, dmig}, 5, 16}};
    TestFolder folder("sheetlist");
    int k = 0;
    for (const Case& c : cases) {
        const std::string file = folder.file("list" + std::to_string(++k) + ".dbf");
        writeBytes(file, dbtest::tableBytes(dbtest::Table{c.fields, {dbtest::record(c.fields, {})}}));
        int32_t status = 0;
        TLV::DBOPEN(file, status);
        ASSERT_EQ(status, 0) << k;
        int32_t width = 0;
        EXPECT_EQ(HYDROGRAPH::sheetListLayout(width), c.layout) << k;
        EXPECT_EQ(width, c.width) << k;
        TLV::DBCLOS(status);
    }
}

}  // namespace

namespace {

// The value axis of a sheet of one axis: a marker line at 12 widens the
// automatic axis of densities 1 to 5 up to at least 12; given limits keep
// themselves and get a step; nothing at all (no value, no marker line)
// leaves nothing to draw; a constant value is opened around itself.
TEST(SheetAxis, MarkerLinesWidenTheAutomaticAxis) {
    struct Case {
        float lo, hi, given_lo, given_hi, given_step, marker;
        bool drawn;
        float low_at_most, high_at_least;
    };
    const Case cases[] = {{1.0f, 5.0f, 0.0f, 0.0f, 0.0f, 12.0f, true, 1.0f, 12.0f},
                          {1.0f, 5.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, 1.0f, 5.0f},
                          {1.0f, 5.0f, -10.0f, 20.0f, 0.0f, 0.0f, true, -10.0f, 20.0f},
                          {1.0e38f, -1.0e38f, 0.0f, 0.0f, 0.0f, 0.0f, false, 0.0f, 0.0f},
                          {1.0e38f, -1.0e38f, 0.0f, 0.0f, 0.0f, 3.0f, true, 3.0f, 3.0f},
                          {2.5f, 2.5f, 0.0f, 0.0f, 0.0f, 0.0f, true, 2.5f, 2.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + " .. " + std::to_string(c.hi) + " marker " + std::to_string(c.marker));
        HYDROGRAPH::SheetValues v;
        v.wert[1] = c.marker;
        float low = c.given_lo, high = c.given_hi, step = c.given_step;
        ASSERT_EQ(HYDROGRAPH::sheetAxis(v, c.lo, c.hi, low, high, step), c.drawn);
        if (!c.drawn) continue;
        EXPECT_LE(low, c.low_at_most);
        EXPECT_GE(high, c.high_at_least);
        EXPECT_LT(low, high);
        EXPECT_GT(step, 0.0f);
        if (c.given_lo != 0.0f) {
            EXPECT_EQ(low, c.given_lo);
            EXPECT_EQ(high, c.given_hi);
        }
    }
}

// The counts of a sheet's curves: at most 8 and no more than names and
// ranges; the times no more than the values hold.
TEST(SheetCurves, CountsStayWithinTheArrays) {
    struct Case {
        size_t names, ranges, times, values, per;
        int32_t ncurves, n, want_curves, want_n;
    };
    const Case cases[] = {{10, SIZE_MAX, 5, 100, 1, 9, 5, 8, 5},   {2, 2, 5, 100, 1, 2, 5, 1, 5},
                          {3, SIZE_MAX, 10, 12, 2, 3, 10, 3, 2}, {3, 6, 4, 100, 1, -1, 4, 0, 4},
                          {3, 6, 4, 100, 1, 3, 9, 3, 4}};
    for (const Case& c : cases) {
        int32_t ncurves = c.ncurves, n = c.n;
        HYDROGRAPH::curveCounts(c.names, c.ranges, c.times, c.values, c.per, ncurves, n);
        EXPECT_EQ(ncurves, c.want_curves);
        EXPECT_EQ(n, c.want_n);
    }
}

}  // namespace
