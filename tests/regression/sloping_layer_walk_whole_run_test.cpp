// The random walk in a confined layer whose bottom and top slope, through
// whole runs of the built engine: a strip of 20 cells of 10 m x 10 m in one
// layer, its bottom falling 1 m a cell (from 100 m), its thickness 10 m
// throughout, falling 0.3 m a cell (10 m to 4.3 m) or 10 m and 4 m in
// turn, kf 1e-4 m/s, ne 0.2 and ns 0.05 (the walk's water 0.25 of the
// pores), specific storage 1e-9 1/m, heads of 170 m and 150 m given in its
// end cells, where they act on the strip's outer faces (above every top:
// confined), steady flow. The flow per unit width is one in every cell, so
// that the water moves at v = Q / (dy (ne + ns) b) in each, whatever the
// slope: Q by hand from the resistances of the half cells at the ends and
// of the links between the cells' centres (through the mean of their
// half-thicknesses); the sharp front of water entering at 1 kg/m3 at the
// west face has passed the pore volume Q t; and a strip at 0.5 kg/m3 fed at
// 0.5 keeps 0.5 in every cell, the dispersive jumps passing the faces
// between cells of different thickness in the share of their water
// (capacities R (ne + ns) times the saturated height: with the porosities
// alone the strip of 10 m and 4 m in turn read 0.33 to 0.67); and so it
// does under a table falling over a sloping, uneven bottom in steps of a
// day and of 10 days, the capacities taking the heads of the step's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace {

using transportrun::concentrations;
using transportrun::initialConcentrations;
using transportrun::node;
using transportrun::outputTimes;
using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::Record;
using projecttest::NamedRow;

constexpr int kCells = 20;
constexpr double kDx = 10.0, kDy = 10.0, kNe = 0.2, kNs = 0.05, kKf = 1e-4 * 86400.0;  // kf in m/d
constexpr double kWest = 170.0, kEast = 150.0;
constexpr double kParticleMass = 0.05;  // kg: 5,000 particles in a cell 10 m thick at 1 kg/m3

struct Layer {
    const char* what;
    double slope;   // the fall of the bottom (and of the top) from cell to cell, m
    double thins;   // the fall of the thickness from cell to cell, m
    double even = 0.0;  // what the cells of even columns lack of that thickness, m
    double first = 10.0;  // the thickness of the first cell, m
    double raised = 0.0;  // how much higher the bottoms of even columns lie (their tops not), m
    double bottom(int is) const { return 100.0 - slope * (is - 1) + (is % 2 == 0 ? raised : 0.0); }
    double thickness(int is) const { return first - thins * (is - 1) - (is % 2 == 0 ? even : 0.0); }
    // The water of a cell, m3.
    double water(int is) const { return (kNe + kNs) * kDx * kDy * thickness(is); }
    // The steady flow from the west face to the east face, m3/d: the head
    // difference over the resistances of the end cells' halves and of the
    // 19 links between the cells' centres, each through the mean of the two
    // cells' half-thicknesses (docs/input/grid.md).
    double flow() const {
        double resistance = 0.5 * kDx / (kKf * kDy * thickness(1)) + 0.5 * kDx / (kKf * kDy * thickness(kCells));
        for (int is = 1; is < kCells; ++is) {
            const double b1 = thickness(is), b2 = thickness(is + 1);
            resistance += kDx / (kKf * kDy * 0.5 * (b1 + b2));
        }
        return (kWest - kEast) / resistance;
    }
    // The time, days, at which water entering at the west face at time 0
    // reaches the share f of cell is: the pore volume before it over Q.
    double arrival(int is, double f) const {
        double before = 0.0;
        for (int k = 1; k < is; ++k) before += water(k);
        return (before + f * water(is)) / flow();
    }
};

// The flow of a run: steady between the heads of 170 m and 150 m, or
// transient in steps of step days from the start head, the end heads
// following their series (days, m) and kf 1 x 10^kfExponent m/s.
struct Flow {
    bool steady = true;
    double step = 1.0;
    double start = 160.0;
    int kfExponent = -4;
    std::vector<std::pair<double, double>> west = {{0.0, kWest}}, east = {{0.0, kEast}};
};

