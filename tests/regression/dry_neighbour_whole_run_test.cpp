// Velocities beside a dry cell through a whole run of the built engine: a
// strip written as a project and run by `veldra`, its result table read
// back by shapelib, its velocities checked against Darcy's law on its own
// heads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using projecttest::NamedRow;

// A row of five cells of 10 m x 10 m in one layer, kf 1e-4 m/s, ne 0.20,
// ns 0: cells 1 to 4 from 0 to 20 m, cell 5 from 15 to 20 m, dry (its
// bottom above every head); the head 12 m held on the west face of cell 1
// and 10 m in cell 4, steady. The water flows from cell 1 to cell 4 and
// stops there: no water passes into the dry cell 5. The velocity of a cell
// is the mean of Darcy's kf (h_i - h_j) / (ne dx) over its faces (m/d, the
// water table falling faster downstream), and cell 4's is that of its face
// towards cell 3 alone: its face towards the dry cell passes nothing, where
// the difference of its head to the dry cell's bottom (15 m) once gave it a
// flow out of the dry cell that turned its velocity against its flow.
TEST(DryNeighbour, ACellBesideADryCellMovesWithItsOwnFlows) {
    Model m;
    m.name = "dryn";
    m.columns = 5;
    m.width = 10.0;
    m.cell = [](int is, int, int) {
        NamedRow r = is == 5 ? wholerun::aquifer(15.0, 5.0, "1.00", -4, 15.0)
                             : wholerun::aquifer(0.0, 20.0, "1.00", -4, 11.0);
        r["NS"] = "0.00";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, 10.0, 10.0);
    m.control.push_back({"#statio"});
    m.control.push_back({"#epsst", "", "", "", "", "1", "-6"});
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.control.push_back({"#rmaske", "r"});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    for (const auto& [name, is, head] : {std::tuple{"west", 1, 12.0}, std::tuple{"held", 4, 10.0}})
        wholerun::addBoundary(m,
                              {{"NAME", name},
                               {"IS", std::to_string(is)},
                               {"JZ", "1"},
                               {"MG", "1"},
                               {"ART", "1"},
                               {"STEU", "h"},
                               {"ZEIT", "k"}},
                              fixed(head, 3), "0.00");
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", "10.00"}, {"RESULT", "1"}, {"RAND", "0"}}}};
    const ModelRun run = wholerun::runModel(m, "dry_neighbour");
    ASSERT_EQ(run.status, 0) << run.report();
    auto at = [&](int is, const char* field) { return ModelRun::number(run.cell("10", is, 1, 1), field); };
    EXPECT_LE(at(5, "H"), 15.0 + 1e-3) << "cell 5 is dry";
    // The pore velocity through the face between cells i and i + 1, m/d.
    auto face = [&](int i) { return 1e-4 * (at(i, "H") - at(i + 1, "H")) / (0.2 * 10.0) * 86400.0; };
    ASSERT_GT(face(3), 0.1);
    EXPECT_NEAR(at(2, "VX"), 0.5 * (face(1) + face(2)), 0.01 * face(2));
    EXPECT_NEAR(at(3, "VX"), 0.5 * (face(2) + face(3)), 0.01 * face(3));
    EXPECT_NEAR(at(4, "VX"), face(3), 0.01 * face(3));
}

