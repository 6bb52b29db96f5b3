// The characteristic of the example's surveyed pit as a user meets it: the
// survey opened from the command line and triangulated, then
// "Characteristic of a remaining pit" in Orvantie's menu. The headless
// window through the program's main loop and the program in the real
// window under Xvfb, answered through xdotool, show the same area diagram
// pixel for pixel (both pictures kept in the tests' output folder); File,
// Exit leaves the diagram, the level table and the text tables are
// written, and the program ends.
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

class PitLakeWindow : public RealSessionFixture {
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
    static int32_t characteristicPosition() {
        return position(TLV::mainMenu({true, true, 17, false, 0, true, "exam"}), 21);
    }
    fs::path table_;
};

TEST_F(PitLakeWindow, TheAreaDiagramInBothWindows) {
    PLATFORM::Raster diagram;
    {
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
        select(1079, characteristicPosition());
        ok();
        window().action([&] { diagram = PLATFORM::snapshot(); });
        window().menu(TLV::kMenuFile, 4);  // Exit: the diagram and the tool
        ok();                              // the decimal comma
        TLV::MAINLOOP();
        TLV::SHUTDOWN();
        EXPECT_TRUE(window().scriptDone());
        TestFolder::enter(root_);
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
    ASSERT_TRUE(answerFarDown(x, "Selection", characteristicPosition(), program))
        << "the menu: Characteristic of a remaining pit";
    showsAndKeeps(x, w, diagram, pictures, "survey_pit_area");
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(output);
    EXPECT_TRUE(fs::exists(project_ / "result" / "examsurv.vol"));
}

}  // namespace
