// Random-walk transport through the engine: each model is written as the
// project's own input tables (control data set with "#random", parameter
// table, initial-state table with the initial concentrations, boundary table and its values with
// their concentrations), read by the input phase, built by the build phase
// and run by the time loop: the steady iteration settles the flow, then the
// random walk carries the solute over the interval. The particle
// concentrations are compared with closed-form solutions within the
// statistical error of the particle count (stated at each case), and the
// mass balance must close to rounding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/boundary_fixture.h"
#include "engine/modelbuild/build_services.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/flow/flow_services.h"
#include "tests/support/input_fixture.h"
#include "engine/run/install_all.h"
#include "engine/output/output_hooks.h"
#include "engine/particles/random_walk.h"
#include "engine/particles/rwalk.h"
#include "foundation/register/stepresults.h"
#include "engine/modelbuild/subbld.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/run/subrun.h"
#include "engine/flow/subrun_step.h"

namespace {

std::string number(double value, int decimals = 4) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// C / C0 of one-dimensional advection and dispersion in a semi-infinite
// column with C0 held at x = 0 from t = 0 (Ogata and Banks 1961), with
// retardation R and first-order decay lambda (Bear 1972).
double ogataBanks(double x, double t, double v, double D, double R = 1.0, double lambda = 0.0) {
    const double vr = v / R, Dr = D / R, lr = lambda / R;
    const double u = vr * std::sqrt(1.0 + 4.0 * lr * Dr / (vr * vr));
    const double s = 2.0 * std::sqrt(Dr * t);
    const double a = std::exp((vr - u) * x / (2.0 * Dr)) * std::erfc((x - u * t) / s);
    const double b = std::exp((vr + u) * x / (2.0 * Dr)) * std::erfc((x + u * t) / s);
    return 0.5 * (a + b);
}

// C / C0 of the same column fed at x = 0 by water of C0 from t = 0, the
// mass entering with the water (a flux inlet: v C - D dC/dx = v C0 at x =
// 0; van Genuchten and Alves 1982).
double fluxInlet(double x, double t, double v, double D) {
    const double s = 2.0 * std::sqrt(D * t);
    const double a = 0.5 * std::erfc((x - v * t) / s) +
                     std::sqrt(v * v * t / (M_PI * D)) * std::exp(-(x - v * t) * (x - v * t) / (4.0 * D * t));
    const double b = 0.5 * (1.0 + v * x / D + v * v * t / D) * std::exp(v * x / D) * std::erfc((x + v * t) / s);
    return a - b;
}

// The mean of f over [a, b] (32 midpoints).
template <class F>
double meanOver(double a, double b, F f) {
    double sum = 0.0;
    for (int k = 0; k < 32; ++k) sum += f(a + (b - a) * (k + 0.5) / 32.0);
    return sum / 32.0;
}

// One column of m cells of dx along x, rows of 1 m, one layer 10 m
// thick, confined, with fixed heads at both ends of every row that drive a
// uniform flow (from the last cell to the first when reversed); optionally
// the concentration 1 held at the inflow cell of every row, water entering
// at the inflow head with a concentration, a given inflow per row in place
// of the inflow head, and an initial concentration in some cells.
struct Column {
    int m = 30;
    int rows = 1;
    double dx = 4.0;
    double dy = 1.0;  // the width of a row, m
    double thickness = 10.0;  // of the layer, m
    double kf = 1e-4;
    double ne = 0.2, ns = 0.05;
    int s0Exponent = -5;  // the specific storage 10^s0Exponent per metre
    double velocity = 1.0 / 86400.0;  // pore velocity, m/s
    double alpha = 1.0;                // longitudinal dispersivity, m
    double retardation = 1.0;
    double lambda = 0.0;  // 1/s
    double diffusion = 0.0;  // molecular diffusion coefficient ("#diffus"), m2/s
    double days = 40.0;
    // The time unit of the run ("#zeitei"): s, h or d.
    char unit = 's';
    bool source = true;              // concentration 1 held at the inflow cell of every row
    bool reverse = false;            // the water flows from cell m to cell 1
    double inflow = 0.0;             // concentration of the water entering, kg/m3
    std::vector<double> profile;     // given inflow per row, m3/s (empty: the inflow head; below 0 withdrawn)
    // Concentration of the water entering through the outflow head (where
    // the given flows withdraw the rows' water), kg/m3.
    double headInflow = 0.0;
    std::vector<double> initial;     // initial concentration per cell, row by row (empty: 0)
    std::vector<double> porosity;    // factor of ne and ns per cell of a row (empty: 1)
    // Given inflows of water of c.inflow into cells of the first row (cell,
    // m3/s) besides the inflow at its end.
    std::vector<std::pair<int, double>> given;
    int thousands = 40;              // particle store: 1000 x this
    double particleMass = 0.01;      // kg
    double drop() const { return velocity * (ne + ns) * m * dx / kf; }
    // Water volume of a cell, m3.
    double water() const { return dx * dy * thickness * (ne + ns); }
    int inflowCell() const { return reverse ? m : 1; }
    int outflowCell() const { return reverse ? 1 : m; }
    // The concentration of cell is (1 to m) of row jz (1 to rows).
    static double at(const std::vector<double>& C, const Column& c, int is, int jz = 1) {
        return C[static_cast<size_t>((jz - 1) * c.m + is - 1)];
    }
};

class RandomWalkColumn : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        int32_t status = 0, words = 0;
        MEMCLS(status);
        AREAREL(status);
        AREAOD(64, words, status);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
        installAll();
    }
    void TearDown() override {
        BUILD_SERVICES = BuildServices{};
        FLOW_SERVICES = FlowServices{};
        OUTPUT_SERVICES = OutputServices{};
        InputFixture::TearDown();
    }

    struct Result {
        std::vector<double> C;  // concentration of every cell at the end
        std::vector<float> particles;
        int32_t count = 0;
        double particleMass = 0.0;
        double v = 0.0;
        double outflow = 0.0;  // mass that left with the outflow in the last interval
        TransportMassTotals totals;
    };

    Result run(const Column& c, uint32_t seed = 1) {
        const std::vector<dbtest::Field> fields = {
            {"LUPE", 'C', 1},   {"IS", 'N', 4},      {"JZ", 'N', 4},      {"MG", 'N', 3},
            {"X", 'N', 14, 3},  {"Y", 'N', 14, 3},   {"ZU", 'N', 10, 3},  {"M1", 'N', 10, 3},
            {"KF1", 'N', 8, 4}, {"KE1", 'N', 3},     {"HAN", 'N', 10, 3}, {"NE", 'N', 6, 3},
            {"NS", 'N', 6, 3},  {"S0", 'N', 6, 2},   {"S0EXP", 'N', 3},   {"COM", 'C', 10}};
        std::vector<std::vector<std::string>> rows;
        for (int jz = 1; jz <= c.rows + 1; ++jz)
            for (int is = 1; is <= c.m + 1; ++is) {
                std::vector<std::string> row = {"", std::to_string(is), std::to_string(jz), "1",
                                                number(c.dx * (is - 1), 3), number(c.dy * (jz - 1), 3)};
                if (is <= c.m && jz <= c.rows) {
                    const double f = c.porosity.empty() ? 1.0 : c.porosity[static_cast<size_t>(is - 1)];
                    for (const std::string& v : {std::string("0.000"), number(c.thickness, 3), std::string("1.0000"),
                                                 std::string("-4"), std::string("50.000"), number(c.ne * f, 3),
                                                 number(c.ns * f, 3), std::string("1"), std::to_string(c.s0Exponent)})
                        row.push_back(v);
                }
                rows.push_back(row);
            }
        projecttest::writeTable(data(code_ + "par0.dbf"), fields, rows);
        std::vector<boundarytest::RastRow> rast;
        std::vector<boundarytest::RabeRow> rabe;
        auto node = [&](const std::string& name, int is, int jz, const std::string& art, double value,
                        double concentration) {
            boundarytest::RastRow r;
            r.name = name;
            r.is = std::to_string(is);
            r.jz = std::to_string(jz);
            r.mg = "1";
            r.art = art;
            r.steu = "h";
            r.zeit = "k";
            rast.push_back(r);
            boundarytest::RabeRow v;
            v.name = name;
            v.is = r.is;
            v.jz = r.jz;
            v.mg = "1";
            v.time = "0";
            v.value = art == "2" ? number(value, 8) : number(value, 4);
            v.components = {number(concentration, 4), "0"};
            rabe.push_back(v);
        };
        // The water enters with the concentration of c.inflow at the
        // inflow head or as the given inflow of its row; the source is the
        // mass boundary record that holds the inflow cell at 1.
        for (int jz = 1; jz <= c.rows; ++jz) {
            const std::string row = std::to_string(jz);
            if (c.profile.empty()) node("inf" + row, c.inflowCell(), jz, "1", 50.0, c.inflow);
            else node("inf" + row, c.inflowCell(), jz, "2", c.profile[static_cast<size_t>(jz - 1)], c.inflow);
            node("out" + row, c.outflowCell(), jz, "1", 50.0 - c.drop(), c.headInflow);
            if (c.source) node("con" + row, c.inflowCell(), jz, "m", 0.0, 1.0);
        }
        for (const auto& [is, Q] : c.given) node("src" + std::to_string(is), is, 1, "2", Q, c.inflow);
        boundarytest::writeRast(data(code_ + "rast.dbf"), rast, false);
        boundarytest::writeRabe(data(code_ + "rabe.dbf"), rabe, 1);
        std::vector<projecttest::ControlRow> control = {
            {"#statio"},
            {"#ende", "", "", "", "", number(c.days * (c.unit == 'h' ? 24.0 : c.unit == 'd' ? 1.0 : 86400.0), 1)},
            {"#dtimax", "", "", "", "", "1", "7"},
            {"#epsst", "", "", "", "", "1", "-6"},
            {"#iterat", "", "", "", "5000"},
            {"#random", "", "", "", std::to_string(c.thousands), number(c.particleMass, 6)},
            {"#tracer"},
            {"#disper", "", "", "", "", number(c.alpha, 4)},
            {"#parame", "r"},
            {"#dimens"},
            {"#rast-d", "r"},
            {"#rabe-d", "r"}};
        // The initial concentrations: the initial-state table, a row per
        // cell with a concentration.
        if (!c.initial.empty()) {
            std::vector<std::vector<std::string>> cells;
            for (size_t i = 0; i < c.initial.size(); ++i)
                if (c.initial[i] != 0.0)
                    cells.push_back({"0", std::to_string(i % static_cast<size_t>(c.m) + 1),
                                     std::to_string(i / static_cast<size_t>(c.m) + 1), "1", "", "",
                                     number(c.initial[i], 4), "", ""});
            projecttest::writeTable(data(code_ + "anfa.dbf"),
                                    {{"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3},
                                     {"P", 'N', 8, 3}, {"PE", 'N', 3}, {"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 3},
                                     {"COM", 'C', 10}},
                                    cells);
            control.push_back({"#anfang", "r"});
        }
        if (c.retardation != 1.0) control.push_back({"#retard", "", "", "", "", number(c.retardation, 4)});
        // The decay constant is per second in every time unit.
        if (c.lambda != 0.0) control.push_back({"#lambda", "", "", "", "", number(c.lambda * 1e8, 6), "-8"});
        if (c.diffusion != 0.0) control.push_back({"#diffus", "", "", "", "", number(c.diffusion * 1e8, 6), "-8"});
        if (c.unit != 's') control.insert(control.begin(), {"#zeitei", "", "", std::string(1, c.unit)});
        RUN.randomSeed = seed;
        int32_t status = runInput(control, false);
        EXPECT_EQ(status, 0) << output();
        if (status == 0) SUBBLD(status);
        EXPECT_EQ(status, 0) << output();
        if (status == 0) SUBRUN(nullptr, status);
        EXPECT_EQ(status, 0) << output();
        Result r;
        r.C.assign(static_cast<size_t>(std::max<int64_t>(SUBBLDWORK::elementCount("rwaeig"), 0)), 0.0);
        if (!r.C.empty()) MEMRDD(MEMNR("rwaeig"), r.C, status);
        std::vector<double> volume(2 * static_cast<size_t>(c.m * c.rows));
        if (static_cast<int64_t>(volume.size()) == SUBBLDWORK::elementCount("sovvol"))
            MEMRDD(MEMNR("sovvol"), volume, status);
        // The pore velocity of the first row from the flow between its
        // cells 11 and 12 (their first coupling in a strip of one row).
        const std::vector<float> flow = reals("sovrat");
        if (c.rows == 1 && flow.size() > 10) r.v = std::fabs(flow[10]) * c.dx / volume[10];
        r.count = PARTICLE_COUNTS.randomWalkParticles;
        r.particleMass = RANDOM_WALK.mass;
        r.particles = reals("rwapoint");
        r.totals = TRANSPORT_MASS;
        r.outflow = RANDOM_WALK.outflow;
        return r;
    }

    // The balance: initial mass plus the booked sources and sinks less the
    // decay equals the mass in the aquifer, which equals the particles'
    // mass, to rounding: the start particles carry the initial mass of
    // every cell in single precision (relative 6e-8), the balance's initial
    // mass is their double sum.
    static void expectBalanced(const Result& r) {
        const TransportMassTotals& t = r.totals;
        const double scale = std::max({t.mass, t.initialMass, t.sources, 1e-12});
        EXPECT_NEAR(t.mass, t.initialMass + t.sources + t.sinks - t.decay, 1e-9 * scale + 1e-7 * t.initialMass);
        EXPECT_NEAR(t.mass, r.count * r.particleMass, 1e-9 * scale);
    }

    // The column beyond a held cell on cells of 1, 2 and 5 m against the
    // closed form of its dispersive inflow (below).
    void expectTheDispersiveInflowOnSmallCells(bool strip);

    // The particle x of each particle.
    static std::vector<double> positions(const Result& r) {
        std::vector<double> x;
        PARTICLES::ParticleList list{std::span<float>(const_cast<float*>(r.particles.data()), r.particles.size())};
        for (int32_t k = 0; k < r.count; ++k) x.push_back(list.x(static_cast<size_t>(k)));
        return x;
    }
};

// Continuous source: the concentration 1 held at the first cell (4 m) of a
// column of 30 cells, pore velocity 1 m/d, dispersivity 0.25 m, 40 days; the
// particle mass 0.01 kg gives 1000 particles in a cell at C = 1. The held
// cell holds C0 throughout, and the water leaving it carries C0: the closed
// form holds C0 at x = 0, the outflow face of the source cell.
// Averaged over windows of two cells (2000 particles at C = 1) the count's
// standard error is sqrt(C / 2000), at most 0.022 of C0: four of them with
// 0.03 (the daily sub-steps and the moves of 5 % of a cell) bound the
// difference at every window.
TEST_F(RandomWalkColumn, ContinuousSourceFollowsOgataBanks) {
    Column c;
    c.alpha = 0.25;
    const Result r = run(c);
    ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
    EXPECT_NEAR(r.v, c.velocity, 0.005 * c.velocity);
    const double t = c.days * 86400.0, D = c.alpha * r.v;
    for (int i = 2; i + 1 <= c.m; i += 2) {
        const double measured = 0.5 * (r.C[static_cast<size_t>(i - 1)] + r.C[static_cast<size_t>(i)]);
        // The window of cells i and i + 1 from the outflow face of cell 1.
        const double exact = meanOver((i - 1) * c.dx, (i + 1) * c.dx,
                                      [&](double x) { return ogataBanks(x - c.dx, t, r.v, D); });
        const double sigma = std::sqrt(std::max(exact, 1e-3) / (2.0 * c.water() / c.particleMass));
        EXPECT_NEAR(measured, exact, 4.0 * sigma + 0.03) << "cells " << i << " and " << i + 1;
    }
    // The front (C = 0.5) at v t = 40 m from that face, within a cell.
    double front = 0.0;
    for (int i = 1; i <= c.m && r.C[static_cast<size_t>(i - 1)] >= 0.5; ++i) front = i * c.dx;
    EXPECT_NEAR(front, c.velocity * t + c.dx, c.dx);
    expectBalanced(r);
}

// Linear sorption (retardation 2): the front moves at v / R and stands after
// 40 days where the unretarded front stood after 20 days (closed form and
// tolerance as above).
TEST_F(RandomWalkColumn, RetardedFrontMovesAtVOverR) {
    Column c;
    c.alpha = 0.25;
    c.retardation = 2.0;
    const Result r = run(c);
    ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
    const double t = c.days * 86400.0, D = c.alpha * r.v;
    double front = 0.0;
    for (int i = 1; i <= c.m && r.C[static_cast<size_t>(i - 1)] >= 0.5; ++i) front = i * c.dx;
    EXPECT_NEAR(front, c.velocity * t / c.retardation + c.dx, c.dx);
    for (int i = 2; i + 1 <= c.m; i += 2) {
        const double measured = 0.5 * (r.C[static_cast<size_t>(i - 1)] + r.C[static_cast<size_t>(i)]);
        const double exact = meanOver((i - 1) * c.dx, (i + 1) * c.dx,
                                      [&](double x) { return ogataBanks(x - c.dx, t, r.v, D, 2.0); });
        // A cell holds R times the particles at the same concentration.
        const double sigma = std::sqrt(std::max(exact, 1e-3) / (2.0 * 2.0 * c.water() / c.particleMass));
        EXPECT_NEAR(measured, exact, 4.0 * sigma + 0.03) << "cells " << i << " and " << i + 1;
    }
    expectBalanced(r);
}

// First-order decay of lambda = v / 20 m with a small dispersivity (0.1 m):
// after 100 days the first 50 m from the outflow face of the source cell
// hold the steady profile exp(-lambda x / v) (the dispersion changes the
// exponent by lambda alpha / v = 0.5 %). The
// count's standard error at C is sqrt(C / 2000) for two cells; four of them
// and 0.03 for the source cell bound the difference. The decayed mass is
// booked and the balance closes.
TEST_F(RandomWalkColumn, FirstOrderDecayGivesTheExponentialProfile) {
    Column c;
    c.alpha = 0.1;
    c.lambda = c.velocity / 20.0;
    c.days = 100.0;
    const Result r = run(c);
    ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
    for (int i = 2; (i - 1) * c.dx <= 50.0 && i + 1 <= c.m; i += 2) {
        const double measured = 0.5 * (r.C[static_cast<size_t>(i - 1)] + r.C[static_cast<size_t>(i)]);
        const double x = (i - 1) * c.dx;
        const double exact = 0.5 * (std::exp(-c.lambda * (x - 0.5 * c.dx) / r.v) + std::exp(-c.lambda * (x + 0.5 * c.dx) / r.v));
        const double sigma = std::sqrt(exact / (2.0 * c.water() / c.particleMass));
        EXPECT_NEAR(measured, exact, 4.0 * sigma + 0.03) << "x = " << x;
    }
    EXPECT_GT(r.totals.decay, 0.0);
    expectBalanced(r);
}

// First-order decay along a steady strip, judged on the particles' count
// alone: lambda = v / 8 m, dispersivity 0.1 m, 5,000 particles in a cell at
// C = 1, 40 days in daily sub-steps. The steady profile from the inflow
// face is A exp(k x), k = (v - sqrt(v^2 + 4 lambda D)) / (2 D) (1.2 %
// flatter than lambda / v), its mean over a cell
// A (exp(k b) - exp(k a)) / (k (b - a)); the sum over the cells of the
// first 24 m (about 9,500 particles) lies within four standard errors of
// that count (1 % each), every cell within four of its own:
//   - the concentration 1 held in the first cell: A = 1 from its outflow
//     face; the held cell holds it whatever decays in it, and the solute
//     that leaves it decays from then on (it decayed from the start of the
//     sub-step in which it left, 8 % below, and once the held cell decayed
//     after its concentration was restored and its water left at
//     1 - lambda dt: 14 % below);
//   - water of 1 entering the first cell (no held cell): the flux inlet's
//     A = v / (v - D k) from the inflow face; each particle decays for the
//     time it moved in a sub-step, and the decayed mass leaves at once
//     (the particles entering in a sub-step once decayed for the whole of
//     it, and the decayed mass was taken from those entering in the next:
//     the inflow cell held 0.60 for 0.78, the cells after it up to 7 %
//     more).
// The held cell's strip in hours holds the concentrations of the run in
// seconds.
TEST_F(RandomWalkColumn, DecayAlongASteadyStripIsThatOfItsTravelTime) {
    struct Case {
        const char* what;
        bool held;
        char unit;
    };
    // The held cell's concentrations in seconds, which the run in hours
    // repeats particle by particle.
    std::vector<double> seconds;
    for (const Case& k : {Case{"held cell", true, 's'}, Case{"water entering", false, 's'},
                          Case{"held cell, in hours", true, 'h'}}) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        Column c;
        c.alpha = 0.1;
        c.lambda = c.velocity / 8.0;
        c.days = 40.0;
        c.source = k.held;
        c.inflow = k.held ? 0.0 : 1.0;
        c.unit = k.unit;
        c.particleMass = c.water() / 5000.0;
        const Result r = run(c);
        ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
        if (k.held && k.unit == 's') seconds = r.C;
        if (k.unit == 'h') {
            EXPECT_EQ(r.C, seconds);
        }
        const double v = c.velocity, D = c.alpha * v;
        const double kx = (v - std::sqrt(v * v + 4.0 * c.lambda * D)) / (2.0 * D);
        const double A = k.held ? 1.0 : v / (v - D * kx);
        // The held cell's profile starts at its outflow face.
        const int first = k.held ? 2 : 1;
        double measured = 0.0, exact = 0.0;
        for (int i = first; (i - first + 1) * c.dx <= 24.0; ++i) {
            const double a = (i - first) * c.dx, b = a + c.dx;
            const double mean = A * (std::exp(kx * b) - std::exp(kx * a)) / (kx * (b - a));
            const double C = r.C[static_cast<size_t>(i - 1)];
            measured += C;
            exact += mean;
            const double sigma = std::sqrt(mean * c.particleMass / c.water());
            EXPECT_NEAR(C, mean, 4.0 * sigma) << "cell " << i;
        }
        EXPECT_NEAR(measured, exact, 4.0 * std::sqrt(exact * c.particleMass / c.water()));
        EXPECT_GT(r.totals.decay, 0.0);
        expectBalanced(r);
    }
}

