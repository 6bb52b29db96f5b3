// Contour polygons of a points table: its outer contours shown, edited and
// saved as the devastation outline (FLACONMX), and the triangulated values
// cut at a level into the water-surface outline (FLACON). Both build a new
// graphic block: "*file:" comment lines, the frame twice and the layer
// "Contour" ("Kontur" in German), then the lines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/contours/pit_outline.h"

namespace TLV {

// The most polylines a cut keeps, and the most contour vertices raised.
inline constexpr size_t kContourPolylines = 1000;
inline constexpr size_t kRaisedVertices = 5000;
// Polylines longer than this are thinned (ISOSPOOL, step 0.2) before drawing.
inline constexpr int32_t kThinnedAbove = 4500;

// What FLACON works on: the table's name N, the points (values raised on
// the outer contour during the call and restored), the triangles (three
// 1-based point indices each), the contour list with its bound (records
// starting at or before position bound, 1-based, have their vertices
// raised; the first record always), the level, the chaining tolerance and
// the scratch arrays handed to the viewer.
struct ContourCut {
    std::string name;
    std::span<const double> x, y;
    std::span<float> value;
    std::span<const int32_t> triangles;
    int32_t triangleCount = 0;
    std::span<const int32_t> contour;
    int32_t bound = 0;
    float level = 0.0f;
    double tolerance = 0.05;
    std::span<double> scratchX, scratchY;
};

// The polylines of the cut, as drawn: in decreasing order of vertex count
// (equal counts in the order found), each closed when its ends lie closer
// than the tolerance by |dx| + |dy|. full is set when the polyline table
// filled and pieces of the level were left out.
struct CutPolyline {
    std::vector<double> x, y;
    bool closed = false;
};
std::vector<CutPolyline> cutPolylines(ContourCut& cut, size_t& segments, bool& full, int32_t& status);

// The cut of the level shown as areas (closed polylines) and, when the
// user wants them, lines (open ones), and on request saved as
// <geoout>/isoline/N.blh: the first element with the level and N, closed
// elements as areas (colour 6, or 0 when inside the first), open ones as
// lines. Fewer than 5 cut segments: a box says no contour can be built
// (status 0). A full polyline table: a box says the rest of the level is
// left out. status 1 after a failing service ("flacon").
void FLACON(ContourCut& cut, int32_t& status);

// The outer contours of <geoout>/isoline/N.con shown in the viewer (with
// the label N at their mean) and on request saved with the connection
// value the user gives (lowest..highest, Cancel: lowest) as
// <geoout>/isoline/N.bln, lines the user drew included. A missing N.con:
// ORVANTIE 20 with its path. status 1 after a failure ("flaconmx").
void FLACONMX(std::string_view name, float lowest, float highest, std::span<double> scratchX,
              std::span<double> scratchY, int32_t& status);

}  // namespace TLV
