// The Geosaver session of the tool's page in the real window: the test
// starts its own X server (Xvfb), runs talveron in the example's run laid
// into an installation, and goes through the page's eight steps with keys
// and clicks sent by xdotool: File, Tool..., Geosaver, piezometric heads,
// the file h_202007.01, the cut-out x 4592300 to 4593700 and y 5712300 to
// 5713700 typed into the dialog, the heads, the lower aquifer (MGWL 3), a
// grey background, no topography layer.
// The map the program then shows in its window, taken from outside through
// the X server, must equal pixel for pixel the raster that the headless
// window draws through the program's own start for the same steps, and
// that raster is the page's picture; File, Exit leaves the map, the tool
// and the program (exit code 0).
// A second session runs two tools in one program run, Dedadur's balance
// over all and then the same Geosaver map: the map is again the page's
// picture, without anything of the graph before it (its title, "Balance
// over all", stood under the map).
//
// The tests are skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>

#include "tests/support/doc_picture.h"
#include "tests/support/picture_check.h"
#include "tests/support/real_session_fixture.h"
#include "tests/support/x_server.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/tools/grid/griddesc.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

constexpr const char* kPagePicture = "example/geosaver_heads_lower_aquifer_20200701.png";

// The page's cut-out, as typed into the dialog's four fields (the x range
// in the upper row, the y range in the lower), with the middle of each
// field in the dialog.
struct Field {
    int32_t id, column, row;
    const char* text;
};
constexpr Field kCutOut[] = {{1108, 115, 49, "4592300"},
                             {1109, 325, 49, "4593700"},
                             {1111, 115, 123, "5712300"},
                             {1112, 325, 123, "5713700"}};
// The lists of the steps: the tool list's Geosaver, the lower aquifer, the
// grey of the background colours; Dedadur's kinds and balances.
constexpr int32_t kGeosaver = 6, kLowerAquifer = 3, kGrey = 9;
constexpr int32_t kDedadur = 1, kFlowUnit = 4, kBalances = 5, kOverAll = 4;
// The range dialog of Dedadur's balances: its list below the mask field.
constexpr int32_t kRangeListTop = 64;

class GeosaverWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        // Every part of the program as the program installs them, so that
        // the headless window draws with what the real window draws with.
        TLV::installAll();
    }

    // The page's steps 1 to 8 in the headless window, from the tool list
    // on: Geosaver, piezometric heads, the file selector's h_202007.01
    // (the only heads of the run laid out), the page's cut-out, the heads,
    // MGWL 3, grey, no topography layer.
    void scriptThePagesMap() {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, kGeosaver);
        ok();
        ok();  // Piezometric heads, the first kind
        ok();  // the file selector: h_202007.01
        for (const Field& f : kCutOut) type(f.id, f.text);
        ok();
        ok();  // the field: the heads
        select(1106, kLowerAquifer);
        ok();
        select(1082, kGrey);
        ok();
        cancel();  // no topography layer file
    }
    // Dedadur's balance over all in the headless window, from the tool list
    // on, its graph taken, and the way back to the tool list: File, Exit
    // leaves the graph, Cancel the balances and the kinds.
    void scriptTheBalanceOverAll(PLATFORM::Raster& graph) {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, kDedadur);
        ok();
        select(1082, 2);  // the run's results
        cancel();         // no head offset
        select(1082, kFlowUnit);
        cancel();  // the partial densities in mg/l
        ok();      // all output times
        select(1082, kBalances);
        ok();
        select(1165, kOverAll);
        ok();
        window().action([&] { graph = PLATFORM::snapshot(); });
        window().menu(TLV::kMenuFile, 4);  // Exit: the graph
        cancel();                          // no further balances
        cancel();                          // leave the kinds
    }

    // The page's steps in the real window, from the tool list on.
    void answerThePagesMap(XServer& x, Window w, Process& program) {
        ASSERT_TRUE(answer(x, "Selection", kGeosaver, program)) << "the tool list";
        ASSERT_TRUE(answer(x, "Selection", 0, program)) << "the kind";
        ASSERT_TRUE(answer(x, "TALVERON file selector box", 0, program)) << "the file selector";
        ASSERT_TRUE(answerCutOut(x, program)) << "the cut-out";
        ASSERT_TRUE(answer(x, "Selection", 0, program)) << "the fields";
        ASSERT_TRUE(answer(x, "Selection", kLowerAquifer, program)) << "the aquifer layer";
        ASSERT_TRUE(answer(x, "Selection", kGrey, program)) << "the background";
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the topography layer file: none";
    }
    // The cut-out dialog answered with the page's cut-out: each field
    // clicked, emptied and typed into; then Return.
    bool answerCutOut(XServer& x, Process& program) {
        std::vector<TypedField> fields;
        for (const Field& f : kCutOut) fields.push_back({f.column, f.row, f.text});
        return answerFields(x, "Input", fields, program);
    }
    // Dedadur's balance over all in the real window, from the tool list
    // on, and back to the tool list.
    void answerTheBalanceOverAll(XServer& x, Window w, Process& program, const PLATFORM::Raster& graph) {
        ASSERT_TRUE(answer(x, "Selection", kDedadur, program)) << "the tool list";
        ASSERT_TRUE(answer(x, "Selection", 2, program)) << "measured values or results";
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the head offset";
        ASSERT_TRUE(answer(x, "Selection", kFlowUnit, program)) << "the flow unit";
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the density unit";
        ASSERT_TRUE(answerBox(x, w, "Return")) << "the output times: Return takes all";
        ASSERT_TRUE(answer(x, "Selection", kBalances, program)) << "the kinds";
        ASSERT_TRUE(answerList(x, "Selection", kOverAll, kRangeListTop, program)) << "the balances";
        int64_t differing = 0;
        ASSERT_TRUE(shows(x, w, graph, differing)) << differing << " pixels differ from the headless graph";
        ASSERT_TRUE(fileMenu(x, w, program, xtest::kExitItem)) << "File, Exit: the graph";
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the balances again";
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the kinds again";
        // The title graphic of the next pass, then the tool list again.
        ASSERT_TRUE(toolList(x, w, program)) << "no tool list after Dedadur";
    }

    // The map as the page shows it: the grey cells of the lower aquifer in
    // the map's frame, their black labels and grid, the magnifier's red
    // border amid them.
    static xtest::Picture theMap() {
        return xtest::Picture()
            .size(1024, 768)
            .background(xtest::kPageWhite, 200000)
            .colourIn(xtest::kGridGrey, {236, 66, 788, 616}, 150000)
            .colour(xtest::kInkBlack, 20000)
            .colourIn(xtest::kMarkRed, {300, 130, 720, 545}, 1000)
            .drawnIn({190, 15, 835, 665}, 250000);
    }
    // The raster kept in the tests' output folder under the name.
    static fs::path kept(const PLATFORM::Raster& r, const std::string& name) {
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "savedmaps";
        fs::create_directories(out);
        EXPECT_TRUE(r.writePng((out / name).string()));
        return out / name;
    }
};

