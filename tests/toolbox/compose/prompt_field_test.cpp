// The prompt field of the screen page, driven by scripted mouse events on
// the headless window: the button bar's layout (worked out by hand from the
// strip width and the text height) and its pixels, the buttons clicked,
// marking a line, picking and confirming a point, and picking the point of
// a point set with its message; every wait ends when the script does.
#include <gtest/gtest.h>

#include <cmath>

#include "toolbox/compose/graevent.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/compose/pagestate.h"

namespace {

using namespace TLV;
using COMPOSE::GRAEVASK;
using COMPOSE::GRAEVENT;
using COMPOSE::GRALIN;
using COMPOSE::GRAPKT;
using COMPOSE::GRAPOINT;

int32_t g_clock = 0;
int32_t g_clockCalls = 0;

class PromptField : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        COMPOSE::resetPageState();
        openPixelScreen();
        COMPOSE::PAGE.pageX0 = 0.0;
        COMPOSE::PAGE.pageX1 = 1024.0;
        COMPOSE::PAGE.pageY0 = 0.0;
        COMPOSE::PAGE.pageY1 = 768.0;
        DRAW.labelLetterSize = 12.0f;
        INSTALL.language = 1;
        g_clock = 0;
        g_clockCalls = 0;
        PRIMITIVES.clock = [] {
            ++g_clockCalls;
            return g_clock += 5;
        };
        PRIMITIVES.pause = [](float) {};
    }
    void TearDown() override {
        COMPOSE::resetPageState();
        GraphicsFixture::TearDown();
    }
    // The pixels of the colour inside the world rectangle.
    static int64_t pixelsIn(double x0, double x1, double y0, double y1, int32_t number) {
        const PLATFORM::Raster r = raster();
        const PLATFORM::Pixel c = colour(number);
        int64_t count = 0;
        for (int32_t py = 0; py < 768; ++py)
            for (int32_t px = 0; px < 1024; ++px) {
                const double x = px + 0.5, y = 768 - py - 0.5;
                if (x >= x0 && x <= x1 && y >= y0 && y <= y1 && r.at(px, py) == c) ++count;
            }
        return count;
    }
    // The pixel row and column of a world point.
    static int32_t column(double x) { return static_cast<int32_t>(std::floor(x)); }
    static int32_t row(double y) { return static_cast<int32_t>(std::floor(768.0 - y)); }
};

// The bar's geometry at base text height 12: the button text is 1.25 x 15
// high, its character width 6/7 of that.
constexpr double kA = 1.25 * 15.0;
constexpr double kF = 0.8571428 * kA;

