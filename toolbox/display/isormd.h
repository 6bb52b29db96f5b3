// Vertex editing: the user changes the points of one element that the
// graphic editor has picked (or the list of all observation wells): move a
// vertex, delete a vertex, delete all, undo (one level), zoom and zoom
// back, break a line in two, the properties dialog, and the ends save,
// next and undo all. One body of logic serves three plot kinds:
//   ISORMDI  maps        world coordinates, repainted by ISOSHUK
//   ISORMDD  diagrams    page coordinates, repainted by the diagram redraw
//   ISORMDG  time graphs page coordinates, repainted by ISOSHUG
//
// The points are edited in place in the caller's work arrays x, y (n
// points); the undo arrays hold the snapshot of the last move, delete or
// delete all (or of the entry). Kind codes: 1 line, 2 area, 3 observation-
// well list (a deleted well keeps its place with x = -1.1e20, n does not
// change; its name, 12 characters packed into three words per point, is
// drawn beside it), 4 text (the two points of its box). Result codes:
// 0 undo all (nothing is to be written back), 1 save, 2 next or a delete
// all (every x then -1e38), 3 break (x(1) = k + 0.5 for the break after
// vertex k), 4 properties changed (the four header slots of the element at
// the current element position, VIEW.elementPosition, were rewritten).
//
// A vertex whose x is at or below -1e20 is never picked; of equally near
// vertices the one with the lower number wins. The choices come from the
// edit mode menu of a right click (TLV::MOUSE.editorMode, mirrored in
// VIEW.modeChoice); a viewer action code that a menu callback stores
// while the editor waits is not taken for one of the editor's own. A wait
// that ends without a click (a menu command of the window, or no input
// left) ends the editing as undo all, so that the loop can answer the
// request.
//
// The diagram and time-graph variants turn the work arrays and the
// snapshot into data values before every repaint and back into page
// coordinates with the axis mapping the repaint set, so that an undo after
// a zoom restores the same data values. The zoom history is the display
// state's (VIEW.zoom, VIEW.zoomDepth, at most 10 levels); the loop redraws
// from it after the editor returns.
//
// The properties change the header of the element at VIEW.elementPosition
// in headerSlots, the X slots of the block the element lies in (the
// drawing block for an element drawn over the graphic); empty: in xs.
//
// A failed repaint ends the routine with its status and the traceback name
// (isormdi, isormdd, isormdg); a properties dialog that cannot be opened
// gives status 1 and leaves the element as it was.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "display_state.h"
#include "graphic_arrays.h"

namespace DISPLAY {

// Words of the axis record of a diagram or time graph: diagram: the x,
// y and second-y titles (32 characters packed four to a word) at words 1,
// 9 and 17; time graph: the time origin (a double) in words 1 and 2, the
// time-axis code (4 characters) in word 3, word 4 zero, the y and second-y
// titles at words 9 and 17.
constexpr int32_t kAxisRecordWords = 24;

// The points a vertex editor works on: the work arrays x, y (edited in
// place), the observation wells' names (three words per point; empty for
// other elements), the undo arrays and the kind code (see above).
struct VertexList {
    std::span<double> x, y;
    std::span<const int32_t> names;
    std::span<double> undoX, undoY;
    int32_t kind = 0;
};

// g: the shown graphic (name, block, label block and element buffers of
// the repaints, the raster buffers of a map); v, n: the points and their
// count (in and out); extent: the drawing extent (x min, x max, y min,
// y max); result: the result code.
void ISORMDI(const GraphicArrays& g, std::string_view layer, const VertexList& v, int32_t& n, const Window& extent,
             int32_t& result, int32_t& status, std::span<double> headerSlots = {});

// axis: 1 the element lies on the first value axis, otherwise on the
// second (z) axis. pointAxes, when given, holds that axis per point (the
// observation-well list, whose wells may lie on either axis); the points
// beyond it take axis. g's raster buffers are not used.
void ISORMDD(const GraphicArrays& g, const VertexList& v, int32_t& n, const Window& extent, int32_t& result,
             std::span<const int32_t> axisRecord, int32_t axis, int32_t& status,
             std::span<const int32_t> pointAxes = {}, std::span<double> headerSlots = {});

void ISORMDG(const GraphicArrays& g, const VertexList& v, int32_t& n, const Window& extent, int32_t& result,
             std::span<const int32_t> axisRecord, int32_t axis, int32_t& status,
             std::span<const int32_t> pointAxes = {}, std::span<double> headerSlots = {});

// The vertex-pick rule: the number (1..n) of the vertex nearest to (px, py)
// among those whose x is above -1e20, the lower number of equally near
// ones; 0 when none.
int32_t nearestVertex(std::span<const double> x, std::span<const double> y, int32_t n, double px, double py);

}  // namespace DISPLAY
