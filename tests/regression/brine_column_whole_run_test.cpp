// A closed section of brine below fresh water at rest, unrefined and under
// magnifiers that divide the layers at the interface.
//
// The section: 20 columns x 20 layers of cells of 1 m (one row of 1 m),
// confined from 0 m to 20 m, kf 1e-4 m/s, ne 0.2, ns 0.2, closed (a well
// of no rate its one boundary); one
// component that makes the density (1000 kg/m3 plus it), 100 kg/m3 below
// 10 m, none above; no diffusion, steps of 0.02 d for 5 days. The heads
// start hydrostatic: 98 m in the fresh water, whose pressure at the
// interface is 1000 g (98 - 10), so that the brine's head is
// 10 + 1000 / 1100 (98 - 10) = 90 m. At rest every head stays, no water
// moves and the interface stays sharp, whatever divides the cells beside
// and across it: a magnifier 1 x 1 x 2 or 1 x 1 x 3 over columns 8 to 12,
// layers 9 to 12, whose sub-layers meet the global cells beside them at
// other elevations than their own centres.
//
// The bound on the velocities is what the scheme's rounding leaves: the
// heads are solved to #epsm (1e-9 m, the solves stop within ten times it)
// and the density flows are kept in single precision, 2^-24 of the flow of
// the head jump of 8 m across the interface (4.8e-7 m of head); over the
// thinnest centres' distance, 1/3 m, that is a gradient of 1.5e-6, a pore
// velocity of kf / (ne + ns) x 1.5e-6 = 21.6 m/d x 1.5e-6 = 3.2e-5 m/d, to
// which the tables' resolution adds 1e-6 m/d: 4e-5 m/d. Without diffusion
// and without motion no solute crosses the interface: every cell keeps its
// start concentration within the single precision of 100 kg/m3 (and so
// does the unrefined section's cell at its elevation).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/deep_section.h"
#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

constexpr int kColumns = 20, kLayers = 20;
constexpr double kInterface = 10.0, kBrine = 100.0;
constexpr double kFreshHead = 98.0, kBrineHead = 90.0;  // 10 + 1000 / 1100 x 88
constexpr double kVelocityBound = 4e-5;                 // m/d, the rounding's (above)
constexpr double kConcentrationBound = 1e-4;            // kg/m3

// The section, its layers 9 to 12 of columns 8 to 12 divided kteil times
// (none where kteil is 1); with a layer thickness of less than 1 m the
// layers of that thickness from 20 m down, the heads 95 m at the start
// (which the first step settles), in steps of dt.
Model section(int kteil, double thickness = 1.0, double dt = 0.02, bool idleWell = true) {
    Model m;
    m.name = "brin";
    m.columns = kColumns;
    m.rows = 1;
    m.layers = static_cast<int>(std::lround(kLayers / thickness));
    m.width = 1.0;
    m.cell = [thickness](int, int, int mg) {
        const double bottom = kLayers - mg * thickness;
        const double head = thickness < 1.0 ? 95.0 : bottom < kInterface ? kBrineHead : kFreshHead;
        return wholerun::aquifer(bottom, thickness, "1.00", -4, head);
    };
    m.control = wholerun::unitRun("day", 0.0, 5.0, dt);
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#disper", "", "", "", "", "0.01"});
    m.control.push_back({"#epsm", "", "", "", "", "1", "-9"});
    m.control.push_back({"#rh1", "r"});
    m.tables["rh1"] = {WHOLERUNFIELDS::valueBoxes(),
                       {{{"I1", "1"},
                         {"I2", std::to_string(kColumns)},
                         {"J1", "1"},
                         {"J2", "1"},
                         {"K1", std::to_string(m.layers / 2 + 1)},
                         {"K2", std::to_string(m.layers)},
                         {"W", "100.0000"},
                         {"WEXP", "0"}}}};
    // A well of no rate in the corner cell: a boundary that takes nothing
    // (or no boundary at all: a closed system of grid volumes only).
    if (idleWell) {
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
        wholerun::addBoundary(m, {{"NAME", "q0"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}}, "0.000", "0");
        m.control.push_back({"#rast-d", "r"});
        m.control.push_back({"#rabe-d", "r"});
    }
    if (kteil > 1) {
        m.tables["lupe"] = {WHOLERUNFIELDS::magnifiers(), {deepsection::magnifierRow(1, 1, kteil, 8, 12, 1, 1, 9, 12)}};
        m.control.push_back({"#lupe", "r"});
    }
    transportrun::outputTimes(m, {1.0, 5.0});
    transportrun::resultTimes(m, {1.0, 5.0});
    return m;
}

