// The launcher's title pass with the plot composition and the display
// loops installed as the program installs them: the main loop composes
// the title graphic into the graphic block and shows it in the map
// viewer's idle picture until the File menu is used, again after a change
// of project; a command-line run shows it once and runs its tool; a block
// too small for the title graphic fails the pass with the traceback; with
// the hooks left empty the launcher's own picture comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/display_state.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/compose/isograph.h"
#include "tests/support/picture_check.h"
#include "tests/support/launcher_fixture.h"
#include "foundation/store/memory.h"
#include "toolbox/display/redraw_hooks.h"
#include "toolbox/launcher/talveron.h"
#include "foundation/register/arrays.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/compose/tlvtitle.h"
#include "toolbox/launcher/tlvtools.h"

namespace {

using namespace TLV;

// What the title graphic is when composed on its own: its slots and block.
struct Title {
    int32_t slots = 0;
    std::vector<double> xs, ys;
};
Title composedAlone(int32_t capacity) {
    Title t;
    t.xs.assign(static_cast<size_t>(capacity), 0.0);
    t.ys.assign(static_cast<size_t>(capacity), 0.0);
    std::vector<double> x(32767), y(32767);
    t.slots = capacity;
    int32_t status = 0;
    COMPOSE::ISOTITRP(t.xs, t.ys, t.slots, x, y, 32767, status);
    EXPECT_EQ(status, 0);
    return t;
}

// The graphic block while it is shown, and what the screen showed.
struct Shown {
    int32_t fill = -1;
    bool sameAsAlone = false;
    int64_t drawn = 0, lightRed = 0;
    bool editGreyed = false, projectEnabled = false;
    std::string caption;
};

int32_t g_toolRuns = 0;
int32_t g_fillSeenByTool = -1;
// A tool that says what it did.
void fakeTool(const ToolArguments&, int32_t& status) {
    ++g_toolRuns;
    status = 0;
    DAFFIRM("The fake tool has done its work", 1);
}

class TitlePass : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        COMPOSE::install();
        DISPLAY::install();
        g_toolRuns = 0;
        installation();
        project("proj1");
        project("proj2");
        enter(root_ / "proj1");
    }
    void TearDown() override {
        SHUTDOWN();
        LauncherFixture::TearDown();
    }
    void start(std::vector<const char*> arguments = {}) {
        arguments.insert(arguments.begin(), "talveron");
        int32_t status = -1;
        STARTUP(static_cast<int>(arguments.size()), arguments.data(), status);
        ASSERT_EQ(status, 0);
    }
    // Looks at the graphic block and the screen while the title is shown.
    void watch(Shown& s) {
        window().action([&s] {
            s.fill = PLOT.graphicBlockFill;
            int32_t status = 0;
            auto xs = MEMORYMOD::lockView<double>(ARR::isoxgraf, status);
            auto ys = MEMORYMOD::lockView<double>(ARR::isoygraf, status);
            const Title alone = composedAlone(20000);
            // Slot for slot, bit for bit (header slots hold packed integers).
            const auto n = static_cast<size_t>(std::max(alone.slots, 0));
            s.sameAsAlone = status == 0 && alone.slots == s.fill && xs.size() >= n &&
                            std::memcmp(alone.xs.data(), xs.data(), n * sizeof(double)) == 0 &&
                            std::memcmp(alone.ys.data(), ys.data(), n * sizeof(double)) == 0;
            const PLATFORM::Raster r = PLATFORM::snapshot();
            s.drawn = static_cast<int64_t>(r.pixels().size()) - r.count(PLATFORM::paletteColour(screenSlot(90)));
            s.lightRed = r.count(PLATFORM::paletteColour(screenSlot(24)));
            const auto bar = PLATFORM::menuBar();
            s.editGreyed = bar[kMenuEdit - 1].greyed;
            s.projectEnabled = bar[0].items.size() >= 3 && !bar[0].items[2].greyed;
            s.caption = PLATFORM::title();
        });
    }
};

TEST_F(TitlePass, TitleGraphicShownByTheViewerAtStartAndAfterAProjectChange) {
    start();
    Shown first, second;
    watch(first);
    window().menu(kMenuFile, 3);  // Project...
    select(1004, 2);              // proj2
    ok();
    watch(second);
    window().menu(kMenuFile, 4);  // Exit
    EXPECT_EQ(MAINLOOP(), 0);
    EXPECT_TRUE(window().scriptDone());
    for (const Shown* s : {&first, &second}) {
        SCOPED_TRACE(s == &first ? "start" : "after the project change");
        // The title graphic in the graphic block, as composed on its own.
        EXPECT_GT(s->fill, 100);
        EXPECT_TRUE(s->sameAsAlone);
        // Drawn by the map viewer, not the launcher's own picture (whose
        // light red rectangle covers more than 10000 pixels).
        EXPECT_GT(s->drawn, 20000);
        EXPECT_LT(s->lightRed, 10000);
        // The idle picture: the Edit menu greyed, Project... offered.
        EXPECT_TRUE(s->editGreyed);
        EXPECT_TRUE(s->projectEnabled);
    }
    EXPECT_EQ(first.caption, "Project: proj1");
    EXPECT_EQ(second.caption, "Project: proj2");
    EXPECT_EQ(INSTALL.projectCode, "proj2");
    EXPECT_TRUE(MEMORYMOD::store().closed);
}

TEST_F(TitlePass, CommandLineRunShowsTheTitleOnceThenItsTool) {
    start({"Tlvclip", "/x/section.lin"});
    registerTool("Tlvclip", [](const ToolArguments& a, int32_t& status) {
        g_fillSeenByTool = PLOT.graphicBlockFill;
        fakeTool(a, status);
    });
    PLATFORM::clearScreen(0);
    const int32_t waits = window().waits;
    EXPECT_EQ(MAINLOOP(), 0);
    EXPECT_EQ(g_toolRuns, 1);
    // Shown once under "tlvtools", without waiting for the user.
    EXPECT_EQ(window().waits, waits);
    EXPECT_EQ(g_fillSeenByTool, composedAlone(LAUNCH.normalBlockSize).slots);
    // The title graphic: its coloured bands of the logo picture, black
    // frame and texts on white.
    EXPECT_TRUE(xtest::pictureHolds(raster(), xtest::titleGraphic()));
}

// The failure is shown with the traceback; the launcher's own picture
// keeps the File menu at hand (Exit ends the program normally).
TEST_F(TitlePass, BlockTooSmallForTheTitleIsReportedAndTheOwnPictureShown) {
    start();
    LAUNCH.normalBlockSize = 40;
    window().menu(kMenuFile, 4);
    EXPECT_EQ(MAINLOOP(), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxShown("ISOTITRP"));
    EXPECT_TRUE(boxShown("TALVERON"));
    EXPECT_EQ(PLOT.graphicBlockFill, 0);
    EXPECT_GT(raster().count(colour(24)), 10000);
    EXPECT_TRUE(MEMORYMOD::store().closed);
}

TEST_F(TitlePass, WithoutThePlotCompositionTheLaunchersOwnPicture) {
    titleServices() = TitleServices{};
    start();
    Shown s;
    watch(s);
    window().menu(kMenuFile, 4);
    EXPECT_EQ(MAINLOOP(), 0);
    EXPECT_EQ(s.fill, 0);
    EXPECT_GT(s.lightRed, 10000);
}

}  // namespace
