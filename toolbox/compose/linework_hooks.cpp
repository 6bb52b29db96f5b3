/*
 * Sends labelled lines, area labels and filled rectangles either to a replacement set in a shared
 * table of hooks or to the standard drawing routine. Each call looks at the table anew, so a hook
 * takes effect from the next call until the reset puts a default table back.
 */
#include "linework_hooks.h"

#include <string>

#include "foundation/base/subsystem.h"

namespace COMPOSE {

LineWorkHooks& lineWorkHooks() {
    // Created at the first call and returned by reference, so callers change the one shared table.
    static LineWorkHooks hooks;
    return hooks;
}

void singleTextLine(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind,
                    int32_t colour, std::string_view text, int32_t labelColour, bool& reset) {
    // Goes straight to GRALINB without looking at the table, so a labelledLine hook can call it
    // without coming back to itself.
    const std::string texts[1] = {std::string(text)};
    GRALINB(x, y, n, lineKind, colour, texts, labelColour, 1, reset);
}

void labelledLine(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind, int32_t colour,
                  std::string_view text, int32_t labelColour, bool& reset) {
    // A hook replaces the standard drawing entirely and takes over the caller's reset flag.
    if (auto* hook = lineWorkHooks().labelledLine) return hook(x, y, n, lineKind, colour, text, labelColour, reset);
    singleTextLine(x, y, n, lineKind, colour, text, labelColour, reset);
}

void areaLabel(std::span<const double> x, std::span<const double> y, int32_t n, std::string_view text, double xmin,
               double xmax, double ymin, double ymax) {
    if (auto* hook = lineWorkHooks().areaLabel) return hook(x, y, n, text, xmin, xmax, ymin, ymax);
    GRAPTXT(x, y, n, text, xmin, xmax, ymin, ymax);
}

void fillRectangle(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t pattern) {
    if (auto* hook = lineWorkHooks().fillRectangle) return hook(x, y, colour, pattern);
    GRAFIL(x, y, colour, pattern);
}

}  // namespace COMPOSE

namespace {

void resetLineWorkHooks() {
    COMPOSE::lineWorkHooks() = COMPOSE::LineWorkHooks{};
}

}  // namespace

VELDRA_SUBSYSTEM(line_work_hooks, resetLineWorkHooks)