// The records of the global grid's and the magnifier's cell tables.
std::vector<Record> cellsOf(const ModelRun& run, const std::string& label, bool magnified) {
    std::vector<Record> all = run.results(label, "res0");
    if (magnified)
        for (Record& r : run.results(label, "res1")) all.push_back(std::move(r));
    return all;
}

// The unrefined section at rest, and the same under magnifiers of two and
// three sub-layers: every velocity within the rounding's bound, every head
// the hydrostatic one (to the tables' 1 mm), every concentration its start
// value and the unrefined section's at its elevation.
TEST(BrineColumn, AStratifiedSectionAtRestStaysAtRestUnderAMagnifierThatDividesTheLayers) {
    std::vector<Record> plain;
    for (int kteil : {1, 2}) {
        SCOPED_TRACE("kteil " + std::to_string(kteil));
        const ModelRun run = wholerun::runModel(section(kteil), "brine_column_" + std::to_string(kteil));
        ASSERT_EQ(run.status, 0) << run.report();
        for (const std::string label : {"1", "5"}) {
            SCOPED_TRACE("day " + label);
            const std::vector<Record> cells = cellsOf(run, label, kteil > 1);
            ASSERT_EQ(cells.size(), static_cast<size_t>(kColumns * kLayers + 20 * (kteil - 1)));
            if (kteil == 1 && label == "5") plain = cells;
            for (const Record& r : cells) {
                const double bottom = ModelRun::number(r, "ZU"), centre = bottom + ModelRun::number(r, "M1") / 2.0;
                const double x = ModelRun::number(r, "XM");
                SCOPED_TRACE("cell at " + std::to_string(centre) + " m, x " + r.at("XM"));
                EXPECT_LE(std::fabs(ModelRun::number(r, "VX")), kVelocityBound);
                EXPECT_LE(std::fabs(ModelRun::number(r, "VZ")), kVelocityBound);
                const bool brine = centre < kInterface;
                EXPECT_NEAR(ModelRun::number(r, "H"), brine ? kBrineHead : kFreshHead, 1e-3);
                EXPECT_NEAR(ModelRun::number(r, "RH1"), brine ? kBrine : 0.0, kConcentrationBound);
                if (label != "5" || plain.empty()) continue;
                // The unrefined section's cell that holds this centre.
                for (const Record& p : plain) {
                    const double z = ModelRun::number(p, "ZU"), px = ModelRun::number(p, "XM");
                    if (std::fabs(px - x) < 0.5 && z <= centre && centre < z + 1.0) {
                        EXPECT_NEAR(ModelRun::number(r, "RH1"), ModelRun::number(p, "RH1"), kConcentrationBound);
                    }
                }
            }
        }
    }
}

// The closed section without any boundary stays at rest as the one whose
// only boundary is the idle well: every head its hydrostatic start (to the
// tables' 1 mm) after 5 days, every velocity within the rounding's bound.
TEST(BrineColumn, AClosedSectionWithoutAnyBoundaryStaysAtRestAsWithAnIdleWell) {
    for (const bool idleWell : {true, false}) {
        SCOPED_TRACE(idleWell ? "idle well" : "no boundary");
        const ModelRun run = wholerun::runModel(section(1, 1.0, 0.02, idleWell), idleWell ? "brine_idle_well" : "brine_closed");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<Record> cells = run.results("5", "res0");
        ASSERT_EQ(cells.size(), static_cast<size_t>(kColumns * kLayers));
        for (const Record& r : cells) {
            const double centre = ModelRun::number(r, "ZU") + ModelRun::number(r, "M1") / 2.0;
            SCOPED_TRACE("cell at " + std::to_string(centre) + " m, x " + r.at("XM"));
            EXPECT_NEAR(ModelRun::number(r, "H"), centre < kInterface ? kBrineHead : kFreshHead, 1e-3);
            EXPECT_LE(std::fabs(ModelRun::number(r, "VZ")), kVelocityBound);
            EXPECT_LE(std::fabs(ModelRun::number(r, "VX")), kVelocityBound);
        }
    }
}

