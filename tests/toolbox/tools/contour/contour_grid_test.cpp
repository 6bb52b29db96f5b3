// The contour map tool's grid: the nearest-line lookup on a table of cases,
// the polyline crossing of grid edges, the grid lines of elements and
// gauges (sorted, at least 0.05 apart, the capacity of 6000), the element
// key and geometry tables of a topology with a refinement and a subdivided
// cell, and the node coverage of a small mixed-refinement model, each
// checked against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/tools/contour/isogrid.h"
#include "toolbox/tools/contour/isomax.h"
#include "tests/support/magnifier_grid.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "toolbox/util/tlv_cells.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace GEOISOL;

class ContourToolGrid : public ToolProjectFixture {};

// Exact, between, tie and outside both ends; an axis without lines or with
// only the far outer lines gives 0; the results are remembered.
TEST_F(ContourToolGrid, TheLookupTakesTheLineThroughThePointElseTheNearestLowerOnATie) {
    const std::vector<double> lines = {0.0, 10.0, 20.0, 30.0};
    struct Case {
        double p;
        int32_t line;
        const char* what;
    };
    const Case cases[] = {
        {20.0, 3, "exact"},         {0.0, 1, "exact first"},   {30.0, 4, "exact last"},
        {4.9, 1, "between, lower"}, {5.1, 2, "between, upper"}, {5.0, 1, "tie"},
        {25.0, 3, "tie"},           {-5.0, 1, "below the first"}, {99.0, 4, "above the last"},
    };
    for (const Case& c : cases) {
        int32_t ix = -1, iy = -1;
        ISOSUCH(lines, lines, c.p, 30.0 - c.p, ix, iy);
        EXPECT_EQ(ix, c.line) << c.what << " " << c.p;
        EXPECT_EQ(SEARCH_HINTS.x, ix);
        EXPECT_EQ(SEARCH_HINTS.y, iy);
    }
    // The y axis is searched in its own lines.
    int32_t ix = 0, iy = 0;
    ISOSUCH(lines, std::vector<double>{100.0, 200.0}, 10.0, 160.0, ix, iy);
    EXPECT_EQ(ix, 2);
    EXPECT_EQ(iy, 2);
    // No lines; the outer lines of an empty window only.
    ISOSUCH(std::vector<double>{}, lines, 3.0, 3.0, ix, iy);
    EXPECT_EQ(ix, 0);
    EXPECT_EQ(iy, 1);
    ISOSUCH(std::vector<double>{-1e38, 1e38}, lines, 7.0, 3.0, ix, iy);
    EXPECT_EQ(ix, 0);
}

TEST_F(ContourToolGrid, APolylineCrossesAGridEdgeWhereItMeetsItsLine) {
    double xs = -7.0, ys = -7.0;
    const std::vector<double> across = {5.0, 7.0}, up = {-1.0, 1.0};
    // Across the horizontal edge (0, 0)-(10, 0): at (6, 0).
    ASSERT_TRUE(SCHNITTX(0.0, 10.0, 0.0, across, up, xs, ys));
    EXPECT_DOUBLE_EQ(xs, 6.0);
    EXPECT_DOUBLE_EQ(ys, 0.0);
    // Across the vertical edge (0, 0)-(0, 10): at (0, 6).
    ASSERT_TRUE(SCHNITTY(0.0, 0.0, 10.0, up, across, xs, ys));
    EXPECT_DOUBLE_EQ(xs, 0.0);
    EXPECT_DOUBLE_EQ(ys, 6.0);
    // Along the grid line: the horizontal edge's end xa when it lies on the
    // segment, else xb; the vertical edge the middle of the overlap.
    ASSERT_TRUE(SCHNITTX(4.0, 12.0, 3.0, std::vector<double>{2.0, 8.0}, std::vector<double>{3.0, 3.0}, xs, ys));
    EXPECT_DOUBLE_EQ(xs, 4.0);
    ASSERT_TRUE(SCHNITTX(0.0, 6.0, 3.0, std::vector<double>{2.0, 8.0}, std::vector<double>{3.0, 3.0}, xs, ys));
    EXPECT_DOUBLE_EQ(xs, 6.0);
    ASSERT_TRUE(SCHNITTY(3.0, 4.0, 12.0, std::vector<double>{3.0, 3.0}, std::vector<double>{2.0, 8.0}, xs, ys));
    EXPECT_DOUBLE_EQ(xs, 3.0);
    EXPECT_DOUBLE_EQ(ys, 6.0);
    // A segment that reaches the edge only when shifted by a quarter of the
    // edge's length (2.5): at its shifted crossing.
    ASSERT_TRUE(SCHNITTX(0.0, 10.0, 0.0, std::vector<double>{-2.0, -2.0}, up, xs, ys));
    EXPECT_DOUBLE_EQ(xs, 0.5);
    // No crossing; fewer than two points: false, the point unchanged.
    xs = ys = -7.0;
    EXPECT_FALSE(SCHNITTX(0.0, 10.0, 0.0, std::vector<double>{20.0, 21.0}, up, xs, ys));
    EXPECT_FALSE(SCHNITTY(0.0, 0.0, 10.0, std::vector<double>{1.0}, std::vector<double>{1.0}, xs, ys));
    EXPECT_EQ(xs, -7.0);
    EXPECT_EQ(ys, -7.0);
}

