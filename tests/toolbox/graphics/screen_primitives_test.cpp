// The screen's drawing primitives on a window where one world unit is one
// pixel, checked on the raster by pixel counts and positions: colours and
// the colour map, rectangles, polygons with shades and hatches, lines thin
// and thick, dashes, markers, symbols, raster pixels, ellipses, and the
// rectangle picker with its rubber band.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/store/area.h"
#include "tests/support/picture_check.h"
#include "tests/support/graphics_fixture.h"

namespace {

using namespace TLV;
using PLATFORM::rgb;

// The pixels the axis-parallel rectangle covers (its outline included).
int64_t rectanglePixels(double x0, double x1, double y0, double y1) {
    const int64_t columns = static_cast<int64_t>(std::floor(x1)) - static_cast<int64_t>(std::floor(x0)) + 1;
    const int64_t rows = static_cast<int64_t>(std::floor(768.0 - y0)) - static_cast<int64_t>(std::floor(768.0 - y1)) + 1;
    return columns * rows;
}

class ScreenPrimitives : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        openPixelScreen();
    }
    static PLATFORM::Pixel at(double x, double y) {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        return raster().at(px, py);
    }
    // Something drawn in colour 1 around the point, within reach pixels,
    // and nothing elsewhere on the white screen.
    static testing::AssertionResult drawnAround(double x, double y, int32_t reach) {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        const xtest::PixelBox box{px - reach, py - reach, px + reach, py + reach};
        return xtest::pictureHolds(raster(), xtest::Picture()
                                                 .background(colour(90))
                                                 .colourIn(colour(1), box, 1)
                                                 .drawnIn(box, 1)
                                                 .nothingOutside());
    }
};

TEST_F(ScreenPrimitives, ColourNumbersSelectPaletteEntries) {
    GRWCOL(3);
    const int32_t green = DRAW.currentColour;
    EXPECT_EQ(green, 10);
    for (int32_t c : {0, 91, -1}) {
        GRWCOL(c);
        EXPECT_EQ(DRAW.currentColour, green) << c;
    }
    GRWCOL(9);
    EXPECT_EQ(DRAW.currentColour, 90);
    GRWCOL(10);
    EXPECT_EQ(DRAW.currentColour, 90);
    GRWCOL(90);
    EXPECT_EQ(DRAW.currentColour, 15);
    // Lines draw in the current colour.
    GRWCOL(2);
    const double x[2] = {10.5, 60.5}, y[2] = {10.5, 10.5};
    GRAPL(2, x, y);
    EXPECT_EQ(raster().count(rgb(255, 0, 0)), 51);
}

TEST_F(ScreenPrimitives, RectanglesSolidDirectAndHatched) {
    // A direct colour fills in pure blue, without an outline of its own.
    const double x[2] = {100.5, 150.5}, y[2] = {130.5, 100.5};
    GRAFILI(x, y, 16711680, 0);
    EXPECT_EQ(raster().count(rgb(0, 0, 255)), rectanglePixels(100.5, 150.5, 100.5, 130.5));
    EXPECT_EQ(at(125.0, 115.0), rgb(0, 0, 255));
    EXPECT_EQ(at(99.0, 115.0), colour(90));
    // Colour numbers through the colour map.
    const double x2[2] = {200.5, 220.5}, y2[2] = {100.5, 110.5};
    GRAFILI(x2, y2, 24, 0);
    EXPECT_EQ(raster().count(colour(24)), rectanglePixels(200.5, 220.5, 100.5, 110.5));

    // A hatched rectangle: its outline and horizontal lines every half base
    // text height, on the grid of the plan window's corner.
    DRAW.labelLetterSize = 10.0f;
    const double hx[2] = {300.5, 400.5}, hy[2] = {300.5, 350.5};
    GRAFILI(hx, hy, 3, 2);
    const PLATFORM::Raster r = raster();
    std::vector<int32_t> rows;
    int32_t px = 0, top = 0, bottom = 0;
    pixelOf(350.0, 350.5, px, top);
    pixelOf(350.0, 300.5, px, bottom);
    for (int32_t row = top + 1; row < bottom; ++row)
        if (r.at(px, row) == colour(3)) rows.push_back(row);
    // Lines at y = 345, 340, ..., 305 from the top (raised by a
    // hundred-thousandth of the spacing), none on the edges.
    ASSERT_EQ(rows.size(), 9u);
    for (size_t k = 0; k < rows.size(); ++k) EXPECT_EQ(rows[k], static_cast<int32_t>(768 - 345 - 1 + 5 * k));
    EXPECT_EQ(r.at(px, top), colour(3));  // the outline
    EXPECT_EQ(DRAW.lineWidth, 1);
    // Cross-hatched: vertical and horizontal lines.
    const double cx[2] = {500.5, 540.5}, cy[2] = {300.5, 340.5};
    GRAFILI(cx, cy, 4, 5);
    int32_t vertical = 0;
    pixelOf(520.0, 322.0, px, top);
    for (int32_t column = 501; column < 540; ++column)
        if (raster().at(column, top) == colour(4)) ++vertical;
    EXPECT_EQ(vertical, 7);
}

