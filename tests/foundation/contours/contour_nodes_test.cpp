// The shared pieces of the contour grid's node values that need no grid
// run: which solve a system takes under each program's rules, the element
// choice of the edge interpolation, the stacked-neighbour test, the store
// of face lines and the layer file beside a map.
#include "foundation/contours/contour_nodes.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <vector>

namespace {

using namespace CONTOUR_NODES;

void solve(std::span<double>, std::span<double>, std::span<const int32_t>, std::span<double>,
           std::span<double>, float&, int32_t, int32_t, int32_t&, int32_t&) {}

TEST(ContourNodes, TheRulesChooseTheSolve) {
    struct Case {
        const char* what;
        GapFillRules rules;
        int64_t nodes;
        bool cut, multigrid;
    };
    GapFillRules toolWithMultigrid = toolGapFillRules(false, false);
    toolWithMultigrid.multigrid = &solve;
    const Case cases[] = {
        {"engine, at the limit", engineGapFillRules(100000000, &solve), 100000000, false, false},
        {"engine, above it", engineGapFillRules(100000000, &solve), 100000001, false, true},
        {"engine, above it with a cut link", engineGapFillRules(100000000, &solve), 100000001, true, true},
        {"engine without a multigrid solve", engineGapFillRules(100000000, nullptr), 100000001, false, false},
        {"tool, a cut link keeps the conjugate gradients", toolWithMultigrid, 100000001, true, false},
        {"tool, no cut link", toolWithMultigrid, 100000001, false, true},
        {"tool as built: no multigrid solve", toolGapFillRules(true, true), 100000001, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(takesMultigrid(c.nodes, c.cut, c.rules), c.multigrid) << c.what;
    EXPECT_EQ(toolGapFillRules(true, false).tolerance, 1e-6f);
    EXPECT_EQ(toolGapFillRules(false, false).tolerance, 1e-5f);
    EXPECT_EQ(toolGapFillRules(false, false).longestRun, 80);
    EXPECT_EQ(engineGapFillRules(1, nullptr).longestRun, 0);
}

TEST(ContourNodes, EdgeElementsAreChosenByLayerAndThickness) {
    EXPECT_TRUE(edgeElementChosen(-2, 0.011f, 0, 0.011f));
    EXPECT_FALSE(edgeElementChosen(-2, 0.0109f, 0, 0.011f));
    EXPECT_FALSE(edgeElementChosen(2, 5.0f, 0, 0.011f));
    EXPECT_TRUE(edgeElementChosen(3, 5.0f, 3, 0.011f));
    EXPECT_FALSE(edgeElementChosen(-3, 5.0f, 3, 0.011f));
    EXPECT_FALSE(edgeElementChosen(-1, std::bit_cast<float>(0x7FC00000), 0, 0.011f)) << "NaN is no thickness";
}

// Element 1 has neighbours 2 (z+) and 3 (z-): divindst words 1..7 are the
// start in the list and the group sizes x+, y+, z+, x-, y-, z-.
TEST(ContourNodes, AShownStackNeighbourHidesAnElement) {
    const std::vector<int32_t> divindst = {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<int32_t> divindex = {2, 3};
    for (bool descending : {false, true}) {
        for (size_t shown : {1u, 2u}) {
            const bool hidden = stackNeighbourShown(divindst, 8, divindex, 0, descending,
                                                    [&](size_t other) { return other == shown; });
            // Descending looks at z+ (element 2, index 1), else at z- (element 3, index 2).
            EXPECT_EQ(hidden, descending ? shown == 1 : shown == 2);
        }
    }
    EXPECT_FALSE(stackNeighbourShown(divindst, 8, divindex, 5, false, [](size_t) { return true; }))
        << "an element beyond the records";
}

TEST(ContourNodes, FaceLinesAreStoredWhileTheyFit) {
    std::vector<double> x, y;
    rebuildFaceLines(x, y, 1);
    ASSERT_EQ(x.size(), 5u);
    size_t fill = 0;
    const std::array<double, 3> a = {1, 2, 3}, b = {4, 5, 6};
    EXPECT_TRUE(appendFaceLine(x, y, fill, a, b));
    EXPECT_EQ(x, (std::vector<double>{3, 1, 2, 3, 0}));
    EXPECT_EQ(y, (std::vector<double>{3, 4, 5, 6, 0}));
    EXPECT_FALSE(appendFaceLine(x, y, fill, a, b)) << "no room: nothing written past the store";
    CellGeometry box{10, 4, 20, 6};
    std::array<double, 3> lx{}, ly{};
    EXPECT_EQ(perturbationFaceLine(box, 0.5f, 0.5f, 0.1f, lx, ly), 0);
    EXPECT_EQ(perturbationFaceLine(box, 0.1f, 0.5f, 0.1f, lx, ly), 2);
    EXPECT_EQ(lx[0], 12.0);
    EXPECT_EQ(ly[0], 17.0);
    EXPECT_EQ(ly[1], 23.0);
    EXPECT_EQ(perturbationFaceLine(box, 0.5f, 0.0f, 0.1f, lx, ly), 2);
    EXPECT_EQ(lx[1], 8.0);
}

TEST(ContourNodes, TheLayerFileLiesBesideTheMap) {
    EXPECT_EQ(layerFileBeside("/t/maps/heads.lin", "iso.lin", '/'), "/t/maps/iso.lin");
    EXPECT_EQ(layerFileBeside("/t/iso.lin  ", "iso.lin", '/'), "/t/iso.lin");
    EXPECT_EQ(layerFileBeside("plain", "jso.lin", '/'), "jso.lin");
}

// Elements without groundwater: a usable value less than 0.01 above its
// reference is marked dry or clamped to the reference minus the shift; a
// value 0.01 or more above, blanks and values of other kinds stay.
TEST(ContourNodes, DryElementsAreMarkedOrClamped) {
    const std::vector<float> reference = {10.0f, 10.0f, 10.0f, 10.0f, 10.0f};
    const std::vector<float> start = {10.005f, 9.0f, 10.02f, -1e38f, 1.70141e38f};
    struct Case {
        DryRule rule;
        float shift;
        std::vector<float> want;
    };
    const Case cases[] = {
        {DryRule::Keep, 0.0f, {10.005f, 9.0f, 10.02f, -1e38f, 1.70141e38f}},
        {DryRule::Mark, 0.0f, {kDry, kDry, 10.02f, -1e38f, 1.70141e38f}},
        {DryRule::Clamp, 0.0f, {10.0f, 10.0f, 10.02f, -1e38f, 1.70141e38f}},
        {DryRule::Clamp, 2.5f, {7.5f, 7.5f, 10.02f, -1e38f, 1.70141e38f}},
    };
    for (const Case& c : cases) {
        std::vector<float> v = start;
        dryElements(v, reference, c.shift, c.rule);
        EXPECT_EQ(v, c.want) << static_cast<int>(c.rule) << " " << c.shift;
    }
}

}  // namespace
