// What the parameter identification keeps between runs and its per-parameter
// list.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "zones.h"

// What the parameter identification keeps between runs: the kinds whose
// identification factor table was read, and the iteration history (26 reals
// per iteration, records 0 to 250) with the number of iterations done.
constexpr int32_t kHistoryWords = 26;
constexpr int32_t kHistoryRecords = 251;
struct IdentificationState {
    std::array<bool, kZoneKinds> factorTable{};  // index kind - 1
    std::array<std::array<float, kHistoryWords>, kHistoryRecords> history{};
    int32_t iterations = 0;
};
extern IdentificationState IDENTIFICATION;

// The identification's per-parameter list (one entry per identification
// parameter), created with the zone table.
extern std::vector<int32_t> IDENTIFICATION_LIST;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetIdentificationState();
