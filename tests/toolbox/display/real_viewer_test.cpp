// The graphics viewer tool in the real window: the test starts its own X
// server (Xvfb), starts talveron on a graphic file of a project (the viewer
// runs on it and the program ends after it), and works with the mouse and
// the keyboard through xdotool as a user would: it zooms into a dragged
// rectangle and back out with a right click, switches the layer "rivers"
// off and on again from the Layer menu (F5 redraws), picks the line
// "roads" in the graphic editor and leaves it as it is, and saves the
// graphic from the File menu under a new name in the save box. Screenshots of the graphics window, taken through the
// X server, go to build/test/test-output/display/; the pictures are checked
// against each other (zoomed in, the line is longer; zoomed back, and with
// the layer on again, and after the editor, the picture is the first one
// pixel for pixel; with the layer off its colour is gone; the picked line
// is drawn in black) and the saved file is read back by the tool box's
// graphic-file reader.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/base/fixedtext.h"
#include "foundation/formats/graphic_block.h"
#include "tests/support/picture_check.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/platform/plt_fltk.h"
#include "tests/support/test_folder.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using xtest::Process;
using xtest::XServer;

constexpr int32_t kSlots = 2000;
constexpr int32_t kRoads = 2, kRivers = 3;  // the colours of the two layers

struct Box {
    int32_t x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < x0; }
};

