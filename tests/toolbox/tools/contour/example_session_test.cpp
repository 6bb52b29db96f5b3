// The contour map tool on the bundled example's whole run: the engine's
// saved run (written by the engine, read by the tool) laid into an
// installation folder, and a session of the tool scripted on the headless
// window: piezometric heads, the saved heads of 1 July 2020, with the
// map's overlays (the wells, the observation well coloured by its reading,
// the aquifer extent) checked against the engine's result table and the
// example's readings.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/compose/compose_install.h"
#include "toolbox/compose/pagefurniture.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/contour/isoname.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/display/display_install.h"
#include "tests/support/doc_picture.h"
#include "tests/support/example_rivers.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/picture_check.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/section_exports.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/tools/gis/gistolin.h"
#include "toolbox/tools/gis/tlvother.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "toolbox/tools/contour/isomax.h"
#include "toolbox/tools/contour/isoblnpu.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/display/label_placement.h"
#include "toolbox/display/isoshuk.h"
#include "tests/support/launcher_fixture.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/line_pieces.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "tests/support/ogrinfo.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "tests/support/plot_readers.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/shapefile_picture.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/routine.h"
#include "tests/support/subsystem_states.h"
#include "toolbox/tools/gis/tlvother.h"
#include "toolbox/tools/gis/tlvtodbf.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/traceback_names.h"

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
    // The arrays of the time under the store names the tool loads them by,
    // which no other day of July 2020 shares.
    MEMDIM(MEMNR(GEOISOL::storeName("h_202007.01")), length, h.fieldLength, unused, d3, d4, status);
    h.pasci = MEMNR(ARR::pasci) != 0;
    h.walpoint = MEMNR(ARR::walpoint) != 0;
    h.gauges = MEMNR(GEOISOL::storeName("is", "h_202007.01")) != 0;
    h.vx = MEMNR(GEOISOL::storeName("vx", "h_202007.01")) != 0 && MEMNR(GEOISOL::storeName("vy", "h_202007.01")) != 0;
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

// The contour map of the example on the screen: the blue contour lines and
// their levels inside the map's frame, the grey crosses of the coordinate
// grid, the black frame, coordinates and overlays, the logo.
xtest::Picture contourMap() {
    return xtest::screenPage(xtest::kToolMapFrame, 25000)
        .colourIn(xtest::kLineBlue, xtest::kToolMapInside, 10000)
        .colourIn(xtest::kGridGrey, xtest::kToolMapInside, 500);
}

class ExampleSession : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        // Every part the program installs at its start, as the session of
        // the tool's page meets them.
        TLV::installAll();
        g_handed.clear();
    }
    void TearDown() override {
        g_handed.clear();
        ExampleToolFixture::TearDown();
    }

    // The script of the session up to the map shown: piezometric heads,
    // the saved heads of 1 July 2020, the whole model, the heads, the
    // options as they are, the lower aquifer (MGWL 3), the levels every
    // 0.25 m from 96 m to 100 m.
    void scriptTheMapOfTheLowerAquifer() { scriptTheMap(3, "96", "100", "0.25"); }
    // Sets the value field (columns 1 to 8) of the line of the project's
    // contour-output settings that the describing text names.
    void setting(const std::string& what, const std::string& value) {
        const fs::path cfg = project_ / "isoline" / "isoline.cfg";
        std::ifstream in(cfg, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const size_t at = text.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        const size_t line = text.rfind('\n', at) + 1;
        text.replace(line, 8, FIXEDTEXT::fit(value, 8));
        std::ofstream(cfg, std::ios::binary) << text;
    }
    // The same script for the aquifer (MGWL) and levels given.
    void scriptTheMap(int32_t aquifer, const std::string& lowest, const std::string& highest,
                      const std::string& step) {
        scriptHeadsMap(kHeads, aquifer, lowest, highest, step);
    }
    // Then the map shown, saved to the graphic file through File, Save...,
    // and the tool's end: the tool run on that script.
    void saveTheMapAndEnd(const std::string& name, int32_t& status, const std::function<void()>& seen = [] {}) {
        look(seen);
        window().menu(TLV::kMenuFile, 2);
        type(1052, name);
        ok();
        cancel();  // "Do you want to see the graphics once again?" no
        cancel();  // the field dialog: the next pass
        cancel();  // the isoline type: the end
        std::vector<double> w1(1500000), w2(1500000);
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
    }

    // Then File, Save... of the map shown, to each file in turn at 1:25000
    // (an EPS upright on A3, where its plot of 252 mm fits, the others on
    // the paper they propose), and the tool's end: the tool run on that
    // script. A DXF, DGN or shapefile export takes the coordinate frame too
    // when frame is set ("Output coordinates").
    void exportTheMap(const std::vector<std::string>& names, int32_t& status, bool frame = false,
                      const std::string& scale = "25000") {
        // The question about the numbers of the number labels, which an
        // export of the crowded well field asks, takes its default (yes);
        // every other question goes to the window.
        TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
            if (text.find("pof-list-number") != std::string_view::npos) return true;
            return TLV::affirmDialog(text, mode);
        };
        window().menu(TLV::kMenuFile, 2);
        for (const std::string& name : names) {
            type(1052, name);  // the save-as box
            ok();
            ok();               // the plot limits: the whole map
            type(1115, scale);  // the scale
            // EPS: upright, and no page request ("Write page" off), so that
            // the file embeds in other documents as it is.
            if (name.ends_with(".eps")) {
                check(1125, false);
                check(1126, false);
                select(1117, 4);  // Format A3
            }
            if ((name.ends_with(".dxf") || name.ends_with(".dgn") || name.ends_with(".shp")) && frame)
                check(1127, true);
            ok();
            if (name.ends_with(".dgn")) {
                ok();      // the levels stay (no)
                cancel();  // dgncolor.tab is not edited (no)
            }
            ok();
        }
        endAfterTheExports(status);
        TLV::dialogHooks().affirm = TLV::affirmDialog;
    }

    // A rectangle dragged over the shown map from x0, y0 to x1, y1: its
    // corners' pixels when the map is shown; the picker's clock runs a
    // second a reading, so that it takes the press, the move and the
    // release for a drag (the test puts the clock back).
    void zoomInto(double x0, double y0, double x1, double y1) {
        const auto at = [](double x, double y) {
            return [x, y](int32_t& px, int32_t& py) {
                double wx = 0.0, wy = 0.0;
                PLATFORM::toPixel(x - TLV::DRAW.page.xmin, y - TLV::DRAW.page.ymin, wx, wy);
                px = PLATFORM::pixelOf(wx);
                py = PLATFORM::pixelOf(wy);
            };
        };
        window().mouseAt(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft, at(x0, y0));
        window().mouseAt(PLATFORM::kMouseLeftUp, 0, at(x0, y0));
        window().mouseAt(PLATFORM::kMouseMove, 0, at(x1, y1));
        window().mouseAt(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft, at(x1, y1));
        window().mouseAt(PLATFORM::kMouseLeftUp, 0, at(x1, y1));
        TLV::PRIMITIVES.clock = [] {
            static int32_t now = 0;
            return now += 100;
        };
        TLV::PRIMITIVES.pause = [](float) {};
    }

    // The hooks a test of the window's labels after a zoom replaced, back:
    // the questions to the window, the program's label placement, the
    // picker's clock.
    void hooksBack() {
        TLV::dialogHooks().affirm = TLV::affirmDialog;
        DISPLAY::mapRedrawServices().labelPlacement = GEOISOL::ISOBLNPU;
        TLV::PRIMITIVES.clock = nullptr;
        TLV::PRIMITIVES.pause = nullptr;
    }

    // The save-as box closed after the exports, no second look, the end of
    // the passes and of the tool: the tool run on the script so far.
    void endAfterTheExports(int32_t& status) {
        cancel();  // the save-as box
        cancel();  // "Do you want to see the graphics once again?" no
        cancel();  // the field dialog: the next pass
        cancel();  // the isoline type: the end
        std::vector<double> w1(1500000), w2(1500000);
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
    }

    // The page's steps in the program: its start in the project, File,
    // Tool..., Geoisol, the answers up to the map of the lower aquifer; the
    // map and the window's title as shown, then File, Exit for the map and
    // the tool and for the program.
    void thePagesStepsInTheProgram(PLATFORM::Raster& shown, std::string& title) {
        ASSERT_EQ(startedIn(project_), 0);
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, TLV::toolNumber("Geoisol"));
        ok();
        scriptTheMapOfTheLowerAquifer();
        look([&] {
            shown = PLATFORM::snapshot();
            title = PLATFORM::title();
        });
        window().menu(TLV::kMenuFile, 4);  // Exit: the map and the tool
        window().menu(TLV::kMenuFile, 4);  // Exit: the program
        TLV::MAINLOOP();
        TLV::SHUTDOWN();
        EXPECT_TRUE(window().scriptDone());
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

// The model's extent from the cells of a layer (cells of 100 m): xmin,
// xmax, ymin, ymax.
std::array<double, 4> modelExtent(const LayerHeads& heads) {
    std::array<double, 4> e{1e30, -1e30, 1e30, -1e30};
    for (const auto& [cell, c] : heads.cells) {
        e[0] = std::min(e[0], c[0] - 50.0);
        e[1] = std::max(e[1], c[0] + 50.0);
        e[2] = std::min(e[2], c[1] - 50.0);
        e[3] = std::max(e[3], c[1] + 50.0);
    }
    return e;
}

// The head at a point of the main grid away from the magnifier (columns
// and rows 23 to 38) and the edges: the bilinear interpolation of the four
// cell centres' heads around it (cells of 100 m). False where the point
// has no such four cells.
bool headBetweenCentres(const LayerHeads& heads, double x, double y, double& h) {
    const double x0 = heads.cells.at({1, 1})[0] - 50.0, y0 = heads.cells.at({1, 1})[1] - 50.0;
    const double fi = (x - x0 - 50.0) / 100.0 + 1.0, fj = (y - y0 - 50.0) / 100.0 + 1.0;
    const int32_t i = static_cast<int32_t>(std::floor(fi)), j = static_cast<int32_t>(std::floor(fj));
    const bool nearMagnifier = i >= 23 && i <= 38 && j >= 23 && j <= 38;
    if (i < 2 || j < 2 || i > 58 || j > 58 || nearMagnifier) return false;
    if (!heads.cells.count({i, j}) || !heads.cells.count({i + 1, j + 1})) return false;
    const double u = fi - i, w = fj - j;
    h = (1 - u) * (1 - w) * heads.cells.at({i, j})[2] + u * (1 - w) * heads.cells.at({i + 1, j})[2] +
        (1 - u) * w * heads.cells.at({i, j + 1})[2] + u * w * heads.cells.at({i + 1, j + 1})[2];
    return true;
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
    EXPECT_TRUE(xtest::pictureHolds(shown, contourMap()));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    // The page's picture is the same session taken through the program's
    // start and main loop (ThePagesStepsInTheProgramGiveThePagesPicture).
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
    int32_t checked = 0;
    double worst = 0.0;
    for (const auto& e : lines.elements) {
        if (e.kind != 0 || e.np < 2 || e.value < -1e37f) continue;
        for (size_t k = 0; k < e.x.size(); ++k) {
            double h = 0.0;
            if (!headBetweenCentres(heads, e.x[k], e.y[k], h)) continue;
            worst = std::max(worst, std::abs(h - e.value));
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    // The table holds heads to the millimetre; the lines run straight
    // between the nodes of a grid of 50 m.
    EXPECT_LT(worst, 0.01) << checked << " points";

    // The overlays of the map. The wells of the lower aquifer in the gauge
    // layer: a pumping well's symbol (7) at the centre of its magnifier
    // cell as the engine's result table gives it (the layer holds single
    // precision), the rate as its label; the observation well of the lower
    // aquifer (GWM 2, the upper aquifer's GWM 1 left out) with its computed
    // head and the reading the engine matched to the map's time, coloured
    // by the tolerance rule worked out here from that reading in the
    // example's readings table.
    const LineFile peg = readLineFile((project_ / "tmp" / "iso.peg").string());
    std::map<std::string, LineElement> gauges;
    for (const auto& e : peg.elements)
        if (e.kind == 2) gauges[FIXEDTEXT::trimRight(e.text)] = e;
    const std::map<std::string, std::pair<int, int>> wellCells = {
        {"Well 1", {10, 12}}, {"Well 2", {20, 12}}, {"Well 3", {15, 20}}};
    for (const auto& [name, cell] : wellCells) {
        ASSERT_TRUE(gauges.count(name)) << name;
        const LineElement& w = gauges.at(name);
        EXPECT_EQ(w.style, 7) << name;
        ASSERT_TRUE(refined.cells.count(cell)) << name;
        EXPECT_NEAR(w.x[0], refined.cells.at(cell)[0], 1.0) << name;
        EXPECT_NEAR(w.y[0], refined.cells.at(cell)[1], 1.0) << name;
        ASSERT_EQ(w.extra.size(), 1u);
        EXPECT_LT(std::stod(w.extra[0]), 0.0) << name << ": a pumping rate";
    }
    EXPECT_FALSE(gauges.count("GWM 1"));
    ASSERT_TRUE(gauges.count("GWM 2"));
    const LineElement& gwm = gauges.at("GWM 2");
    ASSERT_EQ(gwm.extra.size(), 2u);
    const std::string when = FIXEDTEXT::trimRight(gwm.extra[0]);
    double measured = 1e38;
    {
        DBFHandle h = DBFOpen((project_ / "talveron" / "example" / "data" / "exampebe.dbf").string().c_str(), "rb");
        ASSERT_NE(h, nullptr);
        const int fn = DBFGetFieldIndex(h, "NAME_EXT"), fd = DBFGetFieldIndex(h, "DATUM"), fh = DBFGetFieldIndex(h, "H");
        for (int r = 0; r < DBFGetRecordCount(h); ++r) {
            const std::string d = DBFReadStringAttribute(h, r, fd);  // yyyymmdd
            if (FIXEDTEXT::trimRight(DBFReadStringAttribute(h, r, fn)) == "GWM 2" &&
                d.substr(6, 2) + "." + d.substr(4, 2) + "." + d.substr(0, 4) == when)
                measured = DBFReadDoubleAttribute(h, r, fh);
        }
        DBFClose(h);
    }
    ASSERT_LT(measured, 1e37) << "no reading of GWM 2 on " << when;
    EXPECT_NEAR(std::stod(FIXEDTEXT::trimRight(gwm.extra[1])), measured, 1e-3);
    const double tolerance = PIPELINE.options.wellTolerance;
    const int colour = gwm.value < measured - tolerance ? 2 : gwm.value > measured + tolerance ? 4 : 1;
    EXPECT_EQ(gwm.colour, colour) << "computed " << gwm.value << ", measured " << measured;
    // The computed head lies among the lower aquifer's heads of the
    // magnifier cells around the well.
    EXPECT_GE(gwm.value, refined.min - 0.01);
    EXPECT_LE(gwm.value, refined.max + 0.01);

    // The aquifer extent: the lower aquifer is everywhere, so the extent
    // is the model's border, one closed line along its outer cell edges.
    const LineFile bln = readLineFile((project_ / "tmp" / "iso.bln").string());
    ASSERT_EQ(bln.elements.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(bln.elements[0].text), "GWL distribution");
    const LineElement& border = bln.elements[1];
    const double xl = heads.cells.at({1, 1})[0] - 50.0, yl = heads.cells.at({1, 1})[1] - 50.0;
    const double xr = heads.cells.at({60, 60})[0] + 50.0, yr = heads.cells.at({60, 60})[1] + 50.0;
    EXPECT_EQ(border.x, (std::vector<double>{xl, xr, xr, xl, xl}));
    EXPECT_EQ(border.y, (std::vector<double>{yl, yl, yr, yr, yl}));
}

// The steps of the tool's page as a user takes them in the program: its
// start-up and main loop with every part the program installs, File,
// Tool..., Geoisol, then the page's answers (the saved heads of 1 July
// 2020, the whole model, the heads, the options as they are, MGWL 3, the
// levels every 0.25 m from 96 m to 100 m). The map the window shows then
// is the page's picture; the window's title names the map's file, as its
// file line does, not the work layer in tmp/ it is drawn from.
TEST_F(ExampleSession, ThePagesStepsInTheProgramGiveThePagesPicture) {
    PLATFORM::Raster shown;
    std::string title;
    thePagesStepsInTheProgram(shown, title);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(title.ends_with("isoline/h2020070103.tlv")) << title;
    EXPECT_EQ(title.find("iso.bln"), std::string::npos) << title;
    ASSERT_EQ(shown.width(), 1024);
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                               .colourIn(xtest::kLineBlue, xtest::kWindowMapInside, 8000)
                                               .colourIn(xtest::kGridGrey, xtest::kWindowMapInside, 500)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "heads_lower_aquifer_20200701_steps.png").string()));
    DOCPICTURE::expectShown(out / "heads_lower_aquifer_20200701_steps.png",
                            "example/contour_map_lower_aquifer_20200701.png");
}

