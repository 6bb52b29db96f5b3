#include "current_interval.h"

#include "foundation/base/subsystem.h"
#include "foundation/register/model_time.h"

OutputInterval CURRENT_INTERVAL;

namespace {

// The time a held end stands for: its exact time where that is what it
// holds (a NaN never is).
double meant(float held, double exact) {
    return static_cast<float>(exact) == held ? exact : meantTime(held);
}

}  // namespace

void setCurrentInterval(double start, double end, int32_t row) {
    CURRENT_INTERVAL.t1 = static_cast<float>(start);
    CURRENT_INTERVAL.t2 = static_cast<float>(end);
    CURRENT_INTERVAL.start = start;
    CURRENT_INTERVAL.end = end;
    CURRENT_INTERVAL.row = row;
}

double intervalStart() {
    return meant(CURRENT_INTERVAL.t1, CURRENT_INTERVAL.start);
}

double intervalEnd() {
    return meant(CURRENT_INTERVAL.t2, CURRENT_INTERVAL.end);
}

void resetCurrentInterval() {
    CURRENT_INTERVAL = OutputInterval{};
}

VELDRA_SUBSYSTEM(current_interval, resetCurrentInterval)
