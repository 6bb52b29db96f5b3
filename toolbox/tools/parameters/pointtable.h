// What the tools that write measured-points tables share: the number
// forms of their fields, the width of coordinate fields that fits the
// coordinates written, and a new table written one record behind.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dbase/dbopen.h"
#include "toolbox/util/tlv_dbase.h"

namespace TLV {

// v in a column of width characters with the decimals (fixed point) of a
// text table that its readers split at blanks (NUMBERFIT::column): where
// it does not fit, with fewer decimals, then whole after one blank; a
// value that is no number as width asterisks.
std::string fixedField(double v, int32_t width, int32_t decimals);
// The width of a fixed-point field with the decimals that holds every value
// from low to high by the one rule of the number fields (numberfit.h): the
// width itself where each fits with as many decimals as fit (a coordinate
// of eight digits before the point in 11 places with 2), wider only for a
// value that fits in no decimals, for a writer that lays its header out
// before its records.
int32_t fittingWidth(double low, double high, int32_t width, int32_t decimals);
// The exponent form of a value field: v in scientific form with one digit
// before the point and three after, right-aligned in 11 characters; z its
// first 7 characters (the mantissa), zexp the decimal exponent as a signed
// integer right-aligned in 3 characters (1.23456e4 gives "  1.235" and
// " +4", 5e-12 "  5.000" and "-12").
void exponentFields(double v, std::string& z, std::string& zexp);

// A real array of an array file, read whole and given back to the store:
// its element type, its four extents and its values widened to double; for
// a single-precision array also the four bytes of each value as an integer
// (an array that carries integers in some of its reals). False after the
// store's message, and after TLVTOOLS 20 with the path for an array of
// another type; the array is deleted from the work area either way.
struct SavedArray {
    int32_t type = 0;
    std::array<int32_t, 4> extents{};
    std::vector<double> values;
    std::vector<int32_t> words;
};
bool readSavedArray(const std::string& path, SavedArray& array, int32_t& status);

}  // namespace TLV
