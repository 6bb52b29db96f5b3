// The kinds of the series of a loaded run, counted from their names in
// "georbn" as both hydrograph menus (graphs and tables) count them: the
// boundary conditions come first, then the filter wells, then the surface
// waters. A name blank from its fourth character on after the first word-7
// series (boundary conditions and wells) is a surface water; otherwise a
// name whose characters 11 and 12 are blank is a filter well; any other is
// a boundary condition.
#pragma once

#include <cstdint>
#include <string>

namespace HYDROGRAPH {

struct SeriesKinds {
    int32_t nBC = 0, nFW = 0, nSW = 0;
    int32_t names = 0;  // entries of "georbn" (0 without it)
};

// Counts the kinds (nodesAndWells: header word 7). False with the work
// area's status after a failed read.
bool countSeriesKinds(int32_t nodesAndWells, SeriesKinds& kinds, int32_t& status);

}  // namespace HYDROGRAPH
