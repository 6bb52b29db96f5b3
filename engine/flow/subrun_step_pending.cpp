// Steps of the wells and waters build and of the balances that the flow
// stepping calls and that are not built yet. The couplings of the wells and
// waters show SOVIER 300 with their name and fail;
// the balances and gauges do nothing; pendingFlowStep names the step that a
// model needs first among them, so that the run phase can end before its
// flow steps. Building a step means moving its definition from here into the
// file of its topic (and its condition out of pendingFlowStep).
#include "subrun_flow.h"
#include "subrun_step.h"

std::string_view pendingFlowStep(int32_t& status) {
    status = 0;
    const StepCounts c = stepCounts(status);
    if (status != 0) return {};
    // The couplings of the level nodes of wells and waters belong to their
    // build.
    return c.nw() > 0 ? "BGVIND" : "";
}

void BGVIND(std::span<int32_t>, std::span<int32_t>, std::span<int32_t>, int32_t, int32_t, int32_t,
            int32_t& status) {
    flowStepMissing("BGVIND", status);
}


void headExtremes(int32_t& status) {
    status = 0;
}
void SOVBIL(int32_t, int32_t& status) {
    status = 0;
}
void SOVBIK(int32_t& status) {
    status = 0;
}
void SOVBIB(int32_t& status) {
    status = 0;
}
void SOVBIG(int32_t, int32_t& status) {
    status = 0;
}
void lakeLevelExtremes(int32_t& status) {
    status = 0;
}
void SOVPEG(int32_t& status) {
    status = 0;
}
