// The cell shading of a parameter map and the magnifier cover test on a
// small grid: 3 x 2 global cells of 100 m in 3 layers, magnifier 1 over
// columns 2-3 of row 1 and layers 2-3 (split in two along x). The elements
// read back from the block are compared with the cells and classes counted
// by hand; the cover test with the layer spans of each case worked out.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/block_walk.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geopara.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/util/tlv_cells.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/traceback_names.h"

namespace {

using namespace SAVEDMAPS;

struct Shade {
    int32_t pen = 0, colour = 0, kind = 0;
    std::string tag;
    double left = 0, right = 0, bottom = 0, top = 0;
};

class ParameterShading : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        GRID::resetGridDescription();
        auto& g = GRID::gridDescription();
        g.m = 3;
        g.n = 2;
        g.l = g.nz = 3;
        g.mx = 4;
        g.ny = 3;
        g.layoutKind = 2;
        for (int32_t i = 1; i <= 4; ++i) g.gx[static_cast<size_t>(i)] = 10000 * (i - 1);
        for (int32_t j = 1; j <= 3; ++j) g.gy[static_cast<size_t>(j)] = 10000 * (j - 1);
        GRID::Magnifier& m = g.magnifier[1];
        m.code = "01  ";
        m.i1 = 2;
        m.i2 = 3;
        m.j1 = m.j2 = 1;
        m.k1 = 2;
        m.k2 = 3;
        m.iteil = 2;
        m.jteil = m.kteil = 1;
        m.nc = 4;
        m.nr = 1;
        m.nl = 2;
        g.magnifierCount = 1;
    }
    std::vector<Shade> shade(const CellClasses& c, const LayerFlags& flags, double xmin, double xmax, double ymin,
                             double ymax, int32_t capacity = 20000) {
        std::vector<double> xs(20000), ys(20000);
        int32_t position = 0;
        status_ = -1;
        GEOPGSHA(xs, ys, capacity, position, c, flags, xmin, xmax, ymin, ymax, status_);
        std::vector<Shade> out;
        xtest::forEachBlockElement(xs, ys, 5, [&](const TLV::BlockElement& element, std::span<const double> x,
                                                         std::span<const double> y) {
            const auto& [np, pen, value, colour, type, kind, text] = element;
            EXPECT_EQ(np, 5);
            EXPECT_EQ(x[0], x[4]);
            EXPECT_EQ(y[0], y[4]);
            // An area hands its tag out apart from the text.
            out.push_back({pen, colour, kind, TLV::BLOCK.tag.substr(0, 12), x[0], x[1], y[0], y[2]});
        });
        return out;
    }
    int32_t status_ = 0;
};

TEST_F(ParameterShading, ShownLayersOfTheCellsInsideTheWindowAreShadedByClass) {
    // Classes of the global grid, cell (i, o) of layer j: i + 3 (o - 1) +
    // 6 (j - 1) - 1 modulo 7 (0 among them).
    std::vector<int8_t> classes(3 * 2 * 3);
    for (int j = 1; j <= 3; ++j)
        for (int o = 1; o <= 2; ++o)
            for (int i = 1; i <= 3; ++i)
                classes[static_cast<size_t>((i - 1) + 3 * (o - 1) + 6 * (j - 1))] =
                    static_cast<int8_t>((i + 3 * (o - 1) + 6 * (j - 1) - 1) % 7);
    LayerFlags flags;
    flags.set(0, 1);
    flags.set(0, 3);
    const CellClasses global{classes, 0, 3, 2, 3};
    const auto all = shade(global, flags, 0, 300, 0, 200);
    ASSERT_EQ(status_, 0);
    // Layer 1: classes 0..5 (one 0), layer 3: 12..17 mod 7 = 5 6 0 1 2 3
    // (one 0): 5 + 5 elements, column by column, layers innermost.
    ASSERT_EQ(all.size(), 10u);
    // Cell (1, 1) of layer 1 has class 0; of layer 3 class 5; then cell
    // (1, 2) of layer 1 class 3.
    EXPECT_EQ(all[0].tag, "< 0  1  1 3>");
    EXPECT_EQ(all[0].colour, 5);
    EXPECT_EQ(all[0].pen, -40);
    EXPECT_EQ(all[1].tag, "< 0  1  2 1>");
    EXPECT_EQ(all[1].colour, 3);
    for (const Shade& s : all) {
        EXPECT_EQ(s.kind, 1);
        EXPECT_EQ(s.pen, s.colour == 5 ? -40 : -20);
        const int i = std::stoi(s.tag.substr(3, 3)), o = std::stoi(s.tag.substr(6, 3)), j = std::stoi(s.tag.substr(9, 2));
        EXPECT_EQ(s.colour, (i + 3 * (o - 1) + 6 * (j - 1) - 1) % 7) << s.tag;
        EXPECT_EQ(s.left, 100.0 * (i - 1));
        EXPECT_EQ(s.right, 100.0 * i);
        EXPECT_EQ(s.bottom, 100.0 * (o - 1));
        EXPECT_EQ(s.top, 100.0 * o);
    }
    // A window that the third column passes by any amount: only columns 1
    // and 2 (the second touches the window's edge from inside).
    const auto cut = shade(global, flags, 0, 299.99, 0, 200);
    for (const Shade& s : cut) EXPECT_LE(s.right, 200.0) << s.tag;
    EXPECT_EQ(cut.size(), 7u);  // layer 1: classes 0 3 1 4 less the 0; layer 3: 5 1 6 2
    // No shown layer: nothing, whatever the classes.
    EXPECT_TRUE(shade(global, LayerFlags{}, 0, 300, 0, 200).empty());
    // A full block: its status and the traceback.
    ERRORLOGMOD::reset();
    shade(global, flags, 0, 300, 0, 200, 40);
    EXPECT_GT(status_, 0);
    const auto names = tracebackNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "geopgsha");
}

