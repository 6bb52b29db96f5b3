// Line work of the drawers: labelled lines with their spacing, gaps, chord
// rule and occupancy grid; area labels; clipped rectangles; the header bar;
// and the common polyline's clipping of long lines without losing pieces.
// The positions expected are worked out by hand from the line's length,
// the plan window's width and the label length.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "foundation/base/fixedtext.h"
#include "toolbox/compose/gralinb.h"
#include "toolbox/graphics/graline.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/compose/pagestate.h"

namespace {

using namespace TLV;
using COMPOSE::GRAFIL;
using COMPOSE::GRAHEADER;
using COMPOSE::GRALINB;
using COMPOSE::GRALINC;
using COMPOSE::GRAPTXT;

struct Line {
    std::vector<double> x, y;
    bool dashed = false;
    int32_t colour = 0;
};
struct Text {
    double x, y;
    float angle;
    int32_t anchor;
    std::string text;
    int32_t colour;
    float height;
};
struct Rect {
    double x0, x1, y0, y1;
    int32_t colour, pattern;
};
std::vector<Line> g_lines;
std::vector<Text> g_texts;
std::vector<Rect> g_rects;
int32_t g_colour = 0;

PlotDevice recorder() {
    PlotDevice d;
    d.polyline = [](int32_t n, std::span<const double> x, std::span<const double> y) {
        g_lines.push_back({{x.begin(), x.begin() + n}, {y.begin(), y.begin() + n}, false, g_colour});
    };
    d.dashed = [](int32_t n, std::span<const double> x, std::span<const double> y) {
        g_lines.push_back({{x.begin(), x.begin() + n}, {y.begin(), y.begin() + n}, true, g_colour});
    };
    d.text = [](double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour) {
        g_texts.push_back({x, y, angle, anchor, std::string(text), colour, DRAW.charHeight});
    };
    d.rectangle = [](std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour,
                     int32_t pattern) {
        g_rects.push_back({x[0], x[1], y[0], y[1], colour, pattern});
    };
    d.colour = [](int32_t c) { g_colour = c; };
    d.lineWidth = [](float) {};
    d.textHeight = [](float h) {
        DRAW.charHeight = h;
        DRAW.charWidth = 0.8571428f * h;
    };
    return d;
}

class LineLabels : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        g_lines.clear();
        g_texts.clear();
        g_rects.clear();
        device_ = recorder();
        graphicsServices().devices[kDeviceDxf] = &device_;
        DRAW.device = kDeviceDxf;
        DRAW.plan = WorldWindow{0, 1000, 0, 1000};
        DRAW.charWidth = 10.0f;
        DRAW.charHeight = 12.0f;
    }
    // The total length of the recorded lines.
    static double drawnLength() {
        double sum = 0.0;
        for (const Line& l : g_lines)
            for (size_t k = 1; k < l.x.size(); ++k)
                sum += std::hypot(l.x[k] - l.x[k - 1], l.y[k] - l.y[k - 1]);
        return sum;
    }
    PlotDevice device_;
};

// A horizontal line from x0 to x1 at height y with a point every step.
void straight(double x0, double x1, double y, double step, std::vector<double>& xs, std::vector<double>& ys) {
    xs.clear();
    ys.clear();
    const auto n = static_cast<int32_t>(std::lround(std::fabs(x1 - x0) / step));
    for (int32_t k = 0; k <= n; ++k) {
        xs.push_back(x0 + (x1 - x0) * k / n);
        ys.push_back(y);
    }
}

