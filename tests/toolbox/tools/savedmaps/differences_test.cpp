// Differences of two saved results cell by cell and the comparison table:
// identical results give zeros, a plane minus a plane the analytic
// difference in every cell, and the table's minimum, maximum and mean
// hand-computed, read back from the file the map wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "toolbox/tools/grid/comparison.h"
#include "toolbox/tools/savedmaps/geosav.h"
#include "toolbox/tools/grid/griddesc.h"
#include "foundation/store/memory.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace SAVEDMAPS;
namespace fs = std::filesystem;

class Differences : public ToolProjectFixture {
  protected:
    // 3 x 2 cells of 100 m in one layer; cell (i, j) centred at
    // (100 i - 50, 100 j - 50).
    void SetUp() override {
        ToolProjectFixture::SetUp();
        GRID::resetGridDescription();
        auto& g = GRID::gridDescription();
        g.m = 3;
        g.n = 2;
        g.l = 1;
        g.layoutKind = 2;
        for (int j = 1; j <= 2; ++j)
            for (int i = 1; i <= 3; ++i) {
                const float r[12] = {0, float(i), float(j), 1, 100.0f * i - 50, 100.0f * j - 50, 0, 100, 100, 10, 1e-4f, 0};
                topology_.insert(topology_.end(), r, r + 12);
            }
    }
    static float plane(double a, double b, double c, size_t e) {
        const double x = 100.0 * (e % 3 + 1) - 50, y = 100.0 * (e / 3 + 1) - 50;
        return static_cast<float>(a + b * x + c * y);
    }
    std::vector<float> topology_;
};

TEST_F(Differences, IdenticalResultsGiveZeros) {
    std::vector<float> h(6), same(6);
    for (size_t e = 0; e < 6; ++e) h[e] = same[e] = plane(100, 0.001, -0.002, e);
    int32_t status = -1;
    ASSERT_TRUE(differences("h_000001", "h_000002", topology_, h, same, status));
    EXPECT_EQ(status, 0);
    for (float d : h) EXPECT_EQ(d, 0.0f);
    const std::string table = fileContent(folder_ / "result" / "result" / "h_000001.cmp").empty()
                                  ? fileContent(folder_ / "result" / "h_000001.cmp")
                                  : fileContent(folder_ / "result" / "result" / "h_000001.cmp");
    ASSERT_FALSE(table.empty());
    std::istringstream in(table);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "Comparison h_000001 and h_000002");
    std::getline(in, line);
    std::getline(in, line);
    EXPECT_EQ(line.substr(0, 20), "Lupe MGWL  min(f-fc)");
    std::getline(in, line);
    std::getline(in, line);  // grid 0, layer 1
    EXPECT_EQ(line.substr(0, 8), " 0     1");
    EXPECT_EQ(line.substr(10, 10), " 0.000E+00");
    // The minimum's cell the first valid cell, the maximum's the last.
    EXPECT_EQ(line.substr(22, 10), " 0  1  1 1");
    EXPECT_EQ(line.substr(46, 10), " 0  3  2 1");
    EXPECT_EQ(line.substr(58, 10), " 0.000E+00");
    EXPECT_TRUE(boxShown("min(h1-h2) >= 0.000E+00 m"));
}

// A plane minus a plane: in every cell (a1 - a2) + (b1 - b2) x + (c1 - c2) y;
// a dry cell in either has no difference and is not counted. The
// statistics: the difference 1 + 0.01 x - 0.005 y over the five cells left.
TEST_F(Differences, APlaneMinusAPlane) {
    std::vector<float> h1(6), h2(6);
    for (size_t e = 0; e < 6; ++e) {
        h1[e] = plane(101, 0.012, -0.004, e);
        h2[e] = plane(100, 0.002, 0.001, e);
    }
    h2[4] = -1.0e38f;  // cell (2, 2) dry in the second result
    int32_t status = -1;
    ASSERT_TRUE(differences("h_000001", "h_000002", topology_, h1, h2, status));
    double sum = 0.0, lo = 1e30, hi = -1e30;
    for (size_t e = 0; e < 6; ++e) {
        if (e == 4) {
            EXPECT_LT(h1[e], -5.0e37f);
            continue;
        }
        const double x = 100.0 * (e % 3 + 1) - 50, y = 100.0 * (e / 3 + 1) - 50;
        const double d = 1.0 + 0.01 * x - 0.005 * y;
        EXPECT_NEAR(h1[e], d, 1e-4) << e;
        sum += d;
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    // By hand: cells (1,1) 1.25, (2,1) 2.25, (3,1) 3.25, (1,2) 0.75,
    // (3,2) 2.75: minimum 0.75 at (1,2), maximum 3.25 at (3,1), mean 2.05.
    EXPECT_DOUBLE_EQ(lo, 0.75);
    EXPECT_DOUBLE_EQ(hi, 3.25);
    EXPECT_NEAR(sum / 5, 2.05, 1e-12);
    fs::path file = folder_ / "result" / "result" / "h_000001.cmp";
    if (!fs::exists(file)) file = folder_ / "result" / "h_000001.cmp";
    std::istringstream in(fileContent(file));
    std::string line;
    for (int k = 0; k < 5; ++k) std::getline(in, line);
    EXPECT_EQ(line.substr(10, 10), " 7.500E-01");
    EXPECT_EQ(line.substr(22, 10), " 0  1  2 1");
    EXPECT_EQ(line.substr(34, 10), " 3.250E+00");
    EXPECT_EQ(line.substr(46, 10), " 0  3  1 1");
    EXPECT_EQ(line.substr(58, 10), " 2.050E+00");
    std::getline(in, line);  // the sum row of grid 0
    EXPECT_EQ(line.substr(3, 5), "  sum");
    std::getline(in, line);
    EXPECT_EQ(line, " ");  // no magnifier: no "all" block
    EXPECT_FALSE(std::getline(in, line));
}

}  // namespace

