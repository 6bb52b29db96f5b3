// The sub-step loop of the transport on a block grid in the work area:
// mass conservation in a closed box with a circulating flow, the masses
// booked with sources, sinks, decay and a draining store, no overshoot, a
// sorption equilibrium that cannot be found, the stability bound with its
// floor, report file and volume combination, and the decay-rate log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/current_interval.h"
#include "engine/flow/flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "engine/input/migdata.h"
#include "engine/modelbuild/transport_data.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "tests/support/placed_volumes.h"
#include "tests/support/store_fixture.h"
#include "engine/flow/subrun_step.h"
#include "engine/transport/transport.h"
#include "tests/support/transport_grid.h"
#include "engine/transport/transport_kernels.h"
#include "engine/transport/transport_state.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace TRANSPORT;
using transporttest::BlockGrid;
using transporttest::blockGrid;

// A two-dimensional box of 8 x 6 volumes of 10 m x 10 m x 2 m, porosities
// 0.2 and 0.05 (50 m3 of water each), closed at its edges, with a steady
// circulating flow from the stream function psi = Q0 sin(pi x / L) sin(pi
// y / W) at the cell corners: every volume's inflow equals its outflow.
class Box : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        int32_t words = 0, status = 0;
        AREAOD(32, words, status);
        ASSERT_EQ(status, 0);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
        g_ = blockGrid(8, 6, 1, 10.0f, 10.0f, 2.0f);
        N_ = static_cast<size_t>(g_.volumes());
        K_ = static_cast<size_t>(g_.couplings);
        RUN.control.transport.nrho = 1;
        RUN.control.flowRegime = 1;
        RUN.control.transport.longitudinalDispersivity = 5.0f;
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 200.0f * 86400.0f;
        CURRENT_INTERVAL.row = 1;
        flow(3e-4);
    }

    // The coupling flows of the circulation of strength q0 (m3/s).
    void flow(double q0) {
        auto psi = [&](int32_t i, int32_t j) {
            return q0 * std::sin(std::numbers::pi * i / g_.m) * std::sin(std::numbers::pi * j / g_.n);
        };
        sovrat_.assign(K_, 0.0f);
        for (int32_t j = 1; j <= g_.n; ++j)
            for (int32_t i = 1; i <= g_.m; ++i) {
                const int32_t v = g_.volume(i, j, 1);
                if (const int32_t L = g_.coupling(v, 0)) sovrat_[static_cast<size_t>(L - 1)] = static_cast<float>(psi(i, j) - psi(i, j - 1));
                if (const int32_t L = g_.coupling(v, 1)) sovrat_[static_cast<size_t>(L - 1)] = static_cast<float>(-(psi(i, j) - psi(i - 1, j)));
            }
    }

    // Runs the sub-step loop over the interval from the initial
    // concentrations c0; inflow, outflow and decay per volume, a falling
    // water table (the store's saturated height falls by drop over the
    // interval), the isotherm records and the linearity flag are optional.
    int32_t run(const std::vector<double>& c0, const std::vector<double>& inflow = {},
                const std::vector<double>& outflow = {}, float decay = 0.0f, double drop = 0.0,
                const std::vector<float>& isotherms = {}, bool linear = true) {
        int32_t status = 0;
        define(ARR::traeig, kDouble, 8, static_cast<int32_t>(N_), 1);
        define(ARR::traaus, kLogical, 4, static_cast<int32_t>(N_));
        define(ARR::sovvol, kDouble, 8, static_cast<int32_t>(N_), 2);
        define(ARR::traret, kReal, 4, static_cast<int32_t>(N_), 1);
        AREABOPN("transk", status);
        MEMORYMOD::Binding bind(status);
        auto traeig = bind.view<double>(ARR::traeig);
        auto traaus = bind.view<MEMORYMOD::Logical>(ARR::traaus);
        auto sovvol = bind.view<double>(ARR::sovvol);
        auto traret = bind.view<float>(ARR::traret);
        EXPECT_TRUE(bind.ok());
        std::copy(c0.begin(), c0.end(), traeig.begin());
        std::fill(traaus.begin(), traaus.end(), 1);
        for (size_t i : inactive_) traaus[i] = 0;
        std::fill(sovvol.begin(), sovvol.end(), 50.0);
        for (size_t i : drying_) sovvol[N_ + i] = 0.0;
        std::fill(traret.begin(), traret.end(), 1.0f);
        // The flow fields of the step.
        const std::vector<float> sovh(N_, 10.0f);
        std::vector<float> qx(N_), qy(N_), qz(N_), wx(N_), wy(N_), wz(N_);
        trahmz_.assign(K_, 0.0f);
        TRAQ({g_.divindst, g_.divindex, sovrat_, g_.divdz, sovh, g_.divz}, qx, qy, qz, wx, wy, wz, trahmz_,
             status);
        std::vector<float> vx(N_), vy(N_);
        for (size_t i = 0; i < N_; ++i) {
            vx[i] = qx[i] / (10.0f * 2.0f * 0.2f);
            vy[i] = qy[i] / (10.0f * 2.0f * 0.2f);
        }
        ne_.assign(N_, 0.2f);
        ns_.assign(N_, 0.05f);
        alpha_.assign(N_, 5.0f);
        tradis_.assign(3 * K_, 0.0f);
        TRADIS({traaus,
                g_.divindst,
                g_.divindex,
                sovrat_,
                vx,
                vy,
                {},
                ne_,
                ns_,
                {},
                alpha_,
                g_.widthX,
                g_.widthY,
                trahmz_},
               wx, wy, wz, tradis_, status);
        // The store: 1 m of drained height holding nothing, falling by drop.
        sovvols_.assign(2 * N_, 0.0);
        std::fill_n(sovvols_.begin(), N_, drop > 0.0 ? 1.0 : 0.0);
        std::fill_n(sovvols_.begin() + static_cast<std::ptrdiff_t>(N_), N_, -drop);
        traeigs_.assign(N_, 0.0);
        tramas_ = inflow.empty() ? std::vector<double>(N_, 0.0) : inflow;
        travol_ = outflow.empty() ? std::vector<double>(N_, 0.0) : outflow;
        geozer_ = {decay};
        StepArrays a;
        a.active = traaus;
        a.divindst = g_.divindst;
        a.divindex = g_.divindex;
        a.sovh = sovh;
        a.trahmz = trahmz_;
        a.divz = g_.divz;
        a.divdz = g_.divdz;
        a.effectivePorosity = ne_;
        a.pavns = ns_;
        std::vector<float> stagnant(N_), totalPorosity(N_), newRet(N_), pairs(2 * N_), rates(N_);
        std::vector<double> faces(6 * N_), newC(N_), workA(N_), workB(N_), backup(2 * N_), dispersion(K_),
            diffusion(K_), distance(K_);
        std::vector<float> conductance(N_), bounds(2 * N_);
        std::vector<int32_t> owner(K_), neighbour(K_), beyond(K_);
        std::vector<uint8_t> direction(K_);
        if (faceBound_) a.conductance = conductance;
        a.bounds = bounds;
        a.couplings = CouplingTable{owner, neighbour, direction, dispersion, diffusion, WeightChain{beyond, distance}};
        std::vector<uint8_t> codes(N_), selected(N_);
        std::vector<int32_t> combination(2 * N_);
        a.stagnantPorosity = stagnant;
        a.totalPorosity = totalPorosity;
        a.sovvol = sovvol;
        a.sovvols = sovvols_;
        a.traqx = qx;
        a.traqy = qy;
        a.traqz = qz;
        a.sovrat = sovrat_;
        a.traret = traret;
        a.newRetardation = newRet;
        a.ratePairs = pairs;
        a.rates = rates;
        a.geozer = geozer_;
        a.tradis = tradis_;
        a.pavldis = alpha_;
        a.traeig = traeig;
        a.traeigs = traeigs_;
        a.faces = faces;
        a.tramas = tramas_;
        a.travol = travol_;
        a.newConcentration = newC;
        a.workA = workA;
        a.workB = workB;
        a.codes = codes;
        a.selected = selected;
        a.combination = combination;
        a.storeBackup = backup;
        a.widthX = g_.widthX;
        a.widthY = g_.widthY;
        isotherms_ = isotherms;
        paviso_.assign(N_, isotherms.empty() ? 0 : 1);
        if (!isotherms.empty()) {
            a.isotherms = isotherms_;
            a.paviso = paviso_;
            RUN.control.transport.nisot = 1;
        }
        a.records = records_;
        massBefore_ = stored(traeig, traret, sovvol);
        TRANSK(a, linear, status);
        end_.assign(traeig.begin(), traeig.end());
        massAfter_ = stored(traeig, traret, sovvol);
        int32_t closeStatus = 0;
        AREABCLS("transk", closeStatus);
        return status;
    }

    // A uniform flow through the box from its west to its east column, the
    // water entering at concentration 1 into a box at 0.2 .. 0.8.
    int32_t runUniformFlow() {
        sovrat_.assign(K_, 0.0f);
        std::vector<double> in(N_, 0.0), out(N_, 0.0);
        for (int32_t j = 1; j <= g_.n; ++j) {
            for (int32_t i = 1; i < g_.m; ++i)
                sovrat_[static_cast<size_t>(g_.coupling(g_.volume(i, j, 1), 0) - 1)] = 2e-4f;
            // The boundary flows balance the coupling flows exactly (as reals).
            in[static_cast<size_t>(g_.volume(1, j, 1) - 1)] = static_cast<double>(2e-4f);
            out[static_cast<size_t>(g_.volume(g_.m, j, 1) - 1)] = -static_cast<double>(2e-4f);
        }
        std::vector<double> c0 = pattern(3);
        for (double& c : c0) c = 0.2 + 0.6 * c;
        return run(c0, in, out);
    }

    double stored(std::span<const double> c, std::span<const float> R, std::span<const double> V) const {
        double m = 0.0;
        for (size_t i = 0; i < N_; ++i) m += R[i] * c[i] * V[N_ + i];
        return m;
    }
    // What the store holds: the drained height times its area, its
    // concentration and the stagnant porosity.
    double storeMass() const {
        double m = 0.0;
        for (size_t i = 0; i < N_; ++i) m += static_cast<double>(0.05f) * 100.0 * traeigs_[i] * sovvols_[i];
        return m;
    }

    std::vector<double> pattern(int32_t seed = 1) const {
        std::vector<double> c(N_);
        for (size_t i = 0; i < N_; ++i) c[i] = 0.5 + 0.5 * std::sin(1.7 * static_cast<double>(i) * seed + 0.3);
        return c;
    }

    BlockGrid g_;
    size_t N_ = 0, K_ = 0;
    std::vector<float> sovrat_, trahmz_, tradis_, ne_, ns_, alpha_, geozer_, isotherms_;
    std::vector<int32_t> paviso_;
    std::vector<size_t> inactive_, drying_;
    bool faceBound_ = true;  // the bound counts the faces' conductances (else the discharges alone)  // volumes outside the section; volumes that fall dry
    std::vector<double> sovvols_, traeigs_, tramas_, travol_, end_;
    std::vector<MigrationRecord> records_;  // the transport boundary records
    double massBefore_ = 0.0, massAfter_ = 0.0;
};