TEST_F(LineLabels, ALongLineCarriesItsLabelsAtTheSpacing) {
    // 800 long in a plan window 1000 wide: int(1.5 + 5 x 0.8) = 5, spacing
    // 800 / 6 - t / 2 with t = 4 x 10: 113.33. From x = 100 the spacing is
    // passed at 220; the chord runs to the first point more than 60 away
    // (290), the label stands at its midpoint 255 with a gap of 5 widths.
    // Then from 290: 410..480, from 480: 600..670, from 670: 790..860, and
    // the last 40 are drawn plainly.
    std::vector<double> x, y;
    straight(100, 900, 500, 10, x, y);
    const std::string texts[1] = {"12.5"};
    bool reset = true;
    GRALINB(x, y, static_cast<int32_t>(x.size()), 3, 7, texts, 4, 1, reset);
    EXPECT_FALSE(reset);
    ASSERT_EQ(g_texts.size(), 4u);
    const double centres[4] = {255, 445, 635, 825};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(g_texts[k].x, centres[k], 1e-9);
        EXPECT_DOUBLE_EQ(g_texts[k].y, 500.0);
        EXPECT_FLOAT_EQ(g_texts[k].angle, 0.0f);
        EXPECT_EQ(g_texts[k].anchor, 1);
        EXPECT_EQ(g_texts[k].colour, 4);
        EXPECT_EQ(g_texts[k].text.substr(0, 4), "12.5");
    }
    // The line stops 25 before and goes on 25 after each label; everything
    // else is drawn, solid, in the line colour: 800 less four gaps of 50.
    EXPECT_NEAR(drawnLength(), 800.0 - 4 * 50.0, 1e-6);
    for (const Line& l : g_lines) {
        EXPECT_FALSE(l.dashed);
        EXPECT_EQ(l.colour, 7);
        for (double v : l.x)
            for (double c : centres) EXPECT_FALSE(std::fabs(v - c) < 25.0 - 1e-9) << v;
    }
    // Drawn again without a reset, the cells of those labels are taken:
    // each label moves on by one point (a cell is 2.5 wide).
    g_texts.clear();
    g_lines.clear();
    GRALINB(x, y, static_cast<int32_t>(x.size()), 3, 7, texts, 4, 1, reset);
    ASSERT_EQ(g_texts.size(), 4u);
    const double moved[4] = {265, 455, 645, 835};
    for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(g_texts[k].x, moved[k], 1e-9);
    EXPECT_NEAR(drawnLength(), 600.0, 1e-6);
    // Run right to left, the labels are written upside down.
    std::reverse(x.begin(), x.end());
    reset = true;
    g_texts.clear();
    GRALINB(x, y, static_cast<int32_t>(x.size()), 4, 7, texts, 4, 1, reset);
    ASSERT_FALSE(g_texts.empty());
    for (const Text& t : g_texts) EXPECT_FLOAT_EQ(t.angle, 180.0f);
    EXPECT_TRUE(g_lines.back().dashed);  // kind 4 is dashed
    // Every direction of a chord: the label's angle is the chord's
    // direction (0 to 360 degrees), never turned, so that a line running
    // right to left has its labels upside down.
    for (int degrees = 0; degrees < 360; degrees += 15) {
        const double a = degrees * 3.14159265358979 / 180.0;
        std::vector<double> cx, cy;
        for (int k = 0; k <= 40; ++k) {
            cx.push_back(500.0 + (k - 20) * 10.0 * std::cos(a));
            cy.push_back(500.0 + (k - 20) * 10.0 * std::sin(a));
        }
        reset = true;
        g_texts.clear();
        GRALINB(cx, cy, static_cast<int32_t>(cx.size()), 1, 7, texts, 4, 1, reset);
        ASSERT_FALSE(g_texts.empty()) << degrees;
        for (const Text& t : g_texts) {
            EXPECT_GE(t.angle, 0.0f) << degrees;
            EXPECT_LT(t.angle, 360.0f) << degrees;
            const double off = std::fmod(t.angle - degrees + 720.0, 360.0);
            EXPECT_TRUE(off < 1e-2 || off > 360.0 - 1e-2) << degrees << ": " << t.angle;
        }
    }
}

TEST_F(LineLabels, SeveralTextsTakeTheirTurns) {
    // Texts beyond the third are dropped; the labels take the texts in turn,
    // each in a gap of its own length plus one width; texts are cut to 32.
    std::vector<double> x, y;
    straight(0, 1000, 500, 10, x, y);
    const std::string texts[4] = {"1", "22", std::string(40, '3'), "4"};
    bool reset = true;
    DRAW.charWidth = 2.0f;
    GRALINB(x, y, static_cast<int32_t>(x.size()), 1, 1, texts, 2, 4, reset);
    ASSERT_GE(g_texts.size(), 4u);
    for (size_t k = 0; k < g_texts.size(); ++k) {
        const std::string expected = k % 3 == 0 ? "1" : k % 3 == 1 ? "22" : std::string(32, '3');
        EXPECT_EQ(FIXEDTEXT::trimRight(g_texts[k].text), expected) << k;
    }
    // The line less the gaps: 2 x 2, 3 x 2 and 33 x 2 wide in turn.
    double gaps = 0.0;
    for (size_t k = 0; k < g_texts.size(); ++k) gaps += (k % 3 == 0 ? 2.0 : k % 3 == 1 ? 3.0 : 33.0) * 2.0;
    EXPECT_NEAR(drawnLength(), 1000.0 - gaps, 1e-6);
}

