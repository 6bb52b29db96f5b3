#include "current_interval.h"

#include "foundation/base/subsystem.h"

OutputInterval CURRENT_INTERVAL;

void resetCurrentInterval() {
    CURRENT_INTERVAL = OutputInterval{};
}

VELDRA_SUBSYSTEM(current_interval, resetCurrentInterval)