// A closed box without density and without any boundary: 3 x 2 cells of
// 100 m, confined (heads of 98 m over a top of 20 m), specific storage
// 1e-4 1/m, a storage coefficient of 1e-4 x 20 m = 2e-3; in steps of 0.25
// d for 5 days. At rest every head stays; under a recharge of 10e-9 m/s on
// every cell, with no outlet, each cell stores what it receives, and the
// heads rise together by 10e-9 x 86,400 s / 2e-3 = 0.432 m a day: 98.432
// m after 1 day, 100.160 m after 5 days.
TEST(ClosedSystem, ABoxWithoutBoundariesKeepsItsHeadsAndStoresItsRecharge) {
    for (const double gwr : {0.0, 10.0}) {
        SCOPED_TRACE("recharge " + std::to_string(gwr) + "e-9 m/s");
        Model m;
        m.name = "clbx";
        m.columns = 3;
        m.rows = 2;
        m.cell = [gwr](int, int, int) {
            NamedRow c = wholerun::aquifer(0.0, 20.0, "1.00", -4, kFreshHead);
            c["GWR"] = wholerun::fixed(gwr, 1);
            return c;
        };
        m.control = wholerun::unitRun("day", 0.0, 5.0, 0.25);
        transportrun::outputTimes(m, {1.0, 5.0});
        transportrun::resultTimes(m, {1.0, 5.0});
        const ModelRun run = wholerun::runModel(m, gwr > 0.0 ? "closed_box_recharged" : "closed_box");
        ASSERT_EQ(run.status, 0) << run.report();
        for (const auto& [label, days] : {std::pair<std::string, double>{"1", 1.0}, {"5", 5.0}}) {
            SCOPED_TRACE("day " + label);
            const std::vector<Record> cells = run.results(label, "res0");
            ASSERT_EQ(cells.size(), 6u);
            const double rise = gwr * 1e-9 * 86400.0 * days / (1e-4 * 20.0);
            for (const Record& r : cells) EXPECT_NEAR(ModelRun::number(r, "H"), kFreshHead + rise, 1e-3);
        }
    }
}

// The section of layers of 0.5 m, started at heads of 95 m, in steps
// either side of the limit of the density's coupling to the flow: in steps
// of 0.04 d it settles and stays at rest (its velocities below 0.01 m/d,
// the fresh water beside the interface below 5 kg/m3 after 5 days), in
// steps of 0.1 d a swing from cell to cell grows (above 0.1 m/d).
TEST(BrineColumn, ThinLayersStayAtRestOnlyInStepsBelowTheCouplingsLimit) {
    for (const double dt : {0.04, 0.1}) {
        SCOPED_TRACE("steps of " + std::to_string(dt) + " d");
        const ModelRun run = wholerun::runModel(section(1, 0.5, dt), "brine_steps");
        ASSERT_EQ(run.status, 0) << run.report();
        double fastest = 0.0, fresh = 0.0;
        for (const Record& r : run.results("5", "res0")) {
            fastest = std::max({fastest, std::fabs(ModelRun::number(r, "VX")), std::fabs(ModelRun::number(r, "VZ"))});
            if (ModelRun::number(r, "ZU") >= kInterface) fresh = std::max(fresh, ModelRun::number(r, "RH1"));
        }
        if (dt < 0.05) {
            EXPECT_LT(fastest, 0.01);
            EXPECT_LT(fresh, 5.0);
        } else {
            EXPECT_GT(fastest, 0.1);
        }
    }
}

}  // namespace
