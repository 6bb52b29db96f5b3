// Finite-volume numbering: which grid cells become finite volumes, and their
// numbers and packed cell indices.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "foundation/collections/modliste.h"
#include "subbld.h"
#include "subbld_work.h"
#include "foundation/register/subdivided_cells.h"

using namespace SUBBLDWORK;

namespace {

// A magnifier whose factors, extent and grid do not fit the global grid
// cannot be discretised; the input has warned about it already.
bool magnifierFits(const Magnifier& g, const MagnifierRecord& r) {
    const ModelSpool& grid = MODEL_SPOOL;
    // A factor below 1 would make the divisions by fx, fy and fz in DIVDX1 meaningless or a
    // division by zero.
    if (g.fx < 1 || g.fy < 1 || g.fz < 1) return false;
    // Column, row and layer ranges are 1-based and inclusive, so i1 == i2 is a valid magnifier
    // over one global column.
    if (r.i1 < 1 || r.i2 > grid.m || r.i1 > r.i2) return false;
    if (r.j1 < 1 || r.j2 > grid.n || r.j1 > r.j2) return false;
    if (r.k1 < 1 || r.k2 > grid.l || r.k1 > r.k2) return false;
    // The refined extent must be the covered global extent times the factor: columns 3 to 7 with
    // fx = 4 require ncol = 20. The products are formed in 64 bits, so large factors cannot wrap
    // round to a match.
    return int64_t{r.i2 - r.i1 + 1} * g.fx == g.ncol && int64_t{r.j2 - r.j1 + 1} * g.fy == g.nrow &&
           int64_t{r.k2 - r.k1 + 1} * g.fz == g.nlay;
}

// True when the packed cell index holds the columns, rows and layers of a
// grid and, with subdivided cells, the magnifier field of their outer
// sub-volumes (one above the highest magnifier).
bool packingHolds(int32_t columns, int32_t rows, int32_t layers, int32_t top) {
    // Columns and rows share one limit that depends on the magnifier mode, as does the limit for
    // top; the layer limit is fixed.
    const int32_t field = GRIDKEYS::largestColumn(RUN.magnifierMode);
    return columns <= field && rows <= field && layers <= GRIDKEYS::kLargestLayer &&
           top <= GRIDKEYS::largestTop(RUN.magnifierMode);
}

// True when the packed cell of a subdivided-cell entry lies inside its grid
// (the global grid or a magnifier in use); i, j, k receive its global cell.
bool entryCell(int32_t packed, int32_t& b, int32_t& c, int32_t& r, int32_t& s) {
    // c, r and s count in the entry's own grid: global cells for b = 0, refined cells for b > 0.
    // They are written even when the result is false, so callers test the result before using
    // them.
    INDEXPK(2, packed, b, c, r, s);
    if (b == 0) {
        return c >= 1 && c <= MODEL_SPOOL.m && r >= 1 && r <= MODEL_SPOOL.n && s >= 1 && s <= MODEL_SPOOL.l;
    }
    // Checked before the lookup, so magnifier() is not asked for a number above the count.
    if (b > magnifierCount()) return false;
    const Magnifier g = magnifier(b);
    return g.coded && c >= 1 && c <= g.ncol && r >= 1 && r <= g.nrow && s >= 1 && s <= g.nlay;
}

}  // namespace

