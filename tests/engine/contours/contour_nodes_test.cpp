// Node values of the contour grid: the cell values on the nodes at their
// centres, the gap filling of the empty nodes (straight lines, then the
// Laplace equation, by conjugate gradients or by the multigrid solver) and
// the straight sides of the cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/support/contour_fixture.h"
#include "foundation/numerics/linucgd.h"

namespace {

constexpr float E = CONTOUR::kEmpty, X = CONTOUR::kOutside, D = CONTOUR::kDry;

class ContourNodesTest : public ContourFixture {
  protected:
    // Fills a grid of nx x ny nodes spaced 1 apart, every code 0 unless
    // given, no fault unless given.
    std::vector<float> fill(int32_t nx, int32_t ny, std::vector<float> z, bool extrapolate = false,
                            std::vector<int32_t> codes = {}, std::vector<uint8_t> faultX = {},
                            std::vector<uint8_t> faultY = {}, int64_t multigrid = 100000000) {
        std::vector<double> gx(static_cast<size_t>(nx)), gy(static_cast<size_t>(ny));
        for (int32_t i = 0; i < nx; ++i) gx[static_cast<size_t>(i)] = i;
        for (int32_t j = 0; j < ny; ++j) gy[static_cast<size_t>(j)] = j;
        const size_t n = z.size();
        if (codes.empty()) codes.assign(n, 0);
        if (faultX.empty()) faultX.assign(n, 0);
        if (faultY.empty()) faultY.assign(n, 0);
        int32_t status = 0;
        ISOINT(z, nx, ny, gx, gy, faultX, faultY, codes, extrapolate, multigrid, status);
        EXPECT_EQ(status, 0) << output();
        return z;
    }

