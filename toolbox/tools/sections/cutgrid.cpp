/*
 * Turns values held per element into a continuous surface on a rectangular node grid, and reads
 * that surface back at free points. planGridLines sets the lines and makes the arrays of a
 * PlanGrid; fillPlanGrid then runs ISORAYC and ISOWRTC on them, and ISOIPOLC reads the result.
 * ISORAYC has to come before ISOWRTC, which relies on its tags, on its no-value marks in the nodes
 * and on the -1e38 it writes into the caller's values. Within ISOWRTC the centre values go in
 * first, then the gap filling, then the edge interpolation.
 */
#include "cutgrid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <set>
#include <string>
#include <unordered_set>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/contours/contour_grid.h"
#include "foundation/contours/contour_nodes.h"
#include "cutmodel.h"
#include "toolbox/tools/contour/geoisol_nodes.h"
#include "toolbox/tools/contour/isogrid.h"
#include "toolbox/base/tlv_caterror.h"

namespace SECTIONS {

namespace {

constexpr double kLineGap = 0.25;

struct Rect {
    double left, right, bottom, top;
};
// A box holds centre and size in turn: x centre, width, y centre, height. The box (10, 4, 20, 6)
// gives left 8, right 12, bottom 17 and top 23.
Rect rectOf(const ElementBox& b) {
    return {b[0] - b[1] / 2.0, b[0] + b[1] / 2.0, b[2] - b[3] / 2.0, b[2] + b[3] / 2.0};
}
// Has to be asked before the window tests: comparisons with a NaN are false, so a box with one
// would not be rejected by them.
bool finite(const ElementBox& b) {
    return std::isfinite(b[0]) && std::isfinite(b[1]) && std::isfinite(b[2]) && std::isfinite(b[3]);
}

// The lines of one axis: edges and centres of the elements meeting the
// window (a value within 0.25 of one taken is dropped), sorted, and one
// element centre beyond each end among the elements meeting the window
// across.
void axisLines(std::span<const ElementBox> boxes, bool alongX, double xmin, double xmax, double ymin, double ymax,
               int32_t capacity, std::vector<double>& out) {
    std::set<double> taken;
    std::vector<double> list;
    const auto add = [&](double v) {
        // Counts in the order of the elements, before any sorting. When the capacity is reached,
        // the values dropped are those of the later elements, not the outermost ones.
        if (static_cast<int32_t>(list.size()) >= capacity) return;
        // The first value taken within the gap wins, and both ends of the interval are open. With
        // 10.0 taken, 10.2 is dropped, while 10.25 and 9.75 are kept.
        const auto near = taken.upper_bound(v - kLineGap);
        if (near != taken.end() && *near < v + kLineGap) return;
        taken.insert(v);
        list.push_back(v);
    };
    for (const ElementBox& b : boxes) {
        if (!finite(b)) continue;
        const Rect r = rectOf(b);
        // An element that only touches the window counts as meeting it, since equality does not
        // reject it.
        if (r.left > xmax || r.right < xmin || r.bottom > ymax || r.top < ymin) continue;
        if (alongX) {
            add(r.left);
            add(b[0]);
            add(r.right);
        } else {
            add(r.bottom);
            add(b[2]);
            add(r.top);
        }
    }
    CONTOURGRID::ISOSOR(list);
    if (!list.empty()) {
        // The list is ascending here, so its ends bound the search below: the largest centre under
        // first and the smallest one over last. With first at 100 and centres at 40, 80 and 95,
        // the line at 95 is added. These centres do not pass through add, so the gap rule is not
        // applied to them.
        const double first = list.front(), last = list.back();
        double below = -1.0e300, above = 1.0e300;
        bool haveBelow = false, haveAbove = false;
        for (const ElementBox& b : boxes) {
            if (!finite(b)) continue;
            const Rect r = rectOf(b);
            const bool across = alongX ? !(r.bottom > ymax || r.top < ymin) : !(r.left > xmax || r.right < xmin);
            if (!across) continue;
            const double c = alongX ? b[0] : b[2];
            if (c < first && c > below) {
                below = c;
                haveBelow = true;
            }
            if (c > last && c < above) {
                above = c;
                haveAbove = true;
            }
        }
        // The upper centre is tested against the size after the lower one went in; with a single
        // place left only the lower centre is taken.
        if (haveBelow && static_cast<int32_t>(list.size()) < capacity) list.push_back(below);
        if (haveAbove && static_cast<int32_t>(list.size()) < capacity) list.push_back(above);
        // Both centres were appended at the end, so the list is sorted again to be ascending for
        // the searches that use it.
        CONTOURGRID::ISOSOR(list);
    }
    out = std::move(list);
}

// With nx = 5, node (2, 3) is entry 2 * 5 + 1 = 11. Both indices must be at least 1, because a
// negative difference would become a huge unsigned one.
size_t at(int32_t i, int32_t j, int32_t nx) {
    return static_cast<size_t>(j - 1) * static_cast<size_t>(nx) + static_cast<size_t>(i - 1);
}

// The layer is stored as a float in the element's row and is made an integer first. Layer 0, or
// one beyond the end of the flags, counts as not selected.
bool layerFlagged(BaseLayerFlags layers, float layerWord) {
    const int32_t L = nearest(layerWord);
    return L >= 1 && static_cast<size_t>(L) <= layers.size() && layers[static_cast<size_t>(L - 1)] != 0;
}

}  // namespace

void ISOXYNC(std::span<const ElementBox> boxes, double xmin, double xmax, double ymin, double ymax,
             int32_t capacity, std::vector<double>& xLines, std::vector<double>& yLines, int32_t& nx,
             int32_t& ny, int32_t& status) {
    status = 0;
    axisLines(boxes, true, xmin, xmax, ymin, ymax, capacity, xLines);
    axisLines(boxes, false, xmin, xmax, ymin, ymax, capacity, yLines);
    nx = static_cast<int32_t>(xLines.size());
    ny = static_cast<int32_t>(yLines.size());
}

void ISORAYC(std::span<float> values, std::span<const float> rows, std::span<const ElementBox> boxes,
             std::span<const double> xLines, std::span<const double> yLines, std::span<float> nodes,
             int32_t nx, int32_t ny, std::span<int32_t> tags, int32_t& status) {
    status = 0;
    // Negative counts are taken as 0. The fills below stop at the shorter of grid and array;
    // arrays too short for the grid then end the routine with status 0 and no node marked.
    const size_t count = static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0));
    std::fill(nodes.begin(), nodes.begin() + static_cast<std::ptrdiff_t>(std::min(count, nodes.size())),
              kOutsideNode);
    std::fill(tags.begin(), tags.begin() + static_cast<std::ptrdiff_t>(std::min(count, tags.size())), -4);
    if (nx < 1 || ny < 1 || nodes.size() < count || tags.size() < count) return;
    const auto gx = xLines.first(static_cast<size_t>(nx)), gy = yLines.first(static_cast<size_t>(ny));
    const size_t nel = std::min({values.size(), rows.size() / kRowWidth, boxes.size()});
    for (size_t k = nel; k-- > 0;) {
        // Written as a negated comparison so that a NaN is skipped along with values from 1.1e38
        // up. Such an element keeps its value and marks no node, as does one below the thickness
        // limit.
        if (!(values[k] < 1.1e38f)) continue;
        const int32_t m = elementCell(rows, k).magnifier;
        if (column(rows, k, 10) < kAbsentThickness) continue;
        // Column 7 above the value is the dry case. The -1e38 goes into the caller's array, where
        // the test against -1.0e37 in ISOWRTC passes over the element.
        if (column(rows, k, 7) > values[k]) {
            values[k] = kNoValue;
            continue;
        }
        const Rect r = rectOf(boxes[k]);
        if (!finite(boxes[k]) || r.left > gx.back() || r.right < gx.front() || r.bottom > gy.back() ||
            r.top < gy.front()) {
            values[k] = kNoValue;
            continue;
        }
        int32_t i1 = 0, j1 = 0, i2 = 0, j2 = 0;
        // The rectangle is cut to the grid first, so the search gets only points between the first
        // and last line. The loop limits then keep the indices within 1..nx and 1..ny, as at()
        // requires.
        GEOISOL::ISOSUCH(gx, gy, std::max(r.left, gx.front()), std::max(r.bottom, gy.front()), i1, j1);
        GEOISOL::ISOSUCH(gx, gy, std::min(r.right, gx.back()), std::min(r.top, gy.back()), i2, j2);
        for (int32_t j = std::max(j1, 1); j <= std::min(j2, ny); ++j)
            for (int32_t i = std::max(i1, 1); i <= std::min(i2, nx); ++i) {
                const size_t p = at(i, j, nx);
                nodes[p] = kNoValue;
                // The tag starts at -4, takes the first element's magnifier and turns to -3 when a
                // different one arrives. Elements of magnifiers 0, 2 and 2 leave 0, -3 and -3:
                // neither branch matches -3, so it stays.
                int32_t& t = tags[p];
                if (t == -4)
                    t = m;
                else if (t >= 0 && t != m)
                    t = -3;
            }
    }
}

