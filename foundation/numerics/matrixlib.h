// Matrix form conversions of a flow equation system, which both programs use
// to hand a system to the multigrid solver.
//
// The system is stored as own diagonal terms d (one per node), one value ad
// per connection and the node pairs ind of the connections (ind holds 2 x m
// 1-based node numbers, column by column: ind[2k] and ind[2k + 1] are the two
// ends of connection k + 1). Coordinate and compressed-row forms are 1-based
// as well.
#pragma once

#include <cstdint>
#include <span>

namespace MATRIXLIB {

// Coordinate form of the system: entries 1..n are the diagonal values d(i)
// at (i, i); connection k between i and j gives entry n + 2k - 1 at (j, i)
// and entry n + 2k at (i, j), both with the value ad(k). Values are copied as
// they are (the caller passes the complete diagonal and the off-diagonal
// values with the sign it wants). n and m are the lengths of d and ad; val,
// row and col receive n + 2m entries. Indices are not checked.
void TLV2COO(std::span<const double> d, std::span<const double> ad, std::span<const int32_t> ind,
             std::span<double> val, std::span<int32_t> row, std::span<int32_t> col);

// Compressed sparse rows from nnz coordinate entries of nrow rows, by a
// stable counting sort: the entries of row r lie at rowptr(r) to
// rowptr(r + 1) - 1 in their input order (columns are not sorted, equal
// positions are not merged); rowptr has nrow + 1 entries with rowptr(1) = 1
// and rowptr(nrow + 1) = nnz + 1. Indices are not checked.
void COO2CSR(int32_t nrow, int32_t nnz, std::span<const double> val, std::span<const int32_t> row,
             std::span<const int32_t> col, std::span<double> csrval, std::span<int32_t> csrcol,
             std::span<int32_t> rowptr);

}  // namespace MATRIXLIB
