// The contour map tool's node values on small models: a plane carried onto
// the grid through the element values, the gap filling and the edge
// interpolation; the gap filling against the Laplace solution of harmonic
// fields; the pre-fill's limits and the write-back rules; the element walk
// (first value, descending walk, sums, dry and density-dry values, marks),
// the lake levels and the point list saved as "isodat".
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "engine/solver/amgclsolv.h"
#include "contour_model.h"
#include "foundation/contours/contour_nodes.h"
#include "toolbox/tools/contour/geoisol_nodes.h"
#include "foundation/store/memory.h"
#include "foundation/register/arrays.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using CONTOUR_NODES::kBlanked;
using CONTOUR_NODES::kDry;
using CONTOUR_NODES::kEmpty;

class NodeValues : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
    }
    static GEOISOL::NodeGrid grid(ContourModel& m) {
        return GEOISOL::NodeGrid{m.gx, m.gy, m.nodes, m.nx(), m.ny(), m.px, m.py, m.marks};
    }
    static int32_t isowrt(ContourModel& m, int32_t selector, bool extrapolate, bool additive = false,
                          bool pointList = false, bool descending = false, int32_t lakeLevels = 0) {
        int32_t status = -1;
        GEOISOL::ISOWRT(m.values, m.keys, m.geometry, grid(m), m.layerTable,
                        GEOISOL::NodeValueOptions{selector, lakeLevels, 0, descending, additive, extrapolate, 1,
                                                  false, pointList},
                        status);
        return status;
    }
    static int32_t isoint(std::vector<float>& w, const std::vector<double>& gx, const std::vector<double>& gy,
                          const std::vector<int32_t>& marks, bool extrapolate = false, bool fine = true,
                          bool snap = false) {
        const std::vector<uint8_t> none(w.size(), 0);
        int32_t status = -1;
        GEOISOL::ISOINT(w, static_cast<int32_t>(gx.size()), static_cast<int32_t>(gy.size()), gx, gy, none,
                        none, marks, extrapolate, fine, snap, status);
        return status;
    }
    // The saved point list: its entries of 4 doubles.
    static std::vector<double> pointList() {
        const int32_t index = MEMNR(ARR::isodat);
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        std::vector<double> v(4 * static_cast<size_t>(std::max(d2, 1)));
        MEMRDD(index, v, status);
        v.resize(4 * static_cast<size_t>(d2));
        return v;
    }
};

std::vector<double> line(double from, double step, int32_t n) {
    std::vector<double> l;
    for (int32_t k = 0; k < n; ++k) l.push_back(from + step * k);
    return l;
}

// A plane on elements of unequal widths, with an extra grid line in the
// third column and in the third row (as a gauge adds one), so that the edge
// interpolation has nodes between the corners and the edge middles. Every
// node holds the plane: inside the domain, on the border rows and columns
// of element centres (extrapolated from the first two centres), on the
// border between them and at the corners (extrapolated from the nodes the
// runs and the first extrapolation filled). The corner was tied by the
// Laplace equation to its two neighbours only, their mean weighted by
// 1 / spacing: 0.25 m above the plane's 46 m at x 400, y 400.
TEST_F(NodeValues, APlaneIsCarriedOntoEveryNode) {
    constexpr double a = 0.01, b = -0.02;
    auto plane = [](double x, double y) { return 50.0 + a * x + b * y; };
    ContourModel m({100, 60, 140, 100}, {80, 120, 100, 100}, plane);
    m.gx.insert(std::upper_bound(m.gx.begin(), m.gx.end(), 200.0), 200.0);
    m.gy.insert(std::upper_bound(m.gy.begin(), m.gy.end(), 220.0), 220.0);
    m.cover();
    ASSERT_EQ(isowrt(m, 0, true), 0);
    const int32_t nx = m.nx(), ny = m.ny();
    auto known = [&](int32_t i, int32_t j) {
        return plane(m.gx[static_cast<size_t>(i - 1)], m.gy[static_cast<size_t>(j - 1)]);
    };
    for (int32_t j = 1; j <= ny; ++j)
        for (int32_t i = 1; i <= nx; ++i)
            EXPECT_NEAR(m.nodes[m.at(i, j)], known(i, j), 2e-4) << "node " << i << ", " << j;
    // The corners by hand: 50 m, 54 m, 42 m and 46 m.
    EXPECT_NEAR(m.nodes[m.at(1, 1)], 50.0, 2e-4);
    EXPECT_NEAR(m.nodes[m.at(nx, 1)], 54.0, 2e-4);
    EXPECT_NEAR(m.nodes[m.at(1, ny)], 42.0, 2e-4);
    EXPECT_NEAR(m.nodes[m.at(nx, ny)], 46.0, 2e-4);
}

