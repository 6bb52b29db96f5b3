// Flow rates after the solution: the mean flows of the output interval
// through the connections, the net lateral outflow and the sources and
// sinks of every volume, and the report of heads below -500 m.
#include <gtest/gtest.h>

#include "current_interval.h"
#include "flow_fixture.h"
#include "flow_state.h"
#include "subrun_flow.h"

namespace {

// 10 columns of 10 m in one row, 10 m thick, 1e-4 m/s, heads 100 m and
// 90 m at the outer faces: 1e-4 x 10 x 10 x 10 m / 100 m = 1e-3 m3/s.
class Rates : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        grid(10, 1, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 95.0f);
        discretise();
        build({condition(1, volumeOf(0, 1, 1, 1), 100.0f), condition(1, volumeOf(0, 10, 1, 1), 90.0f)});
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 2e10f;
    }
    int32_t at(int32_t column) { return volumeOf(0, column, 1, 1); }
    static constexpr double kQ = 1e-3;
};

TEST_F(Rates, MeansOfTheIntervalOverItsSubSteps) {
    // Two sub-steps of half the interval each: the means hold one flow.
    ASSERT_EQ(flowStep(1e10), 0) << output();
    for (float q : reals("sovrat")) EXPECT_NEAR(q, kQ, 1e-7);
    const std::vector<double> outflow = doubles("sovqnach"), sources = doubles("sovqvol");
    const std::vector<float> byOrigin = reals("sovratq");
    EXPECT_NEAR(outflow[static_cast<size_t>(at(1) - 1)], kQ, 1e-7);
    EXPECT_NEAR(outflow[static_cast<size_t>(at(5) - 1)], 0.0, 1e-7);
    EXPECT_NEAR(outflow[static_cast<size_t>(at(10) - 1)], -kQ, 1e-7);
    EXPECT_NEAR(sources[static_cast<size_t>(at(1) - 1)], kQ, 1e-7);
    EXPECT_NEAR(byOrigin[4 * static_cast<size_t>(at(1) - 1) + 1], kQ, 1e-7) << "boundary conditions";
    EXPECT_EQ(byOrigin[4 * static_cast<size_t>(at(1) - 1)], 0.0f) << "no recharge";
    const std::vector<float> means = reals("sovvrt");
    EXPECT_NEAR(means[0], kQ, 1e-7);
    EXPECT_NEAR(means[1], -kQ, 1e-7);
    // The next interval starts the means anew.
    CURRENT_INTERVAL.t1 = 2e10f;
    CURRENT_INTERVAL.t2 = 4e10f;
    ASSERT_EQ(flowStep(2e10), 0) << output();
    for (float q : reals("sovrat")) EXPECT_NEAR(q, kQ, 1e-7);
    EXPECT_NEAR(reals("sovvrt")[0], kQ, 1e-7);
}

TEST_F(Rates, HeadsBelowMinus500AreReported) {
    struct Case {
        const char* what;
        bool unattended;
        double head;
        int32_t reports;  // over two calls
    };
    const Case cases[] = {
        {"exactly -500 m: nothing", false, -500.0, 0},
        {"interactive: every time", false, -612.5, 2},
        {"unattended: once per run", true, -612.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RUN.unattended = c.unattended;
        FLOW_STATE.lowHeadsReported = false;
        clearOutput();
        std::vector<double> x = doubles("solx");
        x[static_cast<size_t>(at(4) - 1)] = c.head;
        writeDoubles("solx", x);
        for (int32_t k = 0; k < 2; ++k) {
            int32_t status = 0;
            runRates(1.0, 1.0, status);
            ASSERT_EQ(status, 0);
        }
        EXPECT_EQ(occurrences(output(), "Several bondary conditions are not correct"), c.reports) << output();
        if (c.reports > 0) {
            EXPECT_NE(output().find("       -612.500"), std::string::npos) << output();
        }
    }
}

}  // namespace
