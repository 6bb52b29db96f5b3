// The output interval of the current flow step.
#pragma once

#include <cmath>
#include <cstdint>

// The output interval that the current flow step belongs to: start t1 and
// end t2 in model time (s; a steady run has t2 = t1 + 86400) and its row of
// the output-time list, set by the time loop before each flow step. start
// and end are the times t1 and t2 stand for where the time list gives them
// in double (NaN where it does not): single precision holds a time of
// 3.8e9 s only 256 s apart.
struct OutputInterval {
    float t1 = 0.0f;
    float t2 = 86400.0f;
    int32_t row = 1;
    double start = std::nan("");
    double end = std::nan("");
};
extern OutputInterval CURRENT_INTERVAL;

// Sets the interval from the exact times of its ends: t1 and t2 their
// single reals, start and end the times themselves.
void setCurrentInterval(double start, double end, int32_t row);

// The start and end of the current interval as the times they stand for:
// start and end where their single reals are t1 and t2, else the time the
// single real stands for (meantTime). The run's steps take their lengths
// and times from them, so that an interval of a whole day lasts 86,400 s
// at every time of a run, and a step of 0.3 d its 25,920 s.
double intervalStart();
double intervalEnd();

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetCurrentInterval();
