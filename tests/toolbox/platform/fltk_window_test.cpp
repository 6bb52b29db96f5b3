// The interactive backend under an Xvfb of the test's own: the program's
// routine runs in the worker thread beside FLTK's event loop; a message
// box, a question and a modal dialog built from its table of controls are
// shown in the window's thread and answered with keys sent by xdotool; the
// worker gets the answers and the dialog's values; the status bar and the
// title follow the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "plt_dialog.h"
#include "plt_fltk.h"
#include "plt_window.h"
#include "test_folder.h"
#include "tlv_screen.h"
#include "toolbox_fixture.h"
#include "x_server.h"

// The X and font libraries keep allocations of their own to the end.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libX11.so\nleak:libxcb\nleak:libfontconfig.so\nleak:libfltk.so\nleak:libXft\nleak:libXrender\n"
           "leak:libfreetype\nleak:libexpat\n";
}

namespace {

using namespace std::chrono_literals;
using xtest::XServer;

class FltkWindow : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        PLATFORM::reset();
        folder_ = std::make_unique<TestFolder>("fltkwin");
    }
    void TearDown() override {
        PLATFORM::reset();
        folder_.reset();
        ToolboxFixture::TearDown();
    }
    // Waits until a top-level window of the title is shown, gives it the
    // input focus, types the text into it (when any), then presses the key
    // until the window has gone.
    void answer(XServer& x, const std::string& title, const std::string& text, const std::string& key) {
        const Window w = x.waitForWindow(title);
        ASSERT_TRUE(w != 0 && x.viewable(w)) << "no window " << title;
        const std::string log = folder_->file("xdotool.txt");
        x.focus(w, log);
        if (!text.empty()) {
            EXPECT_TRUE(xtest::xdotool(x, {"type", "--delay", "50", text}, log)) << fileContent(log);
        }
        EXPECT_TRUE(x.pressUntilGone(w, {key}, log)) << title << " still shown";
    }
    std::unique_ptr<TestFolder> folder_;
};

constexpr PLATFORM::ControlTemplate kControls[] = {
    {10, PLATFORM::ControlKind::Label, 10, 10, 200, 20, "Name"},
    {11, PLATFORM::ControlKind::Edit, 10, 35, 200, 25, ""},
    {12, PLATFORM::ControlKind::CheckBox, 10, 70, 200, 25, "visible"},
    {PLATFORM::kOk, PLATFORM::ControlKind::DefaultButton, 10, 110, 80, 25, "OK"},
    {PLATFORM::kCancel, PLATFORM::ControlKind::Button, 100, 110, 80, 25, "Cancel"},
};
constexpr PLATFORM::DialogTemplate kLayout{201, "Layer name", 220, 150, kControls};

TEST_F(FltkWindow, TheWorkerShowsBoxesAndDialogsInTheWindowsThread) {
    XServer x(folder_->file("xvfb.txt"));
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the FLTK window is not tested.";
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", x.name().c_str(), 1);
    ASSERT_TRUE(PLATFORM::displayAvailable());

    bool yes = false, no = true;
    int32_t dialogResult = 0;
    std::string text;
    bool checkedAfter = true;
    std::string frameTitle;
    PLATFORM::FrameGeometry frame;
    const int result = PLATFORM::runInWindow([&] {
        EXPECT_TRUE(PLATFORM::windowShown());
        frame = PLATFORM::frameGeometry();
        PLATFORM::setTitle("Project: fltk");
        PLATFORM::showStatusBar(true);
        PLATFORM::setStatusMessage("X = 1 m");

        std::thread helper([&] { answer(x, "Question", "", "Return"); });
        yes = SCREEN::backend().messageBox("Question", "Go on?", 3);
        helper.join();
        helper = std::thread([&] { answer(x, "Question", "", "Escape"); });
        no = SCREEN::backend().messageBox("Question", "Stop?", 4);
        helper.join();

        // The dialog: a text typed into its field, the box switched by a
        // program callback, Return for OK.
        PLATFORM::Dialog d(kLayout);
        d.setChecked(12, true);
        d.setCallback(11, [](PLATFORM::Dialog& dialog, int32_t) { dialog.setChecked(12, false); });
        helper = std::thread([&] { answer(x, "Layer name", "abc", "Return"); });
        dialogResult = d.run();
        helper.join();
        text = d.text(11);
        checkedAfter = d.checked(12);
        frameTitle = PLATFORM::title();
        return 7;
    });
    if (saved.empty()) {
        unsetenv("DISPLAY");
    } else {
        setenv("DISPLAY", saved.c_str(), 1);
    }
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(PLATFORM::windowShown());
    EXPECT_EQ(frame.x, PLATFORM::kDefaultFrame.x);
    EXPECT_EQ(frame.width, PLATFORM::kDefaultFrame.width);
    EXPECT_EQ(frame.height, PLATFORM::kDefaultFrame.height);
    EXPECT_TRUE(yes);
    EXPECT_FALSE(no);
    EXPECT_EQ(dialogResult, PLATFORM::kOk);
    EXPECT_EQ(text, "abc");
    EXPECT_FALSE(checkedAfter);
    EXPECT_EQ(frameTitle, "Project: fltk");
}

// Two sessions of the window one after another in one process, each test
// with the X server object of its own, as the real-window tests of one
// program run them: in each the status bar is switched on through its
// Window menu item while the window's thread draws it. The second session
// gets its window on the server (looked up there by its title), its menu
// and its end like the first; the server that served the first session
// must still carry the window library's connection.
TEST_F(FltkWindow, ASecondSessionAfterTheFirstServerObjectHasGone) {
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        XServer x(folder_->file("xvfb" + std::to_string(session) + ".txt"));
        if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the FLTK window is not tested.";
        setenv("DISPLAY", x.name().c_str(), 1);
        ASSERT_TRUE(PLATFORM::displayAvailable());
        PLATFORM::reset();
        const std::string title = "Session " + std::to_string(session);
        Window found = 0;
        bool shown = false;
        int32_t height = 0, heightWithBar = 0;
        const int result = PLATFORM::runInWindow([&] {
            PLATFORM::setTitle(title);
            found = x.waitForWindow(title);
            height = PLATFORM::frameGeometry().height;
            // Window, Status bar: the item the user chooses.
            EXPECT_TRUE(PLATFORM::chooseMenuItem(5, 1));
            shown = PLATFORM::statusBarShown();
            heightWithBar = PLATFORM::frameGeometry().height;
            return 10 + session;
        });
        EXPECT_EQ(result, 10 + session);
        EXPECT_NE(found, 0u) << "no window " << title << " on " << x.name();
        EXPECT_TRUE(shown);
        EXPECT_EQ(height - heightWithBar, PLATFORM::kStatusBarHeight);
    }
    if (saved.empty()) {
        unsetenv("DISPLAY");
    } else {
        setenv("DISPLAY", saved.c_str(), 1);
    }
}

}  // namespace
