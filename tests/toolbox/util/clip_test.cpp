// Areas clipped through the polygon clipping library: hand-made cases
// (inside, beside, touching, covering, holes and rings that touch
// themselves), the bridge's conversions and refusals, and a brute-force
// point test on random polygons. Lines and segments are clipped by the
// engine's routines, which both programs share (tests/foundation/utilities).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "toolbox/util/clipper_wrapper.h"
#include "tests/support/piece_list.h"
#include "toolbox/util/tlv_geometry.h"

namespace {

struct Area {
    Pieces rings;
    int32_t count;
    std::vector<double> X;  // the slots as written
};

Area clipArea(std::vector<double>& x, std::vector<double>& y, int32_t nmax, double xmin = 0, double xmax = 10,
              double ymin = 0, double ymax = 10) {
    Area a{{}, nmax, std::vector<double>(nmax, -7)};
    std::vector<double> Y(nmax, -7);
    TLV::CLIPF(xmin, xmax, ymin, ymax, x, y, static_cast<int32_t>(x.size()), a.X, Y, a.count);
    if (a.X[0] != -7) a.rings = pieces(a.X, Y);
    return a;
}

Area clipArea(const std::vector<Point>& polygon, int32_t nmax = 200) {
    std::vector<double> x, y;
    coordinates(polygon, x, y);
    return clipArea(x, y, nmax);
}

}  // namespace

TEST(ClipArea, CopiesAPolygonInsideTheWindow) {
    // Not closed: vertex 1 appended, header (n + 1) + 0.5, count n + 3.
    Area open = clipArea({{1, 1}, {5, 1}, {5, 5}});
    EXPECT_EQ(open.rings, (Pieces{{{1, 1}, {5, 1}, {5, 5}, {1, 1}}}));
    EXPECT_EQ(open.count, 6);
    // Closed: copied as it is, header n + 0.5, count n + 2.
    std::vector<double> x{1, 5, 5, 1}, y{1, 1, 5, 1};
    Area closed = clipArea(x, y, 20);
    EXPECT_EQ(closed.rings, (Pieces{{{1, 1}, {5, 1}, {5, 5}, {1, 1}}}));
    EXPECT_EQ(closed.count, 6);
    EXPECT_EQ(x, (std::vector<double>{1, 5, 5, 1}));
    // The window's own outline is copied, not clipped.
    EXPECT_EQ(clipArea({{0, 0}, {10, 0}, {10, 10}, {0, 10}}).rings,
              (Pieces{{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}}));
    // Below n + 3 slots nothing is written, even for a closed ring.
    Area tight = clipArea(x, y, 6);
    EXPECT_EQ(tight.count, 6);
    EXPECT_EQ(tight.X, std::vector<double>(6, -7));
}

TEST(ClipArea, ClipsThroughTheLibrary) {
    // Disjoint: the bounding box beside the window gives the empty list.
    Area beside = clipArea({{12, 1}, {15, 1}, {15, 4}});
    EXPECT_EQ(beside.count, 1);
    EXPECT_EQ(beside.X[0], 0.0);
    // An L around the corner: the box meets the window, the area does not.
    Area around = clipArea({{-3, -3}, {12, -3}, {12, -1}, {-1, -1}, {-1, 12}, {-3, 12}});
    EXPECT_EQ(around.count, 1);
    EXPECT_EQ(around.X[0], 0.0);
    // Touching the window along its left border from outside: no area.
    Area touching = clipArea({{-4, 2}, {0, 2}, {0, 6}, {-4, 6}});
    EXPECT_EQ(touching.count, 1);
    EXPECT_EQ(touching.X[0], 0.0);
    // Covering the window: one ring of its four corners, not closed.
    Area cover = clipArea({{-5, -5}, {15, -5}, {15, 15}, {-5, 15}});
    ASSERT_EQ(cover.rings.size(), 1u);
    EXPECT_EQ(cover.rings[0].size(), 4u);
    EXPECT_EQ(cover.count, 5);
    EXPECT_EQ(cover.X[5], 0.0);
    for (const Point& p : cover.rings[0]) EXPECT_TRUE((p.x == 0 || p.x == 10) && (p.y == 0 || p.y == 10));
    // A U whose two arms cross the window: two rings back to back.
    Area u = clipArea({{2, -5}, {4, -5}, {4, 15}, {6, 15}, {6, -5}, {8, -5}, {8, 20}, {2, 20}});
    ASSERT_EQ(u.rings.size(), 2u);
    EXPECT_EQ(u.count, static_cast<int32_t>(u.rings[0].size() + u.rings[1].size() + 2));
    EXPECT_EQ(u.X[u.count], 0.0);
}

