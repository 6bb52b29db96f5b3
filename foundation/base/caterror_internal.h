// What the message routines and the protocol file (caterror_protocol.cpp)
// share.
#pragma once

#include <cstdint>

#include "caterror.h"

namespace ERRORLOGMOD {

// The width of a catalog line.
inline constexpr int32_t kLineWidth = 81;

// The first and last line of a message in the lines of its section (a
// header line with its number, then at most 24 continuation lines); false
// when the section has no such message.
bool findMessage(const CatalogLines& lines, int32_t lineCount, int32_t number, int32_t& first, int32_t& last);

}  // namespace ERRORLOGMOD
