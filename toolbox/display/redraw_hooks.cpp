#include "redraw_hooks.h"

#include "display_calls.h"
#include "isoshug.h"
#include "isoshuk.h"
#include "foundation/base/subsystem.h"

namespace DISPLAY {

namespace {
RedrawStandIns g_redraws;
void resetRedraws() {
    // Assigning a fresh table puts every entry back to its null default.
    g_redraws = RedrawStandIns{};
}
}  // namespace

RedrawStandIns& redrawStandIns() {
    return g_redraws;
}

void repaintMap(const GraphicArrays& g, Window& view, int32_t& status) {
    status = 0;
    if (g_redraws.map != nullptr) return g_redraws.map(g, view, status);
    ISOSHUK(g, view, status);
}

void repaintDiagram(const GraphicArrays& g, Window& extent, DiagramAxes& axes, int32_t& status) {
    status = 0;
    if (g_redraws.diagram != nullptr) return g_redraws.diagram(g, extent, axes, status);
    editorDiagram(g, extent, axes, status);
}

void repaintTimeGraph(const GraphicArrays& g, const Window& extent, const TimeAxes& axes, int32_t& status) {
    status = 0;
    if (g_redraws.timeGraph != nullptr) return g_redraws.timeGraph(g, extent, axes, status);
    ISOSHUG(g, extent, axes, status);
}

}  // namespace DISPLAY

VELDRA_SUBSYSTEM(display_redraws, DISPLAY::resetRedraws)
