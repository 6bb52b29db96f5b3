// The cells of a contour job and the values of its grid nodes: the cell
// records and geometry from the topology table, the cell values on the
// nodes at their centres, the gap filling and the edge interpolation.
#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/contours/contour_nodes.h"
#include "contour_state.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/grid_outline.h"
#include "isolines.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "foundation/base/runsettings.h"

namespace {

int32_t bitsOf(float value) {
    return std::bit_cast<int32_t>(value);
}

// The grid lines (metres) of the global grid (k = 0) and of every active
// refinement k, in x and in y.
struct RefinementLines {
    std::vector<std::vector<double>> x, y;
};
RefinementLines refinementLines() {
    RefinementLines lines;
    const GridOutline& g = GRID_OUTLINE;
    const int32_t K = std::max(MAGNIFIERS.count, 0);
    lines.x.resize(static_cast<size_t>(K) + 1);
    lines.y.resize(static_cast<size_t>(K) + 1);
    for (int64_t c : g.xCentimetres) lines.x[0].push_back(static_cast<double>(c) / 100.0);
    for (int64_t c : g.yCentimetres) lines.y[0].push_back(static_cast<double>(c) / 100.0);
    auto global = [](const std::vector<double>& l, int32_t i) {
        return i >= 0 && static_cast<size_t>(i) < l.size() ? l[static_cast<size_t>(i)] : 0.0;
    };
    for (int32_t k = 1; k <= K; ++k) {
        const MagnifierRecord& m = MAGNIFIERS.record[static_cast<size_t>(k)];
        if (m.lucode == 0) continue;
        auto fill = [&](std::vector<double>& out, const std::vector<double>& base, int32_t first, int32_t last,
                        int32_t count) {
            const double a = global(base, first - 1), b = global(base, last);
            for (int32_t i = 0; i <= count; ++i)
                out.push_back(count > 0 ? a + i * (b - a) / count : a);
        };
        fill(lines.x[static_cast<size_t>(k)], lines.x[0], m.i1, m.i2, m.nxlu);
        fill(lines.y[static_cast<size_t>(k)], lines.y[0], m.j1, m.j2, m.nylu);
    }
    return lines;
}

// The lines q - 1 and q of grid k; false when the grid has no such cell.
bool cellLines(const std::vector<std::vector<double>>& lines, int32_t k, int32_t q, double& a, double& b) {
    if (k < 0 || static_cast<size_t>(k) >= lines.size()) return false;
    const std::vector<double>& l = lines[static_cast<size_t>(k)];
    if (q < 1 || static_cast<size_t>(q) >= l.size()) return false;
    a = l[static_cast<size_t>(q - 1)];
    b = l[static_cast<size_t>(q)];
    return true;
}

// The global layer of a cell: its own on the global grid, else the global
// layer that its refinement layer lies in.
int32_t globalLayer(const CellRecord& cell) {
    int32_t k = 0, L = 0;
    cellLevelAndLayer(cell, k, L);
    if (k >= 1 && k <= MAGNIFIERS.count) {
        const MagnifierRecord& m = MAGNIFIERS.record[static_cast<size_t>(k)];
        L = CONTOUR_NODES::magnifierModelLayer(L, m.kteil, m.k1);
    }
    return L;
}

// The cell values used on the nodes, found again by position: entries
// within |dx| + |dy| < 0.1 of a cell centre (computed from the stored
// single-precision coordinates). The lookup through buckets of 0.1 m gives
// the first such entry, as a search through all entries in order would.
// The buckets are an open-addressing table of their keys, each bucket a
// chain of its entries through next_: a layer of a million cells makes no
// allocation per cell.
class ScatteredValues {
  public:
    explicit ScatteredValues(std::span<float> store) : store_(store) {}

    // Appends an entry that no entry lies within reach of (the caller knows
    // it): no search, and the lookup table takes it only when an entry is
    // searched for (put).
    void appendUnsearched(double x, double y, float value, float width) {
        if (4 * static_cast<size_t>(count_) + 4 > store_.size()) return;
        float* entry = &store_[4 * static_cast<size_t>(count_)];
        entry[0] = static_cast<float>(x);
        entry[1] = static_cast<float>(y);
        entry[2] = value;
        entry[3] = width;
        ++count_;
    }