// A strip draining onto its floor: ten cells of 100 m x 100 m in one row,
// columns 1 to 9 from 6 m to 20 m, column 10 from 0 m, kf 1e-4 m/s, ne
// 0.20, all started at 10 m, the head 3 m on the east faces of column 10;
// transient over the days of span in steps of dt days. The west cells drain
// through column 10 below their floor and come to rest on it, each within
// the dry height of its floor. No water is made on the way: the storage's
// change over the run is the sources' and sinks' (the run balance to 1e-5),
// and it is what the heads lost by hand, the sum of ne A (h - max(zb,
// h_end)) over the cells from their start of 10 m to their heads at the
// end (a cell's water ends at its floor).
// In two layers the strip's layer lies over one from 0 m to 6 m under every
// column (confined at the start, s0 1e-4 1/m), the head 3 m in column 10's
// lower cell: the upper cells drain through the lower ones, which drain
// below their top towards the head (the upper cells' heads then theirs). The
// heads' loss by hand adds the lower cells' elastic storage above their top,
// s0 x 6 m x A x (10 - max(6 m, h)), and their pores below it. Two layers
// make the grid a mesh, whose solves leave up to 1e-4 of a step's water
// unbalanced (running.md; 0.034 m3 of the 1,401 m3 over 200 days): the run
// balance closes to that share.
TEST(DryNeighbour, AStripDrainingOntoItsFloorMakesNoWater) {
    struct Case {
        const char* what;
        const char* unit;
        double days, dt;
        int layers = 1;
    };
    for (const Case& c : {Case{"200 days in days", "d", 200.0, 1.0}, Case{"200 days in hours", "h", 200.0, 1.0},
                          Case{"60 days in steps of a quarter day", "d", 60.0, 0.25},
                          Case{"two layers, 200 days in days", "d", 200.0, 1.0, 2},
                          Case{"two layers, 200 days in hours", "h", 200.0, 1.0, 2},
                          Case{"two layers, 60 days in steps of a quarter day", "d", 60.0, 0.25, 2}}) {
        SCOPED_TRACE(c.what);
        const double perUnit = std::string(c.unit) == "h" ? 24.0 : 1.0;
        const bool two = c.layers == 2;
        Model m;
        m.name = "dryf";
        m.columns = 10;
        m.layers = c.layers;
        m.width = 10.0;
        m.cell = [two](int is, int, int mg) {
            if (two) return mg == 1 ? wholerun::aquifer(6.0, 14.0, "1.00", -4, 10.0)
                                    : wholerun::aquifer(0.0, 6.0, "1.00", -4, 10.0);
            return is == 10 ? wholerun::aquifer(0.0, 20.0, "1.00", -4, 10.0)
                            : wholerun::aquifer(6.0, 14.0, "1.00", -4, 10.0);
        };
        m.control = wholerun::unitRun(c.unit, 0.0, c.days * perUnit, c.dt * perUnit);
        m.control.push_back({"#rast-d", "r"});
        m.control.push_back({"#rabe-d", "r"});
        m.control.push_back({"#rmaske", "r"});
        m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
        m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
        wholerun::addBoundary(m,
                              {{"NAME", "east"}, {"IS", "10"}, {"JZ", "1"}, {"MG", std::to_string(c.layers)},
                               {"ART", "1"}, {"STEU", "h"}, {"ZEIT", "k"}},
                              "3.000", "0.00");
        const std::string end = fixed(c.days * perUnit, 0);
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", end}, {"RESULT", "1"}, {"RAND", "1"}}}};
        const ModelRun run = wholerun::runModel(m, "dry_floor");
        ASSERT_EQ(run.status, 0) << run.report();
        // The run balance.
        size_t at = run.console.rfind("change in storage per veldra run");
        if (at == std::string::npos) at = run.console.rfind("changing reserves per veldra run");
        ASSERT_NE(at, std::string::npos) << run.report();
        const double change = std::stod(run.console.substr(run.console.find(':', at) + 1, 13));
        const size_t q = run.console.find("sources and sinks per veldra run", at);
        ASSERT_NE(q, std::string::npos) << run.report();
        const double sources = std::stod(run.console.substr(run.console.find(':', q) + 1, 13));
        // The heads' loss by hand.
        double lost = 0.0;
        for (int is = 1; is <= 10; ++is) {
            const double zb = is == 10 && !two ? 0.0 : 6.0;
            const double h = ModelRun::number(run.cell(end, is, 1, 1), "H");
            if (is < 10 || two) {
                EXPECT_LT(h, 8.0) << is << " has drained";
            }
            if (is < 10 && !two) {
                EXPECT_GT(h, zb - 1e-3) << is;
            }
            lost += 0.2 * 10.0 * 10.0 * (10.0 - std::max(zb, h));
            if (!two) continue;
            const double low = ModelRun::number(run.cell(end, is, 1, 2), "H");
            EXPECT_GT(low, 3.0 - 1e-3) << is;
            lost += 1e-4 * 6.0 * 10.0 * 10.0 * (10.0 - std::max(6.0, low)) +
                    0.2 * 10.0 * 10.0 * (6.0 - std::clamp(low, 0.0, 6.0));
        }
        EXPECT_GT(lost, 0.2 * 100.0 * 9 * 3.0) << "the west cells drained";
        const double share = two ? 1e-4 : 1e-5;
        EXPECT_NEAR(change, sources, share * std::fabs(sources) + 0.01) << run.console.substr(at, 300);
        EXPECT_NEAR(-change, lost, share * lost + (two ? 0.1 : 0.05)) << run.console.substr(at, 300);
    }
}

}  // namespace
