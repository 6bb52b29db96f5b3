// Sensitivity analysis: the identification switches that the input phase
// sets and the sensitivity factor files read after it.
#pragma once

#include <array>
#include <cstdint>

namespace SENSIT {

// A sensitivity run (keyword "#sensit").
extern bool IDENTIFICATION_MODE;
// Which of the nine sensitivity factor files are to be read (index 1 to 9 in
// slots 0 to 8).
extern std::array<bool, 9> IDENTIFIED_KIND;
// Back to the start state (tests).
void reset();

// Reads sensitivity factor file i (1 to 9) into the zone factors.
void READSENZF(int32_t i, int32_t& status);

}  // namespace SENSIT
