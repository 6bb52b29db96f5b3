#include "linework_hooks.h"

#include <array>

#include "graline.h"
#include "graprim.h"
#include "grastate.h"

namespace COMPOSE {

LineWorkHooks& lineWorkHooks() {
    static LineWorkHooks hooks;
    return hooks;
}

void labelledLine(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind, int32_t colour,
                  std::string_view text, int32_t labelColour, bool& reset) {
    if (auto* hook = lineWorkHooks().labelledLine) return hook(x, y, n, lineKind, colour, text, labelColour, reset);
    if (TLV::DRAW.lineWidth == 2) TLV::GRALPW(1.0f);
    const int32_t kind = lineKind == 3 || lineKind == 5 ? 1 : lineKind == 4 || lineKind == 6 ? 2 : lineKind;
    TLV::GRAFCT(x, y, n, kind, 0, colour);
}

void areaLabel(std::span<const double> x, std::span<const double> y, int32_t n, std::string_view text, double xmin,
               double xmax, double ymin, double ymax) {
    if (auto* hook = lineWorkHooks().areaLabel) hook(x, y, n, text, xmin, xmax, ymin, ymax);
}

void fillRectangle(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t pattern) {
    if (auto* hook = lineWorkHooks().fillRectangle) return hook(x, y, colour, pattern);
    const std::array<double, 5> px{x[0], x[1], x[1], x[0], x[0]};
    const std::array<double, 5> py{y[0], y[0], y[1], y[1], y[0]};
    TLV::GRAPFL(px, py, 5, colour, 0, pattern);
}

}  // namespace COMPOSE
