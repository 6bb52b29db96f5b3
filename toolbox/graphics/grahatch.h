// Hatch fill of a polygon with parallel lines, for the devices without a
// pattern fill of their own (the screen window and object files).
//
// The lines lie on a grid anchored at the plan window's lower left corner,
// so that the hatching of neighbouring polygons lines up; their spacing is
// half the base text height of the page. The diagonals step two spacings
// along their constant (y - x or y + x) and keep to the even multiples of
// the spacing from the corner, so that they too run on from one polygon
// into the next. Patterns: 1 vertical lines, 2
// horizontal, 3 diagonals rising at 45 degrees, 4 diagonals falling; 0 (and
// below) dense horizontal lines (a tenth of the base text height, halved
// until five fit into the polygon); above 4 as 4. Each segment is a
// two-point polyline through the drawing interface, clipped to the plan
// window while the clipping switch is on. A line that crosses the polygon
// an odd number of times (through a vertex) is tried again 0.05 and 0.15
// spacings further on.
#pragma once

#include <cstdint>
#include <span>

namespace TLV {

// Hatches the polygon of n points (closed implicitly) in the colour on the
// current device. The line width class is 0 while it draws and 1
// afterwards; the colour stays the hatch colour. Every x of exactly 0
// becomes 0.001 in the arrays. A device hatching a fill of its own does
// the same on its own operations (hatchPolygon, gradraw.h).
void GRAPFLU(std::span<double> x, std::span<double> y, int32_t n, int32_t colour, int32_t pattern);

}  // namespace TLV
