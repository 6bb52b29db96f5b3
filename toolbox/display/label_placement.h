// The call of the gauge label placement that the redraws of maps, sections,
// diagrams and time graphs make once per drawing, after they have counted
// the labelled single points of the window and before they draw the block:
// the block being drawn, the label block it fills, the gauge label list
// wanted (the "pof" list beside an exported map; blank on the screen and
// for every other graphic), the shown window, the line pitch and character
// width of the labels, and the block reader's point buffers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace DISPLAY {

struct LabelPlacement {
    // The graphic block being drawn, read twice from its start; position
    // is at its end afterwards.
    std::span<const double> xs, ys;
    int32_t position = 0;
    // The label block, rewritten from its start, and its capacity in slots;
    // slots returns its fill count (0 when nothing was written).
    std::span<double> labelX, labelY;
    int32_t labelCapacity = 0;
    int32_t slots = 0;
    // The gauge label list (256 characters, blank: none wanted); blank
    // again when no line was written.
    std::string listName = std::string(256, ' ');
    // The shown window in drawing coordinates.
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
    // Line pitch and character width of the labels.
    float pitch = 0.0f, charWidth = 0.0f;
    // The block reader's point buffers and their size in points.
    std::span<double> x, y;
    int32_t maxPoints = 0;
};

// The placement a redraw calls; status 0, or positive after its message.
using LabelPlacementHook = void (*)(LabelPlacement& call, int32_t& status);

}  // namespace DISPLAY
