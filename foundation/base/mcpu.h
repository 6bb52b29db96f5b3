// Processor time of the process, for the phase timing lines and the timing
// tables.
#pragma once

#include <cstdint>

// Processor time used so far (user and system time together), in hundredths
// of a second.
int32_t MCPU();

// The hundredths for a time in seconds: the seconds times 100 in single
// precision, cut toward zero.
int32_t cpuHundredths(float seconds);
