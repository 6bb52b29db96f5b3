// The two small routines of the vertical section that the walk along the
// section line stands on: FINDISECT, the points where one straight segment
// of the section line meets the plan rectangle of one model element, and
// SORTCUTR, which puts a table of records into ascending order of their
// first value.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace SECTIONS {

// The plan rectangle of an element: centre x, width in x, centre y, width
// in y. Its edges belong to it.
using ElementBox = std::array<double, 4>;

// The absolute tolerance (map units) below which a segment counts as
// vertical (|dx|) or horizontal (|dy|).
inline constexpr double kSegmentTolerance = 0.001;

// The crossing points of the segment (x1, y1)-(x2, y2), whose range
// xmin..xmax, ymin..ymax the caller passes, with the closed rectangle box.
// count must be 0 on entry; any other count returns at once, nothing
// changed. The edges are tried in the order right, left (only when
// |x2 - x1| > 0.001), top, bottom (only when |y2 - y1| > 0.001); a point
// is taken when it lies on its closed edge and in the segment's closed
// range; a corner, which lies on two edges, is taken once. When exactly
// one point was taken the segment ends inside the rectangle: the start
// point, and then the end point, each when it lies in the closed
// rectangle, becomes point 2 (the end point replacing the start point).
// px and py have room for 4 points.
void FINDISECT(int32_t& count, double x1, double x2, double y1, double y2, double xmin, double xmax,
               double ymin, double ymax, const ElementBox& box, std::span<double, 4> px,
               std::span<double, 4> py);

// Sorts n records of m doubles each (value k of record i at (i - 1) * m +
// k - 1) into ascending order of their first value. Records with equal
// first values keep the order they had (a stable sort). n below 1, or m
// below 1, leaves the table as it is.
void SORTCUTR(int32_t n, int32_t m, std::span<double> table);

}  // namespace SECTIONS
