// Interpolation on the triangulation: a plane z = 2x - 3y + 10 carried by a
// hand-made triangulation of a 3 x 3 square grid is reproduced at every
// raster node, list point, cell centre and grid node inside it; the shared
// edge goes to the first triangle in the searches of the model grid and
// of point lists and to the last one in the index raster of the grid
// exports; the rule's variants (corner snap, fallback, markers) on a
// triangle worked by hand; the filling of missing values along a chain.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolbox/tools/measured/flagri.h"
#include "toolbox/tools/measured/ipolgri.h"
#include "tests/support/square_surface.h"
#include "tests/support/toolbox_fixture.h"

namespace {

using namespace TLV;

double plane(double x, double y) { return 2.0 * x - 3.0 * y + 10.0; }

// The square 0..30 with the plane.
struct Surface : SquareSurface {
    Surface() : SquareSurface(plane) {}
};

class Interpolation : public ToolboxFixture {};

TEST_F(Interpolation, APlaneIsReproducedByEverySearch) {
    const Surface s;
    // A raster of 7 x 5 nodes over and beyond the surface.
    const std::vector<double> cx{-5, 0, 3.3, 10, 17.5, 29.9, 31};
    const std::vector<double> ry{-1, 0, 12.25, 30, 30.5};
    std::vector<int32_t> table(cx.size() * ry.size(), -1);
    int32_t status = -1;
    IPOLGRI(s.t, s.ntri, s.x, s.y, 16, table, 7, 5, cx, ry, status);
    EXPECT_EQ(status, 0);
    for (size_t i = 0; i < ry.size(); ++i)
        for (size_t j = 0; j < cx.size(); ++j) {
            const bool inside = cx[j] >= 0 && cx[j] <= 30 && ry[i] >= 0 && ry[i] <= 30;
            const int32_t d = table[i * cx.size() + j];
            EXPECT_EQ(d != 0, inside) << cx[j] << " " << ry[i];
            if (!inside) continue;
            EXPECT_NEAR(triangleValue(kModelGridRule, s.t, s.x, s.y, s.z, d, cx[j], ry[i]), plane(cx[j], ry[i]),
                        1e-9);
        }
    // Scattered targets, one outside.
    const std::vector<double> tx{1, 29, 15, 40}, ty{2, 28.5, 15, 1};
    std::vector<int32_t> found(4, -1);
    IPOLGRI3(s.t, s.ntri, s.x, s.y, tx, ty, 4, found, status);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(triangleValue(kPointsTableRule, s.t, s.x, s.y, s.z, found[k], tx[k], ty[k]), plane(tx[k], ty[k]),
                    1e-9);
    EXPECT_EQ(found[3], 0);
    EXPECT_EQ(triangleValue(kPointsTableRule, s.t, s.x, s.y, s.z, found[3], tx[3], ty[3]), -1.0e38);
    // The index raster of cells of 2.5 m and of nodes of 5 m over the whole
    // surface: every position has its triangle and the plane.
    for (const bool cells : {true, false}) {
        const double d = cells ? 2.5 : 5.0;
        const int32_t n = cells ? 12 : 7;
        std::vector<int32_t> raster(static_cast<size_t>(n * n), -1);
        (cells ? FLAGRIA : FLAGRIS)(s.t, s.ntri, s.x, s.y, raster, n, n, d, d, status);
        for (int32_t j = 1; j <= n; ++j)
            for (int32_t i = 1; i <= n; ++i) {
                const double px = d * (i - (cells ? 0.5 : 1.0)), py = d * (j - (cells ? 0.5 : 1.0));
                const int32_t tri = raster[static_cast<size_t>((j - 1) * n + i - 1)];
                ASSERT_NE(tri, 0) << px << " " << py;
                EXPECT_NEAR(triangleValue(kRasterRule, s.t, s.x, s.y, s.z, tri, px, py), plane(px, py), 1e-9);
            }
    }
}

TEST_F(Interpolation, SharedEdgesAndEmptyLists) {
    const Surface s;
    // (5, 5) lies on the diagonal of triangles 1 and 2 of the first square.
    const std::vector<double> cx{5}, ry{5};
    std::vector<int32_t> table(1, -1);
    int32_t status = 0;
    IPOLGRI(s.t, s.ntri, s.x, s.y, 16, table, 1, 1, cx, ry, status);
    EXPECT_EQ(table[0], 1);
    IPOLGRI3(s.t, s.ntri, s.x, s.y, cx, ry, 1, table, status);
    EXPECT_EQ(table[0], 1);
    // Cell (1, 1) of 10 m is tested at (5, 5): the later triangle wins;
    // node (1, 1) lies at (0, 0), a corner of triangles 1 and 2.
    std::vector<int32_t> raster(4, -1);
    FLAGRIA(s.t, s.ntri, s.x, s.y, raster, 2, 2, 10, 10, status);
    EXPECT_EQ(raster[0], 2);
    FLAGRIS(s.t, s.ntri, s.x, s.y, raster, 2, 2, 10, 10, status);
    EXPECT_EQ(raster[0], 2);
    // Node (2, 2) at (10, 10) is a corner of triangles 1, 2, 3, 8, 9 and
    // 10: the last wins.
    EXPECT_EQ(raster[3], 10);
    // Without spacing along x the raster has its first column only, at 0:
    // (0, 0) a corner of 1 and 2, (0, 10) of 2, 7 and 8.
    FLAGRIS(s.t, s.ntri, s.x, s.y, raster, 2, 2, 0, 10, status);
    EXPECT_EQ(raster, (std::vector<int32_t>{2, 0, 8, 0}));
    // No triangles; a raster wholly beside the surface.
    FLAGRIA(s.t, 0, s.x, s.y, raster, 2, 2, 10, 10, status);
    EXPECT_EQ(raster, std::vector<int32_t>(4, 0));
    std::vector<double> far(s.x);
    for (double& v : far) v -= 1000.0;
    FLAGRIS(s.t, s.ntri, far, s.y, raster, 2, 2, 10, 10, status);
    EXPECT_EQ(raster, std::vector<int32_t>(4, 0));
    // A triangle without area claims nothing.
    const std::vector<double> lx{0, 5, 10}, ly{0, 5, 10};
    const std::vector<int32_t> line{1, 2, 3};
    FLAGRIS(line, 1, lx, ly, raster, 2, 2, 5, 5, status);
    EXPECT_EQ(raster, std::vector<int32_t>(4, 0));
    table[0] = -1;
    IPOLGRI(line, 1, lx, ly, 3, table, 1, 1, std::vector<double>{5}, std::vector<double>{5}, status);
    EXPECT_EQ(table[0], 0);
}

TEST_F(Interpolation, TheRuleOfEachCaller) {
    // Corners (0, 0) 10, (10, 0) 20, (0, 10) and its value per case.
    const std::vector<double> x{0, 10, 0}, y{0, 0, 10};
    const std::vector<int32_t> t{1, 2, 3};
    struct Case {
        float z3;
        double xt, yt;
        double points, grid, raster;
    };
    const std::vector<Case> cases = {
        // All valued: the plane 10 + x + 2y.
        {30, 2, 3, 18, 18, 18},
        // 0.05 + 0.04 from corner 1: snapped for points tables only.
        {30, 0.05, 0.04, 10, 10.13, 10.13},
        // 0.05 + 0.05 is no snap.
        {30, 0.05, 0.05, 10.15, 10.15, 10.15},
        // The third corner has no value: at the middle of P1 P2 the
        // average of z1 and z2; the rasters give their marker.
        {1e38f, 5, 0, 15, 15, -9999},
        // Nearer P2: weights 1/d^2 (d1^2 = 64 + 1, d2^2 = 4 + 1).
        {1e38f, 8, 1, (10.0 / 65 + 20.0 / 5) / (1.0 / 65 + 1.0 / 5), (10.0 / 65 + 20.0 / 5) / (1.0 / 65 + 1.0 / 5),
         -9999},
        // A corner marked as failed (-1e38).
        {-1e38f, 2, 2, 0.0, 1.70141e38, -9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xt);
        const std::vector<float> z{10, 20, c.z3};
        EXPECT_NEAR(triangleValue(kPointsTableRule, t, x, y, z, 1, c.xt, c.yt), c.points, 1e-9);
        EXPECT_NEAR(triangleValue(kModelGridRule, t, x, y, z, 1, c.xt, c.yt), c.grid, 1e-9 * std::fabs(c.grid) + 1e-9);
        EXPECT_NEAR(triangleValue(kRasterRule, t, x, y, z, 1, c.xt, c.yt), c.raster, 1e-9);
    }
    // The snap takes a corner without value as it is.
    const std::vector<float> z{1e38f, 20, 30};
    EXPECT_EQ(triangleValue(kPointsTableRule, t, x, y, z, 1, 0.01, 0.01), static_cast<double>(1e38f));
    // No triangle, a triangle without area.
    EXPECT_EQ(triangleValue(kModelGridRule, t, x, y, z, 0, 1, 1), 1.70141e38);
    const std::vector<double> lx{0, 5, 10};
    EXPECT_EQ(triangleValue(kRasterRule, t, lx, lx, z, 1, 5, 5), -9999.0);
}

TEST_F(Interpolation, MissingValuesAreFilledAlongTheChain) {
    // Points 1 and 2 without value: 1's only valued neighbour is 3, 2's
    // neighbours are 1 and 4 (no value either). Triangles (1, 3, 5) with 5
    // without value and (2, 1, 4).
    const std::vector<double> x{0, 10, -10, 5, 0}, y{0, 0, 0, 8, -10};
    std::vector<float> z{1e38f, 1e38f, 7, 1e38f, 1e38f};
    const std::vector<int32_t> t{1, 3, 5, 2, 1, 4};
    int32_t status = -1, filled = 0;
    ISOINTR(x, y, z, 5, t, 2, status, &filled);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(z[0], 7);
    EXPECT_FLOAT_EQ(z[1], 7);
    // 4 from 2 and 1 (both 7), 5 from 1 and 3.
    EXPECT_FLOAT_EQ(z[3], 7);
    EXPECT_FLOAT_EQ(z[4], 7);
    EXPECT_EQ(filled, 4);
    // The inverse-square-distance average: point 1 between 3 (d 10, 7)
    // and 2 (d 10, 1) and 4 (d^2 89, 5): 2 counts twice in two triangles.
    std::vector<float> w{1e38f, 1, 7, 5, 1e38f};
    const std::vector<int32_t> t2{1, 3, 2, 2, 1, 4};
    ISOINTR(x, y, w, 5, t2, 2, status);
    const double expect = (7.0 / 100 + 1.0 / 100 + 1.0 / 100 + 5.0 / 89) / (3.0 / 100 + 1.0 / 89);
    EXPECT_NEAR(w[0], expect, 1e-5);
    EXPECT_EQ(w[4], 1e38f);  // in no triangle: no neighbour
    // A coinciding valued neighbour gives its value (no division by 0).
    const std::vector<double> cx{0, 0, 10}, cy{0, 0, 0};
    std::vector<float> c{1e38f, 4, 8};
    ISOINTR(cx, cy, c, 3, std::vector<int32_t>{1, 2, 3}, 1, status);
    EXPECT_EQ(c[0], 4.0f);
    // Every value missing: nothing changes.
    std::vector<float> none{1e38f, 1e38f, 1e38f};
    ISOINTR(cx, cy, none, 3, std::vector<int32_t>{1, 2, 3}, 1, status, &filled);
    EXPECT_EQ(none[0], 1e38f);
    EXPECT_EQ(filled, 0);
}

}  // namespace
