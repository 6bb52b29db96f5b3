// The observation statistics that the time loop and the end of the run
// call go to the statistics' hook of the result output
// (OUTPUT_SERVICES.statistics), which the identification installs.
#include "foundation/base/caterror.h"
#include "engine/output/output_hooks.h"
#include "subrun.h"

void PRINT_STATS(int32_t n, std::span<const float> times, int32_t final, int32_t& status) {
    status = 0;
    if (OUTPUT_SERVICES.statistics != nullptr) OUTPUT_SERVICES.statistics(n, times, final != 0, status);
}
