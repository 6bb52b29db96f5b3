// Node values of the contour map tool: element values to nodes, lake
// levels, the gap filling and the edge interpolation.
#include "geoisol_nodes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <vector>

#include "engine/solver/amgclsolv.h"
#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/contours/contour_grid.h"
#include "foundation/contours/contour_nodes.h"
#include "foundation/store/memory.h"
#include "toolbox/graphics/modstruct.h"
#include "foundation/base/subsystem.h"
#include "foundation/register/arrays.h"
#include "toolbox/util/tlv_cells.h"

namespace GEOISOL {

// Shared between calls: ISOWRT reads the lake level records from here in its second step, so they
// must be in place before it runs.
NodeValueState NODE_VALUES;

void resetNodeValues() {
    NODE_VALUES = NodeValueState{};
}

namespace {

// The two element choices in ISOWRT treat the limit itself differently: the additive range takes a
// thickness of exactly this value, the layer table choice demands more.
constexpr float kMinThickness = 0.011f;
// Serves both as match distance, measured as the sum of the x and y offsets, and as bucket width
// in PointList. The two must stay equal, or the search of adjacent buckets could miss a match.
constexpr double kPointMatch = 0.05;

// The nearest grid lines of a point, through the tool's shared lookup.
void lookup(std::span<const double> gx, std::span<const double> gy, double px, double py, int32_t& ix,
            int32_t& iy) {
    ISOSUCH(gx, gy, px, py, ix, iy);
}

// The kilobytes of bytes, for GEOISOL 10.
int32_t kilobytes(double bytes) {
    // The clamp comes before the cast so that a huge byte count still fits the integer. 2048 bytes
    // give 3, zero bytes give 1.
    return static_cast<int32_t>(std::clamp(bytes / 1024.0 + 1.0, 1.0, 99999.0));
}

void insufficientMemory(double bytes, int32_t& status) {
    CatValues v;
    v.i(kilobytes(bytes));
    CATMESS("GEOISOL", 10, v, status);
    // Callers test for a positive status, so the failure is forced to be visible whatever CATMESS
    // leaves there.
    if (status <= 0) status = 1;
}

// The magnifier words of the saved run: its magnifier layers per model
// layer and the first model layer it covers.
int32_t magnifyWord(int32_t word) {
    if (word < 1 || word > TLV::ModelStructure::kMagnifyWords) return 0;
    return TLV::STRUCTURE.magnify[static_cast<size_t>(word - 1)];
}
// Without a magnifier the layer already is a model layer. Otherwise two magnify words of that
// magnifier drive the conversion; magnifier 2 reads words 304 and 606. A word number outside the
// table reads as 0.
int32_t modelLayer(int32_t magnifier, int32_t layer) {
    if (magnifier <= 0) return layer;
    return CONTOUR_NODES::magnifierModelLayer(layer, magnifyWord(298 + 3 * magnifier),
                                              magnifyWord(594 + 6 * magnifier));
}

// The point list: x, y, value, x width per entry; the first entry within
// the match distance of a point is found through buckets of that size.
class PointList {
  public:
    // Keeps a reference to the caller's vector, which must outlive the list and already have its
    // full size, because append writes into it without growing it.
    explicit PointList(std::vector<double>& store) : store_(store) {}

    // The index of the first entry within the match distance, or -1.
    int64_t find(double x, double y) const {
        int64_t found = -1;
        const int64_t bx = bucket(x), by = bucket(y);
        // A point closer than the match distance differs by at most one bucket in x and in y, so
        // the nine buckets around it are enough. A point at 0.049 lies in bucket 0 and one at
        // 0.051 in bucket 1, yet they match.
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = buckets_.find(key(bx + dx, by + dy));
                if (it == buckets_.end()) continue;
                for (int64_t e : it->second) {
                    const double* entry = &store_[4 * static_cast<size_t>(e)];
                    // The distance is tested even within the right bucket because different
                    // buckets can share a key: (0, 1000003) and (1, 0) both give 1000003. The
                    // lowest index wins, so the result does not depend on the order in which
                    // buckets are visited.
                    if (std::fabs(x - entry[0]) + std::fabs(y - entry[1]) < kPointMatch &&
                        (found < 0 || e < found))
                        found = e;
                }
            }
        }
        return found;
    }
    // Needs a free slot of four doubles at position count. ISOWRT guarantees this by sizing the
    // store for one entry per element and appending at most once for each.
    void append(double x, double y, double value, double width) {
        double* entry = &store_[4 * static_cast<size_t>(count_)];
        entry[0] = x;
        entry[1] = y;
        entry[2] = value;
        entry[3] = width;
        buckets_[key(bucket(x), bucket(y))].push_back(count_);
        ++count_;
    }
    double& value(int64_t e) { return store_[4 * static_cast<size_t>(e) + 2]; }
    int64_t count() const { return count_; }

