// The solver that a final solve of more than 700,000 unknowns takes with the
// multigrid switch on: the multigrid where the conductances between free
// nodes span at most 1e11, the conjugate gradients where they span more (the
// multigrid's coarse levels do not converge on a layer of 1e-16 m/s beside
// one of 1e-4 m/s, 12 orders, and report code 20).
//
// The system: the layered strip of the solver tests (10 columns of 100 m in
// two layers of 40 m between heads of 100 and 99 m on the outer faces of
// the end cells, the layers coupled by A / (b / (2 K1) + b / (2 K2))), its
// heads on the line h_i = 100 - 0.1 (i - 0.5) in both layers and each layer
// carrying K b W dh / L = 4 K m3/s per m/s into its west end cell, beside
// 700,000 nodes of their own (own term 1 m2/s, right-hand side 50 m3/s, no
// connection), each of head 50 m. The free nodes the multigrid solves are
// the strip's 20; the conjugate gradients solve all 700,020.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/flow/flow_state.h"
#include "engine/flow/subrun_flow.h"
#include "foundation/base/runsettings.h"
#include "tests/support/flow_system_fixture.h"
#include "tests/support/well_strip_hand.h"

namespace {

constexpr int32_t kOwnNodes = 700000;

struct ChoiceCase {
    const char* name;
    double kUpper, kLower;
    bool multigrid;  // the solver the listing names
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

const ChoiceCase kChoices[] = {
    {"Ordinary1em4", 1e-4, 1e-4, true},         {"Tight1em14Below", 1e-4, 1e-14, true},
    {"Tight1em16Below", 1e-4, 1e-16, false},    {"Tight1em30Below", 1e-4, 1e-30, false},
    {"Tight1em30Above", 1e-30, 1e-4, false},
};

// A store for the system and the solvers' buffers, the multigrid switch on.
class MultigridOn : public FlowSystemFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // The work area holds the system's arrays and the solvers' buffers.
        openStore(-1, 256);
        resetFlowState();
        switchedOn_ = RUN.control.multigrid;
        RUN.control.multigrid = true;
    }
    void TearDown() override {
        RUN.control.multigrid = switchedOn_;
        resetFlowState();
        FlowSystemFixture::TearDown();
    }
    bool switchedOn_ = false;
};

class SolverChoice : public MultigridOn, public ::testing::WithParamInterface<ChoiceCase> {};

}  // namespace

TEST(MultigridSpan, TheMultigridTakesSpansUpTo1e11) {
    EXPECT_TRUE(multigridChosen(700001, true, true, 1.0));
    EXPECT_TRUE(multigridChosen(700001, true, true, 1e11));
    EXPECT_FALSE(multigridChosen(700001, true, true, 1.01e11));
    EXPECT_FALSE(multigridChosen(700001, true, true, 1e26));
    EXPECT_FALSE(multigridChosen(700000, true, true, 1.0));
}

