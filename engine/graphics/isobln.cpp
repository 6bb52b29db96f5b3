// The aquifer extent of a contour map: the topography layer, the
// background shading of the aquifer cells (ISOBGSHA), or the outline of the
// area where the contour grid has values and the outline of the dry cells.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "engine/contours/contour_options.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/contours/extent_chains.h"
#include "foundation/base/geoutil_text.h"
#include "engine/input/grid_outline.h"
#include "engine/contours/isolines.h"
#include "foundation/register/model_spool.h"
#include "pit_lakes.h"
#include "pit_lakes_internal.h"
#include "foundation/base/routine.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"

namespace {

bool english() {
    return INSTALL.language == 1;
}

// The half width and half height of cell (level, column, row) from the
// model grid in whole centimetres; false when the grid does not give them.
bool halfSize(int32_t level, int32_t column, int32_t row, double& hx, double& hy) {
    // xCentimetres is indexed from 0, so column c lies between X(c - 1) and X(c); Y shifts by one,
    // so row r lies between Y(r) and Y(r + 1). When the result is false, hx and hy keep what the
    // caller put there.
    const GridOutline& g = GRID_OUTLINE;
    auto X = [&](int32_t c) { return g.xCentimetres[static_cast<size_t>(c)]; };
    auto Y = [&](int32_t r) { return g.yCentimetres[static_cast<size_t>(r - 1)]; };
    const auto nxc = static_cast<int32_t>(g.xCentimetres.size()), nyc = static_cast<int32_t>(g.yCentimetres.size());
    int64_t w = 0, h = 0;
    if (level == 0) {
        if (column < 1 || column >= nxc || row < 1 || row >= nyc) return false;
        w = X(column) - X(column - 1);
        h = Y(row + 1) - Y(row);
    } else {
        const SUBBLDWORK::Magnifier m = SUBBLDWORK::magnifier(level);
        if (!m.coded || m.fx < 1 || m.fy < 1 || m.ncol < 1 || m.nrow < 1) return false;
        // The last main-grid column and row under the refined grid: with x1 = 3, ncol = 8 and fx =
        // 4 it covers two main columns, and last = 3 + 2 - 1 = 4.
        const int32_t last = m.x1 + m.ncol / m.fx - 1, lastRow = m.y1 + m.nrow / m.fy - 1;
        if (m.x1 < 1 || last >= nxc || m.y1 < 1 || lastRow + 1 > nyc) return false;
        // The span of the main-grid columns (rows) it covers over its
        // number of columns (rows), in whole centimetres.
        w = (X(last) - X(m.x1 - 1)) / m.ncol;
        h = (Y(lastRow + 1) - Y(m.y1)) / m.nrow;
    }
    // The division by 200 halves the size and turns centimetres into metres: 1250 cm gives 6.25 m.
    // The absolute value makes the direction in which the grid lines are numbered irrelevant.
    hx = static_cast<double>(std::llabs(w)) / 200.0;
    hy = static_cast<double>(std::llabs(h)) / 200.0;
    return true;
}

// Segments in millimetres, chained within 1 mm (extent_chains.h).
using Segment = EXTENTCHAINS::Segment;

int64_t millimetres(double v) {
    // Whole numbers let toggle in ISOBLN compare sides exactly; 12.3456 m becomes 12345.
    return static_cast<int64_t>(v * 1000.0);  // the fraction cut
}

std::vector<EXTENTCHAINS::Chain> chains(const std::vector<Segment>& s) {
    return EXTENTCHAINS::chains(s, 1);
}

}  // namespace