// An instantaneous injection: the concentration 1 in cell 5 (16 m to 20 m,
// 10 m3 of water: 10 kg, 10,000 particles of 1 g) of the column and none
// in the inflowing water, 40 days of flow at 1 m/d with a dispersivity of
// 1 m. The particles start uniform over the cell (variance dx^2 / 12), so
// the plume's centre of mass moves from 18 m by v t / R and its variance
// grows to dx^2 / 12 + 2 alphaL v t / R (Gaussian plume); with decay its
// mass falls as exp(-lambda t). The plume stays more than four standard
// deviations away from the outflow cell, so no mass leaves.
// Tolerances from the particle count N: the centre's standard error is
// sigma / sqrt(N), the variance's s^2 sqrt(2 / N); four of them each. The
// concentration of a cell agrees with the Gaussian integrated over the cell
// within four times its count's standard error sqrt(C m / water) plus 0.01
// (the single-precision velocity and the daily sub-steps). The decay takes
// whole particles of every cell's pending mass, so the mass falls as the
// closed form to within half a particle per cell (30 g), well inside 4 %.
TEST_F(RandomWalkColumn, PulseMovesAtVAndSpreadsAsTwoDT) {
    struct Case {
        const char* what;
        double retardation, lambda;
    };
    for (const Case& k : {Case{"advection and dispersion", 1.0, 0.0}, Case{"linear sorption R = 2", 2.0, 0.0},
                          Case{"decay, half-life 20 days", 1.0, std::log(2.0) / (20.0 * 86400.0)}}) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        Column c;
        c.source = false;
        c.initial.assign(5, 0.0);
        c.initial[4] = 1.0;
        c.particleMass = 0.001;
        c.retardation = k.retardation;
        c.lambda = k.lambda;
        const Result r = run(c);
        ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
        const double t = c.days * 86400.0;
        // The initial mass: retardation x concentration x the water of the
        // cell's pores, ne + ns over its 10 m (the specific storage of 1e-5
        // per metre over the 40 m of head above its top holds none).
        const double M0 = r.totals.initialMass;
        EXPECT_NEAR(M0, k.retardation * c.water(), 1e-4 * M0);
        // The particle masses.
        const double expectedMass = M0 * std::exp(-k.lambda * t);
        EXPECT_NEAR(r.count * r.particleMass, expectedMass, 0.04 * expectedMass);
        // What the decay took is what the particles lost, but for the
        // parts of a particle left pending at the end (half a particle per
        // cell at most).
        if (k.lambda > 0.0) {
            EXPECT_NEAR(r.totals.decay, M0 - r.count * r.particleMass, 0.5 * c.m * c.particleMass);
        }
        EXPECT_EQ(r.outflow, 0.0);
        expectBalanced(r);
        // Centre and variance of the particles.
        const std::vector<double> x = positions(r);
        ASSERT_GT(x.size(), 1000u);
        const double N = static_cast<double>(x.size());
        double mean = 0.0, var = 0.0;
        for (double p : x) mean += p;
        mean /= N;
        for (double p : x) var += (p - mean) * (p - mean);
        var /= N - 1.0;
        const double centre = 18.0 + r.v * t / k.retardation;
        const double variance = c.dx * c.dx / 12.0 + 2.0 * c.alpha * r.v * t / k.retardation;
        EXPECT_NEAR(mean, centre, 4.0 * std::sqrt(variance / N)) << "centre";
        EXPECT_NEAR(var, variance, 4.0 * variance * std::sqrt(2.0 / N)) << "variance";
        // The concentration of every cell: the Gaussian of the remaining
        // mass over the cell, per water volume and retardation.
        const double sigma = std::sqrt(variance), remaining = r.count * r.particleMass;
        for (int i = 1; i <= c.m; ++i) {
            const double a = (i - 1) * c.dx, b = i * c.dx;
            const double share = 0.5 * (std::erf((b - centre) / (sigma * std::sqrt(2.0))) -
                                         std::erf((a - centre) / (sigma * std::sqrt(2.0))));
            const double exact = remaining * share / (c.water() * k.retardation);
            const double error = std::sqrt(std::max(exact, 1e-4) * c.particleMass / (c.water() * k.retardation));
            EXPECT_NEAR(r.C[static_cast<size_t>(i - 1)], exact, 4.0 * error + 0.01) << "cell " << i;
        }
    }
}

