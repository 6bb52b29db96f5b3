// The river gauges of a head map (the hook isopegfl): one gauge per river
// cell of the waters listing of the shown result ("result/wa..." of the
// output folder), at the cell's centre, its value the water level, its two
// label lines the second level and the flow, its symbol 10 for a cell
// without flow, else 23 (first flag blank) or 22; appended to "iso.peg".
// All rivers, or those in the map's layers.
//
// The listing's two data layouts (the refinement in column 4, or in columns
// 4 and 5) are those of the cell-key packing switch; the switch is set for
// the reading and put back after it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/contours/contour_grid.h"
#include "isogrid.h"

namespace GEOISOL {

// The listing's file name for the result name and the day suffix, by the
// model time unit code (1 to 5: "wa" + the name from its third character +
// ".geo"; 6: "wa" + the 6-character time label + "." + the day, or
// "wa19" + yymm + "." + dd for a time label before 2000).
std::string riverListingName(std::string_view resultName, std::string_view day, int32_t timeUnit);

void ISOPEGFL(std::string_view resultName, std::string_view day, std::span<const CellRecord> keys,
              std::span<const CellGeometry> geometry, const LayerTable& layers, bool selectedRivers, bool allRivers,
              int32_t& status);

}  // namespace GEOISOL
