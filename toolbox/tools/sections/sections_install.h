// The section family's start-up: the contour map tool's section view.
#pragma once

namespace SECTIONS {

void install();

}  // namespace SECTIONS
