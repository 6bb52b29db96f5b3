// The couplings of wells with river elements.
#pragma once

#include <cstdint>
#include <vector>

// Couplings of wells with river elements (nk entries).
struct WellRiverCouplings {
    std::vector<int32_t> well;     // well number 1 to nw
    std::vector<int32_t> element;  // river element number 1 to nfe
    std::vector<float> start, end;
};
extern WellRiverCouplings WELL_RIVER_COUPLINGS;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetWellRiverCouplings();
