// Horizontal wells in the flow equations: the well loop that gives every
// HDD well a level and discharge that agree with the heads.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "tests/engine/modelbuild/build_fixture.h"
#include "tests/support/pipe_friction.h"
#include "foundation/register/boundary_counts.h"
#include "engine/flow/flow_state.h"
#include "engine/flow/subrun_flow.h"

namespace {

// The well loop in the flow equations, on wells put directly into the
// boundary records.
class HddWells : public BuildFixture {
  protected:
    void SetUp() override {
        BuildFixture::SetUp();
        resetFlowState();
    }
    // Wells with the given kinds after one boundary node; each well record
    // holds its limits, lowest level and roughness.
    void wells(const std::vector<int32_t>& kinds, float lower, float upper, float lowest) {
        BOUNDARY_COUNTS.ns = 1;
        BOUNDARY_COUNTS.nw = static_cast<int32_t>(kinds.size());
        const int32_t objects = 1 + BOUNDARY_COUNTS.nw;
        std::vector<int32_t> records(static_cast<size_t>(15 * objects), 0);
        for (size_t w = 0; w < kinds.size(); ++w) {
            int32_t* rec = &records[(w + 1) * 15];
            rec[0] = 5;
            rec[1] = kinds[w];
            rec[6] = std::bit_cast<int32_t>(lower);
            rec[7] = std::bit_cast<int32_t>(upper);
            rec[11] = std::bit_cast<int32_t>(lowest);
            rec[12] = std::bit_cast<int32_t>(0.001f);
        }
        writeInts("georbg", records, 15, objects);
        int32_t index = define("georbn", kCharacter, 12, objects, 0, 0, 0);
        int32_t status = 0;
        MEMWTC(index, std::string(12, 'x') + "hdd         " + std::string(12 * (objects - 2), 'w'), status);
        writeReals("sovhrm", std::vector<float>(static_cast<size_t>(objects), 0.0f));
        writeReals("sovvrm", std::vector<float>(static_cast<size_t>(objects), 0.0f));
        int32_t solx = define("solx", kDouble, 8, 10, 0, 0, 0);
        MEMWTD(solx, std::vector<double>(10, 0.0), status);
    }
    void set(const std::string& name, int32_t object, float value) {
        int32_t status = 0;
        MEMWR1(MEMNR(name), std::vector<float>{value}, object, object, status);
    }
    float get(const std::string& name, int32_t object) {
        return reals(name)[static_cast<size_t>(object - 1)];
    }
    int32_t run(std::vector<int32_t> segments) {
        const size_t n = 2;
        volumes = {1, 2};
        conductances = {2e-3f, 2e-3f};
        slopes.assign(n, 0.0f);
        depths.assign(n, -1.0f);
        levels.assign(n, 0.0f);
        exchanges.assign(n, 0.0f);
        int32_t status = 0;
        SOVDRV({.segments = segments,
                .total = 2,
                .volumes = volumes,
                .radii = radii,
                .lengths = lengths,
                .conductances = conductances,
                .slopes = slopes,
                .h = heads,
                .elevations = elevations,
                .depths = depths,
                .levels = levels,
                .exchanges = exchanges},
               status);
        return status;
    }
    double solx() {
        std::vector<double> x(10);
        int32_t status = 0;
        MEMRDD(MEMNR("solx"), x, status);
        return x[0];
    }
    std::vector<int32_t> volumes;
    std::vector<float> radii{0.1f, 0.1f}, lengths{30.0f, 30.0f}, conductances, slopes,
        elevations{10.0f, 10.0f};
    std::vector<float> depths, levels, exchanges;
    std::vector<double> heads{12.0, 12.0};
};

TEST_F(HddWells, WithoutAnHddWellNothingIsTouched) {
    wells({1}, -1.0f, 0.0f, 9.0f);
    FLOW_STATE.nodeStates = {2};
    set("sovhrm", 2, 11.0f);
    set("sovvrm", 2, -1e-3f);
    ASSERT_EQ(run({2}), 0);
    EXPECT_FALSE(exists("sovdrv"));
    EXPECT_EQ(depths[0], -1.0f);
    EXPECT_EQ(get("sovvrm", 2), -1e-3f);
}

TEST_F(HddWells, ALevelPrescribedWellGetsItsDischargeAndKeepsItsCode) {
    wells({3}, -1e-4f, 0.0f, 9.0f);
    FLOW_STATE.nodeStates = {6};
    set("sovhrm", 2, 11.0f);
    set("sovvrm", 2, -5.0f);
    ASSERT_EQ(run({2}), 0);
    EXPECT_EQ(FLOW_STATE.nodeStates[0], 6);
    // Both segments below a level of 11 m against heads of 12 m, the pipe
    // full: the first segment's level 11 m raised by the friction loss of
    // both segments' flow over 15 m, the second's by that of its own over
    // 30 m more (roughness 1 mm), by hand; each takes 2e-3 x (level - 12).
    double rise1 = 0.0, rise2 = 0.0, q1 = 0.0, q2 = 0.0;
    for (int i = 0; i < 100; ++i) {
        q1 = 2e-3 * (11.0 + rise1 - 12.0);
        q2 = 2e-3 * (11.0 + rise1 + rise2 - 12.0);
        rise1 = 15.0 * pipetest::frictionSlope(std::fabs(q1 + q2), 0.2, 1e-3);
        rise2 = 30.0 * pipetest::frictionSlope(std::fabs(q2), 0.2, 1e-3);
    }
    EXPECT_GT(rise1 + rise2, 1e-3);
    EXPECT_NEAR(get("sovvrm", 2), q1 + q2, 2e-7);
    EXPECT_NEAR(get("sovhrm", 2), 11.0f, 1e-6f);
    EXPECT_EQ(solx(), 11.0);
    EXPECT_TRUE(exists("sovdrv"));
    // The march's loss stops 1 % short of its own answer.
    EXPECT_NEAR(reals("sovdrv")[0], 1.0 + rise1, 1e-6 + 0.012 * rise1);
    EXPECT_NEAR(reals("sovdrv")[1], 1.0 + rise1 + rise2, 1e-6 + 0.012 * (rise1 + rise2));
}

TEST_F(HddWells, ADischargeBeyondReachAtTheLowestLevelEndsTheControl) {
    // The target is clamped to the limits -1 .. -0.5 m3/s; at the lowest
    // level 9 m the pipe takes only 2 x 2e-3 x 3 m: the well stays there and
    // is no longer treated.
    wells({3}, -1.0f, -0.5f, 9.0f);
    FLOW_STATE.nodeStates = {3};
    set("sovhrm", 2, 10.5f);
    set("sovvrm", 2, -2.0f);
    ASSERT_EQ(run({2}), 0);
    EXPECT_EQ(FLOW_STATE.nodeStates[0], 1);
    EXPECT_NEAR(get("sovhrm", 2), 9.0f, 1e-6f);
    EXPECT_NEAR(solx(), 9.0, 1e-6);
    EXPECT_GT(get("sovvrm", 2), -0.5f);
}

TEST_F(HddWells, AWellWithLevelAndDischargeZeroIsNotComputed) {
    wells({3}, -1.0f, 0.0f, 9.0f);
    FLOW_STATE.nodeStates = {3};
    ASSERT_EQ(run({2}), 0);
    EXPECT_EQ(get("sovvrm", 2), -1e38f);
    EXPECT_EQ(FLOW_STATE.nodeStates[0], 3);
}

}  // namespace
