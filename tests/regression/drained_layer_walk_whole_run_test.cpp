// The random walk in an unconfined layer that drains into the layer below
// it, through whole runs of the built engine. Three cells of 10 m in one
// row; layer 1 from 100 m to 110 m (its water table falling), layer 2 from
// 90 m to 100 m below it; kf 1e-4 m/s, ne 0.2, s0 1e-7 1/m; every cell
// starts at 106 m and 1 kg/m3, the third cell of each layer is held at
// 102 m; no inflow, no dispersion, particles of 0.1 kg. No clean water
// enters and the solute is well mixed, so every cell keeps 1 kg/m3 while
// the table falls. The water of a cell of layer 1 at head h is ne x area x
// (h - 100) plus ns x area x the 6 m saturated at the start (the storage
// porosity's water of the drained height stays), 70 m3 at 102 m and ns
// 0.05; a cell of layer 2 holds (ne + ns) x 1,000 m3. Layer 1 moved its
// particles down through its bottom face at the flow over its water spread
// over the layer's whole thickness while the particles above its table had
// been set just below it: they left the layer up to five times faster than
// its water, and after one step of 10 days layer 1 held no particle at all
// (its 210 kg in layer 2, which read 1.28 to 1.30), after daily steps 0.36,
// 0.05 and 0.00.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/store_fixture.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace {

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

constexpr int kCells = 3;
constexpr double kWidth = 10.0, kArea = kWidth * kWidth, kNe = 0.2, kStart = 106.0, kHeld = 102.0;
constexpr double kParticle = 0.1;  // kg

struct Case {
    const char* what;
    int layers;   // 1: layer 1 alone; 2: with layer 2 below it
    double ns;    // the storage porosity
    double step;  // the longest flow step, days
};

// The water of a cell at head h, m3 (layer 1 unconfined below its start
// head, layer 2 saturated; the elastic water of layer 2, s0 x 10 m x area x
// the fall of about 4 m, is 4e-4 m3).
double cellWater(const Case& k, int mg, double h) {
    if (mg == 2) return (kNe + k.ns) * kArea * 10.0;
    const double saturated = std::clamp(h - 100.0, 0.0, 10.0);
    return kNe * kArea * saturated + k.ns * kArea * (kStart - 100.0);
}

Model drainedModel(const Case& k) {
    Model m;
    m.name = "drly";
    m.columns = kCells;
    m.layers = k.layers;
    m.dx.assign(kCells, kWidth);
    m.dy = {kWidth};
    m.cell = [k](int, int, int mg) {
        NamedRow r = wholerun::aquifer(mg == 1 ? 100.0 : 90.0, 10.0, "1.00", -4, kStart);
        r["NE"] = fixed(kNe, 2);
        r["NS"] = fixed(k.ns, 3);
        r["S0"] = "1.0";
        r["S0EXP"] = "-7";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, 10.0, k.step);
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", fixed(0.0, 1)});
    m.control.push_back({"#random", "", "", "", "20", fixed(kParticle, 6)});
    std::vector<std::pair<int, int>> cells;
    for (int mg = 1; mg <= k.layers; ++mg)
        for (int is = 1; is <= kCells; ++is) cells.push_back({is, mg});
    initialConcentrations(m, 1, cells, 1.0);
    for (int mg = 1; mg <= k.layers; ++mg) node(m, "held" + std::to_string(mg), kCells, 1, mg, "1", {{0.0, kHeld}}, {1.0});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    outputTimes(m, {10.0});
    resultTimes(m, {10.0});
    return m;
}

class DrainedLayerWalk : public StoreFixture {};

// Every cell at 1 kg/m3 within four standard errors of its particle count,
// sqrt(m / W) for particles of m kg in W m3 (0.038 for 70 m3 at 102 m, 0.02
// for 250 m3); the initial mass the start's water, (ne + ns) x 600 m3 of
// layer 1 and (ne + ns) x 1,000 m3 of layer 2 a column (1,200 kg in all at
// ns 0.05); the sinks the water that left, the start's less the end's by
// the table's heads (240 m3 at ns 0.05, each cell of layer 1 losing 0.2 x
// 100 m2 x 4 m), at 1 kg/m3; and the table's cells times their water hold
// the balance's mass.
TEST_F(DrainedLayerWalk, EveryCellKeepsItsConcentrationWhileTheTableFalls) {
    const std::vector<Case> cases = {
        {"two layers, one step of 10 days", 2, 0.05, 10.0},
        {"two layers, daily steps", 2, 0.05, 1.0},
        {"two layers, ns 0.001, one step of 10 days", 2, 0.001, 10.0},
        {"one layer, one step of 10 days", 1, 0.05, 10.0},
        {"one layer, daily steps", 1, 0.05, 1.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const ModelRun run = wholerun::runModel(drainedModel(k), "drained_layer_walk");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<Record> records = run.results("10");
        ASSERT_EQ(records.size(), static_cast<size_t>(kCells * k.layers)) << run.report();
        double initial = 0.0, left = 0.0, table = 0.0;
        for (const Record& r : records) {
            const int is = ModelRun::whole(r, "IS"), mg = ModelRun::whole(r, "MG");
            const double h = ModelRun::number(r, "H");
            EXPECT_LT(h, kStart - 3.0) << "cell " << is << " layer " << mg;
            const double W = cellWater(k, mg, h), W0 = cellWater(k, mg, kStart);
            initial += W0;
            left += W;
            const double c = ModelRun::number(r, "RH1");
            table += c * W;
            EXPECT_NEAR(c, 1.0, 4.0 * std::sqrt(kParticle / W)) << "cell " << is << " layer " << mg;
        }
        const double out = initial - left;
        const MassBalance b = lastBalance(run.console);
        EXPECT_NEAR(b.mass - b.sinks, initial, kCells * k.layers * kParticle) << run.report();
        EXPECT_NEAR(b.sinks, -out, 4.0 * std::sqrt(out * kParticle) + kParticle) << run.report();
        EXPECT_NEAR(table, b.mass, 4.0 * std::sqrt(b.mass * kParticle));
    }
}

}  // namespace
