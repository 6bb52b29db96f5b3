// The output interval of the current flow step.
#pragma once

#include <cstdint>

// The output interval that the current flow step belongs to: start t1 and
// end t2 in model time (s; a steady run has t2 = t1 + 86400) and its row of
// the output-time list, set by the time loop before each flow step.
struct OutputInterval {
    float t1 = 0.0f;
    float t2 = 86400.0f;
    int32_t row = 1;
};
extern OutputInterval CURRENT_INTERVAL;

// The start and end of the current interval as the times they stand for
// (meantTime): the run's steps take their lengths and times from them, so
// that an interval of a whole day lasts 86,400 s at every time of a run.
double intervalStart();
double intervalEnd();

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetCurrentInterval();
