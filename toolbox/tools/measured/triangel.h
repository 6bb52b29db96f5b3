// The triangulation command of the measured-values tool: TRIANGEL gathers
// the constraint segments of the points table's contours, perturbation
// lines and river lines, triangulates each outer contour with the points
// inside it (or all points when there is none), removes the triangles
// outside the outer contour and inside the inner ones, writes the triangle
// file <geoout>/result/<name>.tri and the contour layer files, turns the
// corners into point indices, drops the triangles that contradict the
// bounds of standing-water points ('>' names), marks the triangles whose
// corners all carry values and shows the triangles.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace TLV {

// Everything one triangulation works on: the caller's point arrays and
// lists (indices 1-based into the point arrays), the triangle lists it
// fills and the graphic block arrays of the view.
struct TriangulationCall {
    bool newOuter = false;      // an outer contour file was just cut from the cloud
    std::string name;           // the points table's name
    std::string work;           // the last file name built
    int32_t np = 0;             // points
    int32_t riverPoints = 0;    // points of river lines (the view asks about water gauges)
    int32_t added = 0;          // points added with negative numbers (the last ones)
    int32_t riverTables = 0;    // nonzero: river lines take part without an outer contour
    int32_t pitPosition = 0;    // position of the first pit contour header in the contour list
    int32_t count = 0;          // triangles
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;  // the plot window
    std::span<int32_t> triangles, neighbours;   // three per triangle
    std::span<uint8_t> usable;                  // 1: all corners carry a value
    std::span<int32_t> contour;                 // changed while running, restored
    std::span<const int32_t> perturbation, river;
    std::span<const int32_t> number;
    std::span<const double> x, y;
    std::span<const float> value;
    std::span<const std::string> names;         // 16 characters
    std::span<const int8_t> colour, symbol;
    int32_t listCapacity = 0;       // of the lists (and of the refusals honoured)
    int32_t triangleCapacity = 0;   // triangles the lists hold
    int32_t segmentCapacity = 0;    // constraint segments
    // The graphic block and label arrays handed to the display loop.
    std::span<double> blockX, blockY;
    int32_t blockSize = 0;
    std::span<double> labelX, labelY;
    int32_t labelCapacity = 0;
    int32_t followUp = -1;          // the menu's follow-up choice
    // Set by the run: the refusals of the triangulation (0: correct).
    int32_t rejected = 0;
};

// The run. status 0 after a normal end (also when the user declines the
// view), 1 after a message ("triangel" on the traceback): ORVANTIE 10
// when the segment or triangle lists are full, 70 for a segment end
// outside its outer contour's points, 30 when a file cannot be written,
// 220 after a triangulation that had to cross a constraint (shown after
// its view, no triangle file written and the old one kept).
void TRIANGEL(TriangulationCall& call, int32_t& status);

}  // namespace TLV
