#include "run_control_data.h"

#include "subsystem.h"

RunControlData RUNCONTROL;

void resetRunControlData() {
    RUNCONTROL = RunControlData{};
}

VELDRA_SUBSYSTEM(run_control, resetRunControlData)
