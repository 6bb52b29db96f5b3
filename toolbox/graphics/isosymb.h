// Map symbols: the outline of a numbered symbol around a point, as one
// polyline; it draws nothing.
//
// All points are the centre plus offsets times the size r (the radius of
// the symbol's circle). The circle is the twelve-sided polygon through the
// points at 30 degree steps, from (-1, 0) clockwise over the top back to
// (-1, 0). Numbers:
//   0          a plus sign drawn as one line (6 points)
//   1 10 11 21 the circle (13)
//   2, 3, 4    the circle with a bar on top, through the centre, at the bottom
//   5          the circle with four diagonal rays (26)
//   6          the circle with a vertical diameter and two hooks (20)
//   7, 8       the circle with a half circle of radius 0.75 above (7) or below
//              (8) and a circle of radius 0.5 inside (36)
//   12 22      a triangle, apex up; 13 23 apex down (4)
//   14 24      a square; 15 25 a diamond (5)
//   16 26      crossed hammer and pick; 17 27 the same mirrored (41)
//   18 28      a downward triangle on a ground line (7)
//   29         an arc: the start angle is read from x(1) and the end angle
//              from y(1) (degrees, 0 on the left, 90 on top); the circle's
//              points at 0, 30, ..., 360 degrees within them
//   anything else: no point.
// Numbers 10 and above 20 are the filled forms (the devices fill them).
// The output arrays must hold 41 points.
#pragma once

#include <cstdint>
#include <span>

namespace TLV {

constexpr int32_t kSymbolPoints = 41;

void ISOSYMB(int32_t number, double x, double y, float size, std::span<double> outX, std::span<double> outY,
             int32_t& n);

// True for the numbers that the devices fill.
inline bool filledSymbol(int32_t number) {
    return number == 10 || number > 20;
}

}  // namespace TLV
