// The recharge step and the recharge methods: flows from rates and areas,
// time factors of a factor series and of periodic factors, identification
// factors, dry and flooded volumes, the balance; depth tables, recharge
// functions, the column rule and the hand-down.
#include <gtest/gtest.h>

#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/boundary_counts.h"
#include "flow_fixture.h"
#include "tests/support/cell_place.h"
#include "engine/flow/flow_state.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/collections/modliste.h"
#include "engine/input/recharge_input.h"
#include "engine/modelbuild/subbld.h"
#include "engine/flow/subrun_flow.h"

namespace {

// SOVGW on four volumes of 100 m2 held here.
class RechargeStep : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        MODEL_TIME.tolerance = 10.0f;
        MODEL_REFERENCE_DATE = 86400.0;  // model time 0 is 1 January 1900
    }
    void TearDown() override {
        BGVGEW::LISTS.clear();
        FlowFixture::TearDown();
    }
    // Runs the step at time t for dt seconds; returns the flows.
    std::vector<float> run(double t, double dt, bool none = false) {
        flow.assign(4, 0.0f);
        flowgw.assign(4, 0.0f);
        rhs.assign(12, 9.0);
        int32_t status = 0;
        SOVGW({.rate = rate,
               .area = area,
               .idfactor = idfactor,
               .head = head,
               .bottom = bottom,
               .groundlevel = ground,
               .flow = flow,
               .flowgw = flowgw,
               .nodelevel = levels,
               .rhs = rhs,
               .states = states,
               .divizu = {}},
              t, dt, 0, none, status);
        EXPECT_EQ(status, 0);
        for (size_t v = 0; v < 4; ++v) {
            EXPECT_EQ(flowgw[v], flow[v]);
            EXPECT_EQ(rhs[4 + v], flow[v]) << "column 2 of the grid node";
        }
        return flow;
    }
    std::vector<float> rate{1e-8f, 2e-8f, -1e-8f, 0.0f}, area{100.0f, 100.0f, 100.0f, 100.0f};
    std::vector<float> idfactor, bottom{0.0f, 0.0f, 0.0f, 0.0f}, ground{10.0f, 10.0f, 10.0f, 10.0f};
    std::vector<float> flow, flowgw, levels;
    std::vector<double> head{5.0, 5.0, 5.0, 5.0}, rhs;
    std::vector<int32_t> states;  // the sub-layer states of the volumes, two words each
};

TEST_F(RechargeStep, RatesTimesAreaAndTheBalance) {
    const std::vector<float> q = run(0.0, 100.0);
    EXPECT_FLOAT_EQ(q[0], 1e-6f);
    EXPECT_FLOAT_EQ(q[1], 2e-6f);
    EXPECT_FLOAT_EQ(q[2], -1e-6f);
    EXPECT_NEAR(FLOW_STATE.rechargeVolume, 100.0 * 2e-6, 1e-12);
    // Without any rates every flow is 0.
    for (float x : run(0.0, 100.0, true)) EXPECT_EQ(x, 0.0f);
}

TEST_F(RechargeStep, AFactorSeriesScalesRechargeNotWithdrawal) {
    RECHARGE_FACTOR_SERIES.times = {100.0f, 200.0f};
    RECHARGE_FACTOR_SERIES.factors = {2.0f, 3.0f};
    struct Case {
        double t;
        float factor;
    };
    for (const Case& c : {Case{50.0, 1.0f}, Case{150.0, 2.0f}, Case{195.0, 3.0f}, Case{500.0, 3.0f}}) {
        SCOPED_TRACE(c.t);
        const std::vector<float> q = run(c.t, 1.0);
        EXPECT_FLOAT_EQ(q[0], c.factor * 1e-6f);
        EXPECT_FLOAT_EQ(q[2], -1e-6f);
    }
}

