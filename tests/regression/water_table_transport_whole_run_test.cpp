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
#include <cmath>
#include <filesystem>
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
constexpr double kThickness = 10.0, kNe = 0.20, kS0 = 1e-3, kC = 0.5, kDays = 40.0;
// How far the walk's cells spread about a uniform concentration while the
// table moves: it takes an interval's velocities at the heads of its end,
// while its water fills or drains over the interval, so that a strip even
// without a storage porosity, filled across its top, reads 0.43 to 0.55,
// and 0.39 to 0.62 with one. The walk's strips are checked cell by cell
// within it and as a whole, their solute over their water, within four
// standard errors of their particle count.
constexpr double kWalkSpread = 0.12;

// A strip of 20 cells, bottom 0 m and top 10 m, kf 1e-4 m/s, its heads at
// both ends stepping from `from` to `to` at the start, water of 0.5 kg/m3
// entering there; every cell at 0.5 kg/m3 and at `from` at the start.
struct Strip {
    bool walk = false;
    std::string unit = "d";
    double dx = 10.0, dy = 10.0;
    double ns = 0.05;
    double from = 3.0, to = 9.0;
    double particleMass = 0.02;  // kg
    int kfExponent = -4;         // kf 1 x 10^kfExponent m/s
    // The end heads over time (days); empty: stepping to `to` at the start.
    std::vector<std::pair<double, double>> heads;
    double day() const { return unit == "h" ? 24.0 : 1.0; }
    double area() const { return dx * dy; }
    static double saturated(double h) { return std::clamp(h, 0.0, kThickness); }
    // The elastic storage's head above the top.
    static double above(double h) { return std::max(h, kThickness); }
    // The water the flow stored in a cell from the start to head h, m3.
    double flowStored(double h) const {
        return kNe * area() * (saturated(h) - saturated(from)) +
               kS0 * kThickness * area() * (above(h) - above(from));
    }
    // The solute's water of a cell at head h: (ne + ns) x its saturated
    // volume and the elastic water taken in since the start; the walk's
    // leaves out ns x the saturated height gained since the start.
    double cellWater(double h) const {
        const double water =
            (kNe + ns) * area() * saturated(h) + kS0 * kThickness * area() * (above(h) - above(from));
        return walk ? water - ns * area() * (saturated(h) - saturated(from)) : water;
    }
};

Model stripModel(const Strip& s, const std::string& name) {
    Model m;
    m.name = name;
    m.columns = kCells;
    m.dx.assign(kCells, s.dx);
    m.dy = {s.dy};
    m.cell = [s](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, kThickness, "1.00", s.kfExponent, s.from);
        r["NE"] = fixed(kNe, 2);
        r["NS"] = fixed(s.ns, 2);
        r["S0"] = "1.0";
        r["S0EXP"] = "-3";
        return r;
    };
    const double f = s.day();
    m.control = wholerun::unitRun(s.unit, 0.0, kDays * f, 1.0 * f);
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", "1.0"});
    if (s.walk)
        m.control.push_back({"#random", "", "", "", "200", fixed(s.particleMass, 6)});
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
    node(m, "west", 1, 1, 1, "1", heads, {kC});
    node(m, "east", kCells, 1, 1, "1", heads, {kC});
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
// walk within four standard errors of its particle count in a cell,
// sqrt(m c / V)); the mass entering or leaving is c x the water the flow
// stored, Q c t, by hand from the heads (s0 x 10 m x area x the change
// above the top, ne x area x the change below it); the finite volumes'
// stagnant phase is -ns x area x the rise x c, the solute of the water the
// table takes up in the drained part, and the balance closes.
TEST_F(WaterTableTransport, AUniformStripStaysUniformUnderAMovingTable) {
    struct Case {
        const char* what;
        Strip s;
    };
    const auto strip = [](bool walk, double from, double to, double ns = 0.05, const std::string& unit = "d",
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
    };
    const std::vector<Case> cases = {
        {"finite volumes rising", strip(false, 3.0, 9.0)},
        {"finite volumes rising, ns = ne", strip(false, 3.0, 9.0, kNe)},
        {"finite volumes rising, in hours, cells of 20 x 5 m", strip(false, 3.0, 9.0, 0.05, "h", 20.0, 5.0)},
        {"finite volumes rising above the top", strip(false, 6.0, 14.0)},
        {"finite volumes falling", strip(false, 9.0, 3.0)},
        {"finite volumes falling below the top, ns = ne", strip(false, 14.0, 6.0, kNe)},
        {"random walk rising", strip(true, 3.0, 9.0)},
        {"random walk rising, ns = ne, in hours, cells of 20 x 5 m",
         strip(true, 3.0, 9.0, kNe, "h", 20.0, 5.0)},
        {"random walk falling", strip(true, 9.0, 3.0)},
        {"random walk rising above the top", strip(true, 6.0, 14.0)},
        {"random walk rising above the top, ns 0", strip(true, 6.0, 14.0, 0.0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const Strip& s = k.s;
        const ModelRun run = wholerun::runModel(stripModel(s, "tabl"), "water_table_strip");
        ASSERT_EQ(run.status, 0) << run.report();
        const double initial = (kNe + s.ns) * kCells * s.area() * Strip::saturated(s.from) * kC;
        double stored = 0.0, filled = 0.0, mean = 0.0;
        for (const Record& r : run.results(label(s, kDays))) {
            const double h = ModelRun::number(r, "H");
            stored += s.flowStored(h);
            filled += Strip::saturated(h) - Strip::saturated(s.from);
            mean += h / kCells;
        }
        // The heads have gone more than half the way.
        EXPECT_GT(std::fabs(mean - s.from), 0.5 * std::fabs(s.to - s.from)) << run.report();
        const MassBalance b = lastBalance(run.console);
        const double exchanged = kC * std::fabs(stored);
        const double tolerance = s.walk ? 4.0 * std::sqrt(exchanged * s.particleMass) : 1e-4 * initial;
        EXPECT_NEAR(b.sources + b.sinks, kC * stored, tolerance) << run.report();
        if (!s.walk) {
            EXPECT_NEAR(b.stagnant, -s.ns * s.area() * filled * kC, 1e-4 * initial);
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
                const double bound = s.walk ? kWalkSpread : 5e-5;
                EXPECT_NEAR(ModelRun::number(r, "RH1"), kC, bound) << "cell " << is << " at " << at;
            }
            // The strip's solute over its water.
            const double bound = s.walk ? 4.0 * std::sqrt(s.particleMass * kC / water) : 5e-5;
            EXPECT_NEAR(solute / water, kC, bound) << "at " << at;
        }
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

// A restart half way through the rising strip, in days and in hours, ends
// at 40 days with the concentrations of the run through (the walk's at 0.5
// within its spread) and its mass: the drained part's store and the heads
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
            for (const auto& [cell, value] : a) {
                if (!walk) {
                    EXPECT_NEAR(c.at(cell), value, 1.5e-4) << "cell " << cell.second;
                }
                EXPECT_NEAR(c.at(cell), kC, walk ? kWalkSpread : 5e-5) << "cell " << cell.second;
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