TEST_F(ParameterShading, MagnifierCellsAndTheirTags) {
    std::vector<int8_t> classes(4 * 1 * 2, 3);
    LayerFlags flags;
    flags.set(1, 2);
    const auto all = shade(CellClasses{classes, 1, 4, 1, 2}, flags, 0, 300, 0, 200);
    ASSERT_EQ(all.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(all[k].left, 100.0 + 50.0 * static_cast<double>(k));
        EXPECT_EQ(all[k].right - all[k].left, 50.0);
        EXPECT_EQ(all[k].tag, "< 1  " + std::to_string(k + 1) + "  1 2>");
    }
    // Layout kind 1: a blank and the code character; magnifier 10 is "a".
    EXPECT_EQ(cellTag(1, 0, 5, 12, 3), "< 0  5 12 3>");
    EXPECT_EQ(cellTag(1, 10, 5, 12, 3), "< a  5 12 3>");
    EXPECT_EQ(cellTag(2, 12, 5, 12, 3), "<12  5 12 3>");
    // A magnifier without a code has no cells.
    GRID::gridDescription().magnifier[1].code.clear();
    EXPECT_TRUE(shade(CellClasses{classes, 1, 4, 1, 2}, flags, 0, 300, 0, 200).empty());
}

TEST_F(ParameterShading, CoverTestByTheShownLayersOfBothGrids) {
    // Magnifier 1 covers x 100..300, y 0..100; its positions 1, 2 are
    // model layers 2, 3.
    struct Case {
        std::vector<int32_t> global, magnifier;  // shown positions
        double x, y;
        bool covered;
    };
    const Case cases[] = {
        {{2}, {1, 2}, 150, 50, true},        // layer 2 within 2..3
        {{2, 3}, {1, 2}, 150, 50, true},     // 2..3 within 2..3
        {{1, 2, 3}, {1, 2}, 150, 50, false}, // layer 1 is not shown by the magnifier
        {{3}, {1}, 150, 50, false},          // the magnifier shows layer 2 only
        {{2}, {1, 2}, 100, 100, true},       // the corner of the magnifier counts
        {{2}, {1, 2}, 99.99, 50, false},     // just outside
        {{}, {2}, 250, 50, true},            // no shown layer: any shown magnifier
        {{2}, {}, 150, 50, false},           // a magnifier without a shown layer
    };
    for (const Case& c : cases) {
        LayerFlags flags;
        for (int32_t p : c.global) flags.set(0, p);
        for (int32_t p : c.magnifier) flags.set(1, p);
        EXPECT_EQ(GEOPOTHR(0, c.x, c.y, flags), c.covered) << c.x << " " << c.y << " " << c.global.size();
        // The highest magnifier is covered by nothing, and magnifiers
        // below a grid are never asked.
        EXPECT_FALSE(GEOPOTHR(1, c.x, c.y, flags));
    }
    LayerFlags flags;
    flags.set(0, 2);
    flags.set(1, 1);
    GRID::gridDescription().magnifier[1].code.clear();
    EXPECT_FALSE(GEOPOTHR(0, 150, 50, flags));
}

