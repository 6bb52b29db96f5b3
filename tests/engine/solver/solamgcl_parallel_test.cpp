// The multigrid driver with its solves shared over several processes: the
// test program runs under mpirun (one, two and four processes), the first
// process runs the tests, the others serve its solves. The heads must agree
// with those of the conjugate-gradient driver on one process within the
// solver's tolerance, for every relaxation and coarsening setting and every
// outer solver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/solver/amgcl.h"
#include "engine/solver/amgclsolv.h"
#include "tests/support/flow_system_fixture.h"
#include "engine/solver/solamgcl.h"

namespace {

class SolamgclShared : public FlowSystemFixture {};

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

}  // namespace

// The processes that mpirun started all take part.
TEST_F(SolamgclShared, EveryProcessTakesPart) {
    const char* expected = std::getenv("VELDRA_TEST_PROCESSES");
    ASSERT_NE(expected, nullptr) << "the test runs under mpirun with VELDRA_TEST_PROCESSES set";
    // The library starts with the first solver when there is one process.
    store(gridSystem(4, 3, 2));
    runAmg(24, 0, 1e-6f);
    EXPECT_EQ(AMGCL::processCount(), std::atoi(expected));
}

// Under a launcher the processes of the run share the solves: the setting
// that asks for processes of the run's own is not used, and a message says
// so.
TEST_F(SolamgclShared, TheProcessesOfTheLauncherShareTheSolvesWhateverTheSettingAsks) {
    const int expected = std::atoi(std::getenv("VELDRA_TEST_PROCESSES"));
    AMGCLSOLV::SET_PROCESSES("3");
    EXPECT_EQ(AMGCLSOLV::SETTINGS.processes, 1);
    EXPECT_NE(output().find("Message  130 in SOLVER"), std::string::npos) << output();
    EXPECT_NE(output().find("\"-amgcl processes\" is not used."), std::string::npos) << output();
    const FlowSystem s = gridSystem(7, 5, 3);
    store(s);
    EXPECT_EQ(runAmg(s.n(), s.m(), 5e-10f).code, kSolverConverged);
    EXPECT_EQ(AMGCL::processCount(), expected);
}

TEST_F(SolamgclShared, EverySmootherAndCoarseningGivesTheHeadsOfOneProcess) {
    // An odd number of volumes, so that the blocks of rows differ in size.
    const FlowSystem s = gridSystem(13, 9, 5);
    store(s);
    const DriverResult cg = runCg(s.n(), s.m(), 1e-10f);
    ASSERT_EQ(cg.code, kSolverConverged);
    // Relaxation and coarsening are what the processes share differently
    // (smoothers on each process's rows, levels over all of them): every
    // pair of them; the outer solvers once each.
    struct Setting {
        const char* relax;
        const char* coarse;
        const char* solver;
    };
    std::vector<Setting> settings;
    for (const char* relax : {"", "gauss_seidel", "ilu0", "damped_jacobi", "spai0", "chebyshev"})
        for (const char* coarse : {"", "ruge_stuben", "aggregation", "smoothed_aggregation"})
            settings.push_back({relax, coarse, ""});
    for (const char* solver : {"cg", "bicgstab", "bicgstabl"}) settings.push_back({"", "", solver});
    for (const auto& [relax, coarse, solver] : settings) {
        const std::string where = std::string(relax) + "/" + coarse + "/" + solver;
        AMGCLSOLV::reset();
        AMGCLSOLV::SET_AMGCL_OPTIONS(relax, coarse, solver, false, "", false, "", false);
        store(s);
        const DriverResult r = runAmg(s.n(), s.m(), 5e-10f);
        EXPECT_EQ(r.status, 0) << where;
        EXPECT_EQ(r.code, kSolverConverged) << where << "\n" << output();
        EXPECT_LT(largestDifference(storedHeads(s.n()), cg.x), 1e-6) << where;
        clearOutput();
    }
}

// The report of the hierarchy counts the levels of all processes: the
// finest level holds every unknown.
TEST_F(SolamgclShared, ReportCountsEveryUnknown) {
    const FlowSystem s = gridSystem(13, 9, 5);
    AMGCLSOLV::reset();
    AMGCLSOLV::SET_AMGCL_OPTIONS("", "", "", false, "", false, "", true);
    store(s);
    const DriverResult r = runAmg(s.n(), s.m(), 5e-10f);
    EXPECT_EQ(r.code, kSolverConverged);
    EXPECT_NE(output().find("    0          585"), std::string::npos) << output();
}

// A run of several solvers one after the other, each released before the
// next: the processes keep step.
TEST_F(SolamgclShared, SolvesOneAfterTheOther) {
    for (int32_t round = 0; round < 3; ++round) {
        const FlowSystem s = gridSystem(7 + round, 5, 3, 11 + static_cast<uint32_t>(round));
        store(s);
        const DriverResult cg = runCg(s.n(), s.m(), 1e-10f);
        store(s);
        const DriverResult r = runAmg(s.n(), s.m(), 5e-10f);
        EXPECT_EQ(r.code, kSolverConverged) << round;
        EXPECT_LT(largestDifference(storedHeads(s.n()), cg.x), 1e-6) << round;
    }
}

// A kept hierarchy takes the values of the next system on every process:
// the heads of a second system of the same pattern (given heads left out of
// the shared system) agree with those of the conjugate gradients, and no
// hierarchy is built for it, for each smoother that the processes apply on
// their own rows.
TEST_F(SolamgclShared, AKeptHierarchyTakesTheNextValuesOnEveryProcess) {
    const FlowSystem s = givenHeadSystem(13, 9, 5);
    FlowSystem next = s;
    for (double& a : next.ad)
        if (a > 0.0) a *= 1.3;
    store(next);
    const DriverResult cg = runCg(next.n(), next.m(), 1e-10f);
    ASSERT_EQ(cg.code, kSolverConverged);
    for (const char* relax : {"", "gauss_seidel", "ilu0", "spai0"}) {
        AMGCLSOLV::reset();
        AMGCLSOLV::SET_AMGCL_OPTIONS(relax, "", "", false, "", false, "", false);
        store(s);
        ASSERT_EQ(runAmg(s.n(), s.m(), 5e-10f).code, kSolverConverged) << relax;
        const int64_t built = AMGCL::hierarchiesBuilt();
        store(next);
        const DriverResult r = runAmg(next.n(), next.m(), 5e-10f);
        EXPECT_EQ(r.code, kSolverConverged) << relax;
        EXPECT_GT(r.iterations, 0) << relax;
        EXPECT_EQ(AMGCL::hierarchiesBuilt(), built) << relax;
        EXPECT_LT(largestDifference(storedHeads(next.n()), cg.x), 1e-6) << relax;
    }
    AMGCLSOLV::reset();
}

int main(int argc, char** argv) {
    AMGCL::joinParallelRun();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