  private:
    static int64_t bucket(double v) {
        // A coordinate that is not finite goes to bucket 0, since casting it to an integer would
        // be undefined. Its distance to any entry is never below the limit, so it matches nothing.
        return std::isfinite(v) ? static_cast<int64_t>(std::floor(v / kPointMatch)) : 0;
    }
    static int64_t key(int64_t bx, int64_t by) { return bx * 1000003 + by; }
    std::vector<double>& store_;
    int64_t count_ = 0;
    std::unordered_map<int64_t, std::vector<int64_t>> buckets_;
};

// Writes plane p (1-based) of the named array: the bytes of one plane.
void writePlane(std::string_view name, int32_t type, int32_t length, int32_t nx, int32_t ny, int32_t planes,
                int32_t p, const void* plane, int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, type, length, nx, ny, planes, 0, index, status);
    if (status > 0) return;
    AREABOPN("isowrt", status);
    if (status > 0) return;
    const std::span<std::byte> bytes = MEMORYMOD::lockViewBytes(name, type, length, status);
    const size_t size = static_cast<size_t>(nx) * static_cast<size_t>(ny) * static_cast<size_t>(length);
    // Planes lie one after another. With nx 3, ny 2 and 4-byte values a plane takes 24 bytes, so
    // plane 3 starts at byte 48.
    if (status == 0 && bytes.size() >= size * static_cast<size_t>(p))
        std::memcpy(bytes.data() + size * static_cast<size_t>(p - 1), plane, size);
    // The area is closed even when the lock failed. A separate status keeps the earlier failure
    // from being overwritten by the result of closing.
    int32_t closing = 0;
    AREABCLS("isowrt", closing);
    if (status == 0) status = closing;
}

}  // namespace

