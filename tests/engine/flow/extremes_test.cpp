// Head and lake-level extremes of a flow step: the statistics of the run
// and of the head-extreme periods that hold the interval, a dry volume, the
// recharge inflow means, and the lake levels cut to millimetres.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/build_input.h"
#include "foundation/register/current_interval.h"
#include "engine/input/head_extreme_periods.h"
#include "step_fixture.h"
#include "engine/flow/subrun_step.h"

namespace {

// Three volumes of 100 m x 100 m; heads given directly in "sovh"; eleven
// head-extreme periods: period 1 begins inside the first interval, period 11
// (numbered 10 in its array names) holds every interval.
class HeadExtremes : public StepFixture {
  protected:
    void SetUp() override {
        StepFixture::SetUp();
        BUILD_INPUT.headExtremePeriods = true;
        BUILD_INPUT.headExtremeRows = 11;
        HEAD_EXTREME_PERIODS.assign(11, HeadExtremePeriod{});
        for (HeadExtremePeriod& p : HEAD_EXTREME_PERIODS) p.end = 1e9f;
        HEAD_EXTREME_PERIODS[0].start = 50.0f;
        grid(3, 1, 1);
        cellValue("geoh", 0, 10.0f);
        cellValue("geogwn", 0, 1e-8f);
        build();
    }
    void interval(float t1, float t2, const std::vector<float>& heads) {
        CURRENT_INTERVAL.t1 = t1;
        CURRENT_INTERVAL.t2 = t2;
        writeFloats("sovh", heads);
        int32_t status = 0;
        headExtremes(status);
        ASSERT_EQ(status, 0) << output();
    }
};

TEST_F(HeadExtremes, RunAndPeriodStatistics) {
    ASSERT_TRUE(present("pvhmx10"));
    const float area = floats("divdf")[0];
    const float g = present("pavgwnf") ? floats("pavgwnf")[0] : floats("pavgwn")[0];
    interval(0.0f, 100.0f, {12.0f, 8.0f, -6e37f});
    interval(100.0f, 200.0f, {6.0f, 9.0f, 11.0f});
    // Volume 1: 10 (start) -> 12 -> 6; volume 3 dry in the first interval.
    EXPECT_EQ(floats("pavhmin")[0], 6.0f);
    EXPECT_EQ(floats("pavhmax")[0], 12.0f);
    EXPECT_EQ(floats("pavhmin")[2], 10.0f);
    EXPECT_EQ(floats("pavhmax")[2], 11.0f);
    const std::vector<float> mean = floats("pavhqu");
    const float c0 = mean[3] - 2.0f;  // the count before the two intervals
    EXPECT_GE(c0, 0.0f);
    // The dry interval leaves the mean of volume 3 but is counted.
    EXPECT_NEAR(mean[2], ((c0 + 1.0f) * 10.0f + 11.0f) / (c0 + 2.0f), 1e-5f);
    // Recharge inflow: set by the first interval, averaged by the next.
    const std::vector<float> q = floats("pavqgqu");
    EXPECT_EQ(q[3], 2.0f);
    EXPECT_NEAR(q[0], g * area, 1e-6f * g * area);
    // Period 11 saw both intervals; period 1 only the second.
    EXPECT_EQ(floats("pvhmx10")[0], 12.0f);
    EXPECT_EQ(floats("pvhmn10")[0], 6.0f);
    EXPECT_EQ(floats("pvhmx0")[0], 6.0f);
    EXPECT_EQ(floats("pvqgqu0")[3], 1.0f);
    EXPECT_EQ(floats("pvqgqu10")[3], 2.0f);
}

TEST_F(HeadExtremes, LakeLevels) {
    HEAD_EXTREME_PERIODS.resize(2);
    const std::vector<std::string> names = {"RL1 x", "RL2 y", "RL3 z"};
    std::vector<float> levels = {12.3456f, -0.0007f, -1e38f};
    keepLakeLevels(levels, names, 0.0f, 100.0f);
    const auto& all = HEAD_EXTREME_PERIODS[1].lakes;
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "RL1");
    EXPECT_FLOAT_EQ(all[0].highest, 12.345f);
    EXPECT_EQ(all[0].timeHighest, 100.0f);
    EXPECT_EQ(all[1].highest, 0.0f);
    EXPECT_EQ(all[1].lowest, 0.0f);
    EXPECT_EQ(all[2].highest, -1e38f);  // no level, no change
    // The period that begins inside the interval keeps its start values.
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].lakes[0].highest, -1e38f);
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].lakes[0].name, "RL1");
    levels = {11.0f, 1.0f, 5.0f};
    keepLakeLevels(levels, {}, 100.0f, 200.0f);
    EXPECT_FLOAT_EQ(all[0].lowest, 11.0f);
    EXPECT_EQ(all[0].timeLowest, 200.0f);
    EXPECT_FLOAT_EQ(all[0].highest, 12.345f);
    EXPECT_EQ(all[2].highest, 5.0f);
    EXPECT_EQ(HEAD_EXTREME_PERIODS[0].lakes[0].highest, 11.0f);
}

}  // namespace
