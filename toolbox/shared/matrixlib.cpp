/*
 * Converts a symmetric sparse matrix from diagonal and pair storage to coordinate form, and
 * coordinate form to compressed rows; indices are 1-based in both.
 */
#include "matrixlib.h"

#include <algorithm>

namespace MATRIXLIB {

// The three outputs need n + 2m places, as each off-diagonal value is written twice, once
// mirrored.
void TLV2COO(std::span<const double> d, std::span<const double> ad, std::span<const int32_t> ind,
             std::span<double> val, std::span<int32_t> row, std::span<int32_t> col) {
    const size_t n = d.size();
    const size_t m = ad.size();
    for (size_t i = 0; i < n; ++i) {
        val[i] = d[i];
        row[i] = static_cast<int32_t>(i + 1);
        col[i] = static_cast<int32_t>(i + 1);
    }
    for (size_t k = 0; k < m; ++k) {
        const int32_t i = ind[2 * k];
        const int32_t j = ind[2 * k + 1];
        const size_t e = n + 2 * k;
        val[e] = ad[k];
        row[e] = j;
        col[e] = i;
        val[e + 1] = ad[k];
        row[e + 1] = i;
        col[e + 1] = j;
    }
}

// Entries of a row keep their input order; rowptr needs nrow + 1 places.
void COO2CSR(int32_t nrow, int32_t nnz, std::span<const double> val, std::span<const int32_t> row,
             std::span<const int32_t> col, std::span<double> csrval, std::span<int32_t> csrcol,
             std::span<int32_t> rowptr) {
    // rowptr(r) is element r - 1: counts first, then start positions, which
    // the placement moves on to the start of the next row.
    std::fill(rowptr.begin(), rowptr.begin() + nrow + 1, 0);
    for (int32_t e = 0; e < nnz; ++e) ++rowptr[row[e] - 1];
    int32_t start = 1;
    for (int32_t r = 0; r < nrow; ++r) {
        const int32_t count = rowptr[r];
        rowptr[r] = start;
        start += count;
    }
    // With row counts 2 and 1 the starts are 1 and 3; after placement they stand at 3 and 4.
    for (int32_t e = 0; e < nnz; ++e) {
        const int32_t p = rowptr[row[e] - 1]++;
        csrcol[p - 1] = col[e];
        csrval[p - 1] = val[e];
    }
    // Shifting from the end turns 3, 4 back into 1, 3, 4 without overwriting unread values.
    for (int32_t r = nrow; r > 0; --r) rowptr[r] = rowptr[r - 1];
    rowptr[0] = 1;
}

}  // namespace MATRIXLIB
