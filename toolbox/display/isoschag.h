// The display loops of the time graphs (ISOSCHAG, kind G, two value axes)
// and the time plots (ISOSCHAP, kind P, one value axis): the picture is
// drawn (ISOSHUG, ISOSHUP), then the user zooms in by dragging a rectangle,
// steps back through up to ten zoom levels (right click or "Zoom back"),
// returns to the full view, hands the picture to the graphic editor or the
// drawing tool, or leaves (a click at the full view, "return", or a File
// command of the window's menu). The zoom levels live in VIEW.zoom (items
// time start, time end, first axis min, max, second axis min, max) and
// VIEW.zoomDepth, shared with the editor. With the calendar time unit "k"
// every time range shown starts and ends on calendar limits (GEOSCAK).
//
// "Fit to window" and the character heights of the window's menu redraw
// the level shown (they raise REQUESTS.redrawCounter; the loop keeps the
// level within the ten levels of the stack).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "graphic_arrays.h"
#include "toolbox/compose/isograph.h"

namespace DISPLAY {

// The redraw record handed to the editor and the drawing tool: words 1-2
// the time origin's bytes, word 3 the time unit, 9-16 the first-axis text,
// 17-24 the second-axis text (blank in a time plot: zero).
using TimeRedrawRecord = std::array<int32_t, 24>;

// What a loop hands to the editor and the drawing tool: the redraw record,
// the title, the graphic block, the label block, the point buffers, the
// four scratch chunks of 32767 reals (1 and 2 the drawing block, 3 and 4
// the work arrays) and the small fifth one, the drawing block's slots in
// use (0 at every hand-over) and the page rectangle of the redraws.
struct TimeLoopCall {
    TimeRedrawRecord record{};
    std::string_view title;
    std::span<double> blockX, blockY;
    int32_t capacity = 0;
    std::span<double> labelX, labelY;
    int32_t labelCapacity = 0;
    std::span<double> bufferX, bufferY;
    int32_t bufferSize = 0;
    std::array<std::span<double>, 5> scratch{};
    int32_t drawingFill = 0;
    std::array<double, 4> page{};
};

// The time-graph loops call the editor (editTimeGraph, ISOEDIT) and the
// drawing tool (timeGraphDraw, ISODRAW) directly; each leaves its view
// choice in REQUESTS.promptField. A test that watches or fails one of them
// puts its stand-in here; the program sets none.
struct TimeLoopStandIns {
    void (*edit)(TimeLoopCall& call, int32_t& status) = nullptr;  // for ISOEDIT
    void (*draw)(TimeLoopCall& call, int32_t& status) = nullptr;  // for ISODRAW
};
TimeLoopStandIns& timeLoopStandIns();

// Kind G: the graphic g (its title, block, second block for the labels
// and point buffers; no raster) with the axes (time origin and range,
// first and second value axis, time-axis code, titles). The time range
// returns widened to the full view; the steps of the full view (y and z
// step) are kept and returned. Status 0, or positive after a failure
// ("isoschag" on the traceback): no room for the scratch block (GRAPHIK
// 10), a failure of the drawer, the editor or the drawing tool.
void ISOSCHAG(const GraphicArrays& g, TimeAxes& axes, int32_t& status);

// Kind P: the first value axis of the axes only ("isoschap" on the
// traceback).
void ISOSCHAP(const GraphicArrays& g, TimeAxes& axes, int32_t& status);

// The viewer hooks of the display dispatcher.
void viewTimeGraph(COMPOSE::GraphicView& view, int32_t& status);
void viewTimePlot(COMPOSE::GraphicView& view, int32_t& status);

}  // namespace DISPLAY
