// The colour table of the colour numbers and the sort of raster points.
//
// GRASETCOL fills the colour table of the drawing state (grastate.h): for
// each colour number 0..99 (tens digit and units digit) its red, green and
// blue fractions, and the flags of the defined numbers. 1 to 8 are black,
// red, green, blue, yellow, cyan, magenta and orange, 9 a middle grey, 10
// to 19 a grey scale, the rows 20 to 70 a light tint followed by nine
// shades around the pure colour at units digit 5 (red, green, blue, yellow,
// cyan, magenta), row 80 light orange to brown, 91 white, 92 light grey.
// 1 to 92 are defined except 90; the numbers never set stay black.
#pragma once

#include <cstdint>
#include <span>

namespace TLV {

void GRASETCOL();
// Sorts the n points by x and, for equal x, by y (both arrays together): a
// quicksort with a pseudo-random pivot that restarts on every call, with a
// selection sort on ranges of fewer than 11 points.
void GRASORT(std::span<double> x, std::span<double> y, int32_t n);

}  // namespace TLV
