// The shape drawing of a drawing block on the headless screen: lines with
// their widths, types and arrow heads, areas, point symbols with their
// labels and label boxes, texts at their anchors, the walk over comment,
// layer and attribute slots, the capture markers wiped, the axis mapping
// that leaves the block unchanged, and a block cut short.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/formats/graphic_block.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/display/isodrws.h"
#include "toolbox/compose/pagestate.h"

namespace {

using namespace TLV;

class ShapeDrawing : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        COMPOSE::resetPageState();
        xs_.assign(2000, 0.0);
        ys_.assign(2000, 0.0);
        openPixelScreen(true);
        DRAW.labelLetterSize = 12.0f;
        GRATXTH(12.0f);
    }
    void TearDown() override {
        COMPOSE::resetPageState();
        GraphicsFixture::TearDown();
    }
    void add(int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind, const std::string& text,
             std::vector<double> x, std::vector<double> y) {
        int32_t status = 0;
        ISOBLKWT(xs_, ys_, position_, {np, pen, value, colour, type, kind, std::string(text)}, x, y,
                 static_cast<int32_t>(xs_.size()), status);
        ASSERT_EQ(status, 0);
    }
    void draw(bool mapping = false) {
        DISPLAY::ISODRWS(xs_, ys_, static_cast<int32_t>(xs_.size()), mapping);
        shot_ = raster();
    }

    // The pixel of a world point in the raster of the last draw().
    PLATFORM::Pixel pixel(double x, double y) const {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        return shot_.at(px, py);
    }
    // Drawn pixels in the rectangle of world coordinates.
    static int64_t drawnIn(double x0, double x1, double y0, double y1) {
        const PLATFORM::Raster r = raster();
        int32_t a = 0, b = 0, c = 0, d = 0;
        pixelOf(x0, y1, a, b);
        pixelOf(x1, y0, c, d);
        int64_t n = 0;
        for (int32_t j = b; j <= d; ++j)
            for (int32_t i = a; i <= c; ++i)
                if (r.inside(i, j) && r.at(i, j) != colour(90)) ++n;
        return n;
    }

    std::vector<double> xs_, ys_;
    int32_t position_ = 0;
    PLATFORM::Raster shot_;
};

TEST_F(ShapeDrawing, AnEmptyBlockDrawsNothingAndLayerElementsDoNotEndTheWalk) {
    draw();
    EXPECT_EQ(drawnPixels(raster()), 0);
    // A layer element without points, as the drawing routine writes them,
    // then a line.
    add(0, 0, 0.0f, 0, 0, -1, "drawing", {}, {});
    add(2, 1, -1.0e38f, 2, 1, 0, "", {100.5, 300.5}, {100.5, 100.5});
    draw();
    EXPECT_EQ(pixel(200.5, 100.5), colour(2));
}

TEST_F(ShapeDrawing, LinesTakeTheirWidthsTypesAndArrowHeads) {
    add(2, 9, -1.0e38f, 2, 1, 0, "", {100.5, 500.5}, {100.5, 100.5});    // width 9: 7
    add(2, -3, -1.0e38f, 3, 1, 0, "", {100.5, 500.5}, {200.5, 200.5});   // width -3: 1
    add(2, 1, -1.0e38f, 4, 7, 0, "", {100.5, 500.5}, {300.5, 300.5});    // type 7: no line
    add(2, 1, -1.0e38f, 5, 2, 0, "", {100.5, 500.5}, {400.5, 400.5});    // dashed
    add(3, 1, -1.0e38f, 6, 9, 0, "", {600.5, 600.5, 900.5}, {700.5, 500.5, 500.5});  // arrow
    add(2, 1, -1.0e38f, 7, 9, 0, "", {600.5, 600.5}, {300.5, 300.5});    // arrow without direction
    draw();
    EXPECT_EQ(DRAW.lineWidth, 1);
    const PLATFORM::Raster r = raster();
    auto column = [&](double x, double y0, double y1, int32_t c) {
        int64_t n = 0;
        for (double y = y0; y <= y1; y += 1.0)
            if (pixel(x, y) == colour(c)) ++n;
        return n;
    };
    const int64_t thick = column(300.5, 80.5, 120.5, 2);
    const int64_t thin = column(300.5, 180.5, 220.5, 3);
    EXPECT_EQ(thin, 1);
    EXPECT_GE(thick, 5);
    EXPECT_EQ(r.count(colour(4)), 0);
    // Dashed: gaps along the line.
    const int64_t dashes = column(100.5, 400.5, 400.5, 5);
    int64_t along = 0;
    for (double x = 100.5; x <= 500.5; x += 1.0)
        if (pixel(x, 400.5) == colour(5)) ++along;
    EXPECT_GT(along, 100);
    EXPECT_LT(along, 380);
    (void)dashes;
    // The arrow head at (900.5, 500.5): ch 12, cw 12 x 6/7, a = 0.5 x the
    // diagonal = 7.9; its wings at 2a back and a to each side.
    const double a = 0.5 * std::sqrt(144.0 + (12.0 * 6.0 / 7.0) * (12.0 * 6.0 / 7.0));
    EXPECT_EQ(pixel(900.5 - 2.0 * a, 500.5 + a), colour(6));
    EXPECT_EQ(pixel(900.5 - 2.0 * a, 500.5 - a), colour(6));
    EXPECT_EQ(pixel(900.5 - a, 500.5 + a / 2.0), colour(6));
    // Without a direction at its end: no head, only the line of no length.
    EXPECT_LE(r.count(colour(7)), 1);
}

