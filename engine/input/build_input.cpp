#include "build_input.h"

#include "subsystem.h"

BuildInputSettings BUILD_INPUT;

void resetBuildInput() {
    BUILD_INPUT = BuildInputSettings{};
}

VELDRA_SUBSYSTEM(build_input, resetBuildInput)
