/*
 * Holds the identification state; its reset zeroes history, factor-table flags and iteration
 * counter together.
 */
#include "identification_state.h"

#include "foundation/base/subsystem.h"

IdentificationState IDENTIFICATION;

void resetIdentificationState() {
    IDENTIFICATION = IdentificationState{};
}

VELDRA_SUBSYSTEM(identification_state, resetIdentificationState)
