// The constrained triangulation against closed forms: the square of four
// points worked by hand, the empty-circle property and Euler's relation on
// random clouds, constraint segments that no triangle edge crosses, the
// triangles tiling the hull (areas summed), the segment tests, and the
// outer contour cut from a cloud with a notch (its file read back by an
// independent reader), and the triangles of random clouds against those of
// an independent Delaunay triangulation (scipy's, through Debian's Python).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>

#include "tests/support/line_file_reader.h"
#include "tests/support/plot_readers.h"
#include "tests/support/tool_project_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/tools/measured/triang.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

struct Cloud {
    std::vector<int32_t> number;
    std::vector<double> x, y;
    void add(double px, double py) {
        number.push_back(static_cast<int32_t>(x.size()) + 1);
        x.push_back(px);
        y.push_back(py);
    }
    int32_t n() const { return static_cast<int32_t>(x.size()); }
};

// The square (0,0), (10,0), (10,10), (0,10), its fourth corner raised by
// lift.
Cloud square(double lift = 0.0) {
    Cloud c;
    c.add(0, 0);
    c.add(10, 0);
    c.add(10, 10);
    c.add(0, 10 + lift);
    return c;
}

struct Result {
    int32_t status = -1, count = 0, rejected = 0;
    bool newOuter = false;
    std::vector<int32_t> tri, nb;
    std::array<int32_t, 3> corners(int32_t t) const {
        return {tri[static_cast<size_t>(3 * t)], tri[static_cast<size_t>(3 * t + 1)],
                tri[static_cast<size_t>(3 * t + 2)]};
    }
};

// Twice the signed area (positive counter-clockwise).
double area2(const Cloud& c, int32_t a, int32_t b, int32_t d) {
    const size_t i = static_cast<size_t>(a - 1), j = static_cast<size_t>(b - 1), k = static_cast<size_t>(d - 1);
    return (c.x[j] - c.x[i]) * (c.y[k] - c.y[i]) - (c.y[j] - c.y[i]) * (c.x[k] - c.x[i]);
}

// Convex hull points (collinear boundary points included), by Andrew's
// monotone chain.
int32_t hullPoints(const Cloud& c, double& area) {
    std::vector<int32_t> p(static_cast<size_t>(c.n()));
    for (int32_t k = 0; k < c.n(); ++k) p[static_cast<size_t>(k)] = k + 1;
    std::sort(p.begin(), p.end(), [&](int32_t a, int32_t b) {
        return std::pair(c.x[static_cast<size_t>(a - 1)], c.y[static_cast<size_t>(a - 1)]) <
               std::pair(c.x[static_cast<size_t>(b - 1)], c.y[static_cast<size_t>(b - 1)]);
    });
    std::vector<int32_t> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && area2(c, h[k - 2], h[k - 1], p[i]) < 0) --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && area2(c, h[k - 2], h[k - 1], p[i - 1]) < 0) --k;
        h[k++] = p[i - 1];
    }
    h.resize(k - 1);
    area = 0.0;
    for (size_t i = 0; i < h.size(); ++i) area += area2(c, h[0], h[i], h[(i + 1) % h.size()]) / 2.0;
    return static_cast<int32_t>(h.size());
}

