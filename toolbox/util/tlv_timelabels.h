// The time labels of the saved run's files as the tool box reads them.
#pragma once

#include <string_view>

namespace TLV {

// Whether a saved file's name is that of a run in time units: a kind of
// two characters and the whole number of units (a sign, digits; no point,
// which the dates of a calendar run have: h_31536000, ds-7, not
// h_202007.01, hmax_0_365).
bool unitTimeName(std::string_view name);

}  // namespace TLV