TEST_F(ParameterShading, TheMapCellTableLeavesOutCellsUnderAShowingMagnifier) {
    struct Case {
        std::vector<int32_t> global, magnifier;
        double xmax;
        int32_t globalCells, magnifierCells;
    };
    const Case cases[] = {
        {{2}, {1, 2}, 300, 4, 4},        // cells (2, 1) and (3, 1) lie under the magnifier
        {{1, 2, 3}, {1, 2}, 300, 6, 4},  // layer 1 is not shown by the magnifier
        {{}, {2}, 300, 4, 4},            // no shown layer: covered wherever it lies
        {{2}, {}, 300, 6, 0},            // a magnifier without a shown layer is skipped
        {{2}, {1, 2}, 250, 3, 3},        // centres on the window's edge (x 250) are not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.global.size()) + " " + std::to_string(c.xmax));
        LayerFlags flags;
        for (int32_t p : c.global) flags.set(0, p);
        for (int32_t p : c.magnifier) flags.set(1, p);
        const auto table = GEOPZUOR(0, c.xmax, 0, 200, flags);
        int32_t global = 0, magnifier = 0;
        for (const auto& r : table) {
            int32_t key = r.cell, grid = -1, column = 0, row = 0, layer = -1;
            TLV::INDEXPK(2, key, grid, column, row, layer);
            EXPECT_EQ(layer, 0);
            EXPECT_EQ(r.row, 0);
            if (grid == 0) {
                ++global;
                EXPECT_EQ(r.left, 100.0 * (column - 1));
                EXPECT_EQ(r.top, 100.0 * row);
            } else {
                ++magnifier;
                EXPECT_EQ(grid, 1);
                EXPECT_EQ(r.left, 100.0 + 50.0 * (column - 1));
                EXPECT_EQ(r.right - r.left, 50.0);
                EXPECT_EQ(r.bottom, 0.0);
                EXPECT_EQ(r.top, 100.0);
            }
        }
        EXPECT_EQ(global, c.globalCells);
        EXPECT_EQ(magnifier, c.magnifierCells);
    }
}

TEST_F(ParameterShading, TheGridOfAParameterMapWithItsNumbersAndCells) {
    for (const int32_t language : {1, 0}) {
        SCOPED_TRACE(language);
        INSTALL.language = language;
        LayerFlags flags;
        flags.set(0, 2);
        flags.set(1, 1);
        flags.set(1, 2);
        std::vector<double> xs(20000), ys(20000);
        int32_t position = 0, cells = -1, status = -1;
        GEOPGIT(xs, ys, 20000, position, 0, 300, 0, 200, flags, cells, status);
        ASSERT_EQ(status, 0);
        struct Drawn {
            std::string layer, text;
            int32_t pen, colour;
            double x0, y0, x1, y1;
        };
        std::vector<Drawn> all;
        std::vector<std::string> layers;
        xtest::forEachBlockElement(xs, ys, 5, [&](const TLV::BlockElement& element, std::span<const double> x,
                                                         std::span<const double> y) {
            const auto& [np, pen, value, colour, type, kind, text] = element;
            const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            if (layers.empty() || layers.back() != layer) layers.push_back(layer);
            all.push_back({layer, FIXEDTEXT::trimRight(text), pen, colour, x[0], y[0], x[1], y[1]});
        });
        const std::string grid = language == 1 ? "grid" : "gitter", lupe = language == 1 ? "local grid refinement" : "lupe";
        // The global grid's inner lines, its numbers; the magnifier's first
        // outline, its inner lines, its other outlines, its numbers.
        EXPECT_EQ(layers, (std::vector<std::string>{grid, "index", lupe, grid, lupe, "index"}));
        int32_t inner = 0, outline = 0, numbers = 0, globalNumbers = 0;
        for (const Drawn& d : all) {
            if (d.layer == grid) {
                ++inner;
                EXPECT_EQ(d.pen, 1);
                EXPECT_EQ(d.colour, 9);
            } else if (d.layer == lupe) {
                ++outline;
                EXPECT_EQ(d.pen, 4);
                EXPECT_EQ(d.colour, 2);  // magnifier 1
            } else {
                ++numbers;
                // A number of the global grid spans 100 m; the magnifier's
                // rows (100 m high too) stand at x 105 and 295.
                if (std::hypot(d.x1 - d.x0, d.y1 - d.y0) > 75.0 && d.x0 != 105.0 && d.x0 != 295.0) ++globalNumbers;
            }
        }
        // Global: x 100 and 200, y 100 (its outer lines not drawn);
        // magnifier: x 150, 200, 250 inside, x 100 and 300, y 0 and 100
        // outline.
        EXPECT_EQ(inner, 3 + 3);
        EXPECT_EQ(outline, 4);
        // Global numbers: bottom (y 10) column 1 only, columns 2 and 3 lie
        // under the magnifier; top (y 190) 1 to 3; left (x 10) rows 1 and
        // 2; right (x 290) row 2. The magnifier's: 4 + 4 columns, 1 + 1
        // rows.
        EXPECT_EQ(globalNumbers, 1 + 3 + 2 + 1);
        EXPECT_EQ(numbers, 7 + 10);
        // Cells: the global grid's 6 less the 2 under the magnifier, and
        // the magnifier's 4; the map cell table holds the same.
        EXPECT_EQ(cells, 4 + 4);
        EXPECT_EQ(TLV::MOUSE.volumes.size(), 8u);
    }
}

}  // namespace
