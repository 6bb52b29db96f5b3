// The grid layer of a saved-result map, hand-computed on a small grid: a
// global grid of 4 x 3 cells of 100 m with a magnifier over columns 2-3 of
// row 2 (split 2 x 2), a divided cell, the column and row numbers along the
// window's edges and those left out under the magnifier; the grid from the
// cells of the topology when no grid lines are known; the own-layer test of
// a magnifier's labels; and the value-table names of the parts of a divided
// cell, read back by shapelib.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/dbase/dbopen.h"
#include "tests/support/failed_write.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geosav.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace SAVEDMAPS;
namespace fs = std::filesystem;

// One element of the block as read back, with the layer it lies in.
struct Element {
    std::string layer, text;
    int32_t np = 0, pen = 0, colour = 0, lineType = 0, kind = 0;
    std::vector<double> x, y;
};

std::vector<Element> readBlock(const std::vector<double>& xs, const std::vector<double>& ys) {
    std::vector<Element> out;
    int32_t p = 0, status = 0;
    for (;;) {
        Element e;
        e.x.assign(8, 0.0);
        e.y.assign(8, 0.0);
        TLV::BlockElement element;
        TLV::ISOBLKRD(xs, ys, p, element, e.x, e.y, 8, status);
        e.np = element.np;
        e.pen = element.pen;
        e.colour = element.colour;
        e.lineType = element.type;
        e.kind = element.kind;
        e.text = element.text;
        if (e.np == 0 || status > 0) break;
        e.layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
        e.text = FIXEDTEXT::trimRight(e.text);
        e.x.resize(static_cast<size_t>(e.np));
        e.y.resize(static_cast<size_t>(e.np));
        out.push_back(e);
    }
    return out;
}

std::string trimmed(const char* text) {
    std::string s = text;
    s.erase(0, s.find_first_not_of(' '));
    return FIXEDTEXT::trimRight(s);
}

class GridLines : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        GRID::resetGridDescription();
        resetSavedMapChoices();
        INSTALL.language = 1;
        TLVDATA.lupewidth = 2;
        auto& g = GRID::gridDescription();
        g.m = 4;
        g.n = 3;
        g.l = g.nz = 1;
        g.mx = 5;
        g.ny = 4;
        g.layoutKind = 2;
        for (int32_t i = 1; i <= 5; ++i) g.gx[static_cast<size_t>(i)] = 10000 * (i - 1);
        for (int32_t j = 1; j <= 4; ++j) g.gy[static_cast<size_t>(j)] = 10000 * (j - 1);
        magnifier(1, 2, 3, 2, 2, 1, 1, 2, 2, 1);
        flags_.set(0, 1);
        flags_.set(1, 1);
    }
    static void magnifier(int32_t k, int32_t i1, int32_t i2, int32_t j1, int32_t j2, int32_t k1, int32_t k2,
                          int32_t fx, int32_t fy, int32_t fz) {
        auto& g = GRID::gridDescription();
        GRID::Magnifier& m = g.magnifier[static_cast<size_t>(k)];
        m.code = FIXEDTEXT::fit(std::to_string(k), 4);
        m.name = FIXEDTEXT::fit("lupe" + std::to_string(k), 8);
        m.i1 = i1;
        m.i2 = i2;
        m.j1 = j1;
        m.j2 = j2;
        m.k1 = k1;
        m.k2 = k2;
        m.iteil = fx;
        m.jteil = fy;
        m.kteil = fz;
        m.nc = (i2 - i1 + 1) * fx;
        m.nr = (j2 - j1 + 1) * fy;
        m.nl = (k2 - k1 + 1) * fz;
        g.magnifierCount = std::max(g.magnifierCount, k);
    }
    std::vector<Element> draw(double xmin, double xmax, double ymin, double ymax, std::span<const float> topology,
                              int32_t highest) {
        std::vector<double> xs(20000), ys(20000);
        int32_t position = 0, status = -1;
        GEOGITTER(xs, ys, 20000, position, topology, xmin, xmax, ymin, ymax, highest, flags_, status);
        EXPECT_EQ(status, 0);
        std::vector<Element> all = readBlock(xs, ys);
        for (const Element& e : all) EXPECT_EQ(e.layer, "grid");
        return all;
    }
    LayerFlags flags_;
};

