// Reopening a text file for appending.
#pragma once

#include <cstdint>
#include <string_view>

namespace TLV {

// Hands the caller a unit on which the text file name is open for writing
// behind its last line; the caller writes its lines and closes the unit. The
// file's lines are first written back in its place, each without trailing
// blanks and cut to 1024 characters, keeping the line end the file uses
// (CR LF when its first line ends so, LF otherwise); the file is rewritten
// safely, under a temporary name beside it that replaces it when complete. A
// file that does not exist is created empty. status 0, or 4 without a
// message when the file cannot be read, rewritten or opened (the caller
// reports it); the file then keeps its content and no unit is left open.
void APPEND(int32_t& unit, std::string_view name, int32_t& status);

}  // namespace TLV
