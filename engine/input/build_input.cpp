/*
 * Holds the shared build settings; the class count is worked out anew at each call, from these and
 * the run settings.
 */
#include "build_input.h"

#include "foundation/base/runsettings.h"
#include "foundation/base/subsystem.h"

BuildInputSettings BUILD_INPUT;

void resetBuildInput() {
    BUILD_INPUT = BuildInputSettings{};
}

VELDRA_SUBSYSTEM(build_input, resetBuildInput)

int32_t rechargeClassCount() {
    return RUN.control.groundwaterFunctions > 0 ? RUN.control.groundwaterFunctions : BUILD_INPUT.highestRechargeFunction;
}
