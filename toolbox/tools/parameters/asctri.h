// The triangulation and the outer contour of a raster of measured points:
// the two files that the measured-values tool reads beside a points table
// made on a regular raster (ippolasc.h). Node k = (j - 1) * nx + i of column
// i (from xmin) and row j (from ymin) is record k of that table. Every cell
// (i, j) with lower-left node n = (j - 1) * nx + i and number
// q = (j - 1) * (nx - 1) + i is split along the diagonal from node n + nx to
// node n + 1 into triangle 2q - 1 (n, n + nx, n + 1) and triangle 2q
// (n + 1, n + nx, n + nx + 1); neighbour k of a triangle lies across the
// edge from its node k to its node k + 1 (node 3 to node 1), 0 at the
// raster's edge.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace TLV {

// The triangle table of an nx x ny raster (both at least 2): the nodes and
// the neighbours of its 2 (nx - 1) (ny - 1) triangles in number order.
void rasterTriangles(int32_t nx, int32_t ny, std::vector<std::array<int32_t, 3>>& nodes,
                     std::vector<std::array<int32_t, 3>>& neighbours);
// The raster's boundary as one closed polyline of 2 nx + 2 ny - 3 points,
// counter-clockwise from (xmin, ymin): along the bottom, up the right edge,
// back along the top and down the left edge to (xmin, ymin) again.
void rasterOutline(int32_t nx, int32_t ny, double xmin, double xmax, double ymin, double ymax,
                   std::vector<double>& x, std::vector<double>& y);

// Writes <geoout>/result/<stem>.tri (the triangle table, CR LF lines, the
// header of the triangle and node counts, "#eof" last) and the line graphic
// file <geoout>/isoline/<stem>.con with the outline as its one element (pen
// 1, value 1e38, attributes 1 and 0), each announced as saved; stem is the
// base name without its last three characters (points.txt gives points.).
// The node and neighbour arrays are the caller's room for the triangles (3
// integers each). status 0, or 1 after the message of the failing layer
// (FILENAME, the text writer's TALVERON 30, the line file's GRAPHIK 30):
// "asctri" on the traceback; a triangle file written before a failure of
// the contour stays.
void ASCTRI(std::string_view baseName, std::span<int32_t> nodes, std::span<int32_t> neighbours, int32_t nx,
            int32_t ny, double xmin, double xmax, double ymin, double ymax, int32_t& status);

}  // namespace TLV
