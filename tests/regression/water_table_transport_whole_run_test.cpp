// The solute's water under a moving water table through whole runs of the
// built engine, by the finite volumes and by the random walk. The flow
// fills or drains ne x the change of the saturated height (and s0 x the
// thickness x the change of the head above the top); the storage porosity
// ns of that height is the water the drained part of the volume holds back
// (the stagnant phase), which a rising table takes up again, and above
// what the drained part held back, at the concentration of the volume's
// water. A strip at 0.5 kg/m3 whose end heads rise or fall, the water
// entering at 0.5 kg/m3, so keeps 0.5 in every cell, and its balance
// closes: the sources and sinks are Q c t of the water the flow stored, by
// hand from the heads, the stagnant phase ns x area x the change of the
// saturated height x c.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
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
namespace fs = std::filesystem;

constexpr int kCells = 20;
constexpr double kThickness = 10.0, kNe = 0.20, kC = 0.5, kDays = 40.0;
// How far the walk's cells may stray from a uniform concentration: five
// standard errors of their particle count, sqrt(m c / V) of the walk's
// water V of the cell (0.035 to 0.04 kg/m3 in the strips here; the largest
// of the 660 cells of the moving tables stands at 3.5). While the walk
// moved at the velocities of the heads over the saturated height of an
// interval's end, a strip even without a storage porosity, filled across
// its top, read 0.43 to 0.55, and 0.39 to 0.62 with one. The strips as a
// whole, their solute over their water, are checked within four standard
// errors.
constexpr double kWalkErrors = 5.0;

// A strip of 20 cells, bottom 0 m and top 10 m, kf 1e-4 m/s and s0 1e-3
// 1/m unless given, its heads at both ends stepping from `from` to `to` at
// the start, water of 0.5 kg/m3 entering there; every cell at 0.5 kg/m3 and
// at `from` at the start.
struct Strip {
    bool walk = false;
    std::string unit = "d";
    double dx = 10.0, dy = 10.0;
    double ns = 0.05;
    double from = 3.0, to = 9.0;
    double particleMass = 0.02;  // kg
    int kfExponent = -4;         // kf 1 x 10^kfExponent m/s
    double top = kThickness;     // m above the bottom at 0 m
    int s0Exponent = -3;         // s0 1 x 10^s0Exponent 1/m
    double nt = 0.0;             // the transport porosity of #ntrans; 0: none
    double dispersivity = 1.0;   // m, of #disper
    int store = 200;             // the walk's particle store, thousands
    double step = 1.0;           // the largest time step (#dtmax), days
    // The end heads over time (days); empty: stepping to `to` at the start.
    std::vector<std::pair<double, double>> heads;
    bool ends = true;   // the heads at both ends; else the strip is closed
    double well = 0.0;  // the well of cell 10, m3/d (negative: pumped), its water at 0.5 kg/m3
    double day() const { return unit == "h" ? 24.0 : 1.0; }
    double area() const { return dx * dy; }
    double s0() const { return std::pow(10.0, s0Exponent); }
    double saturated(double h) const { return std::clamp(h, 0.0, top); }
    // The elastic storage's head above the top.
    double above(double h) const { return std::max(h, top); }
    // The water the flow stored in a cell from the start to head h, m3.
    double flowStored(double h) const {
        return kNe * area() * (saturated(h) - saturated(from)) +
               s0() * top * area() * (above(h) - above(from));
    }
    // The porosity of the solute's water: ne + ns, or nt with #ntrans;
    // and the share of it that the flow does not fill of a rising table.
    double pores() const { return nt > 0.0 ? nt : kNe + ns; }
    double unfilled() const { return nt > 0.0 ? nt - kNe : ns; }
    // The solute's water of a cell at head h: its porosity x its saturated
    // volume and the elastic water taken in since the start; the walk's
    // leaves out ns x the saturated height gained since the start (with
    // #ntrans it holds nt x the saturated volume, as the finite volumes).
    double cellWater(double h) const {
        const double water = pores() * area() * saturated(h) + s0() * top * area() * (above(h) - above(from));
        return walk && nt <= 0.0 ? water - unfilled() * area() * (saturated(h) - saturated(from)) : water;
    }
    // The bound of the walk's concentration of a cell at head h.
    double walkBound(double h) const { return kWalkErrors * std::sqrt(particleMass * kC / cellWater(h)); }
};

Model stripModel(const Strip& s, const std::string& name) {
    Model m;
    m.name = name;
    if (s.nt > 0.0) m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"NT", 'N', 5, 2}});
    m.columns = kCells;
    m.dx.assign(kCells, s.dx);
    m.dy = {s.dy};
    m.cell = [s](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, s.top, "1.00", s.kfExponent, s.from);
        r["NE"] = fixed(kNe, 2);
        r["NS"] = fixed(s.ns, 2);
        r["S0"] = "1.0";
        r["S0EXP"] = std::to_string(s.s0Exponent);
        if (s.nt > 0.0) r["NT"] = fixed(s.nt, 2);
        return r;
    };
    const double f = s.day();
    m.control = wholerun::unitRun(s.unit, 0.0, kDays * f, s.step * f);
    m.control.push_back({"#tracer"});
    if (s.nt > 0.0) m.control.push_back({"#ntrans"});
    m.control.push_back({"#disper", "", "", "", "", fixed(s.dispersivity, 1)});
    if (s.walk)
        m.control.push_back({"#random", "", "", "", std::to_string(s.store), fixed(s.particleMass, 6)});
    else
        m.control.push_back({"#migrat", "", "", "", "1"});
    std::vector<std::pair<int, int>> cells;
    for (int is = 1; is <= kCells; ++is) cells.push_back({is, 1});
    initialConcentrations(m, 1, cells, kC);
    std::vector<std::pair<double, double>> heads = {{0.0, s.to}};
    if (!s.heads.empty()) {
        heads.clear();
        for (const auto& [t, h] : s.heads) heads.push_back({t * f, h});
    }
    if (s.ends) {
        node(m, "west", 1, 1, 1, "1", heads, {kC});
        node(m, "east", kCells, 1, 1, "1", heads, {kC});
    }
    if (s.well != 0.0) node(m, "well", 10, 1, 1, "2", {{0.0, s.well}}, {kC});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, {10.0 * f, 20.0 * f, kDays * f});
    resultTimes(m, {10.0 * f, 20.0 * f, kDays * f});
    return m;
}

