// The contour map session on the example's heads of 1 July 2020 in the real
// window: the test starts its own X server (Xvfb), runs talveron in the
// example's run laid into an installation (the project with its own
// contour-output settings, as a user copies it), and goes through the
// steps of the tool's page with keys and clicks sent by xdotool: File,
// Tool..., Geoisol, piezometric heads, the file h_202007.01, the whole
// model, the heads, the options as they are, the lower aquifer (MGWL 3),
// the levels from 96 to 100 m every 0.25 m.
// The map the program then shows in its window, taken from outside through
// the X server, must equal pixel for pixel the raster that the headless
// window draws for the same session and the page's picture, under the
// title of the map's file;
// File, Exit leaves the map, the tool and the program (exit code 0). A second session saves the map through
// File, Save... as EPS, HP-GL/2, DXF, shapefiles and DGN: the same files
// as the headless window's session writes.
//
// The tests are skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <thread>

#include "toolbox/compose/compose_install.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/isoshuk.h"
#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/example_rivers.h"
#include "tests/support/example_run.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/launcher_fixture.h"
#include "toolbox/dialog/optdlg_install.h"
#include "tests/support/plot_readers.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/platform/plt_fltk.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/real_session_fixture.h"
#include "tests/support/shapefile_picture.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/program/talveron_install.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Process;
using xtest::XServer;

class ExampleWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        // Every part the program installs at its start.
        TLV::installAll();
    }

    // The session in the headless window: the title and the map shown.
    void headlessSession(PLATFORM::Raster& title, PLATFORM::Raster& map) {
        RealSessionFixture::headlessSession([&] { scriptTheMap(); }, title, map);
    }

    // The headless window's script up to the map shown: File, Tool...,
    // Geoisol, piezometric heads, the file selector's h_202007.01, the
    // limits, the heads, the options as they are, the lower aquifer, the
    // proposed levels.
    void scriptTheMap() {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, 3);                   // Geoisol
        ok();
        select(1082, 1);  // Piezometric heads
        ok();
        ok();  // the file selector: h_202007.01
        ok();  // the limits
        select(1106, 1);
        ok();
        ok();  // the options
        select(1106, 3);
        ok();
        type(10841, "96");  // the levels of the page: 96 to 100 m every 0.25 m
        type(1085, "100");
        type(1086, "0.25");
        ok();
    }
    // The same in the real window of the program, from the tool list on.
    void answerUpToTheMap(XServer& x, Process& program) {
        ASSERT_TRUE(answer(x, "Selection", 3, program)) << "the tool list";
        ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the isoline type";
        ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the file selector";
        ASSERT_TRUE(answer(x, "Input", 0, program)) << "the limits";
        ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the fields";
        ASSERT_TRUE(answer(x, "Options for contour line output", 0, program)) << "the options";
        ASSERT_TRUE(answer(x, "Selection", 3, program)) << "the aquifer layer";
        ASSERT_TRUE(answerLevels(x, program, "96", "100", "0.25")) << "the levels";
    }
    // Starts the program in the real window, answers up to the map and
    // checks that the window shows the headless window's picture; the
    // program's window, 0 after a failure.
    Window mapInTheRealWindow(XServer& x, Process& program, const PLATFORM::Raster& expected) {
        std::string why;
        const Window w = startTheExampleProgram(x, program, why);
        EXPECT_NE(w, 0u) << why;
        if (w == 0) return 0;
        answerUpToTheMap(x, program);
        if (HasFatalFailure()) return 0;
        int64_t differing = 0;
        EXPECT_TRUE(shows(x, w, expected, differing)) << differing << " pixels differ from the headless window";
        return w;
    }

    // Gistolin's steps in the headless window, from the tool list on: the
    // extension shp and the shapefile rivers.shp, the output file
    // example.top, ASCII, no classifying field, the properties as
    // proposed, Cancel in the next file selector; then Geoisol's steps with
    // the box "Topography" ticked in the contour options.
    void scriptTheImportAndTheMap() {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, TLV::toolNumber("Gistolin"));
        ok();
        select(1054, 5);  // shp
        select(1053, 1);  // rivers.shp
        ok();
        type(1052, "example.top");
        ok();
        ok();      // ASCII
        cancel();  // no classifying field
        ok();      // the properties
        cancel();  // the next file selector
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, TLV::toolNumber("Geoisol"));
        ok();
        select(1082, 1);  // Piezometric heads
        ok();
        ok();  // the file selector: h_202007.01
        ok();  // the limits
        select(1106, 1);
        ok();
        check(1203, true);  // the options: the box "Topography"
        ok();
        select(1106, 3);
        ok();
        type(10841, "96");
        type(1085, "100");
        type(1086, "0.25");
        ok();
    }
    // The field of a dialog at the place given clicked, emptied and typed
    // into, then Return until the dialog has gone.
    bool typeAndReturn(XServer& x, Window d, const std::string& column, const std::string& row,
                       const std::string& text) {
        const std::string id = std::to_string(d), log = (root_ / "xdotool.txt").string();
        x.waitDrawn(d);
        x.focus(d, log);
        return xdotool(x, {"mousemove", "--window", id, column, row, "click", "1"}) &&
               xdotool(x, {"key", "--delay", "100", "ctrl+a", "BackSpace"}) &&
               xdotool(x, {"type", "--delay", "20", text}) && x.pressAndWaitGone(d, {"Return"}, log);
    }
    // Once the tool has ended (no dialog or box open), File, Tool... up to
    // the tool list (toolList); false when either does not come.
    bool openTheToolList(XServer& x, Window w, Process& program) {
        if (!xtest::waitUntil([&] { return x.dialog(w) == 0 || !program.running(); }) || !program.running())
            return false;
        return toolList(x, w, program);
    }
    // Gistolin's steps in the real window, the tool list open: the tool
    // chosen, in the file selector the extension shp (below the four lines
    // the extension list shows: its fourth line clicked, then Down) and the
    // first file of that extension, the output name typed, ASCII, Escape in
    // the classifying field's list, Return in the properties and in the
    // "saved" box, Escape in the next file selector.
    void answerTheImport(XServer& x, Window main, Process& program) {
        const std::string log = (root_ / "xdotool.txt").string();
        ASSERT_TRUE(answerFarDown(x, "Selection", shownPlace("Gistolin"), program)) << "the tool list";
        const Window selector = chooseInList(x, "TALVERON file selector box", 4, 310, program);
        ASSERT_NE(selector, 0u) << "the extension list";
        PLATFORM::Raster settled = x.captureWhole(selector), previous;
        xtest::waitUntil([&] {
            previous = settled;
            settled = x.captureWhole(selector);
            return settled == previous;
        });
        ASSERT_TRUE(xdotool(x, {"windowfocus", "--sync", std::to_string(selector)}));
        ASSERT_TRUE(xdotool(x, {"key", "Down"}));
        ASSERT_TRUE(xtest::waitUntil([&] { return x.captureWhole(selector) != settled; })) << "shp";
        settled = x.captureWhole(selector);
        xtest::waitUntil([&] {
            previous = settled;
            settled = x.captureWhole(selector);
            return settled == previous;
        });
        ASSERT_TRUE(xdotool(x, {"mousemove", "--window", std::to_string(selector), std::to_string(kListX),
                                std::to_string(62 + 3 + 8), "click", "1"}));
        ASSERT_TRUE(xtest::waitUntil([&] { return x.captureWhole(selector) != settled; })) << "rivers.shp";
        ASSERT_TRUE(x.pressAndWaitGone(selector, {"Return"}, log)) << "the shapefile";
        const Window output = next(x, "TALVERON file selector box", program);
        ASSERT_NE(output, 0u) << "the output file";
        ASSERT_TRUE(typeAndReturn(x, output, "100", "40", "example.top")) << "the output file";
        ASSERT_TRUE(answer(x, "Selection", 0, program)) << "ASCII";
        const Window fields = next(x, "Selection", program);
        ASSERT_NE(fields, 0u) << "the classifying field";
        ASSERT_TRUE(x.pressAndWaitGone(fields, {"Escape"}, log)) << "no classifying field";
        ASSERT_TRUE(answer(x, "Graphics Properties", 0, program)) << "the properties";
        ASSERT_TRUE(answerBox(x, main, "Return")) << "the box of the saved file";
        const Window again = next(x, "TALVERON file selector box", program);
        ASSERT_NE(again, 0u) << "the next file selector";
        ASSERT_TRUE(x.pressAndWaitGone(again, {"Escape"}, log)) << "the end of the tool";
    }
    // Geoisol's steps in the real window up to the map with the topography,
    // the tool list open.
    void answerTheMapWithTopography(XServer& x, Process& program) {
        ASSERT_TRUE(answerFarDown(x, "Selection", shownPlace("Geoisol"), program)) << "the tool list";
        ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the isoline type";
        ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the file selector";
        ASSERT_TRUE(answer(x, "Input", 0, program)) << "the limits";
        ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the fields";
        // The options: the box "Topography" ticked, seen ticked, then Return.
        const Window options = next(x, "Options for contour line output", program);
        ASSERT_NE(options, 0u) << "the options";
        const std::string id = std::to_string(options), log = (root_ / "xdotool.txt").string();
        x.waitDrawn(options);
        x.focus(options, log);
        const PLATFORM::Raster before = x.captureWhole(options);
        ASSERT_TRUE(xdotool(x, {"mousemove", "--window", id, "679", "387", "click", "1"}));
        ASSERT_TRUE(xtest::waitUntil([&] { return x.captureWhole(options) != before; })) << "the topography";
        ASSERT_TRUE(x.pressAndWaitGone(options, {"Return"}, log)) << "the options";
        ASSERT_TRUE(answer(x, "Selection", 3, program)) << "the aquifer layer";
        ASSERT_TRUE(answerLevels(x, program, "96", "100", "0.25")) << "the levels";
    }
};

