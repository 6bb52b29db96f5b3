// The contour map tool on the bundled example's whole run: the engine's
// saved run (written by the engine, read by the tool) laid into an
// installation folder, and a session of the tool scripted on the headless
// window: piezometric heads, the saved heads of 1 July 2020.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "arrays.h"
#include "compose_install.h"
#include "contour_install.h"
#include "display_install.h"
#include "example_run.h"
#include "fixedtext.h"
#include "geoisol.h"
#include "graprim.h"
#include "grastate.h"
#include "isoline_state.h"
#include "isomax.h"
#include "launcher_fixture.h"
#include "line_file_reader.h"
#include "memory.h"
#include "modstruct.h"
#include "optdlg_install.h"
#include "plt_raster.h"
#include "plt_window.h"
#include "routine.h"
#include "subsystem_states.h"
#include "tlv_settings.h"
#include "traceback_names.h"

namespace {

namespace fs = std::filesystem;
using namespace GEOISOL;

// What the tool handed to the contour pipeline.
struct Handed {
    std::string first, second, tag, bare;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t refinementMax = 0, columnMax = 0, rowMax = 0, layerMax = 0, layers = 0;
    size_t values = 0;
    int32_t topologyRows = 0, topologyColumns = 0, fieldLength = 0;
    bool pasci = false, walpoint = false, gauges = false, vx = false;
    int32_t pathTimes = 0;
};
std::vector<Handed> g_handed;

void recorder(const PipelineArguments& a, int32_t&, int32_t& status) {
    Handed h;
    h.first = FIXEDTEXT::trimRight(a.fieldName);
    h.second = FIXEDTEXT::trimRight(a.secondName);
    h.tag = std::string(a.tag);
    h.bare = FIXEDTEXT::trimRight(a.bareName);
    h.xmin = a.xmin;
    h.xmax = a.xmax;
    h.ymin = a.ymin;
    h.ymax = a.ymax;
    h.refinementMax = a.refinementMax;
    h.columnMax = a.columnMax;
    h.rowMax = a.rowMax;
    h.layerMax = a.layerMax;
    h.layers = a.mainLayers;
    h.values = a.values.size();
    int32_t length = 0, d3 = 0, d4 = 0, unused = 0;
    MEMDIM(MEMNR(ARR::topology), length, h.topologyColumns, h.topologyRows, d3, d4, status);
    MEMDIM(MEMNR("h_202007"), length, h.fieldLength, unused, d3, d4, status);
    h.pasci = MEMNR(ARR::pasci) != 0;
    h.walpoint = MEMNR(ARR::walpoint) != 0;
    h.gauges = MEMNR("is202007") != 0;
    h.vx = MEMNR("vx202007") != 0 && MEMNR("vy202007") != 0;
    h.pathTimes = ISOLINE_STATE.pathTimeCount;
    g_handed.push_back(h);
    status = 0;
}

// The arrays of the store's catalogue that the register knows (seen), and
// those among them whose element type or length differs from their entry's
// (wrong): the tool box's arrays and the engine's that it reads, with the
// types of the one register of both programs.
void compareWithTheRegister(std::set<std::string>& seen, std::vector<std::string>& wrong) {
    const MEMORYMOD::Store& store = MEMORYMOD::store();
    for (int32_t i = 1; i <= store.entryCount; ++i) {
        const MEMORYMOD::CatalogueEntry& e = MEMORYMOD::entry(i);
        if (e.isFree()) continue;
        const std::string name = FIXEDTEXT::trimRight(e.nameText());
        ARR::ElementType element{};
        if (name.empty() || !ARR::elementOf(name, element)) continue;
        seen.insert(name);
        if (!element.admits(e.typeCode(), e.elementLength()))
            wrong.push_back(name + ": type " + std::to_string(e.typeCode()) + ", length " +
                            std::to_string(e.elementLength()) + "; the register says type " +
                            std::to_string(element.typeCode()) + ", length " + std::to_string(element.length));
    }
}

class ExampleSession : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        CONTOUR::install();
        std::string error;
        const fs::path run = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(run.empty()) << error;
        // The run's folder as a project of an installation (the tool
        // requires the installation folder "talveron" in the path).
        installation();
        project_ = root_ / "example";
        fs::copy(run, project_, fs::copy_options::recursive);
        enter(project_);
        INSTALL.projectCode = "example";
        openStore(64);
        g_handed.clear();
    }
    void TearDown() override {
        g_handed.clear();
        LauncherFixture::TearDown();
    }

    // The position of the file among the saved files of the prefix.
    int32_t position(const std::string& prefix, const std::string& name) const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(project_ / "save")) {
            const std::string n = e.path().filename().string();
            if (n.starts_with(prefix)) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? 0 : static_cast<int32_t>(at - names.begin()) + 1;
    }

    // The tool on the saved heads of 1 July 2020, its first field, handed
    // to the recorder in place of the contour pipeline.
    void loadHeadsOfFirstJuly(int32_t& status) {
        TOOLSTATE.pipeline = recorder;
        select(1082, kHeads);
        ok();
        select(1053, position("h", "h_202007.01"));
        ok();
        ok();  // the limits dialog: the model's extent
        select(1106, 1);
        ok();
        cancel();
        cancel();
        std::vector<double> w1(1000), w2(1000);
        GEOISOL::GEOISOL(w1, w2, 1000, status);
    }

    fs::path project_;
};

