#include "isorgrd.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "caterror.h"
#include "tlv_geometry.h"

namespace GEOISOL {

namespace {

int64_t truncated(double v) {
    if (!(std::fabs(v) < 9e18)) return v > 0.0 ? INT64_MAX / 2 : INT64_MIN / 2;
    return static_cast<int64_t>(v);
}

bool onEdge(double x1, double y1, double x2, double y2, double x3, double y3, double px, double py) {
    const std::array<double, 3> x{x1, x2, x3};
    const std::array<double, 3> y{y1, y2, y3};
    return TLV::INPOLYR(px, py, x, y, 3);
}

}  // namespace

void ISORGRD(std::span<float> values, std::span<float> markers, std::span<float> lowered,
             const NodeRaster& raster, std::span<double> x, std::span<double> y, std::span<const float> z,
             std::span<int32_t> index, int32_t n, double scale, double offset, int32_t& status) {
    const auto [ncols, nrows, x0, y0, dx, dy] = raster;
    status = 0;
    const size_t cols = static_cast<size_t>(std::max(ncols, 0)), rows = static_cast<size_t>(std::max(nrows, 0));
    const size_t nodes = cols * rows, corners = 3 * static_cast<size_t>(std::max(n, 0));
    // Every write below is checked against the arrays supplied.
    if (values.size() < nodes || markers.size() < nodes || lowered.size() < nodes || index.size() < nodes ||
        x.size() < corners || y.size() < corners || z.size() < corners) {
        const size_t have = std::min({values.size(), markers.size(), lowered.size(), index.size()});
        const size_t missing = std::max(nodes > have ? nodes - have : 0, corners > std::min({x.size(), y.size(), z.size()})
                                                                              ? corners - std::min({x.size(), y.size(), z.size()})
                                                                              : 0);
        CatValues v;
        v.i(static_cast<int32_t>(std::min<size_t>((missing * 8 + 1023) / 1024, 99999)));
        CATMESS("GEOISOL", 10, v, status);
        if (status <= 0) status = 4;
        CATERR("isorgrd");
        return;
    }
    // 1. Local corners.
    for (size_t c = 0; c < corners; ++c) {
        x[c] = std::fabs(x[c]) - x0;
        y[c] = y[c] - y0;
    }
    // 2. The index raster.
    std::fill_n(index.begin(), nodes, 0);
    if (nodes == 0) return;
    // A raster without spacing has only its first column or row.
    auto range = [](double lo, double hi, double step, int32_t count, int64_t& first, int64_t& last) {
        if (!(step > 0.0)) {
            first = 1;
            last = std::min<int64_t>(count, 1);
            return;
        }
        first = std::max<int64_t>(1, truncated(1.0 + (lo - 0.1 * step) / step));
        last = std::min<int64_t>(count, truncated(1.5 + (hi + 0.1 * step) / step));
    };
    // 3. Each triangle claims the nodes inside it.
    for (int32_t t = 1; t <= n; ++t) {
        const size_t a = 3 * static_cast<size_t>(t - 1);
        const double x1 = x[a], x2 = x[a + 1], x3 = x[a + 2], y1 = y[a], y2 = y[a + 1], y3 = y[a + 2];
        const double d = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
        if (d == 0.0) continue;
        int64_t c1 = 0, c2 = 0, r1 = 0, r2 = 0;
        range(std::min({x1, x2, x3}), std::max({x1, x2, x3}), dx, ncols, c1, c2);
        range(std::min({y1, y2, y3}), std::max({y1, y2, y3}), dy, nrows, r1, r2);
        double py = 0.0;
        for (int64_t k = 1; k <= r2; ++k) {
            if (k > 1) py += dy;
            if (k < r1) continue;
            double px = 0.0;
            for (int64_t l = 1; l <= c2; ++l) {
                if (l > 1) px += dx;
                if (l < c1) continue;
                // On an edge or at a corner counts as inside: the triangle
                // test leaves some edge points out, the exact edge test adds them.
                if (TLV::INDREID(x1, y1, x2, y2, x3, y3, px, py) || onEdge(x1, y1, x2, y2, x3, y3, px, py))
                    index[static_cast<size_t>(k - 1) * cols + static_cast<size_t>(l - 1)] = t;
            }
        }
    }
    // 4. The plane of the claiming triangle at every claimed node.
    double py = 0.0;
    for (size_t k = 1; k <= rows; ++k) {
        if (k > 1) py += dy;
        double px = 0.0;
        for (size_t l = 1; l <= cols; ++l) {
            if (l > 1) px += dx;
            const size_t node = (k - 1) * cols + (l - 1);
            const int32_t t = index[node];
            if (t == 0) continue;
            const size_t a = 3 * static_cast<size_t>(t - 1);
            const double x1 = x[a], x2 = x[a + 1], x3 = x[a + 2], y1 = y[a], y2 = y[a + 1], y3 = y[a + 2];
            const double dz2 = static_cast<double>(z[a + 1] - z[a]), dz3 = static_cast<double>(z[a + 2] - z[a]);
            const double d = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
            const double zp = z[a] + (px - x1) * ((y3 - y1) * dz2 - (y2 - y1) * dz3) / d +
                              (py - y1) * ((x2 - x1) * dz3 - (x3 - x1) * dz2) / d;
            markers[node] = 0.01f;
            const float rounded = static_cast<float>(zp);
            values[node] = static_cast<float>(offset + scale * static_cast<double>(rounded));
            lowered[node] = values[node] - 1.0f;
        }
    }
}

}  // namespace GEOISOL
