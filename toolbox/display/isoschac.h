// The display loops of vertical sections (ISOSCHAC) and diagrams
// (ISOSCHAD) on the screen window: draw the graphic, let the user drag a
// rectangle to zoom (sections in section units rounded to whole units,
// diagrams in axis values rounded to round steps), zoom back by a right
// click or the menu, return to the full view by a left click or the menu,
// call the editor and the drawing routine from the Edit and Draw menus,
// and finish by the File menu or by a click at the full view (a section
// asks first, a diagram finishes at once). The zoom history holds 10
// levels; a push beyond the tenth replaces the tenth.
//
// The screen window's menu callbacks only store requests: the menu event
// flag, the full map request, the window command (REQUESTS.promptField:
// 2 zoom back, 3 full view, 4 edit, 5 draw, 6 return) and the screen exit
// code (REQUESTS.mouseState: 2 right click, 3 a File command); the loops
// read and clear them between redraws.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "display_state.h"
#include "graphic_arrays.h"
#include "toolbox/compose/isograph.h"

namespace DISPLAY {

// What a loop hands to the editor and the drawing routine.
struct LoopHandover {
    std::string name;
    std::span<double> x, y;
    int32_t capacity = 0;
    std::span<double> blockX, blockY;
    int32_t blockSize = 0;
    std::span<double> labelX, labelY;
    int32_t labelCapacity = 0;
    std::array<double, 4> extent{};  // the section's full view, or the diagram's page frame
    std::span<double> scratch1, scratch2, scratch3, scratch4, scratch5;
    int32_t kept1 = 0, kept2 = 0;
    std::array<int32_t, 24> titles{};  // a diagram's axis titles, 8 words each
};

// The loops call the diagram redraws (ISOSHUD with a second axis title,
// ISOSHUE without), the editor (editSectionOrDiagram) and the drawing
// routine (loopDraw) directly. A test that watches or fails one of them
// puts its stand-in here; the program sets none.
struct LoopStandIns {
    // The diagram with a second value axis (titles z not blank).
    void (*diagramWithSecondAxis)(const GraphicArrays& g, Window& frame, DiagramAxes& axes,
                                  int32_t& status) = nullptr;
    // The diagram without a second value axis (the z fields not used).
    void (*diagram)(const GraphicArrays& g, Window& frame, DiagramAxes& axes, int32_t& status) = nullptr;
    void (*edit)(LoopHandover& handover, int32_t& status) = nullptr;  // the graphic editor
    void (*draw)(LoopHandover& handover, int32_t& status) = nullptr;  // the drawing routine
};
LoopStandIns& loopStandIns();

// The section display loop on the graphic g (its name, block, label block
// and point work arrays; no raster). exaggeration from the graphic's
// "*cut:" line;
// sectionTitle (150 characters) becomes the plot title before each redraw
// when not blank. status 0 when the user leaves, positive after a failure
// ("isoschac" on the traceback); a work area too small for the scratch
// arrays: GRAPHIK 10.
void ISOSCHAC(const GraphicArrays& g, float& exaggeration, std::string_view sectionTitle, int32_t& status);

// The diagram display loop on the graphic g. The axis limits and steps
// (x, y, second axis) come in with the titles; the loop writes the steps of the view drawn, and restores the
// incoming ones when it draws the full view. The second axis takes part
// only when its title is not blank.
void ISOSCHAD(const GraphicArrays& g, DiagramAxes& axes, int32_t& status);

// The hooks of the plot composition's viewer dispatch.
void sectionViewer(COMPOSE::GraphicView& view, int32_t& status);
void diagramViewer(COMPOSE::GraphicView& view, int32_t& status);

void resetDisplayLoops();

}  // namespace DISPLAY
