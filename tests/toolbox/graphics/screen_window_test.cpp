// The screen window: its size from the frame, its title, the page window
// fitted to its shape, its palette from the colour table and color.cfg,
// the help, close and exit boxes, the mouse wait, image capture and its own
// filled polygons.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/graphics_fixture.h"
#include "tests/support/test_folder.h"

namespace {

using namespace TLV;

class ScreenWindow : public GraphicsFixture {
  protected:
    // Opens the window in a frame of this geometry.
    void frame(PLATFORM::FrameGeometry g) {
        other_ = std::make_unique<PLATFORM::HeadlessWindow>(g);
        PLATFORM::install(other_.get());
    }
    void TearDown() override {
        PLATFORM::install(nullptr);
        other_.reset();
        GraphicsFixture::TearDown();
    }
    std::unique_ptr<PLATFORM::HeadlessWindow> other_;
};

TEST_F(ScreenWindow, TheWindowTakesItsSizeFromTheFrame) {
    struct Case {
        PLATFORM::FrameGeometry frame;
        int32_t width, height;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, 1016, 720},   // a frame at the screen's corner: 48 for its bars
        {{10, 10, 1024, 768}, 1016, 752},
        {PLATFORM::kDefaultFrame, 1024, 768},
        {{3, 5, 1031, 783}, 1016, 752},   // whole units of 8 and 16 pixels
    };
    for (const auto& c : cases) {
        frame(c.frame);
        GRWINDOW();
        EXPECT_EQ(SCREENWIN.width, c.width);
        EXPECT_EQ(SCREENWIN.height, c.height);
        EXPECT_EQ(SCREENWIN.columns, c.width / 8.0);
        EXPECT_EQ(SCREENWIN.rows, c.height / 16.0);
        EXPECT_EQ(PLATFORM::graphicsWidth(), c.width);
        EXPECT_EQ(PLATFORM::graphicsHeight(), c.height);
        EXPECT_EQ(DRAW.colourLimit, 256);
    }
    // The first window of a run hides the status bar and, when the
    // installation asks for it, maximises the frame.
    resetGraphics();
    frame({10, 10, 1024, 768});
    SCREENWIN.frameMaximise = true;
    PLATFORM::showStatusBar(true);
    GRWINDOW();
    EXPECT_FALSE(PLATFORM::statusBarShown());
    EXPECT_TRUE(other_->maximised);
    EXPECT_EQ(SCREENWIN.width, 1272);
    EXPECT_EQ(SCREENWIN.height, 976);
}

TEST_F(ScreenWindow, TheTitleNamesTheGraphicOrTheProject) {
    INSTALL.projectCode = "ABC";
    GRWINDOW();
    EXPECT_EQ(PLATFORM::title(), "Project: abc");
    INSTALL.language = 2;
    GRWINDOW();
    EXPECT_EQ(PLATFORM::title(), "Projekt: abc");
    const std::string longName = "/data/" + std::string(90, 'x') + "/plan.tlv";
    setGraphicFileName(longName);
    GRWINDOW();
    EXPECT_EQ(PLATFORM::title(), "..." + longName.substr(longName.size() - 76));
    setGraphicFileName("/data/Plan.TLV");
    GRWINDOW();
    EXPECT_EQ(PLATFORM::title(), "/data/Plan.TLV");
    EXPECT_EQ(window().shownTitle, "/data/Plan.TLV");
    GRWINPRO("XY1", 0, 0);
    EXPECT_EQ(PLATFORM::title(), "Projekt: xy1");
    GRWINPRO(" ", 80, 25);
    EXPECT_EQ(PLATFORM::graphicsWidth(), 640);
    EXPECT_EQ(PLATFORM::graphicsHeight(), 400);
}

