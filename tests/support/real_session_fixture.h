// The real-window sessions of the tools on the example: a fixture with
// the answers a test gives the program's dialogs through xdotool (the k-th
// name of a selection list clicked and seen chosen, then Return and the
// dialog seen gone), the File menu's items chosen by keys, and the wait
// until the window's graphics area shows an expected raster, the answer to
// whatever box or dialog comes next, and File, Exit until the program has
// ended.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "doc_picture.h"
#include "example_run.h"
#include "launcher_fixture.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/platform/plt_fltk.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/launcher/tlvdata.h"
#include "foundation/base/fixedtext.h"
#include "x_server.h"

namespace xtest {

class RealSessionFixture : public LauncherFixture {
  protected:
    // A list of the selection dialogs: its place in the dialog and the
    // height of its lines, to click on the k-th name.
    static constexpr int32_t kListX = 60, kListTop = 32;

    bool xdotool(const XServer& x, const std::vector<std::string>& arguments) {
        return xtest::xdotool(x, arguments, (root_ / "xdotool.txt").string());
    }
    // The next window of the title that was not answered yet.
    Window next(XServer& x, const std::string& title, Process& program) {
        Window w = 0;
        const bool found = xtest::waitUntil([&] {
            if (!program.running()) return true;
            w = x.find(title);
            return w != 0 && !answered_.count(w) && x.viewable(w);
        });
        if (!found || w == 0 || answered_.count(w) || !x.viewable(w)) return 0;
        answered_.insert(w);
        return w;
    }
    // Clicks the k-th name of the dialog's list (k > 0) and waits until the
    // list shows it chosen, then presses Return and waits until the dialog
    // has gone.
    bool answer(XServer& x, const std::string& title, int32_t k, Process& program) {
        const Window w = next(x, title, program);
        if (w == 0) return false;
        const std::string log = (root_ / "xdotool.txt").string();
        const int32_t y = kListTop + 3 + 17 * (k - 1) + 8;
        if (k > 1 && !x.clickAndWaitChange(w, kListX, y, log)) return false;
        if (k == 1) {
            // The first name may be chosen already: then the click changes
            // nothing, and the Return after it is taken after it.
            x.waitDrawn(w);
            x.focus(w, log);
            xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(kListX), std::to_string(y),
                        "click", "1"});
        }
        return x.pressAndWaitGone(w, {"Return"}, log);
    }
    // The next dialog of the title with the k-th name of its list, whose
    // top is at listTop, clicked once it is drawn and seen chosen: the
    // dialog, or 0.
    Window chooseInList(XServer& x, const std::string& title, int32_t k, int32_t listTop, Process& program) {
        const Window w = next(x, title, program);
        if (w == 0) return 0;
        const bool chosen =
            x.clickAndWaitChange(w, kListX, listTop + 3 + 17 * (k - 1) + 8, (root_ / "xdotool.txt").string());
        return chosen && x.viewable(w) ? w : 0;
    }
    // The k-th name of a dialog's list whose top is at listTop (below a
    // mask field, say) chosen, then Return, the dialog seen gone.
    bool answerList(XServer& x, const std::string& title, int32_t k, int32_t listTop, Process& program) {
        const Window w = chooseInList(x, title, k, listTop, program);
        return w != 0 && x.pressAndWaitGone(w, {"Return"}, (root_ / "xdotool.txt").string());
    }
    // The k-th name of a selection list that lies below its visible lines,
    // reached as a user reaches it with the keyboard: the first name
    // chosen, then Down k - 1 times (the list scrolls along) until the
    // list shows a change, then Return, the dialog seen gone.
    bool answerFarDown(XServer& x, const std::string& title, int32_t k, Process& program) {
        const Window w = chooseInList(x, title, 1, kListTop, program);
        if (w == 0) return false;
        if (k > 1) {
            // The first name's own redraw settled before the keys go; the
            // Return after them is taken after them.
            x.waitDrawn(w);
            const PLATFORM::Raster settled = x.captureWhole(w);
            x.focus(w, (root_ / "xdotool.txt").string());
            std::vector<std::string> keys = {"key", "--delay", "50"};
            for (int32_t d = 1; d < k; ++d) keys.push_back("Down");
            xdotool(x, keys);
            if (!xtest::waitUntil([&] { return x.captureWhole(w) != settled; })) return false;
        }
        return x.pressAndWaitGone(w, {"Return"}, (root_ / "xdotool.txt").string());
    }
    // A mask-filtered selection list, below its mask field: its top and
    // height in the dialog.
    static constexpr int32_t kMaskListTop = 64, kMaskListHeight = 240;
    // A click at the place of the dialog once it holds still, seen taken:
    // the dialog changed and holds still again (the names moved, the list
    // scrolled along).
    bool clickSettled(XServer& x, Window w, int32_t px, int32_t py) {
        if (!x.clickAndWaitChange(w, px, py, (root_ / "xdotool.txt").string())) return false;
        x.waitDrawn(w);
        return true;
    }
    // Clicks the k-th visible name of a mask-filtered selection list, seen
    // taken (clickSettled).
    bool clickName(XServer& x, Window w, int32_t k) {
        return clickSettled(x, w, kListX, kMaskListTop + 3 + 17 * (k - 1) + 8);
    }
    // The k-th of the n names of a mask-filtered selection list, below the
    // list's visible lines, reached as a user reaches it: the list scrolled
    // to its end by the mouse wheel, seen scrolled and holding still, then
    // the name clicked (its place counted from the list's last line) and
    // seen taken.
    bool chooseNearTheEnd(XServer& x, Window w, int32_t k, int32_t n) {
        x.waitDrawn(w);
        const PLATFORM::Raster before = x.captureWhole(w);
        xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(kListX), "150", "click", "--repeat",
                    "20", "--delay", "30", "5"});
        if (!xtest::waitUntil([&] { return x.captureWhole(w) != before; })) return false;
        x.waitDrawn(w);
        return clickNearTheEnd(x, w, k, n);
    }
    // Clicks the line of the k-th of n names of a list scrolled to its end,
    // counted from its last line, seen taken (clickSettled).
    bool clickNearTheEnd(XServer& x, Window w, int32_t k, int32_t n) {
        return clickSettled(x, w, kListX, kMaskListTop + kMaskListHeight - 3 - 17 * (n - k) - 9);
    }
    // Polls the window's graphics area until it shows the expected raster.
    bool shows(XServer& x, Window w, const PLATFORM::Raster& expected, int64_t& differing) {
        return x.waitShows(w, 0, PLATFORM::kMenuBarHeight, expected, differing);
    }
    // The window's graphics area expected to show the raster of the
    // headless window pixel for pixel; the screenshot of the real window
    // and the headless picture kept in the folder, as name_real_window.png
    // and name_headless_window.png, for a person to look at.
    void showsAndKeeps(XServer& x, Window w, const PLATFORM::Raster& expected, const std::filesystem::path& folder,
                       const std::string& name) {
        int64_t differing = 0;
        EXPECT_TRUE(shows(x, w, expected, differing)) << differing << " pixels differ from the headless window";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(x.captureWhole(w).writePng((folder / (name + "_real_window.png")).string()));
        EXPECT_TRUE(expected.writePng((folder / (name + "_headless_window.png")).string()));
    }
    // As showsAndKeeps, and the window's graphics area (the headless
    // raster's size below the menu bar), kept as <name>_canvas_real_window.png,
    // is the page's picture (its path in the source tree), pixel for pixel.
    void showsThePagesPicture(XServer& x, Window w, const PLATFORM::Raster& expected,
                              const std::filesystem::path& folder, const std::string& name,
                              const std::string& picture) {
        showsAndKeeps(x, w, expected, folder, name);
        const PLATFORM::Raster drawn = x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
        const std::filesystem::path canvas = folder / (name + "_canvas_real_window.png");
        EXPECT_TRUE(drawn.writePng(canvas.string()));
        DOCPICTURE::expectShown(canvas, picture);
    }
    // File, then its item at that place (kSaveItem, kExitItem, ...) chosen
    // (chooseFileItem); the failure names what did not happen.
    testing::AssertionResult fileMenu(XServer& x, Window w, Process& program, int32_t item) {
        std::string why;
        if (chooseFileItem(x, w, program, item, (root_ / "xdotool.txt").string(), why))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << why;
    }

    // A field of a dialog: its place in the dialog and the text typed in.
    struct TypedField {
        int32_t column, row;
        std::string text;
    };
    // The next dialog of the title answered with the fields given: each
    // clicked, emptied and typed into; then Return, seen gone.
    bool answerFields(XServer& x, const std::string& title, const std::vector<TypedField>& fields,
                      Process& program) {
        const Window d = next(x, title, program);
        if (d == 0) return false;
        const std::string log = (root_ / "xdotool.txt").string();
        x.waitDrawn(d);
        x.focus(d, log);
        for (const TypedField& f : fields)
            if (!typeInto(x, d, f.column, f.row, f.text)) return false;
        return x.pressAndWaitGone(d, {"Return"}, log);
    }
    // The contour levels dialog ("Input") answered with the levels given
    // (the first and last level and the step, at their places in the
    // dialog).
    bool answerLevels(XServer& x, Process& program, const std::string& lowest, const std::string& highest,
                      const std::string& step) {
        return answerFields(x, "Input", {{80, 49, lowest}, {220, 49, highest}, {360, 49, step}}, program);
    }
    // File, Tool... in the main window (chooseFirstFileItem), at the start
    // or after a tool has ended, up to the tool list shown (true).
    bool toolList(XServer& x, Window w, Process& program) {
        return chooseFirstFileItem(x, w, program, (root_ / "xdotool.txt").string()) && xtest::waitUntil([&] {
                   if (!program.running()) return true;
                   const Window list = x.find("Selection");
                   return list != 0 && !answered_.count(list) && x.viewable(list);
               }) && program.running();
    }
    // A text field of the dialog at the place clicked, emptied and typed
    // into.
    bool typeInto(XServer& x, Window d, int32_t px, int32_t py, const std::string& text) {
        const std::string id = std::to_string(d);
        // "--": a text such as -1 is no option of xdotool's.
        return xdotool(x, {"mousemove", "--window", id, std::to_string(px), std::to_string(py), "click", "1"}) &&
               xdotool(x, {"key", "--delay", "300", "ctrl+a", "BackSpace"}) &&
               xdotool(x, {"type", "--delay", "20", "--", text});
    }
    // The next file selector given a name typed into its name field, then
    // Return, seen gone.
    bool typeIntoTheSelector(XServer& x, Process& program, const std::string& name) {
        const Window box = next(x, "TALVERON file selector box", program);
        if (box == 0) return false;
        const std::string log = (root_ / "xdotool.txt").string();
        x.waitDrawn(box);
        x.focus(box, log);
        return typeInto(x, box, 100, 43, name) && x.pressAndWaitGone(box, {"Return"}, log);
    }
    // The next dialog of the title given a click at the place (a button, a
    // check box, a radio button) once it is drawn, seen changing the
    // dialog, then, unless the click closed it, Return, seen gone.
    bool clickAndReturn(XServer& x, Process& program, const std::string& title, int32_t px, int32_t py) {
        const Window d = next(x, title, program);
        if (d == 0) return false;
        const std::string log = (root_ / "xdotool.txt").string();
        return x.clickAndWaitChange(d, px, py, log) && (!x.viewable(d) || x.pressAndWaitGone(d, {"Return"}, log));
    }
    // Waits for the next box or dialog of the program, presses the key in
    // it and waits until it has gone.
    bool answerBox(XServer& x, Window main, const std::string& key) {
        Window d = 0;
        xtest::waitUntil([&] { return (d = x.dialog(main)) != 0; });
        return d != 0 && x.pressAndWaitGone(d, {key}, (root_ / "xdotool.txt").string());
    }

    // The program's main window, titled after the project, and the tool
    // list opened from its File menu (toolList). 0 when either does not
    // come; why then names what is missing and what the program wrote.
    Window mainWindowWithToolList(XServer& x, Process& program, const std::string& title,
                                  const std::string& output, std::string& why) {
        const Window w = x.waitForWindow(title, program);
        if (w == 0) {
            why = "no window (" + x.windows() + (program.running() ? "; the program runs" : "") +
                  "); the program wrote: " + fileContent(output);
            return 0;
        }
        if (!toolList(x, w, program)) {
            why = "no tool list; the program wrote: " + fileContent(output);
            return 0;
        }
        return w;
    }
