// Console listings of the output: the text pager.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// ---------------------------------------------------------------------------
// Console text pager. The text is the named array "help" (80 characters per
// line, line l element l), which the caller fills. A page holds 23 lines on
// the console of 80 columns and 42 on the wide console (INSTALL.largeScreen).
// The user moves by keys or letters (b bottom, d or Enter down, p page down,
// t top, u up, o page up, q quit) or types a text that is searched for,
// without regard to case, from the line after the page's first line on.
// A failed read of a line of "help" ends a routine with its status and its
// name on the traceback.

// Pages lines 1..n of "help" until the user quits (or the input ends).
void HELPPRT(int32_t n, int32_t& status);
// One page of lines first..last on the console of 80 columns: cleared, an
// empty line, each line after one blank (at most 78 characters), an empty
// line.
void HELPP80(int32_t first, int32_t last, int32_t& status);
// The same on the wide console: each line after 26 blanks.
void HELPP132(int32_t first, int32_t last, int32_t& status);
// Shows the prompt and reads the command: -1 bottom, -2 down, -3 top, -4 up,
// -5 page down, -6 page up, 0 quit, or the line (at least 1) in which a
// searched text was found. A text that no line from first + 1 to n holds is
// reported and the prompt shown again; the end of the input quits.
void HELPD(int32_t first, int32_t n, int32_t& command, int32_t& status);
// The first line of first..last that contains the text (lower case, up to
// its last non-blank character) in its lower-case form; 0 when none does.
void HELPF(int32_t first, int32_t last, std::string_view text, int32_t& found, int32_t& status);
