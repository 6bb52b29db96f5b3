// The aquifer extent of a contour map: the outline of the nodes with values
// and of the dry cells, the background shading of the aquifer cells, and the
// topography layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/pit_lake_fixture.h"

namespace {

namespace fs = std::filesystem;

class AquiferExtent : public PitLakeFixture {
  protected:
    // A grid of n x n nodes 10 m apart from (0, 0), every node with a value.
    void grid(int n) {
        n_ = n;
        gx_.clear();
        for (int k = 0; k < n; ++k) gx_.push_back(10.0 * k);
        data_.gridX = gx_;
        data_.gridY = gx_;
        data_.nx = data_.ny = n;
        values_.assign(static_cast<size_t>(n * n), 5.0f);
        codes_.assign(static_cast<size_t>(n * n), 0);
        data_.nodeValues = values_;
        data_.nodeCodes = codes_;
        data_.options = &options_;
        data_.xmin = data_.ymin = 0.0;
        data_.xmax = data_.ymax = 10.0 * (n - 1);
        data_.selection.flags.assign(CONTOUR::kSelectionFlagsPerLevel, 0);
        data_.selection.set(0, 1);
        fs::create_directories(tempDir() / "tmp");
    }
    float& value(int i, int j) { return values_[static_cast<size_t>(j * n_ + i)]; }
    // A cell of layer 1 (selected: layer negated) centred at (x, y).
    void cell(int32_t column, int32_t row, double x, double y, double w, float thickness = 10.0f, int32_t layer = -1) {
        CellRecord c;
        c.refinement = 0;
        c.column = column;
        c.row = row;
        c.layer = layer;
        c.thicknessBits = std::bit_cast<int32_t>(thickness);
        cells_.push_back(c);
        geometry_.push_back({x, w, y, w});
        data_.cells = cells_;
        data_.geometry = geometry_;
        data_.maxColumn = std::max(data_.maxColumn, column);
        data_.maxRow = std::max(data_.maxRow, row);
        table_.assign(static_cast<size_t>((data_.maxRefinement + 1) * data_.maxColumn * data_.maxRow), 0.0f);
        data_.cellTable = table_;
    }
    std::string bln() { return (tempDir() / "tmp" / "jso.bln").string(); }
    std::vector<ContourElement> run() {
        int32_t status = 0;
        ISOBLN(data_, bln(), status);
        EXPECT_EQ(status, 0) << output();
        return fs::exists(bln()) ? readContourElements(bln()) : std::vector<ContourElement>{};
    }
    static std::vector<std::pair<double, double>> points(const ContourElement& e) {
        std::vector<std::pair<double, double>> p;
        for (size_t k = 0; k < e.x.size(); ++k) p.emplace_back(e.x[k], e.y[k]);
        return p;
    }

    int n_ = 0;
    ContourOptions options_;
    ContourJobData data_;
    std::vector<double> gx_;
    std::vector<float> values_, table_;
    std::vector<int32_t> codes_;
    std::vector<CellRecord> cells_;
    std::vector<CellGeometry> geometry_;
};

using Points = std::vector<std::pair<double, double>>;

TEST_F(AquiferExtent, EveryNodeWithAValueGivesTheBorder) {
    grid(5);
    const auto e = run();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].kind, -1);
    EXPECT_EQ(e[0].text, "gwl distribution");
    EXPECT_EQ(e[1].pen, 4);
    EXPECT_EQ(e[1].colour, 1);
    EXPECT_EQ(e[1].type, 1);
    EXPECT_EQ(e[1].kind, 0);
    EXPECT_EQ(points(e[1]), (Points{{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}));
}

