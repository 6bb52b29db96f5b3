// The density fills of a density section ("rho"): every element the
// density pass finds is coloured by the class of its density in the
// project's colour scale, a text file of classes of four numbers: the
// class value (ascending), its colour, the pattern at the class value and
// the pattern at the next class's value. A density between two class
// values takes the class below and the pattern interpolated between them;
// a density outside the scale, or a pattern below 1, is not drawn.
//
// The scale is "<project code>.czs" in the folder "isoline" of the output
// folder, or a file the user picks there. A scale of fewer than two
// classes is refused with a message, and the default scale (defaultScale)
// is used.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cutdraw.h"
#include "cutwalk.h"

namespace SECTIONS {

// The classes of a colour scale: value, colour, pattern at the value,
// pattern at the next value.
struct DensityClass {
    float value = 0.0f, colour = 0.0f, p1 = 0.0f, p2 = 0.0f;
};
// The classes of the numbers read (count / 4, at most 100).
std::vector<DensityClass> densityClasses(std::span<const float> numbers, int32_t count);
// The default scale over the densities lo..hi: two classes, colour 1 with
// patterns 2 to 40 at lo, colour 2 with pattern 40 at hi (hi = lo + 1 when
// they are equal).
std::vector<DensityClass> defaultScale(float lo, float hi);
// The colour and pattern of a density; false when it is not drawn.
bool densityFill(std::span<const DensityClass> scale, float d, int32_t& colour, int32_t& pattern);

// The density pass and its fills; the file selector's Cancel draws none.
// Failures: TALVERON 20 (the file inquiry), TALVERON 130 (the selector),
// the reader's status.
void drawDensityFills(SectionDrawing& d, const WalkInput& walk, const ElementIndex& index, int32_t& status);

}  // namespace SECTIONS