// The same steps with a colour for the flow arrows in the project's
// contour-output settings ("Color flow arrows" 2, red), as the page sets
// it: the map the program's window shows is the page's picture of the
// flow, with red arrows all over the map (their directions are checked
// against the engine's heads below).
TEST_F(ExampleSession, ThePagesStepsWithFlowArrowsGiveThePagesPicture) {
    setting("Color flow arrows", "2");
    PLATFORM::Raster shown;
    std::string title;
    thePagesStepsInTheProgram(shown, title);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(title.ends_with("isoline/h2020070103.tlv")) << title;
    ASSERT_EQ(shown.width(), 1024);
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                               .colourIn(xtest::kLineBlue, xtest::kWindowMapInside, 8000)
                                               .colourIn(xtest::kGridGrey, xtest::kWindowMapInside, 500)
                                               .colourIn(xtest::kMarkRed, xtest::kWindowMapInside, 1500)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "heads_lower_aquifer_arrows_steps.png").string()));
    DOCPICTURE::expectShown(out / "heads_lower_aquifer_arrows_steps.png",
                            "example/contour_map_lower_aquifer_20200701_arrows.png");
}

// The map's file line names the login name of whoever draws it, and the
// picture of the page is the same for everyone: the page's steps, run in
// a program started under another login name (and without making the
// picture anew), still give the page's picture pixel for pixel.
TEST(ExampleSessionLogin, TheContourMapIsThePagesPictureUnderAnotherLogin) {
    ScopedVariable login("LOGNAME", "stranger");
    ScopedVariable update("VELDRA_UPDATE_PICTURES", nullptr);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    const std::string console = (out / "another_login.txt").string();
    const int rc = runProgram({"timeout", "600", fs::read_symlink("/proc/self/exe").string(),
                               "--gtest_filter=ExampleSession.ThePagesStepsInTheProgramGiveThePagesPicture"},
                              console);
    const std::string output = readText(console);
    EXPECT_EQ(rc, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

// The first row of the example's map list (examimas.dbf: the heads of the
// upper aquifer on 1 July 2020, levels from 96.1 m to 99.9 m every 0.2 m),
// which the engine's run drew as its contour job: the same map drawn by
// the tool gives the same overlay layers, element by element, as the
// engine's job wrote them (isoline/h20200701_m01.bln and .peg, read by the
// tests' reader from the files each program's writer wrote): the aquifer
// extent and the observation wells with their points, pens, values,
// colours, line types, kinds, names and label lines. Only the spelling of
// the extent's title is each program's own.
TEST_F(ExampleSession, TheOverlaysOfTheMapListsRowEqualTheEngineContourJobs) {
    // The engine writes its text lines with LF ends.
    const LineFile engineExtent = readLineFile((project_ / "isoline" / "h20200701_m01.bln").string(), true);
    const LineFile engineGauges = readLineFile((project_ / "isoline" / "h20200701_m01.peg").string(), true);
    ASSERT_FALSE(engineExtent.elements.empty());
    ASSERT_FALSE(engineGauges.elements.empty());
    scriptTheMap(1, "96.1", "99.9", "0.2");  // MGWL 1: the upper aquifer
    int32_t status = -1;
    saveTheMapAndEnd("heads_upper_20200701.tlv", status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone());

    auto lower = [](std::string t) {
        t = FIXEDTEXT::trimRight(t);
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return t;
    };
    auto same = [&](const LineElement& tool, const LineElement& engine, bool titleCase) {
        EXPECT_EQ(tool.np, engine.np);
        EXPECT_EQ(tool.pen, engine.pen);
        EXPECT_EQ(tool.value, engine.value);
        EXPECT_EQ(tool.colour, engine.colour);
        EXPECT_EQ(tool.style, engine.style);
        EXPECT_EQ(tool.kind, engine.kind);
        if (titleCase)
            EXPECT_EQ(lower(tool.text), lower(engine.text));
        else
            EXPECT_EQ(FIXEDTEXT::trimRight(tool.text), FIXEDTEXT::trimRight(engine.text));
        EXPECT_EQ(tool.x, engine.x);
        EXPECT_EQ(tool.y, engine.y);
        ASSERT_EQ(tool.extra.size(), engine.extra.size());
        for (size_t k = 0; k < tool.extra.size(); ++k)
            EXPECT_EQ(FIXEDTEXT::trimRight(tool.extra[k]), FIXEDTEXT::trimRight(engine.extra[k])) << k;
    };
    const LineFile extent = readLineFile((project_ / "tmp" / "iso.bln").string());
    ASSERT_EQ(extent.elements.size(), engineExtent.elements.size());
    for (size_t e = 0; e < extent.elements.size(); ++e) {
        SCOPED_TRACE("extent element " + std::to_string(e));
        same(extent.elements[e], engineExtent.elements[e], extent.elements[e].kind == -1);
    }
    // The gauge layer follows the boundary and well layers in the tool's
    // file: from its layer element on.
    const LineFile gauges = readLineFile((project_ / "tmp" / "iso.peg").string());
    const std::string title = FIXEDTEXT::trimRight(engineGauges.elements.front().text);
    size_t first = 0;
    while (first < gauges.elements.size() &&
           !(gauges.elements[first].kind == -1 && FIXEDTEXT::trimRight(gauges.elements[first].text) == title))
        ++first;
    ASSERT_LT(first, gauges.elements.size()) << "no layer \"" << title << "\" in the tool's gauge layer";
    ASSERT_EQ(gauges.elements.size() - first, engineGauges.elements.size());
    for (size_t e = 0; e < engineGauges.elements.size(); ++e) {
        SCOPED_TRACE("gauge element " + std::to_string(e));
        same(gauges.elements[first + e], engineGauges.elements[e], false);
    }
}

// The map of the lower aquifer with its flow arrows (colour 2 in the
// project's contour-output settings; migration velocity, 150 m long, 300 m
// apart): every arrow on the main grid away from the magnifier and the
// edges points down the head gradient that the engine's result table gives
// around its cell (central differences of the cell heads), and no two
// arrows lie closer than the spacing.
TEST_F(ExampleSession, TheFlowArrowsOfTheLowerAquiferPointDownTheHeadGradient) {
    setting("Color flow arrows", "2");
    scriptTheMapOfTheLowerAquifer();
    int32_t status = -1;
    PLATFORM::Raster shown;
    TLV::WorldWindow page;
    saveTheMapAndEnd("heads_arrows_20200701.tlv", status, [&] {
        shown = PLATFORM::snapshot();
        page = TLV::DRAW.page;
    });
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone());

    const LineFile arrows = readLineFile((project_ / "tmp" / "iso.arr").string());
    // The arrows are on the screen: colour 2 within a pixel of the point a
    // fifth of the way from the tail of every arrow inside the window that
    // no later layer covers there (the river band, a label: the labels'
    // boxes, drawn on white, hang within 200 pixels of their gauges, the
    // wells, the observation well, the river cells and the path lines'
    // symbols), and of the arrows' colour nowhere farther than 6 pixels
    // from an arrow, away from the well field, where the project's path
    // lines and the labels of their markers (some of colour 2) stand.
    ASSERT_EQ(shown.width(), 1024);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "heads_lower_aquifer_arrows.png").string()));
    auto pixel = [&](double x, double y) {
        double wx = 0.0, wy = 0.0;
        PLATFORM::toPixel(x - page.xmin, y - page.ymin, wx, wy);
        return std::pair<int32_t, int32_t>{PLATFORM::pixelOf(wx), PLATFORM::pixelOf(wy)};
    };
    const PLATFORM::Pixel arrowInk = PLATFORM::paletteColour(TLV::screenSlot(2));
    // The labelled points of the gauge and path-line layers on the screen.
    std::vector<std::pair<int32_t, int32_t>> labelled, markers;
    for (const char* layer : {"iso.peg", "iso.wlk"})
        for (const LineElement& e : readLineFile((project_ / "tmp" / layer).string()).elements)
            if (e.kind == 2 && e.np == 1 && (e.value > -5e37f || !FIXEDTEXT::isBlank(e.text))) {
                labelled.push_back(pixel(e.x[0], e.y[0]));
                if (std::string(layer) == "iso.wlk") markers.push_back(labelled.back());
            }
    ASSERT_FALSE(markers.empty()) << "the project's path lines";
    auto near = [](const std::vector<std::pair<int32_t, int32_t>>& points, int32_t i, int32_t j) {
        for (const auto& [mx, my] : points)
            if (std::hypot(i - mx, j - my) < 200.0) return true;
        return false;
    };
    std::vector<std::array<double, 4>> shafts;
    int32_t inked = 0, missing = 0;
    for (size_t e = 1; e < arrows.elements.size(); ++e) {
        const LineElement& a = arrows.elements[e];
        if (a.np != 2) continue;
        const auto [tx, ty] = pixel(a.x[0], a.y[0]);
        const auto [hx, hy] = pixel(a.x[1], a.y[1]);
        shafts.push_back({static_cast<double>(tx), static_cast<double>(ty), static_cast<double>(hx),
                          static_cast<double>(hy)});
        const auto [px, py] = pixel(a.x[0] + 0.2 * (a.x[1] - a.x[0]), a.y[0] + 0.2 * (a.y[1] - a.y[0]));
        if (px < 2 || py < 2 || px >= shown.width() - 2 || py >= shown.height() - 2) continue;
        bool ink = false, covered = false;
        for (int32_t j = py - 1; j <= py + 1; ++j)
            for (int32_t i = px - 1; i <= px + 1; ++i) {
                ink |= shown.at(i, j) == arrowInk;
                covered |= !(shown.at(i, j) == arrowInk) && !(shown.at(i, j) == xtest::kPageWhite);
            }
        if (ink) ++inked;
        else if (!covered && !near(labelled, px, py)) ++missing;
    }
    EXPECT_GT(inked, 100);
    EXPECT_LE(missing, inked / 20) << "arrows without ink on their shafts";
    int32_t stray = 0;
    for (int32_t j = 0; j < shown.height(); ++j)
        for (int32_t i = 0; i < shown.width(); ++i) {
            if (!(shown.at(i, j) == arrowInk) || near(markers, i, j)) continue;
            double nearest = 1e30;
            for (const auto& s : shafts) {
                const double dx = s[2] - s[0], dy = s[3] - s[1], l2 = dx * dx + dy * dy;
                const double t = l2 > 0.0 ? std::clamp(((i - s[0]) * dx + (j - s[1]) * dy) / l2, 0.0, 1.0) : 0.0;
                nearest = std::min(nearest, std::hypot(i - (s[0] + t * dx), j - (s[1] + t * dy)));
            }
            if (nearest > 6.0) ++stray;
        }
    EXPECT_EQ(stray, 0) << "pixels of the arrows' colour away from every arrow";
    ASSERT_GE(arrows.elements.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(arrows.elements[0].text), "migration-v (m/d)");
    const LayerHeads heads = layerHeads(project_ / "result" / "db202007.01" / "examres0.dbf", 3);
    ASSERT_FALSE(heads.cells.empty());
    const double x0 = heads.cells.at({1, 1})[0] - 50.0, y0 = heads.cells.at({1, 1})[1] - 50.0;
    std::vector<std::pair<double, double>> centres;
    int32_t checked = 0;
    for (size_t e = 1; e < arrows.elements.size(); ++e) {
        const LineElement& a = arrows.elements[e];
        ASSERT_EQ(a.np, 2);
        EXPECT_EQ(a.style, 9);
        const double cx = 0.5 * (a.x[0] + a.x[1]), cy = 0.5 * (a.y[0] + a.y[1]);
        centres.push_back({cx, cy});
        const int32_t i = static_cast<int32_t>(std::floor((cx - x0) / 100.0)) + 1,
                      j = static_cast<int32_t>(std::floor((cy - y0) / 100.0)) + 1;
        if (i < 2 || j < 2 || i > 59 || j > 59 || (i >= 23 && i <= 38 && j >= 23 && j <= 38)) continue;
        if (!heads.cells.count({i - 1, j}) || !heads.cells.count({i + 1, j}) || !heads.cells.count({i, j - 1}) ||
            !heads.cells.count({i, j + 1}))
            continue;
        const double gx = (heads.cells.at({i + 1, j})[2] - heads.cells.at({i - 1, j})[2]) / 200.0;
        const double gy = (heads.cells.at({i, j + 1})[2] - heads.cells.at({i, j - 1})[2]) / 200.0;
        if (std::hypot(gx, gy) < 1e-5) continue;
        const double dx = a.x[1] - a.x[0], dy = a.y[1] - a.y[0];
        EXPECT_GT(-(dx * gx + dy * gy), 0.0) << "the arrow at cell " << i << ", " << j << " runs up the gradient";
        ++checked;
    }
    EXPECT_GT(checked, 10);
    for (size_t p = 0; p < centres.size(); ++p)
        for (size_t q = p + 1; q < centres.size(); ++q)
            EXPECT_GE(std::hypot(centres[p].first - centres[q].first, centres[p].second - centres[q].second), 300.0 - 1e-6);
}

// The map of the lower aquifer with its path lines (colour 5, labelled
// with travel times) and flow arrows: from each particle's numbered start
// symbol to each of its markers, the distance along its path over the
// travel time of the marker's label (days, or years of 365.25 days) gives
// a speed within a factor of 4 of the range of the arrows' speeds of the
// map (the same migration velocity; the labels hold a tenth of a year, the
// arrows sample every third cell), so that a travel time in the wrong
// unit or from the wrong start is caught.
TEST_F(ExampleSession, ThePathLinesCarryTravelTimesOfTheFlowsSpeed) {
    setting("Color flow arrows", "2");
    setting("Color pathlines", "5");
    scriptTheMapOfTheLowerAquifer();
    int32_t status = -1;
    saveTheMapAndEnd("heads_paths_20200701.tlv", status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    const LineFile arrows = readLineFile((project_ / "tmp" / "iso.arr").string());
    double slowest = 1e30, fastest = 0.0;
    for (const LineElement& a : arrows.elements)
        if (a.kind == 0 && a.value > 0.0f) {
            slowest = std::min(slowest, static_cast<double>(a.value));
            fastest = std::max(fastest, static_cast<double>(a.value));
        }
    ASSERT_LT(slowest, fastest);
    const LineFile paths = readLineFile((project_ / "tmp" / "iso.wlk").string());
    ASSERT_FALSE(paths.elements.empty());
    EXPECT_EQ(FIXEDTEXT::trimRight(paths.elements[0].text), "Path lines");
    // The markers of each particle follow its start symbol; the path
    // pieces before them.
    std::vector<LineElement> lines;
    int32_t checked = 0;
    const LineElement* start = nullptr;
    double startX = 0.0, startY = 0.0;
    for (const LineElement& e : paths.elements) {
        if (e.kind == 0) {
            lines.push_back(e);
        } else if (e.kind == 2 && e.colour == 5 && e.style == 10) {
            start = &e;
            startX = e.x[0];
            startY = e.y[0];
        } else if (e.kind == 2 && start != nullptr) {
            const std::string label = FIXEDTEXT::trimRight(e.text);
            ASSERT_FALSE(label.empty());
            const char unit = label.back();
            ASSERT_TRUE(unit == 'd' || unit == 'a') << label;
            const double days = std::stod(label.substr(0, label.size() - 1)) * (unit == 'a' ? 365.25 : 1.0);
            // The distance along the path from the start to the marker.
            double along = 0.0;
            bool counting = false;
            for (const LineElement& l : lines)
                for (size_t k = 0; k + 1 < l.x.size(); ++k) {
                    if (std::hypot(l.x[k] - startX, l.y[k] - startY) < 1e-3) counting = true;
                    if (counting) along += std::hypot(l.x[k + 1] - l.x[k], l.y[k + 1] - l.y[k]);
                    if (std::hypot(l.x[k + 1] - e.x[0], l.y[k + 1] - e.y[0]) < 1e-3) counting = false;
                }
            if (days >= 1.0 && along > 0.0) {
                const double speed = along / days;
                EXPECT_GE(speed, 0.25 * slowest) << label << ": " << along << " m in " << days << " d";
                EXPECT_LE(speed, 4.0 * fastest) << label << ": " << along << " m in " << days << " d";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0);
}

// The same map saved as EPS, HP-GL/2, DXF and DGN from the save-as box, one
// after the other, at 1:25000, the EPS upright on A3: each file read back
// by its own reader (Ghostscript renders one page, the tests' HP-GL/2
// reader finds the scale, GDAL opens every layer file and ezdxf audits
// it), the rendered EPS kept for the contour map's page. The EPS's file
// line names the EPS, not the map's work layer, and its declared box lies
// on its A3 page of 842 x 1191 points, as nothing said otherwise.
TEST_F(ExampleSession, TheContourMapIsExportedToEpsHpglAndDxf) {
    scriptTheMapOfTheLowerAquifer();
    int32_t status = -1;
    exportTheMap({"heads_lower.eps", "heads_lower.gl2", "heads_lower.dxf", "heads_lower.dgn"}, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    const fs::path folder = project_ / "isoline";
    for (const char* name : {"heads_lower.eps", "heads_lower.gl2", "heads_lower.dgn"})
        EXPECT_TRUE(fs::exists(folder / name)) << name << " " << ::testing::PrintToString(boxTexts());
    {
        const std::string eps = readText((folder / "heads_lower.eps").string());
        EXPECT_NE(eps.find("heads_lower.eps"), std::string::npos) << "the file line names the EPS";
        EXPECT_EQ(eps.find("iso.lin"), std::string::npos) << "the work layer's name";
        const size_t declared = eps.find("%%BoundingBox:");
        ASSERT_NE(declared, std::string::npos);
        std::istringstream box(eps.substr(declared + 14));
        int llx = 0, lly = 0, urx = 0, ury = 0;
        ASSERT_TRUE(box >> llx >> lly >> urx >> ury);
        EXPECT_TRUE(llx > 0 && lly > 0 && urx < 842 && ury < 1191) << eps.substr(declared, 40);
        EXPECT_FALSE(boxShown("is larger than")) << ::testing::PrintToString(boxTexts());
    }
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    fs::copy_file(folder / "heads_lower.eps", out / "heads_lower_aquifer.eps", fs::copy_options::overwrite_existing);
    if (onPath("gs")) {
        const std::string png = (out / "heads_lower_aquifer_eps.png").string();
        EXPECT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=png16m", "-dEPSCrop", "-r100",
                               "-sOutputFile=" + png, (folder / "heads_lower.eps").string()},
                              (out / "gs.txt").string()),
                  0)
            << readText((out / "gs.txt").string());
        EXPECT_TRUE(fs::exists(png));
        // The page Ghostscript renders: the map's blue lines inside the
        // frame, the black frame and texts, on white.
        const std::string ppm = (out / "heads_lower_aquifer_eps.ppm").string();
        ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-dEPSCrop", "-r100",
                               "-sOutputFile=" + ppm, (folder / "heads_lower.eps").string()},
                              (out / "gs.txt").string()),
                  0)
            << readText((out / "gs.txt").string());
        RgbPicture page;
        ASSERT_TRUE(page.read(ppm));
        fs::remove(ppm);
        const PLATFORM::Raster rendered = xtest::rasterOfRgb(page.width, page.height, page.data);
        const int32_t w = rendered.width(), h = rendered.height();
        EXPECT_TRUE(xtest::pictureHolds(rendered, xtest::Picture()
                                                      .background(xtest::kPageWhite, static_cast<int64_t>(w) * h / 2)
                                                      .colourIn(PLATFORM::rgb(0x2E, 0x30, 0x92),
                                                                {w / 12, h / 20, w - w / 12, h - h / 30}, 10000)
                                                      .colour(xtest::kInkBlack, 5000)
                                                      .drawnIn({0, 0, w - 1, h - 1}, 30000)));
        DOCPICTURE::expectShown(png, "example/contour_map_lower_aquifer_20200701_eps.png");
    }
    std::vector<std::string> problems;
    const auto commands = hpgl::parse(readText((folder / "heads_lower.gl2").string()), &problems);
    EXPECT_TRUE(problems.empty());
    double mx = 0.0, my = 0.0;
    ASSERT_TRUE(hpgl::millimetresPerUnit(commands, mx, my));
    EXPECT_NEAR(mx, 1000.0 / 25000.0, 1e-6);  // 1 m is 0.04 mm at 1:25000
    int32_t layerFiles = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (n.rfind("heads_lower", 0) != 0 || e.path().extension() != ".dxf") continue;
        ++layerFiles;
        if (onPath("ogrinfo")) {
            const std::string listing = e.path().string() + ".txt";
            EXPECT_EQ(runCaptured({"ogrinfo", "-ro", "-al", "-so", e.path().string()}, listing), 0) << readText(listing);
        }
        if (onPath("ezdxf")) {
            const std::string audit = e.path().string() + ".audit";
            EXPECT_EQ(runCaptured({"ezdxf", "audit", e.path().string()}, audit), 0) << readText(audit);
        }
    }
    EXPECT_GT(layerFiles, 0);
    EXPECT_TRUE(fs::exists(folder / "heads_lower.dxl"));
}

