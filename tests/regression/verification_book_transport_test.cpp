// The verification book (docs/verification/), its problems of transport:
// each problem's small model run whole by the built engine, its
// concentrations beside the closed form of the problem at the points its
// page states, each error within the bound the page gives it; the run
// writes each problem's table beside its page and fails when the
// checked-in table differs from it (`VELDRA_UPDATE_BOOK=1` writes them
// anew).
//
// Every reference is a closed form worked in the test from the model's own
// numbers (none is a copy of a run's output); where the answer must not
// change (a magnifier, oblong cells, hours in place of days) each variant
// is held to the same closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/regression/verification_book.h"

namespace {

using namespace verificationbook;

// ---------------------------------------------------------------------------
// The pieces of a transport run

// The tables of the boundaries, their values with the concentration of
// the one component (mig1), and their keywords.
void migrationBoundaries(Model& m) {
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::boundaryValues(false),
                                             {{"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 3}}),
                        {}};
}

// A boundary of the kind in a cell of the first layer from time 0, its
// value and the concentration its water brings (or, of kind m, holds).
void migrationBoundary(Model& m, const std::string& name, int is, int jz, const std::string& art,
                       double value, const std::string& c) {
    wholerun::addBoundary(
        m,
        {{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", std::to_string(jz)}, {"MG", "1"}, {"ART", art}},
        wholerun::fixed(value, 4), "0");
    m.tables["rabe"].rows.back()["MIG1"] = c;
}

// The result tables at the days (in the run's unit), which the value list
// of #zeit makes the transport's step times.
void outputDays(Model& m, const std::vector<double>& days, double perDay) {
    m.tables["zeit"] = {WHOLERUNFIELDS::valueList(), {{}}};
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
    for (size_t k = 0; k < days.size(); ++k) {
        m.tables["zeit"].rows.front()["REAL" + std::to_string(k + 1)] = wholerun::fixed(days[k] * perDay, 4);
        m.tables["rmas"].rows.push_back(
            {{"ZEIT", wholerun::fixed(days[k] * perDay, 2)}, {"RESULT", "1"}, {"RAND", "0"}});
    }
    m.control.push_back({"#zeit", "r"});
    m.control.push_back({"#rmaske", "r"});
}

// An unconfined cell: bottom 0 m, top 20 m, kf 1e-2 m/s, the initial head,
// ne 0.20 and ns 0.05.
NamedRow unconfinedCell(double head) {
    NamedRow c = wholerun::aquifer(0.0, 20.0, "1.00", -2, head);
    c["NE"] = "0.20";
    c["NS"] = "0.05";
    return c;
}

// A plane of columns x rows unconfined cells (unconfinedCell) of dx x dy,
// heads from the head given, steady flow in the unit from 0 to the end,
// one component carried by the method's row (#migrat or #random) at the
// dispersivity, the boundaries' tables.
Model transportPlane(int columns, int rows, double dx, double dy, double head, const std::string& unit,
                     double end, const projecttest::ControlRow& method, double alpha) {
    Model m;
    m.columns = columns;
    m.rows = rows;
    m.dx.assign(static_cast<size_t>(columns), dx);
    m.dy.assign(static_cast<size_t>(rows), dy);
    m.cell = [head](int, int, int) { return unconfinedCell(head); };
    m.control = wholerun::unitRun(unit, 0.0, end, end);
    m.control.push_back({"#statio"});
    m.control.push_back({"#tracer"});
    m.control.push_back(method);
    m.control.push_back({"#disper", "", "", "", "", wholerun::fixed(alpha, 2)});
    migrationBoundaries(m);
    return m;
}

// ---------------------------------------------------------------------------
// Ogata and Banks's column

// C / C0 of a column held at C0 at x = 0 from t = 0 (Ogata and Banks), with
// first-order decay at the rate lambda (van Genuchten and Alves): the
// velocity v and dispersion D those of the retarded front, w = v sqrt(1 + 4
// lambda D / v^2).
double ogataBanks(double x, double t, double v, double D, double lambda) {
    const double w = v * std::sqrt(1.0 + 4.0 * lambda * D / (v * v)), s = 2.0 * std::sqrt(D * t);
    return 0.5 * std::exp(v * x / (2.0 * D)) *
           (std::exp(-w * x / (2.0 * D)) * std::erfc((x - w * t) / s) +
            std::exp(w * x / (2.0 * D)) * std::erfc((x + w * t) / s));
}

// C / C0 of a column fed through its inflow face at x = 0 with water of C0
// from t = 0 (a flux-type inlet; Lindstrom et al., van Genuchten and
// Alves): the resident concentration.
double fluxInlet(double x, double t, double v, double D) {
    const double s = 2.0 * std::sqrt(D * t);
    return 0.5 * std::erfc((x - v * t) / s) +
           std::sqrt(v * v * t / (std::numbers::pi * D)) *
               std::exp(-(x - v * t) * (x - v * t) / (4.0 * D * t)) -
           0.5 * (1.0 + v * x / D + v * v * t / D) * std::exp(v * x / D) * std::erfc((x + v * t) / s);
}

// A column of 100 m in one row, 10 m thick (confined, specific storage
// 1e-9 1/m, so that the water of a cell is its pores), kf 1e-4 m/s, ne 0.20
// and ns 0.05, heads on the end faces 2.894 m apart for the flux q = 0.25
// m/d and the front's velocity q / (ne + ns) = 1 m/d; dispersivity 1 m
// (D = 1 m2/d), no diffusion; one component held at 1 kg/m3 in the first
// cell from the start (a migration boundary of water rate 0, `art` m),
// steady flow, the transport over 40 days. The reference at the distances
// from the first cell's centre: Ogata-Banks, with retardation R (#retard)
// v / R and D / R, with decay lambda (#lambda, the dissolved and sorbed
// mass alike) the rate lambda.
//
// The transport steps of 0.05 days (#dtimig) leave the error to the grid:
// the front's middle 0.023 too high on cells of 1 m (Peclet 1), 0.009 on
// cells of 0.5 m (bounds 0.035 and 0.015). Left to its sub-steps, each as
// long as the most every volume allows (a third of a day on cells of 1 m,
// Courant 1/3), the explicit step carries the front about a cell ahead, in
// pairs of cells of one concentration: 0.077 at its middle after 20 days
// on cells of 1 m, 0.020 on cells of 0.5 m, whose bound is four times
// shorter (bounds 0.1 and 0.03, that error held where it is). The
// retarded front of R = 2 is the front of half the time, as steep as
// after 10 days (0.030, bound 0.04).
//
// Fed through its inflow face instead (the given head's water of 1 kg/m3,
// no cell held), the column follows the flux-type inlet's closed form
// within 0.004, and a pulse of 10 days (the inflow's concentration a step
// series, 0 from day 10) the difference of two such inlets within 0.006
// (bound 0.015). A kind-m row of concentration 0 holds nothing, its cell
// is free: a held source's pulse ends with the cell taking what flows in,
// which no closed form of a held source gives.
TEST(VerificationBook, OgataBanksColumn) {
    BookTable book("ogata-banks");
    const double length = 100.0, q = 0.25, porosity = 0.25, alpha = 1.0, K = 8.64;
    struct Variant {
        std::string what;
        double dx, dy;
        std::string unit;
        double perDay, retardation, halfLife;  // days; 0: no decay
        double bound;
        bool magnifier = false;  // 2 x 1 x 1 over x = 20 m to 30 m
        bool shortSteps = true;  // #dtimig 0.05 days
        double pulse = 0.0;      // days the source is held; 0: to the end
        bool inflow = false;     // the source the water entering at x = 0, not a held cell
    };
    const std::vector<Variant> variants = {
        {"cells of 1 m, steps of 0.05 d", 1.0, 1.0, "day", 1.0, 1.0, 0.0, 0.035},
        {"cells of 0.5 m, steps of 0.05 d", 0.5, 1.0, "day", 1.0, 1.0, 0.0, 0.015},
        {"cells of 1 m, the sub-steps at their bound", 1.0, 1.0, "day", 1.0, 1.0, 0.0, 0.1, false, false},
        {"cells of 0.5 m, the sub-steps at their bound", 0.5, 1.0, "day", 1.0, 1.0, 0.0, 0.03, false, false},
        {"cells of 1 m, retardation 2", 1.0, 1.0, "day", 1.0, 2.0, 0.0, 0.04},
        {"cells of 1 m, retardation 2, half-life 20 days", 1.0, 1.0, "day", 1.0, 2.0, 20.0, 0.04},
        {"cells of 1 m x 3 m, hours", 1.0, 3.0, "hour", 24.0, 1.0, 0.0, 0.035},
        {"cells of 1 m, a magnifier 2 x 1 x 1 over 20 m to 30 m", 1.0, 1.0, "day", 1.0, 1.0, 0.0, 0.035,
         true},
        {"cells of 1 m, an inflow of C0", 1.0, 1.0, "day", 1.0, 1.0, 0.0, 0.015, false, true, 0.0, true},
        {"cells of 1 m, an inflow of C0 for 10 days", 1.0, 1.0, "day", 1.0, 1.0, 0.0, 0.015, false, true,
         10.0, true}};
    const std::vector<double> days = {20.0, 40.0};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        const int n = static_cast<int>(std::lround(length / v.dx));
        Model m;
        m.columns = n;
        m.dx.assign(static_cast<size_t>(n), v.dx);
        m.dy = {v.dy};
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0);
            c["NE"] = "0.20";
            c["NS"] = "0.05";
            c["S0EXP"] = "-9";
            return c;
        };
        const double end = days.back() * v.perDay;
        m.control = wholerun::unitRun(v.unit, 0.0, end, end);
        if (v.pulse == 0.0) m.control.push_back({"#statio"});
        m.control.push_back({"#tracer"});
        m.control.push_back({"#migrat", "", "", "", "1"});
        m.control.push_back({"#disper", "", "", "", "", wholerun::fixed(alpha, 2)});
        if (v.retardation != 1.0)
            m.control.push_back({"#retard", "", "", "", "", wholerun::fixed(v.retardation, 2)});
        const double lambda = v.halfLife > 0.0 ? std::log(2.0) / (v.halfLife * kDay) : 0.0;
        if (lambda > 0.0)
            m.control.push_back({"#lambda", "", "", "", "", wholerun::fixed(lambda * 1e7, 4), "-7"});
        // The heads on the end faces, the concentration held in the first
        // cell (or the magnifier's first sub-cell).
        const double drop = q / K * length;
        migrationBoundaries(m);
        for (auto [name, is, art, value, c] :
             {std::tuple{"spl", 1, "1", 50.0, v.inflow ? "1.0000" : "0.0000"},
              std::tuple{"spr", n, "1", 50.0 - drop, "0.0000"}, std::tuple{"con", 1, "m", 0.0, "1.0000"}}) {
            if (v.inflow && std::string(name) == "con") continue;
            migrationBoundary(m, name, is, 1, art, value, c);
        }
        if (v.inflow) std::swap(m.tables["rast"].rows.front(), m.tables["rast"].rows.back());
        if (v.inflow) std::swap(m.tables["rabe"].rows.front(), m.tables["rabe"].rows.back());
        if (v.pulse > 0.0) {
            // The source's concentration in steps: 1 kg/m3 from the start,
            // 0 from the end of the pulse.
            m.tables["rast"].rows.back()["ZEIT"] = "s";
            NamedRow off = m.tables["rabe"].rows.back();
            off["ZEIT"] = wholerun::fixed(v.pulse * v.perDay, 2);
            off["MIG1"] = "0.0000";
            m.tables["rabe"].rows.push_back(off);
            off["ZEIT"] = wholerun::fixed(end, 2);
            m.tables["rabe"].rows.push_back(off);
        }
        // The result tables at the times, which the value list of #zeit
        // makes the transport's step times.
        outputDays(m, days, v.perDay);
        if (v.shortSteps)
            m.control.push_back({"#dtimig", "", "", "", "0", wholerun::fixed(0.05 * v.perDay, 4)});
        if (v.magnifier) {
            magnifier(m, "mid", 2, 1, 1, 21, 30);
        }
        const ModelRun r = wholerun::runModel(m, "book_ogata");
        ASSERT_EQ(r.status, 0) << r.report();
        const double R = v.retardation, speed = q / porosity / R, D = alpha * q / porosity / R;
        // The pulse: the source held from 0 less the source held from its
        // end.
        auto continuous = [&](double x, double t) {
            // The inflow face lies half a cell before the first centre.
            return v.inflow ? fluxInlet(x + v.dx / 2.0, t * kDay, speed / kDay, D / kDay)
                            : ogataBanks(x, t * kDay, speed / kDay, D / kDay, lambda);
        };
        auto reference = [&](double x, double t) {
            return continuous(x, t) - (v.pulse > 0.0 && t > v.pulse ? continuous(x, t - v.pulse) : 0.0);
        };
        for (double t : days) {
            const std::string label = wholerun::fixed(t * v.perDay, 0);
            // Every cell's concentration by its distance from the source's
            // centre (the magnifier's sub-cells in place of their parents).
            std::vector<std::pair<double, double>> column;
            const double x0 = m.x0 + v.dx / 2.0;
            for (const char* table : {"res0", "res1"}) {
                if (std::string(table) == "res1" && !v.magnifier) continue;
                for (const Record& c : r.results(label, table)) {
                    const int is = ModelRun::whole(c, "IS");
                    if (std::string(table) == "res0" && v.magnifier && is >= 21 && is <= 30) continue;
                    column.emplace_back(ModelRun::number(c, "XM") - x0, ModelRun::number(c, "RH1"));
                }
            }
            std::sort(column.begin(), column.end());
            ASSERT_FALSE(column.empty()) << r.report();
            double worst = 0.0;
            for (const auto& [x, c] : column) worst = std::max(worst, std::fabs(c - reference(x, t)));
            for (double distance : {10.0, 20.0, 25.25, 30.0, 40.0, 50.0}) {
                if (distance == 25.25 && !v.magnifier) continue;
                const auto [x, c] = nearest(column, distance);
                book.add(v.what,
                         "t = " + wholerun::fixed(t, 0) + " d, x = " + wholerun::fixed(x, 2) + " m, C / C0",
                         reference(x, t), c, v.bound);
            }
            book.add(v.what, "t = " + wholerun::fixed(t, 0) + " d, the largest error over the cells", 0.0,
                     worst, v.bound);
        }
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// The concentrations of a plane

// A block of a magnifier over the first layer of a plane: its columns and
// rows divided by iteil and jteil (none where iteil is 0).
struct Block {
    int iteil = 0, jteil = 0, i1 = 0, i2 = 0, j1 = 0, j2 = 0;
    bool holds(int is, int jz) const { return iteil > 0 && is >= i1 && is <= i2 && jz >= j1 && jz <= j2; }
};

void addBlock(Model& m, const Block& b) {
    if (b.iteil == 0) return;
    magnifier(m, "blk", b.iteil, b.jteil, 1, b.i1, b.i2);
    m.tables["lupe"].rows.front()["J1"] = std::to_string(b.j1);
    m.tables["lupe"].rows.front()["J2"] = std::to_string(b.j2);
}

// A cell of the plane at an output time: its centre from the model's
// origin, its concentration, head and area (a magnifier's sub-cells in
// place of their parents).
struct PlaneCell {
    double x, y, c, h, area;
};

std::vector<PlaneCell> planeCells(const ModelRun& r, const std::string& label, const Model& m,
                                  const Block& b) {
    std::vector<PlaneCell> cells;
    const std::vector<double> dx = m.columnWidths(), dy = m.rowHeights();
    for (const Record& c : r.results(label, "res0")) {
        const int is = ModelRun::whole(c, "IS"), jz = ModelRun::whole(c, "JZ");
        if (b.holds(is, jz)) continue;
        cells.push_back({ModelRun::number(c, "XM") - m.x0, ModelRun::number(c, "YM") - m.y0,
                         ModelRun::number(c, "RH1"), ModelRun::number(c, "H"),
                         dx[static_cast<size_t>(is - 1)] * dy[static_cast<size_t>(jz - 1)]});
    }
    if (b.iteil == 0) return cells;
    const double sub =
        dx[static_cast<size_t>(b.i1 - 1)] * dy[static_cast<size_t>(b.j1 - 1)] / (b.iteil * b.jteil);
    for (const Record& c : r.results(label, "res1"))
        cells.push_back({ModelRun::number(c, "XM") - m.x0, ModelRun::number(c, "YM") - m.y0,
                         ModelRun::number(c, "RH1"), ModelRun::number(c, "H"), sub});
    return cells;
}

// ---------------------------------------------------------------------------
// Wexler's strip source

// C / C0 of a source of finite width held at C0 from t = 0 on the plane x
// = 0 between y = -w and y = w, 0 elsewhere on that plane, in a uniform
// flow along x through an aquifer infinite in y (Cleary and Ungs; Wexler
// 1992, the strip source of an aquifer of infinite width):
//   C / C0 = x / (4 sqrt(pi Dx)) exp(v x / (2 Dx)) * integral from 0 to t
//            of tau^-3/2 exp(-v^2 tau / (4 Dx) - x^2 / (4 Dx tau))
//            [erf((w - y) / (2 sqrt(Dy tau))) + erf((w + y) / (2 sqrt(Dy tau)))] dtau,
// worked here by Simpson's rule in z = sqrt(tau) (the integrand vanishes
// with all its derivatives at z = 0 for x > 0).
double wexlerStrip(double x, double y, double t, double v, double Dx, double Dy, double w) {
    if (x <= 0.0) return std::fabs(y) < w ? 1.0 : 0.0;
    const int n = 4000;
    const double h = std::sqrt(t) / n;
    auto f = [&](double z) {
        if (z <= 0.0) return 0.0;
        const double tau = z * z, s = 2.0 * std::sqrt(Dy * tau);
        // tau^-3/2 dtau = 2 z^-2 dz.
        return 2.0 / tau *
               std::exp(v * x / (2.0 * Dx) - v * v * tau / (4.0 * Dx) - x * x / (4.0 * Dx * tau)) *
               (std::erf((w - y) / s) + std::erf((w + y) / s));
    };
    double sum = f(0.0) + f(n * h);
    for (int k = 1; k < n; ++k) sum += (k % 2 == 1 ? 4.0 : 2.0) * f(k * h);
    return x / (4.0 * std::sqrt(std::numbers::pi * Dx)) * sum * h / 3.0;
}

TEST(VerificationBook, WexlerIntegralAgainstOgataBanks) {
    // A strip wider than the plume reaches is the held plane of Ogata and
    // Banks's column, and the line y = w of a wide strip holds half of it.
    const double v = 1.0, D = 1.0;
    for (auto [x, t] :
         {std::pair{10.0, 20.0}, std::pair{20.0, 20.0}, std::pair{30.0, 40.0}, std::pair{5.0, 2.0}}) {
        EXPECT_NEAR(wexlerStrip(x, 0.0, t, v, D, 0.1, 1e4), ogataBanks(x, t, v, D, 0.0), 1e-6)
            << x << " " << t;
        EXPECT_NEAR(wexlerStrip(x, 1e4, t, v, D, 0.1, 1e4), 0.5 * ogataBanks(x, t, v, D, 0.0), 1e-6)
            << x << " " << t;
    }
}

// The column of Ogata and Banks widened to a plane: an unconfined aquifer
// (bottom 0 m, top 20 m, kf 1e-2 m/s), ne 0.20 and ns 0.05, the given
// heads 10 m and 9.9768 m on the western and eastern faces of every row,
// 80 m apart: Dupuit's flow K (h1^2 - h2^2) / (2 L) = 2.500 m2/d through a
// saturated thickness within 0.12 % of its mean 9.988 m, the front's
// velocity 1.001 m/d (the flow over the mean thickness and both
// porosities). Dispersivity 1 m, the transversal one a tenth of it (Dx =
// 1.001, Dy = 0.1001 m2/d). The model is the half y > 0 of the strip, its
// southern edge (no flow) the strip's centre line: the first column's
// cells (x = 0) held at 1 kg/m3 below y = 5 m (the strip's half-width w)
// and at 0.0001 kg/m3 above it (a held concentration of 0 holds nothing),
// the plane ending at y = 15 m, beyond the plume's reach. Transport steps
// of 0.05 days; the concentrations after 20 and 40 days at the cells
// nearest the points against the integral at their centres.
TEST(VerificationBook, WexlerStripSource) {
    BookTable book("wexler");
    const double length = 80.0, width = 15.0, w = 5.0, K = 1e-2 * kDay, h1 = 10.0, h2 = 9.9768, alpha = 1.0;
    const double flux = K * (h1 * h1 - h2 * h2) / (2.0 * length), v = flux / (0.5 * (h1 + h2) * 0.25);
    struct Variant {
        std::string what;
        double dx, dy;
        std::string unit;
        double perDay, bound, nearBound;
        bool magnifier = false;  // 2 x 2 x 1 over x = 9.5 m to 19.5 m, y = 0 to 8 m
        // The dispersivity table in place of the row: 1 its fields dlong,
        // flongv and ftrans, 2 with ftransh besides; its transverse factor.
        int table = 0;
        double transverse = 0.1;
    };
    const std::vector<Variant> variants = {
        {"cells of 1 m", 1.0, 1.0, "day", 1.0, 0.03, 0.08},
        {"cells of 0.5 m", 0.5, 0.5, "day", 1.0, 0.012, 0.065},
        {"cells of 1 m x 0.5 m, hours", 1.0, 0.5, "hour", 24.0, 0.03, 0.09},
        {"cells of 1 m, a magnifier 2 x 2 x 1 over 9.5 m to 19.5 m", 1.0, 1.0, "day", 1.0, 0.06, 0.08, true},
        {"cells of 1 m, the dispersivity table, ftrans 0.3", 1.0, 1.0, "day", 1.0, 0.03, 0.08, false, 1, 0.3},
        {"cells of 1 m, the dispersivity table with ftransh, flongv 0.3", 1.0, 1.0, "day", 1.0, 0.03, 0.08, false, 2,
         0.3}};
    const std::vector<double> days = {20.0, 40.0};
    for (const Variant& var : variants) {
        SCOPED_TRACE(var.what);
        const int n = static_cast<int>(std::lround(length / var.dx)),
                  rows = static_cast<int>(std::lround(width / var.dy));
        Model m = transportPlane(n, rows, var.dx, var.dy, h1, var.unit, days.back() * var.perDay,
                                 {"#migrat", "", "", "", "1"}, alpha);
        // The transverse dispersivity a tenth of the longitudinal one, or
        // the table's factor: without a field ftransh the table's ftrans
        // (its flongv the vertical factor), with one its flongv (ftrans the
        // vertical factor), as the table's second and third values are
        // taken. The other factor 1, which a single layer does not use.
        const double Dx = alpha * v, Dy = var.transverse * alpha * v;
        if (var.table > 0) {
            for (projecttest::ControlRow& row : m.control)
                if (row.keyword == "#disper") row = {"#disper", "r"};
            WHOLERUNFIELDS::Fields fields = {{"DLONG", 'N', 8, 2}, {"FLONGV", 'N', 6, 3}, {"FTRANS", 'N', 6, 3}};
            if (var.table == 2) fields.push_back({"FTRANSH", 'N', 6, 3});
            fields.push_back({"COM", 'C', 20});
            const std::string factor = wholerun::fixed(var.transverse, 3);
            m.tables["disp"] = {fields,
                                {{{"DLONG", wholerun::fixed(alpha, 2)},
                                  {"FLONGV", var.table == 2 ? factor : "1.000"},
                                  {"FTRANS", var.table == 2 ? "1.000" : factor}}}};
        }
        for (int jz = 1; jz <= rows; ++jz) {
            const bool inside = (jz - 0.5) * var.dy < w;
            for (auto [name, is, art, value, c] :
                 {std::tuple{"spl", 1, "1", h1, "0.0000"}, std::tuple{"spr", n, "1", h2, "0.0000"},
                  std::tuple{"con", 1, "m", 0.0, inside ? "1.0000" : "0.0001"}}) {
                migrationBoundary(m, name, is, jz, art, value, c);
            }
        }
        outputDays(m, days, var.perDay);
        m.control.push_back({"#dtimig", "", "", "", "0", wholerun::fixed(0.05 * var.perDay, 4)});
        // The magnifier's block: columns 11 to 20, rows 1 to 8 of the
        // cells of 1 m.
        const Block block = var.magnifier ? Block{2, 2, 11, 20, 1, 8} : Block{};
        addBlock(m, block);
        const ModelRun r = wholerun::runModel(m, "book_wexler");
        ASSERT_EQ(r.status, 0) << r.report();
        for (double t : days) {
            const std::string label = wholerun::fixed(t * var.perDay, 0);
            // Every cell's concentration at its centre, x from the held
            // column's centres, y from the strip's centre line.
            std::vector<PlaneCell> cells = planeCells(r, label, m, block);
            for (PlaneCell& c : cells) c.x -= m.centreX(1) - m.x0;
            ASSERT_FALSE(cells.empty()) << r.report();
            auto reference = [&](const PlaneCell& c) {
                return wexlerStrip(c.x, c.y, t * kDay, v / kDay, Dx / kDay, Dy / kDay, w);
            };
            // The source's edge is sharper than a cell near the source
            // (the reference's profile across it sqrt(Dy x / v) wide): the
            // largest error over the cells from x = 10 m on, and over all.
            double worst = 0.0, far = 0.0;
            for (const PlaneCell& c : cells) {
                if (c.x <= 0.0) continue;
                worst = std::max(worst, std::fabs(c.c - reference(c)));
                if (c.x >= 10.0) far = std::max(far, std::fabs(c.c - reference(c)));
            }
            for (auto [px, py] : {std::pair{10.0, 0.0}, std::pair{20.0, 0.0}, std::pair{30.0, 0.0},
                                  std::pair{15.0, 5.0}, std::pair{15.0, 7.0}, std::pair{30.0, 5.0}}) {
                const PlaneCell* best = nullptr;
                for (const PlaneCell& c : cells)
                    if (best == nullptr ||
                        std::hypot(c.x - px, c.y - py) < std::hypot(best->x - px, best->y - py))
                        best = &c;
                book.add(var.what,
                         "t = " + wholerun::fixed(t, 0) + " d, x = " + wholerun::fixed(best->x, 2) +
                             " m, y = " + wholerun::fixed(best->y, 2) + " m, C / C0",
                         reference(*best), best->c, var.bound);
            }
            book.add(var.what,
                     "t = " + wholerun::fixed(t, 0) + " d, the largest error over the cells from x = 10 m",
                     0.0, far, var.bound);
            book.add(var.what, "t = " + wholerun::fixed(t, 0) + " d, the largest error over the cells", 0.0,
                     worst, var.nearBound);
        }
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// Radial transport from an injection well

// ln Ai(z) of Airy's function for z >= 0: its power series up to z = 2
// (Abramowitz and Stegun 10.4.2), beyond it Ai(z) = sqrt(z / 3) K_1/3(x)
// / pi, x = 2 z^3/2 / 3 (10.4.14), K_1/3 by Steed's continued fraction
// (Temme's method, as Press et al.'s Numerical Recipes, section 6.7, give
// it), to the digits of long double: Stehfest's sum below takes the
// difference of large terms.
long double lnAiry(long double z) {
    if (z <= 2.0L) {
        const long double c1 = 0.355028053887817239260L, c2 = 0.258819403792806798405L, z3 = z * z * z;
        long double f = 1.0L, g = z, tf = 1.0L, tg = z;
        for (int k = 1; k < 400 && (tf > 1e-22L * f || tg > 1e-22L * g); ++k) {
            tf *= z3 / ((3.0L * k - 1.0L) * (3.0L * k));
            tg *= z3 / ((3.0L * k) * (3.0L * k + 1.0L));
            f += tf;
            g += tg;
        }
        return std::log(c1 * f - c2 * g);
    }
    const long double x = 2.0L / 3.0L * z * std::sqrt(z), a1 = 0.25L - 1.0L / 9.0L;
    long double b = 2.0L * (1.0L + x), d = 1.0L / b, h = d, delh = d, q1 = 0.0L, q2 = 1.0L, q = a1, c = a1,
                a = -a1, s = 1.0L + q * delh;
    for (int i = 2; i < 10000; ++i) {
        a -= 2.0L * (i - 1);
        c = -a * c / i;
        const long double qnew = (q1 - b * q2) / a;
        q1 = q2;
        q2 = qnew;
        q += c * qnew;
        b += 2.0L;
        d = 1.0L / (b + a * d);
        delh = (b * d - 1.0L) * delh;
        h += delh;
        const long double dels = q * delh;
        s += dels;
        if (std::fabs(dels / s) < 1e-21L) break;
    }
    return 0.5L * std::log(z / 3.0L) - std::log(std::numbers::pi_v<long double>) +
           0.5L * std::log(std::numbers::pi_v<long double> / (2.0L * x)) - x - std::log(s);
}

// The inverse at t of a Laplace transform F(p) by Stehfest's sum of N
// terms (Stehfest 1970, Communications of the ACM 13, 47-49).
template <class Transform>
long double stehfest(const Transform& F, long double t, int N) {
    auto factorial = [](int k) { return std::tgamma(static_cast<long double>(k) + 1.0L); };
    const int h = N / 2;
    long double sum = 0.0L;
    for (int k = 1; k <= N; ++k) {
        long double v = 0.0L;
        for (int j = (k + 1) / 2; j <= std::min(k, h); ++j)
            v += std::pow(static_cast<long double>(j), h) * factorial(2 * j) /
                 (factorial(h - j) * factorial(j) * factorial(j - 1) * factorial(k - j) *
                  factorial(2 * j - k));
        sum += ((k + h) % 2 == 1 ? -v : v) * F(k * std::numbers::ln2_v<long double> / t);
    }
    return sum * std::numbers::ln2_v<long double> / t;
}

// C / C0 about a well injecting water of C0 at the rate Q from t = 0 into
// an aquifer of thickness b and porosity n, the concentration held at C0 on
// the well's radius rw, dispersion alpha v (Moench and Ogata 1981): in rho
// = r / alpha and tau = A t / alpha^2, A = Q / (2 pi b n), the transform
// C(rho, p) = exp((rho - rho_w) / 2) Ai(p^1/3 (rho + 1 / (4 p))) / (p
// Ai(p^1/3 (rho_w + 1 / (4 p)))), inverted by Stehfest's sum of 20
// terms. Its middle lies near the front of the injected water, r^2 = 2 A t.
double moenchOgata(double r, double t, double A, double alpha, double rw) {
    const long double rho = r / alpha, rhow = rw / alpha;
    auto F = [rho, rhow](long double p) {
        const long double c = std::cbrt(p);
        return std::exp((rho - rhow) / 2.0L + lnAiry(c * (rho + 0.25L / p)) -
                        lnAiry(c * (rhow + 0.25L / p))) /
               p;
    };
    return static_cast<double>(stehfest(F, A * t / (alpha * alpha), 20));
}

TEST(VerificationBook, RadialReferenceAgainstItsTables) {
    // Airy's function as Abramowitz and Stegun's table 10.11 gives it, by
    // its power series and by the Bessel function.
    for (auto [z, ai] : {std::pair{0.0, 0.355028053887817}, std::pair{1.0, 0.135292416312881},
                         std::pair{2.0, 0.0349241304232744}, std::pair{5.0, 1.083444281360744e-4},
                         std::pair{10.0, 1.104753255289869e-10}})
        EXPECT_NEAR(std::exp(static_cast<double>(lnAiry(z))), ai, 1e-9 * ai) << z;
    // Across the switch of the two forms Ai'' = z Ai: a step of one in
    // 1e9 between them would leave the second difference 10 % off.
    {
        const long double z = 2.0L, h = 0.01L, ai = std::exp(lnAiry(z));
        const long double second = (std::exp(lnAiry(z + h)) - 2.0L * ai + std::exp(lnAiry(z - h))) / (h * h);
        EXPECT_NEAR(static_cast<double>(second / (z * ai)), 1.0, 1e-3);
    }
    // Stehfest's sum on the transform of Ogata and Banks's held source,
    // exp((v - sqrt(v^2 + 4 D p)) x / (2 D)) / p, about its front.
    for (double x : {10.0, 15.0, 20.0, 25.0, 30.0}) {
        auto F = [x](long double p) { return std::exp((1.0L - std::sqrt(1.0L + 4.0L * p)) * x / 2.0L) / p; };
        EXPECT_NEAR(static_cast<double>(stehfest(F, 20.0L, 20)), ogataBanks(x, 20.0, 1.0, 1.0, 0.0), 2e-3)
            << x;
    }
    // Far from the well against the dispersivity, its front is Hoopes and
    // Harleman's: C / C0 = 0.5 at r^2 = 2 A t within a tenth of the
    // front's spread sqrt(2 alpha r / 3).
    const double A = 100.0, t = 50.0, front = std::sqrt(2.0 * A * t);
    EXPECT_NEAR(moenchOgata(front, t, A, 0.1, 0.01), 0.5, 0.02);
}

// A quarter of the plane about a well, its western and southern edges (no
// flow) the axes through the well: 30 m x 30 m of one unconfined layer
// (bottom 0 m, top 20 m, heads of 10 m given on the outer faces of the
// eastern column and the northern row, kf 1e-2 m/s), ne 0.20, ns 0.05. A
// quarter of the well, 25 m3/d of 1 kg/m3 (Q = 100 m3/d), goes into the
// corner cell; dispersivity 1 m (the transversal one a tenth of it),
// transport steps of 0.05 days. The mound of the well is a few millimetres
// (Q / (2 pi T) ln(30 m / 0.5 m) = 7 mm): the layer's saturated thickness
// is 10 m within 0.1 %, A = 100 / (2 pi x 10 x 0.25) = 6.366 m2/d and the
// front r = sqrt(2 A t) at 11.3 m and 16.0 m after 10 and 20 days. The
// reference, Moench and Ogata's with the well's radius 0.1 m (a tenth of
// the dispersivity; 0.5 m would lift it by 0.007 at the front), at the
// cells' centres, r from the corner of the plane (the well's axis): on the
// x axis, the diagonal and the y axis; the front on the first row where
// the cells' concentrations pass 0.5 against where the reference does;
// and the mass balance: the cells' solute, sum c (h - zu) (ne + ns) area, is what the
// well brought, Q C0 t / 4, less what left (the outer edge's C below
// 0.01).
TEST(VerificationBook, RadialInjection) {
    BookTable book("radial-injection");
    const double side = 30.0, Q = 100.0, b = 10.0, porosity = 0.25, alpha = 1.0;
    const double A = Q / (2.0 * std::numbers::pi * b * porosity);
    struct Variant {
        std::string what;
        double dx, dy;
        std::string unit;
        double perDay, bound;
        Block block;
    };
    const std::vector<Variant> variants = {{"cells of 1 m", 1.0, 1.0, "day", 1.0, 0.03, {}},
                                           {"cells of 0.5 m", 0.5, 0.5, "day", 1.0, 0.03, {}},
                                           {"cells of 1 m x 0.5 m, hours", 1.0, 0.5, "hour", 24.0, 0.03, {}},
                                           {"cells of 1 m, a magnifier 2 x 2 x 1 over 8 m to 14 m x 0 to 6 m",
                                            1.0, 1.0, "day", 1.0, 0.03, Block{2, 2, 9, 14, 1, 6}}};
    const std::vector<double> days = {10.0, 20.0};
    for (const Variant& var : variants) {
        SCOPED_TRACE(var.what);
        const int n = static_cast<int>(std::lround(side / var.dx)),
                  rows = static_cast<int>(std::lround(side / var.dy));
        Model m = transportPlane(n, rows, var.dx, var.dy, 10.0, var.unit, days.back() * var.perDay,
                                 {"#migrat", "", "", "", "1"}, alpha);
        migrationBoundary(m, "wel", 1, 1, "2", Q / 4.0, "1.0000");
        for (int jz = 1; jz <= rows; ++jz) migrationBoundary(m, "spr", n, jz, "1", 10.0, "0.0000");
        for (int is = 1; is < n; ++is) migrationBoundary(m, "spo", is, rows, "1", 10.0, "0.0000");
        outputDays(m, days, var.perDay);
        m.control.push_back({"#dtimig", "", "", "", "0", wholerun::fixed(0.05 * var.perDay, 4)});
        addBlock(m, var.block);
        const ModelRun r = wholerun::runModel(m, "book_radial");
        ASSERT_EQ(r.status, 0) << r.report();
        for (double t : days) {
            const std::string label = wholerun::fixed(t * var.perDay, 0),
                              at = "t = " + wholerun::fixed(t, 0) + " d";
            const std::vector<PlaneCell> cells = planeCells(r, label, m, var.block);
            ASSERT_FALSE(cells.empty()) << r.report();
            auto radius = [](const PlaneCell& c) { return std::hypot(c.x, c.y); };
            auto reference = [&](const PlaneCell& c) { return moenchOgata(radius(c), t, A, alpha, 0.1); };
            auto nearestTo = [&cells](double px, double py) {
                const PlaneCell* best = &cells.front();
                for (const PlaneCell& c : cells)
                    if (std::hypot(c.x - px, c.y - py) < std::hypot(best->x - px, best->y - py)) best = &c;
                return *best;
            };
            // The front: 2 A t = r^2.
            const double front = std::sqrt(2.0 * A * t);
            for (auto [distance, dir] : {std::pair{0.6, 'x'}, std::pair{0.8, 'x'}, std::pair{1.0, 'x'},
                                         std::pair{1.2, 'x'}, std::pair{1.0, 'd'}, std::pair{1.0, 'y'}}) {
                const double d = distance * front;
                const PlaneCell c = dir == 'x' ? nearestTo(d, 0.0)
                                    : dir == 'y'
                                        ? nearestTo(0.0, d)
                                        : nearestTo(d / std::numbers::sqrt2, d / std::numbers::sqrt2);
                book.add(var.what,
                         at + ", x = " + wholerun::fixed(c.x, 2) + " m, y = " + wholerun::fixed(c.y, 2) +
                             " m (r = " + wholerun::fixed(radius(c), 2) + " m), C / C0",
                         reference(c), c.c, var.bound);
            }
            // The front along the x axis: where the cells of the first
            // row (and the magnifier's sub-cells within it) pass 0.5, by
            // their radii, against the radius where the reference does (by
            // bisection; a little inside r = sqrt(2 A t)).
            std::vector<std::pair<double, double>> axis;
            for (const PlaneCell& c : cells)
                if (c.y < 0.5 * var.dy + 1e-6) axis.emplace_back(radius(c), c.c);
            std::sort(axis.begin(), axis.end());
            double half = std::nan("");
            for (size_t k = 1; k < axis.size() && std::isnan(half); ++k)
                if (axis[k - 1].second >= 0.5 && axis[k].second < 0.5)
                    half = axis[k - 1].first + (axis[k - 1].second - 0.5) /
                                                   (axis[k - 1].second - axis[k].second) *
                                                   (axis[k].first - axis[k - 1].first);
            double inside = 0.5 * front, outside = 1.5 * front;
            while (outside - inside > 1e-4) {
                const double mid = 0.5 * (inside + outside);
                (moenchOgata(mid, t, A, alpha, 0.1) > 0.5 ? inside : outside) = mid;
            }
            book.add(var.what, at + ", the front (C / C0 = 0.5) along the x axis, r (m)",
                     0.5 * (inside + outside), half, 0.25, 2);
            // The mass balance (kg).
            double mass = 0.0;
            for (const PlaneCell& c : cells) mass += c.c * c.h * porosity * c.area;
            book.add(var.what, at + ", the solute of the cells (kg)", Q * t / 4.0, mass, 1e-3 * Q * t / 4.0,
                     2);
        }
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// The random walk on Ogata and Banks's column

// Ogata and Banks's column carried by particles (#random in place of
// #migrat): 100 m in one row of cells of 1 m x 1 m, one unconfined layer
// (bottom 0 m, top 20 m, kf 1e-2 m/s), ne 0.20 and ns 0.05, given heads of
// 10 m and 9.9710 m on the end faces: Dupuit's flow 2.500 m2/d through a
// saturated thickness of 9.986 m (within 0.15 %), the front's velocity
// 1.001 m/d; dispersivity 1 m; the first cell held at 1 kg/m3. Particles
// of 0.001 kg in a store of 200,000: a cell at C holds N = C V / 0.001
// particles (V = 1 m x 1 m x 9.986 m x 0.25, 2,497 at C = 1), and its
// concentration scatters by C / sqrt(N) = sqrt(C 0.001 / V). The
// reference is Ogata and Banks's form averaged over each cell (Simpson's
// rule over its width); each cell's concentration lies within 4 of its
// standard errors of it, and the mean of the errors over the cells from 5
// m to 60 m within 4 standard errors of that mean, sqrt(sum sigma^2) / n.
TEST(VerificationBook, RandomWalkOgataBanks) {
    BookTable book("random-walk");
    const double length = 100.0, K = 1e-2 * kDay, h1 = 10.0, h2 = 9.9710, alpha = 1.0, particle = 0.01;
    const double flux = K * (h1 * h1 - h2 * h2) / (2.0 * length), b = 0.5 * (h1 + h2), v = flux / (b * 0.25);
    struct Variant {
        std::string what;
        double dx, dy;
        std::string unit;
        double perDay;
        std::vector<double> days, distances;
        double from, to;     // the cells of the mean error (m from the held cell's face)
        double bound = 0.0;  // 0: 4 standard errors
    };
    const std::vector<Variant> variants = {
        {"cells of 5 m", 5.0, 1.0, "day", 1.0, {20.0, 40.0}, {7.5, 12.5, 17.5, 22.5, 27.5, 37.5}, 5.0, 60.0},
        {"cells of 5 m x 2 m, hours", 5.0, 2.0, "hour", 24.0, {40.0}, {17.5, 27.5, 37.5, 47.5}, 5.0, 60.0},
        {"cells of 10 m", 10.0, 1.0, "day", 1.0, {20.0, 40.0}, {15.0, 25.0, 35.0}, 10.0, 60.0},
        {"cells of 10 m, hours", 10.0, 1.0, "hour", 24.0, {20.0, 40.0}, {15.0, 25.0, 35.0}, 10.0, 60.0},
        {"cells of 1 m", 1.0, 1.0, "day", 1.0, {20.0}, {3.5, 7.5, 11.5}, 1.0, 12.0}};
    for (const Variant& var : variants) {
        const std::vector<double>& days = var.days;
        SCOPED_TRACE(var.what);
        const int n = static_cast<int>(std::lround(length / var.dx));
        Model m = transportPlane(n, 1, var.dx, var.dy, h1, var.unit, days.back() * var.perDay,
                                 {"#random", "", "", "", "200", wholerun::fixed(particle, 4)}, alpha);
        for (auto [name, is, art, value, c] :
             {std::tuple{"spl", 1, "1", h1, "0.0000"}, std::tuple{"spr", n, "1", h2, "0.0000"},
              std::tuple{"con", 1, "m", 0.0, "1.0000"}}) {
            migrationBoundary(m, name, is, 1, art, value, c);
        }
        outputDays(m, days, var.perDay);
        const ModelRun r = wholerun::runModel(m, "book_rwalk");
        ASSERT_EQ(r.status, 0) << r.report();
        for (double t : days) {
            const std::string label = wholerun::fixed(t * var.perDay, 0),
                              at = "t = " + wholerun::fixed(t, 0) + " d";
            const std::vector<PlaneCell> cells = planeCells(r, label, m, Block{});
            ASSERT_EQ(cells.size(), static_cast<size_t>(n)) << r.report();
            // A cell's centre from the held cell's outflow face, the
            // reference over the cell and the standard error of its
            // particles' concentration.
            auto face = [&](const PlaneCell& c) { return c.x - (m.centreX(1) - m.x0) - var.dx / 2.0; };
            auto reference = [&](const PlaneCell& c) {
                const double x = face(c);
                double sum = 0.0;
                const double step = var.dx / 20.0;
                for (int k = 0; k <= 20; ++k)
                    sum += (k == 0 || k == 20 ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0)) *
                           ogataBanks(std::max(x - 0.5 * var.dx + k * step, 0.0), t * kDay, v / kDay,
                                      alpha * v / kDay, 0.0);
                return sum * step / 3.0 / var.dx;
            };
            auto sigma = [&](const PlaneCell& c) {
                return std::sqrt(std::max(reference(c), 0.0) * particle / (c.h * 0.25 * c.area));
            };
            for (double distance : var.distances) {
                const PlaneCell& c = cells[static_cast<size_t>(std::lround(distance / var.dx + 0.5))];
                book.add(var.what, at + ", x = " + wholerun::fixed(face(c), 1) + " m, C / C0", reference(c),
                         c.c, var.bound > 0.0 ? var.bound : 4.0 * sigma(c));
            }
            double mean = 0.0, variance = 0.0;
            int count = 0;
            for (const PlaneCell& c : cells) {
                if (face(c) < var.from || face(c) > var.to) continue;
                mean += c.c - reference(c);
                variance += sigma(c) * sigma(c);
                ++count;
            }
            book.add(var.what,
                     at + ", the mean error from " + wholerun::fixed(var.from, 0) + " m to " +
                         wholerun::fixed(var.to, 0) + " m",
                     0.0, mean / count, var.bound > 0.0 ? var.bound : 4.0 * std::sqrt(variance) / count, 4);
            // The solute beyond the held cell: the cells' c (h - zu) (ne +
            // ns) area against the reference's mean over each cell times
            // its water (n A (v t + D / v) once the front has left the face:
            // 52.5 kg after 20 days at 2.497 m3 of water a metre), within 4
            // standard errors of its particles, sqrt(M / m) m.
            double solute = 0.0, expected = 0.0;
            for (const PlaneCell& c : cells) {
                if (face(c) < 0.0) continue;
                double over = 0.0;  // the reference's mean over the cell's width (Simpson's rule)
                for (int k = 0; k <= 40; ++k)
                    over += (k == 0 || k == 40 ? 1.0 : (k % 2 == 1 ? 4.0 : 2.0)) *
                            ogataBanks(face(c) + var.dx * (k / 40.0 - 0.5), t * kDay, v / kDay,
                                       alpha * v / kDay, 0.0);
                solute += c.c * c.h * 0.25 * c.area;
                expected += over / 120.0 * c.h * 0.25 * c.area;
            }
            book.add(var.what, at + ", the solute beyond the held cell (kg)", expected, solute,
                     4.0 * std::sqrt(expected / particle) * particle, 2);
        }
    }
    book.keep();
}

// The outflow of a column full of the held concentration: Ogata and
// Banks's column of 50 m on cells of 5 m (its given heads 10 m and 9.9855
// m, the front's velocity 1.00 m/d, dispersivity 1 m), particles of 0.01
// kg, after 80 days, when the front of the held cell has passed its
// outflow end by 30 m (C / C0 = 1 - 0.5 erfc(30 / 2 sqrt(80)) = 0.99 at the
// end): every cell holds C0 within 4 standard errors of its particle count,
// sqrt(C0 m / V) (0.028 at V = 12.5 m3), the end cell beside the given
// head's edge as well, in days and in hours: the edge passes out the
// particles that reach it, as the water leaving carries the end cell's
// concentration (an edge that let out only those the water alone carried
// across, its jumps reflected, held 0.88 there; one that let out only those
// whose whole move ended beyond it as well, 1.47).
TEST(RandomWalkOutflow, TheEdgePassesTheConcentrationItHolds) {
    const double length = 50.0, K = 1e-2 * kDay, h1 = 10.0, h2 = 9.9855, particle = 0.01, dx = 5.0, t = 80.0;
    const double flux = K * (h1 * h1 - h2 * h2) / (2.0 * length), b = 0.5 * (h1 + h2), v = flux / (b * 0.25);
    const int n = static_cast<int>(std::lround(length / dx));
    for (const std::string unit : {"day", "hour"}) {
        SCOPED_TRACE(unit);
        const double perDay = unit == "hour" ? 24.0 : 1.0;
        Model m = transportPlane(n, 1, dx, 1.0, h1, unit, t * perDay,
                                 {"#random", "", "", "", "200", wholerun::fixed(particle, 4)}, 1.0);
        for (auto [name, is, art, value, c] :
             {std::tuple{"spl", 1, "1", h1, "0.0000"}, std::tuple{"spr", n, "1", h2, "0.0000"},
              std::tuple{"con", 1, "m", 0.0, "1.0000"}}) {
            migrationBoundary(m, name, is, 1, art, value, c);
        }
        outputDays(m, {t}, perDay);
        const ModelRun r = wholerun::runModel(m, "rwalk_outflow_edge");
        ASSERT_EQ(r.status, 0) << r.report();
        const std::vector<PlaneCell> cells = planeCells(r, wholerun::fixed(t * perDay, 0), m, Block{});
        ASSERT_EQ(cells.size(), static_cast<size_t>(n)) << r.report();
        for (const PlaneCell& c : cells) {
            const double face = c.x - (m.centreX(1) - m.x0) - dx / 2.0;  // the centre from the held cell's face
            const double reference = face < 0.0 ? 1.0 : ogataBanks(face, t * kDay, v / kDay, v / kDay, 0.0);
            EXPECT_GT(reference, 0.98);
            EXPECT_NEAR(c.c, reference, 4.0 * std::sqrt(particle / (c.h * 0.25 * c.area))) << "x = " << c.x;
        }
    }
}

// ---------------------------------------------------------------------------
// The random walk in 2-D

// A continuous point source in uniform flow carried by particles: a plane
// of one confined layer (bottom 0 m, 10 m thick below heads near 100 m,
// specific storage 1e-9 1/m, kf 1e-4 m/s, ne 0.20, ns 0.05), 70 m long and
// 15 m wide, heads on the end faces of every row falling by 0.25 / 8.64 a
// metre: the flux q = 0.25 m/d, the pore velocity v = q / (ne + ns) = 1
// m/d; #disper 1 (aL = 1 m, aT = 0.1 m: DL = 1, DT = 0.1 m2/d), a well of
// 0.05 m3/d of water of 200 kg/m3 (10 kg/d, 2 % of the water through its
// cell) 9 m from the western end in the middle row. Particles of 0.04 kg.
//
// A particle released at the age a lies about the source at v a along the
// flow, spread by 2 DL a along it and 2 DT a across it; the source releases
// them evenly in time and across its cell, so that after t the plume holds
// the inflow's mass M = Q C0 t, its centre lies v t / 2 downstream and its
// variances are DL t + v^2 t^2 / 12 along the flow and DT t across it, each
// with dx^2 / 6 (dy^2 / 6) of the release across the source cell and of
// the cells that hold the particles. Their fourth central moments, v^4 t^4
// / 80 + DL v^2 t^3 / 2 + 4 DL^2 t^2 along and 4 DT^2 t^2 across, give the
// standard errors of N = M / m particles: sqrt(m2 / N) of the centre,
// sqrt((m4 - m2^2) / N) of a variance; each is held within 4 of them. The
// mass is whole particles: within 0.1 %.
TEST(VerificationBook, RandomWalkPointSourceIn2D) {
    BookTable book("random-walk-2d");
    const double K = 1e-4 * kDay, q = 0.25, porosity = 0.25, v = q / porosity, aL = 1.0, DL = aL * v,
                 DT = 0.1 * aL * v, b = 10.0, rate = 0.05, c0 = 200.0, particle = 0.04;
    const double length = 70.0, width = 15.0, source = 9.0;
    struct Variant {
        std::string what;
        double dx, dy;
        std::string unit;
        double perDay;
        std::vector<double> days;
    };
    const std::vector<Variant> variants = {{"cells of 1 m", 1.0, 1.0, "day", 1.0, {15.0, 30.0}},
                                           {"cells of 2 m x 1 m", 2.0, 1.0, "day", 1.0, {30.0}},
                                           {"cells of 1 m, hours", 1.0, 1.0, "hour", 24.0, {30.0}}};
    for (const Variant& var : variants) {
        SCOPED_TRACE(var.what);
        const int n = static_cast<int>(std::lround(length / var.dx)),
                  rows = static_cast<int>(std::lround(width / var.dy));
        Model m = transportPlane(n, rows, var.dx, var.dy, 100.0, var.unit, var.days.back() * var.perDay,
                                 {"#random", "", "", "", "200", wholerun::fixed(particle, 4)}, aL);
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::aquifer(0.0, 10.0, "1.00", -4, 100.0);
            c["NS"] = "0.05";
            c["S0EXP"] = "-9";
            return c;
        };
        const double drop = q / K * length;
        for (int jz = 1; jz <= rows; ++jz) {
            migrationBoundary(m, "spl", 1, jz, "1", 100.0, "0.0000");
            migrationBoundary(m, "spr", n, jz, "1", 100.0 - drop, "0.0000");
        }
        const int is = static_cast<int>(source / var.dx) + 1, jz = rows / 2 + 1;
        migrationBoundary(m, "src", is, jz, "2", rate, wholerun::fixed(c0, 4));
        outputDays(m, var.days, var.perDay);
        const ModelRun r = wholerun::runModel(m, "book_rwalk2d");
        ASSERT_EQ(r.status, 0) << r.report();
        const double xs = m.centreX(is) - m.x0, ys = m.centreY(jz) - m.y0;
        for (double t : var.days) {
            const std::string label = wholerun::fixed(t * var.perDay, 0),
                              at = "t = " + wholerun::fixed(t, 0) + " d";
            const std::vector<PlaneCell> cells = planeCells(r, label, m, Block{});
            ASSERT_EQ(cells.size(), static_cast<size_t>(n * rows)) << r.report();
            double mass = 0.0, sx = 0.0, sy = 0.0;
            for (const PlaneCell& c : cells) {
                const double w = c.c * porosity * b * c.area;
                mass += w;
                sx += w * c.x;
                sy += w * c.y;
            }
            const double mx = sx / mass, my = sy / mass;
            double vx = 0.0, vy = 0.0;
            for (const PlaneCell& c : cells) {
                const double w = c.c * porosity * b * c.area;
                vx += w * (c.x - mx) * (c.x - mx);
                vy += w * (c.y - my) * (c.y - my);
            }
            vx /= mass;
            vy /= mass;
            const double M = rate * c0 * t, N = M / particle;
            const double m2x = DL * t + v * v * t * t / 12.0, m2y = DT * t;
            const double m4x =
                             std::pow(v * t, 4) / 80.0 + DL * v * v * t * t * t / 2.0 + 4.0 * DL * DL * t * t,
                         m4y = 4.0 * DT * DT * t * t;
            book.add(var.what, at + ", the plume's mass (kg)", M, mass, 1e-3 * M, 2);
            book.add(var.what, at + ", its centre downstream of the source (m)", v * t / 2.0, mx - xs,
                     4.0 * std::sqrt(m2x / N));
            book.add(var.what, at + ", its centre across the flow (m)", 0.0, my - ys,
                     4.0 * std::sqrt(m2y / N));
            book.add(var.what, at + ", its variance along the flow (m2)", m2x + var.dx * var.dx / 6.0, vx,
                     4.0 * std::sqrt((m4x - m2x * m2x) / N));
            book.add(var.what, at + ", its variance across the flow (m2)", m2y + var.dy * var.dy / 6.0, vy,
                     4.0 * std::sqrt((m4y - m2y * m2y) / N));
        }
    }
    book.keep();
}

// ---------------------------------------------------------------------------
// Henry's seawater intrusion

// The bottom of the 0.5 isochlor of a vertical section: the distance from
// the sea's face (x = length) to where the concentration of the bottom
// layer's cells falls through half the sea's, going landward, linearly
// between the centres of the two cells it falls between; 0 where the
// cell next to the sea holds less than half the sea's, the section's
// length where every cell holds at least that.
double toeFromSea(std::vector<std::pair<double, double>> bottom, double length, double sea) {
    std::sort(bottom.begin(), bottom.end());
    for (size_t k = bottom.size(); k-- > 1;) {
        const auto [x1, c1] = bottom[k - 1];
        const auto [x2, c2] = bottom[k];
        if (c2 >= 0.5 * sea && c1 < 0.5 * sea)
            return length - (x1 + (0.5 * sea - c1) / (c2 - c1) * (x2 - x1));
    }
    return bottom.empty() || bottom.back().second < 0.5 * sea ? 0.0 : length;
}

TEST(VerificationBook, HenryToeFromTheCells) {
    // Half the sea's 25 kg/m3 between the centres 0.05 m and 0.15 m from
    // the sea: 20 and 10 kg/m3 there put it a quarter of the way from the
    // 10, 0.125 m from the sea.
    EXPECT_NEAR(toeFromSea({{1.85, 10.0}, {1.95, 20.0}, {1.75, 2.0}}, 2.0, 25.0), 0.125, 1e-12);
    EXPECT_NEAR(toeFromSea({{1.95, 25.0}, {1.85, 25.0}, {1.75, 12.5}, {1.65, 0.0}}, 2.0, 25.0), 0.25, 1e-12);
    EXPECT_EQ(toeFromSea({{1.95, 10.0}, {1.85, 5.0}}, 2.0, 25.0), 0.0);
    EXPECT_EQ(toeFromSea({{1.95, 25.0}, {0.05, 25.0}}, 2.0, 25.0), 2.0);
}

// Henry's problem (Henry 1964) in the standard form of Voss and Souza
// (1987) and Simpson and Clement (2004): a vertical section 2 m long and
// 1 m deep, a confined aquifer of kf 1e-2 m/s and porosity 0.35, fresh
// water entering its landward face at 6.6e-5 m3/s per metre of width, the
// sea standing 1 m above its bottom on the seaward face, seawater 1025
// kg/m3 (the one component at 25 kg/m3, the water 1000 kg/m3 plus it), no
// mechanical dispersion (#disper 0: the default of 10 m would flush a
// section of 2 m fresh) and the diffusion coefficient 18.8571e-6 m2/s of
// the pore water (porosity times it 6.6e-6 m2/s: Henry's b = 0.1). The
// section is one row 1 m wide of layers of equal thickness; the inflow is
// a given flow of 6.6e-5 / layers m3/s in each cell of the first column at
// 0 kg/m3; the sea a given head of 1 m in each layer (the head of the
// sea's hydrostatic pressure at any depth, at the seawater's density)
// whose water brings 25 kg/m3, on the seaward faces of the last column;
// or, as Henry held the sea's face at the seawater's concentration, a
// column of the sea beyond x = 2 m, as wide as the section's, held at 25
// kg/m3 (kind m) with the given heads on its outer faces. The section
// starts full of seawater at rest (heads 1 m) and runs in flow steps of a
// quarter of an hour (or shorter, so that no volume is joined with a
// vertical neighbour) for a day, past the steady state (its pore water of
// 0.7 m3 is renewed in 3 hours; the toe stands still from 12 to 24
// hours). The toe, where the 0.5 isochlor meets the bottom, is read from
// the bottom layer's cells, whose centres lie half a layer above the
// bottom. The published toe of the standard problem lies 0.62 m from the
// sea (x = 1.38 m, Segol's 1994 solution, which the codes of Simpson and
// Clement 2004 meet within a few centimetres). Whatever the sea's form, it
// takes back all the fresh water at the steady state, 5.702 m3/d.
struct HenrySection {
    int columns, layers;
    bool heldSea;            // a column of the sea held at 25 kg/m3 beyond x = 2 m
    bool density;            // false: #tracer
    std::string diffusion;   // #diffus, x 1e-5 m2/s
    double initial = 25.0;   // kg/m3 at the start
    bool seaBeyond = false;  // the given heads in a further column beyond the held one
    double step = 0.25;      // #dtmax, h
};

struct HenryRun {
    double toe12 = std::nan(""), toe24 = std::nan(""), seaWater = std::nan(""), middle = std::nan("");
    bool combined = false;  // the transport joined volumes with a vertical neighbour
};

HenryRun henrySection(const HenrySection& s, const std::string& name) {
    const double length = 2.0, depth = 1.0, inflow = 6.6e-5 * kDay, sea = 25.0;
    const double dx = length / s.columns, dz = depth / s.layers;
    const int columns = s.columns + (s.heldSea ? 1 : 0) + (s.seaBeyond ? 1 : 0);
    Model m;
    m.name = name;
    m.columns = columns;
    m.layers = s.layers;
    m.dx.assign(static_cast<size_t>(columns), dx);
    m.dy = {1.0};
    m.cell = [&](int, int, int mg) {
        NamedRow c = wholerun::aquifer(depth - mg * dz, dz, "1.00", -2, depth);
        c["NE"] = "0.35";
        c["NS"] = "0.00";
        c["S0EXP"] = "-6";
        return c;
    };
    m.control = wholerun::unitRun("hour", 0.0, 24.0, s.step);
    m.control.push_back({"#migrat", "", "", "", "1"});
    if (!s.density) m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", "0.0"});
    m.control.push_back({"#diffus", "", "", "", "", s.diffusion, "-5"});
    if (s.initial > 0.0) m.control.push_back({"#rh1", "", "", "", "", wholerun::fixed(s.initial, 1)});
    migrationBoundaries(m);
    for (int mg = 1; mg <= s.layers; ++mg) {
        for (auto [boundary, is, art, value] :
             {std::tuple{"lnd", 1, "2", inflow / s.layers},
              std::tuple{"sea", columns, "1", depth},
              std::tuple{"sal", s.columns + 1, "m", 0.0}}) {
            if (std::string(boundary) == "sal" && !s.heldSea) continue;
            wholerun::addBoundary(m,
                                  {{"NAME", boundary},
                                   {"IS", std::to_string(is)},
                                   {"JZ", "1"},
                                   {"MG", std::to_string(mg)},
                                   {"ART", art}},
                                  wholerun::fixed(value, 4), "0");
            m.tables["rabe"].rows.back()["MIG1"] = std::string(boundary) == "lnd" ? "0.0000" : "25.0000";
        }
    }
    outputDays(m, {0.5, 1.0}, 24.0);
    for (NamedRow& r : m.tables["rmas"].rows) r["RAND"] = "1";
    const ModelRun r = wholerun::runModel(m, "book_henry_" + name);
    HenryRun out;
    EXPECT_EQ(r.status, 0) << r.report();
    if (r.status != 0) return out;
    // The bottom layer's cells of the section (the sea's column left out).
    auto bottom = [&](const std::string& label) {
        std::vector<std::pair<double, double>> cells;
        for (const Record& c : r.results(label, "res0"))
            if (ModelRun::whole(c, "MG") == s.layers && ModelRun::whole(c, "IS") <= s.columns)
                cells.emplace_back(ModelRun::number(c, "XM") - m.x0, ModelRun::number(c, "RH1"));
        EXPECT_EQ(cells.size(), static_cast<size_t>(s.columns)) << r.report();
        return cells;
    };
    out.combined = r.protocol().find("finite volumina are combined") != std::string::npos;
    out.toe12 = toeFromSea(bottom("12"), length, sea);
    out.toe24 = toeFromSea(bottom("24"), length, sea);
    out.middle = nearest(bottom("24"), 0.5 * length + 0.5 * dx).second;
    out.seaWater = flowOfAll(r, "24", "sea");
    return out;
}

TEST(VerificationBook, HenrySeawaterIntrusion) {
    BookTable book("henry");
    const double fresh = 6.6e-5 * kDay, published = 0.62;
    struct Variant {
        std::string what, name;
        HenrySection section;
        double toeBound;
    };
    // In flow steps of a quarter of an hour the volumes beside the sea,
    // whose sub-step bound lies below 12 x 9 s, are joined with a vertical
    // neighbour: the layers there hold their concentration in pairs, and
    // the toe is that of a coarser grid. In steps of 0.05 h (the limit 12 x
    // 1.8 s) no volume of the cells of 0.1 m is joined, in steps of 0.02 h
    // none of the cells of 0.05 m. The bounds of the toe on those grids:
    // the reference's few centimetres and the grid's error, about a cell
    // (0.1 m). The joined grid keeps bounds that hold it where it stands
    // (stated): the sea a given head 0.035 m short, a held column 0.17 m.
    const std::vector<Variant> variants = {
        {"cells of 0.1 m x 0.1 m, steps of 0.05 h, the sea a given head", "hnsf",
         {20, 10, false, true, "1.88571", 25.0, false, 0.05}, 0.10},
        {"cells of 0.1 m x 0.1 m, steps of 0.05 h, the sea a held column", "hnsh",
         {20, 10, true, true, "1.88571", 25.0, false, 0.05}, 0.10},
        {"cells of 0.1 m x 0.1 m, the sea a given head", "hnrf", {20, 10, false, true, "1.88571"}, 0.10},
        {"cells of 0.1 m x 0.1 m, the sea a held column", "hnrh", {20, 10, true, true, "1.88571"}, 0.20},
        {"cells of 0.05 m x 0.05 m, steps of 0.02 h, the sea a given head", "hnzf",
         {40, 20, false, true, "1.88571", 25.0, false, 0.02}, 0.10},
        {"cells of 0.05 m x 0.05 m, steps of 0.02 h, the sea a held column", "hnzh",
         {40, 20, true, true, "1.88571", 25.0, false, 0.02}, 0.10}};
    std::map<std::string, double> toes;
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.what);
        const HenryRun h = henrySection(v.section, v.name);
        toes[v.name] = h.toe24;
        EXPECT_EQ(h.combined, v.section.step > 0.1) << "volumes joined";
        book.add(v.what, "the toe of the 0.5 isochlor from the sea after 24 h, m", published, h.toe24, v.toeBound);
        book.add(v.what, "the toe's move from 12 h to 24 h, m", 0.0, h.toe24 - h.toe12, 0.01);
        book.add(v.what, "the sea's water after 24 h, m3/d", -fresh, h.seaWater, 0.01);
    }
    // The toe of each form of the sea on unjoined cells of 0 m, from the
    // cells of 0.1 m and 0.05 m by the scheme's first order, 2 t(h / 2) -
    // t(h): the held column, Henry's sea, within the reference's few
    // centimetres; the given head, whose face brings the sea's water only
    // where it flows in, a cell beyond.
    book.add("the sea a held column, unjoined, extrapolated to cells of 0 m",
             "the toe of the 0.5 isochlor after 24 h, m", published, 2.0 * toes["hnzh"] - toes["hnsh"], 0.05);
    book.add("the sea a given head, unjoined, extrapolated to cells of 0 m",
             "the toe of the 0.5 isochlor after 24 h, m", published, 2.0 * toes["hnzf"] - toes["hnsf"], 0.10);
    // The sea's boundaries alone: the section's bottom layer as a strip of
    // one layer 1 m thick without density, diffusion or dispersion, the
    // section's inflow of 5.702 m3/d at 0 kg/m3 in its first cell and the
    // sea of 25 kg/m3 downstream, the strip clean at the start. No solute
    // can reach a cell upstream of the sea against the flow of 17 m/d:
    // after 24 hours the middle of the strip holds 0 kg/m3, whether the sea
    // is a given head, a held column, or a held column that passes its
    // water on to a further column of the sea holding the given heads.
    const std::vector<Variant> strips = {{"one layer, no density, no diffusion, the sea a given head",
                                          "hnr1",
                                          {20, 1, false, false, "0.0", 0.0},
                                          0.0},
                                         {"one layer, no density, no diffusion, the sea a held column",
                                          "hnr2",
                                          {20, 1, true, false, "0.0", 0.0},
                                          0.0},
                                         {"one layer, no density, no diffusion, a held column before the sea",
                                          "hnr3",
                                          {20, 1, true, false, "0.0", 0.0, true},
                                          0.0}};
    for (const Variant& v : strips) {
        SCOPED_TRACE(v.what);
        const HenryRun h = henrySection(v.section, v.name);
        book.add(v.what, "the concentration at x = 1.05 m after 24 h, kg/m3", 0.0, h.middle, 1e-3);
        book.add(v.what, "the sea's water after 24 h, m3/d", -fresh, h.seaWater, 0.01);
    }
    book.keep();
}

}  // namespace
