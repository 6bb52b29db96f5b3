// Textbook solute transport through the engine: each model is written as
// the project's own input tables (control data set, parameter table,
// boundary table and its values with their concentrations), read by the
// input phase, built by the build phase and run by the time loop: the
// steady iteration settles the flow, then the transport step carries the
// component over the interval. The concentrations are compared with
// closed-form solutions, each within a tolerance that the grid allows
// (stated at each case).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/boundary_fixture.h"
#include "engine/modelbuild/build_services.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "engine/flow/flow_services.h"
#include "tests/support/input_fixture.h"
#include "engine/run/install_all.h"
#include "engine/output/output_hooks.h"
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
// column with the concentration C0 held at x = 0 from t = 0 (Ogata and
// Banks 1961): pore velocity v, dispersion coefficient D, retardation R,
// first-order decay lambda of the dissolved phase (Bear 1972 form with
// u = v sqrt(1 + 4 lambda D / v^2)).
double ogataBanks(double x, double t, double v, double D, double R = 1.0, double lambda = 0.0) {
    const double vr = v / R, Dr = D / R, lr = lambda / R;
    const double u = vr * std::sqrt(1.0 + 4.0 * lr * Dr / (vr * vr));
    const double s = 2.0 * std::sqrt(Dr * t);
    const double a = std::exp((vr - u) * x / (2.0 * Dr)) * std::erfc((x - u * t) / s);
    const double b = std::exp((vr + u) * x / (2.0 * Dr)) * std::erfc((x + u * t) / s);
    return 0.5 * (a + b);
}

// One column of m cells of dx along x, one row, one layer 10 m thick,
// confined, with fixed heads at both ends that drive a uniform flow and the
// inflow concentration held at the first cell.
struct Column {
    int m = 480;
    double dx = 0.25;
    double dy = 0.25;      // the width of the column, m
    double kf = 1e-4;      // m/s
    double thickness = 10.0;  // m1 of the layer on its bottom at 0 (the heads stand near 50 m)
    int s0Exponent = -5;   // the specific storage 10^s0Exponent per metre
    double initial = 0.0;  // initial concentration of every cell ("#rh1")
    // The time unit of the run ("#zeitei"): s, h or d.
    char unit = 's';
    double unitSeconds() const { return unit == 'd' ? 86400.0 : unit == 'h' ? 3600.0 : 1.0; }
    // Effective and second porosity: the water of a volume fills both, so
    // the pore velocity of the transport is q / (ne + ns).
    double ne = 0.2, ns = 0.05;
    double velocity = 1.0 / 86400.0;  // pore velocity aimed at, m/s
    double alpha = 1.0;    // longitudinal dispersivity, m
    double retardation = 1.0;
    double lambda = 0.0;   // 1/s
    bool upwind = false;
    double days = 40.0;
    // The head drop that gives the velocity: the fixed heads act at the outer
    // faces of the end cells, m dx apart.
    double drop() const { return velocity * (ne + ns) * m * dx / kf; }
};

