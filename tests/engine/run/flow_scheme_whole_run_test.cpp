// The flow scheme off the uniform square grid, in whole runs of small
// models written from docs/input/grid.md and keywords.md: layers of unequal
// thickness in contact, each model against its closed form (resistances in
// series, Hantush's leaky aquifer) and against the same model on another
// grid where the answer must not change; the balance of a transient step;
// given heads on the model's edge; a well in an anisotropic aquifer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/engine/run/flow_scheme_models.h"
#include "tests/support/whole_run_model.h"

using namespace flowscheme;

namespace {

// ---------------------------------------------------------------------------
// Layers in contact

// A column of three touching layers of 2, 8 and 20 m (kf 1e-4, 1e-6 and
// 1e-5 m/s) under 100 m2; 8.64 m3/d (1e-4 m3/s) injected into the top layer
// leave through a head of 50 m given in the lowest. Between the centres of
// two touching layers their halves lie in series, R = T1 / (2 K1) + T2 /
// (2 K2): the heads differ by Q R / A, 4.010 m between the top layers (1e4
// + 4e6 s) and 5.000 m between the lower two (4e6 + 1e6 s), exact for the
// finite volumes (heads to 1 mm, the solver's). The cells' plan shape does
// not count: 20 m x 5 m cells hold the same heads as 10 m x 10 m ones, and
// the layers in the other order (20 m on top) theirs of the same series.
TEST(FlowScheme, TouchingLayersOfUnequalThicknessAreResistancesInSeries) {
    struct Case {
        const char* what;
        double dx, dy;
        std::vector<Layer> layers;
    };
    const std::vector<Case> cases = {
        {"square cells", 10.0, 10.0, {{2.0, "1.00", -4}, {8.0, "1.00", -6}, {20.0, "1.00", -5}}},
        {"cells of 20 m x 5 m", 20.0, 5.0, {{2.0, "1.00", -4}, {8.0, "1.00", -6}, {20.0, "1.00", -5}}},
        {"the thick layer on top", 10.0, 10.0, {{20.0, "1.00", -5}, {8.0, "1.00", -6}, {2.0, "1.00", -4}}},
    };
    const double Q = 1e-4, A = 100.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = wholerun::steadyStrip(1);
        m.layers = 3;
        m.dx = {c.dx};
        m.dy = {c.dy};
        m.cell = layered(c.layers, 55.0);
        wholerun::cellBoundary(m, "inj", 1, 1, 1, "2", Q * kDay);
        wholerun::cellBoundary(m, "bot", 1, 1, 3, "1", 50.0);
        const ModelRun run = wholerun::runModel(m, "touching_layers");
        ASSERT_EQ(run.status, 0) << run.report();
        auto series = [&](size_t upper) {
            const Layer& a = c.layers[upper];
            const Layer& b = c.layers[upper + 1];
            const double Ka = std::stod(a.kf) * std::pow(10.0, a.ke), Kb = std::stod(b.kf) * std::pow(10.0, b.ke);
            return Q / A * (a.thickness / (2.0 * Ka) + b.thickness / (2.0 * Kb));
        };
        EXPECT_NEAR(headOf(run, 1, 1, 1) - headOf(run, 1, 1, 2), series(0), 1e-3);
        EXPECT_NEAR(headOf(run, 1, 1, 2) - headOf(run, 1, 1, 3), series(1), 1e-3);
        EXPECT_NEAR(flow(run, "bot"), -Q * kDay, 1e-3 * Q * kDay);
    }
}

// Hantush's leaky aquifer, steady (de Glee): s(r) = Q / (2 pi T) K0(r / B),
// B = sqrt(T b' / K'). A source layer of 5 m (1e-2 m/s) held at 100 m in
// every cell, an aquitard of b' = 5 m of K' = 1e-8 m/s, the pumped aquifer
// below of T = 1e-3 m2/s, 20 m of 5e-5 m/s (unequal to the aquitard) or
// 5 m of 2e-4 m/s (equal), 864 m3/d taken from its centre cell: B = 707 m.
// The grid is 49 x 49 cells graded by 1.2 from a centre cell of 10 m to
// 4.3 km from the well (6 B, where K0 is below 1e-3 of its value at
// 100 m). The aquifer's own half thickness and the source layer's add
// below 0.05 % to the aquitard's resistance. Along the well's row, from
// the second cell out (24 m) to 1.5 km, the drawdowns lie within 1.5 %
// (and the results' 1 mm) of de Glee's, the error of the graded square
// cells about a radial flow (1.2 % at 24 m, 0.5 % from 100 m on); the
// aquifers of 20 m and 5 m give the same drawdowns to 0.2 %. (Counted over
// the lower layer's thickness, the aquitard's half of a 20 m aquifer's
// contact leaked 2.5 times too little: 82 % more drawdown at 950 m.)
TEST(FlowScheme, HantushLeakyWellUnderAThinAquitardOverAThickAquifer) {
    constexpr int kSide = 24;
    const std::vector<double> widths = wholerun::gradedWidths(10.0, 1.2, kSide);
    const int n = static_cast<int>(widths.size()), well = kSide + 1;
    const double T = 1e-3, c = 5.0 / 1e-8, B = std::sqrt(T * c), Q = 864.0 / kDay;
    std::vector<std::vector<double>> drawdowns;
    for (auto [thickness, kf] : {std::pair{20.0, "5.00"}, std::pair{5.0, "2.00"}}) {
        SCOPED_TRACE(std::to_string(thickness) + " m aquifer");
        Model m = wholerun::steadyStrip(n);
        m.rows = n;
        m.layers = 3;
        m.dx = widths;
        m.dy = widths;
        m.cell = layered({{5.0, "1.00", -2}, {5.0, "1.00", -8}, {thickness, kf, thickness == 20.0 ? -5 : -4}},
                         100.0);
        for (int jz = 1; jz <= n; ++jz)
            for (int is = 1; is <= n; ++is)
                wholerun::cellBoundary(m, "src", is, jz, 1, "1", 100.0);
        wholerun::cellBoundary(m, "wel", well, well, 3, "2", -864.0);
        const ModelRun run = wholerun::runModel(m, "hantush");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NEAR(flow(run, "wel"), -864.0, 0.01);
        const Heads heads(run);
        std::vector<double> s;
        double r = 0.0;
        for (int is = well + 1; is <= n; ++is) {
            r += 0.5 * (widths[static_cast<size_t>(is - 2)] + widths[static_cast<size_t>(is - 1)]);
            s.push_back(100.0 - heads(is, well, 3));
            if (is < well + 2 || r > 1500.0) continue;
            const double exact = Q / (2.0 * std::numbers::pi * T) * std::cyl_bessel_k(0.0, r / B);
            EXPECT_NEAR(s.back(), exact, 0.015 * exact + 2e-3) << "at " << r << " m";
        }
        drawdowns.push_back(s);
    }
    ASSERT_EQ(drawdowns.size(), 2u);
    for (size_t k = 0; k < drawdowns[0].size(); ++k)
        EXPECT_NEAR(drawdowns[0][k], drawdowns[1][k], 2e-3 * drawdowns[1][k] + 1.5e-3) << "cell " << k;
}

// A leakage factor across a gap, and the limit that cuts it without
// #advanc. A column of one cell of 250 m x 250 m (A = 62,500 m2): a layer of
// 10 m over 15 m held at 100 m, a gap of d = 5 m, a layer of 10 m of 1e-4
// m/s below (T = 1e-3 m2/s) held at 90 m. The gap passes L A 10 m / d, 108.0
// m3/d at L = 1e-8 m/s (with #advanc in series with the lower layer's half,
// 5 m / 1e-4 m/s against 5e8 s: 1e-4 less). Without #advanc a factor whose
// conductance L A / d lies above a tenth of T (1e-4 m2/s: above 8e-9 m/s
// here) is cut to a twentieth of T, L = 0.05 d T / A = 4e-9 m/s, 43.2
// m3/d, and PAVIER 75 names the cell and both factors; 7.9e-9 m/s stays
// (85.32 m3/d), 8.1e-9 m/s falls to 4e-9 as well. On cells of 100 m (1e4
// m2: 2e-5 m2/s at 1e-8 m/s) nothing is cut: 17.28 m3/d.
TEST(FlowScheme, ALeakageFactorAcrossAGapIsCutOnlyWhereItsConductanceExceedsTheLimit) {
    struct Case {
        const char* what;
        double width;       // m
        std::string leak;   // #leakag, m/s, real and exp
        int exp;
        bool advanc;
        double taken;       // L after the build, m/s
        const char* given;  // the warning's factors, or none
    };
    const Case cases[] = {
        {"250 m, 1e-8", 250.0, "1", -8, false, 4e-9, " 1.00000E-08 m/s cut to  4.00000E-09 m/s."},
        {"250 m, 1e-8, #advanc", 250.0, "1", -8, true, 1e-8, nullptr},
        {"250 m, 8.1e-9", 250.0, "8.1", -9, false, 4e-9, " 8.10000E-09 m/s cut to  4.00000E-09 m/s."},
        {"250 m, 7.9e-9", 250.0, "7.9", -9, false, 7.9e-9, nullptr},
        {"100 m, 1e-8", 100.0, "1", -8, false, 1e-8, nullptr},
    };
    const double d = 5.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double A = c.width * c.width;
        Model m = wholerun::steadyStrip(1);
        m.layers = 2;
        m.dx = {c.width};
        m.dy = {c.width};
        m.cell = [](int, int, int mg) {
            NamedRow cell = wholerun::aquifer(mg == 1 ? 15.0 : 0.0, 10.0, "1.00", -4, 95.0);
            cell["S0EXP"] = "-9";
            return cell;
        };
        // The steady step repeated until it settles: without #advanc the
        // gap passes its water once a step, from the heads before it.
        m.control.push_back({"#epsst", "", "", "", "", "1", "-7"});
        m.control.push_back({"#leakag", "", "", "", "", c.leak, std::to_string(c.exp)});
        if (c.advanc) m.control.push_back({"#advanc"});
        wholerun::cellBoundary(m, "top", 1, 1, 1, "1", 100.0);
        wholerun::cellBoundary(m, "bot", 1, 1, 2, "1", 90.0);
        const ModelRun run = wholerun::runModel(m, "gap_leakage");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string& out = run.console;
        if (c.given != nullptr) {
            EXPECT_NE(out.find("Warning:       1 leakage factors are too large for their cells: a"), std::string::npos)
                << out;
            EXPECT_NE(out.find("the cell of column    1, row    1, layer    1 of magnifier"), std::string::npos) << out;
            EXPECT_NE(out.find(std::string("whole cell), ") + c.given), std::string::npos) << out;
        } else {
            EXPECT_EQ(out.find("leakage factors are too large"), std::string::npos) << out;
        }
        const double series = c.advanc ? 5.0 / 1e-4 : 0.0;
        const double q = A * (headOf(run, 1, 1, 1) - headOf(run, 1, 1, 2)) / (d / c.taken + series) * kDay;
        EXPECT_NEAR(flow(run, "top"), q, 1e-3 * q) << run.report();
        EXPECT_NEAR(flow(run, "bot"), -q, 1e-3 * q);
    }
}