class RealViewer : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("realview");
        install_ = folder_->path() / "talveron";
        project_ = install_ / "proj1";
        fs::create_directories(project_ / "isoline");
        writeContent(install_ / "talveron.cfg", "talveron\n" + install_.string() +
                                                    "\n512\nno\nx\nno\nnotepad\n\nno\nv1\nno\nno\n12\n3\nenglish\nyes\n");
        for (const char* sub : {"database", "result", "save", "tmp"}) fs::create_directories(project_ / sub);
        writeContent(project_ / "filname", "geodbs   " + (project_ / "database").string() + "\ngeoout   " +
                                               (project_ / "result").string() + "\ngeosav   " +
                                               (project_ / "save").string() + "\ngeotmp   " +
                                               (project_ / "tmp").string() + "\nmemory   64\n");
        // The screen's palette as the program sets it up, for colour().
        openPixelScreen();
        output_ = fs::path(VELDRA_TEST_OUTPUT) / "display";
        fs::create_directories(output_);
    }
    void TearDown() override {
        folder_.reset();
        GraphicsFixture::TearDown();
    }
    // The map 0..100 x 0..50: its frame, the layer "roads" with a line of
    // colour 2 and the layer "rivers" with a line of colour 3.
    void writeMap(const fs::path& file) {
        std::vector<double> xs(kSlots, 0.0), ys(kSlots, 0.0);
        TLV::LINEFILES.comments = 1;
        TLV::LINEFILES.comment[0] = FIXEDTEXT::fit("*title: Plan", 72);
        int32_t p = 0, status = 0;
        TLV::ISOBLKWT(xs, ys, p, {5, 1, -1.0e38f, 1, 0, 0, ""}, std::vector<double>{0, 100, 100, 0, 0},
                      std::vector<double>{0, 0, 50, 50, 0}, kSlots, status);
        TLV::ISOBLKWT(xs, ys, p, {0, 0, 0.0f, 0, 0, GRAFBLOCK::kControlKind, "roads"}, {}, {}, kSlots,
                      status);
        TLV::ISOBLKWT(xs, ys, p, {2, 1, -1.0e38f, kRoads, 1, 0, "A 4"}, std::vector<double>{10, 90},
                      std::vector<double>{15, 15}, kSlots, status);
        TLV::ISOBLKWT(xs, ys, p, {0, 0, 0.0f, 0, 0, GRAFBLOCK::kControlKind, "rivers"}, {}, {}, kSlots,
                      status);
        TLV::ISOBLKWT(xs, ys, p, {3, 1, -1.0e38f, kRivers, 1, 0, "creek"}, std::vector<double>{10, 50, 90},
                      std::vector<double>{30, 40, 35}, kSlots, status);
        ASSERT_EQ(status, 0);
        TLV::ISOBLPWT(file.string(), xs, ys, p + 5, status);
        ASSERT_EQ(status, 0);
        TLV::LINEFILES.comments = 0;
    }
    bool xdotool(const std::vector<std::string>& arguments) {
        return xtest::xdotool(*x_, arguments, folder_->file("xdotool.txt"));
    }
    // Keys to the program's window (given the focus first).
    bool keys(Window w, const std::vector<std::string>& k) {
        if (!xdotool({"windowfocus", "--sync", std::to_string(w)})) return false;
        std::vector<std::string> a{"key", "--delay", "300"};
        a.insert(a.end(), k.begin(), k.end());
        return xdotool(a);
    }
    // Keys to whatever window has the focus (a dialog of the program).
    bool keysToFocus(const std::vector<std::string>& k) {
        std::vector<std::string> a{"key", "--delay", "300"};
        a.insert(a.end(), k.begin(), k.end());
        return xdotool(a);
    }
    PLATFORM::Raster shot(Window w) {
        return x_->capture(w, 0, PLATFORM::kMenuBarHeight, 1024, 768);
    }
    // Waits until the window's picture holds still for a while (and is no
    // blank window), then returns it.
    PLATFORM::Raster settled(Window w) {
        return x_->waitSettled(w, 0, PLATFORM::kMenuBarHeight, 1024, 768,
                               [](const PLATFORM::Raster& r) { return drawnPixels(r) > 1000; });
    }
    // Waits until the map shows what the step leads to: a picture that
    // holds still for a moment may still be a redraw half done on a busy
    // machine, so the wait ends only on the expected picture (or when the
    // limit passes, with the last picture, which the checks then refuse).
    PLATFORM::Raster showing(Window w, const std::function<bool(const PLATFORM::Raster&)>& expected) {
        PLATFORM::Raster last;
        xtest::waitUntil(
            [&] {
                last = x_->capture(w, 0, PLATFORM::kMenuBarHeight, 1024, 768);
                return expected(last);
            },
            xtest::kWaitLimit, 200ms);
        return last;
    }
    PLATFORM::Raster showing(Window w, const PLATFORM::Raster& expected) {
        return showing(w, [&expected](const PLATFORM::Raster& r) { return r == expected; });
    }
    // The extent of a line of the colour: the row that holds most of its
    // pixels (a line drawn across the map, not a symbol or a letter), and
    // the first and last pixel of the colour in that row.
    static Box lineOf(const PLATFORM::Raster& r, PLATFORM::Pixel c) {
        Box b;
        int32_t most = 0;
        for (int32_t y = 0; y < r.height(); ++y) {
            int32_t n = 0, first = -1, last = -1;
            for (int32_t x = 0; x < r.width(); ++x)
                if (r.at(x, y) == c) {
                    ++n;
                    if (first < 0) first = x;
                    last = x;
                }
            if (n > most) most = n, b.x0 = first, b.x1 = last, b.y0 = b.y1 = y;
        }
        return b;
    }
    void save(const PLATFORM::Raster& r, const std::string& name) {
        EXPECT_TRUE(r.writePng((output_ / name).string())) << name;
    }
    bool click(Window w, int32_t px, int32_t py, int button = 1) {
        return xdotool({"mousemove", "--window", std::to_string(w), std::to_string(px),
                        std::to_string(py + PLATFORM::kMenuBarHeight), "click", std::to_string(button)});
    }

    // A shown top-level window of the program other than its main window
    // and the progress window: a box or dialog; 0 when there is none.
    Window dialogWindow(Window main) { return x_->dialog(main); }

    // Waits for a box or dialog of the program, presses the key in it and
    // waits until it has gone.
    bool answerBox(Window main, const std::string& key) {
        Window d = 0;
        xtest::waitUntil([&] { return (d = dialogWindow(main)) != 0; }, xtest::kWaitLimit, 100ms);
        return d != 0 && x_->pressAndWaitGone(d, {key}, folder_->file("xdotool.txt"));
    }
    // A click at a point of the screen (Xvfb places the program's dialogs
    // at the same spot every time) inside the dialog window.
    // The click is taken when the dialog's picture changes or the dialog
    // goes.
    bool clickInDialog(Window d, int screenX, int screenY) {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(x_->display(), DefaultRootWindow(x_->display()), d, screenX, screenY, &rx, &ry, &child);
        x_->focus(d, folder_->file("xdotool.txt"));
        const PLATFORM::Raster before = x_->captureWhole(d);
        return xdotool({"mousemove", "--window", std::to_string(d), std::to_string(rx), std::to_string(ry), "click",
                        "1"}) &&
               xtest::waitUntil([&] { return !x_->viewable(d) || x_->captureWhole(d) != before; });
    }

    std::unique_ptr<TestFolder> folder_;
    std::unique_ptr<XServer> x_;
    fs::path install_, project_, output_;
};