// The filling of nodes without value against harmonic fields: the border
// nodes known, the inner nodes kept out of the runs (shared mark), solved
// by the Laplace equation alone. x^2 - y^2 on equal spacing and a plane on
// unequal spacing are solutions of the discrete equation, so the filling
// must give them back.
TEST_F(NodeValues, TheFillingSolvesTheLaplaceEquation) {
    struct Case {
        const char* what;
        std::vector<double> gx, gy;
        double (*f)(double, double);
    };
    const Case cases[] = {
        {"x^2 - y^2, spacing 1", line(0, 1, 11), line(0, 1, 9),
         [](double x, double y) { return x * x - y * y; }},
        {"plane, unequal spacing",
         {0, 1, 3, 3.5, 6, 10, 11},
         {0, 2, 2.5, 4, 7, 8},
         [](double x, double y) { return 3.0 + 2.0 * x - 1.5 * y; }},
    };
    for (const Case& c : cases) {
        const size_t nx = c.gx.size(), ny = c.gy.size();
        std::vector<float> w(nx * ny);
        std::vector<int32_t> marks(nx * ny);
        for (size_t j = 0; j < ny; ++j) {
            for (size_t i = 0; i < nx; ++i) {
                const bool border = i == 0 || j == 0 || i == nx - 1 || j == ny - 1;
                w[j * nx + i] = border ? static_cast<float>(c.f(c.gx[i], c.gy[j])) : kEmpty;
                marks[j * nx + i] = border ? 0 : -3;
            }
        }
        ASSERT_EQ(isoint(w, c.gx, c.gy, marks), 0) << c.what;
        for (size_t j = 0; j < ny; ++j)
            for (size_t i = 0; i < nx; ++i)
                EXPECT_NEAR(w[j * nx + i], c.f(c.gx[i], c.gy[j]), 1e-3) << c.what << " at " << i << ", " << j;
    }
}

// Runs of up to 80 steps are filled straight along the line; a longer gap
// goes to the solve, which here also feels the known row above (1000) and
// rises above the straight line.
// A plate of 30 x 30 nodes whose inner nodes lack values, the border
// holding the plane 100 + x / 100 (x the node's grid line).
std::vector<float> borderPlate(const std::vector<double>& gx) {
    std::vector<float> w(900, kEmpty);
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 30; ++i)
            if (i == 0 || j == 0 || i == 29 || j == 29)
                w[static_cast<size_t>(j * 30 + i)] = static_cast<float>(100.0 + gx[static_cast<size_t>(i)] / 100.0);
    return w;
}

