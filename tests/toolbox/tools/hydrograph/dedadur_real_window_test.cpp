// Dedadur on the example's run as its page tells it, in the program's
// session: File, Tool..., Dedadur, the run's results, no head offset, the
// run's flow unit, the partial densities in mg/l, all output times (Return
// on the dates), then the balances and the balance over all, or the
// measured values, the heads and the well "GWM 1" with its readings. The
// headless window draws the page's picture from these steps; the real
// window (its own X server, Xvfb, talveron run in the example's run laid
// into an installation, keys and clicks sent by xdotool) draws the same
// picture pixel for pixel, taken from outside through the X server. File,
// Exit leaves the graph, the list of the kind and the kinds are cancelled,
// and File, Exit ends the program (exit code 0).
//
// The real window is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "toolbox/program/talveron_install.h"
#include "toolbox/tools/hydrograph/dedadur.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/doc_picture.h"
#include "tests/support/picture_check.h"
#include "tests/support/real_session_fixture.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

// The kinds of the example's run: boundary conditions, filter wells (its
// three wells), surface waters (the river's inflow), rivers, balances and
// the measured values of its observation wells; its balance areas: three
// and the whole model; its flow unit m3/d, the fourth of the list; the
// heads, the first output of the observation wells, and "GWM 1" the first
// well.
constexpr int32_t kBalances = 5, kMeasured = 6, kOverAll = 4, kFlowUnit = 4, kHeads = 1, kFirstWell = 1;
// The range dialog of the balances and the wells' pick list: their lists
// below the mask field.
constexpr int32_t kRangeListTop = 64;

class DedadurWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        // Every part the program installs at its start, as the page's
        // steps meet them.
        TLV::installAll();
    }
    // The page's steps up to the kinds.
    void scriptUpToTheKinds() {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, 1);                   // Dedadur
        ok();
        select(1082, 2);  // the run's results, the current choice
        cancel();  // no head offset
        select(1082, kFlowUnit);  // the run's flow unit, the current choice
        cancel();  // the partial densities in mg/l
        ok();      // Return: all output times
    }
    void scriptTheBalance() {
        scriptUpToTheKinds();
        select(1082, kBalances);
        ok();
        select(1165, kOverAll);  // the balances' range
        ok();
    }
    void scriptTheWell() {
        scriptUpToTheKinds();
        select(1082, kMeasured);
        ok();
        select(1082, kHeads);  // the current choice
        select(1169, kFirstWell);
        ok();
        ok();  // the measurements shown
    }
    // The real window up to the kinds; the program's window, 0 after a
    // failure.
    Window upToTheKinds(XServer& x, Process& program) {
        std::string why;
        const Window w = startTheExampleProgram(x, program, why);
        EXPECT_NE(w, 0u) << why;
        if (w == 0) return 0;
        EXPECT_TRUE(answer(x, "Selection", 1, program)) << "the tool list";
        EXPECT_TRUE(answer(x, "Selection", 2, program)) << "measured values or results";
        EXPECT_TRUE(answerBox(x, w, "Escape")) << "the head offset";
        EXPECT_TRUE(answer(x, "Selection", kFlowUnit, program)) << "the flow unit";
        EXPECT_TRUE(answerBox(x, w, "Escape")) << "the density unit";
        EXPECT_TRUE(answerBox(x, w, "Return")) << "the output times: Return takes all";
        return w;
    }
    // The graph in the real window is the headless one and the page's
    // picture: its graphics area below the menu bar, kept; then File, Exit
    // leaves it, the list of the kind and the kinds are cancelled, and the
    // program ends.
    void isThePagesPicture(XServer& x, Window w, Process& program, const PLATFORM::Raster& expected,
                           const std::string& name, const std::string& picture) {
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "hydrograph";
        showsThePagesPicture(x, w, expected, out, name, picture);
        ASSERT_TRUE(fileMenu(x, w, program, xtest::kExitItem)) << "File, Exit: the graph";
        EXPECT_TRUE(answerBox(x, w, "Escape")) << "the list of the kind again";
        EXPECT_TRUE(answerBox(x, w, "Escape")) << "the kinds again";
        const int exitCode = exitThroughFileMenu(x, w, program);
        EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(programOutput());
    }
    // The headless session of the script, its graph checked to be a graph
    // (the grey axes' lines inside the black frame, curves in the colour
    // and the region given) and kept as the page's picture.
    void headlessGraph(const std::function<void()>& script, PLATFORM::Raster& graph, const std::string& picture) {
        PLATFORM::Raster title;
        headlessSession(script, title, graph, [&] {
            cancel();  // no further objects of the kind
            cancel();  // leave the kinds
        });
        ASSERT_EQ(graph.width(), 1024);
        ASSERT_NE(graph, title) << "the graph, not the title picture";
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "hydrograph";
        fs::create_directories(out);
        const fs::path made = out / (fs::path(picture).stem().string() + "_headless_window.png");
        ASSERT_TRUE(graph.writePng(made.string()));
        DOCPICTURE::expectShown(made, picture);
    }
};

