// The interactive backend under an Xvfb of the test's own: the program's
// routine runs in the worker thread beside FLTK's event loop; a message
// box, a question and a modal dialog built from its table of controls are
// shown in the window's thread and answered with keys sent by xdotool; the
// worker gets the answers and the dialog's values; the status bar and the
// title follow the program. What a user does in a dialog survives when the
// program's thread applies an earlier action in the middle of it.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "toolbox/platform/plt_dialog.h"
#include "toolbox/platform/plt_fltk.h"
#include "toolbox/platform/plt_window.h"
#include "tests/support/progress_watch.h"
#include "tests/support/test_folder.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "tests/support/toolbox_fixture.h"
#include "tests/support/x_server.h"
#include "tests/support/x_leak_suppressions.h"

namespace {

using namespace std::chrono_literals;
using xtest::XServer;
using PLATFORM::Dialog;
using PLATFORM::DialogStage;

// DISPLAY names the test's X server while the object lives.
class DisplayVariable {
  public:
    explicit DisplayVariable(const std::string& name) {
        const char* previous = std::getenv("DISPLAY");
        if (previous != nullptr) saved_ = previous;
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~DisplayVariable() {
        if (saved_.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", saved_.c_str(), 1);
        }
    }
    DisplayVariable(const DisplayVariable&) = delete;
    DisplayVariable& operator=(const DisplayVariable&) = delete;

  private:
    std::string saved_;
};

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
        EXPECT_TRUE(x.pressAndWaitGone(w, {key}, log)) << title << " still shown";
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
    const DisplayVariable display(x.name());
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

// The labels of the shown buttons of the FLTK window titled so, read in
// FLTK's lock while the window's thread waits for events.
std::vector<std::string> buttonLabels(const std::string& title) {
    std::vector<std::string> labels;
    Fl::lock();
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
        if (w->label() == nullptr || title != w->label()) continue;
        for (int i = 0; i < w->children(); ++i) {
            const auto* b = dynamic_cast<const Fl_Button*>(w->child(i));
            if (b != nullptr && b->visible() && b->label() != nullptr) labels.emplace_back(b->label());
        }
    }
    Fl::unlock();
    return labels;
}

// The words of the boxes' buttons follow the installation's language
// (headless): Close, Yes, No; German "Schlie\xDF" "en", Ja, Nein.
TEST_F(FltkWindow, TheBoxesButtonsSpeakTheInstallationsLanguage) {
    struct Case {
        int32_t language;
        std::string close, yes, no;
    };
    const Case cases[] = {{1, "Close", "Yes", "No"}, {2, "Schlie\xDF" "en", "Ja", "Nein"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        INSTALL.language = c.language;
        const SCREEN::ButtonWords words = SCREEN::buttonWords();
        EXPECT_EQ(words.close, c.close);
        EXPECT_EQ(words.yes, c.yes);
        EXPECT_EQ(words.no, c.no);
    }
    INSTALL.language = 1;
}

// FLTK's file chooser takes the words of the request for its name field and
// its type filter, and its own again for a request without them (headless:
// the labels are the chooser's static texts).
TEST_F(FltkWindow, TheFileChoosersLabelsAreTheRequestsWords) {
    PLATFORM::FileRequest german;
    german.nameLabel = "Dateiname:";
    german.typeLabel = "Erweiterung:";
    PLATFORM::chooserLabels(german);
    EXPECT_STREQ(Fl_File_Chooser::filename_label, "Dateiname:");
    EXPECT_STREQ(Fl_File_Chooser::show_label, "Erweiterung:");
    PLATFORM::chooserLabels(PLATFORM::FileRequest{});
    EXPECT_STREQ(Fl_File_Chooser::filename_label, "Filename:");
    EXPECT_STREQ(Fl_File_Chooser::show_label, "Show:");
}

// In the window: an information box and an error box carry the one button
// of the language's word (not FLTK's "Close" in a German installation), a
// question its Yes and No (in the order of the box's buttons), and so does
// a yes/no question of DAFFIRM asked of the window's own question box
// (kind 0); each answered with Return.
TEST_F(FltkWindow, TheBoxesButtonsInTheWindowSpeakTheInstallationsLanguage) {
    XServer x(folder_->file("xvfb.txt"));
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the FLTK window is not tested.";
    const DisplayVariable display(x.name());
    ASSERT_TRUE(PLATFORM::displayAvailable());
    struct Case {
        int32_t language, kind;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {2, 2, {"Schlie\xDF" "en"}}, {2, 1, {"Schlie\xDF" "en"}}, {2, 3, {"Ja", "Nein"}},
        {1, 2, {"Close"}},            {1, 1, {"Close"}},            {1, 3, {"Yes", "No"}},
        {2, 0, {"Ja", "Nein"}},       {1, 0, {"Yes", "No"}},
    };
    std::vector<std::vector<std::string>> seen;
    PLATFORM::runInWindow([&] {
        // The frame titled otherwise than the question box ("talveron").
        PLATFORM::setTitle("Project: boxes");
        for (const Case& c : cases) {
            INSTALL.language = c.language;
            const std::string title = c.kind == 0 ? "talveron" : "Box " + std::to_string(c.language) + std::to_string(c.kind);
            std::thread helper([&] {
                const Window w = x.waitForWindow(title);
                if (w == 0) return;
                seen.push_back(buttonLabels(title));
                const std::string log = folder_->file("xdotool.txt");
                x.focus(w, log);
                EXPECT_TRUE(x.pressAndWaitGone(w, {"Return"}, log)) << title;
            });
            if (c.kind == 0) {
                TLV::DAFFIRM("Replace the table?", 2);
            } else {
                SCREEN::backend().messageBox(title, "Text", c.kind);
            }
            helper.join();
        }
        return 0;
    });
    INSTALL.language = 1;
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t k = 0; k < seen.size(); ++k) EXPECT_EQ(seen[k], cases[k].labels) << k;
}

// A message box inside a job: the job's progress window is unmapped before
// the box is mapped and stays so while the box is open; the job's next step
// maps it again, its end unmaps it.
TEST_F(FltkWindow, AMessageBoxInsideAJobHidesTheProgressWindowWhileItIsOpen) {
    XServer x(folder_->file("xvfb.txt"));
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the FLTK window is not tested.";
    const DisplayVariable display(x.name());
    ASSERT_TRUE(PLATFORM::displayAvailable());
    const MovingStopwatch stopwatch;
    bool shownBefore = false, hiddenWithBox = false, boxSeen = false, shownAgain = false, goneAtEnd = false;
    PLATFORM::runInWindow([&] {
        TLV::GEOWORK("Read table", 0.0f);
        TLV::GEOWORK("Read table", 10.0f);
        const Window progress = x.waitForWindow("Progress");
        shownBefore = progress != 0;
        if (!shownBefore) return 0;
        std::thread helper([&] {
            const Window box = x.waitForWindow("Solver");
            boxSeen = box != 0;
            if (!boxSeen) return;
            // The box is open: the progress window is out of sight.
            hiddenWithBox = x.waitGone(progress) && x.viewable(box);
            const std::string log = folder_->file("xdotool.txt");
            x.focus(box, log);
            EXPECT_TRUE(x.pressAndWaitGone(box, {"Return"}, log));
        });
        const std::string lines[2] = {"Solver", " Error: No convergence."};
        TLV::GRWMESSG(lines, 2, 1);
        helper.join();
        // Shown again (the window library makes a new X window for it).
        TLV::GEOWORK("Read table", 30.0f);
        const Window again = x.waitForWindow("Progress");
        shownAgain = again != 0;
        TLV::GEOWORK("Read table", 100.0f);
        goneAtEnd = shownAgain && x.waitGone(again);
        return 0;
    });
    EXPECT_TRUE(shownBefore) << "the progress window was not shown";
    EXPECT_TRUE(boxSeen) << "no message box";
    EXPECT_TRUE(hiddenWithBox) << "the progress window stood while the box was open";
    EXPECT_TRUE(shownAgain) << "the progress window did not come back with the next step";
    EXPECT_TRUE(goneAtEnd) << "the progress window stood after the job";
}

// Two sessions of the window one after another in one process, each test
// with the X server object of its own, as the real-window tests of one
// program run them: in each the status bar is switched on through its
// Window menu item while the window's thread draws it. The second session
// gets its window on the server (looked up there by its title), its menu
// and its end like the first; the server that served the first session
// must still carry the window library's connection.
TEST_F(FltkWindow, ASecondSessionAfterTheFirstServerObjectHasGone) {
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        XServer x(folder_->file("xvfb" + std::to_string(session) + ".txt"));
        if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the FLTK window is not tested.";
        const DisplayVariable display(x.name());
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
}

// A dialog as the masked selections have it: a field, a list below it
// (its callback shows the chosen name, as those dialogs do) and a second
// field.
constexpr PLATFORM::ControlTemplate kFieldListField[] = {
    {21, PLATFORM::ControlKind::Edit, 10, 10, 200, 26, ""},
    {22, PLATFORM::ControlKind::List, 10, 44, 200, 120, ""},
    {23, PLATFORM::ControlKind::Edit, 10, 172, 200, 26, ""},
    {PLATFORM::kOk, PLATFORM::ControlKind::DefaultButton, 10, 208, 80, 28, "OK"},
    {PLATFORM::kCancel, PLATFORM::ControlKind::Button, 100, 208, 80, 28, "Cancel"},
};
constexpr PLATFORM::DialogTemplate kInterleaved{202, "Interleaved", 220, 246, kFieldListField};

// The stages of the dialog's actions as the window layer reports them, and
// the waits on them.
class Stages {
  public:
    using Match = std::function<bool(DialogStage, const Dialog::Action&)>;
    void reached(DialogStage stage, const Dialog::Action& a) {
        {
            std::lock_guard lock(mutex_);
            seen_.emplace_back(stage, a);
        }
        cv_.notify_all();
    }
    // True once a stage that matches has been reported (within the limit).
    bool waitFor(const Match& match, std::chrono::milliseconds limit = xtest::kWaitLimit) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, limit, [&] {
            return std::any_of(seen_.begin(), seen_.end(), [&](const auto& s) { return match(s.first, s.second); });
        });
    }
    void clear() {
        std::lock_guard lock(mutex_);
        seen_.clear();
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::pair<DialogStage, Dialog::Action>> seen_;
};

