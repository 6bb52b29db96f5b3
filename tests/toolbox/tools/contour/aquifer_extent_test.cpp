// The aquifer extent of a contour map, on small grids worked out by hand:
// the border of a grid with values everywhere, the square around one
// blanked node (a pit or lake node draws none), two empty cells side by
// side as one rectangle without their shared edge, the cells in the
// background colour, and a full segment list. The blanking layer is read
// back by the tests' own reader; the areas are checked by the shoelace
// formula.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "isoblnwt.h"
#include "isobln.h"
#include "lake_bed.h"
#include "line_file_reader.h"
#include "tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;

class ContourExtentLayer : public ToolProjectFixture {
  protected:
    void TearDown() override {
        TLV::resetLineFileWriter();
        ToolProjectFixture::TearDown();
    }
    void grid(std::vector<double> x, std::vector<double> y) {
        gx_ = std::move(x);
        gy_ = std::move(y);
        values_.assign(gx_.size() * gy_.size(), 5.0f);
        marks_.assign(values_.size(), 0);
    }
    float& value(int i, int j) { return values_[static_cast<size_t>((j - 1) * static_cast<int>(gx_.size()) + i - 1)]; }
    int32_t& mark(int i, int j) { return marks_[static_cast<size_t>((j - 1) * static_cast<int>(gx_.size()) + i - 1)]; }
    void run(int32_t& status, int32_t background = 0, size_t capacity = 32767, int32_t layer = 0) {
        std::vector<double> c1(capacity), c2(capacity);
        GEOISOL::LayerTable layers;
        layers.resize(0);
        layers.set(1, 0);
        GEOISOL::ISOBLN(keys_, geometry_, layer, layers, gx_.front(), gx_.back(), gy_.front(), gy_.back(), values_,
                        static_cast<int32_t>(gx_.size()), static_cast<int32_t>(gy_.size()), marks_, gx_, gy_, c1, c2,
                        bln(), cellMarks_, 0, 3, 2, background, status);
    }
    std::string bln() const { return (folder_ / "tmp" / "iso.bln").string(); }
    static double area(const LineElement& e) { return polygonArea(e.x, e.y); }
    static bool closed(const LineElement& e) { return e.x.front() == e.x.back() && e.y.front() == e.y.back(); }
    std::vector<double> gx_, gy_;
    std::vector<float> values_;
    std::vector<int32_t> marks_;
    std::vector<CellRecord> keys_;
    std::vector<CellGeometry> geometry_;
    std::vector<float> cellMarks_ = std::vector<float>(6, 0.0f);
};

// Values everywhere: the border alone, one closed line of five points from
// (0, 0) along the first row. One blanked node (3, 3) of the x and y lines
// 0, 10, .. 40: the closed square of the lines 10 and 30 around it, 400 in
// area. The same node as a pit (mark -1) or a lake node (mark 100): no
// square.
TEST_F(ContourExtentLayer, TheBorderAndTheSquareAroundABlankedNode) {
    grid({0, 10, 20, 30, 40}, {0, 10, 20, 30, 40});
    int32_t status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    LineFile f = readLineFile(bln());
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[0].kind, -1);
    EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "GWL distribution");
    const LineElement& border = f.elements[1];
    EXPECT_EQ(border.x, (std::vector<double>{0, 40, 40, 0, 0}));
    EXPECT_EQ(border.y, (std::vector<double>{0, 0, 40, 40, 0}));
    EXPECT_EQ(border.pen, 4);
    EXPECT_EQ(border.colour, 1);
    EXPECT_EQ(border.style, 1);
    value(3, 3) = 2e38f;
    run(status);
    ASSERT_EQ(status, 0);
    f = readLineFile(bln());
    ASSERT_EQ(f.elements.size(), 3u);
    const LineElement& square = f.elements[2];
    EXPECT_TRUE(closed(square));
    EXPECT_EQ(square.x.size(), 5u);
    EXPECT_DOUBLE_EQ(area(square), 400.0);
    for (size_t k = 0; k < square.x.size(); ++k) {
        EXPECT_TRUE(square.x[k] == 10.0 || square.x[k] == 30.0);
        EXPECT_TRUE(square.y[k] == 10.0 || square.y[k] == 30.0);
    }
    for (const int32_t m : {-1, 100}) {
        mark(3, 3) = m;
        run(status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(readLineFile(bln()).elements.size(), 2u) << m;
    }
}