TEST_F(ScreenWindow, ThePageWindowIsFittedToTheWindow) {
    // A window of 1000 x 1000 pixels (a frame gives heights of whole units of
    // 16 pixels less 16; the fit reads the stored size).
    frame({10, 10, 1008, 1016});
    GRWINDOW();
    ASSERT_EQ(SCREENWIN.width, 1000);
    SCREENWIN.height = 1000;
    const int64_t pixels = static_cast<int64_t>(PLATFORM::graphicsWidth()) * PLATFORM::graphicsHeight();
    struct Case {
        WorldWindow page, fitted;
        double scaleX, scaleY;
    };
    const Case cases[] = {
        // Wider than high on a square window: 1 unit of margin left, right
        // and below, the rest split above and below.
        {{0, 1000, 0, 500}, {-1, 1001, -251, 750}, 1.0, 2.0},
        {{0, 500, 0, 1000}, {-251, 751, -1, 1000}, 2.0, 1.0},
        {{100, 300, 100, 300}, {99.8, 300.2, 99.8, 300}, 5.0, 5.0},
    };
    for (const auto& c : cases) {
        DRAW.page = c.page;
        int32_t status = -1;
        GRWOPIWS(status);
        EXPECT_EQ(status, 0);
        EXPECT_NEAR(DRAW.page.xmin, c.fitted.xmin, 1e-9);
        EXPECT_NEAR(DRAW.page.xmax, c.fitted.xmax, 1e-9);
        EXPECT_NEAR(DRAW.page.ymin, c.fitted.ymin, 1e-9);
        EXPECT_NEAR(DRAW.page.ymax, c.fitted.ymax, 1e-9);
        EXPECT_DOUBLE_EQ(SCREENWIN.scaleX, c.scaleX);
        EXPECT_DOUBLE_EQ(SCREENWIN.scaleY, c.scaleY);
        // The window is filled with the background colour, white.
        EXPECT_EQ(raster().count(PLATFORM::rgb(255, 255, 255)), pixels);
        EXPECT_EQ(DRAW.background, 90);
        EXPECT_EQ(DRAW.currentColour, 15);
    }
    // Without the fit: 5 percent of the fitted width left and right, 7.5
    // below.
    DRAW.page = WorldWindow{0, 1000, 0, 500};
    int32_t status = -1;
    GRWOPNWS(status);
    EXPECT_EQ(status, 0);
    EXPECT_DOUBLE_EQ(DRAW.page.xmin, -50.0);
    EXPECT_DOUBLE_EQ(DRAW.page.xmax, 1050.0);
    EXPECT_DOUBLE_EQ(DRAW.page.ymin, -75.0);
    EXPECT_DOUBLE_EQ(DRAW.page.ymax, 500.0);
    // A page without extent gets one unit and divides by nothing.
    DRAW.page = WorldWindow{5, 5, 7, 7};
    GRWOPIWS(status);
    EXPECT_EQ(status, 0);
    EXPECT_GT(DRAW.page.xmax, DRAW.page.xmin);
}

int32_t entry(int32_t r, int32_t g, int32_t b) {
    return r + 256 * g + 65536 * b;
}

TEST_F(ScreenWindow, ThePaletteComesFromTheColourTable) {
    openScreen(WorldWindow{0, 100, 0, 100});
    const auto& p = SCREENWIN.palette;
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], entry(0, 0, 32));
    EXPECT_EQ(p[7], entry(48, 48, 48));
    EXPECT_EQ(p[12], entry(63, 0, 0));
    EXPECT_EQ(p[15], entry(63, 63, 63));
    // 20..89 the colour table's colours (2, 0) .. (8, 9), 90..99 (1, 0) ..
    // (1, 9); 16..19 and from 100 on black.
    EXPECT_EQ(p[25], entry(63, 0, 0));
    EXPECT_EQ(p[20], entry(63, 37, 37));  // 1, 0.6, 0.6
    EXPECT_EQ(p[41], entry(0, 27, 63));   // 0, 0.44, 1
    EXPECT_EQ(p[89], entry(50, 25, 0));   // 0.8, 0.4, 0
    EXPECT_EQ(p[90], entry(47, 47, 47));  // 0.75
    EXPECT_EQ(p[99], entry(12, 12, 12));  // 0.2
    for (size_t k : {16u, 17u, 19u, 100u, 255u}) EXPECT_EQ(p[k], 0) << k;
    EXPECT_EQ(PLATFORM::paletteEntry(41), p[41]);
    // The screen colour map: 9 and 10 share entry 90, 90 is entry 15.
    EXPECT_EQ(screenSlot(9), 90);
    EXPECT_EQ(screenSlot(10), 90);
    EXPECT_EQ(screenSlot(90), 15);
    EXPECT_EQ(screenSlot(15), 95);
    EXPECT_EQ(screenSlot(8), 85);
    EXPECT_EQ(screenSlot(0), -1);
    EXPECT_EQ(screenSlot(91), -1);
}

TEST_F(ScreenWindow, ColorCfgBesideTheGraphicOrInTheSaveFolder) {
    TestFolder folder("colorcfg");
    // Entry n = colour (c div 10, c mod 10), a tens digit 1 counting as 9;
    // lines out of range, unreadable or commented are skipped.
    writeContent(folder.path() / "color.cfg",
                 "* 11 27 is a comment\r\n13 27\r\n14:15\r\n0 25\r\n90 25\r\n11 95\r\n11 x\r\n\r\n 16   41 tail\r\n");
    setGraphicFileName((folder.path() / "plan.tlv").string());
    openScreen(WorldWindow{0, 100, 0, 100});
    const auto& p = SCREENWIN.palette;
    EXPECT_EQ(p[13], entry(63, 0, 13));  // 1, 0, 0.22
    EXPECT_EQ(p[14], 0);                 // (9, 5) is never set
    EXPECT_EQ(p[11], entry(0, 63, 63));  // unchanged
    EXPECT_EQ(p[16], entry(0, 27, 63));
    EXPECT_EQ(PLATFORM::paletteColour(13), PLATFORM::rgb(255, 0, 53));

    // Without a file beside the graphic: isoline below the save folder,
    // named by geosav of the project's filname (its final "save" removed).
    std::filesystem::remove(folder.path() / "color.cfg");
    std::filesystem::create_directories(folder.path() / "isoline");
    writeContent(folder.path() / "isoline" / "color.cfg", "13 45\n");
    writeContent(folder.path() / "filname", "geosav   " + (folder.path() / "save").string() + "\n");
    resetFiles();
    resetFilename();
    GRWSETCL();
    EXPECT_EQ(p[13], entry(0, 0, 63));
    EXPECT_EQ(DRAW.background, 90);
    // Neither there: the built-in palette, and no message.
    std::filesystem::remove(folder.path() / "isoline" / "color.cfg");
    GRWSETCL();
    EXPECT_EQ(p[13], entry(63, 0, 63));
    EXPECT_TRUE(screen().boxes.empty());
}

