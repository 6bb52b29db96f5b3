// Registers the contour map tool with the tool list (Geoisol, tool 3) and
// fills the services of the contour tool that this program has: the
// conversion of a topology of 14 reals per element.
#pragma once

namespace CONTOUR {

void install();

}  // namespace CONTOUR
