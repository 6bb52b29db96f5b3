// The stage after a contour map was shown: the graphic's name, the map
// stored as a graphic file through the save dialog and read back by the
// graphic file reader, a failed write that keeps the old map, the grid of
// the save dialog and the grid of command-line mode from grid.cfg (opened
// by GDAL for the georeferencing and the values), the settings file's
// rules, the cell size of the first main-grid element, the window left
// without saving and the map shown again.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "contour_model.h"
#include "tests/support/failed_write.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/tools/contour/isosave.h"
#include "foundation/store/memory.h"
#include "tests/support/optdlg_fixture.h"
#include "tests/support/traceback_names.h"
#include "toolbox/launcher/dlgtemplates.h"
#include "tests/support/run_program.h"
#include "foundation/register/arrays.h"
#include "toolbox/launcher/tlvdata.h"

namespace {

using namespace GEOISOL;
namespace fs = std::filesystem;

std::vector<std::string> g_names;  // what the save dialog returns, "" a cancel
size_t g_at = 0;
int32_t g_views = 0;

class ContourSave : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        resetIsolineState();
        resetGeoisolServices();
        TLV::resetSaves();
        installation();
        folder_ = project("sav");
        enter(folder_);
        INSTALL.projectCode = "sav";
        openStore(32);
        g_names.clear();
        g_at = 0;
        g_views = 0;
        TLV::graphicsServices().saveFile = [](std::string&, std::string&, std::span<const std::string>,
                                              std::string& full, int32_t& result) {
            const std::string n = g_at < g_names.size() ? g_names[g_at++] : std::string();
            result = n.empty() ? -1 : 0;
            full = n;
        };
        // The map in the graphic block: its frame and one line.
        int32_t index = 0, status = 0;
        MEMDEF(ARR::isoxgraf, MEMORYMOD::kDouble, 8, 2000, 0, 0, 0, index, status);
        MEMDEF(ARR::isoygraf, MEMORYMOD::kDouble, 8, 2000, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        auto xs = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
        auto ys = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
        int32_t p = 0;
        TLV::ISOBLKWT(xs, ys, p, {5, 1, -1e38f, 0, 0, 0, "i"}, std::vector<double>{0, 1000, 1000, 0, 0},
                      std::vector<double>{0, 0, 500, 500, 0}, 2000, status);
        TLV::ISOBLKWT(xs, ys, p, {2, 1, 103.0f, 4, 1, 0, " "}, std::vector<double>{300, 300},
                      std::vector<double>{0, 500}, 2000, status);
        ASSERT_EQ(status, 0);
        TLV::BLOCK.blockLength = p;
        TLV::BLOCK.graphicChanged = false;
        TLV::REQUESTS.save = false;
        TLV::REQUESTS.mouseState = 1;
        TLV::REQUESTS.exit = TLV::REQUESTS.project = TLV::REQUESTS.tool = false;
        // The map's grid: a plane over 1000 x 500 m from (x0, y0).
        m_ = std::make_unique<ContourModel>(std::vector<double>(50, 20.0), std::vector<double>(25, 20.0),
                                            [](double, double) { return 0.0; }, 1);
        for (double& x : m_->gx) x += x0;
        for (double& y : m_->gy) y += y0;
        for (CellGeometry& g : m_->geometry) g.x += x0, g.y += y0;
        for (int32_t j = 1; j <= m_->ny(); ++j)
            for (int32_t i = 1; i <= m_->nx(); ++i)
                m_->nodes[m_->at(i, j)] = static_cast<float>(z(m_->gx[i - 1], m_->gy[j - 1]));
        chunk1_.resize(32767);
        chunk2_.resize(32767);
        labels1_.resize(100);
        labels2_.resize(100);
    }
    void TearDown() override {
        SUBSYSTEM::resetRecords();
        OptionDialogFixture::TearDown();
    }
    static double z(double x, double y) { return 100.0 + (x - x0) / 100.0 - (y - y0) / 250.0; }
    MapHandOver handOver(std::string_view field = "h_2010xy", int32_t layer = 3) {
        MapHandOver h;
        h.fieldName = field;
        h.secondName = " ";
        h.xmin = x0, h.xmax = x0 + 1000.0, h.ymin = y0, h.ymax = y0 + 500.0;
        h.display1 = labels1_;
        h.display2 = labels2_;
        h.display3 = 100;
        h.nodeValues = m_->nodes;
        h.nodeMarks = m_->marks;
        h.nx = m_->nx(), h.ny = m_->ny();
        h.xlines = m_->gx, h.ylines = m_->gy;
        h.elementKeys = m_->keys;
        h.elementGeometry = m_->geometry;
        h.layerTable = &m_->layerTable;
        h.chosenLayer = layer;
        h.chunk1 = chunk1_, h.chunk2 = chunk2_;
        layerPath_ = (folder_ / "tmp" / "iso.bln").string();
        h.layerPath = layerPath_;
        return h;
    }
    int32_t runStage(const MapHandOver& h) {
        int32_t status = -9;
        ISOIPRSAVE(h, status);
        return status;
    }
    std::string isoline(const std::string& name) const { return (folder_ / "isoline" / name).string(); }
    std::string gdal(const std::vector<std::string>& arguments) {
        const std::string out = (dir() / "gdal.txt").string();
        EXPECT_EQ(runProgram(arguments, out), 0) << arguments[0];
        return slurp(out);
    }
    // GDAL's value at the centre of the cell or node nearest (x, y).
    double gdalValue(const std::string& grid, double x, double y) {
        const std::string out = gdal({"gdallocationinfo", "-valonly", "-geoloc", grid, std::to_string(x),
                                      std::to_string(y)});
        return std::stod(out);
    }
    static constexpr double x0 = 4590000.0, y0 = 5710000.0;
    std::unique_ptr<ContourModel> m_;
    std::vector<double> chunk1_, chunk2_, labels1_, labels2_;
    std::string layerPath_;
    fs::path folder_;
};

