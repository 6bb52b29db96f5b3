// Numbers as the short texts of dialog fields, axis labels and map labels.
//
// Each routine writes the whole of the caller's field (its length L is the
// length of the string passed in): the result, then blanks up to L; a
// result longer than L is cut to its first L characters (GETINCOD's is
// written whole). A string passed
// empty takes the result at its own length (no cut, no padding).
//
// GETENCOD (single) and GETENCOD8 (double): "0" for zero (also -0); for
// magnitudes from 0.001 up to below 1e7 (GETENCOD) or 9999999.999
// (GETENCOD8) the magnitude rounded to three decimals with trailing zeros
// dropped and no point for a whole number ("0.5", "12.25", "100", a
// magnitude above 0.9995 and below 1 gives "1.0"); GETENCOD8 goes on so
// up to below 1e15, the digits a double holds, so that a coordinate of
// eight digits is shown whole ("32500000", "12345678.25": the text grows
// past its field's 11 characters where it must); otherwise d.dddE+xx with
// a leading zero of the exponent dropped ("1.000E+7", "2.500E-6",
// "1.500E+20", and for doubles three exponent digits: "1.000E+100"); "-" in
// front of a negative value. Rounding is to the nearest decimal of the
// exact binary value.
//
// GETENCODL (single, magnitudes below 1): " 0.000000" for zero; from 0.0001
// on " 0." or "-0." and six decimals; below that d.dddE-x as GETENCOD, with
// "-" in front of a negative value and no leading blank. A magnitude whose
// six-decimal form has an integer part (from 0.9999995 on) is written with
// that integer part (" 1.000000", "-3.250000"), and from 10 on as GETENCOD
// writes it, so that the text always stands for the value.
//
// GETINCOD (integers): right-justified in the field, "-" before the first
// digit of a negative value; a value that does not fit (digits plus sign
// more than L) is written whole, and the text is longer than L (a label
// grows for its number). The most negative 32-bit integer is written whole
// ("-2147483648").
//
// Not-a-number gives "NaN", infinities "Inf" and "-Inf" (cut to the field
// like every other text).
#pragma once

#include <cstdint>
#include <string>

namespace TLV {

void GETENCOD(float value, std::string& text);
void GETENCOD8(double value, std::string& text);
void GETENCODL(float value, std::string& text);
void GETINCOD(int32_t value, std::string& text);

// The short texts of GETENCOD, GETENCOD8 and GETENCODL without blanks.
std::string encodeText(float value);
std::string encodeText8(double value);
std::string encodeTextL(float value);

}  // namespace TLV
