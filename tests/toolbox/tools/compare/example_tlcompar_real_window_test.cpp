// Tlcompar on the example's run in the real window: the test starts its own
// X server (Xvfb), runs talveron in the example's run laid into an
// installation beside the run without pumping (project "idle"), and goes
// through the session with keys and clicks sent by xdotool: File, Tool...,
// Tlcompar, the comparison project idle, the piezometric heads of 1 July
// 2020 compared (the box of the figures), then the isolines of the example
// minus idle in the lower aquifer. The difference map the program then
// shows, taken from outside through the X server, must equal pixel for
// pixel the raster that the headless window draws for the same session;
// the screenshot is kept. File, Exit leaves the map and the tool, then the
// program (exit code 0).
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "toolbox/tools/compare/compare_install.h"
#include "toolbox/tools/contour/contour_install.h"
#include "tests/support/picture_check.h"
#include "tests/support/example_run.h"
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

class TlcomparWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        CONTOUR::install();
        PLOTDEV::install();
        PLOTEXPORT::install();
        COMPARE::install();
        std::string error;
        const fs::path idle =
            EXAMPLERUN::idleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(idle.empty()) << error;
        fs::copy(idle, root_ / "idle", fs::copy_options::recursive);
    }
    // Tlcompar's place among the entries the tool list shows.
    static int32_t toolPlace() {
        int32_t place = 0;
        for (const TLV::ToolEntry& e : TLV::LAUNCH.tools) {
            if (e.hidden) continue;
            ++place;
            if (FIXEDTEXT::trimRight(e.shortName) == "Tlcompar") return place;
        }
        return 0;
    }
    void scriptTheMap() {
        tool_ = toolPlace();
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, tool_);
        ok();
        select(1004, kIdle);  // the comparison project
        ok();
        select(1082, kHeads);  // the entry marked: chosen at once
        ok();                  // the file selector: h_202007.01
        select(1082, kIsolines);
        ok();
        ok();  // the file selector: h_202007.01
        ok();  // the limits of run 1
        ok();  // those of run 2
        select(1082, kDifference);
        ok();
        ok();  // the options
        select(1106, kLowerAquifer);
        ok();
        ok();  // the levels proposed
    }
    int32_t tool_ = 0;
};

TEST_F(TlcomparWindow, TheDifferenceMapInTheRealWindowIsTheHeadlessOne) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    PLATFORM::Raster title, expected;
    headlessSession([&] { scriptTheMap(); }, title, expected);
    ASSERT_GT(tool_, 0);
    ASSERT_EQ(expected.width(), 1024);
    // The difference map: its blue lines and grey crosses inside the frame.
    ASSERT_TRUE(xtest::pictureHolds(expected, xtest::screenPage(xtest::kWindowMapFrame, 20000)
                                                  .colourIn(xtest::kLineBlue, xtest::kWindowMapInside, 8000)
                                                  .colourIn(xtest::kGridGrey, xtest::kWindowMapInside, 500)));
    ASSERT_NE(expected, title) << "the map, not the title picture";
    ASSERT_TRUE(fs::exists(project_ / "result" / "h_202007.cmp"));

    fs::remove(project_ / "result" / "h_202007.cmp");
    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answerFarDown(x, "Selection", tool_, program)) << "the tool list";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the comparison project's box";
    ASSERT_TRUE(answerList(x, "TALVERON project selection", kIdle, kProjectListTop, program)) << "the project";
    ASSERT_TRUE(answer(x, "Selection", kHeads, program)) << "the menu";
    ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the heads file";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the figures";
    EXPECT_TRUE(fs::exists(project_ / "result" / "h_202007.cmp"));
    ASSERT_TRUE(answer(x, "Selection", kIsolines, program)) << "the menu again";
    ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the heads file of the maps";
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the limits of run 1";
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the limits of run 2";
    ASSERT_TRUE(answer(x, "Selection", kDifference, program)) << "the map menu";
    ASSERT_TRUE(answer(x, "Options for contour line output", 0, program)) << "the options";
    ASSERT_TRUE(answer(x, "Selection", kLowerAquifer, program)) << "the aquifer layer";
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the levels";

    // The map, and the screenshot of the real window kept.
    showsAndKeeps(x, w, expected, fs::path(VELDRA_TEST_OUTPUT) / "compare", "tlcompar_difference");

    // Exit leaves the map and the tool, then the program.
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

}  // namespace