std::string label(const Strip& s, double days) {
    return fixed(days * s.day(), 0);
}

class WaterTableTransport : public StoreFixture {};

// Rising from 3 m to 9 m, the table fills 6 m of ns the drained part never
// held back (the finite volumes read 0.433 there at ns 0.05, 0.33 at ns =
// ne, the walk as much: the storage porosity's share of the filled height
// entered without solute); falling from 9 m to 3 m the drained part holds
// back ns x area x the fall x c; across the top, from 6 m to 14 m and from
// 14 m to 6 m, the elastic storage adds its water above the top. Every
// cell keeps 0.5 (the finite volumes to the table's four decimals, the
// walk within five standard errors of its particle count in a cell,
// sqrt(m c / V)); the mass entering or leaving is c x the water the flow
// stored, Q c t, by hand from the heads (s0 x 10 m x area x the change
// above the top, ne x area x the change below it); the finite volumes'
// stagnant phase is -ns x area x the rise x c, the solute of the water the
// table takes up in the drained part, and the balance closes.
void uniformStripStaysUniform(const Strip& s) {
    const ModelRun run = wholerun::runModel(stripModel(s, "tabl"), "water_table_strip");
    ASSERT_EQ(run.status, 0) << run.report();
    const double initial = s.pores() * kCells * s.area() * s.saturated(s.from) * kC;
    double stored = 0.0, filled = 0.0, mean = 0.0;
    for (const Record& r : run.results(label(s, kDays))) {
        const double h = ModelRun::number(r, "H");
        stored += s.flowStored(h);
        filled += s.saturated(h) - s.saturated(s.from);
        mean += h / kCells;
    }
    // The heads have gone more than half the way.
    EXPECT_GT(std::fabs(mean - s.from), 0.5 * std::fabs(s.to - s.from)) << run.report();
    const MassBalance b = lastBalance(run.console);
    const double exchanged = kC * std::fabs(stored);
    const double tolerance = s.walk ? 4.0 * std::sqrt(exchanged * s.particleMass) : 1e-4 * initial;
    // The walk's sources and sinks take the solute of the volumes' own
    // water with #ntrans, which the finite volumes book to the stagnant
    // phase: c x nt x area x the change of the saturated height then.
    const double own = s.walk && s.nt > 0.0 ? s.unfilled() * s.area() * filled : 0.0;
    EXPECT_NEAR(b.sources + b.sinks, kC * (stored + own), tolerance) << run.report();
    if (!s.walk) {
        EXPECT_NEAR(b.stagnant, -s.unfilled() * s.area() * filled * kC, 1e-4 * initial);
        EXPECT_NEAR(b.mass - b.sources - b.sinks + b.stagnant, initial, 1e-5 * initial) << run.report();
    }
    for (const double t : {10.0, 20.0, kDays}) {
        const std::string at = label(s, t);
        const auto c = concentrations(run, at);
        ASSERT_EQ(c.size(), static_cast<size_t>(kCells)) << run.report();
        double solute = 0.0, water = 0.0;
        for (const Record& r : run.results(at)) {
            const int is = ModelRun::whole(r, "IS");
            const double w = s.cellWater(ModelRun::number(r, "H"));
            solute += ModelRun::number(r, "RH1") * w;
            water += w;
            const double bound = s.walk ? s.walkBound(ModelRun::number(r, "H")) : 5e-5;
            EXPECT_NEAR(ModelRun::number(r, "RH1"), kC, bound) << "cell " << is << " at " << at;
        }
        // The strip's solute over its water.
        const double bound = s.walk ? 4.0 * std::sqrt(s.particleMass * kC / water) : 5e-5;
        EXPECT_NEAR(solute / water, kC, bound) << "at " << at;
    }
}

// A strip at 9 m at the start, by the walk or the finite volumes, in the
// time unit and steps (days) given.
Strip fromNine(bool walk, const std::string& unit, double step) {
    Strip s;
    s.walk = walk;
    s.unit = unit;
    s.step = step;
    s.from = 9.0;
    return s;
}

// A strip whose heads go from `from` to `to`, its storage porosity ns.
Strip movingTable(bool walk, double from, double to, double ns = 0.05, const std::string& unit = "d",
                  double dx = 10.0, double dy = 10.0) {
    Strip s;
    s.walk = walk;
    s.from = from;
    s.to = to;
    s.ns = ns;
    s.unit = unit;
    s.dx = dx;
    s.dy = dy;
    return s;
}

