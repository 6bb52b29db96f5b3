// Tool Tlvinter: fills the missing values of a measured-points table (a
// value of 5e37 or more, such as z 1 with zexp 38) with the inverse-
// squared-distance weighted mean of at most five of the nearest points that
// have a value, and rewrites the value fields of every row in their
// normalised form: -99 < v < 999 fixed (7.3) into z with a blank zexp, any
// other value as a mantissa of four digits into z and its exponent into
// zexp. Rows whose com begins with "muster" are pattern rows: kept as they
// are and not counted. The table is rewritten through the dBase layer's
// safe update: after a failure it stays as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// The tool. file: the table (blank: the file selector in the project's
// folder). status 0 after the run or a Cancel, 1 after a message
// ("tlvinter"): the dBase layer's, TLVTOOLS 20 for a field that does not
// read or a table without x, y or a z of at least 7 characters, TLVTOOLS 30
// for a value that needs an exponent in a table without zexp, TLVTOOLS 10
// for too little work area.
void TLVINTER(std::string& file, int32_t& status);
// Reads the open table of n records, fills its gaps, writes it back and
// reports ("tlvintru").
void TLVINTRU(std::string_view file, std::span<double> x, std::span<double> y, std::span<float> z, std::span<float> e,
              std::span<float> zout, std::span<double> dist, std::span<float> zwork, int32_t n, int32_t& status);
// Fills zout(1..n) from z(1..n): a value of 5e37 or more is replaced by
// the weighted mean of the nearest points with a value, searched within a
// radius that starts at sqrt(0.001) of the points' extent and doubles up to
// 11 times while fewer than 4 lie within it (the radius keeps growing from
// point to point). count: the points filled. After a point without 4
// neighbours the box "Too few neighbours found" and the rest keep their
// values. status 0.
void INTERPU(std::span<const double> x, std::span<const double> y, std::span<const float> z, int32_t n,
             std::span<float> zout, std::span<double> dist, std::span<float> zwork, int32_t& count, int32_t& status);
}  // namespace TLV