TEST_F(PromptField, SixButtonsCentredOnTheStrip) {
    const std::vector<std::string> texts{"Create", "Undo", "Zoom", "Zoom back", "Abort", "\"Save\""};
    GRAEVENT(texts, 6, 1);
    // u = int((1024 / f - 1) / 6) = 10 characters a button; the longest
    // text has 9: buttons of 10 character widths, centred on 512.
    const double w = 10 * kF;
    const double x0 = 512.0 - 3 * w;
    EXPECT_EQ(PRIMITIVES.promptFields, 6);
    EXPECT_NEAR(PRIMITIVES.promptLeft, x0, 1e-4);
    for (int32_t i = 1; i <= 6; ++i)
        EXPECT_NEAR(PRIMITIVES.promptRight[static_cast<size_t>(i - 1)], x0 + i * w, 1e-4);
    EXPECT_NEAR(PRIMITIVES.promptBottom, 0.5 * kA, 1e-5);
    EXPECT_NEAR(PRIMITIVES.promptTop, 2.5 * kA, 1e-5);
    EXPECT_EQ(REQUESTS.promptField, 0);
    EXPECT_FLOAT_EQ(DRAW.charHeight, 12.0f);
    EXPECT_TRUE(DRAW.clipping);
    // It waited a third of a second.
    EXPECT_GE(g_clock, 33);
    // On the raster: the bar in colour 4 between the buttons' texts,
    // outlines and texts in colour 5, nothing of the bar left or right of
    // it.
    const PLATFORM::Raster r = raster();
    EXPECT_EQ(r.at(column(x0 + 3), row(0.5 * kA + 3)), colour(4));
    EXPECT_GT(pixelsIn(x0 + w - 1.5, x0 + w + 1.5, 1.5 * kA - 5, 1.5 * kA + 5, 5), 5);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_GT(pixelsIn(x0 + i * w + 2, x0 + (i + 1) * w - 2, 0.5 * kA + 2, 2.5 * kA - 2, 5), 20) << i;
    EXPECT_EQ(pixelsIn(0, x0 - 2, 0, 60, 4), 0);
    EXPECT_EQ(pixelsIn(x0 + 6 * w + 2, 1024, 0, 60, 4), 0);
    // The quoted text is drawn without its quotes: four letters centred.
    const double quoted = pixelsIn(x0 + 5 * w + 2, x0 + 6 * w - 2, 0.5 * kA + 2, 2.5 * kA - 2, 5);
    EXPECT_GT(quoted, 0);

    // Mode 2 clears the strip, leaves no bar and does not wait.
    const int32_t calls = g_clockCalls;
    GRAEVENT(texts, 6, 2);
    EXPECT_EQ(PRIMITIVES.promptFields, 0);
    EXPECT_EQ(g_clockCalls, calls);
    EXPECT_EQ(pixelsIn(0, 1024, 0.5 * kA + 1, 2.5 * kA - 1, 4), 0);
    EXPECT_EQ(pixelsIn(0, 1024, 0.5 * kA + 1, 2.5 * kA - 1, 5), 0);
}

