// Run phase: the time loop over the output times with its flow steps.
#pragma once

#include <array>
#include <cstdint>

#include "cback.h"

// Water-balance accumulators of the flow steps (reference storage, storage,
// storage change by time-dependent parameters, sources and sinks, recharge,
// runoffs, baseflows, area, imported boundaries, ...).
extern std::array<double, 18> WATER_BALANCE;

// The run phase; the callback is handed on to every flow step.
void SUBRUN(CallbackFn callback, int32_t& status);
