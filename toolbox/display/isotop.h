// A line graphics file drawn whole as the background of a page that the
// caller has opened (the measured-values tool draws its points over it),
// and a reader of text-record files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace DISPLAY {

// Draws every element of the line graphics file on the current device,
// at the file's own coordinates:
//   line (kind 0): width = pen held to 1..7; line type 0 as 1; labelled by
//       its text, or by the value's short text when it has one, along the
//       line (one label grid for the whole file); unlabelled: types 1, 2
//       solid and dashed, 3/4 with marker 7, 5/6 with marker 8, other
//       types not drawn;
//   area (kind 1): filled in its colour (0 or below: the background) with
//       the pen as tint and the type as hatch pattern; its text (or value)
//       written inside;
//   point (kind 2): only a labelled one (a text, or a value) whose first
//       point lies strictly inside the plan window: symbol -1 a boxed
//       label of the text over the value ("+12.0", "-3.5"), any other
//       symbol with its text above and its value below;
//   text (kind 3): at the midpoint of its first two points, in their
//       direction, when the midpoint lies in the plan window and the two
//       points are at least the text's length apart.
// Colour 0 of the other kinds is drawn as 1. x and y hold one element's
// points (at most capacity, held to their sizes). A missing file draws
// nothing, status 0. A file whose existence cannot be asked: GRAPHIK 20
// with its name; a reader error (its message): traceback "isotop",
// status 1. What was drawn before a failure stays.
void ISOTOP(std::string_view file, std::span<double> x, std::span<double> y, int32_t capacity, int32_t& status);

// The next record of a text-record file: lines of up to 72 characters (a
// longer one is cut), a line beginning with "*" followed by the line after
// it (taken whatever it holds); a record holds, separated by blanks, two
// coordinates, three reals, an integer and the rest of the line as text.
// The file stays open between calls (a call with another name reads that
// file from its start). At the end, and for a missing file, file is set
// blank with status 0 and the file closed. Any failure (existence not
// askable, open, read or close failure, a token that is no number):
// GRAPHIK 20 with the file's name, traceback "isotxtrd", status 1, and the
// file closed.
void ISOTXTRD(std::string& file, double& first, double& second, float& real1, float& real2, float& real3,
              int32_t& integer, std::string& text, int32_t& status);

// Closes a text-record file left open (tests).
void resetTextRecords();

}  // namespace DISPLAY
