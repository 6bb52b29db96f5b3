#include "continued_hydrographs.h"

#include "subsystem.h"

ContinuedHydrographs CONTINUED_HYDROGRAPHS;

void resetContinuedHydrographs() {
    CONTINUED_HYDROGRAPHS = ContinuedHydrographs{};
}

VELDRA_SUBSYSTEM(continued_hydrographs, resetContinuedHydrographs)
