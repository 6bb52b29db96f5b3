// Surface waters: the series of wells and waters, the level relation of
// residual pit lakes, the coupling factors of waters elements, a pit lake
// filling from the groundwater to the level where inflow and loss balance,
// and the overflow between lakes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

#include "engine/input/climate_stations.h"
#include "foundation/register/current_interval.h"
#include "engine/flow/flow_state.h"
#include "engine/input/lakes.h"
#include "foundation/register/model_time.h"
#include "engine/flow/subrun_flow.h"
#include "engine/flow/subrun_step.h"
#include "engine/input/water_couplings.h"
#include "waters_fixture.h"
#include "engine/input/waters_list.h"

namespace {

class Lakes : public WatersFixture {
  protected:
    void SetUp() override {
        WatersFixture::SetUp();
        grid(1, 1, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 50.0f);
        discretise();
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 1e10f;
    }
    // A lake of the table levels 10, 11, 13 m with areas 100, 200, 400 m2
    // and rates 0, -1e-8, -2e-8 m/s, a catchment of 5000 m2 with a runoff
    // of 1e-8 m/s.
    Lake tableLake() {
        Lake l;
        l.table = {{10.0f, 100.0f, 0.0f}, {11.0f, 200.0f, -1e-8f}, {13.0f, 400.0f, -2e-8f}};
        l.catchment = 5000.0f;
        l.runoff = 1e-8f;
        l.level = 12.0f;
        return l;
    }
};

TEST_F(Lakes, TheSeriesOfAWaterGivesItsKindValueAndProperties) {
    // Codes 6, 6, 5 at 0, 10, 20 s with values 1, 2, 3.
    Lake l = tableLake();
    l.mode = 2;
    l.series = {{0.0f, 1.0f, 6.0f}, {10.0f, 2.0f, 6.0f}, {20.0f, 3.0f, 5.0f}};
    lakes_ = {l};
    buildWaters();
    MODEL_TIME.tolerance = 0.5f;
    std::vector<int32_t> record = ints("georbg");
    struct Case {
        float t1, t2;
        int32_t code;
        float v1, v2;
    };
    for (const Case& c : {Case{8.0f, 12.0f, 5, 1.8f, 2.2f},     // the midpoint lies on a row time
                          Case{2.0f, 4.0f, 6, 1.2f, 1.4f},      // linear within rows of one code
                          Case{12.0f, 14.0f, 6, 2.0f, 2.0f},    // rows of different codes: steps
                          Case{-5.0f, 0.5f, 5, 0.5f, 1.05f},    // the first row at t2 - eps: a value
                          Case{-5.0f, 0.4f, 5, -1e38f, -1e38f},  // before the series: the last row's code
                          Case{20.0f, 30.0f, 5, -1e38f, -1e38f}}) {  // after it
        int32_t status = 0;
        BRVRDHQ("see", record, c.t1, c.t2, 1, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(record[0], c.code) << c.t1;
        EXPECT_EQ(ints("georbg")[0], c.code);
        float v1 = 0.0f, v2 = 0.0f;
        BRVRD("see", record, c.t1, c.t2, v1, v2, status);
        EXPECT_NEAR(v1, c.v1, 1e-5) << c.t1;
        EXPECT_NEAR(v2, c.v2, 1e-5) << c.t1;
    }
    // A series of one row gives no value.
    record[3] = 1;
    int32_t status = 0;
    BRVRDHQ("see", record, 0.0f, 1.0f, 1, status);
    float v1 = 0.0f, v2 = 0.0f;
    BRVRD("see", record, 0.0f, 1.0f, v1, v2, status);
    EXPECT_EQ(v1, -1e38f);
    EXPECT_EQ(v2, -1e38f);
}

TEST_F(Lakes, TheLevelRelationOfAPitLake) {
    lakes_ = {tableLake()};
    buildWaters();
    // S(2) = 150 m3, S(3) = 750 m3, S(4) = 4750 m3 with the row 10 m above
    // the last.
    struct Case {
        float H;
        double area, volume;
        float inflow, exchange, low, high;
        int32_t code;
    };
    for (const Case& c : {
             Case{9.0f, 200.0, 0.0, 5e-5f, 0.0f, 11.0f, 13.0f, 0},  // at the bottom: no lake area taken
             Case{10.5f, 200.0, 100.0, 4.8e-5f, -4e-6f, 11.0f, 13.0f, 0},  // a prism of the second area
             Case{11.0f, 200.0, 150.0, 4.8e-5f, -4e-6f, 11.0f, 13.0f, 0},  // a table level: the band above
             Case{12.0f, 300.0, 400.0, 4.7e-5f, -6e-6f, 11.0f, 13.0f, 0},
             Case{14.0f, 400.0, 1150.0, 4.6e-5f, -8e-6f, 13.0f, 23.0f, 0},
             Case{25.0f, 400.0, 5550.0, 4.6e-5f, -8e-6f, 23.0f, 1e38f, 18},  // above the top
         }) {
        double A = 0.0, V = 0.0;
        float inflow = 0.0f, exchange = 0.0f, low = 0.0f, high = 0.0f;
        int32_t code = 0, status = 0;
        SOVRES(1, c.H, A, V, inflow, exchange, low, high, code, status);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(A, c.area, 1e-3) << c.H;
        EXPECT_NEAR(V, c.volume, 1e-3) << c.H;
        EXPECT_NEAR(inflow, c.inflow, 1e-10) << c.H;
        EXPECT_NEAR(exchange, c.exchange, 1e-12) << c.H;
        EXPECT_EQ(low, c.low) << c.H;
        EXPECT_EQ(high, c.high) << c.H;
        EXPECT_EQ(code, c.code) << c.H;
    }
    EXPECT_NE(output().find("lake head is greater than the digitalised maximum high"), std::string::npos);
    EXPECT_EQ(WATERS_STATE.relation.excessLake, 1);
    EXPECT_FLOAT_EQ(WATERS_STATE.relation.excess, 2.0f);
    EXPECT_FLOAT_EQ(WATERS_STATE.relation.zmax, 23.0f);
    // A lake without runoff has neither inflow nor loss.
    LAKES[0].noLoss = true;
    double A = 0.0, V = 0.0;
    float inflow = 1.0f, exchange = 1.0f, low = 0.0f, high = 0.0f;
    int32_t code = 0, status = 0;
    SOVRES(1, 12.0f, A, V, inflow, exchange, low, high, code, status);
    EXPECT_EQ(inflow, 0.0f);
    EXPECT_EQ(exchange, 0.0f);
}

// A lake whose first row gives an area above 0: the rows (80 m, 1,000 m2),
// (90, 40,000), (100, 120,000), (110, 1,000,000) of the boundaries page's
// example, as the table reader keeps them, with the zero-area point at 80 m
// and the first row's area 0.05 m above it. By hand, the area linear
// between the points and the volume their trapezoids: 25 m3 up to 80.05 m,
// 25 + 0.5 x 41,000 x 9.95 = 204,000 m3 up to 90 m and 204,000 + 800,000 up
// to 100 m; the rows alone would give 1,000 m3 (0.025 m x 40,000 m2) more
// from 90 m on (205,000 and 1,005,000 m3), and at 85 m 20,500 m2 and
// 53,750 m3. The hand values are of the decimal levels; single precision
// moves 80.05 m by 3e-6 m (0.06 m3 of the volumes above it) and 99.6311 m
// by 3.5e-6 m (0.4 m3 at 117,049 m2).
TEST_F(Lakes, AFirstRowsAreaIsReachedFiveCentimetresAboveItsLevel) {
    Lake l;
    l.table = {{80.0f, 0.0f, 0.0f},
               {80.05f, 1000.0f, 0.0f},
               {90.0f, 40000.0f, 0.0f},
               {100.0f, 120000.0f, 0.0f},
               {110.0f, 1000000.0f, 0.0f}};
    l.level = 95.0f;
    lakes_ = {l};
    buildWaters();
    struct Case {
        float H;
        double area, volume, tolerance;
    };
    for (const Case& c : {
             Case{80.03f, 1000.0, 0.03 * 1000.0, 0.01},  // a prism of the first row's area over 80 m
             Case{80.05f, 1000.0, 0.5 * 1000.0 * 0.05, 0.01},  // the ramp's trapezoid
             Case{85.0f, 1000.0 + 39000.0 * 4.95 / 9.95, 25.0 + 0.5 * 4.95 * (2000.0 + 39000.0 * 4.95 / 9.95), 0.1},
             Case{90.0f, 40000.0, 25.0 + 0.5 * 41000.0 * 9.95, 0.1},
             Case{99.6311f, 40000.0 + 80000.0 * 0.96311,
                  25.0 + 0.5 * 41000.0 * 9.95 + 0.5 * 9.6311 * (80000.0 + 80000.0 * 0.96311), 1.0},
             Case{100.0f, 120000.0, 204000.0 + 0.5 * 160000.0 * 10.0, 0.1},
             Case{105.0f, 560000.0, 1004000.0 + 0.5 * 680000.0 * 5.0, 0.1},
         }) {
        double A = 0.0, V = 0.0;
        float inflow = 0.0f, exchange = 0.0f, low = 0.0f, high = 0.0f;
        int32_t code = 0, status = 0;
        SOVRES(1, c.H, A, V, inflow, exchange, low, high, code, status);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(A, c.area, 0.05) << c.H;
        EXPECT_NEAR(V, c.volume, c.tolerance) << c.H;
        EXPECT_EQ(code, 0) << c.H;
    }
}

// The same lake under the climate of its station once the evaporation
// table is read: precipitation 1e-8 m/s up to 100 s and 3e-8 m/s after,
// so 2e-8 m/s over the interval [0, 200 s]; a runoff fraction of 50 %;
// evaporation 1e-8 m/s at 1 m depth and 3e-8 m/s at 2 m; evaporation
// factor 2 on the third relation row.
TEST_F(Lakes, TheLevelRelationUnderTheClimateOfItsStation) {
    lakes_ = {tableLake()};
    buildWaters();
    CLIMATE_STATIONS.read = true;
    CLIMATE_STATIONS.hasData = {1};
    CLIMATE_STATIONS.columns = {2};
    CLIMATE_STATIONS.times = {{0.0f, 100.0f}};
    CLIMATE_STATIONS.values = {{1e-8f, 0.0f, 3e-8f, 0.0f}};
    EVAPORATION_SERIES.read = true;
    EVAPORATION_SERIES.hasData = {1};
    EVAPORATION_SERIES.columns = {2};
    EVAPORATION_SERIES.times = {{0.0f}};
    EVAPORATION_SERIES.values = {{1e-8f, 3e-8f}};
    EVAPORATION_SERIES.depths = {{1.0f, 2.0f}};
    LAKES[0].runoff = 0.5f;
    LAKES[0].climateStation = 1;
    LAKES[0].evaporation = {1.0f, 1.0f, 2.0f, 1.0f, 1.0f};
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = 200.0f;
    FLOW_STEP.lakeRates.assign(3, -1.0f);
    struct Case {
        float H;
        float inflow, exchange, low, high;
        std::array<float, 3> rates;  // catchment, precipitation, evaporation
    };
    for (const Case& c : {
             // At the bottom: the whole catchment runs off, nothing falls
             // on or leaves the lake.
             Case{9.0f, 5e-5f, 0.0f, 11.0f, 13.0f, {5e-5f, 0.0f, 0.0f}},
             // In the lowest band (kept in climate mode), mean depth 0.5 m:
             // the evaporation of the first depth.
             Case{10.5f, 5.2e-5f, -2e-6f, 10.0f, 11.0f, {4.8e-5f, 4e-6f, 2e-6f}},
             // 300 m2, 400 m3: mean depth 4/3 m, evaporation 1e-8 + 2e-8 / 3,
             // twice over by the row's factor.
             Case{12.0f, 5.3e-5f, -1e-5f, 11.0f, 13.0f, {4.7e-5f, 6e-6f, 1e-5f}},
             // 400 m2, 1150 m3: mean depth 2.875 m, past the last depth: its
             // evaporation; the factor of the fourth row is 1.
             Case{14.0f, 5.4e-5f, -1.2e-5f, 13.0f, 23.0f, {4.6e-5f, 8e-6f, 1.2e-5f}},
         }) {
        double A = 0.0, V = 0.0;
        float inflow = 0.0f, exchange = 0.0f, low = 0.0f, high = 0.0f;
        int32_t code = 0, status = 0;
        SOVRES(1, c.H, A, V, inflow, exchange, low, high, code, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_NEAR(inflow, c.inflow, 1e-10) << c.H;
        EXPECT_NEAR(exchange, c.exchange, 1e-12) << c.H;
        EXPECT_EQ(low, c.low) << c.H;
        EXPECT_EQ(high, c.high) << c.H;
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(FLOW_STEP.lakeRates[k], c.rates[k], 1e-11) << c.H << " " << k;
    }
    // A lake without runoff: no inflow, no loss, no climate terms.
    LAKES[0].noLoss = true;
    double A = 0.0, V = 0.0;
    float inflow = 1.0f, exchange = 1.0f, low = 0.0f, high = 0.0f;
    int32_t code = 0, status = 0;
    SOVRES(1, 12.0f, A, V, inflow, exchange, low, high, code, status);
    EXPECT_EQ(inflow, 0.0f);
    EXPECT_EQ(exchange, 0.0f);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(FLOW_STEP.lakeRates[k], 0.0f);
    // A station without series is named and ends the evaluation.
    LAKES[0].noLoss = false;
    LAKES[0].climateStation = 2;
    SOVRES(1, 12.0f, A, V, inflow, exchange, low, high, code, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("The climate station    2 has no entries"), std::string::npos) << output();
}

TEST_F(Lakes, CouplingFactorsOfWatersElements) {
    // Volume 1 from 0 to 10 m, kf 1e-4 m/s; elements of bed kb 1e-5 m/s,
    // 1 m thick, exchange size 100.
    lakes_ = {tableLake()};
    buildWaters();
    const std::vector<int32_t> elements = {1};
    const std::vector<float> bottom = {0.0f}, thick = {10.0f}, one = {1.0f}, thin = {0.011f}, kf = {1e-4f};
    WATER_COUPLINGS.kf = {1e-5f};
    WATER_COUPLINGS.thickness = {1.0f};
    WATER_COUPLINGS.area = {100.0f};
    auto factor = [&](float level, double head, float L, float bed, const std::vector<float>& thickness) {
        WATER_COUPLINGS.length = {L};
        WATER_COUPLINGS.bed = {bed};
        WATER_COUPLINGS.conductance = {0.0f};
        std::vector<float> f(1);
        const std::vector<double> heads = {head};
        int32_t status = 0;
        BRVLG8(level, elements, heads, bottom, thickness, kf, 1, 1, f, status);
        EXPECT_EQ(status, 0);
        return static_cast<double>(f[0]);
    };
    // Lateral over 10 m: bed and aquifer in series, 1e-5 x 1e-4 / (1e-4 + 1e-4).
    const double T = 1e-5 * 1e-4 / (1e-5 * 10.0 + 1e-4 * 1.0);
    EXPECT_EQ(factor(12.0f, 5.0, 10.0f, 0.0f, thin), 0.0) << "a thin volume carries nothing";
    EXPECT_NEAR(factor(12.0f, 5.0, 0.0f, 0.0f, thick), 1e-3, 1e-9) << "a bottom element, full";
    EXPECT_NEAR(factor(-5.0f, -5.0, 0.0f, 0.0f, thick), 1e-3, 1e-9) << "a bottom element, empty";
    EXPECT_NEAR(factor(5.005f, 5.1, 10.0f, 5.0f, thick), 0.05 * 100.0 * T, 1e-9) << "water 5 mm above its bed";
    EXPECT_NEAR(factor(5.005f, 6.2, 10.0f, 5.0f, one), 0.5 * 100.0 * T, 1e-9) << "capped at half of a 1 m volume";
    EXPECT_NEAR(factor(8.0f, 3.0, 10.0f, 5.0f, thick), 3.0 * 100.0 * T, 1e-9) << "from the bed up to the level";
    EXPECT_NEAR(factor(-1.0f, 3.0, 10.0f, -2.0f, thick), 1.5 * 100.0 * T, 1e-9) << "level below the volume";
    EXPECT_EQ(factor(4.0f, 3.0, 10.0f, 5.0f, thick), 0.0) << "head and level below the bed";
    // A combined element: lateral bed at 5 m, bottom bed at 2 m (tenths of
    // a metre in two halves), bottom conductance 5e-4 m2/s.
    auto combined = [&](float level, double head) {
        const int16_t halves[2] = {50, 20};
        float bed = 0.0f;
        std::memcpy(&bed, halves, 4);
        WATER_COUPLINGS.length = {10.0f};
        WATER_COUPLINGS.bed = {bed};
        std::vector<float> f(1);
        const std::vector<double> heads = {head};
        int32_t status = 0;
        BRVLG8(level, elements, heads, bottom, thick, kf, 1, 1, f, status);
        return static_cast<double>(f[0]);
    };
    WATER_COUPLINGS.conductance = {5e-4f};
    EXPECT_NEAR(combined(8.0f, 3.0), 3.0 * 100.0 * T + 5e-4, 1e-9) << "both parts";
    EXPECT_EQ(combined(1.5f, 1.0), 0.0) << "level and head below both beds";
    EXPECT_EQ(WATER_COUPLINGS.conductance[0], -5e-4f) << "the bottom part is marked off";
    EXPECT_NEAR(combined(8.0f, 3.0), 3.0 * 100.0 * T + 5e-4, 1e-9);
    EXPECT_EQ(WATER_COUPLINGS.conductance[0], -5e-4f) << "and stays marked";
    // The saturation-weighted mode: a bottom element over the harmonic mean
    // of bed and aquifer.
    RUN.control.lakeCoupling = true;
    EXPECT_NEAR(factor(12.0f, 5.0, 0.0f, 0.0f, thick), 2.0 * 1e-4 * 1e-5 / 1.1e-4 * 100.0, 1e-9);
    RUN.control.lakeCoupling = false;
    // A bed without thickness carries nothing instead of dividing by zero.
    WATER_COUPLINGS.thickness = {0.0f};
    EXPECT_EQ(factor(12.0f, 5.0, 0.0f, 0.0f, thick), 0.0);
}

TEST_F(Lakes, APitLakeFillsFromTheGroundwaterToItsBalanceLevel) {
    // A lake of constant area 1000 m2 from 40 m up, losing 1e-7 m/s over
    // its area, on a volume held at 50 m through a bottom element of
    // 1e-5 x 100 / 1 = 1e-3 m2/s. It balances where 1e-3 (50 - H) =
    // 1e-7 x 1000: H = 49.9 m; on its way H(t) = 49.9 - 4.9 exp(-t C / A)
    // from 45 m.
    Lake l;
    l.kind = 5;  // no flow of its own: the level is free
    l.value = 0.0f;
    l.level = 45.0f;
    l.table = {{40.0f, 1000.0f, -1e-7f}, {60.0f, 1000.0f, -1e-7f}};
    l.elements = {{1, 1e-5f, 1.0f, 0.0f, 100.0f, 0.0f, 0.0f}};
    lakes_ = {l};
    buildWaters({condition(4, 1, 50.0f)});
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = 1e6f;
    const double dt = 1e4;
    ASSERT_EQ(flowStep(dt), 0) << output();
    // Each sub-step is an implicit step of the linear balance, whose
    // volume the level relation gives exactly for a constant area.
    const double star = 49.9, decay = 1.0 + 1e-3 * dt / 1000.0;
    const double expected = star - 4.9 / std::pow(decay, 100.0);
    EXPECT_NEAR(level(1), expected, 1e-3);
    EXPECT_NEAR(level(1), star - 4.9 * std::exp(-1.0), 0.02) << "the exponential approach";
    EXPECT_EQ(nodeState(1), 5);
    // The balance record holds the level relation at the level reached:
    // the area of the table, the loss over it.
    const std::span<double, 4> balance = lakeBalance(1);
    EXPECT_NEAR(balance[2], level(1), 1e-4);
    EXPECT_DOUBLE_EQ(balance[3], 1000.0);
    EXPECT_NEAR(balance[1], -1e-4, 1e-10);
    // The flow of the lake's connection: from the volume into the lake.
    EXPECT_NEAR(reals("sovvrl")[0], -1e-3 * (50.0 - level(1)), 1e-7);
    // Steady: the balance level.
    CURRENT_INTERVAL.t1 = 1e6f;
    CURRENT_INTERVAL.t2 = 1e12f;
    ASSERT_EQ(flowStep(1e12 - 1e6), 0) << output();
    EXPECT_NEAR(level(1), star, 1e-3);
}

// The overflow step on two lakes of constant areas 1000 and 3000 m2.
class Overflow : public Lakes {
  protected:
    void prepare(float h1, float h2, double sill, double Qc = 0.0) {
        Lake a = tableLake(), b = tableLake();
        a.table = {{0.0f, 1000.0f, 0.0f}, {100.0f, 1000.0f, 0.0f}};
        b.table = {{0.0f, 3000.0f, 0.0f}, {100.0f, 3000.0f, 0.0f}};
        a.name = "aaa";
        b.name = "bbb";
        lakes_ = {a, b};
        buildWaters();
        WatersRecord r;
        r.water = 1;
        r.node = 2;  // the row of lake 2
        r.discharge = Qc;
        r.level = sill;
        r.start = 0.0f;
        r.end = 1e10f;
        WATERS = {r};
        int32_t status = 0;
        prepareLakeRecords(status);
        FLOW_STEP.lakeState = {0.0, 0.0, h1, 1000.0, 0.0, 0.0, h2, 3000.0};
        levels = {h1, h2};
    }
    int32_t run(std::vector<int32_t> states = {5, 5}, double dt = 86400.0) {
        int32_t code = 0, status = 0;
        AREABOPN("sovover", status);
        SOVOVER(levels, outflows, states, dt, code, status);
        int32_t closeStatus = 0;
        AREABCLS("sovover", closeStatus);
        EXPECT_EQ(status, 0) << output();
        return code;
    }
    std::vector<float> levels;
    std::vector<double> outflows = {0.0, 0.0};
};

TEST_F(Overflow, TwoFreeLakesOverALowSillEndAtOneLevel) {
    prepare(12.0f, 10.0f, 9.0);
    EXPECT_EQ(run(), 0);
    // The volume stays: (1000 x 12 + 3000 x 10) / 4000.
    EXPECT_NEAR(levels[0], 10.5f, 1e-4);
    EXPECT_NEAR(levels[1], 10.5f, 1e-4);
    EXPECT_NEAR(lakeExchange(1, 2), 1500.0, 0.1);
    EXPECT_NEAR(lakeExchange(2, 1), -1500.0, 0.1);
}

TEST_F(Overflow, ALakeSpillsDownToItsSillOnceItIsReached) {
    prepare(12.0f, 10.0f, 11.0);
    EXPECT_EQ(run(), 0);
    EXPECT_NEAR(levels[0], 11.0f, 2e-4);
    EXPECT_NEAR(levels[1], 10.0f + 1.0f / 3.0f, 1e-4);
    // Below its sill nothing moves.
    prepare(10.9f, 10.0f, 11.0);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(levels[0], 10.9f);
    EXPECT_EQ(levels[1], 10.0f);
}

TEST_F(Overflow, AMaximumFlowLimitsTheVolumeOfASubStep) {
    prepare(12.0f, 10.0f, 9.0, 1e-3);
    EXPECT_EQ(run(), 0);
    EXPECT_NEAR(lakeExchange(1, 2), 86.4, 1e-3);
    EXPECT_NEAR(levels[0], 12.0f - 0.0864f, 1e-4);
}

TEST_F(Overflow, AHeldLakeTakesTheExcessAsLessOutflow) {
    prepare(12.0f, 10.0f, 9.0);
    EXPECT_EQ(run({5, 2}), 0);
    EXPECT_NEAR(levels[0], 10.0f, 1e-4);
    EXPECT_NEAR(outflows[1], -2000.0 / 86400.0, 1e-9);
}

TEST_F(Overflow, SweepsThatDoNotSettleAreReportedAndTheSubStepRepeated) {
    // A held lake hands 1 m3/s on to a lake of 1000 m2 that may rise by
    // 4 mm per sweep: more than 12000 sweeps.
    prepare(12.0f, 10.0f, -1e38);
    WATERS[0].water = 2;
    WATERS[0].node = 1;
    outflows = {0.0, -1.0};
    EXPECT_EQ(run({5, 2}), 16);
    EXPECT_NE(output().find("Problem sovover: 1 2 1"), std::string::npos) << output();
    EXPECT_EQ(levels[0], 12.0f) << "the levels of the start";
    EXPECT_EQ(levels[1], 10.0f);
}

}  // namespace

namespace {

// Two lakes without elements: the first, of 1000 m2, filled from its
// catchment at 0.1 m3/s ((101000 - 1000) m2 x 1e-6 m/s) from 11 m, spills
// over a sill at 12 m into the second, of 3000 m2, from 5 m.
TEST_F(Lakes, ALakeSpillsIntoTheNextOnceItReachesItsSill) {
    Lake a, b;
    a.kind = b.kind = 5;
    a.name = "aaa";
    b.name = "bbb";
    a.level = 11.0f;
    b.level = 5.0f;
    a.table = {{10.0f, 1000.0f, 0.0f}, {30.0f, 1000.0f, 0.0f}};
    b.table = {{0.0f, 3000.0f, 0.0f}, {30.0f, 3000.0f, 0.0f}};
    a.catchment = 101000.0f;
    a.runoff = 1e-6f;
    lakes_ = {a, b};
    buildWaters();
    WatersRecord sill;
    sill.water = 1;
    sill.node = 2;  // the row of the second lake
    sill.level = 12.0;
    sill.start = 0.0f;
    sill.end = 1e10f;
    WATERS = {sill};
    // Half the time fills the first lake to its sill, the rest goes on.
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = 5e3f;
    ASSERT_EQ(flowStep(500.0), 0) << output();
    EXPECT_NEAR(level(1), 11.5f, 1e-4) << "below the sill nothing spills";
    EXPECT_FLOAT_EQ(level(2), 5.0f);
    CURRENT_INTERVAL.t1 = 5e3f;
    CURRENT_INTERVAL.t2 = 2e4f;
    ASSERT_EQ(flowStep(500.0), 0) << output();
    EXPECT_NEAR(level(1), 12.0f, 2e-4);
    EXPECT_NEAR(level(2), 5.0f + 1000.0f / 3000.0f, 2e-4) << "the second lake took what passed the sill";
}

}  // namespace
