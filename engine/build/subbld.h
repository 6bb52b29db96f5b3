// Build phase: turns the input into the finite volumes of the model.
#pragma once

#include <cstdint>

// The build phase; status above 0 after a failure already shown.
void SUBBLD(int32_t& status);
