// The tool Bohrriss: completes an HP-GL/2 plot file written from a plot
// template by numbering its label placeholders.
//
// A placeholder is a label command of seven characters of text, "LB", the
// category "4" (a number label) or "5" (a letter label), three characters,
// "500" and the label terminator ETX (code 3). The distinct placeholders of
// each category (at most 9 each; further ones stay as they are) are sorted
// by their characters; number labels count up from 1 (from 5 with the
// variants 2 and 4), letter labels count down to "a" (to "c" with the
// variants 1 and 2). The variant is the digit 1 to 4 before the four-
// character extension of the file name, used only when the plot holds the
// scale text "1:  5000". Every occurrence becomes "LB- n -" with the
// terminator and two blanks, of the same length.
//
// The completed copy is written beside the plot file, its name ending in
// "s" in place of the last character (plan.gl2 gives plan.gls), complete
// before it replaces an older copy; a name whose copy would be the plot
// file itself is refused.
#pragma once

#include <cstdint>
#include <string_view>

namespace PLOTFILES {

// file: the plot file; blank lets the user choose one with the extension
// gl2 in the project's folder. status 0 after success or Cancel, 1 after a
// failure it has reported ("bohrriss" on the traceback).
void BOHRRISS(std::string_view file, int32_t& status);

}  // namespace PLOTFILES
