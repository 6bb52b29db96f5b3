// The graphic file (.tlv): a whole graphic block with the label lines of
// isolab and the legend lines of isoleg (layout in foundation/formats/graphic_block.h,
// shared with the engine's writer). The older single-precision layout is
// read and converted element by element into the current one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "isoblk.h"

namespace TLV {

// The plot composition's extents that reading a graphic file sets.
struct GraphicExtents {
    double window[4] = {0, 0, 0, 0};  // least x, greatest x, least y, greatest y of the frame
    double plan[4] = {0, 0, 0, 0};
    int32_t planScale = 0;
    int32_t plotScale = 0;
    float plotSizes[2] = {0.0f, 0.0f};
    double plotBounds[4] = {-1e38, -1e38, -1e38, -1e38};
};
extern GraphicExtents EXTENTS;

// Writes slots 1..n of the block with the lines of isolab (21 when it
// exists) and isoleg as a graphic file; the file is written beside its
// name and put in place when complete. A failure shows GRAPHIK 30 with the
// file name, "isoblpwt" on the traceback.
void ISOBLPWT(std::string_view file, std::span<const double> xs, std::span<const double> ys, int32_t n,
              int32_t& status);

// The slot count that a save of the block in memory writes: the block
// length and 5 (its end header and one slot more), or the slot count of the
// graphic file last read when the block still ends where that read left it
// (the engine leaves 9 slots, the tool box 5), so that saving an unchanged
// file gives the same bytes again.
int32_t graphicFileSlots();

// Reads a graphic file of either layout into xs, ys. count: in the block
// capacity, out the used slots. xp, yp receive the frame's five points
// (at least 5 each); the single-precision layout converts through them,
// pointCapacity points at a time. Sets the block length (the position of
// the block's end header, as a tool leaves it after building), the window
// extent, with label or legend lines the plan extent and scales, and
// defines isolab and isoleg. Failures: GRAPHIK 20 (unreadable, n above the
// capacity, a file shorter than its counts), GRAPHIK 40 (no frame first, or
// an element that no writer makes: a pen word of -2^31, a negative point
// count), with "isoblprd" on the traceback.
void ISOBLPRD(std::string_view file, std::span<double> xs, std::span<double> ys, int32_t& count, std::span<double> xp,
              std::span<double> yp, int32_t pointCapacity, int32_t& status);

// Reads a single-precision file into 4-byte slot arrays (raw 32-bit words);
// count as for ISOBLPRD.
void ISOBLPRO(std::string_view file, std::vector<uint32_t>& x4, std::vector<uint32_t>& y4, int32_t& count,
              int32_t& status);
// The next drawable element of single-precision slot arrays, as ISOBLKRD.
void ISOBLKRO(std::span<const uint32_t> x4, std::span<const uint32_t> y4, int32_t& position,
              BlockElement& element, std::span<double> xp, std::span<double> yp, int32_t pointCapacity,
              int32_t& status);

}  // namespace TLV
