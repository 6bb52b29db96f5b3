// The graphic file of a map block with the label and legend lines that the
// named arrays isolab and isoleg hold, as both programs write it: the
// label's first 21 lines when the label array is there, every legend line
// when the legend array is there.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace GRAFBLOCK {

// The bytes of the graphic file of slots 1..n of xs and ys (n below 0
// counts as 0) with the label and legend of the arrays. False when an array
// cannot be read (the store's status and message).
bool graphicFileOfArrays(std::span<const double> xs, std::span<const double> ys, int64_t n, std::string& bytes,
                         int32_t& status);

}  // namespace GRAFBLOCK
