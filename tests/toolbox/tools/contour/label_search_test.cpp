// The label position search, checked by the test's own geometry: on clouds
// of random gauges every placed label box lies inside the map with its
// margins, meets no other placed box (touching counts) and no gauge symbol,
// and no placed label's leader (the segment from its gauge to its anchor)
// runs through another placed box; on a sparse cloud every label finds a
// place, directly above its gauge at the first ring. Labels left over
// after the first pass become number labels of the width of their digits.
// A well amid a ring of path-line markers whose symbols fence it in gets
// no place when the markers go first, and its box (and a place for the
// markers' labels around it) when it goes first and the markers' symbols
// let its leader pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "toolbox/tools/contour/isopeg.h"
#include "tests/support/toolbox_fixture.h"

namespace {

struct Cloud {
    std::vector<double> x, y, w, h, left, top, right, bottom, ax, ay, slope, intercept;
    std::vector<int32_t> number;
    std::vector<uint8_t> minor;
    int32_t columns = 0, rows = 0;
    double width = 1000.0, height = 800.0;
    float q = 2.0f, step = 4.0f, largest = 50.0f;
    Cloud(size_t n, uint32_t seed, double labelWidth, double labelHeight) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> ux(60.0, width - 60.0), uy(20.0, height - 20.0);
        for (size_t k = 0; k < n; ++k) {
            x.push_back(ux(random));
            y.push_back(uy(random));
        }
        w.assign(n, labelWidth);
        h.assign(n, labelHeight);
        for (auto* v : {&left, &top, &right, &bottom, &ay, &slope, &intercept}) v->assign(n, 0.0);
        ax.assign(n, -1e38);
        number.assign(n, 0);
        columns = static_cast<int32_t>(width / (largest + labelWidth));
        rows = static_cast<int32_t>(height / (largest + labelWidth));
    }
    void search(bool progress) {
        GEOISOL::LabelSearch s;
        s.gaugeX = x;
        s.gaugeY = y;
        s.labelWidth = w;
        s.labelHeight = h;
        s.n = static_cast<int32_t>(x.size());
        s.step = step;
        s.largest = largest;
        s.mapWidth = width;
        s.mapHeight = height;
        s.q = q;
        s.boxLeft = left;
        s.boxTop = top;
        s.boxRight = right;
        s.boxBottom = bottom;
        s.anchorX = ax;
        s.anchorY = ay;
        s.leaderSlope = slope;
        s.leaderIntercept = intercept;
        s.charHeight = 8.0f;
        s.charWidth = 6.0f;
        s.labelNumber = number;
        s.gridColumns = &columns;
        s.gridRows = &rows;
        s.progress = progress;
        s.numberPasses = progress;
        s.minor = minor;
        GEOISOL::ISOPEG(s);
    }
    bool placed(size_t k) const { return ax[k] > -5e37; }
};

// Closed boxes meet (touching counts).
bool meet(double l1, double b1, double r1, double t1, double l2, double b2, double r2, double t2) {
    return l1 <= r2 && l2 <= r1 && b1 <= t2 && b2 <= t1;
}

// Whether the segment (x0, y0)-(x1, y1) passes through the open box
// (Liang-Barsky clipping).
bool segmentThroughBox(double x0, double y0, double x1, double y1, double l, double b, double r, double t) {
    double t0 = 0.0, t1v = 1.0;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy}, qv[4] = {x0 - l, r - x0, y0 - b, t - y0};
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0.0) {
            if (qv[k] <= 0.0) return false;
            continue;
        }
        const double ratio = qv[k] / p[k];
        if (p[k] < 0.0) t0 = std::max(t0, ratio);
        else t1v = std::min(t1v, ratio);
        if (t0 >= t1v) return false;
    }
    return true;
}

class LabelSearch : public ToolboxFixture {};