// Shades the aquifer as one filled rectangle per cell. marks is scratch space, overwritten only
// when some cell has a negative layer. An empty name means nothing is done.
void ISOBGSHA(std::string_view bln, const ContourJobData& job, std::span<float> marks, int32_t colour,
              int32_t& status) {
    status = 0;
    std::string file = FIXEDTEXT::trimRight(bln);
    if (file.empty()) return;
    // The shading gets its own file beside the outline's: a name ending in "bln" ends in "bls"
    // here.
    file.back() = 's';
    bool written = false;
    // A single cell with a negative layer switches the whole job to the first branch below, which
    // then ignores cells with other layers.
    const bool marked = std::any_of(job.cells.begin(), job.cells.end(), [](const CellRecord& c) { return c.layer < 0; });
    const std::string title = FIXEDTEXT::fit(english() ? "GWL distribution" : "GWL-Verbreitung", 32);
    auto rectangle = [&](double xl, double xr, double yb, double yt) {
        // Only rectangles that overlap the map section are written, and those are written whole,
        // not clipped. One that merely touches the border is left out.
        if (!(job.xmin < xr && job.xmax > xl && job.ymin < yt && job.ymax > yb)) return;
        // The title call waits for the first rectangle, so a section without aquifer cells causes
        // no writer call at all; the closing call below depends on the same flag.
        if (!written) ISOBLNWT(file, 0, 0, 0.0f, 0, 0, -1, title, {}, {}, status);
        written = true;
        const double x[5] = {xl, xr, xr, xl, xl}, y[5] = {yb, yb, yt, yt, yb};
        ISOBLNWT(file, 5, 10, -1.0e38f, colour, 0, 1, " ", x, y, status);
    };
    const int64_t nr = job.maxRefinement + 1, nc = job.maxColumn, nrow = job.maxRow;
    if (marked) {
        const size_t area = static_cast<size_t>(nr * nc * nrow);
        std::fill(marks.begin(), marks.begin() + static_cast<std::ptrdiff_t>(std::min(area, marks.size())), 0.0f);
        // Walking from the end of the list, the last suitable cell at a place claims its mark and
        // the earlier ones are passed over, so cells stacked in several layers are shaded once.
        // The thickness test comes before the marking, so a cell of 0.011 or less does not block a
        // thicker one.
        for (size_t e = job.cells.size(); e-- > 0;) {
            const CellRecord& c = job.cells[e];
            if (c.refinement < 0 || c.layer >= 0 || !(c.thickness() > 0.011f)) continue;
            if (c.refinement >= nr || c.column < 1 || c.column > nc || c.row < 1 || c.row > nrow) continue;
            // Refinement runs fastest, then column, then row: with nr = 2 and nc = 10, refinement
            // 1, column 3, row 2 gives 1 + 2 * (2 + 10 * 1) = 25.
            const auto at = static_cast<size_t>(c.refinement + nr * ((c.column - 1) + nc * static_cast<int64_t>(c.row - 1)));
            if (at >= marks.size() || marks[at] != 0.0f) continue;
            marks[at] = 1.0f;
            const CellGeometry& g = job.geometry[e];
            // The cell's own size is the fallback that stays when halfSize cannot answer.
            double hx = g.width / 2.0, hy = g.height / 2.0;
            halfSize(c.refinement, c.column, c.row, hx, hy);
            rectangle(g.x - hx, g.x + hx, g.y - hy, g.y + hy);
        }
    } else {
        for (size_t e = 0; e < job.cells.size(); ++e) {
            const CellRecord& c = job.cells[e];
            int32_t level = 0, layer = 0;
            cellLevelAndLayer(c, level, layer);
            // Cells with a negative refinement count as aquifer whatever their thickness. This
            // branch keeps no marks, so cells above one another in selected layers are each
            // written.
            const bool aquifer = c.refinement < 0 || c.thickness() > 0.011f;
            if (!aquifer || !job.selection.selected(level, layer)) continue;
            const CellGeometry& g = job.geometry[e];
            rectangle(g.x - g.width / 2.0, g.x + g.width / 2.0, g.y - g.height / 2.0, g.y + g.height / 2.0);
        }
    }
    if (written) ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    status = 0;
}

