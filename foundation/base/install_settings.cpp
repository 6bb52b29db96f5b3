// The installation settings record (INSTALL): the lowest layer of the base,
// read by the text, console, message and file routines alike; GEOREG
// (routine.cpp), which stands above the files, fills it.
#include "routine.h"
#include "subsystem.h"

InstallSettings INSTALL;

void resetInstallSettings() {
    INSTALL = InstallSettings{};
}

int32_t GEOPORT() {
    return 2;
}

VELDRA_SUBSYSTEM_AT(install_settings, resetInstallSettings, kUnits)