// Molecular diffusion ("#diffus") alone: a pulse of C = 1 in the middle cell
// of a still aquifer of 31 x 31 cells of 4 m x 4 m (equal heads at both
// ends of every row, "#disper" 0), D = 1e-5 m2/s, 40 days. The particles
// start evenly in the cell (variance 4^2 / 12 per axis) and spread by
// 2 D t / R per axis in plan: 69.12 m2 and, with R = 2, 34.56 m2 (the
// cloud's 4.5 standard deviations lie inside the model). Over the 10 m of
// the layer they stay evenly spread (10^2 / 12), the top and the bottom
// turning the jumps back. The mean and the variance of the N particles
// are held to four of their standard errors, sqrt(var / N) and var
// sqrt(2 / N) (the uniform's own for z: var sqrt(0.8 / N)). The walk that
// left the coefficient out kept the pulse in its cell (variance 1.33).
TEST_F(RandomWalkColumn, DiffusionSpreadsAStillPulseAsTwoDTOverR) {
    for (const double R : {1.0, 2.0}) {
        SCOPED_TRACE("retardation " + number(R, 1));
        TearDown();
        SetUp();
        Column c;
        c.m = 31;
        c.rows = 31;
        c.dy = 4.0;
        c.velocity = 0.0;
        c.alpha = 0.0;
        c.source = false;
        c.diffusion = 1e-5;
        c.retardation = R;
        c.initial.assign(static_cast<size_t>(c.m * c.rows), 0.0);
        c.initial[static_cast<size_t>(15 * c.m + 15)] = 1.0;
        c.particleMass = 0.008;  // 5,000 particles at R = 1
        const Result r = run(c);
        ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m * c.rows)) << output();
        EXPECT_NEAR(r.totals.initialMass, R * c.water(), 1e-4 * R * c.water());
        EXPECT_EQ(r.outflow, 0.0);
        expectBalanced(r);
        PARTICLES::ParticleList list{std::span<float>(const_cast<float*>(r.particles.data()), r.particles.size())};
        const double N = r.count;
        ASSERT_GT(N, 4000.0);
        const double t = c.days * 86400.0;
        struct Axis {
            const char* name;
            double centre, variance, kurtosisLess1;
        };
        const Axis axes[3] = {{"x", 62.0, 16.0 / 12.0 + 2.0 * c.diffusion * t / R, 2.0},
                              {"y", 62.0, 16.0 / 12.0 + 2.0 * c.diffusion * t / R, 2.0},
                              {"z", 5.0, 100.0 / 12.0, 0.8}};
        for (size_t a = 0; a < 3; ++a) {
            SCOPED_TRACE(axes[a].name);
            auto at = [&](size_t k) { return a == 0 ? list.x(k) : (a == 1 ? list.y(k) : list.z(k)); };
            double mean = 0.0, var = 0.0;
            for (size_t k = 0; k < static_cast<size_t>(r.count); ++k) mean += at(k);
            mean /= N;
            for (size_t k = 0; k < static_cast<size_t>(r.count); ++k) var += (at(k) - mean) * (at(k) - mean);
            var /= N - 1.0;
            EXPECT_NEAR(mean, axes[a].centre, 4.0 * std::sqrt(axes[a].variance / N)) << "centre";
            EXPECT_NEAR(var, axes[a].variance, 4.0 * axes[a].variance * std::sqrt(axes[a].kurtosisLess1 / N))
                << "variance";
        }
    }
}

