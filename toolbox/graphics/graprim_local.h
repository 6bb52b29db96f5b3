// Helpers shared by the sources of the drawing interface (graprim.h).
#pragma once

#include <cstdint>
#include <span>

namespace TLV {

// Lays the dashes of a dashed polyline out: the whole line through solid
// when it is shorter than 12 dash units (or there is no character size),
// else every drawn piece of a dash through dash.
void layDashes(int32_t n, std::span<const double> x, std::span<const double> y,
               void (*solid)(int32_t, std::span<const double>, std::span<const double>),
               void (*dash)(double, double, double, double));
// Pixel j (1..n) of a raster run.
void runPoint(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t j, double& px,
              double& py);
// The screen's line drawing rule on points in window coordinates: thin
// lines below line width class 2, filled bands from class 2 on, in the
// current colour.
void screenLines(std::span<const double> wx, std::span<const double> wy, int32_t n);
// The screen colour slot of a colour number 1 to 90; -1 for any other.
int32_t screenSlot(int32_t colour);
// Selects the current colour of the drawing state and the solid fill mask
// in the window run time.
void selectCurrentColour();
// Selects a colour number: above 90 a direct colour when allowed, 1..90
// through the screen colour map (it becomes the current colour), else the
// current colour.
void selectColour(int32_t colour, bool direct);

}  // namespace TLV
