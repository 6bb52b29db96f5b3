// Triangulation of filled polygons and its segment crossing test: the
// crossing cases, the polygons without triangles, the corner merge, and for
// convex and concave rings clockwise triangles inside the ring whose areas
// add up to the ring's area by the shoelace formula.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/store/area.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/util/tlv_triangulate.h"
#include "tests/support/toolbox_fixture.h"

namespace {

using TRIANGULATE::SP_S_S;

double shoelace(const std::vector<double>& x, const std::vector<double>& y) {
    double a = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const size_t j = (i + 1) % x.size();
        a += x[i] * y[j] - x[j] * y[i];
    }
    return std::fabs(a) / 2.0;
}

TEST(SegmentCrossing, Cases) {
    struct Case {
        const char* name;
        TRIANGULATE::Segment a, b;
        bool cross;
    };
    const std::vector<Case> cases{
        {"crossing diagonals", {0, 0, 10, 10}, {0, 10, 10, 0}, true},
        {"crossing, one reversed", {10, 10, 0, 0}, {0, 10, 10, 0}, true},
        {"an end on the other segment", {0, 0, 10, 0}, {5, 0, 5, 5}, true},
        {"sharing an end", {0, 0, 10, 0}, {10, 0, 10, 10}, true},
        {"sharing an end, nearly parallel", {0, 0, 100, 0}, {100, 0, 200, 0.0005}, false},
        {"collinear and overlapping", {0, 0, 10, 0}, {2, 0, 12, 0}, false},
        {"boxes apart in x", {0, 0, 10, 0}, {11, -1, 11, 1}, false},
        {"boxes apart in y", {0, 0, 10, 10}, {0, 11, 10, 20}, false},
        {"boxes overlap, one side", {0, 0, 10, 10}, {1, 0, 10, 8}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SP_S_S(c.a, c.b), c.cross) << c.name;
        EXPECT_EQ(SP_S_S(c.b, c.a), c.cross) << c.name << " (swapped)";
    }
}

class PolygonTriangles : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        int32_t words = 0, status = 0;
        AREAOD(8, words, status);
        ASSERT_EQ(status, 0);
    }
    struct Result {
        int32_t n = 0, count = 0, status = -1;
        std::vector<int32_t> t;
        std::vector<std::array<double, 2>> points;
    };
    Result cut(const std::vector<double>& x, const std::vector<double>& y) {
        Result r;
        r.n = static_cast<int32_t>(x.size());
        const int32_t maximum = 2 * (r.n + 1);
        r.t.assign(static_cast<size_t>(3 * maximum), 0);
        TLV::FLATOTRI(x, y, r.n, r.t, maximum, r.count, r.points, r.status);
        return r;
    }
    static std::array<double, 2> at(const Result& r, int32_t k, int32_t c) {
        return r.points[static_cast<size_t>(r.t[static_cast<size_t>(3 * k + c)] - 1)];
    }
};

std::vector<std::vector<double>> regularPolygon(int32_t corners, double side, double cx, double cy) {
    const double radius = side / (2.0 * std::sin(std::numbers::pi / corners));
    std::vector<double> x, y;
    for (int32_t i = 0; i < corners; ++i) {
        // Counter-clockwise, as polygons often come.
        const double a = 2.0 * std::numbers::pi * i / corners + 0.3;
        x.push_back(cx + radius * std::cos(a));
        y.push_back(cy + radius * std::sin(a));
    }
    return {x, y};
}

TEST_F(PolygonTriangles, TrianglesInsideAddUpToTheShoelaceArea) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
    };
    const auto pentagon = regularPolygon(5, 10.0, 300.0, 200.0);
    const auto many = regularPolygon(60, 3.0, 1000.0, 5000.0);
    std::vector<double> starX, starY;
    for (int32_t i = 0; i < 14; ++i) {
        const double r = i % 2 == 0 ? 50.0 : 20.0, a = std::numbers::pi * i / 7.0;
        starX.push_back(500.0 + r * std::cos(a));
        starY.push_back(500.0 + r * std::sin(a));
    }
    const std::vector<Case> cases{
        {"regular pentagon", pentagon[0], pentagon[1]},
        {"sixty corners", many[0], many[1]},
        {"hexagon clockwise", {0, 5, 15, 20, 15, 5}, {10, 20, 20, 10, 0, 0}},
        {"U shape", {70, 90, 90, 85, 85, 75, 75, 70}, {20, 20, 40, 40, 25, 25, 40, 40}},
        {"L shape", {0, 12, 12, 4, 4, 0}, {0, 0, 4, 4, 10, 10}},
        {"comb", {0, 10, 10, 8, 8, 6, 6, 4, 4, 2, 2, 0}, {0, 0, 10, 10, 2, 2, 10, 10, 2, 2, 10, 10}},
        {"star", starX, starY},
    };
    for (const Case& c : cases) {
        const Result r = cut(c.x, c.y);
        EXPECT_EQ(r.status, 0) << c.name;
        ASSERT_GT(r.count, 0) << c.name;
        double sum = 0.0;
        for (int32_t k = 0; k < r.count; ++k) {
            const auto a = at(r, k, 0), b = at(r, k, 1), d = at(r, k, 2);
            const double turn = TLV::TURN(a[0], a[1], b[0], b[1], d[0], d[1]);
            EXPECT_LT(turn, 0.0) << c.name << " triangle " << k << " runs clockwise";
            sum += std::fabs(turn) / 2.0;
            const double mx = (a[0] + b[0] + d[0]) / 3.0, my = (a[1] + b[1] + d[1]) / 3.0;
            EXPECT_TRUE(TLV::INPOLYD(mx, my, c.x, c.y, static_cast<int32_t>(c.x.size())))
                << c.name << " triangle " << k << " lies inside";
        }
        EXPECT_NEAR(sum, shoelace(c.x, c.y), 1e-9 * shoelace(c.x, c.y)) << c.name;
    }
}

