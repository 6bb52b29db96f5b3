// The counts of the flow model that the writers of the result output read.
#include "output_services.h"

#include <algorithm>
#include <vector>

#include "geodata.h"
#include "memory.h"
#include "subbld.h"
#include "subbld_work.h"

namespace OUTPUTWORK {

Counts counts(int32_t& status) {
    status = 0;
    Counts c;
    c.nv = DIVIERDATA.nvol;
    c.nn = BOUNDARY_COUNTS.ns;
    c.nwb = BOUNDARY_COUNTS.nw;
    c.ns = BOUNDARY_COUNTS.nl;
    c.nf = BOUNDARY_COUNTS.nf;
    c.nlay = MODEL_SPOOL.l;
    c.nt = RUN.control.transport.nrho;
    c.nfe = std::max(SUBBLDWORK::dimension("bgvschl", 2), 0);
    c.np = std::max(SUBBLDWORK::dimension("pegtime", 1), 0);
    const int32_t entries = c.nwb + c.ns;
    if (const int32_t index = MEMNR("bgvnrb"); index != 0 && entries > 0) {
        std::vector<int32_t> elements(static_cast<size_t>(entries));
        MEMRI1(index, elements, 1, entries, status);
        if (status != 0) return c;
        for (int32_t i = 0; i < entries; ++i) (i < c.nwb ? c.nge : c.nse) += elements[static_cast<size_t>(i)];
    }
    return c;
}

}  // namespace OUTPUTWORK
