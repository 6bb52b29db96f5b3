// Steps of the later subsystems that the time loop and the end of the run
// call and that are not built yet. The observation error listings write
// nothing, and the observation statistics go to the statistics' hook of the
// result output (OUTPUT_SERVICES.statistics), which stays empty until the
// statistics install it. Building a step means moving its definition from
// here into its own subsystem.
#include "caterror.h"
#include "output_hooks.h"
#include "subrun.h"

void PRINT_STATS(int32_t n, std::span<const float> times, int32_t final, int32_t& status) {
    status = 0;
    if (OUTPUT_SERVICES.statistics != nullptr) OUTPUT_SERVICES.statistics(n, times, final != 0, status);
}
void GEOERROR(int32_t, int32_t, int32_t& status) {
    status = 0;
}
void GEOERR(int32_t, int32_t& status) {
    status = 0;
}