Model layerModel(const Layer& layer, double c0, double inflow, double dispersivity, const std::vector<double>& days,
                 const Flow& flow = {}) {
    Model m;
    m.name = "slop";
    m.columns = kCells;
    m.dx.assign(kCells, kDx);
    m.dy = {kDy};
    m.cell = [layer, flow](int is, int, int) {
        NamedRow r = wholerun::aquifer(layer.bottom(is), layer.thickness(is), "1.00", flow.kfExponent, flow.start);
        r["NE"] = fixed(kNe, 2);
        r["NS"] = fixed(kNs, 2);
        r["S0EXP"] = "-9";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, days.back(), flow.step);
    if (flow.steady) m.control.push_back({"#statio"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", fixed(dispersivity, 2)});
    m.control.push_back({"#random", "", "", "", "400", fixed(kParticleMass, 6)});
    if (c0 > 0.0) {
        std::vector<std::pair<int, int>> cells;
        for (int is = 1; is <= kCells; ++is) cells.push_back({is, 1});
        initialConcentrations(m, 1, cells, c0);
    }
    node(m, "wst", 1, 1, 1, "1", flow.west, {inflow});
    node(m, "est", kCells, 1, 1, "1", flow.east, {inflow});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, days);
    wholerun::Table& mask = m.tables["rmas"];
    mask.fields = WHOLERUNFIELDS::resultMask(false);
    for (double d : days) mask.rows.push_back({{"ZEIT", fixed(d, 2)}, {"RESULT", "1"}, {"RAND", "1"}});
    m.control.push_back({"#rmaske", "r"});
    return m;
}

// Five standard errors of a cell's particle count at concentration c.
double walkBound(const Layer& layer, int is, double c) {
    return 5.0 * std::sqrt(kParticleMass * std::max(c, 0.05) / layer.water(is));
}

const std::vector<Layer> kLayers = {
    {"flat, 10 m thick", 0.0, 0.0},
    {"sloping 1 m a cell, 10 m thick", 1.0, 0.0},
    {"sloping 1 m a cell, from 10 m to 4.3 m thick", 1.0, 0.3},
    {"sloping 1 m a cell, 10 m and 4 m thick in turn", 1.0, 0.0, 6.0},
};

class SlopingLayerWalk : public ::testing::Test {};

// The flow the given heads drive is Q by hand (the result table's flow of
// the west head), and the end cells' heads stand half a cell's resistance
// inside the given heads; a front of water entering at 1 kg/m3 (a
// dispersivity of 0.1 m, a spread of at most 5.4 m over the strip) stands
// halfway through cells 5, 10 and 15 at the times the pore volume before
// it takes at v = Q / (dy (ne + ns) b): there the cell holds 0.5, the cells
// two and more behind it 1 and those two and more ahead 0, and its
// neighbours' deviations from 1 and 0 balance (the front's spread is
// symmetric); the strip holds the solute Q t that entered.
TEST_F(SlopingLayerWalk, AFrontMovesAtTheFlowOverEachCellsWater) {
    for (const Layer& layer : kLayers) {
        SCOPED_TRACE(layer.what);
        const std::vector<int> cells = {5, 10, 15};
        std::vector<double> days;
        for (int is : cells) days.push_back(std::round(layer.arrival(is, 0.5) * 100.0) / 100.0);
        const ModelRun run = wholerun::runModel(layerModel(layer, 0.0, 1.0, 0.1, days), "sloping_front");
        ASSERT_EQ(run.status, 0) << run.report();
        const double Q = layer.flow();
        const std::string first = fixed(days.front(), 0);
        const auto west = run.where(first, "rand", "NAME", "wst");
        ASSERT_FALSE(west.empty()) << run.report();
        EXPECT_NEAR(ModelRun::number(west.at(0), "QR"), Q, 1e-3 * Q) << run.report();
        // The end cells' heads lie half a cell's resistance inside the given
        // heads.
        const double halfWest = 0.5 * kDx / (kKf * kDy * layer.thickness(1));
        const double halfEast = 0.5 * kDx / (kKf * kDy * layer.thickness(kCells));
        EXPECT_NEAR(ModelRun::number(run.cell(first, 1, 1, 1), "H"), kWest - Q * halfWest, 2e-3);
        EXPECT_NEAR(ModelRun::number(run.cell(first, kCells, 1, 1), "H"), kEast + Q * halfEast, 2e-3);
        for (size_t k = 0; k < cells.size(); ++k) {
            const std::string at = fixed(days[k], 0);
            SCOPED_TRACE("at " + at);
            const auto c = concentrations(run, at);
            ASSERT_EQ(c.size(), static_cast<size_t>(kCells)) << run.report();
            const int front = cells[k];
            double solute = 0.0;
            for (int is = 1; is <= kCells; ++is) {
                const double ci = c.at({1, is});
                solute += ci * layer.water(is);
                if (is <= front - 2) {
                    EXPECT_NEAR(ci, 1.0, walkBound(layer, is, 1.0)) << "cell " << is;
                }
                if (is >= front + 2) {
                    EXPECT_NEAR(ci, 0.0, walkBound(layer, is, 0.0)) << "cell " << is;
                }
            }
            EXPECT_NEAR(c.at({1, front}), 0.5, walkBound(layer, front, 0.5)) << "the front's cell";
            EXPECT_NEAR((1.0 - c.at({1, front - 1})) * layer.water(front - 1),
                        c.at({1, front + 1}) * layer.water(front + 1),
                        5.0 * std::sqrt(kParticleMass * (layer.water(front - 1) + layer.water(front + 1))))
                << "the front's neighbours";
            EXPECT_NEAR(solute, Q * days[k], 5.0 * std::sqrt(kParticleMass * Q * days[k])) << "the solute entered";
        }
    }
}

// A strip at 0.5 kg/m3 fed at 0.5, dispersivity 2 m (jumps of metres
// across every face), keeps 0.5 in every cell within five standard errors
// of its particle count, its thinner cells downstream as its thicker ones:
// a jump passes a face in the share of the water on either side.
TEST_F(SlopingLayerWalk, AUniformStripStaysUniformAcrossCellsOfEveryThickness) {
    for (const Layer& layer : kLayers) {
        SCOPED_TRACE(layer.what);
        const std::vector<double> days = {10.0, 20.0};
        const ModelRun run = wholerun::runModel(layerModel(layer, 0.5, 0.5, 2.0, days), "sloping_uniform");
        ASSERT_EQ(run.status, 0) << run.report();
        for (double d : days) {
            const std::string at = fixed(d, 0);
            const auto c = concentrations(run, at);
            ASSERT_EQ(c.size(), static_cast<size_t>(kCells)) << run.report();
            for (int is = 1; is <= kCells; ++is)
                EXPECT_NEAR(c.at({1, is}), 0.5, walkBound(layer, is, 0.5)) << "cell " << is << " at " << at;
        }
    }
}

// A table falling over a sloping bottom: the bottom falls 0.3 m a cell
// from 100 m, that of every even column 3 m higher (tops at 120 m less
// 0.3 m a cell, kf 1e-3 m/s), the heads at both ends fall from 108 m to
// 104 m over 20 days, so that the cells' saturated heights (8 m and 5.3 m
// in the first two at the start, 4 m and 1.3 m at 20 days) change from
// cell to cell and, within a step, each at its own rate. The
// walk's capacity across a face takes the saturated height of the heads at
// the step's end while its particles spread over the water of each
// sub-step: a strip at 0.5 kg/m3 fed at 0.5 (dispersivity 2 m) keeps 0.5
// in every cell within five standard errors of its particles, in steps of
// a day and of 10 days alike.
TEST_F(SlopingLayerWalk, AFallingTableOverASlopingBottomKeepsAUniformStripInLongSteps) {
    const Layer layer = {"sloping 0.3 m a cell, a falling table", 0.3, 0.0, 3.0, 20.0, 3.0};
    for (const double step : {1.0, 10.0}) {
        SCOPED_TRACE(testing::Message() << "steps of " << step << " days");
        Flow flow;
        flow.steady = false;
        flow.step = step;
        flow.start = 108.0;
        flow.kfExponent = -3;
        flow.west = flow.east = {{0.0, 108.0}, {20.0, 104.0}};
        const std::vector<double> days = {10.0, 20.0};
        const ModelRun run = wholerun::runModel(layerModel(layer, 0.5, 0.5, 2.0, days, flow), "sloping_falling");
        ASSERT_EQ(run.status, 0) << run.report();
        for (double d : days) {
            const std::string at = fixed(d, 0);
            const auto records = run.results(at);
            ASSERT_EQ(records.size(), static_cast<size_t>(kCells)) << run.report();
            // The table has fallen: by 20 days the mean head more than 3 m
            // of the ends' 4 m.
            double mean = 0.0;
            for (const Record& r : records) mean += ModelRun::number(r, "H") / kCells;
            if (d == days.back()) {
                EXPECT_LT(mean, 105.0) << run.report();
            }
            for (const Record& r : records) {
                const int is = ModelRun::whole(r, "IS");
                const double h = ModelRun::number(r, "H");
                const double saturated = h - layer.bottom(is), fallen = 108.0 - h;
                // The walk's water: the pores of the saturated height and
                // the storage porosity's water of the height drained.
                const double water = ((kNe + kNs) * saturated + kNs * fallen) * kDx * kDy;
                EXPECT_NEAR(ModelRun::number(r, "RH1"), 0.5, 5.0 * std::sqrt(kParticleMass * 0.5 / water))
                    << "cell " << is << " at " << at << ", saturated " << saturated << " m";
            }
        }
    }
}

}  // namespace