TEST(ClipArea, RoundsTheVerticesToTheLibraryGrid) {
    // Vertices 1 to n - 1 come back rounded to 1e-5, halves away from zero;
    // the last vertex keeps its value.
    std::vector<double> x{0.000025, 20, 20, -0.000025, 0.123456789};
    std::vector<double> y{-0.000025, 0, 5, 5, 0.1};
    clipArea(x, y, 100);
    EXPECT_EQ(x[0], 3 / 100000.0);
    EXPECT_EQ(y[0], -3 / 100000.0);
    EXPECT_EQ(x[3], -3 / 100000.0);
    EXPECT_EQ(x[4], 0.123456789);
    // A ring that visits one vertex twice: the earlier visit is moved by
    // 2e-5 in both coordinates.
    std::vector<double> kx{-1, 5, 5, 8, 8, 5, 5, -1}, ky{-1, -1, 2, 2, 6, 6, 2, 12};
    clipArea(kx, ky, 100);
    EXPECT_EQ(kx[2], (500000 + 2) / 100000.0);
    EXPECT_EQ(ky[2], (200000 + 2) / 100000.0);
    EXPECT_EQ(kx[6], 5.0);
    EXPECT_EQ(ky[6], 2.0);
}

TEST(ClipArea, HolesAndRingsThatTouchThemselves) {
    // An outer square with a square hole, the hole reached by a slit whose
    // two sides run on top of each other: the even-odd rule leaves the
    // hole open and the clipped area keeps it.
    const std::vector<Point> keyhole{{-2, -2}, {12, -2}, {12, 12}, {5, 12}, {5, 7},  {7, 7},
                                     {7, 3},   {3, 3},   {3, 7},   {5, 7},  {5, 12}, {-2, 12}};
    Area a = clipArea(keyhole);
    ASSERT_FALSE(a.rings.empty());
    auto inside = [&](double px, double py) {
        bool in = false;
        for (const auto& r : a.rings) {
            for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
                if ((r[i].y > py) != (r[j].y > py) &&
                    px < (r[j].x - r[i].x) * (py - r[i].y) / (r[j].y - r[i].y) + r[i].x)
                    in = !in;
            }
        }
        return in;
    };
    EXPECT_TRUE(inside(1, 1));
    EXPECT_TRUE(inside(9, 9));
    EXPECT_FALSE(inside(5, 5));  // the hole
    EXPECT_FALSE(inside(4, 4));

    // The bridge with a separate hole path: two rings come back.
    CLIPPER_WRAPPER::CLIPPER c;
    CLIPPER_WRAPPER::CREATE_CLIPPER(c, 0);
    const std::vector<double> wx{0, 10, 10, 0, 0}, wy{0, 0, 10, 10, 0};
    const std::vector<double> ox{-5, 15, 15, -5}, oy{-5, -5, 15, 15};
    const std::vector<double> hx{3, 7, 7, 3}, hy{3, 3, 7, 7};
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(c, CLIPPER_WRAPPER::kClip, 5, wx, wy);
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(c, CLIPPER_WRAPPER::kSubject, 4, ox, oy);
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(c, CLIPPER_WRAPPER::kSubject, 4, hx, hy);
    std::vector<double> X(40, -7), Y(40, -7);
    int32_t count = -1;
    ASSERT_TRUE(CLIPPER_WRAPPER::EXECUTE_CLIPPER(c, CLIPPER_WRAPPER::kIntersection, count, X, Y));
    X[count] = Y[count] = 0;
    EXPECT_EQ(pieces(X, Y).size(), 2u);
    EXPECT_EQ(count, 10);
    // The difference takes the hole and the window's outside away.
    int32_t flag = -1;
    EXPECT_TRUE(CLIPPER_WRAPPER::EXECUTE_CLIPPER_T(c, CLIPPER_WRAPPER::kDifference, flag));
    EXPECT_EQ(flag, 0);
    // Cleared: with no path left the library has nothing to clip, which it
    // answers as a failed clip.
    CLIPPER_WRAPPER::CLEAR_CLIPPER(c);
    count = -1;
    EXPECT_FALSE(CLIPPER_WRAPPER::EXECUTE_CLIPPER(c, CLIPPER_WRAPPER::kIntersection, count, X, Y));
    EXPECT_EQ(count, -1);
}

