// Steps of wells, lakes, rivers and boundary concentrations that are not
// built yet. Each shows SOVIER 300 with its name and fails, so that a model
// that needs one ends with that message instead of running without it.
// Building a step means moving its definition from here into the file of
// its topic.
#include "subrun_flow.h"

void boundaryConcentrationSetUp(int32_t& status) {
    flowStepMissing("RAVEIG", status);
}

void boundaryConcentrations(int32_t, int32_t, std::span<int32_t>, std::string&, bool, float, float,
                            std::span<float>, int32_t& status) {
    flowStepMissing("RAVEIG", status);
}