TEST_F(ScreenPrimitives, PolygonsWithShadesAndHatches) {
    const double x[4] = {50.5, 90.5, 90.5, 50.5}, y[4] = {50.5, 50.5, 90.5, 90.5};
    struct Case {
        int32_t colour, shade, limit;
        PLATFORM::Pixel expected;
    };
    const Case cases[] = {
        {2, 35, 256, PLATFORM::paletteColour(24)},   // shade number 20 + 4
        {2, 35, 16, colour(2)},                      // above the colour limit
        {2, 2, 256, PLATFORM::paletteColour(21)},
        {2, 99, 256, PLATFORM::paletteColour(30)},
        {2, 1, 256, colour(2)},
        {9, 50, 256, colour(9)},                     // only colours 1..8 take shades
        {16711680, 0, 256, rgb(0, 0, 255)},          // direct colours
    };
    for (const auto& c : cases) {
        PLATFORM::clearScreen(colour(90));
        DRAW.colourLimit = c.limit;
        GRWPFL(x, y, 4, c.colour, c.shade, 0);
        EXPECT_EQ(raster().count(c.expected), rectanglePixels(50.5, 90.5, 50.5, 90.5))
            << c.colour << " " << c.shade << " " << c.limit;
    }
    DRAW.colourLimit = 256;
    // Fewer than three points fill nothing.
    PLATFORM::clearScreen(colour(90));
    GRWPFL(x, y, 2, 2, 0, 0);
    EXPECT_EQ(drawnPixels(raster()), 0);

    // A hatch over red: with a negative shade on the background colour, with
    // shade 0 the red shows between the lines. The open outline is closed.
    DRAW.labelLetterSize = 10.0f;
    for (const int32_t shade : {-1, 0}) {
        PLATFORM::clearScreen(colour(90));
        GRWPFL(x, y, 4, 2, 0, 0);
        const double hx[3] = {50.5, 90.5, 90.5}, hy[3] = {50.5, 50.5, 90.5};
        GRWPFL(hx, hy, 3, 4, shade, 1);
        EXPECT_EQ(at(87.5, 60.0) == colour(90), shade < 0) << shade;  // between two hatch lines
        EXPECT_EQ(at(85.5, 60.0), colour(4));                          // on a hatch line
        EXPECT_EQ(at(70.2, 70.2), colour(4)) << "the closing edge";
    }
}

