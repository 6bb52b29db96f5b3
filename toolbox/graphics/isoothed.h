// Diagrams and time graphs saved as line graphics files in their own value
// units: the user confirms the axis limits, every element is clipped to
// them, the axis frames are written anew with the chosen limits and steps,
// the layers go by their "*file:" lines to the files of their kinds, the
// label and legend lines to their side files. The time-graph files begin
// with "*tdim:", "*ydim:" (and "*zdim:") header lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace TLV {

// name: the chosen file (ending in "lin"), "lin" again on return.
// cancelled: the limits dialog gave a y step of 0; nothing was written and
// the caller shows its file box again. Failures: "isoothed" or "isootheg"
// on the traceback.
void ISOOTHED(std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
              std::span<double> ys, int32_t capacity, bool& cancelled, int32_t& status);
void ISOOTHEG(std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
              std::span<double> ys, int32_t capacity, bool& cancelled, int32_t& status);
// ISOOTHEG without the limits dialog: the time graph's own axis ranges
// (from its frames) and steps (their texts).
void ISOOTHEGLIN(std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
                 std::span<double> ys, int32_t& status);
// A real with six decimals in a 32-character field (" 0.000000" for zero,
// the exponent form below 1e-4).
std::string GETENCODL(float value);

}  // namespace TLV