// The cut in a well's drawdown: Hantush's leaky aquifer, steady (de Glee),
// s(r) = Q / (2 pi T) K0(r / B), B = sqrt(T d / L), on 41 x 41 cells of 250
// m: a source layer of 10 m over 15 m held at 100 m in every cell, a gap of
// d = 5 m with L = 1e-8 m/s, the pumped layer of 10 m of 1e-4 m/s below (T
// = 1e-3 m2/s), 864 m3/d from its centre cell. With #advanc the factor is
// taken whole, B = 707 m; without it every cell's factor is cut to 4e-9
// m/s (PAVIER 75, 1,681 factors), B = 1,118 m. Along the well's row from
// 500 m to 1,750 m the drawdowns lie within 3 % (and 2 mm) of de Glee's for
// the factor the run takes, the error of cells of 250 m about a radial flow
// (a finite-difference solution of the same grid lies 1 % to 2.7 % above
// K0 there); the well's cell is drawn down 4.36 m by the whole factor and
// 5.12 m by the cut one in that solution.
TEST(FlowScheme, AHantushWellUnderAGapFollowsTheLeakageFactorTheRunTakes) {
    constexpr int n = 41, well = 21;
    const double T = 1e-3, d = 5.0, Q = 864.0 / kDay;
    for (bool advanc : {true, false}) {
        SCOPED_TRACE(advanc ? "#advanc" : "without #advanc");
        const double L = advanc ? 1e-8 : 4e-9, B = std::sqrt(T * d / L);
        Model m = wholerun::steadyStrip(n);
        m.rows = n;
        m.layers = 2;
        m.dx = std::vector<double>(n, 250.0);
        m.dy = std::vector<double>(n, 250.0);
        m.cell = [](int, int, int mg) { return wholerun::aquifer(mg == 1 ? 15.0 : 0.0, 10.0, "1.00", -4, 100.0); };
        m.control.push_back({"#epsst", "", "", "", "", "1", "-7"});
        m.control.push_back({"#leakag", "", "", "", "", "1", "-8"});
        if (advanc) m.control.push_back({"#advanc"});
        for (int jz = 1; jz <= n; ++jz)
            for (int is = 1; is <= n; ++is)
                wholerun::cellBoundary(m, "src", is, jz, 1, "1", 100.0);
        wholerun::cellBoundary(m, "wel", well, well, 2, "2", -864.0);
        const ModelRun run = wholerun::runModel(m, "gap_hantush");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Warning:    1681 leakage factors are too large") == std::string::npos, advanc)
            << run.console;
        EXPECT_NEAR(flow(run, "wel"), -864.0, 0.01);
        const Heads heads(run);
        for (int k = 2; k <= 7; ++k) {
            const double r = 250.0 * k, s = 100.0 - heads(well + k, well, 2);
            const double exact = Q / (2.0 * std::numbers::pi * T) * std::cyl_bessel_k(0.0, r / B);
            EXPECT_NEAR(s, exact, 0.03 * exact + 2e-3) << "at " << r << " m";
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The balance of a transient step

namespace {

// The storage of the aquifer at the run's end and its change over the run
// (m3), from the console's last storage message; NaN where it has none.
std::pair<double, double> storage(const ModelRun& run) {
    const std::string& p = run.console;
    const size_t at = p.rfind("Storage of aquifer");
    const size_t change = p.find("per veldra run", at == std::string::npos ? 0 : at);
    if (at == std::string::npos || change == std::string::npos) return {std::nan(""), std::nan("")};
    auto value = [&](size_t from) { return std::stod(p.substr(p.find(':', from) + 1)); };
    return {value(at), value(change)};
}


}  // namespace

// A model whose only flow is a recharge of 3.5e-3 m3/d (gwr 0.1, 1e-10 m/s,
// on the first cell, 20 m x 20 m, of a strip of 20 m and four cells of
// 1,000 m, unconfined, no boundary) over a year in steps of 10 days: the
// water that the solver's head tolerance leaves unbalanced in a step
// (#epsm times the cells' storage, 1.6e4 m2 x 5e-5 m = 0.8 m3 at the
// default) outweighs the step's recharge of 0.035 m3, and the run goes on
// to its end at every #epsm; the aquifer gains the recharge, 1.265 m3, to
// 1 % and that tolerance.
TEST(FlowScheme, AStepOfNearlyNoFlowIsNoFailureOfItsBalance) {
    const double recharge = 1e-10 * 400.0 * kDay * 366.0;
    for (const double epsm : {1e-9, 5e-5, 1e-3, 1e-2}) {
        SCOPED_TRACE("#epsm " + std::to_string(epsm));
        Model m;
        m.columns = 5;
        m.dx = {20.0, 1000.0, 1000.0, 1000.0, 1000.0};
        m.dy = {20.0};
        m.cell = [](int is, int, int) {
            NamedRow c = wholerun::aquifer(0.0, 10.0, "1.00", -4, 5.0);
            c["GWR"] = is == 1 ? "0.1" : "0.0";
            return c;
        };
        m.control = daysRun(366.0, 10.0, epsm);
        const ModelRun run = wholerun::runModel(m, "near_zero_flow");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Message  345 in SOVIER"), std::string::npos) << run.report();
        EXPECT_NEAR(storage(run).second, recharge, 0.01 * recharge + 8e4 * 0.2 * epsm) << run.report();
    }
}

// ---------------------------------------------------------------------------
// Given heads on the model's edge

// A strip of 20 cells along its flow and 4 across (10 m thick, kf 1e-4
// m/s: T = 1e-3 m2/s, confined) between heads of 100 m and 90 m given in
// its end cells, which act on their end faces: along x (the heads in the
// end columns) and along y (in the end rows), on square cells of 10 m and
// on cells of 20 m x 5 m and of 5 m x 20 m. The strip carries T W dh / L
// (L the 20 cells' length, W the 4 cells' width), a quarter of it through
// each end cell (0.1 %): 172.800 m3/d on square cells, 43.200 m3/d where
// the cells are 20 m long along the flow and 5 m across, 691.200 m3/d
// where they are 5 m long and 20 m across. Every cell's head lies on the
// line from 100 m to 90 m, 100 - 10 (i - 1/2) / 20 m in the i-th cell from
// the west (south) end, the corner cells too (2 mm; 99.750 m in the end
// cells): the corner cells' heads act on their end faces only, not on the
// strip's closed sides. A magnifier of 2 x 2 over cells 8 to 12 along the
// strip, across all of it, leaves the flow and the heads of the global
// cells as they are.
TEST(FlowScheme, GivenHeadsOnTheEndsOfAStripOfAnyCellsCarryItsFlow) {
    struct Case {
        const char* what;
        bool alongX;
        double dx, dy;
        double flow;  // m3/d, the whole strip's
        bool magnified = false;  // cells 8 to 12 along the strip divided 2 x 2 across it all
    };
    const Case cases[] = {
        {"along x, square cells of 10 m", true, 10.0, 10.0, 172.8},
        {"along x, cells of 20 m x 5 m", true, 20.0, 5.0, 43.2},
        {"along x, cells of 5 m x 20 m", true, 5.0, 20.0, 691.2},
        {"along y, square cells of 10 m", false, 10.0, 10.0, 172.8},
        {"along y, cells of 5 m x 20 m", false, 5.0, 20.0, 43.2},
        {"along y, cells of 20 m x 5 m", false, 20.0, 5.0, 691.2},
        {"along x, cells of 20 m x 5 m, a magnifier", true, 20.0, 5.0, 43.2, true},
        {"along y, cells of 5 m x 20 m, a magnifier", false, 5.0, 20.0, 43.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int along = 20, across = 4;
        Model m = wholerun::steadyStrip(c.alongX ? along : across);
        m.rows = c.alongX ? across : along;
        m.dx = std::vector<double>(static_cast<size_t>(m.columns), c.dx);
        m.dy = std::vector<double>(static_cast<size_t>(m.rows), c.dy);
        m.cell = [](int, int, int) {
            NamedRow cell = wholerun::stripCell();
            cell["M1"] = "10.00";
            return cell;
        };
        // Cell k of line j, from the west (south) end of the strip.
        auto at = [&](int k, int j) { return c.alongX ? std::pair{k, j} : std::pair{j, k}; };
        for (int j = 1; j <= across; ++j) {
            const auto [iw, jw] = at(1, j);
            const auto [ie, je] = at(along, j);
            wholerun::cellBoundary(m, "w" + std::to_string(j), iw, jw, 1, "1", 100.0);
            wholerun::cellBoundary(m, "e" + std::to_string(j), ie, je, 1, "1", 90.0);
        }
        if (c.magnified) {
            if (c.alongX) {
                magnifier(m, 2, 2, 1, 8, 12, 1, across);
            } else {
                magnifier(m, 2, 2, 1, 1, across, 8, 12);
            }
        }
        const ModelRun run = wholerun::runModel(m, "edge_heads_strip");
        ASSERT_EQ(run.status, 0) << run.report();
        const double length = along * (c.alongX ? c.dx : c.dy), width = across * (c.alongX ? c.dy : c.dx);
        const double Q = 1e-3 * width * 10.0 / length * kDay;
        ASSERT_NEAR(Q, c.flow, 1e-9);
        for (int j = 1; j <= across; ++j) {
            EXPECT_NEAR(flow(run, "w" + std::to_string(j)), Q / across, 1e-3 * Q / across) << "line " << j;
            EXPECT_NEAR(flow(run, "e" + std::to_string(j)), -Q / across, 1e-3 * Q / across) << "line " << j;
        }
        const Heads heads(run);
        for (int k = 1; k <= along; ++k)
            for (int j = 1; j <= across; ++j) {
                if (c.magnified && k >= 8 && k <= 12) continue;
                const auto [is, jz] = at(k, j);
                EXPECT_NEAR(heads(is, jz, 1), 100.0 - 10.0 * (k - 0.5) / along, 2e-3) << "cell " << k << " of line " << j;
            }
    }
}

namespace {

// The steady strip of along x across cells of dx x dy, its steady state
// repeated until the heads settle (the water table moves an unconfined
// strip's conductances).
Model settlingStrip(int along, int across, double dx, double dy) {
    Model m = wholerun::steadyStrip(along);
    m.rows = across;
    m.dx = std::vector<double>(static_cast<size_t>(along), dx);
    m.dy = std::vector<double>(static_cast<size_t>(across), dy);
    m.control.push_back({"#epsst", "", "", "", "", "1", "-6"});
    return m;
}

}  // namespace

// A strip of 10 cells along its flow and 3 across between heads given in
// its end columns (acting on their end faces), a withdrawal of q from each
// row in column s. A given flow without head limits holds no head: it acts
// on no face and carries no edge on beside it, so that the corner cells of
// the end column beside it keep their heads on the end faces alone and
// every row is the same (the withdrawal beside the east column, s = 9,
// made the east heads act on the strip's closed sides too: 25.52, 17.17
// and 25.52 m3/d out of its rows). Between a given head at x = 0 and the
// sink at x_s = (s - 1/2) dx, and from there to the head at L, the flow
// over a row's width dy is (phi(h1) - phi(h2)) / distance, with phi(h) =
// K dy h^2 / 2 under Dupuit (unconfined, bottom 0 m) and K b dy h
// confined: so at the sink Phi_s = (Phi_w / x_s + Phi_e / (L - x_s) - q) /
// (1 / x_s + 1 / (L - x_s)), the west head brings (Phi_w - Phi_s) / x_s,
// the east head takes (Phi_s - Phi_e) / (L - x_s), and the heads of the
// cells lie on phi linear on either side. Unconfined, 100 m cells, heads
// 10 m and 3 m, 20 m3/d a row in column 9: the sink at 4.092 m, cell 10
// at 3.403 m, 42.312 m3/d in and 22.312 m3/d out of each row (in column
// 8: 4.803 m, 44.312 and 24.312 m3/d); the same heads in hours and on
// cells of 20 m x 5 m with 5 m3/d a row (q scales with dy / dx). A given
// flow with a head limit holds a head and lines the edge as a given head
// does: the east column holding a withdrawal of 100 m3/d a row with hmin
// 3 m in place of the heads stands at its limit and acts on the end faces
// alone, every row equal, and takes the strip's (Phi_w - Phi_e) / L. A
// head given below its cell's bottom acts at the bottom: over a bottom of
// 6 m the east heads of 3 m stand at 6 m (`HR` 6.0) and the strip drains
// to them as to heads of 6 m, (h - 6 m) in place of h in phi: 2 m3/d a
// row in column 9, the west cells at 9.894, 9.674 and 9.439 m. Started
// from 14 m, above its steady heads in every cell, in place of 8 m between
// them, the strip drains through both given heads on its way to rest and
// its repetitions end only where its heads are those of 8 m, in days and
// in hours (the west head bringing its 7.212 m3/d a row, never taking
// water out, the east heads taking 5.212). The end columns divided by
// #lokale 3 or 5, their boundaries given by their cells, give the same:
// the withdrawal held at hmin 3 m takes (Phi_w - Phi_e) / L = 39.312 m3/d
// a row on the outer faces of the east sub-cells, the end cells (their
// centre sub-cells) on the line of phi.
TEST(FlowScheme, AGivenFlowBesideTheEdgeHeadsLeavesEveryRowTheSame) {
    struct Case {
        const char* what;
        bool confined;
        double hw, he;     // the west and east heads, m
        int sink;          // the withdrawal's column, 0 for none
        double q;          // m3/d a row
        double dx, dy;
        bool hours = false;
        bool limited = false;  // the east column a withdrawal held at hmin he
        double bottom = 0.0;   // of every cell, m
        double start = 0.0;    // the initial head, m; 0: midway between the given heads
        int lokale = 0;        // the #lokale factor of the end columns, their boundaries given by the cells
    };
    const Case cases[] = {
        {"unconfined, the withdrawal beside the east heads", false, 10.0, 3.0, 9, 20.0, 100.0, 100.0},
        {"unconfined, two columns from the east heads", false, 10.0, 3.0, 8, 20.0, 100.0, 100.0},
        {"unconfined, beside the east heads, in hours", false, 10.0, 3.0, 9, 20.0, 100.0, 100.0, true},
        {"unconfined, beside the east heads, cells of 20 m x 5 m", false, 10.0, 3.0, 9, 5.0, 20.0, 5.0},
        {"confined, beside the east heads", true, 100.0, 90.0, 9, 200.0, 100.0, 100.0},
        {"unconfined, beside the west heads", false, 10.0, 3.0, 2, 20.0, 100.0, 100.0},
        {"unconfined, the east column held at hmin", false, 10.0, 3.0, 0, 0.0, 100.0, 100.0, false, true},
        {"the east heads below the bottom", false, 10.0, 3.0, 9, 2.0, 100.0, 100.0, false, false, 6.0},
        {"the east heads below the bottom, in hours", false, 10.0, 3.0, 9, 2.0, 100.0, 100.0, true, false, 6.0},
        {"the east heads below the bottom, from 14 m", false, 10.0, 3.0, 9, 2.0, 100.0, 100.0, false, false, 6.0, 14.0},
        {"the east heads below the bottom, from 14 m, hours", false, 10.0, 3.0, 9, 2.0, 100.0, 100.0, true, false, 6.0, 14.0},
        {"held at hmin, the end columns divided by 3", false, 10.0, 3.0, 0, 0.0, 100.0, 100.0, false, true, 0, 0, 3},
        {"held at hmin, the ends divided by 5, in hours", false, 10.0, 3.0, 0, 0.0, 100.0, 100.0, true, true, 0, 0, 5},
        {"held at hmin, the ends divided by 3, 20 m x 5 m", false, 10.0, 3.0, 0, 0.0, 20.0, 5.0, false, true, 0, 0, 3},
        {"beside the east heads, ends divided by 3", false, 10.0, 3.0, 9, 20.0, 100.0, 100.0, false, false, 0, 0, 3},
    };
    const int along = 10, across = 3;
    const double K = 1e-4, b = 20.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = settlingStrip(along, across, c.dx, c.dy);
        if (c.lokale > 0) {
            m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
            m.control.push_back({"#lokale", "", "", "", std::to_string(c.lokale)});
        }
        m.cell = [&](int is, int, int) {
            NamedRow cell =
                wholerun::aquifer(c.bottom, b, "1.00", -4,
                                  c.start > 0.0 ? c.start : (c.hw + std::max(c.he, c.bottom)) / 2.0);
            cell["S0EXP"] = "-9";
            if (c.lokale > 0 && (is == 1 || is == along)) cell["R"] = "x";
            return cell;
        };
        const std::string label = c.hours ? inHours(m) : kEnd;
        const std::string start = c.hours ? "0.00" : "20200101";
        for (int j = 1; j <= across; ++j) {
            const std::string jz = std::to_string(j);
            auto node = [&](const std::string& name, int is, const char* art) {
                return NamedRow{
                    {"NAME", name + jz}, {"IS", std::to_string(is)}, {"JZ", jz}, {"MG", "1"}, {"ART", art}};
            };
            wholerun::addBoundary(m, node("w", 1, "1"), wholerun::fixed(c.hw, 3), start);
            if (c.limited) {
                NamedRow e = node("e", along, "2");
                e["HMIN"] = wholerun::fixed(c.he, 2);
                e["HMAX"] = "200.00";
                wholerun::addBoundary(m, e, "-100.000", start);
            } else {
                wholerun::addBoundary(m, node("e", along, "1"), wholerun::fixed(c.he, 3), start);
            }
            if (c.sink > 0) wholerun::addBoundary(m, node("q", c.sink, "2"), wholerun::fixed(-c.q, 3), start);
        }
        const ModelRun run = wholerun::runModel(m, "edge_beside_given_flow");
        ASSERT_EQ(run.status, 0) << run.report();
        // phi in m3/s x m, q in m3/s.
        const double L = along * c.dx;
        auto phi = [&](double h) {
            return c.confined ? K * b * c.dy * h : K * c.dy * (h - c.bottom) * (h - c.bottom) / 2.0;
        };
        auto head = [&](double p) {
            return c.confined ? p / (K * b * c.dy) : c.bottom + std::sqrt(2.0 * p / (K * c.dy));
        };
        // A head given below its cell's bottom acts at the bottom.
        const double he = std::max(c.he, c.bottom);
        const double xs = c.sink > 0 ? (c.sink - 0.5) * c.dx : L, q = c.q / kDay;
        const double Pw = phi(c.hw), Pe = phi(he);
        const double Ps = c.sink > 0 ? (Pw / xs + Pe / (L - xs) - q) / (1.0 / xs + 1.0 / (L - xs)) : Pe;
        const double in = (Pw - Ps) / xs * kDay, out = c.sink > 0 ? (Ps - Pe) / (L - xs) * kDay : in;
        auto expected = [&](int is) {
            const double x = (is - 0.5) * c.dx;
            return head(x <= xs ? Pw + (Ps - Pw) * x / xs : Ps + (Pe - Ps) * (x - xs) / (L - xs));
        };
        if (c.bottom == 6.0) {
            // The closed form's numbers by hand.
            EXPECT_NEAR(expected(1), 9.894, 1e-3);
            EXPECT_NEAR(expected(3), 9.439, 1e-3);
            EXPECT_NEAR(in, 7.212, 1e-3);
            EXPECT_NEAR(out, 5.212, 1e-3);
        }
        const Heads heads(run, label);
        auto flowOf = [&](const std::string& name) {
            const std::vector<Record> rows = run.where(label, "rand", "NAME", name);
            if (rows.empty()) {
                ADD_FAILURE() << "no result of " << name;
                return std::nan("");
            }
            return number(rows.front(), "QR");
        };
        for (int j = 1; j <= across; ++j) {
            const std::string jz = std::to_string(j);
            EXPECT_NEAR(flowOf("w" + jz), in, 1e-3 * in) << "row " << j;
            EXPECT_NEAR(flowOf("e" + jz), -out, 1e-3 * out) << "row " << j;
            // Every row as the middle one, which has no side faces (within
            // what the solver leaves of the refined grid's flows).
            EXPECT_NEAR(flowOf("e" + jz), flowOf("e2"), c.lokale > 0 ? 1e-4 : 1e-5) << "row " << j;
            for (int is = 1; is <= along; ++is) {
                EXPECT_NEAR(heads(is, j, 1), heads(is, 2, 1), 1e-6) << "cell " << is << " of row " << j;
                EXPECT_NEAR(heads(is, j, 1), expected(is), 2e-3) << "cell " << is << " of row " << j;
            }
        }
        // The east boundaries' head: the limit they are held at, the bottom
        // a head given below it is raised to.
        for (int j = 1; j <= across; ++j) {
            const std::vector<Record> rows = run.where(label, "rand", "NAME", "e" + std::to_string(j));
            ASSERT_FALSE(rows.empty()) << run.report();
            EXPECT_NEAR(number(rows.front(), "HR"), he, 1e-3) << "row " << j;
        }
        // The middle row's withdrawal, in a cell without open outer faces,
        // shows its cell's head.
        if (c.sink > 0) {
            const std::vector<Record> rows = run.where(label, "rand", "NAME", "q2");
            ASSERT_FALSE(rows.empty()) << run.report();
            EXPECT_NEAR(number(rows.front(), "HR"), heads(c.sink, 2, 1), 1e-3);
        }
    }
}

// A line of heads across the strip of 10 x 3 cells (unconfined over a
// bottom of 0 m or confined in 20 m, kf 1e-4 m/s): a head in column s of
// every row, or a withdrawal of 200 m3/d a row held there at its hmin, the
// west column's heads acting on its end faces, the east column's too or
// the east end closed. The line meets the strip's sides end-on: its side
// cells' open faces lie across it, along which no head goes on, so they
// are held in their cells as the middle row's cell, which has no open
// outer face, is; acting on their side faces instead they stood at 2.673 m
// and took 27.17 m3/d where the middle row took 88.85 (the withdrawal held
// at 2 m in column 9, the east end closed). Every row is alike and each
// row's flows are those of the strip with the line at x_s = (s - 1/2) dx:
// (Phi_w - Phi_s) / x_s in from the west and (Phi_s - Phi_e) / (L - x_s)
// out to the east, Phi = K dy h^2 / 2 (Dupuit) or K b dy h, the line
// taking the difference; the cells between on Phi linear, those beyond the
// line of a closed east end at its head, and every boundary of the line
// showing its head or limit as HR, its cell's head. By hand: the head of 5 m in
// column 6 between 10 m and 3 m brings 864 x 75 / 1100 = 58.909 m3/d and
// gives 864 x 16 / 900 = 15.360 m3/d to the east (a withdrawal held at
// hmin 5 m the same); held at 2 m in column 9 of a closed end the line
// takes 864 x 96 / 1700 = 48.791 m3/d a row; confined, 97 m in column 6
// between 100 m and 90 m: 0.2 x 86400 x 3 / 550 = 94.255 in and 268.800
// m3/d out, held at 95 m in column 9: 101.647 m3/d. On cells of 20 m x 5 m
// a quarter of those, the same in hours; a magnifier over the line's
// column dividing columns and rows (3 x 3, 1 x 3) or #lokale 3 over its
// cells, the line given in the middle sub-column of every sub-row, leaves
// the flows and the global cells' heads. A line of two columns holds its
// side cells in their cells too, neither carrying an edge on beside the
// other (the edge they share with the sides ends where the line meets
// them): 864 x 75 / 900 = 72.000 m3/d from the west to the head of 5 m in
// columns 5 and 6, 15.360 m3/d on to the east; held at 2 m in columns 8
// and 9 of a closed end, 864 x 96 / 1500 = 55.296 m3/d a row.
TEST(FlowScheme, ALineOfHeadsAcrossTheStripLeavesEveryRowTheSame) {
    struct Case {
        const char* what;
        bool confined;
        double hw, he;   // the west and east heads, m (he 0: the east end closed)
        int line;        // the line's column
        double hl;       // its head, or the hmin its withdrawals are held at
        bool limited;    // withdrawals held at hmin in place of the heads
        double in, out;  // each row's flow from the west and to the east by hand, m3/d
        double dx = 100.0, dy = 100.0;
        bool hours = false;
        int iteil = 0, jteil = 0;  // a magnifier over the line's column
        int lokale = 0;            // #lokale over the line's cells
        int wide = 1;              // the line's columns, from column line on
    };
    const Case cases[] = {
        {"unconfined, heads", false, 10.0, 3.0, 6, 5.0, false, 58.909, 15.360},
        {"unconfined, held at hmin", false, 10.0, 3.0, 6, 5.0, true, 58.909, 15.360},
        {"unconfined, held at hmin, the east end closed", false, 10.0, 0.0, 9, 2.0, true, 48.791, 0.0},
        {"confined, heads", true, 100.0, 90.0, 6, 97.0, false, 94.255, 268.800},
        {"confined, held at hmin, the east end closed", true, 100.0, 0.0, 9, 95.0, true, 101.647, 0.0},
        {"unconfined, heads, cells of 20 m x 5 m", false, 10.0, 3.0, 6, 5.0, false, 14.727, 3.840, 20.0, 5.0},
        {"unconfined, held, the east end closed, cells of 20 m x 5 m", false, 10.0, 0.0, 9, 2.0, true, 12.198, 0.0,
         20.0, 5.0},
        {"unconfined, heads, in hours", false, 10.0, 3.0, 6, 5.0, false, 58.909, 15.360, 100.0, 100.0, true},
        {"unconfined, held, the east end closed, in hours", false, 10.0, 0.0, 9, 2.0, true, 48.791, 0.0, 100.0, 100.0,
         true},
        {"unconfined, heads, a magnifier of 3 x 3", false, 10.0, 3.0, 6, 5.0, false, 58.909, 15.360, 100.0, 100.0,
         false, 3, 3},
        {"unconfined, held, a magnifier of 1 x 3", false, 10.0, 0.0, 9, 2.0, true, 48.791, 0.0, 100.0, 100.0, false, 1,
         3},
        {"confined, heads, a magnifier of 3 x 3, cells of 20 m x 5 m", true, 100.0, 90.0, 6, 97.0, false, 23.564,
         67.200, 20.0, 5.0, false, 3, 3},
        {"unconfined, heads, #lokale 3", false, 10.0, 3.0, 6, 5.0, false, 58.909, 15.360, 100.0, 100.0, false, 0, 0,
         3},
        {"unconfined, heads, a line of two columns", false, 10.0, 3.0, 5, 5.0, false, 72.000, 15.360, 100.0, 100.0,
         false, 0, 0, 0, 2},
        {"unconfined, held, a line of two columns, the east end closed", false, 10.0, 0.0, 8, 2.0, true, 55.296, 0.0,
         100.0, 100.0, false, 0, 0, 0, 2},
    };
    const int along = 10, across = 3;
    const double K = 1e-4, b = 20.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = settlingStrip(along, across, c.dx, c.dy);
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
        m.cell = [&](int is, int, int) {
            NamedRow cell = wholerun::aquifer(0.0, b, "1.00", -4, (c.hw + c.hl) / 2.0);
            cell["S0EXP"] = "-9";
            if (c.lokale > 0 && is == c.line) cell["R"] = "x";
            return cell;
        };
        if (c.lokale > 0) m.control.push_back({"#lokale", "", "", "", std::to_string(c.lokale)});
        if (c.iteil > 0) magnifier(m, c.iteil, c.jteil, 1, c.line, c.line, 1, across);
        const std::string label = c.hours ? inHours(m) : kEnd;
        const std::string start = c.hours ? "0.00" : "20200101";
        if (c.lokale > 0)
            m.tables["rast"].fields = WHOLERUNFIELDS::with(
                m.tables["rast"].fields, {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"NAME_EXT", 'C', 16}});
        auto lineNode = [&](NamedRow n) {
            n["ART"] = c.limited ? "2" : "1";
            if (c.limited) {
                n["HMIN"] = wholerun::fixed(c.hl, 2);
                n["HMAX"] = "200.00";
            }
            wholerun::addBoundary(m, n, wholerun::fixed(c.limited ? -200.0 : c.hl, 3), start);
        };
        for (int j = 1; j <= across; ++j) {
            const std::string jz = std::to_string(j);
            auto node = [&](const std::string& name, int is) {
                return NamedRow{{"NAME", name + jz}, {"IS", std::to_string(is)}, {"JZ", jz}, {"MG", "1"}};
            };
            NamedRow w = node("w", 1);
            w["ART"] = "1";
            wholerun::addBoundary(m, w, wholerun::fixed(c.hw, 3), start);
            if (c.he > 0.0) {
                NamedRow e = node("e", along);
                e["ART"] = "1";
                wholerun::addBoundary(m, e, wholerun::fixed(c.he, 3), start);
            }
            // The line: in its cell, in the magnifier's middle sub-column
            // of each of the cell's sub-rows, or at the centres of the
            // middle sub-column of #lokale's sub-cells.
            if (c.iteil > 0) {
                for (int t = 1; t <= c.jteil; ++t) {
                    NamedRow n = {{"NAME", "l" + jz + std::to_string(t)},
                                  {"LUPE", "1"},
                                  {"IS", std::to_string((c.iteil + 1) / 2)},
                                  {"JZ", std::to_string((j - 1) * c.jteil + t)},
                                  {"MG", "1"}};
                    lineNode(n);
                }
            } else if (c.lokale > 0) {
                for (int t = 1; t <= c.lokale; ++t) {
                    NamedRow n = node("l", c.line);
                    n["NAME"] += std::to_string(t);
                    n["X"] = wholerun::fixed(m.x0 + (c.line - 0.5) * c.dx, 2);
                    n["Y"] = wholerun::fixed(m.y0 + (j - 1) * c.dy + (t - 0.5) * c.dy / c.lokale, 2);
                    n["NAME_EXT"] = n["NAME"];
                    lineNode(n);
                }
            } else {
                lineNode(node("l", c.line));
                if (c.wide == 2) {
                    NamedRow n = node("l", c.line + 1);
                    n["NAME"] += "b";
                    lineNode(n);
                }
            }
        }
        const ModelRun run = wholerun::runModel(m, "line_across_strip");
        if (run.status != 0) {
            ADD_FAILURE() << run.report();
            continue;
        }
        // Phi in m3/s x m.
        // The line from x_s to x_t, the centres of its first and last column.
        const double L = along * c.dx, xs = (c.line - 0.5) * c.dx, xt = xs + (c.wide - 1) * c.dx;
        auto phi = [&](double h) { return c.confined ? K * b * c.dy * h : K * c.dy * h * h / 2.0; };
        auto head = [&](double p) { return c.confined ? p / (K * b * c.dy) : std::sqrt(2.0 * p / (K * c.dy)); };
        const double Pw = phi(c.hw), Pl = phi(c.hl), Pe = c.he > 0.0 ? phi(c.he) : Pl;
        const double in = (Pw - Pl) / xs * kDay, out = c.he > 0.0 ? (Pl - Pe) / (L - xt) * kDay : 0.0;
        EXPECT_NEAR(in, c.in, 1e-3);
        EXPECT_NEAR(out, c.out, 1e-3);
        auto expected = [&](int is) {
            const double x = (is - 0.5) * c.dx;
            if (x > xs && x <= xt) return c.hl;
            return head(x <= xs ? Pw + (Pl - Pw) * x / xs : Pl + (Pe - Pl) * (x - xt) / (L - xt));
        };
        const Heads heads(run, label);
        // The rows' line flows are alike up to what the solve resolves: the
        // line takes its row's flow through faces of conductance C = T dy /
        // dx (T = K b, unconfined at most K hw), two per held cell or sub-cell
        // (n of them in a row: the magnifier's sub-columns, #lokale's
        // sub-cells), and the heads beside it are checked below to agree
        // with row 2's within 1e-6 m, so that two rows' line flows differ by
        // up to 2 n C x 1e-6 m; each row's mean is then kept as a single
        // (m3/s), which may round two such flows to neighbouring singles.
        // Confined, heads: C = 1e-4 x 20 x 100 / 100 m2/s = 172.8 m2/d, 2 C
        // x 1e-6 m = 3.5e-4 m3/d, one single at 174.5 m3/d 2^-32 m3/s = 2.0e-5
        // m3/d (the rows ended one single apart: a spread of the heads beside
        // the line of at most 1.2e-7 m through C).
        auto rowsAlike = [&](double flow) {
            const double T = K * (c.confined ? b : c.hw), headsAlike = 1e-6;
            const int n = c.iteil > 0 ? c.iteil : std::max(1, c.lokale);
            const float single = static_cast<float>(std::abs(flow) / kDay);
            const double spacing = (std::nextafter(single, 2.0F * single + 1.0F) - single) * kDay;
            return 2.0 * n * T * c.dy / c.dx * headsAlike * kDay + spacing;
        };
        std::map<int, double> line;  // the line's flow of each row
        double west2 = 0.0;
        for (const Record& r : run.results(label, "rand")) {
            const std::string name = r.at("NAME");
            if (name.front() == 'l') {
                line[name[1] - '0'] += number(r, "QR");
                // Held in its cell at the head or the limit: its HR.
                EXPECT_NEAR(number(r, "HR"), c.hl, 1e-3) << name;
            }
            if (name == "w2") west2 = number(r, "QR");
        }
        const double alike = rowsAlike(line[2]);
        for (int j = 1; j <= across; ++j) {
            const std::string jz = std::to_string(j);
            const std::vector<Record> w = run.where(label, "rand", "NAME", "w" + jz);
            ASSERT_FALSE(w.empty()) << run.report();
            EXPECT_NEAR(number(w.front(), "QR"), in, 1e-3 * in) << "row " << j;
            EXPECT_NEAR(number(w.front(), "QR"), west2, 1e-5) << "row " << j;
            if (c.he > 0.0) {
                const std::vector<Record> e = run.where(label, "rand", "NAME", "e" + jz);
                ASSERT_FALSE(e.empty()) << run.report();
                EXPECT_NEAR(number(e.front(), "QR"), -out, 1e-3 * std::abs(out)) << "row " << j;
            }
            EXPECT_NEAR(line[j], out - in, 1e-3 * std::abs(out - in) + 1e-4) << "row " << j;
            EXPECT_NEAR(line[j], line[2], alike) << "row " << j;
            for (int is = 1; is <= along; ++is) {
                if (is == c.line && c.iteil > 0) continue;
                EXPECT_NEAR(heads(is, j, 1), heads(is, 2, 1), 1e-6) << "cell " << is << " of row " << j;
                EXPECT_NEAR(heads(is, j, 1), expected(is), 2e-3) << "cell " << is << " of row " << j;
            }
        }
    }
}

// The flows of one row of the confined strip of 10 cells whose column 6
// (line) holds the head hl in the centre sub-cell of its R x R sub-cells,
// by hand: the finite volumes of the row (every row alike, so its sides are
// closed) with the conductances of grid.md, T w over the sum of the half
// widths across each face (the half cells to the end heads hw and he
// acting on the outer faces, a coarse cell and a sub-cell beside it over
// dx / 2 + dx / (2 R) across dy / R), solved by elimination. Returns the
// flow in from the west and out to the east, m3/d.
std::pair<double, double> postLine(int R, double dx, double dy, double T, double hw, double he, double hl) {
    const int along = 10, line = 6, c = R / 2;  // c: the centre's sub-column and sub-row from 0
    // Unknowns: the coarse cells 1 to 10 but the line's, then the sub-cells.
    std::map<std::pair<int, int>, int> at;      // (column from 1, 0) or (line + 1 + sx, sy)
    for (int i = 1; i <= along; ++i)
        if (i != line) at[{i, 0}] = static_cast<int>(at.size());
    for (int sx = 0; sx < R; ++sx)
        for (int sy = 0; sy < R; ++sy)
            if (sx != c || sy != c) at[{100 + sx, sy}] = static_cast<int>(at.size());
    const size_t n = at.size();
    std::vector<std::vector<double>> A(n, std::vector<double>(n + 1, 0.0));
    // A connection of conductance C between two cells (-1: a given head h).
    auto connect = [&](int p, int q, double C, double h) {
        for (const auto& [u, v] : {std::pair{p, q}, std::pair{q, p}}) {
            if (u < 0) continue;
            A[static_cast<size_t>(u)][static_cast<size_t>(u)] += C;
            if (v < 0) A[static_cast<size_t>(u)][n] += C * h;
            else A[static_cast<size_t>(u)][static_cast<size_t>(v)] -= C;
        }
    };
    auto sub = [&](int sx, int sy) { return sx == c && sy == c ? -1 : at.at({100 + sx, sy}); };
    const double edge = T * dy / (dx / 2.0), beside = T * (dy / R) / (dx / 2.0 + dx / (2.0 * R));
    connect(at.at({1, 0}), -1, edge, hw);
    connect(at.at({along, 0}), -1, edge, he);
    for (int i = 1; i < along; ++i)
        if (i != line && i + 1 != line) connect(at.at({i, 0}), at.at({i + 1, 0}), T * dy / dx, 0.0);
    for (int sy = 0; sy < R; ++sy) {
        connect(at.at({line - 1, 0}), sub(0, sy), beside, hl);
        connect(at.at({line + 1, 0}), sub(R - 1, sy), beside, hl);
    }
    for (int sx = 0; sx < R; ++sx)
        for (int sy = 0; sy < R; ++sy) {
            if (sx + 1 < R) connect(sub(sx, sy), sub(sx + 1, sy), T * dy / dx, hl);
            if (sy + 1 < R) connect(sub(sx, sy), sub(sx, sy + 1), T * dx / dy, hl);
        }
    for (size_t k = 0; k < n; ++k)
        for (size_t r = k + 1; r < n; ++r) {
            const double f = A[r][k] / A[k][k];
            for (size_t j = k; j <= n; ++j) A[r][j] -= f * A[k][j];
        }
    std::vector<double> h(n, 0.0);
    for (size_t k = n; k-- > 0;) {
        double sum = A[k][n];
        for (size_t j = k + 1; j < n; ++j) sum -= A[k][j] * h[j];
        h[k] = sum / A[k][k];
    }
    return {edge * (hw - h[static_cast<size_t>(at.at({1, 0}))]) * kDay,
            edge * (h[static_cast<size_t>(at.at({along, 0}))] - he) * kDay};
}

// The line of the strip above, a head of 5 m in column 6 between 10 m and
// 3 m (unconfined; confined 97 m between 100 m and 90 m; or a withdrawal
// held there at hmin 5 m), given by the cells of column 6, which #lokale 3
// or 5 divides. A head given by a divided cell is held in its centre
// sub-cell; in the side rows the cell lies on the model's edge, but the
// line meets the edge end-on there (the cell across it, in row 2, holds a
// head of the line), so the side cells are held in their centre sub-cells
// too, as the middle row's is, and every row is alike: the same heads and
// flows as the line given at the cells' centres by x and y, which places it
// in the centre sub-cells of every row, each row's flows balanced and the
// line at its head. Acting on the side cells' outer faces, along which no
// head goes on, the head stood on the strip's closed sides: rows 1 and 3
// took 38.33 m3/d and the middle row 46.48.
//
// Held in a sub-cell 1 / R of the cell wide, the line is a row of posts
// with gaps between them, through which the strip's water passes on: each
// row's flows lie between those of the line held over the cells' whole
// width and those of the strip without the line, on the side that the
// strip's own head at the line (without it) gives. Unconfined, Phi = K dy
// h^2 / 2: the line over the whole width takes 864 x 75 / 1100 = 58.909
// m3/d from the west and passes 864 x 16 / 900 = 15.360 on, the strip
// without it carries 864 x 91 / 2000 = 39.312, and its head at the line,
// sqrt(100 - 91 x 0.55) = 7.07 m, stands above the line's 5 m: the posts
// take less from the west and pass more on (factor 3: 57.815 and 16.697).
// Confined on cells of 20 m x 5 m (T dy = 0.01 m3/s): the whole-width line
// 864 x 3 / 110 = 23.564 in and 864 x 7 / 90 = 67.200 out, the strip 43.200,
// its head at the line 100 - 10 x 110 / 200 = 94.5 m, below the line's 97
// m: the posts take more from the west (23.669) and pass less on. The
// confined flows are those of the finite volumes of one row by hand
// (postLine: the row's coarse cells, the R x R sub-cells of the divided
// cell with the centre held, the half cells to the end heads): 23.669 /
// 67.071 under factor 3 and 23.747 / 66.976 under 5 on cells of 20 m x 5
// m, 98.639 / 263.441 and 100.756 / 260.854 on cells of 100 m.
TEST(FlowScheme, ALineOfHeadsGivenByDividedCellsAcrossTheStripIsHeldInEveryRow) {
    struct Case {
        const char* what;
        double hw, he, hl;  // the west, east and line heads (or the line's hmin), m
        bool limited;       // withdrawals held at hmin in place of the heads
        double dx = 100.0, dy = 100.0;
        int R = 3;          // the factor of #lokale
    };
    const Case cases[] = {
        {"unconfined, heads", 10.0, 3.0, 5.0, false},
        {"unconfined, held at hmin", 10.0, 3.0, 5.0, true},
        {"unconfined, heads, factor 5", 10.0, 3.0, 5.0, false, 100.0, 100.0, 5},
        {"confined, heads, cells of 20 m x 5 m", 100.0, 90.0, 97.0, false, 20.0, 5.0},
        {"confined, heads, cells of 20 m x 5 m, factor 5", 100.0, 90.0, 97.0, false, 20.0, 5.0, 5},
        {"confined, heads", 100.0, 90.0, 97.0, false},
        {"confined, heads, factor 5", 100.0, 90.0, 97.0, false, 100.0, 100.0, 5},
    };
    const int along = 10, across = 3, line = 6;
    const double K = 1e-4, b = 20.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int R = c.R;
        const bool confined = c.hl > b;
        // By hand, in m3/d a row: the line over the whole width, the strip
        // without it, and (confined) the row of posts.
        auto phi = [&](double h) { return (confined ? K * b * h : K * h * h / 2.0) * c.dy * kDay; };
        const double L = along * c.dx, xs = (line - 0.5) * c.dx;
        const double wholeIn = (phi(c.hw) - phi(c.hl)) / xs, wholeOut = (phi(c.hl) - phi(c.he)) / (L - xs);
        const double strip = (phi(c.hw) - phi(c.he)) / L;
        // The strip's own head at the line lies above the line's (the posts
        // take from the strip) or below it (they give to it).
        const bool taking = phi(c.hw) + (phi(c.he) - phi(c.hw)) * xs / L > phi(c.hl);
        const std::pair<double, double> posts =
            confined ? postLine(R, c.dx, c.dy, K * b, c.hw, c.he, c.hl) : std::pair{std::nan(""), std::nan("")};
        // The strip with the line given by its cells, or at their centres.
        auto run = [&](bool atCentres) {
            Model m = settlingStrip(along, across, c.dx, c.dy);
            m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"R", 'C', 1}});
            m.cell = [&](int is, int, int) {
                NamedRow cell = wholerun::aquifer(0.0, 20.0, "1.00", -4, (c.hw + c.hl) / 2.0);
                cell["S0EXP"] = "-9";
                if (is == line) cell["R"] = "x";
                return cell;
            };
            m.control.push_back({"#lokale", "", "", "", std::to_string(R)});
            m.tables["rast"].fields = WHOLERUNFIELDS::with(
                m.tables["rast"].fields, {{"X", 'N', 12, 2}, {"Y", 'N', 12, 2}, {"NAME_EXT", 'C', 16}});
            for (int j = 1; j <= across; ++j) {
                const std::string jz = std::to_string(j);
                auto node = [&](const std::string& name, int is, const std::string& kind) {
                    return NamedRow{
                        {"NAME", name + jz}, {"IS", std::to_string(is)}, {"JZ", jz}, {"MG", "1"}, {"ART", kind}};
                };
                wholerun::addBoundary(m, node("w", 1, "1"), wholerun::fixed(c.hw, 3), "20200101");
                wholerun::addBoundary(m, node("e", along, "1"), wholerun::fixed(c.he, 3), "20200101");
                NamedRow l = node("l", line, c.limited ? "2" : "1");
                if (c.limited) {
                    l["HMIN"] = wholerun::fixed(c.hl, 2);
                    l["HMAX"] = "200.00";
                }
                if (atCentres) {
                    l["X"] = wholerun::fixed(m.x0 + (line - 0.5) * c.dx, 2);
                    l["Y"] = wholerun::fixed(m.y0 + (j - 0.5) * c.dy, 2);
                    l["NAME_EXT"] = l["NAME"];
                }
                wholerun::addBoundary(m, l, wholerun::fixed(c.limited ? -200.0 : c.hl, 3), "20200101");
            }
            return wholerun::runModel(m, atCentres ? "line_at_centres" : "line_by_cells");
        };
        const ModelRun byCells = run(false), atCentres = run(true);
        if (byCells.status != 0 || atCentres.status != 0) {
            ADD_FAILURE() << byCells.report() << atCentres.report();
            continue;
        }
        auto flowOf = [&](const ModelRun& r, const std::string& name) {
            const std::vector<Record> found = r.where(kEnd, "rand", "NAME", name);
            if (found.empty()) {
                ADD_FAILURE() << "no row " << name << " " << r.report();
                return std::nan("");
            }
            return number(found.front(), "QR");
        };
        const Heads heads(byCells), centred(atCentres);
        for (int j = 1; j <= across; ++j) {
            SCOPED_TRACE("row " + std::to_string(j));
            const std::string jz = std::to_string(j);
            const double in = flowOf(byCells, "w" + jz), out = -flowOf(byCells, "e" + jz);
            const double taken = flowOf(byCells, "l" + jz);
            // Alike to 1e-5 m3/d, or to 1e-7 of flows above 100 m3/d (the
            // table's last digits).
            auto alike = [](double q) { return std::max(1e-5, 1e-7 * std::fabs(q)); };
            EXPECT_NEAR(in, flowOf(byCells, "w2"), alike(in));
            EXPECT_NEAR(taken, flowOf(byCells, "l2"), alike(taken));
            EXPECT_NEAR(in, flowOf(atCentres, "w" + jz), alike(in));
            EXPECT_NEAR(out, -flowOf(atCentres, "e" + jz), alike(out));
            EXPECT_NEAR(in - out + taken, 0.0, 1e-4);
            EXPECT_GT(in, 0.0);
            EXPECT_GT(out, 0.0);
            // Between the whole-width line and the strip without it.
            EXPECT_GT(in, taking ? strip : wholeIn);
            EXPECT_LT(in, taking ? wholeIn : strip);
            EXPECT_GT(out, taking ? wholeOut : strip);
            EXPECT_LT(out, taking ? strip : wholeOut);
            if (confined) {
                EXPECT_NEAR(in, posts.first, 1e-4 * posts.first);
                EXPECT_NEAR(out, posts.second, 1e-4 * posts.second);
            }
            // Held at the head or the limit: its HR (flowOf above fails
            // where the row is missing).
            for (const Record& r : byCells.where(kEnd, "rand", "NAME", "l" + jz))
                EXPECT_NEAR(number(r, "HR"), c.hl, 1e-3);
            for (int is = 1; is <= along; ++is) {
                EXPECT_NEAR(heads(is, j, 1), heads(is, 2, 1), 1e-6) << "cell " << is;
                EXPECT_NEAR(heads(is, j, 1), centred(is, j, 1), 1e-6) << "cell " << is;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// A well in an anisotropic aquifer

namespace {

// Heads of 100 m given in the outer cells all round a square of n x n
// cells, and a well "brn" of kind b (its radius, screened over its cell's
// layer, the screen's own kf where given) pumping 864 m3/d from the cell
// (well, well).
void pumpedSquare(Model& m, int n, int well, const std::string& radius, const std::string& kfk = "") {
    m.control.push_back({"#brunne", "r"});
    for (int k = 1; k <= n; ++k) {
        wholerun::cellBoundary(m, "w", 1, k, 1, "1", 100.0);
        wholerun::cellBoundary(m, "e", n, k, 1, "1", 100.0);
        if (k == 1 || k == n) continue;
        wholerun::cellBoundary(m, "s", k, 1, 1, "1", 100.0);
        wholerun::cellBoundary(m, "n", k, n, 1, "1", 100.0);
    }
    const std::string at = std::to_string(well);
    m.tables["rast"].rows.push_back({{"NAME", "brn"}, {"IS", at}, {"JZ", at}, {"MG", "0"}, {"ART", "b"},
                                     {"STEU", "q"}, {"ZEIT", "s"}, {"D_R", radius}});
    m.tables["rast"].rows.push_back(
        {{"NAME", "brn"}, {"IS", at}, {"JZ", at}, {"MG", "1"}, {"ART", "b"}, {"STEU", "q"}, {"ZEIT", "s"}});
    if (!kfk.empty()) {
        m.tables["rast"].rows.back()["KFK"] = kfk;
        m.tables["rast"].rows.back()["KEK"] = "-4";
    }
    for (const char* date : {"20200101", "20200201"})
        m.tables["rabe"].rows.push_back({{"NAME", "brn"}, {"IS", at}, {"JZ", at}, {"DATUM", date},
                                         {"NB", "1"}, {"HZ", "q"}, {"RANDWERT", "-864.0"}});
    m.tables["brun"] = {WHOLERUNFIELDS::wells(),
                        {{{"NAME", "brn"},
                          {"IS", at},
                          {"JZ", at},
                          {"X", wholerun::fixed(m.centreX(well), 2)},
                          {"Y", wholerun::fixed(m.centreY(well), 2)},
                          {"NAME_EXT", "well"}}}};
}

}  // namespace

// A well of 0.15 m radius (kind b, screened over the whole 20 m of kf 1e-4
// m/s) pumping 864 m3/d (0.01 m3/s) from the middle cell of a square of
// 410 m (41 x 41 cells of 10 m, and 81 x 81 cells of 5 m over 405 m),
// heads of 100 m given around it, the conductances in y a quarter of those
// in x: #sty 0.25 (kx = 1e-4, ky = 2.5e-5 m/s), or #stx 4 (kx = 4e-4, ky =
// 1e-4 m/s); and both halved by #stx and #sty 0.5 (kx = ky = 5e-5 m/s, an
// isotropic aquifer of half the kf, 8.890 m to 40 m from the well either
// way). In x' = x (ky / kx)^(1/4), y' = y (kx / ky)^(1/4) the flow is
// radial in an aquifer of sqrt(kx ky) (Thiem): h(r) - hw = Q / (2 pi b
// sqrt(kx ky)) ln(r' / rw') with the well's radius there rw' = rw ((ky /
// kx)^(1/4) + (kx / ky)^(1/4)) / 2. From the well's level to the heads 40
// m east and 40 m north of it: 8.245 m and 9.348 m under #sty 0.25, 2.061
// m and 2.337 m under #stx 4, within 1 % (the lattice's deviation from
// the logarithm four and eight cells out, 0.6 % met) on either grid; the
// two grids' levels within 0.05 m (0.02 m met, the 5 m narrower square
// among it). (The isotropic well term put the level 2.18 m high on 10 m
// cells and 1.59 m on 5 m cells under #sty 0.25, the two grids 0.53 m
// apart.) A screen given its own kf, the cell's 1e-4 m/s, carries the
// cell's factors and stands where the screen without one stands (its term
// isotropic, the level stood 2.1 m high on 10 m cells). Each grid's drop
// from the well's cell to its level is Q ln(re / rw) / (2 pi b sqrt(kx
// ky)) by hand, re = 0.28 sqrt(sqrt(ky / kx) dx^2 + sqrt(kx / ky) dy^2) /
// ((ky / kx)^(1/4) + (kx / ky)^(1/4)) (4.190 m and 3.087 m under #sty 0.25
// on 10 m and 5 m cells), 0.1404 sqrt(dx^2 + dy^2) isotropic.
TEST(FlowScheme, AWellInAnAnisotropicAquiferFollowsThiemInItsOwnCoordinates) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, double>> rows;  // keyword, factor
        double kx, ky;
        bool screen = false;  // the screen's own kf given, the cell's 1e-4 m/s
    };
    const Case cases[] = {{"#sty 0.25", {{"#sty", 0.25}}, 1e-4, 2.5e-5},
                          {"#sty 0.25, a screen of the cell's kf", {{"#sty", 0.25}}, 1e-4, 2.5e-5, true},
                          {"#stx 4", {{"#stx", 4.0}}, 4e-4, 1e-4},
                          {"#stx and #sty 0.5", {{"#stx", 0.5}, {"#sty", 0.5}}, 5e-5, 5e-5}};
    const double Q = 0.01, b = 20.0, rw = 0.15;
    for (const Case& c : cases) {
        std::vector<double> levels;
        for (const double width : {10.0, 5.0}) {
            SCOPED_TRACE(std::string(c.what) + ", cells of " + wholerun::fixed(width, 0) + " m");
            const int n = width == 10.0 ? 41 : 81, well = (n + 1) / 2;
            Model m = wholerun::steadyStrip(n);
            m.rows = n;
            m.width = width;
            for (const auto& [keyword, factor] : c.rows)
                m.control.push_back({keyword, "", "", "", "", wholerun::fixed(factor, 2)});
            pumpedSquare(m, n, well, "0.15", c.screen ? "1.00" : "");
            const ModelRun run = wholerun::runModel(m, "anisotropic_well");
            ASSERT_EQ(run.status, 0) << run.report();
            const std::vector<Record> rows = run.where(kEnd, "rand", "NAME", "brn");
            ASSERT_FALSE(rows.empty()) << run.report();
            EXPECT_NEAR(number(rows.front(), "QR"), -864.0, 1e-3);
            const double hw = number(rows.front(), "HR");
            levels.push_back(hw);
            const double mean = std::sqrt(c.kx * c.ky), q = std::pow(c.ky / c.kx, 0.25);
            const double rwt = rw * (q + 1.0 / q) / 2.0;
            auto thiem = [&](double rt) { return Q / (2.0 * std::numbers::pi * b * mean) * std::log(rt / rwt); };
            const int cells = static_cast<int>(40.0 / width);
            const Heads heads(run);
            const double east = thiem(40.0 * q), north = thiem(40.0 / q);
            EXPECT_NEAR(heads(well + cells, well, 1) - hw, east, 0.01 * east);
            EXPECT_NEAR(heads(well, well + cells, 1) - hw, north, 0.01 * north);
            EXPECT_NEAR(heads(well - cells, well, 1) - hw, east, 0.01 * east);
            EXPECT_NEAR(heads(well, well - cells, 1) - hw, north, 0.01 * north);
            // The well's term by hand on the run's own head of its cell.
            const double sq = std::sqrt(c.ky / c.kx);
            const double re = c.kx == c.ky ? 0.1404 * std::sqrt(2.0) * width
                                           : 0.28 * std::sqrt(sq * width * width + width * width / sq) / (q + 1.0 / q);
            const double drop = Q * std::log(re / rw) / (2.0 * std::numbers::pi * mean * b);
            // The heads as the result table gives them, to 1e-3 m.
            EXPECT_NEAR(heads(well, well, 1) - hw, drop, 1e-3) << "drop " << drop;
        }
        ASSERT_EQ(levels.size(), 2u);
        EXPECT_NEAR(levels[0], levels[1], 0.05) << c.what;
    }
}

