// Velocities beside a dry cell through a whole run of the built engine: a
// strip written as a project and run by `veldra`, its result table read
// back by shapelib, its velocities checked against Darcy's law on its own
// heads.
#include <gtest/gtest.h>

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

}  // namespace
