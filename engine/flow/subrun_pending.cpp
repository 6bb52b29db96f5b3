// Steps of wells, lakes, rivers and boundary concentrations that are not
// built yet. Each shows SOVIER 300 with its name and fails, so that a model
// that needs one ends with that message instead of running without it.
// Building a step means moving its definition from here into the file of
// its topic.
#include "subrun_flow.h"

void SOVLSV(std::span<double>, std::span<double>, double, float, int32_t&, int32_t&, int32_t& status) {
    flowStepMissing("SOVLSV", status);
}

void SOVFL(double, double, int32_t&, int32_t&, float&, float, int32_t, int32_t& status) {
    flowStepMissing("SOVFL", status);
}

void SOVLSK(double, std::span<double>, std::span<const int32_t>, std::span<double>, float, int32_t&, int32_t&,
            int32_t& status) {
    flowStepMissing("SOVLSK", status);
}

void BRVLG8(float, std::span<const int32_t>, std::span<const double>, std::span<const float>,
            std::span<const float>, std::span<const float>, int32_t, int32_t, std::span<float>, int32_t& status) {
    flowStepMissing("BRVLG8", status);
}

void wellAndLakeNodeTerms(const SovtkrArguments&, int32_t& status) {
    flowStepMissing("SOVTKR", status);
}

void boundaryConcentrationSetUp(int32_t& status) {
    flowStepMissing("RAVEIG", status);
}

void boundaryConcentrations(int32_t, int32_t, std::span<int32_t>, std::string&, bool, float, float,
                            std::span<float>, int32_t& status) {
    flowStepMissing("RAVEIG", status);
}
