// The graphic editor in the real window: under an Xvfb of the test's own
// the map is drawn by the map redraw into the interactive window, and
// xdotool plays the user from outside: OK in the object kind dialog (a
// line), a click on the line, its middle vertex picked and moved, the edit
// mode menu by a right click with "save" chosen, Escape in the object kind
// dialog. The moved vertex is in the graphic block, and the window shows,
// pixel for pixel, the raster the program drew; a screenshot of it is left
// in the tests' output folder (build/test/test-output/display/).
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "toolbox/display/display_install.h"
#include "toolbox/display/display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/gracolour.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isoedit.h"
#include "tests/support/picture_check.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/platform/plt_fltk.h"
#include "toolbox/display/redraw_hooks.h"
#include "tests/support/x_server.h"
#include "tests/support/x_leak_suppressions.h"

#ifndef VELDRA_TEST_OUTPUT
#define VELDRA_TEST_OUTPUT "test-output"
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::XServer;

constexpr int32_t kSlots = 2000;

class EditorWindow : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        PLATFORM::reset();
        openStore();
        PLOTDEV::install();
        TLV::GRASETCOL();
        DISPLAY::install();
        INSTALL.language = 1;
    }
    void TearDown() override {
        // The devices close their files before the folder goes.
        SUBSYSTEM::resetRecords();
        OptionDialogFixture::TearDown();
    }
    std::string log(const std::string& name) const { return (dir() / name).string(); }

    bool xdo(XServer& x, const std::vector<std::string>& arguments) {
        return xtest::xdotool(x, arguments, log("xdotool.txt"));
    }
    // A key to a dialog of the title once it is drawn, and the dialog seen
    // gone.
    void keyTo(XServer& x, const std::string& title, const std::string& key) {
        const Window w = x.waitForWindow(title);
        ASSERT_NE(w, 0u) << "no window " << title;
        EXPECT_TRUE(x.pressAndWaitGone(w, {key}, log("xdotool.txt"))) << title << " still shown";
    }
    // DISPLAY pointed at the test's X server while it lives.
    struct DisplayOf {
        explicit DisplayOf(const XServer& x) {
            const char* previous = std::getenv("DISPLAY");
            saved = previous != nullptr ? previous : "";
            setenv("DISPLAY", x.name().c_str(), 1);
        }
        ~DisplayOf() {
            if (saved.empty()) {
                unsetenv("DISPLAY");
            } else {
                setenv("DISPLAY", saved.c_str(), 1);
            }
        }
        std::string saved;
    };
    // The map's graphic block (frame 0..100 x 0..50) and the editor's
    // work arrays.
    struct Map {
        std::vector<double> xs = std::vector<double>(kSlots, 0.0), ys = std::vector<double>(kSlots, 0.0);
        std::vector<double> drawX = std::vector<double>(200, 0.0), drawY = std::vector<double>(200, 0.0);
        std::vector<double> wx = std::vector<double>(1000, 0.0), wy = std::vector<double>(1000, 0.0);
        std::vector<double> px = std::vector<double>(1000, 0.0), py = std::vector<double>(1000, 0.0);
        std::vector<double> lx = std::vector<double>(4000, 0.0), ly = std::vector<double>(4000, 0.0);
        std::vector<double> rx = std::vector<double>(100, 0.0), ry = std::vector<double>(100, 0.0);
        int32_t position = 0;
        // An element of the block: colour, type, kind, text and points.
        void put(int32_t colour, int32_t type, int32_t kind, const std::string& text, std::vector<double> a,
                 std::vector<double> b) {
            int32_t status = 0;
            TLV::ISOBLKWT(xs, ys, position,
                          {static_cast<int32_t>(a.size()), 1, kind == 2 ? 0.0f : -1.0e38f, colour, type, kind,
                           std::string(text)},
                          a, b, kSlots, status);
            ASSERT_EQ(status, 0);
        }
        // Opens the window and draws the map into it (the program's thread).
        bool show(const std::string& name) {
            TLV::GRWINDOW();
            TLV::DRAW.device = TLV::kDeviceScreen;
            DISPLAY::VIEW.zoomDepth = 1;
            const float full[4] = {0.0f, 100.0f, 0.0f, 50.0f};
            for (size_t k = 0; k < 4; ++k) DISPLAY::VIEW.zoom[k][0] = full[k];
            DISPLAY::Window view{0.0, 100.0, 0.0, 50.0};
            int32_t st = 0;
            DISPLAY::repaintMap(DISPLAY::GraphicArrays{name, xs, ys, kSlots, lx, ly, 4000, px, py, 1000, rx, ry, 100},
                                view, st);
            return st == 0;
        }
        // The graphic editor on the map.
        void edit(const std::string& name, int32_t& status) {
            int32_t fill = 0;
            DISPLAY::ISOEDIT(DISPLAY::GraphicArrays{name, xs, ys, kSlots, lx, ly, 4000, px, py, 1000, rx, ry, 100},
                             DISPLAY::DrawingBlock{drawX, drawY, 200}, fill, wx, wy, 1000,
                             DISPLAY::Window{0.0, 100.0, 0.0, 50.0}, {}, status);
        }
    };
    // A click (button 1 left, 3 right) at a pixel of the graphics window;
    // with a change expected, the wait until the picture shows it.
    void clickAt(XServer& x, Window frame, std::pair<int32_t, int32_t> p, int button = 1, bool changes = true) {
        const PLATFORM::Raster before = x.capture(frame, 0, PLATFORM::kMenuBarHeight, 1024, 768);
        xdo(x, {"mousemove", "--window", std::to_string(frame), std::to_string(p.first),
                std::to_string(p.second + PLATFORM::kMenuBarHeight), "click", std::to_string(button)});
        if (changes) {
            EXPECT_TRUE(x.waitChanged(frame, 0, PLATFORM::kMenuBarHeight, before)) << "no change after a click";
        }
    }
};

