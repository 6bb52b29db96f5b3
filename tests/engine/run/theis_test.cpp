// Transient drawdown of a well in a confined aquifer through the time loop,
// against the Theis solution, and the water balance of the steps.
#include <gtest/gtest.h>

#include <cmath>

#include "../flow/step_fixture.h"
#include "subrun.h"

namespace {

// Aquifer: 10 m thick, kf 1e-4 m/s, specific storage 1e-4 1/m: T = 1e-3
// m2/s, S = 1e-3; pumping 0.01 m3/s.
constexpr double kT = 1e-3, kS = 1e-3, kQ = 0.01;

double theis(double r, double t) {
    const double u = r * r * kS / (4.0 * kT * t);
    return kQ / (4.0 * M_PI * kT) * -std::expint(-u);
}

class Theis : public StepFixture {
  protected:
    void SetUp() override {
        StepFixture::SetUp();
        RUN.unattended = true;
        MODEL_TIME.tolerance = 0.005f;
    }
};

// Tolerance 2.5 % of the drawdown: the well is a sink spread over its 10 m
// cell and the heads are cell means (the nearest distance is two cells),
// the sub-steps of at most 300 s are backward in time (their error falls as
// the drawdown grows), and the closed model boundary lies where the drawdown
// is small. The largest deviation met is 1.8 %.
TEST_F(Theis, DrawdownAtThreeDistancesAndThreeTimes) {
    // 81 x 81 cells of 10 m, the well in the centre cell; until the last
    // time the drawdown that Theis gives at the closed model boundary 400 m
    // away stays below a sixteenth of that at 100 m.
    const int32_t n = 81, c = 41;
    const std::vector<float> all{0.0f, 600.0f, 1800.0f, 3600.0f, 7200.0f, 14400.0f, 28800.0f};
    for (const float t : {3600.0f, 14400.0f, 28800.0f}) {
        SCOPED_TRACE(t);
        TearDown();
        SetUp();
        grid(n, n, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geos0", 0, 1e-4f);
        cellValue("geoh", 0, 100.0f);
        std::vector<float> times;
        for (float x : all)
            if (x <= t) times.push_back(x);
        writeReals("contim", times);
        MODEL_TIME.dtInitialMax = 300.0f;
        // The fine pass works to 1e-10 m, so that the water balance of a
        // step holds to the precision of its heads.
        RUN.control.epsm = 1e-10f;
        discretise();
        build({condition(2, volumeOf(0, c, c, 1), static_cast<float>(-kQ))});
        int32_t status = 0;
        SUBRUN(nullptr, status);
        ASSERT_EQ(status, 0) << output();
        const std::vector<float> h = reals("sovh");
        for (const int32_t d : {2, 5, 10}) {
            const double s = 100.0 - h[static_cast<size_t>(volumeOf(0, c + d, c, 1) - 1)];
            const double exact = theis(10.0 * d, t);
            EXPECT_NEAR(s, exact, 0.025 * exact) << "r = " << 10 * d << " m";
        }
        // The storage released in the last step is the volume pumped in it,
        // within 1e-6 of it.
        const std::vector<double> start = doubles("solha"), end = doubles("solh");
        const std::vector<float> area = reals("divdf"), dz = reals("divdz"), s0 = reals("pavs0");
        double released = 0.0;
        for (size_t v = 0; v < end.size(); ++v)
            released += static_cast<double>(s0[v]) * dz[v] * area[v] * (start[v] - end[v]);
        const double pumped = kQ * (times.back() - times[times.size() - 2]);
        EXPECT_NEAR(released, pumped, 1e-6 * pumped);
        // The net flows of the step: the well's volume alone gives water.
        const std::vector<float> q = reals("sovq");
        EXPECT_NEAR(q[static_cast<size_t>(volumeOf(0, c, c, 1) - 1)], -kQ, 1e-6 * kQ);
    }
}

}  // namespace
