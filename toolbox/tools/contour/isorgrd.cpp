/*
 * Carries a surface given by triangles onto a regular raster. The array lengths are checked first;
 * then the corners are shifted to the raster origin, FLAGRIS enters in index which triangle holds
 * which node, and the last loop evaluates that triangle's plane at the node. The shift has to come
 * before FLAGRIS, because the marking and the plane formula both work in coordinates relative to
 * x0 and y0.
 */
#include "isorgrd.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/base/caterror.h"
#include "toolbox/tools/measured/flagri.h"

namespace GEOISOL {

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
        // The shortage is reported at eight bytes an element in units of 1024, rounded up and cut
        // at 99999: 200 missing elements give (1600 + 1023) / 1024 = 2.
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
    // 2., 3. The index raster of the grid exports: each triangle (its own
    // three corners) claims the nodes inside it, the last one winning.
    if (nodes == 0) return;
    std::vector<int32_t> own(corners);
    // The corners of a triangle lie next to each other, so the corner table for FLAGRIS is plain
    // counting: triangle 2 has the entries 4, 5, 6.
    for (size_t c = 0; c < corners; ++c) own[c] = static_cast<int32_t>(c + 1);
    TLV::FLAGRIS(own, n, x.first(corners), y.first(corners), index.first(nodes), ncols, nrows, dx, dy, status);
    // 4. The plane of the claiming triangle at every claimed node.
    for (size_t k = 1; k <= rows; ++k) {
        const double py = dy > 0.0 ? dy * static_cast<double>(k - 1) : 0.0;
        for (size_t l = 1; l <= cols; ++l) {
            const double px = dx > 0.0 ? dx * static_cast<double>(l - 1) : 0.0;
            const size_t node = (k - 1) * cols + (l - 1);
            const int32_t t = index[node];
            if (t == 0) continue;
            const size_t a = 3 * static_cast<size_t>(t - 1);
            const double x1 = x[a], x2 = x[a + 1], x3 = x[a + 2], y1 = y[a], y2 = y[a + 1], y3 = y[a + 2];
            const double dz2 = static_cast<double>(z[a + 1] - z[a]), dz3 = static_cast<double>(z[a + 2] - z[a]);
            // Twice the signed area; the sign cancels in the quotients, so corners may run either
            // way round. Corners (0,0), (10,0), (0,10) with z 1, 3, 5 give d = 100 and at the
            // point (5,5) the value 1 + 5 * 20 / 100 + 5 * 40 / 100 = 4.
            const double d = (x2 - x1) * (y3 - y1) - (y2 - y1) * (x3 - x1);
            const double zp = z[a] + (px - x1) * ((y3 - y1) * dz2 - (y2 - y1) * dz3) / d +
                              (py - y1) * ((x2 - x1) * dz3 - (x3 - x1) * dz2) / d;
            markers[node] = 0.01f;
            // The plane value is rounded to float before scaling; scaling the double instead could
            // change the last digits.
            const float rounded = static_cast<float>(zp);
            values[node] = static_cast<float>(offset + scale * static_cast<double>(rounded));
            lowered[node] = values[node] - 1.0f;
        }
    }
}

}  // namespace GEOISOL