TEST_F(PromptField, NarrowStripsCutTheTextsAndTheBarHoldsElevenButtons) {
    // Eight texts: u = int((1024 / f - 1) / 8) = 7 characters.
    const std::vector<std::string> texts(14, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    GRAEVENT(texts, 8, 1);
    EXPECT_EQ(PRIMITIVES.promptFields, 8);
    EXPECT_NEAR(PRIMITIVES.promptRight[0] - PRIMITIVES.promptLeft, 8 * kF, 1e-4);
    // Two texts of 30 characters are cut to 24 first (the strip would hold
    // 31): 25 widths each.
    GRAEVENT(texts, 2, 1);
    EXPECT_NEAR(PRIMITIVES.promptRight[0] - PRIMITIVES.promptLeft, 25 * kF, 1e-4);
    // More than eleven buttons, or more than the texts given: eleven, or
    // as many as there are texts.
    GRAEVENT(texts, 14, 1);
    EXPECT_EQ(PRIMITIVES.promptFields, COMPOSE::kButtons);
    GRAEVENT(std::span<const std::string>(texts).first(2), 5, 1);
    EXPECT_EQ(PRIMITIVES.promptFields, 2);
    GRAEVENT(texts, 0, 1);
    EXPECT_EQ(PRIMITIVES.promptFields, 0);
}

TEST_F(PromptField, ClickedButtons) {
    int32_t button = -1;
    // No bar: 0 without waiting.
    GRAEVASK(button);
    EXPECT_EQ(button, 0);
    EXPECT_EQ(window().waits, 0);
    const std::vector<std::string> texts{"One", "Two", "Three", "Four"};
    GRAEVENT(texts, 4, 1);
    const double bound = PRIMITIVES.promptRight[1];
    const int32_t py = row(1.5 * kA);
    // A click above the bar is ignored; one just left of the bound between
    // buttons 2 and 3 is button 2, one just right of it button 3.
    window().click(500, 300);
    window().click(column(bound), py);
    GRAEVASK(button);
    EXPECT_EQ(button, 2);
    window().click(column(bound) + 1, py);
    GRAEVASK(button);
    EXPECT_EQ(button, 3);
    // Left of the first button: ignored; the script ends: 0, no hang.
    window().click(column(PRIMITIVES.promptLeft) - 2, py);
    GRAEVASK(button);
    EXPECT_EQ(button, 0);
    // Another device never waits.
    REQUESTS.menuEvent = false;
    REQUESTS.exit = false;
    DRAW.device = kDeviceEps;
    const int32_t waits = window().waits;
    GRAEVASK(button);
    EXPECT_EQ(button, 0);
    EXPECT_EQ(window().waits, waits);
}

TEST_F(PromptField, MarkingALine) {
    DRAW.plan = WorldWindow{100, 900, 100, 700};
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // 4 apart in x (below 8) and 4 in y (below 6): one point.
    window().click(300, 300);
    window().click(304, 304);
    EXPECT_TRUE(GRALIN(x1, y1, x2, y2));
    EXPECT_DOUBLE_EQ(x1, 300.0);
    EXPECT_DOUBLE_EQ(y1, 468.0);
    EXPECT_DOUBLE_EQ(x2, 300.0);
    EXPECT_DOUBLE_EQ(y2, 468.0);
    // 4 apart in x but 40 in y: kept. A first pair with a click outside the
    // plan window is asked again.
    window().click(50, 300);
    window().click(304, 340);
    window().click(300, 300);
    window().click(304, 340);
    EXPECT_TRUE(GRALIN(x1, y1, x2, y2));
    EXPECT_DOUBLE_EQ(x1, 300.0);
    EXPECT_DOUBLE_EQ(x2, 304.0);
    EXPECT_DOUBLE_EQ(y2, 428.0);
    // The prompt stands in the message strip (3 to 5 text heights of 15).
    EXPECT_GT(pixelsIn(0, 1024, 45, 75, 1), 0);
    // No input left: no line, and no hang.
    EXPECT_FALSE(GRALIN(x1, y1, x2, y2));
    EXPECT_DOUBLE_EQ(x1, 500.0);
    EXPECT_DOUBLE_EQ(y2, 400.0);
}

TEST_F(PromptField, PickingAndConfirmingAPoint) {
    EXPECT_EQ(COMPOSE::pointMessage("Point", 512.7, -3.9), "Point      512,       -3");
    // A number wider than its eight columns whole (the message grows); one
    // that is no number as asterisks.
    EXPECT_EQ(COMPOSE::pointMessage("Point  ", 100000000.0, -9999999.5), "Point 100000000, -9999999");
    EXPECT_EQ(COMPOSE::pointMessage("P", -10000000.0, -0.5), "P -10000000,        0");
    EXPECT_EQ(COMPOSE::pointMessage("P", std::nan(""), 1.0), "P ********,        1");
    double x = 512.7, y = 100.0;
    window().click(300, 300);
    window().click(400, 400);
    screen().answer(false);
    screen().answer(true);
    EXPECT_TRUE(GRAPKT("Point", x, y));
    EXPECT_DOUBLE_EQ(x, 400.0);
    EXPECT_DOUBLE_EQ(y, 368.0);
    ASSERT_EQ(screen().dialogs.size(), 2u);
    EXPECT_NE(screen().dialogs[0].question.find("Do you want to use this point"), std::string::npos);
    // The rejected point's marker is drawn over in the background colour,
    // the accepted one stands in colour 1.
    EXPECT_EQ(pixelsIn(290, 310, 458, 478, 1), 0);
    EXPECT_GT(pixelsIn(390, 410, 358, 378, 1), 0);
    // No input left: not accepted, no hang.
    EXPECT_FALSE(GRAPKT("Point", x, y));
    EXPECT_DOUBLE_EQ(x, 400.0);
}

TEST_F(PromptField, ThePickMessage) {
    struct Case {
        std::string text;
        int32_t number;
        std::string name;
        float value;
        std::string expected;
    };
    const Case cases[] = {
        {"Well", 13, "", -2.25f, "Well    13, -2.25"},
        {"Well  ", 13, "                ", 1.0e38f, "Well    13"},
        // A number wider than its five columns whole: the message grows.
        {"Well", 123456, "", 4.0f, "Well 123456, 4"},
        {"Well", 7, "W-12 Nord       ", 0.5f, "Well W-12 Nord, 0.5"},
        {"Well", 7, "W-12", -5.0e37f, "Well W-12"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FIXEDTEXT::trimRight(COMPOSE::pickMessage(c.text, c.number, c.name, c.value)), c.expected)
            << c.expected;
}

TEST_F(PromptField, PickingAPointOfASet) {
    const int32_t numbers[3] = {11, 12, 13};
    const double xs[3] = {200, 500, 800}, ys[3] = {300, 300, 500};
    const float values[3] = {1.5f, 1.0e38f, -2.25f};
    std::array<int32_t, 12> names{};
    MOVCTI(FIXEDTEXT::fit("", 16), std::span<int32_t>(names).subspan(0, 4), 16);
    MOVCTI(FIXEDTEXT::fit("W-12", 16), std::span<int32_t>(names).subspan(4, 4), 16);
    MOVCTI(FIXEDTEXT::fit("", 16), std::span<int32_t>(names).subspan(8, 4), 16);
    EXPECT_EQ(pixelsIn(0, 1024, 45, 75, 1), 0);
    // A click near point 3 identifies it in mode 2.
    window().click(790, 278);
    double x = 600, y = 400;
    int32_t mode = 2;
    bool result = true;
    GRAPOINT("Well", x, y, numbers, xs, ys, values, names, 3, mode, result);
    EXPECT_EQ(mode, 3);
    EXPECT_FALSE(result);
    EXPECT_DOUBLE_EQ(x, 790.0);
    EXPECT_DOUBLE_EQ(y, 490.0);
    EXPECT_GT(pixelsIn(0, 1024, 45, 75, 1), 0);  // its message
    // Other modes only pick.
    window().click(210, 468);
    mode = 1;
    GRAPOINT("Well", x, y, numbers, xs, ys, values, names, 3, mode, result);
    EXPECT_EQ(mode, 1);
    EXPECT_FALSE(result);
    EXPECT_DOUBLE_EQ(x, 210.0);
    // An empty set in mode 2: index 0.
    window().click(210, 468);
    mode = 2;
    GRAPOINT("Well", x, y, numbers, xs, ys, values, names, 0, mode, result);
    EXPECT_EQ(mode, 0);
    // A mode chosen in the edit mode menu during the wait ends the picking
    // with result true.
    REQUESTS.edit = true;
    graphicsServices().editModeMenu = [](int32_t& m, int32_t& cancel) {
        m = 3;
        cancel = 0;
    };
    window().rightClick(400, 400);
    mode = 2;
    GRAPOINT("Well", x, y, numbers, xs, ys, values, names, 3, mode, result);
    EXPECT_TRUE(result);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(MOUSE.editorMode, 3);
    REQUESTS.edit = false;
    // Without a click (no input left) the start point comes back moved into
    // the plan window and onto the nearest point: x outside goes to the
    // centre (512), then to point 2 at (500, 300).
    x = 5000;
    y = 310;
    mode = 1;
    GRAPOINT("Well", x, y, numbers, xs, ys, values, names, 3, mode, result);
    EXPECT_DOUBLE_EQ(x, 500.0);
    EXPECT_DOUBLE_EQ(y, 300.0);
    // Without points only into the window.
    x = -5;
    y = 1000;
    GRAPOINT("Well", x, y, numbers, xs, ys, values, names, 0, mode, result);
    EXPECT_DOUBLE_EQ(x, 512.0);
    EXPECT_DOUBLE_EQ(y, 384.0);
    // Arrays shorter than n: the set is cut to them.
    x = 5000;
    y = 310;
    GRAPOINT("Well", x, y, numbers, std::span<const double>(xs).first(1), ys, values, names, 3, mode, result);
    EXPECT_DOUBLE_EQ(x, 200.0);
}

}  // namespace
