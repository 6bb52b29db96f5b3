// The contour grid that both programs share: the differences between the
// engine's and the contour map tool's rules, each shown on one small case
// worked out by hand (the marks of nodes covered by elements of two layers,
// the point at which a polyline along a grid edge crosses it), and the
// parts they agree on (the lookup with far outer lines, the order in which
// extra grid lines are offered, the sort).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "foundation/contours/contour_grid.h"

namespace {

using namespace CONTOURGRID;

// Three elements over the grid x = 0, 5, 10, 15, 20 and y = 0, 10: a
// refinement-2 cell of layer 2 over 0 .. 10, a main grid cell (mark 0) of
// layer 1 over 0 .. 10 and a refinement-2 cell of layer 1 over 10 .. 20.
struct TwoLayers {
    std::vector<double> x = {0.0, 5.0, 10.0, 15.0, 20.0}, y = {0.0, 10.0};
    std::vector<CellRecord> cells = std::vector<CellRecord>(3);
    std::vector<CellGeometry> geometry = {{5.0, 10.0, 5.0, 10.0}, {5.0, 10.0, 5.0, 10.0}, {15.0, 10.0, 5.0, 10.0}};
    std::vector<int32_t> marks = {2, 0, 2}, layers = {2, 1, 1};
    TwoLayers() {
        for (auto& c : cells) c.thicknessBits = std::bit_cast<int32_t>(1.0f);
    }
    std::vector<int32_t> cover(CoverageRule rule) {
        std::vector<float> values(10);
        std::vector<int32_t> m(10);
        GridLineHints hints;
        auto choose = [&](size_t e, int32_t& mark, int32_t& layer) {
            mark = marks[e];
            layer = layers[e];
            return true;
        };
        coverNodes(cells, geometry, choose, rule, x, y, values, m, hints);
        return std::vector<int32_t>(m.begin(), m.begin() + 5);
    }
};

TEST(SharedContourGrid, TheProgramsDifferInHowTheMarksOfTwoLayersCombine) {
    TwoLayers t;
    // The engine: only layer 1's two grids meet (at x = 10); on x = 0 and 5
    // the layer-2 element does not change the mark of layer 1 (the
    // elements are laid from the last).
    EXPECT_EQ(t.cover(CoverageRule::kSharedWithinLayer), (std::vector<int32_t>{0, 0, kShared, 2, 2}));
    // The tool: marks 0 and 2 meet on x = 0 .. 10 whatever their layers.
    EXPECT_EQ(t.cover(CoverageRule::kSharedAcrossAll), (std::vector<int32_t>{kShared, kShared, kShared, 2, 2}));
}

TEST(SharedContourGrid, APolylineAlongAnEdgeCrossesItAtTheChosenPoint) {
    const std::vector<double> along = {2.0, 8.0}, line = {3.0, 3.0};
    double at = 0.0;
    // The edge 4 .. 12 on the polyline's line: its first end lies on the
    // segment; the overlap is 4 .. 8.
    ASSERT_TRUE(polylineCrossesEdge(4.0, 12.0, 3.0, along, line, CollinearPoint::kEdgeEnd, at));
    EXPECT_EQ(at, 4.0);
    ASSERT_TRUE(polylineCrossesEdge(4.0, 12.0, 3.0, along, line, CollinearPoint::kOverlapMidpoint, at));
    EXPECT_EQ(at, 6.0);
    // Beside the line: no crossing in either rule.
    EXPECT_FALSE(polylineCrossesEdge(4.0, 12.0, 3.5, along, line, CollinearPoint::kEdgeEnd, at));
}

TEST(SharedContourGrid, TheLookupNeverTakesALineAsFarAs1e38) {
    EXPECT_EQ(nearestGridLine(std::vector<double>{-1e38, 1e38}, 0.0), 0);
    EXPECT_EQ(nearestGridLine(std::vector<double>{-1e38, 4.0, 1e38}, 0.0), 2);
    EXPECT_EQ(nearestGridLine(std::vector<double>{}, 0.0), 0);
    // A NaN has no nearest line.
    EXPECT_EQ(nearestGridLine(std::vector<double>{1.0, 2.0}, std::nan("")), 0);
}

// The lookup from a remembered line gives the line of the lookup over all
// lines, whatever line it starts from: lines with equal neighbours, the
// outer lines of an empty window, values on, between, below and above the
// lines and no number, starts before the first line, at every line and
// beyond the last.
TEST(SharedContourGrid, TheLookupFromARememberedLineFindsTheSameLine) {
    std::vector<std::vector<double>> grids = {{}, {3.0}, {-1e38, 1e38}, {-1e38, 4.0, 1e38}, {1.0, 2.0, 2.0, 2.0, 5.0}};
    std::vector<double> even;
    for (int k = 0; k <= 200; ++k) even.push_back(25.0 * k);
    grids.push_back(even);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> gap(0.01, 40.0);
    std::vector<double> uneven = {0.0};
    for (int k = 0; k < 300; ++k) uneven.push_back(uneven.back() + gap(random));
    grids.push_back(uneven);
    int wrong = 0;
    for (const std::vector<double>& lines : grids) {
        std::vector<double> values = {std::nan(""), -1e39, 1e39, -1.0, 0.0, 2.0, 2.5, 4.0, 1e38};
        for (const double line : lines) {
            values.push_back(line);
            values.push_back(std::nextafter(line, -1e300));
            values.push_back(line + 0.4);
        }
        const int32_t n = static_cast<int32_t>(lines.size());
        for (const double c : values) {
            const int32_t expected = nearestGridLine(lines, c);
            for (int32_t hint = -1; hint <= n + 2; ++hint)
                if (nearestGridLine(lines, c, hint) != expected && ++wrong <= 5)
                    ADD_FAILURE() << "value " << c << " from line " << hint << " of " << n;
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The boxes of the elements found once for a map are the nearest lines of
// their corners and centres as each lookup finds them: inside the grid, on
// its lines, beyond its ends, of no width and of coordinates that are no
// number, in an order that jumps about.
TEST(SharedContourGrid, TheBoxesOfTheElementsAreTheLinesOfTheirLookups) {
    const std::vector<double> gx = {0.0, 5.0, 10.0, 12.5, 15.0, 20.0, 40.0}, gy = {-3.0, 0.0, 3.0, 6.0};
    const std::vector<CellGeometry> geometry = {{5.0, 10.0, 1.5, 3.0},   {12.5, 5.0, 4.5, 3.0},  {30.0, 20.0, 0.0, 6.0},
                                                {-5.0, 4.0, 10.0, 2.0},  {45.0, 30.0, -9.0, 1.0}, {7.5, 0.0, 3.0, 0.0},
                                                {std::nan(""), 1.0, 1.0, std::nan("")}, {2.5, 5.0, 4.5, 3.0},
                                                {17.5, 5.0, -1.5, 3.0}};
    const std::vector<CellBox> boxes = cellBoxes(geometry, gx, gy);
    ASSERT_EQ(boxes.size(), geometry.size());
    for (size_t e = 0; e < geometry.size(); ++e) {
        const CellGeometry& g = geometry[e];
        const std::array<int32_t, 6> got = {boxes[e].i1, boxes[e].ic, boxes[e].i2, boxes[e].j1, boxes[e].jc, boxes[e].j2};
        const std::array<int32_t, 6> expected = {
            nearestGridLine(gx, g.x - g.width / 2.0), nearestGridLine(gx, g.x), nearestGridLine(gx, g.x + g.width / 2.0),
            nearestGridLine(gy, g.y - g.height / 2.0), nearestGridLine(gy, g.y),
            nearestGridLine(gy, g.y + g.height / 2.0)};
        EXPECT_EQ(got, expected) << "element " << e;
    }
    EXPECT_EQ(boxes[0].i1, 1);
    EXPECT_EQ(boxes[0].i2, 3);
    EXPECT_EQ(boxes[1].ic, 4);
}

// The extra candidates come after the element lines: one within 0.05 of
// an element line is dropped, as a later element line within 0.05 of an
// extra one would be.
TEST(SharedContourGrid, ExtraLinesAreOfferedAfterTheElementLines) {
    const std::vector<CellGeometry> cell = {{5.0, 10.0, 5.0, 10.0}};
    std::vector<double> lines(10), work(10);
    int32_t n = 0, status = 0;
    buildGridLines(cell, true, 0.0, 10.0, std::vector<double>{5.04, 7.0, 7.03, 10.2}, lines, work, n, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(std::vector<double>(lines.begin(), lines.begin() + n), (std::vector<double>{0.0, 5.0, 7.0, 10.0}));
}

TEST(SharedContourGrid, TheSortOrdersRangesAroundItsSelectionLimit) {
    std::mt19937 random(11);
    for (size_t n : {0u, 1u, 2u, 10u, 11u, 12u, 100u}) {
        for (int pattern = 0; pattern < 4; ++pattern) {
            std::vector<double> a(n);
            for (size_t k = 0; k < n; ++k) {
                switch (pattern) {
                    case 0: a[k] = std::uniform_real_distribution<double>(-5.0, 5.0)(random); break;
                    case 1: a[k] = static_cast<double>(k); break;
                    case 2: a[k] = -static_cast<double>(k); break;
                    default: a[k] = 2.5; break;
                }
            }
            std::vector<double> sorted = a;
            std::sort(sorted.begin(), sorted.end());
            ISOSOR(a);
            EXPECT_EQ(a, sorted) << n << " values, pattern " << pattern;
        }
    }
}

// The layer flags: layer L of level r at 127 r + L - 1, every layer the
// cell index numbers (a deep model's layers 103 to 127 as well); layers
// outside 1 to 127, negative levels and levels beyond the flags read false
// and are not set.
TEST(ContourGrid, LayerFlagsArePlacedByLevelAndLayer) {
    std::vector<uint8_t> flags(2 * CONTOURGRID::kLayerFlagsPerLevel, 0);
    struct Case {
        int32_t level, layer;
        int64_t at;  // -1: outside
    };
    const Case cases[] = {{0, 1, 0},     {0, 102, 101}, {0, 103, 102}, {0, 127, 126}, {1, 1, 127}, {1, 103, 229},
                          {1, 127, 253}, {0, 0, -1},    {0, 128, -1},  {-1, 5, -1},  {2, 1, -1}};
    for (const Case& c : cases) {
        std::fill(flags.begin(), flags.end(), uint8_t{0});
        CONTOURGRID::setLayerFlag(flags, c.level, c.layer, true);
        const auto set = std::count(flags.begin(), flags.end(), uint8_t{1});
        EXPECT_EQ(set, c.at < 0 ? 0 : 1) << c.level << " " << c.layer;
        if (c.at >= 0) {
            EXPECT_EQ(flags[static_cast<size_t>(c.at)], 1);
        }
        EXPECT_EQ(CONTOURGRID::layerFlag(flags, c.level, c.layer), c.at >= 0);
        CONTOURGRID::setLayerFlag(flags, c.level, c.layer, false);
        EXPECT_FALSE(CONTOURGRID::layerFlag(flags, c.level, c.layer));
    }
}

}  // namespace
