/*
 * Holds the shared element-parameter store and bounds specific storage by thickness.
 */
#include "pavier_data.h"

#include <algorithm>

#include "foundation/base/subsystem.h"
#include "subbld_work.h"

PavierData PAVIERDATA;

void resetPavierData() {
    PAVIERDATA = PavierData{};
}

float cellStorage(float s, float dz) {
    // With dz 4 above kThin, s 0.2 gives 0.25; exactly 0.1 stays.
    if (dz > SUBBLDWORK::kThin) return s > 0.1f ? 1.0f / dz : s;
    return std::min(0.01f, s);
}

VELDRA_SUBSYSTEM(element_parameters, resetPavierData)
