// The full redraws through which the interactive editors of the display
// layer repaint the shown graphic after a change of view or of the block:
// the map redraw ISOSHUK, the diagram redraws (ISOSHUD, or ISOSHUE for a
// diagram without a second axis title, as the diagram loop shows it) and the
// time-graph redraw ISOSHUG, each called directly.
//
// Test stand-ins: a test that watches or fails a repaint puts its stand-in
// into redrawStandIns(); the program sets none (the tool box's hooks test
// checks that they are empty in the linked program), and the subsystem
// reset empties them.
#pragma once

#include <cstdint>

#include "display_state.h"
#include "graphic_arrays.h"

namespace DISPLAY {

struct RedrawStandIns {
    // For ISOSHUK: the graphic, the window to show (x min, x max, y min,
    // y max), status.
    void (*map)(const GraphicArrays& g, Window& view, int32_t& status) = nullptr;
    // For the diagram redraw: the graphic, the drawing extent (x min,
    // x max, y min, y max), the axes (a step of 0 is chosen by the redraw
    // and written back), status. Sets the axis mappings of the page.
    void (*diagram)(const GraphicArrays& g, Window& extent, DiagramAxes& axes, int32_t& status) = nullptr;
    // For ISOSHUG: the graphic, the drawing extent, the time axes (steps
    // of 0 are chosen by the redraw), status. Sets the axis mappings of the
    // page.
    void (*timeGraph)(const GraphicArrays& g, const Window& extent, const TimeAxes& axes, int32_t& status) = nullptr;
};

RedrawStandIns& redrawStandIns();

// The repaints: a test's stand-in when one is set, else the redraw itself
// (map ISOSHUK, diagram ISOSHUD or ISOSHUE, time graph ISOSHUG).
void repaintMap(const GraphicArrays& g, Window& view, int32_t& status);
void repaintDiagram(const GraphicArrays& g, Window& extent, DiagramAxes& axes, int32_t& status);
void repaintTimeGraph(const GraphicArrays& g, const Window& extent, const TimeAxes& axes, int32_t& status);

}  // namespace DISPLAY
