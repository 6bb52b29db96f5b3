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
// none). A file that cannot be opened or read shows GRAPHIK 20 with its
// name, puts "isord" on the traceback and gives status 1.
void ISORD(std::string_view path, std::span<float> values, int32_t& count, int32_t& status);

}  // namespace TLV