// Water of 1 kg/m3 entering a strip: at its inflow the walk holds what
// enters, in whichever direction the water flows. Each case is a strip of
// cells of 4 m, 20 days at 1 m/d; the concentration of every cell from the
// inflow face to 40 m is compared with the closed form averaged over the
// cell, within four times the count's standard error sqrt(C m / water) and
// 0.01 (the daily sub-steps and the moves of 5 % of a cell).
//   - water entering at 1 through the inflow head of a row (a flux inlet:
//     the closed form of the flux inlet from the outer face), dispersivity
//     8 m (a fifth of the 40 m the water travels) and 1 m, the water
//     flowing towards +x and towards -x, 6250 particles in a cell at C = 1;
//   - three rows fed by a given inflow at 1 each (a flux inlet as above),
//     dispersivity 1 m, towards -x, 4000 particles in a cell at C = 1;
//   - the concentration 1 held at the inflow cell of a row, the water
//     entering it without solute, dispersivity 1 m, towards +x and -x,
//     4000 particles in a cell at C = 1: the held cell and the two cells
//     after it, where the closed form (Ogata and Banks from the outflow face
//     of the held cell, which the water leaves at 1) is above 0.99, hold 1
//     (1.02 to 1.07 where the change of the held cell's mass over the
//     interval entered it once more in every sub-step).
TEST_F(RandomWalkColumn, WaterOfOneEnteringHoldsOneAtTheInflow) {
    enum class Feed { kHead, kProfile, kHeld };
    struct Case {
        const char* what;
        Feed feed;
        double alpha;
        bool reverse;
    };
    for (const Case& k : {Case{"head, alpha 8 m, +x", Feed::kHead, 8.0, false},
                          Case{"head, alpha 8 m, -x", Feed::kHead, 8.0, true},
                          Case{"head, alpha 1 m, -x", Feed::kHead, 1.0, true},
                          Case{"given inflow of three rows, alpha 1 m, -x", Feed::kProfile, 1.0, true},
                          Case{"held at 1, alpha 1 m, +x", Feed::kHeld, 1.0, false},
                          Case{"held at 1, alpha 1 m, -x", Feed::kHeld, 1.0, true}}) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        Column c;
        c.m = 16;
        c.days = 20.0;
        c.alpha = k.alpha;
        c.reverse = k.reverse;
        c.source = k.feed == Feed::kHeld;
        c.inflow = k.feed == Feed::kHeld ? 0.0 : 1.0;
        c.rows = k.feed == Feed::kProfile ? 3 : 1;
        // The inflow of a row at 1 m/d.
        if (k.feed == Feed::kProfile) c.profile.assign(3, c.velocity * (c.ne + c.ns) * 10.0);
        c.thousands = 200;
        c.particleMass = k.feed == Feed::kHead ? 0.0016 : 0.0025;
        const Result r = run(c);
        ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m * c.rows)) << output();
        const double t = c.days * 86400.0, v = c.velocity, D = c.alpha * v;
        for (int jz = 1; jz <= c.rows; ++jz)
            for (int n = 1; n * c.dx <= (k.feed == Feed::kHeld ? 12.0 : 40.0); ++n) {
                // n counts the cells from the inflow.
                const int is = k.reverse ? c.m + 1 - n : n;
                const double a = (n - 1) * c.dx, b = n * c.dx;
                double exact = 1.0;
                if (k.feed != Feed::kHeld)
                    exact = meanOver(a, b, [&](double x) { return fluxInlet(x, t, v, D); });
                if (k.feed == Feed::kHeld && n > 1)
                    exact = meanOver(a - c.dx, b - c.dx, [&](double x) { return ogataBanks(x, t, v, D); });
                const double measured = Column::at(r.C, c, is, jz);
                const double sigma = std::sqrt(std::max(exact, 1e-3) * c.particleMass / c.water());
                EXPECT_NEAR(measured, exact, 4.0 * sigma + 0.01)
                    << "row " << jz << ", cell " << n << " from the inflow";
            }
        expectBalanced(r);
    }
}