// A filling whose solve does not converge within its iteration limit (here
// capped at 1 pass, on a plate of 30 x 30 nodes whose inner nodes lack
// values, the border holding the plane 100 + x / 100): the message, the
// map goes on from the last iterate (status 0, every filled node finite
// and between the border's values), and the filling says it did not
// converge; the same filling with the tool's limit converges.
TEST_F(NodeValues, AFillingThatDoesNotConvergeGoesOnFromItsLastIterate) {
    const std::vector<double> gx = line(0.0, 100.0, 30), gy = line(0.0, 100.0, 30);
    auto plate = [&] { return borderPlate(gx); };
    const std::vector<int32_t> marks(900, 200);  // no straight runs: the solve does it all
    const std::vector<uint8_t> none(900, 0);
    CONTOUR_NODES::GapFillRules rules = CONTOUR_NODES::toolGapFillRules(true, false);
    rules.iterationLimit = 1;
    std::vector<float> w = plate();
    int32_t status = -1;
    CONTOUR_NODES::fillGaps(w, 30, 30, gx, gy, none, none, marks, false, rules, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("No convergence"));
    EXPECT_FALSE(CONTOUR_NODES::lastFillConverged());
    for (const float v : w) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, 100.0f - 1e-3f);
        EXPECT_LE(v, 129.0f + 1e-3f);
    }
    w = plate();
    rules.iterationLimit = 4000;
    CONTOUR_NODES::fillGaps(w, 30, 30, gx, gy, none, none, marks, false, rules, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(CONTOUR_NODES::lastFillConverged());
    // The harmonic field of the border: the plane itself.
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 30; ++i)
            EXPECT_NEAR(w[static_cast<size_t>(j * 30 + i)], 100.0 + gx[static_cast<size_t>(i)] / 100.0, 1e-3);
}

// A vanishing pivot of the solve: grid lines 1e27 apart make every link
// 1e-27 and so every pivot of the incomplete factorisation smaller than
// 1e-25. The tool says "Pivot ist too small" and the map goes on from the
// start values (status 0): every node that lacked a value holds the mean of
// the known ones (the border's 100 + column), those keep their values, and
// the filling says it did not converge, so that the map carries the label.
TEST_F(NodeValues, AVanishingPivotIsSaidAndTheMapGoesOn) {
    const std::vector<double> gx = line(0.0, 1e27, 30), gy = line(0.0, 1e27, 30);
    std::vector<float> w(900, kEmpty);
    double sum = 0.0;
    int32_t known = 0;
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 30; ++i)
            if (i == 0 || j == 0 || i == 29 || j == 29) {
                w[static_cast<size_t>(j * 30 + i)] = static_cast<float>(100 + i);
                sum += 100 + i;
                ++known;
            }
    const std::vector<float> before = w;
    const std::vector<int32_t> marks(900, 200);  // no straight runs: the solve does it all
    EXPECT_EQ(isoint(w, gx, gy, marks), 0);
    EXPECT_TRUE(boxShown("Pivot ist too small"));
    EXPECT_FALSE(CONTOUR_NODES::lastFillConverged());
    const float mean = static_cast<float>(sum / known);
    for (size_t k = 0; k < w.size(); ++k) {
        if (before[k] != kEmpty) {
            EXPECT_EQ(w[k], before[k]) << k;
        } else {
            EXPECT_FLOAT_EQ(w[k], mean) << k;
        }
    }
}

// The tool's rules send a grid above their node limit without a cut link
// to the multigrid solve (the engine's, one source for both programs): the
// 30 x 30 plate with the limit lowered to 100 nodes reaches the plane of
// its border; capped at one iteration it says "No convergence", the map
// goes on from the last iterate and the filling says it did not converge.
TEST_F(NodeValues, TheMultigridFillingReachesThePlaneOrSaysItDidNot) {
    const std::vector<double> gx = line(0.0, 100.0, 30), gy = line(0.0, 100.0, 30);
    auto plate = [&] { return borderPlate(gx); };
    const std::vector<int32_t> marks(900, 200);
    const std::vector<uint8_t> none(900, 0);
    CONTOUR_NODES::GapFillRules rules = GEOISOL::toolFillRules(true, false);
    ASSERT_EQ(rules.multigrid, &AMGCLSOLV::AMGCL_SOLVER_ISOL);
    EXPECT_EQ(rules.multigridNodes, 100000000);
    rules.multigridNodes = 100;
    AMGCLSOLV::LAST = {};
    std::vector<float> w = plate();
    int32_t status = -1;
    CONTOUR_NODES::fillGaps(w, 30, 30, gx, gy, none, none, marks, false, rules, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(CONTOUR_NODES::lastFillConverged());
    EXPECT_GT(AMGCLSOLV::LAST.iterations, 0) << "the multigrid solve ran";
    // The multigrid solve stops at a relative residual of 1e-6: the error
    // is then at most the condition of the 28 x 28 inner Laplacian (below
    // (2 x 29 / pi)^2 = 341, taken as 400) times 1e-6 times the largest
    // value (130).
    const double bound = 400.0 * 1e-6 * 130.0;
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 30; ++i)
            EXPECT_NEAR(w[static_cast<size_t>(j * 30 + i)], 100.0 + gx[static_cast<size_t>(i)] / 100.0, bound);
    rules.iterationLimit = 1;
    w = plate();
    CONTOUR_NODES::fillGaps(w, 30, 30, gx, gy, none, none, marks, false, rules, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("No convergence"));
    EXPECT_FALSE(CONTOUR_NODES::lastFillConverged());
    for (const float v : w) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LT(std::fabs(v), 1e37f);
    }
}