TEST_F(ExampleWindow, TheSessionInTheRealWindowShowsTheSameMap) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    PLATFORM::Raster title, expected;
    headlessSession(title, expected);
    ASSERT_EQ(expected.width(), 1024);
    // The contour map in the window: its blue lines and grey crosses inside
    // the black frame.
    ASSERT_TRUE(xtest::pictureHolds(expected, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                                  .colourIn(xtest::kLineBlue, xtest::kWindowMapInside, 8000)
                                                  .colourIn(xtest::kGridGrey, xtest::kWindowMapInside, 500)));
    ASSERT_NE(expected, title) << "the map, not the title picture";

    const std::string output = programOutput();
    Process program;
    const Window w = mapInTheRealWindow(x, program, expected);
    ASSERT_NE(w, 0u);
    // The window's title names the map's file, as the page's file line
    // does, not the work layer (tmp/iso.bln) the map is drawn from.
    EXPECT_EQ(x.find("./isoline/h2020070103.tlv"), w) << x.windows();
    // What the real window draws from the page's steps is the page's
    // picture: its graphics area below the menu bar, taken from outside
    // through the X server.
    const PLATFORM::Raster drawn = x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
    ASSERT_TRUE(drawn == expected) << "the real window no longer shows the map";
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(drawn.writePng((out / "heads_lower_aquifer_20200701_real_window.png").string()));
    DOCPICTURE::expectShown(out / "heads_lower_aquifer_20200701_real_window.png",
                            "example/contour_map_lower_aquifer_20200701.png");

    // Exit leaves the map and the tool, then the program.
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

