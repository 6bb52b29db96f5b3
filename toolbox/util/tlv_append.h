// Reopening a text file for appending.
#pragma once

#include <cstdint>
#include <string_view>

namespace TLV {

// Hands the caller a unit on which the text file name is open for writing
// behind its last line; the caller writes its lines and closes the unit.
// The file's own bytes stay as they are, trailing blanks and long lines
// included: the file is opened in place for appending, never copied. A last
// line without its line end gets one first (CR LF when the file's first
// line ends so, LF otherwise), so that the next line starts a line of its
// own. A file that does not exist is created empty. keptBytes: the file's
// length before (the caller that fails to write its lines cuts the file
// back to it, so that a failed append leaves the old lines byte for byte).
// status 0, or 4 without a message when the file cannot be read or opened
// (the caller reports it); the file then keeps its content and no unit is
// left open.
void APPEND(int32_t& unit, std::string_view name, int32_t& status);
void APPEND(int32_t& unit, std::string_view name, int64_t& keptBytes, int32_t& status);

// Cuts the file back to the length it had before an append and closes the
// unit (the way out of an append whose lines could not all be written);
// false when the file could not be cut back.
bool abandonAppend(int32_t unit, std::string_view name, int64_t keptBytes);

}  // namespace TLV