TEST_F(ExampleSession, TheToolLoadsTheHeadsOfFirstJuly2020) {
    ASSERT_GT(position("h", "h_202007.01"), 0);
    int32_t status = -1;
    loadHeadsOfFirstJuly(status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone());
    ASSERT_EQ(g_handed.size(), 1u);
    const Handed& h = g_handed[0];
    EXPECT_EQ(h.first, "h_202007.01");
    EXPECT_TRUE(h.second.empty());
    EXPECT_EQ(h.tag, "01");
    EXPECT_EQ(h.bare, "h_202007.01");
    // 60 x 60 cells of 100 m; the magnifier's own grid of 30 x 30 cells.
    EXPECT_DOUBLE_EQ(h.xmax - h.xmin, 6000.0);
    EXPECT_DOUBLE_EQ(h.ymax - h.ymin, 6000.0);
    EXPECT_EQ(h.refinementMax, 1);
    EXPECT_EQ(h.layers, 3);
    // The engine saved 14 reals per element: converted to 12; the field
    // holds one head per element.
    EXPECT_EQ(h.topologyColumns, 12);
    EXPECT_EQ(h.topologyRows, 3 * 60 * 60 - 3 * 10 * 10 + 3 * 30 * 30);
    EXPECT_EQ(h.fieldLength, h.topologyRows);
    EXPECT_EQ(h.values, static_cast<size_t>(h.topologyRows));
    // Bottom and terrain came with the topology: the seven fields.
    const auto& fields = window().shownDialogs[3];
    EXPECT_EQ(fields.items(1106).size(), 7u);
    // The companions of the time: gauges, velocities, saved well heads as
    // the gauge layers' texts, the path lines with their times.
    EXPECT_TRUE(h.gauges);
    EXPECT_TRUE(h.vx);
    EXPECT_TRUE(h.pasci);
    EXPECT_TRUE(h.walpoint);
    EXPECT_GT(h.pathTimes, 0);
    EXPECT_TRUE(TOOLSTATE.wellMaster);
    EXPECT_TRUE(tracebackNames().empty());
}

}  // namespace

