#include "crout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "area.h"
#include "caterror.h"

namespace {

// The factorisation: indx receives the pivot row of each column (1-based).
void decompose(double* a, int32_t* indx, double* vv, int32_t n) {
    const auto at = [&](int32_t i, int32_t j) -> double& {
        return a[static_cast<size_t>(j - 1) * static_cast<size_t>(n) + static_cast<size_t>(i - 1)];
    };
    for (int32_t j = 1; j <= n; ++j) {
        for (int32_t i = 1; i < j; ++i) {
            double s = at(i, j);
            for (int32_t k = 1; k < i; ++k) s -= at(i, k) * at(k, j);
            at(i, j) = s;
        }
        // Among equal scaled candidates the later row wins; a column of
        // zeros picks the last row.
        double big = 0.0;
        int32_t imax = j;
        for (int32_t i = j; i <= n; ++i) {
            double s = at(i, j);
            for (int32_t k = 1; k < j; ++k) s -= at(i, k) * at(k, j);
            at(i, j) = s;
            const double candidate = vv[i - 1] * std::fabs(s);
            if (candidate >= big) {
                big = candidate;
                imax = i;
            }
        }
        if (imax != j) {
            for (int32_t k = 1; k <= n; ++k) std::swap(at(imax, k), at(j, k));
            vv[imax - 1] = vv[j - 1];
        }
        indx[j - 1] = imax;
        if (at(j, j) == 0.0) at(j, j) = 1e-20;
        if (j < n) {
            const double factor = 1.0 / at(j, j);
            for (int32_t i = j + 1; i <= n; ++i) at(i, j) *= factor;
        }
    }
}

void substitute(const double* a, const int32_t* indx, double* b, int32_t n) {
    const auto at = [&](int32_t i, int32_t j) {
        return a[static_cast<size_t>(j - 1) * static_cast<size_t>(n) + static_cast<size_t>(i - 1)];
    };
    // Leading zeros of the permuted right-hand side are skipped.
    int32_t ii = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const int32_t ip = indx[i - 1];
        double s = b[ip - 1];
        b[ip - 1] = b[i - 1];
        if (ii != 0) {
            for (int32_t k = ii; k < i; ++k) s -= at(i, k) * b[k - 1];
        } else if (s != 0.0) {
            ii = i;
        }
        b[i - 1] = s;
    }
    for (int32_t i = n; i >= 1; --i) {
        double s = b[i - 1];
        for (int32_t k = i + 1; k <= n; ++k) s -= at(i, k) * b[k - 1];
        b[i - 1] = s / at(i, i);
    }
}

}  // namespace

void CROUT(std::span<double> a, std::span<double> b, int32_t n, int32_t& status) {
    status = 0;
    AREABOPN("crout", status);
    if (status != 0) {
        CATERR("crout");
        return;
    }
    const int64_t pivotRows = IAREA((4 * static_cast<int64_t>(n) + 7) / 8);
    const int64_t rowScales = IAREA(n);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    const auto closeBlock = [&] {
        int32_t closeStatus = 0;
        AREABCLS("crout", closeStatus);
        if (status == 0) status = closeStatus;
    };
    if (freeWords < 0 || pivotRows == 0 || rowScales == 0) {
        CATMESS("CROUT", 10, CatValues().i(AREA::missingKilobytes(std::min<int64_t>(freeWords, -1))), status);
        CATERR("crout");
        closeBlock();
        return;
    }
    auto* indx = AREA::elementsAt<int32_t>(pivotRows, static_cast<size_t>(n)).data();
    auto* vv = AREA::elementsAt<double>(rowScales, static_cast<size_t>(n)).data();

    for (int32_t i = 0; i < n; ++i) {
        double big = 0.0;
        for (int32_t j = 0; j < n; ++j)
            big = std::fmax(big, std::fabs(a[static_cast<size_t>(j) * static_cast<size_t>(n) + i]));
        if (big == 0.0) {
            CATMESS("CROUT", 20, CatValues(), status);
            CATERR("ludcmp");
            CATERR("crout");
            closeBlock();
            return;
        }
        vv[i] = 1.0 / big;
    }
    decompose(a.data(), indx, vv, n);
    substitute(a.data(), indx, b.data(), n);
    closeBlock();
    if (status != 0) CATERR("crout");
}
