// The program's session in the window over the headless backend: the start
// picture, the menus of what is there and what is not yet, clicks marked
// on the picture, redraws at another character height, the keyboard
// shortcuts of the Layer menu, and the end by "Exit", by closing the window
// or when no more input comes.
#include <gtest/gtest.h>

#include "graphics_fixture.h"
#include "modsubclass.h"
#include "talveron.h"

namespace {

using namespace TLV;

class WindowLoop : public GraphicsFixture {
  protected:
    void run() {
        int32_t status = -1;
        WINDOWLOOP(status);
        EXPECT_EQ(status, 0);
    }
};

TEST_F(WindowLoop, TheStartPictureMarksClicksAndEndsWithExit) {
    PLATFORM::Raster start, marked;
    PLATFORM::MenuItem tool, exitItem;
    window().action([&] {
        start = raster();
        tool = PLATFORM::menuBar()[0].items[0];
        exitItem = PLATFORM::menuBar()[0].items[3];
    });
    window().click(300, 275);
    window().action([&] { marked = raster(); });
    window().menu(kMenuFile, 4);
    run();
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(window().shownTitle, "Project: ");
    // The picture: a frame, the name, symbols, fills, a dashed line, pixels.
    EXPECT_EQ(start.width(), 1024);
    EXPECT_EQ(start.height(), 768);
    EXPECT_GT(drawnPixels(start), 30000);
    EXPECT_GT(start.count(colour(24)), 10000);  // the light red rectangle
    // The tool list is not there yet: its item is greyed, Exit is not.
    EXPECT_TRUE(tool.greyed);
    EXPECT_FALSE(exitItem.greyed);
    // The click is marked with a red plus sign around its pixel.
    EXPECT_EQ(marked.at(300, 275), colour(2));
    EXPECT_EQ(start.at(300, 275), colour(90));
    int64_t changed = 0;
    for (size_t k = 0; k < start.pixels().size(); ++k)
        if (start.pixels()[k] != marked.pixels()[k]) ++changed;
    EXPECT_GT(changed, 4);
    EXPECT_LT(changed, 30);
    // At the end the window closes without asking.
    EXPECT_FALSE(PLATFORM::exitQuery());
}

TEST_F(WindowLoop, ACharHeightRedrawsThePicture) {
    PLATFORM::Raster small, large;
    window().action([&] { small = raster(); });
    window().menu(kMenuChar, 12);  // 20 pixels
    window().action([&] { large = raster(); });
    window().close();
    run();
    EXPECT_EQ(REQUESTS.charHeight, 20);
    EXPECT_GT(drawnPixels(large), drawnPixels(small));
    EXPECT_TRUE(REQUESTS.exit);
}

TEST_F(WindowLoop, TheLoopEndsWhenNoMoreInputComes) {
    window().move(10, 10);
    run();
    EXPECT_TRUE(REQUESTS.exit);
}

TEST_F(WindowLoop, LayerShortcutsWhileTheLayerMenuIsActive) {
    SUBCLASS::SUBCLASSINIT();
    LAYERS.count = 2;
    LAYERS.names[0] = "grid";
    LAYERS.names[1] = "rivers";
    LAYERS.visible[0] = LAYERS.visible[1] = true;
    GRWOPIWF();
    const int32_t control = PLATFORM::kStateControl, shift = PLATFORM::kStateShift;
    // Inactive: no key acts.
    EXPECT_FALSE(PLATFORM::keyPressed('D', control));
    EXPECT_TRUE(LAYERS.visible[1]);
    GRWSTATUS(5);
    EXPECT_FALSE(PLATFORM::keyPressed('D', control | shift));
    EXPECT_FALSE(PLATFORM::keyPressed('D', 0));
    EXPECT_TRUE(PLATFORM::keyPressed('D', control));
    EXPECT_FALSE(LAYERS.visible[0] || LAYERS.visible[1]);
    EXPECT_TRUE(PLATFORM::keyPressed('A', control));
    EXPECT_TRUE(LAYERS.visible[1]);
    EXPECT_FALSE(LAYERS.visible[0]);  // the grid keeps its state
    const int32_t redraws = REQUESTS.redrawCounter;
    EXPECT_FALSE(PLATFORM::keyPressed(PLATFORM::kKeyF1 + 4, control));
    EXPECT_TRUE(PLATFORM::keyPressed(PLATFORM::kKeyF1 + 4, 0));
    EXPECT_EQ(REQUESTS.redrawCounter, redraws + 1);
    EXPECT_TRUE(REQUESTS.menuEvent);
    EXPECT_FALSE(PLATFORM::keyPressed('X', control));
    // In a wait, a key that acts interrupts it.
    REQUESTS.menuEvent = false;
    window().key(PLATFORM::kKeyF1 + 4);
    window().click(5, 5);
    double x = -1.0, y = -1.0;
    GRAMAUS(x, y);
    EXPECT_EQ(x, -1.0);
    EXPECT_TRUE(REQUESTS.menuEvent);
    GRWSTATUS(6);
    EXPECT_FALSE(PLATFORM::keyPressed('A', control));
}

}  // namespace
