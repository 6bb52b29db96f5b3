// Repair of contour lines traced from a grid: the grid in its text layout
// (".grd": an identifier line, nx ny, x range, y range, value range, then
// ny rows of nx values from the smallest y upwards, each followed by one
// skipped line; values of 1e38 or more mark nodes without a value) and
// beside it the contour lines (".bln"). Every line is split into segments
// rounded to whole units, short (2 or less) and repeated segments are
// dropped, the rest joined into chains, each chain turned so that the
// higher grid values lie on its left, and written with a frame of the
// grid's extent to the ".blb" file beside the grid. Nothing in the tool
// list starts it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace GIS {

// The most grid nodes the repair takes.
constexpr int64_t kIsolineGridNodes = 1000000;

// The grid as read.
struct IsolineGrid {
    int32_t nx = 0, ny = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    std::span<float> values;  // nx * ny, row by row from the smallest y
};

// The value of the node nearest to (x, y): column int((x - xmin)/dx + 1.5),
// row int((y - ymin)/dy + 1.5), both held to the grid.
float nearestNode(const IsolineGrid& g, double x, double y);

// The repair for the grid file with the caller's grid storage (at least
// kIsolineGridNodes values) and point arrays (their size the point
// capacity). Status 0, or positive after a message ("tlvisolu" on the
// traceback): TLVTOOLS 20 for a missing or unreadable grid, TLVTOOLS 360
// for a grid of more nodes than the storage holds (refused before its
// rows are read).
void TLVISORU(std::string_view gridFile, std::span<float> grid, std::span<double> x, std::span<double> y,
              int32_t& status);

// The repair with a grid file the user chooses (file blank) or the one
// named; status 0 also after a cancel ("tlvisor" on the traceback).
void TLVISOR(std::string& file, int32_t& status);

}  // namespace GIS
