#include "solamgcl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "flow_system_fixture.h"

namespace {

class Solamgcl : public FlowSystemFixture {
  protected:
    // The heads of the conjugate-gradient driver, for comparison.
    std::vector<double> cgHeads(const FlowSystem& s) {
        store(s);
        const DriverResult r = runCg(s.n(), s.m(), 1e-10f);
        EXPECT_EQ(r.code, kSolverConverged);
        return r.x;
    }
    void openProtocol() {
        std::ofstream(tempDir() / "filname") << "catpro    run.mes\n";
        CATINI("veldra", true);
    }
    std::string protocol() { return fileContent(tempDir() / "run.mes"); }
};

double largestDifference(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

}  // namespace

// Every combination of the -amgcl settings solves the same system to the
// same heads: relaxation, coarsening and solver each unset or any accepted
// value, the aggregation threshold and the coarse size each unset or given.
TEST_F(Solamgcl, EverySettingCombinationGivesTheSameHeads) {
    const FlowSystem s = gridSystem(10, 8, 3);
    const std::vector<double> reference = cgHeads(s);
    const char* relaxations[] = {"", "gauss_seidel", "ilu0", "damped_jacobi", "spai0", "chebyshev"};
    const char* coarsenings[] = {"", "ruge_stuben", "aggregation", "smoothed_aggregation"};
    const char* solvers[] = {"", "cg", "bicgstab", "bicgstabl"};
    int32_t combinations = 0;
    for (const char* relax : relaxations)
        for (const char* coarse : coarsenings)
            for (const char* solver : solvers)
                for (const bool eps : {false, true})
                    for (const bool coarseEnough : {false, true}) {
                        const std::string where = std::string(relax) + "/" + coarse + "/" + solver +
                                                  (eps ? "/eps" : "") + (coarseEnough ? "/coarse_enough" : "");
                        AMGCLSOLV::reset();
                        AMGCLSOLV::SET_AMGCL_OPTIONS(relax, coarse, solver, coarseEnough, "60", eps, "0.02",
                                                     false);
                        store(s);
                        const DriverResult r = runAmg(s.n(), s.m(), 5e-10f);
                        ++combinations;
                        EXPECT_EQ(r.status, 0) << where;
                        EXPECT_EQ(r.code, kSolverConverged) << where << "\n" << output();
                        EXPECT_LE(r.tol, 1e-10f) << where;
                        EXPECT_LT(largestDifference(storedHeads(s.n()), reference), 1e-6) << where;
                        clearOutput();
                    }
    EXPECT_EQ(combinations, 6 * 4 * 4 * 2 * 2);
}

// The library's tolerance is 0.2 tol, at most 1e-4; a converged solve
// returns the library's residual in tol.
TEST_F(Solamgcl, LibraryToleranceFromTheHeadTolerance) {
    const FlowSystem s = gridSystem(10, 8, 3);
    struct Case {
        float tol, libraryTolerance;
    };
    int32_t previous = 0;
    for (const Case c : {Case{0.01f, 1e-4f}, Case{0.0005f, 1e-4f}, Case{0.0001f, 2e-5f}}) {
        store(s);
        const DriverResult r = runAmg(s.n(), s.m(), c.tol);
        EXPECT_EQ(r.code, kSolverConverged) << c.tol;
        EXPECT_LE(r.tol, c.libraryTolerance) << c.tol;
        EXPECT_GT(r.tol, 0.0f) << c.tol;
        EXPECT_GE(r.iterations, previous) << c.tol;
        previous = r.iterations;
    }
}

// A system without a solution (a closed block with a net inflow) runs to
// the iteration limit: code 20, the largest change capped, "solx" kept.
TEST_F(Solamgcl, NoSolutionGivesCode20) {
    FlowSystem s = gridSystem(4, 3, 1);
    const int32_t a = s.node(0.0, 1e3, 0.0), b = s.node(0.0, 0.0, 0.0);
    s.connect(a, b, 1e-6);
    store(s);
    const DriverResult r = runAmg(s.n(), s.m(), 0.0005f);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.code, kSolverNotConverged);
    EXPECT_EQ(r.tol, 9999.9f);
    EXPECT_TRUE(r.node == a || r.node == b) << r.node;
    EXPECT_EQ(storedHeads(s.n()), s.x);
}

// A node without any term: the count goes to the console and the protocol,
// nobody is asked to press Enter in a run without a person at the console,
// and the system is not solved.
TEST_F(Solamgcl, ZeroDiagonalIsReportedNotSolved) {
    openProtocol();
    FlowSystem s = gridSystem(4, 3, 1);
    s.node(0.0, 0.0, 5.0);
    s.node(0.0, 0.0, 6.0);
    store(s);
    console_.feed("\n");
    const DriverResult r = runAmg(s.n(), s.m(), 0.0005f);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.code, kSolverNotConverged);
    EXPECT_EQ(r.node, 13);
    EXPECT_EQ(r.tol, 0.0f);
    EXPECT_EQ(storedHeads(s.n()), s.x);
    EXPECT_NE(output().find(" l: 2\n"), std::string::npos) << output();
    EXPECT_EQ(output().find("Enter"), std::string::npos) << output();
    ERRORLOGMOD::CATCLS();
    EXPECT_NE(protocol().find("l: 2\n"), std::string::npos) << protocol();
}

// With the report setting: the library's report and the iteration line.
TEST_F(Solamgcl, Report) {
    const FlowSystem s = gridSystem(10, 8, 3);
    AMGCLSOLV::SET_AMGCL_OPTIONS("", "", "", true, "60", false, "", true);
    store(s);
    const DriverResult r = runAmg(s.n(), s.m(), 0.0005f);
    ASSERT_EQ(r.code, kSolverConverged);
    const std::string out = output();
    EXPECT_NE(out.find("Number of levels:"), std::string::npos) << out;
    const std::string line = " Iterationen AMGCL: " + std::to_string(r.iterations) +
                             "   Residuum: " + exponentText(static_cast<double>(r.tol), 13, 6);
    const size_t at = out.find(" Iterationen AMGCL: ");
    ASSERT_NE(at, std::string::npos) << out;
    // The residual is printed from the double the library returned.
    EXPECT_EQ(out.substr(at, line.size() - 7), line.substr(0, line.size() - 7)) << out;
}

TEST_F(Solamgcl, MissingArrayEndsWithTheTraceback) {
    const FlowSystem s = gridSystem(3, 3, 1);
    store(s);
    int32_t status = 0;
    MEMDEL(MEMNR("solind"), status);
    const DriverResult r = runAmg(s.n(), s.m(), 0.0005f);
    EXPECT_GT(r.status, 0);
    EXPECT_EQ(traceback().back(), "solamgcl");
    EXPECT_EQ(r.code, -1);
}