TEST_F(LineLabels, ShortLinesTwoPointLinesAndBlankTexts) {
    const std::string texts[1] = {"100"};
    bool reset = true;
    // Shorter than twice the label length (60): no label.
    const double sx[2] = {100, 159}, sy[2] = {100, 100};
    GRALINB(sx, sy, 2, 1, 1, texts, 2, 1, reset);
    EXPECT_TRUE(g_texts.empty());
    ASSERT_EQ(g_lines.size(), 1u);
    // A two-point line gets its label at the midpoint, in a gap of 4 widths.
    g_lines.clear();
    const double tx[2] = {100, 300}, ty[2] = {100, 300};
    DRAW.clipping = true;
    GRALINB(tx, ty, 2, 1, 1, texts, 2, 1, reset);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_DOUBLE_EQ(g_texts[0].x, 200.0);
    EXPECT_DOUBLE_EQ(g_texts[0].y, 200.0);
    EXPECT_NEAR(g_texts[0].angle, 45.0f, 1e-4);
    EXPECT_NEAR(drawnLength(), std::hypot(200.0, 200.0) - 40.0, 1e-6);
    // The same line again: its cell is taken while clipping; without
    // clipping a two-point line does not look at the grid.
    GRALINB(tx, ty, 2, 1, 1, texts, 2, 1, reset);
    EXPECT_EQ(g_texts.size(), 1u);
    DRAW.clipping = false;
    GRALINB(tx, ty, 2, 1, 1, texts, 2, 1, reset);
    EXPECT_EQ(g_texts.size(), 2u);
    // A reset frees the grid.
    DRAW.clipping = true;
    reset = true;
    GRALINB(tx, ty, 2, 1, 1, texts, 2, 1, reset);
    EXPECT_EQ(g_texts.size(), 3u);
    // Blank texts: t = 0, labelled anyway with gaps of one width.
    g_texts.clear();
    g_lines.clear();
    const std::string blank[1] = {"   "};
    const double bx[2] = {500, 600}, by[2] = {700, 700};
    GRALINB(bx, by, 2, 1, 1, blank, 2, 1, reset);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_NEAR(drawnLength(), 90.0, 1e-9);
}

TEST_F(LineLabels, LinesThatTurnTooSharplyStayUnlabelled) {
    // A circle of radius 100: a chord of more than 60 turns by about 17
    // degrees from its first segment, more than the 5 allowed.
    std::vector<double> x, y;
    for (int32_t k = 0; k <= 72; ++k) {
        x.push_back(500 + 100 * std::cos(k * M_PI / 36));
        y.push_back(500 + 100 * std::sin(k * M_PI / 36));
    }
    const std::string texts[1] = {"12.5"};
    bool reset = true;
    GRALINB(x, y, 73, 1, 1, texts, 2, 1, reset);
    EXPECT_TRUE(g_texts.empty());
    double polygon = 0.0;
    for (size_t k = 1; k < x.size(); ++k) polygon += std::hypot(x[k] - x[k - 1], y[k] - y[k - 1]);
    EXPECT_NEAR(drawnLength(), polygon, 1e-6);
    // A straight stretch after a kink gets its label behind the kink: the
    // line rises at 45 degrees to (220, 620), then runs level to 900.
    x.clear();
    y.clear();
    for (int32_t k = 0; k <= 12; ++k) {
        x.push_back(100 + 10 * k);
        y.push_back(500 + 10 * k);
    }
    for (int32_t k = 1; k <= 68; ++k) {
        x.push_back(220 + 10 * k);
        y.push_back(620);
    }
    g_texts.clear();
    reset = true;
    GRALINB(x, y, static_cast<int32_t>(x.size()), 1, 1, texts, 2, 1, reset);
    ASSERT_FALSE(g_texts.empty());
    for (const Text& t : g_texts) {
        EXPECT_DOUBLE_EQ(t.y, 620.0);
        EXPECT_GT(t.x, 220.0);
        EXPECT_FLOAT_EQ(t.angle, 0.0f);
    }
}

