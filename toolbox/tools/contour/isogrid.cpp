// The contour grid of the contour map tool over the shared contour grid.
#include "isogrid.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "isomax.h"
#include "isoname.h"
#include "foundation/store/memory.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/utilit90.h"

namespace GEOISOL {

// ISOSUCH and ISORAY hand on this same object, so lookups through either of them share its state
// and must not run at the same time.
CONTOURGRID::GridLineHints SEARCH_HINTS;

void resetSearchHints() {
    SEARCH_HINTS = CONTOURGRID::GridLineHints{};
}

VELDRA_SUBSYSTEM(isosuch, resetSearchHints)

void LayerTable::resize(int32_t largestRefinement) {
    // Refinement 0 needs a block of its own, hence the 1 added: a largest refinement of 2 takes
    // three blocks of 127 entries. A negative argument still leaves room for refinement 0, and
    // earlier entries are cleared.
    entries.assign(static_cast<size_t>(std::max(largestRefinement, 0) + 1) * kLayerTableRows, 0);
}

// The shared functions take the refinement before the layer, the reverse of this signature. Both
// are int32_t, so a mix-up would compile without complaint.
bool LayerTable::selected(int32_t layer, int32_t refinement) const {
    return CONTOURGRID::layerFlag(entries, refinement, layer);
}

void LayerTable::set(int32_t layer, int32_t refinement, bool on) {
    CONTOURGRID::setLayerFlag(entries, refinement, layer, on);
}

void ISOSUCH(std::span<const double> x, std::span<const double> y, double px, double py, int32_t& ix, int32_t& iy) {
    CONTOURGRID::nearestGridLines(x, y, px, py, ix, iy, SEARCH_HINTS);
}

bool SCHNITTX(double xa, double xb, double y, std::span<const double> px, std::span<const double> py, double& xs,
              double& ys) {
    double at = 0.0;
    // On a miss xs and ys keep their old values, so callers must go by the result.
    if (!CONTOURGRID::polylineCrossesEdge(xa, xb, y, px, py, CONTOURGRID::CollinearPoint::kEdgeEnd, at))
        return false;
    xs = at;
    ys = y;
    return true;
}

bool SCHNITTY(double x, double ya, double yb, std::span<const double> px, std::span<const double> py, double& xs,
              double& ys) {
    double at = 0.0;
    // The axes change places, py before px, so that the routine for horizontal edges serves the
    // vertical one. For an edge from 0 to 10 and a polyline running along it from 4 to 20, the
    // overlap is 4 to 10 and the crossing lies at 7.
    if (!CONTOURGRID::polylineCrossesEdge(ya, yb, x, py, px, CONTOURGRID::CollinearPoint::kOverlapMidpoint, at))
        return false;
    xs = x;
    ys = at;
    return true;
}

namespace {

// The gauge positions of the gauge record array (x or y), in the walk's
// order.
bool gaugeCandidates(std::string_view name, bool alongX, std::vector<double>& out, int32_t& status) {
    // No name or no such array is a valid case and gives an empty list with true; false is kept
    // for a positive status from the store.
    out.clear();
    if (FIXEDTEXT::trimRight(name).empty()) return true;
    const int32_t index = MEMNR(storeName(name));
    if (index <= 0) return true;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status > 0) return false;
    if (d1 < 4 || d2 < 1) return true;  // no column of four words
    // The records mix reals and characters, so they are read as plain words and each word is
    // reinterpreted where it is used.
    std::vector<int32_t> words(static_cast<size_t>(d1) * static_cast<size_t>(d2));
    MEMRDI(index, words, status);
    if (status > 0) return false;
    // The body moves i on besides the loop's own step: a gauge takes 2 columns, a "rand" record 3,
    // a passed-over column 1. With a gauge in column 1 and "rand" in column 3, the next record
    // starts at column 6.
    for (int32_t i = 1; i <= d2; ++i) {
        const size_t at = static_cast<size_t>(i - 1) * static_cast<size_t>(d1);
        const float x = std::bit_cast<float>(words[at + 1]);
        const float y = std::bit_cast<float>(words[at + 2]);
        // The test is on x even when the y positions are collected, so both axes take the same
        // gauges. The negated form passes over NaN as well.
        if (!(x > -5e37f)) continue;
        std::string tag;
        MOVITC(std::span<const int32_t>(&words[at + 3], 1), tag, 4);
        if (tag == "rand") {
            i += 2;
            continue;
        }
        out.push_back(alongX ? x : y);
        i += 1;
    }
    return true;
}

}  // namespace

