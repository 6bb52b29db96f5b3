// Cells held at a concentration (boundary kind m, value 0) downstream of
// the flow in the finite volumes' transport, through whole runs of the
// built engine. The model: a strip of one row and one layer, 20 cells of
// 0.1 m in the direction of the flow, dy wide, 1 m thick (confined, heads
// near 10 m), kf 1e-2 m/s, ne 0.35, ns 0; a given flow of 5.7024 m3/d per
// metre of width of clean water into its first cell (q = 5.7024 m/d, the
// pore velocity v = q / ne = 16.2926 m/d); after it a cell held at 25
// kg/m3 and, where given, a further cell beyond it; the water leaves
// through a given head of 10 m on the outer face of the last cell. Flow
// steps of 0.02 d for 2 days (in hours the same times), the strip's water
// renewed in 0.12 d, so that the concentrations are steady long before the
// result tables at 1 and 2 days. By hand:
//   - without dispersion and diffusion nothing moves against the flow: the
//     strip holds 0 (the same when it starts at 25 kg/m3, which the clean
//     water flushes out); the cell beyond the held one holds the 25 kg/m3
//     its water brings;
//   - with a dispersivity alpha (D = alpha v) or a diffusion coefficient D
//     alone, the steady profile against the flow is the balance of
//     advection and dispersion, c = 25 exp(-v d / D) at the distance d
//     upstream of the held cell's centre (exp(-d / alpha) for the
//     dispersivity, whatever the velocity), here D / v = 1 m; each cell
//     between the finite volumes' solutions of central and of upwind face
//     concentrations. Its sub-steps are bound to 25 s by the dispersion,
//     the first of every flow step too;
//   - at the steady state all the strip's water leaves at 25 kg/m3: the
//     sinks of a flow step are Q x 25 kg/m3 x 0.02 d.
// Each in days and hours, on cells of 0.1 x 1 m and 0.1 x 0.25 m, with the
// flow along x and against it (the held cell in the first column, the
// clean water entering the last).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace {

using transportrun::concentrations;
using transportrun::initialConcentrations;
using transportrun::node;
using transportrun::outputTimes;
using transportrun::resultTimes;
using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;

constexpr int kCells = 20;
constexpr double kDx = 0.1, kHeld = 25.0, kFlux = 5.7024, kNe = 0.35;
constexpr double kVelocity = kFlux / kNe / 86400.0;  // m/s
constexpr double kStep = 0.02;                        // d

struct Strip {
    std::string name;
    std::string unit = "d";     // "d" or "h"
    double dy = 1.0;            // m
    bool beyond = false;        // a cell beyond the held one
    bool leftward = false;      // the flow against x
    double start = 0.0;         // kg/m3 at the start
    double dispersivity = 0.0;  // m
    double diffusion = 0.0;     // m2/s
    double bound = 1e-6;        // of the strip's cells against the closed form, kg/m3
    double day() const { return unit == "h" ? 24.0 : 1.0; }
    int columns() const { return kCells + (beyond ? 2 : 1); }
    // The column of the p-th cell from the inflow (0-based).
    int column(int p) const { return leftward ? columns() - p : p + 1; }
    // The cell Peclet number v dx / D (0 without dispersion and diffusion).
    double peclet() const {
        if (dispersivity > 0.0) return kDx / dispersivity;
        if (diffusion > 0.0) return kVelocity * kDx / diffusion;
        return 0.0;
    }
    // The steady concentration of the p-th cell of the strip (p < kCells),
    // c = 25 exp(-v d / D) at the distance d of its centre from the held
    // cell's.
    double expected(int p) const {
        const double P = peclet();
        return P > 0.0 ? kHeld * std::exp(-P * (kCells - p)) : 0.0;
    }
    // The steady solutions of the finite volumes' balance of advection and
    // dispersion, whose concentration falls by a factor from cell to cell:
    // (1 + P / 2) / (1 - P / 2) with central face concentrations, which
    // lies a little above exp(P), and 1 + P with upwind ones, which lies
    // below it; the face weights of the gradient ratio lie between both.
    std::pair<double, double> discrete(int p) const {
        const double P = peclet(), n = kCells - p;
        return {kHeld * std::pow((1.0 - P / 2.0) / (1.0 + P / 2.0), n), kHeld * std::pow(1.0 + P, -n)};
    }
};