#ifdef TALVERON_PROGRAM
    // Where the started program's output goes, beside the installation.
    std::string programOutput() const { return (root_.parent_path() / "talveron.txt").string(); }
    // The program started in the X server in the project, up to its main
    // window with the tool list: that window, or 0 with why saying what
    // did not come.
    Window startTheExampleProgram(XServer& x, Process& program, std::string& why) {
        program = Process({TALVERON_PROGRAM}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"},
                          project_.string(), programOutput());
        if (!program.started()) {
            why = "the program did not start";
            return 0;
        }
        return mainWindowWithToolList(x, program, "Project: example", programOutput(), why);
    }
#endif
    // File, Exit until the program has ended, leaving the shown graphic and
    // the tool first: a box or dialog of the program that shows (the
    // tool's menu again, its last message) is left with Escape, seen gone;
    // else File, Exit is chosen (chooseFileItem) and its effect awaited:
    // the program ends, a box or dialog shows, or the window changes. The
    // exit code; -1 when it did not end, with the test failed naming what
    // did not happen.
    int exitThroughFileMenu(XServer& x, Window w, Process& program) {
        const std::string log = (root_ / "xdotool.txt").string();
        while (program.running()) {
            x.waitDrawn(w);
            std::string title;
            if (const Window d = x.dialog(w, &title); d != 0) {
                if (!x.pressAndWaitGone(d, {"Escape"}, log)) {
                    ADD_FAILURE() << "\"" << title << "\" stayed open after Escape";
                    return -1;
                }
                continue;
            }
            const PLATFORM::Raster before = x.captureWhole(w);
            std::string why;
            if (!chooseFileItem(x, w, program, kExitItem, log, why)) {
                if (!program.running()) break;
                if (x.dialog(w) != 0) continue;  // a box came first: left above
                ADD_FAILURE() << "File, Exit: " << why;
                return -1;
            }
            // Where the menu lay is drawn anew as it was: the window has
            // changed once it holds still showing something else.
            const bool next = xtest::waitUntil([&] {
                if (!program.running() || x.dialog(w) != 0) return true;
                if (x.captureWhole(w) == before) return false;
                x.waitDrawn(w);
                return !program.running() || x.captureWhole(w) != before;
            });
            if (!next) {
                ADD_FAILURE() << "File, Exit neither ended the program nor changed its window (" << x.windows() << ")";
                return -1;
            }
        }
        return program.wait(kWaitLimit);
    }
    // The display layers installed and the example's run laid into an
    // installation as project "example", with the heads of 1 July 2020 as
    // its only saved heads, so that the file selector proposes them.
    void layOutTheExampleRun() {
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        std::string error;
        const std::filesystem::path run = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(run.empty()) << error;
        installation();
        project_ = root_ / "example";
        std::filesystem::copy(run, project_, std::filesystem::copy_options::recursive);
        for (const auto& e : std::filesystem::directory_iterator(project_ / "save")) {
            const std::string n = e.path().filename().string();
            if (n[0] == 'h' && n != "h_202007.01") std::filesystem::remove(e.path());
        }
    }
    // The example's run without pumping beside the example, as the
    // comparison project "idle" of the project list.
    void layTheIdleRun() {
        std::string error;
        const std::filesystem::path idle = EXAMPLERUN::idleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(idle.empty()) << error;
        std::filesystem::copy(idle, root_ / "idle", std::filesystem::copy_options::recursive);
    }
    // In the headless window: Tlcompar from the File menu's tool list, the
    // comparison project at its place in the project list and the entry of
    // Tlcompar's menu chosen (what follows answers whatever the entry asks
    // first); Tlcompar's place in the tool list.
    int32_t scriptTlcompar(int32_t project, int32_t entry) {
        const int32_t tool = shownPlace("Tlcompar");
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, tool);
        ok();
        select(1004, project);
        ok();
        select(1082, entry);
        return tool;
    }
    // The session in the headless window, through the program's main loop
    // in the project: the title picture at the start, the script (the
    // scripted events up to the map shown), the raster of the map, then
    // File, Exit for the map and the tool, the answers to what the tool
    // asks after its map (when it goes on), and File, Exit for the program.
    void headlessSession(const std::function<void()>& script, PLATFORM::Raster& title, PLATFORM::Raster& map,
                         const std::function<void()>& afterTheMap = {}) {
        ASSERT_EQ(startedIn(project_), 0);
        window().action([&] { title = PLATFORM::snapshot(); });
        script();
        window().action([&] { map = PLATFORM::snapshot(); });
        window().menu(TLV::kMenuFile, 4);  // Exit: the map and the tool
        if (afterTheMap) afterTheMap();
        window().menu(TLV::kMenuFile, 4);  // Exit: the program
        TLV::MAINLOOP();
        TLV::SHUTDOWN();
        EXPECT_TRUE(window().scriptDone());
        TestFolder::enter(root_);
    }

    std::filesystem::path project_;
    std::set<Window> answered_;
};

}  // namespace xtest