void ISOWRT(std::span<const float> values, std::span<const CellRecord> keys,
            std::span<const CellGeometry> geometry, const NodeGrid& grid, const LayerTable& layerTable,
            const NodeValueOptions& options, int32_t& status) {
    const std::span<const double> gx = grid.gx, gy = grid.gy;
    const std::span<float> nodeValues = grid.nodeValues;
    const int32_t nx = grid.nx, ny = grid.ny;
    const std::span<uint8_t> px = grid.px, py = grid.py;
    const std::span<int32_t> marks = grid.marks;
    const int32_t selector = options.selector, lakeLevels = options.lakeLevels, planes = options.planes;
    const bool descending = options.descending, additive = options.additive, extrapolate = options.extrapolate;
    const int32_t referenceLayer = options.referenceLayer;
    const bool headDifference = options.headDifference, pointList = options.pointList;
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("isowrt");
    };
    const size_t NX = static_cast<size_t>(std::max(nx, 0)), NY = static_cast<size_t>(std::max(ny, 0));
    const size_t nodes = NX * NY;
    if (nx < 1 || ny < 1 || gx.size() < NX || gy.size() < NY || nodeValues.size() < nodes ||
        marks.size() < nodes || px.size() < nodes || py.size() < nodes) {
        insufficientMemory(9.0 * static_cast<double>(nodes), status);
        return fail();
    }
    // The smallest of the three sizes bounds the element index, so values, keys and geometry can
    // all be read with the same e.
    const size_t n = std::min({values.size(), keys.size(), geometry.size()});
    std::vector<double> store;
    try {
        // At least one entry is reserved even without elements, because the final write of the
        // point list sends one entry when no point was found.
        store.assign(4 * std::max<size_t>(n, 1), 0.0);
    } catch (const std::exception&) {
        insufficientMemory(32.0 * static_cast<double>(n), status);
        return fail();
    }
    PointList points(store);
    // Grid indices count from 1 and x runs fastest: with NX 5, node (2, 3) is at 2 * 5 + 1 = 11.
    auto at = [&](int32_t i, int32_t j) {
        return static_cast<size_t>(j - 1) * NX + static_cast<size_t>(i - 1);
    };
    const std::span<const double> GX = gx.first(NX), GY = gy.first(NY);
    const std::vector<int32_t>& divindst = TLV::STRUCTURE.divindst;
    const std::vector<int32_t>& fvindex = TLV::STRUCTURE.fvindex;
    const bool neighbours = !divindst.empty() && !fvindex.empty();

    // Step 1: the element values to the nodes at their centres (the point
    // list's lookup may be refused storage).
    const bool range = selector == 0;
    try {
        for (size_t step = 0; step < n; ++step) {
            // Order matters because without summing the first value to reach a node stays. Walking
            // a descending range from the last element lets the highest element index win instead.
            const size_t e = range && descending ? n - 1 - step : step;
            const float v = values[e];
            // Written as a negated comparison so that NaN is dropped along with the very low
            // values. The density dry value is let through and becomes zero in step 3.
            if (!(v > -1e37f) && v != CONTOUR_NODES::kDensityDry) continue;
            const CellRecord& k = keys[e];
            const int32_t layerWord = k.layer;
            const float thickness = k.thickness();
            int32_t magnifier = k.refinement, layer = std::abs(layerWord);
            // A negative refinement means that the column word holds a packed key. INDEXPK unpacks
            // the magnifier and the layer from it, and this layer replaces the one taken from the
            // layer word.
            if (magnifier < 0) {
                int32_t key = k.column, column = 0, row = 0;
                TLV::INDEXPK(2, key, magnifier, column, row, layer);
            }
            bool test = true;
            if (range) {
                // In range mode a negative layer word marks an element as shown; the neighbour
                // test below uses the same sign.
                if (layerWord >= 0) continue;
                if (additive) {
                    if (!(thickness >= kMinThickness)) continue;
                    // A sum needs every shown element of the stack, so the test that drops an
                    // element in favour of a shown neighbour is switched off.
                    test = false;
                }
            } else {
                const int32_t tableLayer = k.refinement >= 0 ? layerWord : layer;
                if (!layerTable.selected(tableLayer, magnifier)) continue;
                if (!(thickness > kMinThickness)) continue;
            }
            const CellGeometry& g = geometry[e];
            int32_t i = 0, j = 0;
            lookup(GX, GY, g.x, g.y, i, j);
            if (i < 1 || j < 1) continue;
            const size_t node = at(i, j);
            // Nodes that are excluded or carry a mark above the grid marks keep their present
            // value.
            if (marks[node] == kExcludedMark || marks[node] > CONTOUR_NODES::kLastGridMark) continue;
            // An element outside the reference layer gives way when a neighbour in its stack is
            // shown, so that one element speaks for the stack. Elements in the reference layer
            // skip this test. The bound on other protects the keys from an index beyond the
            // elements in use.
            if (test && neighbours && modelLayer(magnifier, layer) != referenceLayer &&
                CONTOUR_NODES::stackNeighbourShown(
                    divindst, TLV::STRUCTURE.divRows, fvindex, e, descending,
                    [&](size_t other) { return other < n && keys[other].layer < 0; }))
                continue;
            float& w = nodeValues[node];
            if (!pointList) {
                // A magnitude above 1e35 stands for an empty node. Values 2 and 3 arriving at an
                // empty node give 5 when additive; otherwise 2 stays.
                if (additive)
                    w = std::fabs(w) < 1e35f ? w + v : v;
                else if (std::fabs(w) > 1e35f)
                    w = v;
                continue;
            }
            const int64_t entry = points.find(g.x, g.y);
            // A new position is listed and also overwrites its node, even if another point already
            // fell on that node. The list thus keeps both points while the node shows the later
            // one.
            if (entry < 0) {
                points.append(g.x, g.y, v, g.width);
                w = v;
            } else if (additive) {
                if (std::fabs(w) < 1e35f) {
                    w = w + v;
                    points.value(entry) += v;
                }
            } else if (std::fabs(w) > 1e35f) {
                // The position is known but its node still counts as empty, so this value takes
                // over. In range mode the list entry follows; with a layer choice it keeps its
                // first value.
                w = v;
                if (range) points.value(entry) = v;
            }
        }
    } catch (const std::exception&) {
        insufficientMemory(32.0 * static_cast<double>(n), status);
        return fail();
    }

    // Step 2: lake levels. A line runs over the records of one line number;
    // the walk goes on with the record that ended it.
    const std::vector<std::array<int32_t, 8>>& lake = NODE_VALUES.lakeLevelPoints;
    // A negative count becomes zero and a count beyond the stored records is cut, so the walk
    // stays inside the table.
    const size_t records = std::min(static_cast<size_t>(std::max(lakeLevels, 0)), lake.size());
    // The records are integers whose bits hold floats, hence the bit cast instead of a conversion.
    // Word numbers start at 1: words 1 and 2 are the position, 3 the level, 5 the line number.
    auto word = [&](size_t r, int32_t w) {
        return std::bit_cast<float>(lake[r][static_cast<size_t>(w - 1)]);
    };
    // Replaces whatever step 1 put on the node. The mark travels with the value to ISOINT and
    // ISOINTER, and into the stored marks when planes are written.
    auto fix = [&](int32_t i, int32_t j, float level) {
        if (i < 1 || j < 1) return;
        nodeValues[at(i, j)] = level;
        marks[at(i, j)] = kLakeLevelMark;
    };
    for (size_t r = 0; r < records;) {
        const float line = word(r, 5);
        // Line number 0 denotes a single point, which is set on its own and not joined to its
        // successor.
        if (std::lround(line) == 0) {
            int32_t i = 0, j = 0;
            lookup(GX, GY, word(r, 1), word(r, 2), i, j);
            fix(i, j, word(r, 3));
            ++r;
            continue;
        }
        int32_t lastI = 0, lastJ = 0;
        size_t e = r;
        while (e + 1 < records && word(e + 1, 5) == line) {
            const double x0 = word(e, 1), y0 = word(e, 2), x1 = word(e + 1, 1), y1 = word(e + 1, 2);
            // The level of the end record applies to the whole segment. For points with levels 10,
            // 12 and 13 the first segment gets 12 and the second 13.
            const float level = word(e + 1, 3);
            // Eleven samples from start to end, both included: between x 100 and 200 they fall on
            // 100, 110 and so on up to 200.
            for (int32_t s = 0; s <= 10; ++s) {
                const double t = static_cast<float>(s) * 0.1f;
                int32_t i = 0, j = 0;
                lookup(GX, GY, x0 + t * (x1 - x0), y0 + t * (y1 - y0), i, j);
                // Successive samples often land on the same node. As the last node is kept across
                // segments, a joint between two segments normally keeps the level of the earlier
                // one.
                if (i == lastI && j == lastJ) continue;
                fix(i, j, level);
                lastI = i;
                lastJ = j;
            }
            ++e;
        }
        r = e + 1;
    }

    // Step 3: density dry nodes.
    CONTOUR_NODES::densityDryToZero(nodeValues.first(nodes));

    // Steps 4 and 5: the gap filling and the edge interpolation.
    AREABOPN("isoint", status);
    if (status > 0) return fail();
    // The additive flag selects the fine tolerance and the head difference flag the snapping near
    // zero. Lake levels and density zeros must be in place by now, since the filling works from
    // these node values.
    ISOINT(nodeValues, nx, ny, GX, GY, px, py, marks, extrapolate, additive, headDifference, status);
    if (status > 0) {
        // The area opened above has to be closed on this path too. Its result goes to a separate
        // variable so that the status of ISOINT survives.
        int32_t closing = 0;
        AREABCLS("isoint", closing);
        return fail();
    }
    if (n > 0)
        ISOINTER(selector, GX, GY, keys.first(n), geometry.first(n), static_cast<int32_t>(n), nodeValues, nx,
                 ny, marks, status);
    AREABCLS("isoint", status);
    if (status > 0) return fail();
    status = 0;

    // Step 6: the point list, or the planes of the node arrays.
    if (planes < 2) {
        // With fewer than two planes the results for the nodes stay in the caller's grid and the
        // list is stored as four doubles per point. Without points, as when pointList is off, a
        // single entry of zeros is written.
        const int32_t count = static_cast<int32_t>(points.count());
        int32_t index = 0;
        MEMDEF(ARR::isodat, MEMORYMOD::kDouble, 8, 4, count, 0, 0, index, status);
        if (status > 0) return fail();
        MEMWTD(index, std::span<const double>(store).first(4 * static_cast<size_t>(std::max(count, 1))),
               status);
        if (status > 0) return fail();
        return;
    }
    // The selector doubles as the plane number here, so range mode, with selector 0, cannot be
    // combined with several planes.
    if (selector < 1 || selector > planes) {
        insufficientMemory(9.0 * static_cast<double>(nodes), status);
        return fail();
    }
    // Values, both flag arrays and marks go to the same plane number. Each write runs only if the
    // previous one succeeded, so a failure leaves the later arrays untouched.
    writePlane(ARR::isow, MEMORYMOD::kReal, 4, nx, ny, planes, selector, nodeValues.data(), status);
    if (status == 0)
        writePlane(ARR::isolstox, MEMORYMOD::kLogical, 1, nx, ny, planes, selector, px.data(), status);
    if (status == 0)
        writePlane(ARR::isolstoy, MEMORYMOD::kLogical, 1, nx, ny, planes, selector, py.data(), status);
    if (status == 0)
        writePlane(ARR::isollupe, MEMORYMOD::kInteger, 4, nx, ny, planes, selector, marks.data(), status);
    if (status > 0) return fail();
}

