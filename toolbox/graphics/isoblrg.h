// Whole sequences of elements between the graphic block and another place,
// carrying layers, pen scale and comment lines: the rebuild of the block
// after editing (ISOBLKRG), the block written to a line graphics file
// (ISOBLKRW), a drawing saved after the elements its file already holds
// (ISOBLDRW) and a line graphics file appended to the block clipped to a
// window (ISOBLNRP).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "isoblk.h"

namespace TLV {

// Copies every drawable element into x2, y2 (capacity2 slots) and that back
// over the block: removed elements and points and switched-off layers
// disappear, area tags are kept. newLength: the end header's position. A
// second block too small: GRAPHIK 70, "isoblkrg", the block unchanged.
void ISOBLKRG(std::span<double> xs, std::span<double> ys, std::span<double> x2, std::span<double> y2,
              int32_t capacity2, std::span<double> x, std::span<double> y, int32_t maxPoints, int32_t& newLength,
              int32_t& status);
// Writes the drawable elements of the block into a new line graphics file
// in the form of the binary line-file switch.
void ISOBLKRW(std::string_view file, std::span<const double> xs, std::span<const double> ys, std::span<double> x,
              std::span<double> y, int32_t maxPoints, int32_t& status);
// Saves the drawing of the block into file in the text form, after the
// elements the file already holds (for a name ending in "drw" only when
// the user says so to "Append <file>"); points get the drawing origin
// added back; the first element carries a "*cut: " line (exaggeration
// above 1) and the file header lines. The binary switch is kept.
void ISOBLDRW(std::string_view file, std::span<const double> xs, std::span<const double> ys, std::span<double> x,
              std::span<double> y, int32_t maxPoints, int32_t& status);
// Appends the elements of a line graphics file to the block at position,
// clipped to the window (unclipped when it is a point), behind a "*file: "
// line naming reference (the name without folders when it is longer than
// 64 characters; no line for a blank reference). A missing file appends
// nothing.
void ISOBLNRP(std::string_view file, std::string_view reference, int32_t& position, double xmin, double xmax,
              double ymin, double ymax, const BlockBuffers& buffers, int32_t& status);

}  // namespace TLV
