#include "linucgd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "flow_system_fixture.h"

namespace {

struct Outcome {
    int32_t status = -1;
    int32_t iterations = 0;
    int32_t node = 0;
    float tolh = 0.0f;
    std::vector<double> d, ad, x, w;
};

// LINUCGD on copies of the system; w starts with 123 everywhere.
Outcome solve(const FlowSystem& s, float tolh, float tolr = 0.0f, int32_t maxit = 1000) {
    const size_t n = s.d.size(), m = s.ad.size();
    Outcome run;
    run.d = s.d;
    run.ad = s.ad;
    run.x = s.x;
    run.w.assign(n, 123.0);
    std::vector<double> r(n), z(n), p(n), q(n), piv(n), c(m);
    run.tolh = tolh;
    run.iterations = maxit;
    LINUCGD(run.d, run.ad, s.ind, s.rs, run.x, r, z, p, q, run.w, piv, c, s.n(), s.m(), run.tolh, tolr,
            run.iterations, run.node, run.status);
    return run;
}

FlowSystem diagonalOnly() {
    FlowSystem s;
    s.node(2.0, 2.0, 0.0);
    s.node(0.0, 0.0, 7.0);  // no term and no connection
    s.node(4.0, 8.0, 0.0);
    return s;
}

}  // namespace

// Without connections the preconditioner is the inverse diagonal: the first
// step is exact, a node without any term keeps its start head.
TEST(Linucgd, DiagonalSystemIsExactInOneStep) {
    const Outcome run = solve(diagonalOnly(), 1e-6f);
    EXPECT_EQ(run.status, 0);
    EXPECT_LE(run.iterations, 2);
    EXPECT_DOUBLE_EQ(run.x[0], 1.0);
    EXPECT_EQ(run.x[1], 7.0);
    EXPECT_DOUBLE_EQ(run.x[2], 2.0);
    EXPECT_EQ(run.w, std::vector<double>(3, 123.0));  // no residual check without tolr
}

TEST(Linucgd, NothingToSolve) {
    // No nodes: converged at the first test with no change.
    Outcome run = solve(FlowSystem{}, 0.01f);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.iterations, 1);
    EXPECT_EQ(run.tolh, 0.0f);
    // A start that solves the system exactly (one head everywhere, terms
    // that add up without rounding): no step at all.
    FlowSystem s;
    for (const double own : {1.0, 0.5, 0.25, 1.0}) s.node(own, own * 100.0, 100.0);
    s.connect(1, 2, 0.25);
    s.connect(2, 3, 0.5);
    s.connect(3, 4, 0.125);
    run = solve(s, 1e-12f);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.iterations, 1);
    EXPECT_EQ(run.x, s.x);
}

// The caller's d and ad come back as the full diagonal and the negated
// off-diagonal values.
TEST(Linucgd, CompletesTheCallersMatrix) {
    FlowSystem s;
    s.node(1.0, 10.0, 0.0);
    s.node(0.5, 0.0, 0.0);
    s.connect(1, 2, 2.0);
    const Outcome run = solve(s, 1e-10f);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.d, (std::vector<double>{3.0, 2.5}));
    EXPECT_EQ(run.ad, (std::vector<double>{-2.0}));
    EXPECT_NEAR(run.x[0], 10.0 * 2.5 / (3.0 * 2.5 - 4.0), 1e-8);
    EXPECT_NEAR(run.x[1], 2.0 * run.x[0] / 2.5, 1e-8);
}

// A node without own term whose connections all carry 0 has a zero pivot at
// each connection it starts: 1000 are tolerated (its head stays), the
// 1001st ends the call with status 4 and the node, the heads unchanged.
TEST(Linucgd, ZeroPivotLimit) {
    for (const int32_t links : {1000, 1001}) {
        FlowSystem s;
        const int32_t dry = s.node(0.0, 0.0, 33.0);
        for (int32_t k = 0; k < links; ++k) s.connect(dry, s.node(1.0, 5.0, 0.0), 0.0);
        const Outcome run = solve(s, 1e-8f);
        if (links == 1000) {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.x[0], 33.0);
            EXPECT_DOUBLE_EQ(run.x[links], 5.0);
        } else {
            EXPECT_EQ(run.status, 4);
            EXPECT_EQ(run.node, dry);
            EXPECT_EQ(run.x, s.x);
        }
    }
}

// With a limit of k the heads are updated k + 1 times before status 5,
// which reports k + 1 iterations and keeps the last heads.
TEST(Linucgd, IterationLimit) {
    const FlowSystem s = gridSystem(8, 8, 2);
    const Outcome run = solve(s, 1e-30f, 0.0f, 2);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.iterations, 3);
    EXPECT_GT(run.tolh, 0.0f);
    EXPECT_NE(run.x, s.x);
}

// A tolerance that never lets the convergence test pass: once the exact
// solution is reached every product is 0, and the next direction starts
// anew instead of dividing 0 by 0.
TEST(Linucgd, NoNaNAfterTheExactSolution) {
    const Outcome run = solve(diagonalOnly(), 0.0f, 0.0f, 5);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.iterations, 6);
    EXPECT_DOUBLE_EQ(run.x[0], 1.0);
    EXPECT_DOUBLE_EQ(run.x[2], 2.0);
}

// A right-hand side, a term or a start head that is not a finite number is
// never converged: status 5 at once, the heads stay finite.
TEST(Linucgd, NotFiniteInputIsNeverConverged) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int which = 0; which < 4; ++which) {
        FlowSystem s = gridSystem(4, 3, 1);
        if (which == 0) s.rs[5] = nan;
        if (which == 1) s.d[5] = nan;
        if (which == 2) s.ad[3] = inf;
        if (which == 3) s.x[5] = inf;
        const Outcome run = solve(s, 1e-3f, 1e-6f);
        EXPECT_EQ(run.status, 5) << which;
        if (which != 3) {
            for (double v : run.x) EXPECT_TRUE(std::isfinite(v)) << which;
        }
    }
}

// With a residual tolerance the test also asks for a small residual: a
// stiff connection makes small head changes hide a large residual, and the
// iteration goes on until the residual is within the tolerance.
TEST(Linucgd, ResidualCheckTightensTheHeadTolerance) {
    FlowSystem s = gridSystem(6, 5, 2);
    for (double& a : s.ad) a *= 1e6;
    const Outcome heads = solve(s, 1e-4f);
    const Outcome residual = solve(s, 1e-4f, 1e-3f);
    EXPECT_EQ(heads.status, 0);
    EXPECT_EQ(residual.status, 0);
    EXPECT_GT(residual.iterations, heads.iterations);
    EXPECT_LE(s.residual(residual.x), 1e-3);
    EXPECT_GT(s.residual(heads.x), 1e-3);
}
