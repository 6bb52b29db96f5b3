// Boundary evaluation after the solve: the flows of boundary conditions
// from the node balances and conductances, the switches to flow and head
// limits, and the switch counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/register/current_interval.h"
#include "flow_fixture.h"
#include "engine/flow/flow_state.h"
#include "tests/support/one_cpu.h"
#include "engine/flow/subrun_work.h"

namespace {

// 20 columns of 10 m in one row, 10 m thick, 1e-4 m/s, a steady step.
class BoundaryEvaluation : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        grid(20, 1, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 95.0f);
        discretise();
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 1e10f;
    }
    int32_t at(int32_t column) { return volumeOf(0, column, 1, 1); }
    int32_t state(int32_t j) { return FLOW_STATE.boundaryStates[static_cast<size_t>(j - 1)]; }
    float flow(int32_t j) { return reals("sovvr")[static_cast<size_t>(j - 1)]; }
};

TEST_F(BoundaryEvaluation, AHeadBoundaryHeldAtItsUpperFlowLimit) {
    // Without the limit 1e-4 x 10 x 10 x 10 m / 200 m = 5e-4 m3/s would enter.
    Condition left = condition(1, at(1), 100.0f);
    left.word[7] = -1.0f;
    left.word[8] = 1e-4f;
    build({left, condition(1, at(20), 90.0f)});
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_EQ(state(1), 2);
    EXPECT_NEAR(flow(1), 1e-4f, 1e-9);
    EXPECT_NEAR(flow(2), -1e-4f, 1e-8);
    EXPECT_NE(std::find(codes_.begin(), codes_.end(), 8), codes_.end()) << "a switch asked for another iteration";
}

TEST_F(BoundaryEvaluation, AGivenHeadHeldAtItsUpperFlowLimitFreesItsNode) {
    Condition left = condition(4, at(1), 100.0f);
    left.word[7] = -1.0f;
    left.word[8] = 1e-4f;
    build({left, condition(4, at(20), 90.0f)});
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_EQ(state(1), 2);
    EXPECT_NEAR(flow(1), 1e-4f, 1e-9);
    // The head of the first volume now follows from the flow: 90 m plus
    // 1e-4 m3/s over 19 connections of 1e-4 x 10 x 10 / 10 m2/s.
    EXPECT_NEAR(heads()[static_cast<size_t>(at(1) - 1)], 90.0 + 1e-4 * 190.0 / 1e-2, 1e-3);
}

TEST_F(BoundaryEvaluation, AWithdrawalHeldAtItsLowerHeadLimit) {
    Condition well = condition(2, at(10), -0.01f);
    well.word[9] = 5.0f;
    build({condition(4, at(1), 10.0f), condition(4, at(20), 10.0f), well});
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_EQ(state(3), 5);
    EXPECT_NEAR(heads()[static_cast<size_t>(at(10) - 1)], 5.0, 1e-4);
    // What the aquifer delivers to the held head: over 90 m and 100 m.
    const double C = 1e-4 * 10.0 * 10.0;
    EXPECT_NEAR(flow(3), -C * 5.0 * (1.0 / 90.0 + 1.0 / 100.0), 1e-7);
}

TEST_F(BoundaryEvaluation, ABoundaryWithoutHeadReportsNothing) {
    Condition timed = condition(4, at(5), 0.0f);
    timed.mode = 2;
    timed.series = {{2e10f, 10.0f}, {3e10f, 10.0f}};
    build({condition(4, at(1), 10.0f), condition(4, at(20), 10.0f), timed});
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_EQ(flow(3), 0.0f);
    EXPECT_EQ(reals("sovhr")[2], 0.0f);
}

