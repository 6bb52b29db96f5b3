// Liang-Barsky clipping of one segment to a rectangular window, shared by the
// engine and the tool box.
#pragma once

#include <cstdint>

namespace LIANGBARSKY_MOD {

// Clips the segment (x1, y1)-(x2, y2) to the window [xmin, xmax] x
// [ymin, ymax]. code 1: wholly inside; 2: partly inside, the end points
// moved onto the window border; 3: not visible, the segment left as it was.
// A segment that touches the window in a single point is not visible. For
// codes 1 and 2 the end points are written back as (x1, y1) + t (dx, dy)
// with t the parameters of entry and exit, so a segment wholly inside comes
// back as x1, y1, x1 + dx, y1 + dy; each coordinate below 1e-8 in magnitude
// becomes exactly 0.
void LIANGBARSKYCLIPPER(double xmin, double ymin, double xmax, double ymax, double& x1, double& y1,
                        double& x2, double& y2, int32_t& code);

}  // namespace LIANGBARSKY_MOD