// The page's eight steps: the headless window's map is the page's picture,
// the real window shows it pixel for pixel, and the pointer over the cell
// of column 25, row 30 names it in the information line in both.
TEST_F(GeosaverWindow, ThePagesStepsInTheRealWindowGiveThePagesPicture) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    PLATFORM::Raster title, expected, pointed;
    int32_t px = 0, py = 0;
    std::string readout;
    RealSessionFixture::headlessSession(
        [&] {
            scriptThePagesMap();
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
    EXPECT_TRUE(xtest::pictureHolds(expected, theMap()));
    ASSERT_NE(expected, title) << "the map, not the title picture";
    EXPECT_EQ(readout.substr(0, 13), " 0  25  30  3") << readout;
    ASSERT_NE(pointed, expected) << "the information line names the cell";
    // The page's picture is what the program draws from the page's steps.
    DOCPICTURE::expectShown(kept(expected, "geosaver_heads_lower_aquifer_20200701.png"), kPagePicture);

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    answerThePagesMap(x, w, program);
    if (HasFatalFailure()) return;

    // The pointer off the map's cells (the last click of the dialogs may
    // have left it over one): the information line is blank, as in the
    // headless window before its pointer moves.
    xdotool(x, {"mousemove", "--window", std::to_string(w), "3", std::to_string(3 + PLATFORM::kMenuBarHeight)});
    int64_t differing = 0;
    EXPECT_TRUE(shows(x, w, expected, differing)) << differing << " pixels differ from the headless window";
    const PLATFORM::Raster drawn = x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
    EXPECT_EQ(DOCPICTURE::differsFromThePage(kept(drawn, "geosaver_real_window.png"), kPagePicture), 0)
        << "the real window is not the page's picture";
    // The real pointer over the same cell: the same information line.
    xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(px),
                std::to_string(py + PLATFORM::kMenuBarHeight)});
    EXPECT_TRUE(shows(x, w, pointed, differing)) << differing << " pixels differ from the headless window's read-out";
    kept(x.captureWhole(w), "geosaver_real_window_pointer.png");

    // Exit leaves the map and the tool, then the program.
    const int exitCode = exitThroughFileMenu(x, w, program);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
}

// Two tools in one program run: Dedadur's balance over all, then the
// page's Geosaver map. The map starts from nothing of the graph before it:
// it is the page's picture, in the headless window and in the real one.
TEST_F(GeosaverWindow, AfterDedadursBalanceTheMapIsStillThePagesPicture) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    PLATFORM::Raster title, graph, map;
    RealSessionFixture::headlessSession(
        [&] {
            // The graph first, in the same run, with its caption.
            scriptTheBalanceOverAll(graph);
            scriptThePagesMap();
        },
        title, map);
    ASSERT_EQ(graph.width(), 1024);
    ASSERT_NE(graph, title) << "the balance's graph, not the title picture";
    EXPECT_TRUE(xtest::pictureHolds(map, theMap()));
    EXPECT_EQ(DOCPICTURE::differsFromThePage(kept(map, "geosaver_after_dedadur_headless_window.png"), kPagePicture), 0)
        << "the map after Dedadur's graph is not the page's picture";

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    answerTheBalanceOverAll(x, w, program, graph);
    if (HasFatalFailure()) return;
    answerThePagesMap(x, w, program);
    if (HasFatalFailure()) return;
    xdotool(x, {"mousemove", "--window", std::to_string(w), "3", std::to_string(3 + PLATFORM::kMenuBarHeight)});
    int64_t differing = 0;
    EXPECT_TRUE(shows(x, w, map, differing)) << differing << " pixels differ from the headless window";
    const PLATFORM::Raster drawn = x.capture(w, 0, PLATFORM::kMenuBarHeight, map.width(), map.height());
    EXPECT_EQ(DOCPICTURE::differsFromThePage(kept(drawn, "geosaver_after_dedadur_real_window.png"), kPagePicture), 0)
        << "the real window's map after Dedadur's graph is not the page's picture";

    const int exitCode = exitThroughFileMenu(x, w, program);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
}

}  // namespace
