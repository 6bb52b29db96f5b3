// Sensitivity analysis: the sensitivity factor files read after the input
// phase. The switches that select them (a sensitivity run and the kinds
// marked by its identification keywords) are run settings
// (RUN.identificationMode, RUN.identifiedKind in runsettings.h).
#pragma once

#include <cstdint>

namespace SENSIT {

// Reads sensitivity factor file i (1 to 9) into the zone factors.
void READSENZF(int32_t i, int32_t& status);

}  // namespace SENSIT