// The example's map with everything on it, in the real window: flow
// arrows (red, the colour given in the contour options, as the page sets
// it for its picture of the flow), the path lines of
// the run's particles with their travel-time labels, and the gauge labels,
// which the label placement puts beside their wells without overlap (the
// headless window's redraw writes them into its label block). The real
// window shows the same pixels as the headless one: its graphics area is
// the page's picture of the flow arrows, the whole window with its menu
// bar the page's picture of the labels.
TEST_F(ExampleWindow, TheMapWithArrowsPathsAndLabelsInTheRealWindow) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    {
        const fs::path cfg = project_ / "isoline" / "isoline.cfg";
        std::string text = readText(cfg.string());
        const size_t at = text.find("Color flow arrows");
        ASSERT_NE(at, std::string::npos);
        const size_t line = text.rfind('\n', at) + 1;
        text.replace(line, 8, "2       ");
        std::ofstream(cfg, std::ios::binary) << text;
    }
    PLATFORM::Raster title, expected;
    int32_t labelSlots = 0;
    RealSessionFixture::headlessSession(
        [&] {
            scriptTheMap();
            window().action([&] { labelSlots = DISPLAY::MAPREDRAW.labelSlots; });
        },
        title, expected);
    EXPECT_GT(labelSlots, 0) << "the gauges got their labels";
    // The map with its blue lines, the red flow arrows all over it and the
    // black frame, path lines and label boxes.
    ASSERT_TRUE(xtest::pictureHolds(expected, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                                  .colourIn(xtest::kLineBlue, xtest::kWindowMapInside, 8000)
                                                  .colourIn(xtest::kGridGrey, xtest::kWindowMapInside, 500)
                                                  .colourIn(xtest::kMarkRed, xtest::kWindowMapInside, 1500)));

    const std::string output = programOutput();
    Process program;
    const Window w = mapInTheRealWindow(x, program, expected);
    ASSERT_NE(w, 0u);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    // The graphics area below the menu bar is the page's picture of the
    // flow arrows, which the page's steps with the arrows' colour give.
    const PLATFORM::Raster drawn = x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
    ASSERT_TRUE(drawn == expected) << "the real window no longer shows the map with its arrows";
    ASSERT_TRUE(drawn.writePng((out / "heads_lower_aquifer_arrows_real_window.png").string()));
    DOCPICTURE::expectShown(out / "heads_lower_aquifer_arrows_real_window.png",
                            "example/contour_map_lower_aquifer_20200701_arrows.png");
    const PLATFORM::Raster screen = x.captureWhole(w);
    EXPECT_TRUE(screen.writePng((out / "contour_map_arrows_paths_labels.png").string()));
    DOCPICTURE::expectShown(out / "contour_map_arrows_paths_labels.png", "example/contour_map_lower_aquifer_20200701_labels.png");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

