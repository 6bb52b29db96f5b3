// A time graph of the graphic block written without any dialog to a file
// whose name and extension the caller has chosen: ".tlv" (graphic file),
// ".gl2" (HP-GL/2), ".eps" (EPS) or ".lin" (the layered line graphics
// files, the axis ranges those of the graph's frames). Nothing in the
// system starts it; the save dialog of time graphs offers the same forms.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace GIS {

// path: the output; x, y: one element's points (maxPoints); xs, ys: the
// graphic block (capacity slots); extension: ".tlv", ".gl2", ".eps" or
// ".lin" (any other writes nothing, status 0). Status positive after a
// message ("tlvotheg" on the traceback).
void TLVOTHEG(std::string_view path, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
              std::span<double> ys, int32_t capacity, std::string_view extension, int32_t& status);

}  // namespace GIS
