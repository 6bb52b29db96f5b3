// Where the mapped aquifer exists, on a contour map (the hook isobln): the
// project's topography layer clipped to the map (".top" beside the
// blanking layer), the aquifer extent as lines along the contour grid where
// the aquifer ends (in the blanking layer "iso.bln") or, with a background
// colour, as its filled cells (".bls"), and the outline of the union of the
// empty cells (the aquifer there but dry) in the blanking layer.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "contour_grid.h"
#include "isogrid.h"

namespace GEOISOL {

// capacity: the segments an outline may have (the caller's point buffers'
// size); more is GEOISOL 110 with the count. cellMarks: one entry per
// (refinement 0..M, column 1..c, row 1..r), the refinement varying fastest.
void ISOBLN(std::span<const CellRecord> keys, std::span<const CellGeometry> geometry, int32_t layer,
            const LayerTable& layers, double xmin, double xmax, double ymin, double ymax,
            std::span<float> nodeValues, int32_t nx, int32_t ny, std::span<int32_t> nodeMarks,
            std::span<const double> xlines, std::span<const double> ylines, std::span<double> chunk1,
            std::span<double> chunk2, std::string_view blnPath, std::span<float> cellMarks, int32_t refinementMax,
            int32_t columnMax, int32_t rowMax, int32_t backgroundColour, int32_t& status);

}  // namespace GEOISOL
