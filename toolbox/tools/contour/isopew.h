// The gauge layer of a contour map of a saved run (the hooks isopew and
// isopewi): the observation wells, protection targets and boundary gauges
// measured within the time window around the map's date, each with the
// value computed at its filter cells and its measured date and value as
// label lines, coloured by how the two compare; on request the database
// values of the map as texts. Appended to "iso.peg" behind what the
// boundary and well layer wrote.
//
// Colours of an observation well on a head map: 9 when its measured value
// carries a flag character; else, with a tolerance t, 2 when computed <
// measured - t, 4 when computed > measured + t; else 1.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/contours/contour_grid.h"
#include "geoisol_services.h"
#include "isogrid.h"

namespace GEOISOL {

// One gauge of the map as the gauge layer leaves it for the map display:
// its name (16 characters), position and two values (which by kind: the
// computed and the measured head of an observation well, the measured
// value of a boundary gauge).
struct GaugeRecord {
    std::string name;
    float x = 0.0f, y = 0.0f, first = -1e38f, second = -1e38f;
};
// The gauges of the last map that drew gauges; grows as the map needs.
struct GaugeTable {
    std::vector<GaugeRecord> gauges;
};
extern GaugeTable GAUGE_TABLE;
void resetGaugeTable();

// The map's date from its result name: "h_" (heads) or "r" (concentrations)
// and yyyymm (or yymm with the year above 8000 as yy + 1900) behind the
// first two characters: the first of that month; blank when the name gives
// none, and in a run in time units (timeUnit 1 to 5), whose names hold the
// whole number of units of their time (h_31536000), no date.
std::string gaugeMapDate(std::string_view resultName, bool headMap, int32_t timeUnit);

// elementCount: the elements already in "iso.peg" for this map (0: the
// file is made anew, else appended to), counted on; targets: the map's
// protection targets.
void ISOPEW(const IsopewArguments& arguments, int32_t& elementCount, std::vector<ProtectionTarget>& targets,
            int32_t& status);

// The same, the gauges of the map chosen by the layer of their cell.
void ISOPEWI(const IsopewArguments& arguments, int32_t& elementCount, std::vector<ProtectionTarget>& targets,
             int32_t& status);

}  // namespace GEOISOL