// Sorts the cells into marks and counts the volumes; DIVDX2 turns the marks into numbers. In grid,
// 1 is an active cell, 0 an inactive one, -b a cell covered by magnifier b and -(nlupe + e) the
// subdivided entry e. In the magnifier columns of table, 1 is active, 0 inactive and -e
// subdivided.
void DIVDX1(std::span<float> buffer, std::span<int32_t> grid, std::span<int32_t> table, int32_t maxcells,
            int32_t& status) {
    status = 0;
    const ModelSpool& mg = MODEL_SPOOL;
    const int64_t cells = int64_t{mg.m} * mg.n * mg.l;
    const int32_t nlupe = magnifierCount();
    const int32_t nsub = subdividedCount();
    const int32_t R = RUN.control.magnifierKind;
    auto fail = [&]() { CATERR("divdx1"); };

    // Magnifiers and subdivisions the grid cannot hold, and grids the
    // packed cell index cannot hold, end the build.
    const int32_t top = nsub > 0 ? nlupe + 1 : nlupe;
    // The subdivision factor R matters only when subdivided cells exist; without them any value
    // passes.
    bool fits = (nsub == 0 || (R >= 2 && R <= 15)) && packingHolds(mg.m, mg.n, mg.l, top);
    for (int32_t b = 1; b <= nlupe; ++b) {
        const Magnifier g = magnifier(b);
        // The limit maxcells applies because table gives every magnifier a column of exactly that
        // many words; a larger magnifier would run into the next column.
        if (g.coded && (!magnifierFits(g, MAGNIFIERS.record[static_cast<size_t>(b)]) || g.cells() > maxcells ||
                        !packingHolds(g.ncol, g.nrow, g.nlay, top)))
            fits = false;
    }
    if (!fits) {
        CATMESS("DIVIER", 20, CatValues{}, status);
        return fail();
    }

    // 1. Active global cells.
    if (!readReals(ARR::geom, buffer, status)) return fail();
    // Zero and negative geometry values both count as inactive.
    for (int64_t p = 0; p < cells; ++p) grid[p] = buffer[p] > 0.0f ? 1 : 0;
    // 2. Cells covered by magnifiers; a later magnifier wins.
    for (int32_t b = 1; b <= nlupe; ++b) {
        const Magnifier g = magnifier(b);
        if (!g.coded) continue;
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(b)];
        // Inactive global cells are marked as well, so the magnifier's own geometry decides in
        // step 5 which of its cells count.
        for (int32_t k = r.k1; k <= r.k2; ++k)
            for (int32_t j = r.j1; j <= r.j2; ++j)
                for (int32_t i = r.i1; i <= r.i2; ++i) grid[gridPosition(i, j, k) - 1] = -b;
    }
    // 3. Subdivided global cells.
    for (int32_t e = 1; e <= nsub; ++e) {
        int32_t b = 0, c = 0, r = 0, s = 0;
        // The offset nlupe keeps entries apart from magnifier marks: with nlupe = 3, entry 2
        // becomes -5, and DIVDX2 recovers 5 - 3 = 2. Written after step 2, the mark replaces that
        // of a covering magnifier.
        if (entryCell(SUBDIVIDED_CELLS[static_cast<size_t>(e)], b, c, r, s) && b == 0)
            grid[gridPosition(c, r, s) - 1] = -(nlupe + e);
    }
    // 4.
    int32_t index = 0;
    MEMDEF(ARR::geogit, MEMORYMOD::kInteger, 4, mg.m, mg.n, mg.l, 0, index, status);
    // The marks must be complete here, as this is what gets stored. The copy in grid is still
    // needed by steps 5 and 8.
    if (status == 0) MEMWTI(index, grid.first(static_cast<size_t>(cells)), status);
    if (status != 0) return fail();

    // 5. Active magnifier cells and subdivided magnifier cells.
    for (int32_t b = 1; b <= nlupe; ++b) {
        const Magnifier g = magnifier(b);
        if (!g.coded) continue;
        std::span<int32_t> column = table.subspan(static_cast<size_t>(int64_t{b - 1} * maxcells),
                                                  static_cast<size_t>(g.cells()));
        std::fill(column.begin(), column.end(), 0);
        // This overwrites the global geometry in buffer, which is no longer needed once grid holds
        // the marks.
        if (!readReals(variantName(ARR::geom, b), buffer, status)) return fail();
        for (int32_t s = 1; s <= g.nlay; ++s) {
            // Integer division maps a refined layer back to its global layer: with fz = 4 and z1 =
            // 3, layers 1 to 4 give 3 and layer 5 gives 4. Rows and columns work the same way.
            const int32_t k = (s - 1) / g.fz + g.z1;
            for (int32_t r = 1; r <= g.nrow; ++r) {
                const int32_t j = (r - 1) / g.fy + g.y1;
                for (int32_t c = 1; c <= g.ncol; ++c) {
                    const int32_t i = (c - 1) / g.fx + g.x1;
                    const int64_t p = g.position(c, r, s) - 1;
                    // A global cell taken over by a later magnifier or by a subdivided entry no
                    // longer holds -b, so the refined cells beneath it stay 0 and are not counted
                    // twice.
                    if (grid[gridPosition(i, j, k) - 1] == -b && buffer[p] > 0.0f) column[p] = 1;
                }
            }
        }
        for (int32_t e = 1; e <= nsub; ++e) {
            int32_t eb = 0, c = 0, r = 0, s = 0;
            // No offset is needed here, since a magnifier column holds no magnifier marks.
            if (entryCell(SUBDIVIDED_CELLS[static_cast<size_t>(e)], eb, c, r, s) && eb == b)
                column[g.position(c, r, s) - 1] = -e;
        }
    }
    // 6.
    if (nlupe >= 1) {
        for (int32_t b = 1; b <= nlupe; ++b) {
            // Columns of magnifiers not in use hold no cell.
            if (magnifier(b).coded) continue;
            // The whole column is cleared because table is written in full below.
            std::fill_n(table.begin() + int64_t{b - 1} * maxcells, maxcells, 0);
        }
        MEMDEF(ARR::luigit, MEMORYMOD::kInteger, 4, maxcells, nlupe, 0, 0, index, status);
        if (status == 0) MEMWTI(index, table.first(static_cast<size_t>(int64_t{maxcells} * nlupe)), status);
        if (status != 0) return fail();
    }
    // 7.
    DivierData& d = DIVIERDATA;
    // Tables of an earlier run are dropped first, so they stay empty when there are no subdivided
    // cells.
    release(d.subVolumes);
    d.outerVolumes.clear();
    release(d.centreVolumes);
    if (nsub >= 1) {
        if (!allocate(d.subVolumes, static_cast<size_t>(int64_t{R} * R * nsub), 1, "the sub-volume table",
                      status) ||
            !allocate(d.centreVolumes, static_cast<size_t>(nsub), 0, "the subdivided cells", status))
            return fail();
        // The resize can throw, unlike allocate, whose result is tested; the exception is turned
        // into a status here.
        try {
            d.outerVolumes.resize(static_cast<size_t>(nsub));
        } catch (const std::exception&) {
            allocationFailed("the outer-volume lists", static_cast<size_t>(nsub), status);
            return fail();
        }
    }
    // 8.
    int64_t nvol = 0;
    // Negative marks are left out: covered cells are counted through the magnifier columns,
    // subdivided ones as R x R each. With 100 active global cells, 20 active magnifier cells and 2
    // entries at R = 3 the total is 100 + 20 + 18 = 138.
    for (int64_t p = 0; p < cells; ++p) nvol += grid[p] > 0 ? 1 : 0;
    for (int32_t b = 1; b <= nlupe; ++b) {
        const Magnifier g = magnifier(b);
        if (!g.coded || g.cells() <= 0) continue;
        const auto* column = table.data() + int64_t{b - 1} * maxcells;
        for (int64_t p = 0; p < g.cells(); ++p) nvol += column[p] > 0 ? 1 : 0;
    }
    nvol += int64_t{nsub} * R * R;
    d.nvol = static_cast<int32_t>(nvol);
    d.systemSize = d.nvol + BOUNDARY_COUNTS.nw + BOUNDARY_COUNTS.nl;
}

