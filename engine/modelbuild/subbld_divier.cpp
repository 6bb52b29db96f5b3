// The discretisation driver: runs the steps of the discretisation, each in a
// work-area block of its name whose chunks are the step's scratch space.
#include <algorithm>
#include <limits>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "divier_data.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/register/model_spool.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

namespace {

// Cuts only at the top: a value above 2147483647 becomes 2147483647, while a negative one passes
// to the cast as it is. The sizes given to it here are counts and products of counts.
int32_t clampToInt(int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Runs the steps strictly in order, since each works on named arrays and DIVIERDATA counts that
// must be in place by then; d.nvol, for instance, sizes scratch space from step 2 on. The first
// step that fails ends the run with its status left for the caller.
void DIVIER(int32_t& status) {
    status = 0;
    DivierData& d = DIVIERDATA;
    const ModelSpool& mg = MODEL_SPOOL;
    const int32_t nlupe = magnifierCount();

    // 0. The index of the subdivided cells lives as long as the driver runs.
    HASH_TABLE_INSTRUCTION::INITALIZE_HASH(d.subdividedIndex, 100000);
    // The flag follows the index: set once it exists, cleared once it is destroyed. Every exit
    // below this point must therefore pass through fail or the closing lines of the driver.
    d.subdividedIndexOpen = true;
    auto fail = [&]() {
        HASH_TABLE_INSTRUCTION::DESTROY_HASH(d.subdividedIndex);
        d.subdividedIndexOpen = false;
        CATERR("divier");
    };

    int64_t largestColumns = 0, largestRows = 0, largestLayers = 0;
    // Starting from 1 keeps the block size of step 3 at one cell when there are no magnifiers.
    int32_t fmax = 1, tmax = 1, lmax = 1;
    for (int32_t b = 1; b <= nlupe; ++b) {
        const Magnifier lu = magnifier(b);
        fmax = std::max(fmax, lu.fx);
        tmax = std::max(tmax, lu.fy);
        lmax = std::max(lmax, lu.fz);
        // The factors above count for every magnifier, the extents below only for coded ones.
        if (!lu.coded) continue;
        // The maxima are taken per direction, so their product can exceed every single magnifier:
        // 10 x 4 x 2 and 3 x 8 x 5 cells give 10 x 8 x 5 = 400.
        largestColumns = std::max<int64_t>(largestColumns, lu.ncol);
        largestRows = std::max<int64_t>(largestRows, lu.nrow);
        largestLayers = std::max<int64_t>(largestLayers, lu.nlay);
    }
    // A column of "luigit" holds at least one cell.
    const int64_t maxcells = nlupe >= 1 ? std::max<int64_t>(largestColumns * largestRows * largestLayers, 1) : 0;
    // Widened before multiplying, because a grid of 2000 x 2000 x 600 = 2.4e9 cells would already
    // overflow 32 bits.
    const int64_t cells = int64_t{mg.m} * mg.n * mg.l;
    d.maxcells = clampToInt(maxcells);
    // Buffers of this length take either the global grid or one magnifier's cells.
    d.maxany = clampToInt(std::max(maxcells, cells));

    // 1. Activity and count.
    bool ok = inBlock("divdx1", status, [&]() {
        auto buffer = chunk<float>(d.maxany);
        auto grid = chunk<int32_t>(cells);
        // One column of maxcells entries per magnifier; empty without magnifiers.
        auto table = chunk<int32_t>(maxcells * nlupe);
        // Asked once after all chunks of the step are requested and before any of them is used;
        // the other steps keep this order.
        if (!enoughSpace("DIVIER", status)) return false;
        DIVDX1(buffer, grid, table, d.maxcells, status);
        return status == 0;
    });
    if (!ok) return fail();

    // 2. Numbering. The grid index holds every cell of the global grid, the
    // magnifiers' index (only with magnifiers) every cell of each.
    auto bindIndexes = [&](MEMORYMOD::Binding& bind, std::span<int32_t>& geogit, std::span<int32_t>& luigit) {
        // Shared by steps 2 and 3. Without magnifiers luigit is not bound, and its length check
        // applies only if it is.
        geogit = bind.view<int32_t>(ARR::geogit);
        luigit = bind.viewIf<int32_t>(nlupe >= 1, ARR::luigit);
        return bind.holds(ARR::geogit, geogit, cells) &&
               bind.holdsIfBound(ARR::luigit, luigit, maxcells * nlupe);
    };
    ok = inBlock("divdx2", status, [&]() {
        auto index = chunk<int32_t>(d.nvol);
        if (!enoughSpace("DIVIER", status)) return false;
        MEMORYMOD::Binding bind(status);
        std::span<int32_t> geogit, luigit;
        if (!bindIndexes(bind, geogit, luigit)) return false;
        DIVDX2(index, geogit, luigit, d.maxcells, status);
        return status == 0;
    });
    if (!ok) return fail();

    // 3. Coupling matrix.
    const int32_t R = RUN.control.magnifierKind;
    // Only the x and y factors grow, not z: with R = 2, factors 3, 3, 2 become 6, 6, 2, and the
    // block size rises from 18 to 72. This must precede step 3, which reads the factors when it
    // runs.
    if (R >= 2) {
        fmax *= R;
        tmax *= R;
    }
    ok = inBlock("divdx3", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<int32_t>(ARR::divizu);
        if (!holdsVolumeCounts(bind)) return false;
        std::span<int32_t> geogit, luigit;
        if (!bindIndexes(bind, geogit, luigit) || !bind.holds(ARR::divizu, divizu, d.nvol)) return false;
        // The same three factors go to the lookup together with cache, so the chunk length and
        // those arguments must change together.
        const int64_t blockSize = int64_t{fmax} * tmax * lmax;
        auto own = chunk<int32_t>(blockSize);
        auto neighbour = chunk<int32_t>(blockSize);
        auto cache = chunk<int32_t>(blockSize);
        std::span<uint8_t> flags;
        // Below R = 2 the span stays empty and DIVDX3 receives no flags.
        if (R >= 2) flags = chunk<uint8_t>(d.nvol);
        if (!enoughSpace("DIVIER", status)) return false;
        // Twenty entries per volume plus a fixed reserve: 1000 volumes give 26144. The product is
        // formed in 64 bits and then clamped, as the capacity is passed as a 32-bit integer.
        const int32_t capacity = clampToInt(20 * int64_t{d.nvol} + 6144);
        DIVDX3(divizu, CellBlockLookup{geogit, luigit, d.maxcells, cache, fmax, tmax, lmax}, own, neighbour,
               capacity, flags, status);
        return status == 0;
    });
    if (!ok) return fail();

    // 4. Widths, centres, elevations and thicknesses.
    ok = inBlock("divdx4", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<int32_t>(ARR::divizu);
        auto records = bind.view<int32_t>(ARR::divindst);
        auto entries = bind.view<int32_t>(ARR::divindex);
        if (!holdsVolumeCounts(bind)) return false;
        // divindst needs eight integers per volume, so 500 volumes need 4000.
        if (!bind.holds(ARR::divizu, divizu, d.nvol) || !bind.holds(ARR::divindst, records, 8 * int64_t{d.nvol}))
            return false;
        auto xWidths = chunk<float>(mg.m);
        auto yWidths = chunk<float>(mg.n);
        if (!enoughSpace("DIVIER", status)) return false;
        DIVDX4(divizu, records, entries, xWidths, yWidths, d.maxany, status);
        return status == 0;
    });
    if (!ok) return fail();