// Sorted, no two closer than 0.05.
void expectGridLines(const std::vector<double>& lines, int32_t n) {
    ASSERT_GE(n, 2);
    for (int32_t k = 1; k < n; ++k) {
        EXPECT_LT(lines[static_cast<size_t>(k - 1)], lines[static_cast<size_t>(k)]);
        EXPECT_GE(lines[static_cast<size_t>(k)] - lines[static_cast<size_t>(k - 1)], 0.05);
    }
}

// A gauge record array: 4 words per column (word 2 x, word 3 y, word 4
// the tag).
void defineGauges(const std::string& name, const std::vector<std::array<float, 2>>& points,
                  const std::vector<std::string>& tags) {
    std::vector<int32_t> words;
    for (size_t k = 0; k < points.size(); ++k) {
        std::array<int32_t, 1> tag{};
        MOVCTI(tags[k], tag, 4);
        words.insert(words.end(), {static_cast<int32_t>(k + 1), std::bit_cast<int32_t>(points[k][0]),
                                   std::bit_cast<int32_t>(points[k][1]), tag[0]});
    }
    int32_t index = 0, status = 0;
    MEMDEF(name, MEMORYMOD::kInteger, 4, 4, static_cast<int32_t>(points.size()), 0, 0, index, status);
    ASSERT_EQ(status, 0);
    MEMWTI(index, words, status);
    ASSERT_EQ(status, 0);
}

TEST_F(ContourToolGrid, GridLinesRunThroughElementEdgesCentresAndGauges) {
    openStore(16);
    // Two cells of 10 m and one of 10 m whose left edge lies 0.04 beside
    // the right edge of the second.
    const std::vector<CellGeometry> cells = {{5.0, 10.0, 5.0, 10.0}, {15.0, 10.0, 5.0, 10.0}, {25.04, 10.0, 5.0, 10.0}};
    // Gauges: one at (12.3, 7.7); its next column passed over; a blank
    // column; a boundary record and the two columns after it; one at
    // (3.02, 2.48), within 0.05 of no line.
    defineGauges("ispotent",
                 {{12.3f, 7.7f}, {99.0f, 99.0f}, {-1e38f, 1.0f}, {50.0f, 50.0f}, {60.0f, 60.0f},
                  {70.0f, 70.0f}, {3.02f, 2.48f}, {40.0f, 40.0f}},
                 {"pegl", "pegl", "pegl", "rand", "pegl", "pegl", "pegl", "pegl"});
    std::vector<double> x(kGridLineCapacity), y(kGridLineCapacity), scratch(kGridLineCapacity);
    int32_t nx = 0, ny = 0, status = 0;
    ISOXYN("ispotent", cells, 0.0, 30.04, 0.0, 10.0, x, y, scratch, nx, ny, status);
    ASSERT_EQ(status, 0);
    x.resize(static_cast<size_t>(nx));
    y.resize(static_cast<size_t>(ny));
    expectGridLines(x, nx);
    expectGridLines(y, ny);
    // 20.04 lies within 0.05 of 20, met later: dropped. The gauges at 99,
    // 50, 60, 70 and 40 are passed over.
    const std::vector<double> wantX = {0.0, 3.0199999809265137, 5.0, 10.0, 12.300000190734863, 15.0, 20.0,
                                       25.04, 30.04};
    const std::vector<double> wantY = {0.0, 2.4800000190734863, 5.0, 7.6999998092651367, 10.0};
    ASSERT_EQ(x.size(), wantX.size());
    for (size_t k = 0; k < x.size(); ++k) EXPECT_NEAR(x[k], wantX[k], 1e-12) << k;
    ASSERT_EQ(y.size(), wantY.size());
    for (size_t k = 0; k < y.size(); ++k) EXPECT_NEAR(y[k], wantY[k], 1e-12) << k;
    // A blank name or one of no array: the elements alone.
    x.assign(kGridLineCapacity, 0.0);
    y.assign(kGridLineCapacity, 0.0);
    ISOXYN("        ", cells, 0.0, 30.04, 0.0, 10.0, x, y, scratch, nx, ny, status);
    EXPECT_EQ(nx, 7);
    EXPECT_EQ(ny, 3);
    ISOXYN("isnone", cells, 0.0, 30.04, 0.0, 10.0, x, y, scratch, nx, ny, status);
    EXPECT_EQ(nx, 7);
    // No elements, no gauges: the two outer lines, -1e38 first.
    ISOXYN("", std::vector<CellGeometry>{}, 0.0, 1.0, 0.0, 1.0, x, y, scratch, nx, ny, status);
    ASSERT_EQ(nx, 2);
    EXPECT_EQ(x[0], -1e38);
    EXPECT_EQ(x[1], 1e38);
    EXPECT_EQ(ny, 2);
}

