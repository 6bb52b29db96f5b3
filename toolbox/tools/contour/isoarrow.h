// The flow arrows of a contour map of heads (the hook isoarrow): the saved
// horizontal velocities of the map's output time ("vx" and "vy" followed by
// the time label, m/s per map cell) as one arrow per selected cell with a
// value at its centre and its four corners, pointing along the velocity,
// labelled with the speed in m/d (two decimals), thinned in record order so
// that no two arrows lie closer than the spacing, into the arrow layer
// beside the contour line layer ("iso.lin" gives "iso.arr"). The velocity
// kind: 1 Darcy, 2 distance, 3 migration velocity (the layer's title).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/contours/contour_grid.h"
#include "isogrid.h"

namespace GEOISOL {

// The arguments of ISOARROW.
struct IsoarrowArguments {
    // The contour line layer file; its last three characters replaced by
    // "arr" name the arrow layer.
    std::string_view layerFile;
    // The layer selection of the map; none selects nothing.
    const LayerTable* layerSelection = nullptr;
    // The contour grid: lines, node values and node refinement numbers (nx
    // by ny, i fastest).
    std::span<const double> xLines, yLines;
    std::span<const CellRecord> keys;
    std::span<const CellGeometry> geometry;
    std::span<const float> nodeValues;
    std::span<const int32_t> nodeRefinements;
    int32_t nx = 0, ny = 0;
    // The saved result shown (its whole label or its store name): the
    // velocities vx and vy of its time are read under their store names
    // (storeName).
    std::string_view resultName;
    // Work: the velocities of the cells (one value per cell each; shorter
    // buffers give way to the routine's own).
    std::span<float> vxBuffer, vyBuffer;
    // 0: no arrows.
    int32_t arrowColour = 0;
    int32_t velocityKind = 1;
    // The arrow length at 1 m/d and the smallest distance between arrows
    // (metres); either 0: no layer.
    float standardLength = 0.0f;
    float spacing = 0.0f;
};

// Without the two
// arrays a message box says so (not in command-line mode) and no layer is
// written. Status 0, else positive after the work area's or the writer's
// message with "isoarrow" on the traceback.
void ISOARROW(const IsoarrowArguments& arguments, int32_t& status);

}  // namespace GEOISOL
