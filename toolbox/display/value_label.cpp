#include "value_label.h"

#include <algorithm>
#include <string>

#include "toolbox/compose/gralinb.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "foundation/base/utilit90.h"

namespace DISPLAY {

using TLV::DRAW;

void drawValueLabel(std::vector<std::array<double, 2>>& placed, double x, double y, float value,
                    std::string_view name, int32_t colour, const ValueLabelStyle& style) {
    if (!TLV::takeValueLabelPlace(placed, x, y)) return;
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    const double upper = y + 0.75 * h, lower = y - 0.75 * h;
    const std::string valueText = TLV::valueLabelText(value);
    const bool hasName = !name.empty(), hasValue = !valueText.empty();
    if (!hasName && !hasValue) return;
    const int32_t longest = std::max(hasName ? LENGTH_S(name) : 0, hasValue ? LENGTH_S(valueText) : 0);
    const double half = 0.5 * (static_cast<double>(longest) + 1.0) * w;
    const double bottom = (hasValue ? lower : upper) - 0.5 * h, top = (hasName ? upper : lower) + 0.5 * h;
    // A label near the frame is moved inside it whole, by the device's own
    // letters (a DXF's at 1:50000 twice the window's would put a name over
    // the frame, where the file drops it).
    const auto [dx, dy] = TLV::valueLabelShift(x - half, x + half, bottom, top);
    const double x0 = x + dx - half, x1 = x + dx + half, y0 = bottom + dy, y1 = top + dy;
    if (style.polygonBox && hasName) {
        const double bx[5] = {x0, x1, x1, x0, x0}, by[5] = {y0, y0, y1, y1, y0};
        TLV::GRAPFL(bx, by, 5, DRAW.background, 1, 0);
    } else {
        const std::array<double, 2> bx{x0, x1}, by{y0, y1};
        COMPOSE::GRAFIL(bx, by, DRAW.background, 0);
    }
    if (style.beforeTexts) style.beforeTexts();
    if (hasName) TLV::GRATXTP(x + dx, upper + dy, 0.0f, 1, name, colour);
    if (hasValue) TLV::GRATXTP(x + dx, lower + dy, 0.0f, 1, valueText, colour);
}

}  // namespace DISPLAY
