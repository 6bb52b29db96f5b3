// The walk along a section line over small element sets built here: the
// records of each pass for the edge cases of the walk, the merges, the
// element filters, the limit of the record table; the completed element
// geometry of main-grid and magnifier cells; the section points of the
// layer and bottom passes with the interface value worked out by hand.
#include "toolbox/tools/sections/cutwalk.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "toolbox/tools/sections/cutdraw.h"
#include "toolbox/tools/sections/cutmodel.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/sections/geocut.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/util/tlv_cells.h"

namespace {

using namespace SECTIONS;

// Elements given directly: a box and the row values the walk reads.
struct Element {
    ElementBox box;
    int32_t layer = 1;
    float bottom = 0.0f, thickness = 10.0f, head = 5.0f, kf = 1e-4f;
    int32_t magnifier = 0, column = 1, row = 1;
};

struct Model {
    std::vector<float> rows;
    std::vector<ElementBox> boxes;
    std::vector<float> heads, ground, bottom, density;
    explicit Model(const std::vector<Element>& elements) {
        for (const Element& e : elements) {
            rows.insert(rows.end(), {float(e.magnifier), float(e.column), float(e.row), float(e.layer),
                                     float(e.box[0]), float(e.box[2]), e.bottom, float(e.box[1]),
                                     float(e.box[3]), e.thickness, e.kf, 0.0f});
            boxes.push_back(e.box);
            heads.push_back(e.head);
            const bool present = e.thickness > kAbsentThickness;
            ground.push_back(present ? e.bottom + e.thickness : kNoValue);
            bottom.push_back(present ? e.bottom : kNoValue);
            density.push_back(0.0f);
        }
    }
    WalkInput input(const std::vector<double>& x, const std::vector<double>& y) const {
        return WalkInput{x, y, rows, boxes, heads, ground, bottom, density, false, false};
    }
};

PassResult walk(Pass pass, const Model& m, const std::vector<double>& x, const std::vector<double>& y,
                int32_t* status = nullptr) {
    PassResult r;
    int32_t s = 0;
    const ElementIndex index(m.boxes);
    walkPass(pass, m.input(x, y), index, 0.0, r, s);
    if (status != nullptr) *status = s;
    return r;
}

TEST(SectionWalk, TheEdgeCasesOfThePasses) {
    // One 10 x 10 cell at the origin's quarter.
    const Model one(std::vector<Element>{Element{{5, 10, 5, 10}}});
    // A line wholly inside: one crossing from 0 to its length, every pass.
    for (const Pass p : {Pass::aquitard, Pass::layer, Pass::bottom, Pass::terrain}) {
        const PassResult r = walk(p, one, {2, 8}, {5, 5});
        ASSERT_EQ(r.records.size(), 1u);
        EXPECT_DOUBLE_EQ(r.records[0].from, 0.0);
        EXPECT_DOUBLE_EQ(r.records[0].to, 6.0);
    }
    // From inside to exactly the edge: the aquitard pass (closed inside
    // test) the whole piece, the others a piece of length 0 at the end.
    {
        const PassResult a = walk(Pass::aquitard, one, {4, 10}, {5, 5});
        ASSERT_EQ(a.records.size(), 1u);
        EXPECT_DOUBLE_EQ(a.records[0].from, 0.0);
        EXPECT_DOUBLE_EQ(a.records[0].to, 6.0);
        const PassResult l = walk(Pass::layer, one, {4, 10}, {5, 5});
        ASSERT_EQ(l.records.size(), 1u);
        EXPECT_DOUBLE_EQ(l.records[0].from, 6.0);
        EXPECT_DOUBLE_EQ(l.records[0].to, 6.0);
    }
    // A line of one point: nothing, and the stations stay open.
    {
        const PassResult r = walk(Pass::aquitard, one, {5}, {5});
        EXPECT_TRUE(r.records.empty());
        EXPECT_EQ(r.firstStation, 1.0e38);
        EXPECT_EQ(r.lastStation, -1.0e38);
    }
    // Two cells side by side, a horizontal line on their common top edge
    // across both: every pass records both from their side edges.
    const Model two(
        {{{5, 10, 5, 10}, 1, 0, 10, 5, 1e-4f, 0, 1, 1}, {{15, 10, 5, 10}, 1, 0, 10, 5, 1e-4f, 0, 2, 1}});
    for (const Pass p : {Pass::aquitard, Pass::layer}) {
        const PassResult r = walk(p, two, {-5, 25}, {10, 10});
        ASSERT_EQ(r.records.size(), 2u);
        EXPECT_DOUBLE_EQ(r.records[0].from, 5.0);
        EXPECT_DOUBLE_EQ(r.records[0].to, 15.0);
        EXPECT_DOUBLE_EQ(r.records[1].from, 15.0);
        EXPECT_DOUBLE_EQ(r.records[1].to, 25.0);
    }
    // On the common edge ending within the cells: the aquitard pass only.
    EXPECT_EQ(walk(Pass::aquitard, two, {2, 8}, {10, 10}).records.size(), 1u);
    EXPECT_TRUE(walk(Pass::layer, two, {2, 8}, {10, 10}).records.empty());
}

TEST(SectionWalk, AColumnOfLayersMergesInTheAquitardAndBottomPasses) {
    // Five layers under one rectangle, bottoms 0, 10, ..., 40 (each 5 m
    // thick), heads 1 .. 5; a sixth element 0.005 thick.
    std::vector<Element> column;
    for (int32_t l = 1; l <= 5; ++l)
        column.push_back({{5, 10, 5, 10}, l, 10.0f * float(5 - l), 5.0f, float(l), 1e-4f});
    column.push_back({{5, 10, 5, 10}, 6, -3.0f, 0.005f, 9.0f, 1e-4f});
    const Model m(column);
    const std::vector<double> x = {-5, 15}, y = {5, 5};
    const PassResult layers = walk(Pass::layer, m, x, y);
    ASSERT_EQ(layers.records.size(), 5u);
    EXPECT_EQ(layers.elements, (std::vector<int32_t>{0, 1, 2, 3, 4}));
    for (size_t k = 0; k < 5; ++k) EXPECT_DOUBLE_EQ(layers.records[k].value, double(k + 1));
    const PassResult aquitard = walk(Pass::aquitard, m, x, y);
    ASSERT_EQ(aquitard.records.size(), 1u);
    EXPECT_DOUBLE_EQ(aquitard.records[0].low, 0.0);
    EXPECT_DOUBLE_EQ(aquitard.records[0].high, 45.0);
    EXPECT_DOUBLE_EQ(aquitard.firstStation, 5.0);
    EXPECT_DOUBLE_EQ(aquitard.lastStation, 15.0);
    // The lowest bottom wins the bottom pass, with its head.
    const PassResult bottom = walk(Pass::bottom, m, x, y);
    ASSERT_EQ(bottom.records.size(), 1u);
    EXPECT_DOUBLE_EQ(bottom.records[0].low, 0.0);
    EXPECT_DOUBLE_EQ(bottom.records[0].high, 5.0);
    // The thin element counts for the terrain pass only (its ground is
    // missing and does not win).
    const PassResult terrain = walk(Pass::terrain, m, x, y);
    ASSERT_EQ(terrain.records.size(), 1u);
    EXPECT_DOUBLE_EQ(terrain.records[0].low, 45.0);
}

class SectionLimits : public GraphicsFixture {};

TEST_F(SectionLimits, MoreRecordsThanTheTableHoldsAreRefusedWithAMessage) {
    // 250,001 layers under one rectangle: as many layer records.
    std::vector<Element> column(static_cast<size_t>(kMaxRecords) + 1, Element{{5, 10, 5, 10}});
    const Model m(column);
    int32_t status = 0;
    const PassResult r = walk(Pass::layer, m, {-5, 15}, {5, 5}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(r.records.size(), static_cast<size_t>(kMaxRecords));
    EXPECT_NE(screen_->boxes.size(), 0u);
    // The aquitard pass merges them into one.
    status = -1;
    EXPECT_EQ(walk(Pass::aquitard, m, {-5, 15}, {5, 5}, &status).records.size(), 1u);
    EXPECT_EQ(status, 0);
}

TEST(SectionGeometry, MainGridAndMagnifierCellsGetTheirWidthsAndCentres) {
    SectionGrid grid;
    grid.xLines = {0, 3000, 6000};  // hundredths: columns 0-30, 30-60
    grid.yLines = {0, 1500};        // one row 0-15
    SectionMagnifier m;
    m.present = true;
    m.factorX = m.factorY = 3;
    m.firstColumn = 2;
    m.firstRow = 1;
    grid.magnifiers.push_back(m);
    std::vector<float> rows;
    const auto add = [&](float mag, float i, float j) {
        rows.insert(rows.end(), {mag, i, j, 1, 0, 0, 0, 0, 0, 5, 1e-4f, 0});
    };
    add(0, 1, 1);
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 1; i <= 3; ++i) add(1, float(i), float(j));
    rows.insert(rows.end(), {0, 2, 1, 2, 77, 88, 0, 0, 0, 0.005f, 1e-4f, 0});  // absent
    std::vector<ElementBox> boxes;
    int32_t status = -1;
    ISOTOPC(rows, grid, boxes, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(boxes[0], (ElementBox{15, 30, 7.5, 15}));
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 1; i <= 3; ++i) {
            const ElementBox& b = boxes[static_cast<size_t>(3 * (j - 1) + i)];
            EXPECT_NEAR(b[1], 10.0, 1e-12);
            EXPECT_NEAR(b[3], 5.0, 1e-12);
            // Centres at -1/3, 0, +1/3 of the main cell around its centre.
            EXPECT_NEAR(b[0], 45.0 + (i - 2) * 10.0, 1e-9);
            EXPECT_NEAR(b[2], 7.5 + (j - 2) * 5.0, 1e-9);
            EXPECT_FLOAT_EQ(column(rows, static_cast<size_t>(3 * (j - 1) + i), 5), float(b[0]));
        }
    // The absent element gets its widths; its row keeps its centre.
    EXPECT_FLOAT_EQ(column(rows, 10, 8), 30.0f);
    EXPECT_FLOAT_EQ(column(rows, 10, 5), 77.0f);
    EXPECT_FLOAT_EQ(column(rows, 10, 6), 88.0f);
}

TEST(SectionGeometry, TheStationOffsetAndTheElevationRange) {
    const std::vector<double> x = {1000.4, 1800.9}, y = {500, 500};
    const SectionAxis a = sectionAxis(x, y);
    EXPECT_EQ(a.offset, 1000.0);
    EXPECT_EQ(a.rightEnd, 1800.0);
    EXPECT_NEAR(a.length, 800.5, 1e-9);
    const SectionAxis b = sectionAxis(std::vector<double>{0, 30, 60}, std::vector<double>{0, 40, 0});
    EXPECT_EQ(b.offset, 0.0);
    EXPECT_NEAR(b.rightEnd, 100.0, 1e-12);
    EXPECT_EQ(roundDown10(-3.0f), -10.0f);
    EXPECT_EQ(roundUp10(93.0f), 100.0f);
    EXPECT_EQ(roundUp10(90.0f), 90.0f);
    EXPECT_EQ(roundDown10(0.0f), 0.0f);
    EXPECT_EQ(roundDown10(17.0f), 10.0f);
    EXPECT_EQ(roundUp10(-3.0f), 0.0f);
    EXPECT_EQ(sectionComments(10.0f, 1000.4, 500, 1800.9, 500, 1)[2].substr(0, 56),
              "*Cross section from 1000.40, 500.00 to 1800.90, 500.00  ");
    EXPECT_EQ(FIXEDTEXT::trimRight(sectionComments(2.5f, 0, 0, 1, 1, 2)[1]), "*cut: 2.5");
}

TEST(SectionLabels, TheKfLabelsByHand) {
    struct Case {
        int32_t choice;
        float kf;
        int32_t layer;
        const char* text;
    };
    const Case cases[] = {
        {1, 2.5e-4f, 1, "2.5-4"},
        {1, 9.99e-4f, 1, "9.99-4"},
        {1, 1e-3f, 1, "1-3"},
        // Powers of ten, which single precision holds a little off.
        {1, 1e-4f, 1, "1-4"},
        {1, 1e-5f, 1, "1-5"},
        {1, 1e-6f, 1, "1-6"},
        {1, 1e-7f, 1, "1-7"},
        {1, 1e-9f, 1, "1-9"},
        {1, 1e-12f, 1, "1-12"},
        {1, 1e-2f, 1, "1-2"},
        {1, 5e-4f, 1, "5-4"},
        {2, 1e-4f, 1, "\" 1:1-4\""},
        {2, 2.5e-4f, 12, "\"12:2.5-4\""},
        {2, 2.5e-4f, 3, "\" 3:2.5-4\""},
        // Layers of three digits, whole.
        {2, 1e-4f, 99, "\"99:1-4\""},
        {2, 1e-4f, 100, "\"100:1-4\""},
        {2, 1e-4f, 127, "\"127:1-4\""},
        {4, 2e-5f, 101, "\"101:2-5 20 10\""},
        {3, 2e-5f, 2, "2-5 20 10"},
        {4, 2e-5f, 2, "\" 2:2-5 20 10\""},
        {0, 1e-5f, 2, ""},
        {7, 1e-5f, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FIXEDTEXT::trimRight(kfLabel(c.choice, c.kf, c.layer, 20.0f, 10.0f)), c.text);
    }
}

class SectionPointsTest : public GraphicsFixture {};

TEST_F(SectionPointsTest, LayerPointsWithTheInterfaceAndTheBottomOutline) {
    // Two stacked elements of one cell: kf 1e-4 over 1e-6, heads 50 and
    // 40; a third cell beside them. The element below must come first in
    // the walk for its interface to be found.
    const Model m({{{5, 10, 5, 10}, 2, 0.0f, 30.0f, 40.0f, 1e-6f, 0, 1, 1},
                   {{5, 10, 5, 10}, 1, 30.0f, 30.0f, 50.0f, 1e-4f, 0, 1, 1},
                   {{15, 10, 5, 10}, 1, 30.0f, 30.0f, 50.0f, 1e-4f, 0, 2, 1}});
    const std::vector<double> x = {0, 20}, y = {5, 5};
    const WalkInput in = m.input(x, y);
    const ElementIndex index(m.boxes);
    int32_t status = 0;
    PassResult aquitard, layers, bottom;
    walkPass(Pass::aquitard, in, index, 0.0, aquitard, status);
    walkPass(Pass::layer, in, index, 0.0, layers, status);
    walkPass(Pass::bottom, in, index, 0.0, bottom, status);
    ASSERT_EQ(status, 0);
    std::vector<double> xs(20000), ys(20000);
    SectionDrawing d;
    d.block = {xs, ys, 20000, 0};
    d.firstStation = aquitard.firstStation;
    d.lastStation = aquitard.lastStation;
    d.shading = true;
    SectionPoints points(1000);
    drawFrame(d, sectionComments(1.0f, 0, 5, 20, 5, 1), status);
    drawLayers(d, layers, in, points, status);
    ASSERT_EQ(status, 0);
    // The interface: (50 x 1e-4 + 1e-6 x 40) / (1e-4 + 1e-6) = 49.90.
    bool found = false;
    for (int32_t k = 0; k < points.stored; ++k) {
        const auto p = static_cast<size_t>(k);
        if (std::abs(points.value[p] - (50e-4 + 40e-6) / 1.01e-4) < 1e-4) {
            found = true;
            EXPECT_NEAR(points.value[p], 49.90, 0.005);
            EXPECT_DOUBLE_EQ(points.station[p], 5.0);
            EXPECT_DOUBLE_EQ(points.height[p], 30.0);  // between the centres 15 and 45
        }
    }
    EXPECT_TRUE(found);
    // Left-end points at the first station, right-end ones at the last.
    EXPECT_EQ(points.leftCount, 2);
    EXPECT_EQ(points.rightCount, 1);
    drawBottom(d, bottom, points, status);
    ASSERT_EQ(status, 0);
    // The outline from right to left along the bottom: the right end, the
    // middles of columns 2 and 1, the left end, then the left-edge points.
    const std::vector<double> ox = {20, 15, 5, 0, 0, 0};
    ASSERT_EQ(points.outlineX, ox);
    EXPECT_EQ(points.outlineY[4], 15.0);
    EXPECT_EQ(points.outlineY[5], 45.0);
    EXPECT_EQ(TYPEDLISTMODULE::LENGTH_REAL8(points.listStation), 4);
}

TEST(SectionPointStore, TheDuplicateRuleAndTheRing) {
    SectionPoints p(3);
    EXPECT_TRUE(p.isNew(0, 0));
    p.store(0, 0, 1);
    EXPECT_FALSE(p.isNew(0.02, 0.02));  // 0.04 apart
    EXPECT_TRUE(p.isNew(0.03, 0.02));   // 0.05 apart: new
    EXPECT_FALSE(p.isNew(-0.049, 0.0));
    p.store(1, 1, 2);
    p.store(2, 2, 3);
    EXPECT_FALSE(p.overflow);
    p.store(3, 3, 4);  // wraps over the first
    EXPECT_TRUE(p.overflow);
    EXPECT_EQ(p.count, 1);
    EXPECT_TRUE(p.isNew(0, 0));
    EXPECT_FALSE(p.isNew(3, 3));
}

// A main-grid cell divided 2 x 2: the parts' rows hold the cell's packed
// key and their packed positions in the bit patterns of their reals. Each
// part gets half the width and its centre a quarter of the cell off the
// cell's centre; the cell itself, walked after its last part, is left out
// of the bottom and terrain passes by the key filter, and its parts make
// the records.
TEST(SectionGeometry, ThePartsOfADividedCell) {
    SectionGrid grid;
    grid.xLines = {0, 2000};
    grid.yLines = {0, 2000};
    grid.subcellDivision = 2;
    std::vector<float> rows;
    int32_t key = 0, magnifier = 0, column = 1, row = 1, layer = 1;
    TLV::INDEXPK(1, key, magnifier, column, row, layer);
    for (int32_t b = 1; b <= 2; ++b)
        for (int32_t a = 1; a <= 2; ++a) {
            int32_t position = 0, top = 0, entry = 1, first = a, second = b;
            TLV::INDEXPX(1, position, top, entry, first, second);
            rows.insert(rows.end(), {-1.0f, std::bit_cast<float>(key), std::bit_cast<float>(position), 1, 0,
                                     0, float(a), 0, 0, 5.0f, 1e-4f, 0});
        }
    // The divided cell itself, walked after its parts (its bottom 0 would
    // win the bottom pass).
    rows.insert(rows.end(), {0, 1, 1, 1, 0, 0, 0.0f, 0, 0, 5.0f, 1e-4f, 0});
    std::vector<ElementBox> boxes;
    int32_t status = -1;
    ISOTOPC(rows, grid, boxes, status);
    ASSERT_EQ(status, 0);
    const ElementBox expected[] = {{5, 10, 5, 10}, {15, 10, 5, 10}, {5, 10, 15, 10}, {15, 10, 15, 10}};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(boxes[k], expected[k]) << k;
    EXPECT_EQ(boxes[4], (ElementBox{10, 20, 10, 20}));

    const std::vector<float> values(5, 5.0f);
    const std::vector<float> ground = {6, 7, 6, 7, 5}, bottom = {1, 2, 1, 2, 0};
    const std::vector<double> x = {-5, 25}, y = {5, 5};
    const WalkInput in{x, y, rows, boxes, values, ground, bottom, values, false, false};
    const ElementIndex index(boxes);
    PassResult r;
    walkPass(Pass::bottom, in, index, 0.0, r, status);
    ASSERT_EQ(status, 0);
    // The parts are not used either (their first column is negative); the
    // cell is left out after its part: no bottom at all along y = 5.
    EXPECT_TRUE(r.records.empty());
    walkPass(Pass::layer, in, index, 0.0, r, status);
    ASSERT_EQ(status, 0);
    // The layer pass walks every present element: parts 1 and 2 and the
    // cell.
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_EQ(r.elements, (std::vector<int32_t>{0, 1, 4}));
}

}  // namespace
