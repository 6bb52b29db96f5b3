#include "subrun.h"

std::array<double, 18> WATER_BALANCE{};

// The time loop is added with the flow steps; the phase runs no step yet and
// succeeds.
void SUBRUN(CallbackFn /*callback*/, int32_t& status) {
    status = 0;
}
