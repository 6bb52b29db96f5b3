// The redraws of a diagram: draw the graphic block on the current device
// (the screen for the diagram display loop and the editors, a plot file
// device for an export), so that every device shows the same picture.
//
// The block holds axis values; the page opener (GRAOPID, GRAOPIE) sets the
// axis mappings for the axis limits given, and every point is mapped in
// the caller's point arrays (the block is never changed):
//   page x = x offset + x scale * x,
//   page y = y offset + y scale * y on the y axis, and through the second
//   axis' offset and scale on the second value axis.
//
// ISOSHUD draws a diagram with an x axis, a y axis and, when the second
// title is not blank, a second value axis at the right edge; the layers
// ESC "y" and ESC "z" make the following elements refer to the y axis or
// the second axis. Every walk over a block begins on the y axis, so that
// elements in front of the first axis layer belong to it whatever the
// previous drawing left selected; the axis selector ends as the last axis
// layer of the block set it.
//
// ISOSHUE draws a diagram with an x and a y axis only: every element of
// the graphic block refers to the y axis; the layer ESC "t" holds up to two
// title lines and ESC "r" the legend entries, written above the frame; an
// area with a text whose two first vertices lie on y 0 is a bar, its text
// written under the frame when the x axis has no title.
//
// Per element (both): lines by their line type (1/2 solid/dashed, 3..6
// with markers, 9 an arrow; a text, or a value's short text, written along
// the line), areas filled with their text at the vertex mean, point sets as
// symbols, markers or raster pixels, single points strictly inside the plan
// window as symbols or boxed value labels ("+3.0"), texts between their
// two points. Labelled single points get their labels from the label
// placement when they are not too dense for the window; then the frame,
// the grid lines (not on DXF) and the title block.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "display_state.h"
#include "graphic_arrays.h"

namespace DISPLAY {

// What the last diagram redraw leaves for its callers.
struct DiagramRedrawState {
    bool labelledPoints = false;  // the block holds a labelled single point
    int32_t labelCount = 0;       // labelled single points inside the window; -1: labels not placed
    int32_t labelSlots = 0;       // slots of the last label block
    int32_t titleLines = 0;       // ISOSHUE: title lines written
    int32_t legendEntries = 0;    // ISOSHUE: legend entries written
};
extern DiagramRedrawState DIAGRAMREDRAW;
void resetDiagramRedraw();

// Draws the diagram of g in the page frame (left, right, bottom, top, page
// units) on the current device. The axis limits and steps come in; a step
// of 0 is chosen by the page opener, which writes the rounded limits and
// the step back. A blank z title draws no second axis. g's label arrays
// receive the label block (label placement of mapRedrawServices()); its
// work arrays hold one element's points. status 0 when done or stopped by a menu event (REQUESTS
// .menuEvent: the picture stays as far as drawn, no frame); positive after
// a failure of the page opener, the block reader or the label placement,
// with "isoshud" on the traceback.
void ISOSHUD(const GraphicArrays& g, Window& frame, DiagramAxes& axes, int32_t& status);

// The diagram without a second axis: the z fields of the axes are not
// used ("isoshue" on the traceback).
void ISOSHUE(const GraphicArrays& g, Window& frame, DiagramAxes& axes, int32_t& status);

}  // namespace DISPLAY
