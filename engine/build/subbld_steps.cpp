// Build steps of the run control, rivers, wells and waters, the observation
// points and the output of the initial state. They are built with their
// subsystems; until then each succeeds without doing anything, so that the
// build phase runs its steps in their order.
#include <algorithm>
#include <cmath>

#include "caterror.h"
#include "subbld.h"
#include "subbld_work.h"

namespace BGVGEW {
std::vector<TYPEDLISTMODULE::LIST_INT> LISTS;
}
namespace RGVCON {
std::vector<int32_t> WORK;
}
namespace BGVCON {
std::vector<int32_t> WORK;
}

// Until the run control is built, the time list runs from the start to the
// end of the run in equal intervals of at most the largest time step (the
// start alone for a run without length), so that a run goes through its
// phases.
void CONTRL(int32_t& status) {
    status = 0;
    const double start = MODEL_TIME.startTime, length = MODEL_TIME.runLength;
    std::vector<float> times{static_cast<float>(start)};
    if (length > MODEL_TIME.tolerance) {
        const double step = MODEL_TIME.dtMax > 0.0f ? MODEL_TIME.dtMax : length;
        const auto n = static_cast<int32_t>(std::min(std::ceil(length / step - 1e-6), 100000.0));
        for (int32_t k = 1; k <= n; ++k) times.push_back(static_cast<float>(start + length * k / n));
    }
    SUBBLDWORK::defineReals("contim", times, static_cast<int32_t>(times.size()), 0, status);
    if (status != 0) CATERR("contrl");
}

void RGVIER(int32_t& status) {
    status = 0;
}

void BGVIER(int32_t& status) {
    status = 0;
}

void PIVIER(int32_t& status) {
    status = 0;
}

void OUTPUT(int32_t& status) {
    status = 0;
}
