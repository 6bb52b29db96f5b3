// Build steps of the boundary nodes and the output of the initial state.
// They are built with their subsystems; until then each succeeds without
// doing anything, so that the build phase runs its steps in their order.
#include "subbld.h"

void RGVIER(int32_t& status) {
    status = 0;
}

void OUTPUT(int32_t& status) {
    status = 0;
}
