// The triangle index raster of a grid export: for every raster position
// the triangle of the triangulation that holds it, built once per export
// by testing only the positions in each triangle's bounding box (widened
// by one coordinate unit), so that the value of a position is then one
// lookup and one plane.
//
// Positions (i, j), i = 1..nx west to east, j = 1..ny south to north: the
// nodes (dx (i - 1), dy (j - 1)) (FLAGRIS) or the cell centres (dx (i -
// 0.5), dy (j - 0.5)) (FLAGRIA), in coordinates the caller has shifted so
// that the raster's lower-left corner is (0, 0). Entry (j - 1) nx + i
// (1-based) holds the number of the last triangle in list order that
// holds the position (on a side or a corner counts as inside), 0 for none.
// A triangle without area or with a corner that names no point claims no
// position; an axis whose spacing is not above 0 has its first position
// only, at 0. Progress "Sorting". status 0; a table shorter than nx ny is
// filled only as far as it goes. The contour map tool's rasterisation of
// triangles (ISORGRD) takes its node table from FLAGRIS as well.
#pragma once

#include <cstdint>
#include <span>

namespace TLV {

void FLAGRIS(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x, std::span<const double> y,
             std::span<int32_t> table, int32_t nx, int32_t ny, double dx, double dy, int32_t& status);
void FLAGRIA(std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x, std::span<const double> y,
             std::span<int32_t> table, int32_t nx, int32_t ny, double dx, double dy, int32_t& status);

}  // namespace TLV
