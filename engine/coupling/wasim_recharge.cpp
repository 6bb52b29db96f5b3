// WaSiM's recharge grid ("gwn.grd", mm/d) onto the recharge rate of the
// finite volumes ("pavgwnf", m/s): every cell stack inside the WaSiM zones
// takes the mean of the cells under its highest-numbered volume of layer 2
// or deeper.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "egmo_common.h"
#include "foundation/store/memory.h"
#include "engine/modelbuild/subbld_work.h"
#include "wasim.h"

namespace WASIM {

namespace {

// Converts WaSiM's recharge grid into a rate for one volume per cell stack and stores it in
// "pavgwnf", which persists between exchanges. WASGGRDR creates that array if needed, reads the
// grid, checks it against the terrain "wasimdgm" and then walks the volumes from the highest
// number down. The terrain must already have been masked by the preparation in wasim_heads.cpp,
// because its missing values tell which stacks lie outside the zones. Volumes that are neither
// chosen nor thin keep the value they had.
constexpr float kThin = 0.011f;

}  // namespace

void WASGGRDR(const std::string& folder, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("wasggrdr"); };
    // 1.
    const std::string x = exchangeFolder(folder, status);
    if (status != 0) return fail();
    const std::string path = x + "gwn.grd";
    const int64_t nv = DIVIERDATA.nvol;
    // 2. "pavgwnf", from "pavgwn" when new.
    if (!SUBBLDWORK::exists(ARR::pavgwnf)) {
        int32_t index = 0;
        // At least one element is requested, even for a model without volumes.
        MEMDEF(ARR::pavgwnf, MEMORYMOD::kReal, 4, static_cast<int32_t>(std::max<int64_t>(nv, 1)), 0, 0, 0, index,
               status);
        if (status != 0) return fail();
        std::vector<float> start(static_cast<size_t>(std::max<int64_t>(nv, 1)), 0.0f);
        if (SUBBLDWORK::exists(ARR::pavgwn)) {
            // Starting from "pavgwn" matters for volumes the grid never reaches: they keep this
            // value through the later exchanges. Without that array they start at 0.
            MEMCOP(MEMNR(ARR::pavgwn), index, status);
            if (status != 0) return fail();
        } else {
            MEMWTR(index, start, status);
            if (status != 0) return fail();
        }
    }
    // 4. The grid, laid onto the corner held from the earlier grids.
    Geometry& g = GRID;
    const Geometry before = g;
    // The corner of this file goes into locals and is dropped; GRID keeps the one it had, and
    // cover() below works with that.
    float xll = 0.0f, yll = 0.0f;
    Geometry read = g;
    WASGRDRD(path, ARR::wasgwn, read.ncols, read.nrows, xll, yll, read.cellsize, status);
    g.ncols = read.ncols, g.nrows = read.nrows, g.cellsize = read.cellsize;
    if (status != 0) {
        CATERR("wasggrdu");
        return fail();
    }
    const int64_t cells = int64_t{g.ncols} * g.nrows;
    bool inner = false;
    const bool ok = SUBBLDWORK::inBlock("wasggrdr", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        auto gwnf = bind.view<float>(ARR::pavgwnf);
        auto dz = bind.view<const float>(ARR::divdz);
        auto dgm = bind.view<const float>(ARR::wasimdgm);
        // The terrain has no size check of its own here; ok() covers the binding and the next test
        // its size.
        if (!bind.holds(ARR::divizu, divizu, nv) || !bind.holds(ARR::pavgwnf, gwnf, nv) ||
            !bind.holds(ARR::divdz, dz, nv) || !bind.ok())
            return false;
        // The size alone would not do: 20 by 30 and 30 by 20 both give 600 cells, so columns and
        // rows are compared as well.
        if (static_cast<int64_t>(dgm.size()) != cells || g.ncols != before.ncols || g.nrows != before.nrows) {
            // A recharge grid of other extents than the terrain would be laid
            // over the wrong cells.
            CatValues values;
            values.a(path.substr(0, 64), 64);
            CATMESS("TALVERON", 20, values, status);
            if (status == 0) status = 4;
            inner = true;
            return false;
        }
        // 2. - 3.
        const SUBBLDWORK::GridExtents e = SUBBLDWORK::gridExtents();
        const int32_t N = SUBBLDWORK::magnifierCount();
        // Negative extents are raised to 0 before the cast, which would otherwise turn them into
        // huge counts.
        const size_t stackCount = static_cast<size_t>(N + 1) * static_cast<size_t>(std::max(e.columns, 0)) *
                                  static_cast<size_t>(std::max(e.rows, 0));
        auto flags = SUBBLDWORK::chunk<uint8_t>(static_cast<int64_t>(stackCount));
        auto grid = SUBBLDWORK::chunk<float>(cells);
        if (!SUBBLDWORK::enoughSpace("OUTPUT", status)) return false;
        inner = true;
        if (!MEMORYMOD::readNamed(ARR::wasgwn, grid, cells, status)) return false;
        // 5. - 6.
        std::fill(flags.begin(), flags.end(), uint8_t{0});
        // Yields the flag of a stack, or null for a cell outside the model's extents, so the
        // caller needs no separate range test.
        auto stackAt = [&](const EGMO::Cell& c) -> uint8_t* {
            if (c.magnifier < 0 || c.magnifier > N || c.column < 1 || c.column > e.columns || c.row < 1 ||
                c.row > e.rows)
                return nullptr;
            return &flags[static_cast<size_t>(c.magnifier) +
                          static_cast<size_t>(N + 1) * (static_cast<size_t>(c.column - 1) +
                                                        static_cast<size_t>(e.columns) * static_cast<size_t>(c.row - 1))];
        };
        // The flag is set only when a volume's terrain test succeeds. A volume outside the zones
        // thus leaves its stack open, and a lower-numbered one of layer 2 or deeper may still take
        // it.
        for (int64_t v = nv; v >= 1; --v) {
            const size_t i = static_cast<size_t>(v - 1);
            const EGMO::Cell cell = EGMO::cellOf(divizu[i]);
            uint8_t* flag = stackAt(cell);
            const bool eligible = flag != nullptr && *flag == 0 && cell.layer >= 2;
            if (eligible && i < DIVIERDATA.xfv.size()) {
                const Cover k = cover(g, DIVIERDATA.xfv[i], DIVIERDATA.yfv[i], DIVIERDATA.dxfv[i], DIVIERDATA.dyfv[i]);
                // The terrain at the north-west covered cell decides whether
                // the stack lies within the zones.
                const bool nw = k.inside && k.c1 >= 1 && k.c1 <= g.ncols && k.r1 >= 1 && k.r1 <= g.nrows;
                // The index is formed only when nw holds; otherwise r1 and c1 might point outside
                // the grid.
                const float terrain =
                    nw ? dgm[static_cast<size_t>(k.r1 - 1) * static_cast<size_t>(g.ncols) + static_cast<size_t>(k.c1 - 1)]
                       : kNoValue;
                if (nw && terrain > -1000.0f) {
                    // Reset first, so that a stack over cells without a recharge value gets 0 and
                    // not the rate of the previous exchange.
                    gwnf[i] = 0.0f;
                    double sum = 0.0;
                    int32_t n = 0;
                    for (int32_t r = k.r1; r <= k.r2; ++r) {
                        for (int32_t c = k.c1; c <= k.c2; ++c) {
                            const float w = grid[static_cast<size_t>(r - 1) * static_cast<size_t>(g.ncols) +
                                                 static_cast<size_t>(c - 1)];
                            if (w > kPresent) {
                                sum += w;
                                ++n;
                            }
                        }
                    }
                    // 1000 mm per m and 86400 s per day. Two cells with 1 and 3 mm/d give 4 /
                    // (1000 * 86400 * 2), about 2.3e-8 m/s.
                    if (n > 0) gwnf[i] = static_cast<float>(sum / (1000.0 * 86400.0 * n));
                    *flag = 1;
                }
            }
            // Applies to all volumes, chosen or not, and must follow the assignment above: a thin
            // chosen volume loses its rate again, while its stack stays taken.
            if (dz[i] < kThin) gwnf[i] = kNoValue;
        }
        return true;
    });
    if (!ok) {
        if (inner) CATERR("wasggrdu");
        return fail();
    }
}

}  // namespace WASIM
