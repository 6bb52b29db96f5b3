// The joining of cut segments through the table of end cells gives the
// lines of the scan of every segment for every end: on the level cuts of
// wavy triangulated surfaces (grown at one end and at both), on segment
// soups with ends near one another
// at the distances that decide (within the stop distance, at the growth
// distance, equal distances), under both measures of distance, with the
// limit of lines reached, and on coordinates far from the origin.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "foundation/contours/pit_outline.h"

namespace {

using namespace PITOUTLINE;

// The segments of a surface over an n x n grid of spacing h, split into
// two triangles a cell, cut at the level.
std::vector<Segment> surfaceCut(int n, double h, double x0, double y0, float level, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.2 * h, 0.2 * h);
    std::vector<Point> p;
    std::vector<float> z;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const double x = i * h + (i > 0 && i < n ? jitter(random) : 0.0);
            const double y = j * h + (j > 0 && j < n ? jitter(random) : 0.0);
            p.push_back({x0 + x, y0 + y});
            z.push_back(static_cast<float>(std::sin(x / (7.0 * h)) * std::cos(y / (5.0 * h)) + 0.3 * std::sin(x / h)));
        }
    std::vector<std::array<int32_t, 3>> t;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int32_t a = j * (n + 1) + i + 1, b = a + 1, c = a + n + 1, d = c + 1;
            t.push_back({a, b, d});
            t.push_back({a, d, c});
        }
    Rules rules;
    rules.euclideanDrop = true;
    rules.dropThreshold = 1e-4;
    return cut(p, z, t, level, SIZE_MAX, rules);
}

// Segments on a coarse lattice of ends, so that many ends coincide, lie at
// exactly the growth distance or within the stop distance of one another.
std::vector<Segment> soup(size_t count, double unit, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> lattice(0, 12);
    std::uniform_int_distribution<int> small(0, 3);
    std::vector<Segment> s;
    for (size_t k = 0; k < count; ++k) {
        auto end = [&] {
            return Point{lattice(random) * unit + small(random) * 1e-7, lattice(random) * unit + small(random) * 1e-7};
        };
        s.push_back({end(), end()});
    }
    return s;
}

void expectSame(const std::vector<Segment>& segments, const Chaining& c) {
    size_t leftTable = 0, leftScan = 0;
    const auto table = link(segments, c, &leftTable);
    const auto scan = linkPairwise(segments, c, &leftScan);
    ASSERT_EQ(table.size(), scan.size());
    EXPECT_EQ(leftTable, leftScan);
    for (size_t l = 0; l < scan.size(); ++l) {
        ASSERT_EQ(table[l].size(), scan[l].size()) << "line " << l;
        for (size_t k = 0; k < scan[l].size(); ++k) {
            EXPECT_EQ(table[l][k].x, scan[l][k].x) << "line " << l << " point " << k;
            EXPECT_EQ(table[l][k].y, scan[l][k].y) << "line " << l << " point " << k;
        }
    }
}

TEST(PitOutlineEndTable, LinesOfLevelCutsEqualThoseOfTheScan) {
    struct Case {
        const char* what;
        int n;
        double h, x0, y0;
        float level;
        Chaining chaining;
    };
    const Case cases[] = {
        {"contour polygons: straight distance", 60, 10.0, 0.0, 0.0, 0.1f, {0.05, 0.05, 1000, true, 1e-6}},
        {"pit outlines: |dx| + |dy|", 60, 10.0, 0.0, 0.0, -0.2f, {0.05, -1.0, kMaxLines, false, 2e-5}},
        {"far from the origin", 50, 25.0, 4.5e6, 5.6e6, 0.0f, {0.05, 0.05, 1000, true, 1e-6}},
        {"a wide growth distance", 40, 10.0, 0.0, 0.0, 0.4f, {2.0, 15.0, 1000, true, 1e-6}},
        {"few lines allowed", 60, 10.0, 0.0, 0.0, 0.1f, {0.05, 0.05, 3, true, 1e-6}},
        {"grown at both ends", 60, 10.0, 0.0, 0.0, 0.1f, {0.05, 0.05, 1000, true, 1e-6, true}},
        {"grown at both ends, |dx| + |dy|", 50, 10.0, 0.0, 0.0, -0.3f, {0.05, 0.05, 1000, false, 2e-5, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = surfaceCut(c.n, c.h, c.x0, c.y0, c.level, 7);
        ASSERT_GT(s.size(), 100u);
        expectSame(s, c.chaining);
    }
}

TEST(PitOutlineEndTable, DecidingDistancesEqualThoseOfTheScan) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const auto s = soup(60 + seed * 5, 1.0, seed);
        // Growth exactly at the lattice unit, start below it; the stop
        // distance above the small offsets, then below them.
        expectSame(s, {0.5, 1.0, 1000, seed % 2 == 0, 1e-6});
        expectSame(s, {1.0, 1.0, 1000, seed % 2 == 1, 1e-8});
        expectSame(s, {0.5, 2.0, 7, true, 0.0});
        expectSame(s, {0.5, 1.0, 1000, seed % 2 == 0, 1e-6, true});
    }
    // Nothing, one segment, segments that all coincide.
    expectSame({}, {});
    expectSame({{{0, 0}, {1, 1}}}, {});
    expectSame(std::vector<Segment>(12, Segment{{3, 3}, {3, 3}}), {0.05, 0.05, 1000, true, 1e-6});
}

}  // namespace

// An open line cut from a plane, its pieces in order from the bottom: grown
// at its end only, every start is the free upper end and nothing is
// joined; grown at both ends it is one line from bottom to top.
TEST(PitOutlineEndTable, AnOpenLineIsJoinedWholeWhenGrownAtBothEnds) {
    std::vector<Segment> s;
    for (int j = 0; j < 10; ++j) s.push_back({{50.0, 10.0 * j}, {50.0, 10.0 * (j + 1)}});
    Chaining c{0.05, 0.05, 1000, true, 1e-6, false};
    EXPECT_TRUE(link(s, c).empty());
    c.bothEnds = true;
    const auto lines = link(s, c);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), 11u);
    for (size_t k = 0; k < 11; ++k) {
        EXPECT_EQ(lines[0][k].x, 50.0);
        EXPECT_EQ(lines[0][k].y, 10.0 * static_cast<double>(k));
    }
    expectSame(s, c);
}