namespace {

// Running state of the numbering, shared by plain, magnified and subdivided cells so that their
// numbers form one sequence from 1.
struct Numbering {
    std::span<int32_t> index;
    int32_t n = 0;  // the last number taken
    int32_t nvol = 0;
    int32_t R = 0;
    int32_t nlupe = 0;

    int32_t next(int32_t packed) {
        // The count goes on past nvol without writing, which protects index and lets DIVDX2 see
        // the excess. Volume v is stored at index[v - 1].
        ++n;
        if (n <= nvol) index[static_cast<size_t>(n - 1)] = packed;
        return n;
    }

    // Numbers the R x R sub-volumes of entry e with packed cell index P,
    // sub-rows outer, sub-columns inner; returns the centre volume.
    int32_t subdivide(int32_t e, int32_t P) {
        DivierData& d = DIVIERDATA;
        // The centre for R = 3 is 2 and for R = 5 is 3; an even R = 4 gives 3, just past the
        // middle.
        const int32_t c = R / 2 + 1;
        int32_t centre = 0;
        for (int32_t sy = 1; sy <= R; ++sy) {
            for (int32_t sx = 1; sx <= R; ++sx) {
                int32_t packed = P;
                // The centre keeps the packed index of its cell; the others carry nlupe + 1 in the
                // magnifier field, followed by the entry and the sub-column and sub-row.
                if (sx != c || sy != c) {
                    int32_t top = nlupe + 1, entry = e, first = sx, second = sy;
                    INDEXPX(1, packed, top, entry, first, second);
                }
                const int32_t v = next(packed);
                // With R = 3, entry 2, sx = 1 and sy = 3 the offset is 0 + 6 + 9 = 15.
                d.subVolumes[static_cast<size_t>((sx - 1) + int64_t{sy - 1} * R + int64_t{e - 1} * R * R)] = v;
                if (sx == c && sy == c) {
                    centre = v;
                    d.centreVolumes[static_cast<size_t>(e - 1)] = v;
                    HASH_TABLE_INSTRUCTION::SET_INT_INT_HASH(d.subdividedIndex, v, e);
                } else {
                    TYPEDLISTMODULE::APPEND_INT(d.outerVolumes[static_cast<size_t>(e - 1)], v);
                }
            }
        }
        return centre;
    }
};

}  // namespace

