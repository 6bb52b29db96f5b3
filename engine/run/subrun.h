// Run phase: the time loop over the output times with its flow steps.
#pragma once

#include <array>
#include <cstdint>

#include "cback.h"
#include "subrun_step.h"

// The run phase; the callback is handed on to every flow step.
void SUBRUN(CallbackFn callback, int32_t& status);
