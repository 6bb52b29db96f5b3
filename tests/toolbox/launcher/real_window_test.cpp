// The real window: the test starts its own X server (Xvfb) on a free
// display, starts talveron in a project there, and checks that the program
// opens its window with its title and menus; that a screenshot of its
// graphics window, taken from outside through the X server, equals pixel
// for pixel the raster that the headless window draws for the same
// session; that a mouse click and a menu choice sent by xdotool reach the
// program (the click is marked, "Exit" ends it with exit code 0).
//
// The test is skipped only when no X server can be started at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "graphics_fixture.h"
#include "plt_fltk.h"
#include "talveron.h"
#include "test_folder.h"

// Xlib last: its macros would clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef None
#undef Bool
#undef Status

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A started program: its process id, ended with SIGTERM when still running.
class Process {
  public:
    Process() = default;
    Process(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment,
            const std::string& folder, const std::string& output) {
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
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() { stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process& operator=(Process&& other) noexcept {
        stop();
        pid_ = other.pid_;
        other.pid_ = 0;
        return *this;
    }

    bool started() const { return pid_ > 0; }
    // The exit status once the program has ended within the time, else -1.
    int wait(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (pid_ > 0) {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > end) return -1;
            std::this_thread::sleep_for(20ms);
        }
        return -1;
    }
    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = 0;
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
};

// An X server of our own on the first free display number from 90 on.
class XServer {
  public:
    explicit XServer(const std::string& log) {
        if (!fs::exists("/usr/bin/Xvfb")) return;
        for (int n = 90; n < 190 && display_ == nullptr; ++n) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
                continue;
            name_ = ":" + std::to_string(n);
            process_ = Process({"/usr/bin/Xvfb", name_, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, {}, "",
                               log);
            if (!process_.started()) return;
            for (int k = 0; k < 200 && display_ == nullptr && process_.running(); ++k) {
                std::this_thread::sleep_for(50ms);
                display_ = XOpenDisplay(name_.c_str());
            }
            if (display_ == nullptr) process_.stop();
        }
    }
    ~XServer() {
        if (display_ != nullptr) XCloseDisplay(display_);
        process_.stop();
    }
    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

    // The top-level window of that title, 0 until there is one.
    Window find(const std::string& title) {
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
    // The pixels of a window's rectangle as the X server shows them.
    PLATFORM::Raster capture(Window w, int x, int y, int width, int height) {
        PLATFORM::Raster r(width, height);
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
    Process process_;
};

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
                                               (project_ / "save").string() + "\nmemory   16\n");
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    // The same session in the headless window, in the same project: the
    // raster before any input and after a click at the pixel.
    void headlessSession(int32_t px, int32_t py, PLATFORM::Raster& start, PLATFORM::Raster& marked) {
        TestFolder::enter(project_);
        int32_t status = -1;
        const char* argv[] = {"talveron"};
        TLV::STARTUP(1, argv, status);
        ASSERT_EQ(status, 0);
        window().action([&] { start = PLATFORM::snapshot(); });
        window().click(px, py);
        window().action([&] { marked = PLATFORM::snapshot(); });
        window().menu(TLV::kMenuFile, 4);
        TLV::WINDOWLOOP(status);
        TLV::SHUTDOWN();
        TestFolder::enter(folder_->path());
    }
    // Polls the window's graphics area until it shows the expected raster.
    bool shows(XServer& x, Window w, const PLATFORM::Raster& expected, int64_t& differing) {
        const auto end = std::chrono::steady_clock::now() + 30s;
        for (;;) {
            const PLATFORM::Raster shot =
                x.capture(w, 0, PLATFORM::kMenuBarHeight, expected.width(), expected.height());
            differing = 0;
            if (shot.width() == expected.width() && shot.height() == expected.height()) {
                for (size_t k = 0; k < shot.pixels().size(); ++k)
                    if (shot.pixels()[k] != expected.pixels()[k]) ++differing;
                if (differing == 0) return true;
            } else {
                differing = -1;
            }
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(200ms);
        }
    }
    // Runs xdotool on the display; true when it succeeded.
    bool xdotool(const XServer& x, const std::vector<std::string>& arguments) {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        Process p(command, {"DISPLAY=" + x.name()}, "", folder_->file("xdotool.txt"));
        return p.started() && p.wait(20s) == 0;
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
    ASSERT_GT(drawnPixels(start), 30000);
    ASSERT_NE(start, marked);

    const std::string output = folder_->file("talveron.txt");
    // The X libraries keep allocations of their own to the end: the leak
    // check is left to the headless tests of the same code.
    Process program({TALVERON_PROGRAM}, {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, project_.string(),
                    output);
    ASSERT_TRUE(program.started());
    Window w = 0;
    for (int k = 0; k < 600 && w == 0 && program.running(); ++k) {
        std::this_thread::sleep_for(50ms);
        w = x.find("Project: proj1");
    }
    ASSERT_NE(w, 0u) << "no window \"Project: proj1\"; the program wrote: " << fileContent(output);

    int64_t differing = 0;
    EXPECT_TRUE(shows(x, w, start, differing)) << differing << " pixels differ from the headless window";

    // A click on the picture reaches the program: it marks the point.
    ASSERT_TRUE(xdotool(x, {"mousemove", "--window", std::to_string(w), std::to_string(px),
                            std::to_string(py + PLATFORM::kMenuBarHeight), "click", "1"}));
    EXPECT_TRUE(shows(x, w, marked, differing)) << differing << " pixels differ after the click";

    // "Exit" in the File menu (Alt+F opens it; the first item that can be
    // chosen is Exit) ends the program normally.
    ASSERT_TRUE(xdotool(x, {"key", "--delay", "400", "alt+f", "Down", "Return"}));
    EXPECT_EQ(program.wait(30s), 0) << "the program wrote: " << fileContent(output);
}

}  // namespace
