/*
 * Solves small dense linear systems by factorising the matrix in place and substituting the
 * right-hand side. LUDCMP runs rowScales, decompose and a pivot test in that order; LUBKSB then
 * needs the a and indx it left behind, and may run again for further right-hand sides. The test is
 * needed because decompose itself reports nothing.
 */
#include "dense_lu.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace DENSELU {

namespace {

// Columns lie one after the other: for n = 3, (2, 1) is at 1 and (1, 2) at 3.
size_t at(int32_t i, int32_t j, int32_t n) {
    return static_cast<size_t>(j - 1) * static_cast<size_t>(n) + static_cast<size_t>(i - 1);
}

}  // namespace

int32_t rowScales(std::span<const double> a, int32_t n, std::span<double> vv) {
    for (int32_t i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int32_t j = 1; j <= n; ++j) big = std::fmax(big, std::fabs(a[at(i, j, n)]));
        // The scales from row i on stay unset here, so vv is of use only when the result is 0.
        if (big == 0.0) return i;
        vv[static_cast<size_t>(i - 1)] = 1.0 / big;
    }
    return 0;
}

void decompose(std::span<double> a, int32_t n, std::span<int32_t> indx, std::span<double> vv) {
    for (int32_t j = 1; j <= n; ++j) {
        for (int32_t i = 1; i < j; ++i) {
            double s = a[at(i, j, n)];
            for (int32_t k = 1; k < i; ++k) s -= a[at(i, k, n)] * a[at(k, j, n)];
            a[at(i, j, n)] = s;
        }
        // Among equal scaled candidates the later row wins; a column of
        // zeros picks the last row.
        double big = 0.0;
        int32_t imax = j;
        for (int32_t i = j; i <= n; ++i) {
            double s = a[at(i, j, n)];
            for (int32_t k = 1; k < j; ++k) s -= a[at(i, k, n)] * a[at(k, j, n)];
            a[at(i, j, n)] = s;
            const double candidate = vv[static_cast<size_t>(i - 1)] * std::fabs(s);
            if (candidate >= big) {
                big = candidate;
                imax = i;
            }
        }
        if (imax != j) {
            // Whole rows change places, with the factors already stored left of column j, so that
            // L stays matched to the permuted matrix.
            for (int32_t k = 1; k <= n; ++k) std::swap(a[at(imax, k, n)], a[at(j, k, n)]);
            // Row j's scale moves down with its row; that of the new pivot row is not needed
            // again.
            vv[static_cast<size_t>(imax - 1)] = vv[static_cast<size_t>(j - 1)];
        }
        indx[static_cast<size_t>(j - 1)] = imax;
        if (a[at(j, j, n)] == 0.0) a[at(j, j, n)] = 1e-20;
        if (j < n) {
            const double factor = 1.0 / a[at(j, j, n)];
            for (int32_t i = j + 1; i <= n; ++i) a[at(i, j, n)] *= factor;
        }
    }
}

void substitute(std::span<const double> a, int32_t n, std::span<const int32_t> indx, std::span<double> b) {
    int32_t ii = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t ip = indx[static_cast<size_t>(i - 1)];
        // The exchanges of decompose are replayed on b one step at a time, in the same order.
        double s = b[static_cast<size_t>(ip - 1)];
        b[static_cast<size_t>(ip - 1)] = b[static_cast<size_t>(i - 1)];
        if (ii != 0) {
            for (int32_t k = ii; k < i; ++k) s -= a[at(i, k, n)] * b[static_cast<size_t>(k - 1)];
        } else if (s != 0.0) {
            ii = i;
        }
        b[static_cast<size_t>(i - 1)] = s;
    }
    // Back substitution runs upwards because row i needs the solved values below it.
    for (int32_t i = n; i >= 1; --i) {
        double s = b[static_cast<size_t>(i - 1)];
        for (int32_t k = i + 1; k <= n; ++k) s -= a[at(i, k, n)] * b[static_cast<size_t>(k - 1)];
        b[static_cast<size_t>(i - 1)] = s / a[at(i, i, n)];
    }
}

bool LUDCMP(std::span<double> a, int32_t n, std::span<int32_t> indx, std::span<double> vv) {
    if (n < 1 || a.size() < static_cast<size_t>(n) * static_cast<size_t>(n) || indx.size() < static_cast<size_t>(n) ||
        vv.size() < static_cast<size_t>(n))
        return false;
    if (rowScales(a, n, vv) != 0) return false;
    double scale = 0.0;
    // Taken before decompose overwrites a with the factors. A largest element of 1000 makes pivots
    // up to 1e-9 count as zero.
    for (size_t k = 0; k < static_cast<size_t>(n) * static_cast<size_t>(n); ++k) scale = std::fmax(scale, std::fabs(a[k]));
    decompose(a, n, indx, vv);
    for (int32_t j = 1; j <= n; ++j) {
        const double pivot = std::fabs(a[at(j, j, n)]);
        if (!std::isfinite(pivot) || pivot <= kSingularPivot * scale) return false;
    }
    return true;
}

void LUBKSB(std::span<const double> a, int32_t n, std::span<const int32_t> indx, std::span<double> b) {
    substitute(a, n, indx, b);
}

bool CROUT(std::span<double> a, std::span<double> b, int32_t n, std::span<double> vv, std::span<int32_t> indx) {
    if (!LUDCMP(a, n, indx, vv)) return false;
    LUBKSB(a, n, indx, b);
    return true;
}

}  // namespace DENSELU