// The runs along y on a grid wider than the block of columns walked side by
// side (37 columns, the last block not full), under both programs' rules:
// rows 0 and 8 hold values, the rows between are empty, so that only runs
// along y fill them. A column whose marks stay the same is joined linearly
// over the uneven row spacing; a column with a stop (a blanked node) or a
// change of mark in between is not joined there and keeps what the solve
// gives it; with extrapolation a column's empty first node takes the line
// through its second and fourth nodes.
TEST_F(NodeValues, TheRunsAlongYJoinEveryColumnOfAWideGrid) {
    constexpr int32_t nx = 37, ny = 9;
    const std::vector<double> gx = line(0.0, 10.0, nx), gy = {0, 1, 3, 4, 7, 8, 10, 13, 14};
    const std::vector<uint8_t> none(nx * ny, 0);
    auto at = [](int32_t i, int32_t j) { return static_cast<size_t>(j * nx + i); };
    auto top = [](int32_t i) { return static_cast<double>(i); };
    auto bottom = [](int32_t i) { return 100.0 + 2.0 * i; };
    for (const bool engine : {false, true}) {
        for (const bool extrapolate : {false, true}) {
            SCOPED_TRACE(std::string(engine ? "engine" : "tool") + (extrapolate ? ", extrapolating" : ""));
            std::vector<float> w(nx * ny, kEmpty);
            std::vector<int32_t> marks(nx * ny, 0);
            for (int32_t i = 0; i < nx; ++i) {
                w[at(i, 0)] = static_cast<float>(top(i));
                w[at(i, ny - 1)] = static_cast<float>(bottom(i));
                if (i % 5 == 3) w[at(i, 4)] = kBlanked;
                if (i % 7 == 5)
                    for (int32_t j = 5; j < ny; ++j) marks[at(i, j)] = 1;
            }
            // Column 36: its first node empty, its second and fourth known.
            w[at(36, 0)] = kEmpty;
            w[at(36, 1)] = 10.0f;
            w[at(36, 3)] = 20.0f;
            const CONTOUR_NODES::GapFillRules rules = engine ? CONTOUR_NODES::engineGapFillRules(100000000, nullptr)
                                                             : CONTOUR_NODES::toolGapFillRules(true, false);
            int32_t status = -1;
            CONTOUR_NODES::fillGaps(w, nx, ny, gx, gy, none, none, marks, extrapolate, rules, status);
            ASSERT_EQ(status, 0);
            for (int32_t i = 0; i < nx - 1; ++i) {
                if (i % 5 == 3 || i % 7 == 5) continue;
                for (int32_t j = 1; j + 1 < ny; ++j) {
                    const double expected = top(i) + (bottom(i) - top(i)) * gy[static_cast<size_t>(j)] / gy.back();
                    EXPECT_NEAR(w[at(i, j)], expected, 1e-4 * std::fabs(expected) + 1e-5) << i << ", " << j;
                }
            }
            if (extrapolate) {
                EXPECT_FLOAT_EQ(w[at(36, 0)], 10.0f + (0.0f - 1.0f) * (20.0f - 10.0f) / (4.0f - 1.0f));
            }
            // Node 2 of column 36 lies in the run from 10 to 20.
            EXPECT_NEAR(w[at(36, 2)], 10.0 + 10.0 * (3.0 - 1.0) / (4.0 - 1.0), 1e-4);
            // The stopped columns keep their stop and end finite elsewhere.
            for (int32_t i = 3; i < nx; i += 5) {
                EXPECT_EQ(w[at(i, 4)], kBlanked);
                for (int32_t j = 1; j + 1 < ny; ++j) {
                    if (j == 4) continue;
                    EXPECT_LT(std::fabs(w[at(i, j)]), 1e30f) << i << ", " << j;
                }
            }
        }
    }
}

