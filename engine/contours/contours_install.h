// The contour lines' part of the program's start-up.
#pragma once

namespace CONTOURS {

// Fills the hook of the result output through which it draws the contour
// maps of an output time (GEOISOLIN).
void install();

}  // namespace CONTOURS