class TransportColumn : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        // The larger models need more room than the input tests.
        int32_t status = 0, words = 0;
        MEMCLS(status);
        AREAREL(status);
        AREAOD(64, words, status);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
        installAll();
    }
    // The hooks are no records of the registry: they are emptied here.
    void TearDown() override {
        BUILD_SERVICES = BuildServices{};
        FLOW_SERVICES = FlowServices{};
        OUTPUT_SERVICES = OutputServices{};
        InputFixture::TearDown();
    }

    // What a run of the column leaves: the concentration of every cell at
    // the end, the pore velocity of the transport (the flow of a coupling
    // over the water volume per metre of the column), and the mass balance
    // of the run.
    struct Result {
        std::vector<double> C;
        double v = 0.0;
        double balanceError = 0.0, mass = 0.0, sources = 0.0, decay = 0.0, initialMass = 0.0, sinks = 0.0;
        std::vector<float> heads;  // the head of every cell at the end
    };

    // Writes the tables of the column and runs it.
    Result run(const Column& c) {
        const std::vector<dbtest::Field> fields = {
            {"LUPE", 'C', 1},   {"IS", 'N', 4},      {"JZ", 'N', 4},      {"MG", 'N', 3},
            {"X", 'N', 14, 3},  {"Y", 'N', 14, 3},   {"ZU", 'N', 10, 3},  {"M1", 'N', 10, 3},
            {"KF1", 'N', 8, 4}, {"KE1", 'N', 3},     {"HAN", 'N', 10, 3}, {"NE", 'N', 6, 3},
            {"NS", 'N', 6, 3},  {"S0", 'N', 6, 2},   {"S0EXP", 'N', 3},   {"COM", 'C', 10}};
        std::vector<std::vector<std::string>> rows;
        for (int jz = 1; jz <= 2; ++jz)
            for (int is = 1; is <= c.m + 1; ++is) {
                std::vector<std::string> row = {"", std::to_string(is), std::to_string(jz), "1",
                                                number(c.dx * (is - 1), 3), number(c.dy * (jz - 1), 3)};
                if (is <= c.m && jz <= 1)
                    for (const std::string& v : {std::string("0.000"), number(c.thickness, 3), std::string("1.0000"),
                                                 std::string("-4"), std::string("50.000"), number(c.ne, 3),
                                                 number(c.ns, 3), std::string("1"), std::to_string(c.s0Exponent)})
                        row.push_back(v);
                rows.push_back(row);
            }
        projecttest::writeTable(data(code_ + "par0.dbf"), fields, rows);
        std::vector<boundarytest::RastRow> rast;
        std::vector<boundarytest::RabeRow> rabe;
        auto node = [&](const std::string& name, int is, const std::string& art, double value, double concentration) {
            boundarytest::RastRow r;
            r.name = name;
            r.is = std::to_string(is);
            r.jz = "1";
            r.mg = "1";
            r.art = art;
            r.steu = "h";
            r.zeit = "k";
            rast.push_back(r);
            boundarytest::RabeRow v;
            v.name = name;
            v.is = r.is;
            v.jz = "1";
            v.mg = "1";
            v.time = "0";
            v.value = number(value, 4);
            v.components = {number(concentration, 4), "0"};
            rabe.push_back(v);
        };
        node("inf", 1, "1", 50.0, 1.0);
        node("out", c.m, "1", 50.0 - c.drop(), 0.0);
        node("con", 1, "m", 0.0, 1.0);
        boundarytest::writeRast(data(code_ + "rast.dbf"), rast, false);
        boundarytest::writeRabe(data(code_ + "rabe.dbf"), rabe, 1);
        const double unit = c.unitSeconds();
        std::vector<projecttest::ControlRow> control = {
            {"#statio"},
            {"#ende", "", "", "", "", number(c.days * 86400.0 / unit, 1)},
            {"#dtimax", "", "", "", "", "1", "7"},
            {"#epsst", "", "", "", "", "1", "-6"},
            {"#iterat", "", "", "", "5000"},
            {"#migrat", "", "", "", "1"},
            {"#tracer"},
            {"#disper", "", "", "", "", number(c.alpha, 4)},
            {"#parame", "r"},
            {"#dimens"},
            {"#rast-d", "r"},
            {"#rabe-d", "r"}};
        if (c.upwind) control.push_back({"#upwind"});
        if (c.unit != 's') control.insert(control.begin(), {"#zeitei", "", "", std::string(1, c.unit)});
        if (c.initial != 0.0) control.push_back({"#rh1", "", "", "", "", number(c.initial, 4)});
        if (c.retardation != 1.0) control.push_back({"#retard", "", "", "", "", number(c.retardation, 4)});
        // The decay constant is per second in every time unit.
        if (c.lambda != 0.0) control.push_back({"#lambda", "", "", "", "", number(c.lambda * 1e8, 6), "-8"});
        int32_t status = runInput(control, false);
        EXPECT_EQ(status, 0) << output();
        if (status == 0) SUBBLD(status);
        EXPECT_EQ(status, 0) << output();
        if (status == 0) SUBRUN(nullptr, status);
        EXPECT_EQ(status, 0) << output();
        Result r;
        r.C.assign(static_cast<size_t>(std::max<int64_t>(SUBBLDWORK::elementCount("traeig"), 0)), 0.0);
        if (!r.C.empty()) MEMRDD(MEMNR("traeig"), r.C, status);
        std::vector<double> volume(2 * static_cast<size_t>(c.m));
        if (static_cast<int64_t>(volume.size()) == SUBBLDWORK::elementCount("sovvol"))
            MEMRDD(MEMNR("sovvol"), volume, status);
        const std::vector<float> flow = reals("sovrat");
        if (flow.size() > 10) r.v = flow[10] * c.dx / volume[10];
        const TransportMassTotals& t = TRANSPORT_MASS;
        r.mass = t.mass;
        r.sources = t.sources;
        r.decay = t.decay;
        r.initialMass = t.initialMass;
        r.sinks = t.sinks;
        r.heads = reals("sovh");
        r.balanceError = (t.mass - t.initialMass) - (t.sources + t.sinks - t.decay - t.leaving - t.sorption);
        return r;
    }
    // The largest difference from a closed form c(x) along the column, x
    // from the centre of the first cell (where the inflow concentration is
    // held).
    static double largestError(const Column& c, const Result& r, const std::function<double(double)>& exact,
                               double upTo = 1e9) {
        double worst = 0.0;
        for (int i = 1; i <= c.m && (i - 1) * c.dx <= upTo; ++i)
            worst = std::max(worst, std::fabs(r.C[static_cast<size_t>(i - 1)] - exact((i - 1) * c.dx)));
        return worst;
    }
    // Where a profile C(x) first falls below one half (to 0.01 m).
    static double halfPoint(const std::function<double(double)>& C) {
        double x = 0.0;
        while (C(x) >= 0.5) x += 0.01;
        return x;
    }
    // The run conserves mass: the change of the stored mass equals the
    // masses booked at the boundary, and no concentration rises above the
    // inflow concentration 1 (by more than above, the rounding of the
    // flow's balance where a water table moves).
    static void expectSound(const Result& r, double above = 1e-12) {
        EXPECT_LE(std::fabs(r.balanceError), 1e-9 * std::max(r.mass, r.sources)) << r.balanceError;
        EXPECT_LE(*std::max_element(r.C.begin(), r.C.end()), 1.0 + above);
        EXPECT_GE(*std::min_element(r.C.begin(), r.C.end()), 0.0);
    }
};