// Two empty cells side by side (10 to 20 and 20 to 30, 10 to 20 high),
// their centre nodes holding the empty marker: one closed line around both,
// 20 by 10, without the shared edge at x = 20 between them; its layer
// follows the extent's under the one title.
TEST_F(ContourExtentLayer, TwoEmptyCellsSideBySideGiveOneRectangle) {
    grid({5, 15, 25, 35}, {5, 15, 25});
    value(2, 2) = 1e38f;
    value(3, 2) = 1e38f;
    keys_ = {{0, 2, 2, -1}, {0, 3, 2, -1}};
    geometry_ = {{15.0, 10.0, 15.0, 10.0}, {25.0, 10.0, 15.0, 10.0}};
    int32_t status = 0;
    run(status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(bln());
    ASSERT_EQ(f.elements.size(), 3u);
    const LineElement& empty = f.elements[2];
    EXPECT_EQ(empty.pen, 3);
    EXPECT_EQ(empty.colour, 9);
    EXPECT_EQ(empty.style, 2);
    EXPECT_TRUE(closed(empty));
    EXPECT_DOUBLE_EQ(area(empty), 200.0);
    // No point of the shared edge inside the rectangle's sides: x = 20 only
    // on the top and bottom lines.
    for (size_t k = 0; k < empty.x.size(); ++k) {
        if (empty.x[k] == 20.0) {
            EXPECT_TRUE(empty.y[k] == 10.0 || empty.y[k] == 20.0);
        }
    }
    int atTwenty = 0;
    for (size_t k = 0; k + 1 < empty.x.size(); ++k) atTwenty += empty.x[k] == 20.0 && empty.x[k + 1] == 20.0 ? 1 : 0;
    EXPECT_EQ(atTwenty, 0);
}

// A background colour: the aquifer's selected cells as filled rectangles in
// ".bls", no extent lines; the empty outline under its own title.
TEST_F(ContourExtentLayer, CellsInTheBackgroundColour) {
    grid({5, 15, 25, 35}, {5, 15, 25});
    keys_ = {{0, 2, 2, -1}, {0, 3, 2, -1}};
    keys_[0].thicknessBits = std::bit_cast<int32_t>(2.0f);
    keys_[1].thicknessBits = std::bit_cast<int32_t>(0.01f);  // too thin to count
    geometry_ = {{15.0, 10.0, 15.0, 10.0}, {25.0, 10.0, 15.0, 10.0}};
    int32_t status = 0;
    run(status, 7);
    ASSERT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(bln()));
    const LineFile f = readLineFile((folder_ / "tmp" / "iso.bls").string());
    ASSERT_EQ(f.elements.size(), 2u);
    EXPECT_EQ(f.elements[1].colour, 7);
    EXPECT_EQ(f.elements[1].kind, 1);
    EXPECT_EQ(f.elements[1].x, (std::vector<double>{10, 20, 20, 10, 10}));
    EXPECT_DOUBLE_EQ(area(f.elements[1]), 100.0);
}

// A segment list that cannot hold the outline: GEOISOL 110 with the count.
TEST_F(ContourExtentLayer, AFullSegmentListStopsTheMap) {
    grid({0, 10, 20, 30, 40}, {0, 10, 20, 30, 40});
    value(3, 3) = 2e38f;
    int32_t status = 0;
    run(status, 0, 3);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Creation of a dataset in TALVERON-graphic-format"));
    EXPECT_FALSE(fs::exists(bln()));
}

}  // namespace