TEST(ClipBridge, ConvertsByTruncationAndRefusesWhatTheLibraryCannotTake) {
    CLIPPER_WRAPPER::CLIPPER c;
    // No object yet: nothing happens and the clip fails.
    std::vector<double> X(20, -7), Y(20, -7);
    int32_t count = -1;
    EXPECT_FALSE(CLIPPER_WRAPPER::EXECUTE_CLIPPER(c, 0, count, X, Y));
    EXPECT_EQ(count, -1);

    CLIPPER_WRAPPER::CREATE_CLIPPER(c, 0);
    // The union of one square with itself gives its corners back, each
    // truncated toward zero to 1e-5.
    const std::vector<double> sx{1.234567891, 3, 3, 1.234567891}, sy{-1.234567891, -1.234567891, 2, 2};
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(c, CLIPPER_WRAPPER::kSubject, 4, sx, sy);
    ASSERT_TRUE(CLIPPER_WRAPPER::EXECUTE_CLIPPER(c, CLIPPER_WRAPPER::kUnion, count, X, Y));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(X[0], 4.5);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_TRUE(X[i] == 123456 / 100000.0 || X[i] == 3.0) << X[i];
        EXPECT_TRUE(Y[i] == -123456 / 100000.0 || Y[i] == 2.0) << Y[i];
    }
    // A value written back as 7 units / 100000 lies just below 7 units and
    // enters as 6; one of 3 units enters as 3.
    CLIPPER_WRAPPER::CLEAR_CLIPPER(c);
    const std::vector<double> gx{7 / 100000.0, 1, 1, 7 / 100000.0}, gy{3 / 100000.0, 3 / 100000.0, 1, 1};
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(c, CLIPPER_WRAPPER::kSubject, 4, gx, gy);
    ASSERT_TRUE(CLIPPER_WRAPPER::EXECUTE_CLIPPER(c, CLIPPER_WRAPPER::kUnion, count, X, Y));
    EXPECT_EQ(*std::min_element(X.begin() + 1, X.begin() + 5), 6 / 100000.0);
    EXPECT_EQ(*std::min_element(Y.begin() + 1, Y.begin() + 5), 3 / 100000.0);
    // Rings that do not fit whole are left out.
    std::vector<double> small(4, -7);
    ASSERT_TRUE(CLIPPER_WRAPPER::EXECUTE_CLIPPER(c, CLIPPER_WRAPPER::kUnion, count, small, small));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(small[0], -7);

    // A coordinate beyond the library's range keeps its path out and fails
    // the next clip, until the object is cleared.
    const std::vector<double> hx{0, 1e14, 1}, hy{0, 0, 1};
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(c, CLIPPER_WRAPPER::kSubject, 3, hx, hy);
    EXPECT_FALSE(CLIPPER_WRAPPER::EXECUTE_CLIPPER(c, CLIPPER_WRAPPER::kUnion, count, X, Y));
    CLIPPER_WRAPPER::CLEAR_CLIPPER(c);
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(c, CLIPPER_WRAPPER::kSubject, 4, sx, sy);
    EXPECT_TRUE(CLIPPER_WRAPPER::EXECUTE_CLIPPER(c, CLIPPER_WRAPPER::kUnion, count, X, Y));
    const std::vector<double> nx{0, NAN, 1}, ny{0, 0, 1};
    CLIPPER_WRAPPER::ADDPATH_CLIPPER(c, CLIPPER_WRAPPER::kSubject, 3, nx, ny);
    EXPECT_FALSE(CLIPPER_WRAPPER::EXECUTE_CLIPPER(c, CLIPPER_WRAPPER::kUnion, count, X, Y));

    // CLIPF with such coordinates: the empty list, the arrays untouched.
    std::vector<double> fx{-1, 1e14, 5}, fy{-1, 5, 5};
    Area a = clipArea(fx, fy, 20);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(a.X[0], 0.0);
    EXPECT_EQ(fx, (std::vector<double>{-1, 1e14, 5}));
}

namespace {

// Plain even-odd test over a list of rings.
bool evenOdd(double px, double py, const Pieces& rings) {
    bool in = false;
    for (const auto& r : rings) {
        for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
            if ((r[i].y > py) != (r[j].y > py) &&
                px < (r[j].x - r[i].x) * (py - r[i].y) / (r[j].y - r[i].y) + r[i].x)
                in = !in;
        }
    }
    return in;
}

// Distance of the point from the closed ring's edges.
double ringDistance(Point p, const std::vector<Point>& ring) {
    double d = INFINITY;
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        d = std::min(d, segmentDistance(p, ring[j], ring[i]));
    return d;
}

}  // namespace

TEST(ClipArea, AgreesWithABruteForcePointTestOnRandomPolygons) {
    // Random polygons of 3 to 14 vertices around the window (self-crossing
    // ones included, read by the even-odd rule): a point is in the clipped
    // area exactly when it is in the polygon and in the window. Points
    // closer than 1e-3 to an edge or to the window's border are passed over,
    // since the clip rounds to 1e-5.
    std::mt19937 random(135);
    std::uniform_real_distribution<double> coordinate(-4, 14), sample(-1, 11);
    std::uniform_int_distribution<int> size(3, 14);
    const std::vector<Point> window{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    int clipped = 0;
    for (int polygon = 0; polygon < 300; ++polygon) {
        std::vector<Point> ring;
        const int n = size(random);
        for (int i = 0; i < n; ++i) ring.push_back({coordinate(random), coordinate(random)});
        const Area a = clipArea(ring, 2000);
        clipped += a.rings.size() > 0 && a.rings[0] != ring;
        for (int s = 0; s < 200; ++s) {
            const Point p{sample(random), sample(random)};
            if (ringDistance(p, ring) < 1e-3 || ringDistance(p, window) < 1e-3) continue;
            const bool expected = evenOdd(p.x, p.y, {ring}) && p.x > 0 && p.x < 10 && p.y > 0 && p.y < 10;
            ASSERT_EQ(evenOdd(p.x, p.y, a.rings), expected)
                << "polygon " << polygon << " point " << p.x << "," << p.y;
        }
    }
    EXPECT_GT(clipped, 200);
}
