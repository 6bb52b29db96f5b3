// The solute's water of a confined layer through whole runs of the built
// engine, by the finite volumes and by the random walk: a volume's water
// is (ne + ns) x its saturated volume plus the water its elastic storage
// took in or released since the run's start, s0 x thickness x area x
// (h - h0), which is what the flow's storage term moves. Each case is a
// strip of 20 cells, 10 m thick with its bottom at 0 m, kf 1e-4 m/s, ne
// 0.20, ns 0.05 and s0 1e-3 1/m, its heads far above its top (10 m), its
// result tables at half the run and at its end, checked by hand:
//   - a closed strip at 0.5 kg/m3 pumped or injected at 0.5 kg/m3 keeps 0.5
//     in every cell (the finite volumes to the table's four decimals, the
//     walk within four standard errors of its particle count), its sinks
//     or sources are Q c t, its initial mass (ne + ns) V c, and the table's
//     concentrations times the water of each cell at its head hold the
//     balance's mass; in days and hours, on cells of 10 x 10 m and of 20 x
//     5 m, and with the heads falling below the top (the layer becoming
//     unconfined);
//   - a steady strip's front at q t / (ne + ns), the mass that entered in
//     the aquifer;
//   - a restart half way equals the run through;
//   - a strip draining to both ends, its heads falling from 10 m above
//     them, keeps 0.5 in every cell by the random walk whatever the flow
//     step, the time unit or the cells, its sinks the elastic water
//     released times 0.5, also restarted while it drains.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/store_fixture.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace {

using transportrun::concentrations;
using transportrun::initialConcentrations;
using transportrun::lastBalance;
using transportrun::MassBalance;
using transportrun::node;
using transportrun::outputTimes;
using transportrun::resultTimes;
using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::Record;
using projecttest::NamedRow;

constexpr int kCells = 20;
constexpr double kThickness = 10.0, kNe = 0.20, kNs = 0.05;

// A strip and how it runs.
struct Strip {
    bool walk = false;           // the random walk, else the finite volumes
    std::string unit = "d";      // the time unit: "d" or "h"
    double dx = 10.0, dy = 10.0;  // the cells, m
    double head = 100.0;         // the initial head, m
    double drop = 0.0;           // the heads fall by this from the first cell's outer face to the last's
    double start = 0.5;          // the initial concentration, kg/m3
    double well = 0.0;           // the well of cell 10, m3/d (negative: pumped)
    double water = 0.5;          // the concentration of its water, kg/m3
    bool ends = false;           // fixed heads at both ends, water of 1 kg/m3 entering at the first
    double drain = std::nan("");  // fixed heads at both ends at this head, m (the strip drains to them)
    int s0Exponent = -3;         // s0 = 10^this, 1/m
    std::vector<double> outputs = {20.0, 40.0};  // output and result times, days
    double particleMass = 0.05;  // kg
    double dispersivity = 1.0;   // m
    int store = 200;             // the walk's particle store, thousands
    // The time unit in days.
    double day() const { return unit == "h" ? 24.0 : 1.0; }
    double area() const { return dx * dy; }
    double s0() const { return std::pow(10.0, s0Exponent); }
    // The solute's water of a cell at head h: (ne + ns) x its saturated
    // volume and the elastic storage's change since the initial head (both
    // above the top here, or the saturated part below it).
    double cellWater(double h, double h0) const {
        const double top = kThickness;
        const double saturated = std::min(h, top) * area();
        return (kNe + kNs) * saturated + s0() * kThickness * area() * (std::max(h, top) - std::max(h0, top));
    }
    // On the steady line between the outer faces of the end cells, where
    // their given heads act.
    double initialHead(int is) const { return head - drop * (is - 0.5) / kCells; }
};

