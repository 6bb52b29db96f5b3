// The axes of the diagram and time-graph pages as one record each: the page
// openers (graphpages.h) and their frames (frames.h) take them in and out,
// the diagram and time-graph redraws and loops of the display layer hand
// them on. The texts are the caller's and must outlive the call.
#pragma once

#include <string_view>

namespace COMPOSE {

// The axes of a diagram: minimum, maximum and step of the x axis, the y
// axis and the second value axis (z), in and out: the page opener replaces
// a step of 0 by a round step and writes rounded limits back. Titles of 32
// characters; a blank z title means no second axis.
struct DiagramAxes {
    float xmin = 0.0f, xmax = 0.0f, xstep = 0.0f;
    float ymin = 0.0f, ymax = 0.0f, ystep = 0.0f;
    float zmin = 0.0f, zmax = 0.0f, zstep = 0.0f;
    std::string_view xTitle, yTitle, zTitle;
};

// The axes of a time graph: the time origin (seconds as GEODAD counts
// them), the time limits from and to (seconds after the origin), y from, to
// and step, second-y (z) from, to and step (steps of 0 are chosen by the
// page opener), the time-axis code (4 characters), the y-axis and the
// second-y-axis titles (32 characters each). The time plot uses the y axis
// only.
struct TimeAxes {
    double origin = 0.0;
    float timeFrom = 0.0f, timeTo = 0.0f;
    float yFrom = 0.0f, yTo = 0.0f, yStep = 0.0f;
    float zFrom = 0.0f, zTo = 0.0f, zStep = 0.0f;
    std::string_view code, yTitle, zTitle;
};

}  // namespace COMPOSE