    void put(double x, double y, float value, float width) {
        index();
        int32_t found = -1;
        const int64_t bx = bucket(x), by = bucket(y);
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const Slot* slot = find(key(bx + dx, by + dy));
                if (slot == nullptr) continue;
                for (int32_t e = slot->first; e >= 0; e = next_[static_cast<size_t>(e)]) {
                    const double ex = store_[4 * static_cast<size_t>(e)];
                    const double ey = store_[4 * static_cast<size_t>(e) + 1];
                    if (std::fabs(ex - x) + std::fabs(ey - y) < 0.1 && (found < 0 || e < found)) found = e;
                }
            }
        }
        if (found >= 0) {
            store_[4 * static_cast<size_t>(found) + 2] = value;
            return;
        }
        appendUnsearched(x, y, value, width);
        index();
    }
    int32_t count() const { return count_; }

  private:
    struct Slot {
        int64_t key = 0;
        int32_t first = -1, last = -1;  // -1: the slot is free
    };

    // The entries appended without a search into the lookup table.
    void index() {
        for (; indexed_ < count_; ++indexed_) {
            const float* entry = &store_[4 * static_cast<size_t>(indexed_)];
            append(key(bucket(entry[0]), bucket(entry[1])), indexed_);
        }
    }

    static int64_t bucket(double v) { return std::isfinite(v) ? static_cast<int64_t>(std::floor(v / 0.1)) : 0; }
    static int64_t key(int64_t bx, int64_t by) { return bx * 1000003 + by; }
    static size_t spread(int64_t k) {
        uint64_t h = static_cast<uint64_t>(k) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h ^ (h >> 29));
    }

    const Slot* find(int64_t k) const {
        // Most of the neighbouring buckets of a cell hold no entry: a bit
        // a key hash, kept small enough to stay in the cache, turns most of
        // them away before the table is looked at.
        const size_t h = spread(k);
        if ((present_[(h >> 6) % present_.size()] >> (h & 63) & 1u) == 0) return nullptr;
        if (slots_.empty()) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t at = h & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots_[at];
            if (slot.first < 0) return nullptr;
            if (slot.key == k) return &slot;
        }
    }

    void append(int64_t k, int32_t e) {
        if (2 * (used_ + 1) > slots_.size()) grow();
        next_.push_back(-1);
        const size_t h = spread(k);
        present_[(h >> 6) % present_.size()] |= uint64_t{1} << (h & 63);
        const size_t mask = slots_.size() - 1;
        for (size_t at = spread(k) & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (slot.first < 0) {
                slot = Slot{k, e, e};
                ++used_;
                return;
            }
            if (slot.key == k) {
                next_[static_cast<size_t>(slot.last)] = e;
                slot.last = e;
                return;
            }
        }
    }

    void grow() {
        std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()));
        old.swap(slots_);
        const size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.first < 0) continue;
            size_t at = spread(slot.key) & mask;
            while (slots_[at].first >= 0) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    std::span<float> store_;
    int32_t count_ = 0;
    int32_t indexed_ = 0;  // the entries before it are in the lookup table
    std::vector<Slot> slots_;
    size_t used_ = 0;
    std::vector<int32_t> next_;  // the next entry of the same bucket, -1 at its end
    std::vector<uint64_t> present_ = std::vector<uint64_t>(size_t{1} << 14, 0);  // 2^20 bits
};

}  // namespace

