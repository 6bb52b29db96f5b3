// The extent of a saved run's map (GEOMAX): the cells' edges, the grid
// lines of a project without a parameter table spread evenly over them, a
// model of one column or one row included (no division by zero, no
// extent of +-1e38), the cut-out dialog once per file and its answer
// written to the cut-out file.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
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
#include "toolbox/tools/measured/isoirdel.h"
#include "tests/support/grid_tool_fixture.h"
#include "tests/support/old_cut_out.h"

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

// Every layout of the kept cut-out gives the saved-result map (drawn in
// metres) the same window. By hand: a model of 4 x 1 cells of 10 m from
// x 20000 m, y 0 (extent x 20000 to 20040, y 0 to 10), the cut-out x 20005
// to 20035, y 2 to 8 m, proposed in the dialog and taken; the text file is
// written back with decimals. The layouts: decimals, whole numbers in
// fields of eight, the older binary file "clipsave" alone (four reals).
// A "clipsave" of 16 raw bytes, no array file, ends the extent with the
// message that names it.
TEST_F(Extent, EveryLayoutOfTheCutOutGivesTheSameWindow) {
    const float reals[] = {20005.0f, 20035.0f, 2.0f, 8.0f};
    const std::string kept = "*   xmin    xmax\n20005.000 20035.000\n*   ymin    ymax\n2.000 8.000\n";
    struct Case {
        const char* name;
        std::string text;    // clipsave.dat, none when empty
        std::string binary;  // clipsave, none when empty
    };
    const Case cases[] = {
        {"decimals", kept, ""},
        {"fields of eight", "*   xmin    xmax\n   20005   20035\n*   ymin    ymax\n       2       8\n", ""},
        {"binary", "", OLDCUTOUT::bytes(reals)},
    };
    int32_t status = 0;
    std::string clip;
    ASSERT_TRUE(PLOTEXPORT::cutOutPath(clip, status));
    const std::filesystem::path old = PLOTEXPORT::oldCutOutPath(clip);
    auto only = [&](const std::string& text, const std::string& binary) {
        SAVEDMAPS::lastCutOutPath().clear();
        OPTDLG::resetOptionDialogs();
        if (const int32_t l = MEMNR(ARR::limits); l != 0) MEMDEL(l, status);
        std::filesystem::remove(clip);
        std::filesystem::remove(old);
        std::filesystem::create_directories(old.parent_path());
        if (!text.empty()) std::ofstream(clip, std::ios::binary) << text;
        if (!binary.empty()) std::ofstream(old, std::ios::binary) << binary;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GRID::resetGridDescription();
        only(c.text, c.binary);
        topology(4, 1, 10.0f, 20000.0f, 0.0f);
        window().shownDialogs.clear();
        ok();  // as proposed
        int32_t grids = 0, columns = 0, rows = 0, layers = 0;
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        status = 0;
        SAVEDMAPS::GEOMAX(grids, columns, rows, layers, x0, x1, y0, y1, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_EQ((std::array<double, 4>{x0, x1, y0, y1}), (std::array<double, 4>{20005.0, 20035.0, 2.0, 8.0}));
        ASSERT_FALSE(window().shownDialogs.empty());
        const auto& d = window().shownDialogs.back();
        EXPECT_EQ(d.text(1108), "20005");
        EXPECT_EQ(d.text(1109), "20035");
        EXPECT_EQ(d.text(1111), "2");
        EXPECT_EQ(d.text(1112), "8");
        EXPECT_EQ(fileContent(clip), kept);
        if (!c.binary.empty()) {
            EXPECT_EQ(fileContent(old), c.binary);
        }
    }
    // Raw bytes: no array file.
    GRID::resetGridDescription();
    only("", std::string(reinterpret_cast<const char*>(reals), sizeof reals));
    topology(4, 1, 10.0f, 20000.0f, 0.0f);
    screen().boxes.clear();
    int32_t grids = 0, columns = 0, rows = 0, layers = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    status = 0;
    SAVEDMAPS::GEOMAX(grids, columns, rows, layers, x0, x1, y0, y1, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxSaid("is no cut-out file of the array layout")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxSaid("save/clipsave")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(std::filesystem::exists(clip));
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

namespace {

// The maps of one session on a strip of 10 x 1 cells of 4 m from
// x 1000 m, y 2000 m (40 m by 4 m, small enough for both centimetre
// questions): the parameter maps' lines as the parameter table gives them,
// the contour map tool's extent from the cells.
class SessionMaps : public GridToolFixture {
  protected:
    void SetUp() override {
        GridToolFixture::SetUp();
        SAVEDMAPS::lastCutOutPath().clear();
        TLV::resetModelStructure();
        GEOISOL::resetExtentState();
        TLV::resetPlanLimits();
        PLOTEXPORT::resetLimitsNote();
        openStore();
        int32_t status = 0;
        ASSERT_TRUE(PLOTEXPORT::cutOutPath(clip_, status));
        std::filesystem::remove(clip_);
        std::vector<float> t;
        for (int32_t i = 1; i <= 10; ++i) {
            const float r[12] = {0, float(i), 1, 1, 1000.0f + 4.0f * (i - 0.5f), 2002.0f, 0, 4, 4, 10, 1e-4f, 0};
            t.insert(t.end(), r, r + 12);
        }
        int32_t index = 0;
        MEMDEF(ARR::topology, MEMORYMOD::kReal, 4, 12, 10, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTR(index, t, status);
        ASSERT_EQ(status, 0);
    }
    static void dropLimits() {
        int32_t status = 0;
        if (const int32_t l = MEMNR(ARR::limits); l != 0) MEMDEL(l, status);
    }
    // Geopara's extent on its lines as the parameter table loads them (in
    // hundredths of metres).
    static std::array<double, 4> parameterMap(int32_t& status) {
        auto& g = GRID::gridDescription();
        g = GRID::GridDescription{};
        g.m = 10;
        g.n = 1;
        g.l = g.nz = 1;
        g.mx = 11;
        g.ny = 2;
        for (int32_t i = 1; i <= g.mx; ++i) g.gx[static_cast<size_t>(i)] = (1000 + 4 * (i - 1)) * int64_t{100};
        for (int32_t j = 1; j <= g.ny; ++j) g.gy[static_cast<size_t>(j)] = (2000 + 4 * (j - 1)) * int64_t{100};
        int32_t count = 0, columns = 0, rows = 0, layers = 0;
        std::array<double, 4> w{};
        GRID::GEOPMAX(count, columns, rows, layers, w[0], w[1], w[2], w[3], status);
        return w;
    }
    // The contour map tool's extent of a new pass ("limits" deleted at its
    // start, its unit asked anew at the tool's start).
    static std::array<double, 4> contourMap(int32_t& status) {
        dropLimits();
        GEOISOL::EXTENT.cmOutput = 0;
        std::vector<float> topology(10 * 12);
        int32_t r = 0, c = 0, w = 0, l = 0, m = 0;
        std::array<double, 4> e{};
        GEOISOL::ISOMAX(topology, r, c, w, l, m, e[0], e[1], e[2], e[3], status);
        std::array<double, 4> limits{};
        if (status == 0) MEMRDD(MEMNR(ARR::limits), limits, status);
        return limits;
    }
    // The measured-values tool's plan limits of data at x 1000.5 to 1039 m,
    // y 2000 to 2004 m ("limits" deleted, as a new file of another tool
    // leaves it, and no dump kept).
    static std::array<double, 4> measuredMap(int32_t& status) {
        dropLimits();
        std::array<double, 4> w = {1000.5, 1039.0, 2000.0, 2004.0};
        TLV::ISODMAX(w[0], w[1], w[2], w[3], status);
        std::array<double, 4> limits{};
        if (status == 0) MEMRDD(MEMNR(ARR::limits), limits, status);
        return limits;
    }
    std::string clip_;
};

// A map of another tool between two parameter maps of the session writes
// "limits" in its own unit; the second parameter map (no question, no
// dialog: the cut-out file is the one of its first dialog) takes that
// window into its own unit. By hand:
// - metres, then the contour map in centimetres with x 100800 to 102400 cm
//   typed (y 200000 to 200400 cm from the cut-out file of 2000 to 2004 m
//   times 100): the parameter map shows x 1008 to 1024 m, y 2000 to 2004 m;
// - centimetres with x 100800 to 102400 cm typed, then the contour map in
//   metres, which proposes the kept 1008 to 1024 m: the parameter map shows
//   100800 to 102400 cm, y 200000 to 200400 cm;
// - centimetres as above, then the measured-values map of data at x 1000.5
//   to 1039 m, y 2000 to 2004 m, rounded out to 1000 to 1100 m and 2000 to
//   2100 m: the parameter map shows 100000 to 110000 cm, 200000 to 210000 cm.
// Before each tool noted its unit, the second parameter map took the other
// tool's numbers as its own unit (1008 "cm" or 100800 "m").
TEST_F(SessionMaps, AMapOfAnotherToolBetweenParameterMapsKeepsEachMapsUnit) {
    enum class Tool { contourCentimetres, contourMetres, measured };
    struct Case {
        bool centimetres;
        Tool between;
        std::array<double, 4> betweenWindow, last;
    };
    const Case cases[] = {
        {false, Tool::contourCentimetres, {100800, 102400, 200000, 200400}, {1008, 1024, 2000, 2004}},
        {true, Tool::contourMetres, {1008, 1024, 2000, 2004}, {100800, 102400, 200000, 200400}},
        {true, Tool::measured, {1000, 1100, 2000, 2100}, {100000, 110000, 200000, 210000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.between));
        GRID::resetPlanExtent();
        TLV::resetModelStructure();
        GEOISOL::resetExtentState();
        TLV::resetPlanLimits();
        dropLimits();
        std::filesystem::remove(clip_);
        int32_t status = 0;
        // The first parameter map: its unit, the whole model (or x 1008 to
        // 1024 m typed in centimetres).
        pressLabelled(c.centimetres ? "Yes" : "No");
        if (c.centimetres) {
            type(1108, "100800");
            type(1109, "102400");
        }
        ok();
        const std::array<double, 4> first = parameterMap(status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(first[0], c.centimetres ? 100800.0 : 1000.0);
        // The map in between.
        std::array<double, 4> between{};
        if (c.between == Tool::measured) {
            ok();
            between = measuredMap(status);
        } else {
            pressLabelled(c.between == Tool::contourCentimetres ? "Yes" : "No");
            if (c.between == Tool::contourCentimetres) {
                type(1108, "100800");
                type(1109, "102400");
            }
            ok();
            between = contourMap(status);
        }
        ASSERT_EQ(status, 0);
        EXPECT_EQ(between, c.betweenWindow);
        ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();
        // The second parameter map: no question, no dialog.
        const size_t shown = window().shownDialogs.size();
        const std::array<double, 4> last = parameterMap(status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(window().shownDialogs.size(), shown);
        EXPECT_EQ(last, c.last);
        // Its column line 3 at 1008 m in the map's unit, in hundredths.
        EXPECT_EQ(GRID::gridDescription().gx[3], c.centimetres ? int64_t{10080000} : int64_t{100800});
    }
}

// A contour map in centimetres, then Geosaver's map of the same run (no
// parameter table, no magnify file: its grid from the run's record, whose
// lines the contour map left scaled). By hand: the contour map's window
// x 100800 to 102400 cm typed is kept as 1008 to 1024 m; Geosaver proposes
// and shows x 1008 to 1024 m, y 2000 to 2004 m, its column lines at
// 1000 + 4 (i - 1) m (line 3 at 1008 m, 100800 hundredths) and cells 3 to 6
// at 1008-1012, ..., 1020-1024 m; with the lines taken as metres they lay
// at 100800 "m".
TEST_F(SessionMaps, ASavedMapAfterAContourMapInCentimetresIsInMetres) {
    int32_t status = 0;
    pressLabelled("Yes");
    type(1108, "100800");
    type(1109, "102400");
    ok();
    const std::array<double, 4> contour = contourMap(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(contour, (std::array<double, 4>{100800, 102400, 200000, 200400}));
    EXPECT_EQ(fileContent(clip_), "*   xmin    xmax\n1008.000 1024.000\n*   ymin    ymax\n2000.000 2004.000\n");

    // Geosaver's new file: "limits" deleted, its dialog asked.
    dropLimits();
    SAVEDMAPS::lastCutOutPath().clear();
    GRID::resetGridDescription();
    ok();
    int32_t grids = 0, columns = 0, rows = 0, layers = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    SAVEDMAPS::GEOMAX(grids, columns, rows, layers, x0, x1, y0, y1, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ((std::array<double, 4>{x0, x1, y0, y1}), (std::array<double, 4>{1008, 1024, 2000, 2004}));
    const auto& g = GRID::gridDescription();
    ASSERT_EQ(g.mx, 11);
    for (int32_t i = 1; i <= g.mx; ++i) EXPECT_EQ(g.gx[static_cast<size_t>(i)], (1000 + 4 * (i - 1)) * int64_t{100});
    EXPECT_EQ(g.gy[2], int64_t{200400});
    for (int32_t column = 3; column <= 6; ++column) {
        SCOPED_TRACE(column);
        double a = 0, b = 0, c = 0, d = 0;
        ASSERT_TRUE(SAVEDMAPS::cellRectangle(0, column, 1, a, b, c, d));
        EXPECT_DOUBLE_EQ(a, 1000.0 + 4.0 * (column - 1));
        EXPECT_DOUBLE_EQ(b, 1000.0 + 4.0 * column);
        EXPECT_DOUBLE_EQ(c, 2000.0);
        EXPECT_DOUBLE_EQ(d, 2004.0);
    }
    // The window Geosaver leaves is its own, in metres, and noted so: a
    // parameter map in centimetres after it takes it times 100.
    std::array<double, 4> limits{};
    MEMRDD(MEMNR(ARR::limits), limits, status);
    EXPECT_EQ(limits, (std::array<double, 4>{1008, 1024, 2000, 2004}));
    EXPECT_EQ(PLOTEXPORT::limitsInUnit(limits, true), (std::array<double, 4>{100800, 102400, 200000, 200400}));
}

// Geosaver after a parameter map in centimetres: the map in metres, and
// the tool's start sets the parameter maps' unit back, so that the next
// Geopara of the session asks it again (here No: metres). By hand: the
// whole model kept as 1000 to 1040 m; Geosaver shows x 1000 to 1040 m; the
// next parameter map, in metres, x 1000 to 1040 m with line 3 at 1008 m
// (100800 hundredths), where it was drawn in centimetres without a
// question before.
TEST_F(SessionMaps, GeosaverSetsTheParameterMapsUnitBackAtItsStart) {
    auto questions = [this] {
        int32_t n = 0;
        for (const auto& d : window().shownDialogs)
            n += d.text(10761) == "Do you want to show parameter maps in cm" ? 1 : 0;
        return n;
    };
    int32_t status = 0;
    pressLabelled("Yes");
    ok();
    EXPECT_EQ(parameterMap(status), (std::array<double, 4>{100000, 104000, 200000, 200400}));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(GRID::planExtentState().planUnit, 2);

    cancel();  // Geosaver's kind menu: the tool ends
    std::vector<double> w1(1500000), w2(1500000);
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(GRID::planExtentState().planUnit, 0);
    dropLimits();
    SAVEDMAPS::lastCutOutPath().clear();
    GRID::resetGridDescription();
    ok();
    int32_t grids = 0, columns = 0, rows = 0, layers = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    SAVEDMAPS::GEOMAX(grids, columns, rows, layers, x0, x1, y0, y1, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ((std::array<double, 4>{x0, x1, y0, y1}), (std::array<double, 4>{1000, 1040, 2000, 2004}));
    ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();

    pressLabelled("No");
    const size_t asked = static_cast<size_t>(questions());
    EXPECT_EQ(parameterMap(status), (std::array<double, 4>{1000, 1040, 2000, 2004}));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(static_cast<size_t>(questions()), asked + 1);
    EXPECT_EQ(GRID::gridDescription().gx[3], int64_t{100800});
}

}  // namespace
