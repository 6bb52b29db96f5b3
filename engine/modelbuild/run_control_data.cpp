/*
 * Keeps the run control's shared store and serves its list times in double.
 */
#include "run_control_data.h"

#include "foundation/base/subsystem.h"
#include "foundation/register/model_time.h"

RunControlData RUNCONTROL;

double timeListTime(std::span<const float> contim, size_t j) {
    const std::vector<double>& exact = RUNCONTROL.times;
    const float held = contim[j - 1];
    // The stored double counts only while it still rounds to the held single; a differing list
    // length or value falls back to meantTime.
    if (exact.size() == contim.size() && static_cast<float>(exact[j - 1]) == held) return exact[j - 1];
    return meantTime(held);
}

void resetRunControlData() {
    RUNCONTROL = RunControlData{};
}

VELDRA_SUBSYSTEM(run_control, resetRunControlData)