TEST_F(Box, AClosedBoxKeepsItsMass) {
    // No boundary, no decay: the stored mass stays to 1e-9 over more than a
    // hundred sub-steps, and nothing is booked.
    for (bool upwind : {false, true}) {
        RUN.control.transport.upwind = upwind ? 1 : 0;
        TRANSPORT::reset();
        ASSERT_EQ(run(pattern()), 0) << output();
        EXPECT_GE(TRANSPORT_STATE.accepted, 100);
        EXPECT_NEAR(massAfter_, massBefore_, 1e-9 * massBefore_);
        EXPECT_NEAR(TRANSPORT_MASS.mass, massAfter_, 1e-9 * massAfter_);
        EXPECT_NEAR(TRANSPORT_MASS.initialMass, massBefore_, 1e-9 * massBefore_);
        for (double booked : {TRANSPORT_MASS.sources, TRANSPORT_MASS.sinks, TRANSPORT_MASS.decay,
                              TRANSPORT_MASS.leaving, TRANSPORT_MASS.sorption})
            EXPECT_EQ(booked, 0.0);
        // The circulation mixes: the range narrows, no value leaves it.
        const auto [low, high] = std::minmax_element(end_.begin(), end_.end());
        EXPECT_GE(*low, 0.0);
        EXPECT_LE(*high, 1.0);
        EXPECT_LT(*high - *low, 0.5);
    }
}