// Gistolin's page in the real window: a river network imported from a
// shapefile as the project's topography (File, Tool..., Gistolin, the
// shapefile chosen by its extension, example.top typed as the output
// file), then the contour map of Geoisol's page with the box "Topography"
// ticked: the program's window shows the headless window's picture of the
// same steps pixel for pixel, which is the page's picture, and the
// topography holds the river as the shapefile gives it.
TEST_F(ExampleWindow, AShapefileImportedUnderTheMapInTheRealWindow) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    std::vector<std::pair<double, double>> river;
    ASSERT_TRUE(EXAMPLERIVERS::writeRivers(project_, river));
    PLATFORM::Raster title, expected;
    RealSessionFixture::headlessSession([&] { scriptTheImportAndTheMap(); }, title, expected);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(expected.width(), 1024);
    ASSERT_TRUE(xtest::pictureHolds(expected, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                                  .colourIn(xtest::kLineBlue, xtest::kWindowMapInside, 8000)
                                                  .colourIn(xtest::kGridGrey, xtest::kWindowMapInside, 500)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(expected.writePng((out / "shapefile_over_contour_map_headless_window.png").string()));
    DOCPICTURE::expectShown(out / "shapefile_over_contour_map_headless_window.png",
                            "example/shapefile_over_contour_map.png");
    // The real window writes its own topography.
    const fs::path top = project_ / "isoline" / "example.top";
    fs::remove(top);

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    answerTheImport(x, w, program);
    ASSERT_FALSE(HasFatalFailure()) << "the program wrote: " << fileContent(output);
    const LineFile lines = readLineFile(top.string());
    ASSERT_EQ(lines.elements.size(), 3u);  // frame, layer, the river
    ASSERT_EQ(lines.elements[2].np, 4);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(lines.elements[2].x[k], river[k].first, 1e-5);
        EXPECT_NEAR(lines.elements[2].y[k], river[k].second, 1e-5);
    }
    ASSERT_TRUE(openTheToolList(x, w, program)) << x.windows() << "; the program wrote: " << fileContent(output);
    answerTheMapWithTopography(x, program);
    ASSERT_FALSE(HasFatalFailure()) << "the program wrote: " << fileContent(output);
    showsAndKeeps(x, w, expected, out, "shapefile_over_contour_map");
    const PLATFORM::Raster drawn = x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
    EXPECT_TRUE(drawn == expected) << "the real window does not show the page's picture";
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

// Tlvclip's page in the real window: the program started in the project,
// Geoisol's map saved as heads.tlv through File, Save... (then no other
// file, no second showing, Escape in the fields and the isoline type),
// Tlvtogis on
// isoline/heads.tlv to heads.lin (the whole map), Tlvclip with the cut-out
// middle.clp on heads.lin, its message answered and no further file; then
// talveron isoline/headsi.lin, the topography it offers passed over. The
// viewer's window shows the headless window's picture of the same steps
// pixel for pixel, which is the page's picture.
TEST_F(ExampleWindow, TheClippedMapInTheRealWindow) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const fs::path iso = project_ / "isoline";
    std::ofstream(iso / "middle.clp", std::ios::binary)
        << "    5   1 0.00000E+00   2   0   1\r\n"
           "  4595200  5712900\r\n  4593200  5714900\r\n  4591200  5712900\r\n"
           "  4593200  5710900\r\n  4595200  5712900\r\n";
    std::set<std::string> before;
    for (const auto& e : fs::directory_iterator(iso)) before.insert(e.path().filename().string());

    // The headless window: the tools, then the viewer.
    ASSERT_EQ(startedIn(project_), 0);
    {
        scriptTheMap();
        window().menu(TLV::kMenuFile, 2);  // Save...
        type(1052, "heads.tlv");
        ok();
        cancel();  // the save box again: no other file
        cancel();  // no second showing
        cancel();  // the fields
        cancel();  // the isoline type: the end of the tool
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, TLV::toolNumber("Tlvtogis"));
        ok();
        type(1052, "isoline/heads.tlv");
        ok();
        type(1052, "heads.lin");
        ok();
        ok();      // the whole map
        cancel();  // the save box again
        cancel();  // the next graphic
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, TLV::toolNumber("Tlvclip"));
        ok();
        type(1052, "middle.clp");
        ok();
        type(1052, "heads.lin");
        ok();
        cancel();  // no further file in the same cut-out
        window().menu(TLV::kMenuFile, 4);  // Exit: the program
    }
    EXPECT_EQ(TLV::MAINLOOP(), 0);
    TLV::SHUTDOWN();
    EXPECT_TRUE(window().scriptDone()) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(fs::exists(iso / "headsi.lin")) << ::testing::PrintToString(boxTexts());
    int32_t status = -1;
    const char* viewer[] = {"talveron", "isoline/headsi.lin"};
    TLV::STARTUP(2, viewer, status);
    ASSERT_EQ(status, 0);
    PLATFORM::Raster expected;
    std::string shownTitle;
    cancel();  // no topography
    look([&] {
        expected = PLATFORM::snapshot();
        shownTitle = PLATFORM::title();
    });
    window().menu(TLV::kMenuFile, 4);  // Exit: the graphic
    cancel();                          // the file selector
    EXPECT_EQ(TLV::MAINLOOP(), 0);
    TLV::SHUTDOWN();
    EXPECT_TRUE(window().scriptDone());
    TestFolder::enter(root_);
    ASSERT_EQ(expected.width(), 1024);
    ASSERT_TRUE(xtest::pictureHolds(expected, xtest::screenPage(xtest::kWindowMapFrame, 8000)
                                                  .colourIn(xtest::kLineBlue, {340, 150, 710, 540}, 4000)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(expected.writePng((out / "contour_map_clipped_headless_window.png").string()));
    DOCPICTURE::expectShown(out / "contour_map_clipped_headless_window.png",
                            "example/contour_map_clipped_to_an_area.png");
    // The real window writes its own files.
    for (const auto& e : fs::directory_iterator(iso))
        if (!before.count(e.path().filename().string())) fs::remove(e.path());

    const std::string output = programOutput(), log = (root_ / "xdotool.txt").string();
    {
        Process program;
        std::string why;
        const Window w = startTheExampleProgram(x, program, why);
        ASSERT_NE(w, 0u) << why;
        answerUpToTheMap(x, program);
        ASSERT_FALSE(HasFatalFailure());
        const xtest::Picture map = xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                       .colourIn(xtest::kLineBlue, xtest::kWindowMapInside, 8000);
        const PLATFORM::Raster settled = x.waitSettled(w, 0, PLATFORM::kMenuBarHeight, 1024, 768,
                                                       [&map](const PLATFORM::Raster& r) {
                                                           return static_cast<bool>(xtest::pictureHolds(r, map));
                                                       });
        ASSERT_NE(settled.width(), 0);
        ASSERT_TRUE(fileMenu(x, w, program, xtest::kSaveItem)) << "File, Save...";
        const Window save = next(x, "TALVERON file selector box", program);
        ASSERT_NE(save, 0u) << "the save box; the program wrote: " << fileContent(output);
        ASSERT_TRUE(typeAndReturn(x, save, "100", "40", "heads.tlv"));
        for (const char* question :
             {"the box of the saved file", "the save box again", "no second showing", "the fields", "the isoline type"})
            ASSERT_TRUE(answerBox(x, w, "Escape")) << question << "; the program wrote: " << fileContent(output);
        ASSERT_TRUE(fs::exists(iso / "heads.tlv"));
        // Tlvtogis.
        ASSERT_TRUE(openTheToolList(x, w, program)) << x.windows() << "; the program wrote: " << fileContent(output);
        ASSERT_TRUE(answerFarDown(x, "Selection", shownPlace("Tlvtogis"), program)) << "the tool list";
        const Window graphic = next(x, "TALVERON file selector box", program);
        ASSERT_NE(graphic, 0u) << "the graphic";
        ASSERT_TRUE(typeAndReturn(x, graphic, "100", "40", "isoline/heads.tlv"));
        const Window saveAs = next(x, "TALVERON file selector box", program);
        ASSERT_NE(saveAs, 0u) << "the save-as box; the program wrote: " << fileContent(output);
        ASSERT_TRUE(typeAndReturn(x, saveAs, "100", "40", "heads.lin"));
        ASSERT_TRUE(answerBox(x, w, "Return")) << "the whole map";
        for (const char* question : {"the box of the saved file", "the next graphic"})
            ASSERT_TRUE(answerBox(x, w, "Escape")) << question;
        ASSERT_TRUE(xtest::waitUntil([&] { return fs::exists(iso / "heads.lin"); }));
        // Tlvclip.
        ASSERT_TRUE(openTheToolList(x, w, program)) << x.windows() << "; the program wrote: " << fileContent(output);
        ASSERT_TRUE(answerFarDown(x, "Selection", shownPlace("Tlvclip"), program)) << "the tool list";
        const Window cutout = next(x, "TALVERON file selector box", program);
        ASSERT_NE(cutout, 0u) << "the cut-out";
        ASSERT_TRUE(typeAndReturn(x, cutout, "100", "40", "middle.clp"));
        const Window clipped = next(x, "TALVERON file selector box", program);
        ASSERT_NE(clipped, 0u) << "the file to clip";
        ASSERT_TRUE(typeAndReturn(x, clipped, "100", "40", "heads.lin"));
        ASSERT_TRUE(answer(x, "Tlvclip", 0, program)) << "the message; the program wrote: " << fileContent(output);
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "no further file";
        EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    }
    ASSERT_TRUE(fs::exists(iso / "headsi.lin"));

    // talveron isoline/headsi.lin in the project folder.
    Process program({TALVERON_PROGRAM, "isoline/headsi.lin"}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                    project_.string(), output);
    ASSERT_TRUE(program.started());
    const Window top = x.waitForWindow("TALVERON file selector box", program);
    ASSERT_NE(top, 0u) << "no topography choice (" << x.windows() << "); the program wrote: " << fileContent(output);
    ASSERT_TRUE(x.pressAndWaitGone(top, {"Escape"}, log)) << "the topography";
    const Window w = x.waitForWindow(shownTitle, program);
    ASSERT_NE(w, 0u) << shownTitle << " (" << x.windows() << "); the program wrote: " << fileContent(output);
    showsAndKeeps(x, w, expected, out, "contour_map_clipped");
    const PLATFORM::Raster drawn = x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
    EXPECT_TRUE(drawn == expected) << "the real window does not show the page's picture";
    // File, Exit leaves the graphic; Escape cancels the file selector that
    // follows, and the program ends.
    ASSERT_TRUE(fileMenu(x, w, program, xtest::kExitItem)) << "File, Exit: the graphic";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the file selector";
    EXPECT_EQ(program.wait(xtest::kWaitLimit), 0) << "the program wrote: " << fileContent(output);
}

// The files of a folder that are not among those named before (name and
// bytes), the EPS's creation date left out: it holds the time of day.
std::map<std::string, std::string> newFiles(const fs::path& folder, const std::set<std::string>& before) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        if (before.count(n)) continue;
        std::stringstream in(readText(e.path().string()));
        std::string line, kept;
        while (std::getline(in, line))
            if (line.rfind("%%CreationDate", 0) != 0) kept += line + "\n";
        files[n] = kept;
    }
    return files;
}

