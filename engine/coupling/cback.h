// Couplings to outside models: the callback of the console engine, the
// program kind and the coupling timers.
#pragma once

#include <array>
#include <cstdint>

#include "runsettings.h"  // CallbackFn

// The callback of the console engine.
int32_t CBACK();

// 2: the engine runs as a stand-alone console program.
extern int16_t PROGRAM_KIND;

// Coupling timers in seconds; the fifth is the ArcEGMO exchange time.
extern std::array<float, 5> COUPLING_TIMERS;