// The edge columns of a map with and without "Extrapolation of boundary
// values": columns at x = 0, 10, ..., 50 m (or 0, 10, 20 m), four rows, the
// values 1000 + x^2 known in every inner column, the first and the last
// column empty. Extrapolating, the first node takes the line through the
// second and fourth (1100 + (0 - 10) (1900 - 1100) / (30 - 10) = 700, not
// the field's 1000), the last the line through the fifth and third (2600 +
// (50 - 40) (1400 - 2600) / (20 - 40) = 3200, not 3500). Without it no run
// reaches them and the filling's Laplace equation ties each to its inner
// neighbour alone: 1100 and 2600, the edge as flat as its neighbour, which
// bends the contours within the last half cell. A grid of three columns is
// not extrapolated, switch or not: both edges take the 1100 of its middle.
TEST_F(NodeValues, TheEdgeColumnsWithAndWithoutExtrapolation) {
    struct Case {
        int32_t columns;
        bool extrapolate;
        float first, last;
    };
    const Case cases[] = {{6, true, 700.0f, 3200.0f}, {6, false, 1100.0f, 2600.0f}, {3, true, 1100.0f, 1100.0f},
                          {3, false, 1100.0f, 1100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + (c.extrapolate ? " columns, extrapolating" : " columns"));
        const std::vector<double> gx = line(0.0, 10.0, c.columns), gy = line(0.0, 10.0, 4);
        const auto nx = static_cast<size_t>(c.columns);
        std::vector<float> w(nx * 4, kEmpty);
        for (size_t j = 0; j < 4; ++j)
            for (size_t i = 1; i + 1 < nx; ++i) w[j * nx + i] = static_cast<float>(1000.0 + gx[i] * gx[i]);
        ASSERT_EQ(isoint(w, gx, gy, std::vector<int32_t>(w.size(), 0), c.extrapolate), 0);
        for (size_t j = 0; j < 4; ++j) {
            EXPECT_NEAR(w[j * nx], c.first, 0.01) << "row " << j;
            EXPECT_NEAR(w[j * nx + nx - 1], c.last, 0.01) << "row " << j;
        }
    }
}

TEST_F(NodeValues, ThePreFillJoinsRunsOfAtMost80Steps) {
    for (int32_t steps : {80, 81}) {
        const std::vector<double> gx = line(0, 1, steps + 1), gy = {0, 1};
        const size_t nx = gx.size();
        std::vector<float> w(2 * nx, 1000.0f);
        std::vector<int32_t> marks(2 * nx, 0);
        for (size_t i = 1; i + 1 < nx; ++i) w[i] = kEmpty;
        w[0] = 0.0f;
        w[nx - 1] = static_cast<float>(steps);
        ASSERT_EQ(isoint(w, gx, gy, marks), 0);
        const float middle = w[nx / 2];
        if (steps == 80)
            EXPECT_FLOAT_EQ(middle, 40.0f);
        else
            EXPECT_GT(middle, 100.0f) << "the solve ties the row to the known row above it";
    }
}