TEST_F(Box, TheMassChangeIsWhatTheSubStepsBooked) {
    // Inflow of concentration 2 into one corner, outflow of its water from
    // the opposite one, decay, and a water table that falls by 0.5 m: the
    // change of the stored mass equals the booked sources, sinks, decay and
    // loss to the stagnant store to 1e-9, and the store holds what it lost.
    std::vector<double> in(N_, 0.0), out(N_, 0.0);
    in[0] = 1e-4 * 2.0;
    out[N_ - 1] = -1e-4;
    ASSERT_EQ(run(pattern(), in, out, 2e-8f, 0.5), 0) << output();
    const TransportMassTotals& t = TRANSPORT_MASS;
    const double booked = t.sources + t.sinks - t.decay - t.leaving - t.sorption;
    EXPECT_GT(t.sources, 0.0);
    EXPECT_LT(t.sinks, 0.0);
    EXPECT_GT(t.decay, 0.0);
    EXPECT_GT(t.sorption, 0.0);
    EXPECT_NEAR(massAfter_ - massBefore_, booked, 1e-9 * massBefore_);
    EXPECT_NEAR(t.mass - t.initialMass, booked, 1e-9 * massBefore_);
}

// Decay is booked where a volume takes its new concentration. Without flow
// every volume decays on its own: one that keeps its water loses 50 (c0 -
// c) over the interval, which is what the sub-steps book for it. One whose
// water drains away over the interval decays alike up to its last
// sub-step, at whose end it holds no water and keeps its concentration:
// the mass of that sub-step did not decay and is not booked as decayed.
TEST_F(Box, DecayIsBookedWhereTheNewConcentrationIsTaken) {
    // A transient interval of a day: a first sub-step of 60 s, then the rest.
    RUN.control.flowRegime = 2;
    CURRENT_INTERVAL.t2 = 86400.0f;
    flow(0.0);
    const float lambda = 2e-7f;
    for (size_t i = 0; i < N_; i += 2) drying_.push_back(i);
    ASSERT_EQ(run(std::vector<double>(N_, 1.0), {}, {}, lambda), 0) << output();
    const double keeper = end_[1];
    for (size_t i = 1; i < N_; i += 2) ASSERT_DOUBLE_EQ(end_[i], keeper);
    const double dryers = static_cast<double>(drying_.size()), keepers = static_cast<double>(N_) - dryers;
    const double byKeeper = 50.0 * (1.0 - keeper);
    const double ofDryers = TRANSPORT_MASS.decay - keepers * byKeeper;
    EXPECT_GT(byKeeper, 0.1);
    // A drying volume's last sub-step decays nothing: less than a keeper's
    // whole interval, by at most lambda times the interval of its mass.
    EXPECT_LT(ofDryers, dryers * byKeeper * (1.0 - 1e-6));
    EXPECT_GT(ofDryers, dryers * (byKeeper - 50.0 * lambda * 86400.0));
}

// Water that leaves the section through a coupling that a volume outside
// it owns carries its mass out, as it does through one that a volume inside
// it owns. Flow from east to west, the first column outside the section,
// the eastern column fed with water of concentration 1: no concentration
// rises above 1 (held back, the mass would pile up in the second column),
// and what leaves is booked as leaving.
TEST_F(Box, WaterLeavingThroughACouplingOwnedOutsideCarriesItsMass) {
    flow(0.0);
    const float q = 1e-4f;
    std::vector<double> in(N_, 0.0);
    for (int32_t j = 1; j <= g_.n; ++j) {
        inactive_.push_back(static_cast<size_t>(g_.volume(1, j, 1) - 1));
        for (int32_t i = 1; i < g_.m; ++i) {
            const int32_t L = g_.coupling(g_.volume(i, j, 1), 0);
            sovrat_[static_cast<size_t>(L - 1)] = -q;
        }
        in[static_cast<size_t>(g_.volume(g_.m, j, 1) - 1)] = q * 1.0;
    }
    RUN.control.transport.upwind = 1;
    ASSERT_EQ(run(std::vector<double>(N_, 0.0), in), 0) << output();
    for (size_t i = 0; i < N_; ++i) EXPECT_LE(end_[i], 1.0 + 1e-9) << i;
    EXPECT_GT(end_[static_cast<size_t>(g_.volume(2, 3, 1) - 1)], 0.9);
    const TransportMassTotals& t = TRANSPORT_MASS;
    EXPECT_GT(t.leaving, 0.0);
    EXPECT_NEAR(t.mass - t.initialMass, t.sources + t.sinks - t.decay - t.leaving - t.sorption,
                1e-9 * t.sources);
}