// Every solve converges (code 0) with the strip's heads on their line to a
// tenth of a millimetre, each layer's inflow 4 K m3/s to 0.1 %, the own nodes
// at 50 m (the first and the last), and the listing names the solver taken.
TEST_P(SolverChoice, ASolveOfAnySpanConvergesOnItsSolver) {
    const ChoiceCase& c = GetParam();
    FlowSystem s = layeredStrip(c.kUpper, c.kLower);
    const int32_t strip = s.n();
    for (int32_t i = 0; i < kOwnNodes; ++i) s.node(1.0, 50.0, 49.0);
    store(s);
    // The span as the choice measures it: the layers' conductances K b W /
    // dx = 40 K m2/s (4e-3 in a layer of 1e-4 m/s) and their coupling A /
    // (b / (2 K1) + b / (2 K2)), the largest over the smallest.
    const std::vector<double> C = {40.0 * c.kUpper, 40.0 * c.kLower,
                                   1e4 / (20.0 / c.kUpper + 20.0 / c.kLower)};
    const double span = *std::max_element(C.begin(), C.end()) / *std::min_element(C.begin(), C.end());
    EXPECT_NEAR(conductanceSpan(s.m()), span, 1e-9 * span);
    clearOutput();
    float tolerance = 5e-6f;
    int32_t node = 0, code = -1, iterations = 0, status = 0;
    ASSERT_TRUE(solveFlowSystem(s.n(), s.m(), true, tolerance, node, code, iterations, status)) << output();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(code, kSolverConverged) << output();
    const std::string listing = output();
    EXPECT_EQ(listing.find("algebraic multigrid") != std::string::npos, c.multigrid) << listing;
    EXPECT_EQ(listing.find("conjugate gradients, preconditioned") != std::string::npos, !c.multigrid) << listing;
    const std::vector<double> h = storedHeads(s.n());
    expectLayeredStripSolution(s, h, c.kUpper, c.kLower);
    EXPECT_NEAR(h[static_cast<size_t>(strip)], 50.0, 1e-9);
    EXPECT_NEAR(h.back(), 50.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverChoice, ::testing::ValuesIn(kChoices),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

namespace {

// The system of the well strip of the tight-well runs in three layers of
// 15 m (well_strip_hand.h): node 1 the well at its rate (own term 1e-20,
// Q = 5 kf m3/s out), its screens of 1.7813e-3 m2/s to the three cells of
// column 5, row 2, then the 90 cells (T = 15 kf between cells in a layer,
// 2 T to the given heads of the end faces, 1e4 kf / 15 between layers), and
// 700,000 own nodes beside them; the grid's start heads "solh0" mark the
// well as the system's level node.
FlowSystem screenedStrip(double kf) {
    using namespace wellstrip;
    FlowSystem s;
    const double T = 15.0 * kf, screen = 1.7813e-3;
    s.node(1e-20, -5.0 * kf, kStart);
    const auto cell = [](int layer, int row, int column) { return 2 + column + kColumns * (row + kRows * layer); };
    for (int layer = 0; layer < 3; ++layer)
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const double own = column == 0 || column == kColumns - 1 ? 2.0 * T : 0.0;
                s.node(own, column == 0 ? own * kWest : own * kEast, kStart);
            }
    for (int layer = 0; layer < 3; ++layer) s.connect(1, cell(layer, kWellRow - 1, kWellColumn - 1), screen);
    for (int layer = 0; layer < 3; ++layer)
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                if (column + 1 < kColumns) s.connect(cell(layer, row, column), cell(layer, row, column + 1), T);
                if (row + 1 < kRows) s.connect(cell(layer, row, column), cell(layer, row + 1, column), T);
                if (layer + 1 < 3) s.connect(cell(layer, row, column), cell(layer + 1, row, column), 1e4 * kf / 15.0);
            }
    for (int32_t i = 0; i < kOwnNodes; ++i) s.node(1.0, 50.0, 49.0);
    return s;
}

struct ScreenChoice {
    const char* name;
    int ke;
    bool multigrid;
};

void PrintTo(const ScreenChoice& c, std::ostream* os) {
    *os << c.name;
}

class ScreenSolve : public MultigridOn, public ::testing::WithParamInterface<ScreenChoice> {
  protected:
    // Solves the strip of the case from the heads that s holds, the well
    // its level node, to the tolerance on the solver the case names (as the
    // final solve of a step where it carries the step's water): every
    // head of the strip on the hand heads and the well's level at its
    // cells' head less Q / 3 / C, to bound.
    void expectHandHeads(const FlowSystem& s, float tolerance, double bound, bool carriesWater) {
        const ScreenChoice& c = GetParam();
        store(s);
        int32_t status = 0;
        std::vector<double> h0(s.x.begin() + 1, s.x.end());
        MEMWTD(define("solh0", kDouble, 8, s.n() - 1), h0, status);
        ASSERT_EQ(status, 0);
        clearOutput();
        int32_t node = 0, code = -1, iterations = 0;
        ASSERT_TRUE(solveFlowSystem(s.n(), s.m(), true, tolerance, node, code, iterations, status, carriesWater))
            << output();
        ASSERT_EQ(status, 0);
        EXPECT_EQ(code, kSolverConverged) << output();
        EXPECT_EQ(output().find("algebraic multigrid") != std::string::npos, c.multigrid) << output();
        const std::vector<double> h = storedHeads(s.n());
        const wellstrip::Heads hand = wellstrip::handHeads();
        for (int layer = 0; layer < 3; ++layer)
            for (int row = 0; row < wellstrip::kRows; ++row)
                for (int column = 0; column < wellstrip::kColumns; ++column)
                    EXPECT_NEAR(h[screenedCell(layer, row, column)],
                                hand[static_cast<size_t>(row)][static_cast<size_t>(column)], bound)
                        << "column " << column + 1 << ", row " << row + 1 << ", layer " << layer + 1;
        EXPECT_NEAR(h[0], wellLevel(), bound);
    }
    static size_t screenedCell(int layer, int row, int column) {
        return static_cast<size_t>(1 + column + wellstrip::kColumns * (row + wellstrip::kRows * layer));
    }
    // The well's cells' hand head less Q / 3 / C.
    double wellLevel() const {
        const wellstrip::Heads hand = wellstrip::handHeads();
        return hand[wellstrip::kWellRow - 1][wellstrip::kWellColumn - 1] -
               5.0 * std::pow(10.0, GetParam().ke) / 3.0 / 1.7813e-3;
    }
};

}  // namespace

// The screens outweigh their cells' other terms about 1e6 times at every
// scale (the conductances span 1.2e8 at 1e-12 m/s and 1.2e10 at 1e-14, the
// multigrid's; 1.2e11 at 1e-15, the conjugate gradients'): every solver
// takes the hand heads of the strip in every layer to a tenth of a
// millimetre, its well at its cells' head less Q / 3 / C.
TEST_P(ScreenSolve, AWellScreenedInTightLayersTakesTheHandHeadsOnEverySolver) {
    expectHandHeads(screenedStrip(std::pow(10.0, GetParam().ke)), 5e-6f, 1e-4, false);
}

// The same system started 0.2 mm above the hand heads (every cell and the
// well), as a day of a transient run near its steady state starts, solved
// to the default #epsm of 5e-5 m: every solver ends with every head of the
// strip and the well's level within 5e-5 m of the hand heads. The conjugate
// gradients, whose factorisation took the well first, saw the screened
// cells as held 1e4 times as strongly as they are, and ended after their
// first iteration up to 1.5e-4 m from the hand heads.
TEST_P(ScreenSolve, ASolveStartedNearItsSolutionEndsWithinTheTolerance) {
    FlowSystem s = screenedStrip(std::pow(10.0, GetParam().ke));
    const wellstrip::Heads hand = wellstrip::handHeads();
    s.x[0] = wellLevel() + 2e-4;
    for (int layer = 0; layer < 3; ++layer)
        for (int row = 0; row < wellstrip::kRows; ++row)
            for (int column = 0; column < wellstrip::kColumns; ++column)
                s.x[screenedCell(layer, row, column)] = hand[static_cast<size_t>(row)][static_cast<size_t>(column)] + 2e-4;
    expectHandHeads(s, 5e-5f, 5e-5, true);
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreenSolve,
                         ::testing::Values(ScreenChoice{"Tight1em12", -12, true}, ScreenChoice{"Tight1em14", -14, true},
                                           ScreenChoice{"Tight1em15", -15, false}),
                         [](const ::testing::TestParamInfo<ScreenChoice>& info) { return info.param.name; });