TEST_F(WaterTableTransport, AUniformStripStaysUniformUnderAMovingTable) {
    struct Case {
        const char* what;
        Strip s;
    };
    const std::vector<Case> cases = {
        {"finite volumes rising", movingTable(false, 3.0, 9.0)},
        {"finite volumes rising, ns = ne", movingTable(false, 3.0, 9.0, kNe)},
        {"finite volumes rising, in hours, cells of 20 x 5 m", movingTable(false, 3.0, 9.0, 0.05, "h", 20.0, 5.0)},
        {"finite volumes rising above the top", movingTable(false, 6.0, 14.0)},
        {"finite volumes falling", movingTable(false, 9.0, 3.0)},
        {"finite volumes falling below the top, ns = ne", movingTable(false, 14.0, 6.0, kNe)},
        {"random walk rising", movingTable(true, 3.0, 9.0)},
        {"random walk rising, ns = ne, in hours, cells of 20 x 5 m",
         movingTable(true, 3.0, 9.0, kNe, "h", 20.0, 5.0)},
        {"random walk falling", movingTable(true, 9.0, 3.0)},
        {"random walk rising above the top", movingTable(true, 6.0, 14.0)},
        {"random walk rising above the top, ns 0", movingTable(true, 6.0, 14.0, 0.0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        uniformStripStaysUniform(k.s);
    }
}

// With #ntrans the solute's water is nt x the saturated volume, while the
// flow fills or drains ne x the change of the table: the difference is the
// volume's own water at its concentration (booked to the stagnant phase,
// -(nt - ne) x area x the rise x c, in the finite volumes; left out of the
// walk's water since the start). A strip at 0.5 kg/m3 so stays at 0.5 with
// nt 0.3 and 0.15 beside ne 0.2, rising and falling, and its mass is nt x
// its water by hand: where the volume's water took nt x the change and
// the flow ne x it, its middle cell read 0.35 at nt 0.3 and 0.74 at nt
// 0.15 after 40 days rising from 3 to 9 m, 0.65 falling from 9 to 3 m and
// 0.42 rising from 6 to 14 m across the top, the walk's cells down to 0.31.
TEST_F(WaterTableTransport, TheTransportPorosityKeepsAUniformStripUnderAMovingTable) {
    const auto strip = [](bool walk, double from, double to, double nt, const std::string& unit = "d") {
        Strip s = movingTable(walk, from, to, 0.05, unit);
        s.nt = nt;
        return s;
    };
    const std::vector<std::pair<const char*, Strip>> cases = {
        {"finite volumes rising, nt 0.3", strip(false, 3.0, 9.0, 0.3)},
        {"finite volumes rising, nt 0.15, in hours", strip(false, 3.0, 9.0, 0.15, "h")},
        {"finite volumes falling, nt 0.3", strip(false, 9.0, 3.0, 0.3)},
        {"finite volumes rising above the top, nt 0.3", strip(false, 6.0, 14.0, 0.3)},
        {"random walk rising, nt 0.3", strip(true, 3.0, 9.0, 0.3)},
        {"random walk rising, nt 0.15, in hours", strip(true, 3.0, 9.0, 0.15, "h")},
        {"random walk falling, nt 0.3", strip(true, 9.0, 3.0, 0.3)},
        {"random walk falling, nt 0.15", strip(true, 9.0, 3.0, 0.15)},
    };
    for (const auto& [what, s] : cases) {
        SCOPED_TRACE(what);
        uniformStripStaysUniform(s);
    }
}

// With #ntrans and nt below ne a table falling far drains more water than
// the solute's water loses: a strip of kf 1e-3 m/s whose end heads fall
// from 9 to 2 m over 10 days (nt 0.15 beside ne 0.2) keeps 0.5 in every
// cell and holds 0.5 x nt x 2,000 m2 x its saturated height, 300 kg at
// 2 m, in both methods (the walk within four standard errors of its
// particle count), as a strip of nt 0.3 holds 600 kg, and the solute's
// water of every cell is nt x its saturated volume. The walk's water, taken
// as nt x the saturated volume less (nt - ne) x area x the height gained
// since the start, was 2,000 (0.2 h - 0.45) m3 for the strip and none below
// 2.25 m: its cells read 10 kg/m3 at 10 days and 0 from 20 days on while
// particles of 61 kg remained, and after a fall to 3 m it held 150 kg for
// 450. In days and in hours, and in steps of 10 days, the whole fall in
// one step: the finite volumes' interval of several flow steps exchanges
// the interval's whole fall; the walk's sub-steps move the particles at
// the flow over each sub-step's water, which falls to two ninths of its
// start within the step (over the step's mean water the end cells read
// 0.60 to 0.66 at nt = ne = 0.2 and 0.70 to 0.73 at nt 0.15, the strips
// holding 428 kg for 400 and 331 for 300), also at nt = ne, where the
// volume has no own water (400 kg at 2 m), and in hours.
// The finite volumes book the volume's own water to the stagnant phase's
// line, -(nt - ne) x area x the fall x c: by hand -0.05 x 100 m2 x 7 m x
// 0.5 kg/m3 x 20 cells = -350 kg at nt 0.15 (the 1,350 kg of the start
// less the 1,400 kg drained with ne x the fall, plus those 350 kg: the 300
// kg it holds), +700 kg at nt 0.3 (2,700 - 1,400 - 700 = 600 kg).
TEST_F(WaterTableTransport, TheTransportPorosityKeepsAStripDrainingFar) {
    struct Case {
        const char* what;
        bool walk;
        double nt;
        const char* unit;
        double step = 1.0;  // days
    };
    const Case cases[] = {{"finite volumes, nt 0.15", false, 0.15, "d"},
                          {"random walk, nt 0.15", true, 0.15, "d"},
                          {"random walk, nt 0.15, in hours", true, 0.15, "h"},
                          {"random walk, nt 0.3", true, 0.3, "d"},
                          {"finite volumes, nt 0.3, in hours", false, 0.3, "h"},
                          {"finite volumes, nt 0.15, steps of 10 days", false, 0.15, "d", 10.0},
                          {"random walk, nt 0.15, steps of 10 days", true, 0.15, "d", 10.0},
                          {"random walk, nt = ne, steps of 10 days", true, 0.2, "d", 10.0},
                          {"random walk, nt = ne, steps of 10 days, in hours", true, 0.2, "h", 10.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Strip s = fromNine(k.walk, k.unit, k.step);
        s.nt = k.nt;
        s.to = 2.0;
        s.kfExponent = -3;
        s.particleMass = 0.05;
        s.heads = {{0.0, 9.0}, {10.0, 2.0}, {kDays, 2.0}};
        const ModelRun run = wholerun::runModel(stripModel(s, "farf"), "water_table_far");
        ASSERT_EQ(run.status, 0) << run.report();
        for (const double t : {10.0, 20.0, kDays}) {
            const std::string at = label(s, t);
            const std::vector<Record> rows = run.results(at);
            ASSERT_EQ(rows.size(), static_cast<size_t>(kCells)) << run.report();
            double water = 0.0;
            for (const Record& r : rows) {
                const double h = ModelRun::number(r, "H");
                const double w = k.nt * s.area() * s.saturated(h);
                water += w;
                const double bound = k.walk ? 4.0 * std::sqrt(s.particleMass * kC / w) : 5e-5;
                EXPECT_NEAR(ModelRun::number(r, "RH1"), kC, bound)
                    << "cell " << ModelRun::whole(r, "IS") << " at " << at;
            }
            if (t == kDays) {
                // The table stands at 2 m: 300 kg at nt 0.15, 600 at 0.3.
                EXPECT_NEAR(water, k.nt * kCells * s.area() * 2.0, 0.01 * water);
                const MassBalance b = lastBalance(run.console);
                const double bound = k.walk ? 4.0 * std::sqrt(s.particleMass * kC * water) : 1e-4 * kC * water;
                EXPECT_NEAR(b.mass, kC * water, bound) << run.report();
                EXPECT_NEAR(b.mass, k.nt * 2000.0 * 2.0 * kC, bound + 0.01 * kC * water);
                if (!k.walk) {
                    double fallen = 0.0;
                    for (const Record& r : rows)
                        fallen += s.saturated(ModelRun::number(r, "H")) - s.saturated(9.0);
                    EXPECT_NEAR(fallen, -140.0, 1.4);
                    EXPECT_NEAR(b.stagnant, -(k.nt - kNe) * s.area() * fallen * kC, 1e-4 * kC * water)
                        << run.report();
                }
            }
        }
    }
}

// A closed strip of kf 1e-7 m/s whose well of 3 m3/d in cell 10 drains
// its own cell from 9 m to about 3 m over 40 days (ne x 100 m2 x 6 m = 120
// m3; its neighbours give it a few litres a day): the well takes 0.5 x 3
// m3/d x 40 days = 60 kg (the walk within four standard errors of the
// particles it took, 4 sqrt(60 kg x m) = 2.0 kg at 0.004 kg a particle),
// every other cell keeps 0.5 kg/m3 (the walk within five standard errors
// of its particle count, sqrt(m c / V) of its water V, the finite volumes
// to the table's four decimals, their well cell too), and the balance
// closes on the initial (ne + ns) x 2,000 m2 x 9 m x 0.5 = 2,250 kg; in
// daily steps and in steps of 10 days, in days and in hours. A sink inside
// the model takes the share of its volume's particles that its water takes
// of the volume's water over the sub-step: over the water of the step's
// end the well's cell lost its particles faster than its water while its
// table fell within a step of 10 days, and the well took 62.9 kg. The
// well's cell, its water ne x its saturated height and ns x the 9 m of
// the start, 119.4 m3 at 3.72 m, keeps 0.5 too: where a dispersive jump
// passed a face between volumes of different saturated heights by their
// porosities alone, the well's cell drew particles from its neighbours
// and read 0.525 in daily steps and 0.529 in steps of 10 days at 40 days,
// its neighbours 0.489 to 0.493 (0.498 without dispersion).
TEST_F(WaterTableTransport, AWellDrainingAClosedStripTakesTheSoluteOfItsWater) {
    struct Case {
        const char* what;
        bool walk;
        const char* unit;
        double step;  // days
    };
    const Case cases[] = {{"finite volumes, steps of 10 days", false, "d", 10.0},
                          {"random walk, daily steps", true, "d", 1.0},
                          {"random walk, steps of 10 days", true, "d", 10.0},
                          {"random walk, steps of 10 days, in hours", true, "h", 10.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Strip s = fromNine(k.walk, k.unit, k.step);
        s.kfExponent = -7;
        s.particleMass = 0.004;
        s.store = 700;
        s.ends = false;
        s.well = -3.0;
        const ModelRun run = wholerun::runModel(stripModel(s, "well"), "water_table_well");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<Record> rows = run.results(label(s, kDays));
        ASSERT_EQ(rows.size(), static_cast<size_t>(kCells)) << run.report();
        // The water pumped is the table's fall: ne x area x the fall summed.
        double fallen = 0.0;
        for (const Record& r : rows) fallen += s.from - ModelRun::number(r, "H");
        EXPECT_NEAR(kNe * s.area() * fallen, 120.0, 0.1);
        for (const double t : {10.0, 20.0, kDays})
            for (const Record& r : run.results(label(s, t))) {
                const double h = ModelRun::number(r, "H");
                const double bound = k.walk ? s.walkBound(h) : 5e-5;
                EXPECT_NEAR(ModelRun::number(r, "RH1"), kC, bound)
                    << "cell " << ModelRun::whole(r, "IS") << " at " << t << " days";
            }
        const MassBalance b = lastBalance(run.console);
        const double taken = kC * 3.0 * kDays, initial = (kNe + s.ns) * kCells * s.area() * s.from * kC;
        EXPECT_NEAR(b.sinks, -taken, k.walk ? 4.0 * std::sqrt(taken * s.particleMass) : 1e-4 * taken)
            << run.report();
        EXPECT_NEAR(b.sources, 0.0, 1e-9);
        if (k.walk) EXPECT_NEAR(b.mass - b.sinks, initial, kCells * s.particleMass) << run.report();
        else EXPECT_NEAR(b.mass - b.sinks + b.stagnant, initial, 1e-5 * initial) << run.report();
    }
}

// A strip of kf 1e-3 m/s draining to both ends, its end heads falling
// from 9 to 3 m over the first 10 days and held there: the divide lies on
// the face between the two middle cells, whose heads are equal, and each
// of them drains through its other face only. Every cell keeps 0.5 within
// four standard errors of its particle count, sqrt(m c / V) of the walk's
// water of the cell, at 10, 20 and 40 days (the two cells beside the
// divide read 0.33 and the next 0.68 when the divide's face took the
// velocity of their other faces), in days and in hours.
TEST_F(WaterTableTransport, TheWalkKeepsAUniformStripAtADivide) {
    for (const std::string unit : {"d", "h"}) {
        SCOPED_TRACE(unit);
        Strip s;
        s.unit = unit;
        s.walk = true;
        s.from = 9.0;
        s.to = 3.0;
        s.kfExponent = -3;
        s.particleMass = 0.1;
        s.heads = {{0.0, 9.0}, {10.0, 3.0}, {kDays, 3.0}};
        const ModelRun run = wholerun::runModel(stripModel(s, "divi"), "water_table_divide");
        ASSERT_EQ(run.status, 0) << run.report();
        for (const double t : {10.0, 20.0, kDays}) {
            const std::string at = label(s, t);
            const std::vector<Record> rows = run.results(at);
            ASSERT_EQ(rows.size(), static_cast<size_t>(kCells)) << run.report();
            for (const Record& r : rows) {
                const double h = ModelRun::number(r, "H");
                const double bound = 4.0 * std::sqrt(s.particleMass * kC / s.cellWater(h));
                EXPECT_NEAR(ModelRun::number(r, "RH1"), kC, bound)
                    << "cell " << ModelRun::whole(r, "IS") << " at " << at;
            }
            // The table has fallen by 10 days (the ends at 3 m, the middle
            // below 5 m).
            if (t == 10.0) {
                for (const Record& r : rows) EXPECT_LT(ModelRun::number(r, "H"), 5.0);
            }
        }
    }
}

// A strip of kf 1e-3 m/s whose end heads rise from 3 to 9 m over 10 days
// and fall back to 3 m over the next 10: while the table falls the two
// middle cells drain through their outer faces only, the water speeding up
// from the divide towards them. Every cell keeps 0.5 within four standard
// errors of its particle count, sqrt(m c / V) of the walk's water V of the
// cell, after the rise (10 days), the fall (20) and the rest (40); the two
// cells beside the divide as a pair within four of theirs; the strip holds
// c x the walk's water of its cells by hand, c (ne x the saturated height +
// ns x the 3 m of the start) x area, and its sources and sinks carry c x
// the water the flow stored. Where each move of a particle went its
// velocity at the move's start times the move's time, the middle cells
// read 0.527 after the fall without dispersion (a particle draining
// towards the outer face fell behind the water, which speeds up on its
// way) and 0.517 with a dispersivity of 1 m, whatever the particle mass;
// the strip held 754 kg where 750.6 is right. Without dispersion the
// count of a cell moves only with the advection, which shows the fault
// sharply; with 1 m as the model was tried. In days and in hours, on cells
// of 10 x 10 and 20 x 5 m.
struct StripCase {
    const char* what;
    Strip s;
};

std::ostream& operator<<(std::ostream& out, const StripCase& k) { return out << k.what; }

// The walk's mass at 40 days against c x the walk's water of the cells at
// their heads, and its sources and sinks against c x the water the flow
// stored, within four standard errors of the particles that entered and
// left; the balance, its sinks and sources, and that bound.
struct Closing {
    MassBalance b;
    double stored = 0.0, bound = 0.0;
};
Closing expectTheWalksMassCloses(const ModelRun& run, const Strip& s) {
    Closing k;
    const std::vector<Record> rows = run.results(label(s, kDays));
    EXPECT_EQ(rows.size(), static_cast<size_t>(kCells)) << run.report();
    double held = 0.0;
    for (const Record& r : rows) {
        const double h = ModelRun::number(r, "H");
        held += kC * s.cellWater(h);
        k.stored += s.flowStored(h);
    }
    k.b = lastBalance(run.console);
    EXPECT_TRUE(std::isfinite(k.b.mass) && std::isfinite(k.b.sinks) && std::isfinite(k.b.sources)) << run.report();
    k.bound = 4.0 * std::sqrt(s.particleMass * (std::fabs(k.b.sinks) + k.b.sources));
    EXPECT_NEAR(k.b.mass, held, k.bound) << run.report();
    EXPECT_NEAR(k.b.sources + k.b.sinks, kC * k.stored, k.bound);
    return k;
}

class WalkAtADivideAfterARise : public StoreFixture, public ::testing::WithParamInterface<StripCase> {};

TEST_P(WalkAtADivideAfterARise, KeepsEveryCell) {
    const Strip& s = GetParam().s;
    const ModelRun run = wholerun::runModel(stripModel(s, "rifa"), "water_table_rise_fall");
    ASSERT_EQ(run.status, 0) << run.report();
    auto errorOf = [&](double water) { return std::sqrt(s.particleMass * kC / water); };
    for (const double t : {10.0, 20.0, kDays}) {
        const std::string at = label(s, t);
        const std::vector<Record> rows = run.results(at);
        ASSERT_EQ(rows.size(), static_cast<size_t>(kCells)) << run.report();
        double pair = 0.0, pairWater = 0.0, mean = 0.0;
        for (const Record& r : rows) {
            const int is = ModelRun::whole(r, "IS");
            const double h = ModelRun::number(r, "H"), w = s.cellWater(h), c = ModelRun::number(r, "RH1");
            EXPECT_NEAR(c, kC, 4.0 * errorOf(w)) << "cell " << is << " at " << at;
            if (is == kCells / 2 || is == kCells / 2 + 1) {
                pair += c * w;
                pairWater += w;
            }
            mean += h / kCells;
        }
        EXPECT_NEAR(pair / pairWater, kC, 4.0 * errorOf(pairWater)) << "the cells beside the divide at " << at;
        // The table has risen more than half the way by 10 days and
        // fallen back to within 0.5 m of its start by 40.
        if (t == 10.0) {
            EXPECT_GT(mean, 6.0) << run.report();
        }
        if (t == kDays) {
            EXPECT_LT(mean, 3.5) << run.report();
        }
    }
    // The walk's water by hand: ne x the saturated height and ns x the 3 m
    // of the start.
    for (const Record& r : run.results(label(s, kDays))) {
        const double h = ModelRun::number(r, "H");
        EXPECT_NEAR(s.cellWater(h), (kNe * h + s.ns * 3.0) * s.area(), 1e-9);
    }
    expectTheWalksMassCloses(run, s);
}

Strip riseAndFall(const std::string& unit, double dispersivity, double particleMass, double dx = 10.0,
                  double dy = 10.0) {
    Strip s = movingTable(true, 3.0, 3.0, 0.05, unit, dx, dy);
    s.kfExponent = -3;
    s.s0Exponent = -6;
    s.dispersivity = dispersivity;
    s.particleMass = particleMass;
    s.store = 1000;
    s.heads = {{0.0, 3.0}, {10.0, 9.0}, {20.0, 3.0}, {kDays, 3.0}};
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Strips, WalkAtADivideAfterARise,
    ::testing::Values(StripCase{"WithoutDispersionInDays", riseAndFall("d", 0.0, 0.004)},
                      StripCase{"WithoutDispersionInHours", riseAndFall("h", 0.0, 0.004)},
                      StripCase{"WithoutDispersionOnCellsOf20x5m", riseAndFall("d", 0.0, 0.004, 20.0, 5.0)},
                      StripCase{"DispersivityOf1mInDays", riseAndFall("d", 1.0, 0.01)}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.what); });

// The walk's solute under a moving table closes with the flow's water: a
// strip at 0.5 kg/m3 fed with 0.5 kg/m3 holds c x the walk's water of its
// cells at their heads, c ((ne + ns) x the saturated volume + the elastic
// water - ns x the saturated height gained since the start), and its
// sources and sinks carry c x the water the flow stored, by hand from the
// heads of 40 days; both within four standard errors of the count of the
// particles that entered and left, 4 sqrt(m (|sinks| + sources)). The strip
// draining to both ends from 9 m to 3 m over 10 days (kf 1e-3 m/s) holds
// 0.5 x 2,100 m3 = 1,050 kg and its sinks take ne x 2,000 m2 x 6 m x 0.5 =
// 1,200 kg; the strip of 20 m whose ends rise from 3 m to 9 m and fall back
// (kf 1e-3 m/s, s0 1e-4) holds 760 kg by its heads of 40 days. A walk
// moving at the velocities of the heads over the end's saturated height
// passed 88 to 90 m3/d of the 97.6 m3/d the flow passed through the face
// of the draining strip's first two cells at 5 days: it held 1,074 kg and
// its sinks 1,176, the rising and falling strip 830 kg for 760 (958 for
// 920 on cells of 20 x 5 m). In days and in hours, on cells of 10 x 10 and
// 20 x 5 m; a confined strip (heads 14 to 18 m above its top of 10 m)
// closes as well.
class WalkMassUnderAMovingTable : public StoreFixture, public ::testing::WithParamInterface<StripCase> {};

TEST_P(WalkMassUnderAMovingTable, ClosesWithTheFlowsWater) {
    const Strip& s = GetParam().s;
    const ModelRun run = wholerun::runModel(stripModel(s, "clos"), "water_table_closing");
    ASSERT_EQ(run.status, 0) << run.report();
    const Closing k = expectTheWalksMassCloses(run, s);
    // Where the table only falls nothing enters: the sinks alone carry the
    // water the strip gave up.
    if (s.heads.size() == 3 && s.from > s.to) {
        EXPECT_NEAR(k.b.sinks, kC * k.stored, k.bound);
        EXPECT_NEAR(k.b.sources, 0.0, k.bound);
    }
}

Strip draining(const std::string& unit, double dx = 10.0, double dy = 10.0) {
    Strip s = movingTable(true, 9.0, 3.0, 0.05, unit, dx, dy);
    s.kfExponent = -3;
    s.heads = {{0.0, 9.0}, {10.0, 3.0}, {kDays, 3.0}};
    return s;
}

Strip risingAndFalling(const std::string& unit, double dx = 10.0, double dy = 10.0) {
    Strip s = movingTable(true, 3.0, 3.0, 0.05, unit, dx, dy);
    s.top = 20.0;
    s.kfExponent = -3;
    s.s0Exponent = -4;
    s.heads = {{0.0, 3.0}, {10.0, 9.0}, {20.0, 9.0}, {30.0, 3.0}, {kDays, 3.0}};
    return s;
}

Strip confined() {
    Strip s = movingTable(true, 14.0, 18.0);
    s.heads = {{0.0, 14.0}, {10.0, 18.0}, {kDays, 18.0}};
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Strips, WalkMassUnderAMovingTable,
    ::testing::Values(StripCase{"DrainingInDays", draining("d")}, StripCase{"DrainingInHours", draining("h")},
                      StripCase{"DrainingOnCellsOf20x5m", draining("d", 20.0, 5.0)},
                      StripCase{"RisingAndFallingInDays", risingAndFalling("d")},
                      StripCase{"RisingAndFallingInHours", risingAndFalling("h")},
                      StripCase{"RisingAndFallingOnCellsOf20x5m", risingAndFalling("d", 20.0, 5.0)},
                      StripCase{"ConfinedInDays", confined()}),
    [](const ::testing::TestParamInfo<StripCase>& info) { return std::string(info.param.what); });

// The walk's store filling with the volumes' own water of #ntrans: the
// strip at 0.5 kg/m3 rising from 3 m to 9 m with nt 0.3 beside ne 0.2
// starts with 0.3 x 2,000 m2 x 3 m x 0.5 = 900 kg, 45,000 particles of
// 0.02 kg, in a store of 50,000; it ends with 0.3 x 2,000 m2 x its
// saturated height (about 9 m) x 0.5, about 2,700 kg, which at 0.02 kg
// would take 135,000 particles. The own water enters in every sub-step as
// particles, half of it after the particles moved, at the step's end, and
// whenever the particles entering would overfill the store a third of
// every volume's particles go and the others carry their mass: each time
// RWALK 20 names the particle mass before and after and the particles
// left, at most the store's 50,000, the mass per particle growing by
// about half. The run goes on to its end, each thinning keeps the mass of
// the particles (their number times their mass, as RWALK 20 gives them,
// is the mass in the aquifer of the balance of its interval, which the
// sources and sinks alone change, its error at rounding), no particle
// goes without a word (the mass in the aquifer is the count times the
// mass per particle of the balance at every output time), and the strip
// holds 0.5 x nt x its saturated volume by hand from its heads, every
// cell 0.5 within five standard errors of the count of the final mass per
// particle.
TEST_F(WaterTableTransport, TheStoreFilledByTheOwnWaterIsThinnedKeepingItsMass) {
    Strip s = movingTable(true, 3.0, 9.0);
    s.nt = 0.3;
    s.store = 50;
    const ModelRun run = wholerun::runModel(stripModel(s, "fill"), "water_table_store");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string text = run.console;
    // Every thinning: the mass before and after, the particles left.
    const std::regex changed(
        R"(Particle mass has been changed from\s+(\S+) to\s+(\S+) kg, the actual particle number is\s+(\d+))");
    std::vector<std::array<double, 3>> thinnings;
    for (std::sregex_iterator m(text.begin(), text.end(), changed), end; m != end; ++m)
        thinnings.push_back({std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3])});
    ASSERT_GE(thinnings.size(), 2u) << run.report();
    EXPECT_NEAR(thinnings.front()[0], s.particleMass, 1e-9);
    for (size_t k = 0; k < thinnings.size(); ++k) {
        const auto& [before, after, left] = thinnings[k];
        EXPECT_LE(left, 1000.0 * s.store) << "thinning " << k;
        EXPECT_GT(left, 0.6 * 1000.0 * s.store) << "thinning " << k;
        EXPECT_NEAR(after / before, 1.5, 0.01) << "thinning " << k;
        if (k > 0) {
            EXPECT_NEAR(before, thinnings[k - 1][1], 1e-5 * before) << "thinning " << k;
        }
    }
    // The balance of every interval: its particles times their mass are
    // its mass in the aquifer, and the mass changes by the sources and
    // sinks alone.
    const std::regex count(R"(number of particles at\s+\S+ \S+\s+:\s*(\d+))"),
        each(R"(mass per particle\s+:\s*(\S+) kg)"), total(R"(total mass in aquifer\s+:\s*(\S+) kg)"),
        error(R"(mass balance error\s+:\s*(\S+) kg)");
    std::vector<double> counts, masses, totals;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, count)) counts.push_back(std::stod(m[1]));
        if (std::regex_search(line, m, each)) masses.push_back(std::stod(m[1]));
        if (std::regex_search(line, m, total)) totals.push_back(std::stod(m[1]));
        if (std::regex_search(line, m, error)) {
            EXPECT_NEAR(std::stod(m[1]), 0.0, 1e-6 * 2700.0) << line;
        }
    }
    ASSERT_EQ(counts.size(), static_cast<size_t>(kDays / s.step)) << run.report();
    ASSERT_EQ(masses.size(), counts.size());
    ASSERT_EQ(totals.size(), counts.size());
    for (size_t k = 0; k < counts.size(); ++k) {
        EXPECT_LE(counts[k], 1000.0 * s.store);
        EXPECT_NEAR(counts[k] * masses[k], totals[k], 1e-5 * totals[k]) << "interval " << k;
    }
    EXPECT_GT(masses.back(), 2.0 * s.particleMass);
    // The strip's mass by hand: 0.5 x nt x the saturated volume of every
    // cell at its head of 40 days, within four standard errors of the
    // particles of its end.
    double water = 0.0;
    for (const Record& r : run.results(label(s, kDays))) water += s.cellWater(ModelRun::number(r, "H"));
    EXPECT_GT(water, s.nt * 2000.0 * 8.0);
    const MassBalance b = lastBalance(text);
    EXPECT_NEAR(b.mass, kC * water, 4.0 * std::sqrt(kC * water * masses.back())) << run.report();
    EXPECT_NEAR(b.mass, totals.back(), 1e-5 * b.mass);
    for (const Record& r : run.results(label(s, kDays))) {
        const double bound = kWalkErrors * std::sqrt(masses.back() * kC / s.cellWater(ModelRun::number(r, "H")));
        EXPECT_NEAR(ModelRun::number(r, "RH1"), kC, bound) << "cell " << ModelRun::whole(r, "IS");
    }
}