// Outflow out of the section: a flow of 0.1 m3/s out of volumes of 50 m3
// bounds their sub-steps by the 500 s in which it takes what they hold (the
// sub-steps are not raised to the floor of 720 s, in which the outflow
// carried more than they held and the concentration fell below 0, lifted
// to 0 with the mass booked as a source): the whole initial mass leaves,
// no concentration falls below 0, nothing needs lifting, and the balance
// closes.
TEST_F(Box, OutflowOutOfTheSectionTakesNoMoreThanAVolumeHolds) {
    flow(0.0);
    for (int32_t j = 1; j <= g_.n; ++j) {
        inactive_.push_back(static_cast<size_t>(g_.volume(1, j, 1) - 1));
        for (int32_t i = 1; i < g_.m; ++i)
            sovrat_[static_cast<size_t>(g_.coupling(g_.volume(i, j, 1), 0) - 1)] = -0.1f;
    }
    ASSERT_EQ(run(pattern()), 0) << output();
    const TransportMassTotals& t = TRANSPORT_MASS;
    for (double c : end_) EXPECT_GE(c, 0.0);
    EXPECT_NEAR(t.leaving, t.initialMass, 1e-6 * t.initialMass);
    EXPECT_EQ(t.sources, 0.0);
    EXPECT_NEAR(t.mass - t.initialMass, t.sources + t.sinks - t.decay - t.leaving - t.sorption, 1e-9 * t.initialMass);
}

// The stability bound counts the dispersive conductance of every face of a
// volume, transverse dispersion and diffusion included: transverse
// dispersion in the plane of the circulation and across thin layers stays
// within the range of the start. A checkerboard in the plane, and two
// layers of 5 cm of concentrations 1 over 0 (the vertical dispersion of a
// horizontal flow across 5 cm), stay within 0 and 1 and keep their mass.
// (The bound from the longitudinal dispersion of the discharges alone takes
// fewer sub-steps here, but lets the uniform flow of the test above rise
// 1.2e-6 above the concentration of its inflow.)
TEST_F(Box, TransverseDispersionStaysWithinTheRangeOfTheStart) {
    for (int32_t layers : {1, 2}) {
        SCOPED_TRACE(layers);
        TRANSPORT::reset();
        g_ = blockGrid(8, 6, layers, 10.0f, 10.0f, layers == 1 ? 2.0f : 0.05f);
        N_ = static_cast<size_t>(g_.volumes());
        K_ = static_cast<size_t>(g_.couplings);
        flow(3e-4);
        std::vector<double> c(N_);
        for (size_t i = 0; i < N_; ++i) c[i] = layers == 1 ? static_cast<double>((i % 8 + i / 8) % 2) : (i < 48 ? 1.0 : 0.0);
        ASSERT_EQ(run(c), 0) << output();
        const auto [low, high] = std::minmax_element(end_.begin(), end_.end());
        EXPECT_GE(*low, 0.0);
        EXPECT_LE(*high, 1.0);
        EXPECT_LT(*high - *low, 0.2);  // and it mixes
        EXPECT_NEAR(massAfter_, massBefore_, 1e-9 * massBefore_);
    }
}

TEST_F(Box, RepeatedSubStepsStartFromTheStoreAsItWas) {
    // A checkerboard of 0 and 1 changes so much per sub-step that sub-steps
    // are repeated; a falling water table moves mass into the store at every
    // pass. Mobile and stored mass together stay as they were: a repeated
    // sub-step must not move its mass into the store twice.
    std::vector<double> board(N_);
    for (size_t i = 0; i < N_; ++i) board[i] = (i + i / 8) % 2 == 0 ? 1.0 : 0.0;
    flow(1e-3);
    ASSERT_EQ(run(board, {}, {}, 0.0f, 0.8), 0) << output();
    EXPECT_GT(TRANSPORT_STATE.passes, TRANSPORT_STATE.accepted);
    EXPECT_GT(storeMass(), 0.0);
    EXPECT_NEAR(massAfter_ + storeMass(), massBefore_, 1e-9 * massBefore_);
}

TEST_F(Box, NoConcentrationRisesAboveTheInflowOrTheStart) {
    // A uniform flow through the box from its west to its east column, the
    // water entering at concentration 1 into a box at 0.2 .. 0.8: both
    // weightings keep every concentration between 0.2 and 1.
    for (bool upwind : {false, true}) {
        RUN.control.transport.upwind = upwind ? 1 : 0;
        TRANSPORT::reset();
        ASSERT_EQ(runUniformFlow(), 0) << output();
        EXPECT_LE(*std::max_element(end_.begin(), end_.end()), 1.0 + 1e-12);
        EXPECT_GE(*std::min_element(end_.begin(), end_.end()), 0.2 - 1e-12);
        EXPECT_GT(end_[static_cast<size_t>(g_.volume(g_.m, 3, 1) - 1)], 0.95);
    }
}

// Why the bound counts the faces: from the longitudinal dispersion of the
// discharges alone (the bound's formula without the conductances) the
// uniform flow of the test above rises above the concentration of its
// inflow.
TEST_F(Box, TheBoundOfTheDischargesAloneLetsTheUniformFlowRiseAboveItsInflow) {
    faceBound_ = false;
    RUN.control.transport.upwind = 1;
    ASSERT_EQ(runUniformFlow(), 0) << output();
    EXPECT_GT(*std::max_element(end_.begin(), end_.end()), 1.0 + 1e-7);
}

