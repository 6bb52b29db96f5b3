// Gradient arrows of a triangulated value surface: on a regular grid of
// nodes over the points' box (at least 5 each way, the requested spacing
// or slightly more), every interior node in a triangle whose corners all
// have a value gets an arrow centred on it that points down the plane of
// its triangle (for heads: the direction of flow), of the set length at a
// gradient of 1:250 (factor 500 g / (1 + 250 g), rising towards 2 for
// steep slopes), labelled "1:" and the whole number 1 / g (blank for
// gradients of 0.001001 or less). The arrows are the layer "gradient
// arrows" ("gefaelle" in German) of a line graphics file, each a two-point
// element of line type 9 whose head the display draws at its second
// point. The node of each triangle comes from the index raster of the
// grid exports (FLAGRIS).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// The arrows into file (append: onto an existing file, a new one when it
// does not exist). No arrow: no file written, an existing one untouched.
// status positive after a message ("isopfeil"): ORVANTIE 10 when the node
// table cannot be had, ORVANTIE 30 when the file's existence cannot be
// asked, the line file writer's own.
void ISOPFEIL(std::string_view file, std::span<const int32_t> triangles, int32_t ntri, std::span<const double> x,
              std::span<const double> y, std::span<const float> z, int32_t npoints, bool append, float length,
              float spacing, int32_t colour, int32_t& status);

// The label of a gradient g: six characters, "1:" and truncate(1 / g)
// without its leading blanks but one before a single digit, blank for g of
// 0.001001 or less; a ratio within 1e-5 below a whole number counts as
// that number, so that a slope of exactly 1:250 is not labelled 1:249.
std::string slopeLabel(float g);

}  // namespace TLV
