// The targets of the well-rate optimisation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/register/no_value.h"

// Targets of the well-rate optimisation (at most 1000).
constexpr int32_t kWellTargets = 1000;
struct WellTarget {
    int32_t well = 0;  // well number; 0 when no well has the name
    std::string name = std::string(16, ' ');
    float x = kNoValue, y = kNoValue;
    float qmax = 0.0f, qmin = 0.0f;  // m3/s
};
extern std::vector<WellTarget> WELL_TARGETS;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetWellTargets();
