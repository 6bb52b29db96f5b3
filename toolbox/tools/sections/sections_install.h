// The section family's start-up: the contour map tool's section view and
// the tool Geopara_xs.
#pragma once

namespace SECTIONS {

void install();

}  // namespace SECTIONS
