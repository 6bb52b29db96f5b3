/*
 * Turns the grid description into elements of the caller's graphic block: shaded cells in
 * GEOPGSHA, lines and numbers in GEOPGIT. GEOPOTHR settles whether a later magnifier hides a
 * point; GEOPGIT asks it before it places a number or counts a cell, GEOPZUOR before it enters a
 * cell in the table, while GEOPGSHA goes by the layer flags alone. They read the shared
 * GRID::gridDescription(), which must be filled beforehand, and GEOPGIT ends by replacing the
 * table in TLV::MOUSE. Grid line coordinates are stored in hundredths of the map unit and scaled
 * on reading.
 */
#include "geopara.h"

#include <algorithm>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_settings.h"
#include "foundation/base/routine.h"

namespace SAVEDMAPS {

namespace {

// The lowest and highest set position of row k over 1..count (one above
// the last layer and 0 when none is set).
constexpr int32_t kNoLayer = LayerFlags::kLayers + 1;
void shownSpan(const LayerFlags& flags, int32_t k, int32_t count, int32_t& low, int32_t& high) {
    low = kNoLayer;
    high = 0;
    for (int32_t p = 1; p <= std::min(count, LayerFlags::kLayers); ++p) {
        if (!flags.shown(k, p)) continue;
        low = std::min(low, p);
        high = std::max(high, p);
    }
}

}  // namespace

// The layout kind changes only how the grid is written, in three characters either way: grid 10
// gives "< a" for kind 1 and "<10" for kind 2. The cell key and ">" follow, and the final resize
// holds the tag at 12 characters.
std::string cellTag(int32_t layoutKind, int32_t grid, int32_t column, int32_t row, int32_t layer) {
    static constexpr std::string_view kCodes = "0123456789abcdefghijklmnopqrstuv";
    std::string tag;
    if (layoutKind <= 1) {
        // Grids above 31 have no code character: "*".
        const char code = grid >= 0 && grid < static_cast<int32_t>(kCodes.size()) ? kCodes[static_cast<size_t>(grid)] : '*';
        tag = std::string("< ") + code;
    } else {
        char number[16];
        std::snprintf(number, sizeof number, "<%2d", grid);
        tag = number;
    }
    tag += CELLKEY::cell(column, row, layer) + ">";
    tag.resize(12, ' ');
    return tag;
}

void GEOPGSHA(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position,
              const CellClasses& cells, const LayerFlags& flags, double xmin, double xmax, double ymin, double ymax,
              int32_t& status) {
    status = 0;
    const GRID::GridDescription& g = GRID::gridDescription();
    const int32_t m = cells.grid;
    // The range test on m has to come before g.magnifier is indexed with it below. Leaving here
    // writes nothing and keeps status 0.
    if (cells.layers <= 0 || m < 0 || m > GRID::kMagnifiers || flags.count(m, cells.layers) == 0) return;
    // The cell edges of the grid.
    int32_t columns = 0, rows = 0;
    double x0 = 0, dx = 0, y0 = 0, dy = 0;
    auto gxAt = [&](int32_t i) { return 0.01 * g.gx[static_cast<size_t>(std::clamp(i, 1, GRID::kLines))]; };
    auto gyAt = [&](int32_t j) { return 0.01 * g.gy[static_cast<size_t>(std::clamp(j, 1, GRID::kLines))]; };
    if (m == 0) {
        // mx counts grid lines, not columns: 11 lines bound 10 columns, and column i lies between
        // lines i and i + 1.
        columns = std::min(g.mx, GRID::kLines) - 1;
        rows = std::min(g.ny, GRID::kLines) - 1;
    } else {
        const GRID::Magnifier& a = g.magnifier[static_cast<size_t>(m)];
        if (!a.exists() || a.nc <= 0 || a.nr <= 0) return;
        columns = a.nc;
        rows = a.nr;
        x0 = gxAt(a.i1);
        // The magnifier covers the global columns i1 to i2 inclusive, so its right edge is line i2
        // + 1. With i1 = 3, i2 = 4, gx[3] = 1000, gx[5] = 3000 and nc = 4, x0 is 10, the right
        // edge 30 and dx 5.
        dx = (gxAt(a.i2 + 1) - x0) / a.nc;
        y0 = gyAt(a.j1);
        dy = (gyAt(a.j2 + 1) - y0) / a.nr;
    }
    // The array's own extents bound the addressing.
    columns = std::min(columns, cells.first);
    rows = std::min(rows, cells.second);
    // The extents are raised to 0 before the cast, because a negative one would become a huge
    // unsigned number.
    const size_t plane = static_cast<size_t>(std::max(cells.first, 0)) * static_cast<size_t>(std::max(cells.second, 0));
    for (int32_t i = 1; i <= columns; ++i) {
        const double left = m == 0 ? gxAt(i) : x0 + (i - 1) * dx, right = m == 0 ? gxAt(i + 1) : x0 + i * dx;
        for (int32_t o = 1; o <= rows; ++o) {
            const double bottom = m == 0 ? gyAt(o) : y0 + (o - 1) * dy, top = m == 0 ? gyAt(o + 1) : y0 + o * dy;
            // A cell that the window cuts is left out entirely, unlike in GEOPZUOR, where the
            // cell's centre decides.
            if (!(left >= xmin && right <= xmax && bottom >= ymin && top <= ymax)) continue;
            for (int32_t j = 1; j <= cells.layers; ++j) {
                // Converts the 1-based column, row and layer to a 0-based offset with the column
                // running fastest. With first = 10 and second = 5, cell (3, 2) of layer 2 is at 2
                // + 10 + 50 = 62. The test below skips offsets beyond the end of classes, so a
                // short array leaves cells unshaded.
                const size_t at = static_cast<size_t>(i - 1) + static_cast<size_t>(o - 1) * static_cast<size_t>(cells.first) +
                                  static_cast<size_t>(j - 1) * plane;
                if (!flags.shown(m, j) || at >= cells.classes.size()) continue;
                const int32_t c = cells.classes[at];
                if (c == 0) continue;
                // Five points for four corners: the last repeats the first to close the rectangle.
                const double x[5] = {left, right, right, left, left}, y[5] = {bottom, bottom, top, top, bottom};
                TLV::ISOBLKWT(xs, ys, position,
                              {5, c == 5 ? -40 : -20, -1.0e38f, c, 0, 1, std::string(cellTag(g.layoutKind, m, i, o, j))},
                              x, y, capacity, status);
                if (status > 0) return CATERR("geopgsha");
            }
        }
    }
    status = 0;
}

// Compares grids by model layer, since a magnifier may split one model layer into several
// positions. Only the lowest and highest shown layers are compared, so a gap between them in the
// magnifier's own flags does not stop it from covering.
bool GEOPOTHR(int32_t g, double x, double y, const LayerFlags& flags) {
    const GRID::GridDescription& d = GRID::gridDescription();
    if (g < 0 || g > GRID::kMagnifiers) return false;
    // These starting values stay when the global grid shows no layer; the span is then empty, and
    // a magnifier's layers need not reach any particular one to pass the test below.
    int32_t lo = kNoLayer, hi = 0;
    if (g == 0) {
        shownSpan(flags, 0, d.l, lo, hi);
    } else {
        const GRID::Magnifier& a = d.magnifier[static_cast<size_t>(g)];
        shownSpan(flags, g, a.nl, lo, hi);
        const int32_t z = std::max(a.kteil, 1);
        // kteil positions make up one model layer, the first of them being k1. With kteil = 2 and
        // k1 = 3, positions 1 and 2 give layer 3, and position 3 gives (3 - 1) / 2 + 3 = 4. The
        // lower bound of 1 on z prevents a division by zero.
        lo = (lo - 1) / z + a.k1;
        hi = (hi - 1) / z + a.k1;
    }
    const int32_t highest = std::clamp(d.magnifierCount, 0, GRID::kMagnifiers);
    // Only higher numbers are searched, so the highest magnifier is never covered and two
    // overlapping grids cannot hide each other.
    for (int32_t k = g + 1; k <= highest; ++k) {
        const GRID::Magnifier& m = d.magnifier[static_cast<size_t>(k)];
        if (!m.exists()) continue;
        int32_t lk = kNoLayer, hk = 0;
        shownSpan(flags, k, m.nl, lk, hk);
        if (hk == 0) continue;
        // The lines are indexed without a clamp below, so a magnifier whose lines fall outside 1
        // to kLines is passed over first.
        if (m.i1 < 1 || m.j1 < 1 || m.i2 + 1 > GRID::kLines || m.j2 + 1 > GRID::kLines) continue;
        const int32_t z = std::max(m.kteil, 1);
        // If g shows model layers 2 to 4, a magnifier with k1 = 2 and kteil = 2 covers it when
        // positions 1 to 6 are shown, as (6 - 1) / 2 + 2 = 4. With positions 1 to 4 it reaches
        // only layer 3, and the point stays with g.
        if (0.01 * d.gx[static_cast<size_t>(m.i1)] <= x && x <= 0.01 * d.gx[static_cast<size_t>(m.i2 + 1)] &&
            0.01 * d.gy[static_cast<size_t>(m.j1)] <= y && y <= 0.01 * d.gy[static_cast<size_t>(m.j2 + 1)] &&
            (hk - 1) / z + m.k1 >= hi && (lk - 1) / z + m.k1 <= lo)
            return true;
    }
    return false;
}

// Builds the cell edges of each grid as the lists e and f, then tests the centre of the cell
// between each pair of neighbouring edges. Grids are entered in ascending number, rows outside and
// columns inside.
std::vector<TLV::VolumeRectangle> GEOPZUOR(double xmin, double xmax, double ymin, double ymax,
                                           const LayerFlags& flags) {
    std::vector<TLV::VolumeRectangle> table;
    const GRID::GridDescription& d = GRID::gridDescription();
    const int32_t highest = std::clamp(d.magnifierCount, 0, GRID::kMagnifiers);
    auto gxAt = [&](int32_t i) { return d.gx[static_cast<size_t>(std::clamp(i, 1, GRID::kLines))] / 100.0; };
    auto gyAt = [&](int32_t j) { return d.gy[static_cast<size_t>(std::clamp(j, 1, GRID::kLines))] / 100.0; };
    for (int32_t j = 0; j <= highest; ++j) {
        std::vector<double> e, f;
        if (j == 0) {
            const int32_t columns = std::clamp(d.mx - 1, 0, GRID::kLines - 1), rows = std::clamp(d.ny - 1, 0, GRID::kLines - 1);
            for (int32_t k = 0; k <= columns; ++k) e.push_back(gxAt(k + 1));
            for (int32_t k = 0; k <= rows; ++k) f.push_back(gyAt(k + 1));
        } else {
            const GRID::Magnifier& m = d.magnifier[static_cast<size_t>(j)];
            if (!m.exists() || m.nc <= 0 || m.nr <= 0 || flags.count(j, m.nl) == 0) continue;
            const double x0 = gxAt(m.i1), x1 = gxAt(m.i2 + 1), y0 = gyAt(m.j1), y1 = gyAt(m.j2 + 1);
            for (int32_t k = 0; k <= m.nc; ++k) e.push_back(x0 + k * (x1 - x0) / m.nc);
            for (int32_t k = 0; k <= m.nr; ++k) f.push_back(y0 + k * (y1 - y0) / m.nr);
        }
        // One edge bounds no cell; an mx or ny of 0 or 1 ends up here with a single edge.
        if (e.size() < 2 || f.size() < 2) continue;
        const double xa = std::max(e.front(), xmin), xb = std::min(e.back(), xmax);
        const double ya = std::max(f.front(), ymin), yb = std::min(f.back(), ymax);
        if (!(xa < xb && ya < yb)) continue;
        for (size_t k = 1; k < f.size(); ++k) {
            for (size_t l = 1; l < e.size(); ++l) {
                const double cx = (e[l - 1] + e[l]) / 2, cy = (f[k - 1] + f[k]) / 2;
                // The centre must lie strictly inside. A cell from 0 to 10 is kept when the window
                // begins at 4, since its centre is 5, and dropped when the window begins at 5.
                if (!(xa < cx && cx < xb && ya < cy && cy < yb) || GEOPOTHR(j, cx, cy, flags)) continue;
                int32_t key = 0, grid = j, column = static_cast<int32_t>(l), row = static_cast<int32_t>(k), layer = 0;
                TLV::INDEXPK(1, key, grid, column, row, layer);
                // The rectangle goes in whole, even where the window cuts the cell.
                table.push_back({e[l - 1], e[l], f[k - 1], f[k], key, 0});
            }
        }
    }
    return table;
}

void GEOPGIT(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position, double xmin,
             double xmax, double ymin, double ymax, const LayerFlags& flags, int32_t& cells, int32_t& status) {
    GEOPGIT(xs, ys, capacity, position, xmin, xmax, ymin, ymax, flags, GridStyle{}, cells, status);
}

// Handles one grid at a time: lines, then numbers, then the cell count. The table is set only
// after the last grid, so a failure on the way leaves the old table in place and cells with a
// partial count.
void GEOPGIT(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position, double xmin,
             double xmax, double ymin, double ymax, const LayerFlags& flags, const GridStyle& style, int32_t& cells,
             int32_t& status) {
    status = 0;
    cells = 0;
    const GRID::GridDescription& d = GRID::gridDescription();
    const bool english = INSTALL.language == 1;
    // Indexed with the grid number modulo 7: the global outline takes colour 1, magnifier 6 takes
    // 8, and magnifier 7 starts again with 1.
    static constexpr int32_t kColours[7] = {1, 2, 3, 4, 6, 7, 8};
    std::string current;  // the layer of the elements being written
    // Returns false on a positive status, so that the chained calls below stop at the first
    // element that fails.
    auto put = [&](int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind,
                   std::string_view text, std::span<const double> x, std::span<const double> y) {
        TLV::ISOBLKWT(xs, ys, position, {np, pen, value, colour, type, kind, std::string(text)}, x, y, capacity, status);
        return status <= 0;
    };
    // Writes a layer name only when it differs from the current one. It must come before the
    // elements that belong to the layer, as line does by calling it ahead of put.
    auto layer = [&](const char* name) {
        if (current == name) return true;
        current = name;
        return put(0, 0, 0.0f, 0, 0, -1, name, {}, {});
    };
    auto line = [&](double x0, double y0, double x1, double y1, bool outline, int32_t k) {
        const double x[2] = {x0, x1}, y[2] = {y0, y1};
        if (outline)
            return layer(english ? style.outlineLayer : "lupe") &&
                   put(2, 4, -1.0e38f, kColours[k % 7], 1, 0, "", x, y);
        return layer(english ? "grid" : "gitter") && put(2, 1, -1.0e38f, 9, 1, 0, "", x, y);
    };
    auto number = [&](int32_t n, int32_t anchor, double x0, double y0, double x1, double y1) {
        const double x[2] = {x0, x1}, y[2] = {y0, y1};
        return put(2, anchor, 0.75f, 1, 0, 3, std::to_string(n), x, y);
    };
    auto gxAt = [&](int32_t i) { return d.gx[static_cast<size_t>(std::clamp(i, 1, GRID::kLines))] / 100.0; };
    auto gyAt = [&](int32_t j) { return d.gy[static_cast<size_t>(std::clamp(j, 1, GRID::kLines))] / 100.0; };
    auto done = [&] {
        if (status > 0) CATERR("geopgit");
    };
    const int32_t highest = std::clamp(d.magnifierCount, 0, GRID::kMagnifiers);
    for (int32_t k = 0; k <= highest; ++k) {
        std::vector<double> X, Y;
        double dx = 0.0, dy = 0.0;
        bool spacedX = true, spacedY = true;
        if (k == 0) {
            const int32_t mx = std::clamp(d.mx, 0, GRID::kLines), ny = std::clamp(d.ny, 0, GRID::kLines);
            for (int32_t i = 1; i <= mx; ++i) X.push_back(gxAt(i));
            for (int32_t j = 1; j <= ny; ++j) Y.push_back(gyAt(j));
            // The mean spacing; a single column or row has none.
            spacedX = mx > 2;
            spacedY = ny > 2;
            if (spacedX) dx = (X[static_cast<size_t>(mx - 2)] - X[0]) / (mx - 2);
            if (spacedY) dy = (Y[static_cast<size_t>(ny - 2)] - Y[0]) / (ny - 2);
        } else {
            const GRID::Magnifier& m = d.magnifier[static_cast<size_t>(k)];
            if (!m.exists() || m.nc <= 0 || m.nr <= 0 || flags.count(k, m.nl) == 0) continue;
            dx = (gxAt(m.i2 + 1) - gxAt(m.i1)) / m.nc;
            dy = (gyAt(m.j2 + 1) - gyAt(m.j1)) / m.nr;
            for (int32_t i = 0; i <= std::min(m.nc, GRID::kLines - 1); ++i) X.push_back(gxAt(m.i1) + i * dx);
            for (int32_t j = 0; j <= std::min(m.nr, GRID::kLines - 1); ++j) Y.push_back(gyAt(m.j1) + j * dy);
        }
        if (X.empty() || Y.empty()) continue;
        const size_t lastX = X.size(), lastY = Y.size();
        // From here on the window is narrowed to the part this grid fills; a grid wholly outside
        // it gives a low bound above the high one, and the tests below then draw no line.
        const double xlo = std::max(X.front(), xmin), xhi = std::min(X.back(), xmax);
        const double ylo = std::max(Y.front(), ymin), yhi = std::min(Y.back(), ymax);
        // The lines; the global grid's outer ones only in the style that
        // asks for them.
        if (ylo < yhi) {
            for (size_t i = 0; i < lastX; ++i) {
                if (!(xlo <= X[i] && X[i] <= xhi)) continue;
                const bool outer = i == 0 || i + 1 == lastX;
                if (outer && k == 0 && !style.globalOutline) continue;
                if (!line(X[i], ylo, X[i], yhi, outer, k)) return done();
            }
        }
        if (xlo < xhi) {
            for (size_t j = 0; j < lastY; ++j) {
                if (!(ylo <= Y[j] && Y[j] <= yhi)) continue;
                const bool outer = j == 0 || j + 1 == lastY;
                if (outer && k == 0 && !style.globalOutline) continue;
                if (!line(xlo, Y[j], xhi, Y[j], outer, k)) return done();
            }
        }
        // The numbers.
        if (!layer("index")) return done();
        const size_t columns = lastX - 1, rows = lastY - 1;
        auto columnNumbers = [&](double u, int32_t anchor) {
            for (size_t i = 0; i < columns; ++i) {
                // A column gets its number only when it is visible over its full width, and
                // coverage is tested at its middle on the height of the number. Columns under a
                // later magnifier are thus skipped one by one.
                if (!(xlo <= X[i] && X[i + 1] <= xhi) || GEOPOTHR(k, (X[i] + X[i + 1]) / 2, u, flags)) continue;
                if (!number(static_cast<int32_t>(i + 1), anchor, X[i], u, X[i + 1], u)) return false;
            }
            return true;
        };
        auto rowNumbers = [&](double w, bool down) {
            for (size_t r = 0; r < rows; ++r) {
                if (!(ylo <= Y[r] && Y[r + 1] <= yhi) || GEOPOTHR(k, w, (Y[r] + Y[r + 1]) / 2, flags)) continue;
                // Swapping the end points turns the direction of the text: upwards at the left
                // edge, downwards at the right one.
                const bool ok = down ? number(static_cast<int32_t>(r + 1), -3, w, Y[r + 1], w, Y[r])
                                     : number(static_cast<int32_t>(r + 1), -3, w, Y[r], w, Y[r + 1]);
                if (!ok) return false;
            }
            return true;
        };
        if (columns >= 1 && spacedY) {
            // Puts one row of numbers a tenth of the spacing above the lowest grid line where that
            // height is in view. With lines at 0, 10, 20 and 30 and ylo = 12, the heights 1 and 11
            // fail and the row goes to 21. The break keeps it to one row.
            for (size_t j = 0; j < lastY; ++j) {
                const double u = Y[j] + 0.1 * dy;
                if (!(ylo < u && u < yhi)) continue;
                if (!columnNumbers(u, -7)) return done();
                break;
            }
            // The same from the top, below a line: with yhi = 25 the height 29 fails and 19 is
            // taken. The index is unsigned, so it is tested before it is decremented.
            for (size_t j = lastY; j-- > 0;) {
                const double v = Y[j] - 0.1 * dy;
                if (!(ylo < v && v < yhi)) continue;
                if (!columnNumbers(v, -3)) return done();
                break;
            }
        }
        if (rows >= 1 && spacedX) {
            for (size_t i = 0; i < lastX; ++i) {
                const double w = X[i] + 0.1 * dx;
                if (!(xlo < w && w < xhi)) continue;
                if (!rowNumbers(w, false)) return done();
                break;
            }
            for (size_t i = lastX; i-- > 0;) {
                const double w = X[i] - 0.1 * dx;
                if (!(xlo < w && w < xhi)) continue;
                if (!rowNumbers(w, true)) return done();
                break;
            }
        }
        // The cells the table will hold.
        if (xlo < xhi && ylo < yhi && rows >= 1) {
            for (size_t r = 0; r < rows; ++r)
                for (size_t i = 0; i < columns; ++i) {
                    const double cx = (X[i] + X[i + 1]) / 2, cy = (Y[r] + Y[r + 1]) / 2;
                    // The centre and GEOPOTHR tests repeat those of GEOPZUOR; a change to one
                    // needs the same change in the other, or the count and the table no longer
                    // agree.
                    if (xlo < cx && cx < xhi && ylo < cy && cy < yhi && !GEOPOTHR(k, cx, cy, flags)) ++cells;
                }
        }
    }
    // The map cell table, filled with exactly these cells.
    TLV::MOUSE.volumes = GEOPZUOR(xmin, xmax, ymin, ymax, flags);
    TLV::MOUSE.parameterTableFailed = false;  // a new map reads its table afresh
    status = 0;
}

}  // namespace SAVEDMAPS
