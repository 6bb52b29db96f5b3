// Resampling of densely digitised polylines (contour lines, outlines) to
// points about one step apart along the line.
//
// The walk: the first vertex is kept; a running distance h along the line
// adds each segment. When h passes the step at a vertex, that vertex is
// kept and h starts again from it, so a segment longer than the step stays
// whole. Otherwise the walk looks ahead over the following segments while h
// stays within the step; on the segment that would carry h past it, a new
// point is placed at the distance (step - h) from its start, and h starts
// again from that segment's start, whose whole length it then counts (on a
// run of short segments the new points come somewhat less than one step
// apart). At the end of the line the last vertex is added, or replaces the
// last new point when it lies within step / 2 of it. A step that is not
// positive, a polyline shorter than ten steps, or a walk that would need more than n + 20 points, or one
// that does not produce fewer points than n, leaves the polyline as it was.
#pragma once

#include <cstdint>
#include <span>

namespace TLV {

// Resamples x(1..n), y(1..n) in place; nout the new number of points (n
// when nothing changed, always for n <= 10). The walk's points are held in
// the scratch block "isospool" of the work area; when that cannot be opened
// "isospool" goes on the traceback, and when the work area runs short
// GRAPHIK 10 shows the missing kilobytes, with "isospool" on the
// traceback; ierr 0, or positive after such a failure (the polyline then
// stays as it was).
void ISOSPOOL(std::span<double> x, std::span<double> y, int32_t n, int32_t& nout, double step, int32_t& ierr);
// The same walk for n >= 2 into the caller's xs, ys of capacity m (the walk
// may use min(m, n + 20) points); m returns the number of points. When
// nothing changes m returns n and xs, ys receive the polyline as far as
// they hold it. ierr is always 0.
void ISOSPUL(std::span<const double> x, std::span<const double> y, int32_t n, std::span<double> xs,
             std::span<double> ys, int32_t& m, double step, int32_t& ierr);

}  // namespace TLV