Model stripModel(const Strip& s, const std::string& name) {
    Model m;
    m.name = name;
    m.columns = kCells;
    m.dx.assign(kCells, s.dx);
    m.dy = {s.dy};
    m.cell = [s](int is, int, int) {
        NamedRow r = wholerun::aquifer(0.0, kThickness, "1.00", -4, s.initialHead(is));
        r["NE"] = fixed(kNe, 2);
        r["NS"] = fixed(kNs, 2);
        r["S0"] = "1.0";
        r["S0EXP"] = std::to_string(s.s0Exponent);
        return r;
    };
    const double f = s.day();
    m.control = wholerun::unitRun(s.unit, 0.0, 40.0 * f, 1.0 * f);
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", fixed(s.dispersivity, 1)});
    if (s.walk)
        m.control.push_back({"#random", "", "", "", std::to_string(s.store), fixed(s.particleMass, 6)});
    else
        m.control.push_back({"#migrat", "", "", "", "1"});
    if (s.start != 0.0) {
        std::vector<std::pair<int, int>> cells;
        for (int is = 1; is <= kCells; ++is) cells.push_back({is, 1});
        initialConcentrations(m, 1, cells, s.start);
    }
    if (s.well != 0.0) node(m, "well", 10, 1, 1, "2", {{0.0, s.well}}, {s.water});
    if (s.ends) {
        node(m, "inf", 1, 1, 1, "1", {{0.0, s.head}}, {1.0});
        node(m, "out", kCells, 1, 1, "1", {{0.0, s.head - s.drop}}, {0.0});
    }
    if (!std::isnan(s.drain)) {
        node(m, "west", 1, 1, 1, "1", {{0.0, s.drain}}, {0.0});
        node(m, "east", kCells, 1, 1, "1", {{0.0, s.drain}}, {0.0});
    }
    if (s.well != 0.0 || s.ends || !std::isnan(s.drain)) {
        m.control.push_back({"#rast-d", "r"});
        m.control.push_back({"#rabe-d", "r"});
    }
    std::vector<double> times;
    for (const double t : s.outputs) times.push_back(t * f);
    outputTimes(m, times);
    resultTimes(m, times);
    return m;
}

// The solute of the result table of an output time: each cell's
// concentration times its water at its head, kg.
double tableMass(const ModelRun& run, const Strip& s, const std::string& label) {
    double mass = 0.0;
    for (const Record& r : run.results(label)) {
        const int is = ModelRun::whole(r, "IS");
        mass += ModelRun::number(r, "RH1") * s.cellWater(ModelRun::number(r, "H"), s.initialHead(is));
    }
    return mass;
}

std::string label(const Strip& s, double days) {
    return fixed(days * s.day(), 0);
}

// Every cell of the result tables of the times (days) at 0.5 kg/m3: the
// walk within four standard errors of its particle count in the cell, the
// binomial c sqrt((1 - p) / n) of the n = c V / m particles a cell of water
// V holds at c when the strip's particles lie in it with the odds p = V /
// the strip's water, the finite volumes to the table's four decimals. The
// walk's largest departure in standard errors, over the times, is returned.
double expectEveryCellAtHalf(const ModelRun& run, const Strip& s, const std::vector<double>& days) {
    double worst = 0.0;
    for (const double t : days) {
        const std::string at = label(s, t);
        const auto c = concentrations(run, at);
        EXPECT_EQ(c.size(), static_cast<size_t>(kCells)) << run.report();
        if (c.size() != static_cast<size_t>(kCells)) return worst;
        const std::vector<Record> records = run.results(at);
        double total = 0.0;
        for (const Record& r : records)
            total += s.cellWater(ModelRun::number(r, "H"), s.initialHead(ModelRun::whole(r, "IS")));
        for (const Record& r : records) {
            const int is = ModelRun::whole(r, "IS");
            const double water = s.cellWater(ModelRun::number(r, "H"), s.initialHead(is));
            const double se = 0.5 * std::sqrt((1.0 - water / total) / (0.5 * water / s.particleMass));
            const double value = ModelRun::number(r, "RH1");
            EXPECT_NEAR(value, 0.5, s.walk ? 4.0 * se : 5e-5) << "cell " << is << " at " << at;
            if (s.walk) worst = std::max(worst, std::fabs(value - 0.5) / se);
        }
    }
    return worst;
}

