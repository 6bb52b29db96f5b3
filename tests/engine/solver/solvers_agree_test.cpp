// The three solvers of the flow equations on the same small systems: the
// conjugate-gradient driver, the multigrid driver and the dense LU solver
// agree where the system has a solution, and say so where it has none.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/solver/crout.h"
#include "tests/support/flow_system_fixture.h"

namespace {

enum class Outcome { Solved, NotSolved };

struct AgreeCase {
    const char* name;
    std::function<FlowSystem()> build;
    // Nodes without an equation of their own (no term at all): the
    // conjugate gradients keep their start heads, the others refuse.
    std::vector<int32_t> frozen;
    // Nodes of a block without own terms: determined up to a common value.
    std::vector<int32_t> floating;
    Outcome multigrid;
    Outcome denseLu;
};

FlowSystem spd() {
    return gridSystem(5, 3, 2);
}

// Two volumes fall dry: no own term, and every one of their connections
// carries 0. The incomplete factorisation meets their zero pivots.
FlowSystem zeroPivots() {
    FlowSystem s = gridSystem(5, 3, 2);
    for (int32_t dry : {7, 8}) {
        s.d[dry - 1] = 0.0;
        s.rs[dry - 1] = 0.0;
        for (int32_t k = 0; k < s.m(); ++k)
            if (s.ind[2 * k] == dry || s.ind[2 * k + 1] == dry) s.ad[k] = 0.0;
    }
    return s;
}

// A node that takes part in nothing.
FlowSystem zeroDiagonal() {
    FlowSystem s = gridSystem(5, 3, 2);
    s.node(0.0, 0.0, 42.0);
    return s;
}

// A chain of three volumes without storage and without a link to the rest:
// any common head solves it.
FlowSystem singularBlock() {
    FlowSystem s = gridSystem(5, 3, 2);
    const int32_t a = s.node(0.0, 0.0, 50.0), b = s.node(0.0, 0.0, 52.0), c = s.node(0.0, 0.0, 54.0);
    s.connect(a, b, 0.5);
    s.connect(b, c, 2.0);
    return s;
}

FlowSystem empty() {
    return FlowSystem{};
}

const AgreeCase kCases[] = {
    {"spd", spd, {}, {}, Outcome::Solved, Outcome::Solved},
    {"zero_pivot_nodes", zeroPivots, {7, 8}, {}, Outcome::NotSolved, Outcome::NotSolved},
    {"zero_diagonal", zeroDiagonal, {31}, {}, Outcome::NotSolved, Outcome::NotSolved},
    {"singular_block", singularBlock, {}, {31, 32, 33}, Outcome::Solved, Outcome::Solved},
    {"empty_system", empty, {}, {}, Outcome::Solved, Outcome::Solved},
};

// The reference: the dense LU solution of the system without its frozen
// nodes (whose rows and columns are all zero).
std::vector<double> reference(const FlowSystem& s, const std::vector<int32_t>& frozen) {
    FlowSystem reduced = s;
    for (int32_t f : frozen) {
        reduced.d[f - 1] = 1.0;
        reduced.rs[f - 1] = s.x[f - 1];
    }
    std::vector<double> a = reduced.dense(), b = reduced.rs;
    int32_t status = 0;
    CROUT(a, b, reduced.n(), status);
    EXPECT_EQ(status, 0);
    return b;
}

void PrintTo(const AgreeCase& c, std::ostream* os) {
    *os << c.name;
}

class SolversAgree : public FlowSystemFixture, public ::testing::WithParamInterface<AgreeCase> {};

bool contains(const std::vector<int32_t>& nodes, int32_t i) {
    return std::find(nodes.begin(), nodes.end(), i) != nodes.end();
}

// Heads of the determined nodes equal the reference; a floating block holds
// one common head (checked with commonHead).
void expectSolution(const AgreeCase& c, const FlowSystem& s, const std::vector<double>& x,
                    const std::vector<double>& ref, const char* solver, bool commonHead = true) {
    SCOPED_TRACE(solver);
    ASSERT_EQ(x.size(), ref.size());
    for (int32_t i = 1; i <= s.n(); ++i) {
        if (!contains(c.floating, i)) {
            EXPECT_NEAR(x[i - 1], ref[i - 1], 1e-6) << "node " << i;
        } else if (commonHead) {
            EXPECT_NEAR(x[i - 1], x[c.floating[0] - 1], 1e-6) << "node " << i;
        }
    }
}

}  // namespace

