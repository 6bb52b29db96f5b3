// Input phase: reads the project's control data set and its tables.
#pragma once

#include <cstdint>

// The input phase; status above 0 after a failure already shown.
void SUBINP(int32_t& status);
