// The plan value grid of the section over elements given here: the grid
// lines of the window (the 0.25 rule, the extension by one centre), the
// marks of dry elements and of two magnifiers meeting, the stacked centre
// rule, the four-corner interpolation by hand, and a plane head field on a
// grid of several rows read back within the bound of the inverse-distance
// rule (a convex mean of a cell's corners lies within their range).
#include "toolbox/tools/sections/cutgrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolbox/tools/sections/cutmodel.h"
#include "tests/support/store_fixture.h"

namespace {

using namespace SECTIONS;

// Element rows of the given layer, bottom and thickness (magnifier 0).
struct Model {
    std::vector<float> rows;
    std::vector<ElementBox> boxes;
    void add(double cx, double wx, double cy, double wy, int32_t layer = 1, float bottom = 0.0f,
             float thickness = 10.0f, float magnifier = 0.0f) {
        rows.insert(rows.end(), {magnifier, 1.0f, 1.0f, static_cast<float>(layer), static_cast<float>(cx),
                                 static_cast<float>(cy), bottom, static_cast<float>(wx), static_cast<float>(wy),
                                 thickness, 1e-4f, 0.0f});
        boxes.push_back({cx, wx, cy, wy});
    }
};

TEST(PlanGridLines, TheQuarterRuleAndTheExtension) {
    // Two elements whose edges lie 0.2 apart, then a third to the right.
    Model m;
    m.add(5.0, 10.0, 5.0, 10.0);   // 0 .. 10
    m.add(15.2, 10.0, 5.0, 10.0);  // 10.2 .. 20.2
    m.add(25.2, 10.0, 5.0, 10.0);  // 20.2 .. 30.2
    m.add(45.0, 10.0, 5.0, 10.0);  // 40 .. 50, outside the window in x
    std::vector<double> gx, gy;
    int32_t nx = 0, ny = 0, status = -1;
    ISOXYNC(m.boxes, 1.0, 21.0, 4.0, 6.0, kPlanLines, gx, gy, nx, ny, status);
    ASSERT_EQ(status, 0);
    // 10 of the first element wins over 10.2; the third element's left
    // edge 20.2 is taken from the second; then the centre 45 beyond.
    EXPECT_EQ(gx, (std::vector<double>{0.0, 5.0, 10.0, 15.2, 20.2, 25.2, 30.2, 45.0}));
    EXPECT_EQ(nx, 8);
    EXPECT_EQ(gy, (std::vector<double>{0.0, 5.0, 10.0}));
    // A narrow element first: its edges 0.4 apart give lines, its centre
    // (0.2 from the left edge) none.
    Model n;
    n.add(0.2, 0.4, 0.0, 2.0);
    ISOXYNC(n.boxes, 0.0, 0.4, -1.0, 1.0, kPlanLines, gx, gy, nx, ny, status);
    EXPECT_EQ(gx, (std::vector<double>{0.0, 0.4}));
}

class PlanGridValues : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(32);
    }
};

