/*
 * Owns the global target list and the reset that empties it.
 */
#include "well_targets.h"

#include "foundation/base/subsystem.h"

std::vector<WellTarget> WELL_TARGETS;

void resetWellTargets() {
    WELL_TARGETS.clear();
}

VELDRA_SUBSYSTEM(well_targets, resetWellTargets)