// Works in four steps on one set of buffers: topography, shading, aquifer outline, dry-cell
// outline. The shading replaces both outlines, since step B returns.
void ISOBLN(ContourJobData& job, std::string_view bln, int32_t& status) {
    status = 0;
    // Keeps a positive status that a called routine has set and turns anything else into 4, so the
    // caller sees a failure in either case.
    auto fail = [&] {
        if (status <= 0) status = 4;
        CATERR("isobln");
    };
    const ContourOptions& o = *job.options;
    const std::string blanking = FIXEDTEXT::trimRight(bln);
    // The topography's name is made by replacing the last three characters, which needs at least
    // three.
    if (blanking.size() < 3) return;
    const bool en = english();
    std::vector<double> bx(CONTOUR::kLinePoints), by(CONTOUR::kLinePoints);
    // The job's line buffers are used when they hold kLinePoints values, otherwise the local ones;
    // either way capacity is a valid length for X and Y.
    std::span<double> X = job.lineX.size() >= bx.size() ? job.lineX : std::span<double>(bx);
    std::span<double> Y = job.lineY.size() >= by.size() ? job.lineY : std::span<double>(by);
    const auto capacity = static_cast<size_t>(CONTOUR::kLinePoints);
    // A. The topography.
    if (o.showTopography) {
        std::string out;
        if (!PITLAKES::outputFolder(out, "isobln", status)) return;
        std::string model = FIXEDTEXT::trimRight(MODEL_SPOOL.modelName);
        UNCAPSLK(model);
        const std::string source = out + "isoline" + INSTALL.pathSeparator + model + ".top";
        bool exists = false;
        if (!PITLAKES::inquire(source, exists)) return PITLAKES::readFailure(source, "isobln", status);
        // A model without a topography file is no error; the map simply goes without it.
        if (exists) {
            const std::string target = blanking.substr(0, blanking.size() - 3) + "top";
            ISOBLNRW(source, target, job.xmin, job.xmax, job.ymin, job.ymax, X, Y, status);
            if (status != 0) return fail();
        }
    }
    // B. The background shading.
    if (o.backgroundColour >= 1) {
        // The job's cell table serves as the marks here and as the flags of step D; the two uses
        // cannot meet, because this branch ends the routine.
        ISOBGSHA(blanking, job, job.cellTable, o.backgroundColour, status);
        if (status != 0) return CATERR("isobln");
        return;
    }
    // C. The aquifer extent.
    const auto nx = static_cast<size_t>(job.nx), ny = static_cast<size_t>(job.ny);
    // The border lists below use node 0 and nx - 1 or ny - 1, which do not exist in an empty grid.
    if (nx == 0 || ny == 0) return;
    const std::span<const float> v = job.nodeValues;
    const std::span<const int32_t> code = job.nodeCodes;
    auto node = [&](size_t i, size_t j) { return j * nx + i; };
    // Node values carry three states: below 1e38 a real value, exactly 1e38 dry, above 1.1e38
    // outside. Lake and pit nodes are recognised by their code and count as neither dry nor
    // outside.
    auto hasValue = [&](size_t k) { return v[k] < 1e38f; };
    auto lakeOrPit = [&](size_t k) { return code[k] == CONTOUR::kPitAboveWater || code[k] > 99; };
    auto outside = [&](size_t k) { return v[k] > 1.1e38f && !lakeOrPit(k); };
    auto dry = [&](size_t k) { return v[k] == 1e38f && !lakeOrPit(k); };
    std::vector<uint8_t> across(nx * ny, 0), up(nx * ny, 0);  // edge (i,j)-(i+1,j), edge (i,j)-(i,j+1)
    const std::string caption = "Blanking";
    GEOWORK(caption, 0.0f);
    for (size_t j = 0; j < ny; ++j) {
        for (size_t i = 0; i < nx; ++i) {
            if (!outside(node(i, j))) continue;
            // The cells with this node as a corner: their two far edges.
            for (const int di : {-1, 1})
                for (const int dj : {-1, 1}) {
                    // Signed indices let the step below 0 be noticed; size_t would wrap around.
                    const auto oi = static_cast<std::ptrdiff_t>(i) + di, oj = static_cast<std::ptrdiff_t>(j) + dj;
                    if (oi < 0 || oj < 0 || oi >= static_cast<std::ptrdiff_t>(nx) || oj >= static_cast<std::ptrdiff_t>(ny))
                        continue;
                    const auto ci = static_cast<size_t>(oi), cj = static_cast<size_t>(oj);
                    // The edge along the row of the opposite corner.
                    const size_t ai = std::min(i, ci);
                    // With node (5,5) outside and the opposite corner (6,6), this is the edge
                    // (5,6)-(6,6), and the one below is (6,5)-(6,6). The outline thus runs through
                    // the nearest nodes that have values. An edge reached from several outside
                    // nodes just sets its flag again and appears once.
                    if (hasValue(node(ai, cj)) && hasValue(node(ai + 1, cj))) across[node(ai, cj)] = 1;
                    // The edge along the column of the opposite corner.
                    const size_t aj = std::min(j, cj);
                    if (hasValue(node(ci, aj)) && hasValue(node(ci, aj + 1))) up[node(ci, aj)] = 1;
                }
        }
        GEOWORK(caption, static_cast<float>(static_cast<int64_t>(j + 1) * 100 / static_cast<int64_t>(ny)) + 0.5f);
    }
    GEOWORK(caption, 100.0f);
    std::vector<Segment> segments;
    auto add = [&](double xa, double ya, double xb, double yb) {
        if (segments.size() >= capacity) {
            CatValues m;
            // The message gives the number of segments in units of 1024, rounded up: 5000 gives 5.
            m.i(static_cast<int32_t>((static_cast<int64_t>(segments.size()) + 1023) / 1024));
            CATMESS("GEOISOL", 10, m, status);
            return false;
        }
        segments.push_back({millimetres(xa), millimetres(ya), millimetres(xb), millimetres(yb)});
        return true;
    };
    const std::span<const double> gx = job.gridX, gy = job.gridY;
    for (size_t i = 0; i < nx; ++i)
        for (size_t j = 0; j + 1 < ny;) {
            if (!up[node(i, j)]) {
                ++j;
                continue;
            }
            // Consecutive edges merge into one segment: flags at j = 2, 3 and 4 give one from node
            // 2 to node 5, and the scan goes on at node 5. This saves places under the segment
            // limit.
            size_t e = j;
            while (e + 1 < ny && up[node(i, e)]) ++e;
            if (!add(gx[i], gy[j], gx[i], gy[e])) return fail();
            j = e;
        }
    for (size_t j = 0; j < ny; ++j)
        for (size_t i = 0; i + 1 < nx;) {
            if (!across[node(i, j)]) {
                ++i;
                continue;
            }
            size_t e = i;
            while (e + 1 < nx && across[node(e, j)]) ++e;
            if (!add(gx[i], gy[j], gx[e], gy[j])) return fail();
            i = e;
        }
    // The border, counter-clockwise, side by side: runs of nodes with a value.
    struct Side {
        std::vector<std::pair<size_t, size_t>> nodes;
    };
    std::vector<Side> sides(4);
    // Edges on the grid's border have no outside node beyond them to mark them, so they are found
    // from the values alone. Corner nodes belong to two sides, which lets the runs meet there.
    for (size_t i = 0; i < nx; ++i) sides[0].nodes.emplace_back(i, 0);
    for (size_t j = 0; j < ny; ++j) sides[1].nodes.emplace_back(nx - 1, j);
    for (size_t i = nx; i-- > 0;) sides[2].nodes.emplace_back(i, ny - 1);
    for (size_t j = ny; j-- > 0;) sides[3].nodes.emplace_back(0, j);
    for (const Side& s : sides)
        for (size_t k = 0; k < s.nodes.size();) {
            if (!hasValue(node(s.nodes[k].first, s.nodes[k].second))) {
                ++k;
                continue;
            }
            size_t e = k;
            while (e + 1 < s.nodes.size() && hasValue(node(s.nodes[e + 1].first, s.nodes[e + 1].second))) ++e;
            const auto [ai, aj] = s.nodes[k];
            const auto [bi, bj] = s.nodes[e];
            if (!add(gx[ai], gy[aj], gx[bi], gy[bj])) return fail();
            // Node e + 1 has no value or the side has ended, so the next run can only begin after
            // e.
            k = e + 1;
        }
    bool written = false;
    auto writeChains = [&](const std::vector<Segment>& list, int32_t pen, int32_t colour, int32_t type,
                           const std::string& title, bool titleAlways) {
        bool titled = false;
        for (const auto& chain : chains(list)) {
            // The title goes before the first chain only. With titleAlways false it is left out
            // once anything has been written, so the dry cells get their own title only when no
            // aquifer outline precedes them.
            if (!titled && (titleAlways || !written)) ISOBLNWT(blanking, 0, 0, 0.0f, 0, 0, -1, title, {}, {}, status);
            titled = true;
            const size_t n = std::min(chain.size(), capacity);
            for (size_t k = 0; k < n; ++k) {
                X[k] = static_cast<double>(chain[k].first) / 1000.0;
                Y[k] = static_cast<double>(chain[k].second) / 1000.0;
            }
            ISOBLNWT(blanking, static_cast<int32_t>(n), pen, -1.0e38f, colour, type, 0, " ", X.first(n), Y.first(n),
                     status);
            written = true;
        }
    };
    writeChains(segments, 4, 1, 1, en ? "gwl distribution" : "Gwl-Verbreitung", true);
    // D. The dry cells: their sides toggled, so that shared sides cancel.
    segments.clear();
    const int64_t nr = job.maxRefinement + 1, nc = job.maxColumn, nrow = job.maxRow;
    std::span<float> flags = job.cellTable;
    const size_t area = static_cast<size_t>(std::max<int64_t>(nr * nc * nrow, 0));
    // Here 1 means not yet examined, the reverse of the marks in ISOBGSHA.
    std::fill(flags.begin(), flags.begin() + static_cast<std::ptrdiff_t>(std::min(area, flags.size())), 1.0f);
    // For two dry cells spanning 0 to 10 and 10 to 20, the side at x = 10 is added by the first
    // and removed by the second, leaving the outer outline. This needs equal end points in the
    // same order, so the calls below go left to right and bottom to top. Sides of different length
    // do not cancel.
    auto toggle = [&](double xa, double ya, double xb, double yb) {
        const Segment s{millimetres(xa), millimetres(ya), millimetres(xb), millimetres(yb)};
        const auto k = std::find(segments.begin(), segments.end(), s);
        if (k != segments.end()) {
            *k = segments.back();
            segments.pop_back();
            return true;
        }
        return add(xa, ya, xb, yb);
    };
    for (size_t e = job.cells.size(); e-- > 0;) {
        const CellRecord& c = job.cells[e];
        if (c.layer >= 0) continue;
        // A refinement below 0 or of 99 bypasses the table. All other cells are taken once per
        // place, as a second layer with the same sides would toggle the outline away again.
        bool examined = c.refinement < 0 || c.refinement == 99;
        if (!examined && c.refinement < nr && c.column >= 1 && c.column <= nc && c.row >= 1 && c.row <= nrow) {
            const auto at = static_cast<size_t>(c.refinement + nr * ((c.column - 1) + nc * static_cast<int64_t>(c.row - 1)));
            if (at < flags.size() && flags[at] == 1.0f) {
                flags[at] = 0.0f;
                examined = true;
            }
        }
        if (!examined) continue;
        const CellGeometry& g = job.geometry[e];
        int32_t ix = 0, iy = 0;
        ISOSUCH(gx.first(nx), gy.first(ny), g.x, g.y, ix, iy);
        // ISOSUCH counts from 1, node from 0. A cell for which either index is below 1 is skipped.
        if (ix < 1 || iy < 1 || !dry(node(static_cast<size_t>(ix - 1), static_cast<size_t>(iy - 1)))) continue;
        // Rounding to whole metres makes neighbours agree on their common side: 99.9996 and
        // 100.0003 both become 100.
        const double l = std::round(g.x - g.width / 2.0), r = std::round(g.x + g.width / 2.0);
        const double b = std::round(g.y - g.height / 2.0), t = std::round(g.y + g.height / 2.0);
        if (!toggle(l, b, r, b) || !toggle(l, t, r, t) || !toggle(l, b, l, t) || !toggle(r, b, r, t)) return fail();
    }
    writeChains(segments, 3, 9, 2, en ? "gwl-empty" : "gwl-leer", false);
    if (written) ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
    status = 0;
}