TEST_F(ShapeDrawing, AreasAreFilledFromThreePointsOn) {
    add(4, 0, -1.0e38f, 8, 0, 1, "", {100.5, 300.5, 300.5, 100.5}, {100.5, 100.5, 300.5, 300.5});
    add(2, 0, -1.0e38f, 9, 0, 1, "", {400.5, 600.5}, {100.5, 300.5});
    add(4, 0, -1.0e38f, 0, 0, 1, "", {150.5, 250.5, 250.5, 150.5}, {150.5, 150.5, 250.5, 250.5});
    draw();
    EXPECT_EQ(pixel(120.5, 120.5), colour(8));
    EXPECT_EQ(raster().count(colour(9)), 0);
    // Colour 0 is the background colour.
    EXPECT_EQ(pixel(200.5, 200.5), colour(90));
}

TEST_F(ShapeDrawing, PointSymbolsAndTheirLabels) {
    LINEFILES.extraCount = 0;
    add(1, 1, -1.0e38f, 2, 1, 2, "GWM 1", {300.5}, {300.5});             // symbol and label above
    add(1, 1, -1.0e38f, 3, 1, 2, "edge", {0.0}, {300.5});                // on the plan window's edge
    add(3, 1, -1.0e38f, 4, 14, 2, "", {600.5, 700.5, 800.5}, {600.5, 600.5, 600.5});  // squares
    add(2, 1, -1.0e38f, 5, 0, 2, "", {600.5, 700.5}, {100.5, 100.5});     // markers 7
    draw();
    const float ch = 12.0f, cw = 12.0f * 6.0f / 7.0f;
    const double s = 0.4709 * std::sqrt(ch * ch + cw * cw);
    // The circle of radius s around the point and the text above it.
    EXPECT_EQ(pixel(300.5 - s, 300.5), colour(2));
    EXPECT_GT(drawnIn(300.5 - 25, 300.5 + 25, 300.5 + s, 300.5 + s + ch), 20);
    // Nothing on the edge.
    EXPECT_EQ(raster().count(colour(3)), 0);
    // A square at every point.
    for (double x : {600.5, 700.5, 800.5}) EXPECT_GT(drawnIn(x - s - 1, x + s + 1, 600.5 - s - 1, 600.5 + s + 1), 10);
    EXPECT_GT(drawnIn(595.5, 605.5, 95.5, 105.5), 0);
    EXPECT_GT(drawnIn(695.5, 705.5, 95.5, 105.5), 0);
}

TEST_F(ShapeDrawing, ALabelBoxWithAttributeTextsAndTheElementAfterIt) {
    // Two attribute texts: pen 3, one attribute block of 4 slots.
    LINEFILES.extraCount = 2;
    LINEFILES.extra[0] = FIXEDTEXT::fit("filter 25-55 m", 32);
    LINEFILES.extra[1] = FIXEDTEXT::fit("\"\"quoted", 32);
    add(1, 3, -1.0e38f, 2, 1, 2, "GWM 2", {400.5}, {300.5});
    add(2, 1, -1.0e38f, 4, 1, 0, "", {100.5, 200.5}, {600.5, 600.5});
    // The attribute block sits between the header and the point.
    const GRAFBLOCK::Header h = GRAFBLOCK::readHeader(xs_, 1 * 9);
    ASSERT_EQ(h.kind, 2);
    ASSERT_EQ(h.pen, 3);
    // The attribute text table as the drawing routine leaves it.
    LINEFILES.extraCount = 2;
    LINEFILES.extra[0] = FIXEDTEXT::fit("filter 25-55 m", 32);
    LINEFILES.extra[1] = FIXEDTEXT::fit("\"\"quoted", 32);
    draw();
    const float ch = 12.0f, cw = 12.0f * 6.0f / 7.0f;
    const double s = 0.4709 * std::sqrt(ch * ch + cw * cw);
    // m = 14 ("filter 25-55 m"; the quoted text counts 6), w = 15 cw,
    // H = 1.2 ch x 3; the box from y + 1.5 s.
    const double w = 15.0 * cw, left = 400.5 - w / 2.0, bottom = 300.5 + 1.5 * s, top = bottom + 3.6 * ch;
    EXPECT_EQ(pixel(left, (bottom + top) / 2.0), colour(2));
    EXPECT_EQ(pixel(left + w, (bottom + top) / 2.0), colour(2));
    EXPECT_EQ(pixel(400.5, top), colour(2));
    EXPECT_EQ(pixel(400.5 + 10.0, top - 1.275 * ch), colour(2));
    // The stem from the point to the box.
    EXPECT_EQ(pixel(400.5, (300.5 + bottom) / 2.0 + s / 2.0), colour(2));
    // The attribute texts in colour 1 below the separator.
    EXPECT_GT(drawnIn(left + 2, left + w - 2, top - 1.9 * ch - ch / 2, top - 1.9 * ch + ch / 2), 20);
    // The line after the point element.
    EXPECT_EQ(pixel(150.5, 600.5), colour(4));
}