// The lines of a drawing: vertical ones by x, horizontal ones by y.
struct Line {
    double at, from, to;
    int32_t pen, colour;
};
std::vector<Line> lines(const std::vector<Element>& all, bool vertical, int32_t colour) {
    std::vector<Line> out;
    for (const Element& e : all) {
        if (e.kind != 0 || e.np != 2 || e.colour != colour) continue;
        if (vertical && e.x[0] == e.x[1]) out.push_back({e.x[0], e.y[0], e.y[1], e.pen, e.colour});
        if (!vertical && e.y[0] == e.y[1]) out.push_back({e.y[0], e.x[0], e.x[1], e.pen, e.colour});
    }
    std::sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.at < b.at; });
    return out;
}
std::vector<Element> labels(const std::vector<Element>& all) {
    std::vector<Element> out;
    for (const Element& e : all)
        if (e.kind == 3) out.push_back(e);
    return out;
}

TEST_F(GridLines, GlobalGridMagnifierAndDividedCellInTheWholeWindow) {
    // Global cell (1, 1) of layer 1 divided into 3 x 3 parts.
    DividedCells& d = dividedCells();
    int32_t key = 0, lupe = 0, is = 1, jz = 1, mg = 1;
    TLV::INDEXPK(1, key, lupe, is, jz, mg);
    d.keys = {0, key};
    d.largest = 1;
    d.parts = 3;
    const std::vector<Element> all = draw(0, 400, 0, 300, {}, 1);

    // Global grid: border lines (x 0 and 400, y 0 and 300) in colour 1 of
    // width 4 over the whole grid; magnifier 1: its border in colour 2.
    const auto border = lines(all, true, 1);
    ASSERT_EQ(border.size(), 2u);
    EXPECT_EQ(border[0].at, 0.0);
    EXPECT_EQ(border[1].at, 400.0);
    EXPECT_EQ(border[0].pen, 4);
    EXPECT_EQ(border[0].from, 0.0);
    EXPECT_EQ(border[0].to, 300.0);
    const auto magnifierBorder = lines(all, true, 2), magnifierRows = lines(all, false, 2);
    ASSERT_EQ(magnifierBorder.size(), 2u);
    EXPECT_EQ(magnifierBorder[0].at, 100.0);
    EXPECT_EQ(magnifierBorder[1].at, 300.0);
    EXPECT_EQ(magnifierBorder[0].from, 100.0);
    EXPECT_EQ(magnifierBorder[0].to, 200.0);
    ASSERT_EQ(magnifierRows.size(), 2u);
    EXPECT_EQ(magnifierRows[0].at, 100.0);
    EXPECT_EQ(magnifierRows[1].at, 200.0);

    // Inner lines (colour 9, width 1): global x 100, 200, 300 over 0..300;
    // magnifier x 150, 200, 250 over 100..200; dividers x 100/3, 200/3 over
    // the divided cell's height 0..100.
    const auto inner = lines(all, true, 9);
    std::vector<std::pair<double, double>> seen;
    for (const Line& l : inner) {
        EXPECT_EQ(l.pen, 1);
        seen.push_back({std::round(l.at * 1000) / 1000, l.to - l.from});
    }
    const std::vector<std::pair<double, double>> expected = {
        {33.333, 100}, {66.667, 100}, {100, 300}, {150, 100}, {200, 300}, {200, 100}, {250, 100}, {300, 300}};
    auto sorted = [](std::vector<std::pair<double, double>> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sorted(seen), sorted(expected));
    const auto innerRows = lines(all, false, 9);
    seen.clear();
    for (const Line& l : innerRows) seen.push_back({std::round(l.at * 1000) / 1000, l.to - l.from});
    // Global y 100 and 200 over 400; magnifier y 150 over 200; dividers y
    // 100/3 and 200/3 over the cell's width.
    EXPECT_EQ(sorted(seen), sorted({{33.333, 100}, {66.667, 100}, {100, 400}, {150, 200}, {200, 400}}));

    // Numbers: the global grid's offset is a tenth of its mean cell (10 m),
    // the magnifier's a tenth of its cells (5 m): 4 + 4 columns and 3 + 3
    // rows of the global grid, 4 + 4 and 2 + 2 of the magnifier.
    const auto numbers = labels(all);
    EXPECT_EQ(numbers.size(), 14u + 12u);
    int32_t bottomGlobal = 0, leftMagnifier = 0;
    for (const Element& e : numbers) {
        EXPECT_EQ(e.colour, 1);
        if (e.y[0] == 10.0 && e.y[1] == 10.0) {
            ++bottomGlobal;
            EXPECT_EQ(e.pen, -7);
            EXPECT_EQ(std::stoi(e.text), static_cast<int>(e.x[0] / 100.0) + 1);
            EXPECT_EQ(e.x[1] - e.x[0], 100.0);
        }
        if (e.x[0] == 105.0 && e.x[1] == 105.0) {
            ++leftMagnifier;
            EXPECT_EQ(e.pen, -3);
            // Read upwards: from the row's bottom line to its top line.
            EXPECT_EQ(e.y[1] - e.y[0], 50.0);
            EXPECT_EQ(std::stoi(e.text), static_cast<int>((e.y[0] - 100.0) / 50.0) + 1);
        }
        if (e.x[0] == 390.0) {
            EXPECT_GT(e.y[0], e.y[1]) << "the right edge reads downwards";
        }
    }
    EXPECT_EQ(bottomGlobal, 4);
    EXPECT_EQ(leftMagnifier, 2);
}

