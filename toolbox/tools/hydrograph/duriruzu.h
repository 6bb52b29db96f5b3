// Tool 2, Duriruzu: the hydrographs and balances of the current project's
// saved run as semicolon text tables (geotabl.h). It loads the run's
// hydrograph files with the table tool's loader (INPGASCI), asks once
// whether the tables get a decimal comma or a decimal point, and runs the
// table menu TLVGTABL inside the work-area block "tlvtabl".
#pragma once

#include <cstdint>

namespace HYDROGRAPH {

void DURIRUZU(int32_t& status);

// The table menu of the loaded run: the kinds the run holds, a range of
// objects of the chosen kind, each object's series handed to the writer of
// its kind with the call mode of its place in the range (0 alone, 1 first,
// 2 between, 3 last), so that one range goes into one file; the same list
// again until it is cancelled, then the kinds again until they are left.
// The counts are the header words of the loaded run (4, 5, 3, 1, 2, 9, 10).
void TLVGTABL(int32_t timeKind, int32_t flowUnit, int32_t nTimes, int32_t nDens, int32_t nFurther, int32_t nGroups,
              int32_t nMeasured, int32_t& status);

// Registers Duriruzu with the tool list.
void installTables();

}  // namespace HYDROGRAPH
