// Point-in-polygon and triangle tests of the tool box: the cases that tell
// the members apart on the boundary, and every member against a plain
// even-odd count on random rings.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "foundation/utilities/geoutil.h"
#include "toolbox/util/tlv_geometry.h"

namespace {

const std::vector<double> kSquareX{0, 2, 2, 0};
const std::vector<double> kSquareY{0, 0, 2, 2};

// The answers of every member for one point of one ring.
struct Answers {
    bool inpoly, inpolyd, inpolyn, inpolydn, inpolyr;
};

Answers ask(double px, double py, const std::vector<double>& x, const std::vector<double>& y) {
    const std::vector<float> fx(x.begin(), x.end()), fy(y.begin(), y.end());
    const int32_t n = static_cast<int32_t>(x.size());
    return {TLV::INPOLY(static_cast<float>(px), static_cast<float>(py), fx, fy, n),
            TLV::INPOLYD(px, py, x, y, n), TLV::INPOLYN(px, py, x, y, n), TLV::INPOLYDN(px, py, x, y, n),
            TLV::INPOLYR(px, py, x, y, n)};
}

// The ring with its first vertex repeated at the end.
std::vector<double> closed(std::vector<double> v) {
    v.push_back(v.front());
    return v;
}

}  // namespace

TEST(PointTests, BoundaryAnswersOfEveryMember) {
    struct Case {
        const char* what;
        std::vector<double> x, y;
        double px, py;
        Answers expected;  // INPOLY, INPOLYD, INPOLYN, INPOLYDN, INPOLYR
    };
    const std::vector<double> triX{0, 4, 0}, triY{0, 0, 4};
    const std::vector<double> diamondX{0, 1, 0, -1}, diamondY{-1, 0, 1, 0};
    const std::vector<double> flatX{0, 2, 5}, flatY{1, 1, 1};
    const Case cases[] = {
        {"inside", kSquareX, kSquareY, 1, 1, {true, true, true, true, false}},
        {"level with the top edge, outside", kSquareX, kSquareY, -1, 2, {false, false, false, false, false}},
        {"on the extension of the bottom edge",
         kSquareX,
         kSquareY,
         3,
         0,
         {false, false, false, false, false}},
        {"left edge", kSquareX, kSquareY, 0, 1, {true, true, true, true, true}},
        {"bottom edge", kSquareX, kSquareY, 1, 0, {true, true, true, true, true}},
        // Moved right or up by the shift, off the polygon.
        {"right edge", kSquareX, kSquareY, 2, 1, {false, false, true, true, true}},
        {"top edge", kSquareX, kSquareY, 1, 2, {false, false, true, true, true}},
        {"first corner", kSquareX, kSquareY, 0, 0, {true, true, true, true, true}},
        // (2, 0) moves the working point to (2 + s, 2) before the corner
        // (2, 2) is met, which then no longer matches in x.
        {"far corner", kSquareX, kSquareY, 2, 2, {false, true, true, true, true}},
        {"slanted edge", triX, triY, 2, 2, {true, true, true, true, true}},
        {"level with two vertices", diamondX, diamondY, 0.5, 0, {true, true, true, true, false}},
        {"all vertices on the line, on an edge", flatX, flatY, 3, 1, {false, false, true, true, true}},
        {"all vertices on the line, the first vertex", flatX, flatY, 0, 1, {true, true, true, true, true}},
        // The first vertex has moved the working point up before the second
        // is met.
        {"all vertices on the line, the second vertex", flatX, flatY, 2, 1, {false, true, true, true, true}},
        {"all vertices on the line, beside", flatX, flatY, 6, 1, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        for (bool repeat : {false, true}) {
            const auto x = repeat ? closed(c.x) : c.x;
            const auto y = repeat ? closed(c.y) : c.y;
            const Answers a = ask(c.px, c.py, x, y);
            const std::string what = std::string(c.what) + (repeat ? ", ring closed" : "");
            EXPECT_EQ(a.inpoly, c.expected.inpoly) << what;
            EXPECT_EQ(a.inpolyd, c.expected.inpolyd) << what;
            EXPECT_EQ(a.inpolyn, c.expected.inpolyn) << what;
            EXPECT_EQ(a.inpolydn, c.expected.inpolydn) << what;
            EXPECT_EQ(a.inpolyr, c.expected.inpolyr) << what;
        }
    }
    const Answers none = ask(1, 1, {}, {});
    EXPECT_FALSE(none.inpoly || none.inpolyd || none.inpolyn || none.inpolydn || none.inpolyr);
    EXPECT_EQ(GEOAREA(0, kSquareX, kSquareY), 0.0);
}

TEST(PointTests, ACrossingNearThePointCountsAsOnTheEdgeByMember) {
    // A point 4e-6 to the right of the slanted edge of the triangle, on its
    // outside: INPOLYD takes crossings within 1e-5 as on the edge; INPOLYN
    // only those closer than its ray tolerance (1e-10 x 2); the exact
    // members not at all.
    const std::vector<double> x{0, 4, 0}, y{0, 0, 4};
    const double px = 2 + 4e-6, py = 2;
    EXPECT_TRUE(TLV::INPOLYD(px, py, x, y, 3));
    EXPECT_TRUE(TLV::INDREID(0, 0, 4, 0, 0, 4, px, py));
    EXPECT_FALSE(TLV::INPOLYN(px, py, x, y, 3));
    EXPECT_FALSE(TLV::INPOLYDN(px, py, x, y, 3));
    EXPECT_FALSE(TLV::INPOLYR(px, py, x, y, 3));
    EXPECT_TRUE(TLV::INPOLYN(2 + 1e-11, py, x, y, 3));
    EXPECT_FALSE(TLV::INPOLYDN(2 + 1e-11, py, x, y, 3));
}

TEST(PointTests, TrianglesAsThePolygonTests) {
    // Corners, edges, inside and outside; the last corner repeating the
    // first leaves the closing edge out.
    const float s[][2] = {{1, 1}, {2, 2}, {2, 0}, {0, 0}, {4, 0}, {0, 4}, {3, 3}, {-1, 1}, {0, 2}};
    for (const auto& p : s) {
        const std::vector<float> fx{0, 4, 0}, fy{0, 0, 4};
        const std::vector<double> dx{0, 4, 0}, dy{0, 0, 4};
        EXPECT_EQ(TLV::INDREI(0, 0, 4, 0, 0, 4, p[0], p[1]), TLV::INPOLY(p[0], p[1], fx, fy, 3));
        EXPECT_EQ(TLV::INDREID(0, 0, 4, 0, 0, 4, p[0], p[1]), TLV::INPOLYD(p[0], p[1], dx, dy, 3));
    }
    EXPECT_TRUE(TLV::INDREID(0, 0, 4, 0, 0, 4, 1, 1));
    EXPECT_FALSE(TLV::INDREID(0, 0, 4, 0, 0, 4, 3, 3));
    EXPECT_FALSE(TLV::INDREI(0, 0, 4, 0, 0, 4, -1, 1));
}

TEST(PointTests, SignedAreaOfARing) {
    const std::vector<double> ccwX{0, 1, 1, 0}, ccwY{0, 0, 1, 1};
    const std::vector<double> cwX{0, 0, 1, 1}, cwY{0, 1, 1, 0};
    EXPECT_EQ(GEOAREA(4, ccwX, ccwY), -1.0);
    EXPECT_EQ(GEOAREA(4, cwX, cwY), 1.0);
    EXPECT_EQ(GEOAREA(5, closed(ccwX), closed(ccwY)), -1.0);
    EXPECT_EQ(GEOAREA(5, closed(cwX), closed(cwY)), 1.0);
}

namespace {

// Plain even-odd count of the edges that the ray to the right of the point
// crosses; the point must not lie on the boundary.
bool evenOdd(double px, double py, const std::vector<double>& x, const std::vector<double>& y) {
    bool inside = false;
    const size_t n = x.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        if ((y[i] > py) != (y[j] > py) && px < (x[j] - x[i]) * (py - y[i]) / (y[j] - y[i]) + x[i])
            inside = !inside;
    }
    return inside;
}

// True when the point lies on an edge of the ring; exact for coordinates
// that are multiples of 0.5 below 2^50.
bool onBoundary(double px, double py, const std::vector<double>& x, const std::vector<double>& y) {
    const size_t n = x.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double cross = (x[i] - x[j]) * (py - y[j]) - (y[i] - y[j]) * (px - x[j]);
        if (cross == 0 && std::min(x[i], x[j]) <= px && px <= std::max(x[i], x[j]) &&
            std::min(y[i], y[j]) <= py && py <= std::max(y[i], y[j]))
            return true;
    }
    return false;
}

