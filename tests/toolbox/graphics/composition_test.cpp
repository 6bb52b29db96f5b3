// The plot composition's services that the drawing interface draws with:
// stroke-font texts placed by their anchor (quotes, backslashes, the
// background box, markup), the hatch fill, the colour table, the point sort
// and the common polyline with its markers.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "toolbox/graphics/gracolour.h"
#include "toolbox/graphics/grahatch.h"
#include "toolbox/graphics/graline.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/graphics/gratext.h"

namespace {

using namespace TLV;

// Recording device: the polylines and characters it receives.
struct Stroke {
    std::vector<double> x, y;
};
std::vector<Stroke> g_lines;
std::vector<std::array<double, 4>> g_chars;  // x, y, height, character
std::vector<std::vector<double>> g_fills;
float g_width = -1.0f;

PlotDevice recorder() {
    PlotDevice d;
    d.polyline = [](int32_t n, std::span<const double> x, std::span<const double> y) {
        g_lines.push_back({{x.begin(), x.begin() + n}, {y.begin(), y.begin() + n}});
    };
    d.character = [](double x, double y, float h, float, float, char c, int32_t) {
        g_chars.push_back({x, y, h, static_cast<double>(static_cast<unsigned char>(c))});
    };
    d.fill = [](std::span<const double> x, std::span<const double>, int32_t n, int32_t, int32_t, int32_t) {
        g_fills.push_back({x.begin(), x.begin() + n});
    };
    d.lineWidth = [](float w) { g_width = w; };
    d.colour = [](int32_t) {};
    d.marker = [](double x, double, int32_t, int32_t) { g_chars.push_back({x, 0, 0, -1}); };
    return d;
}

class Composition : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        g_lines.clear();
        g_chars.clear();
        g_fills.clear();
        device_ = recorder();
        graphicsServices().devices[kDeviceDxf] = &device_;
        graphicsServices().devices[kDeviceHpgl] = &device_;
        DRAW.device = kDeviceDxf;
        DRAW.plan = WorldWindow{0, 1000, 0, 1000};
    }
    // The bounding box of the recorded strokes.
    static std::array<double, 4> box() {
        std::array<double, 4> b{1e300, -1e300, 1e300, -1e300};
        for (const auto& s : g_lines)
            for (size_t k = 0; k < s.x.size(); ++k) {
                b[0] = std::min(b[0], s.x[k]);
                b[1] = std::max(b[1], s.x[k]);
                b[2] = std::min(b[2], s.y[k]);
                b[3] = std::max(b[3], s.y[k]);
            }
        return b;
    }
    PlotDevice device_;
};

TEST_F(Composition, AnchoredTextsAroundTheirPoint) {
    // "HH" is 2 character widths long and one height high; H spans the
    // glyph's grid 0..5 of 7.5, 0..8 of 8.
    const float h = 8.0f, w = 7.5f;
    struct Case {
        int32_t anchor;
        double left, bottom;
    };
    const Case cases[] = {
        {8, 100, 100}, {1, 100 - 7.5, 100 - 4}, {2, 100, 92},  {3, 92.5, 92}, {4, 85, 92},
        {5, 85, 96},   {6, 85, 100},            {7, 92.5, 100}, {9, 100, 96}, {-8, 100, 100},
    };
    for (const auto& c : cases) {
        g_lines.clear();
        GRATXTB(100, 100, h, w, 0.0f, c.anchor, "HH", 1, 1.0f);
        const auto b = box();
        EXPECT_NEAR(b[0], c.left, 1e-4) << c.anchor;
        EXPECT_NEAR(b[2], c.bottom, 1e-4) << c.anchor;
        EXPECT_NEAR(b[1], c.left + 7.5 + 5.0, 1e-4) << c.anchor;
        EXPECT_NEAR(b[3], c.bottom + 8.0, 1e-4) << c.anchor;
    }
    // Anchor 0 puts the text at the page origin.
    g_lines.clear();
    GRATXTB(100, 100, h, w, 0.0f, 0, "H", 1, 1.0f);
    EXPECT_NEAR(box()[0], 0.0, 1e-6);
    // A quoted text is placed and drawn without its quotes; a backslash is
    // drawn as a slash; the line width is set for the strokes and back.
    GRALPW(4.0f);
    g_lines.clear();
    GRATXTB(100, 100, h, w, 0.0f, 8, "\"\\\\\"", 1, 2.0f);
    EXPECT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0].x.size(), 2u);  // the slash's stroke
    EXPECT_FLOAT_EQ(g_width, 4.0f);
    // Rotated by 90 degrees the text runs upwards.
    g_lines.clear();
    GRATXTB(100, 100, h, w, static_cast<float>(M_PI / 2), 8, "HH", 1, 1.0f);
    const auto up = box();
    EXPECT_NEAR(up[0], 92.0, 1e-3);
    EXPECT_NEAR(up[3], 112.5, 1e-3);
}

