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

// The water each grid volume holds at its head, m3: its effective porosity
// times its area and saturated thickness, and its elastic water above its
// top; the least and the most of the span's second half in the swing.
void sampleWaterInBlock(FlowState::Swing& s, int32_t& status) {
    MEMORYMOD::Binding bind(status);
    const auto h = bind.view<const double>(ARR::solh);
    const auto z = bind.view<const float>(ARR::divz);
    const auto T = bind.view<const float>(ARR::divdz);
    const auto A = bind.view<const float>(ARR::divdf);
    const auto ne = bind.view<const float>(exists(ARR::sovne) ? ARR::sovne : ARR::pavne);
    const auto s0 = bind.view<const float>(ARR::pavs0);
    if (!bind.ok()) return;
    const size_t n = std::min({h.size(), z.size(), T.size(), A.size(), ne.size(), s0.size()});
    if (!s.seen) {
        s.low.assign(n, 0.0);
        s.high.assign(n, 0.0);
        s.dry.assign(n, 0.0);
        const double w = FLOW_STATE.minimumSaturation;
        for (size_t i = 0; i < n; ++i)
            s.dry[i] = storedVolume(z[i] + w, z[i], T[i], A[i], ne[i], s0[i]) -
                       storedVolume(z[i], z[i], T[i], A[i], ne[i], s0[i]);
    }
    for (size_t i = 0; i < n && i < s.low.size(); ++i) {
        const double water = storedVolume(h[i], z[i], T[i], A[i], ne[i], s0[i]);
        s.low[i] = s.seen ? std::min(s.low[i], water) : water;
        s.high[i] = s.seen ? std::max(s.high[i], water) : water;
    }
    s.seen = true;
}

}  // namespace

void sampleSteadySwing(double reached, int32_t& status) {
    FlowState& state = FLOW_STATE;
    if (!state.trackSteady || reached < 0.5) return;
    AREABOPN("sovswing", status);
    if (status != 0) return;
    sampleWaterInBlock(state.swing, status);
    int32_t closeStatus = 0;
    AREABCLS("sovswing", closeStatus);
    if (status == 0) status = closeStatus;
}
