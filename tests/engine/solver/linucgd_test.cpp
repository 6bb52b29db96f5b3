#include "foundation/numerics/linucgd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/flow_system_fixture.h"

namespace {

struct Outcome {
    int32_t status = -1;
    int32_t iterations = 0;
    int32_t node = 0;
    float tolh = 0.0f;
    std::vector<double> d, ad, x, w;
};

// Copies of the system's terms and start heads; w starts with 123
// everywhere.
Outcome copies(const FlowSystem& s) {
    Outcome run;
    run.d = s.d;
    run.ad = s.ad;
    run.x = s.x;
    run.w.assign(s.d.size(), 123.0);
    return run;
}

// LINUCGD on copies of the system.
Outcome solve(const FlowSystem& s, float tolh, float tolr = 0.0f, int32_t maxit = 1000, CgRows* kept = nullptr,
              int32_t threads = 0, int32_t working = 0) {
    const size_t n = s.d.size(), m = s.ad.size();
    Outcome run = copies(s);
    std::vector<double> r(n), z(n), p(n), q(n), piv(n), c(m);
    LinucgdArguments cg{run.d, run.ad, s.ind, s.rs, run.x, r, z, p, q, run.w, piv, c, s.n(), s.m()};
    cg.tolh = tolh;
    cg.tolr = tolr;
    cg.maxit = maxit;
    cg.kept = kept;
    cg.threads = threads;
    cg.working = working;
    LINUCGD(cg, run.status);
    run.tolh = cg.tolh;
    run.iterations = cg.maxit;
    run.node = cg.node;
    return run;
}

FlowSystem diagonalOnly() {
    FlowSystem s;
    s.node(2.0, 2.0, 0.0);
    s.node(0.0, 0.0, 7.0);  // no term and no connection
    s.node(4.0, 8.0, 0.0);
    return s;
}

// The iteration as written down step by step, every vector operation a
// walk of its own over the nodes or along the connection list in list
// order: the heads, the iteration count and the last head change that
// LINUCGD must give to the last bit, whatever form it walks the matrix in.
Outcome plainWalk(const FlowSystem& s, float tolh, float tolr = 0.0f, int32_t maxit = 1000) {
    const size_t n = s.d.size(), m = s.ad.size();
    Outcome run = copies(s);
    std::vector<double>& d = run.d;
    std::vector<double>& a = run.ad;
    std::vector<double>& x = run.x;
    const auto end = [&](size_t k, int e) {
        return static_cast<size_t>(s.ind[2 * k + static_cast<size_t>(e)] - 1);
    };
    for (size_t k = 0; k < m; ++k) {
        d[end(k, 0)] += a[k];
        d[end(k, 1)] += a[k];
    }
    for (size_t k = 0; k < m; ++k) a[k] = 0.0 - a[k];
    std::vector<double> piv(d), c(m);
    std::vector<std::pair<size_t, double>> frozen;
    for (size_t k = 0; k < m; ++k) {
        // A pivot vanishes at 1e-25, or at 1e-25 times a diagonal below 1.
        if (std::fabs(piv[end(k, 0)]) > 1e-25 * std::min(1.0, std::fabs(d[end(k, 0)]))) {
            c[k] = a[k] / piv[end(k, 0)];
            piv[end(k, 1)] -= a[k] * c[k];
        } else {
            c[k] = 0.0;
            if (frozen.size() == 1000) {
                run.status = 4;
                run.node = static_cast<int32_t>(end(k, 0)) + 1;
                run.tolh = tolh;
                run.iterations = maxit;
                return run;
            }
            frozen.emplace_back(end(k, 0), x[end(k, 0)]);
        }
    }
    const auto times = [&](const std::vector<double>& y) {
        std::vector<double> ay(n);
        for (size_t v = 0; v < n; ++v) ay[v] = d[v] * y[v];
        for (size_t k = 0; k < m; ++k) {
            ay[end(k, 0)] += a[k] * y[end(k, 1)];
            ay[end(k, 1)] += a[k] * y[end(k, 0)];
        }
        return ay;
    };
    const auto residual = [&]() {
        std::vector<double> res(s.rs);
        for (size_t v = 0; v < n; ++v) res[v] -= d[v] * x[v];
        for (size_t k = 0; k < m; ++k) {
            res[end(k, 0)] -= a[k] * x[end(k, 1)];
            res[end(k, 1)] -= a[k] * x[end(k, 0)];
        }
        return res;
    };
    const auto precondition = [&](const std::vector<double>& res) {
        std::vector<double> zz(res);
        for (size_t k = 0; k < m; ++k) zz[end(k, 1)] -= zz[end(k, 0)] * c[k];
        for (size_t v = 0; v < n; ++v)
            zz[v] = std::fabs(piv[v]) > 1e-20 * std::min(1.0, std::fabs(d[v])) ? zz[v] / piv[v] : 0.0;
        for (size_t k = m; k-- > 0;) zz[end(k, 0)] -= zz[end(k, 1)] * c[k];
        return zz;
    };
    // A sum over the nodes: the partial sums of the blocks of kCgSumRows
    // nodes, each in node order, added in block order.
    const auto dotOf = [&](const std::vector<double>& u, const std::vector<double>& y) {
        double sum = 0.0;
        for (size_t from = 0; from < n; from += kCgSumRows) {
            double partial = 0.0;
            for (size_t v = from; v < std::min(n, from + kCgSumRows); ++v) partial += u[v] * y[v];
            sum += partial;
        }
        return sum;
    };
    std::vector<double> r = residual();
    std::vector<double> z = precondition(r);
    std::vector<double> p = z;
    double tolerance = tolh, dmax = 0.0;
    int32_t it = 1;
    // The head changes so far: from the last 16 the rate by which they
    // fall, and from it the distance the heads still have to go.
    std::vector<double> changes;
    const auto stillToGo = [&]() {
        if (changes.size() < 2) return 0.0;
        const size_t span = std::min<size_t>(changes.size() - 1, 15);
        const double now = changes.back(), before = changes[changes.size() - 1 - span];
        if (now == 0.0) return 0.0;
        if (!(before > now)) return HUGE_VAL;
        const double rho = std::pow(now / before, 1.0 / static_cast<double>(span));
        return now * rho / (1.0 - rho);
    };
    bool headsSettled = false;
    const auto finish = [&](int32_t code) {
        run.status = code;
        run.iterations = it;
        run.tolh = static_cast<float>(dmax);
        return run;
    };
    for (;;) {
        const std::vector<double> q = times(p);
        const double rz = dotOf(r, z), pq = dotOf(p, q);
        double pmax = 0.0;
        for (size_t v = 0; v < n; ++v) pmax = std::fmax(pmax, std::fabs(p[v]));
        if (!std::isfinite(rz) || !std::isfinite(pq)) return finish(5);
        const double alpha = pq == 0.0 ? 0.0 : rz / pq;
        if (!std::isfinite(alpha) || !std::isfinite(std::fabs(alpha) * pmax)) return finish(5);
        for (size_t v = 0; v < n; ++v) x[v] += alpha * p[v];
        dmax = std::fabs(alpha) * pmax;
        changes.push_back(dmax);
        const bool settled = dmax < tolerance && stillToGo() < 0.5 * tolerance;
        if (dmax < tolerance && !settled && tolr == 0.0f) headsSettled = true;
        if (settled) {
            for (const auto& [v, head] : frozen) x[v] = head;
            bool converged = true;
            if (tolr != 0.0f) {
                run.w = residual();
                for (const auto& [v, head] : frozen) run.w[v] = 0.0;
                double rmax = 0.0;
                for (double e : run.w) rmax = std::fmax(rmax, std::fabs(e));
                if (rmax > tolr && dmax > 1e-12) {
                    tolerance = 0.1f * std::fmin(static_cast<float>(tolerance), static_cast<float>(dmax));
                    converged = false;
                }
            }
            if (converged) return finish(0);
        }
        if (it > maxit) {
            if (!headsSettled) return finish(5);
            for (const auto& [v, head] : frozen) x[v] = head;
            return finish(0);
        }
        ++it;
        for (size_t v = 0; v < n; ++v) r[v] -= alpha * q[v];
        z = precondition(r);
        const double beta = rz == 0.0 ? 0.0 : dotOf(r, z) / rz;
        if (!std::isfinite(beta)) return finish(5);
        for (size_t v = 0; v < n; ++v) p[v] = z[v] + beta * p[v];
    }
}

// The connection list in another order (each connection's ends swapped,
// the list reversed): a list that is not grouped by first nodes.
FlowSystem reordered(FlowSystem s) {
    const size_t m = s.ad.size();
    FlowSystem t = s;
    for (size_t k = 0; k < m; ++k) {
        t.ad[k] = s.ad[m - 1 - k];
        t.ind[2 * k] = s.ind[2 * (m - 1 - k) + 1];
        t.ind[2 * k + 1] = s.ind[2 * (m - 1 - k)];
    }
    return t;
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
    for (const int32_t threads : {0, 3}) {
        const Outcome run = solve(s, 1e-10f, 0.0f, 1000, nullptr, threads);
        EXPECT_EQ(run.status, 0) << threads;
        EXPECT_EQ(run.d, (std::vector<double>{3.0, 2.5})) << threads;
        EXPECT_EQ(run.ad, (std::vector<double>{-2.0})) << threads;
        EXPECT_NEAR(run.x[0], 10.0 * 2.5 / (3.0 * 2.5 - 4.0), 1e-8) << threads;
        EXPECT_NEAR(run.x[1], 2.0 * run.x[0] / 2.5, 1e-8) << threads;
    }
}

// A node without own term whose connections all carry 0 has a zero pivot at
// each connection it starts: 1000 are tolerated (its head stays), the
// 1001st ends the call with status 4 and the node, the heads unchanged.
TEST(Linucgd, ZeroPivotLimit) {
    // On the calling thread and shared by threads.
    for (const int32_t threads : {0, 4}) {
        for (const int32_t links : {1000, 1001}) {
            FlowSystem s;
            const int32_t dry = s.node(0.0, 0.0, 33.0);
            for (int32_t k = 0; k < links; ++k) s.connect(dry, s.node(1.0, 5.0, 0.0), 0.0);
            const Outcome run = solve(s, 1e-8f, 0.0f, 1000, nullptr, threads);
            if (links == 1000) {
                EXPECT_EQ(run.status, 0) << threads;
                EXPECT_EQ(run.x[0], 33.0) << threads;
                EXPECT_DOUBLE_EQ(run.x[links], 5.0) << threads;
            } else {
                EXPECT_EQ(run.status, 4) << threads;
                EXPECT_EQ(run.node, dry) << threads;
                EXPECT_EQ(run.x, s.x) << threads;
            }
        }
        // Dry nodes of two connections each between wet ones: the zero
        // pivots count in list order, so the 501st dry node's first
        // connection is the 1001st.
        for (const int32_t dryNodes : {500, 501}) {
            FlowSystem s;
            std::vector<int32_t> dry;
            for (int32_t e = 0; e < dryNodes; ++e) {
                dry.push_back(s.node(0.0, 0.0, 40.0 + e));
                const int32_t first = s.node(1.0, 2.0, 0.0);
                const int32_t second = s.node(2.0, 1.0, 0.0);
                s.connect(dry.back(), first, 0.0);
                s.connect(dry.back(), second, 0.0);
                s.connect(first, second, 0.5);
            }
            const Outcome run = solve(s, 1e-8f, 0.0f, 1000, nullptr, threads);
            const Outcome plain = plainWalk(s, 1e-8f);
            EXPECT_EQ(run.status, plain.status) << threads << " " << dryNodes;
            EXPECT_EQ(run.node, plain.node) << threads << " " << dryNodes;
            EXPECT_EQ(run.x, plain.x) << threads << " " << dryNodes;
            if (dryNodes == 501) {
                EXPECT_EQ(run.status, 4) << threads;
                EXPECT_EQ(run.node, dry.back()) << threads;
            } else {
                EXPECT_EQ(run.status, 0) << threads;
                EXPECT_EQ(run.x[static_cast<size_t>(dry.back() - 1)], 40.0 + 499) << threads;
            }
        }
    }
}

// Nodes whose terms all lie far below those of the others, down to 1e-30 of
// them (a tight cell beside ordinary ones in a system scaled so that its
// largest conductance is 1), are solved at the scale of their own terms:
// their pivots are about their diagonals, not vanished ones. Every case
// starts at 100 m and has its heads on the hand values to 1e-6 m, on the
// calling thread and on a team, the tight nodes among them:
// - a tight row beside an ordinary one, each of 10 nodes between given
//   heads of 100 and 99 m on the outer faces (the half-cell conductance 2 C
//   at each end): both on the line 100 - 0.1 (i - 1/2), no flow between them;
// - a tight node (the fifth) in a row of ordinary ones: the faces'
//   resistances in series, 1/2 at each outer face, 1 between ordinary nodes
//   and (1 + t) / (2 t) on each side of the tight node (the harmonic mean of
//   1 and t), the heads falling along them (99.5 m at the tight node).
TEST(Linucgd, NodesOfTinyTermsAreSolvedAtTheirOwnScale) {
    constexpr int32_t kNodes = 10;
    for (const double t : {1e-16, 1e-21, 1e-24, 1e-26, 1e-30}) {
        FlowSystem rows;
        for (const double c : {1.0, t}) {
            const int32_t first = rows.n() + 1;
            for (int32_t i = 0; i < kNodes; ++i) {
                const double face = i == 0 ? 100.0 : i == kNodes - 1 ? 99.0 : 0.0;
                const double own = face != 0.0 ? 2.0 * c : 0.0;
                rows.node(own, own * face, 100.0);
            }
            for (int32_t i = 0; i + 1 < kNodes; ++i) rows.connect(first + i, first + i + 1, c);
        }
        for (int32_t i = 1; i <= kNodes; ++i) rows.connect(i, kNodes + i, 2.0 * t / (1.0 + t));
        std::vector<double> rowHeads;
        for (int32_t row = 0; row < 2; ++row)
            for (int32_t i = 1; i <= kNodes; ++i) rowHeads.push_back(100.0 - 0.1 * (i - 0.5));

        FlowSystem series;
        const auto kf = [t](int32_t i) { return i == 5 ? t : 1.0; };
        for (int32_t i = 1; i <= kNodes; ++i) {
            const double face = i == 1 ? 100.0 : i == kNodes ? 99.0 : 0.0;
            const double own = face != 0.0 ? 2.0 * kf(i) : 0.0;
            series.node(own, own * face, 100.0);
        }
        for (int32_t i = 1; i < kNodes; ++i)
            series.connect(i, i + 1, 2.0 * kf(i) * kf(i + 1) / (kf(i) + kf(i + 1)));
        // The resistance from the west face to each node, and through the row.
        std::vector<double> reach(kNodes + 1, 0.0);
        reach[1] = 0.5 / kf(1);
        for (int32_t i = 2; i <= kNodes; ++i) reach[i] = reach[i - 1] + 0.5 / kf(i - 1) + 0.5 / kf(i);
        const double q = 1.0 / (reach[kNodes] + 0.5 / kf(kNodes));
        std::vector<double> seriesHeads;
        for (int32_t i = 1; i <= kNodes; ++i) seriesHeads.push_back(100.0 - q * reach[i]);
        EXPECT_NEAR(seriesHeads[4], 99.5, 1e-6 + 10.0 * t);

        for (const auto& [name, system, heads] :
             {std::tuple{"rows", rows, rowHeads}, std::tuple{"series", series, seriesHeads}}) {
            for (const int32_t threads : {0, 3}) {
                const Outcome run = solve(system, 1e-9f, 0.0f, 1000, nullptr, threads);
                ASSERT_EQ(run.status, 0) << name << " " << t << " " << threads;
                for (size_t v = 0; v < heads.size(); ++v)
                    EXPECT_NEAR(run.x[v], heads[v], 1e-6) << name << " " << t << " node " << v + 1;
                const Outcome plain = plainWalk(system, 1e-9f);
                EXPECT_EQ(run.x, plain.x) << name << " " << t << " " << threads;
            }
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

// A head change below the tolerance is not yet heads within it of the
// solution: on a large grid the changes fall slowly, and the steps still to
// come add up to many times the last one (on 150 x 150 volumes the heads
// stood 7.6 times the tolerance from the solution). The solve ends where the
// rate of the last changes leaves less than the tolerance to go: the heads
// lie within the tolerance of the solution reached at 1e-12, steady and with
// storage, on square blocks and on long ones, at two tolerances.
TEST(Linucgd, TheHeadsEndWithinTheToleranceOfTheSolution) {
    struct Case {
        const char* name;
        FlowSystem system;
        float tolh;
    };
    const auto steady = [](int32_t nx, int32_t ny) {
        FlowSystem s = givenHeadSystem(nx, ny, 1);
        for (double& a : s.ad) a = std::max(a, 0.0);
        return s;
    };
    const std::vector<Case> cases = {
        {"steady 150 x 150", steady(150, 150), 5e-5f},
        {"steady 400 x 60", steady(400, 60), 5e-5f},
        {"steady 150 x 150, fine tolerance", steady(150, 150), 1e-6f},
        {"storage 200 x 200", gridSystem(200, 200, 1), 5e-5f},
    };
    for (const Case& c : cases) {
        const Outcome solution = solve(c.system, 1e-12f, 0.0f, 100000);
        ASSERT_EQ(solution.status, 0) << c.name;
        const Outcome run = solve(c.system, c.tolh);
        ASSERT_EQ(run.status, 0) << c.name;
        double farthest = 0.0;
        for (size_t v = 0; v < run.x.size(); ++v)
            farthest = std::max(farthest, std::fabs(run.x[v] - solution.x[v]));
        EXPECT_LE(farthest, c.tolh) << c.name << " after " << run.iterations << " iterations";
    }
}

// Whatever the order of the list and whichever test ends the iteration, the
// solve gives the heads, iteration count and head change of the iteration
// written down step by step, to the last bit: the list of the model build
// (grouped by first nodes, wells first) and lists that are not grouped so;
// the residual check with its tightened tolerance, the iteration limit,
// frozen zero pivots and the given-head system with its marked
// conductances (the driver's copy has them at 0).
TEST(Linucgd, SameHeadsAsTheStepByStepIteration) {
    struct Case {
        const char* name;
        FlowSystem system;
        float tolh, tolr;
        int32_t maxit;
    };
    FlowSystem stiff = gridSystem(9, 7, 3, 11);
    for (double& a : stiff.ad) a *= 1e6;
    FlowSystem given = givenHeadSystem(12, 6, 3);
    for (double& a : given.ad) a = std::max(a, 0.0);
    // Two wells ahead of a grid, each joined to volumes of the grid, and a
    // dry node without term whose connections carry 0 (zero pivots).
    FlowSystem wells;
    wells.node(1e-3, 0.5, 95.0);
    wells.node(0.0, -0.02, 95.0);
    wells.node(0.0, 0.0, 40.0);
    const FlowSystem grid = gridSystem(10, 8, 2, 3);
    for (int32_t v = 0; v < grid.n(); ++v)
        wells.node(grid.d[static_cast<size_t>(v)], grid.rs[static_cast<size_t>(v)],
                   grid.x[static_cast<size_t>(v)]);
    for (const int32_t v : {5, 17, 97}) wells.connect(1, 3 + v, 0.3);
    for (const int32_t v : {44, 45, 124}) wells.connect(2, 3 + v, 0.7);
    for (const int32_t v : {2, 60}) wells.connect(3, 3 + v, 0.0);
    for (size_t k = 0; k < grid.ad.size(); ++k)
        wells.connect(grid.ind[2 * k] + 3, grid.ind[2 * k + 1] + 3, grid.ad[k]);
    // Long grid lines: the sweeps of a shared solve cut them into blocks.
    const FlowSystem lines = gridSystem(2500, 3, 2, 13);
    // Four blocks of the sums, the last of them shorter.
    const FlowSystem blocks = gridSystem(37, 29, 27, 5);
    const std::vector<Case> cases = {
        {"grid", gridSystem(13, 11, 4), 1e-6f, 0.0f, 1000},
        {"larger grid", gridSystem(41, 29, 7, 17), 1e-7f, 0.0f, 1000},
        {"long lines", lines, 1e-6f, 0.0f, 60},
        {"blocks of the sums", blocks, 1e-7f, 0.0f, 1000},
        {"grid, residual check", stiff, 1e-4f, 1e-3f, 1000},
        {"grid, iteration limit", gridSystem(8, 8, 2), 1e-30f, 0.0f, 4},
        {"wells and zero pivots", wells, 1e-7f, 1e-6f, 1000},
        {"given heads", given, 1e-8f, 1e-9f, 1000},
        {"grid, reordered", reordered(gridSystem(13, 11, 4)), 1e-6f, 0.0f, 1000},
        {"wells, reordered", reordered(wells), 1e-7f, 1e-6f, 1000},
    };
    for (const Case& c : cases) {
        const Outcome plain = plainWalk(c.system, c.tolh, c.tolr, c.maxit);
        // On the calling thread alone and shared by teams of threads (more
        // threads than the machine may have cores), and by a team of 8 with
        // only 3 of them at work (each taking the blocks of the others'
        // slices too) or its caller alone (walking the rows as one thread),
        // as on a machine busy with other work.
        for (const auto& [threads, working] :
             {std::pair{0, 0}, {1, 0}, {2, 0}, {3, 0}, {8, 0}, {16, 0}, {8, 3}, {8, 1}}) {
            const Outcome run = solve(c.system, c.tolh, c.tolr, c.maxit, nullptr, threads, working);
            EXPECT_EQ(run.status, plain.status) << c.name << ", threads " << threads << ", working " << working;
            EXPECT_EQ(run.iterations, plain.iterations) << c.name << ", threads " << threads << ", working " << working;
            EXPECT_EQ(run.tolh, plain.tolh) << c.name << ", threads " << threads << ", working " << working;
            EXPECT_EQ(run.x, plain.x) << c.name << ", threads " << threads << ", working " << working;
            EXPECT_EQ(run.d, plain.d) << c.name << ", threads " << threads << ", working " << working;
            EXPECT_EQ(run.ad, plain.ad) << c.name << ", threads " << threads << ", working " << working;
            if (c.tolr != 0.0f) {
                EXPECT_EQ(run.w, plain.w) << c.name << ", threads " << threads << ", working " << working;
            }
            EXPECT_GT(run.iterations, 3) << c.name;
            // Converged cases also solve the system.
            if (plain.status == 0) {
                EXPECT_LE(c.system.residual(run.x), c.tolr != 0.0f ? c.tolr : 1e-3) << c.name;
            }
        }
    }
}

// One row layout kept over a sequence of solves, as a run keeps it from
// step to step: systems of the same connections with other conductances, a
// system of as many nodes and connections of which one joins other nodes,
// a list that is not grouped by first nodes (the layout is given up) and
// the first system again. Every solve gives the heads, iteration count and
// head change of the iteration written down step by step, to the last bit.
TEST(Linucgd, AKeptRowLayoutServesOnlyTheSameConnections) {
    const FlowSystem first = gridSystem(12, 9, 3, 3);
    FlowSystem moved = first;
    // A connection of node 5 ends at another later node.
    for (size_t k = 0; k < moved.ad.size(); ++k) {
        if (moved.ind[2 * k] == 5 && moved.ind[2 * k + 1] == 6) {
            moved.ind[2 * k + 1] = 50;
            break;
        }
    }
    ASSERT_NE(moved.ind, first.ind);
    const FlowSystem list = reordered(first);
    struct Step {
        const char* name;
        const FlowSystem& system;
        int32_t keptNodes;  // the layout after the solve
        int32_t threads;    // of the solve; the layout's plan follows them
    };
    const FlowSystem second = gridSystem(12, 9, 3, 11);
    ASSERT_EQ(second.ind, first.ind);
    const Step steps[] = {{"first", first, first.n(), 1},
                          {"other conductances", second, first.n(), 1},
                          {"shared by 4 threads", first, first.n(), 4},
                          {"other conductances, 4 threads", second, first.n(), 4},
                          {"moved connection, 4 threads", moved, first.n(), 4},
                          {"first, 3 threads", first, first.n(), 3},
                          {"not grouped", list, -1, 3},
                          {"first again", first, first.n(), 1}};
    CgRows kept;
    for (const Step& step : steps) {
        const Outcome run = solve(step.system, 1e-7f, 0.0f, 1000, &kept, step.threads);
        const Outcome plain = plainWalk(step.system, 1e-7f);
        EXPECT_EQ(run.status, 0) << step.name;
        EXPECT_EQ(run.iterations, plain.iterations) << step.name;
        EXPECT_EQ(run.tolh, plain.tolh) << step.name;
        EXPECT_EQ(run.x, plain.x) << step.name;
        EXPECT_EQ(kept.n, step.keptNodes) << step.name;
    }
}
