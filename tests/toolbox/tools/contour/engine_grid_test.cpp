// The engine's contour grid and the contour map tool's grid of one model
// are the same: a main grid of 4 x 3 cells of 10 m with a refinement that
// divides two of its cells 2 x 2, given to the engine as its grid outline
// and magnifier records and to the tool as the saved run's magnifier
// record. Both derive the same element rectangles, the same grid lines and
// the same node coverage (all elements on one layer, where the two
// programs' rules for shared nodes agree).
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/grid_outline.h"
#include "toolbox/tools/contour/isogrid.h"
#include "engine/contours/isolines.h"
#include "toolbox/tools/contour/isomax.h"
#include "tests/support/magnifier_record.h"
#include "foundation/register/magnifiers.h"
#include "toolbox/graphics/modstruct.h"
#include "foundation/base/subsystem.h"

namespace {

class EngineAndToolGrid : public ::testing::Test {
  protected:
    void SetUp() override { SUBSYSTEM::resetRecords(); }
    void TearDown() override { SUBSYSTEM::resetRecords(); }
};

TEST_F(EngineAndToolGrid, BothProgramsLayTheSameGridOverOneModel) {
    // The grid lines in hundredths: x from 1000 m, y from 2000 m.
    const std::vector<int64_t> x = {100000, 101000, 102000, 103000, 104000};
    const std::vector<int64_t> y = {200000, 201000, 202000, 203000};
    GRID_OUTLINE.m = 4;
    GRID_OUTLINE.n = 3;
    GRID_OUTLINE.l = 1;
    GRID_OUTLINE.xCentimetres = x;
    GRID_OUTLINE.yCentimetres = y;
    setMagnifier(1, 2, 3, 2, 2, 1, 1, 2, 2, 1);
    const auto block = magnifierBlock();
    std::copy(block.begin(), block.end(), TLV::STRUCTURE.magnify.begin());
    GEOISOL::mainColumns() = 4;
    GEOISOL::mainRows() = 3;
    GEOISOL::mainLayers() = 1;
    for (int32_t i = 1; i <= 5; ++i) GEOISOL::mainXLine(i) = static_cast<int32_t>(x[static_cast<size_t>(i - 1)]);
    for (int32_t j = 1; j <= 4; ++j) GEOISOL::mainYLine(j) = static_cast<int32_t>(y[static_cast<size_t>(j - 1)]);

    // The elements: the main cells but the two refined ones, then the 8
    // cells of the refinement. The engine's rows carry 14 reals (the
    // rectangle left at 0: the engine takes it from its lines), the tool's
    // 12.
    std::vector<float> engineTopology, toolTopology;
    auto add = [&](int32_t r, int32_t c, int32_t w) {
        std::vector<float> row(14, 0.0f);
        row[0] = static_cast<float>(r);
        row[1] = static_cast<float>(c);
        row[2] = static_cast<float>(w);
        row[3] = 1.0f;
        row[6] = 90.0f;
        row[9] = 5.0f;
        engineTopology.insert(engineTopology.end(), row.begin(), row.end());
        toolTopology.insert(toolTopology.end(), row.begin(), row.begin() + 12);
    };
    for (int32_t j = 1; j <= 3; ++j)
        for (int32_t i = 1; i <= 4; ++i)
            if (!(j == 2 && (i == 2 || i == 3))) add(0, i, j);
    for (int32_t j = 1; j <= 2; ++j)
        for (int32_t i = 1; i <= 4; ++i) add(1, i, j);
    const size_t n = toolTopology.size() / 12;

    std::vector<CellRecord> engineCells(n), toolKeys(n);
    std::vector<CellGeometry> engineGeometry(n), toolGeometry(n);
    int32_t status = 0;
    ::ISOTOPO(engineTopology, engineCells, engineGeometry, status);
    ASSERT_EQ(status, 0);
    GEOISOL::ISOTOPO(toolTopology, toolKeys, toolGeometry, status);
    ASSERT_EQ(status, 0);
    for (size_t e = 0; e < n; ++e) {
        EXPECT_DOUBLE_EQ(engineGeometry[e].x, toolGeometry[e].x) << e;
        EXPECT_DOUBLE_EQ(engineGeometry[e].width, toolGeometry[e].width) << e;
        EXPECT_DOUBLE_EQ(engineGeometry[e].y, toolGeometry[e].y) << e;
        EXPECT_DOUBLE_EQ(engineGeometry[e].height, toolGeometry[e].height) << e;
    }
    // A refinement cell by hand: column 3, row 2 of the refinement over
    // 1010 .. 1030 x 2010 .. 2020 is 1020 .. 1025 x 2015 .. 2020.
    EXPECT_DOUBLE_EQ(toolGeometry[12].x, 1022.5);
    EXPECT_DOUBLE_EQ(toolGeometry[12].height, 5.0);

    std::vector<double> ex(6000), ey(6000), tx(6000), ty(6000), work(6000);
    int32_t enx = 0, eny = 0, tnx = 0, tny = 0;
    ::ISOXYN(engineGeometry, 1000.0, 1040.0, 2000.0, 2030.0, ex, ey, work, enx, eny, status);
    ASSERT_EQ(status, 0);
    GEOISOL::ISOXYN("", toolGeometry, 1000.0, 1040.0, 2000.0, 2030.0, tx, ty, work, tnx, tny, status);
    ASSERT_EQ(status, 0);
    ex.resize(static_cast<size_t>(enx));
    ey.resize(static_cast<size_t>(eny));
    tx.resize(static_cast<size_t>(tnx));
    ty.resize(static_cast<size_t>(tny));
    EXPECT_EQ(ex, tx);
    EXPECT_EQ(ey, ty);
    // x: the edges and centres of the 10 m cells every 5 m (9 lines) and
    // the centres of the four 5 m cells; y: 7 lines and two centres.
    EXPECT_EQ(tnx, 13);
    EXPECT_EQ(tny, 9);

    for (auto& c : engineCells) c.layer = -c.layer;
    for (auto& k : toolKeys) k.layer = -k.layer;
    const std::vector<float> values(n, 1.0f);
    const size_t nodes = static_cast<size_t>(tnx * tny);
    std::vector<float> ev(nodes), tv(nodes);
    std::vector<int32_t> em(nodes), tm(nodes);
    LayerSelection selection;
    ::ISORAY(values, engineCells, engineGeometry, 0, ex, ey, ev, em, selection, status);
    GEOISOL::ISORAY(values, toolKeys, toolGeometry, 0, tx, ty, tv, tm, GEOISOL::LayerTable{}, status);
    EXPECT_EQ(ev, tv);
    EXPECT_EQ(em, tm);
    // The border of the refinement is shared: node (1010, 2015) lies on
    // it; node (1017.5, 2015) inside it.
    EXPECT_EQ(tx[2], 1010.0);
    EXPECT_EQ(ty[4], 2015.0);
    EXPECT_EQ(tx[5], 1017.5);
    EXPECT_EQ(tm[static_cast<size_t>(4 * tnx + 2)], CONTOURGRID::kShared);
    EXPECT_EQ(tm[static_cast<size_t>(4 * tnx + 5)], 1);
    EXPECT_EQ(tm[0], 0);
}

}  // namespace