void ISOINTERC(std::span<const float> rows, std::span<const ElementBox> boxes, std::span<const double> xLines,
               std::span<const double> yLines, std::span<float> nodes, int32_t nx, int32_t ny,
               std::span<const int32_t> tags, BaseLayerFlags layers) {
    if (nx < 1 || ny < 1) return;
    const size_t nel = std::min(rows.size() / kRowWidth, boxes.size());
    std::vector<CellGeometry> geometry(nel);
    // Boxes that are not finite are copied too, so that entry e of the geometry remains element e.
    // The predicate below, which is given the same index, leaves them out.
    for (size_t e = 0; e < nel; ++e) geometry[e] = {boxes[e][0], boxes[e][1], boxes[e][2], boxes[e][3]};
    CONTOUR_NODES::interpolateEdges(
        xLines.first(static_cast<size_t>(nx)), yLines.first(static_cast<size_t>(ny)), geometry,
        [&](size_t e) {
            return finite(boxes[e]) && layerFlagged(layers, column(rows, e, 4)) &&
                   column(rows, e, 10) >= kAbsentThickness;
        },
        nodes, tags, &GEOISOL::ISOSUCH);
}

void ISOWRTC(std::span<const float> values, std::span<const float> rows, std::span<const ElementBox> boxes,
             std::span<const double> xLines, std::span<const double> yLines, std::span<float> nodes,
             int32_t nx, int32_t ny, std::span<const uint8_t> cutX, std::span<const uint8_t> cutY,
             std::span<const int32_t> tags, BaseLayerFlags layers, int32_t& status) {
    status = 0;
    if (nx < 1 || ny < 1) return;
    const auto gx = xLines.first(static_cast<size_t>(nx)), gy = yLines.first(static_cast<size_t>(ny));
    const size_t nel = std::min({values.size(), rows.size() / kRowWidth, boxes.size()});
    // The centre values: one per centre key, the highest element number
    // first; a later one only where the node holds no value yet.
    std::unordered_set<std::string> keys;
    keys.reserve(nel / 2 + 1);
    // Runs from the highest element down. The first element of a key writes its node even if
    // another key already did, so where two different keys meet at one node the lower element
    // number stays.
    for (size_t k = nel; k-- > 0;) {
        if (!(values[k] > -1.0e37f) || !layerFlagged(layers, column(rows, k, 4)) ||
            !(column(rows, k, 10) > kAbsentThickness) || !finite(boxes[k]))
            continue;
        int32_t i = 0, j = 0;
        GEOISOL::ISOSUCH(gx, gy, boxes[k][0], boxes[k][2], i, j);
        if (i < 1 || j < 1) continue;
        char key[64];
        // The key is the centre written with one decimal: x = 100.02 and x = 100.04 with equal y
        // share one key. Elements stacked at the same place therefore compete for a single value.
        std::snprintf(key, sizeof key, "%11.1f%11.1f", boxes[k][0], boxes[k][2]);
        float& node = nodes[at(i, j, nx)];
        if (!keys.insert(key).second) {
            // A later element of the same key only replaces a marker; both -1e38 and 1.70141e38
            // exceed 1.0e35 in size, a stored head does not.
            if (std::abs(node) > 1.0e35f) node = values[k];
        } else {
            node = values[k];
        }
    }
    AREABOPN("isoint", status);
    if (status > 0) {
        CATERR("isowrt");
        return;
    }
    // Runs between opening and closing the work area "isoint". The edge interpolation follows only
    // if it succeeds, because it takes the corner values from the nodes filled here.
    GEOISOL::ISOINT(nodes, nx, ny, gx, gy, cutX, cutY, tags, false, false, false, status);
    if (status == 0) ISOINTERC(rows, boxes, gx, gy, nodes, nx, ny, tags, layers);
    // The block is closed after a failed filling too. The closing status has its own variable so
    // that it cannot replace an earlier error: a filling status of 3 is returned even if closing
    // gives 0.
    int32_t closing = 0;
    AREABCLS("isoint", closing);
    if (status == 0) status = closing;
    if (status > 0) CATERR("isowrt");
}

