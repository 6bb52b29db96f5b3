/*
 * Holds the run's settings and settles its solver kind.
 */
#include "runsettings.h"

#include "caterror.h"

RunSettings RUN;

void resetRunSettings() {
    RUN = RunSettings{};
}

void chooseSolverKind(int32_t kind, int32_t& status) {
    status = 0;
    if (kind == 3) {
        RUN.solverKind = 3;
        return;
    }
    // Any other kind, say 1, also becomes 3, with multigrid on.
    RUN.solverKind = 3;
    RUN.multigrid = true;
    CATMESS("SOLVER", 110, CatValues(), status);
}
