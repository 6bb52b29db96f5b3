// The section through the example's triangulated survey as a user meets
// it: the survey opened from the command line, "Create a sectional view"
// in Orvantie's menu, the trace file selector cancelled and the proposed
// line, limits and exaggeration accepted. The headless window through the
// program's main loop and the program in the real window under Xvfb,
// answered through xdotool, show the same section pixel for pixel (both
// pictures kept in the tests' output folder); the same for the area
// diagram of the pit's characteristic.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fixedtext.h"
#include "launcher_install.h"
#include "measured_install.h"
#include "orvantie.h"
#include "plot_readers.h"
#include "real_session_fixture.h"
#include "tlv_screen.h"

namespace {

namespace fs = std::filesystem;
using namespace xtest;

class SurfaceWindow : public RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        MEASURED::install();
        table_ = project_ / "talveron" / "example" / "data" / "examsurv.dbf";
    }
    static int32_t position(const std::vector<TLV::MenuItem>& items, int32_t code) {
        const auto at = std::find_if(items.begin(), items.end(), [code](const TLV::MenuItem& i) { return i.code == code; });
        return static_cast<int32_t>(at - items.begin()) + 1;
    }
    // The position of the section in the menu of the triangulated survey.
    static int32_t sectionPosition() { return position(TLV::mainMenu({true, true, 17, false, 0, true, "exam"}), 18); }
    // The headless program started with the survey, the survey
    // triangulated (its triangles not seen; the run begins anew with the
    // outer contour the RAND positions gave).
    void startTriangulated() {
        enter(project_);
        int32_t status = -1;
        const std::string file = table_.string();
        const char* argv[] = {"talveron", file.c_str()};
        TLV::STARTUP(2, argv, status);
        ASSERT_EQ(status, 0);
        select(1079, position(TLV::mainMenu({true, true, 7, false, 0, false, "exam"}), 8));
        ok();
        cancel();             // no distance for an outer contour
        pressLabelled("no");  // the triangles not seen
    }
    // The program's main loop through the script given, and its end.
    void runToTheEnd() {
        TLV::MAINLOOP();
        TLV::SHUTDOWN();
        EXPECT_TRUE(window().scriptDone());
        TestFolder::enter(root_);
    }
    fs::path table_;
};

TEST_F(SurfaceWindow, TheSectionInBothWindows) {
    // The headless window, started with the survey: triangulated first
    // (its triangles not seen; the run begins anew with the outer contour
    // the RAND positions gave), then the section.
    PLATFORM::Raster section;
    {
        startTriangulated();
        ASSERT_FALSE(HasFatalFailure());
        select(1079, sectionPosition());
        ok();
        cancel();  // no trace file
        ok();      // the two points as proposed
        ok();      // the limits and the water level as proposed
        ok();      // the exaggeration 1
        window().action([&] { section = PLATFORM::snapshot(); });
        window().menu(TLV::kMenuFile, 4);  // Exit: the section and the tool
        cancel();                          // no other format
        runToTheEnd();
    }
    ASSERT_GT(drawnPixels(section), 5000);
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";

    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = programOutput();
    Process program({TALVERON_PROGRAM, table_.string()}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                    project_.string(), output);
    ASSERT_TRUE(program.started());
    const Window w = x.waitForWindow("tlvtools", program);
    ASSERT_NE(w, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(output);
    ASSERT_TRUE(answerFarDown(x, "Selection", sectionPosition(), program)) << "the menu: Create a sectional view";
    for (const char* key : {"Escape", "Return", "Return", "Return"})
        ASSERT_TRUE(answerBox(x, w, key)) << key << "; the program wrote: " << fileContent(output);
    showsAndKeeps(x, w, section, pictures, "survey_section");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
}

// The pit's characteristic: "Characteristic of a remaining pit" on the
// triangulated survey shows the area diagram alike in both windows; File,
// Exit leaves the diagram, the level table and the text tables are written
// and the program ends.
TEST_F(SurfaceWindow, ThePitsAreaDiagramInBothWindows) {
    PLATFORM::Raster diagram;
    {
        startTriangulated();
        ASSERT_FALSE(HasFatalFailure());
        select(1079, position(TLV::mainMenu({true, true, 17, false, 0, true, "exam"}), 21));
        ok();
        window().action([&] { diagram = PLATFORM::snapshot(); });
        window().menu(TLV::kMenuFile, 4);  // Exit: the diagram and the tool
        ok();                              // the decimal comma
        runToTheEnd();
    }
    ASSERT_GT(drawnPixels(diagram), 2000);
    EXPECT_TRUE(fs::exists(project_ / "result" / "examsurv.vol"));
    EXPECT_TRUE(fs::exists(project_ / "database" / "examsurvres.dbf"));
    fs::remove(project_ / "result" / "examsurv.vol");
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";

    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string output = programOutput();
    Process program({TALVERON_PROGRAM, table_.string()}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                    project_.string(), output);
    ASSERT_TRUE(program.started());
    const Window w = x.waitForWindow("tlvtools", program);
    ASSERT_NE(w, 0u) << "no window (" << x.windows() << "); the program wrote: " << fileContent(output);
    ASSERT_TRUE(answerFarDown(x, "Selection", position(TLV::mainMenu({true, true, 17, false, 0, true, "exam"}), 21), program))
        << "the menu: Characteristic of a remaining pit";
    showsAndKeeps(x, w, diagram, pictures, "survey_pit_area");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    EXPECT_TRUE(fs::exists(project_ / "result" / "examsurv.vol"));
}

}  // namespace
