#include "current_interval.h"

#include "foundation/base/subsystem.h"
#include "foundation/register/model_time.h"

OutputInterval CURRENT_INTERVAL;

double intervalStart() {
    return meantTime(CURRENT_INTERVAL.t1);
}

double intervalEnd() {
    return meantTime(CURRENT_INTERVAL.t2);
}

void resetCurrentInterval() {
    CURRENT_INTERVAL = OutputInterval{};
}

VELDRA_SUBSYSTEM(current_interval, resetCurrentInterval)
