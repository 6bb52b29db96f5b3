// What the run control leaves for the rest of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// What the run control leaves for the rest of the run besides its named
// arrays.
struct RunControlData {
    int32_t timeListLength = 0;    // rows of "contim"
    int32_t hydrographCursor = 1;  // advanced by the output at each hydrograph time
    bool inputTimes = false;       // the inputs' time rows give times of their own within the run
    // The rows of "contim" in double: the times its single reals stand for
    // (model time, s), the equal steps of a gap as they are reckoned. The
    // run steps over these; "contim" and every file keep the single reals.
    std::vector<double> times;
};
extern RunControlData RUNCONTROL;
// The time row j (1-based) of the time list "contim" (its single reals as
// read) stands for: RUNCONTROL.times where it holds a time for each row,
// else the time its single real stands for (meantTime).
double timeListTime(std::span<const float> contim, size_t j);
void resetRunControlData();