class Triangulation : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        isoline_ = projectFolder("geoout") / "isoline";
        // An outer contour file exists: the outer contour step asks nothing.
        fs::create_directories(isoline());
        std::ofstream(isoline() / "cloud.con") << "";
    }
    fs::path isoline() const { return isoline_; }
    fs::path isoline_;
    Result run(const Cloud& c, const std::vector<int32_t>& segments = {}, int32_t rejectCapacity = 100,
               const std::string& name = "cloud") {
        Result r;
        r.tri.assign(static_cast<size_t>(9 * c.n() + 3), 0);
        r.nb.assign(r.tri.size(), 0);
        std::vector<int32_t> rejected(static_cast<size_t>(rejectCapacity));
        TriangArguments a{.name = name,
                          .pointNumbers = c.number,
                          .x = c.x,
                          .y = c.y,
                          .n = c.n(),
                          .segments = segments,
                          .nseg = static_cast<int32_t>(segments.size() / 2),
                          .rejected = rejected,
                          .rejectedCapacity = rejectCapacity,
                          .triangles = r.tri,
                          .neighbours = r.nb,
                          .triangleCapacity = 3 * c.n() + 1};
        TRIANG(a, r.status);
        r.newOuter = a.newOuterContour;
        r.count = a.triangleCount;
        r.rejected = a.rejectedCount;
        return r;
    }
    // Every triangle clockwise, every neighbour entry mutual and across the
    // edge it names, the areas summing to the hull's.
    void checkMesh(const Cloud& c, const Result& r, double expectedArea) {
        double sum = 0.0;
        for (int32_t t = 0; t < r.count; ++t) {
            const auto k = r.corners(t);
            const double a = area2(c, k[0], k[1], k[2]);
            EXPECT_LT(a, 0.0) << "triangle " << t + 1 << " is not clockwise";
            sum -= a / 2.0;
            for (int32_t e = 0; e < 3; ++e) {
                const int32_t s = r.nb[static_cast<size_t>(3 * t + e)];
                ASSERT_GE(s, 0);
                if (s == 0) continue;
                const int32_t p = k[static_cast<size_t>(e)], q = k[static_cast<size_t>((e + 1) % 3)];
                const auto o = r.corners(s - 1);
                bool back = false;
                for (int32_t f = 0; f < 3; ++f)
                    if (o[static_cast<size_t>(f)] == q && o[static_cast<size_t>((f + 1) % 3)] == p)
                        back = r.nb[static_cast<size_t>(3 * (s - 1) + f)] == t + 1;
                EXPECT_TRUE(back) << "neighbour " << s << " of triangle " << t + 1 << " edge " << e + 1;
            }
        }
        EXPECT_NEAR(sum, expectedArea, 1e-9 * std::max(1.0, expectedArea));
    }
};

TEST_F(Triangulation, TheSquareGivesTwoClockwiseTrianglesWorkedByHand) {
    // Four points on one circle. The first start (point 1 and its nearest
    // neighbour 2) sees nothing right of its edge; the second starts at
    // point 2 (nearest the lower right corner) with point 1. Of 3 and 4 the
    // sheared cosines are 0.70810 and 0.70612: point 4 sees the edge under
    // the larger angle. Triangle 2 grows across edge 3 (4 -> 2).
    const Cloud c = square();
    const Result r = run(c);
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.count, 2);
    EXPECT_EQ(r.corners(0), (std::array<int32_t, 3>{2, 1, 4}));
    EXPECT_EQ(r.corners(1), (std::array<int32_t, 3>{2, 4, 3}));
    EXPECT_EQ(std::vector<int32_t>(r.nb.begin(), r.nb.begin() + 6), (std::vector<int32_t>{0, 0, 2, 1, 0, 0}));
    EXPECT_EQ(r.rejected, 0);
    checkMesh(c, r, 100.0);
}

TEST_F(Triangulation, RandomCloudsAreDelaunayAndObeyEuler) {
    for (const int32_t n : {5, 37, 300, 2000}) {
        SCOPED_TRACE(n);
        std::mt19937 gen(static_cast<uint32_t>(n));
        std::uniform_real_distribution<double> u(0.0, 1000.0);
        Cloud c;
        for (int32_t k = 0; k < n; ++k) c.add(5000.0 + u(gen), 2000.0 + 0.5 * u(gen));
        const Result r = run(c);
        ASSERT_EQ(r.status, 0);
        double hullArea = 0.0;
        const int32_t h = hullPoints(c, hullArea);
        EXPECT_EQ(r.count, 2 * n - 2 - h);
        checkMesh(c, r, hullArea);
        // No point strictly inside a triangle's circumcircle, in the frame
        // of the shear that breaks the ties (x + 0.0011 y, then y + 0.0017
        // times the new x; a linear map of determinant 1, applied to every
        // difference vector, so the search is the Delaunay rule there).
        std::vector<double> sx(static_cast<size_t>(n)), sy(static_cast<size_t>(n));
        for (size_t p = 0; p < sx.size(); ++p) {
            sx[p] = (c.x[p] - 5000.0) + 0.0011 * (c.y[p] - 2000.0);
            sy[p] = (c.y[p] - 2000.0) + 0.0017 * sx[p];
        }
        for (int32_t t = 0; t < r.count; ++t) {
            const auto k = r.corners(t);
            const double ax = sx[static_cast<size_t>(k[0] - 1)], ay = sy[static_cast<size_t>(k[0] - 1)];
            const double bx = sx[static_cast<size_t>(k[1] - 1)], by = sy[static_cast<size_t>(k[1] - 1)];
            const double cx = sx[static_cast<size_t>(k[2] - 1)], cy = sy[static_cast<size_t>(k[2] - 1)];
            const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
            const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
            const double ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
            const double oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
            const double r2 = (ax - ox) * (ax - ox) + (ay - oy) * (ay - oy);
            for (int32_t p = 0; p < n; ++p) {
                if (p + 1 == k[0] || p + 1 == k[1] || p + 1 == k[2]) continue;
                const double e2 = (sx[static_cast<size_t>(p)] - ox) * (sx[static_cast<size_t>(p)] - ox) +
                                  (sy[static_cast<size_t>(p)] - oy) * (sy[static_cast<size_t>(p)] - oy);
                EXPECT_GE(e2, r2 * (1.0 - 1e-9)) << "point " << p + 1 << " inside the circle of triangle " << t + 1;
            }
        }
    }
}

