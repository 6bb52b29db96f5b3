// One element of a windowed copy of a line graphics file, as both
// programs' copies (ISOBLNRW) make it: the element whole when no window is
// set, a single point only when it lies inside the window, lines, areas,
// points and texts clipped to the window piece by piece, and elements of
// every other kind (layer elements with points, kind 4, circles of kind 10
// with more than one point) copied whole, since the clipping leaves them
// alone. How a piece is written (which writer, which pen and texts, what a
// failed write does) is the caller's.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "geoisolin.h"

namespace LINEWINDOW {

// Writes one piece: its point count, value and points; false stops the copy
// of the element.
using PieceWriter = std::function<bool(int32_t np, float value, std::span<const double> x,
                                       std::span<const double> y)>;

// The element of np points in x, y (np at most their sizes) with its line
// type, kind, value and text, written through write. windowed false copies
// it whole. px and py are the clipping's work space (2 np + 4 values at
// least). False when a write said so.
bool copyElement(const ClipWindow& window, bool windowed, std::span<double> x, std::span<double> y, int32_t np,
                 int32_t lineType, int32_t kind, float value, std::string_view text, std::span<double> px,
                 std::span<double> py, const PieceWriter& write);

// The frame element of a map's copy becomes the window's frame: the five
// corners of the window (closed ring) over the first five points of x and
// y; an all-zero window keeps the frame as it was.
void placeFrame(const ClipWindow& window, std::span<double> x, std::span<double> y);

}  // namespace LINEWINDOW
