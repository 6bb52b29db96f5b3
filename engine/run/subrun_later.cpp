// Steps of the later subsystems that the time loop and the end of the run
// call and that are not built yet. The random-walk step ends a run that
// asks for it with VELDRA 40 naming the step; the observation statistics
// go to the statistics' hook of the result output
// (OUTPUT_SERVICES.statistics), which the identification installs. Building a step means moving its definition from
// here into its own subsystem.
#include "caterror.h"
#include "output_hooks.h"
#include "subrun.h"

namespace {

void notStarted(std::string_view name, int32_t& status) {
    CatValues v;
    v.a(name, 8);
    CATMESS("VELDRA", 40, v, status);
    if (status == 0) status = 4;
}

}  // namespace

void PARTICLES::RWALK(int32_t& status) {
    notStarted("rwalk", status);
}

void PRINT_STATS(int32_t n, std::span<const float> times, int32_t final, int32_t& status) {
    status = 0;
    if (OUTPUT_SERVICES.statistics != nullptr) OUTPUT_SERVICES.statistics(n, times, final != 0, status);
}
