// Tool Tlvdoubl: the duplicate-point search of a points table.
#pragma once

#include <cstdint>
#include <string_view>

namespace TLV {

// The table (blank: the user chooses a .dbf in the project's folder
// database) is opened to learn its record count n; the work-area block
// "geodoubl" takes x and y (n words each), the values ((4n + 7) / 8
// words), the states ((n + 7) / 8) and the order ((12n + 7) / 8) for the
// search GEODOUBL (geodoubl.h). status 0 after the search or a cancelled
// choice; 1 after a failure ("tlvdoubl"): the file selector that cannot be
// shown (TALVERON 130), a table that cannot be read, a work area too small
// (TLVTOOLS 10 with the missing kilobytes), a failed search.
void TLVDOUBL(std::string_view table, int32_t& status);

}  // namespace TLV
