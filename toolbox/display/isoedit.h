// The graphic editor of the display loops (the Edit menu): object after
// object the user chooses the kind to edit (line, area, observation wells,
// text) in the object kind dialog, clicks near it on the screen, and the
// vertex editor of the plot kind (ISORMDI maps and sections, ISORMDD
// diagrams, ISORMDG time graphs) works on a copy of its points; the editor
// then writes the points back into the element of the block it came from
// (the shown graphic block or the drawing block), splits a line for a
// break and draws the object again in its own attributes. The observation
// wells are edited all at once (editObservationWells).
//
// The pick: the element of the kind with the vertex (for a text: the
// reference point of its box) nearest to the click, shown block first and
// then the drawing block; a tie keeps the one met first. Areas need more
// than two points; an area left with next is skipped by the following
// searches (the last ten are remembered; undo all on an area forgets
// them). In a diagram or time graph the points are handled in page
// coordinates of the element's own value axis and written back in data
// values.
//
// Properties changed in the vertex editor go into the header of the picked
// element in its own block, also when that is the drawing block. The
// editor writes no file; the vertex editor sets the graphic changed flag
// when something was stored.
//
// A pick wait that ends without a click (a menu command of the window, or
// no input left), or a vertex editor that a menu command ended, ends the
// editor, so that the display loop can answer the command. The editor
// leaves no viewer action code of its own (VIEW.action none): the vertex
// editor's operation codes are no requests to the loop. "Finish editing", closing the object kind dialog, or a dialog
// that cannot be shown end it too, with status 0.
//
// Failures: too little work area for the two undo arrays (the block
// "undo", size words each) shows GRAPHIK 10 with the missing kilobytes; a
// called routine that fails (block reader and writer, vertex editor,
// observation-well pass, redraw) ends the editor at once with its status;
// "isoedit" goes on the traceback in both cases.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "display_state.h"
#include "graphic_arrays.h"

namespace DISPLAY {

// g: the graphic (its name, the shown graphic block, the label block and
// the element buffers of the redraws, the raster buffers of the map
// redraw); drawing, drawingFill: the drawing block and its slots in use
// (drawingFill follows a break and the rebuild of the well pass); x, y,
// size: the work arrays; extent: the drawing extent (x min, x max, y min,
// y max); axisRecord: the axis record of a diagram or time graph
// (kAxisRecordWords words; word 4 zero for a time graph).
void ISOEDIT(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& drawingFill, std::span<double> x,
             std::span<double> y, int32_t size, const Window& extent, std::span<const int32_t> axisRecord,
             int32_t& status);

// The reference point of a text element for the pick: its two points, the
// anchor code (the width field), the element value (a size factor from 0.1
// to 10, else 1) and the text; uses the page text height and the character
// width of the current drawing state.
void textReferencePoint(double x1, double y1, double x2, double y2, int32_t anchor, float value,
                        std::string_view text, double& rx, double& ry);

// The arrow head of a line of type 9 at its last vertex: h = the smaller
// of half the character box diagonal and 0.15 times the line's length; the
// base point B lies 2h back along the last segment; the head runs from
// B + h (-uy, ux) over the last vertex to B - h (-uy, ux). False (no head)
// when the last segment is 1 world unit or shorter.
bool arrowHeadPoints(std::span<const double> x, std::span<const double> y, int32_t n, double charHeight,
                     double charWidth, double (&hx)[3], double (&hy)[3]);

}  // namespace DISPLAY