    // The job of a layer of three cells of 10 m in a row (centres at 5, 15
    // and 25 m), every cell chosen, for the cell values on the nodes.
    ContourJobData& threeCells(ContourJob& topic) {
        model(3, 1, 0.0, 0.0, 10.0, [](double x, double) { return x; });
        topic = topicOfLayer("nodes", 0.0f, 0.0f, 0.0f);
        ContourJobData& j = job(topic);
        int32_t status = 0;
        ISOTOPO(topology, cells, geometry, status);
        EXPECT_EQ(status, 0) << output();
        for (CellRecord& c : cells) c.layer = -1;
        j.selection.smallestLayer = 1;
        return j;
    }
};

TEST_F(ContourNodesTest, RowsAndColumnsAreFilledByStraightLines) {
    // 10 20 (empty) (empty) 50 with equal spacing: 30 and 40.
    EXPECT_EQ(fill(5, 1, {10, 20, E, E, 50}), (std::vector<float>{10, 20, 30, 40, 50}));
    // A code change stops the run; the solve fills the node instead, from
    // both sides.
    const auto z = fill(5, 1, {10, 20, E, E, 50}, false, {0, 0, 0, 1, 1});
    EXPECT_NEAR(z[2], 30.0f, 1e-3);
    EXPECT_NEAR(z[3], 40.0f, 1e-3);
    // Extrapolation to an empty border node from nodes 2 and 4; none with
    // fewer than four nodes in the row.
    EXPECT_EQ(fill(4, 1, {E, 5, E, 7}, true)[0], 4.0f);
    EXPECT_NE(fill(3, 1, {E, 5, 7}, true)[0], 3.0f);
}

TEST_F(ContourNodesTest, TheLaplaceEquationFillsTheRest) {
    // A node between four values of a plane takes the plane's value; dry and
    // blanked nodes stay as they are and link to nothing.
    const auto z = fill(3, 3, {X, 2, X, 4, E, 8, D, 10, X});
    EXPECT_NEAR(z[4], 6.0f, 1e-4);
    EXPECT_EQ(z[0], X);
    EXPECT_EQ(z[6], D);
    // No value at all: every empty node ends at 0.
    EXPECT_EQ(fill(2, 2, {E, E, E, E}), (std::vector<float>{0, 0, 0, 0}));
    // All values non-negative: nothing ends negative where the solve
    // undershoots; with a negative value given, negatives stand.
    const auto positive = fill(3, 1, {E, 0, 5});
    EXPECT_GE(positive[0], 0.0f);
    const auto negative = fill(4, 1, {E, -1, 5, 6}, true);
    EXPECT_EQ(negative[0], -4.5f);
}

// A fault between two empty nodes cuts their link; between an empty node
// and a value it keeps the value out of the empty node's equation.
TEST_F(ContourNodesTest, FaultsCutTheLinksOfTheEquation) {
    // 1 (empty) (empty) 9 in a row of two codes so that no run fills them.
    const std::vector<float> row = {1, E, E, 9};
    const std::vector<int32_t> codes = {0, 0, 1, 1};
    const auto free = fill(4, 1, row, false, codes);
    EXPECT_NEAR(free[1], 11.0f / 3.0f, 1e-3);
    EXPECT_NEAR(free[2], 19.0f / 3.0f, 1e-3);
    const auto cut = fill(4, 1, row, false, codes, {0, 1, 0, 0});
    EXPECT_NEAR(cut[1], 1.0f, 1e-3);
    EXPECT_NEAR(cut[2], 9.0f, 1e-3);
    const auto valueCut = fill(4, 1, row, false, codes, {1, 0, 0, 0});
    EXPECT_NEAR(valueCut[1], 9.0f, 1e-3);
}

// The multigrid solver gives the same filling as the conjugate gradients.
TEST_F(ContourNodesTest, TheMultigridSolverFillsLikeTheConjugateGradients) {
    const int32_t nx = 30, ny = 20;
    std::vector<float> z(static_cast<size_t>(nx * ny), E);
    for (int32_t j = 0; j < ny; j += 4)
        for (int32_t i = 0; i < nx; i += 5) z[static_cast<size_t>(j * nx + i)] = static_cast<float>(std::sin(i) + j);
    z[5] = X;
    std::vector<int32_t> codes(z.size());
    for (size_t k = 0; k < codes.size(); ++k) codes[k] = static_cast<int32_t>(k % 7 == 0);
    const auto cg = fill(nx, ny, z, false, codes);
    const auto amg = fill(nx, ny, z, false, codes, {}, {}, 0);
    for (size_t k = 0; k < z.size(); ++k) EXPECT_NEAR(amg[k], cg[k], 2e-3) << k;
    EXPECT_EQ(amg[5], X);
}

// The gap filling's system as the whole grid: every node an equation, a
// fixed node (value, blocked or dry) the identity with its value, the links
// of two open nodes its connections, the links of an open node to a value
// on its diagonal and right-hand side, solved by the conjugate gradients
// from the values with the open nodes at the mean of the values, then
// written back (blocked above 1.2e38, dry above 1e37, no negative value
// where the input had none). On a grid whose straight runs do nothing
// (no node of a local grid's code) the filling must give these nodes bit
// for bit: values and their -0, blocked and dry nodes, open nodes cut off
// by faults or blocked nodes, links cut by faults, uneven spacing.
TEST_F(ContourNodesTest, TheFillingIsTheWholeGridsSolveToTheLastBit) {
    const int32_t nx = 23, ny = 17;
    const size_t n = static_cast<size_t>(nx * ny);
    std::vector<double> gx(static_cast<size_t>(nx)), gy(static_cast<size_t>(ny));
    for (int32_t i = 0; i < nx; ++i) gx[static_cast<size_t>(i)] = i * 10.0 + (i % 3) * 1.7;
    for (int32_t j = 0; j < ny; ++j) gy[static_cast<size_t>(j)] = j * 7.5 + (j % 2) * 0.9;
    std::vector<float> z(n, E);
    std::vector<uint8_t> faultX(n, 0), faultY(n, 0);
    uint32_t s = 12345u;
    auto next = [&] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    for (size_t k = 0; k < n; ++k) {
        const uint32_t r = next() % 20;
        if (r < 5) z[k] = static_cast<float>(next() % 1000) / 37.0f - 3.0f;
        if (r == 5) z[k] = -0.0f;
        if (r == 6) z[k] = X;
        if (r == 7) z[k] = D;
        faultX[k] = next() % 9 == 0;
        faultY[k] = next() % 9 == 0;
    }
    // An open node walled in by blocked nodes.
    const size_t walled = 5 * static_cast<size_t>(nx) + 5;
    z[walled] = E;
    for (size_t k : {walled - 1, walled + 1, walled - static_cast<size_t>(nx), walled + static_cast<size_t>(nx)}) z[k] = X;

    // The whole grid's system.
    std::vector<double> d(n, 0.0), b(n, 0.0), x(n);
    std::vector<double> g;
    std::vector<int32_t> pairs;
    auto isOpen = [](float v) { return v < -1e37f; };
    auto blocked = [](float v) { return v > 1e37f; };
    for (size_t k = 0; k < n; ++k) {
        if (!isOpen(z[k])) {
            d[k] = 1.0;
            b[k] = z[k];
        }
    }
    for (size_t p = 0; p < n; ++p) {
        const size_t i = p % static_cast<size_t>(nx), j = p / static_cast<size_t>(nx);
        for (int axis = 0; axis < 2; ++axis) {
            if (axis == 0 ? i + 1 >= static_cast<size_t>(nx) : j + 1 >= static_cast<size_t>(ny)) continue;
            const size_t q = axis == 0 ? p + 1 : p + static_cast<size_t>(nx);
            const double w = axis == 0 ? 1.0 / (gx[i + 1] - gx[i]) : 1.0 / (gy[j + 1] - gy[j]);
            if ((axis == 0 ? faultX[p] : faultY[p]) != 0 || blocked(z[p]) || blocked(z[q])) continue;
            if (!isOpen(z[p]) && !isOpen(z[q])) continue;
            if (!isOpen(z[p])) {
                d[q] += w;
                b[q] += w * z[p];
            } else if (!isOpen(z[q])) {
                d[p] += w;
                b[p] += w * z[q];
            } else {
                pairs.push_back(static_cast<int32_t>(p + 1));
                pairs.push_back(static_cast<int32_t>(q + 1));
                g.push_back(w);
            }
        }
    }
    double sum = 0.0;
    int64_t count = 0;
    bool nonNegative = true;
    for (size_t k = 0; k < n; ++k) {
        if (std::fabs(z[k]) < 1e37f) {
            sum += z[k];
            ++count;
            nonNegative = nonNegative && !(z[k] < 0.0f);
        }
    }
    for (size_t k = 0; k < n; ++k) x[k] = isOpen(z[k]) ? sum / static_cast<double>(count) : z[k];
    std::vector<double> work[6], c(std::max<size_t>(g.size(), 1));
    for (auto& v : work) v.assign(n, 0.0);
    const auto m = static_cast<int32_t>(g.size());
    LinucgdArguments cg{d, g, pairs, b, x, work[0], work[1], work[2], work[3], work[4], work[5], c,
                        static_cast<int32_t>(n), m};
    cg.tolh = 1e-5f;
    cg.maxit = 4000;
    int32_t result = 0;
    LINUCGD(cg, result);
    ASSERT_EQ(result, 0);
    ASSERT_GT(m, 20);

    std::vector<int32_t> codes(n, CONTOUR::kTwoRefinements);
    std::vector<float> filled = z;
    int32_t status = 0;
    ISOINT(filled, nx, ny, gx, gy, faultX, faultY, codes, false, 100000000, status);
    ASSERT_EQ(status, 0) << output();
    for (size_t k = 0; k < n; ++k) {
        float expected = D;
        if (x[k] < 1e37) {
            expected = static_cast<float>(x[k]);
            if (nonNegative && expected < 0.0f) expected = 0.0f;
        } else if (x[k] > 1.2e38) {
            expected = X;
        }
        ASSERT_EQ(std::bit_cast<uint32_t>(filled[k]), std::bit_cast<uint32_t>(expected))
            << "node " << k << ": " << filled[k] << " against " << expected;
    }
}

// The sides of a cell vary linearly between its corners and side
// midpoints; a side with a node of negative code or a corner without value
// stays as it was; a thin cell and a cell of another layer are left out.
TEST_F(ContourNodesTest, CellSidesVaryLinearly) {
    // One cell of 4 x 4 m centred at (2, 2) on grid lines 0, 1, 2, 3, 4.
    const std::vector<double> g = {0, 1, 2, 3, 4};
    std::vector<CellRecord> cells(1);
    cells[0].layer = -1;
    const float thickness = 0.011f;
    std::memcpy(&cells[0].thicknessBits, &thickness, 4);
    const std::vector<CellGeometry> geometry = {{2, 4, 2, 4}};
    auto run = [&](std::vector<int32_t> codes, float corner, int32_t layer, float thick) {
        std::vector<float> z(25, 7.0f);
        z[0] = corner;  // (0, 0)
        z[2] = 4.0f;    // (2, 0)
        z[4] = 8.0f;    // (4, 0)
        std::memcpy(&cells[0].thicknessBits, &thick, 4);
        int32_t status = 0;
        ISOINTER(layer, g, g, cells, geometry, z, codes, 0.011f, status);
        return z;
    };
    const std::vector<int32_t> zero(25, 0);
    const auto z = run(zero, 0.0f, 0, thickness);
    EXPECT_EQ(z[1], 2.0f);
    EXPECT_EQ(z[3], 6.0f);
    // The left side: (0, 0) = 0, (0, 2) = 7, (0, 4) = 7.
    EXPECT_EQ(z[5], 3.5f);
    std::vector<int32_t> negative = zero;
    negative[3] = -1;
    EXPECT_EQ(run(negative, 0.0f, 0, thickness)[1], 7.0f);
    EXPECT_EQ(run(zero, X, 0, thickness)[1], 7.0f);
    EXPECT_EQ(run(zero, E, 0, thickness)[1] < -1e37f, true) << "an empty corner does not block the side";
    EXPECT_EQ(run(zero, 0.0f, 3, thickness)[1], 7.0f);
    EXPECT_EQ(run(zero, 0.0f, 0, 0.0105f)[1], 7.0f);
}

// The cell values on the nodes: the first cell in the visiting order
// (reverse_order: the last) sets a node; a cell value of -1.70141e38 counts
// as 0; a node of a pit lake takes no cell value; the values used are
// stored as "isodat".
TEST_F(ContourNodesTest, CellValuesGoOnTheNodesAtTheirCentres) {
    ContourJob topic;
    ContourJobData& j = threeCells(topic);
    int32_t status = 0;
    // Cell 2 moved onto cell 1's centre: both reach one node.
    geometry[1].x = geometry[0].x;
    std::vector<double> gx = {0, 5, 10, 15, 20, 25, 30}, gy = {0, 5, 10};
    std::vector<float> nodes(21), scattered(12);
    std::vector<int32_t> codes(21, 0);
    std::vector<uint8_t> none(21, 0);
    const std::vector<int32_t> divindst(24, 0), divindex(1, 0);
    // The job's grid of 7 x 3 nodes, without faults.
    j.gridX = gx;
    j.gridY = gy;
    j.nx = 7;
    j.ny = 3;
    j.nodeValues = nodes;
    j.nodeCodes = codes;
    j.faultX = none;
    j.faultY = none;
    j.divindst = divindst;
    j.divindex = divindex;
    auto place = [&](std::vector<float> values, bool reverse, int32_t code) {
        std::fill(nodes.begin(), nodes.end(), E);
        codes[8] = code;
        j.selection.reverseOrder = reverse;
        j.cellValues = values;
        ISOWRT(j, scattered, false, status);
        EXPECT_EQ(status, 0) << output();
        return nodes;
    };
    // The node of (5, 5) is reached by cells 1 and 2, that of (25, 5) by
    // cell 3 alone.
    EXPECT_EQ(place({1.0f, 2.0f, 3.0f}, false, 0)[8], 1.0f);
    EXPECT_EQ(place({1.0f, 2.0f, 3.0f}, true, 0)[8], 2.0f);
    EXPECT_EQ(place({1.0f, 2.0f, -1.70141e38f}, false, 0)[12], 0.0f);
    const float lake = place({1.0f, 2.0f, 3.0f}, false, 100)[8];
    EXPECT_TRUE(lake != 1.0f && lake != 2.0f) << "a node of a pit lake takes no cell value: " << lake;
    const int32_t isodat = MEMNR(ARR::isodat);
    ASSERT_NE(isodat, 0);
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(isodat, length, d1, d2, d3, d4, status);
    EXPECT_EQ(d1, 4);
    EXPECT_EQ(d2, 1) << "only cell 3 gave its value";
}

// A cell whose centre lies within 0.1 m (|dx| + |dy|) of a value already
// used gives its value to that entry instead of a new one, also when it
// sets a node of its own; a centre farther away is an entry of its own.
TEST_F(ContourNodesTest, ValuesUsedAtOneCentreAreOneEntry) {
    ContourJob topic;
    ContourJobData& j = threeCells(topic);
    int32_t status = 0;
    const std::vector<int32_t> divindst(24, 0), divindex(1, 0);
    struct Case {
        double secondX;  // the centre of cell 2, on a grid line of its own
        int32_t entries;
        float firstValue;
    };
    for (const Case& c : {Case{5.06, 2, 2.0f}, Case{5.12, 3, 1.0f}}) {
        geometry[1].x = c.secondX;
        std::vector<double> gx = {0, 5, c.secondX, 10, 15, 20, 25, 30}, gy = {0, 5, 10};
        std::vector<float> nodes(24, E), scattered(12, 0.0f);
        std::vector<int32_t> codes(24, 0);
        std::vector<uint8_t> none(24, 0);
        std::vector<float> values = {1.0f, 2.0f, 3.0f};
        j.cellValues = values;
        j.gridX = gx;
        j.gridY = gy;
        j.nx = 8;
        j.ny = 3;
        j.nodeValues = nodes;
        j.nodeCodes = codes;
        j.faultX = none;
        j.faultY = none;
        j.divindst = divindst;
        j.divindex = divindex;
        ISOWRT(j, scattered, false, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_EQ(nodes[9], 1.0f) << c.secondX;
        EXPECT_EQ(nodes[10], 2.0f) << c.secondX;
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(MEMNR(ARR::isodat), length, d1, d2, d3, d4, status);
        EXPECT_EQ(d2, c.entries) << c.secondX;
        EXPECT_EQ(scattered[2], c.firstValue) << c.secondX;
        EXPECT_FLOAT_EQ(scattered[0], 5.0f) << c.secondX;
    }
}

}  // namespace
