// The interpolation of the measured values onto a second points table
// (by default the project's {proj}ipol.dbf): for every record the plane of
// the triangle that holds its x and y (a record within 0.1 of a corner
// takes the corner's value; corners without value are replaced by the
// inverse-square-distance average of the others), combined with the
// record's own value as the user chooses, written into z and zexp.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace TLV {

// The storage modes of the question, and the question itself (help shows
// the help text and asks again): 2 "zinter" (only records without value,
// 1e38, get the interpolated value), 3 "zinter_all" (every record), 4 "z -
// zinter", 5 "zinter - z" (the difference where both have a value). A
// table whose values are all 0 takes mode 3 without the question. 0 after
// Cancel.
int32_t interpolationMode(std::string_view table);

// The whole step on the table: its fields (punkt, when there, 4 or 5
// wide; x, y and z required; zexp optional) else ORVANTIE 40; its records
// read (a record that cannot be decoded: "Error: " and its text, then
// ORVANTIE 20); the mode; the values; the table written once through its
// work copy, record by record, each checked to carry the point number it
// was read with (ORVANTIE 40 otherwise, the table unchanged). A record
// for which no value can be formed (outside the triangulation, a corner
// marked as failed, a difference without both values) is given -1e38,
// never 0, and counted in the message "<table> saved" ("<n> records
// without a value"). status 0 also after Cancel (table unchanged); 1
// after a message ("ipol3"); a failed write leaves the table as it was.
void IPOL3(std::string_view table, std::span<const double> x, std::span<const double> y, std::span<const float> z,
           int32_t np, std::span<const int32_t> triangles, int32_t ntri, int32_t& status);

}  // namespace TLV
