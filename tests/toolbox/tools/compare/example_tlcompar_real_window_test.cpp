// Tlcompar on the example's run as its page shows it, in the real window
// and through the program's own start in the headless window: the example's
// run laid into an installation beside the run without pumping (project
// "idle"), then the page's steps: File, Tool..., Tlcompar, the comparison
// project idle, "Piezometric heads" of 1 July 2020 (the table and the box
// of the figures), then "Isolines" of the same file, the limits dialog
// (once) as proposed, "h_20200701 minus hc20200701", the contour options as
// they are, the lower aquifer (MGWL 3), the levels from -1 to 0 m every
// 0.05 m. The difference map the headless session draws is the page's
// picture; the one the real window shows, taken from outside through the X
// server, is the same pixel for pixel (the screenshot is kept). File, Exit
// leaves the map and the tool, then the program (exit code 0). A second
// session keeps a cut-out in save/clipsave.dat first: the real window asks
// the limits once, proposing it under the whole model. A third lays the
// installation as a user does, through the pages' own commands, and finds
// the page's picture in the real window there too.
//
// The real window's tests are skipped only when no X server can be started
// at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "toolbox/tools/compare/compare_install.h"
#include "toolbox/tools/contour/contour_install.h"
#include "tests/support/doc_picture.h"
#include "tests/support/page_installation.h"
#include "tests/support/picture_check.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/launcher/tlvdata.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

// The menu's entries: the heads and the isolines; the maps' difference
// (example minus idle); the lower aquifer.
constexpr int32_t kHeads = 1, kIsolines = 6, kDifference = 2, kLowerAquifer = 3;
// The comparison project: the second of the installation's projects.
constexpr int32_t kIdle = 2;
// The list of the project dialog begins lower than a selection list.
constexpr int32_t kProjectListTop = 44;
// The page's levels: the first, the last and the step.
constexpr const char* kLowest = "-1";
constexpr const char* kHighest = "0";
constexpr const char* kStep = "0.05";
// The page's picture.
constexpr const char* kPagePicture = "example/tlcompar_difference_example_idle_20200701.png";

class TlcomparWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        CONTOUR::install();
        PLOTDEV::install();
        PLOTEXPORT::install();
        COMPARE::install();
        layTheIdleRun();
    }
    // The page's steps in the headless window, up to the difference map.
    void scriptTheMap() {
        tool_ = scriptTlcompar(kIdle, kHeads);  // the entry marked: chosen at once
        ok();                                   // the file selector: h_202007.01
        select(1082, kIsolines);
        ok();
        ok();  // the file selector: h_202007.01
        ok();  // the limits, once for both runs
        select(1082, kDifference);
        ok();
        ok();  // the options
        select(1106, kLowerAquifer);
        ok();
        type(10841, kLowest);
        type(1085, kHighest);
        type(1086, kStep);
        ok();
    }
    // The headless session of the page's steps: the map, checked to show
    // the difference map (not the title picture) and the table written.
    void headlessMap(PLATFORM::Raster& map) {
        PLATFORM::Raster title;
        headlessSession([&] { scriptTheMap(); }, title, map);
        ASSERT_GT(tool_, 0);
        ASSERT_EQ(map.width(), 1024);
        // The difference map: its blue lines and grey crosses inside the frame.
        ASSERT_TRUE(xtest::pictureHolds(map, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                                 .colourIn(xtest::kLineBlue, xtest::kWindowMapInside, 8000)
                                                 .colourIn(xtest::kGridGrey, xtest::kWindowMapInside, 500)));
        ASSERT_NE(map, title) << "the map, not the title picture";
        ASSERT_TRUE(fs::exists(project_ / "result" / "h_20200701.cmp"));
        fs::remove(project_ / "result" / "h_20200701.cmp");
    }
    // The program started in the real window and the page's steps answered
    // there, from the tool list to the map: the program's window, 0 after a
    // failure.
    Window mapInTheRealWindow(XServer& x, Process& program) {
        std::string why;
        const Window w = startTheExampleProgram(x, program, why);
        EXPECT_NE(w, 0u) << why;
        if (w == 0) return 0;
        answerUpToTheMap(x, w, program);
        return HasFatalFailure() ? 0 : w;
    }
    // The page's steps in the real window, from the tool list to the map.
    void answerUpToTheMap(XServer& x, Window w, Process& program) {
        ASSERT_TRUE(answerFarDown(x, "Selection", tool_, program)) << "the tool list";
        ASSERT_TRUE(answerBox(x, w, "Return")) << "the comparison project's box";
        ASSERT_TRUE(answerList(x, "TALVERON project selection", kIdle, kProjectListTop, program)) << "the project";
        ASSERT_TRUE(answer(x, "Selection", kHeads, program)) << "the menu";
        ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the heads file";
        ASSERT_TRUE(answerBox(x, w, "Return")) << "the figures";
        EXPECT_TRUE(fs::exists(project_ / "result" / "h_20200701.cmp"));
        ASSERT_TRUE(answer(x, "Selection", kIsolines, program)) << "the menu again";
        ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the heads file of the maps";
        ASSERT_TRUE(answer(x, "Input", 0, program)) << "the limits";
        ASSERT_TRUE(answer(x, "Selection", kDifference, program)) << "the map menu: the limits asked once";
        ASSERT_TRUE(answer(x, "Options for contour line output", 0, program)) << "the options";
        ASSERT_TRUE(answer(x, "Selection", kLowerAquifer, program)) << "the aquifer layer";
        ASSERT_TRUE(answerLevels(x, program, kLowest, kHighest, kStep)) << "the levels";
    }
    // The real window shows the headless window's map (the screenshot
    // kept), and its graphics area below the menu bar is the page's
    // picture (kept as tlcompar_difference_<name>_canvas_real_window.png).
    void showsThePagesPicture(XServer& x, Window w, const PLATFORM::Raster& expected, const std::string& name) {
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "compare";
        RealSessionFixture::showsThePagesPicture(x, w, expected, out, "tlcompar_difference_" + name, kPagePicture);
    }
    int32_t tool_ = 0;
};

