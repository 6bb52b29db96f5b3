// Dedadur on the example's run in the real window: the test starts its own
// X server (Xvfb), runs talveron in the example's run laid into an
// installation, and goes through the session with keys and clicks sent by
// xdotool: File, Tool..., Dedadur, the run's results, no head offset, the
// run's flow unit, the partial densities in mg/l, all output times
// (Return on the dates), the balances, the balance over all. The graph the program then shows in its
// window, taken from outside through the X server, must equal pixel for
// pixel the raster that the headless window draws for the same session;
// File, Exit leaves the graph, the balance list and the kinds are
// cancelled, and File, Exit ends the program (exit code 0).
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/hydrograph/dedadur.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/picture_check.h"
#include "tests/support/real_session_fixture.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

// The kinds of the example's run: boundary conditions, filter wells (its
// three wells), surface waters (the river's inflow), rivers, balances;
// its balance areas: three and the whole model.
// its flow unit m3/d, the fourth of the list.
constexpr int32_t kBalances = 5, kOverAll = 4, kFlowUnit = 4;
// The range dialog of the balances: its list below the mask field.
constexpr int32_t kRangeListTop = 64;

class DedadurWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        HYDROGRAPH::install();
        // The labels of the graph's points placed as the program places
        // them.
        CONTOUR::install();
    }
    void scriptTheGraph() {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, 1);                   // Dedadur
        ok();
        select(1082, 2);  // the run's results, the current choice
        cancel();  // no head offset
        select(1082, kFlowUnit);  // the run's flow unit, the current choice
        cancel();  // the partial densities in mg/l
        ok();      // Return: all output times
        select(1082, kBalances);
        ok();
        select(1165, kOverAll);  // the balances' range
        ok();
    }
};

TEST_F(DedadurWindow, TheBalanceOverAllInTheRealWindowIsTheHeadlessOne) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    PLATFORM::Raster title, expected;
    headlessSession([&] { scriptTheGraph(); }, title, expected, [&] {
        cancel();  // no further balances
        cancel();  // leave the kinds
    });
    ASSERT_EQ(expected.width(), 1024);
    // The balance over all: the grey axes' lines inside the black frame,
    // the terms' curves in blue, red, green and magenta.
    ASSERT_TRUE(xtest::pictureHolds(expected, xtest::screenPage({70, 12, 955, 675}, 8000)
                                                  .colourIn(xtest::kGridGrey, {110, 95, 910, 630}, 1500)
                                                  .colourIn(xtest::kLineBlue, {110, 95, 910, 630}, 1500)
                                                  .colourIn(xtest::kMarkRed, {110, 95, 950, 630}, 1500)
                                                  .colourIn(xtest::kCurveGreen, {110, 95, 910, 630}, 800)
                                                  .colourIn(PLATFORM::rgb(255, 0, 255), {110, 95, 910, 630}, 800)));
    ASSERT_NE(expected, title) << "the graph, not the title picture";

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the tool list";
    ASSERT_TRUE(answer(x, "Selection", 2, program)) << "measured values or results";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the head offset";
    ASSERT_TRUE(answer(x, "Selection", kFlowUnit, program)) << "the flow unit";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the density unit";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the output times: Return takes all";
    ASSERT_TRUE(answer(x, "Selection", kBalances, program)) << "the kinds";
    ASSERT_TRUE(answerList(x, "Selection", kOverAll, kRangeListTop, program)) << "the balances";

    // The graph, and the screenshot of the real window kept.
    showsAndKeeps(x, w, expected, fs::path(VELDRA_TEST_OUTPUT) / "hydrograph", "dedadur");

    fileMenu(x, w, 4);  // Exit: the graph
    EXPECT_TRUE(answerBox(x, w, "Escape")) << "the balances again";
    EXPECT_TRUE(answerBox(x, w, "Escape")) << "the kinds again";
    const int exitCode = exitThroughFileMenu(x, w, program);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
}

}  // namespace