// The bound the sub-steps take, tried against the bound of the volume's
// own discharges (its longitudinal dispersion alone, the bound without the
// faces' conductances) with a margin of 5 %: the uniform flow of the tests
// above with the transverse dispersivity 0.1 and 0.3 of the longitudinal
// one, the circulating checkerboard in the plane (2-D) and the two layers
// of 5 cm (3-D). The faces' bound keeps every case within the range of its
// start and inflow, and takes its sub-steps without repeating one. The
// discharges' bound leaves out the transverse dispersion: with 0.1 of the
// longitudinal dispersivity the margin happens to cover it (5 % of that
// bound); with 0.3 it does not, and the uniform flow rises 1 % above the
// concentration of its inflow (7 % with upwind weights). Across the thin layers the sub-steps it
// proposes change the concentrations so much that the loop repeats dozens
// of them. (Without a margin it rises 1.2e-6 above the inflow already at
// 0.1, TheBoundOfTheDischargesAloneLetsTheUniformFlowRiseAboveItsInflow;
// with 0.99 and 0.98 by 2.4e-8 and 3.5e-9.)
TEST_F(Box, TheFacesBoundStaysWithinTheRangeWhereTheDischargesBoundWithAMarginDoesNot) {
    struct Case {
        const char* name;
        int32_t layers;        // 0: the uniform flow
        float transverse;      // of the longitudinal dispersivity
        double low, high;      // the range of the start and the inflow
    };
    const Case cases[] = {{"uniform flow, transverse 0.1", 0, 0.1f, 0.2, 1.0},
                          {"uniform flow, transverse 0.3", 0, 0.3f, 0.2, 1.0},
                          {"2-D checkerboard", 1, 0.1f, 0.0, 1.0},
                          {"3-D thin layers", 2, 0.1f, 0.0, 1.0}};
    struct Result {
        int32_t passes = 0, accepted = 0;
        double above = 0.0, below = 0.0;  // beyond the range
    };
    auto runCase = [&](const Case& c) {
        TRANSPORT::reset();
        TRANSPORT_STATE.dischargeBoundFactor = faceBound_ ? 1.0f : 0.95f;
        RUN.control.transport.transversalFactor = c.transverse;
        RUN.control.transport.upwind = 0;
        g_ = blockGrid(8, 6, std::max(c.layers, 1), 10.0f, 10.0f, c.layers == 2 ? 0.05f : 2.0f);
        N_ = static_cast<size_t>(g_.volumes());
        K_ = static_cast<size_t>(g_.couplings);
        int32_t status = 0;
        if (c.layers == 0) {
            status = runUniformFlow();
        } else {
            flow(3e-4);
            std::vector<double> start(N_);
            for (size_t i = 0; i < N_; ++i)
                start[i] = c.layers == 1 ? static_cast<double>((i % 8 + i / 8) % 2) : (i < 48 ? 1.0 : 0.0);
            status = run(start);
        }
        EXPECT_EQ(status, 0) << output();
        Result r;
        r.passes = TRANSPORT_STATE.passes;
        r.accepted = TRANSPORT_STATE.accepted;
        const auto [low, high] = std::minmax_element(end_.begin(), end_.end());
        r.above = *high - c.high;
        r.below = c.low - *low;
        return r;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        faceBound_ = true;
        const Result faces = runCase(c);
        faceBound_ = false;
        const Result discharges = runCase(c);
        std::printf("%-28s faces: %3d sub-steps (%3d accepted), beyond the range %9.2e | discharges x 0.95: %3d "
                    "sub-steps (%3d accepted), beyond the range %9.2e\n",
                    c.name, faces.passes, faces.accepted, std::max(faces.above, faces.below), discharges.passes,
                    discharges.accepted, std::max(discharges.above, discharges.below));
        EXPECT_LE(faces.above, 1e-12);
        EXPECT_LE(faces.below, 1e-12);
        EXPECT_GE(faces.accepted, faces.passes - 2);
        if (c.layers == 0 && c.transverse > 0.2f) {
            EXPECT_GT(discharges.above, 0.005);
        }
        if (c.layers == 2) {
            EXPECT_GT(discharges.passes - discharges.accepted, 30);
        }
    }
    TRANSPORT_STATE.dischargeBoundFactor = 1.0f;
    RUN.control.transport.transversalFactor = 0.1f;
}