TEST_F(Triangulation, ConstraintSegmentsAreEdgesThatNoTriangleCrosses) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    Cloud c;
    for (int32_t k = 0; k < 400; ++k) c.add(u(gen), u(gen));
    // A zigzag fault line and a closed quadrilateral, on points of their
    // own that the random cloud does not meet.
    std::vector<int32_t> seg;
    const std::vector<std::pair<double, double>> fault = {{5.3, 50.1}, {30.7, 61.9}, {55.1, 38.3}, {95.9, 52.3}};
    const int32_t f0 = c.n() + 1;
    for (const auto& [px, py] : fault) c.add(px, py);
    for (int32_t k = 0; k + 1 < 4; ++k) seg.insert(seg.end(), {f0 + k, f0 + k + 1});
    const int32_t q0 = c.n() + 1;
    for (const auto& [px, py] : std::vector<std::pair<double, double>>{{20.1, 10.2}, {40.3, 12.7}, {38.9, 30.1}, {18.7, 27.3}})
        c.add(px, py);
    for (int32_t k = 0; k < 4; ++k) seg.insert(seg.end(), {q0 + k, q0 + (k + 1) % 4});
    const Result r = run(c, seg, 100000);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.rejected, 0);
    double hullArea = 0.0;
    const int32_t h = hullPoints(c, hullArea);
    EXPECT_EQ(r.count, 2 * c.n() - 2 - h);
    checkMesh(c, r, hullArea);
    std::set<std::pair<int32_t, int32_t>> edges;
    for (int32_t t = 0; t < r.count; ++t) {
        const auto k = r.corners(t);
        for (int32_t e = 0; e < 3; ++e) {
            const int32_t p = k[static_cast<size_t>(e)], q = k[static_cast<size_t>((e + 1) % 3)];
            edges.insert({std::min(p, q), std::max(p, q)});
            for (size_t s = 0; s < seg.size(); s += 2) {
                const int32_t a = seg[s], b = seg[s + 1];
                if (a == p || a == q || b == p || b == q) continue;
                const Segment edge{c.x[static_cast<size_t>(p - 1)], c.y[static_cast<size_t>(p - 1)],
                                   c.x[static_cast<size_t>(q - 1)], c.y[static_cast<size_t>(q - 1)]};
                const Segment con{c.x[static_cast<size_t>(a - 1)], c.y[static_cast<size_t>(a - 1)],
                                  c.x[static_cast<size_t>(b - 1)], c.y[static_cast<size_t>(b - 1)]};
                EXPECT_FALSE(SP_S_S(edge, con)) << "edge " << p << "-" << q << " crosses " << a << "-" << b;
            }
        }
    }
    for (size_t s = 0; s < seg.size(); s += 2)
        EXPECT_TRUE(edges.count({std::min(seg[s], seg[s + 1]), std::max(seg[s], seg[s + 1])}))
            << "constraint " << seg[s] << "-" << seg[s + 1] << " is no triangle edge";
}