// Checks that each span covers the grid before fillGaps works on the node values in place. It does
// not open the "isoint" area itself; ISOWRT does that around the call.
void ISOINT(std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<const double> gx,
            std::span<const double> gy, std::span<const uint8_t> px, std::span<const uint8_t> py,
            std::span<const int32_t> marks, bool extrapolate, bool fineTolerance, bool snapNearZero,
            int32_t& status) {
    status = 0;
    const size_t nodes = static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0));
    if (nx < 1 || ny < 1 || nodeValues.size() < nodes || marks.size() < nodes || px.size() < nodes ||
        py.size() < nodes || gx.size() < static_cast<size_t>(nx) || gy.size() < static_cast<size_t>(ny)) {
        insufficientMemory(9.0 * static_cast<double>(nodes), status);
        CATERR("isoint");
        return;
    }
    const CONTOUR_NODES::GapFillRules rules = toolFillRules(fineTolerance, snapNearZero);
    CONTOUR_NODES::fillGaps(nodeValues, nx, ny, gx, gy, px, py, marks, extrapolate, rules, status);
    if (status > 0) CATERR("isoint");
}

// Adds this tool's multigrid solver to the general rules. The rules hold only a pointer to the
// global solver object, not a copy.
CONTOUR_NODES::GapFillRules toolFillRules(bool fineTolerance, bool snapNearZero) {
    CONTOUR_NODES::GapFillRules rules = CONTOUR_NODES::toolGapFillRules(fineTolerance, snapNearZero);
    rules.multigrid = &AMGCLSOLV::AMGCL_SOLVER_ISOL;
    return rules;
}