void ISOIPOLC(std::span<const double> xLines, std::span<const double> yLines, std::span<const float> nodes,
              int32_t nx, int32_t ny, std::span<const double> px, std::span<const double> py,
              std::span<float> results, int32_t n) {
    // A cell needs two lines on each axis. With fewer, all results keep what the caller put in
    // them.
    if (nx < 2 || ny < 2) return;
    const auto gx = xLines.first(static_cast<size_t>(nx)), gy = yLines.first(static_cast<size_t>(ny));
    // The remembered intervals (1-based: between lines s and s + 1).
    int32_t sx = std::max(1, nx / 2), sy = std::max(1, ny / 2);
    const auto interval = [](std::span<const double> g, double v, int32_t& s) {
        const auto count = static_cast<int32_t>(g.size());
        s = std::clamp(s, 1, count - 1);
        if (v >= g[static_cast<size_t>(s - 1)]) {
            while (s < count - 1 && v > g[static_cast<size_t>(s)]) ++s;
        } else {
            while (s > 1 && v < g[static_cast<size_t>(s - 1)]) --s;
        }
        return s;
    };
    const size_t count = std::min({static_cast<size_t>(std::max(n, 0)), px.size(), py.size(), results.size()});
    for (size_t k = 0; k < count; ++k) {
        const double x = px[k], y = py[k];
        if (x == 0.0 && y == 0.0) continue;
        if (x < gx.front() || x > gx.back() || y < gy.front() || y > gy.back()) continue;
        const int32_t c = interval(gx, x, sx), a = interval(gy, y, sy);
        const float LL = nodes[at(c, a, nx)], LR = nodes[at(c + 1, a, nx)], UL = nodes[at(c, a + 1, nx)],
                    UR = nodes[at(c + 1, a + 1, nx)];
        // One limit on the size rejects both node markers, and a NaN as well.
        const auto usable = [](float v) { return std::abs(v) < 5.0e30f; };
        const double xl = gx[static_cast<size_t>(c - 1)], xr = gx[static_cast<size_t>(c)];
        const double yl = gy[static_cast<size_t>(a - 1)], yu = gy[static_cast<size_t>(a)];
        // Squared distance. The small addend keeps the division defined on a node itself, whose
        // weight of 1e10 then outweighs the other corners.
        const auto d = [&](double nxp, double nyp) { return (x - nxp) * (x - nxp) + (y - nyp) * (y - nyp) + 1e-10; };
        const double dLL = d(xl, yl), dLR = d(xr, yl), dUL = d(xl, yu), dUR = d(xr, yu);
        // Weights are the reciprocals of the squared distances. Values 10 and 20 at distances 1
        // and 2 give (10 / 1 + 20 / 4) / (1 + 1 / 4) = 12.
        const auto mean = [](std::initializer_list<std::pair<float, double>> corners) {
            double num = 0.0, den = 0.0;
            for (const auto& [v, dist] : corners) {
                num += static_cast<double>(v) / dist;
                den += 1.0 / dist;
            }
            return static_cast<float>(num / den);
        };
        // All four corners are preferred. Otherwise two usable ones suffice if the point lies on
        // the edge between them, within a tolerance relative to the coordinate: 0.001 at 1000, 0.1
        // at 100000.
        if (usable(LL) && usable(LR) && usable(UL) && usable(UR))
            results[k] = mean({{LL, dLL}, {LR, dLR}, {UL, dUL}, {UR, dUR}});
        else if (usable(LL) && usable(LR) && y < 1.000001 * yl)
            results[k] = mean({{LL, dLL}, {LR, dLR}});
        else if (usable(LL) && usable(UL) && x < 1.000001 * xl)
            results[k] = mean({{LL, dLL}, {UL, dUL}});
        else if (usable(LR) && usable(UR) && x > 0.999999 * xr)
            results[k] = mean({{LR, dLR}, {UR, dUR}});
        else if (usable(UL) && usable(UR) && y > 0.999999 * yu)
            results[k] = mean({{UL, dUL}, {UR, dUR}});
        else
            results[k] = kNoValue;
    }
}

