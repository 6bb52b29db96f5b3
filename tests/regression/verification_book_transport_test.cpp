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
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/regression/verification_book.h"

namespace {

using namespace verificationbook;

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
        m.control.push_back({"#rast-d", "r"});
        m.control.push_back({"#rabe-d", "r"});
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::boundaryValues(false),
                                                 {{"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 3}}),
                            {}};
        for (auto [name, is, art, value, c] :
             {std::tuple{"spl", 1, "1", 50.0, v.inflow ? "1.0000" : "0.0000"},
              std::tuple{"spr", n, "1", 50.0 - drop, "0.0000"}, std::tuple{"con", 1, "m", 0.0, "1.0000"}}) {
            if (v.inflow && std::string(name) == "con") continue;
            wholerun::addBoundary(
                m, {{"NAME", name}, {"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"ART", art}},
                wholerun::fixed(value, 4), "0");
            m.tables["rabe"].rows.back()["MIG1"] = c;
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
        m.tables["zeit"] = {WHOLERUNFIELDS::valueList(), {{}}};
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
        for (size_t k = 0; k < days.size(); ++k) {
            m.tables["zeit"].rows.front()["REAL" + std::to_string(k + 1)] =
                wholerun::fixed(days[k] * v.perDay, 4);
            m.tables["rmas"].rows.push_back(
                {{"ZEIT", wholerun::fixed(days[k] * v.perDay, 2)}, {"RESULT", "1"}, {"RAND", "0"}});
        }
        m.control.push_back({"#zeit", "r"});
        m.control.push_back({"#rmaske", "r"});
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
    const double Dx = alpha * v, Dy = 0.1 * alpha * v;
    struct Variant {
        std::string what;
        double dx, dy;
        std::string unit;
        double perDay, bound, nearBound;
        bool magnifier = false;  // 2 x 2 x 1 over x = 9.5 m to 19.5 m, y = 0 to 8 m
    };
    const std::vector<Variant> variants = {
        {"cells of 1 m", 1.0, 1.0, "day", 1.0, 0.03, 0.08},
        {"cells of 0.5 m", 0.5, 0.5, "day", 1.0, 0.012, 0.065},
        {"cells of 1 m x 0.5 m, hours", 1.0, 0.5, "hour", 24.0, 0.03, 0.09},
        {"cells of 1 m, a magnifier 2 x 2 x 1 over 9.5 m to 19.5 m", 1.0, 1.0, "day", 1.0, 0.06, 0.08, true}};
    const std::vector<double> days = {20.0, 40.0};
    for (const Variant& var : variants) {
        SCOPED_TRACE(var.what);
        const int n = static_cast<int>(std::lround(length / var.dx)),
                  rows = static_cast<int>(std::lround(width / var.dy));
        Model m;
        m.columns = n;
        m.rows = rows;
        m.dx.assign(static_cast<size_t>(n), var.dx);
        m.dy.assign(static_cast<size_t>(rows), var.dy);
        m.cell = [h1](int, int, int) {
            NamedRow c = wholerun::aquifer(0.0, 20.0, "1.00", -2, h1);
            c["NE"] = "0.20";
            c["NS"] = "0.05";
            return c;
        };
        const double end = days.back() * var.perDay;
        m.control = wholerun::unitRun(var.unit, 0.0, end, end);
        m.control.push_back({"#statio"});
        m.control.push_back({"#tracer"});
        m.control.push_back({"#migrat", "", "", "", "1"});
        m.control.push_back({"#disper", "", "", "", "", wholerun::fixed(alpha, 2)});
        m.control.push_back({"#rast-d", "r"});
        m.control.push_back({"#rabe-d", "r"});
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::boundaryValues(false),
                                                 {{"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 3}}),
                            {}};
        for (int jz = 1; jz <= rows; ++jz) {
            const bool inside = (jz - 0.5) * var.dy < w;
            for (auto [name, is, art, value, c] :
                 {std::tuple{"spl", 1, "1", h1, "0.0000"}, std::tuple{"spr", n, "1", h2, "0.0000"},
                  std::tuple{"con", 1, "m", 0.0, inside ? "1.0000" : "0.0001"}}) {
                wholerun::addBoundary(m,
                                      {{"NAME", name},
                                       {"IS", std::to_string(is)},
                                       {"JZ", std::to_string(jz)},
                                       {"MG", "1"},
                                       {"ART", art}},
                                      wholerun::fixed(value, 4), "0");
                m.tables["rabe"].rows.back()["MIG1"] = c;
            }
        }
        m.tables["zeit"] = {WHOLERUNFIELDS::valueList(), {{}}};
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
        for (size_t k = 0; k < days.size(); ++k) {
            m.tables["zeit"].rows.front()["REAL" + std::to_string(k + 1)] =
                wholerun::fixed(days[k] * var.perDay, 4);
            m.tables["rmas"].rows.push_back(
                {{"ZEIT", wholerun::fixed(days[k] * var.perDay, 2)}, {"RESULT", "1"}, {"RAND", "0"}});
        }
        m.control.push_back({"#zeit", "r"});
        m.control.push_back({"#rmaske", "r"});
        m.control.push_back({"#dtimig", "", "", "", "0", wholerun::fixed(0.05 * var.perDay, 4)});
        // The magnifier's block: columns 11 to 20, rows 1 to 8 of the
        // cells of 1 m.
        const int i1 = 11, i2 = 20, j2 = 8;
        if (var.magnifier) {
            magnifier(m, "mid", 2, 2, 1, i1, i2);
            m.tables["lupe"].rows.front()["J2"] = std::to_string(j2);
        }
        const ModelRun r = wholerun::runModel(m, "book_wexler");
        ASSERT_EQ(r.status, 0) << r.report();
        for (double t : days) {
            const std::string label = wholerun::fixed(t * var.perDay, 0);
            // Every cell's concentration at its centre, x from the held
            // column's centres, y from the strip's centre line (the
            // magnifier's sub-cells in place of their parents).
            struct Cell {
                double x, y, c;
            };
            std::vector<Cell> cells;
            for (const char* table : {"res0", "res1"}) {
                if (std::string(table) == "res1" && !var.magnifier) continue;
                for (const Record& c : r.results(label, table)) {
                    const int is = ModelRun::whole(c, "IS"), jz = ModelRun::whole(c, "JZ");
                    if (std::string(table) == "res0" && var.magnifier && is >= i1 && is <= i2 && jz <= j2)
                        continue;
                    cells.push_back({ModelRun::number(c, "XM") - m.centreX(1),
                                     ModelRun::number(c, "YM") - m.y0, ModelRun::number(c, "RH1")});
                }
            }
            ASSERT_FALSE(cells.empty()) << r.report();
            auto reference = [&](const Cell& c) {
                return wexlerStrip(c.x, c.y, t * kDay, v / kDay, Dx / kDay, Dy / kDay, w);
            };
            // The source's edge is sharper than a cell near the source
            // (the reference's profile across it sqrt(Dy x / v) wide): the
            // largest error over the cells from x = 10 m on, and over all.
            double worst = 0.0, far = 0.0;
            for (const Cell& c : cells) {
                if (c.x <= 0.0) continue;
                worst = std::max(worst, std::fabs(c.c - reference(c)));
                if (c.x >= 10.0) far = std::max(far, std::fabs(c.c - reference(c)));
            }
            for (auto [px, py] : {std::pair{10.0, 0.0}, std::pair{20.0, 0.0}, std::pair{30.0, 0.0},
                                  std::pair{15.0, 5.0}, std::pair{15.0, 7.0}, std::pair{30.0, 5.0}}) {
                const Cell* best = nullptr;
                for (const Cell& c : cells)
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

}  // namespace