TEST_F(Box, ASorptionEquilibriumThatCannotBeFoundEndsTheRun) {
    // A negative sorption coefficient keeps the total x R(x) below the
    // volume's mass whatever x: the sub-step is repeated at half its length
    // down to 1 s, then TRANS 66 names the volume, the first of the box,
    // by its cell's column, row, layer, magnifier and sub-cell (the other
    // volumes in the cells of layer 1 of their columns and rows), and the
    // committed concentrations stay finite.
    const std::vector<float> records = {-2.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    define(ARR::divizu, kInteger, 4, static_cast<int32_t>(N_));
    for (const Place& place : PlacedVolumes::cases()) {
        SCOPED_TRACE(testing::Message() << "column " << place.column << ", layer " << place.layer);
        PlacedVolumes placed;
        int32_t status = 0;
        MEMWTI(MEMNR(ARR::divizu), placed.box(8, N_, 0, place), status);
        ERRORLOGMOD::reset();
        clearOutput();
        std::vector<double> c0(N_, 3.0);
        EXPECT_GT(run(c0, {}, {}, 0.0f, 0.0, records, false), 0);
        expectPlace(output(), "Error: No convergence of the sorption equilibrium in the cell of", place);
        EXPECT_EQ(traceback(), (std::vector<std::string>{"transk"}));
        for (double c : end_) EXPECT_TRUE(std::isfinite(c));
    }
}

TEST_F(Box, AVolumeWithoutItsIsothermIsNamedAndEndsTheTransport) {
    // The isotherm table holds set 1; volume 5 of the 48 active volumes
    // takes set 0, which no record holds: TRANS 60 names its cell, wherever
    // it lies, and TRANS 70 ends the run. With every volume in set 1,
    // nothing is said and the check passes.
    const int32_t n = static_cast<int32_t>(N_);
    define(ARR::divizu, kInteger, 4, n);
    int32_t status = 0;
    MEMWTR(define(ARR::geoisoth, kReal, 4, 8, 1), std::vector<float>{1.0f, 1.0f, 0, 0, 0, 0, 0, 0}, status);
    MEMWTI(define(ARR::traaus, kLogical, 4, n), std::vector<int32_t>(N_, 1), status);
    std::vector<int32_t> sets(N_, 1);
    const int32_t paviso = define(ARR::paviso, kInteger, 4, n);
    ASSERT_EQ(status, 0);
    const TransportData before = TRANSPORT_DATA;
    TRANSPORT_DATA.highestIsotherm = 1;
    for (const Place& place : PlacedVolumes::cases()) {
        SCOPED_TRACE(testing::Message() << "column " << place.column << ", layer " << place.layer);
        PlacedVolumes placed;
        sets[4] = 0;
        MEMWTI(MEMNR(ARR::divizu), placed.box(8, N_, 4, place), status);
        MEMWTI(paviso, sets, status);
        ERRORLOGMOD::reset();
        clearOutput();
        TESTISOTHERME(status);
        EXPECT_GT(status, 0);
        status = 0;
        expectNamedOnceBeforeTheEnd(output(), "Warning: The isotherm is missing in the cell of", place);
        EXPECT_EQ(traceback(), (std::vector<std::string>{"testisot"})) << output();
    }
    sets[4] = 1;
    MEMWTI(paviso, sets, status);
    ERRORLOGMOD::reset();
    clearOutput();
    TESTISOTHERME(status);
    EXPECT_EQ(status, 0) << output();
    EXPECT_EQ(output().find("isotherm"), std::string::npos) << output();
    TRANSPORT_DATA = before;
}

TEST_F(Box, AnOutflowThatTakesMoreThanItsCellHoldsEndsTheRun) {
    // Volume 1 holds 150 kg (50 m3 of water at 3 kg/m3); the outflow
    // record of the boundary condition "outlet" takes 1 m3/s at 1e6
    // kg/m3, 1e6 kg in its first second: TRANS 65 names the condition and
    // its cell, wherever the cell lies, and the run ends. At 1e-6 kg/m3 it
    // takes 17.3 kg over the 200 days, and the run goes on.
    define(ARR::divizu, kInteger, 4, static_cast<int32_t>(N_));
    int32_t status = 0;
    MEMWC1(define(ARR::georbn, kCharacter, 12, 1), "outlet      ", 1, 1, status);
    ASSERT_EQ(status, 0);
    records_.resize(1);
    records_[0].condition = 1;
    records_[0].volume = 1;
    records_[0].value = -1.0;
    for (const Place& place : PlacedVolumes::cases()) {
        SCOPED_TRACE(testing::Message() << "column " << place.column << ", layer " << place.layer);
        PlacedVolumes placed;
        MEMWTI(MEMNR(ARR::divizu), placed.box(8, N_, 0, place), status);
        ERRORLOGMOD::reset();
        clearOutput();
        records_[0].concentration[0] = 1e6;
        EXPECT_GT(run(std::vector<double>(N_, 3.0)), 0);
        expectPlace(output(), "Error: The mass sink of the boundary condition outlet +takes\\s+more than its cell "
                              "holds,\\s+the cell of", place);
        EXPECT_EQ(traceback(), (std::vector<std::string>{"trakln", "transk"})) << output();
    }
    ERRORLOGMOD::reset();
    clearOutput();
    records_[0].concentration[0] = 1e-6;
    EXPECT_EQ(run(std::vector<double>(N_, 3.0)), 0) << output();
    EXPECT_EQ(output().find("mass sink"), std::string::npos) << output();
    records_.clear();
}

// ---------------------------------------------------------------------------
// The stability bound.

class Stability : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        RUN.control.transport.verticalFactor = 0.1f;
    }
    // A column of n volumes (1 m2, 1 m thick, dispersivity 0.5 m, 1 m3 of
    // water) with the vertical discharge q through each; volume 1 lowest.
    void column(int32_t n, float q) {
        g_ = blockGrid(1, 1, n, 1.0f, 1.0f, 1.0f);
        const size_t N = static_cast<size_t>(n);
        active_.assign(N, 1);
        selected_.assign(N, 1);
        sovvol_.assign(2 * N, 1.0);
        ret_.assign(N, 1.0f);
        alpha_.assign(N, 0.5f);
        rates_.assign(N, 0.0f);
        travol_.assign(N, 0.0);
        zero_.assign(N, 0.0f);
        qz_.assign(N, q);
        combination_.assign(2 * N, -1);
        define(ARR::divizu, kInteger, 4, n);
        std::vector<int32_t> keys(N);
        for (int32_t k = 1; k <= n; ++k) {
            int32_t key = 0, m = 0, c = 1, r = 1, s = k;
            INDEXPK(1, key, m, c, r, s);
            keys[static_cast<size_t>(k - 1)] = key;
        }
        int32_t status = 0;
        MEMWTI(MEMNR(ARR::divizu), keys, status);
    }
    StabilityArrays arrays() const {
        StabilityArrays a;
        a.active = active_;
        a.selected = selected_;
        a.sovvol = sovvol_;
        a.retardation = ret_;
        a.pavldis = alpha_;
        a.rates = rates_;
        a.widthX = g_.widthX;
        a.widthY = g_.widthY;
        a.divdz = g_.divdz;
        a.divz = g_.divz;
        a.travol = travol_;
        a.traqx = zero_;
        a.traqy = zero_;
        a.traqz = qz_;
        a.records = records_;
        a.divindst = g_.divindst;
        a.divindex = g_.divindex;
        return a;
    }
    float bound(int32_t& combined, int32_t& status) {
        float dt = 0.0f;
        TRADTC(arrays(), 1, combination_, dt, combined, status);
        return dt;
    }

    BlockGrid g_;
    std::vector<Logical> active_;
    std::vector<uint8_t> selected_;
    std::vector<double> sovvol_, travol_;
    std::vector<float> ret_, alpha_, rates_, zero_, qz_;
    std::vector<int32_t> combination_;
    std::vector<MigrationRecord> records_;
};

