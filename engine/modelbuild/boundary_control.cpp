#include "boundary_control.h"

#include "subsystem.h"

ControlTables CONTROL_TABLES;
GrimexFlooding GRIMEX_FLOODING;

void resetBoundaryControl() {
    CONTROL_TABLES = ControlTables{};
    GRIMEX_FLOODING = GrimexFlooding{};
}

VELDRA_SUBSYSTEM(boundary_control, resetBoundaryControl)
