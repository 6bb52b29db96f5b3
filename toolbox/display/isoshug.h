// The drawers of the two time-graph plot kinds: a time graph with a first
// and an optional second value axis (ISOSHUG, kind G) and a time plot with
// one value axis (ISOSHUP, kind P). Each opens its page (GRAOPIG, GRAOPIP)
// on the current device, reads the graphic block twice (a count of the
// labelled single points, then the drawing), places point labels into the
// second block when they are not too dense, and closes with the plot frame,
// the grid lines of the page opener and the label block. A menu request
// (REQUESTS.menuEvent) stops the drawing before the next element with
// status 0 and without frame, grid and label block. The graphic's title
// (COMPOSE::graphicTitle, below the frame) is the one its block or its
// viewer set; the drawers leave it as it is.
//
// Layers: ESC "y" / ESC "z" select the first / second value axis (kind G
// only; the time plot has one value transform and only notes the axis in
// its label pass), ESC "r" legend entries above the plot window (kind G 4
// in one column, kind P 16 in four columns), ESC "t" the first two text
// elements as title lines, ESC "l" (kind P only) bars in the left margin.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "display_state.h"
#include "graphic_arrays.h"
#include "label_placement.h"

namespace DISPLAY {

// What the drawers leave for their callers.
struct TimeDrawState {
    bool labelledPoints = false;   // the block holds labelled single points
    bool editedGraphic = false;    // a "*file: ....edt" comment line was met
    int32_t labelDensity = 0;      // the last drawing's labelled single points inside the window, -1 too dense
};
extern TimeDrawState TIMEDRAW;
void resetTimeDraw();

// The label placement into the second block, when the program has it.
// Empty: no labels are placed beside their points.
struct TimeDrawServices {
    LabelPlacementHook placeLabels = nullptr;
};
TimeDrawServices& timeDrawServices();

// Kind G: the graphic g (its block is only read; the label arrays
// receive the label block, the work arrays one element's points) in the
// page frame (left, right, bottom, top) with the axes a. Status 0, or
// positive after a failure of the page opener, the block reader or the
// label placement ("isoshug" on the traceback).
void ISOSHUG(const GraphicArrays& g, const Window& frame, const TimeAxes& axes, int32_t& status);

// Kind P: the y axis of a only ("isoshup" on the traceback).
void ISOSHUP(const GraphicArrays& g, const Window& frame, const TimeAxes& axes, int32_t& status);

}  // namespace DISPLAY
