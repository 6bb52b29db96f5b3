// The records the redraws take in place of their long argument lists: the
// arrays of the shown graphic (as the display loops, the editors, the
// digitisers and the exports hold them) and the axes of a diagram or a
// time graph. The spans point into the caller's work-area chunks or
// vectors and are valid during the call only; the texts are the caller's
// and must outlive the call.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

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

// The axes of a diagram: minimum, maximum and step of the x axis, the y
// axis and the second value axis (z), in and out: the page opener replaces
// a step of 0 by a round step and writes rounded limits back. Titles of 32
// characters; a blank z title means no second axis.
struct DiagramAxes {
    float xmin = 0.0f, xmax = 0.0f, xstep = 0.0f;
    float ymin = 0.0f, ymax = 0.0f, ystep = 0.0f;
    float zmin = 0.0f, zmax = 0.0f, zstep = 0.0f;
    std::string_view xTitle, yTitle, zTitle;
};

// The axes of a time graph: the time origin (seconds as GEODAD counts
// them), the time limits from and to (seconds after the origin), y from, to
// and step, second-y (z) from, to and step (steps of 0 are chosen by the
// page opener), the time-axis code (4 characters), the y-axis and the
// second-y-axis titles (32 characters each). The time plot uses the y axis
// only.
struct TimeAxes {
    double origin = 0.0;
    float timeFrom = 0.0f, timeTo = 0.0f;
    float yFrom = 0.0f, yTo = 0.0f, yStep = 0.0f;
    float zFrom = 0.0f, zTo = 0.0f, zStep = 0.0f;
    std::string_view code, yTitle, zTitle;
};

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