namespace {

// The heads of one layer of the engine's result table of an output time
// (read by shapelib): cell centre and head by main-grid column and row.
struct LayerHeads {
    std::map<std::pair<int32_t, int32_t>, std::array<double, 3>> cells;  // (x, y, h)
    double min = 1e30, max = -1e30;
};
LayerHeads layerHeads(const fs::path& table, int32_t layer) {
    LayerHeads heads;
    DBFHandle h = DBFOpen(table.string().c_str(), "rb");
    if (h == nullptr) return heads;
    const int fx = DBFGetFieldIndex(h, "XM"), fy = DBFGetFieldIndex(h, "YM"), fi = DBFGetFieldIndex(h, "IS"),
              fj = DBFGetFieldIndex(h, "JZ"), fk = DBFGetFieldIndex(h, "MG"), fh = DBFGetFieldIndex(h, "H");
    for (int r = 0; r < DBFGetRecordCount(h); ++r) {
        if (DBFReadIntegerAttribute(h, r, fk) != layer) continue;
        const double value = DBFReadDoubleAttribute(h, r, fh);
        heads.cells[{DBFReadIntegerAttribute(h, r, fi), DBFReadIntegerAttribute(h, r, fj)}] = {
            DBFReadDoubleAttribute(h, r, fx), DBFReadDoubleAttribute(h, r, fy), value};
        heads.min = std::min(heads.min, value);
        heads.max = std::max(heads.max, value);
    }
    DBFClose(h);
    return heads;
}

// The session of a user who opens the heads of 1 July 2020 as a contour
// map of the lower aquifer: its script on the headless window.
TEST_F(ExampleSession, TheContourMapOfTheLowerAquiferIsDrawnAndSaved) {
    PLATFORM::Raster shown;
    select(1082, kHeads);  // Piezometric heads
    ok();
    select(1053, position("h", "h_202007.01"));
    ok();
    ok();             // the limits: the whole model
    select(1106, 1);  // the heads themselves
    ok();
    ok();             // the contour options as they are
    select(1106, 3);  // MGWL 3: the lower aquifer
    ok();
    type(10841, "96");  // the levels: every 0.25 m from 96 m to 100 m
    type(1085, "100");
    type(1086, "0.25");
    ok();
    // The map in the display loop: the picture and the arrays of the map,
    // then File, Save...
    std::set<std::string> registered;
    std::vector<std::string> mistyped;
    look([&] {
        shown = PLATFORM::snapshot();
        compareWithTheRegister(registered, mistyped);
    });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "heads_lower_20200701.tlv");  // the save-as box
    ok();
    cancel();  // "Do you want to see the graphics once again?" no
    cancel();  // the field dialog: the next pass
    cancel();  // the isoline type: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(tracebackNames().empty());

    // The arrays the map stood on have their registered elements: those the
    // tool defined (the graphic block, the cell values placed, the window)
    // and those of the engine's saved run that it loaded.
    std::string list;
    for (const std::string& m : mistyped) list += "\n  " + m;
    EXPECT_TRUE(mistyped.empty()) << list;
    for (const char* name : {ARR::isoxgraf, ARR::isoygraf, ARR::isodat, ARR::limits, ARR::topology})
        EXPECT_TRUE(registered.contains(name)) << name << " was not in the store while the map was shown";

