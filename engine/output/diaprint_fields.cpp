// Field preparation of the console listings: per-volume arrays spread onto
// the global grid and the magnifier grids, with the magnifier markers that
// the field viewer shows as bracketed codes.
#include <algorithm>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "diaprint.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "engine/modelbuild/subbld_work.h"

namespace {

constexpr float kMissing = -1.0e38f;
constexpr float kPresent = -1.0e35f;
constexpr float kThin = 0.011f;

// The marker of magnifier M in a grid cell.
float marker(int32_t M) {
    return (static_cast<float>(M) + 0.1f) * 1.0e35f;
}

// Defines the real grid array (c, r, l) and writes the first c r l values
// of the grid buffer into it.
bool writeGrid(const std::string& name, std::span<const float> grid, int32_t c, int32_t r, int32_t l,
               int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, c, r, l, 0, index, status);
    if (status != 0) return false;
    MEMWTR(index, grid.first(static_cast<size_t>(int64_t{c} * r * l)), status);
    return status == 0;
}

// The output name of grid level k: "geo" or the magnifier's prefix, then
// characters 4 to 8 of the target (8 characters, blank-padded or cut).
std::string levelName(std::string_view target, int32_t k) {
    std::string name = FIXEDTEXT::fit(target, 8);
    name.replace(0, 3, k == 0 ? std::string("geo") : magnifierPrefix(k));
    return FIXEDTEXT::trimRight(name);
}

// The 0-based position of the global cell that holds cell (c, r, l) of
// magnifier g, or -1 outside the global grid.
int64_t globalCell(const SUBBLDWORK::Magnifier& g, int32_t c, int32_t r, int32_t l) {
    const int32_t i = (c - 1) / std::max(g.fx, 1) + g.x1;
    const int32_t j = (r - 1) / std::max(g.fy, 1) + g.y1;
    const int32_t k = (l - 1) / std::max(g.fz, 1) + g.z1;
    if (i < 1 || i > MODEL_SPOOL.m || j < 1 || j > MODEL_SPOOL.n || k < 1 || k > MODEL_SPOOL.l) return -1;
    return SUBBLDWORK::gridPosition(i, j, k) - 1;
}

}  // namespace

void DIPAUF(std::string_view source, std::string_view target, int32_t mode, std::span<const int32_t> divizu,
            std::span<float> values, std::span<int32_t> counts, std::span<uint8_t> marks, std::span<float> grid,
            int32_t& status) {
    status = 0;
    auto fail = [] { CATERR("dipauf"); };
    const size_t N = divizu.size();
    const int32_t m = MODEL_SPOOL.m, n = MODEL_SPOOL.n, l = MODEL_SPOOL.l;
    const size_t cells = static_cast<size_t>(int64_t{m} * n * l);

    // 1. and 2. The values; volumes thinner than 0.011 m have none.
    MEMRDR(MEMORYMOD::required(source, status), values, status);
    if (status != 0) return fail();
    MEMRDR(MEMORYMOD::required(ARR::divdz, status), grid, status);
    if (status != 0) return fail();
    for (size_t v = 0; v < N; ++v)
        if (grid[v] < kThin) values[v] = kMissing;

    // 3. to 5. The global grid.
    std::fill_n(grid.begin(), cells, kMissing);
    std::fill_n(counts.begin(), cells, 0);
    const int32_t lupes = SUBBLDWORK::magnifierCount();
    for (size_t v = 0; v < N; ++v) {
        const float value = values[v];
        if (!(value > kPresent)) continue;
        int32_t key = divizu[v], M = 0, c = 0, r = 0, s = 0;
        INDEXPK(2, key, M, c, r, s);
        if (M == 0) {
            if (c < 1 || c > m || r < 1 || r > n || s < 1 || s > l) continue;
            grid[static_cast<size_t>(SUBBLDWORK::gridPosition(c, r, s) - 1)] = value;
            continue;
        }
        if (M > lupes) continue;
        const int64_t p = globalCell(SUBBLDWORK::magnifier(M), c, r, s);
        if (p < 0) continue;
        float& cell = grid[static_cast<size_t>(p)];
        if (mode == 0) {
            cell = marker(M);
            continue;
        }
        if (cell < kPresent) {
            cell = value;
        } else {
            cell += value;
        }
        ++counts[static_cast<size_t>(p)];
    }
    if (mode == 2)
        for (size_t p = 0; p < cells; ++p)
            if (counts[p] != 0) grid[p] /= static_cast<float>(counts[p]);
    if (!writeGrid(levelName(target, 0), grid, m, n, l, status)) return fail();

    // 7. The marks of the refined global cells (mode 0 only; the overlap
    // markers below need them); a later magnifier wins.
    if (mode == 0) {
        std::fill_n(marks.begin(), cells, uint8_t{0});
        for (int32_t M = 1; M <= lupes; ++M) {
            const MagnifierRecord& rec = MAGNIFIERS.record[static_cast<size_t>(M)];
            if (rec.lucode == 0) continue;
            for (int32_t k = std::max(rec.k1, 1); k <= std::min(rec.k2, l); ++k)
                for (int32_t j = std::max(rec.j1, 1); j <= std::min(rec.j2, n); ++j)
                    for (int32_t i = std::max(rec.i1, 1); i <= std::min(rec.i2, m); ++i)
                        marks[static_cast<size_t>(SUBBLDWORK::gridPosition(i, j, k) - 1)] = static_cast<uint8_t>(M);
        }
    }

    // 8. The magnifier grids.
    for (int32_t M = 1; M <= lupes; ++M) {
        const SUBBLDWORK::Magnifier g = SUBBLDWORK::magnifier(M);
        if (!g.coded) continue;
        std::fill_n(grid.begin(), static_cast<size_t>(std::max<int64_t>(g.cells(), 0)), kMissing);
        for (size_t v = 0; v < N; ++v) {
            int32_t key = divizu[v], b = 0, c = 0, r = 0, s = 0;
            INDEXPK(2, key, b, c, r, s);
            if (b != M || c < 1 || c > g.ncol || r < 1 || r > g.nrow || s < 1 || s > g.nlay) continue;
            const size_t own = static_cast<size_t>(g.position(c, r, s) - 1);
            grid[own] = values[v];
            if (mode != 0) continue;
            const int64_t p = globalCell(g, c, r, s);
            if (p < 0) continue;
            const int32_t mark = marks[static_cast<size_t>(p)];
            if (mark != 0 && mark != M && grid[own] < -5.0e37f) grid[own] = marker(mark);
        }
        if (!writeGrid(levelName(target, M), grid, g.ncol, g.nrow, g.nlay, status)) return fail();
    }
    status = 0;
}