namespace {

using namespace SAVEDMAPS;

// The layer choice: global layers 2 to 3 of three; a magnifier refined
// into three sub-layers per layer from global layer 2 on asks which of
// them, once per global layer; a cancel there asks the global layers again.
class LayerChoice : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        GRID::resetGridDescription();
        auto& g = GRID::gridDescription();
        g.m = g.n = 10;
        g.l = 3;
        g.magnifierCount = 1;
        auto& m = g.magnifier[1];
        m.code = "01  ";
        m.name = "deep    ";
        m.kteil = 3;
        m.k1 = 2;
        m.k2 = 3;
        m.i1 = m.j1 = 2;
        m.i2 = m.j2 = 4;
        m.nl = 6;
    }
};

TEST_F(LayerChoice, RefinedLayersOfAMagnifier) {
    select(1106, 2);  // MGWL 2 ...
    select(1106, 3);  // ... to MGWL 3
    ok();
    select(1106, 3);  // global layer 2: its third sub-layer alone
    ok();
    cancel();         // global layer 3: cancelled, so the layers again
    select(1106, 3);
    ok();
    select(1106, 1);  // global layer 3: sub-layers 1 to 2
    select(1106, 2);
    ok();
    LayerFlags flags;
    int32_t first = 0;
    ASSERT_TRUE(chooseLayers(flags, first));
    EXPECT_EQ(first, 3);
    EXPECT_FALSE(flags.shown(0, 2));
    EXPECT_TRUE(flags.shown(0, 3));
    // Global layer 3 is the magnifier's sub-layers 4 to 6: 4 and 5 chosen.
    EXPECT_EQ(flags.count(1, 6), 2);
    EXPECT_TRUE(flags.shown(1, 4));
    EXPECT_TRUE(flags.shown(1, 5));
    EXPECT_EQ(window().shownDialogs[1].text(1102), "MGWL  2: Select MGWL for deep");
    EXPECT_EQ(window().shownDialogs[1].items(1106).size(), 3u);
    EXPECT_TRUE(window().scriptDone());
    cancel();
    EXPECT_FALSE(chooseLayers(flags, first));
}

}  // namespace

namespace {

// The unit of the boundary flows of a heads map: asked once when flow
// arrays are loaded, Cancel is m3/min, not for a difference, and not when
// the flow maps' unit serves.
class BoundaryFlows : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        SAVEDMAPS::resetSavedMapChoices();
        openStore();
    }
};

TEST_F(BoundaryFlows, AskedOncePerToolRun) {
    auto& c = SAVEDMAPS::savedMapChoices();
    SAVEDMAPS::boundaryFlowUnit("h_202007", false);
    EXPECT_TRUE(window().shownDialogs.empty()) << "no flow arrays: no question";
    int32_t index = 0, status = 0;
    MEMDEF("qg", MEMORYMOD::kReal, 4, 3, 0, 0, 0, index, status);
    ASSERT_EQ(status, 0);
    SAVEDMAPS::boundaryFlowUnit("h_202007", true);
    EXPECT_TRUE(window().shownDialogs.empty()) << "a difference: no question";
    select(1082, 4);  // m3/d
    ok();
    SAVEDMAPS::boundaryFlowUnit("h_202007", false);
    EXPECT_EQ(c.boundaryFlowUnit, 4);
    EXPECT_DOUBLE_EQ(c.boundaryFlowFactor, 86400.0);
    SAVEDMAPS::boundaryFlowUnit("h_202007", false);
    EXPECT_EQ(window().shownDialogs.size(), 1u);
    // A new start of the tool clears it; Cancel takes m3/min.
    c.boundaryFlowUnit = 0;
    cancel();
    SAVEDMAPS::boundaryFlowUnit("h_202007", false);
    EXPECT_EQ(c.boundaryFlowUnit, 2);
    EXPECT_DOUBLE_EQ(c.boundaryFlowFactor, 60.0);
    // The flow maps' unit serves when it is one of the four.
    c.boundaryFlowUnit = 0;
    c.flowUnit = 3;
    SAVEDMAPS::boundaryFlowUnit("h_202007", false);
    EXPECT_EQ(c.boundaryFlowUnit, 0);
    EXPECT_EQ(window().shownDialogs.size(), 2u);
}

}  // namespace
