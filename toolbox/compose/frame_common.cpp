#include "frame_common.h"

#include <array>

#include "axisscale.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graline.h"
#include "pagefurniture.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "pagestate.h"

namespace COMPOSE {

void selectCoordinateLayer() {
    if (TLV::DRAW.device == TLV::kDeviceArcView || TLV::DRAW.device == TLV::kDeviceDxf) selectCoordinatesLayer();
}

bool frameTexts() {
    return TLV::LAYERS.gridState <= 2;
}

bool frameGridLines() {
    return TLV::LAYERS.gridState <= 1;
}

void frameText(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour) {
    if (!frameTexts()) return;
    const std::string shown = FIXEDTEXT::trimRight(text);
    // A blank title leaves nothing to see; no device gets an empty text.
    if (shown.empty()) return;
    TLV::GRATXTP(x, y, angle, anchor, shown, colour);
}

void frameGridLine(double x0, double y0, double x1, double y1, bool store, bool vertical) {
    if (!frameGridLines()) return;
    const std::array<double, 2> x{x0, x1}, y{y0, y1};
    TLV::GRALPW(0.0f);
    TLV::GRAFCT(x, y, 2, 2, 0, 9);
    TLV::GRALPW(1.0f);
    if (!store) return;
    if (vertical) {
        PAGE.gridLines.recordVertical(x0, x1, y0, y1);
    } else {
        PAGE.gridLines.recordHorizontal(x0, x1, y0, y1);
    }
}

void sideValueLabels(const TickTable& ticks, double xmin, double xmax, double ymin, double ymax, bool right,
                     bool mirror, int32_t colour, bool drawGrid, bool store) {
    const int32_t n = ticks.count;
    if (n < 0) return;
    const double w = TLV::DRAW.charWidth;
    // Left side: angle 90, anchor codes 8 (first), 7 (inner), 6 (last);
    // right side: angle 270, codes 6, 7, 8.
    auto write = [&](double y, int32_t which, const std::string& text) {
        auto put = [&](bool atRight) {
            const int32_t codes[3] = {atRight ? 6 : 8, 7, atRight ? 8 : 6};
            frameText(atRight ? xmax + 0.25 * w : xmin - 0.25 * w, y, atRight ? 270.0f : 90.0f, codes[which], text,
                      colour);
        };
        put(right);
        if (mirror) put(!right);
    };
    const auto& label = ticks.labels;
    const auto& at = ticks.positions;
    // A label written sideways keeps one letter's room to the label below
    // it, and the inner labels stand at every s-th tick, s the smallest
    // stride at which each of them has that room: an axis whose ticks lie
    // closer than its labels are long is labelled evenly (every second
    // tick, say), never with labels run together or one left out between
    // two written ones.
    const auto length = [&](int32_t i) { return static_cast<double>(textLength(label[static_cast<size_t>(i)])); };
    const auto fits = [&](int32_t i, double e) { return at[static_cast<size_t>(i)] - (0.5 * length(i) + 1.0) * w > e; };
    const double firstEnd = ymin + length(0) * w;
    int32_t stride = n;
    for (int32_t s = 1; s < n && stride == n; ++s) {
        double e = firstEnd;
        bool all = true;
        for (int32_t i = s; i < n && all; i += s) {
            all = fits(i, e);
            e = at[static_cast<size_t>(i)] + 0.5 * length(i) * w;
        }
        if (all) stride = s;
    }
    write(ymin, 0, label[0]);
    double e = firstEnd;
    if (n == 0) return;
    for (int32_t i = 1; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        if (drawGrid) frameGridLine(xmin, at[k], xmax, at[k], store, false);
        if (i % stride == 0) {
            write(at[k], 1, label[k]);
            e = at[k] + 0.5 * length(i) * w;
        }
    }
    const auto last = static_cast<size_t>(n);
    if (ymax - (length(n) + 1.0) * w > e) write(ymax, 2, label[last]);
}

void leftValueLabels(const TickTable& ticks, double xmin, double xmax, double ymin, double ymax, bool first) {
    const int32_t n = ticks.count;
    if (n < 0) return;
    const double x = xmin - 0.1 * TLV::DRAW.charWidth;
    if (first) frameText(x, ymin, 0.0f, 6, ticks.labels[0], 1);
    if (n == 0) return;
    for (int32_t i = 1; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        frameGridLine(xmin, ticks.positions[k], xmax, ticks.positions[k], true, false);
        frameText(x, ticks.positions[k], 0.0f, 5, ticks.labels[k], 1);
    }
    frameText(x, ymax, 0.0f, 4, ticks.labels[static_cast<size_t>(n)], 1);
}

int32_t textLength(std::string_view text) {
    const size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? 0 : static_cast<int32_t>(end + 1);
}

bool isBlankText(std::string_view text) {
    return textLength(text) == 0;
}

}  // namespace COMPOSE
