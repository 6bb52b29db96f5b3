// What the writers of the result output share beside the named arrays: the
// counts of the flow model and the call of a service of a subsystem above
// the output.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/base/caterror.h"
#include "engine/flow/subrun_step.h"

namespace OUTPUTWORK {

// Counts of the flow model, fixed after the build: those of the flow
// stepping.
using Counts = StepCounts;
inline Counts counts(int32_t& status) {
    return stepCounts(status);
}

// Calls an installed service with its arguments and the status; done tells
// whether it was installed. A service that is not installed is shown as a
// subprocessor that did not end normally (VELDRA 30, a warning).
template <class Fn, class... Args>
void callService(Fn fn, std::string_view name, bool& done, int32_t& status, Args&&... args) {
    done = fn != nullptr;
    if (done) {
        fn(std::forward<Args>(args)..., status);
        return;
    }
    CatValues v;
    v.a(name, 8);
    CATMESS("VELDRA", 30, v, status);
}

}  // namespace OUTPUTWORK
