// A flow step through all its pieces on small models: the boundary step,
// conductances, coefficient pass, given heads, solve and evaluations.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/register/current_interval.h"
#include "flow_fixture.h"

namespace {

class SubStep : public FlowFixture {};

TEST_F(SubStep, ConfinedFlowThroughTwoZonesBetweenTwoHeads) {
    // 20 columns of 10 m in one row, 10 m thick, 1e-4 m/s in the first ten
    // and 1e-3 m/s in the last ten; heads 100 m and 90 m at the outer faces.
    grid(20, 1, 1);
    cellReals("geokf", 0, [](int32_t i, int32_t, int32_t, int32_t) { return i <= 10 ? 1e-4f : 1e-3f; });
    cellValue("geoh", 0, 95.0f);
    build({condition(1, 1, 100.0f), condition(1, 20, 90.0f)});
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = 1e10f;
    ASSERT_EQ(flowStep(1e10), 0) << output();
    const double Q = kTwoZoneFlow;
    const std::vector<double> h = heads();
    for (int32_t i = 1; i <= 20; ++i) {
        EXPECT_NEAR(h[static_cast<size_t>(volumeOf(0, i, 1, 1) - 1)], twoZoneHead(10.0 * (i - 0.5)), 1e-3) << i;
    }
    const std::vector<float> flows = reals("sovvr");
    EXPECT_NEAR(flows[0], Q, 1e-6);
    EXPECT_NEAR(flows[1], -Q, 1e-6);
}

}  // namespace

namespace {

TEST_F(SubStep, UnconfinedFlowBetweenTwoHeads) {
    grid(20, 1, 1);
    setThickness(0, 1, 1, 1, 30.0f);
    for (int32_t i = 1; i <= 20; ++i) setThickness(0, i, 1, 1, 30.0f);
    cellValue("geokf", 0, 1e-4f);
    cellValue("geone", 0, 0.2f);
    cellValue("geoh", 0, 15.0f);
    build({condition(1, 1, 20.0f), condition(1, 20, 10.0f)});
    ASSERT_EQ(steady(), 0) << output();
    const double L = 200.0, Q = 1e-4 * 10.0 * (400.0 - 100.0) / (2.0 * L);
    const std::vector<double> h = heads();
    double worst = 0.0;
    for (int32_t i = 1; i <= 20; ++i) {
        const double x = 10.0 * (i - 0.5);
        const double exact = std::sqrt(400.0 - 300.0 * x / L);
        worst = std::max(worst, std::fabs(h[static_cast<size_t>(volumeOf(0, i, 1, 1) - 1)] - exact));
    }
    std::cout << "worst " << worst << " steps " << steps_ << " Q " << reals("sovvr")[0] << " vs " << Q
              << "\n";
    EXPECT_LT(worst, 0.02);
}

}  // namespace
