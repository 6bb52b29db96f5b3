// The time functions of the well factors.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Time function of the factor of each well (nw tables): up to 50 points of
// time (model seconds) and factor, interpolated linearly by the flow step.
constexpr int32_t kWellFactorPoints = 50;
struct WellFactorTable {
    std::array<float, kWellFactorPoints> time{}, factor{};
};
extern std::vector<WellFactorTable> WELL_FACTORS;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetWellFactors();
