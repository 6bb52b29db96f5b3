#include <algorithm>
#include <cstdint>

#include "foundation/register/arrays.h"
#include "foundation/store/area.h"
#include "foundation/store/memory.h"
#include "engine/modelbuild/subbld_work.h"
#include "flow_state.h"
#include "subrun_balances.h"
#include "subrun_flow.h"

// The swing of the water that a steady run's grid volumes hold over the
// second half of a repetition's span, sampled by the sub-steps: cells that
// fall dry and wet again move it up and down.

using namespace SUBBLDWORK;

namespace {

// The water the grid volumes hold at their heads, m3: each its effective
// porosity times its area and saturated thickness, and its elastic water
// above its top.
double storedWaterInBlock(int32_t& status) {
    MEMORYMOD::Binding bind(status);
    const auto h = bind.view<const double>(ARR::solh);
    const auto z = bind.view<const float>(ARR::divz);
    const auto T = bind.view<const float>(ARR::divdz);
    const auto A = bind.view<const float>(ARR::divdf);
    const auto ne = bind.view<const float>(exists(ARR::sovne) ? ARR::sovne : ARR::pavne);
    const auto s0 = bind.view<const float>(ARR::pavs0);
    if (!bind.ok()) return 0.0;
    const size_t n = std::min({h.size(), z.size(), T.size(), A.size(), ne.size(), s0.size()});
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) sum += storedVolume(h[i], z[i], T[i], A[i], ne[i], s0[i]);
    return sum;
}

double storedWater(int32_t& status) {
    AREABOPN("sovswing", status);
    if (status != 0) return 0.0;
    const double water = storedWaterInBlock(status);
    int32_t closeStatus = 0;
    AREABCLS("sovswing", closeStatus);
    if (status == 0) status = closeStatus;
    return water;
}

}  // namespace

void sampleSteadySwing(double reached, int32_t& status) {
    FlowState& state = FLOW_STATE;
    if (!state.trackSteady || reached < 0.5) return;
    const double water = storedWater(status);
    if (status != 0) return;
    FlowState::Swing& s = state.swing;
    s.low = s.seen ? std::min(s.low, water) : water;
    s.high = s.seen ? std::max(s.high, water) : water;
    s.seen = true;
}