TEST_F(Composition, TheBackgroundBoxOfNegativeAnchors) {
    DRAW.background = 90;
    GRATXTB(100, 100, 8.0f, 7.5f, 0.0f, -7, "HH", 1, 1.0f);
    EXPECT_TRUE(g_fills.empty());  // the switch is off: placed as 7, no box
    DRAW.textBackground = true;
    GRATXTB(100, 100, 8.0f, 7.5f, 0.0f, -7, "HH", 1, 1.0f);
    ASSERT_EQ(g_fills.size(), 1u);
    // From 0.2 widths left of the text to 0.2 right of it.
    EXPECT_NEAR(g_fills[0][0], 92.5 - 1.5, 1e-4);
    EXPECT_NEAR(g_fills[0][1], 107.5 + 1.5, 1e-4);
}

TEST_F(Composition, MarkupRaisesAndLowersCharacters) {
    // H{2}O: three characters in the box, the 2 raised by half the height
    // at two thirds of it, one width after H.
    GRATXTE(0, 0, 9.0f, 6.0f, 0.0f, 8, "H{2}O", 1);
    ASSERT_EQ(g_chars.size(), 3u);
    EXPECT_DOUBLE_EQ(g_chars[1][0], 6.0);
    EXPECT_NEAR(g_chars[1][1], 4.5, 1e-6);
    EXPECT_NEAR(g_chars[1][2], 0.667f * 9.0f, 1e-5);
    EXPECT_DOUBLE_EQ(g_chars[2][0], 12.0);
    EXPECT_DOUBLE_EQ(g_chars[2][1], 0.0);
    // m[3]: the 3 lowered, then a blank at the next position.
    g_chars.clear();
    GRATXTE(0, 0, 9.0f, 6.0f, 0.0f, 8, "m[3]", 1);
    ASSERT_EQ(g_chars.size(), 3u);
    EXPECT_NEAR(g_chars[1][1], -4.5, 1e-6);
    EXPECT_EQ(g_chars[2][3], ' ');
    EXPECT_DOUBLE_EQ(g_chars[2][0], 12.0);
    // On the screen and in object files narrow letters move right by a
    // quarter width; on HP-GL/2 they stay.
    for (const int32_t device : {kDeviceDxf, kDeviceHpgl}) {
        DRAW.device = device;
        g_chars.clear();
        GRATXTE(0, 0, 9.0f, 8.0f, 0.0f, 8, "li.", 1);
        ASSERT_EQ(g_chars.size(), 3u);
        const bool shifted = device != kDeviceHpgl;
        EXPECT_DOUBLE_EQ(g_chars[0][0], shifted ? 2.0 : 0.0);
        EXPECT_DOUBLE_EQ(g_chars[1][0], shifted ? 10.0 : 8.0);
        EXPECT_NEAR(g_chars[2][0], shifted ? 16.0 + 0.33 * 8.0 : 16.0, 1e-5);
    }
    // Cut at 128 characters.
    g_chars.clear();
    GRATXTE(0, 0, 9.0f, 6.0f, 0.0f, 8, std::string(200, 'x') + "[", 1);
    EXPECT_EQ(g_chars.size(), 128u);
}