// A well on a graded grid. A well of 0.1 m radius (kind b, screened over
// the whole 20 m of kf 1e-4 m/s, T = 2e-3 m2/s) pumping 864 m3/d from a
// centre cell of 10 m, heads of 100 m given in the outer cells all round a
// square of 810 m: on 81 x 81 cells of 10 m, and on grids whose cells grow
// outward from the well's by 1.2, 1.5, 2, 3 and 10 each, the last of each
// side taking what is left of its 400 m. The uniform grid's well stands
// Thiem's Q / (2 pi T) ln(r / rw) = 4.77 m below the heads 40 m out (1 %,
// the lattice's deviation four cells out) and at 93.329 m. The graded grids'
// cells about the well are too coarse for the flow converging on it, and
// the well's cell, and with it its level, stands below the uniform grid's
// by the figures grid.md and boundaries.md give (0.01 m; by hand the well's
// drop from its cell is the same 2.378 m, ln(0.1404 sqrt(200) / 0.1) /
// (2 pi T) times Q, on every grid): 0.08, 0.21, 0.46, 1.06 and 4.48 m, 1.1,
// 3.2, 6.9, 15.8 and 67 % of the uniform well's 6.67 m of drawdown.
TEST(FlowScheme, AWellOnAGradedGridStandsLowByTheErrorOfTheGrowth) {
    struct Growth {
        double factor, below;  // the growth, the well below the uniform grid's (m)
    };
    const Growth growths[] = {{1.0, 0.0}, {1.2, 0.08}, {1.5, 0.21}, {2.0, 0.46}, {3.0, 1.06}, {10.0, 4.48}};
    const double Q = 0.01, T = 2e-3, rw = 0.1;
    double uniform = std::nan("");
    for (const Growth& g : growths) {
        SCOPED_TRACE("growth " + wholerun::fixed(g.factor, 1));
        std::vector<double> side;
        if (g.factor == 1.0) {
            side.assign(40, 10.0);
        } else {
            double w = 10.0, sum = 0.0;
            while (sum + 1.5 * w * g.factor <= 400.0) {
                side.push_back(w *= g.factor);
                sum += w;
            }
            side.push_back(400.0 - sum);
        }
        std::vector<double> widths(side.rbegin(), side.rend());
        widths.push_back(10.0);
        widths.insert(widths.end(), side.begin(), side.end());
        const int n = static_cast<int>(widths.size()), well = n / 2 + 1;
        Model m = wholerun::steadyStrip(n);
        m.rows = n;
        m.dx = widths;
        m.dy = widths;
        pumpedSquare(m, n, well, "0.10");
        const ModelRun run = wholerun::runModel(m, "graded_well");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<Record> rows = run.where(kEnd, "rand", "NAME", "brn");
        ASSERT_FALSE(rows.empty()) << run.report();
        EXPECT_NEAR(number(rows.front(), "QR"), -864.0, 1e-3);
        const double hw = number(rows.front(), "HR");
        const Heads heads(run);
        const double drop = Q * std::log(0.1404 * std::sqrt(200.0) / rw) / (2.0 * std::numbers::pi * T);
        EXPECT_NEAR(heads(well, well, 1) - hw, drop, 1e-3);
        if (g.factor == 1.0) {
            const double thiem = Q / (2.0 * std::numbers::pi * T) * std::log(40.0 / rw);
            EXPECT_NEAR(heads(well + 4, well, 1) - hw, thiem, 0.01 * thiem);
            EXPECT_NEAR(heads(well, well - 4, 1) - hw, thiem, 0.01 * thiem);
            uniform = hw;
        }
        EXPECT_NEAR(uniform - hw, g.below, 0.01);
    }
}

