// The Geosaver session on the example's heads of 1 July 2020 in the real
// window: the test starts its own X server (Xvfb), runs talveron in the
// example's run laid into an installation, and goes through the session
// with keys and clicks sent by xdotool: File, Tool..., Geosaver,
// piezometric heads, the file h_202007.01, the whole model, the heads, the
// lower aquifer (MGWL 3), a yellow background.
// The map the program then shows in its window, taken from outside through
// the X server, must equal pixel for pixel the raster that the headless
// window draws for the same session; File, Exit leaves the map, the tool
// and the program (exit code 0).
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <set>
#include <thread>

#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tests/support/picture_check.h"
#include "tests/support/example_run.h"
#include "tests/support/launcher_fixture.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/platform/plt_fltk.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/launcher/talveron.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Process;
using xtest::XServer;

class GeosaverWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        SAVEDMAPS::install();
        PARAMETERS::install();  // the parameters of the cell under the pointer, as the program has them
    }

    // The session in the headless window: the title and the map shown.
    void headlessSession(PLATFORM::Raster& title, PLATFORM::Raster& map) {
        RealSessionFixture::headlessSession([&] { scriptTheMap(); }, title, map);
    }

    // File, Tool..., Geosaver, piezometric heads, the file h_202007.01, the
    // whole model, the heads, MGWL 3 and a yellow background.
    void scriptTheMap() {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, 6);                   // Geosaver
        ok();
        ok();  // Piezometric heads, the first kind
        ok();  // the file selector: h_202007.01
        ok();  // the cut-out: the whole model
        ok();  // the field: the heads
        select(1106, 3);  // MGWL 3
        ok();
        select(1082, 5);  // the background: yellow
        ok();
        cancel();  // no topography layer file
    }
};

TEST_F(GeosaverWindow, TheSessionInTheRealWindowShowsTheSameMap) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    // The headless session: the map, then the pointer moved over the cell
    // of column 25, row 30 of the lower aquifer, named in the information
    // line under the map.
    PLATFORM::Raster title, expected, pointed;
    int32_t px = 0, py = 0;
    std::string readout;
    RealSessionFixture::headlessSession(
        [&] {
            scriptTheMap();
            window().action([&] {
                expected = PLATFORM::snapshot();
                const GRID::GridDescription& g = GRID::gridDescription();
                const TLV::WorldWindow& p = TLV::DRAW.page;
                const double cx = (g.gx[25] + g.gx[26]) / 200.0, cy = (g.gy[30] + g.gy[31]) / 200.0;
                px = static_cast<int32_t>(
                    std::lround((cx - TLV::DRAW.offsetX - p.xmin) * TLV::SCREENWIN.width / (p.xmax - p.xmin)));
                py = static_cast<int32_t>(std::lround(TLV::SCREENWIN.height - (cy - TLV::DRAW.offsetY - p.ymin) *
                                                                                  TLV::SCREENWIN.height /
                                                                                  (p.ymax - p.ymin)));
            });
            window().mouseAt(PLATFORM::kMouseMove, 0, [&](int32_t& a, int32_t& b) {
                a = px;
                b = py;
            });
            window().action([&] { readout = TLV::MOUSE.lastShown; });
        },
        title, pointed);
    ASSERT_EQ(expected.width(), 1024);
    // The yellow cells of the lower aquifer in the map's frame, their black
    // labels, the magnifier's red border.
    EXPECT_TRUE(xtest::pictureHolds(expected, xtest::Picture()
                                                  .size(1024, 768)
                                                  .background(xtest::kPageWhite, 200000)
                                                  .colourIn(PLATFORM::rgb(0x8E, 0xFF, 0x00), {200, 40, 825, 670}, 100000)
                                                  .colour(xtest::kInkBlack, 30000)
                                                  .colourIn(xtest::kMarkRed, {450, 280, 575, 400}, 500)
                                                  .drawnIn({165, 5, 860, 705}, 200000)));
    ASSERT_NE(expected, title) << "the map, not the title picture";
    EXPECT_EQ(readout.substr(0, 13), " 0  25  30  3") << readout;
    ASSERT_NE(pointed, expected) << "the information line names the cell";

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answer(x, "Selection", 6, program)) << "the tool list";
    ASSERT_TRUE(answer(x, "Selection", 0, program)) << "the kind";
    ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the file selector";
    ASSERT_TRUE(answer(x, "Input", 0, program)) << "the cut-out";
    ASSERT_TRUE(answer(x, "Selection", 0, program)) << "the fields";
    ASSERT_TRUE(answer(x, "Selection", 3, program)) << "the aquifer layer";
    ASSERT_TRUE(answer(x, "Selection", 5, program)) << "the background";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the topography layer file: none";

    // The pointer off the map's cells (the last click of the dialogs may
    // have left it over one): the information line is blank, as in the
    // headless window before its pointer moves.
    xdotool(x, {"mousemove", "--window", std::to_string(w), "3", std::to_string(3 + PLATFORM::kMenuBarHeight)});
    int64_t differing = 0;
    EXPECT_TRUE(shows(x, w, expected, differing)) << differing << " pixels differ from the headless window";
    // The screenshot of the real window, kept beside the headless picture.
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "savedmaps";
    fs::create_directories(out);
    EXPECT_TRUE(x.captureWhole(w).writePng((out / "geosaver_real_window.png").string()));
    // The real pointer over the same cell: the same information line.
    xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(px),
                std::to_string(py + PLATFORM::kMenuBarHeight)});
    EXPECT_TRUE(shows(x, w, pointed, differing)) << differing << " pixels differ from the headless window's read-out";
    EXPECT_TRUE(x.captureWhole(w).writePng((out / "geosaver_real_window_pointer.png").string()));

    // Exit leaves the map and the tool, then the program.
    const int exitCode = exitThroughFileMenu(x, w, program);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
}

}  // namespace
