// What the parameter identification keeps between runs and its per-parameter
// list.
#pragma once

#include <array>
#include <cstdint>

#include "zones.h"

// What the parameter identification keeps between runs: the kinds whose
// identification factor table (or sensitivity factor file) was read, and
// the iteration history (26 reals per iteration, records 0 to 250) with the
// iteration counter: the number of the current iteration, 0 for a new
// identification, else the number of records of the history that the zone
// input loaded from the saved state of an earlier run. Word 1 of record h
// is the objective function of the base run of iteration h; words 2 to 26
// hold five entries of five words (the parameter's label packed four
// characters to a word, its factor and its sensitivity).
constexpr int32_t kHistoryWords = 26;
constexpr int32_t kHistoryRecords = 251;
struct IdentificationState {
    std::array<bool, kZoneKinds> factorTable{};  // index kind - 1
    std::array<std::array<float, kHistoryWords>, kHistoryRecords> history{};
    int32_t iterations = 0;
};
extern IdentificationState IDENTIFICATION;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetIdentificationState();
