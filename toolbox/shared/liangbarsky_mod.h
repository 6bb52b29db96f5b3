// Liang-Barsky clipping of one segment to a rectangular window, shared by the
// engine and the tool box.
#pragma once

#include <cstdint>

namespace LIANGBARSKY_MOD {

// Clips the segment (x1, y1)-(x2, y2) to the window [xmin, xmax] x
// [ymin, ymax]. code 1: visible and unchanged; 2: visible, the end points
// moved onto the window border (coordinates below 1e-8 in magnitude become
// exactly 0); 3: not visible, the segment left as it was. A segment that
// touches the window in a single point is not visible.
void LIANGBARSKYCLIPPER(double xmin, double ymin, double xmax, double ymax, double& x1, double& y1,
                        double& x2, double& y2, int32_t& code);

}  // namespace LIANGBARSKY_MOD
