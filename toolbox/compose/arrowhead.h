// The head of an arrow line (line type 9) of the object replay and the
// drawing block: at the last point P of the line, with u the unit vector
// from the second-last point to P and a = min(0.5 sqrt(ch^2 + cw^2), 0.15 L)
// (ch, cw the current character height and width, L the length of the
// line; single precision), the 3-point polyline B + a v, P, B - a v around
// the base B = P - 2 a u, v = (-u_y, u_x) the left normal, drawn solid
// (GRAFCT) in the colour. A line of fewer than 2 points, or whose last two
// points coincide, has no direction at its end and gets no head.
#pragma once

#include <cstdint>
#include <span>

namespace COMPOSE {

void arrowHead(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour);

}  // namespace COMPOSE