TEST_F(RechargeStep, PeriodicFactorsAreTheirTimeWeightedMean) {
    MODEL_TIME.periodState = 2;
    MODEL_TIME.periods = {1.0f, 2.0f, 3.0f, 4.0f};
    const double w = 31557600.0 / 4.0;
    EXPECT_FLOAT_EQ(run(1e6, 1e6)[0], 1e-6f) << "inside the first quarter";
    // 1.5 quarters from the middle of the second: F2 and F3 weighted 1 : 2.
    EXPECT_NEAR(run(1.5 * w, 1.5 * w)[0], (2.0 + 2.0 * 3.0) / 3.0 * 1e-6, 1e-12);
    // Into the next year: its first quarter.
    EXPECT_NEAR(run(3.5 * w, w)[0], (4.0 + 1.0) / 2.0 * 1e-6, 1e-9);
}

TEST_F(RechargeStep, IdentificationFactorsDryAndFloodedVolumes) {
    idfactor = {0.0f, 1.0f, 1.0f, 1.0f};
    head = {5.0, -1.0, -1.0, 5.0};
    std::vector<float> q = run(0.0, 1.0);
    EXPECT_EQ(q[0], 0.0f) << "identification factor 0";
    EXPECT_FLOAT_EQ(q[1], 2e-6f) << "recharge on a dry volume stays";
    EXPECT_EQ(q[2], 0.0f) << "no withdrawal from a dry volume";
    // Volume 2 may be covered by lake 1, whose level reaches the ground.
    idfactor.clear();
    head = {5.0, 5.0, 5.0, 5.0};
    BOUNDARY_COUNTS.nw = 1;
    FLOW_STATE.nodeStates = {0, 2};
    levels = {0.0f, 10.0f};
    BGVGEW::LISTS.resize(4);
    TYPEDLISTMODULE::APPEND_INT(BGVGEW::LISTS[1], 1);
    q = run(0.0, 1.0);
    EXPECT_EQ(q[1], 0.0f);
    levels = {0.0f, 9.99f};
    EXPECT_FLOAT_EQ(run(0.0, 1.0)[1], 2e-6f) << "a level below the ground";
}

// A volume held at its bottom stands there within rounding, or lies in the
// dry state of the head evaluation while its head is not yet below its
// bottom: neither gives a withdrawal, and the recharge total of the balance
// counts only what the volumes give; a note names the first such volume of
// the run.
TEST_F(RechargeStep, AVolumeAtItsBottomOrInTheDryStateGivesNoWithdrawal) {
    // The volumes are the cells 1 to 4 of a row, which the notes name.
    std::vector<int32_t> keys(4);
    for (int32_t v = 1; v <= 4; ++v) {
        int32_t key = 0, k = 0, i = v, j = 1, l = 1;
        INDEXPK(1, key, k, i, j, l);
        keys[static_cast<size_t>(v - 1)] = key;
    }
    int32_t index = 0, status = 0;
    MEMDEF(ARR::divizu, MEMORYMOD::kInteger, 4, 4, 0, 0, 0, index, status);
    MEMWI1(index, keys, 1, 4, status);
    ASSERT_EQ(status, 0);
    rate = {-1e-8f, -1e-8f, -1e-8f, -1e-8f};
    head = {1e-9, 0.002, 5.0, 0.0005};  // within rounding, above #epsv, wet, within #epsv (0.001 m)
    states = {0, 1, 0, 1, 0, 0, 0, 1};  // volume 3 is in the dry state
    // Before the storage terms of the run's first sub-step have evaluated
    // the states, a state of 0 says nothing: volume 3 gives its withdrawal.
    FLOW_STATE.volumeStatesEvaluated = false;
    EXPECT_FLOAT_EQ(run(0.0, 100.0)[2], -1e-6f) << "the states not yet evaluated";
    FLOW_STATE = FlowState{};
    FLOW_STATE.volumeStatesEvaluated = true;
    const std::vector<float> q = run(0.0, 100.0);
    EXPECT_EQ(q[0], 0.0f);
    EXPECT_FLOAT_EQ(q[1], -1e-6f) << "2 mm of water above the bottom";
    EXPECT_EQ(q[2], 0.0f) << "the dry state";
    EXPECT_EQ(q[3], 0.0f);
    EXPECT_NEAR(FLOW_STATE.rechargeVolume, -100.0 * 1e-6, 1e-12);
    expectPlace(output(), "The cell of", {1, 1, 1});
    EXPECT_NE(output().find("whole cell) is dry from"), std::string::npos) << output();
    EXPECT_NE(output().find("withdrawal of -1.00000E-06 m3/s   of its recharge"), std::string::npos) << output();
    EXPECT_NE(output().find("nor that of any other\n              dry cell, which is not noted again."),
              std::string::npos)
        << output();
    for (const char* cell : {"The cell     2   1  1", "The cell     3   1  1", "The cell     4   1  1"})
        EXPECT_EQ(output().find(cell), std::string::npos) << cell << "\n" << output();
    // Noted once in a run.
    const size_t notes = output().size();
    run(100.0, 100.0);
    EXPECT_EQ(output().size(), notes) << output().substr(notes);
}

