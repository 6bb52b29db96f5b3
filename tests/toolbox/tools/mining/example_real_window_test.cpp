// Tgb_fort's page in the headless and in the real window: the test lays the
// example's run into an installation, makes the progress table as the page
// does (its CSV blocks converted by GDAL's ogr2ogr with the page's
// arguments) and takes the page's steps through the program's own start:
// File, Tool..., Tgb_fort reached far down the tool list, no topography
// layer file, the notice that the boundary table has no datum_tgb. The
// plan the headless window then shows is the page's picture of the pit.
// The page then writes the table of a pit that starts west of the model
// and starts the program again: the three tables of the first run are
// replaced (Yes to each question), and the plan with the model's west
// edge is the page's second picture.
//
// The real window goes through the same two program runs under its own X
// server (Xvfb), with keys sent by xdotool: each plan, taken from outside
// through the X server, equals the headless window's and the page's
// picture pixel for pixel (the screenshots kept in test-output/mining/);
// File, Exit leaves the plan and ends the program (exit code 0), the
// tables written as in the headless session.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/doc_pages.h"
#include "tests/support/doc_picture.h"
#include "tests/support/picture_check.h"
#include "tests/support/run_program.h"
#include "toolbox/tools/mining/mining_install.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/launcher/tlvdata.h"
#include "tests/support/tool_tables.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

constexpr const char* kPitPicture = "example/tgbfort_pit_plan.png";
constexpr const char* kEdgePicture = "example/tgbfort_plan_grid_edge.png";
constexpr const char* kTables[] = {"tgbfparz.dbf", "tgbfrast.dbf", "tgbfrabe.dbf"};

class TgbfortWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        MINING::install();
        data_ = project_ / "talveron" / "example" / "data";
        out_ = fs::path(VELDRA_TEST_OUTPUT) / "mining";
        fs::create_directories(out_);
        readThePagesTables();
    }
    static fs::path sources() { return fs::path(EXAMPLE_PROJECT).parent_path(); }
    // The texts the page writes into examtgbf.csv (the first pit, then the
    // pit west of the model) and into examtgbf.csvt.
    void readThePagesTables() {
        const DOCPAGES::Page page = DOCPAGES::readPage(sources(), sources() / "docs" / "tools" / "Tgb_fort.md");
        for (const auto& b : page.blocks) {
            if (b.kind != "text") continue;
            if (b.option("write") == "examtgbf.csv") csv_.push_back(b.text);
            if (b.option("write") == "examtgbf.csvt") types_ = b.text;
        }
        ASSERT_EQ(csv_.size(), 2u) << "the page's two progress tables";
        ASSERT_FALSE(types_.empty()) << "the page's column types";
    }
    // The k-th progress table of the page made as the page makes it: its
    // text written, then ogr2ogr (with -overwrite for the second).
    void makeTheProgressTable(size_t k) {
        std::ofstream(data_ / "examtgbf.csv") << csv_[k];
        std::ofstream(data_ / "examtgbf.csvt") << types_;
        std::vector<std::string> arguments = {"ogr2ogr", "-f", "ESRI Shapefile"};
        if (k > 0) arguments.push_back("-overwrite");
        arguments.push_back((data_ / "examtgbf.dbf").string());
        arguments.push_back((data_ / "examtgbf.csv").string());
        const fs::path log = root_ / "ogr2ogr.txt";
        ASSERT_EQ(runProgram(arguments, log.string()), 0) << fileContent(log);
    }
    // Tgb_fort's place in the tool list: Vivedede before it is shown only
    // for a run with result tables, which the example's plain run has not.
    int32_t tgbfort() const {
        bool results = false;
        for (const char* t : {"mess.dbf", "rand.dbf", "brun.dbf", "gewa.dbf"})
            results = results || fs::exists(project_ / "save" / "result" / (std::string("exam") + t));
        return TLV::toolNumber("Tgb_fort") - (results ? 0 : 1);
    }
    // The page's steps in the headless window: the tool from the list, Yes
    // to replacing each table of an earlier run, no topography layer file.
    void thePagesSteps(bool earlierTables) {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, tgbfort());
        ok();
        if (earlierTables)
            for (int k = 0; k < 3; ++k) pressLabelled("Yes");  // "File ... exists, overwrite?"
        cancel();  // no topography layer file
    }
    // The same steps in the real window, from the program's start to the
    // plan shown.
    void answerThePagesSteps(XServer& x, Window w, Process& program, bool earlierTables) {
        ASSERT_TRUE(answerFarDown(x, "Selection", tgbfort(), program)) << "the tool list";
        if (earlierTables) {
            for (const char* table : kTables) {
                ASSERT_TRUE(answerYes(x, w)) << table << " exists: Yes";
            }
        }
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the topography layer file: none";
        ASSERT_TRUE(answerBox(x, w, "Return")) << "the notice of the boundary table";
    }
    // The next question whose default is "no" answered "yes": its left
    // button clicked once the dialog is drawn, and the dialog seen gone.
    bool answerYes(XServer& x, Window main) {
        Window d = 0;
        if (!xtest::waitUntil([&] { return (d = x.dialog(main)) != 0; })) return false;
        return x.clickAndWaitChange(d, 160, 98, (root_ / "xdotool.txt").string()) && x.waitGone(d);
    }
    PLATFORM::Raster headlessPlan(bool earlierTables) {
        PLATFORM::Raster title, plan;
        headlessSession([&] { thePagesSteps(earlierTables); }, title, plan);
        EXPECT_NE(plan, title) << "the plan, not the title picture" << ::testing::PrintToString(boxTexts());
        return plan;
    }
    fs::path kept(const PLATFORM::Raster& r, const std::string& name) const {
        EXPECT_TRUE(r.writePng((out_ / name).string()));
        return out_ / name;
    }
    // One program run in the real window: the page's steps, the plan seen
    // equal to the headless one and to the page's picture, File, Exit.
    void realRun(XServer& x, bool earlierTables, const PLATFORM::Raster& expected, const std::string& name,
                 const std::string& picture) {
        // A new program's windows may take the numbers of the last one's.
        answered_.clear();
        const std::string output = programOutput();
        Process program;
        std::string why;
        const Window w = startTheExampleProgram(x, program, why);
        ASSERT_NE(w, 0u) << why;
        answerThePagesSteps(x, w, program, earlierTables);
        if (HasFatalFailure()) return;
        int64_t differing = 0;
        EXPECT_TRUE(shows(x, w, expected, differing)) << differing << " pixels differ from the headless window";
        const PLATFORM::Raster drawn = x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
        EXPECT_EQ(DOCPICTURE::differsFromThePage(kept(drawn, name + "_real_window.png"), picture), 0)
            << "the real window is not the page's picture " << picture;
        ASSERT_TRUE(fileMenu(x, w, program, xtest::kExitItem)) << "File, Exit: the plan and the tool";
        const int exitCode = exitThroughFileMenu(x, w, program);
        EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
    }
    std::vector<std::vector<std::map<std::string, std::string>>> tables() const {
        std::vector<std::vector<std::map<std::string, std::string>>> out;
        for (const char* t : kTables) out.push_back(tooltables::readWithShapelib(data_ / t));
        return out;
    }
    fs::path data_, out_;
    std::vector<std::string> csv_;
    std::string types_;
};