TEST_F(ScreenPrimitives, LinesThinThickAndDashed) {
    // Class 1: one pixel whatever the character height.
    GRATXTH(50.0f);
    GRALPW(1.0f);
    GRACOL(1);
    const double x[2] = {100.5, 300.5}, y[2] = {400.5, 400.5};
    GRAPL(2, x, y);
    EXPECT_EQ(raster().count(colour(1)), 201);
    // Class 4: a band of 0.1 character heights on each side, 11 rows.
    PLATFORM::clearScreen(colour(90));
    GRATXTH(50.0f);
    GRALPW(4.0f);
    GRAPL(2, x, y);
    const int64_t band = raster().count(colour(1));
    EXPECT_GE(band, 201 * 10);
    EXPECT_LE(band, 202 * 11);
    EXPECT_EQ(at(200.5, 405.0), colour(1));
    EXPECT_EQ(at(200.5, 407.0), colour(90));
    // A zero-length segment adds nothing and divides by nothing.
    const double zx[3] = {100.5, 100.5, 100.5}, zy[3] = {200.5, 200.5, 200.5};
    PLATFORM::clearScreen(colour(90));
    GRAPL(3, zx, zy);
    EXPECT_EQ(drawnPixels(raster()), 0);

    // Dashes: a line shorter than 12 dash units is solid; a longer open
    // line begins and ends with a dash.
    GRALPW(1.0f);
    GRATXTH(7.0f);  // the dash unit: 0.333 x sqrt(7^2 + 6^2) = 3.07
    const double unit = 0.333 * std::sqrt(49.0 + 36.0);
    PLATFORM::clearScreen(colour(90));
    const double sx[2] = {100.5, 100.5 + 11.0 * unit}, sy[2] = {300.5, 300.5};
    GRAPLU(2, sx, sy);
    EXPECT_EQ(raster().count(colour(1)), static_cast<int64_t>(std::floor(sx[1])) - 100 + 1);
    PLATFORM::clearScreen(colour(90));
    const double dx[2] = {100.5, 700.5}, dy[2] = {300.5, 300.5};
    GRAPLU(2, dx, dy);
    // 600 units are 195.4 dash units: 195 dashes and gaps, 98 dashes of
    // 3.08 units, each over three to five pixels.
    const int64_t dashed = raster().count(colour(1));
    EXPECT_GE(dashed, 98 * 3);
    EXPECT_LE(dashed, 98 * 5);
    EXPECT_EQ(at(100.5, 300.5), colour(1));
    EXPECT_EQ(at(700.5, 300.5), colour(1));
    // Without a character size there is no dash unit: solid.
    GRATXTH(0.0f);
    PLATFORM::clearScreen(colour(90));
    GRAPLU(2, dx, dy);
    EXPECT_EQ(raster().count(colour(1)), 601);
}

TEST_F(ScreenPrimitives, MarkersAndSymbolsAtThePlanWindowsBorder) {
    DRAW.plan = WorldWindow{100.0, 600.0, 100.0, 500.0};
    DRAW.clipping = true;
    // On the border: a marker is not drawn, a symbol is.
    GRAMAR(100.0, 300.0, 2, 1);
    EXPECT_EQ(drawnPixels(raster()), 0);
    GRASYMB(100.0, 300.0, 1, 5.0f, 1);
    EXPECT_TRUE(drawnAround(100.0, 300.0, 12));
    PLATFORM::clearScreen(colour(90));
    GRASYMB(99.0, 300.0, 1, 5.0f, 1);
    GRAMAR(99.0, 300.0, 2, 1);
    EXPECT_EQ(drawnPixels(raster()), 0);
    DRAW.clipping = false;
    GRAMAR(99.0, 300.0, 2, 1);
    EXPECT_TRUE(drawnAround(99.0, 300.0, 5));

    // Marker sizes: the plan window's diagonal / 250 (2.56 here); type 9 is
    // type 3, type 0 nothing.
    DRAW.clipping = true;
    const double s = std::hypot(500.0, 400.0) / 250.0;
    PLATFORM::clearScreen(colour(90));
    GRAMAR(300.5, 300.5, 2, 1);
    EXPECT_EQ(at(300.5 + s, 300.5), colour(1));
    EXPECT_EQ(at(300.5 + s + 1.0, 300.5), colour(90));
    PLATFORM::clearScreen(colour(90));
    GRAMAR(300.5, 300.5, 3, 1);
    const PLATFORM::Raster three = raster();
    PLATFORM::clearScreen(colour(90));
    GRAMAR(300.5, 300.5, 9, 1);
    EXPECT_EQ(raster(), three);
    PLATFORM::clearScreen(colour(90));
    GRAMAR(300.5, 300.5, 0, 1);
    EXPECT_EQ(drawnPixels(raster()), 0);
    // Every type draws around its point and within s of it.
    for (int32_t type = 1; type <= 8; ++type) {
        PLATFORM::clearScreen(colour(90));
        GRAMAR(300.5, 300.5, type, 1);
        const PLATFORM::Raster r = raster();
        EXPECT_GT(drawnPixels(r), 0) << type;
        int32_t px = 0, py = 0;
        pixelOf(300.5, 300.5, px, py);
        const auto reach = static_cast<int32_t>(std::ceil(s)) + 1;
        EXPECT_EQ(r.count(colour(1), px - reach, py - reach, px + reach, py + reach), r.count(colour(1))) << type;
    }
    // The arc symbol is the whole circle on the screen.
    PLATFORM::clearScreen(colour(90));
    GRASYMB(300.5, 300.5, 29, 20.0f, 1);
    EXPECT_EQ(at(280.6, 300.5), colour(1));
    EXPECT_EQ(at(320.4, 300.5), colour(1));
    EXPECT_EQ(at(300.5, 280.6), colour(1));
}

