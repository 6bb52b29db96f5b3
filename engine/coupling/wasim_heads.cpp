// The groundwater grids handed to WaSiM at every exchange: the groundwater
// table per WaSiM cell ("gwtable.grd") from the heads of the cell stacks,
// and the terrain within the WaSiM zones ("bh.grd"), which is prepared once
// from "wasimdgm.grd" and "zone.grd".
#include <algorithm>
#include <cmath>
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

using SUBBLDWORK::chunk;
using SUBBLDWORK::exists;
using SUBBLDWORK::inBlock;

// Brings the groundwater level onto the WaSiM grid in one of two ways. WASHGRDW picks one head per
// cell stack and averages these heads over the cells beneath, while WASHGRDC adds the levels of
// "gwstand.grd" to the terrain. Both first go through prepareTerrain, which leaves the masked
// terrain in the named array "wasimdgm", and both end in writeBoth. They share GRID, which a grid
// read overwrites with the header of its file, so the extents are copied before a further read and
// compared after it.
constexpr float kThin = 0.011f;

// Prepares "wasimdgm" once: the terrain with no value outside the zones.
bool prepareTerrain(const std::string& x, int32_t& status) {
    // The presence of "wasimdgm" is the sign that the mask has been applied. Once the first read
    // has succeeded, a failure up to the write-back therefore deletes the array; otherwise the
    // next call would return here with unmasked terrain.
    if (exists(ARR::wasimdgm)) return true;
    Geometry& g = GRID;
    WASGRDRD(x + "wasimdgm.grd", ARR::wasimdgm, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    if (status != 0) return false;
    // A copy, not a reference: g is GRID itself, and the next read replaces its contents.
    const Geometry terrain = g;
    WASGRDRD(x + "zone.grd", ARR::wasimzon, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    // The deletions get a status of their own, so the error that led here still reaches the
    // caller.
    auto dropTerrain = [&]() {
        int32_t ignored = 0;
        SUBBLDWORK::deleteIfThere(ARR::wasimdgm, ignored);
        SUBBLDWORK::deleteIfThere(ARR::wasimzon, ignored);
    };
    if (status != 0) {
        dropTerrain();
        return false;
    }
    if (g.ncols != terrain.ncols || g.nrows != terrain.nrows) {
        // A zone grid of other extents would be laid over the wrong cells.
        CatValues values;
        values.a((x + "zone.grd").substr(0, 64), 64);
        CATMESS("TALVERON", 20, values, status);
        // The message may leave the status at 0; the callers need a nonzero one to see the
        // failure.
        if (status == 0) status = 4;
        dropTerrain();
        return false;
    }
    const size_t n = static_cast<size_t>(g.ncols) * static_cast<size_t>(g.nrows);
    std::vector<float> dgm, zone;
    if (!SUBBLDWORK::allocate(dgm, n, 0.0f, "the WaSiM terrain", status) ||
        !SUBBLDWORK::allocate(zone, n, 0.0f, "the WaSiM zones", status) ||
        !MEMORYMOD::readNamed(ARR::wasimdgm, dgm, static_cast<int64_t>(n), status) ||
        !MEMORYMOD::readNamed(ARR::wasimzon, zone, static_cast<int64_t>(n), status)) {
        dropTerrain();
        return false;
    }
    // Written as a negated comparison so that a NaN zone is dropped too. A zone of 3 keeps its
    // terrain; 0 or -9999 loses it.
    for (size_t k = 0; k < n; ++k)
        if (!(zone[k] > 0.0f)) dgm[k] = kNoValue;
    if (!MEMORYMOD::writeNamed(ARR::wasimdgm, std::span<const float>(dgm), status)) {
        dropTerrain();
        return false;
    }
    // The zone grid served only for the mask; from here on, terrain without a value stands for
    // "outside the zones".
    int32_t index = MEMNR(ARR::wasimzon);
    MEMDEL(index, status);
    return status == 0;
}

// The flags of the cell stacks: magnifier fastest, then column, then row.
struct Stacks {
    // "magnifiers" is the highest magnifier number and counts from 0, hence the "+ 1" in the
    // sizes; columns and rows count from 1.
    int32_t magnifiers = 0, columns = 0, rows = 0;
    // With magnifiers = 2 and columns = 10, the stack (1, 3, 2) lies at 1 + 3 * (2 + 10 * 1) = 37.
    size_t at(int32_t k, int32_t c, int32_t r) const {
        return static_cast<size_t>(k) +
               static_cast<size_t>(magnifiers + 1) *
                   (static_cast<size_t>(c - 1) + static_cast<size_t>(columns) * static_cast<size_t>(r - 1));
    }
    // To be asked before at(): a column or row of 0 would wrap to a huge index in the unsigned
    // arithmetic there.
    bool valid(int32_t k, int32_t c, int32_t r) const {
        return k >= 0 && k <= magnifiers && c >= 1 && c <= columns && r >= 1 && r <= rows;
    }
    size_t size() const {
        return static_cast<size_t>(magnifiers + 1) * static_cast<size_t>(columns) * static_cast<size_t>(rows);
    }
};

Stacks stacks() {
    const SUBBLDWORK::GridExtents e = SUBBLDWORK::gridExtents();
    return Stacks{SUBBLDWORK::magnifierCount(), e.columns, e.rows};
}

// Writes the two grids of the exchange: the groundwater table, then the
// terrain; "bh.grd" is not written when "gwtable.grd" failed.
bool writeBoth(const std::string& x, std::span<const float> table, std::span<const float> terrain,
               int32_t& status) {
    writeGrid(x + "gwtable.grd", GRID, table, status);
    if (status == 0) writeGrid(x + "bh.grd", GRID, terrain, status);
    return status == 0;
}

}  // namespace

// Walks the volumes twice: downwards to choose one head per stack, then upwards to spread the
// chosen heads over the cells they cover. "value" links the two passes and has a number only at
// chosen volumes.
void WASHGRDW(const std::string& folder, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("washgrdw"); };
    // 1.
    const std::string x = exchangeFolder(folder, status);
    if (status != 0) return fail();
    // 2.
    if (!prepareTerrain(x, status)) return fail();
    // 3. - 8.
    const Geometry g = GRID;
    const Stacks st = stacks();
    // Turns true once the work arrays are available; a failure after that is reported under
    // "washgrdu" as well as "washgrdw".
    bool inner = false;
    const bool ok = inBlock("washgrd", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        // The heads in "sovh" take precedence; "pavha" serves as long as that array does not
        // exist.
        auto heads = bind.view<const float>(exists(ARR::sovh) ? ARR::sovh : ARR::pavha);
        auto z = bind.view<const float>(ARR::divz);
        auto dz = bind.view<const float>(ARR::divdz);
        auto dgm = bind.view<const float>(ARR::wasimdgm);
        const int64_t nv = DIVIERDATA.nvol;
        const int64_t cells = int64_t{g.ncols} * g.nrows;
        if (!bind.holds(ARR::divizu, divizu, nv) || !bind.holds(ARR::divz, z, nv) ||
            !bind.holds(ARR::divdz, dz, nv) || !bind.holds(ARR::wasimdgm, dgm, cells))
            return false;
        if (static_cast<int64_t>(heads.size()) < nv || static_cast<int64_t>(DIVIERDATA.xfv.size()) < nv) {
            bind.holds(exists(ARR::sovh) ? ARR::sovh : ARR::pavha, heads, nv);
            return false;
        }
        auto flags = chunk<uint8_t>(static_cast<int64_t>(st.size()));
        auto value = chunk<float>(nv);
        auto terrain = chunk<float>(cells);
        auto buffer = chunk<float>(cells);
        auto sum = chunk<float>(cells);
        auto count = chunk<float>(cells);
        // One check covers the six chunks above, so it has to come before the first of them is
        // filled.
        if (!SUBBLDWORK::enoughSpace("OUTPUT", status)) return false;
        inner = true;
        // 4. The representative head of every cell stack: its
        // highest-numbered volume of layer 2 or deeper.
        std::fill(flags.begin(), flags.end(), uint8_t{0});
        std::fill(value.begin(), value.end(), kNoValue);
        // Counting down makes the first hit the highest number. If a stack holds volumes 12 (layer
        // 1), 40 (layer 2) and 71 (layer 3), 71 sets the flag, 40 finds it set and 12 fails the
        // layer test.
        for (int64_t v = nv; v >= 1; --v) {
            const size_t i = static_cast<size_t>(v - 1);
            const EGMO::Cell cell = EGMO::cellOf(divizu[i]);
            if (cell.layer < 2 || !st.valid(cell.magnifier, cell.column, cell.row)) continue;
            uint8_t& flag = flags[st.at(cell.magnifier, cell.column, cell.row)];
            if (flag != 0) continue;
            flag = 1;
            value[i] = heads[i];
            // The flag stays set, so a thin volume does not hand over to the next lower number:
            // its stack contributes no head at all.
            if (dz[i] < kThin) value[i] = kNoValue;
        }
        // A model without a layer 2 has no column to exchange: its heads
        // would be the terrain less 2 m everywhere, and WaSiM's recharge
        // would reach no volume.
        if (std::find(flags.begin(), flags.end(), uint8_t{1}) == flags.end()) {
            // The flags are searched, not the values: a model whose chosen volumes are all thin
            // still goes on and gets the default depth below.
            CATMESS("TALVERON", 22, CatValues(), status);
            return false;
        }
        // 5. Averages onto the WaSiM cells.
        std::copy(dgm.begin(), dgm.begin() + cells, terrain.begin());
        // -9999 marks a cell no stack has reached yet; the test against -9998 below relies on it.
        std::fill(sum.begin(), sum.end(), -9999.0f);
        std::fill(count.begin(), count.end(), 0.0f);
        for (int64_t v = 1; v <= nv; ++v) {
            const size_t i = static_cast<size_t>(v - 1);
            if (!(value[i] > kPresent)) continue;
            const Cover k = cover(g, DIVIERDATA.xfv[i], DIVIERDATA.yfv[i], DIVIERDATA.dxfv[i], DIVIERDATA.dyfv[i]);
            if (!k.inside) continue;
            for (int32_t r = k.r1; r <= k.r2; ++r) {
                for (int32_t c = k.c1; c <= k.c2; ++c) {
                    const size_t at = static_cast<size_t>(r - 1) * static_cast<size_t>(g.ncols) + static_cast<size_t>(c - 1);
                    if (!(terrain[at] > kPresent)) continue;
                    // A head below the volume's z counts as z, so the average never takes in
                    // anything lower.
                    const float contribution = std::max(value[i], z[i]);
                    // The first contribution replaces the marker instead of being added to it.
                    // Heads of 50 and 52 give sum 102 and count 2, a plain mean of 51 without
                    // weighting by covered area.
                    if (sum[at] < -9998.0f) {
                        sum[at] = contribution;
                        count[at] = 1.0f;
                    } else {
                        sum[at] += contribution;
                        count[at] += 1.0f;
                    }
                }
            }
        }
        // 6.
        for (int64_t k = 0; k < cells; ++k) {
            const size_t at = static_cast<size_t>(k);
            // For terrain at 100, a mean of 97 stays 97, a mean of 99.9 is cut to 99.75, and a
            // cell no stack reached gets 98. Outside the zones the result is -9999.
            if (count[at] > 0.0f)
                buffer[at] = std::min(terrain[at] - 0.25f, sum[at] / count[at]);
            else
                buffer[at] = terrain[at] > kPresent ? terrain[at] - 2.0f : -9999.0f;
        }
        // 7.
        return writeBoth(x, buffer, terrain, status);
    });
    if (!ok) {
        if (inner) CATERR("washgrdu");
        return fail();
    }
}