Model stripModel(const Strip& s) {
    Model m;
    m.name = s.name;
    m.columns = s.columns();
    m.dx.assign(static_cast<size_t>(s.columns()), kDx);
    m.dy = {s.dy};
    m.cell = [](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, 1.0, "1.00", -2, 10.0);
        r["NE"] = fixed(kNe, 2);
        r["NS"] = "0.00";
        r["S0EXP"] = "-6";
        return r;
    };
    const double f = s.day();
    m.control = wholerun::unitRun(s.unit, 0.0, 2.0 * f, kStep * f);
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", fixed(s.dispersivity, 2)});
    if (s.diffusion > 0.0) m.control.push_back({"#diffus", "", "", "", "", fixed(s.diffusion * 1e5, 4), "-5"});
    if (s.start != 0.0) {
        std::vector<std::pair<int, int>> cells;
        for (int is = 1; is <= s.columns(); ++is) cells.push_back({is, 1});
        initialConcentrations(m, 1, cells, s.start);
    }
    node(m, "inf", s.column(0), 1, 1, "2", {{0.0, kFlux * s.dy}}, {0.0});
    node(m, "hld", s.column(kCells), 1, 1, "m", {{0.0, 0.0}}, {kHeld});
    node(m, "out", s.column(s.columns() - 1), 1, 1, "1", {{0.0, 10.0}}, {0.0});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, {1.0 * f, 2.0 * f});
    resultTimes(m, {1.0 * f, 2.0 * f});
    return m;
}

// A line of the last flow step's mass balance on the console ("sources",
// "sinks"), kg.
double lastOfTheStep(const std::string& console, const std::string& what) {
    const std::regex sinks("^\\s*" + what + R"( per time step\s+:\s*(\S+) kg)");
    double last = std::nan("");
    std::istringstream in(console);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, sinks)) last = std::stod(m[1]);
    }
    return last;
}

TEST(HeldConcentration, TheWaterUpstreamOfAHeldCellKeepsTheBalanceOfAdvectionAndDispersion) {
    const double D = 1.0 * kVelocity;  // a decay length D / v of 1 m
    const std::vector<Strip> strips = {
        {.name = "hdcl"},
        {.name = "hdhr", .unit = "h"},
        {.name = "hdob", .dy = 0.25},
        {.name = "hdby", .beyond = true},
        {.name = "hdlf", .dy = 0.25, .beyond = true, .leftward = true},
        {.name = "hdsl", .unit = "h", .start = kHeld},
        {.name = "hdsb", .beyond = true, .leftward = true, .start = kHeld},
        {.name = "hdsr", .beyond = true, .start = kHeld},
        {.name = "hdal", .dispersivity = 1.0, .bound = 0.03},
        {.name = "hdah", .unit = "h", .dy = 0.25, .leftward = true, .dispersivity = 1.0, .bound = 0.03},
        {.name = "hddf", .beyond = true, .diffusion = D, .bound = 0.03},
        {.name = "hddh", .unit = "h", .dy = 0.25, .leftward = true, .diffusion = D, .bound = 0.03},
    };
    for (const Strip& s : strips) {
        SCOPED_TRACE(s.name + " in " + s.unit + ", dy " + std::to_string(s.dy) + (s.leftward ? ", leftward" : "") +
                     (s.beyond ? ", a cell beyond" : ""));
        const ModelRun r = wholerun::runModel(stripModel(s), "held_" + s.name);
        ASSERT_EQ(r.status, 0) << r.report();
        for (double t : {1.0, 2.0}) {
            const auto c = concentrations(r, fixed(t * s.day(), 0));
            ASSERT_EQ(c.size(), static_cast<size_t>(s.columns())) << r.report();
            // A strip that started salt is flushed after 8 renewals of its
            // water, whichever way its cells are numbered: by hand 0 (the
            // plug of clean water has passed it 8 times; the upwind volumes'
            // remnant, 25 kg/m3 times the chance of fewer than 20 of 163
            // renewals of a cell's water, is below 1e-40), where against the
            // numbering 6.6e-4 to 1.2e-3 kg/m3 stayed next to the held cell.
            const double bound = s.bound;
            for (int p = 0; p < kCells; ++p) {
                const double cp = c.at({1, s.column(p)});
                EXPECT_NEAR(cp, s.expected(p), bound) << "cell " << s.column(p) << " at " << t;
                if (s.peclet() > 0.0) {
                    const auto [central, upwind] = s.discrete(p);
                    EXPECT_GE(cp, central - 1e-4) << "cell " << s.column(p) << " at " << t;
                    EXPECT_LE(cp, upwind + 1e-4) << "cell " << s.column(p) << " at " << t;
                }
            }
            EXPECT_NEAR(c.at({1, s.column(kCells)}), kHeld, 1e-4) << "the held cell at " << t;
            if (s.beyond) {
                EXPECT_NEAR(c.at({1, s.column(kCells + 1)}), kHeld, 1e-3) << "the cell beyond at " << t;
            }
        }
        EXPECT_NEAR(lastOfTheStep(r.console, "sinks"), kFlux * s.dy * kHeld * kStep, 1e-4 * kFlux * s.dy * kHeld * kStep)
            << r.report();
    }
}

