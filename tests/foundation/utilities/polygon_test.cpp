#include <gtest/gtest.h>

#include <vector>

#include "foundation/utilities/geoutil.h"

namespace {
const std::vector<double> kSquareX{0, 1, 1, 0};
const std::vector<double> kSquareY{0, 0, 1, 1};
const std::vector<double> kClosedX{0, 1, 1, 0, 0};
const std::vector<double> kClosedY{0, 0, 1, 1, 0};
}  // namespace

TEST(Geoarea, SignFollowsOrientation) {
    EXPECT_DOUBLE_EQ(GEOAREA(4, kSquareX, kSquareY), -1.0);
    const std::vector<double> cx{0, 0, 1, 1}, cy{0, 1, 1, 0};
    EXPECT_DOUBLE_EQ(GEOAREA(4, cx, cy), 1.0);
    EXPECT_DOUBLE_EQ(GEOAREA(5, kClosedX, kClosedY), -1.0);
    EXPECT_DOUBLE_EQ(GEOAREA(0, kSquareX, kSquareY), 0.0);
    EXPECT_DOUBLE_EQ(GEOAREA(1, kSquareX, kSquareY), 0.0);
    // Zero area: all vertices on one line.
    const std::vector<double> lx{0, 1, 2}, ly{0, 1, 2};
    EXPECT_DOUBLE_EQ(GEOAREA(3, lx, ly), 0.0);
    // A count beyond the arrays is cut to them.
    EXPECT_DOUBLE_EQ(GEOAREA(40, kSquareX, kSquareY), -1.0);
}

TEST(Inpolyd, InsideOutsideAndBoundary) {
    struct Case {
        double px, py;
        bool inside;
    };
    const Case cases[] = {
        {0.5, 0.5, true}, {2, 0.5, false}, {-0.5, 0.5, false}, {0.5, 2, false}, {1, 0.5, true},  // right edge
        {0, 0.5, true},                                                                          // left edge
        {0.5, 0, true},  // bottom edge, horizontal
        {0.5, 1, true},  // top edge, horizontal
        {0, 0, true},    // vertex on a horizontal edge
        {1, 1, true},    // vertex
        {2, 0, false},   // on the line of the bottom edge, beyond it
        {-1, 1, false},  // on the line of the top edge, beyond it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(INPOLYD(c.px, c.py, kSquareX, kSquareY, 4), c.inside) << c.px << "," << c.py;
        // The closing vertex repeated gives the same answers.
        EXPECT_EQ(INPOLYD(c.px, c.py, kClosedX, kClosedY, 5), c.inside) << c.px << "," << c.py;
        const std::vector<float> fx(kSquareX.begin(), kSquareX.end()), fy(kSquareY.begin(), kSquareY.end());
        EXPECT_EQ(INPOLY(static_cast<float>(c.px), static_cast<float>(c.py), fx, fy, 4), c.inside)
            << c.px << "," << c.py;
    }
    EXPECT_FALSE(INPOLYD(0.5, 0.5, kSquareX, kSquareY, 0));
}

TEST(Inpolyd, RayThroughVerticesOfAConcavePolygon) {
    // A "W"-shaped outline whose inner vertices lie at the height of the
    // points tested: the shifted ray must not count them twice.
    const std::vector<double> x{0, 4, 4, 3, 2, 1, 0};
    const std::vector<double> y{0, 0, 2, 1, 2, 1, 2};
    EXPECT_TRUE(INPOLYD(2, 1, x, y, 7));    // below the middle peak, at the height of the valleys
    EXPECT_FALSE(INPOLYD(-1, 1, x, y, 7));  // left of the outline at the same height
    EXPECT_FALSE(INPOLYD(5, 1, x, y, 7));
    // A vertex is judged by the ray shifted just above it: the valley vertex,
    // with the polygon only below it, counts as outside.
    EXPECT_FALSE(INPOLYD(3, 1, x, y, 7));
    EXPECT_TRUE(INPOLYD(2, 1.8, x, y, 7));
    EXPECT_FALSE(INPOLYD(3, 1.5, x, y, 7));  // inside the notch above the valley
    EXPECT_TRUE(INPOLYD(0.5, 1.2, x, y, 7));
}

TEST(Indrei, TriangleWithEdgesAndCorners) {
    EXPECT_TRUE(INDREI(0, 0, 4, 0, 0, 4, 1, 1));
    EXPECT_TRUE(INDREI(0, 0, 4, 0, 0, 4, 2, 2));  // on the slanted edge
    EXPECT_TRUE(INDREI(0, 0, 4, 0, 0, 4, 2, 0));  // on the bottom edge
    EXPECT_FALSE(INDREI(0, 0, 4, 0, 0, 4, 3, 3));
    EXPECT_FALSE(INDREI(0, 0, 4, 0, 0, 4, -1, 1));
    // A triangle of zero area holds only the points of its segment.
    EXPECT_TRUE(INDREI(0, 0, 1, 1, 2, 2, 1, 1));
    EXPECT_FALSE(INDREI(0, 0, 1, 1, 2, 2, 1, 0));
}

TEST(Pointinpolygon, WindingParityWithBoundary) {
    struct Case {
        double px, py;
        bool inside;
    };
    const Case cases[] = {
        {0.5, 0.5, true}, {2, 0.5, false}, {1, 0.5, true}, {0, 0.5, true}, {0.5, 0, true},
        {0.5, 1, true},   {0, 0, true},    {1, 1, true},   {2, 0, false},  {-1, 1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(POINTINPOLYGON(c.px, c.py, kClosedX, kClosedY, 5), c.inside) << c.px << "," << c.py;
    }
    EXPECT_FALSE(POINTINPOLYGON(0.5, 0.5, kClosedX, kClosedY, 1));
    // A boundary point stays inside although later edges cross the ray.
    const std::vector<double> x{0, 4, 4, 3, 2, 1, 0, 0};
    const std::vector<double> y{0, 0, 2, 1, 2, 1, 2, 0};
    EXPECT_TRUE(POINTINPOLYGON(0, 1, x, y, 8));
    EXPECT_TRUE(POINTINPOLYGON(2, 1, x, y, 8));
    EXPECT_FALSE(POINTINPOLYGON(3, 1.5, x, y, 8));
}