// A strip that holds 1 kg/m3 everywhere and takes in water of 1 kg/m3
// holds 1 kg/m3 everywhere for good, however the water flows and however
// the dispersion changes across it: the concentration of every cell after
// 6 days is 1 within four times the count's standard error sqrt(m /
// water) (4000 particles in a cell) and 0.01, and the mass balance closes.
// Each case is a strip of 16 cells of 4 m (rows of 1 m), dispersivity 1 m:
//   - three rows fed by given inflows of 0.5, 1 and 1.5 times that of 1
//     m/d, towards -x and (reversed profile) towards +x: the rows' water
//     crosses from row to row near the inflow and back near the outflow,
//     so that the velocity and the dispersion change across the cells and
//     towards the closed edges, obliquely to the axes in the inflow cells
//     of the outer rows (those held 0.66 and 1.10: the dispersion drew the
//     particles to where it is weaker, a jump reflected only across an
//     edge gathered them in the corner, the closed edges passed the water
//     that crossed the rows out of the model, and the outflow cells held a
//     quarter less, their outflow taken after each daily sub-step);
//   - one row fed through its inflow head whose second half has half the
//     porosity (0.2 + 0.05, then 0.1 + 0.025): the velocity and the
//     dispersion double across the face between the halves;
//   - one row fed through its inflow head and a given inflow at 1 into its
//     eighth cell, doubling the flow from there (a source inside the strip,
//     whose water enters over its whole cell: its particles were put on
//     the cell's upstream face, where the cell's water carries half as
//     much).
TEST_F(RandomWalkColumn, AUniformConcentrationStaysUniform) {
    enum class Feed { kRows, kPorosity, kSource };
    struct Case {
        const char* what;
        Feed feed;
        bool reverse;
    };
    for (const Case& k : {Case{"three rows fed unevenly, -x", Feed::kRows, true},
                          Case{"three rows fed unevenly, +x", Feed::kRows, false},
                          Case{"half the porosity in the second half, +x", Feed::kPorosity, false},
                          Case{"a source in the eighth cell, -x", Feed::kSource, true}}) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        Column c;
        c.m = 16;
        c.days = 6.0;
        c.alpha = 1.0;
        c.reverse = k.reverse;
        c.source = false;
        c.inflow = 1.0;
        c.thousands = 250;
        c.particleMass = 0.0025;
        const double q = c.velocity * (c.ne + c.ns) * 10.0;  // a row's inflow at 1 m/d, m3/s
        if (k.feed == Feed::kRows) {
            c.rows = 3;
            c.profile = k.reverse ? std::vector<double>{0.5 * q, q, 1.5 * q} : std::vector<double>{1.5 * q, q, 0.5 * q};
        }
        if (k.feed == Feed::kPorosity) {
            c.porosity.assign(static_cast<size_t>(c.m), 1.0);
            for (int is = c.m / 2 + 1; is <= c.m; ++is) c.porosity[static_cast<size_t>(is - 1)] = 0.5;
        }
        if (k.feed == Feed::kSource) c.given = {{8, q}};
        c.initial.assign(static_cast<size_t>(c.m * c.rows), 1.0);
        const Result r = run(c);
        ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m * c.rows)) << output();
        for (int jz = 1; jz <= c.rows; ++jz)
            for (int is = 1; is <= c.m; ++is) {
                const double water = c.water() * (c.porosity.empty() ? 1.0 : c.porosity[static_cast<size_t>(is - 1)]);
                const double sigma = std::sqrt(c.particleMass / water);
                EXPECT_NEAR(Column::at(r.C, c, is, jz), 1.0, 4.0 * sigma + 0.01) << "row " << jz << ", cell " << is;
            }
        expectBalanced(r);
    }
}

