// Cells of their own width through whole runs of the built engine: a strip
// of narrow cells written as a project and run by `veldra`, its result
// tables read back by shapelib, its heads checked against the water
// balance of its cells worked by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using projecttest::NamedRow;

// A strip of three cells of dx along x, one row of 1 m, one layer from 0 to
// 10 m with its water table at 5 m (ne 0.20, specific storage 1e-9 1/m, so
// that the drained pores hold all the storage), closed but for a given
// withdrawal of 0.04 m3/d per metre of width from every cell, 10 days in
// days, the grid from x = 0 (widths in place of three of dx, where given).
Model strip(double dx, std::vector<double> widths = {}) {
    Model m;
    m.name = "narr";
    m.columns = 3;
    m.dx = widths.empty() ? std::vector<double>(3, dx) : widths;
    m.dy = {1.0};
    m.x0 = 0.0;
    m.y0 = 0.0;
    m.cell = [](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, 10.0, "1.00", -4, 5.0);
        r["S0EXP"] = "-9";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, 10.0, 1.0);
    m.control.push_back({"#rast-d", "r"});
    m.control.push_back({"#rabe-d", "r"});
    m.control.push_back({"#rmaske", "r"});
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    for (int is = 1; is <= 3; ++is)
        wholerun::addBoundary(m,
                              {{"NAME", "q" + std::to_string(is)},
                               {"IS", std::to_string(is)},
                               {"JZ", "1"},
                               {"MG", "1"},
                               {"ART", "2"},
                               {"STEU", "h"},
                               {"ZEIT", "k"}},
                              fixed(-0.04 * dx, 4), "0.00");
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", "10.00"}, {"RESULT", "1"}, {"RAND", "0"}}}};
    return m;
}

// The water a cell gives is the fall of its water table times ne dx dy: a
// withdrawal of 0.04 dx m3/d over 10 days lowers it by 0.4 dx / (0.2 dx) =
// 2 m, to 3 m, whatever the width: cells of 0.01, 0.02 and 0.04 m hold
// their own water (0.2 x 0.02 m2 per metre of height for 0.02 m, where one
// widened to 0.05 m held 2.5 times as much and fell 0.8 m), as cells of 1 m
// and 10 m do; the grid lines from 0 in whole centimetres, as the
// parameter table holds its coordinates. Within 1 mm.
TEST(NarrowCells, ACellGivesTheWaterOfItsOwnWidth) {
    for (const double dx : {0.01, 0.02, 0.04, 1.0, 10.0}) {
        SCOPED_TRACE("cells of " + fixed(dx, 3) + " m");
        const ModelRun run = wholerun::runModel(strip(dx), "narrow_cells_" + fixed(dx * 1000.0, 0));
        ASSERT_EQ(run.status, 0) << run.report();
        for (int is = 1; is <= 3; ++is)
            EXPECT_NEAR(ModelRun::number(run.cell("10", is, 1, 1), "H"), 3.0, 1e-3) << "cell " << is;
    }
}

// Two equal grid lines give a column of width 0, which the run takes as
// 0.05 m: between columns of 0.05 m, with every cell giving 0.04 x 0.05
// m3/d, each falls by 2 m in 10 days to 3 m, as if the middle one were as
// wide as its neighbours (one of no width would hold no water: the three
// would fall by 3 m), and the run is no longer refused.
TEST(NarrowCells, AColumnBetweenTwoEqualGridLinesIsFiveCentimetresWide) {
    const ModelRun run = wholerun::runModel(strip(0.05, {0.05, 0.0, 0.05}), "narrow_cells_equal_lines");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_EQ(run.console.find("negative step width"), std::string::npos) << run.report();
    for (int is = 1; is <= 3; ++is)
        EXPECT_NEAR(ModelRun::number(run.cell("10", is, 1, 1), "H"), 3.0, 1e-3) << "cell " << is;
}

}  // namespace
