#include "foundation/register/current_interval.h"
#include "engine/solver/solucg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/flow_system_fixture.h"

namespace {

class Solucg : public FlowSystemFixture {
  protected:
    std::vector<double> storedConductances(int32_t m) {
        std::vector<double> ad(static_cast<size_t>(m));
        int32_t status = 0;
        MEMRDD(MEMNR("solad"), ad, status);
        EXPECT_EQ(status, 0);
        return ad;
    }
};

// Heads that change by more than the cap: a diagonal system from 0 to 1e5.
FlowSystem farFromStart() {
    FlowSystem s;
    s.node(1.0, 1e5, 0.0);
    s.node(1.0, 3.0, 0.0);
    s.node(1.0, 1e5, 0.0);
    return s;
}

}  // namespace

TEST_F(Solucg, ConvergedSolutionGoesToTheWorkArea) {
    const FlowSystem s = gridSystem(6, 4, 2);
    store(s);
    const DriverResult r = runCg(s.n(), s.m(), 1e-6f);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.code, kSolverConverged);
    EXPECT_GT(r.iterations, 1);
    EXPECT_EQ(r.tol, 1e-6f);  // unchanged after a converged solve
    EXPECT_EQ(storedHeads(s.n()), r.x);
    EXPECT_LT(s.residual(r.x), 1e-5);
}

// A tolerance of exactly 1e-8 switches the residual check on (a volume
// error of 0.05 m3 over the interval, at most a year), 1.1e-8 leaves it off:
// with stiff connections the small head changes hide a residual that only
// the check finds.
TEST_F(Solucg, ResidualCheckOnlyForFineTolerances) {
    FlowSystem s = gridSystem(6, 5, 2);
    for (double& a : s.ad) a *= 1e6;
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = 86400.0f;
    store(s);
    const DriverResult off = runCg(s.n(), s.m(), 1.1e-8f);
    store(s);
    const DriverResult on = runCg(s.n(), s.m(), 1e-8f);
    EXPECT_EQ(off.code, kSolverConverged);
    EXPECT_EQ(on.code, kSolverConverged);
    EXPECT_GT(on.iterations, off.iterations);
    EXPECT_LE(s.residual(on.x), 0.05 / 86400.0);

    // An interval of ten years checks as one year does.
    CURRENT_INTERVAL.t2 = 31557600.0f;
    store(s);
    const DriverResult year = runCg(s.n(), s.m(), 1e-8f);
    CURRENT_INTERVAL.t2 = 315576000.0f;
    store(s);
    const DriverResult decade = runCg(s.n(), s.m(), 1e-8f);
    EXPECT_EQ(decade.iterations, year.iterations);
    EXPECT_EQ(decade.x, year.x);
}

// Not converged within the limit: "solx" keeps the start heads, the largest
// change goes out capped at 9999.9 with the lowest node of a tie.
TEST_F(Solucg, NonConvergenceKeepsTheStartHeads) {
    const FlowSystem s = farFromStart();
    store(s);
    const DriverResult r = runCg(s.n(), s.m(), 0.0f);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.code, kSolverNotConverged);
    EXPECT_EQ(r.iterations, 1001);
    EXPECT_EQ(r.tol, 9999.9f);
    EXPECT_EQ(r.node, 1);
    EXPECT_EQ(storedHeads(s.n()), s.x);
}

// A coupling already moved to the right-hand side (negative) acts as none,
// and "solad" keeps it.
TEST_F(Solucg, NegativeConductanceActsAsNone) {
    FlowSystem marked = gridSystem(5, 3, 1);
    FlowSystem zero = marked;
    marked.ad[4] = -1e-20 * 3.0;
    zero.ad[4] = 0.0;
    store(zero);
    const DriverResult expected = runCg(zero.n(), zero.m(), 1e-9f);
    store(marked);
    const DriverResult r = runCg(marked.n(), marked.m(), 1e-9f);
    EXPECT_EQ(r.code, kSolverConverged);
    EXPECT_EQ(r.x, expected.x);
    EXPECT_EQ(storedConductances(marked.m()), marked.ad);
}

TEST_F(Solucg, MissingArrayEndsWithTheTraceback) {
    const FlowSystem s = gridSystem(3, 3, 1);
    store(s);
    int32_t status = 0;
    MEMDEL(MEMNR("solrs"), status);
    const DriverResult r = runCg(s.n(), s.m(), 1e-6f);
    EXPECT_GT(r.status, 0);
    EXPECT_EQ(traceback().back(), "solucg");
    EXPECT_EQ(r.code, -1);
}

