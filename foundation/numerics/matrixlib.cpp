#include "matrixlib.h"

#include <algorithm>
#include <new>
#include <vector>

#include "foundation/base/parallel.h"

namespace MATRIXLIB {

namespace {

// Items per thread below which a conversion is not worth sharing.
constexpr size_t kGrain = 200000;

}  // namespace

void TLV2COO(std::span<const double> d, std::span<const double> ad, std::span<const int32_t> ind,
             std::span<double> val, std::span<int32_t> row, std::span<int32_t> col) {
    const size_t n = d.size();
    const size_t m = ad.size();
    const auto diagonal = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            val[i] = d[i];
            row[i] = static_cast<int32_t>(i + 1);
            col[i] = static_cast<int32_t>(i + 1);
        }
    };
    const auto connections = [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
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
    };
    // Without memory for the threads' bookkeeping, one thread converts.
    try {
        PARALLEL::forRanges(n, kGrain, diagonal);
        PARALLEL::forRanges(m, kGrain, connections);
    } catch (const std::bad_alloc&) {
        diagonal(0, n);
        connections(0, m);
    }
}

namespace {

// The counting sort on one thread.
void countingSort(size_t rows, size_t entries, std::span<const double> val, std::span<const int32_t> row,
                  std::span<const int32_t> col, std::span<double> csrval, std::span<int32_t> csrcol,
                  std::span<int32_t> rowptr) {
    // Counts: rowptr(r) is element r - 1.
    std::fill(rowptr.begin(), rowptr.begin() + static_cast<ptrdiff_t>(rows) + 1, 0);
    for (size_t e = 0; e < entries; ++e) ++rowptr[static_cast<size_t>(row[e] - 1)];
    int32_t start = 1;
    for (size_t r = 0; r < rows; ++r) {
        const int32_t count = rowptr[r];
        rowptr[r] = start;
        start += count;
    }
    // The placement moves each start on to the start of the next row.
    for (size_t e = 0; e < entries; ++e) {
        const int32_t at = rowptr[static_cast<size_t>(row[e] - 1)]++;
        csrcol[static_cast<size_t>(at - 1)] = col[e];
        csrval[static_cast<size_t>(at - 1)] = val[e];
    }
    for (size_t r = rows; r > 0; --r) rowptr[r] = rowptr[r - 1];
    rowptr[0] = 1;
}

// The counting sort shared among threads by blocks of rows.
void sharedCountingSort(size_t rows, size_t entries, size_t parts, std::span<const double> val,
                        std::span<const int32_t> row, std::span<const int32_t> col, std::span<double> csrval,
                        std::span<int32_t> csrcol, std::span<int32_t> rowptr) {
    const int32_t threads = static_cast<int32_t>(parts);
    // The block of row r (1-based) by a multiplication in place of a
    // division, which would cost more than the rest of the count; block b
    // holds the rows [blockFirsts[b], blockFirsts[b + 1]).
    const uint64_t scale = ((static_cast<uint64_t>(parts) << 24) + rows - 1) / rows;
    const auto blockOf = [&](int32_t r) {
        return std::min(static_cast<size_t>((static_cast<uint64_t>(r - 1) * scale) >> 24), parts - 1);
    };
    std::vector<size_t> blockFirsts(parts + 1, rows);
    for (size_t b = 0; b < parts; ++b) {
        size_t lo = 0, hi = rows;  // the first row whose block is b or later
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (blockOf(static_cast<int32_t>(mid) + 1) >= b) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        blockFirsts[b] = lo;
    }
    // counts[c * parts + b]: the entries of chunk c in block b, then where
    // they go in the lists.
    std::vector<size_t> counts(parts * parts, 0);
    PARALLEL::forParts(entries, threads, [&](int32_t c, size_t e0, size_t e1) {
        size_t* mine = counts.data() + static_cast<size_t>(c) * parts;
        for (size_t e = e0; e < e1; ++e) ++mine[blockOf(row[e])];
    });
    std::vector<size_t> listStarts(parts + 1, 0);
    size_t at = 0;
    for (size_t b = 0; b < parts; ++b) {
        listStarts[b] = at;
        for (size_t c = 0; c < parts; ++c) {
            const size_t count = counts[c * parts + b];
            counts[c * parts + b] = at;
            at += count;
        }
    }
    listStarts[parts] = at;
    PARALLEL::Buffer<int32_t> lists(entries);
    PARALLEL::forParts(entries, threads, [&](int32_t c, size_t e0, size_t e1) {
        size_t* next = counts.data() + static_cast<size_t>(c) * parts;
        for (size_t e = e0; e < e1; ++e) lists[next[blockOf(row[e])]++] = static_cast<int32_t>(e);
    });
    PARALLEL::forParts(parts, threads, [&](int32_t, size_t b, size_t) {
        const size_t r0 = blockFirsts[b], r1 = blockFirsts[b + 1];
        const size_t k0 = listStarts[b], k1 = listStarts[b + 1];
        std::fill(rowptr.begin() + static_cast<ptrdiff_t>(r0), rowptr.begin() + static_cast<ptrdiff_t>(r1),
                  0);
        for (size_t k = k0; k < k1; ++k)
            ++rowptr[static_cast<size_t>(row[static_cast<size_t>(lists[k])] - 1)];
        const int32_t first = static_cast<int32_t>(k0) + 1;
        int32_t start = first;
        for (size_t r = r0; r < r1; ++r) {
            const int32_t count = rowptr[r];
            rowptr[r] = start;
            start += count;
        }
        for (size_t k = k0; k < k1; ++k) {
            const size_t e = static_cast<size_t>(lists[k]);
            const int32_t p = rowptr[static_cast<size_t>(row[e] - 1)]++;
            csrcol[static_cast<size_t>(p - 1)] = col[e];
            csrval[static_cast<size_t>(p - 1)] = val[e];
        }
        // Shift back within the block: each row starts where the one before
        // it ended, the first where the block's list starts.
        for (size_t r = r1; r > r0 + 1; --r) rowptr[r - 1] = rowptr[r - 2];
        if (r1 > r0) rowptr[r0] = first;
    });
    rowptr[rows] = static_cast<int32_t>(entries) + 1;
}

}  // namespace

// A stable counting sort by row. Large systems are shared among threads in
// two rounds: first the entries, in consecutive chunks, are dealt out by
// blocks of rows (a list of entry numbers per block, in input order), then
// each block of rows is sorted from its list. Each output position is
// written by one thread, and the order within a row stays the input order.
void COO2CSR(int32_t nrow, int32_t nnz, std::span<const double> val, std::span<const int32_t> row,
             std::span<const int32_t> col, std::span<double> csrval, std::span<int32_t> csrcol,
             std::span<int32_t> rowptr) {
    const size_t rows = static_cast<size_t>(std::max(nrow, 0));
    const size_t entries = static_cast<size_t>(std::max(nnz, 0));
    const size_t parts =
        static_cast<size_t>(std::min(PARALLEL::partsFor(entries, kGrain), std::max(nrow, 1)));
    if (parts > 1) {
        // Without memory for the lists, one thread sorts; it writes every
        // output anew.
        try {
            sharedCountingSort(rows, entries, parts, val, row, col, csrval, csrcol, rowptr);
            return;
        } catch (const std::bad_alloc&) {
        }
    }
    countingSort(rows, entries, val, row, col, csrval, csrcol, rowptr);
}

}  // namespace MATRIXLIB