// The dialog's window once mapped, drawn and given the input focus; 0 when
// it did not come.
Window focusedDialog(XServer& x, const std::string& log) {
    const Window w = x.waitForWindow("Interleaved");
    if (w == 0) return 0;
    x.waitDrawn(w);
    x.focus(w, log);
    return w;
}

// The action of the kind on the control at the stage.
Stages::Match at(DialogStage stage, Dialog::Action::Kind kind, int32_t control) {
    return [=](DialogStage s, const Dialog::Action& a) { return s == stage && a.kind == kind && a.control == control; };
}

// The user's steps in the dialog window: xdotool arguments, or a wait for
// a stage of an action.
struct UserStep {
    std::vector<std::string> xdotool;
    Stages::Match awaited;
};

// Each case: the program's thread held where the stage of hold is reached
// until the stage of until has been (when hold is given), the user's
// steps after the first field took "a", and what the dialog holds after
// OK. The window's thread shows what the program changed after each
// action; an earlier action applied while the user is in the middle of the
// next one must not wipe that one.
struct Interleaving {
    const char* name;
    Stages::Match hold, until;
    std::vector<UserStep> steps;
    int32_t selection;
    const char* secondField;
};

TEST_F(FltkWindow, AnActionAppliedInTheMiddleOfTheNextLeavesTheNextAsTheUserMadeIt) {
    XServer x(folder_->file("xvfb.txt"));
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the FLTK window is not tested.";
    const DisplayVariable display(x.name());
    ASSERT_TRUE(PLATFORM::displayAvailable());

    const std::string line2 = std::to_string(44 + 3 + 17 + 8);
    const Interleaving cases[] = {
        {"the second line pressed, the first field's leave applied, then released",
         {},
         {},
         {{{"mousemove", "--window", "%w", "60", line2, "mousedown", "1"}, {}},
          {{}, at(DialogStage::Shown, Dialog::Action::Leave, 21)},
          {{"mouseup", "1"}, {}},
          {{}, at(DialogStage::Shown, Dialog::Action::Select, 22)}},
         2,
         "second"},
        {"one figure typed in the second field before the first field's leave is applied, the rest after",
         at(DialogStage::Taken, Dialog::Action::Leave, 21),
         at(DialogStage::Queued, Dialog::Action::Text, 23),
         {{{"mousemove", "--window", "%w", "60", "185", "click", "1", "type", "1"}, {}},
          {{}, at(DialogStage::Shown, Dialog::Action::Leave, 21)},
          {{"type", "2.5"}, {}},
          {{},
           [](DialogStage s, const Dialog::Action& a) {
               return s == DialogStage::Shown && a.kind == Dialog::Action::Text && a.control == 23 &&
                      a.text.ends_with("5");
           }}},
         0,
         "12.5"},
    };

    Stages stages;
    const Interleaving* now = nullptr;
    PLATFORM::setDialogStageHook([&](DialogStage stage, const Dialog::Action& a) {
        stages.reached(stage, a);
        if (now != nullptr && now->hold && now->hold(stage, a)) stages.waitFor(now->until);
    });
    const std::string log = folder_->file("xdotool.txt");
    for (const Interleaving& c : cases) {
        SCOPED_TRACE(c.name);
        stages.clear();
        now = &c;
        int32_t result = 0, selection = -1;
        std::string first, second;
        PLATFORM::runInWindow([&] {
            Dialog d(kInterleaved);
            const std::vector<std::string> names = {"first", "second", "third"};
            d.setItems(22, names);
            d.setCallback(22, [](Dialog& dialog, int32_t) {
                const int32_t k = dialog.selection(22);
                dialog.setText(23, k > 0 ? dialog.items(22)[static_cast<size_t>(k - 1)] : "");
            });
            std::thread user([&] {
                const Window w = focusedDialog(x, log);
                ASSERT_NE(w, 0u);
                const std::string id = std::to_string(w);
                // The user's steps, true when each awaited stage came; the
                // dialog is answered in any case (Escape after a failure).
                const auto steps = [&] {
                    // The first field takes "a": the input focus is there.
                    xtest::xdotool(x, {"mousemove", "--window", id, "60", "23", "click", "1", "type", "a"}, log);
                    if (!stages.waitFor(at(DialogStage::Shown, Dialog::Action::Text, 21))) return false;
                    for (const UserStep& step : c.steps) {
                        if (step.awaited) {
                            if (!stages.waitFor(step.awaited)) return false;
                            continue;
                        }
                        std::vector<std::string> arguments = step.xdotool;
                        std::replace(arguments.begin(), arguments.end(), std::string("%w"), id);
                        if (!xtest::xdotool(x, arguments, log)) return false;
                    }
                    return true;
                };
                const bool done = steps();
                EXPECT_TRUE(done) << "a stage did not come; xdotool: " << fileContent(log);
                EXPECT_TRUE(x.pressAndWaitGone(w, {done ? "Return" : "Escape"}, log));
            });
            result = d.run();
            user.join();
            selection = d.selection(22);
            first = d.text(21);
            second = d.text(23);
            return 0;
        });
        EXPECT_EQ(result, PLATFORM::kOk);
        EXPECT_EQ(first, "a");
        EXPECT_EQ(selection, c.selection);
        EXPECT_EQ(second, c.secondField);
    }
    PLATFORM::setDialogStageHook({});
}

