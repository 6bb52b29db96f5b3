// The filling of a catalog line for a program that shows names as they
// read.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "caterror.h"

namespace ERRORLOGMOD {

// fillLine (caterror.h); with trimTexts a text or a number is filled in
// without the blanks that pad it to its field's width (a name from a table's
// header or a fixed-width buffer, a record number), the columns after it
// moving back; a number that follows a word directly keeps one blank.
LineFault fillLineTrimmed(std::string& line, int32_t firstColumn, int32_t lastColumn,
                          std::span<const int32_t> values, int32_t count, int32_t& consumed, std::string_view kinds,
                          FieldFault& fieldFault, bool trimTexts);

}  // namespace ERRORLOGMOD
