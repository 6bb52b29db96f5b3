// Clipping in the tool box: polylines and segments (the engine's clippers,
// which both programs share) on the hand-made cases that matter, areas
// through the polygon clipping library on hand-made cases, and both
// clippers against brute-force point tests on random lines and polygons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "caterror.h"
#include "clipper_wrapper.h"
#include "geoutil.h"
#include "liangbarsky_mod.h"
#include "tlv_geometry.h"
#include "traceback_names.h"

namespace {

struct Point {
    double x, y;
    bool operator==(const Point&) const = default;
};
using Pieces = std::vector<std::vector<Point>>;

// The pieces of a piece list; checks the headers and the closing 0.
Pieces pieces(const std::vector<double>& X, const std::vector<double>& Y) {
    Pieces out;
    size_t h = 0;
    while (h < X.size() && X[h] != 0) {
        EXPECT_EQ(X[h], Y[h]);
        const int k = static_cast<int>(X[h]);
        EXPECT_EQ(X[h] - k, 0.5);
        std::vector<Point> piece;
        for (int i = 1; i <= k; ++i) piece.push_back({X[h + i], Y[h + i]});
        out.push_back(piece);
        h += k + 1;
    }
    EXPECT_LT(h, X.size()) << "the list ends with its 0";
    return out;
}

void split(const std::vector<Point>& points, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    for (const Point& p : points) {
        x.push_back(p.x);
        y.push_back(p.y);
    }
}

Pieces clipLine(const std::vector<Point>& line, int32_t nmax, double xmin = 0, double xmax = 10,
                double ymin = 0, double ymax = 10) {
    std::vector<double> x, y;
    split(line, x, y);
    std::vector<double> X(nmax, -7), Y(nmax, -7);
    CLIPL(xmin, xmax, ymin, ymax, x, y, static_cast<int32_t>(x.size()), X, Y, nmax);
    return pieces(X, Y);
}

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
    split(polygon, x, y);
    return clipArea(x, y, nmax);
}

}  // namespace

TEST(ClipSegment, CodesAtCornersAndBorders) {
    struct Case {
        const char* what;
        double x1, y1, x2, y2;
        int32_t code;
        double o[4];
    };
    const Case cases[] = {
        {"inside", 1, 1, 4, 3, 1, {1, 1, 4, 3}},
        {"along the bottom border", 2, 0, 8, 0, 1, {2, 0, 8, 0}},
        {"on the left border, through both corners", 0, -5, 0, 15, 2, {0, 0, 0, 10}},
        {"through two opposite corners", -1, -1, 11, 11, 2, {0, 0, 10, 10}},
        {"touches a corner only", -1, 1, 1, -1, 3, {}},
        {"touches the top border in one point", 4, 12, 5, 10, 3, {}},
        {"parallel above", -5, 11, 15, 11, 3, {}},
        {"zero length inside", 3, 3, 3, 3, 1, {3, 3, 3, 3}},
        {"zero length on the border", 10, 4, 10, 4, 1, {10, 4, 10, 4}},
        {"zero length outside", 12, 4, 12, 4, 3, {}},
    };
    for (const Case& c : cases) {
        double o[4] = {-7, -7, -7, -7};
        int32_t code = 0;
        CLIPG(10, 10, c.x1, c.y1, c.x2, c.y2, o[0], o[1], o[2], o[3], code);
        EXPECT_EQ(code, c.code) << c.what;
        if (code != 3) {
            for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(o[i], c.o[i]) << c.what << " " << i;
        }
        // The segment clipper itself leaves an invisible segment as it was.
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        LIANGBARSKY_MOD::LIANGBARSKYCLIPPER(0, 0, 10, 10, x1, y1, x2, y2, code);
        EXPECT_EQ(code, c.code) << c.what;
        if (code == 3) {
            EXPECT_TRUE(x1 == c.x1 && y1 == c.y1 && x2 == c.x2 && y2 == c.y2) << c.what;
        }
    }
}