TEST_F(Triangulation, RefusedPointsAndFailures) {
    // A segment 1-2 separates point 3 from the edge 4-5 below it: the
    // triangle 4-5-3 is never built.
    {
        Cloud c;
        c.add(0, 10);
        c.add(20, 10);
        c.add(10, 20);
        c.add(5, 0);
        c.add(15, 0);
        const Result r = run(c, {1, 2});
        ASSERT_EQ(r.status, 0);
        for (int32_t t = 0; t < r.count; ++t) {
            auto k = r.corners(t);
            std::sort(k.begin(), k.end());
            EXPECT_NE(k, (std::array<int32_t, 3>{3, 4, 5}));
        }
    }
    // Points on one line, a single point, two points at one place.
    struct Case {
        std::vector<std::pair<double, double>> points;
        std::string message;
    };
    for (const Case& k : std::vector<Case>{{{{0, 5}, {1, 5}, {2, 5}}, "impossible to build triangles"},
                                           {{{1, 1}}, "impossible to build triangles"},
                                           {{{0, 0}, {10, 0}, {5, 5}, {5.001, 5.001}, {0, 10}}, "same coordinates"}}) {
        Cloud c;
        for (const auto& [px, py] : k.points) c.add(px, py);
        const Result r = run(c);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(boxShown(k.message)) << k.message;
    }
    // Lists too small for the triangles: message 10, nothing written beyond.
    {
        Cloud c;
        c.add(0, 0);
        c.add(10, 0);
        c.add(10, 10);
        c.add(0, 10);
        c.add(5, 4);
        std::vector<int32_t> tri(3 * 3 + 3, -7), nb(tri.size(), -7), rejected(10);
        int32_t status = 0;
        TriangArguments a{.name = "cloud",
                          .pointNumbers = c.number,
                          .x = c.x,
                          .y = c.y,
                          .n = c.n(),
                          .segments = {},
                          .nseg = 0,
                          .rejected = rejected,
                          .rejectedCapacity = 10,
                          .triangles = std::span(tri).first(9),
                          .neighbours = std::span(nb).first(9),
                          .triangleCapacity = 3};
        TRIANG(a, status);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(a.triangleCount, 3);
        EXPECT_EQ(tri[9], -7);
        EXPECT_EQ(nb[9], -7);
        EXPECT_TRUE(boxShown("Insufficient memory"));
    }
}

TEST(SegmentTests, CrossingAndPointOnSegment) {
    struct Case {
        Segment a, b;
        bool cross;
    };
    for (const Case& k : std::vector<Case>{{{0, 0, 10, 10}, {0, 10, 10, 0}, true},
                                           {{0, 0, 10, 0}, {5, 0, 5, 5}, false},     // touching
                                           {{0, 0, 10, 0}, {5, -1, 5, 1}, true},
                                           {{0, 0, 10, 0}, {2, 0, 12, 0}, false},    // collinear
                                           {{0, 0, 10, 0}, {11, -1, 11, 1}, false},  // beyond the end
                                           {{0, 0, 1e6, 1}, {0, 1e-6, 1e6, 1 - 1e-6}, false}})
        EXPECT_EQ(SP_S_S(k.a, k.b), k.cross) << k.a[0] << "," << k.a[1] << " " << k.b[0] << "," << k.b[1];
    EXPECT_TRUE(SCHNITTPKT(0, 0, 10, 0, 5, 0.05));
    EXPECT_FALSE(SCHNITTPKT(0, 0, 10, 0, 5, 0.2));
    EXPECT_FALSE(SCHNITTPKT(0, 0, 10, 0, 11, 0));
    EXPECT_TRUE(SCHNITTPKT(0, 0, 10, 10, 5, 5));
    EXPECT_FALSE(SCHNITTPKT(0, 0, 10, 10, 5, 5.1));
    EXPECT_TRUE(SCHNITTPKT(3, 0, 3, 10, 3.05, 10));
}

