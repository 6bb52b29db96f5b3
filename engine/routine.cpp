/*
 * Holds the shared INSTALL settings, which resetInstallSettings puts back to their defaults.
 */
#include "routine.h"

InstallSettings INSTALL;

void resetInstallSettings() { INSTALL = InstallSettings{}; }

int32_t GEOPORT() { return 2; }