TEST(ContourSaveRules, GraphicNames) {
    struct Case {
        const char* field;
        const char* second;
        int32_t layer;
        const char* name;
    };
    const Case cases[] = {
        {"h_2010xy", " ", 3, "h2010xy03"},  // the single layer 3
        {"h_2010xy", " ", 0, "h2010xy  "},  // a range or marked elements: two blanks
        {"h_2010xy", "h_2009xy", 3, "d2010xy03"},
        {"r2abcdef", " ", 0, "sabcdef  "},
        {"r5abcdef", " ", 12, "vabcdef12"},
        {"pav123", " ", 0, "123  "},
        {"pav123", "pav999", 1, "d12301"},
        {"a3xyzwv", " ", 1, "cxyzwv01"},
        {"ho123456", " ", 2, "ho12345602"},
        {"he_lang_name", " ", 0, "he_lang_name  "},
        {"zu_1", " ", 99, "zu_199"},
        // The saved heads of 1 July 2020 in layer 3: the date whole (no
        // month lost, no layer mistaken for one), and March's another name.
        {"h_202007.01", " ", 3, "h2020070103"},
        {"h_202003.01", " ", 3, "h2020030103"},
        {"h_202012.31", " ", 3, "h2020123103"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ISOSAVE_DETAIL::graphicName(c.field, c.second, c.layer), FIXEDTEXT::fit(c.name, 16)) << c.field;
}

TEST(ContourSaveRules, CommandLineGridNames) {
    using ISOSAVE_DETAIL::commandLineGridName;
    EXPECT_EQ(commandLineGridName(" ", "h_2010xy_01", std::vector<int32_t>{3}, {}), "h2010xy01_m03");
    EXPECT_EQ(commandLineGridName(" ", "h_2010xy_01", std::vector<int32_t>{0}, std::vector<int32_t>{7}),
              "h2010xy01_i07");
    EXPECT_EQ(commandLineGridName("karte ", "h_2010xy_01", std::vector<int32_t>{3}, {}), "karte");
    // Layers beyond 99 in the two places as a key takes them: a name of
    // their own (once stars for every such layer).
    EXPECT_EQ(commandLineGridName(" ", "h_2010xy_01", std::vector<int32_t>{99}, {}), "h2010xy01_m99");
    EXPECT_EQ(commandLineGridName(" ", "h_2010xy_01", std::vector<int32_t>{100}, {}), "h2010xy01_mA0");
    EXPECT_EQ(commandLineGridName(" ", "h_2010xy_01", std::vector<int32_t>{101}, {}), "h2010xy01_mA1");
    EXPECT_EQ(commandLineGridName(" ", "h_2010xy_01", std::vector<int32_t>{127}, {}), "h2010xy01_mC7");
    // A run in time units: the whole number of units, each time its own
    // name (once h3153600 with a blank for both 31,536,000 s and 31,536,010
    // s).
    EXPECT_EQ(commandLineGridName(" ", "h_202007.01", std::vector<int32_t>{1}, {}), "h20200701_m01");
    EXPECT_EQ(commandLineGridName(" ", "h_31536000", std::vector<int32_t>{3}, {}), "h31536000_m03");
    EXPECT_EQ(commandLineGridName(" ", "h_31536010", std::vector<int32_t>{3}, {}), "h31536010_m03");
    EXPECT_EQ(commandLineGridName(" ", "h_-86400", std::vector<int32_t>{0}, std::vector<int32_t>{7}),
              "h-86400_i07");
    EXPECT_EQ(commandLineGridName(" ", "h_365", std::vector<int32_t>{3}, {}), "h365_m03");
}

TEST_F(ContourSave, GridSettingsOfCommandLineMode) {
    EXPECT_EQ(ISOSAVE_DETAIL::gridSettingsPath((folder_ / "tmp" / "iso.bln").string()), isoline("grid.cfg"));
    EXPECT_EQ(ISOSAVE_DETAIL::gridSettingsPath((folder_ / "tmp" / "iso.res").string()), isoline("grid.cfg"));
    struct Case {
        const char* text;  // nullptr: no file
        int32_t type;
        double cell, cell2;
    };
    const Case cases[] = {
        {nullptr, 3, 0.0, 0.0},
        {"gridtype 1\ndeltax 25\n", 1, 25.0, 25.0},
        {"gridtype 2\ndeltax 12.5\n", 2, 12.5, 12.5},
        {"gridtype 5\ndeltax 10\ndeltay 20\n", 3, 10.0, 20.0},  // beyond 1..3: Surfer
        {"gridtype 3\ndeltax 800\n", 3, 500.0, 500.0},         // limited to 500; deltay missing: deltax
        {"gridtype 1\n", 3, 0.0, 0.0},                          // no deltax: 0, and Surfer
        {"gridtype x\ndeltax -4\n", 3, 0.0, 0.0},
    };
    const std::string file = isoline("grid.cfg");
    for (const Case& c : cases) {
        fs::remove(file);
        if (c.text != nullptr) std::ofstream(file, std::ios::binary) << c.text;
        int32_t type = 0;
        double cell = -1, cell2 = -1;
        ISOSAVE_DETAIL::gridSettings(file, type, cell, cell2);
        const std::string what = c.text == nullptr ? "no file" : c.text;
        EXPECT_EQ(type, c.type) << what;
        EXPECT_DOUBLE_EQ(cell, c.cell) << what;
        EXPECT_DOUBLE_EQ(cell2, c.cell2) << what;
    }
}

TEST_F(ContourSave, CellSizeOfTheFirstMainGridElement) {
    std::vector<CellRecord> keys(3);
    std::vector<CellGeometry> geometry = {{0, 10, 0, 10}, {0, 30, 0, 20}, {0, 40, 0, 50}};
    keys[0].refinement = 2;
    keys[1].refinement = 0;
    keys[2].refinement = 0;
    EXPECT_DOUBLE_EQ(ISOSAVE_DETAIL::gridCellSize(keys, geometry), 10.0);
    keys[1].refinement = keys[2].refinement = 1;
    EXPECT_DOUBLE_EQ(ISOSAVE_DETAIL::gridCellSize(keys, geometry), 0.0);
}

TEST_F(ContourSave, CommandLineModeWritesItsGridWithoutADialog) {
    TLV::LAUNCH.titleSkipRequest = true;
    ISOLINE_STATE.seriesRow.fieldName = FIXEDTEXT::fit("h_2010xy_01", 24);
    ISOLINE_STATE.seriesRow.layers = {3};
    // An ArcView ASCII grid of 20 m cells.
    std::ofstream(isoline("grid.cfg"), std::ios::binary) << "gridtype 1\ndeltax 20\n";
    ASSERT_EQ(runStage(handOver()), 0);
    const std::string grid = isoline("h2010xy01_m03.grd");
    ASSERT_TRUE(fs::exists(grid));
    EXPECT_TRUE(window().shownDialogs.empty());
    EXPECT_EQ(ISOLINE_STATE.writtenFiles, 1);
    const std::string info = gdal({"gdalinfo", grid});
    EXPECT_NE(info.find("Size is 50, 25"), std::string::npos) << info;
    EXPECT_NE(info.find("Origin = (4590000.000000000000000,5710500.000000000000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Pixel Size = (20.000000000000000,-20.000000000000000)"), std::string::npos) << info;
    // A cell's value is the plane at its centre.
    const double x = x0 + 510.0, y = y0 + 250.0;
    EXPECT_NEAR(gdalValue(grid, x, y), z(x, y), 1e-3);
    // Without grid.cfg the Surfer grid of the command-line raster, 250 x 125 nodes.
    fs::remove(isoline("grid.cfg"));
    fs::remove(grid);
    ASSERT_EQ(runStage(handOver()), 0);
    ASSERT_TRUE(fs::exists(grid));
    const std::string surfer = gdal({"gdalinfo", grid});
    EXPECT_NE(surfer.find("Size is 250, 125"), std::string::npos) << surfer;
    EXPECT_NEAR(gdalValue(grid, x0 + 1000.0, y0), z(x0 + 1000.0, y0), 1e-3);
    EXPECT_TRUE(window().shownDialogs.empty());
}

TEST_F(ContourSave, TheMapIsStoredAndReadsBack) {
    TLV::REQUESTS.save = true;
    g_names = {isoline("karte.tlv"), ""};
        ASSERT_EQ(runStage(handOver()), 0);
    ASSERT_TRUE(fs::exists(isoline("karte.tlv")));
    std::vector<double> rx(2000), ry(2000), xp(5), yp(5);
    int32_t count = 2000, status = 0;
    TLV::ISOBLPRD(isoline("karte.tlv"), rx, ry, count, xp, yp, 5, status);
    ASSERT_EQ(status, 0);
    // The line element is there with its value, colour and points.
    int32_t position = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    std::vector<double> x(100), y(100);
    bool found = false;
    for (;;) {
        TLV::ISOBLKRD(rx, ry, position, blockElement, x, y, 100, status);
        if (status != 0 || np == 0) break;
        if (np == 2 && value == 103.0f) {
            found = true;
            EXPECT_EQ(first, 4);
            EXPECT_DOUBLE_EQ(x[0], 300.0);
            EXPECT_DOUBLE_EQ(y[1], 500.0);
        }
    }
    EXPECT_TRUE(found);
    // The dialog proposed the graphic's name in the isoline folder.
    EXPECT_EQ(g_at, 2u);
}

TEST_F(ContourSave, AFailedWriteKeepsTheOldMap) {
    const fs::path map = isoline("karte.tlv");
    std::ofstream(map, std::ios::binary) << std::string(4000, 'o');
    expectFailedWriteKeepsFile("graphic file", map, 1000, [&] {
        TLV::REQUESTS.save = true;
        g_names = {map.string(), ""};
        g_at = 0;
        return runStage(handOver());
    });
    bool message = false;
    for (const auto& b : screen().boxes) message |= b.text.find("karte.tlv") != std::string::npos;
    EXPECT_TRUE(message);
    const std::vector<std::string> names = traceback();
    EXPECT_NE(std::find(names.begin(), names.end(), "isoipr"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "isoblpwt"), names.end());
}

TEST_F(ContourSave, AGridNameInTheSaveDialogExportsTheGrid) {
    TLV::REQUESTS.save = true;
    g_names = {isoline("raster.grd"), ""};
    ok();  // the grid kind: the proposed ArcView ASCII grid
    ok();  // its cells as proposed
    ASSERT_EQ(runStage(handOver()), 0);
    const std::string grid = isoline("raster.grd");
    ASSERT_TRUE(fs::exists(grid));
    // Cell size half the smaller width of the first main-grid element: 10 m.
    const std::string info = gdal({"gdalinfo", grid});
    EXPECT_NE(info.find("Pixel Size = (10.000000000000000,-10.000000000000000)"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 100, 50"), std::string::npos) << info;
    // After the export the save dialog came back (and was cancelled).
    EXPECT_EQ(g_at, 2u);
}

TEST_F(ContourSave, ATableNameInTheSaveDialogTakesTheValuesOntoACopyOfAPointsTable) {
    // The points table in the project's data folder: two points with zeros.
    const std::string source = (folder_ / "database" / "punkte.dbf").string();
    DBFHandle h = DBFCreate(source.c_str());
    DBFAddField(h, "X", FTString, 12, 0);
    DBFAddField(h, "Y", FTString, 12, 0);
    DBFAddField(h, "Z", FTString, 7, 0);
    DBFAddField(h, "ZEXP", FTString, 3, 0);
    DBFAddField(h, "COM", FTString, 10, 0);
    const std::array<std::array<double, 2>, 2> points = {{{x0 + 110.0, y0 + 30.0}, {x0 + 725.0, y0 + 415.0}}};
    for (int r = 0; r < 2; ++r) {
        DBFWriteStringAttribute(h, r, 0, std::to_string(points[static_cast<size_t>(r)][0]).c_str());
        DBFWriteStringAttribute(h, r, 1, std::to_string(points[static_cast<size_t>(r)][1]).c_str());
        DBFWriteStringAttribute(h, r, 2, "0");
        DBFWriteStringAttribute(h, r, 3, "");
        DBFWriteStringAttribute(h, r, 4, "");
    }
    DBFClose(h);
    const std::string before = slurp(source);
    TLV::REQUESTS.save = true;
    g_names = {isoline("werte.dbf"), ""};
    type(1052, "punkte.dbf");  // the table picked in the data folder
    ok();
    ASSERT_EQ(runStage(handOver()), 0);
    EXPECT_EQ(slurp(source), before) << "the picked table stays as it was";
    h = DBFOpen(isoline("werte.dbf").c_str(), "rb");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(DBFGetRecordCount(h), 2);
    for (int r = 0; r < 2; ++r) {
        const std::string zt = DBFReadStringAttribute(h, r, DBFGetFieldIndex(h, "Z"));
        const std::string et = DBFReadStringAttribute(h, r, DBFGetFieldIndex(h, "ZEXP"));
        const double e = et.find_first_not_of(' ') == std::string::npos ? 0.0 : std::stod(et);
        const auto& p = points[static_cast<size_t>(r)];
        EXPECT_NEAR(std::stod(zt) * std::pow(10.0, e), z(p[0], p[1]), 1e-3) << r;
    }
    DBFClose(h);
    EXPECT_EQ(g_at, 2u);
}

// A table box that cannot be shown is a failure, not a Cancel: TALVERON
// 130, a positive status with "isoipr" on the traceback, no copy of a
// table, and the save loop ends there.
TEST_F(ContourSave, ATableBoxThatCannotBeShownIsAFailureNotACancel) {
    TLV::REQUESTS.save = true;
    g_names = {isoline("werte.dbf"), ""};
    TLV::refuseDialogs(true);
    const int32_t status = runStage(handOver());
    TLV::refuseDialogs(false);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Forbidden path"));
    EXPECT_EQ(tracebackNames(), std::vector<std::string>{"isoipr"});
    EXPECT_FALSE(fs::exists(isoline("werte.dbf")));
    EXPECT_EQ(g_at, 1u);
}

TEST_F(ContourSave, APointListWithoutItsServiceSaysSo) {
    TLV::REQUESTS.save = true;
    g_names = {isoline("punkte.dat"), ""};
    ASSERT_EQ(runStage(handOver()), 0);
    EXPECT_FALSE(fs::exists(isoline("punkte.dat")));
    EXPECT_TRUE(boxShown("isoasdat"));
    EXPECT_EQ(g_at, 2u);
}

TEST_F(ContourSave, TheWindowLeftWithoutSavingEndsTheStage) {
    TLV::REQUESTS.mouseState = 3;
    TLV::REQUESTS.exit = true;
    g_names = {isoline("nie.tlv"), ""};
    ASSERT_EQ(runStage(handOver()), 0);
    EXPECT_EQ(g_at, 0u);
    // An edited graphic is offered for saving first.
    TLV::BLOCK.graphicChanged = true;
    ok();  // save the changed graphic; then not shown again
    ASSERT_EQ(runStage(handOver()), 0);
    EXPECT_TRUE(fs::exists(isoline("nie.tlv")));
}

TEST_F(ContourSave, TheMapShownAgainIsSavedAgain) {
    TLV::REQUESTS.save = true;
    g_names = {isoline("eins.tlv"), "", isoline("zwei.tlv"), ""};
    COMPOSE::viewerServices().map = [](COMPOSE::GraphicView&, int32_t& status) {
        ++g_views;
        TLV::REQUESTS.save = g_views == 1;  // the user saves from the viewer once more
        status = 0;
    };
    // Shown again (the question's yes); not a third time.
    ok();
    ASSERT_EQ(runStage(handOver()), 0);
    EXPECT_EQ(g_views, 1);
    EXPECT_TRUE(fs::exists(isoline("eins.tlv")));
    EXPECT_TRUE(fs::exists(isoline("zwei.tlv")));
    EXPECT_EQ(g_at, 4u);
}

}  // namespace
