// The title picture of the start screen: a block diagram of a layered
// aquifer cut into finite-volume cells, headed "Discretisation of the
// aquifer" "into finite volumes" (German "Diskretisierung des Aquifers"
// "in finite Volumina"). It is built in, not read from a file: a table of
// 1313 text lines in the graphic block's own element form, built in the
// current language whenever the picture is needed.
//
// Table lines: an element's header line holds its point count, pen, value
// (-1.00000E+38 for none; a text's size factor), colour, line type and
// kind, then its text (at most 32 characters); one line per point (x, y)
// follows. A "*" line before a header is a comment. Picture units: the
// frame is 800 x 400 with its lower left corner at (0, 0); its text "ohne"
// makes the picture a map without coordinates.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace COMPOSE {

// The number of lines of the table.
inline constexpr int32_t kTitleLines = 1313;

// The next element of the picture. With fill set the table is built anew
// in the current language, fill cleared and the first element returned;
// without it the next one, or a point count of 0 after the last. A point
// count above maxPoints or a line that cannot be read: GRAPHIK 20 with
// "tlvtitle", "tlvtitrd" on the traceback, status 1.
void TLVTITRD(bool& fill, int32_t& np, int32_t& pen, float& value, int32_t& colour, int32_t& lineType,
              int32_t& kind, std::string& text, std::span<double> x, std::span<double> y, int32_t maxPoints,
              int32_t& status);

// Writes the picture into the graphic block (isoxgraf, isoygraf): slots in
// the block's capacity, out the slots used; x and y the point buffers of
// maxPoints points. A failure of the reader or of the block writer (a block
// too small: GRAPHIK 70) puts "isotitrp" on the traceback and gives status
// 1; what was written stays, slots keeps its value.
void ISOTITRP(std::span<double> xs, std::span<double> ys, int32_t& slots, std::span<double> x, std::span<double> y,
              int32_t maxPoints, int32_t& status);

// The table in the current language (tests).
std::span<const std::string> titleTable();

// The reader to its start state.
void resetTitlePicture();

}  // namespace COMPOSE
