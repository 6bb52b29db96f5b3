// Tool Asctodbf: a text file of scattered points (x, y and a value on each
// line) into the inputs of the measured-values tool: the values
// interpolated onto a regular raster over the points' extent as a
// measured-points table in the project's data folder (ippolasc.h), and the
// raster's triangulation and outer contour (asctri.h). The outputs are
// named after the file: its name without its last three characters and
// "dbf", "tri" and "con" (points.txt gives points.dbf).
//
// Lines end in LF or CR LF; at most 128 characters of a line are read. A
// blank line is passed over; a line that begins with "#eof" ends the file.
// Numbers are separated by blanks or tabs; a decimal comma reads as a
// point, a missing value as 0, anything after the third number is not
// read. The points are counted by the file's lines before they are read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// The tool. file: the text file (blank: the file selector in the project's
// input folder, for one file after another until Cancel). status 0 after
// the outputs or a Cancel, 1 after a message ("asctodbf", with "asctodbu"
// for a file's failure): TLVTOOLS 20 for an empty or unreadable file or a
// number that does not read (after the line in a box), TLVTOOLS 540 for a
// file name longer than 16 characters, TLVTOOLS 10 for too little work
// area, the writers' own.
void ASCTODBF(std::string_view file, int32_t& status);
// Reads the points of the file into x, y and value (room for n points; n
// the points read on return). status as ASCTODBF's for the file.
void ASCTODBU(std::string_view file, std::span<double> x, std::span<double> y, std::span<float> value, int32_t& n,
              int32_t& status);
// The number of lines of a text file (LF, CR LF or CR alone ending them, a
// last line without an end counted): -1 when it cannot be read.
int64_t textLines(const std::string& file);
// Reads x, y and the value of a line (cleaned as the tool cleans it):
// false when one of them is no number.
bool pointOfLine(std::string line, double& x, double& y, float& value);

}  // namespace TLV