void ISOXYN(std::string_view name, std::span<const CellGeometry> geometry, double xmin, double xmax, double ymin,
            double ymax, std::span<double> xlines, std::span<double> ylines, std::span<double> scratch, int32_t& nx,
            int32_t& ny, int32_t& status) {
    status = 0;
    nx = ny = 0;
    std::vector<double> gauges;
    // Callers recognise a failure by a positive status, so one that came without it gets 4 before
    // the routine name goes on the traceback.
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isoxyn");
    };
    if (!gaugeCandidates(name, true, gauges, status)) return fail();
    CONTOURGRID::buildGridLines(geometry, true, xmin, xmax, gauges, xlines, scratch, nx, status);
    if (status > 0) return fail();
    // gauges and scratch are used again for the second axis; gaugeCandidates empties the list
    // first. If this axis fails, nx already holds the count of the x lines.
    if (!gaugeCandidates(name, false, gauges, status)) return fail();
    CONTOURGRID::buildGridLines(geometry, false, ymin, ymax, gauges, ylines, scratch, ny, status);
    if (status > 0) return fail();
    // Clears a negative status, which the tests above let through.
    status = 0;
}

void ISORAY(std::span<const float> values, std::span<const CellRecord> keys, std::span<const CellGeometry> geometry,
            int32_t layerSelector, std::span<const double> xlines, std::span<const double> ylines,
            std::span<float> nodeValues, std::span<int32_t> nodeMarks, const LayerTable& layers, int32_t& status) {
    status = 0;
    // The shortest table sets the count, so one index is valid in all three.
    const size_t n = std::min({values.size(), keys.size(), geometry.size()});
    // The tool's choice: a packed element of a marked-element map keeps its
    // own refinement as its mark; on a layer map it is marked 99.
    auto choose = [&](size_t e, int32_t& mark, int32_t& layer) {
        // The negated comparison also drops elements whose value is NaN.
        if (e >= n || !(values[e] < CONTOURGRID::kExcludedValue)) return false;
        const CellRecord& k = keys[e];
        int32_t refinement = k.refinement;
        layer = k.layer;
        // For a packed element both refinement and layer are replaced by those in its key; the
        // unpacking works on a copy because the record is const.
        if (k.refinement < 0) {
            int32_t key = k.column, column = 0, row = 0;
            TLV::INDEXPK(2, key, refinement, column, row, layer);
        }
        if (layerSelector == 0) {
            // This tests the layer stored in the record, not the one unpacked from the key.
            if (k.layer >= 0) return false;
            mark = refinement;
            return true;
        }
        // The separate mark keeps packed elements apart from whole cells: a node touched by a
        // packed element of refinement 2 and a plain one of refinement 2 has marks 99 and 2, and
        // so becomes shared.
        mark = k.refinement < 0 ? CONTOURGRID::kPackedMark : refinement;
        return layers.selected(layer, refinement);
    };
    CONTOURGRID::coverNodes(keys.first(n), geometry.first(n), choose, CONTOURGRID::CoverageRule::kSharedAcrossAll,
                            xlines, ylines, nodeValues, nodeMarks, SEARCH_HINTS);
}

namespace {

// The nearest whole number of a real, halves away from zero, held within
// the 32-bit range.
int32_t nearest(float v) {
    // The bound of 2e9 stays inside the 32-bit range, so the conversion below cannot overflow. NaN
    // fails all the comparisons and gives 0.
    if (!(std::fabs(v) < 2.0e9f)) return v > 0 ? INT32_MAX : (v < 0 ? INT32_MIN + 1 : 0);
    return static_cast<int32_t>(std::lround(v));
}

int32_t bitsOf(float v) {
    return std::bit_cast<int32_t>(v);
}

// The lines of one grid in map units: the main grid from the line tables,
// refinement k dividing its block of the main grid evenly. False when the
// grid cannot be laid (counts not positive, lines outside the tables).
bool gridLines(int32_t k, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    if (k == 0) {
        const int32_t c = mainColumns(), r = mainRows();
        // c columns have c + 1 lines, so the count must stay below the table size for the last
        // line to exist.
        if (c < 1 || r < 1 || c >= kMainLines || r >= kMainLines) return false;
        for (int32_t j = 0; j <= c; ++j) x.push_back(mainXLine(j + 1) / 100.0);
        for (int32_t j = 0; j <= r; ++j) y.push_back(mainYLine(j + 1) / 100.0);
        return true;
    }
    const Refinement g = refinement(k);
    if (!g.active || g.columns < 1 || g.rows < 1) return false;
    // The block ends at line is2 + 1 (jz2 + 1 in y), so its last cell must lie below the table
    // size too.
    if (g.is1 < 1 || g.is2 < g.is1 || g.is2 >= kMainLines || g.jz1 < 1 || g.jz2 < g.jz1 || g.jz2 >= kMainLines)
        return false;
    const int32_t x0 = mainXLine(g.is1), x1 = mainXLine(g.is2 + 1);
    const int32_t y0 = mainYLine(g.jz1), y1 = mainYLine(g.jz2 + 1);
    const double sx = (static_cast<double>(x1) - x0) / (100.0 * g.columns);
    const double sy = (static_cast<double>(y1) - y0) / (100.0 * g.rows);
    // Each line is computed from the block's edge, not from the line before, so rounding errors do
    // not add up.
    for (int32_t j = 0; j <= g.columns; ++j) x.push_back(x0 / 100.0 + j * sx);
    for (int32_t j = 0; j <= g.rows; ++j) y.push_back(y0 / 100.0 + j * sy);
    return true;
}

}  // namespace

