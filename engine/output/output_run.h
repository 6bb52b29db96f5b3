// What the result output keeps of the run.
#pragma once

#include <cstdint>

// What the result output reads of the run beside the records above.
struct OutputRunState {
    // Hydrograph times passed; the run-control build sets it to 1 and the
    // output driver raises it at every hydrograph time.
    int32_t hydrographCounter = 1;
    bool saveAll = false;  // every output time is saved
    // No output time saves result arrays, whatever the save mask, the save
    // times or the switch above say: the runs of a parameter identification
    // hold them but for the last output of an accepted base run.
    bool savesHeld = false;
    // Root mean square of the last import-flow difference table (m3/s) and
    // its largest value over the run.
    double importRms = 0.0;
    double importRmsMax = 0.0;
};
extern OutputRunState OUTPUT_RUN;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetOutputRun();
