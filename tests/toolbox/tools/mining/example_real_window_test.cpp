// The Tgb_fort session on the example in the real window: the test starts
// its own X server (Xvfb), runs talveron in the example's run laid into an
// installation with the progress table of three dated outlines
// (mining_example.h), and goes through the session with keys sent by
// xdotool: File, Tool..., Tgb_fort reached far down the tool list with the
// Down key, no topography layer file, the notice that the boundary table
// has no datum_tgb. The plan the program then shows, taken from outside
// through the X server, must equal pixel for pixel the raster that the
// headless window draws for the same session (both screenshots kept);
// File, Exit leaves the plan and ends the program (exit code 0), the
// tables written as in the headless session.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/picture_check.h"
#include "tests/support/mining_example.h"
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

class TgbfortWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        MINING::install();
        data_ = project_ / "talveron" / "example" / "data";
        miningexample::writeProgressTable(data_ / "examtgbf.dbf");
    }
    // Tgb_fort's place in the tool list: Vivedede before it is shown only
    // for a run with result tables, which the example's plain run has not.
    int32_t tgbfort() const {
        bool results = false;
        for (const char* t : {"mess.dbf", "rand.dbf", "brun.dbf", "gewa.dbf"})
            results = results || fs::exists(project_ / "save" / "result" / (std::string("exam") + t));
        return TLV::toolNumber("Tgb_fort") - (results ? 0 : 1);
    }
    void removeTables() {
        for (const char* name : {"tgbfparz.dbf", "tgbfrast.dbf", "tgbfrabe.dbf"}) fs::remove(data_ / name);
    }
    fs::path data_;
};

TEST_F(TgbfortWindow, ThePlanInTheRealWindowIsTheHeadlessOne) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    ASSERT_GT(tgbfort(), 20);  // below the lines the list shows without scrolling

    PLATFORM::Raster title, expected;
    headlessSession(
        [&] {
            window().menu(TLV::kMenuFile, 1);  // Tool...
            select(1082, tgbfort());
            ok();
            cancel();  // no topography layer file
        },
        title, expected);
    ASSERT_NE(expected, title) << "the plan, not the title picture" << ::testing::PrintToString(boxTexts());
    // The plan: the excavated cells in orange and the dumped ones in green
    // beside them, the grey crosses, the black frame and outlines.
    ASSERT_TRUE(xtest::pictureHolds(expected, xtest::screenPage({255, 12, 770, 670}, 20000)
                                                  .colourIn( PLATFORM::rgb(0xFF, 0x51, 0x00), {435, 190, 520, 490}, 5000)
                                                  .colourIn( PLATFORM::rgb(0x51, 0xFF, 0x00), {490, 190, 590, 490}, 5000)
                                                  .colourIn(xtest::kGridGrey, {295, 55, 730, 625}, 3000)));
    const auto headlessTable = tooltables::readWithShapelib(data_ / "tgbfparz.dbf");
    ASSERT_FALSE(headlessTable.empty());
    removeTables();  // the real session starts where the headless one did

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answerFarDown(x, "Selection", tgbfort(), program)) << "the tool list";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the topography layer file: none";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the notice of the boundary table";
    showsAndKeeps(x, w, expected, fs::path(VELDRA_TEST_OUTPUT) / "mining", "tgbfort");

    fileMenu(x, w, 4);  // Exit: the plan and the tool
    const int exitCode = exitThroughFileMenu(x, w, program);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
    EXPECT_EQ(tooltables::readWithShapelib(data_ / "tgbfparz.dbf"), headlessTable);
}

}  // namespace