TEST_F(ScreenPrimitives, RasterPixels) {
    DRAW.plan = WorldWindow{100.0, 300.0, 100.0, 300.0};
    PRIMITIVES.stale = true;
    // Ten thousand distinct pixels: more than one batch, all drawn.
    std::vector<double> x, y;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) {
            x.push_back(150.5 + i);
            y.push_back(150.5 + j);
        }
    GRAPIXEL(static_cast<int32_t>(x.size()), x, y, 5);
    EXPECT_EQ(raster().count(colour(5)), 10000);
    // Raster points go to the nearest pixel (x + 0.5 cut); a pixel on the
    // plan window's pixel border is dropped: of (100, 200), (299.9, 200),
    // (299.4, 200), (200, 100) and (200, 150) two remain.
    PLATFORM::clearScreen(colour(90));
    const double bx[5] = {100.0, 299.9, 299.4, 200.0, 200.0}, by[5] = {200.0, 200.0, 200.0, 100.0, 150.0};
    GRAPIXEL(5, bx, by, 5);
    EXPECT_EQ(raster().count(colour(5)), 2);
    EXPECT_EQ(raster().at(299, 568), colour(5));
    EXPECT_EQ(raster().at(200, 618), colour(5));
    // A run: n pixels evenly spaced, both ends included; a run of one pixel
    // lies at its first point.
    PLATFORM::clearScreen(colour(90));
    const double rx[2] = {120.5, 220.5}, ry[2] = {180.5, 180.5};
    GRAPIXEP(11, rx, ry, 5);
    EXPECT_EQ(raster().count(colour(5)), 11);
    EXPECT_EQ(raster().count(colour(5), 121, 588, 221, 588), 11);
    EXPECT_EQ(raster().at(171, 588), colour(5));
    PLATFORM::clearScreen(colour(90));
    GRAPIXEP(1, rx, ry, 5);
    EXPECT_EQ(raster().count(colour(5)), 1);
    EXPECT_EQ(raster().at(121, 588), colour(5));
    // A plan window without extent draws no pixel.
    DRAW.plan = WorldWindow{100.0, 100.0, 100.0, 300.0};
    PRIMITIVES.stale = true;
    PLATFORM::clearScreen(colour(90));
    GRAPIXEL(4, bx, by, 5);
    EXPECT_EQ(drawnPixels(raster()), 0);
}

TEST_F(ScreenPrimitives, Ellipses) {
    const double x[2] = {100.0, 140.0}, y[2] = {100.0, 120.0};  // window coordinates
    GRWELLIPSF(x, y, 3);
    const int64_t filled = raster().count(colour(3));
    EXPECT_NEAR(static_cast<double>(filled), 3.14159 * 20.5 * 10.5, 30.0);
    PLATFORM::clearScreen(colour(90));
    GRWELLIPSE(x, y, 3);
    EXPECT_LT(raster().count(colour(3)), filled / 3);
    EXPECT_EQ(at(100.5, 110.0), colour(3));
    EXPECT_EQ(at(120.5, 110.0), colour(90));
}

