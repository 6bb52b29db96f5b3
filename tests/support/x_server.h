// A started program and an X server of the test's own (Xvfb), for the
// tests of the real window, and the waits these tests share: for a window
// of a title, for a window to have the input focus, for a window to go
// (keys pressed in it once it is drawn, then its going awaited), for a
// picture to show, to change or to hold still. The tests wait on these
// events, never a fixed time, and press a key once: a key pressed again
// could answer the box that comes next.
//
// Every wait ends as soon as its condition holds; the limit only bounds a
// wait that fails. It is generous because the whole suite runs side by
// side with sanitizers, where a program can take many seconds to open a
// window on a loaded machine.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "toolbox/platform/plt_fltk.h"
#include "toolbox/platform/plt_raster.h"

// Xlib last: its macros would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status

extern char** environ;

namespace xtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The most a test waits for a window, a picture or a program.
inline constexpr std::chrono::milliseconds kWaitLimit = 120s;

// Polls the condition (first at once, then every interval) until it holds
// or the limit has passed; true when it held.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = kWaitLimit,
                      std::chrono::milliseconds every = 50ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(every);
    }
}

// A started program: its process id, ended with SIGTERM when still running.
class Process {
  public:
    Process() = default;
    // The program gets the arguments, the environment with the extra
    // entries, the folder (empty: the current one), standard output and
    // error in the file; with a descriptor given, it is its descriptor 3.
    Process(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
            const std::string& folder, const std::string& output, int descriptor3 = -1) {
        std::vector<char*> argv;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry(*e);
            bool replaced = false;
            for (const auto& extra : extraEnvironment)
                replaced = replaced || entry.substr(0, entry.find('=')) == extra.substr(0, extra.find('='));
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
        std::vector<char*> envp;
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (descriptor3 >= 0) posix_spawn_file_actions_adddup2(&actions, descriptor3, 3);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process& operator=(Process&& other) noexcept {
        stop();
        pid_ = other.pid_;
        exitCode_ = other.exitCode_;
        other.pid_ = 0;
        other.exitCode_ = -1;
        return *this;
    }

    bool started() const { return pid_ > 0 || exitCode_ >= 0; }
    // The exit status once the program has ended within the time (also
    // when running() saw it end first), else -1.
    int wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (running()) {
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(20ms);
        }
        return exitCode_;
    }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return false;
        }
        return true;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        if (wait(5s) < 0) {
            kill(pid_, SIGKILL);
            wait(5s);
        }
        pid_ = 0;
    }

  private:
    pid_t pid_ = 0;
    int exitCode_ = -1;
};

// An X server of our own: Xvfb picks a free display itself and tells its
// number through a pipe, so that tests running side by side never share
// one. The server of a test process lives until the process ends, and the
// next test of the process connects to it again: the window library keeps
// its connection to the display it opened first for the whole process, so
// a server ended after one test would take the next test's window down
// with an X I/O error.
class XServer {
  public:
    // Xvfb can lose a display it picked to another server starting at the
    // same moment: a server that did not come up is tried again.
    explicit XServer(const std::string& log) {
        if (!processName().empty()) {
            display_ = XOpenDisplay(processName().c_str());
            if (display_ != nullptr) {
                name_ = processName();
                return;
            }
            processServer().stop();
            processName().clear();
        }
        for (int attempt = 0; attempt < 3 && display_ == nullptr; ++attempt) start(log);
        if (display_ != nullptr) processName() = name_;
    }
    ~XServer() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

  private:
    // The server of the process and its display name (empty: none yet).
    static Process& processServer() {
        static Process server;
        return server;
    }
    static std::string& processName() {
        static std::string name;
        return name;
    }
    void start(const std::string& log) {
        Process& server = processServer();
        if (!fs::exists("/usr/bin/Xvfb")) return;
        int fds[2] = {-1, -1};
        if (pipe(fds) != 0) return;
        server = Process({"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                           {}, "", log, fds[1]);
        close(fds[1]);
        std::string number;
        const auto end = std::chrono::steady_clock::now() + kWaitLimit;
        while (server.started() && std::chrono::steady_clock::now() < end) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) {
                if (!server.running()) break;
                continue;
            }
            char c = 0;
            if (read(fds[0], &c, 1) != 1) break;
            if (c == '\n') break;
            number.push_back(c);
        }
        close(fds[0]);
        if (number.empty()) {
            server.stop();
            return;
        }
        name_ = ":" + number;
        display_ = XOpenDisplay(name_.c_str());
        if (display_ == nullptr) server.stop();
    }