TEST_F(Stability, TheBoundItsFloorAndTheWarning) {
    // H = 2 q (1/2 + fz alpha / dz) = 1.1 q, the bound 1 m3 / H.
    column(3, 1e-5f);
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = 1e7f;
    int32_t combined = 0, status = 0;
    EXPECT_FLOAT_EQ(bound(combined, status), 1.0f / (1.1f * 1e-5f));
    const size_t peclet = output().find("Maximum grid-peclet-number is");
    ASSERT_NE(peclet, std::string::npos) << output();
    EXPECT_NE(output().find(" 2.0", peclet), std::string::npos) << output();
    // Nothing flows and nothing decays: no bound, the whole interval.
    std::fill(qz_.begin(), qz_.end(), 0.0f);
    EXPECT_FLOAT_EQ(bound(combined, status), 1e7f);
    // Bounds below the floor min((t1 - t0) / 100, 720 s) are kept: the
    // sub-step is the bound, 1 / 1.1 s, however short.
    std::fill(qz_.begin(), qz_.end(), 1.0f);
    for (float interval : {200000.0f, 36000.0f}) {
        clearOutput();
        CURRENT_INTERVAL.t2 = interval;
        EXPECT_FLOAT_EQ(bound(combined, status), 1.0f / 1.1f);
        EXPECT_EQ(output().find("Warning: The sub step must have been"), std::string::npos) << output();
    }
    EXPECT_EQ(status, 0);
    // An interval that would take more than 10,000,000 of them (1e7 s in
    // sub-steps of 0.91 s) ends the transport naming the volume and the
    // sub-step it needs; 9e6 s (9.9 million) still runs.
    CURRENT_INTERVAL.t2 = 9e6f;
    EXPECT_FLOAT_EQ(bound(combined, status), 1.0f / 1.1f);
    EXPECT_EQ(status, 0);
    clearOutput();
    CURRENT_INTERVAL.t2 = 1e7f;
    bound(combined, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("is stable only in sub steps of"), std::string::npos) << output();
    EXPECT_NE(output().find("9.09091E-01 s, more than 10,000,000 in the interval of"), std::string::npos) << output();
    EXPECT_NE(output().find("1.00000E+07 s."), std::string::npos) << output();
    // The message names the volume of the shortest bound by its cell: the
    // middle volume alone carries the discharge (its neighbours, without a
    // bound, take no part in it), its bound 1 / 1.1 s as above, wherever
    // its cell lies (the other two in column 1, row 1 of layers 1 and 3).
    qz_ = {0.0f, 1.0f, 0.0f};
    for (const Place& place : PlacedVolumes::cases()) {
        SCOPED_TRACE(testing::Message() << "column " << place.column << ", layer " << place.layer);
        PlacedVolumes placed;
        const std::vector<int32_t> keys = {placed.key({1, 1, 1}), placed.key(place), placed.key({1, 1, 3})};
        MEMWTI(MEMNR(ARR::divizu), keys, status);
        ASSERT_EQ(status, 0);
        ERRORLOGMOD::reset();
        clearOutput();
        bound(combined, status);
        EXPECT_GT(status, 0);
        status = 0;
        expectPlace(output(), "Error: The transport in the cell of", place);
        EXPECT_NE(output().find("9.09091E-01 s, more than 10,000,000 in the interval of"), std::string::npos)
            << output();
    }
}

TEST_F(Stability, AVolumeOfASmallBoundIsCombinedWithTheOneBelow) {
    column(3, 0.0f);
    CURRENT_INTERVAL.t1 = 0.0f;
    CURRENT_INTERVAL.t2 = 1e7f;
    // The middle volume carries a strong flow (a bound far below 12 x 720 s),
    // the lowest a weak one, the top volume none.
    qz_ = {1e-6f, 1e-2f, 0.0f};
    int32_t combined = 0, status = 0;
    const float dt = bound(combined, status);
    EXPECT_EQ(combined, 1);
    EXPECT_EQ(combination_, (std::vector<int32_t>{1, 2, 0, 0, 3, 0}));
    EXPECT_FLOAT_EQ(dt, 1.0f / (1.1f * 1e-6f));
    // The volume of a transport boundary record is never combined.
    records_.resize(1);
    records_[0].condition = 1;
    records_[0].volume = 1;
    bound(combined, status);
    EXPECT_EQ(combined, 0);
    // A neighbour without a bound of its own is no partner: the volume keeps
    // its own bound, below the floor.
    records_.clear();
    qz_ = {0.0f, 1e-2f, 0.0f};
    EXPECT_FLOAT_EQ(bound(combined, status), 1.0f / (1.1f * 1e-2f));
    EXPECT_EQ(combined, 0);
}

TEST_F(Stability, TheReportOfTheFirstCallBesideTheProtocol) {
    // Only a protocol path with ".mes" has a report file beside it (".mig").
    for (const char* protocol : {"run.mes", "protokol.txt"}) {
        SCOPED_TRACE(protocol);
        TRANSPORT::reset();
        clearOutput();
        const std::filesystem::path folder = tempDir();
        ERRORLOGMOD::state().protocolPath = (folder / protocol).string();
        INSTALL.language = 1;
        column(2, 1e-3f);
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 1e7f;
        int32_t combined = 0, status = 0;
        bound(combined, status);
        EXPECT_EQ(status, 0);
        const std::filesystem::path report = folder / "run.mig";
        const bool expected = std::string(protocol) == "run.mes";
        EXPECT_EQ(std::filesystem::exists(report), expected);
        EXPECT_EQ(output().find("Information: The stability criterion leads to time steps < 1d") != std::string::npos,
                  expected);
        if (!expected) continue;
        std::ifstream in(report);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 13u);
        // Without the faces' conductances the bound is that of the volume's
        // own discharges, and the header shows it.
        EXPECT_EQ(lines[0], " The stability criteria");
        EXPECT_EQ(lines[4], "      |qx| + |qy| + |qz| + 2*ldisp*| ---- + ---- + ---- | + lambda*nw*R*dv");
        EXPECT_EQ(lines[10], " Finit. Vol.    nw*R*dV   dx    dy    dz    |qx|     |qy|     |qz|   dlong  lambda    dt");
        // A row: the volume's name, Vm R, widths, thickness, discharges,
        // dispersivity, decay rate and the bound (909 s).
        EXPECT_EQ(lines[11].substr(13), "  1.00E+00     1     1   1.0 0.00E+00 0.00E+00 1.00E-03  0.50 0.00E+00    909");
        // A later call writes no report again.
        std::filesystem::remove(report);
        bound(combined, status);
        EXPECT_FALSE(std::filesystem::exists(report));
        ERRORLOGMOD::state().protocolPath.clear();
    }
}