TEST_F(PolygonTriangles, ThePentagonIsFiveTrianglesOfTheCentroid) {
    const auto p = regularPolygon(5, 10.0, 300.0, 200.0);
    const Result r = cut(p[0], p[1]);
    ASSERT_EQ(r.count, 5);
    ASSERT_EQ(r.points.size(), 6u);
    // The centroid is returned as point 6, at the pentagon's centre.
    EXPECT_NEAR(r.points[5][0], 300.0, 1e-9);
    EXPECT_NEAR(r.points[5][1], 200.0, 1e-9);
    std::vector<int32_t> sides(5, 0);
    for (int32_t k = 0; k < 5; ++k) {
        std::vector<int32_t> c{r.t[3 * k], r.t[3 * k + 1], r.t[3 * k + 2]};
        std::sort(c.begin(), c.end());
        EXPECT_EQ(c[2], 6);
        // One side of the pentagon: two neighbouring corners.
        EXPECT_TRUE(c[1] - c[0] == 1 || (c[0] == 1 && c[1] == 5)) << c[0] << "," << c[1];
        ++sides[static_cast<size_t>(c[0] == 1 && c[1] == 5 ? 4 : c[0] - 1)];
    }
    EXPECT_EQ(sides, std::vector<int32_t>(5, 1));
    // The area of a regular pentagon of side s: s^2 sqrt(25 + 10 sqrt 5) / 4.
    double sum = 0.0;
    for (int32_t k = 0; k < 5; ++k) {
        const auto a = at(r, k, 0), b = at(r, k, 1), d = at(r, k, 2);
        sum += std::fabs(TLV::TURN(a[0], a[1], b[0], b[1], d[0], d[1])) / 2.0;
    }
    EXPECT_NEAR(sum, 100.0 * std::sqrt(25.0 + 10.0 * std::sqrt(5.0)) / 4.0, 1e-9);
}

TEST_F(PolygonTriangles, PolygonsWithoutTriangles) {
    // Four corners: too few.
    Result r = cut({0, 10, 10, 0}, {0, 0, 10, 10});
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.n, 4);
    EXPECT_EQ(r.status, 0);
    // All corners on one horizontal line: no extent, n becomes 0 too.
    r = cut({0, 1, 2, 3, 4, 5}, {7, 7, 7, 7, 7, 7});
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.n, 0);
    EXPECT_EQ(r.status, 0);
    // Five corners of which two merge: four left.
    r = cut({0, 10, 10, 10.03, 0}, {0, 0, 10, 10.03, 10});
    EXPECT_EQ(r.count, 0);
    // An L whose inner corner is the centroid of the corners (5, 5): a
    // front edge ending there finds the centroid closer than 0.1.
    r = cut({0, 10, 10, 5, 5, 0}, {0, 0, 5, 5, 10, 10});
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.status, 0);
    // Nothing at all.
    r = cut({}, {});
    EXPECT_EQ(r.count, 0);
}

TEST_F(PolygonTriangles, NearCornersMergeOntoTheLaterOne) {
    // A hexagon whose corner 3 has a twin 0.05 away (corner 4): corner 3 is
    // dropped, the later ones move down by one.
    const std::vector<double> x{0, 5, 15, 15.05, 20, 15, 5}, y{10, 20, 20, 20, 10, 0, 0};
    const Result r = cut(x, y);
    ASSERT_GT(r.count, 0);
    ASSERT_EQ(r.points.size(), 7u);  // six corners and the centroid
    EXPECT_DOUBLE_EQ(r.points[2][0], 15.05);
    EXPECT_DOUBLE_EQ(r.points[3][0], 20.0);
    for (int32_t v : std::vector<int32_t>(r.t.begin(), r.t.begin() + 3 * r.count)) EXPECT_LE(v, 7);
}

TEST_F(PolygonTriangles, TooSmallAWorkAreaIsAMessage) {
    // A polygon whose scratch arrays exceed the 8 MB work area.
    const auto p = regularPolygon(200000, 1.0, 0.0, 0.0);
    Result r = cut(p[0], p[1]);
    EXPECT_GT(r.status, 0);
    EXPECT_EQ(r.count, 0);
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("Insufficient memory"), std::string::npos) << screen().boxes.back().text;
    EXPECT_EQ(traceback(), std::vector<std::string>{"flatotri"});
}

}  // namespace