TEST_F(Triangulation, TheEdgeTablesGiveWhatTheScanGives) {
    // The same triangles, in the same order, with the same neighbours as
    // the scan of the whole triangle list, with and without constraints,
    // on clouds with many points on one circle (a grid) and random ones.
    for (const int32_t n : {9, 60, 225}) {
        for (const bool grid : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (grid ? " grid" : " random"));
            std::mt19937 gen(static_cast<uint32_t>(n));
            std::uniform_real_distribution<double> u(0.0, 100.0);
            Cloud c;
            const int32_t side = static_cast<int32_t>(std::sqrt(n));
            for (int32_t k = 0; k < n; ++k)
                grid ? c.add(10.0 * (k % side), 10.0 * (k / side)) : c.add(u(gen), u(gen));
            const std::vector<int32_t> seg{1, n, 2, n / 2};
            for (const auto& s : {std::vector<int32_t>{}, seg}) {
                TRIANGULATION.scan = true;
                const Result scanned = run(c, s, 100000);
                TRIANGULATION.scan = false;
                const Result tabled = run(c, s, 100000);
                ASSERT_EQ(scanned.status, 0);
                ASSERT_EQ(tabled.status, 0);
                EXPECT_EQ(scanned.count, tabled.count);
                EXPECT_EQ(scanned.tri, tabled.tri);
                EXPECT_EQ(scanned.nb, tabled.nb);
            }
        }
    }
}

TEST_F(Triangulation, TheBucketGridDoesNotChangeTheTriangles) {
    // 1,500 points with a fault: grids of 3, 6 and 12 cells on a side
    // (12 without a limit) give the same triangles.
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(0.0, 300.0);
    Cloud c;
    for (int32_t k = 0; k < 1500; ++k) c.add(u(gen), u(gen));
    const std::vector<int32_t> seg{1, 2, 2, 3, 3, 4};
    std::vector<Result> results;
    for (const int32_t cells : {3, 6, 0}) {
        TRIANGULATION.cellLimit = cells;
        results.push_back(run(c, seg, c.n()));
        ASSERT_EQ(results.back().status, 0);
    }
    for (size_t k = 1; k < results.size(); ++k) {
        EXPECT_EQ(results[k].count, results[0].count);
        EXPECT_EQ(results[k].tri, results[0].tri);
        EXPECT_EQ(results[k].nb, results[0].nb);
    }
}

// The Delaunay triangles of the points (x y per line in pointsFile) by
// scipy.spatial.Delaunay (Qhull), as sorted corner triples 1..n; empty when
// the reader could not run (its output in the failure message).
std::set<std::array<int32_t, 3>> independentDelaunay(const fs::path& pointsFile, std::string& failure) {
    static const char* const kScript = R"(import sys
import numpy as np
from scipy.spatial import Delaunay
p = np.loadtxt(sys.argv[1], ndmin=2)
with open(sys.argv[2], "w") as out:
    for t in Delaunay(p).simplices.tolist():
        out.write(" ".join(str(i + 1) for i in sorted(t)) + "\n")
)";
    const fs::path triangles = fs::path(pointsFile).replace_extension(".del");
    const fs::path log = fs::path(pointsFile).replace_extension(".log");
    std::set<std::array<int32_t, 3>> result;
    // Debian's interpreter, which the python3-scipy package serves.
    if (runCaptured({"/usr/bin/python3", "-c", kScript, pointsFile.string(), triangles.string()}, log.string()) != 0) {
        failure = readText(log.string());
        return result;
    }
    std::ifstream in(triangles);
    std::array<int32_t, 3> t{};
    while (in >> t[0] >> t[1] >> t[2]) result.insert(t);
    return result;
}

// The coordinates in which the triangulation's choice is the empty-circle
// rule: the tie-breaking shear (x + 0.0011 y, then y + 0.0017 times the
// new x), a linear map that does not keep circles.
Cloud sheared(const Cloud& c) {
    Cloud s;
    for (int32_t p = 0; p < c.n(); ++p) {
        const double x = c.x[static_cast<size_t>(p)] + 0.0011 * c.y[static_cast<size_t>(p)];
        s.add(x, c.y[static_cast<size_t>(p)] + 0.0017 * x);
    }
    return s;
}

