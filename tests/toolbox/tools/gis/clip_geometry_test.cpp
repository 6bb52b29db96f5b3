// The plane geometry of the clipping (segment crossings, the runs of a
// polyline on either side of a polygon, the pieces of a polygon traced
// along both rings, the entry and point tests) and the Sutherland-Hodgman
// module, checked by hand and, for random polygons in convex windows,
// against GEOS.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "toolbox/tools/gis/clipgeom.h"
#include "tests/support/geos_measure.h"
#include "toolbox/tools/gis/sutherlandhodgman.h"

namespace {

namespace fs = std::filesystem;
using Pts = std::vector<double>;

// Touching counts as meeting, at an end point or in a T. Parallel and collinear segments do not
// meet even where they overlap, because they have no single crossing point to report.
TEST(ClipGeometry, SegmentCrossings) {
    struct Case {
        const char* what;
        // Coordinates are grouped by axis, not by point, in the argument order of SCHNITTP. The
        // cross row 0, 2, 0, 2 is the segment (0,0)-(2,2), and 0, 2, 2, 0 is (0,2)-(2,0), so they
        // cross at (1,1).
        double x1, x2, y1, y2, x3, x4, y3, y4;
        bool meet;
        double x, y;
    };
    const Case cases[] = {
        {"a cross", 0, 2, 0, 2, 0, 2, 2, 0, true, 1, 1},
        {"end points meet", 0, 1, 0, 0, 1, 1, 0, 5, true, 1, 0},
        {"a T junction", 0, 4, 0, 0, 2, 2, 0, 3, true, 2, 0},
        {"parallel", 0, 4, 0, 0, 0, 4, 1, 1, false, 0, 0},
        {"collinear and overlapping", 0, 4, 0, 0, 2, 6, 0, 0, false, 0, 0},
        {"length 0", 1, 1, 1, 1, 0, 2, 0, 2, false, 0, 0},
        {"boxes apart", 0, 1, 0, 1, 2, 3, 0, 1, false, 0, 0},
        {"boxes touch at a corner, segments touch", 0, 1, 0, 1, 1, 2, 1, 0, true, 1, 1},
        {"boxes touch at a corner, segments do not", 0, 1, 1, 0, 1, 2, 1, 2, false, 0, 0},
        {"short of the other", 0, 1, 0, 0, 2, 2, -1, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // -99 lies outside the coordinates of every case, so a value written despite a false
        // return would show.
        double x = -99, y = -99;
        EXPECT_EQ(GIS::SCHNITTP(c.x1, c.x2, c.y1, c.y2, c.x3, c.x4, c.y3, c.y4, x, y), c.meet);
        if (c.meet) {
            EXPECT_DOUBLE_EQ(x, c.x);
            EXPECT_DOUBLE_EQ(y, c.y);
        } else {
            EXPECT_EQ(x, -99);  // untouched
        }
    }
}

// The square (0, 0)-(10, 10) as a closed ring.
const Pts kSqX{0, 10, 10, 0, 0}, kSqY{0, 0, 10, 10, 0};

// start is both input and output: a walk begins at vertex number 1, each call moves it on to where
// the search continues, and nq = 0 says that no run is left. Only the first nq entries of qx and
// qy belong to the run.
TEST(ClipGeometry, RunsOfAPolylineOnEitherSide) {
    Pts qx(50), qy(50);
    int32_t nq = 0;
    {
        SCOPED_TRACE("wholly outside");
        const Pts x{20, 30, 40}, y{0, 5, 0};
        int32_t start = 1;
        GIS::LINAUSSN(start, x, y, 3, kSqX, kSqY, 5, qx, qy, nq);
        EXPECT_EQ(nq, 3);
        EXPECT_EQ(qx[2], 40);
        start = 1;
        // With nothing inside, the search still runs to the end of the line and leaves start at 3,
        // the number of the last vertex.
        GIS::LININNEN(start, x, y, 3, kSqX, kSqY, 5, qx, qy, nq);
        EXPECT_EQ(nq, 0);
        EXPECT_EQ(start, 3);
    }
    {
        SCOPED_TRACE("leaves and re-enters twice, crossings as vertices");
        // Starts inside, leaves at (10, 2), comes back at (10, 4), leaves
        // at (10, 6), comes back at (10, 8), ends inside.
        const Pts x{5, 10, 15, 10, 5, 10, 15, 10, 5}, y{2, 2, 3, 4, 5, 6, 7, 8, 8};
        // start is set once and then carried through three calls. The outside runs are (10,2),
        // (15,3), (10,4) and (10,6), (15,7), (10,8); the third call finds none.
        int32_t start = 1;
        GIS::LINAUSSN(start, x, y, 9, kSqX, kSqY, 5, qx, qy, nq);
        ASSERT_EQ(nq, 3);
        EXPECT_EQ(qx[0], 10);
        EXPECT_EQ(qy[0], 2);
        EXPECT_EQ(qy[2], 4);
        GIS::LINAUSSN(start, x, y, 9, kSqX, kSqY, 5, qx, qy, nq);
        ASSERT_EQ(nq, 3);
        EXPECT_EQ(qy[0], 6);  // starts where the line leaves again
        EXPECT_EQ(qy[2], 8);
        GIS::LINAUSSN(start, x, y, 9, kSqX, kSqY, 5, qx, qy, nq);
        EXPECT_EQ(nq, 0);
        // The outside walk has used up the line, so the inside walk needs start back at 1.
        start = 1;
        std::vector<int32_t> counts;
        for (;;) {
            // The loop ends only because each call advances start until no run is found.
            GIS::LININNEN(start, x, y, 9, kSqX, kSqY, 5, qx, qy, nq);
            if (nq == 0) break;
            counts.push_back(nq);
        }
        // The inside runs are (5,2), (10,2), then (10,4), (5,5), (10,6), then (10,8), (5,8). Each
        // crossing vertex belongs to the runs on both sides: 7 inside and 6 outside make the 9
        // vertices plus the 4 crossings counted twice.
        EXPECT_EQ(counts, (std::vector<int32_t>{2, 3, 2}));
    }
}

// first = true begins a new trace, and a further call with the same variable asks for the next
// piece. nq is the vertex count of a closed piece, 0 when none is left and -1 when the trace
// fails.
TEST(ClipGeometry, PiecesOfTwoOverlappingSquares) {
    // Subject (0,0)-(2,2) and clip (1,1)-(3,3) with the crossings (2,1)
    // and (1,2) put into both rings.
    const Pts sx{0, 2, 2, 2, 1, 0, 0}, sy{0, 0, 1, 2, 2, 2, 0};
    const Pts cx{1, 2, 3, 3, 1, 1, 1}, cy{1, 1, 1, 3, 3, 2, 1};
    const Pts ix{2, 1}, iy{1, 2};
    // One flag for each crossing. They are not set again between the traces below, so setting
    // first is enough to start over.
    std::vector<uint8_t> used(2, 1);
    Pts qx(20), qy(20);
    int32_t nq = 0;
    bool first = true;
    GIS::FLAINNEN(first, {sx, sy, 7, cx, cy, 7, ix, iy, 2}, used, qx, qy, nq);
    ASSERT_EQ(nq, 5);
    // The trace starts at crossing (2,1), follows the subject forwards over (2,2) to crossing
    // (1,2), then the clip ring over (1,1) back to its start.
    EXPECT_EQ(Pts(qx.begin(), qx.begin() + 5), (Pts{2, 2, 1, 1, 2}));
    EXPECT_EQ(Pts(qy.begin(), qy.begin() + 5), (Pts{1, 2, 2, 1, 1}));
    GIS::FLAINNEN(first, {sx, sy, 7, cx, cy, 7, ix, iy, 2}, used, qx, qy, nq);
    EXPECT_EQ(nq, 0);
    first = true;
    GIS::FLAAUSSN(first, {sx, sy, 7, cx, cy, 7, ix, iy, 2}, used, qx, qy, nq);
    ASSERT_EQ(nq, 7);
    // The outer piece leaves (2,1) along the subject backwards, over (2,0), (0,0) and (0,2) to
    // (1,2), and closes along the clip ring over (1,1).
    EXPECT_EQ(Pts(qx.begin(), qx.begin() + 7), (Pts{2, 2, 0, 0, 1, 1, 2}));
    EXPECT_EQ(Pts(qy.begin(), qy.begin() + 7), (Pts{1, 0, 0, 2, 2, 1, 1}));
    GIS::FLAAUSSN(first, {sx, sy, 7, cx, cy, 7, ix, iy, 2}, used, qx, qy, nq);
    EXPECT_EQ(nq, 0);
    // The pieces' areas add up to the subject's 4: 1 inside, 3 outside.
    {
        SCOPED_TRACE("no crossings, wholly inside");
        const Pts ax{4, 6, 6, 4, 4}, ay{4, 4, 6, 6, 4};
        first = true;
        // The crossing count 0 decides here, although ix and iy still hold two points. The whole
        // subject ring is then the one inner piece, and the outer trace has nothing to give.
        GIS::FLAINNEN(first, {ax, ay, 5, kSqX, kSqY, 5, ix, iy, 0}, used, qx, qy, nq);
        EXPECT_EQ(nq, 5);
        GIS::FLAINNEN(first, {ax, ay, 5, kSqX, kSqY, 5, ix, iy, 0}, used, qx, qy, nq);
        EXPECT_EQ(nq, 0);
        first = true;
        GIS::FLAAUSSN(first, {ax, ay, 5, kSqX, kSqY, 5, ix, iy, 0}, used, qx, qy, nq);
        EXPECT_EQ(nq, 0);
    }
    {
        SCOPED_TRACE("a crossing that is no vertex");
        // (9,9) is a vertex of neither ring, so there is no place to start tracing. The result -1
        // keeps this apart from 0, the normal end.
        const Pts bx{9}, by{9};
        first = true;
        GIS::FLAINNEN(first, {sx, sy, 7, cx, cy, 7, bx, by, 1}, used, qx, qy, nq);
        EXPECT_EQ(nq, -1);
    }
    {
        SCOPED_TRACE("a piece beyond the room");
        // The room is the size of the output vectors: the outer piece needs 7 entries and finds 3.
        // One vector can serve for both x and y because only the count is checked.
        Pts small(3);
        first = true;
        GIS::FLAAUSSN(first, {sx, sy, 7, cx, cy, 7, ix, iy, 2}, used, small, small, nq);
        EXPECT_EQ(nq, -1);
    }
}

TEST(ClipGeometry, EntryAndPointTests) {
    // Entering the square at its left edge, leaving it, running along.
    EXPECT_TRUE(GIS::INPOLYL(0, 5, 5, 5, kSqX, kSqY, 5));
    // The arguments are x1, x2, y1, y2, so this runs from (0,5) to (-5,5). It starts at the same
    // edge point as the entering segment above; only the direction differs.
    EXPECT_FALSE(GIS::INPOLYL(0, -5, 5, 5, kSqX, kSqY, 5));
    EXPECT_TRUE(GIS::INPOLYL(2, 8, 5, 5, kSqX, kSqY, 5));
    struct Case {
        double x, y;
        bool inside;
    };
    // Edges and corners count as inside. The point (0,5) lies on the side from (0,10) to (0,0),
    // which the open ring of 4 points leaves implied.
    const Case cases[] = {{5, 5, true},  {0, 5, true},  {10, 5, true}, {5, 10, true}, {5, 0, true},
                          {0, 0, true},  {10, 10, true}, {11, 5, false}, {-1, 5, false}, {5, 10.5, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(GIS::INPOLYP(c.x, c.y, kSqX, kSqY, 5), c.inside) << c.x << ", " << c.y;
        // An open ring gives the same.
        EXPECT_EQ(GIS::INPOLYP(c.x, c.y, kSqX, kSqY, 4), c.inside) << c.x << ", " << c.y;
    }
}

using namespace SUTHERLANDHODGMAN_MOD;

POLYGON polygonOf(const Pts& x, const Pts& y) {
    POLYGON p;
    p.n = static_cast<int32_t>(x.size());
    for (size_t k = 0; k < x.size(); ++k) p.vertices.push_back({x[k], y[k]});
    return p;
}

// No closing side is added, so the ring must repeat its first vertex. An empty polygon gives 0,
// and the absolute value makes the direction of the ring irrelevant.
double shoelace(const POLYGON& p) {
    double s = 0;
    for (int32_t k = 0; k + 1 < p.n; ++k) {
        const auto& a = p.vertices[static_cast<size_t>(k)];
        const auto& b = p.vertices[static_cast<size_t>(k + 1)];
        s += a[0] * b[1] - b[0] * a[1];
    }
    return 0.5 * std::fabs(s);
}

TEST(SutherlandHodgman, SquaresByHand) {
    reset();
    const POLYGON window = polygonOf({0, 10, 10, 0, 0}, {0, 0, 10, 10, 0});  // counter-clockwise
    POLYGON out;
    {
        SCOPED_TRACE("a square wholly inside comes back in its first order");
        SUTHERLANDHODGMAN(window, polygonOf({2, 4, 4, 2, 2}, {2, 2, 4, 4, 2}), out);
        ASSERT_EQ(out.n, 5);
        EXPECT_EQ(out.vertices[0], (Point{2, 2}));
        EXPECT_EQ(out.vertices[1], (Point{4, 2}));
        EXPECT_EQ(out.vertices[4], (Point{2, 2}));
    }
    {
        SCOPED_TRACE("a square overlapping by a quarter: the square (5,5)-(10,10)");
        SUTHERLANDHODGMAN(window, polygonOf({5, 15, 15, 5, 5}, {5, 5, 15, 15, 5}), out);
        // At least 5, not exactly 5, allows repeated vertices; the area, the bounds and the closed
        // ring settle the shape instead.
        ASSERT_GE(out.n, 5);
        EXPECT_DOUBLE_EQ(shoelace(out), 25.0);
        for (int32_t k = 0; k < out.n; ++k) {
            const auto& v = out.vertices[static_cast<size_t>(k)];
            EXPECT_TRUE(v[0] >= 5 && v[0] <= 10 && v[1] >= 5 && v[1] <= 10) << v[0] << ", " << v[1];
        }
        EXPECT_EQ(out.vertices[0], out.vertices[static_cast<size_t>(out.n - 1)]);
    }
    {
        SCOPED_TRACE("wholly outside");
        SUTHERLANDHODGMAN(window, polygonOf({20, 30, 30, 20}, {0, 0, 5, 0}), out);
        EXPECT_EQ(out.n, 0);
    }
    {
        SCOPED_TRACE("a vertex on a reference edge stays");
        SUTHERLANDHODGMAN(window, polygonOf({0, 5, 5, 0}, {5, 2, 8, 5}), out);
        ASSERT_EQ(out.n, 4);
        bool found = false;
        for (int32_t k = 0; k < out.n; ++k) found = found || out.vertices[static_cast<size_t>(k)] == Point{0, 5};
        EXPECT_TRUE(found);
    }
    {
        SCOPED_TRACE("a clockwise reference leaves nothing");
        // The inner side of a reference edge is its left. Going clockwise round the square, no
        // point lies left of all four edges.
        const POLYGON clockwise = polygonOf({0, 0, 10, 10, 0}, {0, 10, 10, 0, 0});
        SUTHERLANDHODGMAN(clockwise, polygonOf({2, 4, 4, 2, 2}, {2, 2, 4, 4, 2}), out);
        EXPECT_EQ(out.n, 0);
    }
    {
        SCOPED_TRACE("a reference of one vertex leaves the output untouched");
        // A single vertex forms no edge, and the call returns without setting n, so a reused
        // output keeps its former count.
        out.n = 77;
        SUTHERLANDHODGMAN(polygonOf({0}, {0}), polygonOf({2, 4, 4, 2, 2}, {2, 2, 4, 4, 2}), out);
        EXPECT_EQ(out.n, 77);
    }
    {
        SCOPED_TRACE("a non-convex reference does not write past the room");
        // The bar from y = 5 to 6 crosses all three teeth of the comb. The method needs a convex
        // reference, so only the bound on the count is checked, not the shape.
        const POLYGON comb = polygonOf({0, 10, 10, 8, 8, 6, 6, 4, 4, 2, 2, 0, 0}, {0, 0, 10, 10, 2, 2, 10, 10, 2, 2, 10, 10, 0});
        POLYGON small;
        SUTHERLANDHODGMAN(comb, polygonOf({-1, 11, 11, -1, -1}, {5, 5, 6, 6, 5}), small);
        EXPECT_LE(static_cast<size_t>(small.n), small.vertices.size());
    }
}

TEST(SutherlandHodgman, EqualsGeosInConvexWindows) {
    const fs::path scratch = fs::temp_directory_path() / ("sh_geos_" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    if (!GeosMeasure::available(scratch)) GTEST_SKIP() << "python3-shapely is needed";
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    GeosMeasure geos;
    std::vector<double> ours;
    constexpr int kCases = 60;
    for (int c = 0; c < kCases; ++c) {
        // A convex counter-clockwise window: points on an ellipse at sorted
        // angles; a star-shaped (often concave) polygon about a random centre.
        std::vector<double> angles;
        // The window has 3 to 11 corners and the polygon below 3 to 15. As 9 and 13 share no
        // factor, no pair of counts repeats within the 60 cases.
        const int corners = 3 + c % 9;
        for (int k = 0; k < corners; ++k) angles.push_back(6.283185307179586 * unit(random));
        // Without the sorting the window's outline could cross itself and would not be convex.
        std::sort(angles.begin(), angles.end());
        Pts wx, wy, px, py;
        for (double a : angles) {
            wx.push_back(50 + 40 * std::cos(a));
            wy.push_back(50 + 25 * std::sin(a));
        }
        wx.push_back(wx.front());
        wy.push_back(wy.front());
        const double cx = 100 * unit(random), cy = 100 * unit(random);
        const int points = 3 + c % 13;
        for (int k = 0; k < points; ++k) {
            // Evenly rising angles keep the outline from crossing itself, while the radius,
            // between 5 and 50, makes the dents.
            const double a = 6.283185307179586 * k / points, r = 5 + 45 * unit(random);
            px.push_back(cx + r * std::cos(a));
            py.push_back(cy + r * std::sin(a));
        }
        px.push_back(px.front());
        py.push_back(py.front());
        POLYGON out;
        SUTHERLANDHODGMAN(polygonOf(wx, wy), polygonOf(px, py), out);
        // Areas are compared, not vertices: a concave polygon cut into several parts comes back as
        // one ring whose parts are joined along the window's edge, and those joining sides cancel
        // in the sum.
        ours.push_back(shoelace(out));
        geos.add("c" + std::to_string(c), "and_area", GeosMeasure::polygon(px, py), GeosMeasure::polygon(wx, wy));
    }
    std::string error;
    ASSERT_TRUE(geos.run(scratch, error)) << error;
    // The case number links our area to the GEOS result of the same name. The tolerance is 5e-6
    // absolute, for windows no larger than the ellipse's area of about 3142.
    for (int c = 0; c < kCases; ++c)
        EXPECT_NEAR(ours[static_cast<size_t>(c)], geos["c" + std::to_string(c)], 1e-9 * 5000) << "case " << c;
    fs::remove_all(scratch);
}

}  // namespace