// A held cell with the water flowing towards it, the cells upstream held
// by their dispersion alone, at cell Peclet numbers of 0.2 and 1: one row and one layer of cells dx long, dy wide, 10 m thick, kf
// 1e-4 m/s, ne 0.19, ns 0.01, given heads of 150 m and 140 m in the end
// cells (clean water entering at the upper end), a cell held at 25 kg/m3
// four cells from the lower end, a longitudinal dispersivity of 10 m; flow
// steps of 10 days for 400 days, steady from the first output time at
// 300 days on (at Pe 1 on 10 m cells its far cells still rose by 1e-3 of
// their concentration after 200 days). By hand: at the steady state no
// solute crosses a face upstream of the held cell, so at each face the advection towards the held cell, Q
// times the face's concentration, equals the dispersion away from it, Q /
// Pe times the difference of the two cells (Pe = dx / alpha, the flows
// and the dispersive conductance share the pore velocity). With the
// gradient-ratio weights of the face concentration, w = 1 / (1 + r) of the
// upstream cell and r the ratio of the upstream difference to the face's
// own, that is one equation per face, solved below cell by cell from the
// held cell outwards and repeated until the weights stand (a geometric
// profile 25 rho^n, rho = sqrt(1 + Pe^2) - Pe, away from the upper end).
// Taken at a sub-step of the bound with the outflow counted once, the
// profile swung from cell to cell (20.63, 16.57, 14.07, 11.03 at Pe 0.2,
// the phase of the swing the other way when numbered the other way) where
// 20.50, 16.80, 13.77, 11.29 are right.
struct UpstreamStrip {
    std::string name;
    double dx = 2.0;          // m
    double dy = 2.0;          // m
    std::string unit = "d";   // "d" or "h"
    bool alongX = false;      // the water flows along the numbering
    static constexpr int kColumns = 32, kBelow = 4;
    static constexpr double kDispersivity = 10.0;
    double day() const { return unit == "h" ? 24.0 : 1.0; }
    double peclet() const { return dx / kDispersivity; }
    // The column of the held cell and of the n-th cell upstream of it.
    int column(int n) const { return alongX ? kColumns - kBelow - n : 1 + kBelow + n; }
    int upstreamCells() const { return kColumns - 1 - kBelow; }
    // The steady concentrations from the held cell (n = 0) to the last cell
    // upstream: the balance of every face, the weight of the face nearest
    // the upper end upwind (no cell beyond it).
    std::vector<double> steady() const {
        const double P = peclet();
        const int m = upstreamCells();
        const double rho = std::sqrt(1.0 + P * P) - P;
        std::vector<double> c(static_cast<size_t>(m) + 1);
        for (int n = 0; n <= m; ++n) c[static_cast<size_t>(n)] = kHeld * std::pow(rho, n);
        for (int pass = 0; pass < 200; ++pass) {
            for (size_t k = 0; k + 1 < c.size(); ++k) {
                double w = 1.0;
                if (k + 2 < c.size() && c[k] != c[k + 1]) {
                    const double r = (c[k + 1] - c[k + 2]) / (c[k] - c[k + 1]);
                    w = r > 0.0 ? 1.0 / (1.0 + r) : 1.0;
                }
                // Q (w c_up + (1 - w) c_down) = Q / P (c_down - c_up).
                c[k + 1] = c[k] * (1.0 - P * (1.0 - w)) / (1.0 + P * w);
            }
        }
        return c;
    }
};