// The column: 480 cells of 0.25 m (120 m), 10 m thick, kf 1e-4 m/s, ne 0.2
// and ns 0.05, fixed heads at both ends for a pore velocity of 1 m/d, the
// concentration 1 held at the first cell from t = 0, dispersivity 1 m. The
// grid Peclet number dx / alpha is 0.25; the stability bound keeps the
// Courant number at 1 / (1 + 2 alpha / dx) = 1/9. Upwind weights add the
// numerical dispersion v dx (1 - Cr) / 2 = 0.11 alpha v, which flattens the
// fronts at 20 and 40 days by up to 0.025 of C0. The gradient-ratio weights
// are central where the profile is smooth and upwind at its extremes (the
// van Leer limiter): the explicit step's v dx Cr / 2 = 0.014 alpha v and
// the limiter's clipping shift the front by less than a cell (0.25 m, 0.011
// of C0 at the front's slope of 0.045 per metre after 40 days: the held
// cell's water of C0 reaches its outflow face, so that the front leads the
// solution, 0.0107 of C0 at 40 m), and they stay closer to Ogata-Banks than
// upwind at both times (two thirds of its difference and less).
TEST_F(TransportColumn, OgataBanksWithUpwindAndGradientRatioWeights) {
    for (double days : {20.0, 40.0}) {
        double errors[2] = {};
        for (bool upwind : {true, false}) {
            SCOPED_TRACE(std::string(upwind ? "upwind, " : "gradient ratio, ") + number(days, 0) + " days");
            Column c;
            c.upwind = upwind;
            c.days = days;
            const Result r = run(c);
            ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
            // The flow of the column: Darcy's law over the water of ne + ns.
            EXPECT_NEAR(r.v, c.velocity, 0.005 * c.velocity);
            const double t = days * 86400.0, D = c.alpha * r.v;
            errors[upwind ? 0 : 1] = largestError(c, r, [&](double x) { return ogataBanks(x, t, r.v, D); });
            EXPECT_LT(errors[upwind ? 0 : 1], upwind ? 0.025 : 0.011);
            expectSound(r);
            TearDown();
            SetUp();
        }
        EXPECT_LT(errors[1], 0.7 * errors[0]) << days;
    }
}

