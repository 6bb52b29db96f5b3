// The aquifer extent of a contour map, on small grids worked out by hand:
// the border of a grid with values everywhere, the square around one
// blanked node (a pit or lake node draws none), two empty cells side by
// side as one rectangle without their shared edge, the cells in the
// background colour, and buffers too small for a list of fixed size. The blanking layer is read
// back by the tests' own reader; the areas are checked by the shoelace
// formula.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/contour/isobln.h"
#include "tests/support/lake_bed.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/magnifier_grid.h"
#include "foundation/store/memory.h"
#include "foundation/register/arrays.h"
#include "toolbox/util/tlv_cells.h"
#include "tests/support/traceback_names.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

class ContourExtentLayer : public ToolProjectFixture {
  protected:
    void TearDown() override {
        TLV::resetLineFileWriter();
        TLV::resetModelStructure();
        ToolProjectFixture::TearDown();
    }
    void grid(std::vector<double> x, std::vector<double> y) {
        gx_ = std::move(x);
        gy_ = std::move(y);
        values_.assign(gx_.size() * gy_.size(), 5.0f);
        marks_.assign(values_.size(), 0);
    }
    float& value(int i, int j) { return values_[static_cast<size_t>((j - 1) * static_cast<int>(gx_.size()) + i - 1)]; }
    int32_t& mark(int i, int j) { return marks_[static_cast<size_t>((j - 1) * static_cast<int>(gx_.size()) + i - 1)]; }
    void run(int32_t& status, int32_t background = 0, size_t capacity = 32767, int32_t layer = 0) {
        std::vector<double> c1(capacity), c2(capacity);
        GEOISOL::LayerTable layers;
        layers.resize(0);
        layers.set(1, 0);
        bln_ = bln();
        GEOISOL::ISOBLN(arguments(layers, layer, background, c1, c2), status);
    }
    GEOISOL::IsoblnArguments arguments(const GEOISOL::LayerTable& layers, int32_t layer, int32_t background,
                                       std::span<double> c1, std::span<double> c2) {
        GEOISOL::IsoblnArguments a;
        a.keys = keys_;
        a.geometry = geometry_;
        a.mapLayer = layer;
        a.layerSelection = &layers;
        a.xmin = gx_.front();
        a.xmax = gx_.back();
        a.ymin = gy_.front();
        a.ymax = gy_.back();
        a.nodeValues = values_;
        a.nx = static_cast<int32_t>(gx_.size());
        a.ny = static_cast<int32_t>(gy_.size());
        a.nodeRefinements = marks_;
        a.xLines = gx_;
        a.yLines = gy_;
        a.xBuffer = c1;
        a.yBuffer = c2;
        a.blankingLayer = bln_;
        a.cellMarks = cellMarks_;
        a.refinementMax = 0;
        a.columnMax = 3;
        a.rowMax = 2;
        a.backgroundColour = background;
        return a;
    }
    std::string bln() const { return (folder_ / "tmp" / "iso.bln").string(); }
    static double area(const LineElement& e) { return polygonArea(e.x, e.y); }
    static bool closed(const LineElement& e) { return e.x.front() == e.x.back() && e.y.front() == e.y.back(); }
    std::string bln_;
    std::vector<double> gx_, gy_;
    std::vector<float> values_;
    std::vector<int32_t> marks_;
    std::vector<CellRecord> keys_;
    std::vector<CellGeometry> geometry_;
    std::vector<float> cellMarks_ = std::vector<float>(6, 0.0f);
};

// Values everywhere: the border alone, one closed line of five points from
// (0, 0) along the first row. One blanked node (3, 3) of the x and y lines
// 0, 10, .. 40: the closed square of the lines 10 and 30 around it, 400 in
// area. The same node as a pit (mark -1) or a lake node (mark 100): no
// square.
TEST_F(ContourExtentLayer, TheBorderAndTheSquareAroundABlankedNode) {
    grid({0, 10, 20, 30, 40}, {0, 10, 20, 30, 40});
    int32_t status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    LineFile f = readLineFile(bln());
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[0].kind, -1);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "GWL distribution");
    const LineElement& border = f.elements[1];
    EXPECT_EQ(border.x, (std::vector<double>{0, 40, 40, 0, 0}));
    EXPECT_EQ(border.y, (std::vector<double>{0, 0, 40, 40, 0}));
    EXPECT_EQ(border.pen, 4);
    EXPECT_EQ(border.colour, 1);
    EXPECT_EQ(border.style, 1);
    value(3, 3) = 2e38f;
    run(status);
    ASSERT_EQ(status, 0);
    f = readLineFile(bln());
    ASSERT_EQ(f.elements.size(), 3u);
    const LineElement& square = f.elements[2];
    EXPECT_TRUE(closed(square));
    EXPECT_EQ(square.x.size(), 5u);
    EXPECT_DOUBLE_EQ(area(square), 400.0);
    for (size_t k = 0; k < square.x.size(); ++k) {
        EXPECT_TRUE(square.x[k] == 10.0 || square.x[k] == 30.0);
        EXPECT_TRUE(square.y[k] == 10.0 || square.y[k] == 30.0);
    }
    for (const int32_t m : {-1, 100}) {
        mark(3, 3) = m;
        run(status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(readLineFile(bln()).elements.size(), 2u) << m;
    }
}

