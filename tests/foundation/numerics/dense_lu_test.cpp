// The dense LU solver: closed-form systems (the exchange of two rows, a
// 3 x 3 system solved by hand, a right-hand side with leading zeros), the
// pivot choice among equal scaled candidates, and singular systems refused
// by the pivot test against the scale of the matrix: a row of zeros, two
// equal rows, the fit of three collinear control points at Gauss-Krueger
// coordinates, while points a millimetre off the line still fit.
#include "foundation/numerics/dense_lu.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A matrix by columns from its rows.
std::vector<double> byColumns(const std::vector<std::vector<double>>& rows) {
    const size_t n = rows.size();
    std::vector<double> a(n * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) a[j * n + i] = rows[i][j];
    return a;
}

// The 6 x 6 system of the affine fit through three control points (old x,
// old y): rows (1, x, y, 0, 0, 0) and (0, 0, 0, 1, x, y).
std::vector<double> fitSystem(const double (&p)[3][2]) {
    std::vector<std::vector<double>> rows;
    for (int k = 0; k < 3; ++k) rows.push_back({1, p[k][0], p[k][1], 0, 0, 0});
    for (int k = 0; k < 3; ++k) rows.push_back({0, 0, 0, 1, p[k][0], p[k][1]});
    return byColumns(rows);
}

}  // namespace

TEST(DenseLu, ClosedFormSystems) {
    {
        std::vector<double> a = byColumns({{0, 1}, {1, 0}}), b = {3, 4}, vv(2);
        std::vector<int32_t> indx(2);
        ASSERT_TRUE(DENSELU::LUDCMP(a, 2, indx, vv));
        EXPECT_EQ(indx, (std::vector<int32_t>{2, 2}));  // row 2 is the first pivot
        DENSELU::LUBKSB(a, 2, indx, b);
        EXPECT_EQ(b, (std::vector<double>{4, 3}));
        // The same factors serve a second right-hand side.
        std::vector<double> c = {-1, 7};
        DENSELU::LUBKSB(a, 2, indx, c);
        EXPECT_EQ(c, (std::vector<double>{7, -1}));
    }
    {
        // 2x + y + z = 5, 4x - 6y = -2, -2x + 7y + 2z = 9: x = 1, y = 1, z = 2.
        std::vector<double> a = byColumns({{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}}), b = {5, -2, 9}, vv(3);
        std::vector<int32_t> indx(3);
        ASSERT_TRUE(DENSELU::CROUT(a, b, 3, vv, indx));
        EXPECT_NEAR(b[0], 1.0, 1e-14);
        EXPECT_NEAR(b[1], 1.0, 1e-14);
        EXPECT_NEAR(b[2], 2.0, 1e-14);
    }
    {
        // Leading zeros of the permuted right-hand side: the same system
        // for (0, 0, 1), by Cramer's rule with det = -16: x = 6 / -16,
        // y = 4 / -16, z = -16 / -16 (check: 4x - 6y = -1.5 + 1.5 = 0).
        std::vector<double> a = byColumns({{2, 1, 1}, {4, -6, 0}, {-2, 7, 2}}), b = {0, 0, 1}, vv(3);
        std::vector<int32_t> indx(3);
        ASSERT_TRUE(DENSELU::CROUT(a, b, 3, vv, indx));
        EXPECT_NEAR(b[0], -6.0 / 16.0, 1e-14);
        EXPECT_NEAR(b[1], -4.0 / 16.0, 1e-14);
        EXPECT_NEAR(b[2], 1.0, 1e-14);
    }
}

TEST(DenseLu, EqualScaledCandidatesTakeTheLaterRow) {
    std::vector<double> a = byColumns({{1, 0}, {2, 2}}), b = {1, 4}, vv(2);
    std::vector<int32_t> indx(2);
    // Scaled candidates of column 1: 1 * 1/1 and 2 * 1/2, equal.
    ASSERT_TRUE(DENSELU::CROUT(a, b, 2, vv, indx));
    EXPECT_EQ(indx[0], 2);
    EXPECT_NEAR(b[0], 1.0, 1e-15);
    EXPECT_NEAR(b[1], 1.0, 1e-15);
}

TEST(DenseLu, SingularSystemsAreRefused) {
    struct Case {
        const char* what;
        std::vector<double> a;
        int32_t n;
    };
    const double collinear[3][2] = {{4590000.0, 5710000.0}, {4591000.0, 5711000.0}, {4593000.5, 5713000.5}};
    const Case cases[] = {
        {"a row of zeros", byColumns({{1, 2}, {0, 0}}), 2},
        {"two equal rows", byColumns({{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}), 3},
        {"rows that depend on each other", byColumns({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), 3},
        {"collinear control points", fitSystem(collinear), 6},
    };
    for (const Case& c : cases) {
        std::vector<double> a = c.a, vv(static_cast<size_t>(c.n)), b(static_cast<size_t>(c.n), 1.0);
        std::vector<int32_t> indx(static_cast<size_t>(c.n));
        EXPECT_FALSE(DENSELU::CROUT(a, b, c.n, vv, indx)) << c.what;
        EXPECT_EQ(b, std::vector<double>(static_cast<size_t>(c.n), 1.0)) << c.what;  // untouched
    }
    // A millimetre off the line is a regular system: a fit exists and
    // reproduces a shift of (100, 200) at the three points.
    const double almost[3][2] = {{4590000.0, 5710000.0}, {4591000.0, 5711000.0}, {4593000.0, 5713000.001}};
    std::vector<double> a = fitSystem(almost), vv(6);
    std::vector<double> b = {almost[0][0] + 100, almost[1][0] + 100, almost[2][0] + 100,
                             almost[0][1] + 200, almost[1][1] + 200, almost[2][1] + 200};
    std::vector<int32_t> indx(6);
    ASSERT_TRUE(DENSELU::CROUT(a, b, 6, vv, indx));
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b[0] + b[1] * almost[k][0] + b[2] * almost[k][1], almost[k][0] + 100, 1e-3);
        EXPECT_NEAR(b[3] + b[4] * almost[k][0] + b[5] * almost[k][1], almost[k][1] + 200, 1e-3);
    }
}