std::set<std::array<int32_t, 3>> triangleSet(const Result& r) {
    std::set<std::array<int32_t, 3>> set;
    for (int32_t t = 0; t < r.count; ++t) {
        auto k = r.corners(t);
        std::sort(k.begin(), k.end());
        set.insert(k);
    }
    return set;
}

class IndependentDelaunay : public Triangulation {
  protected:
    std::set<std::array<int32_t, 3>> reference(const Cloud& c, const std::string& name) {
        const fs::path file = folder_ / "delaunay" / (name + ".xy");
        fs::create_directories(file.parent_path());
        {
            std::ofstream out(file);
            out.precision(17);
            for (int32_t p = 0; p < c.n(); ++p) out << c.x[static_cast<size_t>(p)] << ' ' << c.y[static_cast<size_t>(p)] << '\n';
        }
        std::string failure;
        auto set = independentDelaunay(file, failure);
        EXPECT_FALSE(set.empty()) << "scipy's Delaunay did not run: " << failure;
        return set;
    }
};

TEST_F(IndependentDelaunay, RandomCloudsGiveTheSameTriangleSets) {
    // Clouds in general position (random doubles: no four points on one
    // circle, no three on one line): uniform in a square, stretched 1:20,
    // and in clusters of normally spread points far from the origin.
    struct Case {
        std::string name;
        int32_t n;
        std::function<std::pair<double, double>(std::mt19937&)> draw;
    };
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> g(0.0, 1.0);
    const std::vector<Case> cases{
        {"uniform", 50, [&](std::mt19937& r) { return std::pair(1000.0 * u(r), 1000.0 * u(r)); }},
        {"uniform", 3000, [&](std::mt19937& r) { return std::pair(1000.0 * u(r), 1000.0 * u(r)); }},
        {"stretched", 800, [&](std::mt19937& r) { return std::pair(2000.0 * u(r), 100.0 * u(r)); }},
        {"clustered", 1500, [&](std::mt19937& r) {
             const double cx = std::floor(4.0 * u(r)) * 300.0, cy = std::floor(3.0 * u(r)) * 300.0;
             return std::pair(3.5e6 + cx + 40.0 * g(r), 5.7e6 + cy + 40.0 * g(r));
         }},
    };
    for (const Case& k : cases) {
        const std::string name = k.name + std::to_string(k.n);
        SCOPED_TRACE(name);
        std::mt19937 gen(static_cast<uint32_t>(k.n));
        Cloud c;
        for (int32_t p = 0; p < k.n; ++p) {
            const auto [x, y] = k.draw(gen);
            c.add(x, y);
        }
        const Result r = run(c);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.rejected, 0);
        // scipy on the points in the frame of the shear (shifted to the
        // box minimum as the triangulation does, so that the shear does
        // not move far points by kilometres).
        Cloud shifted;
        const double x0 = *std::min_element(c.x.begin(), c.x.end()), y0 = *std::min_element(c.y.begin(), c.y.end());
        for (int32_t p = 0; p < c.n(); ++p) shifted.add(c.x[static_cast<size_t>(p)] - x0, c.y[static_cast<size_t>(p)] - y0);
        const auto expected = reference(sheared(shifted), name);
        const auto got = triangleSet(r);
        EXPECT_EQ(got.size(), static_cast<size_t>(r.count)) << "a triangle is repeated";
        std::vector<std::array<int32_t, 3>> missing, extra;
        std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(missing));
        std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(extra));
        EXPECT_TRUE(missing.empty()) << missing.size() << " of scipy's triangles missing, the first "
                                     << (missing.empty() ? 0 : missing[0][0]) << "-"
                                     << (missing.empty() ? 0 : missing[0][1]) << "-"
                                     << (missing.empty() ? 0 : missing[0][2]);
        EXPECT_TRUE(extra.empty()) << extra.size() << " triangles scipy does not have";
    }
}

