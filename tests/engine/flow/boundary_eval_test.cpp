// Boundary evaluation after the solve: the flows of boundary conditions
// from the node balances and conductances, the switches to flow and head
// limits, and the switch counter.
#include <gtest/gtest.h>

#include "current_interval.h"
#include "flow_fixture.h"
#include "flow_state.h"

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

}  // namespace
