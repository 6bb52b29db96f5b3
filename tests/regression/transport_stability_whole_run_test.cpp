// The finite-volume transport's sub-steps through whole runs of the built
// engine: a model written as a project and run by `veldra`, its result
// tables read back by shapelib, each checked against the closed form or
// the bound that the physics gives:
//   - water of 1 kg/m3 injected into one cell of a layer flows out through
//     all four faces of that cell: the cell holds 1 kg/m3 at every output
//     time from the first on, whatever the step, and no cell of the model
//     rises above the 1 kg/m3 that enters; the mass in the model is the
//     mass injected while the front stays inside it (the balance), and
//     the cells the injected water has filled hold 1 (the radial front of
//     plug flow, r = sqrt(Q t / (pi b n)));
//   - a strip whose cells the water passes in 100 s, far below the 720 s
//     that sub-steps once took at least: the sub-steps stay within that
//     bound, and the strip fills with the 1 kg/m3 that enters, no cell
//     above it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::Record;
using projecttest::NamedRow;

// A layer of 21 x 21 cells of 10 m, 10 m thick, kf 1e-4 m/s, ne 0.20 and
// ns 0.20 (the water of a cell 400 m3), the heads 50 m held on its west and east edges; a given inflow
// of q m3/d with 1 kg/m3 into the centre cell (11, 11); dispersivity 1 m;
// output times and result tables every step days to the end, flow steps of
// at most dtmax days.
constexpr int kCells = 21, kCentre = 11;
constexpr double kWidth = 10.0, kThickness = 10.0, kPorosity = 0.4;

