// The choice of the solver kind, which says why it falls back (message
// SOLVER 110): above the messages, while the run settings record it sets
// lies at the bottom of the base.
#include "caterror.h"
#include "runsettings.h"

void chooseSolverKind(int32_t kind, int32_t& status) {
    status = 0;
    if (kind == 3) {
        RUN.control.solverKind = 3;
        return;
    }
    RUN.control.solverKind = 3;
    RUN.control.multigrid = true;
    CATMESS("SOLVER", 110, CatValues(), status);
}
