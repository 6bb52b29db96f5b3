/*
 * Holds the hydrograph state and saved series that other code shares, and clears them together.
 */
#include "gangdata.h"

#include "boundary_counts.h"
#include "foundation/base/subsystem.h"
#include "messstellen.h"

namespace GANGDATA {

HydrographState STATE;
SavedSeries HRASAV, QRASAV, PEGSAV, PEQSAV, PEMSAV;

bool recordsHydrographs() {
    return BOUNDARY_COUNTS.sum() > 0 || MESSSTELLEN::nmess > 0;
}

void reset() {
    STATE = HydrographState{};
    // Afterwards rank is 0 and values is empty, so at() has no element to return.
    for (SavedSeries* s : {&HRASAV, &QRASAV, &PEGSAV, &PEQSAV, &PEMSAV}) *s = SavedSeries{};
}

}  // namespace GANGDATA

VELDRA_SUBSYSTEM(hydrograph_series, GANGDATA::reset)
