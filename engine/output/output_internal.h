// Helpers shared by the files of the result output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "subbld_work.h"

namespace OUTPUTWORK {

using SUBBLDWORK::chunk;
using SUBBLDWORK::enoughSpace;
using SUBBLDWORK::exists;
using SUBBLDWORK::inBlock;

// A value of a hydrograph or boundary array at or below this is none
// (the model data's limit).
using ::kNoValueLimit;

// Shows message number of the section with the last 64 characters of the
// path (trailing blanks removed) as its one value, or with its first 64
// characters (blank-padded) when the message asks for the beginning.
enum class PathEnd { Last, First };
void pathMessage(std::string_view section, int32_t number, std::string_view path, int32_t& status,
                 PathEnd end = PathEnd::Last);

// The path of the folder "result" of the output folder ("geoout"), without
// a closing separator.
bool resultFolder(std::string& folder, int32_t& status);

// The project prefix of table names: the first four characters of the
// project code, lower case, without trailing blanks.
std::string projectPrefix();

// A 4-byte real and the word that holds its bit pattern.
float realOf(int32_t word);
int32_t wordOf(float value);

}  // namespace OUTPUTWORK
