#include "well_river_couplings.h"

#include "subsystem.h"

WellRiverCouplings WELL_RIVER_COUPLINGS;

void resetWellRiverCouplings() {
    WELL_RIVER_COUPLINGS = WellRiverCouplings{};
}

VELDRA_SUBSYSTEM(well_river_couplings, resetWellRiverCouplings)
