// Triangulation of a simple polygon.
#pragma once

#include <cstdint>
#include <span>

namespace TLV {

// Cuts the simple polygon of the n points x, y (the closing point not
// repeated; either orientation) into n - 2 triangles by clipping ears.
// Each triangle is three point numbers counted from 1, stored one after
// the other in triangles, at most capacity triangles. count receives the
// number of triangles; 0 for fewer than 3 points or a polygon without
// area, -1 when the polygon cannot be cut (its edges cross, or the
// triangles do not fit). Collinear and repeated points are allowed; they
// end in triangles without area. status 0.
void FLATOTRI(std::span<const double> x, std::span<const double> y, int32_t n, std::span<int32_t> triangles,
              int32_t capacity, int32_t& count, int32_t& status);

}  // namespace TLV
