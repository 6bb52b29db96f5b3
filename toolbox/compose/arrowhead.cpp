/*
 * Draws a three-point open arrow tip at the end of a polyline, sized by the text height and width
 * but held smaller on short lines.
 */
#include "arrowhead.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/grastate.h"

namespace COMPOSE {

void arrowHead(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour) {
    n = std::min({n, static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size())});
    if (n < 2) return;
    double length = 0.0;
    for (int32_t k = 1; k < n; ++k) length += std::hypot(x[k] - x[k - 1], y[k] - y[k - 1]);
    const double ex = x[n - 1], ey = y[n - 1];
    const double dx = ex - x[n - 2], dy = ey - y[n - 2];
    const double d = std::hypot(dx, dy);
    if (!(d > 0.0)) return;
    const float ch = TLV::DRAW.charHeight, cw = TLV::DRAW.charWidth;
    const float a = std::min(0.5f * std::sqrt(ch * ch + cw * cw), static_cast<float>(0.15 * length));
    const double ux = dx / d, uy = dy / d;
    const double bx = ex - 2.0 * a * ux, by = ey - 2.0 * a * uy;
    const std::array<double, 3> hx{bx - a * uy, ex, bx + a * uy};
    const std::array<double, 3> hy{by + a * ux, ey, by - a * ux};
    TLV::GRAFCT(hx, hy, 3, 1, 0, colour);
}

}  // namespace COMPOSE