// The picker's clock: each reading a second later.
int32_t g_now = 0;
int32_t clockTicks() {
    g_now += 100;
    return g_now;
}
void noPause(float) {}

class RectanglePicker : public ScreenPrimitives {
  protected:
    void SetUp() override {
        ScreenPrimitives::SetUp();
        DRAW.plan = WorldWindow{100.0, 900.0, 100.0, 700.0};
        DRAW.clipping = true;
        g_now = 0;
        PRIMITIVES.clock = clockTicks;
        PRIMITIVES.pause = noPause;
    }
    // The pixel of a world point.
    static std::pair<int32_t, int32_t> pixel(double x, double y) {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        return {px, py};
    }
    void clickAt(double x, double y) {
        const auto [px, py] = pixel(x, y);
        window().click(px, py);
    }
    void pick(double& x1, double& x2, double& y1, double& y2) {
        x1 = x2 = y1 = y2 = -7.0;
        GRAREC(x1, x2, y1, y2);
    }
    // Clicks the two corners of a box (the cursor moved to the second) and
    // picks it.
    void clickBox(double ax, double ay, double bx, double by, double& x1, double& x2, double& y1, double& y2) {
        clickAt(ax, ay);
        const auto [px, py] = pixel(bx, by);
        window().move(px, py);
        window().click(px, py);
        pick(x1, x2, y1, y2);
    }
};

TEST_F(RectanglePicker, ClickModeReturnsTheBox) {
    double x1, x2, y1, y2;
    clickBox(200.5, 300.5, 400.5, 500.5, x1, x2, y1, y2);
    // The world points of the pixels clicked: their left and upper edges.
    EXPECT_DOUBLE_EQ(x1, 200.0);
    EXPECT_DOUBLE_EQ(x2, 400.0);
    EXPECT_DOUBLE_EQ(y1, 301.0);
    EXPECT_DOUBLE_EQ(y2, 501.0);
    // Without a work area: no rubber band; the first corner is marked and
    // the final box drawn.
    EXPECT_EQ(at(200.5 + 2.0, 300.5), colour(1));
    EXPECT_EQ(at(200.5, 298.0), colour(1));  // the marker's lower arm, below the box
    EXPECT_EQ(at(300.0, 500.5), colour(1));
    EXPECT_EQ(at(400.5, 400.0), colour(1));
}

TEST_F(RectanglePicker, AFirstCornerOutsideIsMarkedOnThePlanBorder) {
    // Clicked left of the plan window, the corner moves onto its left edge,
    // where a marker of the clipped drawing would not stand; the corner's
    // marker stands there all the same, and the clipping switch stays on.
    double x1, x2, y1, y2;
    clickBox(50.5, 300.5, 400.5, 500.5, x1, x2, y1, y2);
    EXPECT_DOUBLE_EQ(x1, 100.0);
    EXPECT_DOUBLE_EQ(x2, 400.0);
    EXPECT_EQ(at(100.5, 298.0), colour(1));
    EXPECT_EQ(at(100.5, 294.0), colour(90));  // beyond the arm
    EXPECT_TRUE(DRAW.clipping);
}

