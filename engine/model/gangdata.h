// The run's hydrograph series: the state that the hydrograph set-up, the
// continuation of an earlier run's hydrograph files, the hydrograph writer
// and its readers share.
#pragma once

#include <cstdint>

namespace GANGDATA {

struct HydrographState {
    // Output times that the hydrograph files already hold from the run that
    // this run continues: the position of this run's start among them
    // (0 for a run that continues nothing). The writer keeps those records
    // and goes on after them.
    int32_t storedTimes = 0;
    // At least one observation well watches the discharge of a boundary
    // series that is not a surface water: the discharge gauges are written.
    bool wellDischarge = false;
};
extern HydrographState STATE;

// Returns the state to its start (tests, and a run that starts anew).
void reset();

}  // namespace GANGDATA
