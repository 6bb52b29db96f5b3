/*
 * Spreads scattered point values over grid nodes in passes of growing radius. Each pass adds every
 * point to the open nodes around it, then settles the nodes with enough points and clears the
 * rest. The count array doubles as the state: -1 takes a node out of all later passes, and its acc
 * then holds the result instead of a sum.
 */
#include "growing_radius.h"

#include <algorithm>
#include <cmath>

namespace TLV {

int64_t growingRadius(const ScatteredPoints& points, std::span<const double> xc, std::span<const double> yc,
                      int32_t weighting, std::span<const float> radii, const NodeSums& nodes,
                      const std::function<void(float)>& progress) {
    const size_t nx = xc.size(), ny = yc.size(), cells = nx * ny;
    const size_t n = std::min({points.x.size(), points.y.size(), points.z.size()});
    // The three node arrays must hold at least nx * ny entries; their old contents are discarded.
    std::fill_n(nodes.acc.begin(), cells, 0.0f);
    std::fill_n(nodes.wsum.begin(), cells, 0.0f);
    std::fill_n(nodes.cnt.begin(), cells, 0);
    // Keeps the weight finite for a point lying exactly on a node, which then counts with about
    // 1e10.
    const double tiny = static_cast<double>(1.0e-10f);
    const size_t passes = radii.size();
    int64_t settled = 0;
    int32_t shown = -1;
    auto show = [&](float percent) {
        const auto whole = static_cast<int32_t>(percent);
        // Calls back only when the whole percentage changes; starting at -1 lets 0 through.
        if (progress && whole != shown) {
            shown = whole;
            progress(percent);
        }
    };
    for (size_t s = 0; s < passes; ++s) {
        const double r = radii[s], r2 = r * r;
        for (size_t p = 0; p < n; ++p) {
            if (n > 0) show(static_cast<float>(static_cast<int64_t>(100 * (s * n + p + 1) / (n * passes))) + 0.1f);
            const double px = points.x[p], py = points.y[p];
            const double z = points.z[p];
            // Binary search needs xc and yc in increasing order. With xc 0, 10, 20, 30, px 12 and
            // r 10 the range is i0 = 1 to i1 = 3, exclusive: nodes 10 and 20.
            const size_t i0 = static_cast<size_t>(std::lower_bound(xc.begin(), xc.end(), px - r) - xc.begin());
            const size_t i1 = static_cast<size_t>(std::upper_bound(xc.begin(), xc.end(), px + r) - xc.begin());
            const size_t j0 = static_cast<size_t>(std::lower_bound(yc.begin(), yc.end(), py - r) - yc.begin());
            const size_t j1 = static_cast<size_t>(std::upper_bound(yc.begin(), yc.end(), py + r) - yc.begin());
            for (size_t j = j0; j < j1; ++j) {
                const double dy = py - yc[j];
                for (size_t i = i0; i < i1; ++i) {
                    const size_t k = j * nx + i;
                    if (nodes.cnt[k] < 0) continue;
                    const double dx = px - xc[i];
                    const double d2 = dx * dx + dy * dy;
                    // The index ranges cover a square; this drops its corners outside the circle.
                    if (d2 > r2) continue;
                    double w = 1.0;
                    if (weighting == 2) w = 1.0 / (tiny + d2);
                    if (weighting == 3) w = 1.0 / (tiny + d2 * std::sqrt(d2));
                    nodes.acc[k] = static_cast<float>(static_cast<double>(nodes.acc[k]) + z * w);
                    nodes.wsum[k] = static_cast<float>(static_cast<double>(nodes.wsum[k]) + w);
                    ++nodes.cnt[k];
                }
            }
        }
        // With a single radius the first pass is also the last, and one point is enough.
        const int32_t needed = s + 1 < passes ? 3 : 1;
        bool reset = false;
        for (size_t k = 0; k < cells; ++k) {
            if (nodes.cnt[k] < 0) continue;
            if (nodes.cnt[k] >= needed) {
                // The divisor is positive, as at least one point with a positive weight was added.
                const double v = static_cast<double>(nodes.acc[k]) / static_cast<double>(nodes.wsum[k]);
                nodes.acc[k] = std::fabs(v) > 1.0e25 ? kNoValue : static_cast<float>(v);
                nodes.cnt[k] = -1;
                ++settled;
            } else {
                // The next, larger radius meets the same points again, so keeping these sums would
                // count them twice.
                nodes.acc[k] = nodes.wsum[k] = 0.0f;
                nodes.cnt[k] = 0;
                reset = true;
            }
        }
        if (!reset) break;
    }
    // Reports the end also when the passes stopped early.
    if (progress) progress(100.0f);
    return settled;
}

}  // namespace TLV