// The bound the sub-steps take, with the faces' dispersive conductances: the
// report's header shows it, and its rows the volume's conductance in place
// of the dispersivity. The flow 1e-3 m3/s and the conductance 1e-4 m3/s give
// the same bound as above, 1 m3 / 1.1e-3 m3/s = 909 s. In German the same
// formula under the German title.
TEST_F(Stability, TheReportShowsTheBoundOfTheFacesConductances) {
    for (const int32_t language : {1, 2}) {
        SCOPED_TRACE(language);
        TRANSPORT::reset();
        const std::filesystem::path folder = tempDir();
        ERRORLOGMOD::state().protocolPath = (folder / "run.mes").string();
        INSTALL.language = language;
        column(2, 1e-3f);
        CURRENT_INTERVAL.t1 = 0.0f;
        CURRENT_INTERVAL.t2 = 1e7f;
        const std::vector<float> conductance(2, 1e-4f);
        StabilityArrays a = arrays();
        a.conductance = conductance;
        float dt = 0.0f;
        int32_t combined = 0, status = 0;
        TRADTC(a, 1, combination_, dt, combined, status);
        EXPECT_EQ(status, 0);
        EXPECT_FLOAT_EQ(dt, 1.0f / 1.1e-3f);
        std::ifstream in(folder / "run.mig");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        ASSERT_EQ(lines.size(), 13u);
        EXPECT_EQ(lines[0], language == 1 ? " The stability criteria" : " Das Stabilit\xE4tskriterium");
        EXPECT_EQ(lines[1], "                              nw*R*dV");
        EXPECT_EQ(lines[3], "      |qx| + |qy| + |qz| + Sum(D*A/l) + lambda*nw*R*dv");
        EXPECT_EQ(lines[4].substr(0, 18), "      Sum(D*A/l): ");
        EXPECT_EQ(lines[10],
                  " Finit. Vol.    nw*R*dV   dx    dy    dz    |qx|     |qy|     |qz|       D*A/l  lambda    dt");
        EXPECT_EQ(lines[11].substr(13),
                  "  1.00E+00     1     1   1.0 0.00E+00 0.00E+00 1.00E-03  1.00E-04 0.00E+00    909");
        // Each value ends under the end of its title.
        EXPECT_EQ(lines[11].size(), lines[10].size() + 2);
        ERRORLOGMOD::state().protocolPath.clear();
    }
}

// ---------------------------------------------------------------------------
// The decay-rate log.

class DecayLog : public StoreFixture {
  protected:
    // A file-name table whose output folder is the current folder.
    void SetUp() override {
        StoreFixture::SetUp();
        tempDir();
        std::ofstream f("filname", std::ios::binary);
        f << "geoout   " << std::filesystem::current_path().string() << "\r\n";
        resetFilename();
        MIGDATA::decayRateLog = true;
    }
};

TEST_F(DecayLog, BlocksOfTheLog) {
    std::filesystem::create_directory("result");
    int32_t status = 0;
    openDecayRateLog(status);
    ASSERT_EQ(status, 0);
    ASSERT_NE(TRANSPORT_STATE.logUnit, 0);
    MODEL_TIME.densityUnit = 3;  // mg/l: listed in thousandths of the unit
    const std::vector<Logical> active = {1, 1, 0, 1};
    const std::vector<float> weight = {1.0f, 1.0f, 1.0f, 0.0f};
    const std::vector<double> C = {0.0, 0.0, 0.0, 0.0, 2e-3, 0.0, 1.0, 1.0};  // component 2 in the second column
    const std::vector<float> pairs = {0.25f, 0.0f, 0.5f, 0.0f, 0.75f, 0.0f, 1.0f, 0.0f};
    MIGDATA::WRITELAMBDALOG(4, 2, active, weight, C, pairs, 3600.0f, status);
    EXPECT_EQ(status, 0);
    UNITS::close(TRANSPORT_STATE.logUnit);
    std::ifstream in("result/lambda.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Only volume 1: volume 2 holds nothing, 3 is inactive, 4 has no weight.
    EXPECT_EQ(lines, (std::vector<std::string>{"MigNr = 2  Zeit: 3600.00", "  Nr. FV   Konzentration     Lambda",
                                               "       1   2.00000000E+00   2.50000000E-01"}));
}

TEST_F(DecayLog, ALogThatCannotBeOpenedIsNamedOnceAndStaysOff) {
    // "result" is a file: the log cannot be opened below it.
    std::ofstream("result") << "not a folder";
    int32_t status = 0;
    openDecayRateLog(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(TRANSPORT_STATE.logUnit, 0);
    EXPECT_NE(output().find("Warning: The decay-rate log cannot be opened and is not written:"), std::string::npos)
        << output();
    // The writer then writes nothing and fails nowhere.
    const std::vector<Logical> active = {1};
    const std::vector<float> weight = {1.0f}, pairs = {1e-6f, 0.0f};
    const std::vector<double> C = {1.0};
    MIGDATA::WRITELAMBDALOG(1, 1, active, weight, C, pairs, 0.0f, status);
    EXPECT_EQ(status, 0);
}

}  // namespace
