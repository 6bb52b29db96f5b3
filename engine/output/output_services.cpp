// The counts of the flow model that the writers of the result output read.
#include "output_services.h"

#include <algorithm>

#include "geodata.h"
#include "runsettings.h"
#include "subbld_work.h"
#include "subrun_flow.h"

namespace OUTPUTWORK {

Counts counts(int32_t& status) {
    const FlowCounts flow = flowCounts(status);
    Counts c;
    c.nv = flow.ngrid;
    c.nn = flow.nB;
    c.nwb = flow.nW;
    c.ns = flow.nL;
    c.nf = flow.nR;
    c.nge = flow.mW;
    c.nse = flow.mL;
    c.nlay = MODEL_SPOOL.l;
    c.nt = RUN.control.transport.nrho;
    c.nfe = std::max(SUBBLDWORK::dimension("bgvschl", 2), 0);
    c.np = std::max(SUBBLDWORK::dimension("pegtime", 1), 0);
    return c;
}

}  // namespace OUTPUTWORK
