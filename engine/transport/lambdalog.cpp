// The decay-rate log "lambda.log": for each component, at the first
// sub-step of every interval, the concentration and the decay rate of every
// active volume that holds some of it.
#include <cstdio>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/migdata.h"
#include "foundation/register/model_time.h"
#include "transport.h"
#include "transport_state.h"
#include "foundation/base/utilit90.h"

namespace MIGDATA {

namespace {

// The factor of the model's concentration unit: kg/m3, g/l, mmol/l and
// mol/l are listed as they are, mg/l and µg/l in their own unit.
double outputFactor() {
    switch (MODEL_TIME.densityUnit) {
        case 3:
            return 0.001;
        case 4:
            return 1e-6;
        default:
            return 1.0;
    }
}

}  // namespace

void WRITELAMBDALOG(int32_t n, int32_t k, std::span<const MEMORYMOD::LogicalWord> active,
                    std::span<const float> weight, std::span<const double> concentrations,
                    std::span<const float> ratePairs, float time, int32_t& status) {
    status = 0;
    TRANSPORT::State& state = TRANSPORT::TRANSPORT_STATE;
    if (!decayRateLog || state.logUnit == 0) return;
    std::FILE* out = UNITS::handle(state.logUnit);
    if (out == nullptr) return;
    std::string title = "MigNr = " + std::to_string(k);
    if (MODEL_TIME.timeUnit < 6) {
        char seconds[64];
        std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(time));
        title += std::string("  Zeit: ") + seconds;
    } else {
        float t = time;
        GEODAT(state.logDate, t, 2);
        title += "  Datum: " + state.logDate;
    }
    std::fprintf(out, "%s\n  Nr. FV   Konzentration     Lambda\n", title.c_str());
    const double factor = outputFactor();
    const size_t count = static_cast<size_t>(n);
    const std::span<const double> column = concentrations.subspan(static_cast<size_t>(k - 1) * count, count);
    for (size_t i = 0; i < count; ++i) {
        if (active[i] == 0 || !(weight[i] > 0.0f) || !(column[i] > 0.0)) continue;
        if (std::fprintf(out, "%8d%17.8E%17.8E\n", static_cast<int>(i + 1), column[i] / factor,
                         static_cast<double>(ratePairs[2 * i])) < 0) {
            ERRORLOGMOD::OUTMESS("Error while writing " + UNITS::name(state.logUnit));
            return;
        }
    }
}

}  // namespace MIGDATA
