// The duplicate-point search of points tables.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// Finds the points of the points table (points.h) that lie within a search
// distance of one another and whose values differ by no more than a
// tolerance, keeps one point of each group and marks the others "y" in the
// field del; the user gives the distance ("Double point distance", 0.001
// to 1000), the tolerance ("Allowed z-margin", 1e-10 to 1e10) and the rule
// of the point kept (the first, the last, a random one, a random one with
// the group's mean value, the one of the smallest or of the largest value).
// A record marked deleted (del y, Y, j, J or art d) takes no part and is
// written back "y"; a pattern row (com beginning with "muster") is passed
// over. The table is written only when a group was found, in one pass
// through the safe replacement: a failure leaves it as it was.
//
// x, y, value and state (one byte per point) are work arrays of n
// elements, order room for n point numbers. n on entry their capacity, on
// return (once the table is read) the number of points read. status 0
// also after Cancel; 1 after a failure ("geodoubl"): the table that cannot
// be opened or read, a field of a width outside the points table's
// (ORVANTIE 40), no del field (ORVANTIE 95), more points than n (ORVANTIE
// 10), a record that cannot be decoded (ORVANTIE 20).
void GEODOUBL(std::string_view table, std::span<double> x, std::span<double> y, std::span<float> value,
              std::span<uint8_t> state, std::span<int32_t> order, int32_t& n, int32_t& status);

// The value fields of a rewritten points table: -99 < v < 999 fixed (7.3)
// into z with a blank zexp, any other value in exponent form, the
// mantissa (7 characters) into z and the exponent's sign and two digits
// into zexp.
void valueTexts(float v, std::string& z, std::string& zexp);

// The fields of a group's mean v in a z of zWidth places with zDecimals
// decimals and a zexp of zexpWidth places (0: none, the exponent 0):
// the mantissa at z's decimals and the exponent whose pair reads back
// nearest to v, of those exact the exponent nearest 0; fits false when no
// mantissa goes into z.
struct MeanFields {
    double mantissa = 0.0;
    int32_t exponent = 0;
    bool fits = false;
};
MeanFields meanFields(float v, int32_t zWidth, int32_t zDecimals, int32_t zexpWidth);

// The fields of a record's value v that the mean rule writes again without
// changing it: the plain form of valueTexts where z has 3 decimals (the
// plain form's) and the texts read back to v; any other value (one the
// plain form would cut, as 999.75 to 9.998 E+02, or a z of other
// decimals) as meanFields puts it, at z's decimals, so that the record
// keeps its value; the plain form again where meanFields finds no
// mantissa that goes into z.
struct KeptFields {
    bool plain = true;  // z and zexp hold the texts; else mantissa, exponent
    std::string z, zexp;
    double mantissa = 0.0;
    int32_t exponent = 0;
};
KeptFields keptFields(float v, int32_t zWidth, int32_t zDecimals, int32_t zexpWidth);

}  // namespace TLV
