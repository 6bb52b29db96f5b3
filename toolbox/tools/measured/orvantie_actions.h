// The actions of Orvantie's main menu that work on the triangulated
// values, after the triangulation step: filling missing values (9), the
// raster grids (10 ArcView ASCII, 11 binary, 12 Surfer), the values onto
// a second points table (13) and onto the project's parameter tables (14
// at the cell centres, 15 the average, minimum or maximum over the cell),
// the section through the surface (18), the outer contour shown and saved
// from the range of the values (19) and the contour polygon of a level
// asked for (20), and the contour graphic of the values, built anew (16)
// or appended to a line file (17).
#pragma once

#include <cstdint>

#include "orvantie.h"

namespace TLV {

// Runs the action of the code when it is one of these: true then, with
// status positive after a message (the caller ends the run). The scratch
// space of an action is a block of the work area ("flagrd", "ippol"),
// given back before it returns.
bool surfaceAction(MeasuredRun& run, const ToolArguments& arguments, int32_t code, RunRequest& request,
                   int32_t& status);

// The level of a contour polygon (action 20): the prompt " Value between
// <lowest> m and <highest> m" (German " Wert zwischen ... m und ... m",
// the values in fields of 7 characters) until the answer is a number in
// the range; a blank answer or Cancel gives -10000 (no contour).
float contourLevel(float lowest, float highest);

// The range of the values strictly between -1e35 and 1e35 (1e38 and
// -1e38 when there is none), as action 19 recomputes it.
void valueRange(const MeasuredRun& run, float& lowest, float& highest);

}  // namespace TLV