Model injection(const std::string& name, double q, double step, double end, double dtmax) {
    Model m;
    m.name = name;
    m.columns = kCells;
    m.rows = kCells;
    m.width = kWidth;
    m.cell = [](int, int, int) {
        // A specific storage of 1e-9 1/m: the cells hold the water of their
        // pores alone.
        NamedRow r = wholerun::aquifer(0.0, kThickness, "1.00", -4, 50.0);
        r["S0EXP"] = "-9";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, end, dtmax);
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", "1.0"});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::boundaryValues(false),
                                             {{"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4}}),
                        {}};
    auto add = [&](const std::string& nodeName, int is, int jz, const std::string& kind, double value,
                   double concentration) {
        wholerun::addBoundary(m,
                              {{"NAME", nodeName},
                               {"IS", std::to_string(is)},
                               {"JZ", std::to_string(jz)},
                               {"MG", "1"},
                               {"ART", kind},
                               {"STEU", "h"},
                               {"ZEIT", "k"}},
                              fixed(value, 3), "0.00");
        m.tables["rabe"].rows.back()["MIG1"] = fixed(concentration, 4);
    };
    for (int jz = 1; jz <= kCells; ++jz) {
        add("w" + std::to_string(jz), 1, jz, "1", 50.0, 0.0);
        add("e" + std::to_string(jz), kCells, jz, "1", 50.0, 0.0);
    }
    add("inj", kCentre, kCentre, "2", q, 1.0);
    wholerun::Table& times = m.tables["zeit"];
    times.fields = WHOLERUNFIELDS::valueList();
    wholerun::Table& mask = m.tables["rmas"];
    mask.fields = WHOLERUNFIELDS::resultMask(false);
    int v = 0;
    for (double t = step; t <= end + 1e-9; t += step, ++v) {
        if (v % 5 == 0) times.rows.emplace_back();
        times.rows.back()["REAL" + std::to_string(v % 5 + 1)] = fixed(t, 4);
        mask.rows.push_back({{"ZEIT", fixed(t, 2)}, {"RESULT", "1"}, {"RAND", "0"}});
    }
    m.control.push_back({"#zeit", "r"});
    m.control.push_back({"#rmaske", "r"});
    return m;
}

// The concentration of every cell of an output time by (column, row).
std::map<std::pair<int, int>, double> concentrations(const ModelRun& run, const std::string& label) {
    std::map<std::pair<int, int>, double> c;
    for (const Record& r : run.results(label))
        c[{ModelRun::whole(r, "IS"), ModelRun::whole(r, "JZ")}] = ModelRun::number(r, "RH1");
    return c;
}

// Water of 1 kg/m3 injected at 500 m3/d into the centre cell of one layer
// (its 400 m3 of water pass in under a day, every face taking a quarter),
// 20 days in output steps of 2 days, flow steps of 2 days and of half a
// day. The injected cell, well mixed, fills as 1 - exp(-Q t / V) would
// without dispersion (0.918 after 2 days) and a little slower with the
// dispersion to its neighbours: it rises from output to output (where it
// swung between 0.69 and 1.33) to 1 at the end (0.999), never above the 1
// kg/m3 that enters, nor does any cell of the model; both step lengths give
// it within 0.005 alike. The model holds the 500 kg injected a day (within
// 1 %: the front, at r = sqrt(Q t / (pi b n)) = 89 m after 20 days, stays
// 1.5 cells from the west and east edges) and every cell whose centre lies
// within r - 20 m of the well's holds 1 within 1 %.
TEST(TransportStability, AnInjectedCellHoldsWhatEntersInOneLayer) {
    const double q = 500.0, water = kWidth * kWidth * kThickness * kPorosity;
    std::map<double, double> injected[2];
    for (const int run : {0, 1}) {
        const double dtmax = run == 0 ? 2.0 : 0.5;
        SCOPED_TRACE("flow steps of " + fixed(dtmax, 1) + " days");
        const ModelRun r = wholerun::runModel(injection("inje", q, 2.0, 20.0, dtmax),
                                              run == 0 ? "injected_cell" : "injected_cell_short");
        ASSERT_EQ(r.status, 0) << r.report();
        double before = 0.0;
        for (double t = 2.0; t <= 20.0 + 1e-9; t += 2.0) {
            const std::string label = fixed(t, 0);
            const auto c = concentrations(r, label);
            ASSERT_EQ(c.size(), static_cast<size_t>(kCells * kCells)) << label;
            const double well = c.at({kCentre, kCentre});
            injected[run][t] = well;
            EXPECT_GE(well, before - 1e-4) << "day " << t;
            EXPECT_LE(well, 1.0 - std::exp(-q * t / water) + 1e-4) << "day " << t;
            EXPECT_GT(well, 1.0 - std::exp(-q * t / water) - 0.05) << "day " << t;
            before = well;
            double mass = 0.0, highest = 0.0;
            for (const auto& [cell, value] : c) {
                mass += value * water;
                highest = std::max(highest, value);
            }
            EXPECT_LE(highest, 1.0 + 1e-4) << "day " << t;
            EXPECT_NEAR(mass, q * t, 0.01 * q * t) << "day " << t;
            const double front = std::sqrt(q * t / (M_PI * kThickness * kPorosity));
            for (const auto& [cell, value] : c) {
                const double radius = kWidth * std::hypot(cell.first - kCentre, cell.second - kCentre);
                if (radius > front - 20.0) continue;
                EXPECT_NEAR(value, 1.0, 0.01) << "day " << t << ", cell " << cell.first << ", " << cell.second;
            }
        }
        EXPECT_GT(before, 0.999);
    }
    for (const auto& [t, well] : injected[0]) EXPECT_NEAR(injected[1][t], well, 0.005) << "day " << t;
}

// A strip of 20 cells of 0.5 m in a row of 1 m, one layer 1 m thick, kf
// 1e-2 m/s, ne 0.20 and ns 0.20 (0.2 m3 of water a cell), the heads held
// on its west and east faces 2 m apart: 0.002 m3/s pass every cell, whose
// water they renew in 100 s. Water of 1 kg/m3 enters in the west; times in
// hours, output times at 12 and 24 hours, dispersivity 0.1 m.
Model fastStrip() {
    Model m;
    m.name = "fast";
    m.columns = 20;
    m.dx.assign(20, 0.5);
    m.dy = {1.0};
    m.x0 = 0.0;
    m.y0 = 0.0;
    m.cell = [](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, 1.0, "1.00", -2, 50.0);
        r["S0EXP"] = "-9";
        return r;
    };
    m.control = wholerun::unitRun("h", 0.0, 24.0, 24.0);
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    m.control.push_back({"#disper", "", "", "", "", "0.1"});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.control.push_back({"#zeit", "r"});
    m.control.push_back({"#rmaske", "r"});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::boundaryValues(false),
                                             {{"MIG1", 'N', 10, 4}, {"MIG1E", 'N', 4}}),
                        {}};
    for (const auto& [name, is, head, c] : {std::tuple{"west", 1, 51.0, 1.0}, std::tuple{"east", 20, 49.0, 0.0}}) {
        wholerun::addBoundary(m,
                              {{"NAME", name},
                               {"IS", std::to_string(is)},
                               {"JZ", "1"},
                               {"MG", "1"},
                               {"ART", "1"},
                               {"STEU", "h"},
                               {"ZEIT", "k"}},
                              fixed(head, 3), "0.00");
        m.tables["rabe"].rows.back()["MIG1"] = fixed(c, 4);
    }
    m.tables["zeit"] = {WHOLERUNFIELDS::valueList(), {{{"REAL1", "12.0000"}, {"REAL2", "24.0000"}}}};
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false),
                        {{{"ZEIT", "12.00"}, {"RESULT", "1"}, {"RAND", "0"}},
                         {{"ZEIT", "24.00"}, {"RESULT", "1"}, {"RAND", "0"}}}};
    return m;
}

// The water renews every cell 432 times in 12 hours: at both output times
// the strip holds the 1 kg/m3 that enters in every cell (within 1e-3), none
// above it; the sub-steps, bound by the cells' 100 s, were taken as 720 s,
// in which the explicit transport gains mass without end.
TEST(TransportStability, SubStepsShorterThanTheFloorKeepAFastStripStable) {
    const ModelRun run = wholerun::runModel(fastStrip(), "fast_strip");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const char* label : {"12", "24"}) {
        std::map<int, double> c;
        for (const Record& r : run.results(label)) c[ModelRun::whole(r, "IS")] = ModelRun::number(r, "RH1");
        ASSERT_EQ(c.size(), 20u) << label;
        for (const auto& [is, value] : c) EXPECT_NEAR(value, 1.0, 1e-3) << "hour " << label << ", cell " << is;
    }
}

}  // namespace
