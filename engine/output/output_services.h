// What the writers of the result output share beside the named arrays: the
// counts of the flow model and the call of a service of a subsystem above
// the output.
#pragma once

#include <cstdint>
#include <string_view>

#include "caterror.h"
#include "output.h"

namespace OUTPUTWORK {

// Counts of the flow model, fixed after the build.
struct Counts {
    int32_t nv = 0;    // finite volumes
    int32_t nn = 0;    // boundary nodes
    int32_t nwb = 0;   // well and waters entries with their own level
    int32_t ns = 0;    // residual pit lakes
    int32_t nf = 0;    // rivers
    int32_t nfe = 0;   // river elements
    int32_t nge = 0;   // elements of the well and waters entries
    int32_t nse = 0;   // lake elements
    int32_t np = 0;    // observation wells
    int32_t nlay = 0;  // model layers
    int32_t nt = 0;    // transported species
    int32_t nb() const { return nn + nwb + ns + nf; }
};
// The counts of the current model; status: a failing read of "bgvnrb".
Counts counts(int32_t& status);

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