// The contour map saved as EPS, HP-GL/2, DXF, shapefiles and DGN through
// File, Save... in the real window, the questions answered as proposed: the same files as
// the same session in the headless window writes. The screen with the
// save box is kept in the tests' output folder.
TEST_F(ExampleWindow, TheMapIsExportedThroughTheMenusAsInTheHeadlessWindow) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::vector<std::string> names = {"heads_lower.eps", "heads_lower.gl2", "heads_lower.dxf", "heads_lower.shp",
                                            "heads_lower.dgn"};
    const fs::path folder = project_ / "isoline";
    std::set<std::string> before;
    for (const auto& e : fs::directory_iterator(folder)) before.insert(e.path().filename().string());

    // The headless session: the map, then the exports. The question about
    // the numbers of the number labels, which each export of the crowded
    // well field asks (the real window's Return takes its default), is
    // answered with its default, yes.
    ASSERT_EQ(startedIn(project_), 0);
    TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
        if (text.find("pof-list-number") != std::string_view::npos) return true;
        return TLV::affirmDialog(text, mode);
    };
    scriptTheMap();
    window().menu(TLV::kMenuFile, 2);  // Save...
    for (const std::string& name : names) {
        type(1052, name);
        ok();
        ok();  // the plot limits
        ok();  // the output questions
        if (name.ends_with(".dgn")) {
            ok();  // the levels stay ("no" is the default)
            ok();  // dgncolor.tab: edit it, yes
            ok();  // and changed, yes
        }
    }
    cancel();  // the save box
    cancel();  // no second showing
    cancel();  // the fields
    cancel();  // the isoline type
    window().menu(TLV::kMenuFile, 4);
    TLV::MAINLOOP();
    TLV::SHUTDOWN();
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    EXPECT_TRUE(window().scriptDone());
    TestFolder::enter(root_);
    // The plot files and the settings files they were made with, created
    // with their defaults; the folder then back as it was.
    const std::map<std::string, std::string> expected = newFiles(folder, before);
    for (const char* name : {"heads_lower.eps", "heads_lower.gl2", "heads_lower.dxl", "heads_lower01.dxf", "gl2.cfg",
                             "dxf.cfg", "heads_lower.shl", "heads_lower.dgn", "heads_lower.ind", "dgncolor.tab"})
        EXPECT_TRUE(expected.count(name)) << name << " " << ::testing::PrintToString(boxTexts());
    // The page's picture of the contour lines, drawn by GDAL from the
    // shapefile that the page's steps write: the lines as a PolyLine
    // shapefile of their own, one record per line.
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "contour";
    fs::create_directories(out);
    ASSERT_TRUE(onPath("gdal_rasterize") && onPath("gdal_translate")) << "GDAL's gdal_rasterize and gdal_translate";
    int lines = 0;
    const fs::path contours = SHAPEFILEPICTURE::contourLines(folder, "heads_lower", lines);
    ASSERT_FALSE(contours.empty()) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(contours.filename(), "heads_lower02l.shp");
    EXPECT_EQ(lines, 20);
    ASSERT_TRUE(SHAPEFILEPICTURE::drawnByGdal(contours, out / "heads_lower_shapefile_headless_window.png"));
    DOCPICTURE::expectShown(out / "heads_lower_shapefile_headless_window.png",
                            "example/contour_map_lower_aquifer_20200701_shapefile.png");
    for (const auto& entry : expected) fs::remove(folder / entry.first);

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    answerUpToTheMap(x, program);
    ASSERT_FALSE(HasFatalFailure());
    // The map drawn whole: a picture that holds still a moment on a busy
    // machine may be a drawing half done, so the wait takes only the map.
    const xtest::Picture map = xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                   .colourIn(xtest::kLineBlue, xtest::kWindowMapInside, 8000)
                                   .colourIn(xtest::kGridGrey, xtest::kWindowMapInside, 500);
    const PLATFORM::Raster settled = x.waitSettled(w, 0, PLATFORM::kMenuBarHeight, 1024, 768,
                                                   [&map](const PLATFORM::Raster& r) {
                                                       return static_cast<bool>(xtest::pictureHolds(r, map));
                                                   });
    ASSERT_NE(settled.width(), 0);
    ASSERT_TRUE(xtest::pictureHolds(settled, map));

    const std::string log = (root_ / "xdotool.txt").string();
    ASSERT_TRUE(fileMenu(x, w, program, xtest::kSaveItem)) << "File, Save...";
    for (size_t k = 0; k < names.size(); ++k) {
        const Window box = next(x, "TALVERON file selector box", program);
        ASSERT_NE(box, 0u) << "no save box for " << names[k]
                           << "; the program wrote: " << fileContent(output);
        x.waitDrawn(box);
        if (k == 0) {
            const PLATFORM::Raster screen = x.capture(DefaultRootWindow(x.display()), 0, 0, 1280, 1024);
            EXPECT_TRUE(screen.writePng((out / "export_save_box.png").string()));
        }
        ASSERT_TRUE(xdotool(x, {"windowfocus", "--sync", std::to_string(box)}));
        ASSERT_TRUE(xdotool(x, {"mousemove", "--window", std::to_string(box), "100", "40", "click", "1"}));
        ASSERT_TRUE(xdotool(x, {"key", "--delay", "300", "ctrl+a", "BackSpace"}));
        ASSERT_TRUE(xdotool(x, {"type", "--delay", "20", names[k]}));
        ASSERT_TRUE(x.pressAndWaitGone(box, {"Return"}, log)) << names[k];
        // The questions and boxes of the export, each as proposed, until
        // the save box is back.
        for (int question = 0;; ++question) {
            Window d = 0;
            std::string t;
            xtest::waitUntil([&] { return (d = x.dialog(w, &t)) != 0 || !program.running(); });
            ASSERT_NE(d, 0u) << names[k] << ": no question " << question
                             << "; the program wrote: " << fileContent(output);
            if (t == "TALVERON file selector box") break;
            ASSERT_LT(question, 10) << names[k];
            ASSERT_TRUE(x.pressAndWaitGone(d, {"Return"}, log)) << names[k] << ": " << t;
        }
    }
    for (const char* question : {"the save box", "no second showing", "the fields", "the isoline type"})
        ASSERT_TRUE(answerBox(x, w, "Escape")) << question;
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);

    const std::map<std::string, std::string> written = newFiles(folder, before);
    EXPECT_EQ(written.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
        ASSERT_TRUE(written.count(name)) << name << " was not written in the real window";
        EXPECT_TRUE(written.at(name) == bytes) << name << " differs from the headless window's";
    }
    // The real window's shapefile drawn by GDAL: the page's picture.
    const fs::path real = SHAPEFILEPICTURE::contourLines(folder, "heads_lower", lines);
    ASSERT_FALSE(real.empty());
    EXPECT_EQ(real.filename(), "heads_lower02l.shp");
    EXPECT_EQ(lines, 20);
    ASSERT_TRUE(SHAPEFILEPICTURE::drawnByGdal(real, out / "heads_lower_shapefile_real_window.png"));
    DOCPICTURE::expectShown(out / "heads_lower_shapefile_real_window.png",
                            "example/contour_map_lower_aquifer_20200701_shapefile.png");
}

}  // namespace
