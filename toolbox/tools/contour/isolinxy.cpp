/*
 * Traces one level of a contour map and hands its lines to the layer file. The elements chosen by
 * selector and layer table become index boxes on the contour grid; segments are collected box by
 * box, then at the nodes no element covers, and finally chained into lines. The first call for a
 * map builds the mask of free nodes and the thinning step, which later levels reuse through the
 * caller's arrays and ISOLINE_STATE, so the levels of one map must follow each other with the same
 * buffers.
 */
#include "isolinxy.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/contours/contour_trace.h"
#include "toolbox/graphics/isoblnwt.h"
#include "isogrid.h"
#include "isoline_state.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/graphics/tlv_isoblnap.h"

namespace GEOISOL {

namespace {

void lookup(std::span<const double> gx, std::span<const double> gy, double px, double py, int32_t& ix, int32_t& iy) {
    ISOSUCH(gx, gy, px, py, ix, iy);
}

// Fields count from 1 in records of eight: field 4 of element 2 (counted from 0) is keys[19].
int32_t key(const TracingMap& m, size_t e, int32_t field) {
    return m.keys[8 * e + static_cast<size_t>(field - 1)];
}

// Refinement number and layer of element e (unpacked when field 1 < 0).
void refinementAndLayer(const TracingMap& m, size_t e, int32_t& refinement, int32_t& layer) {
    refinement = key(m, e, 1);
    layer = key(m, e, 4);
    if (refinement < 0) {
        int32_t packed = key(m, e, 2), column = 0, row = 0;
        TLV::INDEXPK(2, packed, refinement, column, row, layer);
    }
}

bool inLayerTable(const TracingMap& m, int32_t refinement, int32_t layer) {
    return CONTOURGRID::layerFlag(m.layerTable, refinement, layer);
}

// Whether element e covers its nodes on the map: a marked element, one
// whose layer field equals a selector of 0 or less, or an element whose
// layer is shown in the layer table (the selector of a map of one layer,
// 100 as well, is a layer like any other).
bool covered(const TracingMap& m, size_t e, int32_t selector) {
    const int32_t layer = key(m, e, 4);
    // Layer 0 counts for selector 0 but not for selector 3; a negative layer counts whatever the
    // selector is.
    if (layer <= 0) return layer < 0 || layer == selector;
    int32_t r = 0, l = 0;
    refinementAndLayer(m, e, r, l);
    return inLayerTable(m, r, l);
}

bool traced(const TracingMap& m, size_t e, int32_t selector) {
    // With a selector other than 0 the layer table alone decides; the test for marked elements
    // below belongs to selector 0.
    if (selector != 0) {
        int32_t r = 0, l = 0;
        refinementAndLayer(m, e, r, l);
        return inLayerTable(m, r, l);
    }
    if (key(m, e, 4) >= 0) return false;
    // Only the end element of a stack of marked elements, on the inspected side.
    if (m.neighbourTable.empty() || m.neighbourList.empty() || m.neighbourWidth < 7) return true;
    const size_t row = e * static_cast<size_t>(m.neighbourWidth);
    if (row + 7 > m.neighbourTable.size()) return true;
    // d[0] is a position in the neighbour list counted from 1, d[1] to d[6] are the sizes of six
    // groups stored one after the other. With 10, 1, 1, 2, 1, 1, 3 a descending map inspects
    // positions 12 and 13 (third group), otherwise 16 to 18 (sixth group). The first cast makes
    // the whole sum 64 bits wide.
    const int32_t* d = &m.neighbourTable[row];
    int64_t first = 0, count = 0;
    if (m.descending) {
        first = static_cast<int64_t>(d[0]) + d[1] + d[2];
        count = d[3];
    } else {
        first = static_cast<int64_t>(d[0]) + d[1] + d[2] + d[3] + d[4] + d[5];
        count = d[6];
    }
    const size_t n = std::min(m.keys.size() / 8, m.geometry.size() / 4);
    for (int64_t p = first; p < first + count; ++p) {
        if (p < 1 || static_cast<size_t>(p) > m.neighbourList.size()) continue;
        const int32_t k = m.neighbourList[static_cast<size_t>(p - 1)];
        // One marked neighbour on the inspected side is enough to drop the element, since the
        // stack then goes on there. Numbers outside the element tables are passed over.
        if (k > 0 && static_cast<size_t>(k) <= n && key(m, static_cast<size_t>(k - 1), 4) < 0) return false;
    }
    return true;
}

// The geometry holds centre and full size for x, then for y: centre 100 and width 20 give a half
// width of 10 and corners at 90 and 110.
CONTOURTRACE::Box boxOf(const TracingMap& m, size_t e) {
    CONTOURTRACE::Box b;
    const double* g = &m.geometry[4 * e];
    b.xc = g[0];
    b.hw = g[1] / 2.0;
    b.yc = g[2];
    b.hh = g[3] / 2.0;
    lookup(m.gx, m.gy, b.xc, b.yc, b.ic, b.jc);
    lookup(m.gx, m.gy, b.xc - b.hw, b.yc - b.hh, b.i1, b.j1);
    lookup(m.gx, m.gy, b.xc + b.hw, b.yc + b.hh, b.i2, b.j2);
    return b;
}

// Must hold before a box is used: the node address (j - 1) * nx + (i - 1) stays inside the grid
// arrays only for indices from 1 to nx and ny.
bool boxInside(const TracingMap& m, const CONTOURTRACE::Box& b) {
    const auto nx = static_cast<int32_t>(m.gx.size()), ny = static_cast<int32_t>(m.gy.size());
    return b.i1 >= 1 && b.j1 >= 1 && b.i2 <= nx && b.j2 <= ny && b.i1 <= b.i2 && b.j1 <= b.j2;
}

int32_t nint(float v) {
    // Halves round away from zero, and the clamp comes before the cast because a value beyond the
    // int32_t range must not reach it.
    const double r = std::round(static_cast<double>(v));
    return static_cast<int32_t>(std::clamp(r, -2147483647.0, 2147483647.0));
}

}  // namespace

// Above 10 the last digit is the width and the rest the type: 32 gives width 2 and type 3. Up to
// 10 the number is the type itself, with width 2.
void lineStyle(int32_t number, int32_t& width, int32_t& type) {
    if (number > 10) {
        width = number % 10;
        type = number / 10;
    } else {
        width = 2;
        type = number;
    }
}

// The step is the largest number of levels met along one element edge, counted from the first
// corner of each box. With levels 1 to 6 an edge from 1.5 to 4.5 meets 2, 3 and 4, so it gives 3;
// from 5 on thinning is off.
float thinningStep(int32_t layerSelector, const TracingMap& m) {
    if (layerSelector == 0 || ISOLINE_STATE.thinningOff || m.levels.empty()) return CONTOURTRACE::kNoThinning;
    // Thinning needs levels that rise by one after rounding: 1, 2, 3 qualify, 1, 2, 4 do not.
    for (size_t k = 1; k < m.levels.size(); ++k)
        if (nint(m.levels[k]) != nint(m.levels[k - 1]) + 1) return CONTOURTRACE::kNoThinning;
    const size_t nx = m.gx.size();
    auto value = [&](int32_t i, int32_t j) { return m.nodes[static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1)]; };
    auto spanned = [&](float a, float b) {
        const float lo = std::min(a, b), hi = std::max(a, b);
        int32_t c = 0;
        for (float l : m.levels)
            if (lo <= l && l <= hi) ++c;
        return c;
    };
    int32_t most = 0;
    const size_t n = std::min(m.keys.size() / 8, m.geometry.size() / 4);
    for (size_t e = 0; e < n; ++e) {
        if (key(m, e, 1) < 0 || !inLayerTable(m, key(m, e, 1), key(m, e, 4))) continue;
        const CONTOURTRACE::Box b = boxOf(m, e);
        if (!boxInside(m, b)) continue;
        const float a = value(b.i1, b.j1);
        // Values from 5e37 up count as no value; the negated test drops a NaN as well.
        if (!(a < 5e37f)) continue;
        const float right = value(b.i2, b.j1), up = value(b.i1, b.j2);
        if (right < 5e37f) most = std::max(most, spanned(a, right));
        if (up < 5e37f) most = std::max(most, spanned(a, up));
    }
    return most >= 5 ? CONTOURTRACE::kNoThinning : static_cast<float>(most);
}

