// Numbers from a text file: the level, line-type and colour-zone files of
// the contour tools and the other number lists of the plot composition.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// Reads the numbers of the file in order into values, at most count of
// them (count: in the most wanted, at most the size of values; out the
// number read). Each line counts up to its first 72 characters, tabs and a
// carriage return as blanks; its numbers are read as GEOREA reads them (a
// comma a decimal point, an asterisk a blank, a colon ending a number)
// until the line is blank or a word is no number, which ends the line (so
// text after the numbers is a comment and a line beginning with text gives
// none). A file that cannot be opened shows GRAPHIK 30 with its name, a
// read error or a failed close GRAPHIK 20; each puts "isord" on the
// traceback and gives status 1; count is then 0 after a failed open and as
// it came in after a read error.
void ISORD(std::string_view path, std::span<float> values, int32_t& count, int32_t& status);
// As ISORD, except that a read error ends the list as its end does, without
// a message; the fourth argument is not used.
void ISORDLAY(std::string_view path, std::span<float> values, int32_t& count, int32_t unused, int32_t& status);

}  // namespace TLV