// Replaces the marks of DIVDX1 in place by volume numbers and stores the packed cell of each
// number as divizu. It relies on nvol and the subdivision tables that DIVDX1 left in DIVIERDATA.
void DIVDX2(std::span<int32_t> index, std::span<int32_t> geogit, std::span<int32_t> luigit, int32_t maxcells,
            int32_t& status) {
    status = 0;
    const ModelSpool& mg = MODEL_SPOOL;
    DivierData& d = DIVIERDATA;
    if (!d.subdividedIndexOpen) {
        HASH_TABLE_INSTRUCTION::INITALIZE_HASH(d.subdividedIndex, 100000);
        d.subdividedIndexOpen = true;
    }
    Numbering num;
    num.index = index;
    num.nvol = d.nvol;
    num.R = RUN.control.magnifierKind;
    num.nlupe = magnifierCount();
    const bool upward = BUILD_INPUT.layerOrder != 2;

    for (int32_t step = 0; step < mg.l; ++step) {
        // Volumes are numbered layer by layer, from layer 1 up or, with layerOrder 2, from layer l
        // down.
        const int32_t k = upward ? step + 1 : mg.l - step;
        for (int32_t j = 1; j <= mg.n; ++j) {
            for (int32_t i = 1; i <= mg.m; ++i) {
                // A reference, so the number overwrites the mark; a cell is visited once, so a new
                // number is not taken for a mark.
                int32_t& g = geogit[static_cast<size_t>(gridPosition(i, j, k) - 1)];
                if (g > 0) {
                    g = num.next(packCell(0, i, j, k));
                } else if (g < 0 && -g <= num.nlupe) {
                    const int32_t b = -g;
                    const Magnifier lu = magnifier(b);
                    auto* column = luigit.data() + int64_t{b - 1} * maxcells;
                    // Inverse of the mapping in DIVDX1: i = 5, x1 = 3 and fx = 4 give c0 = 8, thus
                    // refined columns 9 to 12.
                    const int32_t c0 = (i - lu.x1) * lu.fx, r0 = (j - lu.y1) * lu.fy, s0 = (k - lu.z1) * lu.fz;
                    bool numbered = false;
                    for (int32_t ds = 0; ds < lu.fz; ++ds) {
                        // Refined layers follow the direction of the global ones: for s0 = 6 and
                        // fz = 3 the order is 7, 8, 9 upward and 9, 8, 7 downward.
                        const int32_t s = upward ? s0 + ds + 1 : s0 + lu.fz - ds;
                        for (int32_t r = r0 + 1; r <= r0 + lu.fy; ++r) {
                            for (int32_t c = c0 + 1; c <= c0 + lu.fx; ++c) {
                                int32_t& v = column[lu.position(c, r, s) - 1];
                                if (v > 0) {
                                    v = num.next(packCell(b, c, r, s));
                                    numbered = true;
                                } else if (v < 0) {
                                    v = num.subdivide(-v, packCell(b, c, r, s));
                                    numbered = true;
                                }
                            }
                        }
                    }
                    // A covered cell without any volume becomes inactive; otherwise -b stays and
                    // leads to the numbers in luigit.
                    if (!numbered) g = 0;
                } else if (g < 0) {
                    g = num.subdivide(-g - num.nlupe, packCell(0, i, j, k));
                }
            }
        }
    }

    // The numbers taken must equal the count made by DIVDX1, for which index and the divizu array
    // are sized.
    if (num.n != d.nvol) {
        CATLIN(std::to_string(d.nvol) + ", " + std::to_string(num.n));
        CATMESS("DIVIER", 145, CatValues{}, status);
        if (status != 0) {
            CATERR("divdx2");
            return;
        }
    }
    int32_t divizu = 0;
    MEMDEF(ARR::divizu, MEMORYMOD::kInteger, 4, d.nvol, 0, 0, 0, divizu, status);
    if (status == 0) MEMWTI(divizu, index.first(static_cast<size_t>(d.nvol)), status);
    if (status != 0) {
        CATERR("divdx2");
        return;
    }
    for (auto& list : d.outerVolumes) TYPEDLISTMODULE::TRIM2LENGTH_INT(list);
}
