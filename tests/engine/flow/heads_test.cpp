// Head evaluation after a solve: the largest head change, the sub-layer
// states of the volumes with the storage terms of a new state, a column
// whose top volume falls dry and wets again, and the volumes held at their ground.
#include <gtest/gtest.h>

#include <tuple>

#include "foundation/register/current_interval.h"
#include "flow_fixture.h"
#include "tests/support/one_cpu.h"
#include "engine/flow/flow_state.h"
#include "engine/flow/subrun_flow.h"

namespace {

// A column of three volumes of 10 m (bottoms 0, 10 and 20 m), 100 m2,
// effective porosity 0.2; the lowest one pumped and then recharged.
class Column : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        grid(1, 1, 3);
        cellValue("geokf", 0, 1e-3f);
        cellValue("geone", 0, 0.2f);
        cellValue("geos0", 0, 1e-5f);
        cellValue("geoh", 0, 25.0f);
    }
    int32_t stateOf(int32_t v) { return ints("sovzus")[2 * static_cast<size_t>(v - 1) + 1]; }
};

TEST_F(Column, TheTopVolumeFallsDryAndWetsAgain) {
    Condition well = condition(2, 1, 0.0f);
    well.mode = 3;
    well.series = {{0.0f, -0.002f}, {100000.0f, 0.002f}, {400000.0f, 0.002f}};
    build({well});
    const int32_t top = volumeOf(0, 1, 1, 3), middle = volumeOf(0, 1, 1, 2);
    std::vector<int32_t> topStates, middleStates;
    std::vector<double> topHeads, middleHeads;
    for (int32_t k = 0; k < 20; ++k) {
        CURRENT_INTERVAL.t1 = 10000.0f * static_cast<float>(k);
        CURRENT_INTERVAL.t2 = CURRENT_INTERVAL.t1 + 10000.0f;
        ASSERT_EQ(flowStep(10000.0), 0) << "interval " << k << "\n" << output();
        topStates.push_back(stateOf(top));
        middleStates.push_back(stateOf(middle));
        topHeads.push_back(heads()[static_cast<size_t>(top - 1)]);
        middleHeads.push_back(heads()[static_cast<size_t>(middle - 1)]);
    }
    // 200 m3 taken: the water table leaves the top volume (its 100 m3 above
    // 20 m) and drops 5 m into the middle one; then it comes back.
    EXPECT_EQ(topStates.front(), 1);
    EXPECT_EQ(topStates[9], 0) << "dry after the pumping";
    EXPECT_EQ(middleStates[9], 1) << "the water table in the middle volume";
    EXPECT_EQ(topStates.back(), 1) << "wet again after the recharge";
    EXPECT_EQ(middleStates.back(), 4);
    EXPECT_NEAR(middleHeads[9], 15.0, 0.3);
    EXPECT_NEAR(topHeads.back(), 25.0, 0.3);
    // The top volume holds 100 m3 above its bottom: dry after 50000 s of
    // pumping, wet again 50000 s after the recharge began.
    const auto changed = [&](size_t k) { return topStates[k] != topStates[k - 1]; };
    std::vector<size_t> changes;
    for (size_t k = 1; k < topStates.size(); ++k)
        if (changed(k)) changes.push_back(k);
    EXPECT_EQ(changes, (std::vector<size_t>{5, 14}));
}

}  // namespace