TEST_F(PlanGridValues, MarksTheDryAndTheMeetingMagnifiersAndInterpolatesByHand) {
    // Three elements in a row along x; the middle one dry (head below its
    // bottom); the right one of magnifier 1.
    Model m;
    m.add(5.0, 10.0, 5.0, 10.0);
    m.add(15.0, 10.0, 5.0, 10.0, 1, 20.0f);
    m.add(25.0, 10.0, 5.0, 10.0, 1, 0.0f, 10.0f, 1.0f);
    std::vector<float> heads = {8.0f, 12.0f, 6.0f};
    PlanGrid g;
    int32_t status = -1;
    const std::vector<uint8_t> layers(102, 255);
    planGridLines(std::vector<double>{1.0, 29.0}, std::vector<double>{5.0, 5.0}, m.boxes, g, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(g.xLines, (std::vector<double>{0, 5, 10, 15, 20, 25, 30}));
    ISORAYC(heads, m.rows, m.boxes, g.xLines, g.yLines, g.values, g.nx, g.ny, g.tags, status);
    EXPECT_EQ(heads[1], kNoValue);  // dry
    const auto node = [&](int32_t i, int32_t j) { return static_cast<size_t>((j - 1) * g.nx + (i - 1)); };
    EXPECT_EQ(g.tags[node(1, 2)], 0);
    EXPECT_EQ(g.tags[node(3, 2)], 0);   // the dry element marks nothing
    EXPECT_EQ(g.tags[node(4, 2)], -4);  // inside the dry element only
    EXPECT_EQ(g.values[node(4, 2)], kOutsideNode);
    EXPECT_EQ(g.tags[node(7, 2)], 1);
    // Two magnifiers meeting on one edge: -3.
    Model two;
    two.add(5.0, 10.0, 5.0, 10.0);
    two.add(15.0, 10.0, 5.0, 10.0, 1, 0.0f, 10.0f, 1.0f);
    std::vector<float> h2 = {5.0f, 6.0f};
    PlanGrid g2;
    planGridLines(std::vector<double>{1.0, 19.0}, std::vector<double>{5.0, 5.0}, two.boxes, g2, status);
    ISORAYC(h2, two.rows, two.boxes, g2.xLines, g2.yLines, g2.values, g2.nx, g2.ny, g2.tags, status);
    EXPECT_EQ(g2.tags[static_cast<size_t>(g2.nx + 2)], -3);  // node (3, 2) at x 10
    // Filled: the element values at their centres.
    ISOWRTC(h2, two.rows, two.boxes, g2.xLines, g2.yLines, g2.values, g2.nx, g2.ny, g2.cutX, g2.cutY, g2.tags,
            layers, status);
    ASSERT_EQ(status, 0);
    EXPECT_FLOAT_EQ(g2.values[static_cast<size_t>(g2.nx + 1)], 5.0f);
    EXPECT_FLOAT_EQ(g2.values[static_cast<size_t>(g2.nx + 3)], 6.0f);

    // The four-corner rule by hand on a grid of one cell: corners 1, 2
    // (bottom), 3, 4 (top) at (100,200), (110,200), (100,210), (110,210).
    const std::vector<double> lx = {100.0, 110.0}, ly = {200.0, 210.0};
    std::vector<float> corners = {1.0f, 2.0f, 3.0f, 4.0f};
    const std::vector<double> px = {102.0, 110.0, 105.0, 0.0, 120.0, 100.0},
                              py = {203.0, 210.0, 200.0, 0.0, 205.0, 204.0};
    std::vector<float> out(6, 77.0f);
    ISOIPOLC(lx, ly, corners, 2, 2, px, py, out, 6);
    const auto idw = [](std::initializer_list<std::pair<double, double>> c) {
        double num = 0.0, den = 0.0;
        for (const auto& [v, d] : c) {
            num += v / (d + 1e-10);
            den += 1.0 / (d + 1e-10);
        }
        return num / den;
    };
    EXPECT_NEAR(out[0], idw({{1, 4 + 9}, {2, 64 + 9}, {3, 4 + 49}, {4, 64 + 49}}), 1e-6);
    EXPECT_NEAR(out[1], 4.0, 1e-6);                                            // on a node
    EXPECT_NEAR(out[2], idw({{1, 25}, {2, 25}, {3, 125}, {4, 125}}), 1e-6);  // all four usable
    EXPECT_EQ(out[3], 77.0f);                                                 // (0, 0) is skipped
    EXPECT_EQ(out[4], 77.0f);                                                 // outside the grid
    // Only the two left corners usable: a value on the left line only.
    corners = {1.0f, kOutsideNode, 3.0f, kOutsideNode};
    out.assign(6, 77.0f);
    ISOIPOLC(lx, ly, corners, 2, 2, px, py, out, 6);
    EXPECT_EQ(out[0], kNoValue);
    EXPECT_NEAR(out[5], idw({{1, 16}, {3, 36}}), 1e-5);  // (100, 204) on the left line
}

TEST_F(PlanGridValues, APlaneHeadFieldOfSeveralRowsIsReadBackWithinTheCornerBound) {
    // 12 x 8 elements of 25 x 40 m; layer 1 holds the plane
    // h = 20 + 0.01 x + 0.02 y, layer 2 below it 5 m everywhere (not chosen).
    constexpr double a = 20.0, bx = 0.01, by = 0.02;
    Model m;
    std::vector<float> heads;
    for (int32_t layer = 1; layer <= 2; ++layer)
        for (int32_t j = 0; j < 8; ++j)
            for (int32_t i = 0; i < 12; ++i) {
                const double cx = 12.5 + 25.0 * i, cy = 20.0 + 40.0 * j;
                m.add(cx, 25.0, cy, 40.0, layer, layer == 1 ? 10.0f : 0.0f);
                heads.push_back(layer == 1 ? static_cast<float>(a + bx * cx + by * cy) : 5.0f);
            }
    std::vector<uint8_t> layers(102, 0);
    layers[0] = 255;
    const std::vector<double> tx = {30.0, 270.0, 270.0}, ty = {50.0, 50.0, 290.0};  // an L
    PlanGrid g;
    int32_t status = -1;
    buildPlanGrid(tx, ty, heads, m.rows, m.boxes, layers, g, status);
    ASSERT_EQ(status, 0);
    // Every node between element centres holds the plane (to the gap
    // filling's tolerance); the nodes of an outer edge beyond the last
    // centre (y 320) have no value beyond them and are filled as a closed
    // boundary, so they need not.
    for (int32_t j = 1; j <= g.ny; ++j)
        for (int32_t i = 1; i <= g.nx; ++i) {
            const float v = g.values[static_cast<size_t>((j - 1) * g.nx + (i - 1))];
            if (std::abs(v) > 1e37f) continue;
            const double x = g.xLines[static_cast<size_t>(i - 1)], y = g.yLines[static_cast<size_t>(j - 1)];
            if (x < 12.5 || x > 287.5 || y < 20.0 || y > 300.0) continue;
            EXPECT_NEAR(v, a + bx * x + by * y, 1e-3) << i << " " << j;
        }
    // Points along the line: within the range of their cell's corners, so
    // within bx hx + by hy of the plane (cells of at most 12.5 x 20).
    for (double t = 0.0; t <= 1.0; t += 0.01) {
        const double x = 30.0 + 240.0 * t, y = 50.0 + 240.0 * t;
        const std::vector<double> px = {x, 270.0}, py = {50.0, y};
        std::vector<float> v(2, 0.0f);
        ISOIPOLC(g.xLines, g.yLines, g.values, g.nx, g.ny, px, py, v, 2);
        EXPECT_NEAR(v[0], a + bx * x + by * 50.0, bx * 12.5 + by * 20.0 + 1e-3) << x;
        EXPECT_NEAR(v[1], a + bx * 270.0 + by * y, bx * 12.5 + by * 20.0 + 1e-3) << y;
    }
}

}  // namespace
