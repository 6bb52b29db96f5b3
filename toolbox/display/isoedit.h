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

namespace DISPLAY {

// name: the graphic; xs, ys, capacity: the shown graphic block; drawX,
// drawY, drawingFill, drawingCapacity: the drawing block (drawingFill, its
// slots in use, follows a break and the rebuild of the well pass); x, y,
// size: the work arrays; xmin..ymax: the drawing extent; labelX, labelY,
// labelCapacity: the label block; pointX, pointY, pointCapacity: the
// element buffers; axisRecord: the axis record of a diagram or time graph
// (kAxisRecordWords words; word 4 zero for a time graph); rasterX, rasterY,
// rasterCapacity: the raster buffers of the map redraw.
void ISOEDIT(std::string_view name, std::span<double> xs, std::span<double> ys, int32_t capacity,
             std::span<double> drawX, std::span<double> drawY, int32_t& drawingFill, int32_t drawingCapacity,
             std::span<double> x, std::span<double> y, int32_t size, double xmin, double xmax, double ymin,
             double ymax, std::span<double> labelX, std::span<double> labelY, int32_t labelCapacity,
             std::span<double> pointX, std::span<double> pointY, int32_t pointCapacity,
             std::span<const int32_t> axisRecord, std::span<double> rasterX, std::span<double> rasterY,
             int32_t rasterCapacity, int32_t& status);

// The reference point of a text element for the pick: its two points, the
// anchor code (the width field), the element value (a size factor from 0.1
// to 10, else 1) and the text; uses the page text height and the character
// width of the current drawing state.
void textReferencePoint(double x1, double y1, double x2, double y2, int32_t anchor, float value,
                        std::string_view text, double& rx, double& ry);

}  // namespace DISPLAY