namespace {

// SOVLSA on four volumes of one layer (bottoms 0 m, 10 m thick, 100 m2,
// effective porosity 0.2, specific storage 1e-4 1/m) with its arrays held
// here.
class HeadEvaluation : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        grid(2, 2, 1);
        cellValue("geone", 0, 0.2f);
        cellValue("geos0", 0, 1e-4f);
        build();
        RUN.control.epsv = 0.001f;
        thickness.assign(4, 10.0f);
        bottom.assign(4, 0.0f);
        floor.assign(4, 0.0f);
        states.assign(8, 1);
        solh.assign(4, 5.0);
        solh0.assign(4, 5.0);
        solx.assign(4, 5.0);
        porosity.assign(4, 0.2f);
        s0.assign(4, 1e-4f);
        area.assign(4, 100.0f);
        sovd.assign(8, 0.0);
        sovrs.assign(12, 0.0);
        sovq.assign(4, 0.0f);
        sovqgw.assign(4, 0.0f);
        ground.assign(4, 10.0f);
    }
    HeadArrays arrays() {
        HeadArrays a;
        a.thickness = thickness;
        a.bottom = bottom;
        a.floor = floor;
        a.states = states;
        a.solh = solh;
        a.solh0 = solh0;
        a.solx = solx;
        a.ground = ground;
        a.porosity = porosity;
        a.s0 = s0;
        a.area = area;
        a.sovd = sovd;
        a.sovrs = sovrs;
        a.sovq = sovq;
        a.sovqgw = sovqgw;
        return a;
    }
    // Runs the evaluation; returns the status code.
    int32_t evaluate(int32_t code = 0, float admissible = 1e35f, int32_t iteration = 2) {
        int32_t status = 0;
        SOVLSA(arrays(), admissible, 100.0, 1, iteration, largest, node, code, status);
        EXPECT_EQ(status, 0);
        return code;
    }
    std::vector<float> thickness, bottom, floor, porosity, s0, area, sovq, sovqgw, ground;
    std::vector<int32_t> states;
    std::vector<double> solh, solh0, solx, sovd, sovrs;
    float largest = 0.0f;
    int32_t node = 0;
};

TEST_F(HeadEvaluation, LargestChangeAndItsNode) {
    solx = {5.0, 7.0, 3.0, 5.5};
    EXPECT_EQ(evaluate(), 0);
    EXPECT_FLOAT_EQ(largest, 2.0f);
    EXPECT_EQ(node, 2) << "the lowest node on a tie";
    EXPECT_EQ(solh, (std::vector<double>{5.0, 7.0, 3.0, 5.5}));
    // Below the floor on both iterations: no change.
    solh = {-3.0, 7.0, 3.0, 5.5};
    solx = {-4.0, 7.0, 3.0, 5.5};
    evaluate();
    EXPECT_EQ(largest, 0.0f);
    EXPECT_EQ(solh[0], 0.0) << "kept at the floor";
}

TEST_F(HeadEvaluation, AThinVolumeIsPinnedToItsFloor) {
    thickness[1] = 0.010f;
    floor[1] = -2.0f;
    solx = {5.0, 40.0, 5.0, 5.0};
    evaluate();
    EXPECT_EQ(largest, 0.0f);
    EXPECT_EQ(solx[1], -2.0);
    EXPECT_EQ(solh[1], -1e38);
}