TEST_F(LineLabels, ClippedPiecesAreLabelledEachAndLineWidthTwoBecomesOne) {
    // A line out of the plan window over its left edge and back in: two
    // pieces.
    std::vector<double> x, y;
    straight(400, -300, 300, 10, x, y);
    std::vector<double> x2, y2;
    straight(-300, 400, 600, 10, x2, y2);
    x.insert(x.end(), x2.begin(), x2.end());
    y.insert(y.end(), y2.begin(), y2.end());
    DRAW.clipping = true;
    GRALPW(2.0f);
    const std::string texts[1] = {"5"};
    bool reset = true;
    GRALINB(x, y, static_cast<int32_t>(x.size()), 1, 1, texts, 2, 1, reset);
    EXPECT_EQ(DRAW.lineWidth, 1);
    bool low = false, high = false;
    for (const Text& t : g_texts) {
        EXPECT_GE(t.x, 0.0);
        low = low || t.y == 300.0;
        high = high || t.y == 600.0;
    }
    EXPECT_TRUE(low);
    EXPECT_TRUE(high);
    for (const Line& l : g_lines)
        for (double v : l.x) EXPECT_GE(v, 0.0);
}

TEST_F(LineLabels, AreaLabelsAtTheMeanOfTheirVertices) {
    DRAW.labelLetterSize = 12.0f;
    GRATXTH(12.0f);
    // A 200 x 100 rectangle (closed, five points): centred at (200, 150)
    // at the base height, since r = 200 / (1.1667 x 5) / 12 is above 1.
    const double rx[5] = {100, 300, 300, 100, 100}, ry[5] = {100, 100, 200, 200, 100};
    GRAPTXT(rx, ry, 5, "Lake", 0, 1000, 0, 1000);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_DOUBLE_EQ(g_texts[0].x, 200.0);
    EXPECT_DOUBLE_EQ(g_texts[0].y, 150.0);
    EXPECT_EQ(g_texts[0].anchor, 1);
    EXPECT_EQ(g_texts[0].colour, 1);
    EXPECT_FLOAT_EQ(g_texts[0].height, 12.0f);
    EXPECT_FLOAT_EQ(DRAW.charHeight, 12.0f);
    // A narrower area shrinks the text: r = 40 / (7/6 x 5) / 12.
    g_texts.clear();
    const double nx[5] = {100, 140, 140, 100, 100}, ny[5] = {100, 100, 200, 200, 100};
    GRAPTXT(nx, ny, 5, "Lake", 0, 1000, 0, 1000);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_NEAR(g_texts[0].height, 40.0 / (12.0 / (12.0 * 0.8571428) * 5.0), 1e-3);
    EXPECT_FLOAT_EQ(DRAW.charHeight, 12.0f);
    // Three points: the two distinct vertices; their extent in y is 0, so
    // nothing fits.
    g_texts.clear();
    const double tx[3] = {100, 300, 100}, ty[3] = {100, 100, 100};
    GRAPTXT(tx, ty, 3, "Lake", 0, 1000, 0, 1000);
    EXPECT_TRUE(g_texts.empty());
    // Mean outside (or on the edge of) the window, blank texts, too few
    // points, and an area narrower than the text: nothing.
    GRAPTXT(rx, ry, 5, "Lake", 200, 1000, 0, 1000);
    GRAPTXT(rx, ry, 5, "    ", 0, 1000, 0, 1000);
    GRAPTXT(rx, ry, 2, "Lake", 0, 1000, 0, 1000);
    const double wx[5] = {100, 110, 110, 100, 100};
    GRAPTXT(wx, ry, 5, "A long lake name", 0, 1000, 0, 1000);
    EXPECT_TRUE(g_texts.empty());
    EXPECT_FLOAT_EQ(DRAW.charHeight, 12.0f);
}

