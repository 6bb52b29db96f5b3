// Vivedede on the example's run that writes the result tables of its
// observation points, in the real window: the test starts its own X server
// (Xvfb), runs talveron in that run laid into an installation and goes
// through the session with keys and clicks sent by xdotool: File, Tool...,
// Vivedede reached far down the tool list with the Down key as a user
// scrolls there, no head offset, the densities in mg/l, the heads, the
// well "GWM 1". The graph the program then shows in its window, taken from
// outside through the X server, must equal pixel for pixel the raster that
// the headless window draws for the same session; File, Exit leaves the
// graph, the well list is cancelled, and File, Exit ends the program (exit
// code 0).
//
// The test is skipped only when no X server can be started at all. The
// headless session alone makes the picture of the tool's page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/compose/compose_install.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/hydrograph/dedadur.h"
#include "toolbox/display/display_install.h"
#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/example_run.h"
#include "tests/support/hydrograph_tables_run.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/launcher/tlvdata.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

// The run's one table exammess.dbf holds heads and partial densities: the
// density unit mg/l (the third of the list, the current choice), then the
// heads, the first of the kinds "Output" offers, or the partial
// densities, the second; its first well "GWM 1" (the one well with
// densities).
constexpr int32_t kMilligrams = 3, kHeads = 1, kDensities = 2, kFirstWell = 1;
// The well list of the dialog lies below its mask field.
constexpr int32_t kWellListTop = 64;

class VivededeWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        std::string error;
        const fs::path run = EXAMPLERUN::variantRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, "example_run_tables",
                                                    EXAMPLERUN::allHydrographTables, error);
        ASSERT_FALSE(run.empty()) << error;
        installation();
        project_ = root_ / "example";
        fs::copy(run, project_, fs::copy_options::recursive);
        ASSERT_TRUE(fs::exists(project_ / "result" / "exammess.dbf"));
        HYDROGRAPH::install();
        CONTOUR::install();
    }
    // Vivedede's place in the tool list: every tool before it is shown.
    static int32_t vivedede() { return TLV::toolNumber("Vivedede"); }
    // The page's steps: Tool..., Vivedede, no head offset, the densities
    // in mg/l, "Output" (which offers both kinds the table holds) with the
    // kind given, then GWM 1. kinds, when given: the entries "Output"
    // showed.
    void scriptTheGraph(int32_t kind = kHeads, std::vector<std::string>* kinds = nullptr) {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, vivedede());
        ok();
        cancel();                   // no head offset
        select(1082, kMilligrams);  // the densities in mg/l, the current choice
        if (kinds != nullptr) {
            look([kinds, this] {
                const PLATFORM::Dialog* d = window().openNow;
                if (d == nullptr || FIXEDTEXT::trimRight(d->text(1080)) != "Output") return;
                for (const auto& k : d->items(1082)) kinds->push_back(FIXEDTEXT::trimRight(k));
            });
        }
        select(1082, kind);  // the heads, the current choice, end the list by themselves
        if (kind != kHeads) ok();
        select(1169, kFirstWell);  // GWM 1
        ok();
    }
    // The same steps in the real window: the graph there must be the
    // headless one (the screenshot kept under the name); File, Exit leaves
    // it, the well list is cancelled, and File, Exit ends the program.
    void inTheRealWindow(XServer& x, const PLATFORM::Raster& expected, int32_t kind, const std::string& name) {
        const std::string output = programOutput();
        Process program;
        std::string why;
        const Window w = startTheExampleProgram(x, program, why);
        ASSERT_NE(w, 0u) << why;
        ASSERT_TRUE(answerFarDown(x, "Selection", vivedede(), program)) << "the tool list";
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the head offset";
        ASSERT_TRUE(answer(x, "Selection", kMilligrams, program)) << "the density unit";
        // "Output": the next list (a click on its second entry changes it;
        // the well list, had it come instead, has no second name).
        ASSERT_TRUE(answer(x, "Selection", kind, program)) << "Output";
        ASSERT_TRUE(answerList(x, "Selection", kFirstWell, kWellListTop, program)) << "the wells";
        showsAndKeeps(x, w, expected, fs::path(VELDRA_TEST_OUTPUT) / "hydrograph", name);
        ASSERT_TRUE(fileMenu(x, w, program, xtest::kExitItem)) << "File, Exit: the graph";
        EXPECT_TRUE(answerBox(x, w, "Escape")) << "the wells again";
        const int exitCode = exitThroughFileMenu(x, w, program);
        EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
    }
};

TEST_F(VivededeWindow, TheGraphOfAWellIsThePictureOfThePage) {
    PLATFORM::Raster title, graph;
    headlessSession([&] { scriptTheGraph(); }, title, graph, [&] { cancel(); });
    ASSERT_GT(drawnPixels(graph), 2000);
    ASSERT_NE(graph, title) << "the graph, not the title picture";
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "hydrograph";
    fs::create_directories(out);
    ASSERT_TRUE(graph.writePng((out / "vivedede_gwm1_heads.png").string()));
    DOCPICTURE::expectShown(out / "vivedede_gwm1_heads.png", "example/vivedede_gwm1_heads.png");
}

TEST_F(VivededeWindow, TheGraphOfAWellInTheRealWindowIsTheHeadlessOne) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    // Far down: below the lines the list shows without scrolling.
    ASSERT_GT(vivedede(), 20);

    PLATFORM::Raster title, expected;
    headlessSession([&] { scriptTheGraph(); }, title, expected, [&] {
        cancel();  // no further wells: the end of the tool
    });
    ASSERT_EQ(expected.width(), 1024);
    // The graph: the grey axes' lines and the black curves inside the frame.
    ASSERT_TRUE(xtest::pictureHolds(expected, xtest::screenPage({40, 12, 985, 675}, 8000)
                                                  .colourIn(xtest::kGridGrey, {160, 95, 960, 630}, 1500)
                                                  .colourIn(xtest::kInkBlack, {175, 105, 950, 620}, 1000)));
    ASSERT_NE(expected, title) << "the graph, not the title picture";
    inTheRealWindow(x, expected, kHeads, "vivedede");
}

// "Output" is asked in the window as it is without one (where the run ends
// there, "Cancelled at: Output"): the table holds heads and partial
// densities, and the partial density of GWM 1 is drawn, in the real
// window as in the headless one.
TEST_F(VivededeWindow, OutputOffersTheDensitiesAndTheirGraphIsDrawnInTheRealWindow) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    PLATFORM::Raster title, expected;
    std::vector<std::string> kinds;
    headlessSession([&] { scriptTheGraph(kDensities, &kinds); }, title, expected, [&] { cancel(); });
    EXPECT_EQ(kinds, (std::vector<std::string>{"Piezometric head", "Partial density"}));
    ASSERT_EQ(expected.width(), 1024);
    // The densities' graph: the grey axes' lines and the black curve inside
    // the frame, not the heads' graph.
    ASSERT_TRUE(xtest::pictureHolds(expected, xtest::screenPage({40, 12, 985, 675}, 8000)
                                                  .colourIn(xtest::kGridGrey, {160, 95, 960, 630}, 1500)
                                                  .colourIn(xtest::kInkBlack, {175, 105, 950, 620}, 1000)));
    PLATFORM::Raster heads;
    headlessSession([&] { scriptTheGraph(); }, title, heads, [&] { cancel(); });
    ASSERT_NE(expected, heads) << "the densities, not the heads";
    inTheRealWindow(x, expected, kDensities, "vivedede_densities");
}

}  // namespace
