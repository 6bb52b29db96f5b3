// Program entry of the simulation engine.
#if defined(__SSE__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include <malloc.h>

#include <csignal>

#include "ae_record.h"
#include "amgcl.h"
#include "cback.h"
#include "cmdargs.h"
#include "install_all.h"
#include "veldraup.h"

int main(int argc, char** argv) {
    // The engine keeps what it frees for its own later allocations: large
    // blocks come from its heap rather than from mappings of their own, and
    // the heap is not given back to the system. An array freed after one
    // pass and taken again by the next (the build's, the solves' and the
    // output's arrays of a large model) then costs no fresh pages, whose
    // clearing by the kernel doubled the page faults of a run of a million
    // volumes and took about a tenth of a second of it.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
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
