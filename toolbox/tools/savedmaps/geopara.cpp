#include "geopara.h"

#include <algorithm>
#include <cstdio>

#include "caterror.h"
#include "griddesc.h"
#include "isoblk.h"
#include "tlv_cells.h"

namespace SAVEDMAPS {

namespace {

// The lowest and highest set position of row k over 1..count (100 and 0
// when none is set).
void shownSpan(const LayerFlags& flags, int32_t k, int32_t count, int32_t& low, int32_t& high) {
    low = 100;
    high = 0;
    for (int32_t p = 1; p <= std::min(count, 98); ++p) {
        if (!flags.shown(k, p)) continue;
        low = std::min(low, p);
        high = std::max(high, p);
    }
}

}  // namespace

std::string cellTag(int32_t layoutKind, int32_t grid, int32_t column, int32_t row, int32_t layer) {
    static constexpr std::string_view kCodes = "0123456789abcdefghijklmnopqrstuv";
    char text[64];
    if (layoutKind <= 1) {
        // Grids above 31 have no code character: "*".
        const char code = grid >= 0 && grid < static_cast<int32_t>(kCodes.size()) ? kCodes[static_cast<size_t>(grid)] : '*';
        std::snprintf(text, sizeof text, "< %c%3d%3d%2d>", code, column, row, layer);
    } else {
        std::snprintf(text, sizeof text, "<%2d%3d%3d%2d>", grid, column, row, layer);
    }
    std::string tag(text);
    tag.resize(12, ' ');
    return tag;
}

void GEOPGSHA(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position,
              const CellClasses& cells, const LayerFlags& flags, double xmin, double xmax, double ymin, double ymax,
              int32_t& status) {
    status = 0;
    const GRID::GridDescription& g = GRID::gridDescription();
    const int32_t m = cells.grid;
    if (cells.layers <= 0 || m < 0 || m > GRID::kMagnifiers || flags.count(m, cells.layers) == 0) return;
    // The cell edges of the grid.
    int32_t columns = 0, rows = 0;
    double x0 = 0, dx = 0, y0 = 0, dy = 0;
    auto gxAt = [&](int32_t i) { return 0.01 * g.gx[static_cast<size_t>(std::clamp(i, 1, GRID::kLines))]; };
    auto gyAt = [&](int32_t j) { return 0.01 * g.gy[static_cast<size_t>(std::clamp(j, 1, GRID::kLines))]; };
    if (m == 0) {
        columns = std::min(g.mx, GRID::kLines) - 1;
        rows = std::min(g.ny, GRID::kLines) - 1;
    } else {
        const GRID::Magnifier& a = g.magnifier[static_cast<size_t>(m)];
        if (!a.exists() || a.nc <= 0 || a.nr <= 0) return;
        columns = a.nc;
        rows = a.nr;
        x0 = gxAt(a.i1);
        dx = (gxAt(a.i2 + 1) - x0) / a.nc;
        y0 = gyAt(a.j1);
        dy = (gyAt(a.j2 + 1) - y0) / a.nr;
    }
    // The array's own extents bound the addressing.
    columns = std::min(columns, cells.first);
    rows = std::min(rows, cells.second);
    const size_t plane = static_cast<size_t>(std::max(cells.first, 0)) * static_cast<size_t>(std::max(cells.second, 0));
    for (int32_t i = 1; i <= columns; ++i) {
        const double left = m == 0 ? gxAt(i) : x0 + (i - 1) * dx, right = m == 0 ? gxAt(i + 1) : x0 + i * dx;
        for (int32_t o = 1; o <= rows; ++o) {
            const double bottom = m == 0 ? gyAt(o) : y0 + (o - 1) * dy, top = m == 0 ? gyAt(o + 1) : y0 + o * dy;
            if (!(left >= xmin && right <= xmax && bottom >= ymin && top <= ymax)) continue;
            for (int32_t j = 1; j <= cells.layers; ++j) {
                const size_t at = static_cast<size_t>(i - 1) + static_cast<size_t>(o - 1) * static_cast<size_t>(cells.first) +
                                  static_cast<size_t>(j - 1) * plane;
                if (!flags.shown(m, j) || at >= cells.classes.size()) continue;
                const int32_t c = cells.classes[at];
                if (c == 0) continue;
                const double x[5] = {left, right, right, left, left}, y[5] = {bottom, bottom, top, top, bottom};
                TLV::ISOBLKWT(xs, ys, position, 5, c == 5 ? -40 : -20, -1.0e38f, c, 0, 1,
                              cellTag(g.layoutKind, m, i, o, j), x, y, capacity, status);
                if (status > 0) return CATERR("geopgsha");
            }
        }
    }
    status = 0;
}

bool GEOPOTHR(int32_t g, double x, double y, const LayerFlags& flags) {
    const GRID::GridDescription& d = GRID::gridDescription();
    if (g < 0 || g > GRID::kMagnifiers) return false;
    int32_t lo = 100, hi = 0;
    if (g == 0) {
        shownSpan(flags, 0, d.l, lo, hi);
    } else {
        const GRID::Magnifier& a = d.magnifier[static_cast<size_t>(g)];
        shownSpan(flags, g, a.nl, lo, hi);
        const int32_t z = std::max(a.kteil, 1);
        lo = (lo - 1) / z + a.k1;
        hi = (hi - 1) / z + a.k1;
    }
    const int32_t highest = std::clamp(d.magnifierCount, 0, GRID::kMagnifiers);
    for (int32_t k = g + 1; k <= highest; ++k) {
        const GRID::Magnifier& m = d.magnifier[static_cast<size_t>(k)];
        if (!m.exists()) continue;
        int32_t lk = 100, hk = 0;
        shownSpan(flags, k, m.nl, lk, hk);
        if (hk == 0) continue;
        if (m.i1 < 1 || m.j1 < 1 || m.i2 + 1 > GRID::kLines || m.j2 + 1 > GRID::kLines) continue;
        const int32_t z = std::max(m.kteil, 1);
        if (0.01 * d.gx[static_cast<size_t>(m.i1)] <= x && x <= 0.01 * d.gx[static_cast<size_t>(m.i2 + 1)] &&
            0.01 * d.gy[static_cast<size_t>(m.j1)] <= y && y <= 0.01 * d.gy[static_cast<size_t>(m.j2 + 1)] &&
            (hk - 1) / z + m.k1 >= hi && (lk - 1) / z + m.k1 <= lo)
            return true;
    }
    return false;
}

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
        if (e.size() < 2 || f.size() < 2) continue;
        const double xa = std::max(e.front(), xmin), xb = std::min(e.back(), xmax);
        const double ya = std::max(f.front(), ymin), yb = std::min(f.back(), ymax);
        if (!(xa < xb && ya < yb)) continue;
        for (size_t k = 1; k < f.size(); ++k) {
            for (size_t l = 1; l < e.size(); ++l) {
                const double cx = (e[l - 1] + e[l]) / 2, cy = (f[k - 1] + f[k]) / 2;
                if (!(xa < cx && cx < xb && ya < cy && cy < yb) || GEOPOTHR(j, cx, cy, flags)) continue;
                int32_t key = 0, grid = j, column = static_cast<int32_t>(l), row = static_cast<int32_t>(k), layer = 0;
                TLV::INDEXPK(1, key, grid, column, row, layer);
                table.push_back({e[l - 1], e[l], f[k - 1], f[k], key, 0});
            }
        }
    }
    return table;
}

}  // namespace SAVEDMAPS