// A restart half way through the rising strip, in days and in hours, ends
// at 40 days with the concentrations of the run through (the walk's at 0.5
// within five standard errors of its count) and its mass: the drained part's store and the heads
// the walk's water counts from come back from the saved run.
TEST_F(WaterTableTransport, ARestartHalfWayIsTheRunThrough) {
    for (const bool walk : {false, true}) {
        for (const std::string unit : {"d", "h"}) {
            SCOPED_TRACE(std::string(walk ? "random walk " : "finite volumes ") + unit);
            Strip s;
            s.walk = walk;
            s.unit = unit;
            const Model through = stripModel(s, "rest");
            const ModelRun whole = wholerun::runModel(through, "water_table_through");
            ASSERT_EQ(whole.status, 0) << whole.report();
            Model first = through;
            first.control.push_back({"#retten", "", "", "", "", fixed(20.0 * s.day(), 1)});
            ModelRun run = wholerun::runModel(first, "water_table_restart");
            ASSERT_EQ(run.status, 0) << run.report();
            Model second = first;
            second.control.push_back({"#restar", "", "", "", "", fixed(20.0 * s.day(), 1)});
            wholerun::runAgain(second, run);
            ASSERT_EQ(run.status, 0) << run.report();
            const std::string at = label(s, kDays);
            const auto a = concentrations(whole, at), c = concentrations(run, at);
            ASSERT_EQ(a.size(), static_cast<size_t>(kCells));
            ASSERT_EQ(c.size(), a.size());
            std::map<int, double> heads;
            for (const Record& r : run.results(at)) heads[ModelRun::whole(r, "IS")] = ModelRun::number(r, "H");
            ASSERT_EQ(heads.size(), a.size()) << run.report();
            for (const auto& [cell, value] : a) {
                if (!walk) {
                    EXPECT_NEAR(c.at(cell), value, 1.5e-4) << "cell " << cell.second;
                }
                EXPECT_NEAR(c.at(cell), kC, walk ? s.walkBound(heads.at(cell.second)) : 5e-5)
                    << "cell " << cell.second;
            }
            const MassBalance x = lastBalance(whole.console), y = lastBalance(run.console);
            EXPECT_NEAR(y.mass, x.mass, walk ? 4.0 * std::sqrt(2.0 * x.mass * s.particleMass) : 1e-5 * x.mass)
                << run.report();
        }
    }
}