// The map's EPS at a scale that makes the plot larger than its paper, and
// at one at which it fits, from the plot settings in English and in
// German. The map's window is 6000 m square; the scale rule's plot is the
// plan at the scale with 6 mm of margin on each side, upright on A4 the
// room of 200 x 263 mm that the printer has of 210 x 297 mm: at 1:25000
// 6000 / 25 + 12 = 252 mm each way, too wide by 52 mm, and the largest
// scale at which it fits is 6000 m in 200 - 12 = 188 mm, 1:31915, in whole
// hundreds 1:32000. English writes the plot as asked and says so before
// the file is written, German says so and asks the scale again (the
// standard scale 1:50000 shown again), and at 1:40000 (6000 / 40 + 12 =
// 162 mm) nothing is said and the drawing lies on its A4 page, as
// Ghostscript's box device finds its ink.
struct OversizeCase {
    int32_t language;
    std::string scale;
    std::string said;    // the message, its blanks and line ends as one blank; empty: none
    int32_t written;     // the scale of the plot written
    bool withinThePage;  // its ink on the A4 page of 595 x 842 points
};

void PrintTo(const OversizeCase& c, std::ostream* os) {
    *os << (c.language == 1 ? "English" : "German") << " at 1:" << c.scale;
}

class EpsOnItsPaper : public ExampleSession, public ::testing::WithParamInterface<OversizeCase> {};

TEST_P(EpsOnItsPaper, APlotLargerThanItsPaperIsSaidBeforeItIsWritten) {
    const OversizeCase& c = GetParam();
    ASSERT_TRUE(onPath("gs")) << "Ghostscript reads the EPS back";
    scriptTheMapOfTheLowerAquifer();
    TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
        if (text.find("pof-list-number") != std::string_view::npos ||
            text.find("Pof-Listennummer") != std::string_view::npos)
            return true;
        return TLV::affirmDialog(text, mode);
    };
    size_t boxesBefore = 0;
    std::vector<std::string> scalesShown;
    window().menu(TLV::kMenuFile, 2);
    type(1052, "heads_lower.eps");  // the save-as box
    ok();
    // The plot limits (the whole map) in the case's language, the plot
    // settings after them too.
    look([&] { INSTALL.language = c.language; });
    ok();
    check(1125, false);  // upright, shown once more
    ok();
    look([&] {
        scalesShown.push_back(FIXEDTEXT::trimRight(window().openNow->text(1115)));
        boxesBefore = boxTexts().size();
    });
    type(1115, c.scale);
    ok();
    look([&] { scalesShown.push_back(FIXEDTEXT::trimRight(window().openNow->text(1115))); });
    ok();
    int32_t status = -1;
    endAfterTheExports(status);
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    INSTALL.language = 1;
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
    // The boxes from the settings' OK on: the message first, if any, then
    // the saved file's.
    const std::vector<std::string> boxes = boxTexts();
    ASSERT_GE(boxes.size(), boxesBefore);
    const std::vector<std::string> after(boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore), boxes.end());
    ASSERT_FALSE(after.empty());
    EXPECT_NE(after.back().find("heads_lower.eps"), std::string::npos) << after.back();
    if (c.said.empty()) {
        EXPECT_EQ(after.size(), 1u) << ::testing::PrintToString(after);
    } else {
        EXPECT_TRUE(boxSaid(c.said)) << ::testing::PrintToString(after);
        ASSERT_EQ(after.size(), 2u) << ::testing::PrintToString(after);
    }
    const fs::path eps = project_ / "isoline" / "heads_lower.eps";
    ASSERT_TRUE(fs::exists(eps));
    const std::string text = readText(eps.string());
    EXPECT_NE(text.find("%%DocumentMedia: A4 "), std::string::npos);
    // The file line's scale: "1:" and the scale in six columns.
    const size_t line = text.find("(Datei:");
    ASSERT_NE(line, std::string::npos);
    const size_t scaleAt = text.find(") 1:", line);
    ASSERT_NE(scaleAt, std::string::npos) << text.substr(line, 80);
    EXPECT_EQ(std::atoi(text.c_str() + scaleAt + 4), c.written) << text.substr(line, 80);
    // The ink as Ghostscript's box device finds it, and the declared box.
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    fs::copy_file(eps, out / "heads_lower_on_a4.eps", fs::copy_options::overwrite_existing);
    const std::string listing = (out / "eps_bbox.txt").string();
    ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=bbox", eps.string()}, listing),
              0)
        << readText(listing);
    const std::string found = readText(listing);
    const size_t at = found.find("%%BoundingBox:");
    ASSERT_NE(at, std::string::npos) << found;
    std::istringstream drawn(found.substr(at + 14));
    int llx = 0, lly = 0, urx = 0, ury = 0;
    ASSERT_TRUE(drawn >> llx >> lly >> urx >> ury) << found;
    // (ink cut off at the page's edge touches it)
    const bool within = llx > 0 && lly > 0 && urx < 595 && ury < 842;
    EXPECT_EQ(within, c.withinThePage) << found;
    const size_t declared = text.find("%%BoundingBox:");
    ASSERT_NE(declared, std::string::npos);
    std::istringstream box(text.substr(declared + 14));
    int bllx = 0, blly = 0, burx = 0, bury = 0;
    ASSERT_TRUE(box >> bllx >> blly >> burx >> bury);
    EXPECT_EQ(bllx >= 0 && blly >= 0 && burx <= 595 && bury <= 842, c.withinThePage) << text.substr(declared, 40);
    // The drawing's width on paper: the plan at the scale and its margins
    // within the declared box (6000 m at 1:25000 are 680 points, at
    // 1:40000 425, at 1:50000 340).
    const double plan = 6000.0 / c.written * 1000.0 / 25.4 * 72.0;
    EXPECT_GE(burx - bllx, plan) << text.substr(declared, 40);
    EXPECT_LE(burx - bllx, plan + 2.0 * 24.0 * 72.0 / 25.4) << text.substr(declared, 40);
    if (c.withinThePage) {
        EXPECT_GE(urx - llx, plan) << found;
        EXPECT_LE(urx - llx, burx - bllx) << found;
    }
    // The scale shown after the upright showing and after the scale's OK.
    EXPECT_EQ(scalesShown, (std::vector<std::string>{"50000", std::to_string(c.written)}));
}

INSTANTIATE_TEST_SUITE_P(
    BothLanguages, EpsOnItsPaper,
    ::testing::Values(
        OversizeCase{1, "25000",
                     "Warning: At 1:25000 the plot of 252 x 252 mm is larger than the 200 x 263 mm that its "
                     "paper Format A4 holds; written as asked. The largest scale that fits is 1:32000.",
                     25000, false},
        OversizeCase{2, "25000",
                     "Warning: Im Ma\xDFstab 1:25000 wird der Plot mit 252 x 252 mm f\xFCr die 200 x 263 mm, die "
                     "sein Papier Format A4 fasst, abgelehnt. Gr\xF6\xDFter passender in Hundertern: 1:32000.",
                     50000, true},
        OversizeCase{1, "40000", "", 40000, true}, OversizeCase{2, "40000", "", 40000, true}),
    [](const ::testing::TestParamInfo<OversizeCase>& info) {
        return std::string(info.param.language == 1 ? "English" : "German") + "At" + info.param.scale;
    });

// The lower aquifer's map (levels every 0.25 m from 96 m to 100 m) saved
// as a line file and a graphic file and exported from the window's File,
// Save... and by Tlvtogis from both, as DXF and DGN at the map's 1:25000
// and at 1:10000, read back by ezdxf and GDAL: the texts of the map's
// gauges (the rivers' levels, the wells' names and heads, the path lines'
// marks), which the label placement sets beside their symbols where the
// window's letters find room. By hand the window's letters are 80.4 m
// wide: 6/7 of the screen text size 12 times the plan window's 6000 m in
// the headless window's 768 pixels (its height; 0.75 x 6000 m in 1024
// pixels is less). A DGN at 1:53571 has the window's letters for its own
// (0.00175 x 53571 = 93.75 m high, 6/7 of that 80.4 m wide) and holds the
// window's texts; every other route and scale holds the same. The label
// placement and each text's fit took the file's own letters (43.75 m high
// at 1:25000, 17.5 m at 1:10000, a DXF's narrower by its width ratio): the
// DXF at 1:25000 held 48 texts of a level from 96 m to 100 m, the one at
// 1:10000 111, and no other route the DGN's set. The shapefiles of the
// three routes at 1:25000 hold the same texts, each a point at the middle
// of where the route's DXF writes it, in the same place on every route.
TEST_F(ExampleSession, EveryExportOfTheMapHoldsTheWindowsGaugeTexts) {
    ASSERT_TRUE(OGRINFO::available());
    scriptTheMapOfTheLowerAquifer();
    float kept = 0.0f;
    TLV::WorldWindow plan;
    look([&] {
        kept = TLV::DRAW.fitLetterWidth;
        plan = TLV::DRAW.plan;
    });
    TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
        if (text.find("pof-list-number") != std::string_view::npos) return true;
        return TLV::affirmDialog(text, mode);
    };
    bool first = true;
    // The save-as box's answers of an export at the scale given, of the
    // window's File, Save... or of Tlvtogis (a DXF on A0); the DGN's
    // questions about its levels come once in a session.
    const auto exportAs = [&](const std::string& name, const std::string& scale, bool tool = false) {
        type(1052, name);
        ok();
        ok();  // the whole map
        if (tool && name.ends_with(".dxf")) select(1117, 1);
        type(1115, scale);
        ok();
        if (name.ends_with(".dxf") || (tool && name.ends_with(".shp"))) {
            ok();  // the format's next box
        } else if (first) {
            ok();      // the levels stay (no)
            cancel();  // dgncolor.tab is not edited (no)
            first = false;
        }
    };
    window().menu(TLV::kMenuFile, 2);
    type(1052, "gauges.lin");
    ok();
    ok();  // the whole map
    type(1052, "gauges.tlv");
    ok();
    for (const std::string scale : {"53571", "25000", "10000"})
        for (const std::string kind : {".dxf", ".dgn"}) exportAs("window" + scale + kind, scale);
    exportAs("window25000.shp", "25000");
    int32_t status = -1;
    endAfterTheExports(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts())
                         << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    // Each export saved once, no graphic besides them.
    for (const std::string stem : {"window53571", "window25000", "window10000"})
        EXPECT_TRUE(boxShown("isoline/" + stem + ".dgn saved")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("isoline/h2020070103.tlv saved")) << ::testing::PrintToString(boxTexts());
    const fs::path folder = project_ / "isoline";
    std::vector<std::string> stems = {"window53571", "window25000", "window10000"};
    for (const std::string graphic : {"gauges.lin", "gauges.tlv"}) {
        SCOPED_TRACE(graphic);
        const std::string route = graphic == "gauges.lin" ? "fromlin" : "fromtlv";
        // After each export the file choice of the next graphic: the same
        // again.
        bool given = true;
        const auto chosen = [&] {
            if (!given) {
                type(1052, (folder / graphic).string());
                ok();
            }
            given = false;
        };
        for (const std::string scale : {"25000", "10000"}) {
            for (const std::string kind : {".dxf", ".dgn"}) {
                chosen();
                exportAs(route + scale + kind, scale, true);
            }
            stems.push_back(route + scale);
        }
        chosen();
        exportAs(route + "25000.shp", "25000", true);
        cancel();  // the next graphic: the end
        std::string file = (folder / graphic).string();
        std::vector<double> w1(1500000), w2(1500000);
        GIS::TLVTOGIS(file, w1, w2, status);
        ASSERT_TRUE(status == 0 && window().scriptDone())
            << status << " " << window().scriptLeft() << ::testing::PrintToString(boxTexts());
        // The letters of the loaded graphic: the window's.
        EXPECT_NEAR(TLV::DRAW.fitLetterWidth, kept, 1e-3 * kept);
    }
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    const double letter =
        6.0 / 7.0 * 12.0 * std::max(0.75 * (plan.xmax - plan.xmin) / 1024.0, (plan.ymax - plan.ymin) / 768.0);
    EXPECT_NEAR(letter, 80.36, 0.01);
    EXPECT_NEAR(kept, letter, 1e-3 * letter);
    // A gauge's text: a level or head, or a well's name.
    const auto gauge = [](const std::string& layer) {
        return layer.rfind("rivers", 0) == 0 || layer.find("wells") != std::string::npos ||
               layer.rfind("Path_lines", 0) == 0;
    };
    std::map<std::string, std::multiset<std::string>> routes;
    for (const std::string& stem : stems) {
        bool tabled = false;
        const std::vector<fs::path> files = SECTIONEXPORTS::dxfLayerFiles(folder / (stem + ".dxl"));
        for (const SECTIONEXPORTS::DxfEntity& e : SECTIONEXPORTS::dxfEntities(files, folder, tabled))
            if (e.type == "TEXT" && gauge(e.layer))
                routes[stem + ".dxf"].insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
        const SECTIONEXPORTS::DgnListing dgn =
            SECTIONEXPORTS::dgnListing(OGRINFO::read(folder / (stem + ".dgn"), folder / (stem + ".dgn.txt")));
        routes[stem + ".dgn"] = dgn.texts;
    }
    // The window's texts: those of the design file whose own letters are
    // the window's (a DXF's letters are narrower by its width ratio).
    const std::multiset<std::string> shown = routes.at("window53571.dgn");
    EXPECT_GT(shown.size(), 100u);
    EXPECT_EQ(shown.count("Well 1"), 1u);
    for (const auto& [route, texts] : routes) EXPECT_EQ(texts, shown) << route;
    EXPECT_EQ(routes.size(), 14u);

    // The shapefiles at 1:25000 of the window's File, Save... and of
    // Tlvtogis from the line file and the graphic file, read by shapelib:
    // the gauges' texts are points of their layers' point files, each
    // carrying its text whole in TEXT at the middle of the text as the
    // window places it. Each set is the window's, each point in the same
    // place on every route, and inside the box the route's DXF at that
    // scale draws the same text in (from its lower left corner the text's
    // letters of 43.75 m, 0.00175 x 25000, by the DXF's width ratio).
    std::map<std::string, std::multimap<std::string, std::pair<double, double>>> points;
    for (const std::string stem : {"window25000", "fromlin25000", "fromtlv25000"}) {
        SCOPED_TRACE(stem);
        auto& at = points[stem];
        for (const SECTIONEXPORTS::ShapefileRecord& r : SECTIONEXPORTS::shapefileRecords(folder / (stem + ".shl"))) {
            // (the layer's name as the DXF writes it, its blanks as "_")
            std::string layer = r.layer;
            std::replace(layer.begin(), layer.end(), ' ', '_');
            if (r.shapeType == SHPT_POINT && gauge(layer) && !r.text.empty() && !r.points.empty())
                at.insert({r.text, r.points.front()});
        }
        std::multiset<std::string> texts;
        for (const auto& [text, p] : at) texts.insert(text);
        EXPECT_EQ(texts, shown);
        // In the DXF's box of the same text.
        const std::string dxfStem = stem == "window25000" ? stem : stem.substr(0, 7) + "25000";
        bool tabled = false;
        std::multimap<std::string, std::pair<double, double>> corners;
        for (const SECTIONEXPORTS::DxfEntity& e :
             SECTIONEXPORTS::dxfEntities(SECTIONEXPORTS::dxfLayerFiles(folder / (dxfStem + ".dxl")), folder, tabled))
            if (e.type == "TEXT" && gauge(e.layer) && !e.points.empty())
                corners.insert({FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)), e.points.front()});
        const double high = 0.00175 * 25000.0;
        size_t inside = 0;
        for (const auto& [text, p] : at) {
            const double wide = static_cast<double>(text.size()) * high;
            const auto [from, to] = corners.equal_range(text);
            if (std::any_of(from, to, [&](const auto& c) {
                    return p.first > c.second.first && p.first < c.second.first + wide && p.second > c.second.second &&
                           p.second < c.second.second + high;
                }))
                ++inside;
        }
        EXPECT_EQ(inside, at.size());
    }
    // The same places by every route.
    for (const std::string stem : {"fromlin25000", "fromtlv25000"}) {
        SCOPED_TRACE(stem);
        ASSERT_EQ(points[stem].size(), points["window25000"].size());
        std::vector<std::pair<std::string, std::pair<double, double>>> own(points[stem].begin(), points[stem].end()),
            window(points["window25000"].begin(), points["window25000"].end());
        std::sort(own.begin(), own.end());
        std::sort(window.begin(), window.end());
        for (size_t k = 0; k < own.size(); ++k) {
            EXPECT_EQ(own[k].first, window[k].first);
            EXPECT_NEAR(own[k].second.first, window[k].second.first, 0.01) << own[k].first;
            EXPECT_NEAR(own[k].second.second, window[k].second.second, 0.01) << own[k].first;
        }
    }
}

