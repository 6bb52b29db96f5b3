// The text dump of a solved system, which both drivers offer: the same
// three files (with "_amgcl" in the names of the multigrid driver's), full
// diagonal, matrix values of the connections (a coupling already moved to
// the right-hand side as 0), the solution beside the start heads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/flow_system_fixture.h"

namespace {

class EquationDump : public FlowSystemFixture {
  protected:
    FlowSystem system() {
        FlowSystem s;
        s.node(1.0, 10.0, 4.0);
        s.node(0.5, 0.0, 0.0);
        s.node(2.0, 4.0, 1.0);
        s.connect(1, 2, 2.0);
        s.connect(2, 3, -3e-20);
        return s;
    }
    DriverResult run(bool multigrid, const FlowSystem& s) {
        store(s);
        return multigrid ? runAmg(s.n(), s.m(), 5e-10f) : runCg(s.n(), s.m(), 1e-10f);
    }
};

}  // namespace

TEST_F(EquationDump, BothDriversWriteTheSameFiles) {
    tempDir();
    const FlowSystem s = system();
    RUN.control.textDump = true;
    for (const bool multigrid : {false, true}) {
        SCOPED_TRACE(multigrid ? "multigrid" : "conjugate gradients");
        const std::string suffix = multigrid ? "_amgcl.txt" : ".txt";
        clearOutput();
        console_.feed("y\n");
        const DriverResult r = run(multigrid, s);
        ASSERT_EQ(r.code, kSolverConverged) << output();
        EXPECT_NE(output().find("ASCII output of coefficients of the linear equation system (y/N) ?"),
                  std::string::npos);
        EXPECT_NE(output().find(" d, ad, rs, x saved"), std::string::npos);
        EXPECT_EQ(fileContent(tempDir() / ("d_rs" + suffix)),
                  "name(i); d(i); rs(i)\n"
                  "    1   1  1 ;  3.00000E+00;  1.00000E+01\n"
                  "    2   1  1 ;  2.50000E+00;  0.00000E+00\n"
                  "    3   1  1 ;  2.00000E+00;  4.00000E+00\n");
        EXPECT_EQ(fileContent(tempDir() / ("ad" + suffix)),
                  "i; j; ad(i,j)\n"
                  "    1   1  1 ;     2   1  1 ; -2.00000E+00\n"
                  "    2   1  1 ;     3   1  1 ;  0.00000E+00\n");
        EXPECT_EQ(fileContent(tempDir() / ("x" + suffix)),
                  "name(i); x(i); xa(i)\n"
                  "    1   1  1 ;  7.14286E+00;  4.00000E+00\n"
                  "    2   1  1 ;  5.71429E+00;  0.00000E+00\n"
                  "    3   1  1 ;  2.00000E+00;  1.00000E+00\n");
        std::vector<double> ad(2);
        int32_t status = 0;
        MEMRDD(MEMNR("solad"), ad, status);
        EXPECT_EQ(ad, s.ad);  // the stored mark stays
    }
}

// The conjugate-gradient driver asks in the run's language, the multigrid
// driver in English; an unattended run is never asked.
TEST_F(EquationDump, TheQuestion) {
    tempDir();
    const FlowSystem s = system();
    RUN.control.textDump = true;
    INSTALL.language = 2;
    console_.feed("n\n");
    run(false, s);
    EXPECT_NE(output().find("ASCII-Ausgabe der Koeffizienten des lin. Gleichungssystems (j/N) ?"),
              std::string::npos);
    clearOutput();
    console_.feed("n\n");
    run(true, s);
    EXPECT_NE(output().find("ASCII output of coefficients of the linear equation system (j/N) ?"),
              std::string::npos);
    RUN.unattended = true;
    for (const bool multigrid : {false, true}) {
        clearOutput();
        run(multigrid, s);
        EXPECT_EQ(output().find("ASCII"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "x.txt"));
}
