/*
 * Holds the run-long flow and waters records and resets both together.
 */
#include "flow_state.h"

#include "foundation/base/subsystem.h"

FlowState FLOW_STATE;
WatersState WATERS_STATE;

void resetFlowState() {
    FLOW_STATE = FlowState{};
    WATERS_STATE = WatersState{};
}

VELDRA_SUBSYSTEM(flow_state, resetFlowState)