Model upstreamModel(const UpstreamStrip& s) {
    Model m;
    m.name = s.name;
    m.columns = UpstreamStrip::kColumns;
    m.dx.assign(static_cast<size_t>(m.columns), s.dx);
    m.dy = {s.dy};
    const double upper = 150.0, lower = 140.0, length = m.columns * s.dx;
    m.cell = [&s, upper, lower, length](int is, int, int) {
        const double x = (is - 0.5) * s.dx, along = s.alongX ? x : length - x;
        NamedRow r = wholerun::aquifer(100.0, 10.0, "1.00", -4, upper + (lower - upper) * along / length);
        r["NE"] = "0.19";
        r["NS"] = "0.01";
        return r;
    };
    const double f = s.day();
    m.control = wholerun::unitRun(s.unit, 0.0, 400.0 * f, 10.0 * f);
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", fixed(UpstreamStrip::kDispersivity, 2)});
    const int first = s.alongX ? 1 : m.columns, last = s.alongX ? m.columns : 1;
    node(m, "upr", first, 1, 1, "1", {{0.0, upper}}, {0.0});
    node(m, "lwr", last, 1, 1, "1", {{0.0, lower}}, {0.0});
    node(m, "hld", s.column(0), 1, 1, "m", {{0.0, 0.0}}, {kHeld});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, {300.0 * f, 400.0 * f});
    resultTimes(m, {300.0 * f, 400.0 * f});
    return m;
}

TEST(HeldConcentration, UpstreamOfAHeldCellTheProfileFallsAsTheFacesBalanceWhicheverWayTheCellsAreNumbered) {
    const std::vector<UpstreamStrip> strips = {
        {.name = "hupa"},
        {.name = "hupb", .alongX = true},
        {.name = "hupc", .dy = 0.5, .unit = "h"},
        {.name = "hupd", .dy = 0.5, .unit = "h", .alongX = true},
        {.name = "hupe", .dx = 10.0, .dy = 10.0},
        {.name = "hupf", .dx = 10.0, .dy = 10.0, .alongX = true},
    };
    std::map<std::string, std::vector<double>> seen;
    for (const UpstreamStrip& s : strips) {
        SCOPED_TRACE(s.name + ": Pe " + std::to_string(s.peclet()) + " in " + s.unit + ", dy " +
                     std::to_string(s.dy) + (s.alongX ? ", along x" : ", against x"));
        const std::vector<double> hand = s.steady();
        // The hand solution itself: the geometric profile near the held
        // cell, and within 1.6 % of the continuous 25 exp(-Pe n) over the
        // first 12 cells at Pe 0.2.
        const double rho = std::sqrt(1.0 + s.peclet() * s.peclet()) - s.peclet();
        for (int n = 1; n <= 12; ++n) {
            EXPECT_NEAR(hand[static_cast<size_t>(n)], kHeld * std::pow(rho, n), 1e-9 * kHeld) << n;
            if (s.dx == 2.0) {
                EXPECT_NEAR(hand[static_cast<size_t>(n)], kHeld * std::exp(-0.2 * n), 0.016 * kHeld * std::exp(-0.2 * n))
                    << n;
            }
        }
        const ModelRun r = wholerun::runModel(upstreamModel(s), "held_" + s.name);
        ASSERT_EQ(r.status, 0) << r.report();
        std::vector<double>& profile = seen[s.name];
        for (double t : {300.0, 400.0}) {
            const auto c = concentrations(r, fixed(t * s.day(), 0));
            ASSERT_EQ(c.size(), static_cast<size_t>(UpstreamStrip::kColumns)) << r.report();
            for (int n = 0; n <= 12; ++n) {
                const double cn = c.at({1, s.column(n)}), h = hand[static_cast<size_t>(n)];
                EXPECT_NEAR(cn, h, 2e-4 * h + 1e-6) << "cell " << s.column(n) << ", " << n << " upstream, at " << t;
                if (t == 400.0) profile.push_back(cn);
            }
        }
    }
    // Either numbering, the same concentrations cell for cell.
    for (const auto& [a, b] : std::vector<std::pair<std::string, std::string>>{
             {"hupa", "hupb"}, {"hupc", "hupd"}, {"hupe", "hupf"}, {"hupa", "hupc"}}) {
        ASSERT_EQ(seen[a].size(), seen[b].size()) << a << " " << b;
        for (size_t n = 0; n < seen[a].size(); ++n)
            EXPECT_NEAR(seen[a][n], seen[b][n], 1e-5 * seen[a][n] + 1e-6) << a << " " << b << " cell " << n;
    }
}