// The two runs: the example's and the same run without pumping, laid into
// the installation as the comparison project "idle", reached from
// Tlcompar's "Hydrographs" as Dedadur's page tells.
class TwoRunsWindow : public DedadurWindow {
  protected:
    void SetUp() override {
        DedadurWindow::SetUp();
        layTheIdleRun();
    }
    // The page's steps: Tlcompar, the comparison project, "Hydrographs",
    // the questions of the current run's hydrographs as in Dedadur, the
    // measured values, the heads, GWM 1 and GWM 2 with their readings.
    void scriptTheWells() {
        tool_ = scriptTlcompar(kIdle, kHydrographs);
        ok();
        cancel();                 // no head offset
        select(1082, kFlowUnit);  // the run's flow unit, the current choice
        cancel();                 // the partial densities in mg/l
        ok();                     // Return: all output times
        select(1082, kMeasured);
        ok();
        select(1082, kHeads);  // the current choice
        select(1169, 1);       // GWM 1
        select(1169, 1);       // GWM 2, first of the names left
        ok();
        ok();  // the measurements shown
    }
    static constexpr int32_t kIdle = 2, kHydrographs = 5;
    // The list of the project dialog begins lower than a selection list.
    static constexpr int32_t kProjectListTop = 44;
    int32_t tool_ = 0;
};

constexpr const char* kBalancePicture = "example/dedadur_balance_over_all.png";
constexpr const char* kWellPicture = "example/dedadur_gwm1_heads_with_readings.png";
constexpr const char* kTwoRunsPicture = "example/dedadur_two_runs_observation_wells.png";

// The balance over all: the grey axes' lines inside the black frame, the
// terms' curves in blue, red, green and magenta.
bool isTheBalance(const PLATFORM::Raster& graph) {
    return xtest::pictureHolds(graph, xtest::screenPage({70, 12, 955, 675}, 8000)
                                          .colourIn(xtest::kGridGrey, {110, 95, 910, 630}, 1500)
                                          .colourIn(xtest::kLineBlue, {110, 95, 910, 630}, 1500)
                                          .colourIn(xtest::kMarkRed, {110, 95, 950, 630}, 1500)
                                          .colourIn(xtest::kCurveGreen, {110, 95, 910, 630}, 800)
                                          .colourIn(PLATFORM::rgb(255, 0, 255), {110, 95, 910, 630}, 800));
}
// The heads of GWM 1: the grey axes' lines, the computed heads and the
// readings' markers and line, the filter bar.
bool isTheWell(const PLATFORM::Raster& graph) {
    return xtest::pictureHolds(graph, xtest::screenPage({40, 12, 985, 675}, 8000)
                                          .colourIn(xtest::kGridGrey, {110, 95, 950, 630}, 1500));
}

// The heads of both wells in both runs: the grey axes' lines, the curves
// in red.
bool isTheTwoRuns(const PLATFORM::Raster& graph) {
    return xtest::pictureHolds(graph, xtest::screenPage({10, 8, 1015, 705}, 8000)
                                          .colourIn(xtest::kGridGrey, {90, 15, 1000, 675}, 3000)
                                          .colourIn(xtest::kMarkRed, {90, 35, 1000, 665}, 2000));
}