// Five rows of 10 m x 10 m cells (10 m thick, ne + ns 0.25: 250 m3 of
// water a cell) at 1 kg/m3, with given flows of 4, 8, 12, 16 and 20 m3/d
// by row in their first cells and equal heads at their last: fed there by
// water of 1 kg/m3 and drained through the heads, or withdrawn there and
// fed through the heads by water of 1 kg/m3 (four cells long, 20 days,
// 4,000 particles in a cell at 1 kg/m3, three seeds each). The water
// crosses between the rows towards the given flows' uneven rates, turning, and
// the dispersion (dispersivity 10 m, a cell's width) changes along and
// across the flow with it. The strip holds 1 kg/m3 for good (the finite
// volumes hold it to rounding):
//   - every cell is 1 within four times the count's standard error
//     sqrt(m / V) (0.016) and 0.01 (the daily sub-steps);
//   - each row's mean over its four cells at the given flows is 1 within
//     four times its standard error (where the walk left out the cross
//     terms' step at the faces between the cells these read 1.08 to 1.09
//     in the row fed least and 0.91 to 0.93 in the row fed most, and 1.08
//     in the row withdrawn least, whose first cell read 1.19 to 1.21);
//   - fed and withdrawn, the first cell of each row over the three seeds
//     (the cell of the given flow, beside the closed edge) is 1 within
//     three times the standard error of their particles: a cell at 1
//     kg/m3 holds 250 kg / 0.0625 kg = 4,000 particles, one cell's count
//     scatters by sqrt(4,000) / 4,000 = 0.0158 and three seeds' mean by
//     0.0158 / sqrt(3) = 0.00913, 3 x 0.00913 = 0.0274 (where every jump
//     that reached a face between cells whose dispersions differ was
//     decided anew by the face's odds, these read 1.05 in the row fed
//     least and 0.98 in the row fed most; where a move ran until the
//     drift of the changing dispersion carried the particle a tenth of
//     its jump's spread across the flow as along it, twelve seeds read
//     1.028 in the second row withdrawn and 0.977 in the first row fed);
//   - the initial mass is the cells' 250 m3 x 1 kg/m3 each (5,000 kg) and
//     the mass entering 60 m3/d x 1 kg/m3 over the days (1,200 kg), by
//     hand, to the rounding of the particle mass; the mass at the end is
//     the initial mass within four times the standard error of the
//     particles in the strip (sqrt(5,000 kg x 0.0625 kg) = 17.7 kg), and
//     the balance closes.
TEST_F(RandomWalkColumn, WaterTurningBetweenRowsKeepsAUniformConcentration) {
    struct Case {
        const char* what;
        double sign;  // of the given flows
        uint32_t seed;
        int m;             // cells a row
        double days;
        double particleMass;  // kg
        double initial, entering, spread;  // kg, by hand
    };
    const Case fed[] = {{"fed, seed 1", 1.0, 1, 4, 20.0, 0.0625, 5000.0, 1200.0, 17.68},
                        {"fed, seed 2", 1.0, 2, 4, 20.0, 0.0625, 5000.0, 1200.0, 17.68},
                        {"fed, seed 3", 1.0, 3, 4, 20.0, 0.0625, 5000.0, 1200.0, 17.68}};
    const Case withdrawn[] = {{"withdrawn, seed 1", -1.0, 1, 4, 20.0, 0.0625, 5000.0, 1200.0, 17.68},
                              {"withdrawn, seed 2", -1.0, 2, 4, 20.0, 0.0625, 5000.0, 1200.0, 17.68},
                              {"withdrawn, seed 3", -1.0, 3, 4, 20.0, 0.0625, 5000.0, 1200.0, 17.68}};
    // The first cell of each row summed over the seeds, fed and withdrawn.
    std::vector<double> first(5, 0.0), drained(5, 0.0);
    auto runCase = [&](const Case& k) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        Column c;
        c.m = k.m;
        c.rows = 5;
        c.dx = 10.0;
        c.dy = 10.0;
        c.days = k.days;
        c.alpha = 10.0;
        c.source = false;
        c.inflow = k.sign > 0.0 ? 1.0 : 0.0;
        c.headInflow = k.sign > 0.0 ? 0.0 : 1.0;
        c.thousands = 150;
        c.particleMass = k.particleMass;
        // The given flows as the boundary table writes them (8 decimals),
        // m3/s.
        double Q = 0.0;
        for (int jz = 1; jz <= c.rows; ++jz) {
            c.profile.push_back(k.sign * std::stod(number(4.0 * jz / 86400.0, 8)));
            Q += std::fabs(c.profile.back());
        }
        c.initial.assign(static_cast<size_t>(c.m * c.rows), 1.0);
        const Result r = run(c, k.seed);
        ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m * c.rows)) << output();
        ASSERT_DOUBLE_EQ(c.water(), 250.0);
        const double sigma = std::sqrt(c.particleMass / c.water());
        for (int jz = 1; jz <= c.rows; ++jz) {
            double given = 0.0;
            for (int is = 1; is <= c.m; ++is) {
                const double C = Column::at(r.C, c, is, jz);
                EXPECT_NEAR(C, 1.0, 4.0 * sigma + 0.01) << "row " << jz << ", cell " << is;
                if (is <= 4) given += C / 4.0;
            }
            EXPECT_NEAR(given, 1.0, 4.0 * sigma / 2.0) << "row " << jz << ", its four cells at the given flow";
            (k.sign > 0.0 ? first : drained)[static_cast<size_t>(jz - 1)] += Column::at(r.C, c, 1, jz);
        }
        const double t = c.days * 86400.0;
        EXPECT_NEAR(r.totals.initialMass, k.initial, 1e-5 * k.initial);
        EXPECT_NEAR(Q * t, k.entering, 1e-4 * k.entering);
        EXPECT_NEAR(r.totals.sources, k.entering, 1e-4 * k.entering + r.particleMass);
        EXPECT_NEAR(std::sqrt(k.initial * k.particleMass), k.spread, 0.01);
        EXPECT_NEAR(r.totals.mass, k.initial, 4.0 * k.spread);
        expectBalanced(r);
    };
    for (const Case& k : fed) runCase(k);
    for (const Case& k : withdrawn) runCase(k);
    const double seeds = static_cast<double>(std::size(fed));
    const double pooled = std::sqrt(fed[0].particleMass / (seeds * 250.0));
    EXPECT_NEAR(pooled, 0.00913, 1e-5);
    EXPECT_NEAR(3.0 * pooled, 0.0274, 1e-4);
    for (size_t row = 0; row < first.size(); ++row) {
        EXPECT_NEAR(first[row] / seeds, 1.0, 3.0 * pooled) << "the first cell of row " << row + 1
                                                          << " over the fed seeds";
        EXPECT_NEAR(drained[row] / seeds, 1.0, 3.0 * pooled) << "the first cell of row " << row + 1
                                                            << " over the withdrawn seeds";
    }
}