TEST_F(GridLines, NumbersUnderTheMagnifierAndDividersOutsideTheWindowAreLeftOut) {
    DividedCells& d = dividedCells();
    int32_t key = 0, lupe = 0, is = 1, jz = 1, mg = 1;
    TLV::INDEXPK(1, key, lupe, is, jz, mg);
    d.keys = {0, key};
    d.parts = 3;
    // The window from y 100: the bottom numbers of the global grid stand at
    // y 110, where columns 2 and 3 lie under the magnifier.
    const std::vector<Element> all = draw(0, 400, 100, 300, {}, 1);
    std::vector<int> bottom;
    for (const Element& e : labels(all))
        if (e.y[0] == 110.0) bottom.push_back(std::stoi(e.text));
    EXPECT_EQ(bottom, (std::vector<int>{1, 4}));
    // The divided cell lies below the window: no dividers (no line shorter
    // than a magnifier's cell side).
    for (const auto vertical : {true, false})
        for (const Line& l : lines(all, vertical, 9)) EXPECT_GE(l.to - l.from, 100.0) << l.at;
    // The global row lines of the window only: y 100 (the window's edge is
    // drawn) and 200 and 300.
    const auto rowsInside = lines(all, false, 9);
    ASSERT_EQ(rowsInside.size(), 3u);  // y 100, 150 (magnifier), 200
    EXPECT_EQ(rowsInside.front().at, 100.0);
    // The vertical lines begin at the window's edge.
    for (const Line& l : lines(all, true, 1)) EXPECT_EQ(l.from, 100.0);
    // Magnifier 7 takes the colour 1 again, magnifier 6 colour 8.
    magnifier(6, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    magnifier(7, 4, 4, 3, 3, 1, 1, 1, 1, 1);
    const std::vector<Element> more = draw(0, 400, 0, 300, {}, 7);
    EXPECT_EQ(lines(more, true, 8).size(), 2u);     // magnifier 6: x 0 and 100
    EXPECT_EQ(lines(more, true, 1).size(), 2u + 2u);  // global grid and magnifier 7
}

TEST_F(GridLines, WithoutGridLinesTheCellsOfTheTopologyGiveThem) {
    // Two cells of 30 m and 70 m width in one row of 50 m.
    auto& g = GRID::gridDescription();
    g.mx = 0;
    g.m = 2;
    g.n = 1;
    g.magnifierCount = 0;
    const std::vector<float> t = {0, 1, 1, 1, 15, 25, 0, 30, 50, 10, 1e-4f, 0,
                                  0, 2, 1, 1, 65, 25, 0, 70, 50, 10, 1e-4f, 0};
    const std::vector<Element> all = draw(-50, 200, -50, 200, t, 0);
    const auto border = lines(all, true, 1), inner = lines(all, true, 9);
    ASSERT_EQ(border.size(), 2u);
    EXPECT_EQ(border[0].at, 0.0);
    EXPECT_EQ(border[1].at, 100.0);
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].at, 30.0);
    // Row numbers 2.5 m inside the left and right edge; no column numbers
    // for a single row.
    const auto numbers = labels(all);
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0].x[0], 2.5);
    EXPECT_EQ(numbers[1].x[0], 97.5);
    for (const Element& e : numbers) EXPECT_EQ(e.text, "1");
}

TEST_F(GridLines, OwnLabelLayerOfAMagnifier) {
    auto& g = GRID::gridDescription();
    g.l = g.nz = 2;
    LayerFlags& f = flags_;
    // The global grid never; a magnifier over all global layers with no
    // partial magnifier shares the common layer.
    magnifier(1, 1, 4, 1, 3, 1, 2, 1, 1, 1);
    f.set(1, 2);
    EXPECT_FALSE(GEOVERTL(0, f));
    EXPECT_FALSE(GEOVERTL(1, f));
    // A magnifier over layer 1 only has its own.
    magnifier(2, 2, 3, 2, 2, 1, 1, 1, 1, 1);
    f.set(2, 1);
    EXPECT_TRUE(GEOVERTL(2, f));
    // Magnifier 1 over all layers now holds a cell of the partial magnifier
    // 2 inside it that no later magnifier covers: its own layer.
    EXPECT_TRUE(GEOVERTL(1, f));
    // A later magnifier over those cells with shown layers over 1 and 2
    // covers it: the common layer again.
    magnifier(3, 2, 3, 2, 2, 1, 2, 1, 1, 1);
    f.set(3, 1);
    f.set(3, 2);
    EXPECT_FALSE(GEOVERTL(1, f));
    // GEOOTHER: a point of the global grid inside magnifier 2 lies under a
    // later magnifier of its layers; one of magnifier 3 has none after it.
    EXPECT_TRUE(GEOOTHER(0, 250, 150));
    EXPECT_FALSE(GEOOTHER(0, 450, 50));  // outside every magnifier
    EXPECT_FALSE(GEOOTHER(3, 250, 150));
    // Magnifier 3 (layers 1-2) does not lie within magnifier 2's layer 1.
    g.magnifierCount = 3;
    EXPECT_FALSE(GEOOTHER(2, 250, 150));
}

