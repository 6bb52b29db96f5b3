// Triangle mesh rasterisation: a surface given as triangles with a value at
// each corner carried onto a regular raster. Every raster node inside a
// triangle (on an edge or a corner counts as inside) receives the value of
// the plane through that triangle's corners, scaled and shifted.
#pragma once

#include <cstdint>
#include <span>

namespace GEOISOL {

// Raster: ncols by nrows nodes, node (l, k) at (x0 + (l - 1) dx, y0 + (k - 1)
// dy), l fastest. Triangle t (1-based) has the corners 3t - 2, 3t - 1, 3t of
// the parallel arrays x, y (doubles; changed in place: x becomes |x| - x0, y
// becomes y - y0) and z. index (ncols nrows) becomes 0 outside all triangles,
// else the number of the last triangle that holds the node: the node table
// of the measured values' grid exports (FLAGRIS, flagri.h), one index
// raster for both tools. For such a node
// value = offset + scale z(plane), marker = 0.01, lowered = value - 1;
// nodes outside every triangle keep what the three rasters held. A
// triangle without area (its corners on one line) claims no node. Arrays
// shorter than the counts ask for are refused with GEOISOL 10 and a
// positive status, nothing written.
struct NodeRaster {
    int32_t ncols = 0, nrows = 0;
    double x0 = 0.0, y0 = 0.0, dx = 0.0, dy = 0.0;
};
void ISORGRD(std::span<float> values, std::span<float> markers, std::span<float> lowered,
             const NodeRaster& raster, std::span<double> x, std::span<double> y, std::span<const float> z,
             std::span<int32_t> index, int32_t n, double scale, double offset, int32_t& status);

}  // namespace GEOISOL