// Needs no heads of the volumes: the table comes wholly from "gwstand.grd" and the terrain, and
// both output grids receive the same values.
void WASHGRDC(const std::string& folder, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("washgrdc"); };
    const std::string x = exchangeFolder(folder, status);
    if (status != 0) return fail();
    if (!prepareTerrain(x, status)) return fail();
    const Geometry terrainGrid = GRID;
    Geometry& g = GRID;
    WASGRDRD(x + "gwstand.grd", ARR::wasimfla, g.ncols, g.nrows, g.xll, g.yll, g.cellsize, status);
    if (status != 0) return fail();
    if (g.ncols != terrainGrid.ncols || g.nrows != terrainGrid.nrows) {
        CatValues values;
        values.a((x + "gwstand.grd").substr(0, 64), 64);
        CATMESS("TALVERON", 20, values, status);
        if (status == 0) status = 4;
        return fail();
    }
    bool inner = false;
    const bool ok = inBlock("washgrdc", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto dgm = bind.view<const float>(ARR::wasimdgm);
        // A writable view, since the sum is formed in place. Each call reads "gwstand.grd" again
        // first, so the terrain is not added twice.
        auto level = bind.view<float>(ARR::wasimfla);
        const int64_t cells = int64_t{g.ncols} * g.nrows;
        if (!bind.holds(ARR::wasimdgm, dgm, cells) || !bind.holds(ARR::wasimfla, level, cells)) return false;
        if (!SUBBLDWORK::enoughSpace("OUTPUT", status)) return false;
        inner = true;
        for (int64_t k = 0; k < cells; ++k) {
            const size_t at = static_cast<size_t>(k);
            // The terrain alone decides whether a cell counts. A level of -1.5 on terrain at 120
            // gives 118.5.
            level[at] = dgm[at] > kPresent ? level[at] + dgm[at] : -9999.0f;
        }
        return writeBoth(x, level.first(static_cast<size_t>(cells)), level.first(static_cast<size_t>(cells)), status);
    });
    if (!ok) {
        if (inner) CATERR("washgrcu");
        return fail();
    }
}

}  // namespace WASIM