void ISOINTER(int32_t selector, std::span<const double> gx, std::span<const double> gy,
              std::span<const CellRecord> keys, std::span<const CellGeometry> geometry, int32_t n,
              std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<const int32_t> marks,
              int32_t& status) {
    status = 0;
    const size_t NX = static_cast<size_t>(std::max(nx, 0)), NY = static_cast<size_t>(std::max(ny, 0));
    // Coordinates shorter than the grid end the call with status 0 and unchanged node values.
    if (gx.size() < NX || gy.size() < NY) return;
    const size_t count = std::min({static_cast<size_t>(std::max(n, 0)), keys.size(), geometry.size()});
    // Elements are chosen by layer word, thickness and selector through the callback, so keys and
    // geometry must be in the same order. The lookup is the one ISOWRT uses, which keeps edge
    // points and element centres on the same nodes.
    CONTOUR_NODES::interpolateEdges(
        gx.first(NX), gy.first(NY), geometry.first(count),
        [&](size_t e) {
            return CONTOUR_NODES::edgeElementChosen(keys[e].layer, keys[e].thickness(), selector,
                                                    kMinThickness);
        },
        nodeValues, marks, &lookup);
}

}  // namespace GEOISOL

// Registers the reset so that the shared lake level state can be returned to its defaults together
// with the other subsystems.
VELDRA_SUBSYSTEM(geoisol_nodes, GEOISOL::resetNodeValues)