// The lower aquifer's map exported at 1:25000, where the labels of the
// path lines' markers around the well field and of the river cells along
// the river find no room beside their symbols, to EPS, DXF and DGN one
// after the other: the labels become numbers, and the question whether to
// show them comes with each of the three exports of the map. Its default,
// yes, draws the numbers, and each export lists its numbered gauges beside
// it (.pof). (At 1:250000 the gauges are too dense for labels at all.)
TEST_F(ExampleSession, EveryExportOfTheMapAsksAboutTheLabelNumbers) {
    // The question answered with its default, yes, and counted; every
    // other question goes to the window.
    static int32_t pofAsked = 0;
    pofAsked = 0;
    TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
        if (text.find("pof-list-number") == std::string_view::npos) return TLV::affirmDialog(text, mode);
        EXPECT_EQ(mode, 2);
        ++pofAsked;
        return true;
    };
    scriptTheMapOfTheLowerAquifer();
    window().menu(TLV::kMenuFile, 2);
    for (const std::string name : {"upper.eps", "upper.dxf", "upper.dgn"}) {
        type(1052, name);  // the save-as box
        ok();
        ok();                  // the plot limits: the whole map
        type(1115, "25000");  // the scale
        if (name.ends_with(".eps")) {
            check(1125, false);
            check(1126, false);
        }
        ok();
        if (name.ends_with(".dgn")) {
            ok();      // the levels stay (no)
            cancel();  // dgncolor.tab is not edited (no)
        } else {
            ok();  // the format's next box
        }
    }
    int32_t status = -1;
    endAfterTheExports(status);
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
    const fs::path folder = project_ / "isoline";
    EXPECT_EQ(pofAsked, 3) << "a question for each of the three exports of the map";
    for (const char* name : {"upper.eps", "upper.dxl", "upper.dgn"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    for (const char* list : {"upper.pof"}) {
        const std::string pof = readText((folder / list).string());
        EXPECT_FALSE(pof.empty()) << list;
        EXPECT_NE(pof.find("   1"), std::string::npos) << "numbered gauges listed: " << pof.substr(0, 200);
    }
}

// The gauge labels a redraw of the map placed on the screen: each text of
// the label block (a well's name and head, a river cell's box, a path
// line's mark) with the middle of the line it is written on, where the
// window centres it.
struct PlacedLabel {
    std::string text;
    double x = 0.0, y = 0.0;
};
std::vector<PlacedLabel> g_screenLabels;
float g_screenPitch = 0.0f, g_screenCharWidth = 0.0f;

void placeAndNoteTheScreensLabels(DISPLAY::LabelPlacement& call, int32_t& status) {
    GEOISOL::ISOBLNPU(call, status);
    if (status > 0 || TLV::DRAW.device != TLV::kDeviceScreen) return;
    const TLV::GraphicBlockState block = TLV::BLOCK;
    const TLV::LineFileTables tables = TLV::LINEFILES;
    g_screenLabels.clear();
    g_screenPitch = call.pitch;
    g_screenCharWidth = call.charWidth;
    std::vector<double> x(64), y(64);
    int32_t position = 0, s = 0;
    for (;;) {
        TLV::BlockElement e;
        e.text.assign(32, ' ');
        TLV::ISOBLKRD(std::span<const double>(call.labelX).first(static_cast<size_t>(std::max(call.slots, 0))),
                      std::span<const double>(call.labelY).first(static_cast<size_t>(std::max(call.slots, 0))),
                      position, e, x, y, 64, s);
        if (s > 0 || e.np < 1) break;
        const std::string text = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text));
        if (e.kind == 3 && !text.empty()) g_screenLabels.push_back({text, (x[0] + x[1]) / 2.0, (y[0] + y[1]) / 2.0});
    }
    TLV::BLOCK = block;
    TLV::LINEFILES = tables;
}

// The lower aquifer's map as the window shows it, whole or zoomed into
// the well field by a dragged rectangle, and as its File, Save... exports
// the window's view (its limits typed to the metre) to DXF at 1:25000 and
// 1:10000 (letters 43.75 m and 17.5 m high, the whole view's window
// 93.75 m), read back by ezdxf: every gauge text the
// window writes stands in the DXF where the window centres it (the text's
// middle within one of the file's letters of the middle of the window's
// line), and with the number question answered No the DXF holds no other;
// after a Yes it holds besides them the numbers that its list (.pof)
// gives in its first four columns. The window searched a label's place
// half as far out as a file, in one pass: the files left out or moved the
// markers 31d, 60d, 91d and 152d, start number 2 and the boxes of three
// river cells that the window showed, and held others it left out.
class WindowAndDxf : public ExampleSession, public ::testing::WithParamInterface<std::array<double, 4>> {};

TEST_P(WindowAndDxf, TheWindowWritesTheGaugeTextsOfItsDxf) {
    DISPLAY::mapRedrawServices().labelPlacement = placeAndNoteTheScreensLabels;
    g_screenLabels.clear();
    scriptTheMapOfTheLowerAquifer();
    const std::array<double, 4> view = GetParam();
    if (view[0] < view[2]) zoomInto(view[0], view[1], view[2], view[3]);
    std::vector<PlacedLabel> shown;
    TLV::WorldWindow plan;
    float pitch = 0.0f, charWidth = 0.0f;
    // The question about the numbers, asked by each export: No, No, Yes.
    static int32_t asked = 0;
    asked = 0;
    TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
        if (text.find("pof-list-number") != std::string_view::npos) return ++asked == 3;
        return TLV::affirmDialog(text, mode);
    };
    // File, Save... of the window's view (its limits in whole metres in the
    // limits dialog) to each DXF, the tool's end.
    const auto exportAs = [&](const std::string& name, const std::string& scale) {
        type(1052, name);
        ok();
        const double limits[4] = {plan.xmin, plan.xmax, plan.ymin, plan.ymax};
        const int32_t ids[4] = {1108, 1109, 1111, 1112};
        for (size_t k = 0; k < 4; ++k) type(ids[k], std::to_string(std::lround(limits[k])));
        ok();
        type(1115, scale);
        ok();
        ok();  // the format's next box
    };
    look([&] {
        shown = g_screenLabels;
        plan = TLV::DRAW.plan;
        pitch = g_screenPitch;
        charWidth = g_screenCharWidth;
        window().menu(TLV::kMenuFile, 2);
        exportAs("plain25000.dxf", "25000");
        exportAs("plain10000.dxf", "10000");
        exportAs("numbered25000.dxf", "25000");
        cancel();  // the save-as box
        cancel();  // "Do you want to see the graphics once again?" no
        cancel();  // the field dialog: the next pass
        cancel();  // the isoline type: the end
    });
    int32_t status = -1;
    std::vector<double> w1(1500000), w2(1500000);
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    hooksBack();
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(asked, 3);
    // The window's letters: 6/7 of the text size 12 times the metres of a
    // pixel of the plan window shown (its height in 768 pixels, or 0.75 of
    // its width in 1024, the larger), 7/6 as high, the lines 1.35 letters
    // apart; at the full view 80.36 m wide (6000 m in 768 pixels).
    const double letterWidth =
        6.0 / 7.0 * 12.0 * std::max(0.75 * (plan.xmax - plan.xmin) / 1024.0, (plan.ymax - plan.ymin) / 768.0);
    if (view[0] >= view[2]) {
        EXPECT_NEAR(letterWidth, 80.36, 0.01);
    } else {
        // The view dragged, to about a pixel (7.8 m).
        EXPECT_NEAR(plan.xmin, view[0], 8.0);
        EXPECT_NEAR(plan.ymin, view[1], 8.0);
        EXPECT_NEAR(plan.xmax, view[2], 10.0);
        EXPECT_NEAR(plan.ymax, view[3], 10.0);
    }
    EXPECT_NEAR(charWidth, letterWidth, 1e-4 * letterWidth);
    EXPECT_NEAR(pitch, 1.35 * 7.0 / 6.0 * letterWidth, 1e-4 * letterWidth);
    ASSERT_FALSE(shown.empty());
    // A well's box: its name, then its head 25/24 line pitches lower.
    const auto well = std::find_if(shown.begin(), shown.end(), [](const PlacedLabel& l) { return l.text == "Well 1"; });
    ASSERT_NE(well, shown.end());
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const PlacedLabel& l) { return l.text == "Well 1"; }), 1);
    EXPECT_EQ(std::next(well)->text, "97.35");
    EXPECT_NEAR(well->y - std::next(well)->y, 25.0 / 24.0 * pitch, 1e-3 * pitch);
    const auto gauge = [](const std::string& layer) {
        return layer.rfind("rivers", 0) == 0 || layer.find("wells") != std::string::npos ||
               layer.rfind("Path_lines", 0) == 0;
    };
    const fs::path folder = project_ / "isoline";
    for (const std::string stem : {"plain25000", "plain10000", "numbered25000"}) {
        SCOPED_TRACE(stem);
        // The file's letters: 1.75 mm at its scale, 6/7 as wide; a text's
        // middle lies half its letters right of and half a letter above
        // its insertion point.
        const double letter = 0.00175 * (stem.ends_with("10000") ? 10000.0 : 25000.0), wide = 6.0 / 7.0 * letter;
        bool tabled = false;
        std::vector<PlacedLabel> written;
        for (const SECTIONEXPORTS::DxfEntity& e :
             SECTIONEXPORTS::dxfEntities(SECTIONEXPORTS::dxfLayerFiles(folder / (stem + ".dxl")), folder, tabled)) {
            const std::string text = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text));
            if (e.type == "TEXT" && gauge(e.layer) && !e.points.empty())
                written.push_back({text, e.points.front().first + static_cast<double>(text.size()) * wide / 2.0,
                                   e.points.front().second + letter / 2.0});
        }
        // Each of the window's texts takes the nearest written text of its
        // own within the file's letter height; what is left is the file's
        // own.
        std::vector<bool> taken(written.size(), false);
        std::vector<std::string> missing;
        for (const PlacedLabel& l : shown) {
            size_t best = written.size();
            double nearest = letter;
            for (size_t k = 0; k < written.size(); ++k) {
                if (taken[k] || written[k].text != l.text) continue;
                const double d = std::max(std::fabs(written[k].x - l.x), std::fabs(written[k].y - l.y));
                if (d <= nearest) nearest = d, best = k;
            }
            if (best == written.size())
                missing.push_back(l.text + " at " + std::to_string(l.x) + " " + std::to_string(l.y));
            else
                taken[best] = true;
        }
        EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
        std::multiset<std::string> own;
        for (size_t k = 0; k < written.size(); ++k)
            if (!taken[k]) own.insert(written[k].text);
        if (stem.starts_with("plain")) {
            EXPECT_TRUE(own.empty()) << ::testing::PrintToString(own);
            continue;
        }
        // The numbers of the numbered lines of the list (columns 1 to 4).
        std::istringstream pof(readText((folder / "numbered25000.pof").string()));
        std::multiset<std::string> listed;
        for (std::string line; std::getline(pof, line);)
            if (line.size() >= 4 && line.substr(0, 4) != "    ") listed.insert(FIXEDTEXT::trimLeft(line.substr(0, 4)));
        EXPECT_GT(listed.size(), 0u);
        EXPECT_EQ(own, listed);
    }
}

// The whole map, and the well field's 4 km square zoomed in by a dragged
// rectangle.
INSTANTIATE_TEST_SUITE_P(Views, WindowAndDxf,
                         ::testing::Values(std::array<double, 4>{0.0, 0.0, 0.0, 0.0},
                                           std::array<double, 4>{4591000.0, 5711000.0, 4595000.0, 5715000.0}));

// The lower aquifer's map zoomed into the well field by a rectangle
// dragged from 4591350, 5711350 to 4594650, 5714650 (its corners within a
// pixel, 7.8 m, of those, at least 39 m from every multiple of 100 m): the
// window draws the zoom at 1:11550 (3.5 x 3300 m), over 1:5000, so its
// plan window is the rectangle rounded out to whole kilometres, 4591000 to
// 4595000 and 5711000 to 5715000. File, Save... to DXF: the limits dialog
// proposes that window to the metre (naming the whole map, 4590000 to
// 4596000, beside it), where it proposed the whole map and the window's
// limits had to be read off the screen; its OK exports the window's view:
// the gauge texts the window writes and no other, each inside the limits.
TEST_F(ExampleSession, AfterAZoomTheLimitsDialogProposesTheWindow) {
    DISPLAY::mapRedrawServices().labelPlacement = placeAndNoteTheScreensLabels;
    g_screenLabels.clear();
    scriptTheMapOfTheLowerAquifer();
    zoomInto(4591350.0, 5711350.0, 4594650.0, 5714650.0);
    TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
        if (text.find("pof-list-number") != std::string_view::npos) return false;
        return TLV::affirmDialog(text, mode);
    };
    std::vector<PlacedLabel> shown;
    TLV::WorldWindow plan;
    look([&] {
        shown = g_screenLabels;
        plan = TLV::DRAW.plan;
        window().menu(TLV::kMenuFile, 2);
        type(1052, "zoomed.dxf");
        ok();
        ok();  // the limits as proposed
        type(1115, "25000");
        ok();
        ok();  // the format's next box
    });
    int32_t status = -1;
    endAfterTheExports(status);
    hooksBack();
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(plan.xmin, 4591000.0);
    EXPECT_EQ(plan.xmax, 4595000.0);
    EXPECT_EQ(plan.ymin, 5711000.0);
    EXPECT_EQ(plan.ymax, 5715000.0);
    // The export's limits dialog, the last of the session (the tool's
    // first one chose the model's extent).
    const auto limits = std::find_if(window().shownDialogs.rbegin(), window().shownDialogs.rend(),
                                     [](const auto& d) { return d.templateId == 220; });
    ASSERT_NE(limits, window().shownDialogs.rend());
    EXPECT_EQ(limits->text(1108), "4591000");
    EXPECT_EQ(limits->text(1109), "4595000");
    EXPECT_EQ(limits->text(1111), "5711000");
    EXPECT_EQ(limits->text(1112), "5715000");
    EXPECT_NE(limits->text(1107).find("4590000"), std::string::npos) << limits->text(1107);
    EXPECT_NE(limits->text(1107).find("4596000"), std::string::npos) << limits->text(1107);

    const auto gauge = [](const std::string& layer) {
        return layer.rfind("rivers", 0) == 0 || layer.find("wells") != std::string::npos ||
               layer.rfind("Path_lines", 0) == 0;
    };
    std::multiset<std::string> window, written;
    for (const PlacedLabel& l : shown) window.insert(l.text);
    bool tabled = false;
    const fs::path folder = project_ / "isoline";
    for (const SECTIONEXPORTS::DxfEntity& e :
         SECTIONEXPORTS::dxfEntities(SECTIONEXPORTS::dxfLayerFiles(folder / "zoomed.dxl"), folder, tabled)) {
        if (e.type != "TEXT" || !gauge(e.layer) || e.points.empty()) continue;
        written.insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
        const auto [x, y] = e.points.front();
        EXPECT_TRUE(x >= 4591000.0 && x <= 4595000.0 && y >= 5711000.0 && y <= 5715000.0)
            << e.text << " at " << x << " " << y;
    }
    EXPECT_GT(window.size(), 20u);
    EXPECT_EQ(written, window);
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