TEST(ClipPolyline, PiecesOfHandMadeLines) {
    struct Case {
        const char* what;
        std::vector<Point> line;
        Pieces expected;
    };
    const Case cases[] = {
        // The entering segment is cut, so it is a piece of its own; the line
        // goes on in a new piece from its end point.
        {"enters and stays", {{-5, 5}, {5, 5}, {5, 8}, {2, 8}}, {{{0, 5}, {5, 5}}, {{5, 5}, {5, 8}, {2, 8}}}},
        {"one segment across", {{-5, 5}, {15, 5}}, {{{0, 5}, {10, 5}}}},
        {"in and out three times",
         {{-2, 1}, {12, 1}, {12, 3}, {-2, 3}, {-2, 5}, {5, 5}, {5, 12}},
         {{{0, 1}, {10, 1}}, {{10, 3}, {0, 3}}, {{0, 5}, {5, 5}}, {{5, 5}, {5, 10}}}},
        {"leaves and comes back inside", {{2, 2}, {8, 2}, {14, 2}, {14, 6}, {8, 6}, {2, 6}},
         {{{2, 2}, {8, 2}, {10, 2}}, {{10, 6}, {8, 6}}, {{8, 6}, {2, 6}}}},
        {"runs along the border", {{-2, 0}, {4, 0}, {10, 0}, {10, 10}, {12, 12}},
         {{{0, 0}, {4, 0}}, {{4, 0}, {10, 0}, {10, 10}}}},
        {"through a corner", {{-1, 11}, {1, 9}, {3, 7}}, {{{0, 10}, {1, 9}}, {{1, 9}, {3, 7}}}},
        {"touches corners only", {{-1, 1}, {1, -1}, {12, -1}, {12, 8}, {9, 11}}, {}},
        {"repeated points inside do not split", {{1, 1}, {1, 1}, {2, 2}, {2, 2}, {3, 2}}, {{{1, 1}, {2, 2}, {3, 2}}}},
        {"wholly outside", {{-1, -1}, {-3, 20}, {20, 30}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(clipLine(c.line, 60), c.expected) << c.what;
    EXPECT_EQ(clipLine({}, 10), Pieces{});
    EXPECT_EQ(clipLine({{1, 1}}, 10), Pieces{});
}

TEST(ClipPolyline, CapacityEndsTheList) {
    // Five points inside: nmax >= n + 2 holds them all with the closing 0
    // in slot n + 2; nmax = n + 1 drops the last point; nmax <= 3 has no
    // room for a piece.
    const std::vector<Point> line{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}};
    std::vector<double> x, y;
    split(line, x, y);
    std::vector<double> X(7, -7), Y(7, -7);
    CLIPL(0, 10, 0, 10, x, y, 5, X, Y, 7);
    EXPECT_EQ(X[0], 5.5);
    EXPECT_EQ(X[6], 0.0);
    EXPECT_EQ(clipLine(line, 6), (Pieces{{{1, 1}, {2, 1}, {3, 1}, {4, 1}}}));
    EXPECT_EQ(clipLine(line, 3), Pieces{});
    // A second piece that does not fit ends the list after the first.
    EXPECT_EQ(clipLine({{1, 1}, {2, 1}, {15, 1}, {15, 3}, {2, 3}}, 6), (Pieces{{{1, 1}, {2, 1}, {10, 1}}}));
}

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
    const std::vector<Point> keyhole{{-2, -2}, {12, -2}, {12, 12}, {5, 12}, {5, 7}, {7, 7},
                                     {7, 3}, {3, 3},     {3, 7},   {5, 7},  {5, 12}, {-2, 12}};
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

double segmentDistance(Point p, Point a, Point b) {
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / len2, 0.0, 1.0) : 0;
    return std::hypot(p.x - (a.x + t * ex), p.y - (a.y + t * ey));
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
    int clipped = 0, compared = 0;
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
            ASSERT_EQ(evenOdd(p.x, p.y, a.rings), expected) << "polygon " << polygon << " point " << p.x << ","
                                                            << p.y;
            ++compared;
        }
    }
    EXPECT_GT(clipped, 200);
}

TEST(ClipPolyline, AgreesWithABruteForceTestOnRandomLines) {
    // Random polylines around the window: every piece point lies in the
    // window, every piece segment on the line, and every point of the line
    // well inside the window on a piece.
    std::mt19937 random(134);
    std::uniform_real_distribution<double> coordinate(-5, 15), unit(0, 1);
    std::uniform_int_distribution<int> size(2, 20);
    for (int line = 0; line < 300; ++line) {
        std::vector<Point> points;
        const int n = size(random);
        for (int i = 0; i < n; ++i) points.push_back({coordinate(random), coordinate(random)});
        const Pieces got = clipLine(points, 1000);
        auto onLine = [&](Point p) {
            double d = INFINITY;
            for (int i = 0; i + 1 < n; ++i) d = std::min(d, segmentDistance(p, points[i], points[i + 1]));
            return d < 1e-9;
        };
        for (const auto& piece : got) {
            ASSERT_GE(piece.size(), 2u);
            for (size_t k = 0; k < piece.size(); ++k) {
                const Point p = piece[k];
                ASSERT_TRUE(p.x >= -1e-12 && p.x <= 10 + 1e-12 && p.y >= -1e-12 && p.y <= 10 + 1e-12);
                if (k > 0) {
                    ASSERT_TRUE(onLine({(p.x + piece[k - 1].x) / 2, (p.y + piece[k - 1].y) / 2}));
                }
            }
        }
        for (int i = 0; i + 1 < n; ++i) {
            for (int s = 0; s < 20; ++s) {
                const double t = unit(random);
                const Point p{points[i].x + t * (points[i + 1].x - points[i].x),
                              points[i].y + t * (points[i + 1].y - points[i].y)};
                if (p.x < 1e-6 || p.x > 10 - 1e-6 || p.y < 1e-6 || p.y > 10 - 1e-6) continue;
                double d = INFINITY;
                for (const auto& piece : got) {
                    for (size_t k = 1; k < piece.size(); ++k)
                        d = std::min(d, segmentDistance(p, piece[k - 1], piece[k]));
                }
                ASSERT_LT(d, 1e-9) << "line " << line << " segment " << i;
            }
        }
    }
}