// Distance of the point from the ring's boundary.
double distanceToBoundary(double px, double py, const std::vector<double>& x, const std::vector<double>& y) {
    double d = INFINITY;
    const size_t n = x.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const double ex = x[i] - x[j], ey = y[i] - y[j];
        const double len2 = ex * ex + ey * ey;
        double t = len2 > 0 ? ((px - x[j]) * ex + (py - y[j]) * ey) / len2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        d = std::min(d, std::hypot(px - (x[j] + t * ex), py - (y[j] + t * ey)));
    }
    return d;
}

}  // namespace

TEST(PointTests, EveryMemberAgreesWithAPlainCountOnRandomRings) {
    // Rings of 3 to 12 vertices on the integer lattice (self-crossing ones
    // included), tested on every point of the half-integer lattice around
    // them: many points lie level with vertices, above or beside them, or
    // on edges.
    std::mt19937 random(36);
    std::uniform_int_distribution<int> coordinate(0, 12), size(3, 12);
    int boundaryPoints = 0, tested = 0;
    for (int ring = 0; ring < 150; ++ring) {
        std::vector<double> x, y;
        const int n = size(random);
        for (int i = 0; i < n; ++i) {
            x.push_back(coordinate(random));
            y.push_back(coordinate(random));
        }
        const std::vector<float> fx(x.begin(), x.end()), fy(y.begin(), y.end());
        for (int i = -2; i <= 26; ++i) {
            for (int j = -2; j <= 26; ++j) {
                const double px = i * 0.5, py = j * 0.5;
                const double d = distanceToBoundary(px, py, x, y);
                const bool on = onBoundary(px, py, x, y);
                const bool expected = on || evenOdd(px, py, x, y);
                ++tested;
                boundaryPoints += on;
                const std::string where = "ring " + std::to_string(ring) + " point " + std::to_string(px) +
                                          "," + std::to_string(py);
                EXPECT_EQ(TLV::INPOLYR(px, py, x, y, n), on) << where;
                EXPECT_EQ(TLV::INPOLYN(px, py, x, y, n), expected) << where;
                EXPECT_EQ(TLV::INPOLYDN(px, py, x, y, n), expected) << where;
                // The members that move the point off the vertices agree
                // wherever the move cannot carry it across an edge.
                if (!on) {
                    EXPECT_EQ(TLV::INPOLYD(px, py, x, y, n), expected) << where;
                }
                if (d > 0.05) {
                    EXPECT_EQ(TLV::INPOLY(static_cast<float>(px), static_cast<float>(py), fx, fy, n),
                              expected)
                        << where;
                }
            }
        }
    }
    EXPECT_GT(boundaryPoints, tested / 50);  // the boundary cases were met often
}