namespace {

// A new user's session with the GIS converters over the example: a
// shapefile of rivers and a lake (written by ogr2ogr) imported as the
// project's topography, a DXF drawing imported beside it, the contour map
// of the lower aquifer drawn over the topography, then the saved map
// exported to a line graphics file (Tlvtogis) and its vertices to a points
// table (Tlvtodbf) that GDAL reads with its full coordinates.
TEST_F(ExampleSession, AShapefileAndADrawingOverTheContourMap) {
    if (!onPath("ogr2ogr") || !OGRINFO::available()) GTEST_SKIP() << "GDAL's ogr2ogr and ogrinfo are needed";
    const LayerHeads heads = layerHeads(project_ / "result" / "db202007.01" / "examres0.dbf", 3);
    ASSERT_FALSE(heads.cells.empty());
    const double x0 = heads.cells.at({1, 1})[0] - 50.0, y0 = heads.cells.at({1, 1})[1] - 50.0;
    // The rivers and the lake in model coordinates.
    const std::vector<std::pair<double, double>> river = {
        {x0 + 300, y0 + 5700}, {x0 + 2000, y0 + 4200}, {x0 + 3500, y0 + 3900}, {x0 + 5700, y0 + 1200}};
    auto coordinates = [](const std::vector<std::pair<double, double>>& p) {
        std::string s = "[";
        for (size_t k = 0; k < p.size(); ++k) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%s[%.3f,%.3f]", k == 0 ? "" : ",", p[k].first, p[k].second);
            s += buf;
        }
        return s + "]";
    };
    const std::vector<std::pair<double, double>> lake = {
        {x0 + 4000, y0 + 4500}, {x0 + 4000, y0 + 5300}, {x0 + 5000, y0 + 5300}, {x0 + 5000, y0 + 4500}, {x0 + 4000, y0 + 4500}};
    const fs::path iso = project_ / "isoline";
    INSTALL.rootFolder = root_.string() + "/";  // as talveron.cfg gives it
    {
        std::ofstream json(iso / "rivers.geojson");
        json << R"({"type":"FeatureCollection","features":[)"
             << R"({"type":"Feature","properties":{"name":"Mulde"},"geometry":{"type":"LineString","coordinates":)"
             << coordinates(river) << "}}]}";
    }
    ASSERT_EQ(runCaptured({"ogr2ogr", "-f", "ESRI Shapefile", (iso / "rivers.shp").string(),
                           (iso / "rivers.geojson").string()},
                          (iso / "ogr.log").string()),
              0);
    {
        std::ofstream json(iso / "lake.geojson");
        json << R"({"type":"FeatureCollection","features":[)"
             << R"({"type":"Feature","properties":{"name":"See"},"geometry":{"type":"Polygon","coordinates":[)"
             << coordinates(lake) << "]}}]}";
    }
    ASSERT_EQ(runCaptured({"ogr2ogr", "-f", "ESRI Shapefile", (iso / "lake.shp").string(), (iso / "lake.geojson").string()},
                          (iso / "ogr.log").string()),
              0);
    std::ofstream(iso / "lakes.ins") << (iso / "lake.shp").string() << " x See\r\n";
    // Gistolin: the rivers as the project's topography "example.top", in
    // one property set (no fixed fields, no classifying field).
    std::vector<double> a(100000), b(100000);
    int32_t status = -1;
    type(1052, "example.top");  // the output file
    ok();
    ok();      // ASCII
    cancel();  // no classifying field
    ok();      // the properties dialog: its defaults
    std::string source = (iso / "rivers.shp").string();
    GIS::GISTOLIN(source, a, b, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    const LineFile top = readLineFile((iso / "example.top").string());
    ASSERT_EQ(top.elements.size(), 3u);  // frame, layer, the river
    ASSERT_EQ(top.elements[2].np, 4);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(top.elements[2].x[k], river[k].first, 1e-5);
        EXPECT_NEAR(top.elements[2].y[k], river[k].second, 1e-5);
    }
    // The lake through a list file, and a DXF drawing of a road.
    ok();      // ASCII
    cancel();  // no classifying field
    ok();      // its properties
    type(1052, "lakes.liv");
    ok();
    source = (iso / "lakes.ins").string();
    GIS::GISTOLIN(source, a, b, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    const LineFile lakeFile = readLineFile((iso / "lake.lin").string());
    ASSERT_EQ(lakeFile.elements.size(), 3u);
    EXPECT_EQ(lakeFile.elements[2].kind, 1);
    EXPECT_TRUE(fs::exists(iso / "lakes.liv"));
    {
        std::ofstream dxf(iso / "road.DXF", std::ios::binary);
        dxf.precision(12);
        dxf << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nroads\n62\n1\n10\n" << x0 + 100 << "\n20\n" << y0 + 100 << "\n11\n"
            << x0 + 5900 << "\n21\n" << y0 + 2500 << "\n0\nENDSEC\n0\nEOF\n";
    }
    type(1052, "road");
    ok();
    ok();  // ASCII
    source = (iso / "road.DXF").string();
    GIS::GISTOLIN(source, a, b, status);
    ASSERT_EQ(status, 0);
    const LineFile road = readLineFile((iso / "road.lin").string());
    ASSERT_EQ(road.elements.size(), 3u);
    EXPECT_NEAR(road.elements[2].x[1], x0 + 5900, 1e-5);

    // The contour map of the lower aquifer over the topography.
    PLATFORM::Raster shown;
    select(1082, kHeads);
    ok();
    select(1053, position("h", "h_202007.01"));
    ok();
    ok();
    select(1106, 1);
    ok();
    check(1203, true);  // the contour options: show the topography
    ok();
    select(1106, 3);
    ok();
    type(10841, "96");
    type(1085, "100");
    type(1086, "0.25");
    ok();
    look([&] { shown = PLATFORM::snapshot(); });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "heads_rivers.tlv");
    ok();
    cancel();
    cancel();
    cancel();
    std::vector<double> w1(1500000), w2(1500000);
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone());
    // The topography under the map holds the river as imported.
    const LineFile spooled = readLineFile((project_ / "tmp" / "iso.top").string());
    bool riverThere = false;
    for (const auto& e : spooled.elements)
        if (e.np == 4 && std::fabs(e.x[0] - river[0].first) < 1e-3 && std::fabs(e.y[3] - river[3].second) < 1e-3)
            riverThere = true;
    EXPECT_TRUE(riverThere) << "the imported river is not in the map's topography layer";
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "shapefile_over_contour_map_tool.png").string()));
    EXPECT_TRUE(xtest::pictureHolds(shown, contourMap()));
    EXPECT_GT(drawnPixels(shown), 20000);

    // The saved map exported to a line graphics file, its vertices to a
    // points table.
    type(1052, "heads_export.lin");
    ok();
    ok();      // the map's window: the whole map
    cancel();  // the next graphic
    std::string graphic = (iso / "heads_rivers.tlv").string();
    GIS::TLVTOGIS(graphic, a, b, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    const LineFile exported = readLineFile((iso / "heads_export.lin").string());
    ASSERT_GT(exported.elements.size(), 10u);
    ok();  // the window: the whole map
    std::string lines = (iso / "heads_export.lin").string();
    GIS::TLVTODBF(lines, a, b, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    const std::string info = OGRINFO::read(iso / "heads_export.dbf", iso / "ogrinfo.txt");
    // The first line's first vertex is a point of the table; the frame's
    // corners are none.
    const LineElement* first = nullptr;
    const LineElement* frame = nullptr;
    for (const auto& e : exported.elements) {
        const bool isFrame = e.kind == 0 && e.np == 5 && e.value < -1.0e37f;
        if (isFrame && frame == nullptr) frame = &e;
        if (e.kind == 0 && e.np > 0 && !isFrame && first == nullptr) first = &e;
    }
    ASSERT_NE(first, nullptr);
    ASSERT_NE(frame, nullptr);
    char expected[64];
    std::snprintf(expected, sizeof expected, "X (Real) = %.3f", first->x[0]);
    EXPECT_NE(info.find(expected), std::string::npos) << expected;
    std::snprintf(expected, sizeof expected, "X (Real) = %.3f\n  Y (Real) = %.3f", frame->x[2], frame->y[2]);
    EXPECT_EQ(info.find(expected), std::string::npos) << expected;
}

}  // namespace

namespace {

// A picture reduced to where it is inked: true for the cells of a grid of
// columns x rows laid over the bounding box of its inked pixels, a cell
// inked when any pixel in it is.
struct InkGrid {
    int columns = 0, rows = 0;
    std::vector<char> ink;
    bool at(int c, int r) const {
        return c >= 0 && r >= 0 && c < columns && r < rows &&
               ink[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] != 0;
    }
};

// The grid of a picture of width x height pixels whose inked pixels the
// function tells; the grid's rows follow the bounding box's aspect at the
// given number of columns.
template <typename Inked>
InkGrid inkGrid(int width, int height, Inked inked, int columns) {
    int c0 = width, c1 = -1, r0 = height, r1 = -1;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            if (inked(c, r)) {
                c0 = std::min(c0, c);
                c1 = std::max(c1, c);
                r0 = std::min(r0, r);
                r1 = std::max(r1, r);
            }
    InkGrid g;
    if (c1 < c0) return g;
    const double w = c1 - c0 + 1, h = r1 - r0 + 1;
    g.columns = columns;
    g.rows = std::max(1, static_cast<int>(std::lround(columns * h / w)));
    g.ink.assign(static_cast<size_t>(g.columns) * static_cast<size_t>(g.rows), 0);
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            if (inked(c, r)) {
                const int gc = std::min(g.columns - 1, static_cast<int>((c - c0) * g.columns / w));
                const int gr = std::min(g.rows - 1, static_cast<int>((r - r0) * g.rows / h));
                g.ink[static_cast<size_t>(gr) * static_cast<size_t>(g.columns) + static_cast<size_t>(gc)] = 1;
            }
    return g;
}

// The share of a's inked cells that have an inked cell of b within one
// cell (the cell itself or one of its eight neighbours).
double coincidingShare(const InkGrid& a, const InkGrid& b) {
    int64_t inked = 0, found = 0;
    for (int r = 0; r < a.rows; ++r)
        for (int c = 0; c < a.columns; ++c) {
            if (!a.at(c, r)) continue;
            ++inked;
            bool near = false;
            for (int dr = -1; dr <= 1 && !near; ++dr)
                for (int dc = -1; dc <= 1 && !near; ++dc) near = b.at(c + dc, r + dr);
            if (near) ++found;
        }
    return inked == 0 ? 0.0 : static_cast<double>(found) / static_cast<double>(inked);
}

// The map of the lower aquifer's heads as the headless window shows it and
// as its EPS export (through the save-as box) renders in Ghostscript: the
// same picture. Both are cut to the bounding box of their blue ink and laid
// on one grid of 150 columns; the EPS's inked cells and the screen's each
// find an inked cell of the other within one cell.
TEST_F(ExampleSession, TheExportedEpsRendersAsTheShownMap) {
    if (!onPath("gs")) GTEST_SKIP() << "Ghostscript is needed";
    // The gauge labels are measured in each device's own text size, so
    // their boxes and leaders differ between screen and paper by design;
    // the map's lines are compared without them (the placement is checked
    // in gauge_labels_test and in the real window).
    DISPLAY::mapRedrawServices().labelPlacement = nullptr;
    PLATFORM::Raster shown;
    scriptTheMapOfTheLowerAquifer();
    look([&] { shown = PLATFORM::snapshot(); });
    int32_t status = -1;
    exportTheMap({"heads_shown.eps"}, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    const fs::path eps = project_ / "isoline" / "heads_shown.eps";
    ASSERT_TRUE(fs::exists(eps));
    ASSERT_TRUE(xtest::pictureHolds(shown, contourMap()));

    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    const std::string ppm = (out / "heads_shown_eps.ppm").string();
    ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=ppmraw", "-dEPSCrop",
                           "-r150", "-sOutputFile=" + ppm, eps.string()},
                          (out / "gs_shown.txt").string()),
              0)
        << readText((out / "gs_shown.txt").string());
    RgbPicture rendered;
    ASSERT_TRUE(rendered.read(ppm));
    fs::remove(ppm);
    constexpr int kColumns = 150;
    ASSERT_TRUE(shown.writePng((out / "heads_shown_screen.png").string()));

    // The contour lines and their labels are blue on screen and on paper;
    // the frames around them (black) and the grid crosses (grey) belong to
    // the page, which the screen lays out with its own margins.
    const auto bluish = [](int red, int green, int blue) { return blue > red + 60 && blue > green + 60; };
    const InkGrid screen = inkGrid(
        shown.width(), shown.height(),
        [&](int c, int r) {
            const PLATFORM::Pixel p = shown.at(c, r);
            return bluish(static_cast<int>(PLATFORM::red(p)), static_cast<int>(PLATFORM::green(p)),
                          static_cast<int>(PLATFORM::blue(p)));
        },
        kColumns);
    const InkGrid paper = inkGrid(
        rendered.width, rendered.height,
        [&](int c, int r) {
            int red = 0, green = 0, blue = 0;
            rendered.at(c, r, red, green, blue);
            return bluish(red, green, blue);
        },
        kColumns);
    ASSERT_GT(screen.rows, 0);
    ASSERT_GT(paper.rows, 0);
    const double paperOnScreen = coincidingShare(paper, screen),
                 screenOnPaper = coincidingShare(screen, paper);
    // The tolerance: the blue ink's bounding box has the same aspect within
    // 2 % (3 of about 165 rows), and at least 90 % of either picture's inked
    // cells (a cell is about 4 screen pixels and 9 paper pixels at 150 dpi)
    // meet an inked cell of the other within one cell. The lines coincide;
    // what does not is the labels' lettering, drawn by the screen's and the
    // printer's fonts (about 1.5 % and 7 % of the cells here). A map placed,
    // scaled or stretched otherwise on paper, or a missing layer of lines,
    // falls far below.
    EXPECT_NEAR(screen.rows, paper.rows, 3);
    EXPECT_GE(paperOnScreen, 0.9) << "the rendered EPS's ink found on the screen";
    EXPECT_GE(screenOnPaper, 0.9) << "the screen's ink found in the rendered EPS";
}

}  // namespace

namespace {

// The whole numbers of at least four digits among the words of texts: the
// frame's coordinate labels (the map's levels have fewer digits, the scale
// of the file line, "1: 25000", is left out, and so are the words of the
// gauges' labels, others, such as the river cells' flows).
std::set<int64_t> frameLabels(const std::vector<std::string>& texts, const std::set<std::string>& others = {}) {
    std::set<int64_t> labels;
    for (const std::string& t : texts) {
        std::istringstream words(t);
        std::string w, before;
        for (; words >> w; before = w) {
            const bool digits = std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (digits && w.size() >= 4 && w.size() <= 9 && !before.ends_with("1:") && !others.count(w))
                labels.insert(std::stoll(w));
        }
    }
    return labels;
}

// The words of the labels of the map's gauges (their names, values and
// label lines in the layer files of the temporary folder), as a plot
// writes them: the value also without its decimals.
std::set<std::string> gaugeWords(const fs::path& tmp) {
    std::set<std::string> words;
    for (const char* layer : {"iso.peg", "iso.wlk"})
        for (const LineElement& e : readLineFile((tmp / layer).string()).elements) {
            if (e.kind != 2) continue;
            std::vector<std::string> texts = e.extra;
            texts.push_back(e.text);
            if (e.value > -5e37f) {
                texts.push_back(std::to_string(static_cast<int64_t>(std::lround(e.value))));
                texts.push_back(std::to_string(static_cast<int64_t>(e.value)));
            }
            for (const std::string& t : texts) {
                std::istringstream in(t);
                for (std::string w; in >> w;) {
                    words.insert(w);
                    const size_t point = w.find('.');
                    if (point != std::string::npos) {
                        words.insert(w.substr(0, point));
                        words.insert(w.substr(point + 1));
                    }
                }
            }
        }
    return words;
}

// The map of the lower aquifer saved at 1:25000 as EPS, HP-GL/2 and DXF:
// the coordinate labels of each plot's frame, read back by Ghostscript's
// text extraction, the tests' HP-GL/2 reader and GDAL, are the example's
// real Gauss-Krueger coordinates, as the screen shows them: kilometres
// (the grid of 1:25000) inside the model's extent, eastings and northings
// both, and no label counted from the page's corner. Saved as DXF, DGN and
// shapefiles with the coordinates, the coordinates layer of each, read by
// GDAL and cut into pieces, holds each side of the plan window once and
// from end to end, and no piece of the kilometre grid (its ticks and
// crosses) over another, as a user's save of the shown map writes it.
TEST_F(ExampleSession, ExportedFramesLabelTheMapsOwnCoordinates) {
    scriptTheMapOfTheLowerAquifer();
    int32_t status = -1;
    exportTheMap({"framed.eps", "framed.gl2", "framed.dxf", "framed.dgn", "framed.shp"}, status, true);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    const fs::path folder = project_ / "isoline";
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);