// The write-back: results near 0 snap to 0 for head differences, no
// negative result where no input was negative, blanked and dry nodes keep
// their codes; a node filled by a run along x and one along y keeps the
// run along x.
TEST_F(NodeValues, TheWriteBackKeepsCodesAndSnapsNearZero) {
    {
        std::vector<float> w = {0.00009f, 0.0001f, -0.00005f, 5.0f, kBlanked, kDry};
        ASSERT_EQ(isoint(w, {0, 1, 2}, {0, 1}, std::vector<int32_t>(6, 0), false, false, true), 0);
        EXPECT_EQ(w, (std::vector<float>{0.0f, 0.0001f, 0.0f, 5.0f, kBlanked, kDry}));
    }
    {
        // Known 0 and 10, the other nodes open and out of the runs: all
        // inputs are non-negative, so no node ends negative.
        std::vector<float> w = {0.0f, kEmpty, 10.0f, kEmpty, kEmpty, kEmpty};
        ASSERT_EQ(isoint(w, {0, 1, 2}, {0, 1}, {0, -3, 0, -3, -3, -3}), 0);
        for (float v : w) EXPECT_GE(v, 0.0f);
    }
    {
        // Node (2, 2) lies in the run along x from 0 to 20 and in the run
        // along y from 100 to 300: it keeps the run along x.
        std::vector<float> w = {kEmpty, 100.0f, kEmpty, 0.0f, kEmpty, 20.0f, kEmpty, 300.0f, kEmpty};
        ASSERT_EQ(isoint(w, {0, 1, 2}, {0, 1, 2}, std::vector<int32_t>(9, 0)), 0);
        EXPECT_FLOAT_EQ(w[4], 10.0f);
    }
}

// The element walk onto the centre nodes: two elements on one centre node.
TEST_F(NodeValues, ElementValuesReachTheirCentreNodes) {
    struct Case {
        const char* what;
        std::vector<float> values;
        bool additive, descending;
        float centre;
    };
    const Case cases[] = {
        {"the first value wins", {5.0f, 7.0f}, false, false, 5.0f},
        {"the descending walk meets the last element first", {5.0f, 7.0f}, false, true, 7.0f},
        {"additive values add up", {5.0f, 7.0f}, true, false, 12.0f},
        {"a dry element gives way to the next", {kDry, 4.0f}, false, false, 4.0f},
        {"a density-dry value becomes 0",
         {CONTOUR_NODES::kDensityDry, CONTOUR_NODES::kDensityDry},
         false,
         false,
         0.0f},
    };
    for (const Case& c : cases) {
        ContourModel m({100}, {100}, [](double, double) { return 0.0; });
        // A second element over the first (another layer of the range).
        const CellRecord key = m.keys[0];
        const CellGeometry box = m.geometry[0];
        m.keys.push_back(key);
        m.geometry.push_back(box);
        m.values = c.values;
        ASSERT_EQ(isowrt(m, 0, false, c.additive, false, c.descending), 0) << c.what;
        EXPECT_FLOAT_EQ(m.nodes[m.at(2, 2)], c.centre) << c.what;
    }
    // A centre node marked excluded keeps what it holds.
    ContourModel m({100}, {100}, [](double, double) { return 3.0; });
    m.nodes[m.at(2, 2)] = kBlanked;
    m.marks[m.at(2, 2)] = -1;
    ASSERT_EQ(isowrt(m, 0, false), 0);
    EXPECT_EQ(m.nodes[m.at(2, 2)], kBlanked);
    // An element centre outside the map reaches the nearest border node.
    ContourModel out({100}, {100}, [](double, double) { return 9.0; });
    out.geometry[0].x = 500.0;
    out.geometry[0].y = 50.0;
    ASSERT_EQ(isowrt(out, 0, false), 0);
    EXPECT_FLOAT_EQ(out.nodes[out.at(3, 2)], 9.0f);
}

// A single layer (selector 1) takes the elements of the layer table that
// are thicker than 0.011; other layers and thin elements give nothing.
TEST_F(NodeValues, TheSingleFormTakesTheLayersOfTheTable) {
    ContourModel m(
        {100, 100}, {100}, [](double x, double) { return x; }, 1);
    m.keys[1].thicknessBits = std::bit_cast<int32_t>(0.011f);  // the second element too thin
    ASSERT_EQ(isowrt(m, 1, false), 0);
    EXPECT_FLOAT_EQ(m.nodes[m.at(2, 2)], 50.0f);
    EXPECT_FLOAT_EQ(m.nodes[m.at(4, 2)], 50.0f) << "only the first element's value spreads";
    ContourModel other(
        {100}, {100}, [](double, double) { return 1.0; }, 2);
    ASSERT_EQ(isowrt(other, 1, false), 0);
    EXPECT_FLOAT_EQ(other.nodes[other.at(2, 2)], 0.0f) << "no value at all: the nodes end at 0";
}

