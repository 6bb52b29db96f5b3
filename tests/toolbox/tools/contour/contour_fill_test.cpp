// Filled iso-areas of the contour map tool: a plane on the nodes of an
// uneven contour grid, the raster cells filled between the bounds of the
// fill-zone table checked cell by cell against the plane at their centres
// (the bilinear grid holds a plane exactly); blank corners, the bounds
// themselves, the rounding of patterns, a table with equal bounds refused,
// and the stack of aquifer layers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/contours/contour_fill.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/contour/isofar.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/test_folder.h"
#include "tests/support/toolbox_fixture.h"

namespace {

using namespace GEOISOL;

class ContourFill : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("fill");
        gx = {0.0, 30.0, 50.0, 100.0, 130.0, 200.0};
        gy = {0.0, 40.0, 100.0};
        nodes.resize(gx.size() * gy.size());
        for (size_t j = 0; j < gy.size(); ++j)
            for (size_t i = 0; i < gx.size(); ++i) nodes[j * gx.size() + i] = static_cast<float>(z(gx[i], gy[j]));
    }
    void TearDown() override {
        // The line file writer closes its file before the folder goes.
        SUBSYSTEM::resetRecords();
        folder_.reset();
        ToolboxFixture::TearDown();
    }
    static double z(double x, double y) { return x / 10.0 + y / 50.0; }
    std::string file(const std::string& name) const { return (folder_->path() / name).string(); }
    std::vector<LineElement> fill(const std::string& name, int32_t nxr, int32_t nyr, const std::vector<float>& zones,
                                  int32_t& status) {
        ISOFAR(file(name), gx, gy, nodes, static_cast<int32_t>(gx.size()), static_cast<int32_t>(gy.size()), nxr, nyr,
               zones, static_cast<int32_t>(zones.size() / 4), status);
        int32_t pen = 0, closing = 0;
        if (TLV::lineFileOpen()) TLV::ISOBLNWT(file(name), 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, closing);
        if (!std::filesystem::exists(file(name))) return {};
        return readLineFile(file(name)).elements;
    }
    std::unique_ptr<TestFolder> folder_;
    std::vector<double> gx, gy;
    std::vector<float> nodes;
};

TEST_F(ContourFill, TheCellsBetweenTheBoundsAreFilledWithTheirZone) {
    // Raster 41 x 21 points: cells of 5 m; values 0 .. 22.
    // Zones: [2, 6) colour 3, patterns 1 -> 5; [6, 12] colour 4, patterns 10 -> 10.
    const std::vector<float> zones = {2, 3, 1, 5, 6, 4, 10, 10, 12, 0, 0, 0};
    int32_t status = 0;
    const auto cells = fill("zones.lin", 41, 21, zones, status);
    ASSERT_EQ(status, 0);
    size_t expected = 0;
    for (int32_t r = 1; r < 21; ++r)
        for (int32_t c = 1; c < 41; ++c) {
            const double v = z((c - 0.5) * 5.0, (r - 0.5) * 5.0);
            if (v >= 2.0 && v <= 12.0) ++expected;
        }
    ASSERT_EQ(cells.size(), expected);
    for (const LineElement& e : cells) {
        EXPECT_EQ(e.kind, 1);
        ASSERT_EQ(e.np, 5);
        EXPECT_EQ(e.x[0], e.x[4]);
        EXPECT_EQ(e.y[0], e.y[4]);
        EXPECT_NEAR(e.x[1] - e.x[0], 5.0, 1e-9);
        EXPECT_NEAR(e.y[2] - e.y[1], 5.0, 1e-9);
        EXPECT_LT(e.value, -1e37f);
        const double v = z((e.x[0] + e.x[1]) / 2.0, (e.y[0] + e.y[2]) / 2.0);
        if (v < 6.0) {
            EXPECT_EQ(e.colour, 3);
            EXPECT_EQ(e.pen, -static_cast<int32_t>(std::lround(1.0 + (v - 2.0) / 4.0 * 4.0))) << v;
        } else {
            EXPECT_EQ(e.colour, 4);
            EXPECT_EQ(e.pen, -10);
        }
    }
}