void ISOTOPO(std::span<const float> topology, std::span<CellRecord> cells, std::span<CellGeometry> geometry,
             int32_t& status) {
    status = 0;
    const size_t n = std::min({topology.size() / 14, cells.size(), geometry.size()});
    for (size_t e = 0; e < n; ++e) {
        const float* t = &topology[14 * e];
        CellRecord& c = cells[e];
        if (t[0] >= 0.0f) {
            c.refinement = static_cast<int32_t>(t[0] + 0.5f);
            c.column = static_cast<int32_t>(t[1] + 0.5f);
            c.row = static_cast<int32_t>(t[2] + 0.5f);
        } else {
            c.refinement = -1;
            c.column = bitsOf(t[1]);
            c.row = bitsOf(t[2]);
        }
        c.layer = static_cast<int32_t>(t[3] + 0.5f);
        c.bottomBits = bitsOf(t[6]);
        c.thicknessBits = bitsOf(t[9]);
        c.kfBits = bitsOf(t[10]);
        c.aquifer = static_cast<int32_t>(t[11] + 0.5f);
    }
    const RefinementLines lines = refinementLines();
    const int32_t N = std::max(RUN.control.magnifierKind, 1);
    // The packed cell unpacked last: its cell and its sub-cell number.
    int32_t lastK = -1, lastQ = 0, lastR = 0, lastL = 0, lastSub = 0;
    for (size_t e = 0; e < n; ++e) {
        const CellRecord& c = cells[e];
        CellGeometry& g = geometry[e];
        const float* t = &topology[14 * e];
        // Without grid lines for the cell, its own centre and widths.
        g = CellGeometry{t[4], t[7], t[5], t[8]};
        int32_t k = c.refinement, q = c.column, r = c.row, L = c.layer;
        int32_t sub = 0, s = 0, u = 0;
        if (c.refinement < 0) {
            int32_t key = c.column, subKey = c.row, top = 0;
            INDEXPX(2, subKey, top, sub, s, u);
            INDEXPK(2, key, k, q, r, L);
            lastK = k;
            lastQ = q;
            lastR = r;
            lastL = L;
            lastSub = sub;
        } else if (k == lastK && q == lastQ && r == lastR && L == lastL) {
            sub = lastSub;
            s = u = N / 2 + 1;
        }
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        if (!cellLines(lines.x, k, q, x1, x2) || !cellLines(lines.y, k, r, y1, y2)) continue;
        if (sub != 0) {
            g.width = (x2 - x1) / N;
            g.x = x1 + (s - 0.5) * g.width;
            g.height = (y2 - y1) / N;
            g.y = y1 + (u - 0.5) * g.height;
        } else {
            g = CellGeometry{(x1 + x2) / 2.0, x2 - x1, (y1 + y2) / 2.0, y2 - y1};
        }
    }
}

