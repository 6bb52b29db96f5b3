// The tool list in the real window: under an Xvfb of the test's own the
// selection dialog of the tools (File, "Tool... ") is shown by the
// interactive backend with all 44 tools, and no line of its list is cut:
// each description fits beside the list's scroll bar in the window's font,
// in both languages; the dialog lies within the screen; Escape cancels it.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "tests/support/launcher_fixture.h"
#include "tests/support/x_server.h"
#include "toolbox/launcher/tlvtools.h"
#include "toolbox/platform/plt_fltk.h"
#include "tests/support/x_leak_suppressions.h"

namespace {

using namespace std::chrono_literals;
using xtest::XServer;

class ToolListWindow : public LauncherFixture {};

TEST_F(ToolListWindow, ShowsEveryToolWithItsWholeDescription) {
    TestFolder folder("toollist");
    XServer x(folder.file("xvfb.txt"));
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", x.name().c_str(), 1);
    ASSERT_TRUE(PLATFORM::displayAvailable());
    struct Shown {
        int32_t chosen = 0;
        std::vector<std::string> cut;
        bool found = false, inside = false;
    };
    for (const int32_t language : {1, 2}) {
        SCOPED_TRACE(language);
        INSTALL.language = language;
        TLV::buildToolTable();
        // Every tool offered (the NTv2 grid and the result tables there).
        for (auto& t : TLV::LAUNCH.tools) t.hidden = false;
        const std::string title = language == 1 ? "Selection" : "Auswahl";
        Shown shown;
        PLATFORM::runInWindow([&] {
            std::thread helper([&] {
                const Window w = x.waitForWindow(title);
                shown.found = w != 0;
                if (w == 0) return;
                shown.cut = PLATFORM::cutDialogLabels();
                XWindowAttributes a{};
                ::Window child = 0;
                int px = 0, py = 0;
                if (XGetWindowAttributes(x.display(), w, &a) != 0 &&
                    XTranslateCoordinates(x.display(), w, DefaultRootWindow(x.display()), 0, 0, &px, &py, &child))
                    shown.inside = px >= 0 && py >= 0 && px + a.width <= 1280 && py + a.height <= 1024;
                x.pressAndWaitGone(w, {"Escape"}, folder.file("xdotool.txt"));
            });
            shown.chosen = TLV::GETSELTOOL("Select tool to be executed", TLV::toolShortNames(), TLV::kToolCount, "");
            helper.join();
            return 0;
        });
        ASSERT_TRUE(shown.found) << "no tool list \"" << title << "\" (" << x.windows() << ")";
        EXPECT_TRUE(shown.cut.empty()) << "cut: " << ::testing::PrintToString(shown.cut);
        EXPECT_TRUE(shown.inside) << "the tool list does not lie within the screen";
        EXPECT_EQ(shown.chosen, -1);
    }
    if (saved.empty()) {
        unsetenv("DISPLAY");
    } else {
        setenv("DISPLAY", saved.c_str(), 1);
    }
}

}  // namespace
