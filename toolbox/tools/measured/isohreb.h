// Standing waters in the isoline plan: for every standing water of a points
// table (a remaining pit lake or another lake, with its water level) the
// user settles once how it enters the plan, its shore line is kept in step
// with its level, and the pit-contour file <geoout>isoline/<table>.res is
// written anew for the triangulation and the plan.
//
// Treatments (the choice list's entries, 17 characters each):
//   1 integrated   the shore line with the level brought into the surface
//   2 view waters  the shore line drawn
//   3 view devast  the devastation outline drawn
//   4 blank devast the plan's isolines masked inside the devastation
//   5 2 + 3, 6 2 + 4, 7 do nothing.
// Files of a water (its stem: the name up to a "_" after its first
// character, else the whole name, trailing blanks cut):
//   <geoout>isoline/<stem>.blh  shore line (ISOHECON, isohecon.h): the value
//                               of its first element the level it was
//                               built for, the others -1e38;
//   <geoout>isoline/<stem>.bln  devastation outline; a text element in it
//                               marks the position of the water's label;
//   <geoout>result/<stem>.tri   the triangle file of the water's contour
//                               table (its count is read here).
// The pit-contour file holds the layer element "Wasserflaechen"
// ("Reservoir"), the devastation elements of the waters treated 3 to 6
// (each after the comment "*isel: " and the code), the shore line elements
// of the waters treated 1, 2, 5 and 6 (after "*isel: 1, h=" and the level
// in 8 columns with 2 decimals for 1, else "*isel: " and the code) and a
// label element for each water whose label is marked.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace TLV {

constexpr int32_t kMaxStandingWaters = 250;

// What lives as long as the tool box: the treatment of each water of the
// list (0 not decided yet), its label mark and label position.
struct StandingWaterState {
    std::array<int32_t, kMaxStandingWaters> code{};
    std::array<bool, kMaxStandingWaters> label{};
    std::array<double, kMaxStandingWaters> labelX{}, labelY{};
};
extern StandingWaterState STANDINGWATERS;
void resetStandingWaters();

// The stem of a water's files.
std::string waterStem(std::string_view name);

// One call: the list (names of 8 characters and levels; a list of more
// than 250 waters is cut to the first 250 after an information that says
// so), the extent of the table's points, the work arrays for the elements
// read from line graphics files, the pit-contour file, the reset flag (all
// treatments undecided first). changed is set when a shore line had to be
// built anew for another level (or carried no level): the table's triangle
// file is then out of date.
struct StandingWaterStep {
    std::span<const std::pair<std::string, float>> waters;
    bool changed = false;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    std::span<double> x, y;
    std::string pitFile;
    bool reset = false;
};

// The step. Failures, "isohreb" on the traceback, status 1: ORVANTIE 10
// when the work area lacks room for a construction, 20 when a shore line
// or triangle file cannot be asked for, read or deleted, 120 when the user
// cancels the choice; a called routine's failure is passed on. Treatments
// stored before a failure stay.
void ISOHREB(StandingWaterStep& step, int32_t& status);

}  // namespace TLV