void ISOWRT(const ContourJobData& job, std::span<float> scattered, bool extrapolate, int32_t& status) {
    status = 0;
    const std::span<const float> values = job.cellValues;
    const std::span<const CellRecord> cells = job.cells;
    const std::span<const CellGeometry> geometry = job.geometry;
    const LayerSelection& selection = job.selection;
    const size_t nx = static_cast<size_t>(std::max(job.nx, 0)), ny = static_cast<size_t>(std::max(job.ny, 0));
    const std::span<const double> gx = job.gridX.first(nx), gy = job.gridY.first(ny);
    const std::span<float> nodeValues = job.nodeValues.first(nx * ny);
    const std::span<int32_t> nodeCodes = job.nodeCodes;
    const std::span<const uint8_t> faultX = job.faultX, faultY = job.faultY;
    const std::span<const int32_t> divindst = job.divindst, divindex = job.divindex;
    const size_t n = std::min({values.size(), cells.size(), geometry.size()});
    const std::span<const CONTOURGRID::CellBox> boxes = job.cellBoxes();
    ScatteredValues used(scattered);
    // Where every two grid lines lie at least 0.2 m apart, plus twice the
    // rounding of a single-precision coordinate, an entry within reach of a
    // cell centre inside the grid (|dx| + |dy| < 0.1 from its stored
    // coordinates) can only come from a cell of the same centre node: each
    // centre inside the grid has a line within 0.05 m (it was a candidate
    // line), so the nearest lines of two centres that near lie less than
    // 0.2 m and the rounding apart, and are one line. While the entries are
    // all such centres of distinct nodes, a centre inside the grid at a node
    // that gave no entry yet is appended without a search.
    auto spacing = [](std::span<const double> lines) {
        double closest = 1e300;
        for (size_t k = 1; k < lines.size(); ++k) closest = std::min(closest, lines[k] - lines[k - 1]);
        return closest;
    };
    const double largest = nx * ny == 0 ? 0.0
                                        : std::max({std::fabs(gx.front()), std::fabs(gx.back()), std::fabs(gy.front()),
                                                    std::fabs(gy.back())});
    const double rounding = largest * 0x1p-23;
    const bool apart = nx * ny > 0 && std::isfinite(largest) &&
                       std::min(spacing(gx), spacing(gy)) >= 0.2 + 2.0 * rounding + 1e-3;
    bool onlyDistinct = apart;
    std::vector<uint8_t> entered(apart ? nx * ny : 0, 0);
    for (size_t step = 0; step < n; ++step) {
        const size_t c = selection.reverseOrder ? n - 1 - step : step;
        const float v = values[c];
        if (!(v >= -1e37f) && v != CONTOUR_NODES::kDensityDry) continue;
        const CellRecord& cell = cells[c];
        if (cell.layer >= 0) continue;
        const CellGeometry& g = geometry[c];
        int32_t i = 0, j = 0;
        if (boxes.size() == geometry.size()) {
            i = boxes[c].ic;
            j = boxes[c].jc;
        } else {
            ISOSUCH(gx, gy, g.x, g.y, i, j);
        }
        const size_t node = static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1);
        if (node >= nx * ny) continue;
        if (nodeCodes[node] == CONTOUR::kPitAboveWater || nodeCodes[node] > 99) continue;
        if (!(nodeValues[node] < -1e37f)) continue;
        // Of selected cells stacked above one another only the one at the end
        // of the stack gives its value.
        if (globalLayer(cell) != selection.smallestLayer &&
            CONTOUR_NODES::stackNeighbourShown(divindst, 8, divindex, c, selection.reverseOrder, [&](size_t other) {
                return other < cells.size() && cells[other].layer < 0;
            }))
            continue;
        nodeValues[node] = v;
        const bool inside = g.x >= gx.front() && g.x <= gx.back() && g.y >= gy.front() && g.y <= gy.back();
        onlyDistinct = onlyDistinct && inside && entered[node] == 0;
        if (onlyDistinct) {
            entered[node] = 1;
            used.appendUnsearched(g.x, g.y, v, static_cast<float>(g.width));
        } else {
            used.put(g.x, g.y, v, static_cast<float>(g.width));
        }
    }
    CONTOUR_NODES::densityDryToZero(nodeValues.first(std::min(nodeValues.size(), nx * ny)));
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isowrt");
    };
    AREABOPN("isoint", status);
    if (status > 0) return fail();
    ISOINT(nodeValues, static_cast<int32_t>(nx), static_cast<int32_t>(ny), gx, gy, faultX, faultY, nodeCodes,
           extrapolate, status);
    if (status > 0) {
        int32_t closing = 0;
        AREABCLS("isoint", closing);
        return fail();
    }
    ISOINTER(0, gx, gy, cells, geometry, nodeValues, nodeCodes, 0.011f, job.cellBoxes(), status);
    AREABCLS("isoint", status);
    if (status > 0) return fail();
    // The cell values used, 4 each, as "isodat" (doubles in both programs:
    // the reals of the cells widen exactly).
    const int32_t m = used.count();
    int32_t index = 0;
    MEMDEF(ARR::isodat, MEMORYMOD::kDouble, 8, 4, m, 0, 0, index, status);
    if (status > 0) return fail();
    std::vector<double> entries(4 * static_cast<size_t>(std::max(m, 1)), 0.0);
    std::copy_n(scattered.begin(), 4 * static_cast<size_t>(m), entries.begin());
    MEMWTD(index, entries, status);
    if (status > 0) return fail();
    status = 0;
}

void ISOINTER(int32_t layer, std::span<const double> gx, std::span<const double> gy,
              std::span<const CellRecord> cells, std::span<const CellGeometry> geometry, std::span<float> nodeValues,
              std::span<const int32_t> nodeCodes, float minThickness, int32_t& status) {
    ISOINTER(layer, gx, gy, cells, geometry, nodeValues, nodeCodes, minThickness, {}, status);
}

void ISOINTER(int32_t layer, std::span<const double> gx, std::span<const double> gy,
              std::span<const CellRecord> cells, std::span<const CellGeometry> geometry, std::span<float> nodeValues,
              std::span<const int32_t> nodeCodes, float minThickness, std::span<const CONTOURGRID::CellBox> boxes,
              int32_t& status) {
    status = 0;
    const size_t n = std::min(cells.size(), geometry.size());
    auto chosen = [&](size_t e) {
        return CONTOUR_NODES::edgeElementChosen(cells[e].layer, cells[e].thickness(), layer, minThickness);
    };
    CONTOUR_NODES::interpolateEdges(gx, gy, geometry.first(n), chosen, nodeValues, nodeCodes, &ISOSUCH,
                                    boxes.size() == geometry.size() ? boxes.first(n)
                                                                    : std::span<const CONTOURGRID::CellBox>{});
}
