// The lengths of the flow's sub-steps through whole runs of a small model:
// a head raised at the end of a confined strip spreads into it as the
// closed form of a suddenly raised boundary says, at every largest sub-step
// (#dtimax) down to the shortest one the input takes, and the heads come
// closer to it as the sub-step shrinks; an interval of many sub-steps takes
// as many solves as they need; the largest steps of the time list at the
// ends of their range.
//
// The strip: 60 columns of 10 m in one row, 10 m thick (top at 10 m, heads
// of 90 m: confined), kf 1e-2 m/s, specific storage 1e-5 1/m, so that the
// diffusivity is D = kf / S0 = 1000 m2/s. From time 0 the outer face of the
// first column is held at 100 m, that of the last at 90 m. Closed form of
// the half-infinite aquifer: h = 90 + 10 erfc(x / (2 sqrt(D t))), x from
// the outer face; after 10 s the rise has reached some 250 m (a hundredth
// of the step at 2.6 sqrt(D t) = 260 m), the far end 600 m away sees none
// of it. The volumes are cell means of a profile whose curvature at 10 s is
// up to 10 / (D t) x 0.48 = 5e-4 1/m: a second-order error of about
// dx^2 h'' / 12 = 4e-3 m, and the face's first half cell adds as much; the
// sub-steps are backward in time, first order in their length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/textbook_fixture.h"

namespace {

using namespace textbook;

class SubStepLengths : public Textbook {
  protected:
    // Runs the strip for end seconds in steps of at most dtmax and
    // sub-steps of at most dtimax (seconds), with the iteration limit;
    // returns the status.
    int32_t strip(const std::string& end, const std::string& dtmax, const std::string& dtimax,
                  const std::string& iterations = "1000") {
        parameters("0", 60, 1, 0.0, 0.0, 10.0, 10.0, [](int, int) {
            Cell c;
            c.kf = 1.0;
            c.ke = -2;
            c.han = 90.0;
            c.s0e = -5;
            return c;
        });
        boundaries({{"lft", "", 1, 1, 1, "1", 100.0}, {"rgt", "", 60, 1, 1, "1", 90.0}});
        return run({{"#run"},
                    {"#zeitei", "", "", "s"},
                    {"#ende", "", "", "", "", end},
                    {"#dtmax", "", "", "", "", dtmax},
                    {"#dtimax", "", "", "", "", dtimax},
                    {"#iterat", "", "", "", iterations},
                    {"#epsm", "", "", "", "", "1", "-8"}});
    }
    // The largest difference of the heads of the first 30 columns from the
    // closed form at time t.
    double deviation(double t) {
        double largest = 0.0;
        for (int is = 1; is <= 30; ++is) {
            const double x = 10.0 * (is - 0.5);
            const double exact = 90.0 + 10.0 * std::erfc(x / (2.0 * std::sqrt(1000.0 * t)));
            largest = std::max(largest, std::fabs(head(0, is, 1) - exact));
        }
        return largest;
    }
    // The water that came in through the raised face equals the storage
    // the strip gained over the last step.
    void balanceOfTheLastStep() {
        const std::vector<double> start = doubles("solha"), end = doubles("solh");
        const std::vector<float> area = reals("divdf"), dz = reals("divdz"), s0 = reals("pavs0");
        const std::vector<float> contim = reals("contim");
        double gained = 0.0;
        for (size_t v = 0; v < end.size(); ++v)
            gained += static_cast<double>(s0[v]) * dz[v] * area[v] * (end[v] - start[v]);
        const std::vector<float> flows = reals("sovvrt");
        const double inflow = (static_cast<double>(flows[0]) + flows[1]) * (contim.back() - contim[contim.size() - 2]);
        EXPECT_NEAR(gained, inflow, 1e-4 * std::fabs(inflow));
    }
};

// Each largest sub-step divides the 10 s of the run: one sub-step of 10 s
// is far off, and the heads come closer to the closed form with every
// tenth of it, down to the shortest sub-step of 0.01 s (1,000 sub-steps),
// where only the cells' error is left. The iteration limit of 10 counts
// the solves of one sub-step (two each: a coarse and a fine one): an
// interval of 1,000 sub-steps takes 2,000 solves and more.
TEST_F(SubStepLengths, HeadsComeCloserToTheClosedFormAsTheSubStepShrinks) {
    struct Case {
        const char* dtimax;
        double deviation = 0.0;
    };
    Case cases[] = {{"10"}, {"1"}, {"0.1"}, {"0.01"}};
    for (Case& c : cases) {
        SCOPED_TRACE(std::string("#dtimax ") + c.dtimax);
        TearDown();
        SetUp();
        ASSERT_EQ(strip("10", "10", c.dtimax, "10"), 0) << output();
        c.deviation = deviation(10.0);
        balanceOfTheLastStep();
    }
    EXPECT_GT(cases[0].deviation, 0.2) << "one sub-step of 10 s";
    EXPECT_LT(cases[1].deviation, cases[0].deviation / 3.0);
    EXPECT_LT(cases[2].deviation, cases[1].deviation);
    EXPECT_LE(cases[3].deviation, cases[2].deviation + 1e-4);
    EXPECT_LT(cases[3].deviation, 0.015) << "the cells' error alone";
}

// Steps of the flow at the ends of their range in seconds: 0.01 s (twice
// the tolerance of 0.005 s) as 1,000 steps of the time list, and 3.2e12 s,
// which splits nothing.
TEST_F(SubStepLengths, StepsAtTheEndsOfTheirRange) {
    ASSERT_EQ(strip("10", "0.01", "0.01"), 0) << output();
    const std::vector<float> contim = reals("contim");
    ASSERT_EQ(contim.size(), 1001u);
    for (size_t k = 1; k < contim.size(); ++k) ASSERT_NEAR(contim[k] - contim[k - 1], 0.01f, 1e-5f) << k;
    EXPECT_LT(deviation(10.0), 0.015);
    balanceOfTheLastStep();
    TearDown();
    SetUp();
    ASSERT_EQ(strip("10", "3.2E+12", "0.1"), 0) << output();
    EXPECT_EQ(reals("contim"), (std::vector<float>{0.0f, 10.0f}));
    EXPECT_LT(deviation(10.0), 0.05);
}

}  // namespace
