// The construction of a pit-lake outline shared by both programs, on small
// beds worked out by hand: the cut of a triangle, the corners at and below
// the level, the two programs' rules for short segments, the renumbering of
// corners, the lifting of barrier points, the joining of segments into
// lines and the order of the lines in the outline file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "foundation/contours/pit_outline.h"

namespace {

using namespace PITOUTLINE;

// One triangle (0,0) (10,0) (0,10): the cut at level 5 of heights (0, 10,
// 10) runs from (5,0) to (0,5); of heights (10, 0, 0) the same (two corners
// wet, the dry one alone); a corner exactly at the level is dry; a corner
// numbered 0 or below lies at the level at the point of its absolute value.
TEST(PitOutlineCore, TheCutOfOneTriangle) {
    const std::vector<Point> p = {{0, 0}, {10, 0}, {0, 10}};
    struct Case {
        const char* what;
        std::vector<float> z;
        std::array<int32_t, 3> corners;
        size_t segments;
        Point a, b;
    };
    const Case cases[] = {
        {"one corner wet", {0, 10, 10}, {1, 2, 3}, 1, {5, 0}, {0, 5}},
        {"two corners wet", {10, 0, 0}, {1, 2, 3}, 1, {5, 0}, {0, 5}},
        {"corners at the level are dry", {5, 5, 5}, {1, 2, 3}, 0, {}, {}},
        {"all wet", {1, 2, 3}, {1, 2, 3}, 0, {}, {}},
        {"a corner 0 or below lies at the level", {0, 10, 10}, {-1, 2, 3}, 0, {}, {}},
        // Corner -2 at the level 5 (dry), corner 1 wet at 0, corner 3 at 10:
        // the wet corner alone, cut at t = 1 towards (10,0) and t = 0.5
        // towards (0,10).
        {"a negative corner among others", {0, 10, 10}, {1, -2, 3}, 1, {10, 0}, {0, 5}},
        {"a corner without a point", {0, 10, 10}, {1, 2, 4}, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::array<int32_t, 3>> t = {c.corners};
        const auto s = cut(p, c.z, t, 5.0f, 10, kToolRules);
        ASSERT_EQ(s.size(), c.segments);
        if (s.empty()) continue;
        EXPECT_DOUBLE_EQ(s[0].a.x, c.a.x);
        EXPECT_DOUBLE_EQ(s[0].a.y, c.a.y);
        EXPECT_DOUBLE_EQ(s[0].b.x, c.b.x);
        EXPECT_DOUBLE_EQ(s[0].b.y, c.b.y);
    }
}

// A segment 0.0015 long in x and 0.001 in y: the engine keeps it (|dx| +
// |dy| = 0.0025 > 0.002), the tool box drops it (within 0.002 in both).
TEST(PitOutlineCore, ShortSegmentsByEachProgramsRule) {
    // Heights 0 at (0,0), 1 at (0.003, 0) and at (0, 0.002): level 0.5 cuts
    // at (0.0015, 0) and (0, 0.001).
    const std::vector<Point> p = {{0, 0}, {0.003, 0}, {0, 0.002}};
    const std::vector<float> z = {0, 1, 1};
    const std::vector<std::array<int32_t, 3>> t = {{1, 2, 3}};
    EXPECT_EQ(cut(p, z, t, 0.5f, 10, kEngineRules).size(), 1u);
    EXPECT_EQ(cut(p, z, t, 0.5f, 10, kToolRules).size(), 0u);
    // The capacity holds the count.
    const std::vector<std::array<int32_t, 3>> twice = {{1, 2, 3}, {1, 2, 3}};
    EXPECT_EQ(cut(p, z, twice, 0.5f, 1, kEngineRules).size(), 1u);
}

// Rows 2, 5, 9 kept: corners 2, 5, 9 become positions 1, 2, 3; row 3 (left
// out) and row 12 are not found and counted; corners 0 and -4 stay.
TEST(PitOutlineCore, CornersBecomePositions) {
    std::vector<std::array<int32_t, 3>> t = {{2, 5, 9}, {3, 0, -4}, {9, 12, 2}};
    const std::vector<int32_t> rows = {2, 5, 9};
    EXPECT_EQ(renumber(t, rows), 2);
    EXPECT_EQ(t[0], (std::array<int32_t, 3>{1, 2, 3}));
    EXPECT_EQ(t[1], (std::array<int32_t, 3>{3, 0, -4}));
    EXPECT_EQ(t[2], (std::array<int32_t, 3>{3, 12, 1}));
}

// Groups (2: 1, 3) and (1: 4), then the closing 0: points 1, 3 and 4 at or
// below the level are lifted to level + 0.01, point 2 not named, point 4
// above the level stays; a limit of 2 entries stops after the first group.
TEST(PitOutlineCore, BarrierPointsAreLifted) {
    const std::vector<int32_t> list = {2, 1, 3, 1, 4, 0};
    std::vector<float> z = {1.0f, 1.0f, 2.0f, 3.0f};
    lift(z, list, list.size(), 2.0f);
    EXPECT_EQ(z, (std::vector<float>{2.01f, 1.0f, 2.01f, 3.0f}));
    std::vector<float> w = {1.0f, 1.0f, 1.0f, 1.0f};
    lift(w, list, 2, 2.0f);
    EXPECT_EQ(w, (std::vector<float>{2.01f, 1.0f, 2.01f, 1.0f}));
}

// Segments of a closed square path of n unit steps, shuffled ends: one line
// of n + 1 points for n >= 4, nothing for n < 4 (a line needs 5 points); a
// gap wider than the tolerance ends the line.
TEST(PitOutlineCore, SegmentsJoinIntoLines) {
    auto ring = [](int n) {
        // n points around a circle of radius 10.
        std::vector<Segment> s;
        for (int k = 0; k < n; ++k) {
            const double a0 = 2 * std::numbers::pi * k / n, a1 = 2 * std::numbers::pi * (k + 1) / n;
            Segment g{{10 * std::cos(a0), 10 * std::sin(a0)}, {10 * std::cos(a1), 10 * std::sin(a1)}};
            if (k % 2 == 1) std::swap(g.a, g.b);
            s.push_back(g);
        }
        return s;
    };
    for (const int n : {3, 4, 12}) {
        SCOPED_TRACE(n);
        const auto lines = link(ring(n), 0.05);
        if (n < 4) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].size(), static_cast<size_t>(n) + 1);
        EXPECT_LT(apart(lines[0].front(), lines[0].back()), 0.05);
    }
    // Two rings far apart: two lines; the limit of lines keeps the first.
    std::vector<Segment> two = ring(12);
    for (Segment s : ring(8)) {
        s.a.x += 100;
        s.b.x += 100;
        two.push_back(s);
    }
    EXPECT_EQ(link(two, 0.05).size(), 2u);
    EXPECT_EQ(link(two, 0.05, 1).size(), 1u);

