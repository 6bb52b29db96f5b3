// Numbers as the listings and text files write them, in the forms of the
// edit descriptors of formatted output: Iw, Fw.d and 1PEw.d (the same as
// ESw.d). Each is right-aligned in w columns, as the formatted write gives
// it where the number fits. Past that the one rule of a number in a field
// holds (NUMBERFIT): a real whose decimals do not fit is written with fewer,
// and a number that does not fit even without them is written whole,
// longer than w (the line grows; a file read by position takes
// NUMBERFIT::fixedOrExponent instead). Reals are written as single-
// precision values.
#pragma once

#include <cstdint>
#include <string>

namespace EDIT {

// Iw; I0 (w = 0) writes the digits without blanks.
std::string I(int64_t value, int32_t w);
// Fw.d (w at most 20), with the leading zero of a value below 1 when there
// is room for it.
std::string F(double value, int32_t w, int32_t d);
// 1PEw.d: one digit before the point.
std::string E(double value, int32_t w, int32_t d);

}  // namespace EDIT
