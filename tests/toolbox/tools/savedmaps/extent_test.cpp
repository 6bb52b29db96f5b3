// The extent of a saved run's map (GEOMAX): the cells' edges, the grid
// lines of a project without a parameter table spread evenly over them, a
// model of one column or one row included (no division by zero, no
// extent of +-1e38), the cut-out dialog once per file and its answer
// written to the cut-out file.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/plotexport/cutout.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/tools/savedmaps/geosav_rules.h"
#include "toolbox/tools/grid/griddesc.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/grid/planextent.h"
#include "toolbox/tools/contour/isomax.h"
#include "toolbox/graphics/modstruct.h"
#include "tests/support/grid_tool_fixture.h"

namespace {

class Extent : public GridToolFixture {
  protected:
    void SetUp() override {
        GridToolFixture::SetUp();
        SAVEDMAPS::lastCutOutPath().clear();
        openStore();
    }
    // A topology of columns x rows cells of the width from (x0, y0), one
    // layer.
    static void topology(int32_t columns, int32_t rows, float width, float x0, float y0) {
        std::vector<float> t;
        for (int32_t j = 1; j <= rows; ++j)
            for (int32_t i = 1; i <= columns; ++i) {
                const float r[12] = {0, float(i), float(j), 1, x0 + width * (i - 0.5f), y0 + width * (j - 0.5f), 0,
                                     width, width, 10, 1e-4f, 0};
                t.insert(t.end(), r, r + 12);
            }
        int32_t index = 0, status = 0;
        if (const int32_t old = MEMNR(ARR::topology); old != 0) MEMDEL(old, status);
        MEMDEF(ARR::topology, MEMORYMOD::kReal, 4, 12, columns * rows, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTR(index, t, status);
        ASSERT_EQ(status, 0);
    }
};

TEST_F(Extent, OneColumnOrOneRowTakesItsExtentFromTheCells) {
    struct Case {
        int32_t columns, rows;
    };
    for (const Case c : {Case{1, 5}, Case{4, 1}, Case{1, 1}, Case{3, 2}}) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        GRID::resetGridDescription();
        SAVEDMAPS::lastCutOutPath().clear();
        OPTDLG::resetOptionDialogs();  // the limits dialog proposes afresh
        int32_t status = 0;
        if (const int32_t l = MEMNR(ARR::limits); l != 0) MEMDEL(l, status);
        // No cut-out kept by the model before: the dialog proposes this one.
        std::string kept;
        ASSERT_TRUE(PLOTEXPORT::cutOutPath(kept, status));
        std::filesystem::remove(kept);
        topology(c.columns, c.rows, 50.0f, 1000.0f, 2000.0f);
        ok();  // the cut-out: the whole model
        int32_t grids = -1, columns = 0, rows = 0, layers = 0;
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        SAVEDMAPS::GEOMAX(grids, columns, rows, layers, x0, x1, y0, y1, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(grids, 0);
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(rows, c.rows);
        EXPECT_DOUBLE_EQ(x0, 1000.0);
        EXPECT_DOUBLE_EQ(x1, 1000.0 + 50.0 * c.columns);
        EXPECT_DOUBLE_EQ(y0, 2000.0);
        EXPECT_DOUBLE_EQ(y1, 2000.0 + 50.0 * c.rows);
        // The grid lines: every 50 m from the corner.
        const auto& g = GRID::gridDescription();
        EXPECT_EQ(g.m, c.columns);
        EXPECT_EQ(g.n, c.rows);
        for (int32_t i = 1; i <= c.columns + 1; ++i) EXPECT_EQ(g.gx[static_cast<size_t>(i)], 100000 + 5000 * (i - 1));
        for (int32_t j = 1; j <= c.rows + 1; ++j) EXPECT_EQ(g.gy[static_cast<size_t>(j)], 200000 + 5000 * (j - 1));
    }
}

TEST_F(Extent, TheCutOutIsAskedOncePerFile) {
    topology(3, 2, 100.0f, 0.0f, 0.0f);
    type(1109, "200");
    ok();
    int32_t grids = 0, columns = 0, rows = 0, layers = 0, status = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    SAVEDMAPS::GEOMAX(grids, columns, rows, layers, x0, x1, y0, y1, status);
    ASSERT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(x1, 200.0);
    std::string clip;
    PLOTEXPORT::cutOutPath(clip, status);
    EXPECT_EQ(fileContent(clip), "*   xmin    xmax\n0.000 200.000\n*   ymin    ymax\n0.000 200.000\n");
    // A second extent of the same pass: no dialog, the cut-out again.
    const size_t shown = window().shownDialogs.size();
    SAVEDMAPS::GEOMAX(grids, columns, rows, layers, x0, x1, y0, y1, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(window().shownDialogs.size(), shown);
    EXPECT_DOUBLE_EQ(x1, 200.0);
    // Cancel of the dialog (a new file): status 4.
    SAVEDMAPS::lastCutOutPath().clear();
    cancel();
    SAVEDMAPS::GEOMAX(grids, columns, rows, layers, x0, x1, y0, y1, status);
    EXPECT_EQ(status, 4);
}

// Without a parameter table the saved run's magnifier record gives the
// grid: its global lines (here uneven: 0, 30, 100 m) and its magnifier
// over column 2 (split 2 x 1), not lines spread evenly and no magnifier.
TEST_F(Extent, TheRunsMagnifierRecordGivesTheGridWithoutATable) {
    GRID::resetGridDescription();
    OPTDLG::resetOptionDialogs();
    int32_t status = 0;
    if (const int32_t l = MEMNR(ARR::limits); l != 0) MEMDEL(l, status);
    TLV::resetModelStructure();
    auto word = [](int32_t w) -> int32_t& { return TLV::STRUCTURE.magnify[static_cast<size_t>(w - 1)]; };
    GEOISOL::mainColumns() = 2;
    GEOISOL::mainRows() = 1;
    GEOISOL::mainLayers() = 1;
    const int32_t xs[3] = {0, 3000, 10000}, ys[2] = {0, 5000};
    for (int32_t i = 1; i <= 3; ++i) GEOISOL::mainXLine(i) = xs[i - 1];
    for (int32_t j = 1; j <= 2; ++j) GEOISOL::mainYLine(j) = ys[j - 1];
    word(1) = 1;                       // one magnifier
    word(2) = 0x20202031;              // its name "1   "
    word(200) = 1;                     // its code word set
    word(590 + 6) = word(591 + 6) = 2; // global column 2
    word(592 + 6) = word(593 + 6) = 1; // row 1
    word(594 + 6) = word(595 + 6) = 1; // layer 1
    word(1187 + 3) = 2;                // 2 refined columns
    word(1188 + 3) = 1;
    word(1189 + 3) = 1;
    word(298 + 3) = 1;
    // The cells: 30 m and 70 m wide, 50 m high.
    std::vector<float> t = {0, 1, 1, 1, 15, 25, 0, 30, 50, 10, 1e-4f, 0,
                            0, 2, 1, 1, 65, 25, 0, 70, 50, 10, 1e-4f, 0};
    int32_t index = 0;
    if (const int32_t old = MEMNR(ARR::topology); old != 0) MEMDEL(old, status);
    MEMDEF(ARR::topology, MEMORYMOD::kReal, 4, 12, 2, 0, 0, index, status);
    ASSERT_EQ(status, 0);
    MEMWTR(index, t, status);
    ASSERT_EQ(status, 0);
    ok();  // the cut-out: the whole model
    int32_t grids = 0, columns = 0, rows = 0, layers = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    SAVEDMAPS::GEOMAX(grids, columns, rows, layers, x0, x1, y0, y1, status);
    ASSERT_EQ(status, 0);
    const auto& g = GRID::gridDescription();
    EXPECT_EQ(g.m, 2);
    EXPECT_EQ(g.n, 1);
    EXPECT_EQ(g.gx[1], 0);
    EXPECT_EQ(g.gx[2], 3000);  // evenly spread it would be 5000
    EXPECT_EQ(g.gx[3], 10000);
    ASSERT_EQ(g.magnifierCount, 1);
    const GRID::Magnifier& m = g.magnifier[1];
    EXPECT_TRUE(m.exists());
    EXPECT_EQ(m.i1, 2);
    EXPECT_EQ(m.i2, 2);
    EXPECT_EQ(m.nc, 2);
    EXPECT_EQ(m.nr, 1);
    EXPECT_EQ(m.iteil, 2);
    EXPECT_EQ(m.kteil, 1);
}

}  // namespace

// A saved-result map after a parameter map in centimetres of the same
// program run: a strip of 10 x 1 cells of 4 m at x 4600000 m, y 5700000 m,
// the parameter map drawn in centimetres with x 460000800 to 460002400 cm
// typed, then Geosaver (its limits array deleted, as a new file does).
// By hand: its dialog proposes x 4600008 to 4600024 m, the lines are back
// in hundredths of metres (column 3 from 460000800, i.e. 4600008 m), and
// cells 3 to 6 lie at x 4600008-4600012, ..., 4600020-4600024 m inside
// that window; the lines in centimetres put cell 3 at 460000800 "m".
// Then Geopara once more, in centimetres again.
TEST_F(Extent, ASavedMapBetweenParameterMapsInCentimetresKeepsEachMapsUnit) {
    GRID::resetPlanExtent();
    int32_t status = 0;
    if (const int32_t l = MEMNR(ARR::limits); l != 0) MEMDEL(l, status);
    std::string clip;
    ASSERT_TRUE(PLOTEXPORT::cutOutPath(clip, status));
    std::filesystem::remove(clip);
    auto& g = GRID::gridDescription();
    g.m = 10;
    g.n = 1;
    g.l = g.nz = 1;
    g.mx = 11;
    g.ny = 2;
    g.linesInCentimetres = false;
    for (int32_t i = 1; i <= g.mx; ++i) g.gx[static_cast<size_t>(i)] = (4600000 + 4 * (i - 1)) * int64_t{100};
    for (int32_t j = 1; j <= g.ny; ++j) g.gy[static_cast<size_t>(j)] = (5700000 + 4 * (j - 1)) * int64_t{100};
    press(2);  // in centimetres: yes
    type(1108, "460000800");
    type(1109, "460002400");
    ok();
    int32_t count = 0, columns = 0, rows = 0, layers = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    GRID::GEOPMAX(count, columns, rows, layers, x0, x1, y0, y1, status);
    ASSERT_EQ(status, 0);
    ASSERT_DOUBLE_EQ(x0, 460000800.0);
    ASSERT_TRUE(g.linesInCentimetres);

    if (const int32_t l = MEMNR(ARR::limits); l != 0) MEMDEL(l, status);
    topology(10, 1, 4.0f, 4600000.0f, 5700000.0f);
    ok();  // Geosaver's limits dialog takes what it proposes
    int32_t grids = 0;
    SAVEDMAPS::GEOMAX(grids, columns, rows, layers, x0, x1, y0, y1, status);
    ASSERT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(x0, 4600008.0);
    EXPECT_DOUBLE_EQ(x1, 4600024.0);
    EXPECT_DOUBLE_EQ(y0, 5700000.0);
    EXPECT_DOUBLE_EQ(y1, 5700004.0);
    EXPECT_FALSE(g.linesInCentimetres);
    EXPECT_EQ(g.gx[3], int64_t{460000800});
    for (int32_t column = 3; column <= 6; ++column) {
        SCOPED_TRACE(column);
        double a = 0, b = 0, c = 0, d = 0;
        ASSERT_TRUE(SAVEDMAPS::cellRectangle(0, column, 1, a, b, c, d));
        EXPECT_DOUBLE_EQ(a, 4600000.0 + 4.0 * (column - 1));
        EXPECT_DOUBLE_EQ(b, 4600000.0 + 4.0 * column);
        EXPECT_DOUBLE_EQ(c, 5700000.0);
        EXPECT_DOUBLE_EQ(d, 5700004.0);
    }

    // Geopara again in the same run, on its lines loaded anew: the
    // centimetres answered before, no dialog (the same cut-out file), and
    // the window Geosaver left in metres taken back into centimetres
    // (by hand 4600008 m = 460000800 cm), not 4600008 "cm".
    g.linesInCentimetres = false;
    for (int32_t i = 1; i <= g.mx; ++i) g.gx[static_cast<size_t>(i)] = (4600000 + 4 * (i - 1)) * int64_t{100};
    for (int32_t j = 1; j <= g.ny; ++j) g.gy[static_cast<size_t>(j)] = (5700000 + 4 * (j - 1)) * int64_t{100};
    const size_t shown = window().shownDialogs.size();
    GRID::GEOPMAX(count, columns, rows, layers, x0, x1, y0, y1, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(window().shownDialogs.size(), shown);
    EXPECT_DOUBLE_EQ(x0, 460000800.0);
    EXPECT_DOUBLE_EQ(x1, 460002400.0);
    EXPECT_DOUBLE_EQ(y0, 570000000.0);
    EXPECT_DOUBLE_EQ(y1, 570000400.0);
    EXPECT_EQ(g.gx[3], int64_t{46000080000});
}