// The sea as a given head in a density model: a vertical section of 2 m x
// 1 m, one row of 1 m, 10 columns and 5 layers of 0.2 m (confined, its top
// at 1 m), kf 1e-2 m/s, ne 0.35, ns 0; one component that makes the
// density (1000 kg/m3 plus it), no dispersivity, diffusion 1.88571e-5
// m2/s; fresh water of 5.7024 m3/d in a fifth in each layer of the first
// column, the sea a given head of 1 m in each layer of the last column
// whose water is 25 kg/m3; the section starts full of seawater at rest and
// runs in flow steps of a quarter of an hour for a day, when it is steady.
// By hand: the sea takes back all the fresh water (its flows sum to
// -5.7024 m3/d); the water the given heads let in brings 25 kg/m3, the
// sources of a flow step Q_in x 25 kg/m3 x 0.25 h, Q_in the sum of their
// inflows (the fresh water brings none); the seawater enters below and the
// fresh water leaves above, so the sea's cell at the bottom holds more
// than half the sea's concentration and the one at the top less than it.
TEST(HeldConcentration, AGivenHeadLetsInTheSeaAtItsConcentrationInADensityModel) {
    constexpr int columns = 10, layers = 5;
    constexpr double dz = 1.0 / layers, sea = 25.0, fresh = 5.7024;
    Model m;
    m.name = "hdsd";
    m.columns = columns;
    m.layers = layers;
    m.dx.assign(columns, 2.0 / columns);
    m.dy = {1.0};
    m.cell = [](int, int, int mg) {
        NamedRow r = wholerun::aquifer(1.0 - mg * dz, dz, "1.00", -2, 1.0);
        r["NE"] = fixed(kNe, 2);
        r["NS"] = "0.00";
        r["S0EXP"] = "-6";
        return r;
    };
    m.control = wholerun::unitRun("h", 0.0, 24.0, 0.25);
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#disper", "", "", "", "", "0.00"});
    m.control.push_back({"#diffus", "", "", "", "", "1.88571", "-5"});
    m.control.push_back({"#rh1", "", "", "", "", fixed(sea, 1)});
    for (int mg = 1; mg <= layers; ++mg) {
        node(m, "lnd", 1, 1, mg, "2", {{0.0, fresh / layers}}, {0.0});
        node(m, "sea", columns, 1, mg, "1", {{0.0, 1.0}}, {sea});
    }
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, {12.0, 24.0});
    resultTimes(m, {12.0, 24.0});
    for (NamedRow& row : m.tables["rmas"].rows) row["RAND"] = "1";
    const ModelRun r = wholerun::runModel(m, "held_density_sea");
    ASSERT_EQ(r.status, 0) << r.report();
    double in = 0.0, all = 0.0;
    for (const wholerun::Record& row : r.where("24", "rand", "NAME", "sea")) {
        const double q = ModelRun::number(row, "QR");
        all += q;
        if (q > 0.0) in += q;
    }
    EXPECT_NEAR(all, -fresh, 1e-3) << r.report();
    EXPECT_GT(in, 0.0) << r.report();
    EXPECT_NEAR(lastOfTheStep(r.console, "sources"), in * sea * 0.25 / 24.0, 1e-3 * in * sea * 0.25 / 24.0) << r.report();
    const auto c = concentrations(r, "24");
    EXPECT_GT(c.at({layers, columns}), 0.5 * sea) << r.report();
    EXPECT_LT(c.at({1, columns}), 0.5 * sea) << r.report();
}

}  // namespace
