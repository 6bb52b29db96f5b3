// The duplicate dialogue in the real window under Xvfb: the program
// started with a table of two groups of near points, "Check duplicates"
// answered for the dialogue, the second row of the first group chosen in
// the dialog's list with the mouse and the dialogue stopped with its Exit
// button, the menu left and the program ended by File, Exit; the table
// then holds the mark in exactly that record (read by shapelib), and the
// dialog's screen is kept in the tests' output folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "toolbox/tools/measured/measured_install.h"
#include "tests/support/doc_picture.h"
#include "tests/support/real_session_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

namespace fs = std::filesystem;
using namespace xtest;

class DuplicatesWindow : public RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        MEASURED::install();
        table_ = project_ / "talveron" / "example" / "data" / "doubles.dbf";
        const std::vector<dbtest::Field> fields = {{"PUNKT", 'N', 5}, {"X", 'N', 11, 3}, {"Y", 'N', 11, 3},
                                                   {"Z", 'N', 7, 3},  {"ZEXP", 'N', 3},   {"PNAME", 'C', 16},
                                                   {"SYM", 'N', 2},   {"COL", 'N', 2},    {"ART", 'C', 1},
                                                   {"DEL", 'C', 1},   {"COM", 'C', 10}};
        auto p = [](int n, const std::string& x, const std::string& y) {
            return std::vector<std::string>{std::to_string(n), x, y, "1", "", "p" + std::to_string(n), "", "", "", "", ""};
        };
        tooltables::writeTable(table_, fields,
                               {p(1, "4591100", "5711100"), p(2, "4591100.5", "5711100"), p(3, "4591500", "5711500"),
                                p(4, "4591500.5", "5711500"), p(5, "4591900", "5711900")});
    }
    fs::path table_;
};

TEST_F(DuplicatesWindow, TheDialogueMarksTheRowChosen) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = programOutput();
    Process program({TALVERON_PROGRAM, table_.string()}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                    project_.string(), output);
    ASSERT_TRUE(program.started());
    const Window w = x.waitForWindow("tlvtools", program);
    ASSERT_NE(w, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(output);
    ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the menu: Check duplicates";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "in the dialogue: yes";
    ASSERT_TRUE(answerBox(x, w, "Return")) << "the distance: 10";
    // The first group: its second row clicked in the list until it shows
    // chosen, then Exit.
    const Window d = x.waitForWindow("Double points", program);
    ASSERT_NE(d, 0u) << "no dialog of the first group; the program wrote: " << fileContent(output);
    x.waitDrawn(d);
    const std::string log = (root_ / "xdotool.txt").string();
    const PLATFORM::Raster before = x.captureWhole(d);
    x.focus(d, log);
    ASSERT_TRUE(xdotool(x, {"mousemove", "--window", std::to_string(d), "200", "62", "click", "1"}));
    EXPECT_TRUE(xtest::waitUntil([&] { return x.captureWhole(d) != before; })) << "the second row not chosen";
    x.waitDrawn(d);
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    EXPECT_TRUE(x.captureWhole(d).writePng((pictures / "duplicate_dialogue_real_window.png").string()));
    DOCPICTURE::expectShown(pictures / "duplicate_dialogue_real_window.png", "example/orvantie_duplicate_dialogue.png");
    ASSERT_TRUE(xdotool(x, {"mousemove", "--window", std::to_string(d), "795", "434", "click", "1"}));
    EXPECT_TRUE(x.waitGone(d)) << "Exit (0)";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the table saved";
    ASSERT_TRUE(answerBox(x, w, "Escape")) << "the menu again: leave";
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    std::string marks;
    for (const auto& r : tooltables::readWithShapelib(table_)) marks += r.at("del").empty() ? "." : r.at("del");
    EXPECT_EQ(marks, ".y...");
}

}  // namespace