class ElasticTransport : public StoreFixture {};

// A closed strip at 0.5 kg/m3 with a well of 20 m3/d in cell 10 for 40
// days, pumped (the heads fall from 100 m to about 60 m, the elastic
// storage releasing 800 m3) or injecting water of 0.5 kg/m3 (the heads
// rise by as much): every cell keeps 0.5 (the walk read 0.42 pumped and
// 0.56 to 0.60 injected where its water left the elastic storage out; the
// finite volumes started with 3,400 kg where the pores hold 2,500, counting
// the elastic storage above the top). The initial mass is (ne + ns) x 20 x
// 1000 m3 x 0.5 = 2,500 kg, the sinks or sources 20 x 0.5 x 40 = 400 kg,
// and the table's cells at their heads hold the balance's mass. With the
// heads starting 2 m above the top, the pumping takes the elastic storage's
// 40 m3 in two days and drains the pores below the top for the rest, the
// balance booking the solute of the storage porosity they drain (ns x area
// x the fall x c, 95 kg) to the stagnant phase. The walk within four standard errors of its particle count in a cell, sqrt(m
// c / V), its sinks within four of the particles it removed.
TEST_F(ElasticTransport, AClosedStripKeepsItsConcentration) {
    struct Case {
        const char* what;
        Strip s;
    };
    const auto strip = [](bool walk, double well, const std::string& unit = "d", double dx = 10.0,
                          double dy = 10.0, double head = 100.0) {
        Strip s;
        s.walk = walk;
        s.well = well;
        s.unit = unit;
        s.dx = dx;
        s.dy = dy;
        s.head = head;
        return s;
    };
    const std::vector<Case> cases = {
        {"finite volumes pumped", strip(false, -20.0)},
        {"finite volumes injected", strip(false, 20.0)},
        {"finite volumes pumped, in hours", strip(false, -20.0, "h")},
        {"finite volumes injected, cells of 20 x 5 m", strip(false, 20.0, "d", 20.0, 5.0)},
        {"finite volumes pumped below the top", strip(false, -20.0, "d", 10.0, 10.0, 12.0)},
        {"random walk pumped", strip(true, -20.0)},
        {"random walk injected", strip(true, 20.0)},
        {"random walk pumped, in hours, cells of 20 x 5 m", strip(true, -20.0, "h", 20.0, 5.0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Strip& s = k.s;
        const ModelRun run = wholerun::runModel(stripModel(s, "elas"), "elastic_closed_strip");
        ASSERT_EQ(run.status, 0) << run.report();
        const double pores = (kNe + kNs) * kCells * s.area() * kThickness;
        const double initial = pores * s.start, exchanged = std::fabs(s.well) * s.water * 40.0;
        const MassBalance b = lastBalance(run.console);
        const double sigmaCount = std::sqrt(exchanged * s.particleMass);
        const double tolerance = s.walk ? 4.0 * sigmaCount : 1e-5 * initial;
        if (s.well < 0.0) {
            EXPECT_NEAR(b.sinks, -exchanged, tolerance) << run.report();
            EXPECT_NEAR(b.sources, 0.0, 1e-9);
        } else {
            EXPECT_NEAR(b.sources, exchanged, tolerance) << run.report();
            EXPECT_NEAR(b.sinks, 0.0, 1e-9);
        }
        EXPECT_NEAR(b.mass - b.sources - b.sinks + b.stagnant, initial,
                    s.walk ? kCells * s.particleMass : 1e-5 * initial)
            << run.report();
        // Below the top the falling water table leaves the solute of the
        // storage porosity it drains, ns x area x the fall x c.
        double drained = 0.0;
        for (const Record& r : run.results(label(s, 40.0)))
            drained += kNs * s.area() * std::max(0.0, kThickness - ModelRun::number(r, "H")) * 0.5;
        EXPECT_NEAR(b.stagnant, drained, 1e-3 * initial);
        expectEveryCellAtHalf(run, s, {20.0, 40.0});
        // The heads: 800 m3 from the elastic storage of 20 m3 per metre,
        // their mean 40 m down or up; from 2 m above the top, 40 m3 from the
        // elastic storage and 760 m3 from the pores below the top, ne x
        // 2000 m2 x 1.9 m.
        double mean = 0.0;
        for (const Record& r : run.results(label(s, 40.0))) mean += ModelRun::number(r, "H") / kCells;
        if (s.head == 100.0) EXPECT_NEAR(mean, s.well < 0.0 ? 60.0 : 140.0, 0.01);
        else EXPECT_NEAR(mean, kThickness - 760.0 / (kNe * kCells * s.area()), 0.01);
        const double table = tableMass(run, s, label(s, 40.0));
        EXPECT_NEAR(table, b.mass, s.walk ? 4.0 * std::sqrt(b.mass * s.particleMass) : 2e-4 * b.mass);
    }
}

// A steady confined strip: heads 100 m and 88.4 m at the outer faces of its
// end cells, on the steady line from the start (the heads never move, so
// the elastic storage holds what it held at the start), a flux of 0.5 m/d
// (kf 8.64 m/d over 11.6 m in 200 m), water of 1 kg/m3 entering at the
// first face: after 40 days the front (C = 0.5) stands q t / (ne + ns) =
// 80 m from that face, within half a cell (the finite volumes put it at 59
// m, counting the 0.09 m3 per m3 that the elastic storage holds at 90 m
// above the top). The mass in the aquifer is the mass that entered, Q c t
// = 0.5 m/d x 100 m2 x 40 d x 1 kg/m3 = 2,000 kg by hand (within 1 %, the
// dispersion across the inflow face), the balance's sources and the
// table's cells at their water.
TEST_F(ElasticTransport, ASteadyConfinedFrontMovesAtQOverNePlusNs) {
    for (const bool walk : {false, true}) {
        SCOPED_TRACE(walk ? "random walk" : "finite volumes");
        Strip s;
        s.walk = walk;
        s.start = 0.0;
        s.ends = true;
        s.drop = 0.5 / 8.64 * s.dx * kCells;
        const ModelRun run = wholerun::runModel(stripModel(s, "fron"), "elastic_front");
        ASSERT_EQ(run.status, 0) << run.report();
        const auto c = concentrations(run, label(s, 40.0));
        ASSERT_EQ(c.size(), static_cast<size_t>(kCells)) << run.report();
        double front = -1.0;
        for (int is = 1; is < kCells; ++is) {
            const double a = c.at({1, is}), b = c.at({1, is + 1});
            if (a >= 0.5 && b < 0.5) front = s.dx * (is - 0.5) + s.dx * (a - 0.5) / (a - b);
        }
        EXPECT_NEAR(front, 0.5 * 40.0 / (kNe + kNs), 0.5 * s.dx) << run.report();
        const MassBalance b = lastBalance(run.console);
        const double entered = 0.5 * s.dy * kThickness * 40.0;
        EXPECT_NEAR(b.mass, entered, 0.01 * entered) << run.report();
        EXPECT_NEAR(b.mass, b.sources + b.sinks, walk ? 0.01 * entered : 1e-5 * entered);
        EXPECT_NEAR(tableMass(run, s, label(s, 40.0)), b.mass, walk ? 0.01 * b.mass : 2e-4 * b.mass);
    }
}

// A restart half way, in days and in hours: the closed strip at 0.5 kg/m3
// fed with 20 m3/d of clean water, saved at 20 days and restarted there,
// ends at 40 days with the concentrations of the run through (to the
// table's four decimals) and its mass, the initial 2,500 kg, which no water
// took out. The restart takes the start heads of the elastic storage from
// the saved run ("h0" with the label of the restart time): from its own
// start heads it counted the 400 m3 the elastic storage had taken in by
// then as no water, lost 185 kg at once and ended up to 0.011 kg/m3 apart.
TEST_F(ElasticTransport, ARestartHalfWayIsTheRunThrough) {
    for (const std::string unit : {"d", "h"}) {
        SCOPED_TRACE(unit);
        Strip s;
        s.unit = unit;
        s.well = 20.0;
        s.water = 0.0;
        const Model through = stripModel(s, "rest");
        const ModelRun whole = wholerun::runModel(through, "elastic_through");
        ASSERT_EQ(whole.status, 0) << whole.report();
        Model first = through;
        first.control.push_back({"#retten", "", "", "", "", fixed(20.0 * s.day(), 1)});
        ModelRun run = wholerun::runModel(first, "elastic_restart");
        ASSERT_EQ(run.status, 0) << run.report();
        Model second = first;
        second.control.push_back({"#restar", "", "", "", "", fixed(20.0 * s.day(), 1)});
        wholerun::runAgain(second, run);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string at = label(s, 40.0);
        const auto a = concentrations(whole, at), b = concentrations(run, at);
        ASSERT_EQ(a.size(), static_cast<size_t>(kCells));
        ASSERT_EQ(b.size(), a.size());
        for (const auto& [cell, value] : a) EXPECT_NEAR(b.at(cell), value, 1.5e-4) << "cell " << cell.second;
        // The clean water diluted the middle.
        EXPECT_LT(a.at({1, 10}), 0.45);
        const double initial = (kNe + kNs) * kCells * s.area() * kThickness * 0.5;
        EXPECT_NEAR(lastBalance(whole.console).mass, initial, 1e-5 * initial);
        EXPECT_NEAR(lastBalance(run.console).mass, initial, 1e-5 * initial) << run.report();
        EXPECT_NEAR(tableMass(run, s, at), initial, 2e-4 * initial);
    }
}

}  // namespace

// A strip draining to both ends: its heads start 10 m above those held at
// the outer faces of its end cells (100 m above a top of 10 m, confined
// throughout), and the elastic storage releases s0 x 10 m x 2,000 m2 x the
// fall of the heads, 200 m3 at s0 1e-3 (2,000 m3 at 1e-2, 20 m3 at 1e-4),
// the heads within 0.01 m of their ends' after 40 days (the slowest mode
// decays in L^2 / (pi^2 D), D = kf b / (s0 b): 0.47 d at 1e-3, 4.7 d at
// 1e-2). Water only leaves: every cell keeps 0.5 kg/m3 at 2, 5 and 40 days
// within four standard errors of its particle count, no mass enters, the
// sinks are 0.5 x the water released, that released summed by hand over
// the table's heads and within 0.1 % of the closed form above (100, 1,000
// and 10 kg), within four standard errors of the particles removed, and
// the balance closes on the initial (ne + ns) V c = 2,500 kg. The flow
// takes several steps in the first day where the heads fall fastest, and
// the walk moved its particles through the faces at the flow of the end
// heads (30 m3/d beside an end where the day's mean passed 76): the end
// cells read 0.41, the others up to 0.52 and the sinks 91 kg at s0 1e-3;
// and through the water of the interval's end only, faster than through
// the water the storage releases over it: at s0 1e-2 every cell read about
// 0.48 and the sinks 1,034 kg. In days and hours, on cells of 10 x 10 m
// and of 5 x 20 m; at s0 1e-4 without dispersion and with particles of
// 0.01 kg (the end cells read 0.478). The finite volumes hold 0.5 to the
// table's four decimals.
TEST_F(ElasticTransport, ADrainingStripKeepsItsConcentration) {
    struct Case {
        const char* what;
        Strip s;
    };
    const auto strip = [](bool walk, int exponent, const std::string& unit = "d", double dx = 10.0,
                          double dy = 10.0) {
        Strip s;
        s.walk = walk;
        s.head = 110.0;
        s.drain = 100.0;
        s.s0Exponent = exponent;
        s.unit = unit;
        s.dx = dx;
        s.dy = dy;
        s.outputs = {2.0, 5.0, 40.0};
        return s;
    };
    Strip fine = strip(true, -4);
    fine.dispersivity = 0.0;
    fine.particleMass = 0.01;
    const std::vector<Case> cases = {
        {"random walk, s0 1e-3", strip(true, -3)},
        {"random walk, s0 1e-2", strip(true, -2)},
        {"random walk, s0 1e-4", fine},
        {"random walk, s0 1e-3, in hours", strip(true, -3, "h")},
        {"random walk, s0 1e-3, cells of 5 x 20 m", strip(true, -3, "d", 5.0, 20.0)},
        {"finite volumes, s0 1e-3", strip(false, -3)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Strip& s = k.s;
        const ModelRun run = wholerun::runModel(stripModel(s, "drai"), "elastic_draining_strip");
        ASSERT_EQ(run.status, 0) << run.report();
        double released = 0.0;
        for (const Record& r : run.results(label(s, 40.0))) {
            const double h = ModelRun::number(r, "H");
            EXPECT_NEAR(h, s.drain, 0.01) << "cell " << ModelRun::whole(r, "IS");
            released += s.s0() * kThickness * s.area() * (s.head - h);
        }
        const double closed = s.s0() * kThickness * kCells * s.area() * (s.head - s.drain);
        EXPECT_NEAR(released, closed, 1e-3 * closed);
        const double initial = (kNe + kNs) * kCells * s.area() * kThickness * 0.5;
        const MassBalance b = lastBalance(run.console);
        const double out = 0.5 * released;
        EXPECT_NEAR(b.sinks, -out, s.walk ? 4.0 * std::sqrt(out * s.particleMass) : 1e-5 * initial) << run.report();
        EXPECT_NEAR(b.sources, 0.0, 1e-9);
        EXPECT_NEAR(b.mass - b.sinks, initial, s.walk ? kCells * s.particleMass : 1e-5 * initial);
        expectEveryCellAtHalf(run, s, s.outputs);
        EXPECT_NEAR(tableMass(run, s, label(s, 40.0)), b.mass,
                    s.walk ? 4.0 * std::sqrt(b.mass * s.particleMass) : 2e-4 * b.mass);
    }
}

namespace {

// A case of the sinks of the draining strip (below): its dispersivity, time
// unit, cells and s0, the water its elastic storage releases by hand.
struct SinkCase {
    const char* what;
    double dispersivity;
    std::string unit;
    double dx, dy;
    int s0Exponent;
    double released;  // m3, by hand
    bool cells;       // every cell at 0.5 within its particle count
};

void expectTheSinksOfTheWaterReleased(const SinkCase& k, int seed = 1) {
    SCOPED_TRACE(std::string(k.what) + ", seed " + std::to_string(seed));
    Strip s;
    s.walk = true;
    s.head = 110.0;
    s.drain = 100.0;
    s.unit = k.unit;
    s.dx = k.dx;
    s.dy = k.dy;
    s.s0Exponent = k.s0Exponent;
    s.dispersivity = k.dispersivity;
    s.particleMass = 0.005;
    s.store = 600;
    s.outputs = {2.0, 40.0};
    Model model = stripModel(s, "drsk");
    model.arguments = {"-seed", std::to_string(seed), "run"};
    const ModelRun run = wholerun::runModel(model, "elastic_draining_sinks_" + std::to_string(seed));
    ASSERT_EQ(run.status, 0) << run.report();
    double released = 0.0;
    for (const Record& r : run.results(label(s, 40.0)))
        released += s.s0() * kThickness * s.area() * (s.head - ModelRun::number(r, "H"));
    EXPECT_NEAR(released, k.released, 1e-3 * k.released);
    const MassBalance b = lastBalance(run.console);
    EXPECT_NEAR(b.sinks, -0.5 * released, 4.0 * std::sqrt(0.5 * released * s.particleMass)) << run.report();
    EXPECT_NEAR(b.mass - b.sinks, 2500.0, kCells * s.particleMass);
    if (!k.cells) return;
    const double worst = expectEveryCellAtHalf(run, s, s.outputs);
    std::printf("%s, seed %d: sinks %.1f kg of %.1f, the farthest cell %.2f standard errors from 0.5\n", k.what, seed,
                -b.sinks, 0.5 * released, worst);
}

}  // namespace

// The sinks of a strip draining to both ends are the solute of the water
// it releases whatever the dispersion: at s0 1e-3 its elastic storage
// releases 200 m3 (s0 x 10 m x 20 x 100 m2 x the fall of 10 m) and its
// sinks take 0.5 x that water, 100 kg, by hand over the table's heads of
// 40 days, within four standard errors of the particles that leave,
// 4 sqrt(100 kg x 0.005 kg) = 2.8 kg (500,000 particles of 0.005 kg); at
// s0 1e-2 2,000 m3 and 1,000 kg, within 4 sqrt(1,000 x 0.005) = 8.9 kg.
// The walk stopped a particle that the water carried against the model's
// edge on the face, where it left with half its jumps, and carried the
// drift of the dispersion out with the water: the sinks were 101.3 kg at a
// dispersivity of 1 m, 103.6 at 5 m and 107.1 at 10 m (99.9 without
// dispersion), the end cells reading up to 1.5 % below 0.5. At 5 m in
// days and in hours, at 2.5 m on cells of 5 x 20 m (the strip of 100 m,
// the same water released). At a dispersivity of a cell's width or more
// the water carried a particle on from the start of its move, further
// inside than the jump had taken it, where the water is slower: the sinks
// fell short by the particles' reach over the distance to the divide, 99.2
// kg at 10 m and 98.3 at 20 m on cells of 10 m, 98.9 at 10 m on cells of 5
// m (the means of six seeds), and 989 kg at s0 1e-2 and 10 m; now 100.3,
// 100.3, 100.3 and 998 (the means of three to fifteen seeds). Every cell
// keeps 0.5 within four standard errors of its particle count, also at s0
// 1e-2 and a dispersivity of the cells' width, where the cells beside the
// divide (the water standing and its dispersion vanishing there) gathered
// up to 3 % above it while the odds of the faces turned the drift back
// (DrainingStripSeeds below).
TEST_F(ElasticTransport, ADrainingStripsSinksAreItsWatersSoluteWhateverTheDispersion) {
    const SinkCase cases[] = {{"dispersivity 5 m", 5.0, "d", 10.0, 10.0, -3, 200.0, true},
                              {"dispersivity 5 m, in hours", 5.0, "h", 10.0, 10.0, -3, 200.0, true},
                              {"dispersivity 2.5 m, cells of 5 x 20 m", 2.5, "d", 5.0, 20.0, -3, 200.0, true}};
    for (const SinkCase& k : cases) expectTheSinksOfTheWaterReleased(k);
}

// The same at a dispersivity of the cells' width and at twice it, as
// described above, in two tests of two runs each.
TEST_F(ElasticTransport, ADrainingStripsSinksAtADispersivityOfTheCellsWidth) {
    const SinkCase cases[] = {{"dispersivity 10 m", 10.0, "d", 10.0, 10.0, -3, 200.0, true},
                              {"dispersivity 10 m, s0 1e-2", 10.0, "d", 10.0, 10.0, -2, 2000.0, true}};
    for (const SinkCase& k : cases) expectTheSinksOfTheWaterReleased(k);
}

TEST_F(ElasticTransport, ADrainingStripsSinksAtTwiceTheCellsWidth) {
    const SinkCase cases[] = {{"dispersivity 20 m, in hours", 20.0, "h", 10.0, 10.0, -3, 200.0, true},
                              {"dispersivity 10 m, cells of 5 x 20 m", 10.0, "d", 5.0, 20.0, -3, 200.0, true}};
    for (const SinkCase& k : cases) expectTheSinksOfTheWaterReleased(k);
}

// The draining strip at s0 1e-2 saved at 2 days, while its elastic storage
// still releases (the heads about 8 m above their ends' at the start of
// the third day), and restarted there: at 40 days every cell keeps 0.5
// within four standard errors of its particle count and lies within four
// of the difference of two runs from the run through, and the aquifer
// holds 2,500 kg less 0.5 x the water released, by hand over the table's
// heads, as the run through does.
TEST_F(ElasticTransport, ADrainingStripRestartedWhileItDrainsIsTheRunThrough) {
    Strip s;
    s.walk = true;
    s.head = 110.0;
    s.drain = 100.0;
    s.s0Exponent = -2;
    s.outputs = {2.0, 40.0};
    const Model through = stripModel(s, "drrs");
    const ModelRun whole = wholerun::runModel(through, "elastic_draining_through");
    ASSERT_EQ(whole.status, 0) << whole.report();
    Model first = through;
    first.control.push_back({"#retten", "", "", "", "", fixed(2.0, 1)});
    ModelRun run = wholerun::runModel(first, "elastic_draining_restart");
    ASSERT_EQ(run.status, 0) << run.report();
    Model second = first;
    second.control.push_back({"#restar", "", "", "", "", fixed(2.0, 1)});
    wholerun::runAgain(second, run);
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string at = label(s, 40.0);
    const auto a = concentrations(whole, at), c = concentrations(run, at);
    ASSERT_EQ(a.size(), static_cast<size_t>(kCells));
    ASSERT_EQ(c.size(), a.size());
    double released = 0.0;
    for (const Record& r : run.results(at)) {
        const int is = ModelRun::whole(r, "IS");
        const double h = ModelRun::number(r, "H");
        released += s.s0() * kThickness * s.area() * (s.head - h);
        const double se = std::sqrt(s.particleMass * 0.5 / s.cellWater(h, s.initialHead(is)));
        EXPECT_NEAR(c.at({1, is}), 0.5, 4.0 * se) << "cell " << is;
        EXPECT_NEAR(c.at({1, is}), a.at({1, is}), 4.0 * std::sqrt(2.0) * se) << "cell " << is;
    }
    const double initial = (kNe + kNs) * kCells * s.area() * kThickness * 0.5;
    const double left = initial - 0.5 * released;
    const double sigma = std::sqrt(0.5 * released * s.particleMass);
    EXPECT_NEAR(lastBalance(run.console).mass, left, 4.0 * sigma) << run.report();
    EXPECT_NEAR(lastBalance(whole.console).mass, left, 4.0 * sigma) << whole.report();
    EXPECT_NEAR(tableMass(run, s, at), left, 4.0 * std::sqrt(left * s.particleMass));
}


// A well-mixed strip stays well mixed where its water parts and its
// dispersivity is twice the cells' width: the draining strip at s0 1e-2
// (2,000 m3 released by hand over the table's heads, 0.5 x that, 1,000 kg,
// its sinks within 4 sqrt(1,000 kg x 0.005 kg) = 8.9 kg) at 20 m on cells
// of 10 m and at 10 m on cells of 5 x 20 m, each at five seeds: at 2 and
// 40 days every cell at 0.5 within four of its binomial standard errors
// (about 0.6 % of 0.5 for the 25,000 particles a cell of 10 m holds at
// 40 days). The dispersion aL |v| vanishes at the divide, where the
// velocities of the cells on either side part, and grows towards the
// ends.
class DrainingStripSeeds : public StoreFixture, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(DrainingStripSeeds, AWellMixedStripStaysWellMixedWhereItsWaterParts) {
    const SinkCase cases[] = {{"dispersivity 20 m, s0 1e-2", 20.0, "d", 10.0, 10.0, -2, 2000.0, true},
                              {"dispersivity 10 m, cells of 5 x 20 m, s0 1e-2", 10.0, "d", 5.0, 20.0, -2, 2000.0, true}};
    const auto [which, seed] = GetParam();
    expectTheSinksOfTheWaterReleased(cases[which], seed);
}

INSTANTIATE_TEST_SUITE_P(FiveSeeds, DrainingStripSeeds, ::testing::Combine(::testing::Values(0, 1), ::testing::Range(1, 6)));