    // The words of the gauges' labels, which are no coordinates.
    const std::set<std::string> gauges = gaugeWords(project_ / "tmp");
    // The model's extent from the cells of the engine's result table.
    const LayerHeads heads = layerHeads(project_ / "result" / "db202007.01" / "examres0.dbf", 3);
    ASSERT_FALSE(heads.cells.empty());
    const auto [xl, xr, yl, yr] = modelExtent(heads);
    ASSERT_GT(xl, 1.0e6);  // Gauss-Krueger eastings carry their strip
    ASSERT_GT(yl, 1.0e6);
    const auto expectRealCoordinates = [&](const std::set<int64_t>& labels, const std::string& format) {
        SCOPED_TRACE(format);
        int32_t eastings = 0, northings = 0;
        for (const int64_t v : labels) {
            const auto d = static_cast<double>(v);
            // The plan window is rounded out to the kilometre grid around
            // the model.
            const bool east = d >= xl - 1000.0 && d <= xr + 1000.0;
            const bool north = d >= yl - 1000.0 && d <= yr + 1000.0;
            EXPECT_TRUE(east || north) << v << " is no coordinate of the map";
            EXPECT_EQ(v % 1000, 0) << v << " is off the kilometre grid";
            eastings += east ? 1 : 0;
            northings += north ? 1 : 0;
        }
        EXPECT_GE(eastings, 2) << ::testing::PrintToString(labels);
        EXPECT_GE(northings, 2) << ::testing::PrintToString(labels);
    };

    // EPS: the text Ghostscript finds on the page.
    if (onPath("gs")) {
        const std::string text = (out / "framed_eps.txt").string();
        ASSERT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite", "-dEPSCrop",
                               "-sOutputFile=" + text, (folder / "framed.eps").string()},
                              (out / "gs_framed.txt").string()),
                  0)
            << readText((out / "gs_framed.txt").string());
        expectRealCoordinates(frameLabels({readText(text)}, gauges), "EPS");
    }

    // HP-GL/2: the labels the plot writes.
    std::vector<std::string> problems;
    std::vector<std::string> written;
    for (const hpgl::Command& c : hpgl::parse(readText((folder / "framed.gl2").string()), &problems))
        if (c.name == "LB") written.push_back(c.params);
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
    expectRealCoordinates(frameLabels(written, gauges), "HP-GL/2");

    // DXF: the texts of every layer file, as GDAL reads them.
    if (onPath("ogrinfo")) {
        std::vector<std::string> texts;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string n = e.path().filename().string();
            if (n.rfind("framed", 0) != 0 || e.path().extension() != ".dxf") continue;
            const std::string listing = (out / (n + ".ogr.txt")).string();
            ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", e.path().string()}, listing), 0) << readText(listing);
            std::istringstream lines(readText(listing));
            std::string line;
            while (std::getline(lines, line)) {
                const size_t at = line.find("Text (String) = ");
                if (at != std::string::npos) texts.push_back(line.substr(at + 16));
            }
        }
        expectRealCoordinates(frameLabels(texts, gauges), "DXF");
    }

    // The frame and the kilometre grid once in each file of elements: the
    // coordinates layer's DXF file (named in the layer list), the DGN's
    // level 1, the coordinates layer's line shapefile (named in the
    // listing).
    ASSERT_TRUE(onPath("ogrinfo"));
    const auto layerFile = [&](const fs::path& list, const std::string& suffix) {
        std::istringstream in(readText(list.string()));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::string name = FIXEDTEXT::trimRight(line.substr(0, std::min<size_t>(32, line.size())));
            if (line.find("coordinates") != std::string::npos && name.ends_with(suffix)) return folder / name;
        }
        return fs::path();
    };
    const fs::path dxfCoordinates = layerFile(folder / "framed.dxl", ".dxf");
    const fs::path shpCoordinates = layerFile(folder / "framed.shl", "l.shp");
    ASSERT_FALSE(dxfCoordinates.empty()) << readText((folder / "framed.dxl").string());
    ASSERT_FALSE(shpCoordinates.empty()) << readText((folder / "framed.shl").string());
    for (const auto& [format, file] : std::vector<std::pair<std::string, fs::path>>{
             {"DXF", dxfCoordinates}, {"DGN", folder / "framed.dgn"}, {"shapefile", shpCoordinates}}) {
        SCOPED_TRACE(format);
        const std::string listing = (out / (file.filename().string() + ".lines.txt")).string();
        ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", file.string()}, listing), 0) << readText(listing);
        const std::string lines = format == "DGN" ? LINEPIECES::ofLevel(readText(listing), 1) : readText(listing);
        double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        ASSERT_TRUE(LINEPIECES::planWindow(lines, 1000.0, x0, x1, y0, y1));
        EXPECT_LE(x0, xl);
        EXPECT_GE(x1, xr);
        EXPECT_LE(y0, yl);
        EXPECT_GE(y1, yr);
        const auto pieces = LINEPIECES::inWindow(LINEPIECES::axisPieces(lines, ""), x0, x1, y0, y1, 1e-3);
        for (const std::string& twice : LINEPIECES::overlaps(pieces, 1e-3)) ADD_FAILURE() << "drawn twice: " << twice;
        // The sides end to end; on each kilometre line inside at least its
        // two ticks at the window's edges, 1.75 mm (43.75 m) each, which the
        // map's drawer adds to the labelled frame of the window's hidden
        // grid, in the shapefiles as in the DXF and DGN.
        for (const bool vertical : {true, false}) {
            const double from = vertical ? x0 : y0, to = vertical ? x1 : y1;
            const double length = vertical ? y1 - y0 : x1 - x0;
            for (double at = from; at <= to; at += 1000.0) {
                const double covered = LINEPIECES::covered(pieces, vertical, at, vertical ? y0 : x0, vertical ? y1 : x1, 1e-3);
                if (at == from || at == to) {
                    EXPECT_NEAR(covered, length, 1e-3) << std::fixed << (vertical ? "x " : "y ") << at;
                } else {
                    EXPECT_GE(covered, 2.0 * 43.75 - 1e-3) << std::fixed << (vertical ? "x " : "y ") << at;
                }
            }
        }
    }
}

}  // namespace

namespace {

// The map of the lower aquifer saved at 1:25000 as shapefiles and as a
// DGN design file through the save-as box, the copy of the example with an
// EPSG row in its control table: GDAL reads every .prj as that system,
// shapelib and GDAL read the
// contour lines as PolyLine records in the model's coordinates, one part
// each, their values the map's levels (every 0.25 m from 96 m to 100 m)
// and within the heads of the engine's result table; GDAL's DGN driver
// reads the same lines, on the level of their layer in the level list.
TEST_F(ExampleSession, TheContourMapIsSavedAsShapefilesAndDgn) {
    // The copy of the example names its system in its control table: the
    // row "#epsgis" with 3398 (Gauss-Krueger zone 4 on the Rauenberg
    // datum), appended by shapelib.
    fs::path control;
    for (const auto& e : fs::recursive_directory_iterator(project_))
        if (e.path().filename() == "example.dbf") control = e.path();
    ASSERT_FALSE(control.empty());
    PARAMETERS::install();  // the control table's reader, as the program installs it
    {
        DBFHandle h = DBFOpen(control.string().c_str(), "rb+");
        ASSERT_NE(h, nullptr);
        const int row = DBFGetRecordCount(h);
        ASSERT_TRUE(DBFWriteStringAttribute(h, row, DBFGetFieldIndex(h, "KEYWORD"), "#epsgis"));
        ASSERT_TRUE(DBFWriteIntegerAttribute(h, row, DBFGetFieldIndex(h, "INTEGER"), 3398));
        DBFClose(h);
    }
    scriptTheMapOfTheLowerAquifer();
    int32_t status = -1;
    exportTheMap({"heads_lower.shp", "heads_lower.dgn"}, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone());
    const fs::path folder = project_ / "isoline";
    const LayerHeads heads = layerHeads(project_ / "result" / "db202007.01" / "examres0.dbf", 3);
    const LayerHeads refined = layerHeads(project_ / "result" / "db202007.01" / "examres1.dbf", 3);
    ASSERT_FALSE(heads.cells.empty());
    const auto [xl, xr, yl, yr] = modelExtent(heads);
    const double lowest = std::min(heads.min, refined.min), highest = std::max(heads.max, refined.max);

    // The contour lines' shapefile: the PolyLine file of the layer
    // "Contour lines", each record's Z its level.
    int32_t lines = 0, checked = 0;
    double worst = 0.0;
    std::set<int32_t> levels;  // quarters of a metre
    fs::path contourFile;
    std::vector<std::pair<std::vector<double>, std::vector<double>>> coordinateLines;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".shp" || e.path().filename().string().rfind("heads_lower", 0) != 0) continue;
        SHPHandle shp = SHPOpen(e.path().string().c_str(), "rb");
        ASSERT_NE(shp, nullptr) << e.path();
        int count = 0, type = 0;
        SHPGetInfo(shp, &count, &type, nullptr, nullptr);
        DBFHandle dbf = DBFOpen((e.path().parent_path() / e.path().stem()).string().append(".dbf").c_str(), "rb");
        ASSERT_NE(dbf, nullptr) << e.path();
        EXPECT_EQ(DBFGetRecordCount(dbf), count) << e.path();
        const int z = DBFGetFieldIndex(dbf, "Z"), layer = DBFGetFieldIndex(dbf, "LAYER");
        const bool contours =
            type == SHPT_ARC && count > 0 && layer >= 0 && std::string(DBFReadStringAttribute(dbf, 0, layer)) == "Contour lines";
        if (contours) contourFile = e.path();
        // Each shapefile's projection file, which GDAL reads as the
        // project's system.
        const fs::path prj = e.path().parent_path() / (e.path().stem().string() + ".prj");
        EXPECT_TRUE(fs::exists(prj)) << prj;
        if (contours && onPath("gdalsrsinfo")) {
            const std::string srs = (folder / "srs.txt").string();
            EXPECT_EQ(runCaptured({"gdalsrsinfo", "-e", prj.string()}, srs), 0) << readText(srs);
            EXPECT_NE(readText(srs).find("EPSG:3398"), std::string::npos) << readText(srs);
        }
        if (type == SHPT_ARC && count > 0 && layer >= 0 &&
            std::string(DBFReadStringAttribute(dbf, 0, layer)) == "coordinates") {
            for (int r = 0; r < count; ++r) {
                SHPObject* o = SHPReadObject(shp, r);
                ASSERT_NE(o, nullptr);
                coordinateLines.push_back({std::vector<double>(o->padfX, o->padfX + o->nVertices),
                                           std::vector<double>(o->padfY, o->padfY + o->nVertices)});
                SHPDestroyObject(o);
            }
        }
        for (int r = 0; r < count && contours; ++r) {
            ASSERT_GE(z, 0);
            ASSERT_FALSE(DBFIsAttributeNULL(dbf, r, z));
            const double v = DBFReadDoubleAttribute(dbf, r, z);
            SHPObject* o = SHPReadObject(shp, r);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->nParts, 1);
            for (int k = 0; k < o->nVertices; ++k) {
                EXPECT_GE(o->padfX[k], xl - 1.0);
                EXPECT_LE(o->padfX[k], xr + 1.0);
                EXPECT_GE(o->padfY[k], yl - 1.0);
                EXPECT_LE(o->padfY[k], yr + 1.0);
                // Every vertex lies on its line's level: the head there
                // interpolated from the result table.
                double h = 0.0;
                if (!headBetweenCentres(heads, o->padfX[k], o->padfY[k], h)) continue;
                worst = std::max(worst, std::abs(h - v));
                ++checked;
            }
            SHPDestroyObject(o);
            ++lines;
            EXPECT_GE(v, lowest);
            EXPECT_LE(v, highest);
            EXPECT_NEAR(v * 4.0, std::round(v * 4.0), 1e-4) << v;
            levels.insert(static_cast<int32_t>(std::lround(v * 4.0)));
        }
        DBFClose(dbf);
        SHPClose(shp);
        if (onPath("ogrinfo")) {
            const std::string out = (folder / (e.path().filename().string() + ".txt")).string();
            EXPECT_EQ(runCaptured({"ogrinfo", "-ro", "-so", "-al", e.path().string()}, out), 0) << readText(out);
        }
    }
    EXPECT_GT(lines, 0);
    EXPECT_GE(levels.size(), 5u);
    // The table holds heads to the millimetre; the lines run straight
    // between the nodes of a grid of 50 m.
    EXPECT_GT(checked, 100);
    EXPECT_LT(worst, 0.01) << checked << " points";

    // The page's lines and none of its letters: the coordinates layer holds
    // the outer frame and the frame of the drawing area, closed rectangles
    // around the model, and the logo's outline, the closed 16 points of its
    // circle of radius r from 165 degrees over 90 degrees to 15 degrees and
    // back, 2 r wide and (1 + sin 15 degrees) r high, its right end at the
    // drawing area's left edge and its top 2 r above the area's upper edge;
    // and the kilometre grid as the window shows it, hidden: on each of the
    // five lines inside each way a tick of one letter (43.75 m at 1:25000)
    // in from both ends and at each of the 25 nodes a cross of two arms
    // twice as long, 70 straight pieces on whole kilometres.
    // The logo's texts and the file line are no lines of the layer.
    std::vector<std::array<double, 4>> frames;  // xmin, xmax, ymin, ymax
    std::vector<std::array<double, 4>> logos;
    std::vector<size_t> others;
    int32_t ticks = 0, arms = 0;
    const auto kilometre = [](double v) { return std::fabs(v - 1000.0 * std::round(v / 1000.0)) < 1e-3; };
    for (size_t r = 0; r < coordinateLines.size(); ++r) {
        const auto& [x, y] = coordinateLines[r];
        const std::array<double, 4> box{
            *std::min_element(x.begin(), x.end()), *std::max_element(x.begin(), x.end()),
            *std::min_element(y.begin(), y.end()), *std::max_element(y.begin(), y.end())};
        const bool closed = x.size() >= 4 && x.front() == x.back() && y.front() == y.back();
        bool rectangle = closed && x.size() == 5;
        for (size_t k = 0; rectangle && k + 1 < x.size(); ++k)
            rectangle = x[k] == x[k + 1] || y[k] == y[k + 1];
        if (rectangle && box[0] <= xl + 1e-6 && box[1] >= xr - 1e-6 && box[2] <= yl + 1e-6 &&
            box[3] >= yr - 1e-6) {
            frames.push_back(box);
        } else if (closed && x.size() == 16 &&
                   std::abs((box[3] - box[2]) / (box[1] - box[0]) - (1.0 + 0.2588) / 2.0) < 1e-4) {
            logos.push_back(box);
        } else if (x.size() == 2 &&
                   ((x[0] == x[1] && kilometre(x[0])) || (y[0] == y[1] && kilometre(y[0])))) {
            const double length = std::max(box[1] - box[0], box[3] - box[2]);
            ticks += std::fabs(length - 43.75) < 1e-3 ? 1 : 0;
            arms += std::fabs(length - 87.5) < 1e-3 ? 1 : 0;
            if (std::fabs(length - 43.75) >= 1e-3 && std::fabs(length - 87.5) >= 1e-3) others.push_back(r);
        } else {
            others.push_back(r);
        }
    }
    ASSERT_EQ(frames.size(), 2u) << coordinateLines.size() << " lines in the coordinates layer";
    EXPECT_TRUE(others.empty())
        << others.size() << " lines of the coordinates layer are neither frame, logo nor the grid's marks";
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(arms, 50);
    ASSERT_EQ(logos.size(), 1u);
    const std::array<double, 4> inner =
        frames[0][1] - frames[0][0] < frames[1][1] - frames[1][0] ? frames[0] : frames[1];
    const double radius = (logos[0][1] - logos[0][0]) / 2.0;
    EXPECT_NEAR(logos[0][1], inner[0], 1e-3 * radius);
    EXPECT_NEAR(logos[0][3], inner[3] + 2.0 * radius, 1e-3 * radius);

    // The contour lines drawn from the shapefile by GDAL within the
    // model's extent, kept in the tests' output folder: black lines on
    // white, 600 pixels square.
    if (!contourFile.empty() && onPath("gdal_rasterize") && onPath("gdal_translate")) {
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
        fs::create_directories(out);
        const std::string tif = (out / "heads_lower_shapefile.tif").string();
        const std::string png = (out / "heads_lower_shapefile.png").string();
        fs::remove(tif);
        EXPECT_EQ(runCaptured({"gdal_rasterize", "-q", "-burn", "0", "-init", "255", "-ot", "Byte", "-ts", "600",
                               "600", "-te", std::to_string(xl), std::to_string(yl), std::to_string(xr),
                               std::to_string(yr), contourFile.string(), tif},
                              (out / "gdal_rasterize.txt").string()),
                  0)
            << readText((out / "gdal_rasterize.txt").string());
        EXPECT_EQ(runCaptured({"gdal_translate", "-q", "-of", "PNG", tif, png}, (out / "gdal_translate.txt").string()), 0)
            << readText((out / "gdal_translate.txt").string());
        EXPECT_TRUE(fs::exists(png));
    }
    for (const int32_t q : levels) {
        EXPECT_GE(q, 96 * 4);
        EXPECT_LE(q, 100 * 4);
    }

    // The design file: the contour lines at the same coordinates.
    ASSERT_TRUE(fs::exists(folder / "heads_lower.dgn")) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(fs::exists(folder / "heads_lower.ind"));
    if (onPath("ogrinfo")) {
        const std::string out = (folder / "heads_lower.dgn.txt").string();
        ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", (folder / "heads_lower.dgn").string()}, out), 0) << readText(out);
        const std::string t = readText(out);
        size_t count = 0;
        for (size_t at = t.find("LINESTRING ("); at != std::string::npos; at = t.find("LINESTRING (", at + 1)) ++count;
        EXPECT_GE(count, static_cast<size_t>(lines));
    }
}

}  // namespace