void planGridLines(std::span<const double> lineX, std::span<const double> lineY, std::span<const ElementBox> boxes,
                   PlanGrid& grid, int32_t& status) {
    status = 0;
    grid = PlanGrid{};
    double xmin = 1e38, xmax = -1e38, ymin = 1e38, ymax = -1e38;
    const size_t n = std::min(lineX.size(), lineY.size());
    // With fewer than two points the window stays inverted, so no element meets it. The grid then
    // has no lines and empty arrays, and the later steps return without work.
    for (size_t k = 0; k < n && n >= 2; ++k) {
        xmin = std::min(xmin, lineX[k]);
        xmax = std::max(xmax, lineX[k]);
        ymin = std::min(ymin, lineY[k]);
        ymax = std::max(ymax, lineY[k]);
    }
    ISOXYNC(boxes, xmin, xmax, ymin, ymax, kPlanLines, grid.xLines, grid.yLines, grid.nx, grid.ny, status);
    if (status > 0) return;
    const size_t nodes = static_cast<size_t>(grid.nx) * static_cast<size_t>(grid.ny);
    try {
        grid.values.assign(nodes, kOutsideNode);
        grid.tags.assign(nodes, -4);
        grid.cutX.assign(nodes, 0);
        grid.cutY.assign(nodes, 0);
    } catch (const std::bad_alloc&) {
        // The node arrays do not fit: GEOISOL 10 with the kilobytes missing.
        grid = PlanGrid{};
        CatValues v;
        // A node takes 10 bytes: 4 for the value, 4 for the tag and 1 for each cut flag. A million
        // nodes give 9766 kilobytes; the figure is capped at 99999.
        v.i(static_cast<int32_t>(std::min(10.0 * static_cast<double>(nodes) / 1024.0 + 1.0, 99999.0)));
        CATMESS("GEOISOL", 10, v, status);
        // The callers stop only on a positive status, so one is forced whatever the message call
        // returned.
        if (status <= 0) status = 1;
    }
}

// Can be run again on the same lines, since ISORAYC resets every node and tag before marking.
void fillPlanGrid(std::span<float> values, std::span<const float> rows, std::span<const ElementBox> boxes,
                  BaseLayerFlags layers, PlanGrid& grid, int32_t& status) {
    ISORAYC(values, rows, boxes, grid.xLines, grid.yLines, grid.values, grid.nx, grid.ny, grid.tags, status);
    if (status > 0) return;
    std::fill(grid.cutX.begin(), grid.cutX.end(), uint8_t{0});
    std::fill(grid.cutY.begin(), grid.cutY.end(), uint8_t{0});
    ISOWRTC(values, rows, boxes, grid.xLines, grid.yLines, grid.values, grid.nx, grid.ny, grid.cutX, grid.cutY,
            grid.tags, layers, status);
}

void buildPlanGrid(std::span<const double> lineX, std::span<const double> lineY, std::span<float> values,
                   std::span<const float> rows, std::span<const ElementBox> boxes, BaseLayerFlags layers,
                   PlanGrid& grid, int32_t& status) {
    planGridLines(lineX, lineY, boxes, grid, status);
    if (status > 0) return;
    fillPlanGrid(values, rows, boxes, layers, grid, status);
}

}  // namespace SECTIONS
