/*
 * Solves a small dense system in place with the DENSELU steps: row scales, decomposition,
 * substitution. The pivot and scale arrays live in the work area block "crout", and once that
 * block is open every way out closes it again.
 */
#include "crout.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/numerics/dense_lu.h"

void CROUT(std::span<double> a, std::span<double> b, int32_t n, int32_t& status) {
    status = 0;
    AREABOPN("crout", status);
    if (status != 0) {
        CATERR("crout");
        return;
    }
    // The work area is counted in 8-byte words, and the 4-byte pivots are packed two to a word,
    // rounded up: n = 3 takes (12 + 7) / 8 = 2 words.
    const int64_t pivotRows = IAREA((4 * static_cast<int64_t>(n) + 7) / 8);
    const int64_t rowScales = IAREA(n);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    // Closing reports into its own status, so that it cannot hide an earlier failure.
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

    const std::span<int32_t> pivots(indx, static_cast<size_t>(n));
    const std::span<double> scales(vv, static_cast<size_t>(n));
    if (DENSELU::rowScales(a, n, scales) != 0) {
        CATMESS("CROUT", 20, CatValues(), status);
        CATERR("ludcmp");
        CATERR("crout");
        closeBlock();
        return;
    }
    DENSELU::decompose(a, n, pivots, scales);
    DENSELU::substitute(a, n, pivots, b);
    closeBlock();
    if (status != 0) CATERR("crout");
}
