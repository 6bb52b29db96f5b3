#include "runsettings.h"

#include "caterror.h"
#include "subsystem.h"

RunSettings RUN;

void resetRunSettings() {
    RUN = RunSettings{};
}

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

VELDRA_SUBSYSTEM(run_settings, resetRunSettings)
