// Triangle mesh rasterisation: a mesh whose corner values lie on one plane
// rasterised exactly (every node inside the mesh gets the plane's value,
// scaled and shifted); nodes outside keep their values; the later triangle
// claims a shared node; negative x corners; a triangle without area claims
// nothing; arrays too short are refused before anything is written.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolbox/tools/contour/isorgrd.h"
#include "tests/support/toolbox_fixture.h"

namespace {

using namespace GEOISOL;

class ContourTriangles : public ToolboxFixture {};

TEST_F(ContourTriangles, ALinearCornerFieldIsRasterisedExactly) {
    // Raster 11 x 6 nodes of 10 m from (5000, 7000); the square 5000..5100 x
    // 7000..7050 split into two triangles, z = 2 + 0.03 (x - 5000) - 0.04 (y - 7000).
    const double x0 = 5000.0, y0 = 7000.0;
    auto plane = [&](double x, double y) { return 2.0 + 0.03 * (x - x0) - 0.04 * (y - y0); };
    std::vector<double> x = {5000, 5100, 5100, 5000, 5100, 5000};
    std::vector<double> y = {7000, 7000, 7050, 7000, 7050, 7050};
    std::vector<float> z;
    for (size_t k = 0; k < 6; ++k) z.push_back(static_cast<float>(plane(x[k], y[k])));
    const int32_t nc = 11, nr = 6;
    std::vector<float> values(66, -5.0f), markers(66, -5.0f), lowered(66, -5.0f);
    std::vector<int32_t> index(66, 77);
    int32_t status = 0;
    ISORGRD(values, markers, lowered, {nc, nr, x0, y0, 10.0, 10.0}, x, y, z, index, 2, 3.0, 100.0, status);
    ASSERT_EQ(status, 0);
    for (int32_t k = 1; k <= nr; ++k)
        for (int32_t l = 1; l <= nc; ++l) {
            const size_t n = static_cast<size_t>((k - 1) * nc + (l - 1));
            const double px = x0 + (l - 1) * 10.0, py = y0 + (k - 1) * 10.0;
            ASSERT_NE(index[n], 0) << l << " " << k;
            // Above the diagonal from (5000, 7000) to (5100, 7050): the second triangle.
            const bool upper = (py - y0) * 100.0 > (px - x0) * 50.0 + 1e-9;
            if (upper) {
                EXPECT_EQ(index[n], 2) << l << " " << k;
            }
            EXPECT_NEAR(values[n], 100.0 + 3.0 * plane(px, py), 1e-4) << l << " " << k;
            EXPECT_EQ(markers[n], 0.01f);
            EXPECT_EQ(lowered[n], values[n] - 1.0f);
        }
    // The corners were made local: |x| - x0, y - y0.
    EXPECT_EQ(x[1], 100.0);
    EXPECT_EQ(y[2], 50.0);
}

TEST_F(ContourTriangles, NodesOutsideKeepTheirValuesAndNegativeXCountsAsPositive) {
    // One triangle (0, 0), (-20, 0), (0, 20) stored with a negative x: it
    // lies at (20, 0) as far as the raster is concerned.
    std::vector<double> x = {0.0, -20.0, 0.0}, y = {0.0, 0.0, 20.0};
    std::vector<float> z = {1.0f, 1.0f, 1.0f};
    std::vector<float> values(9, -7.0f), markers(9, -7.0f), lowered(9, -7.0f);
    std::vector<int32_t> index(9, 5);
    int32_t status = 0;
    ISORGRD(values, markers, lowered, {3, 3, 0.0, 0.0, 10.0, 10.0}, x, y, z, index, 1, 1.0, 0.0, status);
    ASSERT_EQ(status, 0);
    // Inside: (0,0), (10,0), (20,0), (0,10), (10,10) (on the edge), (0,20).
    const std::vector<int32_t> claimed = {1, 1, 1, 1, 1, 0, 1, 0, 0};
    EXPECT_EQ(index, claimed);
    EXPECT_EQ(values[5], -7.0f) << "outside: kept";
    EXPECT_EQ(markers[8], -7.0f);
    EXPECT_EQ(values[4], 1.0f);
    // n = 0: the index raster cleared, nothing else.
    std::fill(index.begin(), index.end(), 3);
    ISORGRD(values, markers, lowered, {3, 3, 0.0, 0.0, 10.0, 10.0}, x, y, z, index, 0, 1.0, 0.0, status);
    EXPECT_EQ(index, std::vector<int32_t>(9, 0));
    EXPECT_EQ(values[5], -7.0f);
}

TEST_F(ContourTriangles, ALaterTriangleWinsAndAFlatTriangleClaimsNothing) {
    // Two triangles over the same nodes with values 1 and 2; then a
    // triangle without area (three corners on a line) with value 9.
    std::vector<double> x = {0, 20, 0, 0, 20, 0, 0, 10, 20}, y = {0, 0, 20, 0, 0, 20, 0, 0, 0};
    std::vector<float> z = {1, 1, 1, 2, 2, 2, 9, 9, 9};
    std::vector<float> values(9, 0.0f), markers(9), lowered(9);
    std::vector<int32_t> index(9);
    int32_t status = 0;
    ISORGRD(values, markers, lowered, {3, 3, 0.0, 0.0, 10.0, 10.0}, x, y, z, index, 3, 1.0, 0.0, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(index[0], 2);
    EXPECT_EQ(values[0], 2.0f);
    EXPECT_EQ(values[1], 2.0f) << "the flat triangle along y = 0 takes no node";
    for (float v : values) EXPECT_TRUE(std::isfinite(v));
    // Arrays shorter than the raster: refused, nothing written.
    std::vector<float> small(4, -1.0f);
    ISORGRD(small, markers, lowered, {3, 3, 0.0, 0.0, 10.0, 10.0}, x, y, z, index, 3, 1.0, 0.0, status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(small, std::vector<float>(4, -1.0f));
    EXPECT_EQ(traceback().back(), "isorgrd");
}

}  // namespace