// An unconfined strip of 1,000 m (one row of 100 m, K 1e-4 m/s) whose
// bottom steps from 0 to 6 m, undivided and with a magnifier 1 x 1 x 2
// over the column west of the step, on columns of 100, 50, 25 and 12.5 m.
// Dupuit's flow over the step, with the head h_s there: between 12 and 8
// m, the step at 500 m, K dy (12^2 - h_s^2) / (2 x 500) = K dy ((h_s - 6)^2
// - 2^2) / (2 x 500), h_s = 3 + sqrt(65) = 11.062 m, 18.6853 m3/d; between
// 10 m and 3 m (below the bottom of 6 m: the head acts at the bottom), the
// step at 900 m, K dy (10^2 - h_s^2) / 1800 = K dy (h_s - 6)^2 / 200, h_s =
// 8 m, 17.280 m3/d. Both face rules miss it by an error of the
// discretisation that falls in proportion to the columns' width (the
// undivided rule 8.8, 3.8, 1.8 and 0.9 % above it for the step at 900 m,
// the divided 9.8, 5.3, 2.8 and 1.4 % below), within 12 % x dx / 100 m;
// the strip's water balances in every run.
TEST(FlowScheme, TheFlowOverAStepInTheBaseTendsToDupuitsWithTheCellWidth) {
    struct Step {
        double at, hw, he, dupuit;  // m, m, m, m3/d a row
    };
    for (const bool divided : {false, true}) {
        for (const Step step : {Step{500.0, 12.0, 8.0, 18.6853}, Step{900.0, 10.0, 3.0, 17.280}}) {
            for (const double dx : {100.0, 50.0, 25.0, 12.5}) {
                SCOPED_TRACE(std::string(divided ? "divided" : "undivided") + ", the step at " +
                             std::to_string(step.at) + " m, columns of " + std::to_string(dx) + " m");
                const int along = static_cast<int>(1000.0 / dx + 0.5);
                Model m = settlingStrip(along, 1, dx, 100.0);
                m.cell = [&](int is, int, int) {
                    NamedRow cell = wholerun::aquifer((is - 0.5) * dx < step.at ? 0.0 : 6.0, 20.0, "1.00", -4, 10.0);
                    cell["S0EXP"] = "-9";
                    return cell;
                };
                if (divided) {
                    const int west = static_cast<int>(step.at / dx + 0.5);
                    flowscheme::magnifier(m, 1, 1, 2, west, west, 1, 1);
                }
                for (const auto& [name, is, h] : {std::tuple{"w1", 1, step.hw}, std::tuple{"e1", along, step.he}})
                    wholerun::addBoundary(
                        m, NamedRow{{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", "1"}},
                        wholerun::fixed(h, 3), "20200101");
                const ModelRun run = wholerun::runModel(m, "step_in_the_base");
                ASSERT_EQ(run.status, 0) << run.report();
                const double in = flow(run, "w1");
                EXPECT_NEAR(flow(run, "e1"), -in, 1e-3);
                // A first-order error: at most 12 % for columns of 100 m and in
                // proportion to their width.
                EXPECT_LT(std::fabs(in / step.dupuit - 1.0), 0.12 * dx / 100.0) << in;
            }
        }
    }
}
