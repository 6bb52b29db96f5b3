// Number tokens and rounding of the tool box.
//
// The token readers are the engine's (geoutil_text.h): each call reads the
// number at the front of a text, removes it (the text keeps its length) and
// sets flag 0 when it read a number or the text was blank (value 0), -1 when
// the token is not a number of the kind (value 0, the token removed all the
// same). A token ends at the first blank or colon, after 20 characters at
// most; GEOINT reads up to a point and turns asterisks into blanks first
// ("**5" is 5, "1*2" two tokens), a comma ending the number ("3,75" is 3);
// GEOREA and GEOREA8 take a decimal comma, drop asterisks ("1*2" is 12) and
// accept exponents with E, D or a bare sign ("1.5-3"). In the tool box a
// blank text gives flag 0 to every reader, and a text that begins with a
// colon gives flag -1 and stays as it is: a colon ends the numbers of a
// line.
#pragma once

#include <cstdint>
#include <string>

struct TokenRules;  // foundation/base/geoutil_text.h

namespace TLV {

void GEOINT(std::string& text, int32_t& value, int32_t& flag);
void GEOREA(std::string& text, float& value, int32_t& flag);
void GEOREA8(std::string& text, double& value, int32_t& flag);
// The tool box's rules of these readers, for the engine's readers that take
// them (::GEOREA8(text, value, flag, TLV::toolboxTokens(true))); with
// starsFail a token that holds a star is no number (flag -1): where a file
// must give a value, stars are its writer's number too wide for the field.
TokenRules toolboxTokens(bool starsFail = false);

// The nearest whole number, halves away from zero (ROUNDD through a 32-bit
// integer: x + 0.5 or x - 0.5 cut toward zero, held within the 32-bit
// range).
double ROUNDD(double x);
float ROUNDE(float x);

// The value fields of the tool box's value tables: Z (7 characters) and
// ZEXP (3), so that Z x 10^ZEXP is the value. Values with
// -99.999 < v < 999.999 and |v| > 0.1 are written fixed with three
// decimals and a blank exponent; any other (zero included) in scientific
// form with one digit before the point and three after: 1234 gives
// " 1.234" and "+03", -0.05 " -5.000" and "-02". A value whose exponent
// needs three digits (below 1e-99 in size) is written as 0.
void valueFields(double v, std::string& z, std::string& zexp);

// The value as mantissa and exponent, the one formatter of the value
// tables: v written in scientific form with `written` decimals (one digit
// before the point), its mantissa cut to `kept` decimals with its sign,
// right-aligned in `width` characters, and its exponent's sign and two
// digits. valueFields writes its scientific form with (3, 3, 7); the
// section table with (8, 7, 11), densities (8, 5, 11): 123.456 gives
// "  1.2345600" and "+02", -0.5 " -5.0000000" and "-01", 1000.25 as a
// density "    1.00025" and "+03". A value below 1e-99 in size (or not
// finite) is written as 0.
void scientificFields(double v, int32_t written, int32_t kept, int32_t width, std::string& z, std::string& zexp);

}  // namespace TLV