// The page's picture is what the program draws from the page's steps.
TEST_F(TlcomparWindow, ThePagesStepsDrawThePagesPicture) {
    PLATFORM::Raster map;
    headlessMap(map);
    if (HasFatalFailure()) return;
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "compare";
    fs::create_directories(out);
    ASSERT_TRUE(map.writePng((out / "difference_example_idle_20200701.png").string()));
    DOCPICTURE::expectShown(out / "difference_example_idle_20200701.png", kPagePicture);
}

TEST_F(TlcomparWindow, TheRealWindowShowsThePagesPicture) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    PLATFORM::Raster expected;
    headlessMap(expected);
    if (HasFatalFailure()) return;
    const std::string output = programOutput();
    Process program;
    const Window w = mapInTheRealWindow(x, program);
    ASSERT_NE(w, 0u);

    showsThePagesPicture(x, w, expected, "real_window");

    // Exit leaves the map and the tool, then the program.
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

// After a map kept its cut-out in save/clipsave.dat, the real window asks
// the limits of the isolines once for both runs (the map menu follows the
// one dialog) and draws the map of the cut-out, as the headless window
// does from the same steps; the cut-out stays kept. The file, written in
// whole numbers as the contour maps once wrote it, is read as metres and
// kept in the layout the map tools share (three decimals).
TEST_F(TlcomparWindow, AfterAKeptCutOutTheRealWindowAsksTheLimitsOnce) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const fs::path cutout = project_ / "save" / "clipsave.dat";
    const std::string kept = "*   xmin    xmax\n 4591000 4595000\n*   ymin    ymax\n 5711000 5715000\n";
    writeContent(cutout, kept);
    const std::string same = "*   xmin    xmax\n4591000.000 4595000.000\n*   ymin    ymax\n5711000.000 5715000.000\n";

    PLATFORM::Raster expected;
    headlessMap(expected);
    if (HasFatalFailure()) return;
    EXPECT_EQ(fileContent(cutout), same);
    const std::string output = programOutput();
    Process program;
    const Window w = mapInTheRealWindow(x, program);
    ASSERT_NE(w, 0u);
    showsAndKeeps(x, w, expected, fs::path(VELDRA_TEST_OUTPUT) / "compare", "tlcompar_difference_cut_out");
    EXPECT_EQ(fileContent(cutout), same);
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}


// As a user meets it: the installation laid by the pages' own commands in a
// home folder of its own (the tool box's set-up block, then this page's
// block that lays the variant idle beside the example and runs it), and
// the page's steps in the real window of the program started in
// ~/talveron/example: the window shows the page's picture. (Of the
// example's saved heads only those of 1 July 2020 are left, so that the
// file selector proposes them.)
TEST_F(TlcomparWindow, InTheInstallationThePagesLayTheRealWindowShowsThePagesPicture) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    PLATFORM::Raster expected;
    headlessMap(expected);
    if (HasFatalFailure()) return;

    const fs::path sources = fs::path(EXAMPLE_PROJECT).parent_path();
    std::string error;
    const DOCCOMMANDS::Setup setup = PAGEINSTALL::setup(sources, VELDRA_PROGRAM, TALVERON_PROGRAM, EXAMPLE_PROJECT, error);
    ASSERT_FALSE(setup.exampleRun.empty()) << error;
    DOCCOMMANDS::Session session(setup, root_.parent_path() / "sandbox");
    ASSERT_TRUE(PAGEINSTALL::install(sources, session, error)) << error;
    const std::string block = PAGEINSTALL::pageBlock(sources, "docs/tools/Tlcompar.md", "cp -r");
    ASSERT_FALSE(block.empty()) << "the page's block that lays the variant";
    // The page's block, from the repository's folder as the page starts.
    ASSERT_TRUE(session.run("cd " + session.repository().string() + "\n" + block, 0, error)) << error;
    project_ = session.home() / "talveron" / "example";
    ASSERT_TRUE(fs::exists(session.home() / "talveron" / "idle" / "save" / "h_202007.01"));
    // The variant is the project alone: none of the repository's sources or
    // pictures of the example came with it.
    for (const auto& e : fs::recursive_directory_iterator(session.home() / "talveron" / "idle")) {
        const fs::path& f = e.path();
        EXPECT_FALSE(f.extension() == ".cpp" || f.extension() == ".h" || f.extension() == ".png" ||
                     f.filename() == "CMakeLists.txt")
            << f;
    }
    for (const auto& e : fs::directory_iterator(project_ / "save")) {
        const std::string n = e.path().filename().string();
        if (n[0] == 'h' && n != "h_202007.01") fs::remove(e.path());
    }

    const std::string output = programOutput();
    Process program;
    const Window w = mapInTheRealWindow(x, program);
    ASSERT_NE(w, 0u);
    showsThePagesPicture(x, w, expected, "installed");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

}  // namespace