// A restart from a run saved without the heads of its start (save/h0 and
// the label of the restart time, which older runs did not write) takes the
// restart's heads for them and says so in the listing, naming the file:
// the run goes on, its heads at 20 days those of the saved run.
TEST_F(WaterTableTransport, ARestartWithoutTheStartHeadsSaysSo) {
    Strip s;
    Model first = stripModel(s, "rhnu");
    first.control.push_back({"#retten", "", "", "", "", fixed(20.0, 1)});
    ModelRun run = wholerun::runModel(first, "water_table_no_h0");
    ASSERT_EQ(run.status, 0) << run.report();
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(run.folder / "save"))
        if (e.path().filename().string().rfind("h0", 0) == 0) saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u) << run.report();
    const std::string name = saved.front().filename().string();
    fs::remove(saved.front());
    Model second = first;
    second.control.push_back({"#restar", "", "", "", "", fixed(20.0, 1)});
    wholerun::runAgain(second, run);
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NE(run.console.find("The saved run holds no heads of its start"), std::string::npos) << run.report();
    EXPECT_NE(run.console.find(name), std::string::npos) << run.report();
    const std::string protocol = run.protocol();
    EXPECT_NE(protocol.find("The saved run holds no heads of its start"), std::string::npos);
    EXPECT_NE(protocol.find(name), std::string::npos);
    // The restart went on to the end.
    EXPECT_EQ(concentrations(run, label(s, kDays)).size(), static_cast<size_t>(kCells)) << run.report();
}

}  // namespace
