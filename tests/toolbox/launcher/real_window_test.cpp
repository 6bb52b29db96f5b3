// The real window: the test starts its own X server (Xvfb) on a free
// display, starts talveron in a project there, and checks that the program
// opens its window with its title and menus; that a screenshot of its
// graphics window, taken from outside through the X server, equals pixel
// for pixel the raster that the headless window draws for the same
// session (started with the layers the program installs, so that the
// title graphic is shown by the map viewer's idle picture); that a mouse
// click and menu choices sent by xdotool reach the program (the idle
// picture takes the click without a change, "Tool... " shows the tool list
// in its own window, which Escape cancels, "Exit" ends the program with
// exit code 0).
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "tests/support/picture_check.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/launcher/launcher_install.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/platform/plt_fltk.h"
#include "toolbox/launcher/talveron.h"
#include "tests/support/test_folder.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Process;
using xtest::XServer;

class RealWindow : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("realwin");
        install_ = folder_->path() / "talveron";
        project_ = install_ / "proj1";
        fs::create_directories(project_);
        writeContent(install_ / "talveron.cfg", "talveron\n" + install_.string() +
                                                    "\n512\nno\nx\nno\nnotepad\n\nno\nv1\nno\nno\n12\n3\nenglish\nyes\n");
        writeContent(project_ / "filname", "geodbs   " + (project_ / "database").string() + "\ngeosav   " +
                                               (project_ / "save").string() + "\nmemory   64\n");
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    // The same session in the headless window, in the same project: the
    // raster before any input and after a click at the pixel.
    void headlessSession(int32_t px, int32_t py, PLATFORM::Raster& start, PLATFORM::Raster& marked) {
        TestFolder::enter(project_);
        // The program's start-up: the launcher's dialogs, the layers above.
        LAUNCHER::install();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        int32_t status = -1;
        const char* argv[] = {"talveron"};
        TLV::STARTUP(1, argv, status);
        ASSERT_EQ(status, 0);
        window().action([&] { start = PLATFORM::snapshot(); });
        window().click(px, py);
        window().action([&] { marked = PLATFORM::snapshot(); });
        window().menu(TLV::kMenuFile, 4);
        TLV::MAINLOOP();
        TLV::SHUTDOWN();
        TestFolder::enter(folder_->path());
    }
    // Polls the window's graphics area until it shows the expected raster.
    bool shows(XServer& x, Window w, const PLATFORM::Raster& expected, int64_t& differing) {
        return x.waitShows(w, 0, PLATFORM::kMenuBarHeight, expected, differing);
    }
    bool xdotool(const XServer& x, const std::vector<std::string>& arguments) {
        return xtest::xdotool(x, arguments, folder_->file("xdotool.txt"));
    }

    std::unique_ptr<TestFolder> folder_;
    fs::path install_, project_;
};

TEST_F(RealWindow, TalveronOpensItsWindowAndTakesAClickAndAMenuChoice) {
    XServer x(folder_->file("xvfb.txt"));
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";

    // Where the click goes: a pixel of the picture's white background.
    const int32_t px = 300, py = 275;
    PLATFORM::Raster start, marked;
    headlessSession(px, py, start, marked);
    ASSERT_EQ(start.width(), 1024);
    // The title graphic: its coloured bands of the logo picture, black
    // frame and texts on white.
    ASSERT_TRUE(xtest::pictureHolds(start, xtest::titleGraphic()));
    // The idle picture waits for the File menu; a click changes nothing.
    ASSERT_EQ(start, marked);

    const std::string output = folder_->file("talveron.txt");
    // The X libraries keep allocations of their own to the end: the leak
    // check is left to the headless tests of the same code.
    Process program({TALVERON_PROGRAM}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, project_.string(),
                    output);
    ASSERT_TRUE(program.started());
    const Window w = x.waitForWindow("Project: proj1", program);
    ASSERT_NE(w, 0u) << "no window \"Project: proj1\" (" << x.windows()
                     << (program.running() ? "; the program runs" : "") << "); the program wrote: " << fileContent(output);

    int64_t differing = 0;
    EXPECT_TRUE(shows(x, w, start, differing)) << differing << " pixels differ from the headless window";

    // A click on the picture: taken by the idle picture without a change.
    ASSERT_TRUE(xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(px),
                            std::to_string(py + PLATFORM::kMenuBarHeight), "click", "1"}));
    EXPECT_TRUE(shows(x, w, marked, differing)) << differing << " pixels differ after the click";

    // "Tool... " in the File menu (Alt+F opens it; the items that can be
    // chosen are Tool..., Project... and Exit) shows the tool list in a
    // window of its own; Escape there cancels it, and the title picture
    // comes back anew.
    ASSERT_TRUE(xtest::chooseFirstFileItem(x, w, program, folder_->file("xdotool.txt")))
        << "no File menu with Tool... (" << x.windows() << "); the program wrote: " << fileContent(output);
    const Window list = x.waitForWindow("Selection", program);
    ASSERT_NE(list, 0u) << "no tool list; the program wrote: " << fileContent(output);
    EXPECT_TRUE(x.pressAndWaitGone(list, {"Escape"}, folder_->file("xdotool.txt")))
        << "the tool list stayed open after Escape";
    EXPECT_TRUE(shows(x, w, start, differing)) << differing << " pixels differ from the title picture after Cancel";

    // "Exit" in the File menu ends the program normally.
    std::string why;
    ASSERT_TRUE(xtest::chooseFileItem(x, w, program, xtest::kExitItem, folder_->file("xdotool.txt"), why))
        << "File, Exit: " << why << "; the program wrote: " << fileContent(output);
    const int exitCode = program.wait(xtest::kWaitLimit);
    EXPECT_EQ(exitCode, 0) << "the program wrote: " << fileContent(output);
}

}  // namespace