void ISOVIER(float level, float thinning, const CONTOURTRACE::Cell& cell, std::array<int32_t, 4>& edges,
             std::span<int32_t> segmentX, std::span<int32_t> segmentY, int32_t& count, int32_t& status) {
    // The store starts at the caller's count, and the new count goes back whatever the status is.
    CONTOURTRACE::SegmentStore store{segmentX, segmentY, count};
    // The origin of the level being traced: the segments are relative to it.
    const double ox = ISOLINE_STATE.originX, oy = ISOLINE_STATE.originY;
    CONTOURTRACE::cellSegments(CONTOURTRACE::kToolRules, level, thinning, cell, ox, oy, edges, store, status);
    count = store.count;
}

void ISOLINXY(std::string_view file, int32_t layerSelector, const TracingMap& map, float& level, int32_t colour,
              int32_t lineType, bool& firstCall, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isolinxy");
    };
    const size_t nx = map.gx.size(), ny = map.gy.size();
    const size_t nodes = nx * ny;
    // Grids under two lines a side or buffers smaller than the grid end the call with status 0,
    // before level, firstCall or module state is touched.
    if (nx < 2 || ny < 2 || map.nodes.size() < nodes || map.marks.size() < nodes || map.cutX.size() < nodes ||
        map.cutY.size() < nodes || map.freeNodes.size() < nodes || map.centreUsed.size() < nodes)
        return;
    ISOLINE_STATE.originX = map.gx.front();
    ISOLINE_STATE.originY = map.gy.front();
    int32_t width = 2, type = 0;
    lineStyle(lineType, width, type);
    if (ISOLINE_STATE.comparisonPass == 3) type = 2;
    if (ISOLINE_STATE.comparisonPass == 2) type = 1;
    // The lines are written under the level as given, while tracing uses the shifted one, which
    // also goes back to the caller.
    const float written = level;

    // The level moved off the node values.
    std::fill_n(map.centreUsed.begin(), nodes, uint8_t{1});
    level = CONTOURTRACE::shiftLevel(level, map.nodes.first(nodes));
    const float P = level;

    const size_t n = std::min(map.keys.size() / 8, map.geometry.size() / 4);
    if (firstCall) {
        ISOLINE_STATE.segmentCount = 0;
        firstCall = false;
        // Every node starts free (1), and the boxes of covering elements clear theirs to 0, edges
        // included; what remains is left to traceLeftovers.
        std::fill_n(map.freeNodes.begin(), nodes, uint8_t{1});
        for (size_t e = 0; e < n; ++e) {
            if (!covered(map, e, layerSelector)) continue;
            const CONTOURTRACE::Box b = boxOf(map, e);
            if (!boxInside(map, b)) continue;
            for (int32_t j = b.j1; j <= b.j2; ++j)
                for (int32_t i = b.i1; i <= b.i2; ++i)
                    map.freeNodes[static_cast<size_t>(j - 1) * nx + static_cast<size_t>(i - 1)] = 0;
        }
        ISOLINE_STATE.thinningStep = thinningStep(layerSelector, map);
    }
    const float thinning = ISOLINE_STATE.thinningStep;
    const CONTOURTRACE::Grid grid{map.gx, map.gy, map.nodes.first(nodes), map.marks.first(nodes),
                                  map.cutX.first(nodes), map.cutY.first(nodes)};
    CONTOURTRACE::SegmentStore store{map.segmentX, map.segmentY, 0};
    ISOLINE_STATE.segmentCount = 0;
    auto keep = [&] { ISOLINE_STATE.segmentCount = store.count; };

    // Runs from the last element to the first; testing before the decrement lets the unsigned
    // index end at 0 without wrapping.
    for (size_t e = n; e-- > 0;) {
        if (!traced(map, e, layerSelector)) continue;
        const CONTOURTRACE::Box b = boxOf(map, e);
        if (!boxInside(map, b)) continue;
        CONTOURTRACE::traceBox(CONTOURTRACE::kToolRules, grid, b, P, thinning, map.centreUsed.first(nodes), store,
                               status);
        // The count is stored before the status is tested, so it is up to date after a failure
        // too.
        keep();
        if (status > 0) return fail();
    }
    CONTOURTRACE::traceLeftovers(CONTOURTRACE::kToolRules, grid, map.freeNodes.first(nodes), P, thinning, store,
                                 status);
    keep();
    if (status > 0) return fail();

    const bool append = ISOLINE_STATE.comparisonPass == 3;
    CONTOURTRACE::chainSegments(
        CONTOURTRACE::kToolRules, store, map.gx.front(), map.gy.front(), map.pointX, map.pointY,
        [&](std::span<const double> x, std::span<const double> y, int32_t& st) {
            // A fresh copy for each line, so that a change to pen during a write cannot reach the
            // next one.
            int32_t pen = width;
            if (append)
                TLV::ISOBLNAP(file, static_cast<int32_t>(x.size()), pen, written, colour, type, 0, " ", x, y, st);
            else
                TLV::ISOBLNWT(file, static_cast<int32_t>(x.size()), pen, written, colour, type, 0, " ", x, y, st);
        },
        status);
    keep();
    if (status > 0) return fail();
    // A negative status left by the steps above becomes 0; callers see 0 or a positive error.
    status = 0;
}

}  // namespace GEOISOL
