#include "current_interval.h"

#include "subsystem.h"

OutputInterval CURRENT_INTERVAL;

void resetCurrentInterval() {
    CURRENT_INTERVAL = OutputInterval{};
}

VELDRA_SUBSYSTEM(current_interval, resetCurrentInterval)
