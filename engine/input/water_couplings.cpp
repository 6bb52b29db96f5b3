/*
 * Holds the global water contact list and its reset to empty.
 */
#include "water_couplings.h"

#include "foundation/base/subsystem.h"

WaterCouplingList WATER_COUPLINGS;

void resetWaterCouplings() {
    WATER_COUPLINGS = WaterCouplingList{};
}

VELDRA_SUBSYSTEM(water_couplings, resetWaterCouplings)
