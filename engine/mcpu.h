// Processor time of the process.
#pragma once

#include <cstdint>

// Processor time used by the process so far, in hundredths of a second.
int32_t MCPU();
