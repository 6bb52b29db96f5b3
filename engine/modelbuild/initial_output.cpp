/*
 * Holds one program-wide flag, false at start and after a reset.
 */
#include "initial_output.h"

#include "foundation/base/subsystem.h"

bool INITIAL_OUTPUT = false;

void resetInitialOutput() {
    INITIAL_OUTPUT = false;
}

VELDRA_SUBSYSTEM(initial_output, resetInitialOutput)
