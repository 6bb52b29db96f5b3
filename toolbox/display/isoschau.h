// The map display loop: shows a map held in the graphic block on the
// screen window and lets the user zoom by a dragged rectangle, zoom back
// (ten levels), return to the full view, switch layers, edit, draw and
// leave. The loop calls its redraw (mapLoopRedraw, ISOSHUK), the graphic
// editor (editMap, ISOEDIT), the drawing routine (mapLoopDraw, ISODRAW) and
// the label-block reader (COMPOSE::ISOLAB) directly; a test that watches or
// fails one of them puts its stand-in into mapLoopStandIns() (the program
// sets none).
//
// The zoom history keeps world coordinates of the map (the values of the
// data), never page coordinates: whatever an editor or a redraw leaves in
// the view window, the loop takes the view anew from the history entry of
// the current zoom depth after every edit, drawing and zoom back.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "display_state.h"
#include "toolbox/compose/isograph.h"

namespace DISPLAY {

// What the map loop hands to its redraw, editor and drawing routine.
struct MapLoopCall {
    std::string_view name;                  // graphic name
    Window view{};                          // the view window to draw
    std::span<double> blockX, blockY;       // isoxgraf, isoygraf
    int32_t blockSize = 0;
    std::span<double> labelX, labelY;       // the label block
    int32_t labelCapacity = 0;
    std::span<double> pointsX, pointsY;     // point work arrays
    int32_t pointCapacity = 0;
    std::span<double> scratch[5];           // 4 x 100,000 and 12,500 reals
    std::span<double> rasterX, rasterY;     // 2 x 5,000,000 reals
    int32_t* firstKept = nullptr;           // set to 0 at every entry
    int32_t* secondKept = nullptr;          // kept from call to call
};

struct MapLoopStandIns {
    void (*redraw)(MapLoopCall& call, int32_t& status) = nullptr;  // for ISOSHUK
    void (*edit)(MapLoopCall& call, int32_t& status) = nullptr;    // for ISOEDIT
    void (*draw)(MapLoopCall& call, int32_t& status) = nullptr;    // for ISODRAW
    // Reads the graphic's label and legend files into isolab/isoleg.
    void (*labels)(std::string_view name, int32_t scale, int32_t& status) = nullptr;  // for ISOLAB
};
MapLoopStandIns& mapLoopStandIns();

// Words of the loop's scratch arrays.
inline constexpr int32_t kScratchWords = 100000;
inline constexpr int32_t kTemplateWords = 12500;
inline constexpr int32_t kRasterWords = 5000000;

// The loop; returns when the user leaves the graphic (status 0) or after a
// failure (positive, "isoschau" on the traceback).
void ISOSCHAU(std::string_view name, std::span<double> px, std::span<double> py, int32_t pointCapacity,
              std::span<double> xs, std::span<double> ys, int32_t blockSize, std::span<double> labelX,
              std::span<double> labelY, int32_t labelCapacity, int32_t& status);

// The viewer hook of the plot composition.
void mapViewer(COMPOSE::GraphicView& view, int32_t& status);

void resetMapLoop();

}  // namespace DISPLAY