TEST_F(ScreenWindow, HelpCloseAndExit) {
    INSTALL.rootFolder = "/opt/talveron/";
    bool checked = false;
    GRWHELP(checked);
    EXPECT_TRUE(checked);
    ASSERT_EQ(screen().boxes.size(), 1u);
    EXPECT_EQ(screen().boxes[0].title, "talveron");
    EXPECT_EQ(screen().boxes[0].text, "see documentation in directory\n/opt/talveron/doku");
    EXPECT_EQ(screen().boxes[0].kind, 2);
    INSTALL.language = 2;
    INSTALL.rootFolder = "/" + std::string(70, 'r') + "/";
    GRWHELP(checked);
    EXPECT_EQ(screen().boxes[1].text, "siehe Dokumentation im Verzeichnis\n" + std::string(56, 'r') + "/doku");

    DRAW.diagramPage = true;
    EXPECT_TRUE(GRWCLS());
    EXPECT_FALSE(DRAW.diagramPage);
    EXPECT_EQ(lastBox(), (std::vector<std::string>{"Grafik schliessen"}));

    GRWEXIT(false);
    EXPECT_FALSE(PLATFORM::exitQuery());
}

TEST_F(ScreenWindow, MouseWaitImagesAndOwnPolygons) {
    openPixelScreen();
    window().click(100, 200, PLATFORM::kStateControl);
    window().menu(kMenuFile, 4);
    EXPECT_EQ(GRWWAIT(false), 1);
    EXPECT_EQ(MOUSE.waitKeyState, PLATFORM::kStateLeft | PLATFORM::kStateControl);
    EXPECT_EQ(MOUSE.waitX, 100);
    EXPECT_EQ(MOUSE.waitY, 200);
    EXPECT_EQ(GRWWAIT(false), 0);  // the release is no press; "Exit" interrupts
    EXPECT_TRUE(REQUESTS.exit);
    EXPECT_EQ(GRWWAIT(true), -1);

    double px = 0.0, py = 0.0;
    EXPECT_EQ(GRWCTOV(100.5, 600.5, px, py), 100.0);
    EXPECT_EQ(py, 167.0);

    // Its own polygons: two points draw nothing; direct colours only in
    // GRWPSH; GRWPSHI closes the polygon.
    const double x2[2] = {10, 60}, y2[2] = {10, 60};
    GRWPSH(x2, y2, 2, 2);
    EXPECT_EQ(drawnPixels(raster()), 0);
    const double x[3] = {10.5, 30.5, 30.5}, y[3] = {10.5, 10.5, 30.5};
    GRWPSH(x, y, 3, 65280);
    const int64_t green = raster().count(PLATFORM::rgb(0, 255, 0));
    EXPECT_GT(green, 200);
    DRAW.currentColour = screenSlot(4);
    const double x4[4] = {100.5, 140.5, 140.5, 100.5}, y4[4] = {100.5, 100.5, 140.5, 140.5};
    GRWPSHI(x4, y4, 4, 65280);  // no direct colours: the current one
    EXPECT_EQ(raster().count(PLATFORM::rgb(0, 0, 255)), 41 * 41);
    EXPECT_EQ(raster().count(PLATFORM::rgb(0, 255, 0)), green);

    // Capture and put back: the rectangle of the corners (a, d) and (c, b).
    const int64_t need = GRWIMSIZ(100.5, 100.5, 140.5, 140.5);
    EXPECT_EQ(need, 8 + 4 * 41 * 41);
    std::vector<uint8_t> image(static_cast<size_t>(need));
    int64_t size = need - 1;
    GRWIMAGE(100.5, 100.5, 140.5, 140.5, 1, image, size);
    EXPECT_EQ(size, 0);  // too small: nothing captured
    size = need;
    GRWIMAGE(100.5, 100.5, 140.5, 140.5, 1, image, size);
    EXPECT_EQ(size, need);
    PLATFORM::clearScreen(colour(90));
    GRWIMAGE(300.5, 100.5, 340.5, 140.5, 2, image, size);
    EXPECT_EQ(raster().count(PLATFORM::rgb(0, 0, 255)), 41 * 41);
    int32_t ix = 0, iy = 0;
    pixelOf(300.5, 140.5, ix, iy);
    EXPECT_EQ(raster().at(ix, iy), PLATFORM::rgb(0, 0, 255));
}

}  // namespace
