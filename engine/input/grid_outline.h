// The grid outline of the output.
#pragma once

#include <cstdint>
#include <vector>

// Grid copies of the output: the dimensions of the global grid and the cell
// boundaries in whole centimetres (x: m + 1 entries from x0, y: n + 1 from
// y0; each step is 100 times the width truncated to whole metres). Built
// after the input walk for the contour-line and shapefile output.
struct GridOutline {
    int32_t m = 0, n = 0, l = 0;
    std::vector<int64_t> xCentimetres;
    std::vector<int64_t> yCentimetres;
};
extern GridOutline GRID_OUTLINE;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetGridOutline();
