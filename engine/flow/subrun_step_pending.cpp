// Steps of the wells and waters and of the balances that the flow stepping
// calls and that are not built yet. The wells and waters steps show SOVIER
// 300 with their name and fail when the model has wells, waters or rivers;
// the lake balance does nothing; pendingFlowStep names the step that a
// model needs first among them, so that the run phase can end before its
// flow steps. Building a step means moving its definition from here into the
// file of its topic (and its condition out of pendingFlowStep).
#include "subrun_flow.h"
#include "subrun_step.h"

void BRVIER(int32_t& status) {
    const std::string_view pending = pendingFlowStep(status);
    if (status == 0 && !pending.empty()) flowStepMissing(pending, status);
}

std::string_view pendingFlowStep(int32_t& status) {
    status = 0;
    const StepCounts c = stepCounts(status);
    if (status != 0) return {};
    return c.nwb + c.ns + c.nf > 0 ? "BRVIER" : "";
}

void BRGVIED(int32_t& status) {
    flowStepMissing("BRGVIED", status);
}

void SOVBIG(int32_t, int32_t& status) {
    status = 0;
}