// A list of 30 names as the multiple choices have it: a pick takes the name
// out and the list is filled anew. Scrolled down by the mouse wheel, the
// list stays where the user left it: a second click at the same place
// picks the name that moved up into it, not a name from the list's top.
TEST_F(FltkWindow, AListFilledAnewAfterAPickStaysWhereTheUserScrolledIt) {
    XServer x(folder_->file("xvfb.txt"));
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the FLTK window is not tested.";
    const DisplayVariable display(x.name());
    ASSERT_TRUE(PLATFORM::displayAvailable());

    Stages stages;
    PLATFORM::setDialogStageHook([&](DialogStage stage, const Dialog::Action& a) { stages.reached(stage, a); });
    const std::string log = folder_->file("xdotool.txt");
    std::vector<std::string> picked;
    int32_t topAfter = 0;
    PLATFORM::runInWindow([&] {
        Dialog d(kInterleaved);
        std::vector<std::string> names;
        for (int k = 1; k <= 30; ++k) names.push_back("name " + std::to_string(k));
        d.setItems(22, names);
        d.setCallback(22, [&](Dialog& dialog, int32_t) {
            const int32_t k = dialog.selection(22);
            if (k < 1) return;
            std::vector<std::string> left = dialog.items(22);
            picked.push_back(left[static_cast<size_t>(k - 1)]);
            left.erase(left.begin() + (k - 1));
            dialog.setItems(22, left);
        });
        std::thread user([&] {
            const Window w = focusedDialog(x, log);
            ASSERT_NE(w, 0u);
            const std::string id = std::to_string(w);
            const std::string line2 = std::to_string(44 + 3 + 17 + 8);
            // Three steps of the wheel down, then the second visible line,
            // twice, each pick seen applied and shown.
            bool done = xtest::xdotool(x, {"mousemove", "--window", id, "60", "100", "click", "5", "click", "5",
                                           "click", "5"},
                                       log);
            for (int pick = 1; done && pick <= 2; ++pick) {
                stages.clear();
                done = xtest::xdotool(x, {"mousemove", "--window", id, "60", line2, "click", "1"}, log) &&
                       stages.waitFor(at(DialogStage::Shown, Dialog::Action::Select, 22));
            }
            EXPECT_TRUE(done) << "a pick was not shown; xdotool: " << fileContent(log);
            EXPECT_TRUE(x.pressAndWaitGone(w, {"Escape"}, log));
        });
        d.run();
        user.join();
        topAfter = d.top(22);
        return 0;
    });
    PLATFORM::setDialogStageHook({});
    ASSERT_EQ(picked.size(), 2U);
    EXPECT_NE(picked[0], "name 2") << "the wheel scrolled the list";
    const int first = std::atoi(picked[0].substr(5).c_str());
    EXPECT_EQ(picked[1], "name " + std::to_string(first + 1)) << "the list stayed where it was scrolled";
    EXPECT_EQ(topAfter, first - 1) << "the list's first visible line";
}

}  // namespace
