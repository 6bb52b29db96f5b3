// The shape drawing: the elements that the drawing routine has captured in
// its drawing block, drawn over the shown graphic on the current device.
//
// The drawing block has the slot layout of the graphic block
// (foundation/formats/graphic_block.h). The walk starts at slot 1: a comment element
// takes 9 slots, a layer element its 4 header slots whatever its point
// count, a point element whose pen has a magnitude of 2 or more carries
// floor(|pen| / 2) attribute blocks of 4 slots before its points; any other
// header with point count 0 ends the list, and so does the end of the
// arrays (an element whose points would reach beyond them is not drawn).
//
// Every element first gets its capture markers wiped (marker 3 at every
// vertex in the background colour, GRAFCT line kind 0), then:
//   line (kind 0): pen width = pen held to 1..7; type 1 solid, 2 dashed,
//       3/4 solid/dashed with marker 7, 5/6 with marker 8, 9 solid with an
//       arrow head at its last point; other types no line; then width 1;
//   area (kind 1, 3 points or more): GRAPFL with the pen as tint and the
//       type as hatch pattern;
//   point (kind 2): symbols of size 0.4709 sqrt(ch^2 + cw^2) (symbol 10:
//       0.2305 of it; numbers 10 and above 20 filled): with 2 points or
//       more at every point (symbol 0: marker 7); with one point strictly
//       inside the plan window a symbol there and, when the element has a
//       text, its label: above the symbol when the attribute text table
//       (LINEFILES.extra) is empty, else in a ruled box with the attribute
//       texts below the text, on a stem from the point;
//   text (kind 3, exactly 2 points): the pen is the anchor code (P1 for
//       2, 8, 9; P2 for 4, 5, 6; the midpoint otherwise), the angle the
//       direction from P1 to P2, the height value x the page text height
//       (a value that is no positive size: 1), set back afterwards.
// Colours outside 1 to the device's highest colour number are drawn as 1,
// an area of colour 0 in the background colour.
#pragma once

#include <cstdint>
#include <span>

namespace DISPLAY {

// Draws the drawing block (X slots xs, Y slots ys; the walk stops at their
// end; capacity is not consulted). With axisMapping every point is drawn
// at its plot position (page = offset + factor x value of the page's x and
// y axis transforms); the block itself is never changed.
void ISODRWS(std::span<const double> xs, std::span<const double> ys, int32_t capacity, bool axisMapping);

}  // namespace DISPLAY