    // The picture, kept for a person to look at.
    ASSERT_EQ(shown.width(), 1024);
    EXPECT_GT(drawnPixels(shown), 20000);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "heads_lower_aquifer_20200701.png").string()));

    // The graphic file.
    fs::path saved;
    for (const auto& e : fs::recursive_directory_iterator(project_))
        if (e.path().filename() == "heads_lower_20200701.tlv") saved = e.path();
    ASSERT_FALSE(saved.empty()) << "no graphic file heads_lower_20200701.tlv";
    EXPECT_EQ(saved.lexically_normal(),
              (project_ / "isoline" / "heads_lower_20200701.tlv").lexically_normal())
        << "the save-as box starts in the project's contour folder";
    EXPECT_GT(fs::file_size(saved), 1000u);
    fs::copy_file(saved, out / "heads_lower_aquifer_20200701.tlv", fs::copy_options::overwrite_existing);

    // The contour lines of the map's layer file against the heads of the
    // lower aquifer in the engine's result table of the same time.
    const LineFile lines = readLineFile((project_ / "tmp" / "iso.lin").string());
    const LayerHeads heads = layerHeads(project_ / "result" / "db202007.01" / "examres0.dbf", 3);
    const LayerHeads refined = layerHeads(project_ / "result" / "db202007.01" / "examres1.dbf", 3);
    ASSERT_FALSE(heads.cells.empty());
    const double lowest = std::min(heads.min, refined.min), highest = std::max(heads.max, refined.max);
    std::set<int32_t> levels;  // in quarters of a metre
    for (const auto& e : lines.elements) {
        if (e.kind != 0 || e.np < 2 || e.value < -1e37f) continue;
        const double v = e.value;
        EXPECT_GE(v, lowest) << "a level below the lowest head";
        EXPECT_LE(v, highest) << "a level above the highest head";
        EXPECT_NEAR(v * 4.0, std::round(v * 4.0), 1e-4) << v;
        levels.insert(static_cast<int32_t>(std::lround(v * 4.0)));
    }
    // Every level strictly within the heads' range has its line.
    for (int32_t q = static_cast<int32_t>(std::ceil(lowest * 4.0 + 0.01)); q / 4.0 < highest - 0.01; ++q)
        EXPECT_TRUE(levels.count(q)) << "no contour line of " << q / 4.0 << " m";

    // A contour line's points against the heads around them: on the main
    // grid away from the magnifier (columns and rows 26 to 35) and the
    // edges, the bilinear interpolation of the four cell centres' heads.
    const double x0 = heads.cells.at({1, 1})[0] - 50.0, y0 = heads.cells.at({1, 1})[1] - 50.0;
    int32_t checked = 0;
    double worst = 0.0;
    for (const auto& e : lines.elements) {
        if (e.kind != 0 || e.np < 2 || e.value < -1e37f) continue;
        for (size_t k = 0; k < e.x.size(); ++k) {
            const double fi = (e.x[k] - x0 - 50.0) / 100.0 + 1.0, fj = (e.y[k] - y0 - 50.0) / 100.0 + 1.0;
            const int32_t i = static_cast<int32_t>(std::floor(fi)), j = static_cast<int32_t>(std::floor(fj));
            const bool nearMagnifier = i >= 23 && i <= 38 && j >= 23 && j <= 38;
            if (i < 2 || j < 2 || i > 58 || j > 58 || nearMagnifier) continue;
            if (!heads.cells.count({i, j}) || !heads.cells.count({i + 1, j + 1})) continue;
            const double u = fi - i, w = fj - j;
            const double h =
                (1 - u) * (1 - w) * heads.cells.at({i, j})[2] + u * (1 - w) * heads.cells.at({i + 1, j})[2] +
                (1 - u) * w * heads.cells.at({i, j + 1})[2] + u * w * heads.cells.at({i + 1, j + 1})[2];
            worst = std::max(worst, std::abs(h - e.value));
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    // The table holds heads to the millimetre; the lines run straight
    // between the nodes of a grid of 50 m.
    EXPECT_LT(worst, 0.01) << checked << " points";
}

// After the tool's session on the example the fixture's end (the store
// closed, the work area freed, the registry's one reset) returns every
// module that describes its state to the state of the program's start:
// the tool box's settings, the project folder found, the progress display,
// the screen's windows and backend, the graphic extents.
TEST_F(ExampleSession, TheResetAfterASessionLeavesTheStartState) {
    int32_t status = -1;
    loadHeadsOfFirstJuly(status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g_handed.size(), 1u);
    const SUBSYSTEMSTATES::States& start = SUBSYSTEMSTATES::startStates();
    const SUBSYSTEMSTATES::States during = SUBSYSTEMSTATES::states();
    for (const char* changed : {"toolbox_settings", "toolbox_files", "toolbox_screen"})
        EXPECT_NE(during.at(changed), start.at(changed)) << changed << " was not changed by the session";

    TearDown();
    EXPECT_EQ(SUBSYSTEMSTATES::differencesFromStart(), "") << "modules that keep values of the session";
    SetUp();
}

}  // namespace
