// Steps of the wells and waters and of the balances that the flow stepping
// calls and that are not built yet. The wells and waters steps show SOVIER
// 300 with their name and fail when the model has wells, waters or rivers;
// the balances and gauges do nothing. Building a step means moving its
// definition from here into the file of its topic.
#include "subrun_flow.h"
#include "subrun_step.h"

void BRVIER(int32_t& status) {
    status = 0;
    const StepCounts c = stepCounts(status);
    if (status == 0 && c.nwb + c.ns + c.nf > 0) flowStepMissing("BRVIER", status);
}

void BGVIND(std::span<int32_t>, std::span<int32_t>, std::span<int32_t>, int32_t, int32_t, int32_t,
            int32_t& status) {
    flowStepMissing("BGVIND", status);
}

void BRGVIED(int32_t& status) {
    flowStepMissing("BRGVIED", status);
}

void SOVBIG(int32_t, int32_t& status) {
    status = 0;
}
void SOVPEG(int32_t& status) {
    status = 0;
}
