// Grid arrays gathered from per-volume arrays.
#include <algorithm>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "outpa00.h"
#include "engine/modelbuild/subbld_work.h"

using PARTABLE::kMissing;
using PARTABLE::kPresentLimit;

namespace {

// Defines the real grid array (c, r, l) and writes the first c r l values
// of the buffer into it.
bool writeGrid(std::string_view name, std::span<const float> buffer, int32_t c, int32_t r, int32_t l,
               int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, c, r, l, 0, index, status);
    if (status != 0) return false;
    // Each extent is widened before the product, so large grids do not overflow 32 bits. The
    // buffer may be longer than the grid but must hold at least this many values, as only the
    // leading ones are written.
    const size_t cells = static_cast<size_t>(c) * static_cast<size_t>(r) * static_cast<size_t>(l);
    MEMWTR(index, buffer.first(cells), status);
    return status == 0;
}

}  // namespace

// Fills one target array per level in turn: first the global grid, then one for each coded
// magnifier. The target buffer is reused for each of them, so a level must be written out before
// the next fill. It has to hold the largest grid, and the source buffer at least one value per
// entry of divizu.
void OUTGRID(std::string_view source, std::string_view target, std::span<const int32_t> divizu,
             std::span<float> sourceBuffer, std::span<int32_t> counts, std::span<float> targetBuffer,
             bool includeMagnifiers, int32_t& status) {
    status = 0;
    const size_t N = divizu.size();
    const int32_t nx = MODEL_SPOOL.m, ny = MODEL_SPOOL.n, nz = MODEL_SPOOL.l;
    const size_t cells = static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(nz);
    auto fail = [&] {
        CATERR("outauf");
    };

    // 1. The per-volume values, or zeros.
    const int32_t index = MEMNR(source);
    if (index != 0) {
        MEMRDR(index, sourceBuffer, status);
        if (status != 0) return fail();
    } else {
        std::fill(sourceBuffer.begin(), sourceBuffer.begin() + static_cast<std::ptrdiff_t>(N), 0.0f);
    }

    // 2. The global array.
    std::fill(targetBuffer.begin(), targetBuffer.begin() + static_cast<std::ptrdiff_t>(cells), kMissing);
    std::fill(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(cells), 0);
    const int32_t lupes = SUBBLDWORK::magnifierCount();
    for (size_t v = 0; v < N; ++v) {
        const float s = sourceBuffer[v];
        // Written as a negated comparison so that a NaN is skipped together with the missing
        // values.
        if (!(s > kPresentLimit)) continue;
        int32_t key = divizu[v], k = 0, i = 0, j = 0, l = 0;
        INDEXPK(2, key, k, i, j, l);
        if (k == 0) {
            if (i < 1 || i > nx || j < 1 || j > ny || l < 1 || l > nz) continue;
            targetBuffer[static_cast<size_t>(SUBBLDWORK::gridPosition(i, j, l) - 1)] = s;
            continue;
        }
        // Sub-volumes of subdivided cells carry a number above the
        // magnifiers and have no place in the magnifier table.
        if (!includeMagnifiers || k > lupes) continue;
        const SUBBLDWORK::Magnifier g = SUBBLDWORK::magnifier(k);
        // Integer division maps a magnifier cell to the global cell holding it. With fx = 2 and x1
        // = 5, columns 1 and 2 fall in global column 5, column 3 in (3 - 1) / 2 + 5 = 6.
        const int32_t pi = (i - 1) / std::max(g.fx, 1) + g.x1;
        const int32_t pj = (j - 1) / std::max(g.fy, 1) + g.y1;
        const int32_t pl = (l - 1) / std::max(g.fz, 1) + g.z1;
        if (pi < 1 || pi > nx || pj < 1 || pj > ny || pl < 1 || pl > nz) continue;
        const size_t p = static_cast<size_t>(SUBBLDWORK::gridPosition(pi, pj, pl) - 1);
        // The first value replaces the missing mark instead of being added to it; later ones are
        // summed and counted for the mean.
        if (targetBuffer[p] < kPresentLimit) {
            targetBuffer[p] = s;
        } else {
            targetBuffer[p] += s;
        }
        ++counts[p];
    }
    // Cells set directly from a global volume have a count of 0 and keep their value undivided.
    for (size_t p = 0; p < cells; ++p)
        if (counts[p] != 0) targetBuffer[p] /= static_cast<float>(counts[p]);
    std::string global = FIXEDTEXT::trimRight(target);
    // The global array is stored under the target's name with its first three characters
    // exchanged, so "abcz" becomes "geoz".
    if (global.size() >= 3) global.replace(0, 3, "geo");
    if (!writeGrid(global, targetBuffer, nx, ny, nz, status)) return fail();

    // 3. The arrays of the magnifiers in use.
    for (int32_t k = 1; k <= lupes; ++k) {
        const SUBBLDWORK::Magnifier g = SUBBLDWORK::magnifier(k);
        if (!g.coded) continue;
        const size_t own = static_cast<size_t>(std::max<int64_t>(g.cells(), 0));
        std::fill(targetBuffer.begin(), targetBuffer.begin() + static_cast<std::ptrdiff_t>(own), kMissing);
        for (size_t v = 0; v < N; ++v) {
            int32_t key = divizu[v], b = 0, i = 0, j = 0, l = 0;
            INDEXPK(2, key, b, i, j, l);
            // Here a volume goes to its own cell without averaging, and a missing source value is
            // copied as it is.
            if (b != k || i < 1 || i > g.ncol || j < 1 || j > g.nrow || l < 1 || l > g.nlay) continue;
            targetBuffer[static_cast<size_t>(g.position(i, j, l) - 1)] = sourceBuffer[v];
        }
        const std::string name = FIXEDTEXT::trimRight(SUBBLDWORK::variantName(target, k));
        if (!writeGrid(name, targetBuffer, g.ncol, g.nrow, g.nlay, status)) return fail();
    }
}