TEST_F(RealViewer, ZoomLayersPickAndSaveInTheRealWindow) {
    x_ = std::make_unique<XServer>(folder_->file("xvfb.txt"));
    if (x_->display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const fs::path file = project_ / "isoline" / "plan.tlv";
    writeMap(file);
    const fs::path saved = project_ / "isoline" / "saved.tlv";

    const std::string output = folder_->file("talveron.txt");
    Process program({TALVERON_PROGRAM, file.string()},
                    {"DISPLAY=" + x_->name(), "ASAN_OPTIONS=detect_leaks=0"}, project_.string(), output);
    ASSERT_TRUE(program.started());
    // The viewer's window shows the file's name in its title once the file
    // is read (the project's title before it is shown only while reading).
    const Window w = x_->waitForWindow(file.string(), program);
    ASSERT_NE(w, 0u) << "no window (" << x_->windows() << (program.running() ? "; the program runs" : "")
                     << "); the program wrote: " << fileContent(output);

    // The map as the viewer shows it.
    const PLATFORM::Raster start = settled(w);
    save(start, "viewer_start.png");
    const Box roads = lineOf(start, colour(kRoads));
    const Box rivers = lineOf(start, colour(kRivers));
    ASSERT_FALSE(roads.empty()) << "the roads are not shown";
    ASSERT_FALSE(rivers.empty()) << "the rivers are not shown";
    const int64_t roadPixels = start.count(colour(kRoads));
    // The map: its black frame and texts, the roads and the rivers in their
    // colours inside it.
    EXPECT_TRUE(xtest::pictureHolds(start, xtest::screenPage({5, 90, 1020, 740}, 10000)
                                               .colourIn(colour(kRoads), {110, 190, 915, 480}, 300)
                                               .colourIn(colour(kRivers), {110, 190, 915, 480}, 300)));

    // Zoom: a rectangle around the left half of the roads, dragged with the
    // button held; the line then runs across more of the window.
    const int32_t mx = (roads.x0 + roads.x1) / 2;
    ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(w), std::to_string(roads.x0 - 30),
                         std::to_string(roads.y0 - 80 + PLATFORM::kMenuBarHeight), "mousedown", "1", "sleep", "0.8",
                         "mousemove", "--window", std::to_string(w), std::to_string(mx),
                         std::to_string(roads.y1 + 80 + PLATFORM::kMenuBarHeight), "sleep", "0.3", "mouseup", "1"}))
        << fileContent(folder_->file("xdotool.txt"));
    const PLATFORM::Raster zoomed = showing(w, [&](const PLATFORM::Raster& r) {
        const Box b = lineOf(r, colour(kRoads));
        return !b.empty() && b.x1 - b.x0 >= roads.x1 - roads.x0 && b.x0 > roads.x0;
    });
    save(zoomed, "viewer_zoomed.png");
    // The rectangle ends in the middle of the line, about half the map's
    // width: the half of the line still shown runs across at least as many
    // pixels as the whole line did.
    const Box zoomedRoads = lineOf(zoomed, colour(kRoads));
    EXPECT_GE(zoomedRoads.x1 - zoomedRoads.x0, roads.x1 - roads.x0);
    EXPECT_GT(zoomedRoads.x0, roads.x0);

    // Zoom back: a right click shows the full map again, as it was.
    ASSERT_TRUE(click(w, 512, 384, 3));
    const PLATFORM::Raster back = showing(w, start);
    EXPECT_EQ(back, start) << "the full map after zooming back differs from the first one";

    // The item of a menu that the Downs reach, each Down seen taken.
    const auto menuItem = [&](const std::string& key, int32_t downs) {
        std::string why;
        const bool chosen = xtest::chooseMenuItem(*x_, w, program, key, downs, folder_->file("xdotool.txt"), why);
        EXPECT_TRUE(chosen) << key << ": " << why;
        return chosen;
    };
    // The Layer menu: "rivers" (after the coordinate grid and "roads") off,
    // F5 redraws without it; on again, and F5 shows the first picture.
    ASSERT_TRUE(menuItem("alt+l", 3) && keys(w, {"F5"}));
    const PLATFORM::Raster off = showing(w, [&](const PLATFORM::Raster& r) {
        return r.count(colour(kRivers)) == 0 && r.count(colour(kRoads)) == roadPixels;
    });
    save(off, "viewer_layer_off.png");
    EXPECT_EQ(off.count(colour(kRivers)), 0);
    EXPECT_EQ(off.count(colour(kRoads)), roadPixels);
    ASSERT_TRUE(menuItem("alt+l", 3) && keys(w, {"F5"}));
    const PLATFORM::Raster on = showing(w, start);
    EXPECT_EQ(on, start) << "the map with the layer on again differs from the first one";

    // Pick an object: Edit in the Edit menu, Line in the object kind box,
    // a press on the first vertex of the roads: the picked line is shown
    // in black with its vertices marked.
    ASSERT_TRUE(menuItem("alt+e", 1));
    ASSERT_TRUE(answerBox(w, "Return"));
    ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(w), std::to_string(roads.x0),
                         std::to_string(roads.y0 + PLATFORM::kMenuBarHeight), "mousedown", "1", "sleep", "0.2",
                         "mouseup", "1"}));
    // The row of the roads counted in a picture: pixels still in the roads'
    // colour, and pixels drawn at all (not the background).
    const auto roadsRow = [&](const PLATFORM::Raster& r, int64_t& inColour, int64_t& drawn) {
        inColour = drawn = 0;
        for (int32_t x = roads.x0; x <= roads.x1; ++x) {
            inColour += r.at(x, roads.y0) == colour(kRoads) ? 1 : 0;
            drawn += r.at(x, roads.y0) != colour(90) ? 1 : 0;
        }
    };
    const PLATFORM::Raster picked = showing(w, [&](const PLATFORM::Raster& r) {
        int64_t inColour = 0, drawn = 0;
        roadsRow(r, inColour, drawn);
        return inColour == 0 && drawn > (roads.x1 - roads.x0) * 9 / 10 &&
               r.count(colour(kRivers)) == start.count(colour(kRivers));
    });
    save(picked, "viewer_picked.png");
    int64_t roadsInRow = 0, drawnInRow = 0;
    roadsRow(picked, roadsInRow, drawnInRow);
    EXPECT_EQ(roadsInRow, 0);
    EXPECT_GT(drawnInRow, (roads.x1 - roads.x0) * 9 / 10);
    EXPECT_EQ(picked.count(colour(kRivers)), start.count(colour(kRivers)));
    // The edit mode menu (a right click in the map): "save" keeps the line
    // as it is, taken with the next click in the map; then "Finish
    // editing" (Escape) in the object kind box: the map as at the start.
    ASSERT_TRUE(click(w, 700, 580, 3));
    Window menu = 0;
    xtest::waitUntil([&] { return (menu = dialogWindow(w)) != 0; }, xtest::kWaitLimit, 100ms);
    ASSERT_NE(menu, 0u) << "no edit mode menu";
    ASSERT_TRUE(clickInDialog(menu, 160, 92));  // "save"
    ASSERT_TRUE(clickInDialog(menu, 171, 150));  // OK
    ASSERT_TRUE(x_->waitGone(menu)) << "the edit mode menu stayed";
    ASSERT_TRUE(click(w, 700, 580));
    ASSERT_TRUE(answerBox(w, "Escape"));
    const PLATFORM::Raster edited = showing(w, start);
    EXPECT_EQ(edited, start) << "the map after the editor differs from the first one";

    // Save... in the File menu (after Tool...): the save box, the name
    // typed over the proposal, then "saved" confirmed, no second showing,
    // and the file selector cancelled: the viewer and the program end.
    std::string why;
    ASSERT_TRUE(xtest::chooseFileItem(*x_, w, program, xtest::kSaveItem, folder_->file("xdotool.txt"), why))
        << "File, Save...: " << why;
    // The save box: the name typed over the proposal in its name field.
    const Window box = x_->waitForWindow("TALVERON file selector box", program);
    ASSERT_NE(box, 0u) << "no save box; the program wrote: " << fileContent(output);
    save(x_->capture(DefaultRootWindow(x_->display()), 0, 0, 1280, 1024), "viewer_save_box.png");
    ASSERT_TRUE(xdotool({"windowfocus", "--sync", std::to_string(box)}));
    ASSERT_TRUE(xdotool({"mousemove", "--window", std::to_string(box), "100", "40", "click", "1"}));
    ASSERT_TRUE(keysToFocus({"ctrl+a", "BackSpace"}));
    ASSERT_TRUE(xdotool({"type", "--delay", "20", saved.filename().string()}));
    ASSERT_TRUE(keysToFocus({"Return"}));
    // The save's confirmation box on the screen.
    xtest::waitUntil([&] { return dialogWindow(w) != 0; }, xtest::kWaitLimit, 100ms);
    save(x_->waitSettled(DefaultRootWindow(x_->display()), 0, 0, 1280, 1024, [](const PLATFORM::Raster&) { return true; }),
         "viewer_saved.png");
    // Then "saved" confirmed, no to showing the graphic once more, and the
    // file selector cancelled: each box in turn answered with Escape.
    const int exitCode = xtest::endAnswering(*x_, program, w, {{"", "Escape"}}, folder_->file("xdotool.txt"), why);
    EXPECT_EQ(exitCode, 0) << why << "; the program wrote: " << fileContent(output);

    // The saved graphic read back: the frame with both layers shown, the
    // two lines with their points.
    ASSERT_TRUE(fs::exists(saved)) << "the program wrote: " << fileContent(output);
    std::vector<double> xs(kSlots), ys(kSlots), xp(50), yp(50);
    int32_t count = kSlots, status = 0;
    TLV::ISOBLPRD(saved.string(), xs, ys, count, xp, yp, 50, status);
    ASSERT_EQ(status, 0);
    int32_t position = 0;
    TLV::BlockElement element;
    auto& [np, pen, value, first, second, kind, text] = element;
    std::vector<std::string> texts, layers;
    std::vector<double> x(50), y(50), creekY, roadX;
    for (;;) {
        TLV::ISOBLKRD(xs, ys, position, element, x, y, 50, status);
        if (np <= 0) break;
        texts.push_back(FIXEDTEXT::trimRight(text));
        layers.push_back(FIXEDTEXT::trimRight(TLV::BLOCK.layer));
        if (texts.back() == "creek") creekY.assign(y.begin(), y.begin() + np);
        if (texts.back() == "A 4") roadX.assign(x.begin(), x.begin() + np);
    }
    // The frame's text: one letter per layer (coordinate grid, roads,
    // rivers), all shown after the layer came back on.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "vvv");
    EXPECT_EQ(texts[1], "A 4");
    EXPECT_EQ(layers[1], "roads");
    EXPECT_EQ(roadX, (std::vector<double>{10, 90}));
    EXPECT_EQ(texts[2], "creek");
    EXPECT_EQ(layers[2], "rivers");
    EXPECT_EQ(creekY, (std::vector<double>{30, 40, 35}));
}

}  // namespace