// Linear sorption (retardation 2 from "#retard"): the front moves at v / R,
// the dispersion spreads it as D / R, so after 40 days it stands where the
// unretarded front stood after 20 days. The gradient-ratio weights stay
// within 0.01 of Ogata-Banks with v / R and D / R (as above).
TEST_F(TransportColumn, LinearSorptionRetardsTheFront) {
    Column c;
    c.retardation = 2.0;
    const Result r = run(c);
    ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
    const double t = c.days * 86400.0, D = c.alpha * r.v;
    EXPECT_LT(largestError(c, r, [&](double x) { return ogataBanks(x, t, r.v, D, c.retardation); }), 0.01);
    // Where the concentration falls below one half: as the closed form says
    // to within a cell, and where the front without sorption stood after
    // half the time (20.95 m; half of the unretarded front's 40.98 m after
    // 40 days lies 0.46 m short of it, as the spread grows with sqrt(t)).
    const auto half = halfPoint;
    const double front = half([&](double x) { return r.C[static_cast<size_t>(x / c.dx + 0.5)]; });
    EXPECT_NEAR(front, half([&](double x) { return ogataBanks(x, t, r.v, D, c.retardation); }), c.dx);
    EXPECT_NEAR(front, half([&](double x) { return ogataBanks(x, t / c.retardation, r.v, D); }), c.dx);
    expectSound(r);
}

// First-order decay of 1/20 per metre of travel (lambda = v / 20 m) with
// the smallest dispersivity the build allows (0.1 m): after 160 days the
// first 60 m hold the steady profile. It is Ogata-Banks with decay (within
// 0.01, and within 2 % of its value: the grid's own dispersion), which
// lies above the profile of pure advection with decay C0 exp(-lambda x / v)
// by the dispersion's share of the exponent, lambda alpha / v = 0.5 % of
// it (1.5 % at 60 m). The decay of a sub-step is exact: a decay of lambda
// dt per sub-step took 2 % more of the mass at 60 m.
TEST_F(TransportColumn, FirstOrderDecayGivesTheExponentialProfile) {
    Column c;
    c.alpha = 0.1;
    c.lambda = c.velocity / 20.0;
    c.days = 160.0;
    const Result r = run(c);
    ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
    const double t = c.days * 86400.0, D = c.alpha * r.v;
    EXPECT_LT(largestError(c, r, [&](double x) { return ogataBanks(x, t, r.v, D, 1.0, c.lambda); }, 60.0), 0.01);
    for (int i = 1; (i - 1) * c.dx <= 60.0; i += 8) {
        const double x = (i - 1) * c.dx, advection = std::exp(-c.lambda * x / r.v);
        const double exact = ogataBanks(x, t, r.v, D, 1.0, c.lambda);
        EXPECT_NEAR(r.C[static_cast<size_t>(i - 1)], exact, 0.02 * exact) << x;
        EXPECT_GE(r.C[static_cast<size_t>(i - 1)], advection) << x;
    }
    EXPECT_GT(r.decay, 0.0);
    expectSound(r);
}

