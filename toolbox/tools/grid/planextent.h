// The plan extent of the maps of a project's grid: the grid's extent,
// optionally in centimetres for a small model, cut to the part the user
// chose, which is kept in the named array limits and in the project's cut-
// out file "clipsave.dat" (folder save of geoout).
//
// "clipsave.dat" holds four lines: "*   xmin    xmax", the x minimum and
// maximum, "*   ymin    ymax", the y minimum and maximum. The numbers are
// written free-format with three decimals, so that coordinates of eight
// and more digits keep their places, and read back as numbers at full
// precision (any spacing, a decimal comma too); an older file of integers
// in fields of eight reads the same way. The file holds the cut-out in
// metres, as every map that shares it reads it; a map in centimetres
// converts on reading and writing. "limits" holds the map's window in
// its own unit (the map's export reads it).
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

// The path of the project's cut-out file.
bool cutOutPath(std::string& path, int32_t& status);
// Reads lines 2 and 4; false with TALVERON 20 when the file cannot be read
// or has fewer than four lines. A line whose numbers do not read leaves
// limits as they were (true).
bool readCutOut(const std::string& path, std::array<double, 4>& limits, int32_t& status);
// Writes the file complete beside its place and renames it there; false
// with TALVERON 30 when it cannot.
bool writeCutOut(const std::string& path, const std::array<double, 4>& limits, int32_t& status);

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
