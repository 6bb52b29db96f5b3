// Tool 1, Dedadur: the hydrographs of the current saved run. It asks
// whether the measured gauge values or the run's results are wanted (only
// when the project has a gauge readings table), loads the saved run's
// hydrograph files (INPGANG) and runs the hydrograph menu of the run
// (TLVGSHUP) inside the work-area block "tlvgshup".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace HYDROGRAPH {

void DEDADUR(int32_t& status);

// The hydrograph menu of the loaded run: the kinds of series the run holds,
// the objects of a kind, one graph per object; it ends when the user
// leaves the kind menu. The units are the run's as the loader chose them.
void TLVGSHUP(int32_t timeUnit, int32_t flowUnit, int32_t n, int32_t nspec, int32_t nextra, int32_t npair,
              std::string_view densityUnit, int32_t& status);

// The hydrograph menu of two runs (the variant comparison): the same kinds
// of the loaded (current) run, its graphs of heads, flows, single-component
// densities, rivers, groups, balances and observation wells drawn beside
// the same objects of the comparison run (comparisonPath: its
// gangline.inf; comparisonName: the legend text of its curves), the other
// graphs of the current run alone; no "h and Q" and no flows-only
// limnology. The work-area block is the caller's ("tlcgshup").
void TLCGSHUP(std::string_view comparisonPath, std::string_view comparisonName, int32_t timeUnit, int32_t flowUnit,
              int32_t n, int32_t nspec, int32_t nextra, int32_t npair, std::string_view densityUnit,
              int32_t& status);

// The hydrograph menu of the run the loader read (INPGANG): the graphic
// block made, the work-area block "tlvgshup" opened (with a comparison
// run "tlcgshup"), the count of output times and the density unit taken,
// then TLVGSHUP, or with comparisonPath (the comparison run's
// gangline.inf) not empty TLCGSHUP with the comparison run named
// comparisonName. status 0, or positive after a failure.
void loadedRunMenu(std::string_view comparisonPath, std::string_view comparisonName, int32_t& status);

// The partial-density unit of the program run (blank until a branch sets
// it) and its index 1 to 6 in the unit list, derived from the text when
// the saved-run branch set the text (0 for a text that is no unit).
struct DedadurUnits {
    std::string densityText;
    int32_t densityIndex = 0;
};
DedadurUnits& dedadurUnits();
int32_t densityIndexOf(std::string_view text);

// Registers Dedadur, Tlvgprep, Vivedede and Tlvgangp with the tool list.
void install();

}  // namespace HYDROGRAPH
