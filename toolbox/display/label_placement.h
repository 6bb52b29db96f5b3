// The call of the gauge label placement that the redraws of maps, sections,
// diagrams and time graphs make once per drawing, after they have counted
// the labelled single points of the window and before they draw the block:
// the block being drawn, the label block it fills, the gauge label list
// wanted (the "pof" list beside an exported map; blank on the screen and
// for every other graphic), the shown window, the line pitch and character
// width of the labels, and the block reader's point buffers.
#pragma once

#include <algorithm>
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

    // The block: its first capacity slots (no more than the arrays hold).
    void setBlock(std::span<const double> blockX, std::span<const double> blockY, int32_t capacity) {
        const size_t n = std::min({static_cast<size_t>(std::max(capacity, 0)), blockX.size(), blockY.size()});
        xs = blockX.first(n);
        ys = blockY.first(n);
    }
    void setLabels(std::span<double> blockX, std::span<double> blockY, int32_t capacity) {
        labelX = blockX;
        labelY = blockY;
        labelCapacity = capacity;
    }
    void setWindow(double x0, double y0, double x1, double y1) { xmin = x0, ymin = y0, xmax = x1, ymax = y1; }
    void setBuffers(std::span<double> px, std::span<double> py, int32_t points) {
        x = px;
        y = py;
        maxPoints = points;
    }
};

// The placement a redraw calls; status 0, or positive after its message.
using LabelPlacementHook = void (*)(LabelPlacement& call, int32_t& status);

}  // namespace DISPLAY