namespace {

// The steps of Gistolin's page in the program, after its start in the
// project: File, Tool..., Gistolin, in the file selector the extension shp
// and the shapefile rivers.shp, the output file example.top (the project's
// topography), ASCII, no classifying field, the properties as proposed,
// Cancel in the next file selector; then File, Tool..., Geoisol and the
// steps of Geoisol's page with the box "Topography" ticked in the contour
// options. The topography holds the river as the shapefile gives it, and
// the map the window shows is the page's picture: the black river under
// the blue contour lines.
TEST_F(ExampleSession, ThePagesStepsOfTheShapefileImportGiveThePagesPicture) {
    std::vector<std::pair<double, double>> river;
    ASSERT_TRUE(EXAMPLERIVERS::writeRivers(project_, river));
    PLATFORM::Raster shown;
    ASSERT_EQ(startedIn(project_), 0);
    window().menu(TLV::kMenuFile, 1);  // Tool...
    select(1082, TLV::toolNumber("Gistolin"));
    ok();
    select(1054, 5);  // the extension shp
    select(1053, 1);  // rivers.shp, the only shapefile of isoline/
    ok();
    type(1052, "example.top");  // the output file
    ok();
    ok();      // ASCII
    cancel();  // no classifying field
    ok();      // the properties as proposed
    cancel();  // the next file selector: the end of the tool
    window().menu(TLV::kMenuFile, 1);  // Tool...
    select(1082, TLV::toolNumber("Geoisol"));
    ok();
    select(1082, kHeads);
    ok();
    select(1053, position("h", "h_202007.01"));
    ok();
    ok();  // the limits: the whole model
    select(1106, 1);
    ok();
    check(1203, true);  // the contour options: show the topography
    ok();
    select(1106, 3);  // MGWL 3
    ok();
    type(10841, "96");
    type(1085, "100");
    type(1086, "0.25");
    ok();
    look([&] { shown = PLATFORM::snapshot(); });
    window().menu(TLV::kMenuFile, 4);  // Exit: the map and the tool
    window().menu(TLV::kMenuFile, 4);  // Exit: the program
    TLV::MAINLOOP();
    TLV::SHUTDOWN();
    EXPECT_TRUE(window().scriptDone());
    // The selector offered shp fifth, and the import said it saved the
    // topography.
    bool shpFifth = false;
    for (const auto& d : window().shownDialogs)
        if (d.items(1054).size() >= 5 && FIXEDTEXT::trimRight(d.items(1054)[4]) == "shp") shpFifth = true;
    EXPECT_TRUE(shpFifth);
    EXPECT_TRUE(boxShown("example.top")) << ::testing::PrintToString(boxTexts());
    const LineFile top = readLineFile((project_ / "isoline" / "example.top").string());
    ASSERT_EQ(top.elements.size(), 3u);  // frame, layer, the river
    ASSERT_EQ(top.elements[2].np, 4);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(top.elements[2].x[k], river[k].first, 1e-5);
        EXPECT_NEAR(top.elements[2].y[k], river[k].second, 1e-5);
    }
    const LineFile spooled = readLineFile((project_ / "tmp" / "iso.top").string());
    bool riverThere = false;
    for (const auto& e : spooled.elements)
        if (e.np == 4 && std::fabs(e.x[0] - river[0].first) < 1e-3 && std::fabs(e.y[3] - river[3].second) < 1e-3)
            riverThere = true;
    EXPECT_TRUE(riverThere) << "the imported river is not in the map's topography layer";
    ASSERT_EQ(shown.width(), 1024);
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                               .colourIn(xtest::kLineBlue, xtest::kWindowMapInside, 8000)
                                               .colourIn(xtest::kGridGrey, xtest::kWindowMapInside, 500)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "shapefile_over_contour_map.png").string()));
    DOCPICTURE::expectShown(out / "shapefile_over_contour_map.png", "example/shapefile_over_contour_map.png");
}

}  // namespace

namespace {

// The map of the lower aquifer saved as heads_lower.shp as Geoisol's page
// says, through the program's start and its tool list: File, Save..., the
// name typed, the plot limits and the output questions as proposed (the
// question about the number labels' numbers with its default, yes), then
// Cancel in the save box, the second showing, the fields and the isoline
// type. The contour lines are the PolyLine shapefile heads_lower02l.shp
// of 17 lines, and GDAL, with the page's commands, draws the page's
// picture from it.
TEST_F(ExampleSession, ThePagesShapefileOfTheMapGivesThePagesPicture) {
    ASSERT_TRUE(onPath("gdal_rasterize") && onPath("gdal_translate")) << "GDAL's gdal_rasterize and gdal_translate";
    ASSERT_EQ(startedIn(project_), 0);
    TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
        if (text.find("pof-list-number") != std::string_view::npos) return true;
        return TLV::affirmDialog(text, mode);
    };
    window().menu(TLV::kMenuFile, 1);  // Tool...
    select(1082, TLV::toolNumber("Geoisol"));
    ok();
    scriptTheMapOfTheLowerAquifer();
    window().menu(TLV::kMenuFile, 2);  // Save...
    type(1052, "heads_lower.shp");
    ok();
    ok();      // the plot limits
    ok();      // the output questions
    cancel();  // the save box
    cancel();  // no second showing
    cancel();  // the fields
    cancel();  // the isoline type
    window().menu(TLV::kMenuFile, 4);  // Exit: the program
    TLV::MAINLOOP();
    TLV::SHUTDOWN();
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    EXPECT_TRUE(window().scriptDone());
    int lines = 0;
    const fs::path contours = SHAPEFILEPICTURE::contourLines(project_ / "isoline", "heads_lower", lines);
    ASSERT_FALSE(contours.empty()) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(contours.filename(), "heads_lower02l.shp");
    EXPECT_EQ(lines, 20);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(SHAPEFILEPICTURE::drawnByGdal(contours, out / "heads_lower_shapefile_steps.png"));
    DOCPICTURE::expectShown(out / "heads_lower_shapefile_steps.png",
                            "example/contour_map_lower_aquifer_20200701_shapefile.png");
}

}  // namespace

namespace {

// The shapefile settings of a map's export changed in their dialog, every
// one of them, and saved: isoline/shp.cfg holds them as written, the
// dialog of the next export shows them, and the export made with them
// (read by shapelib) reflects them: the files named after their layers
// with point shapefiles beside them, no coordinates layer, the contour
// lines marked unlabelled (LZ F), where the next export, labels ticked
// again (unsaved), marks them labelled. The first export of the run asks
// the plot limits once, as the next does: each the file box, the limits
// and the shapefile settings.
TEST_F(ExampleSession, TheShapefileSettingsSavedReachTheFileTheNextDialogAndTheExport) {
    TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
        if (text.find("pof-list-number") != std::string_view::npos) return true;
        return TLV::affirmDialog(text, mode);
    };
    const fs::path folder = project_ / "isoline";
    scriptTheMapOfTheLowerAquifer();
    // The dialogs each export shows, up to the next file box.
    size_t from = 0;
    std::vector<std::vector<int32_t>> asked;
    const auto exported = [&] {
        std::vector<int32_t> ids;
        for (size_t k = from; k + 1 < window().shownDialogs.size(); ++k)
            ids.push_back(window().shownDialogs[k].templateId);
        asked.push_back(ids);
        from = window().shownDialogs.size() - 1;
    };
    look([&] { from = window().shownDialogs.size(); });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "first.shp");
    ok();  // the save-as box
    ok();  // the plot limits: the whole map
    type(1115, "10000");
    type(1121, "2.5");
    select(1117, 4);     // Format A3
    check(1125, true);   // the extended names
    check(1126, false);  // no labels
    check(1127, false);  // no coordinates
    check(1012, true);   // Save changes
    ok();
    struct Shown {
        std::string scale, height, format;
        bool extended = false, labels = true, coordinates = true, save = true;
    } shown;
    type(1052, "second.shp");
    look(exported);
    ok();  // the save-as box
    ok();  // the plot limits
    look([&] {
        PLATFORM::Dialog& d = *window().openNow;
        shown = {FIXEDTEXT::trimRight(d.text(1115)), FIXEDTEXT::trimRight(d.text(1121)),
                 FIXEDTEXT::trimRight(d.text(1116)), d.checked(1125), d.checked(1126), d.checked(1127),
                 d.checked(1012)};
    });
    check(1126, true);  // labels again, not saved
    ok();
    look(exported);
    cancel();  // the save-as box
    cancel();  // "Do you want to see the graphics once again?" no
    cancel();  // the field dialog: the next pass
    cancel();  // the isoline type: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();

    // The settings file in the folder isoline of the project's output
    // folder.
    std::string output;
    ASSERT_TRUE(TLV::folderOf("geoout", output, status));
    EXPECT_EQ(readText(output + "isoline/shp.cfg"),
              "scale        10000\ncharheight   2.500\nformat       A3\nlabeling     no\ncoordinates  no\n"
              "extshape     yes\n");
    EXPECT_EQ(shown.scale, "10000");
    EXPECT_EQ(shown.height, "2.500");
    EXPECT_EQ(shown.format, "Format A3");
    EXPECT_TRUE(shown.extended);
    EXPECT_FALSE(shown.labels);
    EXPECT_FALSE(shown.coordinates);
    EXPECT_FALSE(shown.save) << "Save changes starts unticked at every showing";
    // The English plan limits are the dialog 220: once in each export.
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& ids : asked) EXPECT_EQ(std::count(ids.begin(), ids.end(), 220), 1) << ::testing::PrintToString(ids);
    EXPECT_EQ(asked[0], asked[1]);

    // Each export's shapefiles by shapelib: per file its layer and the
    // texts of its records.
    struct Written {
        std::string name, layer;
        int type = 0, count = 0;
        int labelled = 0;  // records whose LZ (labelling) is T
    };
    const auto written = [&](const std::string& base) {
        std::vector<Written> files;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (e.path().extension() != ".shp" || name.rfind(base, 0) != 0) continue;
            Written w{name, "", 0, 0, 0};
            SHPHandle shp = SHPOpen(e.path().string().c_str(), "rb");
            EXPECT_NE(shp, nullptr) << name;
            if (shp == nullptr) continue;
            SHPGetInfo(shp, &w.count, &w.type, nullptr, nullptr);
            SHPClose(shp);
            DBFHandle dbf = DBFOpen((folder / (e.path().stem().string() + ".dbf")).string().c_str(), "rb");
            EXPECT_NE(dbf, nullptr) << name;
            if (dbf == nullptr) continue;
            const int layer = DBFGetFieldIndex(dbf, "LAYER"), lz = DBFGetFieldIndex(dbf, "LZ");
            if (layer >= 0 && w.count > 0) w.layer = FIXEDTEXT::trimRight(DBFReadStringAttribute(dbf, 0, layer));
            EXPECT_GE(lz, 0) << name;
            for (int r = 0; r < w.count && lz >= 0; ++r)
                if (std::string(DBFReadStringAttribute(dbf, r, lz)) == "T") ++w.labelled;
            DBFClose(dbf);
            files.push_back(w);
        }
        return files;
    };
    const std::vector<Written> first = written("first"), second = written("second");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // The contour lines' records and those of them marked labelled.
    const auto labelsOf = [](const std::vector<Written>& files) {
        std::pair<int, int> n{0, 0};
        for (const Written& w : files)
            if (w.layer == "Contour lines" && w.type == SHPT_ARC) n = {n.first + w.count, n.second + w.labelled};
        return n;
    };
    bool points = false, contours = false;
    for (const Written& w : first) {
        SCOPED_TRACE(w.name);
        EXPECT_NE(w.layer, "coordinates");
        points = points || w.type == SHPT_POINT;
        if (w.layer == "Contour lines" && w.type == SHPT_ARC) {
            contours = true;
            EXPECT_NE(w.name.find("Contour"), std::string::npos) << "named after its layer";
        }
    }
    EXPECT_TRUE(points);
    EXPECT_TRUE(contours);
    // The 20 contour lines of the map (as the page's export holds them),
    // none labelled, then all of them.
    EXPECT_EQ(labelsOf(first), std::make_pair(20, 0));
    EXPECT_EQ(labelsOf(second), std::make_pair(20, 20));
    for (const Written& w : second) EXPECT_NE(w.layer, "coordinates") << w.name;
}

}  // namespace

namespace {

// A straight piece of a plot file's lines along an axis, in centimetres:
// vertical (along y at x = at) or horizontal, from < to.
using GridPiece = std::tuple<bool, long, long, long>;

// The pieces of the polylines (in the file's own coordinates) that stand
// on a line of the kilometre grid inside the plan window, the window's
// sides left out, in the model's coordinates: the file's plan window is
// its closed rectangle of the window's size, whose lower left corner is
// the window's (x0, y0). False when the file holds no such rectangle.
bool gridPieces(const std::vector<SECTIONEXPORTS::Points>& lines, double x0, double x1, double y0, double y1,
                double step, std::multiset<GridPiece>& out) {
    const auto cm = [](double v) { return std::lround(100.0 * v); };
    double dx = 0.0, dy = 0.0;
    bool found = false;
    for (const SECTIONEXPORTS::Points& p : lines) {
        if (p.size() != 5 || cm(p.front().first) != cm(p.back().first) ||
            cm(p.front().second) != cm(p.back().second))
            continue;
        double lx = 1e300, hx = -1e300, ly = 1e300, hy = -1e300;
        for (const auto& [x, y] : p)
            lx = std::min(lx, x), hx = std::max(hx, x), ly = std::min(ly, y), hy = std::max(hy, y);
        if (cm(hx - lx) != cm(x1 - x0) || cm(hy - ly) != cm(y1 - y0)) continue;
        dx = x0 - lx, dy = y0 - ly;
        found = true;
    }
    if (!found) return false;
    const auto onGrid = [&](double v, double from, double to) {
        const double k = std::round((v - from) / step);
        return v > from + 0.01 && v < to - 0.01 && std::fabs(from + k * step - v) < 0.01;
    };
    const auto inside = [&](double x, double y) {
        return x >= x0 - 0.01 && x <= x1 + 0.01 && y >= y0 - 0.01 && y <= y1 + 0.01;
    };
    for (const SECTIONEXPORTS::Points& p : lines)
        for (size_t k = 1; k < p.size(); ++k) {
            const double ax = p[k - 1].first + dx, ay = p[k - 1].second + dy;
            const double bx = p[k].first + dx, by = p[k].second + dy;
            if (!inside(ax, ay) || !inside(bx, by)) continue;
            if (cm(ax) == cm(bx) && cm(ay) != cm(by) && onGrid(ax, x0, x1))
                out.insert({true, cm(ax), std::min(cm(ay), cm(by)), std::max(cm(ay), cm(by))});
            if (cm(ay) == cm(by) && cm(ax) != cm(bx) && onGrid(ay, y0, y1))
                out.insert({false, cm(ay), std::min(cm(ax), cm(bx)), std::max(cm(ax), cm(bx))});
        }
    return true;
}

// The lines of GDAL's listing of a drawing (of the features of one level
// of a design file, or all).
std::vector<SECTIONEXPORTS::Points> listedLines(const std::string& listing) {
    std::vector<SECTIONEXPORTS::Points> lines;
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);) {
        SECTIONEXPORTS::Points p = LINEPIECES::lineStringPoints(line);
        if (const size_t at = line.find("POLYGON (("); p.empty() && at != std::string::npos) {
            std::istringstream pts(line.substr(at + 10));
            for (std::string point; std::getline(pts, point, ',');) {
                double x = 0, y = 0;
                if (std::sscanf(point.c_str(), "%lf %lf", &x, &y) == 2) p.push_back({x, y});
            }
        }
        if (!p.empty()) lines.push_back(p);
    }
    return lines;
}

