// Program entry of the simulation engine.
#if defined(__SSE__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include <csignal>

#include "engine/input/ae_record.h"
#include "engine/solver/amgcl.h"
#include "engine/coupling/cback.h"
#include "cmdargs.h"
#include "install_all.h"
#include "foundation/base/storage.h"
#include "veldraup.h"

int main(int argc, char** argv) {
    // What the engine frees stays for its own later allocations.
    keepFreedStorage();
    // Under mpirun, or started by the run itself ("-amgcl processes"), the
    // processes after the first only help with the multigrid solves of the
    // first, and end with it.
    AMGCL::joinParallelRun(argc, argv);
#if defined(__SSE__)
    // Denormal results are flushed to zero and denormal operands read as zero.
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
    // A file that reaches the process's file-size limit fails its write
    // like a full disk (the writer reports it) instead of ending the
    // process by the signal.
    std::signal(SIGXFSZ, SIG_IGN);
    SETPROGRAMICON();
    int32_t status = 0;
    SETANSICONSOLE(status);
    // The console engine: its own callback serves the couplings.
    AE_RECORD.programKind = 2;
    // The routines of the upper subsystems into the hooks of the lower ones.
    installAll();
    CMDARGS::setCommandLine(argc, argv);
    VELDRAUP(CBACK, status);
    // A run that ended with an error, or whose arguments were rejected, exits
    // non-zero so that scripts see it.
    return VELDRAFAILED() || CMDARGS::REJECTED ? 1 : 0;
}