TEST_F(EditorWindow, MoveAVertexInTheRealWindow) {
    XServer x(log("xvfb.txt"));
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const DisplayOf display(x);
    ASSERT_TRUE(PLATFORM::displayAvailable());

    // The map: frame 0..100 x 0..50, the line "creek" and a well.
    Map map;
    int32_t status = 0;
    map.put(1, 0, 0, "", {0, 100, 100, 0, 0}, {0, 0, 50, 50, 0});
    map.put(4, 1, 0, "creek", {10, 50, 90}, {10, 25, 40});
    map.put(1, -1, 2, "GWM 1", {30}, {35});
    const std::string name = (dir() / "plan.tlv").string();
    TLV::setGraphicFileName(name);

    // Filled by the program's thread once the map is drawn.
    std::vector<std::pair<int32_t, int32_t>> pixels;
    std::atomic<bool> drawn{false}, edited{false}, captured{false};
    PLATFORM::Raster shownRaster;
    int32_t editStatus = -1;
    const std::string shot = (fs::path(VELDRA_TEST_OUTPUT) / "display" / "graphic_editor_window.png").string();
    int64_t differing = -2;
    // The user, from outside.
    std::thread helper([&] {
        xtest::waitUntil([&] { return drawn.load(); });
        const Window frame = x.waitForWindow(name);
        if (frame == 0 || !drawn) {
            ADD_FAILURE() << "no window " << name;
            captured = true;
            return;
        }
        keyTo(x, "Edit", "Return");    // the object kind: a line
        clickAt(x, frame, pixels[0]);  // the line, by its middle vertex
        clickAt(x, frame, pixels[0]);  // the vertex editor: the vertex ...
        clickAt(x, frame, pixels[1]);  // ... moved down
        // The edit mode menu by a right click: "save" (its radio button
        // lies at 130, 62 in the dialog), then OK.
        clickAt(x, frame, pixels[2], 3, false);
        const Window menu = x.waitForWindow("Edit");
        if (menu != 0) {
            // The radio button drawn on: the choice has been taken.
            x.focus(menu, log("xdotool.txt"));
            const PLATFORM::Raster before = x.captureWhole(menu);
            xdo(x, {"mousemove", "--window", std::to_string(menu), "150", "73", "click", "1"});
            EXPECT_TRUE(xtest::waitUntil([&] { return x.captureWhole(menu) != before; })) << "\"save\" not taken";
            keyTo(x, "Edit", "Return");
        } else {
            ADD_FAILURE() << "no edit mode menu";
        }
        keyTo(x, "Edit", "Escape");  // the object kind dialog again: finish
        xtest::waitUntil([&] { return edited.load(); });
        // The window shows what the program drew.
        x.waitShows(frame, 0, PLATFORM::kMenuBarHeight, shownRaster, differing);
        const PLATFORM::Raster picture =
            x.capture(frame, 0, PLATFORM::kMenuBarHeight, shownRaster.width(), shownRaster.height());
        std::error_code ec;
        fs::create_directories(fs::path(shot).parent_path(), ec);
        EXPECT_TRUE(picture.writePng(shot)) << shot;
        captured = true;
    });
    const int result = PLATFORM::runInWindow([&] {
        if (!map.show(name)) return 1;
        for (const auto& [wxp, wyp] : std::vector<std::pair<double, double>>{{50, 25}, {50, 20}, {30, 45}}) {
            int32_t a = 0, b = 0;
            pixelOf(wxp, wyp, a, b);
            pixels.push_back({a, b});
        }
        drawn = true;
        map.edit(name, editStatus);
        shownRaster = PLATFORM::snapshot();
        edited = true;
        xtest::waitUntil([&] { return captured.load(); });
        return 3;
    });
    helper.join();
    EXPECT_EQ(result, 3);
    EXPECT_EQ(editStatus, 0);
    EXPECT_EQ(differing, 0) << "pixels of the window differ from the program's raster";
    // What both showed is the edited map: its blue line inside the black
    // frame of the page.
    EXPECT_TRUE(xtest::pictureHolds(shownRaster, xtest::screenPage({5, 90, 1020, 740}, 8000)
                                                     .colourIn(xtest::kLineBlue, {120, 200, 905, 515}, 300)));
    EXPECT_TRUE(fs::exists(shot));
    // The vertex moved down to (50, 20): the block holds it, within a pixel
    // of the map (100 world units on the window's width).
    int32_t p = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    std::vector<double> bx(10), by(10);
    bool found = false;
    for (;;) {
        TLV::ISOBLKRD(map.xs, map.ys, p, blockElement, bx, by, 10, status);
        if (np <= 0) break;
        if (FIXEDTEXT::trimRight(text) != "creek") continue;
        found = true;
        ASSERT_EQ(np, 3);
        EXPECT_NEAR(bx[1], 50.0, 0.3);
        EXPECT_NEAR(by[1], 20.0, 0.3);
        EXPECT_DOUBLE_EQ(bx[0], 10.0);
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(TLV::BLOCK.graphicChanged);
}

// The pick of a line ("Please, mark a line") in the real window, left in
// each way the user has: Escape, a right click (Cancel) and the window's
// close (the WM_DELETE_WINDOW message a window manager sends). After each
// the editor returns to its caller (no object kind dialog comes back)
// without touching the line; only the close asks the program to end. The
// user waits on the editor's own state: the object kind dialog shown, then
// the edit mode off while it waits for the pick.
TEST_F(EditorWindow, TheLinePickIsLeftByEscapeARightClickOrTheClose) {
    XServer x(log("xvfb.txt"));
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const DisplayOf display(x);
    ASSERT_TRUE(PLATFORM::displayAvailable());

    Map map;
    map.put(1, 0, 0, "", {0, 100, 100, 0, 0}, {0, 0, 50, 50, 0});
    map.put(4, 1, 0, "creek", {10, 50, 90}, {10, 25, 40});
    const std::vector<double> before = map.xs;
    const std::string name = (dir() / "pick.tlv").string();
    TLV::setGraphicFileName(name);

    enum Leave { kEscape, kRightClick, kClose };
    const Leave leaves[] = {kEscape, kRightClick, kClose};
    constexpr int32_t kRounds = 3;
    std::atomic<bool> drawn{false};
    std::atomic<int32_t> rounds{0};
    std::pair<int32_t, int32_t> away{0, 0};  // a pixel far from the line
    std::array<int32_t, kRounds> statuses{-1, -1, -1};
    std::array<bool, kRounds> exits{};
    // The close as a window manager asks for it.
    auto closeWindow = [&](Window frame) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = frame;
        e.xclient.message_type = XInternAtom(x.display(), "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(x.display(), "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(x.display(), frame, False, NoEventMask, &e);
        XFlush(x.display());
    };
    std::thread helper([&] {
        xtest::waitUntil([&] { return drawn.load(); });
        const Window frame = x.waitForWindow(name);
        if (frame == 0) {
            ADD_FAILURE() << "no window " << name;
            return;
        }
        for (int32_t r = 0; r < kRounds; ++r) {
            keyTo(x, "Edit", "Return");  // the object kind: a line
            if (!xtest::waitUntil([&] { return !TLV::REQUESTS.edit.load(); })) ADD_FAILURE() << "no pick wait";
            switch (leaves[r]) {
                case kEscape:
                    xdo(x, {"windowfocus", "--sync", std::to_string(frame)});
                    xdo(x, {"key", "--window", std::to_string(frame), "Escape"});
                    break;
                case kRightClick:
                    clickAt(x, frame, away, 3, false);  // the editor ends: no change to wait for
                    break;
                case kClose:
                    closeWindow(frame);
                    break;
            }
            if (!xtest::waitUntil([&] { return rounds.load() > r; })) {
                ADD_FAILURE() << "the editor was not left, round " << r + 1;
                closeWindow(frame);  // so that the program ends all the same
                return;
            }
        }
    });
    const int result = PLATFORM::runInWindow([&] {
        if (!map.show(name)) return 1;
        PLATFORM::setExitQuery(false);
        pixelOf(90.0, 5.0, away.first, away.second);
        drawn = true;
        for (int32_t r = 0; r < kRounds; ++r) {
            map.edit(name, statuses[static_cast<size_t>(r)]);
            exits[static_cast<size_t>(r)] = TLV::REQUESTS.exit;
            rounds = r + 1;
            if (TLV::REQUESTS.exit) break;
        }
        return 3;
    });
    helper.join();
    EXPECT_EQ(result, 3);
    EXPECT_EQ(rounds.load(), kRounds);
    for (int32_t r = 0; r < kRounds; ++r) {
        EXPECT_EQ(statuses[static_cast<size_t>(r)], 0) << "round " << r + 1;
        EXPECT_EQ(exits[static_cast<size_t>(r)], leaves[r] == kClose) << "round " << r + 1;
    }
    // The slots hold packed header words as well: compared byte for byte.
    EXPECT_EQ(std::memcmp(map.xs.data(), before.data(), map.xs.size() * sizeof(double)), 0) << "the line was touched";
    EXPECT_FALSE(TLV::BLOCK.graphicChanged);
}

}  // namespace
