// The bracketing search and the resampling rule that the engine's and the
// tool box's grid exports share: a point on a line takes the cell below or
// above it by the direction of the search, points outside get no bracket,
// a stale hint beyond the lines restarts where each program wants it, and
// the resampled value of a bilinear field against its closed form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/contours/contour_gridexport.h"

namespace {

using namespace GRIDEXPORT;

TEST(ContourGridExport, TheBracketingSearch) {
    const std::vector<double> c = {0.0, 10.0, 20.0, 30.0};
    struct Case {
        double p;
        int32_t hint, lo, hi, hintAfter;
    };
    const Case cases[] = {
        {5.0, 1, 1, 2, 2},     // upward from line 1
        {20.0, 1, 2, 3, 3},    // on line 3, searched upward: the cell below
        {20.0, 4, 3, 4, 3},    // on line 3, searched downward: the cell above
        {0.0, 1, 1, 2, 1},     // on the first line
        {30.0, 2, 3, 4, 4},    // on the last line
        {-1.0, 3, 0, 0, 1},    // outside below
        {31.0, 1, 0, 0, 1},    // outside above
        {15.0, 9, 2, 3, 3},    // a hint beyond the lines starts at line 1 (the tool box)
    };
    for (const Case& k : cases) {
        int32_t hint = k.hint, lo = -1, hi = -1;
        bracket(c, k.p, hint, lo, hi);
        EXPECT_EQ(lo, k.lo) << k.p << " from " << k.hint;
        EXPECT_EQ(hi, k.hi) << k.p << " from " << k.hint;
        EXPECT_EQ(hint, k.hintAfter) << k.p << " from " << k.hint;
    }
    // The engine restarts a stale hint at the last line: downward then.
    int32_t hint = 9, lo = 0, hi = 0;
    bracket(c, 20.0, hint, lo, hi, true);
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 4);
    // Fewer than two lines: no bracket.
    bracket(std::vector<double>{1.0}, 1.0, hint, lo, hi);
    EXPECT_EQ(lo, 0);
}

TEST(ContourGridExport, TheResamplingRule) {
    // z = 1 + 2x + 3y + 0.5xy on uneven lines: the bilinear interpolation of
    // the four corners is exact for it inside every cell.
    const std::vector<double> gx = {0.0, 1.0, 3.0, 7.0}, gy = {0.0, 2.0, 2.5};
    auto z = [](double x, double y) { return 1.0 + 2.0 * x + 3.0 * y + 0.5 * x * y; };
    std::vector<float> nodes;
    for (double y : gy)
        for (double x : gx) nodes.push_back(static_cast<float>(z(x, y)));
    SearchHints hints;
    for (double x : {0.0, 0.5, 2.2, 6.9, 7.0})
        for (double y : {0.0, 1.3, 2.5}) {
            float v = 0.0f;
            ASSERT_TRUE(sample(gx, gy, nodes, x, y, hints, v)) << x << " " << y;
            EXPECT_NEAR(v, z(x, y), 1e-5 * std::fabs(z(x, y))) << x << " " << y;
        }
    float v = 0.0f;
    EXPECT_FALSE(sample(gx, gy, nodes, 7.01, 1.0, hints, v));
    // A corner without value: no value in its cell, also on its border
    // reached by an upward search.
    nodes[1] = -1e38f;  // node (2, 1)
    EXPECT_FALSE(sample(gx, gy, nodes, 0.5, 0.5, hints, v));
    EXPECT_TRUE(sample(gx, gy, nodes, 5.0, 0.5, hints, v));
    float lo = 0.0f, hi = 0.0f;
    valueRange(nodes, lo, hi);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, static_cast<float>(z(7.0, 2.5)));
}

}  // namespace
