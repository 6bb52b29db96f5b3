#include "engine/solver/crout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/store_fixture.h"

namespace {

class Crout : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        depth_ = AREA::state().depth;
    }
    // The block "crout" is closed again on every way out.
    void expectBlockClosed() { EXPECT_EQ(AREA::state().depth, depth_); }
    int32_t depth_ = 0;
};

// A by columns from rows written as the matrix reads.
std::vector<double> byColumns(const std::vector<std::vector<double>>& rows) {
    const size_t n = rows.size();
    std::vector<double> a(n * n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < n; ++j) a[j * n + i] = rows[i][j];
    return a;
}

}  // namespace

TEST_F(Crout, SolvesSmallDenseSystems) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> rows;
        std::vector<double> b, x;
    };
    const Case cases[] = {
        {"one", {{4.0}}, {2.0}, {0.5}},
        {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {3, -2, 7}, {3, -2, 7}},
        // Rows exchanged by the pivoting, a zero leading the permuted b.
        {"pivoting", {{0, 2, 1}, {1, 1, 0}, {3, 0, 1}}, {-1, 2, 0}, {1, 1, -3}},
        {"dense", {{4, -2, 1, 0}, {-2, 5, 0, 1}, {1, 0, 3, -1}, {0, 1, -1, 6}}, {5, 4, 3, 6},
         {1.722466960352423, 1.3083700440528634, 0.7268722466960352, 0.9030837004405287}},
    };
    for (const auto& c : cases) {
        std::vector<double> a = byColumns(c.rows), b = c.b;
        int32_t status = -1;
        CROUT(a, b, static_cast<int32_t>(c.b.size()), status);
        EXPECT_EQ(status, 0) << c.name;
        for (size_t i = 0; i < b.size(); ++i) EXPECT_NEAR(b[i], c.x[i], 1e-12) << c.name << " " << i;
    }
    expectBlockClosed();
}

// Two rows with the same scaled candidate: the later one becomes the pivot
// row, so the factors start with it.
TEST_F(Crout, LaterRowWinsATie) {
    std::vector<double> a = byColumns({{2, 1}, {2, -1}}), b{3, 1};
    int32_t status = 0;
    CROUT(a, b, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(a[0], 2.0);   // U(1,1)
    EXPECT_EQ(a[2], -1.0);  // U(1,2) = A(2,2): row 2 came first
    EXPECT_NEAR(b[0], 1.0, 1e-15);
    EXPECT_NEAR(b[1], 1.0, 1e-15);
}

// A singular matrix without a zero row runs through: the vanishing pivot
// becomes 1e-20.
TEST_F(Crout, SingularMatrixGivesAResult) {
    std::vector<double> a = byColumns({{1, 2}, {1, 2}}), b{1, 2};
    int32_t status = 0;
    CROUT(a, b, 2, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(a[3], 1e-20);
    EXPECT_GT(std::fabs(b[1]), 1e15);
}

// A row of zeros is refused before anything changes.
TEST_F(Crout, ZeroRowIsRefused) {
    for (const auto& rows : {std::vector<std::vector<double>>{{0.0}},
                             std::vector<std::vector<double>>{{1, 2, 3}, {4, 5, 6}, {0, 0, 0}}}) {
        ERRORLOGMOD::reset();
        clearOutput();
        const std::vector<double> original = byColumns(rows);
        std::vector<double> a = original, b(rows.size(), 1.0);
        int32_t status = 0;
        CROUT(a, b, static_cast<int32_t>(rows.size()), status);
        EXPECT_GT(status, 0);
        EXPECT_NE(output().find("Error: Pivot is too small."), std::string::npos) << output();
        EXPECT_EQ(traceback(), (std::vector<std::string>{"ludcmp", "crout"}));
        EXPECT_EQ(a, original);
        EXPECT_EQ(b, std::vector<double>(rows.size(), 1.0));
        expectBlockClosed();
    }
}

// Work area too small for the pivot rows and scales.
TEST_F(Crout, WorkAreaTooSmall) {
    // 1.5 million words do not fit the area of about a million, and no array
    // slot is to be had either.
    const int32_t n = 1000000;
    int64_t freeWords = 0;
    AREAFR(freeWords);
    ASSERT_LT(freeWords, 1500000);
    MEMALLOCMOD::state().forcedStatus = MEMALLOCMOD::kStatusNoMemory;
    std::vector<double> a(1, 1.0), b(1, 1.0);
    int32_t status = 0;
    CROUT(a, b, n, status);
    EXPECT_GT(status, 0);
    EXPECT_NE(output().find("Error: Insufficient memory -"), std::string::npos) << output();
    EXPECT_NE(output().find("k bytes are missing."), std::string::npos) << output();
    EXPECT_EQ(traceback().back(), "crout");
    EXPECT_EQ(a, std::vector<double>(1, 1.0));
    expectBlockClosed();
}
