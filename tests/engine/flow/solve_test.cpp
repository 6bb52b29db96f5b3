// The solve step: a solver that does not converge ends the step without
// any evaluation; steps that this program does not hold yet end it with
// their message.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/register/current_interval.h"
#include "flow_fixture.h"
#include "engine/flow/subrun_flow.h"

namespace {

// Builds a small flow model with one given condition, assembles its equation system and runs a
// single solve on it. prepare() has to come before solve(), because the solve works on the arrays
// the assembly leaves in the store; a test can alter those arrays in between to force an outcome.
class SolveStep : public FlowFixture {
  protected:
    void SetUp() override {
        FlowFixture::SetUp();
        grid(5, 2, 1);
        cellValue("geokf", 0, 1e-4f);
        cellValue("geoh", 0, 5.0f);
        discretise();
        build({condition(4, volumeOf(0, 1, 1, 1), 9.0f)});
        // The same 100 s that prepare() and solve() pass as their step length and times.
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 100.0f;
    }
    // One solve step after SOVDT; the status code, and the error status.
    int32_t solve(float& admissible, float& largest, float& tolerance, int32_t& status) {
        AREABOPN("sovtzt", status);
        auto solind = MEMORYMOD::lockView<const int32_t>("solind", status);
        auto solx = MEMORYMOD::lockView<double>("solx", status);
        std::vector<double> work(1);
        int32_t switches = 0, node = 0, code = 0, iterations = 0, repeats = 0;
        SOVLSG({.solind = solind,
                .solx = solx,
                .work = work,
                .watersValue = 0.0,
                .t5 = 100.0,
                .t6 = 100.0,
                .nsub = 1,
                .iteration = 1},
               admissible, largest, tolerance, switches, node, code, iterations, repeats, status);
        // A status of its own, so that closing the area cannot overwrite the solve's error status.
        int32_t closeStatus = 0;
        AREABCLS("sovtzt", closeStatus);
        return code;
    }
    void prepare() {
        int32_t status = 0;
        RAVIER(nullptr, status);
        runConductances(status);
        coefficientPass(0.0, 100.0, status);
        runSovdt(100.0, status);
        // A failure here only leaves prepare(); the calling test runs on.
        ASSERT_EQ(status, 0) << output();
    }
};

TEST_F(SolveStep, ASolverWithoutConvergenceSkipsTheEvaluations) {
    prepare();
    std::vector<double> solad = doubles("solad");
    // A NaN among the conductances spreads through the solver's sums, and no comparison with a
    // tolerance then holds. It is set after prepare(), whose last step itself rewrites couplings
    // in solad.
    solad[solad.size() - 1] = std::nan("");
    writeDoubles("solad", solad);
    const std::vector<int32_t> states = ints("sovzus");
    const std::vector<double> start = doubles("solx");
    // Start values unlike the expected 0 and tolerance, so the checks below show that the solve
    // step set both.
    float admissible = 1e35f, largest = 0.0f, tolerance = 0.01f;
    int32_t status = 0;
    EXPECT_EQ(solve(admissible, largest, tolerance, status), 20);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(admissible, 0.0f);
    EXPECT_EQ(largest, tolerance);
    EXPECT_EQ(doubles("solx"), start) << "the start heads stay";
    EXPECT_EQ(ints("sovzus"), states);
}

}  // namespace