// Two empty cells side by side (10 to 20 and 20 to 30, 10 to 20 high),
// their centre nodes holding the empty marker: one closed line around both,
// 20 by 10, without the shared edge at x = 20 between them; its layer
// follows the extent's under the one title.
TEST_F(ContourExtentLayer, TwoEmptyCellsSideBySideGiveOneRectangle) {
    grid({5, 15, 25, 35}, {5, 15, 25});
    value(2, 2) = 1e38f;
    value(3, 2) = 1e38f;
    keys_ = {{0, 2, 2, -1}, {0, 3, 2, -1}};
    geometry_ = {{15.0, 10.0, 15.0, 10.0}, {25.0, 10.0, 15.0, 10.0}};
    int32_t status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(bln());
    ASSERT_EQ(f.elements.size(), 3u);
    const LineElement& empty = f.elements[2];
    EXPECT_EQ(empty.pen, 3);
    EXPECT_EQ(empty.colour, 9);
    EXPECT_EQ(empty.style, 2);
    EXPECT_TRUE(closed(empty));
    EXPECT_DOUBLE_EQ(area(empty), 200.0);
    // No point of the shared edge inside the rectangle's sides: x = 20 only
    // on the top and bottom lines.
    for (size_t k = 0; k < empty.x.size(); ++k) {
        if (empty.x[k] == 20.0) {
            EXPECT_TRUE(empty.y[k] == 10.0 || empty.y[k] == 20.0);
        }
    }
    int atTwenty = 0;
    for (size_t k = 0; k + 1 < empty.x.size(); ++k) atTwenty += empty.x[k] == 20.0 && empty.x[k + 1] == 20.0 ? 1 : 0;
    EXPECT_EQ(atTwenty, 0);
}

// A background colour: the aquifer's selected cells as filled rectangles in
// ".bls", no extent lines; the empty outline under its own title.
TEST_F(ContourExtentLayer, CellsInTheBackgroundColour) {
    grid({5, 15, 25, 35}, {5, 15, 25});
    keys_ = {{0, 2, 2, -1}, {0, 3, 2, -1}};
    keys_[0].thicknessBits = std::bit_cast<int32_t>(2.0f);
    keys_[1].thicknessBits = std::bit_cast<int32_t>(0.01f);  // too thin to count
    geometry_ = {{15.0, 10.0, 15.0, 10.0}, {25.0, 10.0, 15.0, 10.0}};
    int32_t status = 0;
    run(status, 7);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(bln()));
    const LineFile f = readLineFile((folder_ / "tmp" / "iso.bls").string());
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[1].colour, 7);
    EXPECT_EQ(f.elements[1].kind, 1);
    EXPECT_EQ(f.elements[1].x, (std::vector<double>{10, 20, 20, 10, 10}));
    EXPECT_DOUBLE_EQ(area(f.elements[1]), 100.0);
}

// The outline is not bounded by the caller's point buffers: with buffers of
// 3 points the square around the blanked node (4 segments) and the border
// are complete.
TEST_F(ContourExtentLayer, SmallBuffersDoNotCutTheOutline) {
    grid({0, 10, 20, 30, 40}, {0, 10, 20, 30, 40});
    value(3, 3) = 2e38f;
    int32_t status = 0;
    run(status, 0, 3);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(bln());
    ASSERT_EQ(f.elements.size(), 3u);
    EXPECT_DOUBLE_EQ(area(f.elements[2]), 400.0);
}

