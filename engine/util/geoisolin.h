// Line graphics files: the engine's writer of new line graphics files, in
// their text form.
//
// A line graphics file holds elements, one after the other: a header line
// (point count in 5 columns, width or fill code in 4, the value in exponent
// form with five decimals in 13, colour, line type and kind in 4 each; a
// point element has its width clamped to -21..21 and 5 columns for line type
// and kind; the element text in columns 41 to 72; trailing blanks cut),
// followed by one line per point (x in 13 and y in 14 columns with five
// decimals). Kinds: 0 line, 1 area, 2 point, 3 text, -1 layer (its text
// names the layer of the following elements).
//
// The writer keeps one file open at a time. The file is written under a
// temporary name beside its final name and put in place by the close
// request, so that an old file of that name stays whole until the new one
// is complete.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// Writes one element, by np and kind, after opening the named file when no
// file is open (the name is ignored otherwise; a blank name opens nothing):
//   np > 0       an element of np points (x and y hold at least np values);
//   np = 0, -1   an element without points (a layer element);
//   np = 0, else the close request: the open file is completed and put in
//                place (nothing when no file is open);
//   np < 0       nothing.
// A file that cannot be written shows GEOISOL 30 with its name, is given up
// (an old file of that name stays) and leaves a positive status with
// "isoblnwt" in the traceback.
void ISOBLNWT(std::string_view fileName, int32_t np, int32_t pen, float value, int32_t colour,
              int32_t lineType, int32_t kind, std::string_view text, std::span<const double> x,
              std::span<const double> y, int32_t& status);

// Gives up an open file and returns the writer to its start state (tests).
void resetIsoblnwt();