TEST_F(LineLabels, RectanglesAndTheHeaderBar) {
    // Corners in either order fill the same rectangle.
    const double ax[2] = {300, 100}, ay[2] = {400, 200};
    GRAFIL(ax, ay, 5, 2);
    ASSERT_EQ(g_rects.size(), 1u);
    EXPECT_DOUBLE_EQ(g_rects[0].x0, 100.0);
    EXPECT_DOUBLE_EQ(g_rects[0].x1, 300.0);
    EXPECT_DOUBLE_EQ(g_rects[0].y0, 200.0);
    EXPECT_DOUBLE_EQ(g_rects[0].y1, 400.0);
    EXPECT_EQ(g_rects[0].colour, 5);
    EXPECT_EQ(g_rects[0].pattern, 2);
    // Clipped to the plan window; wholly outside: nothing.
    DRAW.clipping = true;
    const double bx[2] = {-100, 50}, by[2] = {900, 1200};
    GRAFIL(bx, by, 5, 0);
    ASSERT_EQ(g_rects.size(), 2u);
    EXPECT_DOUBLE_EQ(g_rects[1].x0, 0.0);
    EXPECT_DOUBLE_EQ(g_rects[1].y1, 1000.0);
    const double cx[2] = {-100, -50};
    GRAFIL(cx, by, 5, 0);
    EXPECT_EQ(g_rects.size(), 2u);
    // Without clipping nothing is cut.
    DRAW.clipping = false;
    GRAFIL(cx, by, 5, 0);
    EXPECT_EQ(g_rects.size(), 3u);

    // The header bar: 0.1 to 2.1 text heights (1.3 base heights) above the
    // page window, the title centred at 1.05.
    COMPOSE::PAGE.pageX0 = -50;
    COMPOSE::PAGE.pageX1 = 1150;
    COMPOSE::PAGE.pageY1 = 1100;
    DRAW.labelLetterSize = 10.0f;
    DRAW.background = 90;
    g_rects.clear();
    GRAHEADER("Heads 2026");
    ASSERT_EQ(g_rects.size(), 1u);
    EXPECT_DOUBLE_EQ(g_rects[0].x0, -50.0);
    EXPECT_DOUBLE_EQ(g_rects[0].x1, 1150.0);
    EXPECT_NEAR(g_rects[0].y0, 1101.3, 1e-4);
    EXPECT_NEAR(g_rects[0].y1, 1127.3, 1e-4);
    EXPECT_EQ(g_rects[0].colour, 90);
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_DOUBLE_EQ(g_texts[0].x, 550.0);
    EXPECT_NEAR(g_texts[0].y, 1113.65, 1e-4);
    EXPECT_EQ(g_texts[0].anchor, 1);
    EXPECT_FLOAT_EQ(g_texts[0].height, 13.0f);
    EXPECT_FLOAT_EQ(DRAW.charHeight, 10.0f);
    EXPECT_TRUE(DRAW.clipping);
}

TEST_F(LineLabels, LongLinesLoseNoPieceToTheClipBuffer) {
    // A zigzag of 40001 points across the plan window's top edge: every
    // segment leaves a piece of its own, far more than one clip buffer
    // holds. Every piece inside the window is drawn.
    std::vector<double> x, y;
    for (int32_t k = 0; k <= 40000; ++k) {
        x.push_back(0.02 * k);
        y.push_back(k % 2 == 0 ? 990.0 : 1010.0);
    }
    DRAW.clipping = true;
    GRAFCT(x, y, static_cast<int32_t>(x.size()), 1, 0, 1);
    // Each of the 40000 segments has half its length (of 20.00001) inside.
    double inside = 0.0;
    for (size_t k = 1; k < x.size(); ++k) inside += 0.5 * std::hypot(x[k] - x[k - 1], y[k] - y[k - 1]);
    EXPECT_NEAR(drawnLength(), inside, 1e-6 * inside);
    for (const Line& l : g_lines)
        for (double v : l.y) EXPECT_LE(v, 1000.0);
    EXPECT_NEAR(g_lines.back().x.back(), 800.0, 1e-9);
}

}  // namespace
