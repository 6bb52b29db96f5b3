// Contour tracing of the contour map tool: the contour lines of one level
// traced through the node values of the contour grid (ISOLINXY) and the
// segments of one cell (ISOVIER), through the tracing shared with the engine
// (contour_trace.h) under the tool box's rules: segment ends in thousandths
// of the coordinate unit, a predecessor within 1 in x and 15 in y, a join
// within a Manhattan distance of 15.
//
// Element boxes are found with the nearest-grid-line lookup (ISOSUCH).
// What is the tool's own: the choice of the elements (the covering rule of
// the free nodes, the tracing rule with the layer table or, for the marked
// elements of layer selector 0, the end of each vertical stack), the
// thinning step worked out from the element boxes on the first level of a
// map, the line style from the line type number, and the comparison pass
// (pass 3 appends its lines to the existing file as compare lines).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/contours/contour_trace.h"

namespace GEOISOL {

// The arrays of one map that every level reads or shares (Part of the
// construction's working storage, kept for all levels of a map).
struct TracingMap {
    std::span<const double> gx, gy;          // grid lines, nx and ny
    std::span<const int32_t> keys;           // element key table, 8 words per element
    std::span<const double> geometry;        // element geometry, 4 doubles per element
    std::span<const uint8_t> layerTable;     // 127 entries per refinement number, (layer, ref) at 127 ref + layer - 1
    std::span<const float> nodes;            // node values nx ny
    std::span<const uint8_t> cutX, cutY;     // perturbation flags nx ny
    std::span<const int32_t> marks;          // node marks nx ny
    std::span<uint8_t> freeNodes;            // work: nx ny
    std::span<uint8_t> centreUsed;           // work: nx ny
    std::span<int32_t> segmentX, segmentY;   // segment store: 2 per segment
    std::span<double> pointX, pointY;        // point buffers of a line
    std::span<const float> levels;           // the map's level list
    bool descending = false;                 // which end of a stack of marked elements is traced
    // Element neighbour table (fields per element in neighbourWidth: field 1
    // the first position in the list, fields 2 to 7 the counts x+, y+, z+,
    // x-, y-, z-) and list; both empty when the run has none.
    std::span<const int32_t> neighbourTable;
    int32_t neighbourWidth = 7;
    std::span<const int32_t> neighbourList;
};

// Traces one level and writes its lines (value: the level passed in; width
// code and line type from the line type number; kind 0; text " "). The
// level may be shifted off the node values (written back). firstCall: set
// by the caller before the first level of a map, cleared here. A full
// segment store: GEOISOL 10 with the value 16, positive status, nothing of
// this level written.
void ISOLINXY(std::string_view file, int32_t layerSelector, const TracingMap& map, float& level, int32_t colour,
              int32_t lineType, bool& firstCall, int32_t& status);

// The segments of one cell into the store (count in and out), the tool
// box's rules; edges: bottom, left, right, top (true: not crossed; a
// thinned crossing sets its flag).
void ISOVIER(float level, float thinning, const CONTOURTRACE::Cell& cell, std::array<int32_t, 4>& edges,
             std::span<int32_t> segmentX, std::span<int32_t> segmentY, int32_t& count, int32_t& status);

// The width code and the line type of a line type number: above 10 the
// units digit and the tens; else 2 and the number.
void lineStyle(int32_t number, int32_t& width, int32_t& type);

// The thinning step of a map (first level): 10000 unless the layer
// selector is not 0, thinning is not switched off and the rounded levels
// run as consecutive integers; then the largest number of levels spanned by
// an element box edge (from the corner (i1, j1) to (i2, j1) and to (i1,
// j2)), 10000 when that is 5 or more.
float thinningStep(int32_t layerSelector, const TracingMap& map);

}  // namespace GEOISOL