TEST_F(ContourToolGrid, The6001stLineIsRefusedWithTheMemoryMessage) {
    // 3000 cells of 1 m in a row: edges and centres every 0.5 m, 6001 lines.
    std::vector<CellGeometry> cells;
    for (int32_t k = 0; k < 3000; ++k) cells.push_back({k + 0.5, 1.0, 0.5, 1.0});
    std::vector<double> x(kGridLineCapacity), y(kGridLineCapacity), scratch(kGridLineCapacity);
    int32_t nx = 0, ny = 0, status = 0;
    ISOXYN("", cells, 0.0, 2999.5, 0.0, 1.0, x, y, scratch, nx, ny, status);
    ASSERT_EQ(status, 0) << "6000 lines fit";
    EXPECT_EQ(nx, 6000);
    ISOXYN("", cells, 0.0, 3000.0, 0.0, 1.0, x, y, scratch, nx, ny, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Insufficient memory"));
    EXPECT_EQ(tracebackNames().back(), "isoxyn");
}

std::vector<float> row(float r, float c, float w, float l, float theme = 0.0f, float thickness = 5.0f) {
    std::vector<float> t(12, 0.0f);
    t[0] = r;
    t[1] = c;
    t[2] = w;
    t[3] = l;
    t[6] = 90.0f;
    t[9] = thickness;
    t[10] = 1e-4f;
    t[11] = theme;
    return t;
}

TEST_F(ContourToolGrid, TheElementTablesFollowTheGridLinesOfTheRun) {
    twoCellsAndARefinement();
    EXTENT.subcellDivision = 3;
    TLVDATA.lupewidth = 1;
    // A packed element: sub-cell (2, 3) of subdivided main cell (1, 1) of
    // layer 1; then the element of that cell's key (its centre sub-cell).
    int32_t key = 0, lupe = 0, is = 1, jz = 1, mg = 1;
    TLV::INDEXPK(1, key, lupe, is, jz, mg);
    int32_t sub = 0, top = 0, index = 7, subRow = 3, subColumn = 2;
    TLV::INDEXPX(1, sub, top, index, subRow, subColumn);
    std::vector<float> topology;
    auto add = [&](const std::vector<float>& r) { topology.insert(topology.end(), r.begin(), r.end()); };
    add(row(0, 2, 1, 1, 2.5f));        // main cell 2
    add(row(1, 2, 1, 2.5f, -2.5f));    // refinement 1, column 2, row 1; halves away from zero
    std::vector<float> packed = row(-1, 0, 0, 1);
    packed[1] = std::bit_cast<float>(key);
    packed[2] = std::bit_cast<float>(sub);
    add(packed);
    add(row(0, 1, 1, 1));  // its centre sub-cell
    add(row(2, 1, 1, 1));  // inactive refinement
    add(row(4, 1, 1, 1));  // above the refinement count
    add(row(0, 9, 1, 1));  // outside the grid's columns
    const size_t n = topology.size() / 12;
    std::vector<CellRecord> keys(n);
    std::vector<CellGeometry> geometry(n, CellGeometry{7, 7, 7, 7});
    int32_t status = -1;
    ISOTOPO(topology, keys, geometry, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(keys[0].refinement, 0);
    EXPECT_EQ(keys[0].column, 2);
    EXPECT_EQ(keys[0].aquifer, 3) << "2.5 goes to 3";
    EXPECT_EQ(keys[1].layer, 3);
    EXPECT_EQ(keys[1].aquifer, -3) << "-2.5 goes to -3";
    EXPECT_EQ(keys[2].refinement, -1);
    EXPECT_EQ(keys[2].column, key);
    EXPECT_EQ(keys[2].row, sub);
    EXPECT_EQ(keys[0].bottom(), 90.0f);
    EXPECT_EQ(keys[0].thickness(), 5.0f);
    EXPECT_EQ(keys[0].kf(), 1e-4f);
    auto expectGeometry = [&](size_t e, CellGeometry g) {
        EXPECT_DOUBLE_EQ(geometry[e].x, g.x) << e;
        EXPECT_DOUBLE_EQ(geometry[e].width, g.width) << e;
        EXPECT_DOUBLE_EQ(geometry[e].y, g.y) << e;
        EXPECT_DOUBLE_EQ(geometry[e].height, g.height) << e;
    };
    expectGeometry(0, {15.0, 10.0, 5.0, 10.0});
    // Refinement 1 divides column 2 (10 to 20) into two columns of 5 m.
    expectGeometry(1, {17.5, 5.0, 2.5, 5.0});
    // Sub-cell column 2, row 3 of cell (0..10, 0..10) split 3 x 3.
    expectGeometry(2, {5.0, 10.0 / 3, 10.0 * 2.5 / 3, 10.0 / 3});
    // The centre sub-cell: the cell's centre, a third of its widths.
    expectGeometry(3, {5.0, 10.0 / 3, 5.0, 10.0 / 3});
    // No pass reaches these: zero rows.
    expectGeometry(4, {0, 0, 0, 0});
    expectGeometry(5, {0, 0, 0, 0});
    expectGeometry(6, {0, 0, 0, 0});
    // A sub-cell division of 0 (no packed element seen) gives whole cells.
    EXTENT.subcellDivision = 0;
    ISOTOPO(topology, keys, geometry, status);
    expectGeometry(3, {5.0, 10.0, 5.0, 10.0});
}

// Elements over the grid x = 0, 5, 10, 12.5, 15, 17.5, 20 and y = 0, 2.5,
// 5, 7.5, 10: main cell 1 (0..10) and the four cells of refinement 3 over
// main cell 2 (10..20), all of layer 1.
struct MixedModel {
    std::vector<double> x = {0.0, 5.0, 10.0, 12.5, 15.0, 17.5, 20.0};
    std::vector<double> y = {0.0, 2.5, 5.0, 7.5, 10.0};
    std::vector<CellRecord> keys;
    std::vector<CellGeometry> geometry;
    std::vector<float> values;

    void add(int32_t refinement, int32_t layer, CellGeometry g, float value = 1.0f, float thickness = 5.0f) {
        CellRecord k;
        k.refinement = refinement;
        k.column = k.row = 1;
        k.layer = layer;
        k.thicknessBits = std::bit_cast<int32_t>(thickness);
        keys.push_back(k);
        geometry.push_back(g);
        values.push_back(value);
    }
    MixedModel() {
        add(0, -1, {5.0, 10.0, 5.0, 10.0});
        add(3, -1, {12.5, 5.0, 2.5, 5.0});
        add(3, -1, {17.5, 5.0, 2.5, 5.0});
        add(3, -1, {12.5, 5.0, 7.5, 5.0}, 1e38f);   // dry: covers
        add(3, -1, {17.5, 5.0, 7.5, 5.0}, -1e38f);  // blank: covers
    }
    int32_t mark(const std::vector<int32_t>& marks, int32_t i, int32_t j) const {
        return marks[static_cast<size_t>(j - 1) * x.size() + static_cast<size_t>(i - 1)];
    }
};

TEST_F(ContourToolGrid, NodesAreMarkedWithTheGridOfTheElementsCoveringThem) {
    MixedModel m;
    const size_t nodes = m.x.size() * m.y.size();
    std::vector<float> w(nodes, 0.0f);
    std::vector<int32_t> marks(nodes, 7);
    LayerTable layers;
    int32_t status = -1;
    ISORAY(m.values, m.keys, m.geometry, 0, m.x, m.y, w, marks, layers, status);
    ASSERT_EQ(status, 0);
    for (int32_t j = 1; j <= 5; ++j) {
        for (int32_t i = 1; i <= 7; ++i) {
            const int32_t want = i <= 2 ? 0 : (i == 3 ? CONTOURGRID::kShared : 3);
            EXPECT_EQ(m.mark(marks, i, j), want) << i << " " << j;
        }
    }
    for (float v : w) EXPECT_EQ(v, CONTOURGRID::kEmpty);

    // An element excluded by its value (1.70141e38) or thinner than 0.011
    // covers nothing; one of 0.011 does; a box partly outside covers the
    // nodes inside only.
    MixedModel e;
    e.values[1] = 1.70141e38f;
    e.keys[2].thicknessBits = std::bit_cast<int32_t>(0.010f);
    e.keys[0].thicknessBits = std::bit_cast<int32_t>(0.011f);
    e.geometry[4] = {20.0, 5.0, 7.5, 5.0};  // 17.5 .. 22.5
    ISORAY(e.values, e.keys, e.geometry, 0, e.x, e.y, w, marks, layers, status);
    EXPECT_EQ(e.mark(marks, 1, 1), 0);
    EXPECT_EQ(e.mark(marks, 4, 1), CONTOURGRID::kNoCell) << "(12.5, 0): only the excluded element";
    EXPECT_EQ(w[3], CONTOURGRID::kOutside);
    EXPECT_EQ(e.mark(marks, 6, 1), CONTOURGRID::kNoCell) << "(17.5, 0): only the thin element";
    EXPECT_EQ(e.mark(marks, 7, 4), 3) << "(20, 7.5) inside the extent";
    EXPECT_EQ(e.mark(marks, 6, 3), 3) << "(17.5, 5): the shifted blank element";
    EXPECT_EQ(e.mark(marks, 4, 4), 3) << "(12.5, 7.5): the dry element";

    // A box edge between two lines lies on the nearer one, on the lower on a
    // tie.
    MixedModel t;
    t.keys.resize(1);
    t.values.resize(1);
    t.geometry = {{5.0, 7.5, 5.0, 7.5}};  // x 1.25 .. 8.75, y 1.25 .. 8.75
    ISORAY(t.values, t.keys, t.geometry, 0, t.x, t.y, w, marks, layers, status);
    // x: 1.25 -> line 1 (0, nearer than 5); 8.75 -> line 3 (10). y: 1.25
    // halfway between 0 and 2.5 -> 1; 8.75 halfway between 7.5 and 10 -> 4.
    for (int32_t j = 1; j <= 5; ++j)
        for (int32_t i = 1; i <= 7; ++i)
            EXPECT_EQ(t.mark(marks, i, j), i <= 3 && j <= 4 ? 0 : CONTOURGRID::kNoCell) << i << " " << j;
}

TEST_F(ContourToolGrid, ALayerMapTakesTheElementsOfTheLayerTable) {
    TLVDATA.lupewidth = 1;
    MixedModel m;
    for (auto& k : m.keys) k.layer = 2;
    m.keys[0].layer = 1;  // main cell on layer 1, the refinement on layer 2
    LayerTable layers;
    layers.resize(3);
    layers.set(1, 0);
    layers.set(2, 3);
    const size_t nodes = m.x.size() * m.y.size();
    std::vector<float> w(nodes);
    std::vector<int32_t> marks(nodes);
    int32_t status = 0;
    ISORAY(m.values, m.keys, m.geometry, 1, m.x, m.y, w, marks, layers, status);
    // Different grids on different layers still share their border.
    EXPECT_EQ(m.mark(marks, 3, 2), CONTOURGRID::kShared);
    EXPECT_EQ(m.mark(marks, 1, 2), 0);
    EXPECT_EQ(m.mark(marks, 5, 2), 3);
    // Layer 2 of refinement 3 not in the table: the refinement drops out.
    layers.set(2, 3, false);
    ISORAY(m.values, m.keys, m.geometry, 1, m.x, m.y, w, marks, layers, status);
    EXPECT_EQ(m.mark(marks, 3, 2), 0);
    EXPECT_EQ(m.mark(marks, 5, 2), CONTOURGRID::kNoCell);
    // A packed element: 99 on a layer map; its own refinement on a map of
    // the marked elements. A layer outside the table selects nothing.
    int32_t key = 0, lupe = 3, is = 1, jz = 1, mg = 2;
    TLV::INDEXPK(1, key, lupe, is, jz, mg);
    MixedModel p;
    p.keys.resize(1);
    p.values.resize(1);
    p.geometry.resize(1);
    p.keys[0].refinement = -1;
    p.keys[0].column = key;
    p.keys[0].layer = -2;
    layers.set(2, 3);
    ISORAY(p.values, p.keys, p.geometry, 1, p.x, p.y, w, marks, layers, status);
    EXPECT_EQ(p.mark(marks, 1, 1), CONTOURGRID::kPackedMark);
    ISORAY(p.values, p.keys, p.geometry, 0, p.x, p.y, w, marks, layers, status);
    EXPECT_EQ(p.mark(marks, 1, 1), 3);
    m.keys[0].layer = 200;
    layers.set(1, 0);
    ISORAY(m.values, m.keys, m.geometry, 1, m.x, m.y, w, marks, layers, status);
    EXPECT_EQ(m.mark(marks, 1, 2), CONTOURGRID::kNoCell);
}

}  // namespace
