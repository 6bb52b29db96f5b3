/*
 * Owns the global well factor tables and empties them on reset.
 */
#include "well_factors.h"

#include "foundation/base/subsystem.h"

std::vector<WellFactorTable> WELL_FACTORS;

void resetWellFactors() {
    WELL_FACTORS.clear();
}

VELDRA_SUBSYSTEM(well_factors, resetWellFactors)
