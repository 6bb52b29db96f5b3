// Tlvgangp on the example's run in the real window: the test starts its own
// X server (Xvfb) and runs talveron in the example's run laid into an
// installation, with the sheet list of the example's wells and fixed head
// and the graphic output named after it, as the launcher starts a tool
// from the command line. Its questions are answered through xdotool (no
// head offset, the run's flow unit, the default density unit, all output
// times, the results) and the program ends by itself after the count of
// the sheets, which are written; the first well's sheet is
// then opened in the program's viewer in the real window, and its picture
// is kept as a screenshot.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "toolbox/tools/hydrograph/dedadur.h"
#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/real_session_fixture.h"
#include "tests/support/sheet_list.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

class TlvgangpWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        HYDROGRAPH::install();
    }
    // The example's flow unit m3/d, the fourth of the list; "results", the
    // first of the measured-values choice.
    static constexpr int32_t kFlowUnit = 4, kResults = 1, kBoth = 3;

    // The loader's questions (no head offset, the flow unit, the default
    // density unit, all output times), the measured values, the count.
    void answerTheQuestions(XServer& x, Window main, Process& program, int32_t measured) {
        ASSERT_TRUE(answerBox(x, main, "Escape")) << "the head offset";
        ASSERT_TRUE(answer(x, "Selection", kFlowUnit, program)) << "the flow unit";
        ASSERT_TRUE(answerBox(x, main, "Escape")) << "the density unit";
        ASSERT_TRUE(answerBox(x, main, "Return")) << "all output times (Return)";
        ASSERT_TRUE(answer(x, "Selection", measured, program)) << "results or measurements";
        EXPECT_TRUE(answerBox(x, main, "Return")) << "the count of the sheets";
    }

    // The sheet in the program's viewer of the real window, its picture
    // kept under the name, then the viewer left through File, Exit.
    // shownOnPage: the page's picture that the sheet in the viewer is, or blank.
    // The sheet is named relative to the project, as a user in the project
    // folder names it: the viewer draws the name on the sheet, and the
    // test's temporary folder is another in every run.
    void showTheSheet(XServer& x, const fs::path& sheet, const std::string& output, const std::string& picture,
                      const std::string& shownOnPage = "") {
        const std::string name = fs::relative(sheet, project_).string();
        Process viewer({TALVERON_PROGRAM, name}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                       project_.string(), output + ".viewer");
        ASSERT_TRUE(viewer.started());
        const Window w = x.waitForWindow(name, viewer);
        ASSERT_NE(w, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(output + ".viewer");
        // The sheet drawn: its grey axes' lines inside the black frames. The
        // wait takes only a picture that shows them (one that holds still a
        // moment on a busy machine may be a drawing half done).
        const xtest::Picture sheetShown = xtest::Picture()
                                              .background(xtest::kPageWhite, 300000)
                                              .colour(xtest::kInkBlack, 5000)
                                              .colourIn(xtest::kGridGrey, {60, 40, 960, 660}, 1500)
                                              .drawnIn({40, 0, 985, 700}, 8000);
        const PLATFORM::Raster shown =
            x.waitSettled(w, 0, PLATFORM::kMenuBarHeight, 1024, 768 - PLATFORM::kMenuBarHeight,
                          [&sheetShown](const PLATFORM::Raster& r) {
                              return static_cast<bool>(xtest::pictureHolds(r, sheetShown));
                          });
        EXPECT_TRUE(xtest::pictureHolds(shown, sheetShown)) << "the sheet is drawn";
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "hydrograph";
        fs::create_directories(out);
        EXPECT_TRUE(x.captureWhole(w).writePng((out / picture).string()));
        if (!shownOnPage.empty()) DOCPICTURE::expectShown(out / picture, shownOnPage);
        EXPECT_EQ(exitThroughFileMenu(x, w, viewer), 0) << "the viewer wrote: " << fileContent(output + ".viewer");
    }
};

