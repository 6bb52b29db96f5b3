// The save box of a graphic in the real window, under an Xvfb of the test's
// own: a name typed into a folder that is not there is refused in a message
// box of the window ("The folder is not there; nothing is saved in it:",
// the folder and "No such file or directory"), nothing is made, and the
// save box comes again, which Escape cancels. The test waits on each box
// being mapped and on the refusal's text in the box, typed into and
// answered with keys sent by xdotool.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scoped_variable.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/x_server.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/platform/plt_fltk.h"
#include "tests/support/x_leak_suppressions.h"
// After the program's headers: the X headers' macros (None) would clash.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace {

namespace fs = std::filesystem;
using xtest::XServer;

class SaveBoxRealWindow : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        PLATFORM::reset();
    }
    void TearDown() override {
        PLATFORM::reset();
        ToolProjectFixture::TearDown();
    }
};

// The X window of the shown FLTK window of the title (any title when
// empty) whose widgets' labels hold every one of the words (a message
// box's text), 0 while there is none; read in FLTK's lock while the
// window's thread waits for events.
Window shownWindow(const std::string& title, const std::vector<std::string>& words = {}) {
    Window found = 0;
    Fl::lock();
    for (Fl_Window* w = Fl::first_window(); w != nullptr && found == 0; w = Fl::next_window(w)) {
        if (!w->shown() || !w->visible()) continue;
        if (!title.empty() && (w->label() == nullptr || title != w->label())) continue;
        std::string said;
        for (int i = 0; i < w->children(); ++i)
            if (w->child(i)->label() != nullptr) said += std::string(w->child(i)->label()) + "\n";
        bool all = true;
        for (const std::string& word : words) all = all && said.find(word) != std::string::npos;
        if (all) found = fl_xid(w);
    }
    Fl::unlock();
    return found;
}

// Waits until such a window is mapped on the X server; 0 when none comes.
Window waitMapped(XServer& x, const std::string& title, const std::vector<std::string>& words = {}) {
    Window w = 0;
    xtest::waitUntil([&] {
        w = shownWindow(title, words);
        return w != 0 && x.viewable(w);
    });
    return w != 0 && x.viewable(w) ? w : 0;
}

// Closes with Escape whatever box is still open (modal), so that the
// program's routine ends after a failed look as well.
void closeOpenBoxes(XServer& x, const std::string& log) {
    for (int k = 0; k < 5; ++k) {
        Fl::lock();
        Fl_Window* modal = Fl::modal();
        const Window w = modal != nullptr && modal->shown() ? fl_xid(modal) : 0;
        Fl::unlock();
        if (w == 0) return;
        x.focus(w, log);
        x.pressAndWaitGone(w, {"Escape"}, log);
    }
}

TEST_F(SaveBoxRealWindow, ANameInAMissingFolderIsRefusedInABoxAndTheSaveBoxComesAgain) {
    XServer x((folder_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const ScopedVariable display("DISPLAY", x.name().c_str());
    ASSERT_TRUE(PLATFORM::displayAvailable());
    const fs::path typed = folder_ / "nothere" / "plan.tlv";
    const std::string log = (folder_.parent_path() / "xdotool.txt").string();
    bool typedIn = false, refusalMapped = false, refusalAnswered = false, againShown = false;
    int32_t status = -1, chosen = -1;
    const int result = PLATFORM::runInWindow([&] {
        std::thread helper([&] {
            // Whatever the looks found, no box is left open at the end.
            struct Closing {
                XServer& x;
                const std::string& log;
                ~Closing() { closeOpenBoxes(x, log); }
            } closing{x, log};
            // The save box: the name typed into its name field, Return.
            Window box = waitMapped(x, "TALVERON file selector box");
            if (box == 0) return;
            x.waitDrawn(box);
            x.focus(box, log);
            const std::string id = std::to_string(box);
            typedIn = xtest::xdotool(x, {"mousemove", "--window", id, "100", "43", "click", "1"}, log) &&
                      xtest::xdotool(x, {"key", "--delay", "300", "ctrl+a", "BackSpace"}, log) &&
                      xtest::xdotool(x, {"type", "--delay", "20", "--", typed.string()}, log) &&
                      x.pressAndWaitGone(box, {"Return"}, log);
            if (!typedIn) return;
            // The refusal: a box mapped with its text, answered with Return.
            const Window refusal = waitMapped(x, "", {"The folder is not there; nothing is saved in it:",
                                                      (folder_ / "nothere").string(), "No such file or directory"});
            refusalMapped = refusal != 0;
            if (!refusalMapped) return;
            x.focus(refusal, log);
            refusalAnswered = x.pressAndWaitGone(refusal, {"Return"}, log);
            // The save box again, cancelled.
            box = waitMapped(x, "TALVERON file selector box");
            againShown = box != 0;
            if (againShown) {
                x.focus(box, log);
                EXPECT_TRUE(x.pressAndWaitGone(box, {"Escape"}, log));
            }
        });
        std::string file = (folder_ / "isoline" / "plan.tlv").string();
        std::vector<double> xs(16), ys(16);
        TLV::ISOOTHER("plan", "", file, {}, 0, chosen, TLV::BlockBuffers{xs, ys, 16, xs, ys, 16}, status);
        helper.join();
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(typedIn) << "the name was not typed into the save box: " << fileContent(log);
    EXPECT_TRUE(refusalMapped) << "no box with the refusal's text";
    EXPECT_TRUE(refusalAnswered) << "the refusal's box stayed";
    EXPECT_TRUE(againShown) << "the save box did not come again";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(fs::exists(typed.parent_path()));
}

}  // namespace