TEST_F(IndependentDelaunay, TheShearDecidesANearlyCocircularQuadrilateral) {
    // A documented difference the tie-breaking rule causes: the square
    // with its fourth corner raised by 0.01 is no longer cocircular, and
    // its empty-circle triangulation takes the diagonal 1-3 (the raised
    // point lies outside the circle through 1, 2, 3). In the sheared frame
    // the quadrilateral's deviation is smaller than the shear's, and the
    // triangulation keeps the square's diagonal 2-4, as scipy does on the
    // sheared points.
    const Cloud c = square(0.01);
    const Result r = run(c);
    ASSERT_EQ(r.status, 0);
    const std::set<std::array<int32_t, 3>> diagonal24{{1, 2, 4}, {2, 3, 4}}, diagonal13{{1, 2, 3}, {1, 3, 4}};
    EXPECT_EQ(triangleSet(r), diagonal24);
    EXPECT_EQ(reference(c, "raised_square"), diagonal13);
    EXPECT_EQ(reference(sheared(c), "raised_square_sheared"), diagonal24);
}

class OuterContour : public Triangulation {
  protected:
    void SetUp() override {
        Triangulation::SetUp();
        fs::remove(isoline() / "cloud.con");
    }
};

TEST_F(OuterContour, TheNotchIsCutAway) {
    // A 5 x 5 grid of spacing 10 without the three upper points of its
    // middle column: the notch. Of its triangles, the two of each of the
    // rows 20-30 and 30-40 across the notch and the floor triangle
    // (10,20)-(20,10)-(30,20) have an open edge of 20 or more and go; the
    // 14.1 of the diagonals stays. Left: 1600 - 400 - 100 = 1100.
    Cloud c;
    for (int32_t j = 0; j <= 4; ++j)
        for (int32_t i = 0; i <= 4; ++i)
            if (!(i == 2 && j >= 2)) c.add(10.0 * i, 10.0 * j);
    // The distance dialog: 15.
    type(1002, "15");
    ok();
    const Result r = run(c);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.newOuter);
    double hullArea = 0.0;
    EXPECT_EQ(r.count, 2 * c.n() - 2 - hullPoints(c, hullArea));
    double live = 0.0, cut = 0.0;
    int32_t cuts = 0;
    for (int32_t t = 0; t < r.count; ++t) {
        const auto k = r.corners(t);
        if (k[0] < 0) {
            ++cuts;
            cut -= area2(c, -k[0], -k[1], -k[2]) / 2.0;
            // Cut triangles lie in the notch: centroid above the floor.
            const double gx = (c.x[size_t(-k[0] - 1)] + c.x[size_t(-k[1] - 1)] + c.x[size_t(-k[2] - 1)]) / 3.0;
            const double gy = (c.y[size_t(-k[0] - 1)] + c.y[size_t(-k[1] - 1)] + c.y[size_t(-k[2] - 1)]) / 3.0;
            EXPECT_GT(gx, 10.0);
            EXPECT_LT(gx, 30.0);
            EXPECT_GT(gy, 10.0);
        } else {
            live -= area2(c, k[0], k[1], k[2]) / 2.0;
        }
    }
    EXPECT_EQ(cuts, 5);
    EXPECT_NEAR(live, 1100.0, 1e-9);
    EXPECT_NEAR(cut, 500.0, 1e-9);
    // The file, read independently: one closed line, clockwise, through
    // the 15 points of the square's rim and the 5 of the notch's walls.
    const LineFile f = readLineFile((isoline() / "cloud.con").string());
    ASSERT_EQ(f.elements.size(), 1u);
    const LineElement& e = f.elements[0];
    EXPECT_EQ(e.kind, 0);
    EXPECT_EQ(e.pen, 1);
    ASSERT_EQ(e.np, 21);
    EXPECT_EQ(e.x.front(), e.x.back());
    EXPECT_EQ(e.y.front(), e.y.back());
    double a = 0.0;
    std::set<std::pair<double, double>> vertices;
    for (size_t k = 0; k + 1 < e.x.size(); ++k) {
        a += e.x[k] * e.y[k + 1] - e.x[k + 1] * e.y[k];
        vertices.insert({e.x[k], e.y[k]});
    }
    EXPECT_NEAR(a / 2.0, -1100.0, 1e-9);
    EXPECT_EQ(vertices.size(), 20u);
    for (const auto& v : std::vector<std::pair<double, double>>{{10, 30}, {10, 20}, {20, 10}, {30, 20}, {30, 30}})
        EXPECT_TRUE(vertices.count(v)) << v.first << "," << v.second;
    EXPECT_TRUE(boxShown("cloud.con saved"));
}