// More than 1000 zero pivots: the user is asked whether to write pivot.err,
// which lists every node with its stored terms and connections (negative
// conductances as stored), and SOLVER 40 names the node.
TEST_F(Solucg, TooManyZeroPivots) {
    tempDir();
    FlowSystem s;
    const int32_t dry = s.node(0.0, 0.0, 33.0);
    for (int32_t k = 0; k < 1001; ++k) s.connect(dry, s.node(1.0, 5.0, 0.0), k == 0 ? -2e-20 : 0.0);
    store(s);
    console_.feed("y\n");
    const DriverResult r = runCg(s.n(), s.m(), 1e-6f);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"solucg"}));
    const std::string out = output();
    EXPECT_NE(out.find("Write pivot.err (y/N) ?"), std::string::npos) << out;
    EXPECT_NE(out.find("Error: Pivot ist too small at     1   1  1 ."), std::string::npos) << out;
    const std::string pivot = fileContent(tempDir() / "pivot.err");
    EXPECT_EQ(pivot.substr(0, pivot.find('\n')),
              "           1     1   1  1     0.000000000000000E+00    0.000000000000000E+00    3.300000000000000E+01");
    EXPECT_NE(pivot.find("\n     2   1  1    -2.000000000000000E-20\n     3   1  1     0.000000000000000E+00\n"),
              std::string::npos);
    // Node 2 lists its one connection, to node 1.
    EXPECT_NE(pivot.find("           2     2   1  1 "), std::string::npos);
    EXPECT_NE(pivot.find("\n     1   1  1    -2.000000000000000E-20\n           3 "), std::string::npos);
    EXPECT_EQ(storedHeads(s.n()), s.x);

    // Unattended: nothing asked, nothing written.
    std::filesystem::remove(tempDir() / "pivot.err");
    ERRORLOGMOD::reset();
    RUN.unattended = true;
    const DriverResult quiet = runCg(s.n(), s.m(), 1e-6f);
    EXPECT_EQ(quiet.status, 4);
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "pivot.err"));
}

// Nodes with given heads, as the given-head step leaves them (own term 1,
// the head as right-hand side, every connection 0), start at their heads
// and stay there: their residual is 0 from the start, so a head in metres
// never meets the residual check in m3/s. The heads of the others are those
// of the system.
TEST_F(Solucg, GivenHeadsStayExactlyAtTheirHeads) {
    FlowSystem s = givenHeadSystem(8, 5, 3);
    for (size_t i = 0; i < s.x.size(); ++i) s.x[i] = 97.0;
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = 86400.0f;
    store(s);
    const DriverResult r = runCg(s.n(), s.m(), 1e-8f);
    ASSERT_EQ(r.code, kSolverConverged);
    const std::vector<double> heads = storedHeads(s.n());
    for (size_t i = 0; i < s.d.size(); ++i) {
        if (s.d[i] == 1.0 && s.rs[i] >= 90.0) {
            EXPECT_EQ(heads[i], s.rs[i]) << i + 1;
        }
    }
    EXPECT_LT(s.residual(heads), 0.05 / 86400.0);
}

// The start heads of the nodes without coupling: a node whose connections
// all carry 0 and that has an own term starts at rs / d; a node with a
// coupling of its own, and one without own term, keep their start heads,
// also among 400,000 connections that the cores take in parts (the couplings
// of the nodes spread over the whole list).
TEST(StartGivenHeads, OnlyUncoupledNodesStartAtTheirHeads) {
    constexpr int32_t kNodes = 200001, kConnections = 400000;
    std::vector<double> x(kNodes, -1.0), d(kNodes, 2.0), rs(kNodes), ad(kConnections, 0.0);
    std::vector<int32_t> ind(2 * static_cast<size_t>(kConnections));
    for (int32_t v = 0; v < kNodes; ++v) rs[static_cast<size_t>(v)] = 4.0 * v;
    // Connection k joins node k % (kNodes - 1) + 1 to node kNodes - k % 97 (1-based).
    for (int32_t k = 0; k < kConnections; ++k) {
        ind[2 * static_cast<size_t>(k)] = k % (kNodes - 1) + 1;
        ind[2 * static_cast<size_t>(k) + 1] = kNodes - k % 97;
    }
    // Coupled: the two ends of connection 10 (nodes 10 and 199992), and
    // those of the last connection, by a conductance of 1e-30.
    ad[9] = 0.5;
    ad[kConnections - 1] = 1e-30;
    d[7] = 0.0;  // uncoupled without own term
    startGivenHeads(x, ad, d, rs, ind, kNodes, kConnections);
    const int32_t lastFirst = (kConnections - 1) % (kNodes - 1) + 1, lastSecond = kNodes - (kConnections - 1) % 97;
    for (int32_t v = 1; v <= kNodes; ++v) {
        const bool coupled = v == 10 || v == kNodes - 9 % 97 || v == lastFirst || v == lastSecond;
        const double expected = coupled || v == 8 ? -1.0 : 2.0 * (v - 1);
        ASSERT_EQ(x[static_cast<size_t>(v - 1)], expected) << v;
    }
}