TEST_F(HeadEvaluation, EarlierStatusAdmissibleChangeAndTheThreshold) {
    struct Case {
        const char* what;
        int32_t code;
        double head;  // new head of volume 1 (from 5 m, water table in the volume)
        float admissible;
        int32_t result;
        int32_t state;
    };
    const Case cases[] = {
        {"a change of exactly 25 m after an earlier status: states still evaluated", 8, 30.0, 1e35f, 8, 4},
        {"below 25 m after an earlier status: not evaluated", 8, 29.0, 1e35f, 8, 1},
        {"above the admissible change", 0, 29.0, 1.0f, 16, 1},
        {"a state change", 0, 29.0, 1e35f, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(states.begin(), states.end(), 1);
        solh = {5.0, 5.0, 5.0, 5.0};
        solx = {c.head, 5.0, 5.0, 5.0};
        EXPECT_EQ(evaluate(c.code, c.admissible), c.result);
        EXPECT_EQ(states[1], c.state);
    }
}

TEST_F(HeadEvaluation, SmallChangesNoLongerSwitchStates) {
    // Volume 1 is well above its top but still marked with its water table
    // in the volume; its head moves by 1e-5 m, below 0.1 x the accuracy.
    solh = {12.0, 5.0, 5.0, 5.0};
    solx = {12.00001, 5.0, 5.0, 5.0};
    FLOW_STATE.lastStateChange = 0.0f;
    EXPECT_EQ(evaluate(), 0);
    EXPECT_EQ(states[1], 1);
    // After a larger change in the evaluation before, the states are decided.
    solh = {12.0, 5.0, 5.0, 5.0};
    FLOW_STATE.lastStateChange = 1.0f;
    EXPECT_EQ(evaluate(), 4);
    EXPECT_EQ(states[1], 4);
}

// A head that leaves its state while another evaluation of the solve asks
// for the next iteration (code 12: a river or lake moved) is decided by
// the next evaluation that may decide states, even when the heads no longer
// move by then: the sub-step would otherwise converge with the storage of
// a state its head has left. In the example in minutes the river's upper
// reach fell below the top of its confined cells in the first solve of the
// run that way, kept their elastic storage, and 200 m3 of each cell were
// missing from the balance (heads 3 to 7 cm too low after a day).
TEST_F(HeadEvaluation, AStateLeftWhileAnotherEvaluationAsksForMoreIsDecidedLater) {
    // Volume 1 confined at the start, 2 cm above its top of 10 m.
    states[0] = states[1] = 4;
    solh0 = {10.02, 5.0, 5.0, 5.0};
    solh = {10.02, 5.0, 5.0, 5.0};
    FLOW_STATE.lastStateChange = 0.0f;
    // The first solve drops it 10 cm below its top: not decided yet.
    solx = {9.90, 5.0, 5.0, 5.0};
    EXPECT_EQ(evaluate(12), 12);
    EXPECT_EQ(states[1], 4);
    // The next solves no longer move it.
    EXPECT_EQ(evaluate(), 4) << "the state loop runs on the change of the evaluation before";
    EXPECT_EQ(states[1], 1);
    // c h - (I + J): 0.1 m drained (2 m3) and 0.02 m of elastic storage
    // (1e-4 x 100 m2 x 10 m x 0.02 m = 0.002 m3) released.
    EXPECT_NEAR(sovd[0] * 9.90 - sovrs[0], -2.002, 1e-5);
    // Then the states rest.
    EXPECT_EQ(evaluate(), 0);
    EXPECT_EQ(evaluate(), 0);
    EXPECT_EQ(states[1], 1);
}

TEST_F(HeadEvaluation, OneSubLayerGoesStraightToConfinedWithItsStorage) {
    solh0 = {9.0, 5.0, 5.0, 5.0};
    solx = {11.0, 5.0, 5.0, 5.0};
    EXPECT_EQ(evaluate(), 4);
    EXPECT_EQ(states[1], 4);
    // c h - (I + J) is the stored volume between 9 m and 11 m: 1 m drained
    // (20 m3) and 1 m of elastic storage (0.1 m3).
    EXPECT_NEAR(sovd[0] * 11.0 - sovrs[0], 20.1, 1e-5);
    // And back below the top: water table again, same linearisation.
    solh = {11.0, 5.0, 5.0, 5.0};
    solx = {8.0, 5.0, 5.0, 5.0};
    EXPECT_EQ(evaluate(), 4);
    EXPECT_EQ(states[1], 1);
    EXPECT_NEAR(sovd[0] * 8.0 - sovrs[0], 0.2 * 100.0 * (8.0 - 9.0), 1e-5);
}

TEST_F(HeadEvaluation, AVolumeFallingDryKeepsItsWaterWhenItCannotGiveIt) {
    // Volume 1 has a net outflow of 0.001 m3/s; volume 2 none.
    sovq = {-0.001f, 0.0f, 0.0f, 0.0f};
    sovrs[4 + 0] = -0.001;
    solx = {-1.0, -1.0, 5.0, 5.0};
    EXPECT_EQ(evaluate(), 4);
    EXPECT_EQ(states[1], 1) << "the outflow is cancelled and the volume stays in sub-layer 1";
    EXPECT_EQ(sovq[0], 0.0f);
    EXPECT_NEAR(sovrs[4 + 0], 0.0, 1e-9);
    EXPECT_EQ(states[3], 0) << "volume 2 falls dry";
    EXPECT_EQ(sovd[1], 0.0);
}

// A volume with recharge whose head rises more than 1 cm above its ground
// (10 m) is held there by a conductance to its ground, 10 q / #epsv =
// 100 m2/s for q = 0.01 m3/s, its terms and right-hand side growing by it
// and it times the ground; its recharge stays in its terms. Judged again by
// its balance at the heads solved (the equations' own term d and
// right-hand side r without the conductance: it rejects R = -(d h - r)), it
// stays held while it rejects between nothing and its recharge, is freed
// when it would take more than its recharge, and refuses its recharge (no
// longer held, its recharge out of its terms) when its neighbours alone
// would raise it. A volume at 1 cm above its ground, and one without
// recharge, is not held; after ten evaluations that changed holds no new
// volume is held.
TEST_F(HeadEvaluation, AVolumeRisingAboveItsGroundIsHeldThere) {
    RUN.control.terrain = true;
    // The recharge and the accuracy as the arrays hold them, in single
    // precision.
    const double q = static_cast<double>(0.01f), C = 10.0 * q / static_cast<double>(RUN.control.epsv);
    constexpr double g = 10.0, D0 = 0.001;
    std::vector<double> diagonal(4, 0.0), rhs(4, 0.0);
    auto judge = [&](double h, double rejected, int32_t iteration) {
        std::fill(states.begin(), states.end(), 4);
        solh = {h, 5.0, 5.0, 5.0};
        solx = solh;
        // The equations solved with the hold in force: of the recharge in
        // the right-hand side, the volume's storage and flows take all but
        // what it rejects.
        diagonal[0] = D0 + sovd[4];
        rhs[0] = D0 * h + sovrs[4] - (q - rejected);
        HeadArrays a = arrays();
        a.diagonal = diagonal;
        a.rhs = rhs;
        int32_t code = 0, status = 0;
        SOVLSA(a, 1e35f, 100.0, 1, iteration, largest, node, code, status);
        EXPECT_EQ(status, 0);
        return code;
    };
    struct Step {
        const char* what;
        double h, rejected;  // head solved, m; what the balance rejects, m3/s
        int32_t code;
        double sovd2, sovrs2, sovqgw;  // of volume 1 after the evaluation
    };
    const Step steps[] = {
        {"1 cm above: free", g + 0.01, 0.0, 0, 0.0, q, q},
        {"2 m above: held", g + 2.0, 0.0, 2, C, q + C * g, q},
        {"at its ground, rejecting half: held", g + 0.00005, 0.5 * q, 0, C, q + C * g, q},
        {"drawn below: freed", g - 0.00001, -1e-4, 2, 0.0, q, q},
        {"2 m above again: held", g + 2.0, 0.0, 2, C, q + C * g, q},
        {"raised by its neighbours: refuses", g + 0.001, 2.0 * q, 2, 0.0, 0.0, 0.0},
        {"below its ground, refusing: held with its recharge", g - 0.001, 0.0, 2, C, q + C * g, q},
    };
    sovqgw = {static_cast<float>(q), 0.0f, 0.0f, 0.0f};
    sovq = sovqgw;
    sovrs[4] = q;
    int32_t iteration = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(judge(s.h, s.rejected, iteration++), s.code);
        EXPECT_NEAR(sovd[4], s.sovd2, 1e-9);
        EXPECT_NEAR(sovrs[4], s.sovrs2, 1e-9);
        EXPECT_NEAR(sovqgw[0], s.sovqgw, 1e-9);
        EXPECT_NEAR(sovq[0], s.sovqgw, 1e-9);
        EXPECT_EQ(sovd[5] + sovrs[5], 0.0) << "volume 2 has no recharge";
    }
    // A new step frees every volume; the evaluations that changed holds
    // come to ten, and the eleventh holds none.
    sovd[4] = 0.0;
    sovrs[4] = q;
    EXPECT_EQ(judge(g - 0.0005, 0.0, 1), 0);
    for (int32_t k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(judge(k % 2 == 0 ? g + 2.0 : g - 0.001, k % 2 == 0 ? 0.0 : -1e-4, k + 2), 2);
    }
    EXPECT_EQ(judge(g + 2.0, 0.0, 12), 0);
    EXPECT_EQ(sovd[4], 0.0);
}