// The solute of a volume is (ne + ns) x its saturated volume x c, however
// high the head of a confined layer stands above its top: the elastic
// storage that the head's rise filled (s0 x thickness x the head above the
// top, 0.39 m3 per m2 at s0 1e-3 and 39 m, against the 2.5 of ne + ns over
// the 10 m) holds none, as the particles move at the pore velocity through
// ne + ns. Each case is a row of 8 cells at 1 kg/m3 fed for 16 days by a
// given inflow of water of 1 kg/m3 at 1 m/d through ne + ns, which renews
// its first four cells:
//   - the initial mass is (ne + ns) x 10 m x the cells' area x 1 kg/m3 by
//     hand, the mass entering is Q c t by hand (Q = 1 m/d x (ne + ns) x
//     10 m x the row's width), both to the rounding of the particle mass;
//   - every cell holds 1 within four times the count's standard error
//     sqrt(m / water) (4000 particles in a cell) and 0.01; the cells the
//     water renewed read 1 / (1 + 0.39 / 2.5) = 0.87 (ns 0.05) where the
//     elastic storage counted as pores;
//   - the mass at the end is the initial mass within four times the
//     standard error of the particles in the row.
// Cells of 4 m x 1 m and of 4 m x 4 m; ns 0.2 as ne, and 0.001 (0 takes a
// porosity from kf).
TEST_F(RandomWalkColumn, AConfinedStripHoldsTheSoluteOfItsPores) {
    struct Case {
        const char* what;
        double ns;
        double dy;
    };
    for (const Case& k : {Case{"ns 0.05, cells of 4 m x 1 m", 0.05, 1.0}, Case{"ns 0.001", 0.001, 1.0},
                          Case{"ns 0.2 as ne", 0.2, 1.0}, Case{"square cells of 4 m", 0.05, 4.0}}) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        Column c;
        c.m = 8;
        c.dy = k.dy;
        c.ns = k.ns;
        c.s0Exponent = -3;
        c.days = 16.0;
        c.alpha = 1.0;
        c.source = false;
        c.inflow = 1.0;
        c.thousands = 100;
        // 4000 particles in a cell at 1 kg/m3.
        c.particleMass = c.water() / 4000.0;
        // The inflow as the boundary table writes it (8 decimals), m3/s.
        const double q = std::stod(number(c.velocity * (c.ne + c.ns) * 10.0 * c.dy, 8));
        c.profile = {q};
        c.initial.assign(static_cast<size_t>(c.m), 1.0);
        const Result r = run(c);
        ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
        const double initial = (c.ne + c.ns) * 10.0 * c.dx * c.dy * c.m, t = c.days * 86400.0;
        EXPECT_NEAR(r.totals.initialMass, initial, 1e-5 * initial);
        EXPECT_NEAR(r.totals.sources, q * 1.0 * t, 1e-4 * q * t + r.particleMass);
        const double sigma = std::sqrt(c.particleMass / c.water());
        for (int is = 1; is <= c.m; ++is)
            EXPECT_NEAR(Column::at(r.C, c, is), 1.0, 4.0 * sigma + 0.01) << "cell " << is;
        EXPECT_NEAR(r.totals.mass, initial, 4.0 * std::sqrt(initial / c.particleMass) * c.particleMass);
        expectBalanced(r);
    }
}

// A cell held at 1 passes 1 on to the water that leaves it, whatever the
// width of the cells, the time unit or what flows into it: the strip from
// the outflow face of the held (inflow) cell follows Ogata and Banks, pore
// velocity 1 m/d over 10 days (20 days in the 5 m cells), dispersivity a
// quarter of a cell, 2000 particles in a cell at C = 1. Every cell from the
// held one's outflow face where the closed form averaged over it is 0.9 or
// more agrees with it within four times the count's standard error sqrt(C
// m / V) and 0.01; the mass in the strip is the held cell's and the water of
// the closed form's profile, V (1 + the sum of its cell means), within
// four times the standard error of its particle count (0.7 %) and 0.5 %
// (the moves of 5 % of a cell). With cells of 1 m the water crosses the
// held cell in a day, the length of the sub-steps the residence times of
// the boundaries give, and the cells after it read 0.55 to 0.85 where the
// held cell's particles were made up only at the end of each sub-step
// (its water left it at 1 only until the clean water entering it reached
// its outflow face); fed with water of 1 besides, the inflow's mass
// entered the held cell on top of its own and the cells after it read 1.2
// with 11 % more mass. Cases:
//   - cells of 1 m (1 m wide) in days and in hours: the two runs take the
//     same particles and agree exactly;
//   - cells of 5 m; oblong cells of 1 m x 3 m;
//   - the held cell fed with water of 1 through its inflow head, and by a
//     given inflow of water of 0.5: both hold 1 and pass 1 on as the held
//     cell fed with clean water.
TEST_F(RandomWalkColumn, AHeldCellPassesItsConcentrationOn) {
    struct Case {
        const char* what;
        double dx, dy;
        char unit;
        double inflow;  // concentration of the water entering the held cell
        bool given;     // the water enters as a given inflow, not at the inflow head
    };
    std::vector<double> days;
    for (const Case& k : {Case{"cells of 1 m, days", 1.0, 1.0, 'd', 0.0, false},
                          Case{"cells of 1 m, hours", 1.0, 1.0, 'h', 0.0, false},
                          Case{"cells of 5 m", 5.0, 1.0, 's', 0.0, false},
                          Case{"oblong cells of 1 m x 3 m", 1.0, 3.0, 's', 0.0, false},
                          Case{"fed with water of 1", 1.0, 1.0, 's', 1.0, false},
                          Case{"fed by a given inflow of water of 0.5", 1.0, 1.0, 's', 0.5, true}}) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        Column c;
        c.dx = k.dx;
        c.dy = k.dy;
        c.m = k.dx == 1.0 ? 20 : 12;
        c.days = k.dx == 1.0 ? 10.0 : 20.0;
        c.alpha = 0.25 * k.dx;
        c.unit = k.unit;
        c.inflow = k.inflow;
        if (k.given) c.profile = {std::stod(number(c.velocity * (c.ne + c.ns) * 10.0 * c.dy, 8))};
        c.thousands = 300;
        c.particleMass = c.water() / 2000.0;
        const Result r = run(c);
        ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
        if (k.dx == 1.0 && k.dy == 1.0 && k.inflow == 0.0) {
            if (k.unit == 'd') days = r.C;
            else EXPECT_EQ(r.C, days);
        }
        EXPECT_NEAR(r.v, c.velocity, 0.005 * c.velocity);
        const double t = c.days * 86400.0, v = c.velocity, D = c.alpha * v;
        EXPECT_NEAR(r.C[0], 1.0, 1e-6);
        double profile = 0.0;
        for (int i = 2; i <= c.m; ++i) {
            const double exact =
                meanOver((i - 2) * c.dx, (i - 1) * c.dx, [&](double x) { return ogataBanks(x, t, v, D); });
            profile += exact;
            if (exact < 0.9) continue;
            const double sigma = std::sqrt(exact * c.particleMass / c.water());
            EXPECT_NEAR(r.C[static_cast<size_t>(i - 1)], exact, 4.0 * sigma + 0.01) << "cell " << i;
        }
        const double mass = c.water() * (1.0 + profile);
        EXPECT_NEAR(r.totals.mass, mass, 4.0 * std::sqrt(mass / c.particleMass) * c.particleMass + 0.005 * mass);
        expectBalanced(r);
    }
}

