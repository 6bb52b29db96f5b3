/*
 * Keeps the step results as globals; a reset empties the well flags and puts default-constructed
 * records in the others.
 */
#include "stepresults.h"

#include "foundation/base/subsystem.h"

WatersStepState WATERS_STEP;
HeadExtremes HEAD_EXTREMES;
std::vector<uint8_t> UNASSIGNED_WELLS;
ParticleCounts PARTICLE_COUNTS;

void resetStepResults() {
    WATERS_STEP = WatersStepState{};
    HEAD_EXTREMES = HeadExtremes{};
    UNASSIGNED_WELLS.clear();
    PARTICLE_COUNTS = ParticleCounts{};
}

VELDRA_SUBSYSTEM(step_results, resetStepResults)
