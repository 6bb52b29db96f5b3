/*
 * Holds the global well and river couplings and puts them back to empty.
 */
#include "well_river_couplings.h"

#include "foundation/base/subsystem.h"

WellRiverCouplings WELL_RIVER_COUPLINGS;

void resetWellRiverCouplings() {
    WELL_RIVER_COUPLINGS = WellRiverCouplings{};
}

VELDRA_SUBSYSTEM(well_river_couplings, resetWellRiverCouplings)
