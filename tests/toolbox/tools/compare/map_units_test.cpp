// The comparison's contour maps start as every map tool starts: the unit of
// the maps is not decided, the contour maps' and the parameter maps' alike.
// A parameter map in centimetres, then the comparison (its run file not
// chosen), then a parameter map: the centimetre question comes again.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "tests/support/grid_tool_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotexport/cutout.h"
#include "toolbox/tools/compare/tlcomiso.h"
#include "toolbox/tools/contour/isomax.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/grid/planextent.h"

namespace {

class ComparisonMapUnits : public GridToolFixture {
  protected:
    void SetUp() override {
        GridToolFixture::SetUp();
        PLOTEXPORT::resetLimitsNote();
        openStore(64);
        int32_t status = 0;
        std::string clip;
        ASSERT_TRUE(PLOTEXPORT::cutOutPath(clip, status));
        std::filesystem::remove(clip);
    }
    // Geopara's extent on the lines of a strip of 10 x 1 cells of 4 m from
    // x 1000 m, y 2000 m, as the parameter table loads them (hundredths of
    // metres).
    static std::array<double, 4> parameterMap(int32_t& status) {
        auto& g = GRID::gridDescription();
        g = GRID::GridDescription{};
        g.m = 10;
        g.n = 1;
        g.l = g.nz = 1;
        g.mx = 11;
        g.ny = 2;
        for (int32_t i = 1; i <= g.mx; ++i) g.gx[static_cast<size_t>(i)] = (1000 + 4 * (i - 1)) * int64_t{100};
        for (int32_t j = 1; j <= g.ny; ++j) g.gy[static_cast<size_t>(j)] = (2000 + 4 * (j - 1)) * int64_t{100};
        int32_t count = 0, columns = 0, rows = 0, layers = 0;
        std::array<double, 4> w{};
        GRID::GEOPMAX(count, columns, rows, layers, w[0], w[1], w[2], w[3], status);
        return w;
    }
    int32_t questions() {
        int32_t n = 0;
        for (const auto& d : window().shownDialogs)
            n += d.text(10761) == "Do you want to show parameter maps in cm" ? 1 : 0;
        return n;
    }
};

// By hand: the strip is x 1000 to 1040 m, y 2000 to 2004 m; in centimetres
// 100000 to 104000 and 200000 to 200400. The second parameter map is asked
// again and, answered No, lies at 1000 to 1040 m, where it was drawn in
// centimetres without a question while the comparison left the parameter
// maps' unit as it found it.
TEST_F(ComparisonMapUnits, TheComparisonSetsTheParameterMapsUnitBack) {
    int32_t status = 0;
    pressLabelled("Yes");
    ok();  // the limits dialog as proposed
    EXPECT_EQ(parameterMap(status), (std::array<double, 4>{100000, 104000, 200000, 200400}));
    ASSERT_EQ(status, 0);
    ASSERT_EQ(GRID::planExtentState().planUnit, 2);

    cancel();  // the comparison's file of run 1: none, the end
    std::vector<double> x(100000), y(100000);
    std::string save = (folder_ / "save").string() + "/";
    std::filesystem::create_directories(save);
    COMPARE::TLCOMISO(x, y, save, "idle", status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();
    EXPECT_EQ(GRID::planExtentState().planUnit, 0);
    EXPECT_EQ(TLV::DRAW.planUnitsPerMetre, 1);

    if (const int32_t l = MEMNR(ARR::limits); l != 0) MEMDEL(l, status);
    GRID::resetGridDescription();
    pressLabelled("No");
    const int32_t asked = questions();
    EXPECT_EQ(parameterMap(status), (std::array<double, 4>{1000, 1040, 2000, 2004}));
    ASSERT_EQ(status, 0);
    EXPECT_EQ(questions(), asked + 1);
    EXPECT_EQ(GRID::gridDescription().gx[3], int64_t{100800});
}

}  // namespace
