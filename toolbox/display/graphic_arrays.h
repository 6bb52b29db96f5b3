// The records the redraws take in place of their long argument lists: the
// arrays of the shown graphic (as the display loops, the editors, the
// digitisers and the exports hold them), the axes of a diagram or a time
// graph (those of the page openers), the drawing block and the snap lines. The spans point into the caller's work-area chunks or
// vectors and are valid during the call only; the texts are the caller's
// and must outlive the call.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "toolbox/compose/pageaxes.h"

namespace DISPLAY {

// The shown graphic and the arrays a redraw works on.
struct GraphicArrays {
    std::string_view name;                 // file name of the shown graphic (used as 256 characters)
    std::span<double> isoxgraf, isoygraf;  // the graphic block (a map redraw shifts and restores it)
    int32_t blockCapacity = 0;             // slots of the block arrays (handed to the label placement)
    std::span<double> labelX, labelY;      // receive the label block
    int32_t labelCapacity = 0;             // slots of the label arrays
    std::span<double> xWork, yWork;        // points of one element (scratch)
    int32_t workCapacity = 0;              // points the work arrays hold
    std::span<double> rasterX, rasterY;    // raster buffer of a map (scratch; none for the other kinds)
    int32_t rasterCapacity = 0;            // pixels the raster buffer holds
};

// The axes of a diagram and of a time graph, as the page openers take
// them (pageaxes.h).
using COMPOSE::DiagramAxes;
using COMPOSE::TimeAxes;

// The drawing block of the graphic editor and the drawing routine (the
// layout of the graphic block): its X and Y slots and its capacity. Its
// fill position (slots in use) travels beside it, in and out.
struct DrawingBlock {
    std::span<double> drawX, drawY;
    int32_t drawCapacity = 0;
};

// The snap lines of the drawing routine: X and Y slots, the selectable
// byte of every slot and the capacity in slots.
struct SnapLines {
    std::span<double> snapX, snapY;
    std::span<uint8_t> snapSelectable;
    int32_t snapCapacity = 0;
};

}  // namespace DISPLAY
