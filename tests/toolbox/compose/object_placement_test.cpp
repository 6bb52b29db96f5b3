// The placement search of map objects: a case worked by hand, a crowded
// map on which no two boxes overlap and no box covers a point, with every
// anchor the nearest corner or edge middle of its box; points outside the
// raster, objects too large for it, rasters that cannot be laid and work
// arrays shorter than the count or the cap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolbox/compose/grapcu.h"

namespace {

using COMPOSE::GRAPCU;

struct Objects {
    std::vector<double> x, y;
    std::vector<float> w, h;
    std::vector<double> px, py, ax, ay;
    std::vector<uint8_t> inside;
    void add(double ox, double oy, float ow, float oh) {
        x.push_back(ox);
        y.push_back(oy);
        w.push_back(ow);
        h.push_back(oh);
    }
    // Places them in the window with text height th and no character
    // width, on a raster of the cap.
    void place(float th, double xmin, double ymin, double xmax, double ymax, int32_t cap = 1000) {
        const size_t n = x.size();
        px.assign(n, 0.0);
        py.assign(n, 0.0);
        ax.assign(n, 0.0);
        ay.assign(n, 0.0);
        inside.assign(n, 7);
        std::vector<uint8_t> raster(static_cast<size_t>(cap + 1) * static_cast<size_t>(cap + 1), 99);
        int32_t status = -5;
        GRAPCU(COMPOSE::PlacedObjects{x, y, w, h, static_cast<int32_t>(n), px, py, ax, ay}, th, 0.0f, xmin, ymin,
               xmax, ymax, inside, raster, cap, status);
        EXPECT_EQ(status, 0);
    }
    bool placed(size_t k) const { return px[k] > -5.0e37; }
};

// Text height 3 and no character width make the cell 0.33 x 3 = 0.99; a
// window of 99 gives 100 cells of 0.99.
TEST(ObjectPlacement, OneObjectTakesTheFirstFreeBoxAboveAndRightOfItsPoint) {
    Objects o;
    // The point in the middle of cell (10, 10); the room of 3 cells makes a
    // box of 5 x 5 cells. The point takes cells 9..11 both ways (its
    // margin of 4 cells reaches the middles of all its neighbours), so the
    // rings 1 and 2 around the search centre (11, 11) find no box clear of
    // them; ring 3 begins at row 14, column 14: the box of columns and rows
    // 12..16.
    o.add(10.5 * 0.99, 10.5 * 0.99, 3.0f * 0.99f, 3.0f * 0.99f);
    o.place(3.0f, 0.0, 0.0, 99.0, 99.0);
    EXPECT_EQ(o.inside[0], 255);
    ASSERT_TRUE(o.placed(0));
    EXPECT_NEAR(o.px[0], 12 * 0.99, 1e-5);
    EXPECT_NEAR(o.py[0], 12 * 0.99, 1e-5);
    // The point lies below and left of the box: the lower-left corner.
    EXPECT_DOUBLE_EQ(o.ax[0], o.px[0]);
    EXPECT_DOUBLE_EQ(o.ay[0], o.py[0]);

    // The same point once more: the second object sees the first box. Its
    // rings 1 and 2 fail as before; in ring 3, row 14, the columns 14 to 10
    // reach into the first box (columns 12..16), column 9 gives the box of
    // columns 7..11 and rows 12..16, clear of both.
    o.add(10.5 * 0.99, 10.5 * 0.99, 3.0f * 0.99f, 3.0f * 0.99f);
    o.place(3.0f, 0.0, 0.0, 99.0, 99.0);
    ASSERT_TRUE(o.placed(0));
    ASSERT_TRUE(o.placed(1));
    EXPECT_NEAR(o.px[0], 12 * 0.99, 1e-5);
    EXPECT_NEAR(o.px[1], 7 * 0.99, 1e-5);
    EXPECT_NEAR(o.py[1], 12 * 0.99, 1e-5);
    // Its anchor: the lower-right corner (9.9, 11.88), 0.495 left of and
    // 1.485 above the point (10.395, 10.395); the middle of the bottom edge
    // (8.415) lies 1.98 to the left.
    EXPECT_NEAR(o.ax[1], 7 * 0.99 + 3 * 0.99, 1e-5);
    EXPECT_NEAR(o.ay[1], 12 * 0.99, 1e-5);
}

// A deterministic crowd of objects of different sizes, many of them at
// nearly the same places.
TEST(ObjectPlacement, ACrowdedMapGetsBoxesThatNeitherOverlapNorCoverAPoint) {
    Objects o;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) & 0xFFFF) / 65536.0;
    };
    for (int k = 0; k < 60; ++k) {
        // Points gathered in the middle third of the window.
        const double x = 1000.0 + 1000.0 * next();
        const double y = 500.0 + 500.0 * next();
        o.add(x, y, static_cast<float>(80.0 + 150.0 * next()), static_cast<float>(40.0 + 80.0 * next()));
    }
    o.place(10.0f, 0.0, 0.0, 3000.0, 1500.0, 1000);
    size_t placed = 0;
    const size_t n = o.x.size();
    for (size_t a = 0; a < n; ++a) {
        EXPECT_EQ(o.inside[a], 255);
        if (!o.placed(a)) continue;
        ++placed;
        const double l = o.px[a], r = l + o.w[a], b = o.py[a], t = b + o.h[a];
        EXPECT_GE(l, 0.0);
        EXPECT_LE(r, 3000.0);
        EXPECT_GE(b, 0.0);
        EXPECT_LE(t, 1500.0);
        for (size_t p = 0; p < n; ++p)
            EXPECT_FALSE(o.x[p] >= l && o.x[p] <= r && o.y[p] >= b && o.y[p] <= t)
                << "box " << a << " covers point " << p;
        for (size_t c = a + 1; c < n; ++c) {
            if (!o.placed(c)) continue;
            const double l2 = o.px[c], r2 = l2 + o.w[c], b2 = o.py[c], t2 = b2 + o.h[c];
            EXPECT_TRUE(r <= l2 || r2 <= l || t <= b2 || t2 <= b) << "boxes " << a << " and " << c << " overlap";
        }
        // The anchor: the first nearest of the box's corners and edge middles.
        const double cx[8] = {l, l + o.w[a] / 2, r, r, r, l + o.w[a] / 2, l, l};
        const double cy[8] = {b, b, b, b + o.h[a] / 2, t, t, t, b + o.h[a] / 2};
        double best = 1e300;
        size_t at = 0;
        for (size_t k = 0; k < 8; ++k) {
            const double d = std::hypot(cx[k] - o.x[a], cy[k] - o.y[a]);
            if (d < best * (1.0 - 1e-6)) {
                best = d;
                at = k;
            }
        }
        EXPECT_NEAR(o.ax[a], cx[at], 1e-3) << a;
        EXPECT_NEAR(o.ay[a], cy[at], 1e-3) << a;
        // No other candidate is nearer than the anchor.
        const double chosen = std::hypot(o.ax[a] - o.x[a], o.ay[a] - o.y[a]);
        for (size_t k = 0; k < 8; ++k) EXPECT_GE(std::hypot(cx[k] - o.x[a], cy[k] - o.y[a]), chosen - 1e-6);
    }
    // Crowded: more than half find a place within their rings, not all.
    EXPECT_GT(placed, 30u);
    EXPECT_LT(placed, n);
}