TEST_F(ShapeDrawing, TextsStandAtTheirAnchorsInTheirHeight) {
    // Code 8: lower left at P1; code -2: the midpoint; value 2: twice the
    // page text height, set back afterwards.
    add(2, 8, 2.0f, 2, 0, 3, "Left", {100.5, 400.5}, {100.5, 100.5});
    add(2, -2, 1.0f, 3, 0, 3, "Mid", {500.5, 900.5}, {400.5, 400.5});
    add(3, 8, 1.0f, 4, 0, 3, "three points", {100.5, 200.5, 300.5}, {600.5, 600.5, 600.5});
    draw();
    EXPECT_FLOAT_EQ(DRAW.charHeight, 12.0f);
    // "Left" at height 24 from (100.5, 100.5) to the right and up.
    EXPECT_GT(drawnIn(100.5, 100.5 + 4 * 24 * 6.0 / 7.0, 100.5, 100.5 + 24), 40);
    EXPECT_EQ(drawnIn(20.5, 95.5, 80.5, 130.5), 0);
    // "Mid" centred on (700.5, 400.5).
    EXPECT_GT(drawnIn(700.5 - 20, 700.5 + 20, 400.5 - 8, 400.5 + 8), 20);
    EXPECT_EQ(drawnIn(500.5, 660.5, 380.5, 420.5), 0);
    EXPECT_EQ(raster().count(colour(4)), 0);
}

TEST_F(ShapeDrawing, CaptureMarkersAreWipedAndTheAxisMappingLeavesTheBlockUnchanged) {
    // The digitiser's markers at the vertices of a captured line of a type
    // that draws nothing.
    GRAMAR(200.5, 200.5, 3, 1);
    GRAMAR(400.5, 300.5, 3, 1);
    // Axis values: x = (page - 100) / 10, y = (page - 50) / 5.
    COMPOSE::PAGE.xAxis = COMPOSE::AxisTransform{10.0, 100.0};
    COMPOSE::PAGE.yAxis = COMPOSE::AxisTransform{5.0, 50.0};
    add(2, 1, -1.0e38f, 2, 8, 0, "", {10.05, 30.05}, {30.1, 50.1});
    add(2, 1, -1.0e38f, 3, 1, 0, "", {10.05, 60.05}, {80.1, 80.1});
    const std::vector<double> before = xs_, beforeY = ys_;
    shot_ = raster();
    ASSERT_NE(pixel(200.5, 200.5), colour(90));
    draw(true);
    EXPECT_EQ(drawnIn(190.5, 210.5, 190.5, 210.5), 0);
    EXPECT_EQ(drawnIn(390.5, 410.5, 290.5, 310.5), 0);
    // The second line at page y 450.5 from x 200.5 to 700.5.
    EXPECT_EQ(pixel(450.5, 450.5), colour(3));
    // Bit for bit (the packed header words may read as NaN).
    EXPECT_EQ(std::memcmp(xs_.data(), before.data(), xs_.size() * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(ys_.data(), beforeY.data(), ys_.size() * sizeof(double)), 0);
}

TEST_F(ShapeDrawing, AnElementCutShortByTheEndOfTheArraysIsNotDrawn) {
    add(2, 1, -1.0e38f, 2, 1, 0, "", {100.5, 300.5}, {100.5, 100.5});
    add(3, 1, -1.0e38f, 3, 1, 0, "", {100.5, 300.5, 300.5}, {200.5, 200.5, 400.5});
    // The arrays end within the second element's points.
    const size_t cut = static_cast<size_t>(position_) - 1;
    DISPLAY::ISODRWS(std::span<const double>(xs_.data(), cut), std::span<const double>(ys_.data(), cut), 0, false);
    shot_ = raster();
    EXPECT_EQ(pixel(200.5, 100.5), colour(2));
    EXPECT_EQ(raster().count(colour(3)), 0);
}

}  // namespace
