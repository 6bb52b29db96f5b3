// The conjugate gradients of the gap filling on a plate with fixed ends
// (the first and last columns 10 and 40, every node between without value,
// x lines of unequal spacing): the equations of the open nodes are the
// weighted averages of their neighbours, so the solution is the harmonic
// field of the straight line between the ends in the x coordinate, reached
// within the tolerance; a capped pass count gives status 5 with the last iterate and
// its change; a tolerance of 1 or more makes no pass; an empty row keeps
// its start value; a vanishing pivot gives status 4 with its node.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/support/fixed_ends_strip.h"
#include "foundation/numerics/linucg.h"

namespace {

// A plate of nx x ny nodes (fixed_ends_strip.h) with the work arrays of
// the conjugate gradients.
struct Plate : FixedEndsStrip {
    std::vector<double> r, z, p, q, f, l;
    Plate(int32_t columns, int32_t rows) : FixedEndsStrip(columns, rows) {
        for (auto* v : {&r, &z, &p, &q, &f}) v->assign(static_cast<size_t>(n), 0.0);
        l.assign(std::max<size_t>(c.size(), 1), 0.0);
    }
    void solve(float& tolerance, int32_t& passes, int32_t& node, int32_t& status) {
        LINUCG({.d = d,
                .c = c,
                .pairs = pairs,
                .b = b,
                .x = x,
                .r = r,
                .z = z,
                .p = p,
                .q = q,
                .f = f,
                .l = l,
                .n = n,
                .m = m},
               tolerance, passes, node, status);
    }
};

TEST(Linucg, APlateWithFixedEndsReachesTheStraightLine) {
    for (const float tol : {1e-5f, 1e-6f}) {
        Plate strip(41, 9);
        float tolerance = tol;
        int32_t passes = 4000, node = 0, status = -1;
        strip.solve(tolerance, passes, node, status);
        ASSERT_EQ(status, 0);
        EXPECT_GT(passes, 0);
        EXPECT_LT(passes, 4000);
        EXPECT_LT(tolerance, tol);
        for (size_t k = 0; k < strip.x.size(); ++k) EXPECT_NEAR(strip.x[k], strip.line(k), 1e3 * tol) << k;
        EXPECT_EQ(strip.x.front(), 10.0);
        EXPECT_EQ(strip.x.back(), 40.0);
    }
}

// Values that must come down from their start: a plate whose open nodes
// start at 50 between fixed columns of 0 and 10 reaches its straight line
// (a stop at the first pass in which no value rises would leave it near
// the start).
TEST(Linucg, ValuesComingDownFromTheirStartReachTheSolution) {
    Plate plate(30, 6);
    for (size_t k = 0; k < plate.x.size(); ++k) {
        const size_t i = k % 30;
        if (i == 0) plate.b[k] = plate.x[k] = 0.0;
        else if (i == 29) plate.b[k] = plate.x[k] = 10.0;
        else plate.x[k] = 50.0;
    }
    // The fixed values entered the right-hand sides of their neighbours.
    for (size_t k = 0; k < plate.x.size(); ++k) {
        const size_t i = k % 30;
        const double w1 = 1.0 / (plate.s[1] - plate.s[0]), w28 = 1.0 / (plate.s[29] - plate.s[28]);
        if (i == 1) plate.b[k] -= w1 * 10.0;
        if (i == 28) plate.b[k] += w28 * (10.0 - 40.0);
    }
    float tolerance = 1e-6f;
    int32_t passes = 4000, node = 0, status = -1;
    plate.solve(tolerance, passes, node, status);
    ASSERT_EQ(status, 0);
    for (size_t k = 0; k < plate.x.size(); ++k) {
        const double at = plate.s[k % 30];
        EXPECT_NEAR(plate.x[k], 10.0 * (at - plate.s.front()) / (plate.s.back() - plate.s.front()), 1e-3) << k;
    }
}

TEST(Linucg, ACappedPassCountEndsWithTheLastIterate) {
    Plate strip(60, 30);
    float tolerance = 1e-6f;
    int32_t passes = 3, node = 0, status = -1;
    strip.solve(tolerance, passes, node, status);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(passes, 3) << "the limit is left as given";
    EXPECT_GT(tolerance, 1e-6f) << "the last change";
    // The last iterate moved from the start towards the line but is not
    // there yet.
    double worst = 0.0;
    for (size_t k = 0; k < strip.x.size(); ++k) worst = std::max(worst, std::fabs(strip.x[k] - strip.line(k)));
    EXPECT_GT(worst, 1e-3);
}

TEST(Linucg, NoPassAnEmptyRowAndAVanishingPivot) {
    {
        Plate strip(5, 3);
        const std::vector<double> start = strip.x;
        float tolerance = 1.0f;
        int32_t passes = 4000, node = 0, status = -1;
        strip.solve(tolerance, passes, node, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(passes, 0);
        EXPECT_EQ(tolerance, 1.0f);
        EXPECT_EQ(strip.x, start);
    }
    {
        // Two nodes, one without anything: it keeps its start value.
        std::vector<double> d{1.0, 0.0}, c, b{7.0, 0.0}, x{7.0, 1e38}, r(2), z(2), p(2), q(2), f(2), l(1);
        std::vector<int32_t> pairs;
        float tolerance = 1e-6f;
        int32_t passes = 10, node = 0, status = -1;
        LINUCG({.d = d,
                .c = c,
                .pairs = pairs,
                .b = b,
                .x = x,
                .r = r,
                .z = z,
                .p = p,
                .q = q,
                .f = f,
                .l = l,
                .n = 2,
                .m = 0},
               tolerance, passes, node, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(x[0], 7.0);
        EXPECT_EQ(x[1], 1e38);
    }
    {
        // Node 1 of a diagonal of 1e-30 (its coupling of 1e-31 added).
        std::vector<double> d{0.9e-30, 1.0}, c{1e-31}, b{0.0, 0.0}, x{1.0, 2.0}, r(2), z(2), p(2), q(2), f(2), l(1);
        std::vector<int32_t> pairs{1, 2};
        float tolerance = 1e-6f;
        int32_t passes = 10, node = 0, status = -1;
        LINUCG({.d = d,
                .c = c,
                .pairs = pairs,
                .b = b,
                .x = x,
                .r = r,
                .z = z,
                .p = p,
                .q = q,
                .f = f,
                .l = l,
                .n = 2,
                .m = 1},
               tolerance, passes, node, status);
        EXPECT_EQ(status, 4);
        EXPECT_EQ(node, 1);
        EXPECT_EQ(x[0], 1.0);
    }
}

}  // namespace
