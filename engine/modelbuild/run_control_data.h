// What the run control leaves for the rest of the run.
#pragma once

#include <cstdint>

// What the run control leaves for the rest of the run besides its named
// arrays.
struct RunControlData {
    int32_t timeListLength = 0;    // rows of "contim"
    int32_t hydrographCursor = 1;  // advanced by the output at each hydrograph time
    bool inputTimes = false;       // the inputs' time rows give times of their own within the run
};
extern RunControlData RUNCONTROL;
void resetRunControlData();