TEST_F(LabelSearch, RandomCloudsGetLabelsThatMeetNothing) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        for (const size_t n : {40u, 300u}) {
            SCOPED_TRACE(std::to_string(seed) + " " + std::to_string(n));
            Cloud c(n, seed, 30.0, 10.0);
            c.search(true);
            size_t placedCount = 0;
            for (size_t i = 0; i < n; ++i) {
                if (!c.placed(i)) continue;
                ++placedCount;
                EXPECT_GT(c.left[i], c.w[i]);
                EXPECT_LT(c.right[i], c.width - c.w[i]);
                EXPECT_GT(c.top[i], c.h[i]);
                EXPECT_LT(c.bottom[i], c.height - c.h[i]);
                for (size_t j = 0; j < n; ++j) {
                    // No symbol under a box.
                    EXPECT_FALSE(meet(c.left[i], c.bottom[i], c.right[i], c.top[i], c.x[j] - c.q, c.y[j] - c.q,
                                      c.x[j] + c.q, c.y[j] + c.q))
                        << "label " << i << " over symbol " << j;
                    if (j == i || !c.placed(j)) continue;
                    EXPECT_FALSE(meet(c.left[i], c.bottom[i], c.right[i], c.top[i], c.left[j], c.bottom[j],
                                      c.right[j], c.top[j]))
                        << "labels " << i << " and " << j;
                    EXPECT_FALSE(segmentThroughBox(c.x[j], c.y[j], c.ax[j], c.ay[j], c.left[i], c.bottom[i],
                                                   c.right[i], c.top[i]))
                        << "the leader of " << j << " through the label of " << i;
                }
            }
            if (n == 40) {
                EXPECT_EQ(placedCount, n) << "a sparse cloud has room for every label";
            }
            EXPECT_GT(placedCount, 0u);
        }
    }
}

TEST_F(LabelSearch, FarApartLabelsGoAboveAndLeftOversBecomeNumbers) {
    Cloud c(4, 7, 30.0, 10.0);
    c.x = {100.0, 400.0, 700.0, 900.0};
    c.y = {100.0, 300.0, 500.0, 700.0};
    c.search(false);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(c.placed(i));
        EXPECT_DOUBLE_EQ(c.ax[i], c.x[i]);
        EXPECT_NEAR(c.ay[i], c.y[i] + c.step, 1e-6);
        EXPECT_EQ(c.slope[i], 100.0) << "a vertical leader";
        EXPECT_EQ(c.intercept[i], c.x[i]);
        EXPECT_EQ(c.number[i], 0);
    }
    // A gauge at the left edge of the map: no box within one label width
    // of it; with one pass its label is numbered (2 character widths,
    // 1.125 character heights) and keeps no place.
    Cloud edge(1, 8, 30.0, 10.0);
    edge.x = {10.0};
    edge.y = {400.0};
    edge.largest = 8.0f;
    edge.search(false);
    EXPECT_FALSE(edge.placed(0));
    EXPECT_EQ(edge.number[0], 1);
    EXPECT_DOUBLE_EQ(edge.w[0], 12.0);
    EXPECT_DOUBLE_EQ(edge.h[0], 9.0);
}

// A number label is as wide as its digits and one character more, five
// digits and more included: the 9th is 2 character widths wide, the 10th
// 3, the 100th 4, the 1000th 5 and the 10000th 6. (A map far too small for
// any label: every one becomes a number in the single pass.)
TEST_F(LabelSearch, NumberLabelsAreAsWideAsTheirDigits) {
    Cloud c(10000, 9, 30.0, 10.0);
    for (size_t i = 0; i < c.x.size(); ++i) {
        c.x[i] = 10.0 * static_cast<double>(i);
        c.y[i] = 5.0;
    }
    c.width = 1.0;
    c.height = 1.0;
    c.search(false);
    for (const int32_t number : {1, 9, 10, 99, 100, 999, 1000, 9999, 10000}) {
        SCOPED_TRACE(number);
        const size_t i = static_cast<size_t>(number - 1);
        EXPECT_EQ(c.number[i], number);
        EXPECT_FALSE(c.placed(i));
        const int32_t digits = static_cast<int32_t>(std::to_string(number).size());
        EXPECT_DOUBLE_EQ(c.w[i], (digits + 1) * 6.0);
        EXPECT_DOUBLE_EQ(c.h[i], 9.0);
    }
}