// The evaluation of a model of 40,000 volumes goes over its volumes in
// parts side by side on the cores of the process: the largest change and
// its node (the first of two equal largest changes in different parts),
// the heads, states and storage terms, and the volumes falling dry with the
// boundary conditions they hold, the same to the last bit as on one CPU.
TEST_F(HeadEvaluation, SharedOverTheCoresAsOnOneCpu) {
    constexpr size_t N = 40000;
    DIVIERDATA.nvol = static_cast<int32_t>(N);
    thickness.assign(N, 10.0f);
    bottom.assign(N, 0.0f);
    floor.assign(N, 0.0f);
    porosity.assign(N, 0.2f);
    s0.assign(N, 1e-4f);
    area.assign(N, 100.0f);
    ground.assign(N, 12.0f);
    states.assign(2 * N, 1);
    solh.resize(N);
    solh0.resize(N);
    solx.resize(N);
    sovq.resize(N);
    sovqgw.resize(N);
    for (size_t v = 0; v < N; ++v) {
        const double s = std::sin(0.013 * static_cast<double>(v));
        solx[v] = 5.0 + 8.0 * s;
        solh[v] = solx[v] + 0.5 * std::cos(0.7 * static_cast<double>(v));
        solh0[v] = solh[v];
        states[2 * v] = v % 9 == 0 ? -1 : 1;
        states[2 * v + 1] = 1 + static_cast<int32_t>(v % 4);
        sovq[v] = v % 3 == 0 ? -0.01f : 0.002f;
        sovqgw[v] = 0.002f;
        if (v % 101 == 0) thickness[v] = 0.0f;  // thin: pinned to its floor
    }
    // Two equal largest changes far apart.
    for (const size_t v : {size_t{1234}, size_t{31234}}) solh[v] = solx[v] + 3.0;
    // Boundary conditions held by volumes that fall dry.
    std::vector<int32_t> volumes;
    std::vector<float> flows, hrm, vrm;
    for (int32_t v = 1; v <= static_cast<int32_t>(N); v += 97) {
        volumes.push_back(v);
        flows.insert(flows.end(), {-0.5f, -0.25f});
        hrm.push_back(-1.0f);
        vrm.push_back(0.1f);
    }
    struct Result {
        float largest = 0.0f;
        int32_t node = 0, code = 0;
        std::vector<double> solh, solx, sovd, sovrs;
        std::vector<int32_t> states, conditions;
        std::vector<float> sovq, sovqgw, flows;
    };
    const auto start = std::tuple(solh, solx, states, sovq, sovqgw);
    auto evaluateAll = [&] {
        std::tie(solh, solx, states, sovq, sovqgw) = start;
        sovd.assign(2 * N, 0.0);
        sovrs.assign(3 * N, 0.0);
        std::vector<float> held = flows;
        FLOW_STATE.boundaryStates.assign(volumes.size(), 0);
        for (size_t L = 0; L < volumes.size(); ++L) FLOW_STATE.boundaryStates[L] = 1 + static_cast<int32_t>(L % 4);
        FLOW_STATE.lastStateChange = 1.0f;
        HeadArrays a = arrays();
        a.volumes = volumes;
        a.flows = held;
        a.sovhrm = hrm;
        a.sovvrm = vrm;
        Result r;
        int32_t status = 0;
        SOVLSA(a, 1e35f, 100.0, 1, 2, r.largest, r.node, r.code, status);
        EXPECT_EQ(status, 0);
        r.solh = solh, r.solx = solx, r.sovd = sovd, r.sovrs = sovrs, r.states = states;
        r.conditions = FLOW_STATE.boundaryStates;
        r.sovq = sovq, r.sovqgw = sovqgw, r.flows = held;
        return r;
    };
    Result alone;
    ASSERT_TRUE(ONECPU::pinned([&] { alone = evaluateAll(); }));
    const Result shared = evaluateAll();
    EXPECT_FLOAT_EQ(alone.largest, 3.0f);
    EXPECT_EQ(alone.node, 1235) << "the first of the two largest";
    EXPECT_NE(alone.states, std::get<2>(start)) << "states changed";
    EXPECT_NE(alone.conditions, std::vector<int32_t>(alone.conditions.size(), 1)) << "dry volumes kept their water";
    EXPECT_EQ(shared.largest, alone.largest);
    EXPECT_EQ(shared.node, alone.node);
    EXPECT_EQ(shared.code, alone.code);
    EXPECT_EQ(shared.solh, alone.solh);
    EXPECT_EQ(shared.solx, alone.solx);
    EXPECT_EQ(shared.sovd, alone.sovd);
    EXPECT_EQ(shared.sovrs, alone.sovrs);
    EXPECT_EQ(shared.states, alone.states);
    EXPECT_EQ(shared.conditions, alone.conditions);
    EXPECT_EQ(shared.sovq, alone.sovq);
    EXPECT_EQ(shared.sovqgw, alone.sovqgw);
    EXPECT_EQ(shared.flows, alone.flows);
    if (ONECPU::cpus() < 2) GTEST_SKIP() << "one CPU: the parts ran one after the other";
}

}  // namespace