TEST_P(SolversAgree, OnTheSameSystem) {
    const AgreeCase& c = GetParam();
    const FlowSystem s = c.build();
    const std::vector<double> ref = reference(s, c.frozen);

    // Conjugate gradients: every case has a solution for the nodes that take
    // part; the others keep their start heads.
    store(s);
    const DriverResult cg = runCg(s.n(), s.m(), 1e-10f);
    EXPECT_EQ(cg.status, 0);
    EXPECT_EQ(cg.code, kSolverConverged);
    expectSolution(c, s, storedHeads(s.n()), ref, "cg");
    for (int32_t f : c.frozen) EXPECT_EQ(storedHeads(s.n())[f - 1], s.x[f - 1]);

    // Multigrid: a node without any term is refused with code 20 and the
    // start heads stay.
    store(s);
    clearOutput();
    const DriverResult amg = runAmg(s.n(), s.m(), 5e-11f);
    EXPECT_EQ(amg.status, 0);
    if (c.multigrid == Outcome::Solved) {
        EXPECT_EQ(amg.code, kSolverConverged) << output();
        expectSolution(c, s, storedHeads(s.n()), ref, "amg");
    } else {
        EXPECT_EQ(amg.code, kSolverNotConverged);
        EXPECT_EQ(storedHeads(s.n()), s.x);
        EXPECT_NE(output().find("l: " + std::to_string(c.frozen.size())), std::string::npos) << output();
    }

    // Dense LU: a zero row is refused with CROUT 20 and changes nothing.
    std::vector<double> a = s.dense(), b = s.rs;
    int32_t status = 0;
    CROUT(a, b, s.n(), status);
    if (c.denseLu == Outcome::Solved) {
        // The pivot that vanishes in a floating block is replaced by 1e-20,
        // which leaves that block's heads to rounding.
        EXPECT_EQ(status, 0);
        expectSolution(c, s, b, ref, "lu", false);
    } else {
        EXPECT_GT(status, 0);
        EXPECT_EQ(b, s.rs);
        EXPECT_EQ(a, s.dense());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolversAgree, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<AgreeCase>& info) { return info.param.name; });

namespace {
class NotANumber : public FlowSystemFixture {};
}  // namespace

// A right-hand side that is not a number is never a converged solve: both
// drivers return code 20 with no change, and "solx" stays as it was.
TEST_F(NotANumber, RightHandSideGivesCode20) {
    FlowSystem s = gridSystem(6, 4, 2);
    s.rs[9] = std::numeric_limits<double>::quiet_NaN();
    store(s);
    const DriverResult cg = runCg(s.n(), s.m(), 1e-6f);
    store(s);
    const DriverResult amg = runAmg(s.n(), s.m(), 0.0005f);
    for (const DriverResult& r : {cg, amg}) {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.code, kSolverNotConverged);
        EXPECT_EQ(r.tol, 0.0f);
        EXPECT_EQ(r.node, 1);  // the lowest node of the tie
    }
    EXPECT_EQ(storedHeads(s.n()), s.x);
}

namespace {

struct LayeredStripCase {
    const char* name;
    double kUpper, kLower;
    // The multigrid driver solves it too (it does not solve a system whose
    // conductances span 12 orders of magnitude or more: its library judges
    // vanishing terms against bounds of its own, and it reports code 20;
    // the flow step gives such a system to the conjugate gradients).
    bool multigrid;
};

void PrintTo(const LayeredStripCase& c, std::ostream* os) {
    *os << c.name;
}

const LayeredStripCase kLayeredStrips[] = {
    {"Ordinary1em4", 1e-4, 1e-4, true},       {"Uniform1em30", 1e-30, 1e-30, true},
    {"Tight1em15Below", 1e-4, 1e-15, true},   {"Tight1em20Above", 1e-20, 1e-4, false},
    {"Tight1em30Below", 1e-4, 1e-30, false},  {"Tight1em30Above", 1e-30, 1e-4, false},
};

class LayeredStrip : public FlowSystemFixture, public ::testing::WithParamInterface<LayeredStripCase> {};

}  // namespace

// The drivers give the line of heads in both layers to a tenth of a
// millimetre and each layer's flow into its west end cell to 0.1 %: a
// layer of 1e-30 m/s beside one of 1e-4 m/s is solved as the layer of
// ordinary terms it stands for, not left at its start heads of 99.1 m.
TEST_P(LayeredStrip, TheDriversGiveTheLineInEachLayer) {
    const LayeredStripCase& c = GetParam();
    const FlowSystem s = layeredStrip(c.kUpper, c.kLower);
    for (const bool multigrid : {false, true}) {
        if (multigrid && !c.multigrid) continue;
        SCOPED_TRACE(multigrid ? "multigrid" : "conjugate gradients");
        store(s);
        clearOutput();
        const DriverResult r = multigrid ? runAmg(s.n(), s.m(), 5e-6f) : runCg(s.n(), s.m(), 5e-6f);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.code, kSolverConverged) << output();
        expectLayeredStripSolution(s, storedHeads(s.n()), c.kUpper, c.kLower);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LayeredStrip, ::testing::ValuesIn(kLayeredStrips),
                         [](const ::testing::TestParamInfo<LayeredStripCase>& info) { return info.param.name; });