TEST_F(BoundaryEvaluation, TheSwitchCounterStopsHeadBoundariesButNotLeakage) {
    Condition head = condition(1, at(1), 100.0f);
    head.word[7] = -1.0f;
    head.word[8] = 1e-5f;
    Condition leak = condition(3, at(10), 100.0f);
    leak.word[11] = 1e-3f;
    leak.word[7] = -1.0f;
    leak.word[8] = 1e-5f;
    build({head, condition(4, at(20), 90.0f), leak});
    int32_t switches = 20;
    firstIteration(0.0, 1e10, switches);
    EXPECT_EQ(state(1), 3) << "kind 1 no longer switches";
    EXPECT_EQ(state(3), 2) << "kind 3 still does";
    EXPECT_EQ(switches, 20) << "and does not count";
    // Below 20 a head boundary switches and counts once.
    setHeads(95.0);
    switches = 0;
    EXPECT_EQ(firstIteration(0.0, 1e10, switches), 8);
    EXPECT_EQ(state(1), 2);
    EXPECT_EQ(switches, 1);
}

TEST_F(BoundaryEvaluation, After33SwitchingIterationsTheResultsAreStored) {
    Condition leak = condition(3, at(10), 100.0f);
    leak.word[11] = 1e-3f;
    leak.word[7] = -1.0f;
    leak.word[8] = 1e-5f;
    build({condition(4, at(1), 90.0f), condition(4, at(20), 90.0f), leak});
    writeFloats("sovvr", {7.0f, 7.0f, 7.0f});
    int32_t switches = 10;
    EXPECT_EQ(firstIteration(0.0, 1e10, switches), 8);
    EXPECT_EQ(reals("sovvr")[0], 7.0f) << "not stored after a switch";
    setHeads(95.0);
    switches = 33;
    firstIteration(0.0, 1e10, switches);
    EXPECT_NE(reals("sovvr")[0], 7.0f);
}

// A withdrawal of 5e-4 m3/s with hmin 5 m whose cell (column 10) starts at
// its limit starts held there; holding it needs C 5 m (1 / 90 m + 1 / 100 m)
// = 1.0556e-3 m3/s from the heads of 10 m, more than the rate, so that the
// evaluation gives the rate again and asks for another solve. Past the
// switch bound the evaluation stores what it finds: the withdrawal stays
// held and stores the flow its solve took, not the rate, which no solve of
// the sub-step took (the step's balance missed the difference).
TEST_F(BoundaryEvaluation, PastTheSwitchBoundAGivenFlowStoresTheFlowItsSolveTook) {
    const double C = 1e-4 * 10.0 * 10.0, held = C * 5.0 * (1.0 / 90.0 + 1.0 / 100.0);
    for (const int32_t before : {0, 33}) {
        SCOPED_TRACE(before);
        Condition well = condition(2, at(10), -5e-4f);
        well.word[9] = 5.0f;
        build({condition(4, at(1), 10.0f), condition(4, at(20), 10.0f), well});
        std::vector<double> start(20, 10.0);
        start[static_cast<size_t>(at(10) - 1)] = 5.0;
        setHeads(start);
        writeFloats("sovvr", {7.0f, 7.0f, 7.0f});
        int32_t switches = before;
        const int32_t code = firstIteration(0.0, 1e10, switches);
        if (before == 0) {
            EXPECT_EQ(code, 8) << "holding needs more than the rate: the rate again";
            EXPECT_EQ(state(3), 4);
            EXPECT_EQ(reals("sovvr")[2], 7.0f) << "not stored after a switch";
        } else {
            EXPECT_EQ(state(3), 5) << "no switch past the bound";
            // Its cell held at 5 m by this solve, it stores what the solve's
            // heads bring to the cell (this first solve from heads of 10 m
            // brings a little less than the steady state's 1.0556e-3 m3/s),
            // not the rate of 5e-4 m3/s a switch would store.
            EXPECT_NEAR(heads()[static_cast<size_t>(at(10) - 1)], 5.0, 1e-6);
            EXPECT_LT(flow(3), -5e-4 - 1e-5) << "more than the rate";
            EXPECT_GT(flow(3), -held - 1e-6) << "no more than holding needs at rest";
        }
    }
}

