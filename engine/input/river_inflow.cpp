/*
 * Holds the one shared inflow window; the registered reset zeroes both times.
 */
#include "river_inflow.h"

#include "foundation/base/subsystem.h"

RiverInflowWindow RIVER_INFLOW_WINDOW;

void resetRiverInflow() {
    RIVER_INFLOW_WINDOW = RiverInflowWindow{};
}

VELDRA_SUBSYSTEM(river_inflow, resetRiverInflow)