// The recharge methods on a model of two layers of 2 x 1 x 2 cells.
class RechargeMethods : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        grid(2, 2, 2);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 15.0f);
        cellValue("geogel", 0, 20.0f);
    }
    std::vector<float> rates() { return reals("pavgwnf"); }
    void method() {
        int32_t status = 0;
        runRechargeMethod(0.0, 86400.0, status);
        ASSERT_EQ(status, 0) << output();
    }
};

TEST(DepthTables, RatesByDepthBelowGround) {
    // Depths 1 .. 7 m, rates 7e-9 .. 1e-9 m/s.
    std::vector<float> table{1, 2, 3, 4, 5, 6, 7, 7e-9f, 6e-9f, 5e-9f, 4e-9f, 3e-9f, 2e-9f, 1e-9f};
    struct Case {
        const char* what;
        double head;
        float sealed, input;
        float rate;
    };
    const Case cases[] = {
        {"above the first depth", 19.5, 0.0f, 0.0f, 7e-9f},
        {"exactly at a depth: its rate", 17.0, 0.0f, 0.0f, 5e-9f},
        {"between two depths", 16.5, 0.0f, 0.0f, 4.5e-9f},
        {"below the last depth", 5.0, 0.0f, 0.0f, 1e-9f},
        {"half the surface sealed", 17.0, 50.0f, 0.0f, 2.5e-9f},
        {"a volume with an input rate keeps it", 17.0, 0.0f, 9e-9f, 9e-9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> rate{c.input};
        int32_t status = 0;
        SOVGWF(std::vector<float>{20.0f}, table, std::vector<float>{c.sealed}, std::vector<double>{c.head},
               std::vector<float>{10.0f}, rate, status);
        EXPECT_NEAR(rate[0], c.rate, 1e-15);
    }
}

class ColumnRule : public FlowFixture {};

TEST_F(ColumnRule, OnlyTheHighestVolumeOfAColumnKeepsRecharge) {
    MODEL_SPOOL.m = 2;
    MODEL_SPOOL.n = 1;
    std::vector<int32_t> keys;
    for (const auto& [column, layer] : std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}})
        keys.push_back(pack(0, column, 1, layer));
    int32_t status = 0;
    AREABOPN("sovgwf", status);
    std::vector<float> rate{1.0f, 1.0f, 1.0f, 0.0f};
    SOVGWC(rate, std::vector<float>{10.0f, 10.0f, 10.0f, 10.0f}, keys);
    EXPECT_EQ(rate, (std::vector<float>{0.0f, 1.0f, 1.0f, 0.0f}));
    // A thin volume gets none.
    rate = {1.0f, 1.0f, 1.0f, 1.0f};
    SOVGWC(rate, std::vector<float>{10.0f, 10.0f, 10.0f, 0.005f}, keys);
    EXPECT_EQ(rate, (std::vector<float>{0.0f, 1.0f, 1.0f, 0.0f}));
    AREABCLS("sovgwf", status);
}