// The net outflow of every node: d x - rs and the flows of its connections,
// worked out by hand on three nodes (a connection of negative conductance
// c carries -1e20 c); on a model of two wells and 48,000 grid nodes shared
// over the cores of the process, the same to the last bit as on one CPU,
// with the grid's connections in the order of the build and out of it.
TEST(NetOutflows, ByHandAndSharedOverTheCoresAsOnOneCpu) {
    {
        const std::vector<double> x = {1.0, 2.0, 4.0}, d = {1.0, 2.0, 0.5}, rs = {0.5, 1.0, 0.0};
        const std::vector<int32_t> solind = {1, 2, 2, 3, 1, 3};
        const std::vector<double> solad = {1.0, 2.0, -0.5e-20};
        std::vector<double> balance(3, -1.0);
        SUBRUNWORK::netOutflows(x, d, rs, solind, solad, 3, 3, 0, balance);
        EXPECT_EQ(balance, (std::vector<double>{1.0 - 0.5 + (1.0 - 2.0) + (1.0 - 4.0) * 0.5,
                                                4.0 - 1.0 - (1.0 - 2.0) + (2.0 - 4.0) * 2.0,
                                                2.0 - (2.0 - 4.0) * 2.0 - (1.0 - 4.0) * 0.5}));
    }
    constexpr int32_t nx = 40, ny = 30, nz = 40, wells = 2;
    constexpr int32_t n = wells + nx * ny * nz;
    std::vector<double> x(n), d(n), rs(n);
    for (int32_t v = 0; v < n; ++v) {
        x[static_cast<size_t>(v)] = 10.0 + std::sin(0.011 * v) + 0.001 * v;
        d[static_cast<size_t>(v)] = 1e-3 * (1.0 + (v % 7));
        rs[static_cast<size_t>(v)] = 0.01 * std::cos(0.3 * v);
    }
    // The wells' couplings first, to grid nodes all over the model; then
    // each grid node's connections ahead in x, y and z.
    std::vector<int32_t> solind;
    std::vector<double> solad;
    for (int32_t e = 0; e < 60; ++e) {
        solind.insert(solind.end(), {1 + e % wells, wells + 1 + (e * 797) % (nx * ny * nz)});
        solad.push_back(e % 5 == 0 ? -1e-22 : 2e-3);
    }
    auto node = [&](int32_t i, int32_t j, int32_t k) { return wells + 1 + i + nx * (j + ny * k); };
    for (int32_t k = 0; k < nz; ++k)
        for (int32_t j = 0; j < ny; ++j)
            for (int32_t i = 0; i < nx; ++i) {
                const int32_t v = node(i, j, k);
                if (i + 1 < nx) solind.insert(solind.end(), {v, node(i + 1, j, k)});
                if (j + 1 < ny) solind.insert(solind.end(), {v, node(i, j + 1, k)});
                if (k + 1 < nz) solind.insert(solind.end(), {v, node(i, j, k + 1)});
                const size_t count = solind.size() / 2 - solad.size();
                for (size_t c = 0; c < count; ++c) solad.push_back(1e-4 * (1.0 + 0.5 * std::sin(0.1 * static_cast<double>(solad.size()))));
            }
    const int32_t m = static_cast<int32_t>(solad.size());
    for (const bool ordered : {true, false}) {
        SCOPED_TRACE(ordered ? "in the build's order" : "out of order");
        std::vector<int32_t> pairs = solind;
        // Two grid connections swapped far apart.
        if (!ordered) {
            std::swap(pairs[2 * 100], pairs[2 * 90000]);
            std::swap(pairs[2 * 100 + 1], pairs[2 * 90000 + 1]);
        }
        auto form = [&] {
            std::vector<double> balance(static_cast<size_t>(n), -1.0);
            SUBRUNWORK::netOutflows(x, d, rs, pairs, solad, n, m, 60, balance);
            return balance;
        };
        std::vector<double> alone;
        ASSERT_TRUE(ONECPU::pinned([&] { alone = form(); }));
        EXPECT_EQ(form(), alone);
        // Every connection's flow leaves one node and reaches the other:
        // the balances add up to the sum of d x - rs.
        double total = 0.0, given = 0.0;
        for (size_t v = 0; v < alone.size(); ++v) {
            total += alone[v];
            given += d[v] * x[v] - rs[v];
        }
        EXPECT_NEAR(total, given, 1e-6 * std::fabs(given) + 1e-9);
    }
    if (ONECPU::cpus() < 2) GTEST_SKIP() << "one CPU: the ranges ran one after the other";
}

}  // namespace
