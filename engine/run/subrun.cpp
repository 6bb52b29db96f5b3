#include "subrun.h"

// The time loop is added with the flow steps; the phase runs no step yet and
// succeeds.
void SUBRUN(CallbackFn /*callback*/, int32_t& status) {
    status = 0;
}
