// The output of the initial state, a build step of the output subsystem.
// It is built with that subsystem; until then it succeeds without doing
// anything, so that the build phase runs its steps in their order.
#include "subbld.h"

void OUTPUT(int32_t& status) {
    status = 0;
}