// A held cell passes its face the inflow of the closed form, the water's
// and the dispersion's: a column with its first cell held at 1 kg/m3 holds
// beyond that cell's outflow face n A (v t + the dispersion's share) of
// solute, the integral of Ogata and Banks's profile over the column,
// (ne + ns) x 10 m x 1 m of water a metre. Nearly without water moving
// (0.01 m/d, a dispersivity of 100 m: D = 1 m2/d) it is the diffusion into
// a semi-infinite column, 2 C0 n A sqrt(D t / pi) (5.05 m x C0 of water
// after 20 days), and v t / 2 besides; at 1 m/d with a dispersivity of 1 m
// v t + D / v less the profile's tail beyond the face (21.0 m after 20
// days, 11.0 after 10 days), on cells of 10 m in days and of 5 m in hours.
// The particles' count gives the bound: four standard errors, sqrt(M / m) m
// for particles of mass m. (Where the held cell passed only what its own
// moves carried across the face, the columns held 2.5 m of 5.1 by
// diffusion and 20.2 to 20.4 m of 21.0 at 1 m/d.)
TEST_F(RandomWalkColumn, AHeldCellGivesItsFaceTheDispersiveInflow) {
    struct Case {
        const char* what;
        double dx;
        double velocity;  // m/d
        double alpha;
        char unit;
        double days;
    };
    for (const Case& k : {Case{"diffusion, cells of 10 m, 20 days", 10.0, 0.01, 100.0, 'd', 20.0},
                          Case{"diffusion, cells of 5 m, 10 days in hours", 5.0, 0.01, 100.0, 'h', 10.0},
                          Case{"advection, cells of 10 m, 20 days", 10.0, 1.0, 1.0, 'd', 20.0},
                          Case{"advection, cells of 10 m, 10 days", 10.0, 1.0, 1.0, 'd', 10.0},
                          Case{"advection, cells of 5 m, 20 days in hours", 5.0, 1.0, 1.0, 'h', 20.0},
                          Case{"advection, cells of 5 m, 10 days in hours", 5.0, 1.0, 1.0, 'h', 10.0}}) {
        SCOPED_TRACE(k.what);
        TearDown();
        SetUp();
        Column c;
        c.dx = k.dx;
        c.m = static_cast<int>(std::lround(120.0 / k.dx));
        c.velocity = k.velocity / 86400.0;
        c.alpha = k.alpha;
        c.unit = k.unit;
        c.days = k.days;
        c.thousands = 300;
        c.particleMass = 0.0005;
        const Result r = run(c);
        ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
        EXPECT_NEAR(r.C[0], 1.0, 1e-6);
        const double t = c.days * 86400.0, v = c.velocity, D = c.alpha * v, L = (c.m - 1) * c.dx;
        // The profile's integral over the column beyond the held cell
        // (Simpson's rule on 2,000 parts), times the water of a metre.
        double integral = 0.0;
        for (int j = 0; j <= 2000; ++j)
            integral +=
                (j == 0 || j == 2000 ? 1.0 : (j % 2 == 1 ? 4.0 : 2.0)) * ogataBanks(j * L / 2000.0, t, v, D);
        const double exact = integral * L / 6000.0 * c.water() / c.dx;
        if (k.velocity < 0.1) {
            // Diffusion into a semi-infinite column, and the water's share
            // (to the first order of v the face's dispersive flux lessens
            // by v C0 / 2).
            EXPECT_NEAR(exact, c.water() / c.dx * (2.0 * std::sqrt(D * t / M_PI) + v * t / 2.0),
                        0.002 * exact);
        }
        const double mass = r.totals.mass - c.water();
        EXPECT_NEAR(mass, exact, 4.0 * std::sqrt(exact / c.particleMass) * c.particleMass)
            << "the column holds " << mass / (c.water() / c.dx) << " m x C0 of water";
        expectBalanced(r);
    }
}

// A held cell gives small cells the dispersive inflow of the closed form:
// nearly without water moving (dispersivity 100 m, so D = 100 m x v) the
// column beyond the held cell holds 2 C0 n A sqrt(D t / pi) + n A v t / 2
// after 20 days, on cells of 1, 2 and 5 m in days and in hours, and each of
// its first 12 m holds the mean of Ogata and Banks's profile over the cell
// within four standard errors of its particle count, sqrt(C m / V), and
// 0.01. Two columns: 10 m thick at ne 0.2 and ns 0.05 (n A = 2.5 m2, v 0.01
// m/d: 12.868 kg by hand), and a strip of 1 x 1 m at ne 0.3 and ns 0.01
// (n A = 0.31 m2) carrying 0.003 m/d of water (v = 0.003 / 0.31 m/d: D =
// 0.9677 m2/d, 1.5690 kg). Only the moves beside the held face were asked
// whether they touched it, and the moves of the cells behind it, held to a
// jump of one width by their draw alone, spread the solute at less than
// its dispersion: the thick column took 12 % more on 2 m cells and 3 % on
// 5 m cells, the strip 29 % more on 1 m cells and 5 % on 2 m cells; and on
// 1 m cells the particles that the held face gives beside it and takes
// back on their next move filled the particle store within the sub-step,
// so that the face gave nothing more and the thick column held 57 % of its
// solute, the cell beside the held one 0.18 for 0.94.
void RandomWalkColumn::expectTheDispersiveInflowOnSmallCells(bool strip) {
    for (const double dx : {1.0, 2.0, 5.0})
        for (const char unit : {'d', 'h'}) {
            SCOPED_TRACE("cells of " + number(dx, 0) + " m, unit " + unit);
            TearDown();
            SetUp();
            Column c;
            c.dx = dx;
            c.m = static_cast<int>(std::lround(120.0 / dx));
            c.alpha = 100.0;
            c.unit = unit;
            c.days = 20.0;
            c.thousands = 300;
            c.particleMass = 0.0005;
            c.velocity = 0.01 / 86400.0;
            if (strip) {
                c.thickness = 1.0;
                c.ne = 0.3;
                c.ns = 0.01;
                c.velocity = 0.003 / 0.31 / 86400.0;
                c.particleMass = 0.0001;
            }
            const Result r = run(c);
            ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
            const double t = c.days * 86400.0, v = c.velocity, D = c.alpha * v, L = (c.m - 1) * c.dx;
            const double nA = c.water() / c.dx;
            const double hand = nA * (2.0 * std::sqrt(D * t / M_PI) + v * t / 2.0);
            EXPECT_NEAR(hand, strip ? 1.5690 : 12.868, 1e-3 * hand);
            double integral = 0.0;
            for (int j = 0; j <= 2000; ++j)
                integral += (j == 0 || j == 2000 ? 1.0 : (j % 2 == 1 ? 4.0 : 2.0)) *
                            ogataBanks(j * L / 2000.0, t, v, D);
            const double exact = integral * L / 6000.0 * nA;
            EXPECT_NEAR(exact, hand, 0.002 * hand);
            const double mass = r.totals.mass - c.water();
            EXPECT_NEAR(mass, exact, 4.0 * std::sqrt(exact / c.particleMass) * c.particleMass)
                << "the column holds " << mass / nA << " m x C0 of water";
            EXPECT_NEAR(r.C[0], 1.0, 1e-6);
            for (int i = 2; (i - 1) * c.dx <= 12.0; ++i) {
                const double expected = meanOver((i - 2) * c.dx, (i - 1) * c.dx,
                                                 [&](double x) { return ogataBanks(x, t, v, D); });
                const double sigma = std::sqrt(std::max(expected, 0.01) * c.particleMass / c.water());
                EXPECT_NEAR(r.C[static_cast<size_t>(i - 1)], expected, 4.0 * sigma + 0.01) << "cell " << i;
            }
            expectBalanced(r);
        }
}
TEST_F(RandomWalkColumn, AHeldCellGivesSmallCellsOfAThickColumnItsDispersiveInflow) {
    expectTheDispersiveInflowOnSmallCells(false);
}
TEST_F(RandomWalkColumn, AHeldCellGivesSmallCellsOfAThinStripItsDispersiveInflow) {
    expectTheDispersiveInflowOnSmallCells(true);
}

// The same seed repeats a run exactly; another seed draws other numbers.
TEST_F(RandomWalkColumn, TheSeedRepeatsARun) {
    Column c;
    c.days = 10.0;
    c.thousands = 10;
    const Result a = run(c, 7);
    TearDown();
    SetUp();
    const Result b = run(c, 7);
    TearDown();
    SetUp();
    const Result d = run(c, 8);
    ASSERT_GT(a.count, 0) << output();
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.C, b.C);
    EXPECT_EQ(positions(a), positions(b));
    EXPECT_NE(positions(a), positions(d));
}

}  // namespace
