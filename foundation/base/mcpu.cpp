#include "mcpu.h"

#include <ctime>

int32_t cpuHundredths(float seconds) {
    return static_cast<int32_t>(seconds * 100.0f);
}

int32_t MCPU() {
    // std::clock counts the processor time of the whole process, user and
    // system time together.
    const std::clock_t ticks = std::clock();
    if (ticks == static_cast<std::clock_t>(-1)) return 0;
    return cpuHundredths(static_cast<float>(static_cast<double>(ticks) / CLOCKS_PER_SEC));
}