    // 5. Sub-layers.
    ok = inBlock("divdx5", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<int32_t>(ARR::divizu);
        if (!holdsVolumeCounts(bind)) return false;
        if (!bind.holds(ARR::divizu, divizu, d.nvol)) return false;
        auto thickness = chunk<float>(d.nvol);
        auto grid = chunk<float>(d.maxany);
        auto sublayers = chunk<float>(3 * int64_t{d.nvol});
        if (!enoughSpace("DIVIER", status)) return false;
        DIVDX5(divizu, thickness, grid, sublayers, status);
        return status == 0;
    });
    if (!ok) return fail();

    // 6. The complete coupling matrix, kept for the updates of the run.
    if (BUILD_INPUT.timeDependentParameters) {
        int32_t copy = 0;
        // At least one entry is defined, even when the matrix has no neighbour entries. MEMDEF
        // hands back in copy the target that MEMCOP then fills.
        MEMDEF(ARR::divindem, MEMORYMOD::kInteger, 4, std::max(d.neighbourEntries, 1), 0, 0, 0, copy, status);
        // Copied before step 7, so divindem holds the matrix as it stands before DIVDCO is given
        // divindex.
        if (status == 0) MEMCOP(MEMORYMOD::required(ARR::divindex, status), copy, status);
        if (status != 0) return fail();
    }

    // 7. Discretisation update.
    ok = inBlock("divdco", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto records = bind.view<int32_t>(ARR::divindst);
        auto entries = bind.view<int32_t>(ARR::divindex);
        if (!holdsVolumeCounts(bind)) return false;
        if (!bind.holds(ARR::divindst, records, 8 * int64_t{d.nvol})) return false;
        auto z = chunk<float>(d.nvol);
        auto thickness = chunk<float>(d.nvol);
        // Two integers per forward connection: 300 connections take 600.
        auto pairs = chunk<int32_t>(2 * int64_t{d.forwardConnections});
        auto result = chunk<float>(d.nvol);
        auto ground = chunk<float>(d.nvol);
        if (!enoughSpace("DIVIER", status)) return false;
        DIVDCO(records, entries, z, thickness, pairs, result, ground, status);
        return status == 0;
    });
    if (!ok) return fail();

    // 8.
    HASH_TABLE_INSTRUCTION::DESTROY_HASH(d.subdividedIndex);
    // Same order as in fail: destroy first, then clear the flag.
    d.subdividedIndexOpen = false;
}