TEST(ObjectPlacement, PointsOutsideTheRasterAndObjectsTooLargeAreNotPlaced) {
    Objects o;
    o.add(-5.0, 50.0, 3.0f, 3.0f);    // left of the window by five cells
    o.add(-0.5, 50.0, 3.0f, 3.0f);    // less than a cell left of it: column 0
    o.add(50.0, 120.0, 3.0f, 3.0f);   // above it
    o.add(50.0, 50.0, 98.0f, 3.0f);   // a box of 2 x 49 + 3 columns: wider than 100
    o.add(30.0, 30.0, 0.2f, 0.2f);    // less than half a cell: a box of 3 x 3 cells
    o.add(70.0, 70.0, std::nanf(""), 3.0f);  // a room that is no size
    o.add(70.0, 30.0, 3.0f, -4.0f);
    o.place(3.0f, 0.0, 0.0, 99.0, 99.0);
    EXPECT_FALSE(o.placed(5));
    EXPECT_FALSE(o.placed(6));
    EXPECT_EQ(o.inside[0], 0);
    EXPECT_FALSE(o.placed(0));
    EXPECT_EQ(o.inside[1], 255);
    EXPECT_TRUE(o.placed(1));
    EXPECT_EQ(o.inside[2], 0);
    EXPECT_FALSE(o.placed(2));
    EXPECT_EQ(o.inside[3], 255);
    EXPECT_FALSE(o.placed(3));
    EXPECT_FLOAT_EQ(static_cast<float>(o.px[3]), -1.0e38f);
    EXPECT_FLOAT_EQ(static_cast<float>(o.py[3]), -1.0e38f);
    ASSERT_TRUE(o.placed(4));
    // Columns and row 0 never belong to a box.
    for (size_t k : {1u, 4u}) {
        EXPECT_GE(o.px[k], 0.99 - 1e-5);
        EXPECT_GE(o.py[k], 0.99 - 1e-5);
    }
}