// The cells of the layer-0 map take their size from the saved run's grid
// lines, not from their geometry records (whose width and height may be a
// sub-cell's): on the main grid of 2 x 1 cells of 10 m with refinement 1
// (2 x 2 cells of 5 m over main column 2), main cell (1, 1) is the square
// 0..10 and refinement cell (1, 2) the square 10..15 x 5..10, whatever the
// records say. The cell drawing on its own (ISOBGSHA) writes exactly the
// same layer; its variant ISOBGSHV sizes the selected cells the same way,
// passes packed keys over and draws with pen 5.
TEST_F(ContourExtentLayer, CellsOfTheLayerZeroMapAreSizedByTheGridLines) {
    twoCellsAndARefinement();
    grid({0, 5, 10, 15, 20}, {0, 5, 10});
    CellRecord main{0, 1, 1, -1}, fine{1, 1, 2, -1};
    main.thicknessBits = fine.thicknessBits = std::bit_cast<int32_t>(2.0f);
    keys_ = {main, fine};
    geometry_ = {{5.0, 4.0, 5.0, 4.0}, {12.5, 1.0, 7.5, 1.0}};
    cellMarks_.assign(2 * 2 * 2, 0.0f);
    std::vector<double> c1(100), c2(100);
    GEOISOL::LayerTable layers;
    layers.resize(1);
    bln_ = bln();
    GEOISOL::IsoblnArguments a = arguments(layers, 0, 7, c1, c2);
    a.refinementMax = 1;
    a.columnMax = 2;
    a.rowMax = 2;
    int32_t status = -1;
    GEOISOL::ISOBLN(a, status);
    ASSERT_EQ(status, 0);
    const std::string bls = (folder_ / "tmp" / "iso.bls").string();
    const LineFile byIsobln = readLineFile(bls);
    ASSERT_EQ(byIsobln.elements.size(), 3u);
    // The walk goes from the last record to the first.
    EXPECT_EQ(byIsobln.elements[1].x, (std::vector<double>{10, 15, 15, 10, 10}));
    EXPECT_EQ(byIsobln.elements[1].y, (std::vector<double>{5, 5, 10, 10, 5}));
    EXPECT_DOUBLE_EQ(area(byIsobln.elements[1]), 25.0);
    EXPECT_EQ(byIsobln.elements[2].x, (std::vector<double>{0, 10, 10, 0, 0}));
    EXPECT_DOUBLE_EQ(area(byIsobln.elements[2]), 100.0);
    for (size_t e = 1; e < 3; ++e) EXPECT_EQ(byIsobln.elements[e].pen, 10);

    std::filesystem::remove(bls);
    GEOISOL::ISOBGSHA(a, status);
    ASSERT_EQ(status, 0);
    const LineFile byIsobgsha = readLineFile(bls);
    ASSERT_EQ(byIsobgsha.elements.size(), byIsobln.elements.size());
    for (size_t e = 0; e < byIsobln.elements.size(); ++e) {
        const LineElement &p = byIsobln.elements[e], &q = byIsobgsha.elements[e];
        EXPECT_EQ(std::tie(p.np, p.pen, p.colour, p.style, p.kind, p.text, p.x, p.y),
                  std::tie(q.np, q.pen, q.colour, q.style, q.kind, q.text, q.x, q.y))
            << e;
    }

    // ISOBGSHV: the cells of layer 1 (both grids selected), a packed key
    // passed over.
    main.layer = fine.layer = 1;
    CellRecord packed{-1, 0, 0, 1};
    int32_t key = 0, lupe = 0, is = 2, jz = 1, mg = 1;
    TLV::INDEXPK(1, key, lupe, is, jz, mg);
    packed.column = key;
    packed.thicknessBits = main.thicknessBits;
    keys_ = {main, packed, fine};
    geometry_ = {{5.0, 4.0, 5.0, 4.0}, {15.0, 10.0, 5.0, 10.0}, {12.5, 1.0, 7.5, 1.0}};
    layers.set(1, 0);
    layers.set(1, 1);
    a = arguments(layers, 1, 3, c1, c2);
    a.refinementMax = 1;
    std::filesystem::remove(bls);
    GEOISOL::ISOBGSHV(a, status);
    ASSERT_EQ(status, 0);
    const LineFile byIsobgshv = readLineFile(bls);
    ASSERT_EQ(byIsobgshv.elements.size(), 3u);
    EXPECT_EQ(byIsobgshv.elements[0].kind, -1);
    EXPECT_EQ(FIXEDTEXT::trimRight(byIsobgshv.elements[0].text), "GWL distribution");
    EXPECT_EQ(byIsobgshv.elements[1].x, (std::vector<double>{0, 10, 10, 0, 0}));
    EXPECT_EQ(byIsobgshv.elements[2].x, (std::vector<double>{10, 15, 15, 10, 10}));
    EXPECT_EQ(byIsobgshv.elements[2].y, (std::vector<double>{5, 5, 10, 10, 5}));
    for (size_t e = 1; e < 3; ++e) {
        EXPECT_EQ(byIsobgshv.elements[e].pen, 5);
        EXPECT_EQ(byIsobgshv.elements[e].colour, 3);
        EXPECT_EQ(byIsobgshv.elements[e].kind, 1);
    }
}

