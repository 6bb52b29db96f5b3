// Flow rates after the solution: the mean flows of the output interval
// through the connections, the net lateral outflow and the sources and
// sinks of every volume, and the report of heads below -500 m.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/register/current_interval.h"
#include "flow_fixture.h"
#include "tests/support/one_cpu.h"
#include "engine/flow/flow_state.h"
#include "engine/flow/subrun_flow.h"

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

// Two sub-steps of a flow step of a model of 24,576 volumes (48 x 32 cells
// in 16 layers of 10 m, conductivities varying from cell to cell, heads of
// 150 m held on the western edge and 35 m on the eastern, the upper layers
// falling dry towards the east) through the real sequence of the routines
// of a sub-step: conductances, given heads, solve, head and boundary
// evaluation and flow rates, shared over the cores of the process, leave
// every head, conductance, contact conductivity, state, flow and balance
// the same to the last bit as the same step pinned to one CPU; the flows
// balance: what the western edge takes in leaves through the eastern one
// and the storage.
TEST(LargeStep, SharedOverTheCoresAsOnOneCpu) {
    class Model : public FlowFixture {
      public:
        void TestBody() override {}
        struct Result {
            std::vector<double> heads, conductances, outflows, sources;
            std::vector<float> rates, byOrigin, contact;
            std::vector<int32_t> states;
        };
        Result step() {
            grid(48, 32, 16);
            cellReals("geokf", 0, [](int32_t i, int32_t j, int32_t k, int32_t) {
                return static_cast<float>(1e-4 * (1.0 + 0.5 * std::sin(0.7 * i + 1.3 * j + 0.4 * k)));
            });
            cellValue("geoh", 0, 90.0f);
            discretise();
            std::vector<Condition> given;
            for (int32_t j = 1; j <= 32; ++j)
                for (int32_t k = 1; k <= 16; ++k) {
                    given.push_back(condition(1, volumeOf(0, 1, j, k), 150.0f));
                    given.push_back(condition(1, volumeOf(0, 48, j, k), 35.0f));
                }
            build(given);
            CURRENT_INTERVAL.t1 = 0.0f;
            CURRENT_INTERVAL.t2 = 2e6f;
            Result r;
            EXPECT_EQ(flowStep(1e6), 0) << output();
            r.heads = doubles("solh");
            r.conductances = doubles("solad");
            r.outflows = doubles("sovqnach");
            r.sources = doubles("sovqvol");
            r.rates = reals("sovrat");
            r.byOrigin = reals("sovratq");
            r.contact = reals("sovkfd");
            r.states = integers("sovzus");
            return r;
        }
    };
    Model::Result alone, shared;
    {
        Model model;
        model.SetUp();
        ASSERT_TRUE(ONECPU::pinned([&] { alone = model.step(); }));
        model.TearDown();
    }
    {
        Model model;
        model.SetUp();
        shared = model.step();
        model.TearDown();
    }
    EXPECT_EQ(shared.heads, alone.heads);
    EXPECT_EQ(shared.conductances, alone.conductances);
    EXPECT_EQ(shared.outflows, alone.outflows);
    EXPECT_EQ(shared.sources, alone.sources);
    EXPECT_EQ(shared.rates, alone.rates);
    EXPECT_EQ(shared.byOrigin, alone.byOrigin);
    EXPECT_EQ(shared.contact, alone.contact);
    EXPECT_EQ(shared.states, alone.states);
    // Some upper volumes fell dry, the heads lie between the edges' heads.
    EXPECT_NE(std::count(alone.states.begin(), alone.states.end(), 1), 0);
    EXPECT_GT(*std::max_element(alone.heads.begin(), alone.heads.end()), 100.0);
    // The net lateral outflows of all volumes add up to nothing: every
    // connection's flow leaves one volume and enters another.
    double net = 0.0, scale = 0.0;
    for (const double q : alone.outflows) {
        net += q;
        scale += std::fabs(q);
    }
    EXPECT_GT(scale, 0.0);
    EXPECT_LT(std::fabs(net), 1e-9 * scale);
    if (ONECPU::cpus() < 2) GTEST_SKIP() << "one CPU: the parts ran one after the other";
}

}  // namespace
