// The plan extent of the maps of a project's grid: the grid's extent,
// optionally in centimetres for a small model, cut to the part the user
// chose, which is kept in the named array limits and in the project's cut-
// out file "clipsave.dat" (folder save of geoout).
//
// The file (read and written through toolbox/plotexport/cutout.h) holds
// the cut-out in metres, as every map that shares it reads it; a map in
// centimetres converts on reading and writing. Without it, the older
// binary cut-out file "clipsave" beside it is read the same way (it holds
// metres too) and never written. "limits" holds the map's window in its
// own unit (the map's export reads it).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace GRID {

struct PlanExtentState {
    int32_t planUnit = 0;   // 0 not asked, 1 metres, 2 centimetres
    std::string lastCutOut; // the cut-out file of the last limits dialog
};
PlanExtentState& planExtentState();
void resetPlanExtent();

// The plan limits of a parameter map after GEOPLUP: the magnifier count,
// the largest column, row and layer counts over the grids, and the
// limits (the cut-out remembered, else the grid's extent; the limits
// dialog once per cut-out file and program run), in the plan unit. A
// model of at most 50 m x 50 m is offered in centimetres (its grid lines
// then scaled by 100 in place, once: a further call on the same lines
// finds them scaled). Status 4 when the limits dialog was cancelled.
void GEOPMAX(int32_t& count, int32_t& columns, int32_t& rows, int32_t& layers, double& xmin, double& xmax,
             double& ymin, double& ymax, int32_t& status);

}  // namespace GRID
