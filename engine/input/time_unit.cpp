// The time tolerance that goes with a time unit.
#include "subinp.h"

float timeTolerance(int32_t timeUnit) {
    if (timeUnit >= 4) return 864.0f;
    return timeUnit == 3 ? 0.1f : 0.005f;
}