TEST_F(DedadurWindow, TheBalanceOverAllIsThePictureOfThePage) {
    PLATFORM::Raster graph;
    headlessGraph([&] { scriptTheBalance(); }, graph, kBalancePicture);
    EXPECT_TRUE(isTheBalance(graph));
}

TEST_F(DedadurWindow, TheHeadsOfAnObservationWellAreThePictureOfThePage) {
    PLATFORM::Raster graph;
    headlessGraph([&] { scriptTheWell(); }, graph, kWellPicture);
    EXPECT_TRUE(isTheWell(graph));
}

TEST_F(DedadurWindow, TheBalanceOverAllInTheRealWindowIsThePictureOfThePage) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    PLATFORM::Raster expected;
    headlessGraph([&] { scriptTheBalance(); }, expected, kBalancePicture);
    ASSERT_TRUE(isTheBalance(expected));

    Process program;
    const Window w = upToTheKinds(x, program);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(answer(x, "Selection", kBalances, program)) << "the kinds";
    ASSERT_TRUE(answerList(x, "Selection", kOverAll, kRangeListTop, program)) << "the balances";
    isThePagesPicture(x, w, program, expected, "dedadur", kBalancePicture);
}

TEST_F(DedadurWindow, TheHeadsOfAnObservationWellInTheRealWindowAreThePictureOfThePage) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    PLATFORM::Raster expected;
    headlessGraph([&] { scriptTheWell(); }, expected, kWellPicture);
    ASSERT_TRUE(isTheWell(expected));

    Process program;
    const Window w = upToTheKinds(x, program);
    ASSERT_NE(w, 0u);
    ASSERT_TRUE(answer(x, "Selection", kMeasured, program)) << "the kinds";
    ASSERT_TRUE(answer(x, "Selection", kHeads, program)) << "the output of the observation wells";
    ASSERT_TRUE(answerList(x, "Selection", kFirstWell, kRangeListTop, program)) << "the wells";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the measurements shown";
    isThePagesPicture(x, w, program, expected, "dedadur_gwm1", kWellPicture);
}

TEST_F(TwoRunsWindow, TheObservationWellsOfTwoRunsAreThePictureOfThePage) {
    PLATFORM::Raster graph;
    headlessGraph([&] { scriptTheWells(); }, graph, kTwoRunsPicture);
    ASSERT_GT(tool_, 0);
    EXPECT_TRUE(isTheTwoRuns(graph));
}

TEST_F(TwoRunsWindow, TheObservationWellsOfTwoRunsInTheRealWindowAreThePictureOfThePage) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    PLATFORM::Raster expected;
    headlessGraph([&] { scriptTheWells(); }, expected, kTwoRunsPicture);
    ASSERT_TRUE(isTheTwoRuns(expected));

    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answerFarDown(x, "Selection", tool_, program)) << "the tool list";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the comparison project's box";
    ASSERT_TRUE(answerList(x, "TALVERON project selection", kIdle, kProjectListTop, program)) << "the project";
    ASSERT_TRUE(answer(x, "Selection", kHydrographs, program)) << "the menu";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the head offset";
    ASSERT_TRUE(answer(x, "Selection", kFlowUnit, program)) << "the flow unit";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the density unit";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the output times: Return takes all";
    ASSERT_TRUE(answer(x, "Selection", kMeasured, program)) << "the kinds";
    ASSERT_TRUE(answer(x, "Selection", kHeads, program)) << "the output of the observation wells";
    // GWM 1, then GWM 2, the first of the names left: the same line
    // clicked twice, each click seen taken.
    const Window wells = chooseInList(x, "Selection", 1, kRangeListTop, program);
    ASSERT_NE(wells, 0u) << "the wells: GWM 1";
    ASSERT_TRUE(x.clickAndWaitChange(wells, kListX, kRangeListTop + 3 + 8, (root_ / "xdotool.txt").string()))
        << "the wells: GWM 2";
    ASSERT_TRUE(x.pressAndWaitGone(wells, {"Return"}, (root_ / "xdotool.txt").string())) << "the wells chosen";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the measurements shown";
    isThePagesPicture(x, w, program, expected, "dedadur_two_runs", kTwoRunsPicture);
}

}  // namespace