TEST_F(TgbfortWindow, ThePagesTwoPlansAreThePagesPicturesInTheHeadlessAndTheRealWindow) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    ASSERT_GT(tgbfort(), 20);  // below the lines the list shows without scrolling

    // The first pit: the excavated cells in orange and the dumped ones in
    // green beside them, the grey crosses, the black frame and outlines.
    makeTheProgressTable(0);
    if (HasFatalFailure()) return;
    const PLATFORM::Raster pit = headlessPlan(false);
    ASSERT_TRUE(xtest::pictureHolds(pit, xtest::screenPage({255, 12, 770, 670}, 20000)
                                             .colourIn(PLATFORM::rgb(0xFF, 0x51, 0x00), {435, 190, 520, 490}, 5000)
                                             .colourIn(PLATFORM::rgb(0x51, 0xFF, 0x00), {490, 190, 590, 490}, 5000)
                                             .colourIn(xtest::kGridGrey, {295, 55, 730, 625}, 3000)));
    DOCPICTURE::expectShown(kept(pit, "tgbfort_pit_plan_headless_window.png"), kPitPicture);
    const auto pitTables = tables();
    ASSERT_FALSE(pitTables[0].empty());

    // The pit west of the model, over the tables of the first run: the
    // plan's left part is the model's edge, the cells east of it orange.
    makeTheProgressTable(1);
    if (HasFatalFailure()) return;
    const PLATFORM::Raster edge = headlessPlan(true);
    ASSERT_NE(edge, pit);
    ASSERT_TRUE(xtest::pictureHolds(edge, xtest::screenPage({100, 5, 925, 705}, 20000)
                                              .colourIn(PLATFORM::rgb(0xFF, 0x51, 0x00), {100, 5, 925, 705}, 5000)
                                              .colour(xtest::kInkBlack, 3000)));
    DOCPICTURE::expectShown(kept(edge, "tgbfort_plan_grid_edge_headless_window.png"), kEdgePicture);
    const auto edgeTables = tables();
    ASSERT_NE(edgeTables[0], pitTables[0]);

    // The real window from where the headless sessions started.
    for (const char* t : kTables) fs::remove(data_ / t);
    makeTheProgressTable(0);
    if (HasFatalFailure()) return;
    realRun(x, false, pit, "tgbfort_pit_plan", kPitPicture);
    if (HasFatalFailure()) return;
    EXPECT_EQ(tables(), pitTables);
    makeTheProgressTable(1);
    if (HasFatalFailure()) return;
    realRun(x, true, edge, "tgbfort_plan_grid_edge", kEdgePicture);
    if (HasFatalFailure()) return;
    EXPECT_EQ(tables(), edgeTables);
}

// From the command line in the window, on tables of an earlier run: "no"
// to "File tgbfparz.dbf exists, overwrite?" keeps them and ends the run as
// cancelled; its last line on standard output is "Cancelled at:" and the
// question, as without a display, exit code 3, every table as it was.
TEST_F(TgbfortWindow, NoToTheFirstTableFromTheCommandLineEndsTheWindowRunCancelled) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    makeTheProgressTable(0);
    if (HasFatalFailure()) return;
    std::map<std::string, std::string> before;
    for (const char* t : kTables) {
        std::ofstream(data_ / t, std::ios::binary) << "the table of an earlier run: " << t;
        before[t] = fileContent(data_ / t);
    }
    const std::string output = programOutput();
    const std::string log = (root_ / "xdotool.txt").string();
    Process program({TALVERON_PROGRAM, "Tgb_fort", (data_ / "examtgbf.dbf").string()},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, project_.string(), output);
    ASSERT_TRUE(program.started());
    const Window question = x.waitForWindow("Selection", program);
    ASSERT_NE(question, 0u) << "no question (" << x.windows() << "); the program wrote: " << fileContent(output);
    ASSERT_TRUE(x.waitDrawn(question));
    ASSERT_TRUE(x.pressAndWaitGone(question, {"Return"}, log)) << "the default, no";
    std::string why;
    const int exitCode = xtest::endAnswering(x, program, 0, {}, log, why);
    EXPECT_EQ(exitCode, 3) << why << "; the program wrote: " << fileContent(output);
    EXPECT_EQ(xtest::lastLineOf(fileContent(output)), "Cancelled at: File tgbfparz.dbf exists, overwrite?")
        << fileContent(output);
    for (const char* t : kTables) EXPECT_EQ(fileContent(data_ / t), before[t]) << t;
}

}  // namespace