    // A ring of 12 whose seventh segment is moved by 0.001 in x: its ends
    // are 0.001 from its neighbours'. Grown within the start distance the
    // ring stays one closed line of 13 points; grown within 2e-5 no line
    // passes the moved piece, so no line closes and none holds the ring.
    std::vector<Segment> moved = ring(12);
    moved[6].a.x += 0.001;
    moved[6].b.x += 0.001;
    ASSERT_EQ(link(moved, 0.05).size(), 1u);
    EXPECT_EQ(link(moved, 0.05)[0].size(), 13u);
    const auto broken = link(moved, 0.05, kMaxLines, 2.0e-5);
    ASSERT_FALSE(broken.empty());
    for (const auto& l : broken) {
        EXPECT_LT(l.size(), 13u);
        EXPECT_GT(apart(l.front(), l.back()), 2.0e-5);
    }

    // levelLines is the cut and the joining in one: a square pyramid of
    // four triangles about its top (10 m) over the corners (0 m) cut at 5 m
    // gives four pieces, fewer than a line needs: no line at all.
    const std::vector<Point> p{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}};
    const std::vector<float> z{0, 0, 0, 0, 10};
    const std::vector<std::array<int32_t, 3>> t{{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}};
    EXPECT_EQ(cut(p, z, t, 5.0f, 10, kToolRules).size(), 4u);
    EXPECT_TRUE(levelLines(p, z, t, 5.0f, 10, kToolRules, Chaining{0.05, 0.05, kMaxLines}).empty());
}

// The order of writing: the longest closed line first as the outline, a
// closed line inside it an island, one partly outside a further part, an
// open line left out with closed false.
TEST(PitOutlineCore, TheOutlineItsIslandsAndParts) {
    auto square = [](double x0, double y0, double side, int perSide) {
        std::vector<Point> l;
        for (int k = 0; k < perSide; ++k) l.push_back({x0 + side * k / perSide, y0});
        for (int k = 0; k < perSide; ++k) l.push_back({x0 + side, y0 + side * k / perSide});
        for (int k = 0; k < perSide; ++k) l.push_back({x0 + side - side * k / perSide, y0 + side});
        for (int k = 0; k < perSide; ++k) l.push_back({x0, y0 + side - side * k / perSide});
        l.push_back({x0, y0});
        return l;
    };
    auto inside = [](double px, double py, std::span<const double> x, std::span<const double> y) {
        // The box of the outline square stands for it.
        const auto [xl, xr] = std::minmax_element(x.begin(), x.end());
        const auto [yl, yr] = std::minmax_element(y.begin(), y.end());
        return px > *xl && px < *xr && py > *yl && py < *yr;
    };
    std::vector<std::vector<Point>> lines = {square(2, 2, 2, 2), square(0, 0, 10, 10), square(8, 8, 5, 2)};
    std::vector<Point> open = square(20, 20, 1, 20);
    open.back().x += 1.0;
    lines.push_back(open);
    bool closed = true;
    const auto pieces = arrange(lines, 0.05, inside, closed);
    EXPECT_FALSE(closed);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].line, 1u);
    EXPECT_EQ(pieces[0].role, Role::Outline);
    EXPECT_EQ(pieces[1].line, 0u);  // 9 points before the 9 of line 2: the earlier first
    EXPECT_EQ(pieces[1].role, Role::Island);
    EXPECT_EQ(pieces[2].line, 2u);
    EXPECT_EQ(pieces[2].role, Role::Part);
}

}  // namespace
