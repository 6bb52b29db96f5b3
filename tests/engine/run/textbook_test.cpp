// Textbook groundwater flow through the engine: each model is written as
// the project's own input tables (control data set, parameter tables,
// magnifier table, boundary table and its values), read by the input phase,
// built by the build phase and run by the time loop: the steady iteration
// repeats the flow step until its balance error is below 1e-4 %, a
// transient run steps over the rows of its time list. The results are
// compared with closed-form solutions, each within a tolerance that the
// grid allows (stated at each case).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/pipe_friction.h"
#include "tests/support/textbook_fixture.h"

namespace {

using namespace textbook;

// ---------------------------------------------------------------------------
// One-dimensional confined flow through two zones between two fixed heads.
//
// 20 columns of 10 m in one row, 10 m thick, heads 100 m and 90 m at the
// outer faces; 1e-4 m/s in the first 100 m, 1e-3 m/s in the last 100 m.
// Exact: Q = T W dh / (L1/K1 + L2/K2); the head falls linearly in each zone.
// The finite volumes reproduce a piecewise linear head exactly (harmonic
// conductances in series, the boundary conductance over the half cell), so
// the tolerance is that of the solver: 1e-3 m on heads, 1e-5 relative on Q.
TEST_F(Textbook, ConfinedFlowThroughTwoZones) {
    parameters("0", 20, 1, 0.0, 0.0, 10.0, 10.0, [](int is, int) {
        Cell c;
        c.kf = 1.0;
        c.ke = is <= 10 ? -4 : -3;
        c.han = 95.0;
        c.zu = 0.0;
        c.m1 = 10.0;
        return c;
    });
    boundaries({{"lft", "", 1, 1, 1, "1", 100.0}, {"rgt", "", 20, 1, 1, "1", 90.0}});
    // Heads above the top: confined.
    ASSERT_EQ(steady(), 0) << output();
    const double Q = 10.0 * 10.0 * 10.0 / (100.0 / 1e-4 + 100.0 / 1e-3);
    const double contact = 100.0 - Q / 100.0 * 100.0 / 1e-4;
    // The head at the zone contact from the two volumes beside it.
    const double left = head(0, 10, 1), right = head(0, 11, 1);
    EXPECT_NEAR(left + (right - left) * (1e-3 / (1e-3 + 1e-4)), contact, 1e-3);
    for (int is = 1; is <= 20; ++is) {
        const double x = 10.0 * (is - 0.5);
        const double exact = x <= 100.0 ? 100.0 - Q / 100.0 * x / 1e-4
                                        : contact - Q / 100.0 * (x - 100.0) / 1e-3;
        EXPECT_NEAR(head(0, is, 1), exact, 1e-3) << is;
    }
    const std::vector<float> flows = reals("sovvr");
    EXPECT_NEAR(flows[0], Q, 1e-5 * Q);
    EXPECT_NEAR(flows[1], -Q, 1e-5 * Q);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// An unconfined aquifer between two fixed heads (Dupuit).
//
// 20 columns of 10 m, bottom 0 m, 30 m thick, 1e-4 m/s, heads 20 m and 10 m
// at the outer faces. Exact: h(x)^2 = h1^2 - (h1^2 - h2^2) x / L and
// Q = K W (h1^2 - h2^2) / (2 L). The conductances take the mean of the
// saturated half-heights of the two volumes, which is second order in the
// cell size: with h'' at most 6e-4 1/m the heads deviate by about
// dx^2 |h''| / 8 = 7.5e-3 m, so 0.01 m on heads and 0.2 % on the flow.
TEST_F(Textbook, UnconfinedFlowBetweenTwoHeads) {
    parameters("0", 20, 1, 0.0, 0.0, 10.0, 10.0, [](int, int) {
        Cell c;
        c.m1 = 30.0;
        c.han = 15.0;
        return c;
    });
    boundaries({{"lft", "", 1, 1, 1, "1", 20.0}, {"rgt", "", 20, 1, 1, "1", 10.0}});
    ASSERT_EQ(steady(), 0) << output();
    const double L = 200.0;
    for (int is = 1; is <= 20; ++is) {
        const double x = 10.0 * (is - 0.5);
        EXPECT_NEAR(head(0, is, 1), std::sqrt(400.0 - 300.0 * x / L), 0.01) << is;
    }
    const double Q = 1e-4 * 10.0 * 300.0 / (2.0 * L);
    EXPECT_NEAR(reals("sovvr")[0], Q, 0.002 * Q);
    EXPECT_NEAR(reals("sovvr")[1], -Q, 0.002 * Q);
}

// ---------------------------------------------------------------------------
// Recharge on a strip between two drains (Dupuit-Forchheimer).
//
// 20 columns of 10 m between drains at the outer faces held at 10 m above
// the bottom, 1e-5 m/s, recharge 1e-7 m/s. Exact: h(x)^2 = h0^2 +
// (R / K) x (L - x), a mound of sqrt(200) m = 14.142 m in the middle; every
// drain takes half the recharge, R L W / 2. The drain faces take the
// saturated thickness at the drain level rather than the mean over the half
// cell next to them (2.3 % less transmissivity there), which lifts every
// head by about (h1 - h0)^2 / (2 h0) = 0.011 m; the mean saturated
// thicknesses of the interior add a second-order error of about
// dx^2 R / (8 K h) = 0.006 m: 0.025 m on the heads and the mound, 0.2 % on
// the drains, whose flows balance the recharge exactly.
TEST_F(Textbook, RechargeMoundBetweenTwoDrains) {
    parameters("0", 20, 1, 0.0, 0.0, 10.0, 10.0, [](int, int) {
        Cell c;
        c.m1 = 30.0;
        c.kf = 1.0;
        c.ke = -5;
        c.gwr = 100.0;  // 1e-9 m/s
        c.han = 12.0;
        return c;
    });
    boundaries({{"lft", "", 1, 1, 1, "1", 10.0}, {"rgt", "", 20, 1, 1, "1", 10.0}});
    ASSERT_EQ(steady(), 0) << output();
    const double L = 200.0;
    for (int is = 1; is <= 20; ++is) {
        const double x = 10.0 * (is - 0.5);
        EXPECT_NEAR(head(0, is, 1), std::sqrt(100.0 + 0.01 * x * (L - x)), 0.025) << is;
    }
    // The top of the mound, half a cell beyond the middle volumes' centres.
    const double middle = 0.5 * (head(0, 10, 1) + head(0, 11, 1));
    const double mound = std::sqrt(middle * middle + 0.01 * 5.0 * 5.0);
    std::printf("recharge mound: %.4f m above the bottom, exact %.4f m\n", mound, std::sqrt(200.0));
    EXPECT_NEAR(mound, std::sqrt(200.0), 0.025);
    const double drain = 1e-7 * L * 10.0 / 2.0;
    EXPECT_NEAR(reals("sovvr")[0], -drain, 0.002 * drain);
    EXPECT_NEAR(reals("sovvr")[1], -drain, 0.002 * drain);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Steady radial flow to a pumping well in a confined aquifer between
// fixed-head boundaries (Thiem).
//
// 41 x 41 columns of 10 m, 10 m thick, 1e-4 m/s (T = 1e-3 m2/s), heads of
// 100 m held at the outer faces of the outer columns and rows, a well of
// 0.01 m3/s in the middle volume. Thiem: s(r1) - s(r2) = Q / (2 pi T)
// ln(r2 / r1). The five-point stencil's heads differ from the logarithm by
// cos(4 theta) / (12 (r/dx)^2) x Q / (2 pi T) (the lattice's Green
// function), 0.5 % of Q / (2 pi T) at r = 4 dx, which is up to 1.4 % of
// the differences from there to 6 to 10 dx; the square outer boundary adds
// less than 0.5 % up to 10 dx. Tolerance: 2 % of the Thiem difference from
// a reference at 4 dx. The well volume carries the head of the distance
// dx exp(-gamma) / (2 sqrt 2) = 0.1985 dx (the equivalent well radius of the
// five-point stencil): its drawdown below the 4 dx reference within 1 %.
class Thiem : public Textbook {
  protected:
    static constexpr double kQ = 0.01, kT = 1e-3;
    // Equivalent well radius of a volume, in cell widths.
    static constexpr double kRadius = 0.56145948356688516982 / (2.0 * std::numbers::sqrt2);
    static double thiem(double r1, double r2) { return kQ / (2.0 * std::numbers::pi * kT) * std::log(r2 / r1); }
    static Cell aquifer(int, int) {
        Cell c;
        c.han = 100.0;
        return c;
    }
    // The fixed heads around the grid and the well node.
    static std::vector<Node> nodes(const Node& well) {
        std::vector<Node> n;
        for (int k = 1; k <= 41; ++k) {
            n.push_back({"wst", "", 1, k, 1, "1", 100.0});
            n.push_back({"ost", "", 41, k, 1, "1", 100.0});
            if (k > 1 && k < 41) {
                n.push_back({"sud", "", k, 1, 1, "1", 100.0});
                n.push_back({"nrd", "", k, 41, 1, "1", 100.0});
            }
        }
        n.push_back(well);
        return n;
    }
};

TEST_F(Thiem, HeadsAroundAWellInTheGrid) {
    parameters("0", 41, 41, 0.0, 0.0, 10.0, 10.0, aquifer);
    boundaries(nodes({"brn", "", 21, 21, 1, "2", -kQ}));
    ASSERT_EQ(steady(), 0) << output();
    // Along the row and the column through the well, 60 m to 100 m.
    const double reference = head(0, 25, 21);  // 40 m east of the well
    for (int k = 6; k <= 10; k += 2) {
        SCOPED_TRACE(k);
        const double expected = thiem(40.0, 10.0 * k);
        EXPECT_NEAR(head(0, 21 + k, 21) - reference, expected, 0.02 * expected);
        EXPECT_NEAR(head(0, 21, 21 - k) - reference, expected, 0.02 * expected);
    }
    const double well = thiem(kRadius * 10.0, 40.0);
    EXPECT_NEAR(reference - head(0, 21, 21), well, 0.01 * well);
}

// The same aquifer with the nine cells around the well divided 5 x 5 by a
// magnifier (2 m cells), the well in its middle cell. Inside the magnifier
// and in the global cells outside it the same tolerances hold in their own
// cell sizes. Between the two the 10 m cells take the flow of five 2 m
// cells through each face, and the drop from the outermost magnifier cells
// (14 m from the well) to the first global cells (20 m) comes out 10 %
// steeper than Thiem's (12 % allowed); it adds an offset of 0.055 m, 1 %
// of the well's drawdown, and leaves the differences beyond unchanged.
TEST_F(Thiem, HeadsAroundAWellInAMagnifier) {
    parameters("0", 41, 41, 0.0, 0.0, 10.0, 10.0, aquifer);
    magnifier(20, 22, 20, 22, 5);
    parameters("1", 15, 15, 190.0, 190.0, 2.0, 2.0, aquifer);
    boundaries(nodes({"brn", "1", 8, 8, 1, "2", -kQ}));
    ASSERT_EQ(steady(), 0) << output();
    // Inside the magnifier: 10 m to 14 m from a reference at 8 m.
    const double inner = head(1, 12, 8);
    for (int k = 5; k <= 7; ++k) {
        SCOPED_TRACE(k);
        const double expected = thiem(8.0, 2.0 * k);
        EXPECT_NEAR(head(1, 8 + k, 8) - inner, expected, 0.02 * expected);
        EXPECT_NEAR(head(1, 8, 8 - k) - inner, expected, 0.02 * expected);
    }
    const double well = thiem(kRadius * 2.0, 8.0);
    EXPECT_NEAR(inner - head(1, 8, 8), well, 0.01 * well);
    // Outside it: 60 m to 100 m from a reference at 40 m.
    const double outer = head(0, 25, 21);
    for (int k = 6; k <= 10; k += 2) {
        SCOPED_TRACE(k);
        const double expected = thiem(40.0, 10.0 * k);
        EXPECT_NEAR(head(0, 21 + k, 21) - outer, expected, 0.02 * expected);
    }
    // Across the border of the magnifier.
    const double step = head(0, 23, 21) - head(1, 15, 8);
    EXPECT_NEAR(step, thiem(14.0, 20.0), 0.12 * thiem(14.0, 20.0));
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// Transient drawdown of a well in a confined aquifer (Theis).
//
// 81 x 81 columns of 10 m, 10 m thick, 1e-4 m/s, specific storage 1e-4 1/m
// (T = 1e-3 m2/s, S = 1e-3), heads 100 m, a well of 0.01 m3/s in the middle
// volume and no other boundary. Theis: s = Q / (4 pi T) W(r^2 S / (4 T t)).
// Tolerance 2.5 % of the drawdown: the well is a sink spread over its 10 m
// cell and the heads are cell means (the nearest distance is two cells),
// the sub-steps of at most 300 s are backward in time, and the closed model
// boundary 400 m away sees less than a sixteenth of the drawdown at 100 m
// until the last time. The largest deviation met is 1.8 %.
TEST_F(Textbook, TheisDrawdownOfAWellInAConfinedAquifer) {
    constexpr double T = 1e-3, S = 1e-3, Q = 0.01;
    auto theis = [&](double r, double t) {
        return Q / (4.0 * std::numbers::pi * T) * -std::expint(-r * r * S / (4.0 * T * t));
    };
    for (const double t : {3600.0, 14400.0, 28800.0}) {
        SCOPED_TRACE(t);
        TearDown();
        SetUp();
        parameters("0", 81, 81, 0.0, 0.0, 10.0, 10.0, [](int, int) {
            Cell c;
            c.han = 100.0;
            c.s0e = -4;
            return c;
        });
        boundaries({{"brn", "", 41, 41, 1, "2", -Q}});
        // Output times every 1800 s, sub-steps of at most 300 s; the fine
        // pass works to 1e-10 m so that a step balances to its heads'
        // precision.
        ASSERT_EQ(run({{"#ende", "", "", "", "", number(t, 1)},
                       {"#dtmax", "", "", "", "", "1800"},
                       {"#dtimax", "", "", "", "", "300"},
                       {"#epsm", "", "", "", "", "1", "-10"}}),
                  0)
            << output();
        const std::vector<float> contim = reals("contim");
        ASSERT_FLOAT_EQ(contim.back(), static_cast<float>(t));
        for (const int d : {2, 5, 10}) {
            const double exact = theis(10.0 * d, t);
            EXPECT_NEAR(100.0 - head(0, 41 + d, 41), exact, 0.025 * exact) << "r = " << 10 * d << " m";
        }
        // The storage released in the last step is the volume pumped in it,
        // within 1e-6 of it, and the net flows of the step are the well's.
        const std::vector<double> start = doubles("solha"), end = doubles("solh");
        const std::vector<float> area = reals("divdf"), dz = reals("divdz"), s0 = reals("pavs0");
        double released = 0.0;
        for (size_t v = 0; v < end.size(); ++v)
            released += static_cast<double>(s0[v]) * dz[v] * area[v] * (start[v] - end[v]);
        const double pumped = Q * (contim.back() - contim[contim.size() - 2]);
        EXPECT_NEAR(released, pumped, 1e-6 * pumped);
        double net = 0.0;
        for (float q : reals("sovq")) net += q;
        EXPECT_NEAR(net, -Q, 1e-8);
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// A conductivity that changes at its time, from the time-dependent
// parameter table of the project.
//
// The two heads of the first case (100 m and 90 m across 20 columns of
// 10 m, 10 m thick) over a uniform 1e-4 m/s; the time-dependent parameter
// table raises the conductivity of the last ten columns to 1e-3 m/s at one
// day. The aquifer settles within about L^2 S / T = 4000 s of a change, so
// after a day each state is the steady one: Q = T W dh / L before the
// change, and the two-zone flow T W dh / (L1/K1 + L2/K2) after it, 1e-5
// relative (the solver's accuracy). A run that ends before the day, or at
// it, keeps the old conductivity (no interval starts at its end); a run
// past it takes the new one from the interval that starts at the day, which
// is a time of the time list.

TEST_F(Textbook, ConductivityChangesAtItsTimeFromTheTimeDependentTable) {
    constexpr double kDay = 86400.0;
    struct Case {
        double end;
        double kfRight;
    };
    for (const Case c : {Case{0.5 * kDay, 1e-4}, Case{kDay, 1e-4}, Case{2.0 * kDay, 1e-3}}) {
        SCOPED_TRACE(c.end);
        TearDown();
        SetUp();
        ASSERT_EQ(zonesThatChange(c.end), 0) << output();
        const std::vector<float> kf = reals("pavkf");
        EXPECT_FLOAT_EQ(kf[static_cast<size_t>(volume(0, 10, 1) - 1)], 1e-4f);
        EXPECT_FLOAT_EQ(kf[static_cast<size_t>(volume(0, 11, 1) - 1)], static_cast<float>(c.kfRight));
        EXPECT_FLOAT_EQ(kf[static_cast<size_t>(volume(0, 20, 1) - 1)], static_cast<float>(c.kfRight));
        const std::vector<float> contim = reals("contim");
        const bool dayListed = std::find(contim.begin(), contim.end(), static_cast<float>(kDay)) != contim.end();
        EXPECT_EQ(dayListed, c.end >= kDay);
        const double Q = 10.0 * 10.0 * 10.0 / (100.0 / 1e-4 + 100.0 / c.kfRight);
        const std::vector<float> flows = reals("sovvr");
        EXPECT_NEAR(flows[0], Q, 1e-5 * Q);
        EXPECT_NEAR(flows[1], -Q, 1e-5 * Q);
    }
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// A transient run saves its results at the output times its masks select.
//
// The two heads of the first case with storage, output times every 1800 s
// up to 3600 s and the save time 3600 s: the initial heads (the build's
// output) and the heads at 3600 s are saved, those at 1800 s not; the saved
// heads are those the run ended with.
TEST_F(Textbook, ATransientRunSavesTheOutputTimesItsMasksSelect) {
    parameters("0", 20, 1, 0.0, 0.0, 10.0, 10.0, [](int, int) {
        Cell c;
        c.han = 95.0;
        c.s0e = -4;
        return c;
    });
    boundaries({{"lft", "", 1, 1, 1, "1", 100.0}, {"rgt", "", 20, 1, 1, "1", 90.0}});
    BUILD_SERVICES.output = &OUTPUT;
    ASSERT_EQ(run({{"#ende", "", "", "", "", "3600.0"},
                   {"#dtmax", "", "", "", "", "1800"},
                   {"#dtimax", "", "", "", "", "300"},
                   {"#retten", "", "", "", "", "3600.0"}}),
              0)
        << output();
    BUILD_SERVICES = BuildServices{};
    EXPECT_EQ(reals("contim"), (std::vector<float>{0.0f, 1800.0f, 3600.0f}));
    std::vector<std::string> heads;
    for (const auto& e : fs::directory_iterator(saved("")))
        if (e.path().filename().string().starts_with("h_")) heads.push_back(e.path().filename().string());
    std::sort(heads.begin(), heads.end());
    EXPECT_EQ(heads, (std::vector<std::string>{"h_0", "h_3600"}));

    // The saved heads are those of the run's end.
    const std::vector<float> end = reals("sovh");
    int32_t status = 0;
    MEMDEL(MEMNR("sovh"), status);
    std::string name;
    MEMIN(name, saved("h_3600").string(), status);
    ASSERT_EQ(status, 0) << output();
    EXPECT_EQ(FIXEDTEXT::trimRight(name), "sovh");
    EXPECT_EQ(reals("sovh"), end);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// The extreme geometry of a model whose parameters change during the run.
//
// The build fills the extreme-geometry tables "tohmin", "tohmax" and "tohqu"
// (14 values per finite volume) with 1e38 and -1e38; the flow step updates
// them after every step through the hook that the result output installs.
// After the run each table holds every element's geometry as the input
// gives it: the global grid, its column, row 1 and layer 1, the centre
// 5 m + 10 m (column - 1) along x, the bottom at 0 m, the widths of 10 m,
// the thickness of 10 m (the heads of 90 m to 100 m stand above the top), and
// the conductivity at the end of the run: 1e-4 m/s on the left, 1e-3 m/s on
// the right after its change at one day.
TEST_F(Textbook, ExtremeGeometryFollowsTheFlowSteps) {
    installAll();
    ASSERT_EQ(zonesThatChange(2.0 * 86400.0), 0) << output();
    for (const char* name : {"tohmin", "tohmax", "tohqu"}) {
        SCOPED_TRACE(name);
        const std::vector<float> t = reals(name);
        ASSERT_EQ(t.size(), 14u * 20u);
        for (int is = 1; is <= 20; ++is) {
            SCOPED_TRACE(is);
            const size_t e = 14 * static_cast<size_t>(volume(0, is, 1) - 1);
            const std::vector<float> expected = {0.0f,  static_cast<float>(is), 1.0f,  1.0f, 5.0f + 10.0f * static_cast<float>(is - 1),
                                                 t[e + 5], 0.0f, 10.0f, 10.0f, 10.0f, is <= 10 ? 1e-4f : 1e-3f};
            for (size_t c = 0; c < expected.size(); ++c) EXPECT_FLOAT_EQ(t[e + c], expected[c]) << "column " << c + 1;
            for (size_t c = 0; c < 14; ++c) EXPECT_LT(std::fabs(t[e + c]), 1e37f) << "column " << c + 1;
        }
    }
}

// ---------------------------------------------------------------------------
// A second run in the same process. Between the runs the fixture closes the
// store, releases the work area and has the registry return every module to
// its start state (SUBSYSTEM::resetAll); the second run of the same model
// then gives exactly the results of the first: nothing of the first run (its
// change records, counts, flow state, time list, extremes) is left to
// disturb it.
TEST_F(Textbook, ASecondRunInTheSameProcessRepeatsTheFirst) {
    auto results = [] {
        return std::vector<std::vector<float>>{reals("sovh"),   reals("sovvr"), reals("pavkf"),
                                               reals("contim"), reals("tohmin"), reals("tohmax")};
    };
    installAll();
    ASSERT_EQ(zonesThatChange(2.0 * 86400.0), 0) << output();
    const auto first = results();
    const std::vector<double> firstHeads = doubles("solh");
    ASSERT_FALSE(CHANGE_LIST.records.empty());
    ASSERT_GT(DIVIERDATA.nvol, 0);

    TearDown();
    EXPECT_EQ(DIVIERDATA.nvol, 0);
    EXPECT_TRUE(CHANGE_LIST.records.empty());
    EXPECT_FALSE(BUILD_INPUT.timeDependentParameters);
    EXPECT_EQ(MODEL_SPOOL.m, 0);
    EXPECT_TRUE(FLOW_STATE.firstSubStep);
    EXPECT_EQ(BOUNDARY_COUNTS.sum(), 0);
    EXPECT_EQ(CURRENT_INTERVAL.row, 1);

    SetUp();
    installAll();
    ASSERT_EQ(zonesThatChange(2.0 * 86400.0), 0) << output();
    const auto second = results();
    for (size_t k = 0; k < first.size(); ++k) {
        EXPECT_FALSE(first[k].empty()) << k;
        EXPECT_EQ(second[k], first[k]) << k;
    }
    EXPECT_EQ(doubles("solh"), firstHeads);
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------
// A horizontal well of one pipe segment between two fixed heads.
//
// Three cells of 50 m x 50 m in a row, 10 m thick, 1e-4 m/s, confined
// (heads about 20 m above a top at 10 m), heads of 20 m held at the outer
// faces of the outer cells; the middle cell crossed by a pipe of 50 m at
// 2 m above the bottom, radius 0.1 m, its screen as permeable as the
// aquifer (k = 1e-4 m/s: the harmonic mean of two equal values), its
// level held at 15 m. The cells are large enough (2500 m2) for the well to
// see the middle head itself, not a mean with the neighbours. A pipe of one
// segment below its level runs full: at the segment's centre the pipe
// stands above the pump end's level by the friction loss of its discharge
// over half its length (Prandtl-Colebrook, roughness 1 mm), and its
// exchange with the aquifer is that of a conductance C = 2 pi k L /
// ln(dz / r) between that level and the head h of the middle cell:
// Q = C (15 + loss - h). Each fixed head lies one and a half cells away
// (G = K dz W / (1.5 dx)), so 2 G (20 - h) + Q = 0 and h = (40 G + (15 +
// loss) C) / (2 G + C); each fixed head gives half of Q. The steady state
// holds these within the solver's accuracy (1e-3 m, 1e-3 relative).
TEST_F(Textbook, AHorizontalWellOfOnePipeSegmentIsAConductance) {
    constexpr double K = 1e-4, dz = 10.0, L = 50.0, r = 0.1, G = K * dz * 50.0 / (1.5 * 50.0), level = 15.0;
    const double C = 6.283185 * K * L / std::log(dz / r);
    parameters("0", 3, 1, 0.0, 0.0, 50.0, 50.0, [](int, int) {
        Cell cell;
        cell.han = 20.0;
        return cell;
    });
    std::vector<boundarytest::RastRow> rast;
    std::vector<boundarytest::RabeRow> rabe;
    for (const auto& [name, is] : {std::pair{"wst", 1}, std::pair{"ost", 3}}) {
        boundarytest::RastRow n;
        n.name = name;
        n.is = std::to_string(is);
        n.jz = n.mg = "1";
        n.art = "1";
        n.steu = "h";
        n.zeit = "k";
        rast.push_back(n);
        rabe.push_back({.name = name, .is = n.is, .jz = "1", .mg = "1", .time = "0", .value = "20.0"});
    }
    // The well's head row: level control and the pipe's roughness (1 mm);
    // its element row: the cell, the screen's conductivity, radius, length
    // and the pipe's elevation.
    boundarytest::RastRow pump;
    pump.name = "hdd";
    pump.art = "h";
    pump.steu = "h";
    pump.zeit = "k";
    pump.kfk = "1";
    pump.kek = "-3";
    rast.push_back(pump);
    boundarytest::RastRow element;
    element.name = "hdd";
    element.is = "2";
    element.jz = element.mg = "1";
    element.art = "h";
    element.kfk = "1";
    element.kek = "-4";
    element.d_r = number(r, 3);
    element.fl = number(L, 3);
    element.sohle = "2.0";
    rast.push_back(element);
    rabe.push_back({.name = "hdd", .time = "0", .nb = "1", .hz = "h", .value = number(level, 3)});
    boundarytest::writeRast(data(code_ + "rast.dbf"), rast, false);
    boundarytest::writeRabe(data(code_ + "rabe.dbf"), rabe);
    ASSERT_EQ(steady(), 0) << output();
    ASSERT_EQ(BOUNDARY_COUNTS.nw, 1);
    // The loss by hand: the friction slope of a full pipe carrying |Q| over
    // L / 2; the head and the loss made to agree by repetition.
    double loss = 0.0, expected = 0.0, Q = 0.0;
    for (int i = 0; i < 100; ++i) {
        expected = (40.0 * G + (level + loss) * C) / (2.0 * G + C);
        Q = C * (level + loss - expected);
        loss = L / 2.0 * pipetest::frictionSlope(std::fabs(Q), 2.0 * r, 1e-3);
    }
    EXPECT_GT(loss, 5e-3);  // the pipe's own loss is part of the answer (6.7 mm)
    const double h = head(0, 2, 1);
    EXPECT_NEAR(h, expected, 1e-3);
    // The well's level and rate: the entry after the boundary nodes.
    const int32_t well = BOUNDARY_COUNTS.ns + 1;
    EXPECT_NEAR(reals("sovhrm")[static_cast<size_t>(well - 1)], level, 1e-4);
    EXPECT_NEAR(reals("sovvr")[static_cast<size_t>(well - 1)], Q, 1e-3 * std::fabs(Q));
    // The fixed heads give what the well draws, half each.
    EXPECT_NEAR(reals("sovvr")[0], -Q / 2.0, 1e-3 * std::fabs(Q));
    EXPECT_NEAR(reals("sovvr")[1], -Q / 2.0, 1e-3 * std::fabs(Q));
}

}  // namespace
