// The plan value grid of the vertical section: a rectangular grid over the
// bounding box of the section line on which the per-element values of the
// selected layers become a continuous surface, read at the points along the
// section line that the head line and the section table need.
//
//   ISOXYNC   grid lines from the edges and centres of the elements in the
//             window (values closer than 0.25 to one already taken are
//             dropped), extended by one element centre beyond each end;
//   ISORAYC   every node 1.70141e38 with tag -4, then the nodes inside an
//             element with a value -1e38 with the element's magnifier as
//             tag (-3 where two magnifiers meet); dry elements and those
//             outside the grid get the value -1e38 in the caller's array;
//   ISOWRTC   the element values on the nodes of their centres (one value
//             per centre key, the higher element number first), the marked
//             nodes without value by the contour map tool's gap filling
//             (ISOINT), then the nodes along each element's edges linear
//             between its corners and edge middles (ISOINTERC);
//   ISOIPOLC  the inverse-square-distance mean of the usable corners of the
//             grid cell of each point.
//
// Nodes (i, j), 1-based, at (j - 1) nx + (i - 1) of every node array.
// Values: 1.70141e38 outside every element with a value, -1e38 no value
// yet, anything up to 1e37 a value.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "cutcross.h"

namespace SECTIONS {

inline constexpr float kOutsideNode = 1.70141e38f;
// Grid lines per axis the section's arrays hold.
inline constexpr int32_t kPlanLines = 5000;

// The plan grid arrays of a section (released and made anew by each pass).
struct PlanGrid {
    std::vector<double> xLines, yLines;
    int32_t nx = 0, ny = 0;
    std::vector<float> values;
    std::vector<int32_t> tags;
    std::vector<uint8_t> cutX, cutY;
};

// The base-grid flags of the layer-selection mask (layer L at L - 1).
using BaseLayerFlags = std::span<const uint8_t>;

// The grid lines of the window xmin..xmax, ymin..ymax; at most capacity
// lines per axis (further values are dropped). Status 0.
void ISOXYNC(std::span<const ElementBox> boxes, double xmin, double xmax, double ymin, double ymax,
             int32_t capacity, std::vector<double>& xLines, std::vector<double>& yLines, int32_t& nx,
             int32_t& ny, int32_t& status);

// Initialises and marks the nodes (values and tags hold nx ny entries).
void ISORAYC(std::span<float> values, std::span<const float> rows, std::span<const ElementBox> boxes,
             std::span<const double> xLines, std::span<const double> yLines, std::span<float> nodes,
             int32_t nx, int32_t ny, std::span<int32_t> tags, int32_t& status);

// Fills the nodes from the elements of the flagged layers. A failure of
// the work-area block "isoint" or of the gap filling: "isowrt" on the
// traceback and its status.
void ISOWRTC(std::span<const float> values, std::span<const float> rows, std::span<const ElementBox> boxes,
             std::span<const double> xLines, std::span<const double> yLines, std::span<float> nodes,
             int32_t nx, int32_t ny, std::span<const uint8_t> cutX, std::span<const uint8_t> cutY,
             std::span<const int32_t> tags, BaseLayerFlags layers, int32_t& status);

// The node values along the edges of the elements of the flagged layers
// (at least 0.011 thick), linear between corners and edge middles; an edge
// with a node of negative tag, or a corner value not below 5e37, stays.
void ISOINTERC(std::span<const float> rows, std::span<const ElementBox> boxes, std::span<const double> xLines,
               std::span<const double> yLines, std::span<float> nodes, int32_t nx, int32_t ny,
               std::span<const int32_t> tags, BaseLayerFlags layers);

// The values at the points (px, py): a point at (0, 0) or outside the grid
// keeps its result; one whose cell has no usable corners (nor two on the
// line it lies on) gets -1e38.
void ISOIPOLC(std::span<const double> xLines, std::span<const double> yLines, std::span<const float> nodes,
              int32_t nx, int32_t ny, std::span<const double> px, std::span<const double> py,
              std::span<float> results, int32_t n);

// The lines of the window of the section line and the node arrays, made
// anew (values 1.70141e38, tags -4, no cut flags). Node arrays that cannot
// be had: GEOISOL 10 with the kilobytes missing, status positive.
void planGridLines(std::span<const double> lineX, std::span<const double> lineY, std::span<const ElementBox> boxes,
                   PlanGrid& grid, int32_t& status);
// Marks and fills the nodes of the grid from values (changed as ISORAYC
// changes them) for the flagged layers, the cut flags cleared first.
void fillPlanGrid(std::span<float> values, std::span<const float> rows, std::span<const ElementBox> boxes,
                  BaseLayerFlags layers, PlanGrid& grid, int32_t& status);

// The whole grid of a pass: lines over the window of the section line,
// node arrays made anew, marked and filled from values (changed as
// ISORAYC changes them) for the flagged layers. A failure: the status of
// the failed step.
void buildPlanGrid(std::span<const double> lineX, std::span<const double> lineY, std::span<float> values,
                   std::span<const float> rows, std::span<const ElementBox> boxes, BaseLayerFlags layers,
                   PlanGrid& grid, int32_t& status);

}  // namespace SECTIONS