TEST(ObjectPlacement, ARasterThatCannotBeLaidPlacesNothing) {
    struct Case {
        float textHeight;
        double xmin, ymin, xmax, ymax;
    };
    const Case cases[] = {
        {0.0f, 0.0, 0.0, 100.0, 100.0},            // a cell of no size
        {3.0f, 100.0, 0.0, 100.0, 100.0},          // an empty window
        {3.0f, 0.0, 0.0, 0.2, 100.0},              // narrower than half a cell
        {3.0f, 0.0, 0.0, std::nan(""), 100.0},     // no window at all
        {std::nanf(""), 0.0, 0.0, 100.0, 100.0},
    };
    for (const Case& c : cases) {
        Objects o;
        o.add(50.0, 50.0, 3.0f, 3.0f);
        o.place(c.textHeight, c.xmin, c.ymin, c.xmax, c.ymax, 50);
        EXPECT_FALSE(o.placed(0)) << c.textHeight << " " << c.xmax;
    }
}

TEST(ObjectPlacement, ShortWorkArraysAreNotReadBeyondTheirEnds) {
    // Five objects announced, the inside flags hold three, the raster is
    // laid for a cap of 20 while 1000 is asked for: three objects on a
    // raster of 20 x 20 cells.
    std::vector<double> x{10.0, 50.0, 90.0, 20.0, 20.0}, y{10.0, 50.0, 90.0, 80.0, 20.0};
    std::vector<float> w(5, 8.0f), h(5, 8.0f);
    std::vector<double> px(5, 0.0), py(5, 0.0), ax(5, 0.0), ay(5, 0.0);
    std::vector<uint8_t> inside(3, 0), raster(21 * 21 + 5, 0);
    int32_t status = 3;
    GRAPCU(COMPOSE::PlacedObjects{x, y, w, h, 5, px, py, ax, ay}, 3.0f, 0.0f, 0.0, 0.0, 100.0, 100.0, inside, raster,
           1000, status);
    EXPECT_EQ(status, 0);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(inside[k], 255);
    EXPECT_TRUE(px[0] > -5.0e37);
    // The objects beyond the flags are left alone.
    EXPECT_EQ(px[3], 0.0);
    EXPECT_EQ(px[4], 0.0);
}

}  // namespace
