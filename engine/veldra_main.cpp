// Program entry of the simulation engine.
#include "caterror.h"
#include "console.h"
#include "routine.h"

int main() {
    CONSOLE::writeFree("VELDRA - Programm system for Computing Geofiltration and Geomigration");
    CONSOLE::writeFree("Version " + INSTALL.versionLabel);
    return 0;
}