// A well at (500, 400) with a label of three lines and a ring of 24
// path-line markers around it, 6 from it, their symbols (2 each side) one
// closed fence, each with a one-line label. In the order of the map's
// layers (the markers first, every symbol stopping every leader) the
// markers' labels take the room and the well's leader cannot leave the
// ring: one pass (the screen) leaves the well a number label without
// place. With the well first and the markers minor, the well's box finds
// its place outside the ring at once, its leader over the markers; the box
// still meets no symbol, and no marker's label meets it or runs its leader
// through it.
TEST_F(LabelSearch, AWellAmidARingOfMarkersFindsRoomWhenItsBoxGoesFirst) {
    auto ring = [](bool wellFirst) {
        Cloud c(25, 11, 18.0, 9.0);
        const double pi = std::acos(-1.0);
        const size_t well = wellFirst ? 0 : 24;
        for (size_t k = 0, m = 0; k < 25; ++k) {
            if (k == well) {
                c.x[k] = 500.0;
                c.y[k] = 400.0;
                c.w[k] = 40.0;
                c.h[k] = 25.0;
                continue;
            }
            const double a = 2.0 * pi * static_cast<double>(m++) / 24.0;
            c.x[k] = 500.0 + 6.0 * std::cos(a);
            c.y[k] = 400.0 + 6.0 * std::sin(a);
        }
        return c;
    };
    Cloud part = ring(false);
    part.search(false);
    EXPECT_FALSE(part.placed(24)) << "the order of the markers first fences the well in";
    EXPECT_GT(part.number[24], 0);

    Cloud c = ring(true);
    c.minor.assign(25, 1);
    c.minor[0] = 0;
    c.search(false);
    ASSERT_TRUE(c.placed(0)) << "the well's box goes first";
    EXPECT_EQ(c.number[0], 0);
    EXPECT_DOUBLE_EQ(c.w[0], 40.0);
    size_t markers = 0;
    for (size_t j = 0; j < 25; ++j) {
        EXPECT_FALSE(meet(c.left[0], c.bottom[0], c.right[0], c.top[0], c.x[j] - c.q, c.y[j] - c.q, c.x[j] + c.q,
                          c.y[j] + c.q))
            << "the well's box over symbol " << j;
        if (j == 0 || !c.placed(j)) continue;
        ++markers;
        EXPECT_FALSE(meet(c.left[0], c.bottom[0], c.right[0], c.top[0], c.left[j], c.bottom[j], c.right[j], c.top[j]))
            << "marker " << j;
        EXPECT_FALSE(segmentThroughBox(c.x[j], c.y[j], c.ax[j], c.ay[j], c.left[0], c.bottom[0], c.right[0], c.top[0]))
            << "the leader of marker " << j << " through the well's box";
        // The markers' own leaders still keep off the other markers'
        // symbols and boxes.
        for (size_t i = 1; i < 25; ++i)
            if (i != j && c.placed(i)) {
                EXPECT_FALSE(meet(c.left[i], c.bottom[i], c.right[i], c.top[i], c.left[j], c.bottom[j], c.right[j],
                                  c.top[j]))
                    << "markers " << i << " and " << j;
            }
    }
    EXPECT_GT(markers, 0u) << "the markers' labels find places around";
}

TEST_F(LabelSearch, TouchingBoxesMeet) {
    EXPECT_TRUE(GEOISOL::ISOPEGU(0, 10, 10, 0, 10, 10, 20, 0));
    EXPECT_TRUE(GEOISOL::ISOPEGU(0, 10, 10, 0, 10, 20, 20, 10));
    EXPECT_FALSE(GEOISOL::ISOPEGU(0, 10, 10, 0, 10.001, 10, 20, 0));
}

}  // namespace
