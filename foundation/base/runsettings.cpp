/*
 * Holds the shared run settings and their reset.
 */
#include "runsettings.h"

#include "subsystem.h"

RunSettings RUN;

void resetRunSettings() {
    // Nested control and transport settings reset too.
    RUN = RunSettings{};
}

VELDRA_SUBSYSTEM(run_settings, resetRunSettings)