TEST_F(Composition, HatchLinesOnTheirGrid) {
    // A 10 x 10 square whose lower edge is a whole number of spacings above
    // the plan window's: lines 1 to 9 above it, none on its edges.
    DRAW.labelLetterSize = 2.0f;
    std::vector<double> x{100, 110, 110, 100}, y{20, 20, 30, 30};
    GRAPFLU(x, y, 4, 1, 2);
    ASSERT_EQ(g_lines.size(), 9u);
    for (size_t k = 0; k < 9; ++k) {
        EXPECT_NEAR(g_lines[k].y[0], 21.0 + static_cast<double>(k), 1e-4);
        EXPECT_NEAR(std::abs(g_lines[k].x[1] - g_lines[k].x[0]), 10.0, 1e-9);
    }
    // Consecutive lines of two crossings run in opposite directions.
    EXPECT_EQ(g_lines[0].x[0] < g_lines[0].x[1], !(g_lines[1].x[0] < g_lines[1].x[1]));
    EXPECT_FLOAT_EQ(g_width, 1.0f);
    // The closed form hatches the same as the open one.
    g_lines.clear();
    std::vector<double> cx{100, 110, 110, 100, 100}, cy{20, 20, 30, 30, 20};
    GRAPFLU(cx, cy, 5, 1, 2);
    EXPECT_EQ(g_lines.size(), 9u);
    // A concave polygon crossed four times: two segments on such a line.
    g_lines.clear();
    std::vector<double> ux{0, 30, 30, 20, 20, 10, 10, 0}, uy{0, 0, 30, 30, 10, 10, 30, 30};
    GRAPFLU(ux, uy, 8, 1, 2);
    // Lines at 10 + eps up to 29 cross both arms.
    int32_t upper = 0;
    for (const auto& l : g_lines)
        if (l.y[0] > 10.0) ++upper;
    EXPECT_EQ(upper, 2 * 20);
    // Pattern 0 on a polygon 0.3 high: the spacing halves from 0.2 to 0.05.
    g_lines.clear();
    std::vector<double> fx{100, 110, 110, 100}, fy{20, 20, 20.3, 20.3};
    GRAPFLU(fx, fy, 4, 1, 0);
    EXPECT_GE(g_lines.size(), 5u);
    // An x of exactly 0 becomes 0.001 in the caller's array; nothing to
    // hatch without a base text height.
    DRAW.labelLetterSize = 0.0f;
    g_lines.clear();
    std::vector<double> zx{0, 10, 10}, zy{0, 0, 10};
    GRAPFLU(zx, zy, 3, 1, 1);
    EXPECT_EQ(zx[0], 0.001);
    EXPECT_TRUE(g_lines.empty());
    // With clipping on, segments are cut at the plan window.
    DRAW.labelLetterSize = 2.0f;
    DRAW.clipping = true;
    DRAW.plan = WorldWindow{0, 105, 0, 1000};
    g_lines.clear();
    GRAPFLU(x, y, 4, 1, 2);
    ASSERT_EQ(g_lines.size(), 9u);
    for (const auto& l : g_lines) EXPECT_LE(std::max(l.x[0], l.x[1]), 105.0 + 1e-9);
}

TEST_F(Composition, AHatchLineOfManyCrossingsKeepsToItsFirstFifty) {
    // A comb of 40 teeth 10 wide with gaps of 10: a horizontal line through
    // the teeth crosses 80 edges; it is drawn from its first 50 crossings
    // in edge order, so 25 segments, all of them on teeth.
    DRAW.labelLetterSize = 2.0f;
    std::vector<double> x{0.5}, y{0.5};
    for (int32_t k = 0; k < 40; ++k) {
        const double left = 0.5 + 20.0 * k;
        x.insert(x.end(), {left, left, left + 10, left + 10});
        y.insert(y.end(), {20.5, 40.5, 40.5, 20.5});
    }
    x.push_back(x.back());
    y.push_back(0.5);
    GRAPFLU(x, y, static_cast<int32_t>(x.size()), 1, 2);
    std::map<double, int32_t> perLine;
    for (const auto& l : g_lines) {
        ++perLine[l.y[0]];
        if (l.y[0] > 20.5) {
            EXPECT_LT(std::fmod(std::min(l.x[0], l.x[1]) - 0.5, 20.0), 1e-9);
            EXPECT_NEAR(std::fabs(l.x[1] - l.x[0]), 10.0, 1e-9);
        }
    }
    for (const auto& [level, count] : perLine) EXPECT_EQ(count, level > 20.5 ? 25 : 1) << level;
    EXPECT_EQ(perLine.size(), 40u);
}

