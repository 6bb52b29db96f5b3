// Numbers as the listings and text files write them, in the forms of the
// edit descriptors of formatted output: Iw, Fw.d and 1PEw.d (the same as
// ESw.d). Each is right-aligned in w columns; a number that does not fit
// gives w asterisks. Reals are written as single-precision values.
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