TEST_F(GridLines, PartsOfADividedCellAreLabelledAndNamedInTheValueTable) {
    // Layout kind 1: one-character magnifier codes. Global cell (2, 1) of
    // layer 1 divided; its part (1, 2) is a row of its own.
    auto& g = GRID::gridDescription();
    g.layoutKind = 1;
    TLVDATA.lupewidth = 1;
    g.magnifierCount = 0;
    int32_t cell = 0, lupe = 0, is = 2, jz = 1, mg = 1;
    TLV::INDEXPK(1, cell, lupe, is, jz, mg);
    int32_t part = 0, top = 1, entry = 1, pc = 1, pr = 2;
    TLV::INDEXPX(1, part, top, entry, pc, pr);
    // Part (1, 2) of 3 x 3 of the cell 100..200 x 0..100: centre (116.7, 50).
    const std::vector<float> t = {0,  1, 1, 1, 50, 50, 0, 100, 100, 10, 1e-4f, 0,
                                  -1, std::bit_cast<float>(cell), std::bit_cast<float>(part), 1,
                                  116.6667f, 50.0f, 0, 33.3333f, 33.3333f, 10, 1e-4f, 0};
    std::vector<float> table;
    int32_t largest = 0, parts = 0;
    TLV::noteDividedPart(t[13], t[14], dividedCells().keys, largest, parts);
    dividedCells().largest = largest;
    dividedCells().parts = parts;
    EXPECT_EQ(largest, 1);
    EXPECT_EQ(parts, 2);
    const std::vector<float> values = {12.34567f, 7.5f};
    std::vector<double> xs(2000), ys(2000);
    int32_t position = 0, status = -1;
    GEOWERTE(xs, ys, position, 2000, values, t, flags_, 0, 400, 0, 300, status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> texts;
    for (const Element& e : readBlock(xs, ys))
        if (e.kind == 3) texts.push_back(e.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"12.346", "7.5"}));
    const fs::path file = folder_ / "parts.dbf";
    GEOASDAT(file.string(), savedMapChoices().labelled, status);
    ASSERT_EQ(status, 0);
    DBFHandle h = DBFOpen(file.string().c_str(), "rb");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(DBFGetRecordCount(h), 2);
    const int name = DBFGetFieldIndex(h, "PNAME"), z = DBFGetFieldIndex(h, "Z");
    EXPECT_EQ(trimmed(DBFReadStringAttribute(h, 0, name)), "1  1 1");
    // The divided cell's name, "x", the part's column and row.
    EXPECT_EQ(trimmed(DBFReadStringAttribute(h, 1, name)), "2  1 1x12");
    EXPECT_NEAR(DBFReadDoubleAttribute(h, 1, z), 7.5, 1e-9);
    DBFClose(h);
    // A full disk at the last record: a status and its message, the table
    // as it was, no word of it being saved, and the table layer free for the
    // next table.
    const size_t shown = boxTexts().size();
    expectFailedWriteKeepsFile("value table", file, static_cast<rlim_t>(fs::file_size(file) - 1), [&] {
        int32_t failed = 0;
        GEOASDAT(file.string(), savedMapChoices().labelled, failed);
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
        return failed;
    });
    const std::vector<std::string> boxes = boxTexts();
    ASSERT_GT(boxes.size(), shown);
    for (size_t k = shown; k < boxes.size(); ++k) {
        EXPECT_EQ(boxes[k].find("saved"), std::string::npos) << boxes[k];
        EXPECT_EQ(boxes[k].find("gespeichert"), std::string::npos) << boxes[k];
    }
    const fs::path again = folder_ / "again.dbf";
    GEOASDAT(again.string(), savedMapChoices().labelled, status);
    ASSERT_EQ(status, 0);
    h = DBFOpen(again.string().c_str(), "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DBFGetRecordCount(h), 2);
    DBFClose(h);
}

}  // namespace
