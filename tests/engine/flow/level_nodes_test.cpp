// The wells and waters step as a whole and the switches of the level nodes:
// a model without wells and waters, a water raised to its minimum level,
// contradicting limits, a level-controlled well held at its flow limit, and
// a lake that runs dry.
#include <gtest/gtest.h>

#include "foundation/register/current_interval.h"
#include "engine/flow/subrun_flow.h"
#include "waters_fixture.h"

namespace {

class LevelNodes : public WatersFixture {
  protected:
    void SetUp() override {
        WatersFixture::SetUp();
        row(11);
    }
    int32_t brvier() {
        int32_t status = 0;
        BRVIER(status);
        return status;
    }
    Lake lake(float level) {
        Lake l;
        l.level = level;
        l.value = 12.0f;
        l.table = {{10.0f, 1000.0f, 0.0f}, {13.0f, 1000.0f, 0.0f}};
        return l;
    }
    Well well(float level) {
        Well w;
        w.kind = 6;
        w.value = level;
        w.elements = {{at(6), 5.0f, 10.0f, 0.0f, 0.0f, 10.0f}};
        return w;
    }
};

TEST_F(LevelNodes, AModelWithoutWellsAndWatersGetsNoArrays) {
    buildWaters(ends());
    ASSERT_EQ(brvier(), 0) << output();
    for (const char* name : {"brvhba", "brvhrg", "brvvrg", "brvlrg", "sovhbl", "brvqflu"})
        EXPECT_FALSE(present(name)) << name;
}

TEST_F(LevelNodes, AWaterBelowItsMinimumLevelStartsAtIt) {
    Lake l = lake(9.0f);
    l.l9 = 10.5f;
    lakes_ = {l};
    buildWaters(ends());
    ASSERT_EQ(brvier(), 0) << output();
    EXPECT_EQ(reals("geobgh")[0], 10.5f) << "the raised level stays";
    const std::vector<float> hrg = reals("brvhrg");
    EXPECT_EQ(hrg[0], 10.5f);
    EXPECT_EQ(hrg[1], 12.0f);
    EXPECT_EQ(hrg[2], 10.5f);
    EXPECT_EQ(reals("brvvrg")[0], -1e38f);
    // A second call in the same step starts again from the given levels.
    writeFloats("brvhba", {0.0f});
    ASSERT_EQ(brvier(), 0) << output();
    EXPECT_EQ(reals("brvhba")[0], 10.5f);
}

TEST_F(LevelNodes, AMinimumAboveTheMaximumStopsTheStep) {
    Lake l = lake(12.0f);
    l.l9 = 12.0f;
    l.l10 = 11.0f;
    lakes_ = {l};
    buildWaters(ends());
    EXPECT_GT(brvier(), 0);
    EXPECT_NE(output().find("head for surface waters see"), std::string::npos) << output();
    EXPECT_EQ(traceback(), (std::vector<std::string>{"brvhg", "brvgst", "brvier"}));
}

TEST_F(LevelNodes, ALevelControlledWellBeyondItsFlowLimitIsHeldAtTheLimit) {
    // At 90 m the well would draw 10 m over 2500 s/m2 + 1 / (10 x 2 pi
    // 1e-4 / 5): 3.03e-3 m3/s; its limit is 2e-3 m3/s.
    Well w = well(90.0f);
    w.q7 = -0.002f;
    w.l10 = 200.0f;
    wells_ = {w};
    buildWaters(ends());
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_EQ(nodeState(1), 3);
    EXPECT_NEAR(flow(1), -0.002f, 1e-7);
    const double resistance = 2500.0 + 5.0 / (10.0 * 2.0 * 3.14159265 * 1e-4);
    EXPECT_NEAR(level(1), 100.0 - 0.002 * resistance, 1e-3);
}

TEST_F(LevelNodes, WithoutAnUpperLevelTheWellGoesToNoFlow) {
    Well w = well(90.0f);
    w.q7 = -0.002f;
    wells_ = {w};
    buildWaters(ends());
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_EQ(flow(1), 0.0f);
    EXPECT_NEAR(heads()[static_cast<size_t>(at(6) - 1)], 100.0, 1e-4);
}

TEST_F(LevelNodes, ALevelControlledWellOutsideItsRatesTakesTheLevelOfItsLimit) {
    // At the step: with the limit rate and an upper level the search finds
    // the level of 1e-3 m3/s at the smoothed heads of 100 m.
    Well w = well(90.0f);
    w.q7 = -0.001f;
    w.q8 = 1.0f;
    w.l10 = 200.0f;
    wells_ = {w};
    buildWaters(ends());
    ASSERT_EQ(brvier(), 0) << output();
    const double C = 10.0 * 2.0 * 3.14159265 * 1e-4 / 5.0;
    EXPECT_NEAR(reals("brvhba")[0], 100.0 - 0.001 / C, 1e-3);
    // Without the upper level: rate 0, the level of the aquifer.
    wells_[0].l10 = 1e38f;
    buildWaters(ends());
    ASSERT_EQ(brvier(), 0) << output();
    EXPECT_NEAR(reals("brvhba")[0], 100.0, 1e-3);
}

TEST_F(LevelNodes, ALakeBelowItsBottomRunsDry) {
    // 1 m3/s out of 1000 m2 over 1e4 s would take the lake 10 m down, 9 m
    // below its bottom at 40 m.
    Lake l;
    l.kind = 5;
    l.value = -1.0f;
    l.level = 41.0f;
    l.table = {{40.0f, 1000.0f, 0.0f}, {60.0f, 1000.0f, 0.0f}};
    lakes_ = {l};
    buildWaters(ends());
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = 1e4f;
    ASSERT_EQ(flowStep(1e4), 0) << output();
    EXPECT_EQ(nodeState(1), 8);
    EXPECT_NEAR(level(1), 40.0f, 1e-4);
    EXPECT_EQ(flow(1), 0.0f);
}

TEST_F(LevelNodes, AFlowControlledLakeFallingFarBelowItsMinimumIsHeldThere) {
    // 1 m3/s out of 1000 m2 over 1e4 s: 10 m down from 41 m, more than 1 m
    // below the minimum of 39 m.
    Lake l;
    l.kind = 5;
    l.value = -1.0f;
    l.level = 41.0f;
    l.l9 = 39.0f;
    l.table = {{30.0f, 1000.0f, 0.0f}, {60.0f, 1000.0f, 0.0f}};
    lakes_ = {l};
    buildWaters(ends());
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = 1e4f;
    ASSERT_EQ(flowStep(1e4), 0) << output();
    EXPECT_EQ(nodeState(1), 6);
    EXPECT_NEAR(level(1), 39.0f, 1e-4);
}

TEST_F(LevelNodes, ALevelControlledLakeBeyondItsFlowLimitIsHeldAtTheLimit) {
    // Holding 50 m would take 0.05 m3/s from the aquifer at 100 m through a
    // bottom element of 1e-3 m2/s in the middle column; the lake may take
    // at most 1e-3 m3/s. Held there, its level settles 1 m below the head
    // of the volume, which the withdrawal draws 2500 s/m2 x 1e-3 down.
    Lake l;
    l.kind = 6;
    l.value = 50.0f;
    l.level = 50.0f;
    l.q7 = -0.001f;
    l.q8 = 0.001f;
    l.table = {{40.0f, 1000.0f, 0.0f}, {200.0f, 1000.0f, 0.0f}};
    l.elements = {{at(6), 1e-5f, 1.0f, 0.0f, 100.0f, 0.0f, 0.0f}};
    lakes_ = {l};
    buildWaters(ends());
    ASSERT_EQ(flowStep(1e10), 0) << output();
    EXPECT_EQ(nodeState(1), 3);
    // The lake's surface stores what it rises from 50 m over the 1e10 s of
    // the step: q = 1e-3 + 1e-7 (H - 50) leaves the aquifer, and
    // H = 100 - (2500 + 1000) q.
    const double H = (100.0 - 3500.0 * (1e-3 - 50.0 * 1e-7)) / (1.0 + 3500.0 * 1e-7);
    EXPECT_NEAR(level(1), H, 1e-3);
    EXPECT_NEAR(reals("sovvrl")[0], -(1e-3 + 1e-7 * (H - 50.0)), 1e-8);
}

}  // namespace