// The extent of several stored maps ("isow", "isollupe" of the grid
// store), in whole units. Lines 0, 10, .. 40: map 1 blanks node (3, 3) and
// node (2, 2), map 2 values (2, 2) and marks (3, 3) as a lake node: the
// union of the valued areas has no hole, only the border (one closed line
// around 40 x 40). With map 2 blanking (3, 3) too, the square of the lines
// 10 and 30 around it (400). No stored map gives any value: no line, but
// the extent's layer element. Without the arrays: the work area's message.
TEST_F(ContourExtentLayer, TheExtentOfSeveralStoredMapsIsTheUnionOfTheirValuedAreas) {
    openStore();
    grid({0, 10, 20, 30, 40}, {0, 10, 20, 30, 40});
    const size_t nodes = values_.size();
    auto at = [&](int i, int j) { return static_cast<size_t>((j - 1) * 5 + i - 1); };
    auto store = [&](const std::vector<float>& w, const std::vector<int32_t>& m) {
        int32_t status = 0, index = 0;
        MEMDEF(ARR::isow, MEMORYMOD::kReal, 4, 5, 5, 2, 0, index, status);
        ASSERT_LE(status, 0);
        MEMWTR(index, w, status);
        ASSERT_EQ(status, 0);
        MEMDEF(ARR::isollupe, MEMORYMOD::kInteger, 4, 5, 5, 2, 0, index, status);
        ASSERT_LE(status, 0);
        MEMWTI(index, m, status);
        ASSERT_EQ(status, 0);
    };
    std::vector<double> c1(100), c2(100);
    GEOISOL::LayerTable layers;
    layers.resize(0);
    bln_ = bln();
    auto run = [&](int32_t& status) {
        GEOISOL::IsoblnvArguments a;
        a.layerSelection = &layers;
        a.mapCount = 2;
        a.xmin = a.ymin = 0.0;
        a.xmax = a.ymax = 40.0;
        a.nx = a.ny = 5;
        a.xLines = gx_;
        a.yLines = gy_;
        a.xBuffer = c1;
        a.yBuffer = c2;
        a.blankingLayer = bln_;
        a.cellMarks = cellMarks_;
        GEOISOL::ISOBLNV(a, status);
    };
    std::vector<float> w(2 * nodes, 5.0f);
    std::vector<int32_t> m(2 * nodes, 0);
    w[at(3, 3)] = w[at(2, 2)] = 1.70141e38f;
    w[nodes + at(3, 3)] = 1.70141e38f;
    m[nodes + at(3, 3)] = 101;
    store(w, m);
    int32_t status = -1;
    run(status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? std::string() : boxTexts().back());
    LineFile f = readLineFile(bln());
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "GWL distribution");
    EXPECT_EQ(f.elements[1].x, (std::vector<double>{0, 40, 40, 0, 0}));
    EXPECT_EQ(f.elements[1].y, (std::vector<double>{0, 0, 40, 40, 0}));
    EXPECT_EQ(f.elements[1].pen, 4);
    EXPECT_EQ(f.elements[1].colour, 1);
    EXPECT_EQ(f.elements[1].style, 0);

    m[nodes + at(3, 3)] = 0;
    store(w, m);
    run(status);
    ASSERT_EQ(status, 0);
    f = readLineFile(bln());
    ASSERT_EQ(f.elements.size(), 3u);
    EXPECT_TRUE(closed(f.elements[2]));
    EXPECT_DOUBLE_EQ(area(f.elements[2]), 400.0);

    std::fill(w.begin(), w.end(), 1.70141e38f);
    std::fill(m.begin(), m.end(), 0);
    store(w, m);
    run(status);
    ASSERT_EQ(status, 0);
    f = readLineFile(bln());
    ASSERT_EQ(f.elements.size(), 1u);
    EXPECT_EQ(f.elements[0].kind, -1);

    int32_t gone = 0;
    MEMDEL(MEMNR(ARR::isow), gone);
    ASSERT_EQ(gone, 0);
    run(status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(tracebackNames().back(), "isoblnv");
}

}  // namespace