TEST_F(AquiferExtent, NodesOutsideTheAquifer) {
    struct Case {
        const char* what;
        float value;
        int32_t code;
        bool square;  // a square through the eight neighbours
    };
    for (const Case& c : {Case{"outside", CONTOUR::kOutside, 0, true}, Case{"dry", CONTOUR::kDry, 0, false},
                          Case{"pit above the water", CONTOUR::kOutside, CONTOUR::kPitAboveWater, false},
                          Case{"lake", CONTOUR::kOutside, 100, false}}) {
        SCOPED_TRACE(c.what);
        grid(5);
        value(2, 2) = c.value;
        codes_[2 * 5 + 2] = c.code;
        const auto e = run();
        ASSERT_EQ(e.size(), c.square ? 3u : 2u);
        if (c.square) {
            // The border first (it starts at the origin), then the square.
            EXPECT_EQ(points(e[1]), (Points{{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}));
            EXPECT_EQ(points(e[2]), (Points{{10, 10}, {10, 30}, {30, 30}, {30, 10}, {10, 10}}));
        }
    }
}

TEST_F(AquiferExtent, MoreSegmentsThanTheCapacity) {
    // Outside nodes at every third node in both directions, each alone
    // among nodes with values: four segments each, 10000 of them.
    grid(300);
    for (int j = 1; j < 300; j += 3)
        for (int i = 1; i < 300; i += 3) value(i, j) = CONTOUR::kOutside;
    int32_t status = 0;
    ISOBLN(data_, bln(), status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Insufficient memory -    32 k bytes are missing"), std::string::npos) << output();
    const auto t = traceback();
    EXPECT_NE(std::find(t.begin(), t.end(), "isobln"), t.end());
    EXPECT_FALSE(fs::exists(bln()));
}

TEST_F(AquiferExtent, TwoDryCellsGiveOneOutline) {
    grid(6);
    // Two cells of 10 m centred on nodes (2, 2) and (3, 2), both dry.
    cell(1, 1, 20.0, 20.0, 10.0);
    cell(2, 1, 30.0, 20.0, 10.0);
    value(2, 2) = CONTOUR::kDry;
    value(3, 2) = CONTOUR::kDry;
    const auto e = run();
    ASSERT_EQ(e.size(), 3u);
    // After the aquifer-extent line, without a layer element of its own.
    const ContourElement& d = e[2];
    EXPECT_EQ(d.pen, 3);
    EXPECT_EQ(d.colour, 9);
    EXPECT_EQ(d.type, 2);
    // Six sides (the shared one cancels), seven points. The cells are
    // visited from the last: the right cell's sides (bottom, top, left,
    // right), then the left cell's, whose right side cancels the right
    // cell's left side, its own left side taking that place in the list,
    // where the chain starts (first end (15, 15), first in the list).
    EXPECT_EQ(points(d), (Points{{15, 15}, {15, 25}, {25, 25}, {35, 25}, {35, 15}, {25, 15}, {15, 15}}));
}

TEST_F(AquiferExtent, BackgroundShading) {
    grid(5);
    options_.backgroundColour = 3;
    // Two layers of one cell (both selected): one rectangle; a thin cell:
    // none; a cell that only touches the window's right edge: none.
    cell(1, 1, 10.0, 10.0, 10.0, 10.0f, -1);
    cell(1, 1, 10.0, 10.0, 10.0, 10.0f, -2);
    cell(2, 1, 20.0, 10.0, 10.0, 0.01f, -1);
    cell(3, 1, 45.0, 10.0, 10.0, 10.0f, -1);
    const auto e = run();
    EXPECT_TRUE(e.empty());  // no aquifer-extent lines
    const std::string bls = (tempDir() / "tmp" / "jso.bls").string();
    const auto s = readContourElements(bls);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].kind, -1);
    EXPECT_EQ(s[0].text, "GWL distribution");
    EXPECT_EQ(s[1].kind, 1);
    EXPECT_EQ(s[1].pen, 10);
    EXPECT_EQ(s[1].colour, 3);
    EXPECT_EQ(points(s[1]), (Points{{5, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 5}}));
    // Without marks: every element of a selected layer, drawn whole.
    cells_.clear();
    geometry_.clear();
    cell(1, 1, 10.0, 10.0, 10.0, 10.0f, 1);
    cell(1, 1, 10.0, 10.0, 10.0, 10.0f, 1);
    cell(2, 1, 20.0, 10.0, 10.0, 10.0f, 2);  // layer 2 not selected
    run();
    const auto u = readContourElements(bls);
    ASSERT_EQ(u.size(), 3u);
    EXPECT_EQ(u[0].text, "GWL distribution");
}

TEST_F(AquiferExtent, Topography) {
    grid(5);
    options_.showTopography = true;
    // No topography file: nothing, and the lines are drawn.
    EXPECT_EQ(run().size(), 2u);
    EXPECT_FALSE(fs::exists(tempDir() / "tmp" / "jso.top"));
    // The model's file: clipped to the model extent (0..40).
    writeLines((folderOf("isoline") / "plane.top").string(), {element(0, 12.0f, {-20.0, 20.0}, {20.0, 20.0})});
    run();
    const auto t = readContourElements((tempDir() / "tmp" / "jso.top").string());
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back().x.front(), 0.0);
    EXPECT_EQ(t.back().x.back(), 20.0);
}

}  // namespace
