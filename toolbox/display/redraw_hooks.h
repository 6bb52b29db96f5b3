// The full redraws through which the interactive editors of the display
// layer repaint the shown graphic after a change of view or of the block:
// the map redraw ISOSHUK, the diagram redraws (ISOSHUD, or ISOSHUE for a
// diagram without a second axis title, as the diagram loop shows it) and the
// time-graph redraw ISOSHUG. Each redraw fills its hook in the display layer's
// install(); an empty hook draws nothing and reports success, so that an
// editor still works on the points (the picture is then only what the
// editor draws itself).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace DISPLAY {

struct RedrawServices {
    // ISOSHUK: graphic name, the window to show (x min, x max, y min,
    // y max), the graphic block and its capacity, the label block and its
    // capacity, two point buffers and their capacity (scratch), two raster
    // buffers and their capacity (scratch), status.
    void (*map)(std::string_view name, double& xmin, double& xmax, double& ymin, double& ymax,
                std::span<double> xs, std::span<double> ys, int32_t capacity, std::span<double> labelX,
                std::span<double> labelY, int32_t labelCapacity, std::span<double> x, std::span<double> y,
                int32_t maxPoints, std::span<double> rasterX, std::span<double> rasterY, int32_t rasterCapacity,
                int32_t& status) = nullptr;
    // The diagram redraw: graphic name, the drawing extent (x min, x max, y min,
    // y max), the graphic block and its capacity, the label block and its
    // capacity, two point buffers and their capacity, x from, to and step,
    // y from, to and step, second-y from, to and step (a step of 0 is chosen
    // by the redraw and written back), the x, y and second-y titles (32
    // characters each), status. Sets the axis mappings of the page.
    void (*diagram)(std::string_view name, double xmin, double xmax, double ymin, double ymax, std::span<double> xs,
                    std::span<double> ys, int32_t capacity, std::span<double> labelX, std::span<double> labelY,
                    int32_t labelCapacity, std::span<double> x, std::span<double> y, int32_t maxPoints,
                    float& xFrom, float& xTo, float& xStep, float& yFrom, float& yTo, float& yStep, float& zFrom,
                    float& zTo, float& zStep, std::string_view xTitle, std::string_view yTitle,
                    std::string_view zTitle, int32_t& status) = nullptr;
    // ISOSHUG: graphic name, the drawing extent, the graphic block and its
    // capacity, the label block and its capacity, two point buffers and
    // their capacity, the time origin (seconds on the day count of GEODAD),
    // the time limits from and to (seconds after the origin), y from, to
    // and step, second-y from, to and step (steps of 0 are chosen by the
    // redraw), the time-axis code (4 characters), the y and second-y titles
    // (32 characters each), status. Sets the axis mappings of the page.
    void (*timeGraph)(std::string_view name, double xmin, double xmax, double ymin, double ymax,
                      std::span<const double> xs, std::span<const double> ys, int32_t capacity,
                      std::span<double> labelX, std::span<double> labelY, int32_t labelCapacity, std::span<double> x,
                      std::span<double> y, int32_t maxPoints, double origin, float timeFrom, float timeTo,
                      float yFrom, float yTo, float yStep, float zFrom, float zTo, float zStep, std::string_view code,
                      std::string_view yTitle, std::string_view zTitle, int32_t& status) = nullptr;
};

RedrawServices& redrawServices();

// The redraws through their hooks (map ISOSHUK, diagram ISOSHUD, time
// graph ISOSHUG); an empty hook leaves the status 0.
void repaintMap(std::string_view name, double& xmin, double& xmax, double& ymin, double& ymax, std::span<double> xs,
             std::span<double> ys, int32_t capacity, std::span<double> labelX, std::span<double> labelY,
             int32_t labelCapacity, std::span<double> x, std::span<double> y, int32_t maxPoints,
             std::span<double> rasterX, std::span<double> rasterY, int32_t rasterCapacity, int32_t& status);
void repaintDiagram(std::string_view name, double xmin, double xmax, double ymin, double ymax, std::span<double> xs,
             std::span<double> ys, int32_t capacity, std::span<double> labelX, std::span<double> labelY,
             int32_t labelCapacity, std::span<double> x, std::span<double> y, int32_t maxPoints, float& xFrom,
             float& xTo, float& xStep, float& yFrom, float& yTo, float& yStep, float& zFrom, float& zTo,
             float& zStep, std::string_view xTitle, std::string_view yTitle, std::string_view zTitle,
             int32_t& status);
void repaintTimeGraph(std::string_view name, double xmin, double xmax, double ymin, double ymax,
                      std::span<const double> xs, std::span<const double> ys, int32_t capacity,
                      std::span<double> labelX, std::span<double> labelY, int32_t labelCapacity,
                      std::span<double> x, std::span<double> y, int32_t maxPoints, double origin, float timeFrom,
                      float timeTo, float yFrom, float yTo, float yStep, float zFrom, float zTo, float zStep,
                      std::string_view code, std::string_view yTitle, std::string_view zTitle, int32_t& status);

}  // namespace DISPLAY
