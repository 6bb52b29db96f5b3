#include "run_control_data.h"

#include "foundation/base/subsystem.h"

RunControlData RUNCONTROL;

void resetRunControlData() {
    RUNCONTROL = RunControlData{};
}

VELDRA_SUBSYSTEM(run_control, resetRunControlData)