TEST_F(OuterContour, BreakBetweenTwoCutsAsksWhetherToGoOn) {
    // The notch of the grid above, cut with the steps drawn: during the
    // pause after the second cut the user chooses File, Break. "No" to
    // the question keeps the first two cuts (triangles of the notch with
    // an open edge of 20: area 100 each), and the outer contour is walked
    // around what is left; "yes" cuts on to the end.
    struct Case {
        bool goOn;
        int32_t cuts;
        double live;
    };
    TLV::dialogHooks().affirm = nullptr;  // the recorder answers the question
    for (const Case& k : std::vector<Case>{{false, 2, 1400.0}, {true, 5, 1100.0}}) {
        SCOPED_TRACE(k.goOn);
        screen_->boxes.clear();
        screen_->dialogs.clear();
        fs::remove(isoline() / "cloud.con");
        Cloud c;
        for (int32_t j = 0; j <= 4; ++j)
            for (int32_t i = 0; i <= 4; ++i)
                if (!(i == 2 && j >= 2)) c.add(10.0 * i, 10.0 * j);
        type(1002, "15");
        ok();
        screen_->answer(k.goOn);  // the question after Break
        static int32_t pauses = 0;
        static bool breakTaken = false;
        pauses = 0;
        breakTaken = false;
        PRIMITIVES.pause = [](float) {
            if (++pauses == 2) breakTaken = PLATFORM::chooseMenuItem(kMenuFile, 5);
        };
        GRWOPIWF();  // the screen window's menus
        TRIANGULATION.draw = true;
        const Result r = run(c);
        TRIANGULATION.draw = false;
        PRIMITIVES.pause = nullptr;
        ASSERT_EQ(r.status, 0);
        EXPECT_TRUE(breakTaken) << "the Break item was not enabled while cutting";
        EXPECT_EQ(pauses, k.cuts);
        int32_t cuts = 0;
        double live = 0.0;
        for (int32_t t = 0; t < r.count; ++t) {
            const auto q = r.corners(t);
            if (q[0] < 0) {
                ++cuts;
            } else {
                live -= area2(c, q[0], q[1], q[2]) / 2.0;
            }
        }
        EXPECT_EQ(cuts, k.cuts);
        EXPECT_NEAR(live, k.live, 1e-9);
        const auto asked = [&] {
            for (const auto& d : screen_->dialogs)
                if (d.question.find("Continue the boundary correction?") != std::string::npos) return true;
            return boxShown("Continue the boundary correction?");
        };
        EXPECT_TRUE(asked()) << "no question after Break";
        EXPECT_TRUE(r.newOuter);
        const LineFile f = readLineFile((isoline() / "cloud.con").string());
        ASSERT_EQ(f.elements.size(), 1u);
        double a = 0.0;
        const LineElement& e = f.elements[0];
        for (size_t p = 0; p + 1 < e.x.size(); ++p) a += e.x[p] * e.y[p + 1] - e.x[p + 1] * e.y[p];
        EXPECT_NEAR(a / 2.0, -k.live, 1e-9);
    }
}

TEST_F(OuterContour, NoDistanceNoFileAndAnExistingFileAsksNothing) {
    Cloud c;
    for (int32_t j = 0; j <= 2; ++j)
        for (int32_t i = 0; i <= 2; ++i) c.add(10.0 * i + 0.01 * j, 10.0 * j);
    cancel();
    Result r = run(c);
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(r.newOuter);
    EXPECT_FALSE(fs::exists(isoline() / "cloud.con"));
    for (int32_t t = 0; t < r.count; ++t) EXPECT_GT(r.corners(t)[0], 0);
    // A distance above every edge: the whole hull is written.
    type(1002, "1000");
    ok();
    r = run(c);
    ASSERT_EQ(r.status, 0);
    EXPECT_TRUE(r.newOuter);
    const LineFile f = readLineFile((isoline() / "cloud.con").string());
    ASSERT_EQ(f.elements.size(), 1u);
    EXPECT_EQ(f.elements[0].np, 9);
    // Now the file exists: no question (an unanswered dialog would fail).
    r = run(c);
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(r.newOuter);
}

}  // namespace
