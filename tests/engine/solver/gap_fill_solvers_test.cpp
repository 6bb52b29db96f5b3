// The two solves of the contour gap filling on one system: a strip of nodes
// whose first and last columns hold 10 and 40 and whose nodes between have
// no value, x lines of unequal spacing. Each open node's equation is the
// weighted average of its neighbours (weights 1 / spacing), so the exact
// solution is the straight line between the ends in the x coordinate. Both
// the conjugate gradients with incomplete Cholesky (LINUCG) and the
// multigrid solve (AMGCL_SOLVER_ISOL) reach it within their tolerance,
// return the prepared matrix alike (every coupling added to both diagonals
// and negated) and, with a capped iteration count, say so (status 5) and
// hand back their last iterate. The multigrid solve keeps a node whose start
// value is above 1.2e38 bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/solver/amgclsolv.h"
#include "tests/support/fixed_ends_strip.h"
#include "foundation/numerics/linucg.h"

namespace {

using Strip = FixedEndsStrip;

enum class Solve { ConjugateGradients, Multigrid };

// One solve; status 0, 4 or 5 (or 1 for refused work arrays).
int32_t run(Solve how, Strip& s, float& tolerance, int32_t& iterations) {
    int32_t status = 0;
    if (how == Solve::Multigrid) {
        AMGCLSOLV::AMGCL_SOLVER_ISOL(s.d, s.c, s.pairs, s.b, s.x, tolerance, s.n, s.m, iterations, status);
        return status;
    }
    const size_t n = static_cast<size_t>(s.n);
    std::vector<double> r(n), z(n), p(n), q(n), f(n), l(std::max<size_t>(s.c.size(), 1));
    int32_t node = 0;
    LINUCG({s.d, s.c, s.pairs, s.b, s.x, r, z, p, q, f, l, s.n, s.m}, tolerance, iterations, node, status);
    return status;
}

const char* name(Solve how) {
    return how == Solve::Multigrid ? "multigrid" : "conjugate gradients";
}

TEST(GapFillSolvers, BothReachTheStraightLineBetweenFixedEnds) {
    for (const Solve how : {Solve::ConjugateGradients, Solve::Multigrid}) {
        for (const float tol : {1e-5f, 1e-6f}) {
            SCOPED_TRACE(std::string(name(how)) + " " + std::to_string(tol));
            Strip strip(41, 9);
            const Strip before = strip;
            float tolerance = tol;
            int32_t iterations = 4000;
            ASSERT_EQ(run(how, strip, tolerance, iterations), 0);
            EXPECT_GT(iterations, 0);
            EXPECT_LT(iterations, 4000);
            EXPECT_LE(tolerance, tol);
            // The relative residual (multigrid) or the last change
            // (conjugate gradients) bounds the error by about the condition
            // of this small system times the tolerance; 1e3 tol is ample
            // and still far below the values' spacing along a row (0.7).
            for (size_t k = 0; k < strip.x.size(); ++k) EXPECT_NEAR(strip.x[k], strip.line(k), 1e3 * tol) << k;
            EXPECT_EQ(strip.x.front(), 10.0);
            EXPECT_EQ(strip.x.back(), 40.0);
            // The matrix comes back prepared alike: couplings added to the
            // diagonals of both their nodes, then negated.
            std::vector<double> d = before.d;
            for (int32_t e = 0; e < before.m; ++e) {
                d[static_cast<size_t>(before.pairs[2 * e] - 1)] += before.c[static_cast<size_t>(e)];
                d[static_cast<size_t>(before.pairs[2 * e + 1] - 1)] += before.c[static_cast<size_t>(e)];
            }
            for (size_t k = 0; k < d.size(); ++k) EXPECT_DOUBLE_EQ(strip.d[k], d[k]) << k;
            for (size_t e = 0; e < strip.c.size(); ++e) EXPECT_DOUBLE_EQ(strip.c[e], -before.c[e]) << e;
        }
    }
}

TEST(GapFillSolvers, ACappedIterationCountSaysSoAndKeepsTheLastIterate) {
    for (const Solve how : {Solve::ConjugateGradients, Solve::Multigrid}) {
        SCOPED_TRACE(name(how));
        Strip strip(60, 30);
        float tolerance = 1e-9f;
        int32_t iterations = 2;
        EXPECT_EQ(run(how, strip, tolerance, iterations), 5);
        EXPECT_GT(tolerance, 1e-9f);
        double worst = 0.0, moved = 0.0;
        for (size_t k = 0; k < strip.x.size(); ++k) {
            EXPECT_TRUE(std::isfinite(strip.x[k]));
            worst = std::max(worst, std::fabs(strip.x[k] - strip.line(k)));
            moved = std::max(moved, std::fabs(strip.x[k] - 25.0));
        }
        EXPECT_GT(worst, 1e-3) << "not there yet";
        EXPECT_GT(moved, 0.0) << "but on its way";
    }
    EXPECT_EQ(AMGCLSOLV::LAST.iterations, 2);
}

TEST(GapFillSolvers, AMarkerAboveTheLimitKeepsItsBits) {
    Strip strip(12, 3);
    // A node outside the domain: no couplings, its marker as start value.
    const float marker = 1.70141e38f;
    strip.x.push_back(static_cast<double>(marker));
    strip.d.push_back(0.0);
    strip.b.push_back(0.0);
    ++strip.n;
    float tolerance = 1e-6f;
    int32_t iterations = 4000;
    ASSERT_EQ(run(Solve::Multigrid, strip, tolerance, iterations), 0);
    EXPECT_EQ(std::bit_cast<uint64_t>(strip.x.back()), std::bit_cast<uint64_t>(static_cast<double>(marker)));
    EXPECT_EQ(strip.b.back(), 0.0) << "the marker enters the solve as 0";
    for (size_t k = 0; k + 1 < strip.x.size(); ++k) EXPECT_NEAR(strip.x[k], strip.line(k), 1e-2) << k;
    // Arrays shorter than the counts say: nothing solved, status 1.
    Strip short_(5, 2);
    const std::vector<double> x = short_.x;
    int32_t it = 10, status = 0;
    float tol = 1e-6f;
    AMGCLSOLV::AMGCL_SOLVER_ISOL(short_.d, short_.c, short_.pairs, short_.b, short_.x, tol, short_.n + 5, short_.m,
                                 it, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(short_.x, x);
}

}  // namespace
