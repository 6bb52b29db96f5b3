// Triangulation of simple polygons: n - 2 triangles whose areas add up to
// the polygon's area (shoelace formula), for convex and concave rings in
// either orientation, and the cases without triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tlv_triangulate.h"

namespace {

double ringArea(const std::vector<double>& x, const std::vector<double>& y) {
    double a = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const size_t j = (i + 1) % x.size();
        a += x[i] * y[j] - x[j] * y[i];
    }
    return std::fabs(a) / 2.0;
}

TEST(Triangulate, TrianglesCoverThePolygon) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
    };
    const std::vector<Case> cases{
        {"square", {0, 10, 10, 0}, {0, 0, 10, 10}},
        {"square clockwise", {0, 0, 10, 10}, {0, 10, 10, 0}},
        {"U shape", {70, 90, 90, 85, 85, 75, 75, 70}, {20, 20, 40, 40, 25, 25, 40, 40}},
        {"L with a collinear point", {0, 10, 10, 5, 5, 0, 0}, {0, 0, 5, 5, 10, 10, 5}},
        {"comb", {0, 10, 10, 8, 8, 6, 6, 4, 4, 2, 2, 0}, {0, 0, 10, 10, 2, 2, 10, 10, 2, 2, 10, 10}},
    };
    for (const Case& c : cases) {
        const auto n = static_cast<int32_t>(c.x.size());
        std::vector<int32_t> t(static_cast<size_t>(3 * n));
        int32_t count = 0, status = -1;
        TLV::FLATOTRI(c.x, c.y, n, t, n, count, status);
        EXPECT_EQ(status, 0);
        ASSERT_EQ(count, n - 2) << c.name;
        double sum = 0.0;
        for (int32_t k = 0; k < count; ++k) {
            const std::vector<double> tx{c.x[static_cast<size_t>(t[3 * k] - 1)], c.x[static_cast<size_t>(t[3 * k + 1] - 1)],
                                         c.x[static_cast<size_t>(t[3 * k + 2] - 1)]};
            const std::vector<double> ty{c.y[static_cast<size_t>(t[3 * k] - 1)], c.y[static_cast<size_t>(t[3 * k + 1] - 1)],
                                         c.y[static_cast<size_t>(t[3 * k + 2] - 1)]};
            sum += ringArea(tx, ty);
        }
        EXPECT_NEAR(sum, ringArea(c.x, c.y), 1e-9) << c.name;
    }
}

TEST(Triangulate, NoTrianglesWithoutArea) {
    std::vector<int32_t> t(30);
    int32_t count = -5, status = -1;
    TLV::FLATOTRI(std::vector<double>{0, 1}, std::vector<double>{0, 1}, 2, t, 10, count, status);
    EXPECT_EQ(count, 0);
    TLV::FLATOTRI(std::vector<double>{0, 1, 2}, std::vector<double>{0, 1, 2}, 3, t, 10, count, status);
    EXPECT_EQ(count, 0);
    // Too little room for the triangles: refused.
    TLV::FLATOTRI(std::vector<double>{0, 10, 10, 0}, std::vector<double>{0, 0, 10, 10}, 4, t, 1, count, status);
    EXPECT_EQ(count, -1);
}

}  // namespace