// A confined layer holds the solute of its pores, (ne + ns) x its volume x
// R x c, however high its head stands above its top: the elastic storage
// that fills it (s0 x thickness x the head above the top, 0.4 m3 per m2 at
// s0 1e-3 and 40 m, against the 2.5 of ne + ns over the 10 m) holds none,
// so that a front moves at q / ((ne + ns) R) as the random walk's does.
// Each case is a strip of 160 cells of 0.25 m (40 m) between fixed heads
// near 50 m (40 m above the top) for a pore velocity of 1 m/d through
// ne + ns, run twice for 20 days:
//   - from 0 with the concentration 1 held at the first cell: the profile
//     is Ogata-Banks at v / R and D / R (within 0.01, as the column above)
//     and its front (C = 0.5) stands where that solution's does within a
//     cell (v t / R from the held cell and a metre of dispersion); the
//     stored mass is (ne + ns) x 10 m x the cell's area x R x c summed by
//     hand over the cells (the elastic storage of s0 1e-3 moved the front
//     2.8 m back and added 16 % to the mass, that of 1e-5 0.16 %);
//   - from 1 in every cell ("#rh1"), fed by water of 1 at the inflow head:
//     the initial mass is (ne + ns) x the strip's volume x R by hand, every
//     cell keeps 1, and the inflow brings Q c t with Q = 1 m/d x (ne + ns)
//     x 10 m x the strip's width.
// The answer is the same on square cells (0.25 m) and on oblong ones (1 m
// wide), in seconds, hours and days, with ns 0.05 and ns equal to ne; an
// unconfined strip (its top at 60 m, above the heads) holds (ne + ns) x its
// saturated volume as before.
TEST_F(TransportColumn, AConfinedLayerHoldsTheSoluteOfItsPores) {
    struct Case {
        const char* what;
        int s0Exponent;
        double ns, dy;
        char unit;
        double retardation;
        double thickness;
    };
    const Case cases[] = {
        {"s0 1e-3, square cells, days", -3, 0.05, 0.25, 'd', 1.0, 10.0},
        {"s0 1e-3, oblong cells, hours", -3, 0.05, 1.0, 'h', 1.0, 10.0},
        {"s0 1e-3, ns as ne, retardation 2, hours", -3, 0.2, 0.25, 'h', 2.0, 10.0},
        {"s0 1e-5, oblong cells, seconds", -5, 0.05, 1.0, 's', 1.0, 10.0},
        {"unconfined, s0 1e-3, days", -3, 0.05, 1.0, 'd', 1.0, 60.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const bool confined = k.thickness < 50.0 - 2.0;
        Column c;
        c.m = 160;
        c.days = 20.0;
        c.dy = k.dy;
        c.ns = k.ns;
        c.s0Exponent = k.s0Exponent;
        c.unit = k.unit;
        c.retardation = k.retardation;
        c.thickness = k.thickness;
        const double t = c.days * 86400.0, R = k.retardation, pores = c.ne + c.ns;
        if (confined) {
            resetAll();
            SetUp();
            const Result r = run(c);
            ASSERT_EQ(r.C.size(), static_cast<size_t>(c.m)) << output();
            const double v = c.velocity, D = c.alpha * v;
            EXPECT_LT(largestError(c, r, [&](double x) { return ogataBanks(x, t, v, D, R); }), 0.01);
            const double front = halfPoint([&](double x) { return r.C[static_cast<size_t>(x / c.dx + 0.5)]; });
            EXPECT_NEAR(front, halfPoint([&](double x) { return ogataBanks(x, t, v, D, R); }), c.dx);
            double sum = 0.0;
            for (double C : r.C) sum += C;
            const double cell = pores * c.thickness * c.dx * c.dy * R;
            EXPECT_NEAR(r.mass, cell * sum, 1e-6 * r.mass);
            expectSound(r);
        }
        resetAll();
        SetUp();
        c.initial = 1.0;
        const Result u = run(c);
        ASSERT_EQ(u.C.size(), static_cast<size_t>(c.m)) << output();
        ASSERT_EQ(u.heads.size(), static_cast<size_t>(c.m));
        // The water of the strip: the saturated height of every cell, its
        // thickness where the head stands above its top.
        double saturated = 0.0;
        for (float h : u.heads) saturated += std::min(static_cast<double>(h), c.thickness);
        if (confined) {
            EXPECT_DOUBLE_EQ(saturated, c.m * c.thickness);
        }
        const double initial = pores * saturated * c.dx * c.dy * R;
        EXPECT_NEAR(u.initialMass, initial, 1e-6 * initial);
        for (int i = 1; i <= c.m; ++i) EXPECT_NEAR(u.C[static_cast<size_t>(i - 1)], 1.0, 1e-6) << "cell " << i;
        if (confined) {
            const double Q = c.velocity * pores * c.thickness * c.dy;
            EXPECT_NEAR(u.sources, Q * t, 1e-3 * Q * t);
            EXPECT_NEAR(u.sinks, -Q * t, 1e-3 * Q * t);
        }
        EXPECT_NEAR(u.mass, initial, 1e-6 * initial);
        // The unconfined strip's table moves: a cell takes the storage
        // porosity's water of the height it fills at its own concentration,
        // and the water the flow stores there to the rounding of its
        // balance (7e-11 above 1 at most).
        expectSound(u, confined ? 1e-12 : 1e-9);
    }
}

// Recharge water with a concentration ("#gwfeig") in a single well-mixed
// cell: 100 m x 100 m, 10 m thick, confined, ne 0.2 and ns 0.05, so the
// cell holds V = 25000 m3 of water; recharge of 1000 l/(s km2) brings Q =
// 0.01 m3/s at 2 kg/m3, and a held head in the cell takes the same water
// out at the cell's concentration. The steady flow carries the component
// over the run: over a short time (Q t / V = 0.01) the cell holds what
// came in, 2 Q t / V (within 1 %: 2 (1 - exp(-Q t / V)) lies 0.5 % below
// it); after 20 times V / Q it holds the recharge water's concentration,
// also with a comment that a reader could take for data in the row.
TEST_F(TransportColumn, RechargeWaterCarriesItsConcentrationIntoACell) {
    constexpr double kQ = 0.01, kV = 25000.0, kC = 2.0;
    struct Case {
        const char* what;
        double T, expected, tolerance;
        std::string com = "";  // the comment of the property table's row
    };
    const Case cases[] = {
        {"a short time: what came in", 25000.0, kC * kQ * 25000.0 / kV, 0.01},
        // Single-precision flows of the boundary leave it 1e-5 above.
        {"a long time: the recharge water's concentration", 20.0 * kV / kQ, kC, 1e-4},
        {"a long time, the row commented", 20.0 * kV / kQ, kC, 1e-4, projecttest::mistakableComment()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetAll();
        SetUp();
        const std::vector<dbtest::Field> fields = {
            {"LUPE", 'C', 1},    {"IS", 'N', 4},      {"JZ", 'N', 4},     {"MG", 'N', 3},
            {"X", 'N', 14, 3},   {"Y", 'N', 14, 3},   {"ZU", 'N', 10, 3}, {"M1", 'N', 10, 3},
            {"KF1", 'N', 8, 4},  {"KE1", 'N', 3},     {"GWR", 'N', 10, 3}, {"HAN", 'N', 10, 3},
            {"NE", 'N', 6, 3},   {"NS", 'N', 6, 3},   {"S0", 'N', 6, 2},  {"S0EXP", 'N', 3},
            {"COM", 'C', 10}};
        std::vector<std::vector<std::string>> rows;
        for (int jz = 1; jz <= 2; ++jz)
            for (int is = 1; is <= 2; ++is) {
                std::vector<std::string> row = {"", std::to_string(is), std::to_string(jz), "1",
                                                number(100.0 * (is - 1), 3), number(100.0 * (jz - 1), 3)};
                if (is == 1 && jz == 1)
                    for (const char* v :
                         {"0.000", "10.000", "1.0000", "-4", "1000.000", "50.000", "0.200", "0.050", "1", "-5"})
                        row.push_back(v);
                rows.push_back(row);
            }
        projecttest::writeTable(data(code_ + "par0.dbf"), fields, rows);
        boundarytest::RastRow r;
        r.name = "out";
        r.is = r.jz = r.mg = "1";
        r.art = "1";
        r.steu = "h";
        r.zeit = "k";
        boundarytest::RabeRow v;
        v.name = "out";
        v.is = v.jz = v.mg = "1";
        v.time = "0";
        v.value = "50.0000";
        v.components = {"0.0000", "0"};
        boundarytest::writeRast(data(code_ + "rast.dbf"), {r}, false);
        boundarytest::writeRabe(data(code_ + "rabe.dbf"), {v}, 1);
        projecttest::writeTable(data(code_ + "gwfe.dbf"),
                                {{"MIG1", 'N', 8, 2}, {"MIG1E", 'N', 3}, {"COM", 'C', 80}},
                                {{"2.00", "", c.com}});
        int32_t status = runInput({{"#statio"},
                                   {"#ende", "", "", "", "", number(c.T, 1)},
                                   {"#dtimax", "", "", "", "", "1", "7"},
                                   {"#epsst", "", "", "", "", "1", "-6"},
                                   {"#iterat", "", "", "", "5000"},
                                   {"#migrat", "", "", "", "1"},
                                   {"#tracer"},
                                   {"#parame", "r"},
                                   {"#dimens"},
                                   {"#rast-d", "r"},
                                   {"#rabe-d", "r"},
                                   {"#gwfeig", "r"}},
                                  false);
        ASSERT_EQ(status, 0) << output();
        SUBBLD(status);
        ASSERT_EQ(status, 0) << output();
        SUBRUN(nullptr, status);
        ASSERT_EQ(status, 0) << output();
        std::vector<double> C(static_cast<size_t>(std::max<int64_t>(SUBBLDWORK::elementCount("traeig"), 0)));
        ASSERT_FALSE(C.empty());
        MEMRDD(MEMNR("traeig"), C, status);
        EXPECT_NEAR(C[0], c.expected, c.tolerance * c.expected);
        // The mass in the cell is its concentration in its water.
        EXPECT_NEAR(TRANSPORT_MASS.mass, C[0] * kV, 0.01 * TRANSPORT_MASS.mass);
    }
}

}  // namespace