    // While it lives, X errors of the test's own requests are dropped
    // instead of ending the process: a window of the program can go at any
    // moment (a box that closes between the listing of the windows and the
    // look at one of them), and a request about it then fails with
    // BadWindow. The requests before it are done first, those under it are
    // done before it ends.
    class DroppedErrors {
      public:
        explicit DroppedErrors(Display* display) : display_(display) {
            XSync(display_, False);
            previous_ = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        }
        ~DroppedErrors() {
            XSync(display_, False);
            XSetErrorHandler(previous_);
        }
        DroppedErrors(const DroppedErrors&) = delete;
        DroppedErrors& operator=(const DroppedErrors&) = delete;

      private:
        Display* display_;
        int (*previous_)(Display*, XErrorEvent*) = nullptr;
    };

  public:

    // The top-level window of that title, 0 until there is one.
    Window find(const std::string& title) {
        const DroppedErrors dropped(display_);
        Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;
        if (XQueryTree(display_, root, &root, &parent, &children, &count) == 0) return 0;
        for (unsigned int k = 0; k < count && found == 0; ++k) {
            char* name = nullptr;
            if (XFetchName(display_, children[k], &name) != 0 && name != nullptr) {
                if (title == name) found = children[k];
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    // A shown top-level window other than the main window and the progress
    // window: a box or dialog of the program (its title into title, when
    // asked for); 0 when there is none.
    Window dialog(Window main, std::string* title = nullptr) {
        const DroppedErrors dropped(display_);
        Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr, found = 0;
        unsigned int n = 0;
        if (XQueryTree(display_, root, &root, &parent, &children, &n) == 0) return 0;
        for (unsigned int k = 0; k < n && found == 0; ++k) {
            char* name = nullptr;
            if (children[k] == main || XFetchName(display_, children[k], &name) == 0 || name == nullptr) continue;
            const std::string t = name;
            const bool progress = t == "Fortschrittsanzeige" || t == "Progress";
            if (!progress && viewable(children[k])) {
                found = children[k];
                if (title != nullptr) *title = t;
            }
            XFree(name);
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    // The top-level windows for a failure message: each title, with
    // "(hidden)" when it is not shown.
    std::string windows() {
        const DroppedErrors dropped(display_);
        Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
        unsigned int count = 0;
        std::string list;
        if (XQueryTree(display_, root, &root, &parent, &children, &count) == 0) return list;
        for (unsigned int k = 0; k < count; ++k) {
            char* name = nullptr;
            if (XFetchName(display_, children[k], &name) != 0 && name != nullptr) {
                list += std::string(list.empty() ? "" : ", ") + "\"" + name + "\"" +
                        (viewable(children[k]) ? "" : " (hidden)");
                XFree(name);
            }
        }
        if (children != nullptr) XFree(children);
        return list.empty() ? "no window with a title" : "windows: " + list;
    }
    // The menu the program shows (the topmost one when a submenu is open
    // beside it): FLTK opens a menu as a top-level window that the window
    // manager leaves alone (override-redirect); 0 when no menu is shown.
    // A menu of the menu bar comes as two such windows: its title drawn
    // anew over the bar, then, below the bar, its items; with the main
    // window given, only the items count, so that a look between the two
    // does not take the title for the menu.
    Window menu(Window main = 0) {
        const DroppedErrors dropped(display_);
        Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr, found = 0;
        int barTop = 0, barLeft = 0;
        Window child = 0;
        if (main != 0 && XTranslateCoordinates(display_, main, root, 0, 0, &barLeft, &barTop, &child) == 0) return 0;
        unsigned int n = 0;
        if (XQueryTree(display_, root, &root, &parent, &children, &n) == 0) return 0;
        // The children come from the bottom of the stack to its top.
        for (unsigned int k = 0; k < n; ++k) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display_, children[k], &a) != 0 && a.override_redirect != 0 &&
                a.map_state == IsViewable && (main == 0 || 2 * (a.y - barTop) >= PLATFORM::kMenuBarHeight))
                found = children[k];
        }
        if (children != nullptr) XFree(children);
        return found;
    }
    // True while the window exists and is shown.
    bool viewable(Window w) {
        XWindowAttributes a{};
        int ok = 0;
        {
            const DroppedErrors dropped(display_);
            ok = XGetWindowAttributes(display_, w, &a);
        }
        return ok != 0 && a.map_state == IsViewable;
    }
    // True while the window, or a window inside it, has the input focus.
    bool focused(Window w) {
        const DroppedErrors dropped(display_);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        bool inside = false;
        const Window root = DefaultRootWindow(display_);
        while (!inside && focus != 0 && focus != PointerRoot && focus != root) {
            inside = focus == w;
            Window top = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display_, focus, &top, &parent, &children, &count) == 0) break;
            if (children != nullptr) XFree(children);
            focus = parent;
        }
        return inside;
    }
    // Gives the window the input focus and waits until it has it (true) or
    // the limit passes (false; some windows of the program, the file
    // selector among them, take keys without reporting the focus). Once
    // the window goes, the focus goes nowhere: a key pressed for the window
    // that arrives after it went is dropped, instead of reaching the window
    // that comes next under the pointer (the next box, which it would
    // answer).
    bool focus(Window w, std::chrono::milliseconds limit = 5s);
    bool focus(Window w, const std::string&, std::chrono::milliseconds limit = 5s) { return focus(w, limit); }
    // Clicks once at the place of the window (a list's name, a button),
    // once it has been drawn (waitDrawn) and given the focus, and waits
    // until its picture changes or it goes; true when either happened
    // within the limit.
    bool clickAndWaitChange(Window w, int32_t px, int32_t py, const std::string& log,
                            std::chrono::milliseconds limit = kWaitLimit);
    // Presses the keys once in the window, once it has been drawn
    // (waitDrawn) and given the focus, and waits for it to go; true when it
    // went within the limit.
    bool pressAndWaitGone(Window w, const std::vector<std::string>& keys, const std::string& log,
                          std::chrono::milliseconds limit = kWaitLimit);
    // The whole of a window as the X server shows it (empty once it went).
    PLATFORM::Raster captureWhole(Window w) {
        XWindowAttributes a{};
        const DroppedErrors dropped(display_);
        const int ok = XGetWindowAttributes(display_, w, &a);
        return ok != 0 && a.map_state == IsViewable ? capture(w, 0, 0, a.width, a.height) : PLATFORM::Raster();
    }
    // Waits until the whole window has been drawn and holds still over three
    // looks 300 ms apart (a dialog that has filled its fields); true then.
    bool waitDrawn(Window w, std::chrono::milliseconds limit = kWaitLimit) {
        PLATFORM::Raster last = captureWhole(w);
        int same = -1;
        return waitUntil(
            [&] {
                if (!viewable(w)) return true;
                PLATFORM::Raster now = captureWhole(w);
                same = now == last && now.width() > 0 ? same + 1 : 0;
                last = std::move(now);
                return same >= 3;
            },
            limit, 300ms);
    }
    // The top-level window of the title once it is shown; 0 when the limit
    // passes first, or as soon as alive (when given) says that the program
    // that should show it has ended.
    Window waitForWindow(const std::string& title, const std::function<bool()>& alive = {},
                         std::chrono::milliseconds limit = kWaitLimit) {
        Window w = 0;
        waitUntil(
            [&] {
                if (alive && !alive()) return true;
                w = find(title);
                return w != 0 && viewable(w);
            },
            limit);
        return w != 0 && viewable(w) ? w : 0;
    }
    // The same while the started program runs.
    Window waitForWindow(const std::string& title, Process& program, std::chrono::milliseconds limit = kWaitLimit) {
        return waitForWindow(title, [&program] { return program.running(); }, limit);
    }
    // True once the window is no longer shown.
    bool waitGone(Window w, std::chrono::milliseconds limit = kWaitLimit) {
        return waitUntil([&] { return !viewable(w); }, limit);
    }
    // Polls the window's rectangle at x, y of the expected raster's size
    // until it shows exactly that raster; differing is the count of pixels
    // that differed at the last look (-1 when the size did not match).
    bool waitShows(Window w, int x, int y, const PLATFORM::Raster& expected, int64_t& differing,
                   std::chrono::milliseconds limit = kWaitLimit) {
        return waitUntil(
            [&] {
                const PLATFORM::Raster shot = capture(w, x, y, expected.width(), expected.height());
                differing = 0;
                if (shot.width() != expected.width() || shot.height() != expected.height()) {
                    differing = -1;
                    return false;
                }
                for (size_t k = 0; k < shot.pixels().size(); ++k)
                    if (shot.pixels()[k] != expected.pixels()[k]) ++differing;
                return differing == 0;
            },
            limit, 200ms);
    }
    // The picture of the window's rectangle once it has held still over
    // three looks 300 ms apart and is accepted (e.g. no blank window); the
    // last picture when the limit passes first.
    PLATFORM::Raster waitSettled(Window w, int x, int y, int width, int height,
                                 const std::function<bool(const PLATFORM::Raster&)>& accept,
                                 std::chrono::milliseconds limit = kWaitLimit) {
        PLATFORM::Raster last = capture(w, x, y, width, height);
        int same = -1;  // the first look comes at once: it does not count
        waitUntil(
            [&] {
                PLATFORM::Raster now = capture(w, x, y, width, height);
                const bool still = now == last && now.width() > 0 && accept(now);
                same = still ? same + 1 : 0;
                last = std::move(now);
                return same >= 3;
            },
            limit, 300ms);
        return last;
    }
    // Waits until the picture of the rectangle differs from the one given
    // (true), or the limit passes (false).
    bool waitChanged(Window w, int x, int y, const PLATFORM::Raster& before,
                     std::chrono::milliseconds limit = kWaitLimit) {
        return waitUntil([&] { return capture(w, x, y, before.width(), before.height()) != before; }, limit, 200ms);
    }

