/*
 * Holds the output's run state and registers its reset function.
 */
#include "output_run.h"

#include "foundation/base/subsystem.h"

OutputRunState OUTPUT_RUN;

void resetOutputRun() {
    OUTPUT_RUN = OutputRunState{};
}

VELDRA_SUBSYSTEM(output_run, resetOutputRun)
