// State of the flow stepping, the water-balance totals and the counts of
// the flow model.
#include <numeric>

#include "caterror.h"
#include "geodata.h"
#include "memory.h"
#include "subbld.h"
#include "subbld_work.h"
#include "subrun_step.h"

using namespace SUBBLDWORK;

WaterBalanceTotals WATER_BALANCE;
FlowStepState FLOW_STEP;
bool PARAMETERS_CHANGED = false;

void resetFlowStep() {
    WATER_BALANCE = WaterBalanceTotals{};
    FLOW_STEP = FlowStepState{};
    PARAMETERS_CHANGED = false;
}

StepCounts stepCounts(int32_t& status) {
    StepCounts c;
    c.nv = DIVIERDATA.nvol;
    c.nn = BOUNDARY_COUNTS.ns;
    c.nwb = BOUNDARY_COUNTS.nw;
    c.ns = BOUNDARY_COUNTS.nl;
    c.nf = BOUNDARY_COUNTS.nf;
    c.nr = DIVIERDATA.activeCouplings;
    c.nlay = MODEL_SPOOL.l;
    c.nt = RUN.control.transport.nrho;
    c.nke = static_cast<int32_t>(elementCount("pavsto"));
    c.nfe = dimension("bgvschl", 2);
    c.np = dimension("pegtime", 1);
    // Elements of the well and waters entries, then of the lakes.
    const int32_t nw = c.nw();
    if (nw > 0 && exists("bgvnrb")) {
        std::vector<int32_t> counts(static_cast<size_t>(elementCount("bgvnrb")), 0);
        MEMRDI(MEMNR("bgvnrb"), counts, status);
        if (status != 0) return c;
        const auto wells = std::min<size_t>(static_cast<size_t>(c.nwb), counts.size());
        const auto all = std::min<size_t>(static_cast<size_t>(nw), counts.size());
        c.nge = std::accumulate(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(wells), 0);
        c.nse = std::accumulate(counts.begin() + static_cast<std::ptrdiff_t>(wells),
                                counts.begin() + static_cast<std::ptrdiff_t>(all), 0);
    }
    return c;
}
