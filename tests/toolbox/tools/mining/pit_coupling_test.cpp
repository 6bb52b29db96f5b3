// The pit-lake coupling's computations on small models made in the test:
// the selection checked against an own segment test of every triangle edge
// against every cell side, the heights against planes by hand, the cut-off
// and the coupling decisions case by case.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "toolbox/launcher/dlgtemplates.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/measured_services.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/pit_coupling_model.h"

namespace {

namespace fs = std::filesystem;
using PITCOUPLING::PitElement;
using PITMODEL::Block;
using PITMODEL::Surface;

class PitCoupling : public PitCouplingFixture {};

// Our own test whether segment P-Q meets segment A-B (touching counts),
// by the signs of the orientations.
bool segmentsMeet(double px, double py, double qx, double qy, double ax, double ay, double bx, double by) {
    auto orient = [](double x1, double y1, double x2, double y2, double x3, double y3) {
        const double v = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
        return v > 1e-9 ? 1 : v < -1e-9 ? -1 : 0;
    };
    const int o1 = orient(px, py, qx, qy, ax, ay), o2 = orient(px, py, qx, qy, bx, by);
    const int o3 = orient(ax, ay, bx, by, px, py), o4 = orient(ax, ay, bx, by, qx, qy);
    if (o1 == 0 && o2 == 0) return false;  // collinear segments never count
    return o1 * o2 <= 0 && o3 * o4 <= 0;
}

// The elements whose footprint some triangle edge crosses and whose height
// range meets the values' range, computed from the triangles and the grid.
std::set<int> expectedSelection(const Surface& s) {
    std::set<int> out;
    const float zmin = *std::min_element(s.z.begin(), s.z.end()), zmax = *std::max_element(s.z.begin(), s.z.end());
    const auto& el = PITCOUPLING::data().elements;
    for (size_t e = 0; e < el.size(); ++e) {
        const PitElement& p = el[e];
        if (zmin > p.zbot + p.thick || p.zbot > zmax) continue;
        const double xa = p.xc - p.dx / 2, xb = p.xc + p.dx / 2, ya = p.yc - p.dy / 2, yb = p.yc + p.dy / 2;
        const double sides[4][4] = {{xa, ya, xb, ya}, {xa, yb, xb, yb}, {xb, ya, xb, yb}, {xa, ya, xa, yb}};
        bool met = false;
        for (size_t t = 0; t + 2 < s.tri.size() && !met; t += 3)
            for (int k = 0; k < 3 && !met; ++k) {
                const auto a = static_cast<size_t>(s.tri[t + static_cast<size_t>(k)] - 1);
                const auto b = static_cast<size_t>(s.tri[t + static_cast<size_t>((k + 1) % 3)] - 1);
                for (const auto& side : sides)
                    if (segmentsMeet(s.x[a], s.y[a], s.x[b], s.y[b], side[0], side[1], side[2], side[3])) met = true;
            }
        if (met) out.insert(static_cast<int>(e + 1));
    }
    return out;
}

std::set<int> activeElements() {
    std::set<int> out;
    const auto& el = PITCOUPLING::data().elements;
    for (size_t e = 0; e < el.size(); ++e)
        if (el[e].thick > 0.0f) out.insert(static_cast<int>(e + 1));
    return out;
}

// A cone 20 m deep of radius 140 m, its centre off the cell lines, over a
// block of 10 x 10 cells of 40 m in three layers.
Block coneBlock() {
    return Block{10, 10, 3, 0.0, 0.0, 40.0, {90.0f, 80.0f, 60.0f}, {10.0f, 10.0f, 20.0f}};
}
LakeBed coneBed() {
    LakeBed bed;
    bed.polar(201.3, 198.7, 140.0, 4, 16, cone(140.0, 80.0, 100.0));
    return bed;
}

TEST_F(PitCoupling, TheSelectionKeepsExactlyTheElementsWhoseFootprintTheBedCrosses) {
    coneBlock().install(100.0f);
    const Surface s = Surface::of(coneBed());
    const std::set<int> expected = expectedSelection(s);
    PITCOUPLING::DEACTOUTELS(s.tri, s.ntri(), s.x, s.y, s.z, s.n());
    EXPECT_EQ(activeElements(), expected);
    // The cone's centre cell (column 6, row 5) lies wholly inside the
    // central fan? No: the fan's edges from the centre cross it, so it is
    // kept; a ring cell far outside is dropped.
    EXPECT_TRUE(expected.count(coneBlock().number(6, 5, 1)));
    EXPECT_FALSE(expected.count(coneBlock().number(1, 1, 1)));
    // The lowest layer (bottom 60 m, top 80 m) meets the cone's floor at
    // 80 m only at its top; the layers above the bed stay selected where
    // they are crossed.
    EXPECT_GE(PITCOUPLING::data().options.zlakemax, 80.0);
    EXPECT_LE(PITCOUPLING::data().options.zlakemax, 100.0);
}

TEST_F(PitCoupling, AnElementInsideOneTriangleWithoutTouchingItsEdgesIsDropped) {
    Block{1, 1, 1, 100.0, 100.0, 10.0, {50.0f}, {50.0f}}.install(100.0f);
    Surface s;
    s.x = {0.0, 1000.0, 0.0};
    s.y = {0.0, 0.0, 1000.0};
    s.z = {60.0f, 60.0f, 60.0f};
    s.tri = {1, 2, 3};
    PITCOUPLING::DEACTOUTELS(s.tri, 1, s.x, s.y, s.z, 3);
    EXPECT_TRUE(activeElements().empty());
    // The same element touched by an edge is kept.
    Block{1, 1, 1, 0.0, 100.0, 10.0, {50.0f}, {50.0f}}.install(100.0f);
    PITCOUPLING::DEACTOUTELS(s.tri, 1, s.x, s.y, s.z, 3);
    EXPECT_EQ(activeElements(), std::set<int>{1});
    EXPECT_DOUBLE_EQ(PITCOUPLING::data().options.zlakemax, 60.0);
}

TEST_F(PitCoupling, TheHeightMethodsGiveThePlaneValuesByHand) {
    // z = 100 + 0.1 x + 0.05 y over the cell [0, 100] x [0, 100], the
    // triangles reaching beyond it: the least 100 at (0, 0), the greatest
    // 115 at (100, 100), the means and the centre value 107.5.
    Block{1, 1, 1, 0.0, 0.0, 100.0, {50.0f}, {60.0f}}.install(120.0f);
    const Surface s = Surface::plane(-50.0, 150.0, -50.0, 150.0, 100.0, 0.1, 0.05);
    const PitElement& p = PITCOUPLING::data().elements[0];
    std::vector<float> h;
    int32_t status = 0;
    EXPECT_TRUE(PITCOUPLING::sampleHeights(p, s.tri, s.ntri(), s.x, s.y, s.z, h, status));
    ASSERT_EQ(h.size(), 25u);
    EXPECT_NEAR(h[0], 100.0, 1e-4);   // (0, 0)
    EXPECT_NEAR(h[4], 110.0, 1e-4);   // (100, 0)
    EXPECT_NEAR(h[20], 105.0, 1e-4);  // (0, 100)
    EXPECT_NEAR(h[12], 107.5, 1e-4);  // the centre
    const struct {
        int method;
        float value;
    } cases[] = {{1, 100.0f}, {2, 115.0f}, {3, 107.5f}, {4, 107.5f}, {5, 107.5f}};
    for (const auto& c : cases) {
        float v = 0.0f;
        int32_t count = 0;
        EXPECT_TRUE(PITCOUPLING::methodValue(h, c.method, v, count));
        EXPECT_NEAR(v, c.value, 1e-4) << c.method;
    }
    // The whole step: the element has no element above, so its bed is the
    // lower of its top (110) and the value.
    for (const auto& c : cases) {
        Block{1, 1, 1, 0.0, 0.0, 100.0, {50.0f}, {60.0f}}.install(120.0f);
        PITCOUPLING::data().options.zmethod = c.method;
        PITCOUPLING::CALCHEIGHT(s.tri, s.ntri(), s.x, s.y, s.z, s.n(), status);
        ASSERT_EQ(status, 0);
        EXPECT_NEAR(PITCOUPLING::data().elements[0].zbed, std::min(110.0f, c.value), 1e-4) << c.method;
        EXPECT_EQ(PITCOUPLING::data().elements[0].edge, 0);
    }
}

TEST_F(PitCoupling, TheCentreWeighsThreeTimesInTheWeightedMean) {
    std::vector<float> h(25, 20.0f);
    h[12] = 10.0f;
    const struct {
        int method;
        float value;
    } cases[] = {{1, 10.0f}, {2, 20.0f}, {3, (10.0f + 480.0f) / 25.0f}, {4, (30.0f + 480.0f) / 27.0f}, {5, 10.0f}};
    for (const auto& c : cases) {
        float v = 0.0f;
        int32_t count = 0;
        EXPECT_TRUE(PITCOUPLING::methodValue(h, c.method, v, count));
        EXPECT_NEAR(v, c.value, 1e-5) << c.method;
    }
    // Points without a value do not count; without any there is no value.
    h.assign(25, PITCOUPLING::kNoHeight);
    h[0] = 7.0f;
    float v = 0.0f;
    int32_t count = 0;
    EXPECT_TRUE(PITCOUPLING::methodValue(h, 4, v, count));
    EXPECT_FLOAT_EQ(v, 7.0f);
    EXPECT_FALSE(PITCOUPLING::methodValue(h, 5, v, count));
    h[0] = PITCOUPLING::kNoHeight;
    EXPECT_FALSE(PITCOUPLING::methodValue(h, 3, v, count));
}

TEST_F(PitCoupling, AnElementHalfOutsideTheBedIsAnEdgeAndOneWithoutValuesIsDroppedWithItsNote) {
    // The note in the installation's language.
    const std::pair<int32_t, const char*> notes[] = {{1, "k = 0 at element 2"}, {2, "k = 0 bei 2"}};
    for (const auto& [language, note] : notes) {
        SCOPED_TRACE(language);
        INSTALL.language = language;
        screen_->boxes.clear();
        // The plane covers only the western half of the first cell, none
        // of the second.
        Block{2, 1, 1, 0.0, 0.0, 100.0, {50.0f}, {60.0f}}.install(120.0f);
        const Surface s = Surface::plane(-50.0, 50.0, -50.0, 150.0, 80.0, 0.0, 0.0);
        PITCOUPLING::data().options.zmethod = 3;
        int32_t status = 0;
        PITCOUPLING::CALCHEIGHT(s.tri, s.ntri(), s.x, s.y, s.z, s.n(), status);
        ASSERT_EQ(status, 0);
        const auto& el = PITCOUPLING::data().elements;
        EXPECT_EQ(el[0].edge, -1);
        EXPECT_FLOAT_EQ(el[0].zbed, 80.0f);
        EXPECT_FLOAT_EQ(el[1].thick, 0.0f);
        EXPECT_TRUE(boxSays(note));
    }
    INSTALL.language = 1;
}

TEST_F(PitCoupling, TheCutOffKeepsThePartBelowTheBedFromAThicknessOf025) {
    const struct {
        float bed;
        bool inlake;
        float thick;
    } cases[] = {
        {49.0f, true, 0.0f},     // below the bottom: wholly in the lake
        {50.0f, true, 0.0f},     // at the bottom
        {50.24f, true, 0.0f},    // less than 0.25 left
        {50.25f, true, 0.25f},   // exactly the minimum
        {55.0f, true, 5.0f},     // cut in the middle
        {60.0f, true, 10.0f},    // at the top
        {61.0f, false, 10.0f},   // below the bed: unchanged
    };
    for (const auto& c : cases) {
        Block{1, 1, 1, 0.0, 0.0, 10.0, {50.0f}, {10.0f}}.install(c.bed);
        PITCOUPLING::CUTOFF();
        const PitElement& p = PITCOUPLING::data().elements[0];
        EXPECT_EQ(p.inlake != 0, c.inlake) << c.bed;
        EXPECT_NEAR(p.thick, c.thick, 1e-5) << c.bed;
        if (p.thick > 0.0f) {
            EXPECT_EQ(p.upper, -1) << c.bed;
        }
    }
}

// A column of cells three wide in one layer, the middle cell's neighbours
// set up case by case.
struct CouplingCase {
    const char* what;
    float middleTop, neighbourTop;  // neighbours: both sides alike
    float bed;                      // the middle cell's bed
    bool edge, alwayshor, neverver;
    double level;                   // the entered lake level
    bool vertical, horizontal;
    int sides;                      // directions counted for the length
};

TEST_F(PitCoupling, TheCouplingDecisionFollowsTheTopsOfTheNeighbours) {
    const CouplingCase cases[] = {
        {"top at the bed, neighbours as high", 60.0f, 60.0f, 60.0f, false, false, false, 1e30, true, false, 0},
        {"top at the bed, neighbours 2 m lower", 60.0f, 58.0f, 60.0f, false, false, false, 1e30, true, true, 2},
        {"neighbours 0.4 m lower: below the overlap", 60.0f, 59.6f, 60.0f, false, false, false, 1e30, true, false, 2},
        {"upper element below the bed", 60.0f, 60.0f, 61.0f, false, false, false, 1e30, true, false, 0},
        {"edge element always horizontal", 60.0f, 60.0f, 61.0f, true, true, false, 1e30, true, true, 0},
        {"edge element never vertical", 60.0f, 60.0f, 61.0f, true, false, true, 1e30, false, false, 0},
        {"a lake held below the top", 60.0f, 58.0f, 60.0f, false, false, false, 59.0, false, true, 2},
    };
    for (const auto& c : cases) {
        Block{3, 1, 1, 0.0, 0.0, 10.0, {50.0f}, {10.0f}}.install(0.0f);
        auto& el = PITCOUPLING::data().elements;
        for (PitElement& p : el) {
            p.thick = c.neighbourTop - p.zbot;
            p.inlake = -1;
            p.upper = -1;
            p.zbed = c.neighbourTop;
        }
        PitElement& m = el[1];
        m.thick = c.middleTop - m.zbot;
        m.zbed = c.bed;
        m.edge = c.edge ? -1 : 0;
        PITCOUPLING::Options& o = PITCOUPLING::data().options;
        o.alwayshor = c.alwayshor;
        o.neverver = c.neverver;
        o.zlakemax = 100.0;
        o.enteredLevel = c.level;
        int32_t status = 0;
        PITCOUPLING::CALCCOUPLING(status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(m.vercoup != 0, c.vertical) << c.what;
        EXPECT_EQ(m.horcoup != 0, c.horizontal) << c.what;
        EXPECT_FLOAT_EQ(m.nbtop, c.neighbourTop) << c.what;
        if (m.vercoup != 0) {
            EXPECT_FLOAT_EQ(m.varea, 100.0f) << c.what;
            EXPECT_FLOAT_EQ(m.vlevel, c.bed) << c.what;
        }
        if (m.horcoup != 0) {
            EXPECT_FLOAT_EQ(m.hlength, std::max(c.sides, 1) * 10.0f) << c.what;
            EXPECT_FLOAT_EQ(m.hbottom, std::max(c.neighbourTop, 50.0f)) << c.what;
            EXPECT_FLOAT_EQ(m.hdist, 5.0f) << c.what;
        }
        EXPECT_EQ(PITCOUPLING::COUNTHORIN(2), c.sides) << c.what;
    }
}

TEST_F(PitCoupling, AnUpperEdgeElementWithoutNeighboursCouplesDownToItsBottom) {
    Block{3, 1, 1, 0.0, 0.0, 10.0, {50.0f}, {10.0f}}.install(0.0f);
    auto& el = PITCOUPLING::data().elements;
    el[0].thick = el[2].thick = 0.0f;  // neither active nor in the lake
    PitElement& m = el[1];
    m.zbed = 61.0f;
    m.edge = m.upper = -1;
    PITCOUPLING::data().options.alwayshor = true;
    int32_t status = 0;
    PITCOUPLING::CALCCOUPLING(status);
    EXPECT_FLOAT_EQ(m.nbtop, PITCOUPLING::kNoNeighbour);
    EXPECT_NE(m.horcoup, 0);
    EXPECT_NE(m.vercoup, 0);
    EXPECT_FLOAT_EQ(m.hbottom, 50.0f);
    EXPECT_FLOAT_EQ(m.hlength, 10.0f);
}

}  // namespace
