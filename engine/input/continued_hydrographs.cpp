/*
 * Holds the saved hydrographs; after a reset continuation is 0, so atContinuation finds no value.
 */
#include "continued_hydrographs.h"

#include "foundation/base/subsystem.h"

ContinuedHydrographs CONTINUED_HYDROGRAPHS;

void resetContinuedHydrographs() {
    CONTINUED_HYDROGRAPHS = ContinuedHydrographs{};
}

VELDRA_SUBSYSTEM(continued_hydrographs, resetContinuedHydrographs)
