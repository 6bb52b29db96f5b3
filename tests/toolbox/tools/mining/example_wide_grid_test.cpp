// The tools that lay the model grid over a saved run, on the whole run of a
// model of 1,010 columns (more lines than the 1,000 of the magnifier
// record's line tables) with a magnifier over the main columns 999 to 1,002
// of its one row, each cell divided 2 x 2: the engine's magnifier record
// read by the tool box, the main-grid lines the contour map tool takes from
// the project's parameter table and, without one, from the saved elements,
// the grid description the parameter maps load with the magnifier table
// (its columns in four places, the other fields where the engine writes
// them), and the footprints of the pit-lake coupling. The cells are 10 m
// wide from x = 0, so line i lies at 10 (i - 1) m (column 1,005 from
// 10,040 m to 10,050 m), and the magnifier's 8 x 2 cells of 5 m start at
// 9,980 m.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "tests/support/wide_grid_project.h"
#include "tests/support/wide_grid_tool_fixture.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/graphics/modstruct.h"
#include "foundation/contours/contour_grid.h"
#include "toolbox/tools/contour/isogrid.h"
#include "toolbox/tools/contour/isomax.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/mining/mining_install.h"
#include "toolbox/tools/mining/pitcoupling.h"

namespace {

namespace fs = std::filesystem;

widegrid::GridCase wideCase() {
    widegrid::GridCase c{"ThousandTenColumnsMagnified", 1010, 1, 1, false, 995, 1010, false, 4, 3, 2};
    c.saved = true;
    c.magnifier = true;
    return c;
}

// Line i of the grid in hundredths of a metre.
int32_t line(int i) {
    return 1000 * (i - 1);
}

class WideGridLines : public WideGridToolFixture {
  protected:
    widegrid::GridCase gridCase() const override { return wideCase(); }
    void SetUp() override {
        WideGridToolFixture::SetUp();
        PITCOUPLING::reset();
        MINING::install();
    }
    // The saved topology as the named array "topology" of 12 reals per
    // element, and the elements.
    std::vector<float> topology() {
        std::string name(10, ' ');
        int32_t status = 0;
        MEMIN(name, (project_ / "save" / "topology").string(), status);
        EXPECT_EQ(status, 0);
        TLV::TOPO1412(status);
        EXPECT_EQ(status, 0);
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(MEMNR(ARR::topology), length, d1, d2, d3, d4, status);
        EXPECT_EQ(d1, 12);
        return std::vector<float>(static_cast<size_t>(d1) * static_cast<size_t>(std::max(d2, 0)));
    }
    // ISOMAX on the saved topology: the extent in extent; the topology.
    std::vector<float> measure(std::array<double, 4>& extent, int32_t& status) {
        std::vector<float> t = topology();
        int32_t r = 0, c = 0, w = 0, l = 0, m = 0;
        GEOISOL::ISOMAX(t, r, c, w, l, m, extent[0], extent[1], extent[2], extent[3], status);
        return t;
    }
    // The lines the tables give the model, and the rectangles of the
    // elements of both grids the contour maps lay on them.
    static void expectTheGridOfTheModel(const std::vector<float>& t) {
        using namespace GEOISOL;
        EXPECT_EQ(mainColumns(), 1010);
        EXPECT_EQ(mainRows(), 1);
        for (const int i : {1, 998, 999, 1003, 1004, 1005, 1006, 1011})
            EXPECT_EQ(mainXLine(i), line(i)) << "line " << i;
        EXPECT_EQ(mainYLine(1), 0);
        EXPECT_EQ(mainYLine(2), 1000);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(cellSize(0, 1005, 1, width, height));
        EXPECT_EQ(width, 1000);
        EXPECT_EQ(height, 1000);
        // A cell of the magnifier: (X(1003) - X(999)) / 8, (Y(2) - Y(1)) / 2.
        ASSERT_TRUE(cellSize(1, 8, 2, width, height));
        EXPECT_EQ(width, 500);
        EXPECT_EQ(height, 500);
        const size_t n = t.size() / 12;
        std::vector<CellRecord> keys(n);
        std::vector<CellGeometry> geometry(n);
        int32_t status = -1;
        ISOTOPO(t, keys, geometry, status);
        ASSERT_EQ(status, 0);
        struct Expected {
            int grid, column, row;
            double x, y, width;
        };
        int found = 0;
        for (size_t e = 0; e < n; ++e) {
            for (const Expected& c : {Expected{0, 1005, 1, 10045.0, 5.0, 10.0}, Expected{0, 1010, 1, 10095.0, 5.0, 10.0},
                                      Expected{1, 1, 1, 9982.5, 2.5, 5.0}, Expected{1, 8, 2, 10017.5, 7.5, 5.0}}) {
                if (t[12 * e] != c.grid || t[12 * e + 1] != c.column || t[12 * e + 2] != c.row) continue;
                ++found;
                EXPECT_DOUBLE_EQ(geometry[e].x, c.x) << c.grid << " " << c.column;
                EXPECT_DOUBLE_EQ(geometry[e].y, c.y) << c.grid << " " << c.column;
                EXPECT_DOUBLE_EQ(geometry[e].width, c.width) << c.grid << " " << c.column;
                EXPECT_DOUBLE_EQ(geometry[e].height, c.width) << c.grid << " " << c.column;
            }
        }
        EXPECT_EQ(found, 4);
    }
};

TEST_F(WideGridLines, TheRecordTheLinesAndTheFootprintsOfTheRun) {
    using namespace GEOISOL;
    const fs::path save = project_ / "save";
    // The engine's record keeps its layout of 3490 words and leaves the
    // main-grid lines to the tools (no columns, no lines).
    {
        std::string name(10, ' ');
        int32_t status = 0, length = 0;
        std::array<int32_t, 4> d{};
        MEMIN(name, (save / "magnify").string(), status);
        ASSERT_EQ(status, 0);
        MEMDIM(MEMNR(name), length, d[0], d[1], d[2], d[3], status);
        EXPECT_EQ(d[0], 3490);
        MEMDEL(MEMNR(name), status);
    }
    int32_t status = -1;
    TLV::MAGNIFRD((save / "magnify").string(), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(refinementCount(), 1);
    const Refinement r = refinement(1);
    EXPECT_TRUE(r.active);
    EXPECT_EQ(std::vector<int32_t>({r.is1, r.is2, r.jz1, r.jz2, r.mg1, r.mg2}),
              std::vector<int32_t>({999, 1002, 1, 1, 1, 1}));
    EXPECT_EQ(std::vector<int32_t>({r.columns, r.rows, r.layers}), std::vector<int32_t>({8, 2, 1}));
    EXPECT_EQ(mainColumns(), 0);

    // The contour map tool: the lines of the project's parameter table
    // (the limits dialog taken as offered: the whole model).
    std::array<double, 4> extent{};
    ok();
    std::vector<float> t = measure(extent, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(extent, (std::array<double, 4>{0.0, 10100.0, 0.0, 10.0}));
    expectTheGridOfTheModel(t);

    // Without the project's table, from the elements of the main grid
    // (those under the magnifier give none, and none are needed).
    TLV::MAGNIFRD((save / "magnify").string(), status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(mainColumns(), 0);
    ASSERT_EQ(mainXLine(1005), 0);
    INSTALL.projectCode = "none";
    t = measure(extent, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    INSTALL.projectCode = "wide";
    expectTheGridOfTheModel(t);

    // The pit-lake coupling: every element has its footprint, the cell of
    // column 1,005 and the magnifier's first and last.
    ok();
    PITCOUPLING::loadRun(save.string() + "/", "h_202001.11", status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    PITCOUPLING::ISOTOPO(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const auto& elements = PITCOUPLING::data().elements;
    EXPECT_EQ(elements.size(), 1010u - 4u + 16u);
    int found = 0;
    for (const auto& p : elements) {
        EXPECT_TRUE(p.footprint) << p.lgrid << " " << p.col << " " << p.row;
        struct Expected {
            int grid, column, row;
            double xc, yc, width;
        };
        for (const Expected& e : {Expected{0, 1005, 1, 10045.0, 5.0, 10.0}, Expected{1, 1, 1, 9982.5, 2.5, 5.0},
                                  Expected{1, 8, 2, 10017.5, 7.5, 5.0}}) {
            if (p.lgrid != e.grid || p.col != e.column || p.row != e.row) continue;
            ++found;
            EXPECT_DOUBLE_EQ(p.xc, e.xc) << e.grid << " " << e.column;
            EXPECT_DOUBLE_EQ(p.yc, e.yc) << e.grid << " " << e.column;
            EXPECT_DOUBLE_EQ(p.dx, e.width) << e.grid << " " << e.column;
            EXPECT_DOUBLE_EQ(p.dy, e.width) << e.grid << " " << e.column;
        }
    }
    EXPECT_EQ(found, 3);
}

// The parameter maps' grid description of the project: the magnifier
// table's columns 999 and 1,002 in four places where three stand in the
// engine's older tables, the grid lines of the parameter table.
TEST_F(WideGridLines, TheGridDescriptionOfTheProjectHoldsItsMagnifier) {
    std::string data, file;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geodbs", data, status));
    GRID::resetGridDescription();
    GRID::GEOPLUP(data, "", "wide", false, file, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    const GRID::GridDescription& g = GRID::gridDescription();
    EXPECT_EQ(g.m, 1010);
    EXPECT_EQ(g.mx, 1011);
    EXPECT_EQ(g.gx[1005], line(1005));
    EXPECT_EQ(g.gx[1011], line(1011));
    ASSERT_EQ(g.magnifierCount, 1);
    const GRID::Magnifier& m = g.magnifier[1];
    EXPECT_EQ(m.code, "1   ");
    EXPECT_EQ(m.name, "east    ");
    EXPECT_EQ(std::vector<int32_t>({m.iteil, m.jteil, m.kteil}), std::vector<int32_t>({2, 2, 1}));
    EXPECT_EQ(std::vector<int32_t>({m.i1, m.i2, m.j1, m.j2, m.k1, m.k2}),
              std::vector<int32_t>({999, 1002, 1, 1, 1, 1}));
    EXPECT_EQ(std::vector<int32_t>({m.nc, m.nr, m.nl}), std::vector<int32_t>({8, 2, 1}));
}

}  // namespace
