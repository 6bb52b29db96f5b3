// Duriruzu on the example's run in the real window: the test starts its own
// X server (Xvfb), runs talveron in the example's run laid into an
// installation and goes through the session with keys and clicks sent by
// xdotool: File, Tool..., Duriruzu, no head offset, the run's flow unit,
// the partial densities in mg/l, all output times, the decimal comma, the
// filter wells, the first well, the proposed file. The table the program
// writes must equal byte for byte the one that the same answers give in the
// headless window; the menu of the kinds is kept as a picture.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "toolbox/tools/hydrograph/duriruzu.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/doc_picture.h"
#include "tests/support/real_session_fixture.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

// The example's tool list has Duriruzu second; its run's kinds: boundary
// conditions, filter wells, rivers, balances, measured values and the list
// file; its flow unit m3/d, the fourth of the list.
constexpr int32_t kDuriruzu = 2, kFilterWells = 2, kFlowUnit = 4;

class DuriruzuWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        // The run's own tables in gangline (the engine's boundary table)
        // are not the tool's.
        if (fs::exists(project_ / "gangline"))
            for (const auto& e : fs::directory_iterator(project_ / "gangline")) before_.insert(e.path());
    }
    // The k-th object of the range dialog (its list below the mask field).
    bool answerRange(XServer& x, int32_t k, Process& program) {
        constexpr int32_t kRangeListTop = 64;
        return answerList(x, "Selection", k, kRangeListTop, program);
    }
    // The one table file that the tool wrote into the project's folder
    // gangline (empty when there is none).
    fs::path theTable() const {
        if (!fs::exists(project_ / "gangline")) return {};
        for (const auto& e : fs::directory_iterator(project_ / "gangline"))
            if (e.path().extension() == ".txt" && !before_.contains(e.path())) return e.path();
        return {};
    }
    std::set<fs::path> before_;
};

TEST_F(DuriruzuWindow, TheTableOfTheRealWindowIsTheHeadlessOne) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    // The same answers in the headless window.
    std::string expected;
    fs::path written;
    {
        enter(project_);
        INSTALL.language = 1;
        INSTALL.projectCode = "example";
        openStore(64);
        cancel();                  // no head offset
        select(1082, kFlowUnit);   // the run's flow unit, the current choice
        cancel();                  // the partial densities in mg/l
        ok();                      // Return: all output times
        pressLabelled("Decimal comma");
        select(1082, kFilterWells);
        ok();
        select(1165, 1);  // the first well alone
        ok();
        ok();      // the proposed file
        cancel();  // no further wells
        cancel();  // leave the kinds
        int32_t status = -1;
        HYDROGRAPH::DURIRUZU(status);
        ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        written = theTable();
        ASSERT_FALSE(written.empty());
        expected = fileContent(written);
        ASSERT_GT(expected.size(), 100u);
        fs::remove(written);
        TestFolder::enter(root_);
    }

    const std::string output = programOutput();
    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    ASSERT_TRUE(answer(x, "Selection", kDuriruzu, program)) << "the tool list";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the head offset";
    ASSERT_TRUE(answer(x, "Selection", kFlowUnit, program)) << "the flow unit";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the density unit";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the output times: Return takes all";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the decimal comma";
    // The menu of the kinds, kept for a person to look at (and for the
    // README), then the filter wells.
    {
        Window menu = 0;
        ASSERT_TRUE(xtest::waitUntil([&] { return (menu = x.dialog(w)) != 0 && x.viewable(menu); }));
        x.waitDrawn(menu);
        const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "hydrograph";
        fs::create_directories(out);
        EXPECT_TRUE(x.captureWhole(menu).writePng((out / "duriruzu_menu.png").string()));
        DOCPICTURE::expectShown(out / "duriruzu_menu.png", "example/duriruzu_menu.png");
    }
    ASSERT_TRUE(answer(x, "Selection", kFilterWells, program)) << "the kinds";
    ASSERT_TRUE(answerRange(x, 1, program)) << "the first well";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the proposed file";
    const bool same = xtest::waitUntil([&] { return !theTable().empty() && fileContent(theTable()) == expected; });
    if (theTable().empty()) {
        std::string title;
        x.dialog(w, &title);
        FAIL() << "no table was written in the real window (the dialog shown: '" << title
               << "'; windows: " << x.windows() << "); the program wrote: " << fileContent(output);
    }
    EXPECT_TRUE(same) << "the table written in the real window is the headless one";
    ASSERT_EQ(theTable(), written);
    // The table, kept beside the picture (the README shows its first lines).
    std::error_code failed;
    EXPECT_TRUE(fs::copy_file(written, fs::path(VELDRA_TEST_OUTPUT) / "hydrograph" / "duriruzu_well.txt",
                              fs::copy_options::overwrite_existing, failed))
        << "the table kept beside the picture: " << failed.message();
    EXPECT_TRUE(answerBox(x, w, "Return")) << "the saved message";
    EXPECT_TRUE(answerBox(x, w, "Escape")) << "the wells again";
    EXPECT_TRUE(answerBox(x, w, "Escape")) << "the kinds again";
    const int exitCode = exitThroughFileMenu(x, w, program);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
}

}  // namespace
