// The well-rate optimisation of the time loop: the work chunks of its block
// "bruopt" handed to the optimisation step as the arrays it works in.
#include <cstddef>
#include <span>

#include "foundation/store/area.h"
#include "engine/flow/bruopt.h"
#include "subrun.h"
#include "engine/input/well_targets.h"

namespace {

std::span<float> reals(std::span<std::byte> chunk) {
    return AREA::viewAs<float>(chunk);
}

}  // namespace

void BRUOPT(std::span<const std::span<std::byte>> chunks, int32_t& status) {
    // Well pairs, well rates, matrix, increments, violations, reach.
    BRUOPT(reals(chunks[0]), reals(chunks[1]), reals(chunks[2]), reals(chunks[3]), reals(chunks[4]),
           reals(chunks[5]), status);
}

int32_t optimisationWellCount() {
    return static_cast<int32_t>(WELL_TARGETS.size());
}
