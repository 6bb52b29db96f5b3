#include "foundation/base/runsettings.h"

#include <gtest/gtest.h>

#include "foundation/base/caterror.h"
#include "tests/support/console_capture.h"

namespace {

class SolverKind : public ::testing::Test {
  protected:
    void SetUp() override {
        ERRORLOGMOD::reset();
        resetRunSettings();
    }
    void TearDown() override {
        resetRunSettings();
        ERRORLOGMOD::reset();
    }
    ConsoleCapture console_;
};

}  // namespace

TEST_F(SolverKind, ConjugateGradientsAreTakenAsTheyAre) {
    int32_t status = -1;
    chooseSolverKind(3, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(RUN.control.solverKind, 3);
    EXPECT_FALSE(RUN.control.multigrid);
    EXPECT_EQ(console_.output(), "");
}

// "#p-samg" names a solver this program does not have: the run must not go
// on without solving, so it solves by conjugate gradients with the multigrid
// switched on as under #amgcl, and says so as the run does it.
TEST_F(SolverKind, TheOutsideMultigridSolverBecomesOursWithAWarning) {
    int32_t status = -1;
    chooseSolverKind(4, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(RUN.control.solverKind, 3);
    EXPECT_TRUE(RUN.control.multigrid);
    const std::string out = console_.output();
    EXPECT_NE(out.find("Message  110 in SOLVER"), std::string::npos) << out;
    EXPECT_NE(out.find("Warning: The solver SAMG (#p-samg) is not available"), std::string::npos) << out;
    EXPECT_NE(out.find("and as under #amgcl the multigrid AMGCL for the last"), std::string::npos) << out;
    EXPECT_NE(out.find("solve of a step of more than 700,000 cells."), std::string::npos) << out;
}