// A lake line of three records with line number 4 fixes the nodes met by
// the 11 samples of each segment with the level of the segment's end and
// the mark -2; a single point (line number 0) fixes its node.
TEST_F(NodeValues, LakeLevelsFixTheNodesTheyCross) {
    ContourModel m(std::vector<double>(10, 10.0), std::vector<double>(10, 10.0),
                   [](double, double) { return 100.0; });
    // A grid of 1 m lines keeps the samples on distinct nodes.
    m.gx = line(0, 5, 21);
    m.gy = line(0, 5, 21);
    m.cover();
    auto record = [](float x, float y, float level, float lineNumber) {
        return std::array<int32_t, 8>{std::bit_cast<int32_t>(x),
                                      std::bit_cast<int32_t>(y),
                                      std::bit_cast<int32_t>(level),
                                      0,
                                      std::bit_cast<int32_t>(lineNumber),
                                      0,
                                      0,
                                      0};
    };
    GEOISOL::NODE_VALUES.lakeLevelPoints = {record(10, 50, 1, 4), record(60, 50, 7, 4), record(60, 100, 9, 4),
                                            record(90, 10, 3, 0)};
    ASSERT_EQ(isowrt(m, 0, false, false, false, false, 4), 0);
    auto node = [&](double x, double y) {
        return m.at(static_cast<int32_t>(x / 5) + 1, static_cast<int32_t>(y / 5) + 1);
    };
    for (double x = 10; x <= 60; x += 5) {
        EXPECT_FLOAT_EQ(m.nodes[node(x, 50)], 7.0f) << x;
        EXPECT_EQ(m.marks[node(x, 50)], -2) << x;
    }
    for (double y = 55; y <= 100; y += 5) {
        EXPECT_FLOAT_EQ(m.nodes[node(60, y)], 9.0f) << y;
        EXPECT_EQ(m.marks[node(60, y)], -2) << y;
    }
    EXPECT_FLOAT_EQ(m.nodes[node(90, 10)], 3.0f);
    EXPECT_EQ(m.marks[node(90, 10)], -2);
    EXPECT_EQ(m.marks[node(65, 50)], 0);
}

// The point list: an element centre within 0.05 (|dx| + |dy|) of an entry
// joins it, one 0.05 away gets its own; saved as "isodat".
TEST_F(NodeValues, ThePointListJoinsCentresCloserThanFiveCentimetres) {
    for (double offset : {0.04, 0.05}) {
        ContourModel m({100}, {100}, [](double, double) { return 2.0; });
        const CellRecord key = m.keys[0];
        const CellGeometry box = m.geometry[0];
        m.keys.push_back(key);
        m.geometry.push_back(box);
        // The first centre at the grid's corner, the second offset in x (the
        // distance then is exactly the offset).
        m.geometry[0].x = m.geometry[0].y = m.geometry[1].y = 0.0;
        m.geometry[1].x = offset;
        m.values = {2.0f, 6.0f};
        ASSERT_EQ(isowrt(m, 0, false, false, true), 0);
        const std::vector<double> list = pointList();
        if (offset < 0.05) {
            ASSERT_EQ(list.size(), 4u);
            EXPECT_EQ(list[2], 2.0);
            EXPECT_FLOAT_EQ(m.nodes[m.at(1, 1)], 2.0f);
        } else {
            ASSERT_EQ(list.size(), 8u);
            EXPECT_EQ(list[6], 6.0);
            EXPECT_EQ(list[7], 100.0);
            EXPECT_FLOAT_EQ(m.nodes[m.at(1, 1)], 6.0f) << "a new entry puts its value on the node";
        }
    }
}

