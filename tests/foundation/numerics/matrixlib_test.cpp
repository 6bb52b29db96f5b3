#include "foundation/numerics/matrixlib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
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

// A system large enough to be converted on several threads gives the rows
// of the plain counting sort: every row's entries in input order, empty
// rows where no entry falls, the blocks of rows joined without a gap.
TEST(MatrixConversion, LargeSystemsMatchTheStableSort) {
    const int32_t nrow = 60000;
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> anyRow(1, nrow);
    Coordinates c;
    for (int32_t e = 0; e < 1200000; ++e) {
        int32_t r = anyRow(random);
        if (r % 97 == 0) r += 1;  // rows 97, 194, ... stay empty
        c.row.push_back(std::min(r, nrow));
        c.col.push_back(anyRow(random));
        c.val.push_back(e);
    }
    // The first and the last row carry many entries.
    for (int32_t e = 0; e < 5000; ++e) {
        c.row.push_back(e % 2 == 0 ? 1 : nrow);
        c.col.push_back(e + 1);
        c.val.push_back(-e);
    }
    const Rows r = toRows(nrow, c);

    std::vector<size_t> order(c.row.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return c.row[a] < c.row[b]; });
    std::vector<int32_t> ptr(static_cast<size_t>(nrow) + 1, 0);
    for (const int32_t row : c.row) ++ptr[static_cast<size_t>(row)];
    ptr[0] = 1;
    for (size_t i = 1; i < ptr.size(); ++i) ptr[i] += ptr[i - 1];
    ASSERT_EQ(r.ptr, ptr);
    for (size_t k = 0; k < order.size(); ++k) {
        ASSERT_EQ(r.col[k], c.col[order[k]]) << k;
        ASSERT_EQ(r.val[k], c.val[order[k]]) << k;
    }
}

// The coordinate form of a large connection list, converted on several
// threads, holds each entry where the small one does.
TEST(MatrixConversion, LargeConnectionListsKeepTheirPlaces) {
    const int32_t n = 300000, m = 500000;
    std::vector<double> d(static_cast<size_t>(n)), ad(static_cast<size_t>(m));
    std::vector<int32_t> ind(2 * static_cast<size_t>(m));
    for (int32_t i = 0; i < n; ++i) d[static_cast<size_t>(i)] = 0.5 * i;
    for (int32_t k = 0; k < m; ++k) {
        ad[static_cast<size_t>(k)] = -k;
        ind[2 * static_cast<size_t>(k)] = k % n + 1;
        ind[2 * static_cast<size_t>(k) + 1] = (7 * k) % n + 1;
    }
    const Coordinates c = toCoordinates(d, ad, ind);
    for (int32_t i = 0; i < n; i += 997) {
        EXPECT_EQ(c.val[static_cast<size_t>(i)], 0.5 * i);
        EXPECT_EQ(c.row[static_cast<size_t>(i)], i + 1);
        EXPECT_EQ(c.col[static_cast<size_t>(i)], i + 1);
    }
    for (int32_t k = 0; k < m; k += 1009) {
        const size_t e = static_cast<size_t>(n) + 2 * static_cast<size_t>(k);
        EXPECT_EQ(c.row[e], ind[2 * static_cast<size_t>(k) + 1]);
        EXPECT_EQ(c.col[e], ind[2 * static_cast<size_t>(k)]);
        EXPECT_EQ(c.row[e + 1], ind[2 * static_cast<size_t>(k)]);
        EXPECT_EQ(c.col[e + 1], ind[2 * static_cast<size_t>(k) + 1]);
        EXPECT_EQ(c.val[e], -k);
        EXPECT_EQ(c.val[e + 1], -k);
    }
    EXPECT_EQ(c.val.back(), -(m - 1));
}
