// The observation-well pass of the graphic editor: every observation well
// of the shown graphic block and of the drawing block is edited at once, as
// one list, in the vertex editor of the plot kind.
//
// An observation-well element is a point element with one point and symbol
// number -1, or with more points and a symbol number of 0 or more, as the
// block reader hands it out (so none of a switched-off layer). The pass
// collects their points in block order (shown block first, then the drawing
// block) into the work arrays x, y (in page coordinates for a diagram or
// time graph) with the first 12 characters of each element's text as the
// well name of its points, and hides the collected elements (kind -2). An
// element is taken only while its points and those already listed stay
// below the size of the work arrays; a larger one stays as it is.
//
// The vertex editor (ISORMDI for maps and sections, ISORMDG for a time
// graph, ISORMDD for a diagram) moves and deletes the wells; its result
// then decides: undo all (0) gives every element back as it was; otherwise
// each element takes its points back from the list in turn, deleted ones
// dropped, those of a diagram turned back into data values of the
// element's own axis. Both blocks are then rebuilt without the elements
// that lost all their points (elements of switched-off layers are kept),
// the slot count of the last redraw follows the shown block, drawingFill
// (the drawing block's slots in use, where the next drawn element goes)
// follows the drawing block, and the whole graphic is repainted for the
// view of the current zoom depth.
//
// The work-area block "isoeditp" holds the names (12 bytes per point) and,
// when the label block arrays are too small, the block "isoblkrg" with the
// rebuild's arrays; a shortage shows GRAPHIK 10 with the missing kilobytes.
// Any failure puts "isoedit" on the traceback and returns its status.
// result: 1 when there is no observation well (the object kind dialog
// comes again), else the vertex editor's result code.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "display_state.h"
#include "graphic_arrays.h"

namespace DISPLAY {

// The arrays and the view that the graphic editor and its observation-well
// pass work on, as both receive them (the shown block, the drawing block and
// its fill position, the work arrays, the plan window, the label block, the
// element points, the axis record and the raster arrays).
struct EditorArrays {
    std::string_view name;
    std::span<double> xs, ys;
    int32_t capacity = 0;
    std::span<double> drawX, drawY;
    int32_t* drawingFill = nullptr;
    int32_t drawingCapacity = 0;
    std::span<double> x, y;
    int32_t size = 0;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    std::span<double> labelX, labelY;
    int32_t labelCapacity = 0;
    std::span<double> pointX, pointY;
    int32_t pointCapacity = 0;
    std::span<const int32_t> axisRecord;
    std::span<double> rasterX, rasterY;
    int32_t rasterCapacity = 0;

    // The shown graphic and the drawing extent as the vertex editors and
    // the repaints take them.
    GraphicArrays graphic() const {
        return GraphicArrays{name,   xs,     ys,            capacity, labelX,  labelY,        labelCapacity,
                             pointX, pointY, pointCapacity, rasterX,  rasterY, rasterCapacity};
    }
    Window extent() const { return Window{xmin, xmax, ymin, ymax}; }
};

// The editor's arrays from its arguments (see ISOEDIT).
EditorArrays editorArrays(const GraphicArrays& g, const DrawingBlock& drawing, int32_t& drawingFill,
                          std::span<double> x, std::span<double> y, int32_t size, const Window& extent,
                          std::span<const int32_t> axisRecord);

void editObservationWells(const EditorArrays& arrays, std::span<double> undoX, std::span<double> undoY,
                          int32_t& result, int32_t& status);

// The layer name of the elements on a diagram's second value axis: ESC "z"
// padded to 32 characters.
std::string zAxisLayerName();

}  // namespace DISPLAY
