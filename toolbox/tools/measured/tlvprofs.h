// Section profiles from a points table.
//
// The profile definition table tlvprofi.dbf (beside the points table, or
// chosen) lists the profiles, one a record, read by position: the name (5
// characters), x1, y1, x2, y2 (the line's end points) and a fifth and
// sixth number (a marker point) in fields of 7 characters each when the
// field x1 is 7 wide, else of 11 (a number without a decimal point has 1
// or 3 implied decimals), and the corridor width (3 characters, 1 implied
// decimal). For each profile the tool writes its trace, a line graphics
// file <name>.cut in the project's folder isoline (the line and the
// marker point), and a points table <name>.dbf beside the points table
// with the points of the corridor: the rectangle around the line, its width
// the corridor width, reaching the width beyond each end point. A point's
// record holds X, Y, Z (11.3, 11.3, 7.3) and SYM 10 and COL 1; a height
// outside -99.999..999.999 or of at most 0.1 in magnitude gets SYM 20, its
// mantissa in Z (7.3) and its decimal exponent in ZEXP, so that it reads
// back. Each profile has its own width.
//
// A record that cannot be read, a profile whose end points coincide, a
// name that is no file name ("/", a leading ".") and a profile whose table
// would replace the points table are shown and passed over.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// The driver: the points table (blank: the user chooses one in the
// project's folder database) is opened to learn its record count n; the
// work-area block "tlvdelet" takes three arrays of n reals ((4n + 7) / 8
// words each) for TLVPROFU. status 0 after the profiles or a cancelled
// choice, 1 after a failure ("tlvprofs").
void TLVPROFS(std::string_view table, int32_t& status);
// The profiles of the points table, with the work arrays of n points.
// status 0, 1 after a failure ("tlvprofu"): a file selector that cannot be
// shown (TALVERON 130), a table that cannot be read or written, a points
// table without the field del (TLVTOOLS 90), a record that cannot be
// decoded (TLVTOOLS 20).
void TLVPROFU(std::string_view table, std::span<float> x, std::span<float> y, std::span<float> z, int32_t n,
              int32_t& status);

}  // namespace TLV