    // The pixels of a window's rectangle as the X server shows them.
    PLATFORM::Raster capture(Window w, int x, int y, int width, int height) {
        PLATFORM::Raster r(width, height);
        const DroppedErrors dropped(display_);
        XImage* image = XGetImage(display_, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return PLATFORM::Raster();
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                r.set(i, j, static_cast<PLATFORM::Pixel>(XGetPixel(image, i, j) & 0xFFFFFFu));
        XDestroyImage(image);
        return r;
    }

  private:
    Display* display_ = nullptr;
    std::string name_;
};

// Runs xdotool on the display; true when it succeeded.
// The last line of a program's standard output that is not blank, without
// its leading and trailing blanks (the console's margin).
inline std::string lastLineOf(const std::string& output) {
    size_t end = output.size();
    while (end > 0) {
        const size_t start = output.rfind('\n', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        std::string line = output.substr(from, end - from);
        const size_t a = line.find_first_not_of(" \r\t"), b = line.find_last_not_of(" \r\t");
        if (a != std::string::npos) return line.substr(a, b - a + 1);
        if (start == std::string::npos) break;
        end = start;
    }
    return {};
}

inline bool xdotool(const XServer& x, const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    Process p(command, {"DISPLAY=" + x.name()}, "", output);
    return p.started() && p.wait(20s) == 0;
}

inline bool XServer::focus(Window w, std::chrono::milliseconds limit) {
    if (!viewable(w)) return false;
    {
        // RevertToNone (X.h spells it through None, undefined above).
        constexpr int kRevertToNone = 0;
        const DroppedErrors dropped(display_);
        XSetInputFocus(display_, w, kRevertToNone, CurrentTime);
    }
    return waitUntil([&] { return focused(w); }, limit);
}

inline bool XServer::clickAndWaitChange(Window w, int32_t px, int32_t py, const std::string& log,
                                        std::chrono::milliseconds limit) {
    waitDrawn(w);
    if (!viewable(w)) return true;
    focus(w, log);
    const PLATFORM::Raster before = captureWhole(w);
    xdotool(*this, {"mousemove", "--window", std::to_string(w), std::to_string(px), std::to_string(py), "click", "1"},
            log);
    return waitUntil([&] { return !viewable(w) || captureWhole(w) != before; }, limit);
}

inline bool XServer::pressAndWaitGone(Window w, const std::vector<std::string>& keys, const std::string& log,
                                      std::chrono::milliseconds limit) {
    std::vector<std::string> press{"key"};
    press.insert(press.end(), keys.begin(), keys.end());
    waitDrawn(w);
    if (!viewable(w)) return true;
    focus(w, log);
    xdotool(*this, press, log);
    return waitGone(w, limit);
}

// The File menu's items from the top: "Tool... " (its first), "Save... ",
// "Project... ", "Exit" and "Break".
inline constexpr int32_t kFileItems = 5, kToolItem = 1, kSaveItem = 2, kProjectItem = 3, kExitItem = 4;

// The item of a menu of that many items of one height that a Down
// highlighted (its place from 1): the middle of the rows that differ
// from the menu as it opened, with no item highlighted; 0 when no row
// differs.
inline int32_t highlightedItem(const PLATFORM::Raster& opened, const PLATFORM::Raster& now, int32_t items) {
    if (opened.width() != now.width() || opened.height() != now.height() || now.height() == 0) return 0;
    int32_t first = -1, last = -1;
    for (int32_t j = 0; j < now.height(); ++j)
        for (int32_t i = 0; i < now.width(); ++i)
            if (opened.at(i, j) != now.at(i, j)) {
                if (first < 0) first = j;
                last = j;
                break;
            }
    if (first < 0) return 0;
    return std::clamp(items * (first + last) / (2 * now.height()) + 1, 1, items);
}

// The menu of the key (alt+f, alt+e, ...) opened in the main window once
// the window holds still (its first draw, or its redraw after a box or a
// graphic, done): the menu once drawn; 0 with why naming what did not
// happen (no menu came, a box of the program showed instead: a box would
// take the keys, or the program ended). A menu left open by an earlier
// step is closed first.
inline Window openMenu(XServer& x, Window main, Process& program, const std::string& key, const std::string& log,
                       std::string& why) {
    if (const Window left = x.menu(); left != 0) {
        xdotool(x, {"key", "Escape"}, log);
        if (!x.waitGone(left)) {
            why = "a menu left open did not close on Escape";
            return 0;
        }
    }
    x.waitDrawn(main);
    x.focus(main, log);
    xdotool(x, {"key", key}, log);
    Window menu = 0, box = 0;
    waitUntil([&] { return !program.running() || (menu = x.menu(main)) != 0 || (box = x.dialog(main)) != 0; });
    if (menu != 0) {
        x.waitDrawn(menu);
        return menu;
    }
    std::string title;
    if (box != 0 && x.dialog(main, &title) != 0)
        why = "the box \"" + title + "\" showed instead of the menu of " + key;
    else if (program.running())
        why = "no menu came on " + key + " (" + x.windows() + ")";
    else
        why = "the program ended before its menu of " + key + " came";
    return 0;
}

// Down in the open menu, seen moving its highlight (the old item redrawn
// plain and the next one that can be chosen highlighted) and the menu
// held still again: its picture then; empty with why when not.
inline PLATFORM::Raster downInMenu(XServer& x, Window menu, const PLATFORM::Raster& shown, const std::string& log,
                                   std::string& why) {
    xdotool(x, {"key", "Down"}, log);
    if (!waitUntil([&] { return !x.viewable(menu) || x.captureWhole(menu) != shown; })) {
        why = "the menu's highlight did not move on Down";
        return PLATFORM::Raster();
    }
    x.waitDrawn(menu);
    PLATFORM::Raster now = x.captureWhole(menu);
    if (!x.viewable(menu) || now.width() == 0) {
        why = "the menu closed on Down";
        return PLATFORM::Raster();
    }
    return now;
}

// The key (Return, Escape) in the open menu and the menu seen gone.
inline bool closeMenu(XServer& x, Window menu, const std::string& key, const std::string& log, std::string& why) {
    xdotool(x, {"key", key}, log);
    if (x.waitGone(menu)) return true;
    why = "the menu did not close on " + key;
    return false;
}

// The item of the menu of the key that the count of Downs reaches (FLTK
// passes over the greyed ones) chosen: each Down seen taken (downInMenu),
// then Return; true once the menu closed, else false with why.
inline bool chooseMenuItem(XServer& x, Window main, Process& program, const std::string& key, int32_t downs,
                           const std::string& log, std::string& why) {
    const Window menu = openMenu(x, main, program, key, log, why);
    if (menu == 0) return false;
    PLATFORM::Raster shown = x.captureWhole(menu);
    for (int32_t k = 0; k < downs; ++k)
        if ((shown = downInMenu(x, menu, shown, log, why)).width() == 0) return false;
    return closeMenu(x, menu, "Return", log, why);
}

// The item of the File menu at that place (kToolItem ... kExitItem)
// chosen with keys in the main window; true once chosen, else false with
// why naming what did not happen. The File menu is opened (openMenu) and
// Down moves its highlight, each time seen taken (downInMenu), until it
// stands on the item; Return chooses it and the menu closes. A greyed
// item is passed over (a tool still ending greys "Tool... ", a running
// computation all but "Break"): then Escape closes the menu, choosing
// nothing, and it is opened anew once the window holds still, until the
// item can be chosen.
inline bool chooseFileItem(XServer& x, Window main, Process& program, int32_t item, const std::string& log,
                           std::string& why) {
    const std::string name = "the File menu's item " + std::to_string(item);
    const auto end = std::chrono::steady_clock::now() + kWaitLimit;
    for (;;) {
        if (!program.running()) {
            why = "the program ended before " + name + " was chosen";
            return false;
        }
        if (std::chrono::steady_clock::now() > end) {
            why = name + " stayed greyed";
            return false;
        }
        const Window menu = openMenu(x, main, program, "alt+f", log, why);
        if (menu == 0) return false;
        const PLATFORM::Raster opened = x.captureWhole(menu);
        PLATFORM::Raster shown = opened;
        int32_t at = 0;
        while (at < item) {
            if ((shown = downInMenu(x, menu, shown, log, why)).width() == 0) {
                why = name + ": " + why + " (at its item " + std::to_string(at) + ")";
                return false;
            }
            at = highlightedItem(opened, shown, kFileItems);
        }
        if (!closeMenu(x, menu, at == item ? "Return" : "Escape", log, why)) return false;
        if (at == item) return true;
    }
}

// File, then its first item (Tool...) chosen (chooseFileItem).
inline bool chooseFirstFileItem(XServer& x, Window main, Process& program, const std::string& log) {
    std::string why;
    return chooseFileItem(x, main, program, kToolItem, log, why);
}

// A box the program may show while it ends, and the key that answers it:
// the box of the title, or with no title any box or dialog beside the
// main window.
struct BoxAnswer {
    std::string title, key;
};

// Waits for the program's end, answering each box of the answers that
// shows meanwhile once, once drawn, with its key and waiting for it to go
// (shown, when given, sees each box first, e.g. to keep its picture). The
// program's exit code; -1 with why naming what did not happen: neither a
// box nor the end came, or a box stayed open after its key.
inline int endAnswering(XServer& x, Process& program, Window main, const std::vector<BoxAnswer>& answers,
                        const std::string& log, std::string& why, const std::function<void(Window)>& shown = {}) {
    while (program.running()) {
        Window box = 0;
        std::string key, title;
        waitUntil([&] {
            if (!program.running()) return true;
            for (const BoxAnswer& a : answers) {
                box = a.title.empty() ? (main != 0 ? x.dialog(main, &title) : 0) : x.find(a.title);
                if (box != 0 && x.viewable(box)) {
                    key = a.key;
                    if (!a.title.empty()) title = a.title;
                    return true;
                }
            }
            box = 0;
            return false;
        });
        if (!program.running()) break;
        if (box == 0) {
            why = "neither a box nor the program's end came (" + x.windows() + ")";
            return -1;
        }
        x.waitDrawn(box);
        if (shown && x.viewable(box)) shown(box);
        if (!x.pressAndWaitGone(box, {key}, log)) {
            why = "\"" + title + "\" stayed open after " + key;
            return -1;
        }
    }
    const int exitCode = program.wait(kWaitLimit);
    if (exitCode < 0) why = "the program did not end";
    return exitCode;
}

// The same, each box of the titles answered with Return.
inline int endAnsweringWithReturn(XServer& x, Process& program, const std::vector<std::string>& titles,
                                  const std::string& log, std::string& why) {
    std::vector<BoxAnswer> answers;
    for (const std::string& t : titles) answers.push_back({t, "Return"});
    return endAnswering(x, program, 0, answers, log, why);
}

}  // namespace xtest