TEST_F(RectanglePicker, DragModeWithTheRubberBandOverASavedBackground) {
    int32_t words = 0, status = 0;
    AREAOD(8, words, status);
    ASSERT_EQ(status, 0);
    const PLATFORM::Raster before = raster();
    const auto [ax, ay] = pixel(200.5, 300.5);
    window().mouse(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft, ax, ay);
    for (double x : {250.5, 300.5, 350.5}) {
        const auto [mx, my] = pixel(x, 400.5);
        window().mouse(PLATFORM::kMouseMove, PLATFORM::kStateLeft, mx, my);
    }
    const auto [bx, by] = pixel(350.5, 400.5);
    window().mouse(PLATFORM::kMouseLeftUp, 0, bx, by);
    double x1, x2, y1, y2;
    pick(x1, x2, y1, y2);
    EXPECT_DOUBLE_EQ(x1, 200.0);
    EXPECT_DOUBLE_EQ(x2, 350.0);
    EXPECT_DOUBLE_EQ(y1, 301.0);
    EXPECT_DOUBLE_EQ(y2, 401.0);
    // The earlier boxes are gone; the last one stays; no corner marker.
    const PLATFORM::Raster after = raster();
    EXPECT_EQ(at(250.0, 400.5), colour(1));
    EXPECT_EQ(at(250.5, 350.0), colour(90));  // the first band's right edge
    EXPECT_EQ(at(300.5, 350.0), colour(90));
    EXPECT_EQ(at(202.5, 300.5), colour(1));   // the box's lower edge, not a marker
    EXPECT_EQ(at(200.5, 298.0), colour(90));
    EXPECT_NE(after, before);
    EXPECT_EQ(AREA::state().depth, 0);  // the picker's block is closed
    AREAOD_FREE(status);
}

TEST_F(RectanglePicker, SmallBoxesRightClicksPromptFieldsAndMenus) {
    double x1, x2, y1, y2;
    // A box narrower than 0.5 % of the plan window: four zeros.
    clickAt(200.5, 300.5);
    clickAt(203.5, 500.5);
    pick(x1, x2, y1, y2);
    EXPECT_EQ(x1, 0.0);
    EXPECT_EQ(x2, 0.0);
    EXPECT_EQ(y1, 0.0);
    EXPECT_EQ(y2, 0.0);
    // A right click on the first corner: four zeros.
    const auto [rx, ry] = pixel(200.5, 300.5);
    window().rightClick(rx, ry);
    pick(x1, x2, y1, y2);
    EXPECT_EQ(x1, 0.0);
    EXPECT_EQ(REQUESTS.mouseState, 2);
    // A click into the prompt field below the map chooses its field.
    PRIMITIVES.promptFields = 3;
    PRIMITIVES.promptRight = {300.0, 500.0, 700.0};
    PRIMITIVES.promptBottom = 20.0;
    PRIMITIVES.promptTop = 60.0;
    DRAW.frameMargin = 10.0f;
    clickAt(450.5, 40.5);
    pick(x1, x2, y1, y2);
    EXPECT_EQ(REQUESTS.promptField, 2);
    EXPECT_EQ(x1, -7.0);
    // With a field already chosen the picker returns at once.
    pick(x1, x2, y1, y2);
    EXPECT_EQ(x1, -7.0);
    REQUESTS.promptField = 0;
    // A File menu command leaves the corners as they were.
    GRWOPIWF();
    window().menu(kMenuFile, 1);
    pick(x1, x2, y1, y2);
    EXPECT_EQ(x1, -7.0);
    EXPECT_EQ(REQUESTS.mouseState, 3);
    // Another device: nothing at all.
    DRAW.device = kDeviceEps;
    pick(x1, x2, y1, y2);
    EXPECT_EQ(x1, -7.0);
}

TEST_F(RectanglePicker, TheLabelBlockCutOut) {
    DRAW.labelBlockSize = 200;
    DRAW.labelBlockWidth = 120.0f;
    DRAW.frameMargin = 10.0f;
    DRAW.labelBlockLeft = 900.0;
    DRAW.labelBlockCutOut = true;
    // A box wholly in the label block beside the plan window: its left edge
    // moves into the plan window by min(0.1 x 800, 0.5 x 130).
    clickAt(950.5, 300.5);
    clickAt(1000.5, 500.5);
    double x1, x2, y1, y2;
    pick(x1, x2, y1, y2);
    EXPECT_DOUBLE_EQ(x1, 900.0 - 65.0);
    EXPECT_DOUBLE_EQ(x2, 1000.0);
    EXPECT_TRUE(DRAW.labelBlockCutOut);
    // A box that ends left of the label block clears the cut-out flag.
    clickAt(200.5, 300.5);
    clickAt(400.5, 500.5);
    pick(x1, x2, y1, y2);
    EXPECT_FALSE(DRAW.labelBlockCutOut);
}

}  // namespace
