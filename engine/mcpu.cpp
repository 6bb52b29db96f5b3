/*
 * Turns the process CPU clock into whole hundredths of a second, 0 on failure.
 */
#include "mcpu.h"

#include <ctime>

int32_t MCPU() {
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
    const double seconds = static_cast<double>(static_cast<float>(ts.tv_sec + ts.tv_nsec * 1e-9));
    return static_cast<int32_t>(seconds * 100.0);
}