TEST(HandDown, DryImpermeableVolumesPassTheirRechargeDown) {
    // Volume 2 (bottom 10 m) above volume 1 (bottom 0 m, top 10 m).
    const std::vector<int32_t> indst = {1, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 1, 1};
    const std::vector<int32_t> index = {2, 1};
    const std::vector<float> bottom{0.0f, 10.0f}, thickness{10.0f, 10.0f};
    struct Case {
        const char* what;
        float rate;
        double head;
        float kf;
        std::vector<float> result;
    };
    const Case cases[] = {
        {"dry, conductivity 1e-5: kept", 1e-8f, 9.0, 1e-5f, {0.0f, 1e-8f}},
        {"dry, conductivity 1e-7: handed down", 1e-8f, 9.0, 1e-7f, {1e-8f, 0.0f}},
        {"wet: kept", 1e-8f, 15.0, 1e-7f, {0.0f, 1e-8f}},
        {"a withdrawal on a dry volume whatever the conductivity", -1e-8f, 9.0, 1e-3f, {-1e-8f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> rate{3e-9f, c.rate};
        SOVGWD(rate, std::vector<double>{9.0, c.head}, bottom, thickness, std::vector<float>{1e-4f, c.kf}, indst,
               index);
        if (c.result[0] == 0.0f) {
            EXPECT_EQ(rate[0], 3e-9f);
        } else {
            EXPECT_EQ(rate[0], c.result[0]) << "replacing its value";
        }
        EXPECT_EQ(rate[1], c.result[1]);
    }
}

TEST_F(RechargeMethods, DepthTablesPerVolumeThroughTheSubStep) {
    // Depth table 0 m: 5e-9, then 4e-9 at 7 m and below.
    std::vector<float> table{0, 7, 8, 9, 10, 11, 12, 5e-9f, 4e-9f, 4e-9f, 4e-9f, 4e-9f, 4e-9f, 4e-9f};
    cellReals("geogwf", 0, [&](int32_t, int32_t, int32_t, int32_t w) { return table[static_cast<size_t>(w - 1)]; },
              14);
    build();
    method();
    // 5 m below ground: between 0 m and 7 m; only the upper layer keeps it.
    const std::vector<float> r = rates();
    for (int32_t i = 1; i <= 2; ++i)
        for (int32_t j = 1; j <= 2; ++j) {
            EXPECT_EQ(r[static_cast<size_t>(volumeOf(0, i, j, 1) - 1)], 0.0f);
            EXPECT_NEAR(r[static_cast<size_t>(volumeOf(0, i, j, 2) - 1)], 5e-9 - 1e-9 * 5.0 / 7.0, 1e-15);
        }
}

TEST_F(RechargeMethods, WithoutAnyRatesTheFlowsAreCleared) {
    build();
    writeFloats("sovq", std::vector<float>(8, 3.0f));
    method();
    for (float q : reals("sovq")) EXPECT_EQ(q, 0.0f);
}

TEST_F(RechargeMethods, RechargeFunctionsOfTime) {
    build();
    BuildFixture::writeInts("pavgwi", std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 1});
    RECHARGE_FUNCTIONS.allocated = true;
    T_GWFU f;
    f.defined = true;
    f.points = 2;
    f.depths = {1.0f, 3.0f};
    f.rows = 2;
    f.times = {0.0f, 1000.0f};
    f.rates = {6e-9f, 2e-9f, 8e-9f, 4e-9f};
    RECHARGE_FUNCTIONS.records = {f};
    // Heads 15 m under ground at 20 m: 5 m, beyond the last depth.
    method();
    EXPECT_FLOAT_EQ(rates()[static_cast<size_t>(volumeOf(0, 1, 1, 2) - 1)], 2e-9f);
    // Head above ground: depth 0, the rate above the first depth.
    setHeads(25.0);
    method();
    EXPECT_FLOAT_EQ(rates()[static_cast<size_t>(volumeOf(0, 1, 1, 2) - 1)], 6e-9f);
    int32_t status = 0;
    runRechargeMethod(2000.0, 86400.0, status);
    EXPECT_FLOAT_EQ(rates()[static_cast<size_t>(volumeOf(0, 1, 1, 2) - 1)], 8e-9f) << "the second time row";
}

}  // namespace
