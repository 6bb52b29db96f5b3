#include "redraw_hooks.h"

#include "subsystem.h"

namespace DISPLAY {

namespace {
RedrawServices g_redraws;
void resetRedraws() { g_redraws = RedrawServices{}; }
}  // namespace

RedrawServices& redrawServices() { return g_redraws; }

void repaintMap(const GraphicArrays& g, Window& view, int32_t& status) {
    status = 0;
    if (g_redraws.map == nullptr) return;
    g_redraws.map(g, view, status);
}

void repaintDiagram(const GraphicArrays& g, Window& extent, DiagramAxes& axes, int32_t& status) {
    status = 0;
    if (g_redraws.diagram == nullptr) return;
    g_redraws.diagram(g, extent, axes, status);
}

void repaintTimeGraph(const GraphicArrays& g, const Window& extent, const TimeAxes& axes, int32_t& status) {
    status = 0;
    if (g_redraws.timeGraph == nullptr) return;
    g_redraws.timeGraph(g, extent, axes, status);
}

}  // namespace DISPLAY

VELDRA_SUBSYSTEM(display_redraws, DISPLAY::resetRedraws)