void ISOTOPO(std::span<const float> topology, std::span<CellRecord> keys, std::span<CellGeometry> geometry,
             int32_t& status) {
    status = 0;
    // The division drops an incomplete last row; rows of keys and geometry beyond n are left as
    // they are.
    const size_t n = std::min({topology.size() / kTopologyColumns, keys.size(), geometry.size()});
    // Takes the 1-based column numbers of the topology: column 4 of row e is word 12 e + 3.
    auto col = [&](size_t e, int32_t c) { return topology[e * kTopologyColumns + static_cast<size_t>(c - 1)]; };
    // 1. Keys.
    for (size_t e = 0; e < n; ++e) {
        CellRecord& k = keys[e];
        if (col(e, 1) >= 0.0f) {
            k.refinement = nearest(col(e, 1));
            k.column = nearest(col(e, 2));
            k.row = nearest(col(e, 3));
        } else {
            k.refinement = -1;
            // Here the real is only a carrier for 32 packed bits; rounding it would destroy the
            // key.
            k.column = bitsOf(col(e, 2));
            k.row = bitsOf(col(e, 3));
        }
        k.layer = nearest(col(e, 4));
        k.bottomBits = bitsOf(col(e, 7));
        k.thicknessBits = bitsOf(col(e, 10));
        k.kfBits = bitsOf(col(e, 11));
        k.aquifer = nearest(col(e, 12));
        // The zero row stays for elements that the passes below do not reach.
        geometry[e] = CellGeometry{};
    }
    // 2. Geometry, one grid after the other; the last packed element's key
    // and subdivided flag carry over from element to element and pass to
    // pass.
    const int32_t count = refinementCount();
    if (count < 0) return;
    const int32_t division = EXTENT.subcellDivision;
    std::array<int32_t, 4> lastPacked{0, 0, 0, 0};
    bool lastSubdivided = false;
    std::vector<double> x, y;
    // Pass 0 is the main grid and pass k refinement k. Each pass goes through all elements but
    // fills in those of its own grid.
    for (int32_t grid = 0; grid <= count; ++grid) {
        if (!gridLines(grid, x, y)) continue;
        const int32_t m = static_cast<int32_t>(x.size()) - 1, r = static_cast<int32_t>(y.size()) - 1;
        for (size_t e = 0; e < n; ++e) {
            const CellRecord& k = keys[e];
            int32_t level = 0, p = 0, q = 0, layer = 0, subColumn = 0, subRow = 0;
            bool subdivided = false;
            if (k.refinement >= 0) {
                level = k.refinement;
                p = k.column;
                q = k.row;
                layer = k.layer;
                // A plain row with the same cell as the last packed element stands for the middle
                // sub-cell: a division of 3 gives 3 / 2 + 1 = 2, and 5 gives 3. It takes over
                // whether that cell was subdivided.
                if (lastPacked == std::array<int32_t, 4>{level, p, q, layer}) {
                    subColumn = subRow = division / 2 + 1;
                    subdivided = lastSubdivided;
                }
            } else {
                int32_t word = k.row, top = 0, index = 0;
                TLV::INDEXPX(2, word, top, index, subRow, subColumn);
                int32_t key = k.column;
                TLV::INDEXPK(2, key, level, p, q, layer);
                subdivided = index != 0;
                // Stored before the test on the level, so packed elements of other grids also
                // count as the last one; moving that test up would change which plain rows match.
                lastPacked = {level, p, q, layer};
                lastSubdivided = subdivided;
            }
            if (level != grid) continue;
            // An element outside its grid's lines gets no geometry.
            if (p < 1 || p > m || q < 1 || q > r) continue;
            // Cell p lies between lines p and p + 1, which are at p - 1 and p in the vectors.
            const double xl = x[static_cast<size_t>(p - 1)], xr = x[static_cast<size_t>(p)];
            const double yb = y[static_cast<size_t>(q - 1)], yt = y[static_cast<size_t>(q)];
            CellGeometry& g = geometry[e];
            // Without a positive division the element gets the whole cell, which also avoids
            // dividing by zero. For a cell from 100 to 130 divided by 3, the width is 10 and
            // sub-column 2 has its centre at 100 + 1.5 * 10 = 115.
            if (subdivided && division >= 1) {
                g.width = (xr - xl) / division;
                g.x = xl + (subColumn - 0.5) * g.width;
                g.height = (yt - yb) / division;
                g.y = yb + (subRow - 0.5) * g.height;
            } else {
                g.x = 0.5 * (xl + xr);
                g.width = xr - xl;
                g.y = 0.5 * (yb + yt);
                g.height = yt - yb;
            }
        }
    }
}

}  // namespace GEOISOL