TEST_F(TlvgangpWindow, TheBatchInTheRealWindowWritesTheSheetsAndTheViewerShowsOne) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const fs::path list = project_ / "sheets.dbf";
    ASSERT_TRUE(sheetlist::writeList(list, sheetlist::exampleRows(sheetlist::seriesNames(project_))));

    const std::string output = programOutput();
    Process program({TALVERON_PROGRAM, "Tlvgangp", list.string(), "tlv"},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, project_.string(), output);
    ASSERT_TRUE(program.started());
    // A tool started from the command line has its window titled after
    // the launcher.
    const Window main = x.waitForWindow("tlvtools", program);
    ASSERT_NE(main, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(output);
    answerTheQuestions(x, main, program, kResults);
    if (HasFatalFailure()) return;
    const int exitCode = program.wait(xtest::kWaitLimit);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output) << "\nwindows: " << x.windows();
    // The sheets, in the output folder's gangline.
    fs::path sheets;
    for (const auto& e : fs::recursive_directory_iterator(project_))
        if (e.path().filename() == "wells.tlv") sheets = e.path().parent_path();
    ASSERT_FALSE(sheets.empty()) << "the program wrote: " << fileContent(output);
    for (const std::string sheet : {"wells", "w1", "w2", "w3", "fixed"})
        EXPECT_TRUE(fs::exists(sheets / (sheet + ".tlv"))) << sheet;
    EXPECT_FALSE(fs::exists(sheets / "template.tlv"));

    // The first well's sheet in the viewer of the real window, kept as a picture.
    showTheSheet(x, sheets / "w1.tlv", output, "tlvgangp_sheet_real_window.png");
}

// A layout-2 list of the example's two observation wells from the command
// line in the real window, results and measurements both shown: the group
// sheet and the first well's sheet (its axis 80 to 105 m, so that its
// filter range of 85 to 95 m stands as a bar) are written, and the well's
// sheet with its readings and filter bar is kept as a picture.
TEST_F(TlvgangpWindow, AnObservationWellListInTheRealWindow) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    using sheetlist::Column;
    const fs::path list = project_ / "wells.dbf";
    ASSERT_TRUE(sheetlist::writeTable(list, {Column{"NAME", FTString, 16, 0, {"GWM 1", "GWM 2", "GWM 1"}},
                                             Column{"NAMEGANG", FTString, 12, 0, {"gauges", "gauges", ""}},
                                             Column{"HEADER1", FTString, 32, 0, {"", "", "GWM 1, upper aquifer"}},
                                             Column{"HMIN", FTDouble, 10, 3, {"0", "0", "80"}},
                                             Column{"HMAX", FTDouble, 10, 3, {"0", "0", "105"}},
                                             Column{"DH", FTDouble, 10, 3, {"0", "0", "5"}}}));
    const std::string output = programOutput();
    Process program({TALVERON_PROGRAM, "Tlvgangp", list.string(), "tlv"},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, project_.string(), output);
    ASSERT_TRUE(program.started());
    const Window main = x.waitForWindow("tlvtools", program);
    ASSERT_NE(main, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(output);
    answerTheQuestions(x, main, program, kBoth);
    if (HasFatalFailure()) return;
    const int exitCode = program.wait(xtest::kWaitLimit);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output) << "\nwindows: " << x.windows();
    fs::path sheets;
    for (const auto& e : fs::recursive_directory_iterator(project_))
        if (e.path().filename() == "gauges.tlv") sheets = e.path().parent_path();
    ASSERT_FALSE(sheets.empty()) << "the program wrote: " << fileContent(output);
    const fs::path sheet = sheets / "GWM_1.tlv";
    ASSERT_TRUE(fs::exists(sheet));
    showTheSheet(x, sheet, output, "tlvgangp_observation_well_real_window.png",
                 "example/tlvgangp_observation_well_sheet.png");
}

}  // namespace
