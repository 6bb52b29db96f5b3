// The water balance of each step of transient runs whose grid is more than
// one layer of like cells, against the balance by hand.
//
// The strip: 10 x 3 cells of 100 m, a confined layer from 0 m to 20 m of
// 1e-4 m/s (specific storage 1e-4 1/m), heads of 100 m held in its first
// and last columns, started at 100 m; a given withdrawal of 2,000 m3/d in
// its middle (column 5, row 2), five steps of a day. Each day the cells
// release what the withdrawal takes beyond what the given heads bring:
// the water they stored, S0 b A (h - h') summed over the cells (h and h'
// the heads of the cells' table at the day's end and the day before),
// equals the given heads' inflow plus the withdrawal, each boundary's QR
// of the boundary table (m3/d, over the day). The listing's balance of the
// step shows that storage change and those sources and sinks; its
// volume-balance error is their difference, which the solves leave within
// their share of the step's water (1e-4 of the water that moves).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/deep_section.h"
#include "tests/support/pipe_well_strip.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr int kDays = 5;
constexpr double kWithdrawal = -2000.0;  // m3/d

enum class Grid { Magnifier, TwoLayers };

// The strip of the grid: one layer with a magnifier 3 x 3 over columns 4
// to 6 (the withdrawal on its middle cell), or two layers of 10 m each
// (0 m to 10 m and 10 m to 20 m, the heads held in both, the withdrawal in
// the lower one).
Model stripModel(Grid g) {
    Model m;
    m.name = "bals";
    m.columns = 10;
    m.rows = 3;
    m.layers = g == Grid::TwoLayers ? 2 : 1;
    m.cell = [g](int, int, int mg) {
        if (g == Grid::TwoLayers) return wholerun::aquifer(mg == 1 ? 10.0 : 0.0, 10.0, "1.00", -4, 100.0);
        return wholerun::aquifer(0.0, 20.0, "1.00", -4, 100.0);
    };
    wholerun::headsAtBothEnds(m, 10);
    if (g == Grid::TwoLayers) {
        std::vector<NamedRow> lower;
        for (NamedRow r : m.tables["rast"].rows) lower.push_back((r["MG"] = "2", r));
        for (NamedRow& r : lower) m.tables["rast"].rows.push_back(r);
        lower.clear();
        for (NamedRow r : m.tables["rabe"].rows) lower.push_back((r["MG"] = "2", r));
        for (NamedRow& r : lower) m.tables["rabe"].rows.push_back(r);
    }
    NamedRow well = {{"NAME", "pmp"}, {"IS", "5"}, {"JZ", "2"}, {"MG", g == Grid::TwoLayers ? "2" : "1"},
                     {"ART", "2"},    {"STEU", "q"}, {"ZEIT", "k"}};
    NamedRow value = {{"NAME", "pmp"}, {"IS", "5"}, {"JZ", "2"}, {"MG", well["MG"]},
                      {"ZEIT", "0"},   {"RANDWERT", wholerun::fixed(kWithdrawal, 3)}};
    if (g == Grid::Magnifier) {
        for (NamedRow* r : {&well, &value}) {
            (*r)["LUPE"] = "1";
            (*r)["IS"] = "5";
            (*r)["JZ"] = "5";
        }
        m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(), {deepsection::magnifierRow(3, 3, 1, 4, 6, 1, 3)}};
        m.control.push_back({"#lupe", "r"});
    }
    m.tables["rast"].rows.push_back(well);
    m.tables["rabe"].rows.push_back(value);
    std::vector<wholerun::ControlRow> run = wholerun::unitRun("day", 0.0, kDays, 1.0);
    run.insert(run.end(), m.control.begin(), m.control.end());
    m.control = run;
    for (const char* keyword : {"#rast-d", "#rabe-d", "#rmaske"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {}};
    for (int d = 1; d <= kDays; ++d)
        m.tables["rmas"].rows.push_back({{"ZEIT", std::to_string(d)}, {"RESULT", "1"}, {"RAND", "1"}});
    return m;
}

// A number of the listing after a text from a place.
double after(const std::string& text, const std::string& what, size_t from) {
    const size_t at = text.find(what, from);
    return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + what.size(), 60));
}

// The water the cells of a grid's table stored over the day to label, m3:
// S0 b A (h - h') by their heads.
// (the heads of day 0 the start's 100 m).
double stored(const ModelRun& run, const std::string& table, int day, double area) {
    const std::vector<Record> now = run.results(std::to_string(day), table);
    const std::vector<Record> before = day > 1 ? run.results(std::to_string(day - 1), table) : now;
    EXPECT_EQ(now.size(), before.size());
    EXPECT_FALSE(now.empty());
    double water = 0.0;
    for (size_t k = 0; k < now.size() && k < before.size(); ++k)
        water += 1e-4 * ModelRun::number(now[k], "M1") * area *
                 (ModelRun::number(now[k], "H") - (day > 1 ? ModelRun::number(before[k], "H") : 100.0));
    return water;
}

// Each step of the strip with a magnifier and of the strip of two layers:
// the cells' stored water by hand equals the boundaries' flows (to the
// rounding of the tables' heads to 1 mm: 2e-3 m3 a cell), the listing's
// storage change is that water and its sources and sinks those flows (to
// 1e-4 of the withdrawal), and its volume-balance error, their
// difference, stays below 1e-4 of the step's water.
TEST(StepBalance, AStepOfAMagnifierOrOfTwoLayersClosesWithinTheSolvesShareOfItsWater) {
    for (const Grid g : {Grid::Magnifier, Grid::TwoLayers}) {
        SCOPED_TRACE(g == Grid::Magnifier ? "a magnifier" : "two layers");
        const ModelRun run = wholerun::runModel(stripModel(g), "step_balance");
        ASSERT_EQ(run.status, 0) << run.report();
        size_t at = run.console.find("Message    1 in SOVIER");
        for (int d = 1; d <= kDays; ++d) {
            SCOPED_TRACE("day " + std::to_string(d));
            double flows = 0.0;
            for (const Record& r : run.results(std::to_string(d), "rand"))
                if (!r.at("H").empty()) flows += ModelRun::number(r, "QR");
            double water = stored(run, "res0", d, 100.0 * 100.0);
            if (g == Grid::Magnifier) water += stored(run, "res1", d, 100.0 * 100.0 / 9.0);
            EXPECT_NEAR(water, flows, 0.3) << run.report();
            ASSERT_NE(at, std::string::npos) << run.report();
            const double storage = after(run.console, "change in storage per time step      :", at);
            const double sources = after(run.console, "sources and sinks per time step      :", at);
            const double error = after(run.console, "volume-balance-error                 :", at);
            EXPECT_NEAR(sources, flows, 1e-4 * std::fabs(kWithdrawal)) << run.console.substr(at, 700);
            EXPECT_NEAR(storage, water, 0.3 + 1e-4 * std::fabs(kWithdrawal)) << run.console.substr(at, 700);
            EXPECT_NEAR(error, storage - sources, 1e-5 * std::fabs(storage) + 1e-3) << run.console.substr(at, 700);
            EXPECT_LT(std::fabs(error), 1e-4 * std::fabs(kWithdrawal)) << run.console.substr(at, 700);
            at = run.console.find("Message    1 in SOVIER", at + 1);
        }
    }
}

}  // namespace