TEST_F(Composition, TheColourTableAndThePointSort) {
    GRASETCOL();
    EXPECT_FLOAT_EQ(DRAW.red[1] + DRAW.green[1] + DRAW.blue[1], 0.0f);
    EXPECT_FLOAT_EQ(DRAW.red[91], 1.0f);
    EXPECT_FLOAT_EQ(DRAW.blue[91], 1.0f);
    EXPECT_FLOAT_EQ(DRAW.red[25], 1.0f);
    EXPECT_FLOAT_EQ(DRAW.green[25], 0.0f);
    EXPECT_FLOAT_EQ(DRAW.red[15], 0.5f);
    EXPECT_FLOAT_EQ(DRAW.red[90], 0.0f);
    EXPECT_FALSE(DRAW.defined[90]);
    EXPECT_TRUE(DRAW.defined[92]);
    EXPECT_FLOAT_EQ(DRAW.green[92], 0.9f);
    EXPECT_FLOAT_EQ(DRAW.red[93], 0.0f);

    for (const int32_t n : {10, 11, 500}) {
        std::vector<double> x, y;
        for (int32_t k = 0; k < n; ++k) {
            x.push_back((k * 37) % 11);
            y.push_back((k * 53) % 7);
        }
        const auto original = std::make_pair(x, y);
        GRASORT(x, y, n);
        for (int32_t k = 1; k < n; ++k) {
            const bool ordered = x[static_cast<size_t>(k - 1)] < x[static_cast<size_t>(k)] ||
                                 (x[static_cast<size_t>(k - 1)] == x[static_cast<size_t>(k)] &&
                                  y[static_cast<size_t>(k - 1)] <= y[static_cast<size_t>(k)]);
            EXPECT_TRUE(ordered) << n << " at " << k;
        }
        // The same points, moved together.
        std::vector<std::pair<double, double>> a, b;
        for (int32_t k = 0; k < n; ++k) {
            a.emplace_back(original.first[static_cast<size_t>(k)], original.second[static_cast<size_t>(k)]);
            b.emplace_back(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]);
        }
        std::sort(a.begin(), a.end());
        EXPECT_EQ(a, b);
    }
}

TEST_F(Composition, TheCommonPolylineAndItsMarkers) {
    const double x[3] = {-10, 50, 60}, y[3] = {10, 10, 20};
    // Clipped while the switch is on; kinds other than 1 and 2 draw no line.
    DRAW.clipping = true;
    GRAFCT(x, y, 3, 1, 0, 1);
    ASSERT_FALSE(g_lines.empty());
    EXPECT_EQ(g_lines.front().x.front(), 0.0);
    EXPECT_EQ(g_lines.back().x.back(), 60.0);
    for (const auto& l : g_lines)
        for (double v : l.x) EXPECT_GE(v, 0.0);
    g_lines.clear();
    GRAFCT(x, y, 3, 3, 2, 1);
    EXPECT_TRUE(g_lines.empty());
    EXPECT_EQ(g_chars.size(), 2u);  // markers, not outside the plan window
    // Dense markers on a long line ask once; the answer is kept.
    DRAW.charWidth = 5.0f;
    std::vector<double> lx, ly;
    for (int32_t k = 0; k < 60; ++k) {
        lx.push_back(100.0 + k);
        ly.push_back(100.0);
    }
    g_chars.clear();
    screen().answer(false);
    GRAFCT(lx, ly, 60, 1, 2, 1);
    EXPECT_EQ(screen().dialogs.size(), 1u);
    EXPECT_TRUE(g_chars.empty());
    GRAFCT(lx, ly, 60, 1, 2, 1);
    EXPECT_EQ(screen().dialogs.size(), 1u);
    EXPECT_TRUE(g_chars.empty());
    // 58 points are never dense.
    GRAFCT(lx, ly, 58, 1, 2, 1);
    EXPECT_EQ(g_chars.size(), 58u);
}

}  // namespace