// The multi-plane form: the node values and marks of layer 2 go into plane
// 2 of "isow" and "isollupe"; plane 1 stays as it was.
TEST_F(NodeValues, TheMultiPlaneFormWritesThePlaneOfTheLayer) {
    ContourModel m(
        {100, 100}, {100}, [](double x, double) { return x; }, 2);
    m.layerTable.set(2, 0);
    int32_t status = -1;
    GEOISOL::ISOWRT(m.values, m.keys, m.geometry, grid(m), m.layerTable,
                    GEOISOL::NodeValueOptions{2, 0, 3, false, false, true, 1, false, false}, status);
    ASSERT_EQ(status, 0);
    const size_t plane = m.nodes.size();
    std::vector<float> w(3 * plane, -1.0f);
    std::vector<int32_t> marks(3 * plane, -9);
    MEMRDR(MEMNR(ARR::isow), w, status);
    ASSERT_EQ(status, 0);
    MEMRDI(MEMNR(ARR::isollupe), marks, status);
    ASSERT_EQ(status, 0);
    for (size_t k = 0; k < plane; ++k) {
        EXPECT_EQ(w[plane + k], m.nodes[k]) << k;
        EXPECT_EQ(marks[plane + k], m.marks[k]) << k;
    }
    EXPECT_FLOAT_EQ(m.nodes[m.at(3, 2)], 100.0f);
    EXPECT_NE(MEMNR(ARR::isolstox), 0);
    EXPECT_NE(MEMNR(ARR::isolstoy), 0);
}

// Tables shorter than the grid are refused with GEOISOL 10, not read past.
TEST_F(NodeValues, ShortTablesAreRefused) {
    ContourModel m({100}, {100}, [](double, double) { return 2.0; });
    m.marks.resize(4);
    EXPECT_GT(isowrt(m, 0, false), 0);
    EXPECT_TRUE(boxShown("Insufficient memory"));
}

// The edge interpolation of one element 0..40 x 0..40 on lines every 10:
// its bottom edge holds 0 at the left corner, 20 in the middle and 100 at
// the right corner; the nodes between become 10 and 60 unless the edge is
// protected by a negative mark, a corner without value or the element's
// thinness. A middle without value leaves the edge too (it would pull the
// edge towards its code).
TEST_F(NodeValues, ElementEdgesBecomePiecewiseLinear) {
    struct Case {
        const char* what;
        int32_t markAt;  // node index given mark -3, or -1
        float right, middle, thickness;
        int32_t elements;
        float left10, right30;
    };
    const Case cases[] = {
        {"straight between corner, middle and corner", -1, 100.0f, 20.0f, 10.0f, 1, 10.0f, 60.0f},
        {"a negative mark on the edge", 4, 100.0f, 20.0f, 10.0f, 1, 7.0f, 7.0f},
        {"a corner without value", -1, kBlanked, 20.0f, 10.0f, 1, 7.0f, 7.0f},
        {"a middle without value", -1, 100.0f, kDry, 10.0f, 1, 7.0f, 7.0f},
        {"too thin", -1, 100.0f, 20.0f, 0.0109f, 1, 7.0f, 7.0f},
        {"no element", -1, 100.0f, 20.0f, 10.0f, 0, 7.0f, 7.0f},
    };
    const std::vector<double> g = line(0, 10, 5);
    for (const Case& c : cases) {
        std::vector<float> w(25, 7.0f);
        std::vector<int32_t> marks(25, 0);
        w[0] = 0.0f;
        w[2] = c.middle;
        w[4] = c.right;
        if (c.markAt >= 0) marks[static_cast<size_t>(c.markAt)] = -3;
        const std::vector<CellRecord> keys = {{0, 1, 1, -1, 0, std::bit_cast<int32_t>(c.thickness), 0, 1}};
        const std::vector<CellGeometry> geometry = {{20, 40, 20, 40}};
        int32_t status = -1;
        GEOISOL::ISOINTER(0, g, g, keys, geometry, c.elements, w, 5, 5, marks, status);
        EXPECT_EQ(status, 0) << c.what;
        EXPECT_FLOAT_EQ(w[1], c.left10) << c.what;
        EXPECT_FLOAT_EQ(w[3], c.right30) << c.what;
    }
}

}  // namespace
