#include "matrixlib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Coordinates {
    std::vector<double> val;
    std::vector<int32_t> row, col;
};

Coordinates toCoordinates(const std::vector<double>& d, const std::vector<double>& ad,
                          const std::vector<int32_t>& ind) {
    const size_t nnz = d.size() + 2 * ad.size();
    Coordinates c{std::vector<double>(nnz), std::vector<int32_t>(nnz), std::vector<int32_t>(nnz)};
    MATRIXLIB::TLV2COO(d, ad, ind, c.val, c.row, c.col);
    return c;
}

struct Rows {
    std::vector<double> val;
    std::vector<int32_t> col, ptr;
};

Rows toRows(int32_t nrow, const Coordinates& c) {
    Rows r{std::vector<double>(c.val.size()), std::vector<int32_t>(c.val.size()),
           std::vector<int32_t>(static_cast<size_t>(nrow) + 1, -7)};
    MATRIXLIB::COO2CSR(nrow, static_cast<int32_t>(c.val.size()), c.val, c.row, c.col, r.val, r.col, r.ptr);
    return r;
}

}  // namespace

// Three nodes, two parallel connections between 1 and 3 and one between 3
// and 2: the diagonal first, then each connection as (j, i) and (i, j), the
// values copied as they are.
TEST(MatrixConversion, CoordinatesFromTheConnectionList) {
    const Coordinates c = toCoordinates({4.0, 5.0, 6.0}, {-1.5, -2.5, -0.5}, {1, 3, 3, 2, 1, 3});
    EXPECT_EQ(c.val, (std::vector<double>{4.0, 5.0, 6.0, -1.5, -1.5, -2.5, -2.5, -0.5, -0.5}));
    EXPECT_EQ(c.row, (std::vector<int32_t>{1, 2, 3, 3, 1, 2, 3, 3, 1}));
    EXPECT_EQ(c.col, (std::vector<int32_t>{1, 2, 3, 1, 3, 3, 2, 1, 3}));
}

// Every row starts with its diagonal, then its connections in list order;
// the parallel connections stay two entries in both rows.
TEST(MatrixConversion, CompressedRowsKeepTheInputOrder) {
    const Rows r = toRows(3, toCoordinates({4.0, 5.0, 6.0}, {-1.5, -2.5, -0.5}, {1, 3, 3, 2, 1, 3}));
    EXPECT_EQ(r.ptr, (std::vector<int32_t>{1, 4, 6, 10}));
    EXPECT_EQ(r.col, (std::vector<int32_t>{1, 3, 3, 2, 3, 3, 1, 2, 1}));
    EXPECT_EQ(r.val, (std::vector<double>{4.0, -1.5, -0.5, 5.0, -2.5, 6.0, -1.5, -2.5, -0.5}));
}

TEST(MatrixConversion, EdgeCases) {
    // No connections: one diagonal entry per row.
    Rows r = toRows(2, toCoordinates({1.0, 2.0}, {}, {}));
    EXPECT_EQ(r.ptr, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(r.col, (std::vector<int32_t>{1, 2}));
    // No rows at all.
    r = toRows(0, Coordinates{});
    EXPECT_EQ(r.ptr, (std::vector<int32_t>{1}));
    // A row without entries (row 2 of 3) starts where the next one does; the
    // last row of entries ends at nnz + 1.
    const Coordinates c{{7.0, 8.0, 9.0}, {3, 1, 3}, {1, 1, 3}};
    r = toRows(3, c);
    EXPECT_EQ(r.ptr, (std::vector<int32_t>{1, 2, 2, 4}));
    EXPECT_EQ(r.col, (std::vector<int32_t>{1, 1, 3}));
    EXPECT_EQ(r.val, (std::vector<double>{8.0, 7.0, 9.0}));
}