TEST_F(ContourFill, ABlankCornerLeavesItsCellsEmptyUnlessTheLastBoundIsAsHigh) {
    nodes[2 * gx.size() + 5] = 1.70141e38f;  // the node (6, 3) at the upper right
    int32_t status = 0;
    // All values in range: only the cells in the blank grid cell (x > 130, y > 40) are missing.
    auto cells = fill("blank.lin", 41, 21, {-100, 1, 0, 0, 100, 0, 0, 0}, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(cells.size(), 40u * 20u - 14u * 12u);
    // A last bound of 1.70141e38 takes the blank cells too.
    cells = fill("blank2.lin", 41, 21, {-100, 1, 0, 0, 1.70141e38f, 0, 0, 0}, status);
    EXPECT_EQ(cells.size(), 40u * 20u);
}

TEST_F(ContourFill, BoundsAndPatternRounding) {
    // A value on bound(k) lies in zone k; on the last bound in the last zone.
    const std::vector<float> zones = {0, 1, 0, 0, 5, 2, 0, 0, 10, 0, 0, 0};
    int32_t k = 0;
    double f = 0.0;
    ASSERT_TRUE(CONTOURFILL::zoneOf(zones, 3, 5.0f, k, f));
    EXPECT_EQ(k, 2);
    EXPECT_EQ(f, 0.0);
    ASSERT_TRUE(CONTOURFILL::zoneOf(zones, 3, 10.0f, k, f));
    EXPECT_EQ(k, 2);
    EXPECT_EQ(f, 1.0);
    EXPECT_FALSE(CONTOURFILL::zoneOf(zones, 3, 10.5f, k, f));
    EXPECT_FALSE(CONTOURFILL::zoneOf(zones, 0, 1.0f, k, f));
    // One row: only its bound is in range.
    EXPECT_TRUE(CONTOURFILL::zoneOf(zones, 1, 0.0f, k, f));
    EXPECT_FALSE(CONTOURFILL::zoneOf(zones, 1, 0.5f, k, f));
    // Patterns 2.5 and -2.5: the map -3 and 3, the layer stack 3 and -2, the engine 3 and -2.
    const std::vector<float> half = {0, 1, 2.5f, 2.5f, 1, 0, 0, 0};
    const std::vector<float> minus = {0, 1, -2.5f, -2.5f, 1, 0, 0, 0};
    EXPECT_EQ(CONTOURFILL::pattern(CONTOURFILL::PatternRule::kToolNegated, half, 1, 0.0), -3);
    EXPECT_EQ(CONTOURFILL::pattern(CONTOURFILL::PatternRule::kToolLayers, half, 1, 0.0), 3);
    EXPECT_EQ(CONTOURFILL::pattern(CONTOURFILL::PatternRule::kToolNegated, minus, 1, 0.0), 3);
    EXPECT_EQ(CONTOURFILL::pattern(CONTOURFILL::PatternRule::kToolLayers, minus, 1, 0.0), -2);
    EXPECT_EQ(CONTOURFILL::pattern(CONTOURFILL::PatternRule::kEngine, minus, 1, 0.0), -2);
    // Through the map's raster: a pattern of 2.5 everywhere is written as -3.
    int32_t status = 0;
    const auto cells = fill("half.lin", 3, 3, {-100, 2, 2.5f, 2.5f, 100, 0, 0, 0}, status);
    ASSERT_EQ(cells.size(), 4u);
    for (const auto& e : cells) EXPECT_EQ(e.pen, -3);
}

TEST_F(ContourFill, AZoneOfNoWidthIsRefusedAndARasterWithoutCellsFillsNothing) {
    int32_t status = 0;
    const auto cells = fill("equal.lin", 41, 21, {0, 1, 0, 0, 5, 2, 0, 0, 5, 3, 0, 0, 10, 0, 0, 0}, status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(cells.empty());
    EXPECT_FALSE(std::filesystem::exists(file("equal.lin")));
    EXPECT_EQ(traceback().back(), "isofar");
    ASSERT_FALSE(screen().boxes.empty());
    bool shown = false;
    for (const auto& b : screen().boxes)
        for (const auto& l : ScreenRecorder::lines(b)) shown = shown || l.find("do not ascend") != std::string::npos;
    std::string all;
    for (const auto& b : screen().boxes)
        for (const auto& l : ScreenRecorder::lines(b)) all += l + "|";
    EXPECT_TRUE(shown) << all << console_.output();
    // A raster of one point in y: no cell, no file, status 0.
    const auto none = fill("one.lin", 41, 1, {0, 1, 0, 0, 30, 0, 0, 0}, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(ContourFill, TheLayerStackTakesTheLowestLayerWithAValueInRange) {
    // Layer 1: the plane on the left half (x <= 100), blank beyond; layer 2:
    // the value 20 everywhere. Zones [0, 15) colour 5 and [15, 25] colour 0.
    const size_t plane = gx.size() * gy.size();
    std::vector<float> layers(2 * plane);
    for (size_t j = 0; j < gy.size(); ++j)
        for (size_t i = 0; i < gx.size(); ++i) {
            layers[j * gx.size() + i] = gx[i] <= 100.0 ? static_cast<float>(z(gx[i], gy[j])) : 1.70141e38f;
            layers[plane + j * gx.size() + i] = 20.0f;
        }
    const std::vector<float> zones = {0, 5, 1, 1, 15, 0, 2, 2, 25, 0, 0, 0};
    std::vector<float> buffer(plane);
    std::vector<int8_t> raster(2 * 41 * 21);
    int32_t status = 0;
    ISOFARV(file("stack.lin"), {gx, gy, static_cast<int32_t>(gx.size()), static_cast<int32_t>(gy.size())},
            buffer, 2, layers, raster, 41, 21, zones, 3, status);
    ASSERT_EQ(status, 0);
    int32_t pen = 0;
    TLV::ISOBLNWT(file("stack.lin"), 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    const auto cells = readLineFile(file("stack.lin")).elements;
    // Layer 2 is in the colour-0 zone (never written); layer 1 fills the
    // left half where its value is below 15: all cells with x < 100.
    size_t expected = 0;
    for (int32_t r = 1; r < 21; ++r)
        for (int32_t c = 1; c < 21; ++c)
            if (z((c - 0.5) * 5.0, (r - 0.5) * 5.0) < 15.0) ++expected;
    ASSERT_EQ(cells.size(), expected);
    for (const auto& e : cells) {
        EXPECT_LT(e.x[1], 100.0 + 1e-9);
        EXPECT_EQ(e.colour, 5);
        EXPECT_EQ(e.pen, 1) << "not negated";
    }
    // A byte raster too small for the raster is refused before any write.
    std::vector<int8_t> small(10);
    ISOFARV(file("small.lin"), {gx, gy, static_cast<int32_t>(gx.size()), static_cast<int32_t>(gy.size())},
            buffer, 2, layers, small, 41, 21, zones, 3, status);
    EXPECT_GT(status, 0);
    EXPECT_FALSE(std::filesystem::exists(file("small.lin")));
}

}  // namespace