// The paths an EPS strokes, as Ghostscript runs it: every stroke replaced
// by one that prints its path (in the page's own user space), clears it
// and flushes the lines (before the box device's own line at the page's
// end).
std::vector<SECTIONEXPORTS::Points> strokedPaths(const fs::path& eps, const fs::path& scratch) {
    const std::string hook =
        "/stroke { { (m ) print exch =only ( ) print =only (\\n) print } { (l ) print exch =only ( ) print "
        "=only "
        "(\\n) print } { pop pop pop pop pop pop } { } pathforall newpath flush } def";
    // (on the box device at 7200 dpi, fine enough that its rounding of the
    // path stays far below a centimetre)
    EXPECT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox", "-r7200", "-c",
                           hook, "-f", eps.string()},
                          scratch.string()),
              0)
        << readText(scratch.string());
    std::vector<SECTIONEXPORTS::Points> paths;
    std::istringstream in(readText(scratch.string()));
    for (std::string line; std::getline(in, line);) {
        char kind = 0;
        double x = 0, y = 0;
        if (std::sscanf(line.c_str(), "%c %lf %lf", &kind, &x, &y) != 3) continue;
        if (kind == 'm' || paths.empty()) paths.emplace_back();
        paths.back().push_back({x, y});
    }
    return paths;
}

// The coordinate grid of the map, as its window shows it (the grid hidden,
// the map's start, or shown by its entry in the Layer menu).
class MapGrid : public ExampleSession, public ::testing::WithParamInterface<bool> {};

// The lower aquifer's map saved as a line file and a graphic file and
// exported by the window's File, Save... and by Tlvtogis from both, as
// DXF, shapefiles and DGN (with the coordinates), EPS and HP-GL/2, all at
// 1:25000, read back by GDAL (DXF, shapefiles, DGN), Ghostscript (EPS,
// the paths it strokes) and the HP-GL/2 commands: all fifteen hold the
// same grid, the one the window shows. By hand: the plan window is the
// model's extent rounded out to the kilometre, 4590000-4596000 x
// 5710000-5716000 m, with a line every 1000 m at 1:25000, five inside it
// each way. Shown, the grid is those ten lines whole; hidden, it is what
// the window draws: on each inside line a tick of one letter (1.75 mm,
// 43.75 m at 1:25000) inward from both ends, and at each of the 25 nodes
// a cross of arms of 43.75 m each side, 70 pieces. The element files hold
// each once. Before, a map whose window hid its grid had ticks and
// crosses in the window's DXF and DGN, no grid at all in its shapefiles,
// and from Tlvtogis the ten whole lines. Every file's line names that file
// as the project holds it after the login name (the tests' "modeller"),
// with the plot date (1 January 2021) and the scale, and the window's the
// map's graphic file.
TEST_P(MapGrid, TheMapsCoordinateGridIsTheSameByEveryRoute) {
    const bool shown = GetParam();
    scriptTheMapOfTheLowerAquifer();
    int32_t state = 0;
    if (shown) window().menu(TLV::kMenuLayer, 1);  // the coordinate grid
    std::string screenLine;
    look([&] {
        state = TLV::LAYERS.gridState.load();
        screenLine = COMPOSE::fileLineText(false, 0, 1.0f);
    });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "grid.lin");
    ok();
    ok();  // the whole map
    type(1052, "grid.tlv");
    ok();
    TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
        if (text.find("pof-list-number") != std::string_view::npos) return true;
        return TLV::affirmDialog(text, mode);
    };
    const std::vector<std::string> kinds = {".dxf", ".shp", ".dgn", ".eps", ".gl2"};
    // The save-as box's answers: the whole map at 1:25000, the coordinates
    // ticked, an EPS upright and without a page request; the settings come
    // again after a change but for the DGN's and the shapefiles', and the
    // DGN's levels are asked once.
    const auto exportAs = [&](const std::string& stem, const std::string& kind, bool first) {
        type(1052, stem + kind);
        ok();
        ok();                                 // the whole map
        if (kind == ".dxf") select(1117, 1);  // A0
        type(1115, "25000");
        if (kind == ".eps") {
            check(1125, false);
            check(1126, false);
        }
        if (kind == ".dxf" || kind == ".dgn" || kind == ".shp") check(1127, true);
        ok();
        if (kind == ".dgn" && first) {
            ok();      // the levels stay (no)
            cancel();  // dgncolor.tab is not edited (no)
        }
        if (kind != ".dgn" && kind != ".shp") ok();
    };
    for (const std::string& kind : kinds) exportAs("window", kind, true);
    int32_t status = -1;
    endAfterTheExports(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts())
                         << ::testing::PrintToString(tracebackNames());
    EXPECT_EQ(state, shown ? 1 : 2);
    // The window's file line names the map's file, the graphic the save
    // box proposes, without a scale on the screen.
    EXPECT_EQ(FIXEDTEXT::trimRight(screenLine), "Datei: modeller/isoline/h2020070103.tlv (01.01.2021)");
    const fs::path folder = project_ / "isoline";
    for (const std::string graphic : {"grid.lin", "grid.tlv"}) {
        for (const std::string& kind : kinds) {
            if (&kind != &kinds.front()) {  // the file choice after an export: the same graphic again
                type(1052, (folder / graphic).string());
                ok();
            }
            exportAs(graphic == "grid.lin" ? "fromlin" : "fromtlv", kind, false);
        }
        cancel();  // the next graphic: the end
        std::string file = (folder / graphic).string();
        std::vector<double> w1(1500000), w2(1500000);
        GIS::TLVTOGIS(file, w1, w2, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    }
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());

    const double x0 = 4590000.0, x1 = 4596000.0, y0 = 5710000.0, y1 = 5716000.0;
    const auto cm = [](double v) { return std::lround(100.0 * v); };
    // The grid by hand, with ticks and arms of h.
    const auto gridOf = [&](double h) {
        std::multiset<GridPiece> grid;
        for (int32_t k = 1; k <= 5; ++k) {
            const double gx = x0 + 1000.0 * k, gy = y0 + 1000.0 * k;
            if (shown) {
                grid.insert({true, cm(gx), cm(y0), cm(y1)});
                grid.insert({false, cm(gy), cm(x0), cm(x1)});
                continue;
            }
            grid.insert({true, cm(gx), cm(y0), cm(y0 + h)});
            grid.insert({true, cm(gx), cm(y1 - h), cm(y1)});
            grid.insert({false, cm(gy), cm(x0), cm(x0 + h)});
            grid.insert({false, cm(gy), cm(x1 - h), cm(x1)});
            for (int32_t j = 1; j <= 5; ++j) {
                const double ny = y0 + 1000.0 * j;
                grid.insert({false, cm(ny), cm(gx - h), cm(gx + h)});
                grid.insert({true, cm(gx), cm(ny - h), cm(ny + h)});
            }
        }
        return grid;
    };
    // The letter of the plot: 1.75 mm, 43.75 m at 1:25000, on every
    // device; the EPS's font cell stands 1.4 times as high (61.25 m), its
    // letters no taller than that letter.
    const double letter = 0.00175 * 25000.0;
    EXPECT_EQ(gridOf(letter).size(), shown ? 10u : 70u);
    // The file of a layered export's list that holds the coordinates layer.
    const auto layerFile = [&](const fs::path& list, const std::string& suffix) {
        std::istringstream in(readText(list.string()));
        for (std::string line; std::getline(in, line);) {
            const std::string name = FIXEDTEXT::trimRight(line.substr(0, std::min<size_t>(32, line.size())));
            if (line.find("coordinates") != std::string::npos && name.ends_with(suffix)) return folder / name;
        }
        return fs::path();
    };
    ASSERT_TRUE(onPath("ogrinfo") && onPath("gs"));
    for (const std::string stem : {"window", "fromlin", "fromtlv"})
        for (const std::string& kind : kinds) {
            SCOPED_TRACE(stem + kind);
            std::vector<SECTIONEXPORTS::Points> lines;
            const fs::path scratch = folder / (stem + kind + ".read.txt");
            if (kind == ".dxf" || kind == ".shp") {
                const fs::path file = kind == ".dxf" ? layerFile(folder / (stem + ".dxl"), ".dxf")
                                                     : layerFile(folder / (stem + ".shl"), "l.shp");
                ASSERT_FALSE(file.empty());
                lines = listedLines(OGRINFO::read(file, scratch));
            } else if (kind == ".dgn") {
                lines = listedLines(LINEPIECES::ofLevel(OGRINFO::read(folder / (stem + kind), scratch), 1));
            } else if (kind == ".eps") {
                lines = strokedPaths(folder / (stem + kind), scratch);
            } else {
                std::vector<std::string> problems;
                lines = hpgl::drawnLines(hpgl::parse(readText((folder / (stem + kind)).string()), &problems));
                EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
            }
            // The file line names the file written, as the project holds
            // it, after the login name, with the date and the scale.
            std::string texts;
            if (kind == ".shp") {
                texts = OGRINFO::read(layerFile(folder / (stem + ".shl"), "p.shp"), scratch);
            } else if (kind == ".dxf" || kind == ".dgn") {
                texts = readText(scratch.string());
            } else if (kind == ".gl2") {
                texts = readText((folder / (stem + kind)).string());
            } else {
                const fs::path page = folder / (stem + ".eps.txt");
                EXPECT_EQ(runCaptured({"gs", "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=txtwrite",
                                       "-dEPSCrop", "-sOutputFile=" + page.string(),
                                       (folder / (stem + kind)).string()},
                                      scratch.string()),
                          0);
                texts = readText(page.string());
            }
            const size_t at = texts.find("Datei: ");
            ASSERT_NE(at, std::string::npos) << "no file line";
            EXPECT_EQ(FIXEDTEXT::trimRight(texts.substr(at, texts.find_first_of("\r\n\x03", at) - at)),
                      "Datei: modeller/isoline/" + stem + kind + " (01.01.2021) 1: 25000");
            std::multiset<GridPiece> pieces;
            ASSERT_TRUE(gridPieces(lines, x0, x1, y0, y1, 1000.0, pieces)) << "no plan window";
            // The plot devices draw the grid over the map a second time,
            // as on the screen; a file of elements holds each piece once.
            const std::multiset<GridPiece> grid = gridOf(letter);
            if (kind == ".eps" || kind == ".gl2") {
                const std::set<GridPiece> once(pieces.begin(), pieces.end());
                pieces = std::multiset<GridPiece>(once.begin(), once.end());
            }
            std::vector<GridPiece> extra, missing;
            std::set_difference(pieces.begin(), pieces.end(), grid.begin(), grid.end(),
                                std::back_inserter(extra));
            std::set_difference(grid.begin(), grid.end(), pieces.begin(), pieces.end(),
                                std::back_inserter(missing));
            EXPECT_TRUE(extra.empty()) << ::testing::PrintToString(extra);
            EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
        }
}

INSTANTIATE_TEST_SUITE_P(HiddenAndShown, MapGrid, ::testing::Values(false, true));

}  // namespace

namespace {

// The lower aquifer's map with its grid shown, saved from the window as
// DXF (read by GDAL), EPS (the paths Ghostscript strokes) and HP-GL/2 (its
// commands parsed) at 1:10000, 1:25000 and 1:50000: every file holds the
// grid the window shows, whatever the plot's scale. By hand: the window of
// 6000 m shows its map at 3.5 x 6000 = 21000, the next scale 1:25000, with
// a line every 1000 m; the plan window 4590000-4596000 x 5710000-5716000 m
// thus holds the five lines inside it each way whole, 10 in all, and none
// at the half kilometres (before, a plot at 1:10000 drew a line every
// 500 m, 22 in its DXF). Searched every 500 m, so that such a line shows.
class PlotScaleGrid : public ExampleSession, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlotScaleGrid, EveryPlotFileHoldsTheWindowsGrid) {
    const std::string scale = GetParam();
    scriptTheMapOfTheLowerAquifer();
    window().menu(TLV::kMenuLayer, 1);  // the coordinate grid shown
    int32_t state = 0;
    look([&] { state = TLV::LAYERS.gridState.load(); });
    TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
        if (text.find("pof-list-number") != std::string_view::npos) return true;
        return TLV::affirmDialog(text, mode);
    };
    window().menu(TLV::kMenuFile, 2);
    const std::vector<std::string> kinds = {".dxf", ".eps", ".gl2"};
    for (const std::string& kind : kinds) {
        type(1052, "plot" + kind);
        ok();
        ok();               // the whole map
        select(1117, 1);    // A0, where 1:10000 fits
        type(1115, scale);  // the scale
        if (kind == ".eps") {
            check(1125, false);
            check(1126, false);
        }
        if (kind == ".dxf") check(1127, true);
        ok();
        ok();
    }
    int32_t status = -1;
    endAfterTheExports(status);
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    EXPECT_EQ(state, 1);

    const double x0 = 4590000.0, x1 = 4596000.0, y0 = 5710000.0, y1 = 5716000.0;
    const auto cm = [](double v) { return std::lround(100.0 * v); };
    std::multiset<GridPiece> grid;
    for (int32_t k = 1; k <= 5; ++k) {
        grid.insert({true, cm(x0 + 1000.0 * k), cm(y0), cm(y1)});
        grid.insert({false, cm(y0 + 1000.0 * k), cm(x0), cm(x1)});
    }
    ASSERT_EQ(grid.size(), 10u);
    const fs::path folder = project_ / "isoline";
    // The DXF's layer files are numbered from 01 without a gap, as its list
    // names them, and the box names the first and the last of them (before,
    // a layer that drew nothing left its number out: 01, 03 to 07).
    std::vector<std::string> listed;
    {
        std::istringstream in(readText((folder / "plot.dxl").string()));
        for (std::string line; std::getline(in, line);) {
            const std::string name = FIXEDTEXT::trimRight(line.substr(0, std::min<size_t>(32, line.size())));
            if (name.ends_with(".dxf")) listed.push_back(name);
        }
    }
    ASSERT_GE(listed.size(), 2u) << readText((folder / "plot.dxl").string());
    for (size_t k = 0; k < listed.size(); ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "plot%02d.dxf", static_cast<int>(k + 1));
        EXPECT_EQ(listed[k], name);
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    }
    char past[32];
    std::snprintf(past, sizeof past, "plot%02d.dxf", static_cast<int>(listed.size() + 1));
    EXPECT_FALSE(fs::exists(folder / past)) << past;
    // The shown grid's lines carry no layer name, but the DXF writes them
    // in its coordinates layer: no box says that objects went to a layer
    // tlvself, which no file holds (as it did before).
    EXPECT_FALSE(boxShown("Objects without layer found")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("plot.dxl and its " + std::to_string(listed.size()) + " layer files plot01.dxf to " +
                         listed.back() + " saved"))
        << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(onPath("ogrinfo") && onPath("gs"));
    for (const std::string& kind : kinds) {
        SCOPED_TRACE(kind + " at 1:" + scale);
        const fs::path scratch = folder / ("plot" + kind + ".read.txt");
        std::vector<SECTIONEXPORTS::Points> lines;
        if (kind == ".dxf") {
            std::istringstream in(readText((folder / "plot.dxl").string()));
            fs::path file;
            for (std::string line; std::getline(in, line);) {
                const std::string name = FIXEDTEXT::trimRight(line.substr(0, std::min<size_t>(32, line.size())));
                if (line.find("coordinates") != std::string::npos && name.ends_with(".dxf")) file = folder / name;
            }
            ASSERT_FALSE(file.empty()) << readText((folder / "plot.dxl").string());
            lines = listedLines(OGRINFO::read(file, scratch));
        } else if (kind == ".eps") {
            lines = strokedPaths(folder / "plot.eps", scratch);
        } else {
            std::vector<std::string> problems;
            lines = hpgl::drawnLines(hpgl::parse(readText((folder / "plot.gl2").string()), &problems));
            EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
        }
        std::multiset<GridPiece> pieces;
        ASSERT_TRUE(gridPieces(lines, x0, x1, y0, y1, 500.0, pieces)) << "no plan window";
        // The plot devices draw the grid over the map a second time.
        if (kind != ".dxf") {
            const std::set<GridPiece> once(pieces.begin(), pieces.end());
            pieces = std::multiset<GridPiece>(once.begin(), once.end());
        }
        std::vector<GridPiece> extra, missing;
        std::set_difference(pieces.begin(), pieces.end(), grid.begin(), grid.end(), std::back_inserter(extra));
        std::set_difference(grid.begin(), grid.end(), pieces.begin(), pieces.end(), std::back_inserter(missing));
        EXPECT_TRUE(extra.empty()) << ::testing::PrintToString(extra);
        EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, PlotScaleGrid, ::testing::Values("10000", "25000", "50000"));

}  // namespace
