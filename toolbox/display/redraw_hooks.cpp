#include "redraw_hooks.h"

#include "subsystem.h"

namespace DISPLAY {

namespace {
RedrawServices g_redraws;
void resetRedraws() { g_redraws = RedrawServices{}; }
}  // namespace

RedrawServices& redrawServices() { return g_redraws; }

void repaintMap(std::string_view name, double& xmin, double& xmax, double& ymin, double& ymax, std::span<double> xs,
             std::span<double> ys, int32_t capacity, std::span<double> labelX, std::span<double> labelY,
             int32_t labelCapacity, std::span<double> x, std::span<double> y, int32_t maxPoints,
             std::span<double> rasterX, std::span<double> rasterY, int32_t rasterCapacity, int32_t& status) {
    status = 0;
    if (g_redraws.map == nullptr) return;
    g_redraws.map(name, xmin, xmax, ymin, ymax, xs, ys, capacity, labelX, labelY, labelCapacity, x, y, maxPoints,
                  rasterX, rasterY, rasterCapacity, status);
}

void repaintDiagram(std::string_view name, double xmin, double xmax, double ymin, double ymax, std::span<double> xs,
             std::span<double> ys, int32_t capacity, std::span<double> labelX, std::span<double> labelY,
             int32_t labelCapacity, std::span<double> x, std::span<double> y, int32_t maxPoints, float& xFrom,
             float& xTo, float& xStep, float& yFrom, float& yTo, float& yStep, float& zFrom, float& zTo,
             float& zStep, std::string_view xTitle, std::string_view yTitle, std::string_view zTitle,
             int32_t& status) {
    status = 0;
    if (g_redraws.diagram == nullptr) return;
    g_redraws.diagram(name, xmin, xmax, ymin, ymax, xs, ys, capacity, labelX, labelY, labelCapacity, x, y,
                      maxPoints, xFrom, xTo, xStep, yFrom, yTo, yStep, zFrom, zTo, zStep, xTitle, yTitle, zTitle,
                      status);
}

void repaintTimeGraph(std::string_view name, double xmin, double xmax, double ymin, double ymax,
                      std::span<const double> xs, std::span<const double> ys, int32_t capacity,
                      std::span<double> labelX, std::span<double> labelY, int32_t labelCapacity,
                      std::span<double> x, std::span<double> y, int32_t maxPoints, double origin, float timeFrom,
                      float timeTo, float yFrom, float yTo, float yStep, float zFrom, float zTo, float zStep,
                      std::string_view code, std::string_view yTitle, std::string_view zTitle, int32_t& status) {
    status = 0;
    if (g_redraws.timeGraph == nullptr) return;
    g_redraws.timeGraph(name, xmin, xmax, ymin, ymax, xs, ys, capacity, labelX, labelY, labelCapacity, x, y,
                        maxPoints, origin, timeFrom, timeTo, yFrom, yTo, yStep, zFrom, zTo, zStep, code, yTitle,
                        zTitle, status);
}

}  // namespace DISPLAY

VELDRA_SUBSYSTEM(display_redraws, DISPLAY::resetRedraws)
