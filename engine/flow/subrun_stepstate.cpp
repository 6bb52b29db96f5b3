// State of the flow stepping, the water-balance totals and the counts of
// the flow model.
#include <algorithm>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld_work.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "foundation/base/subsystem.h"

using namespace SUBBLDWORK;

// Keeps the stepping state, two sets of balance totals and a change flag as globals, and gathers
// the model's counts on request. The reset gives each global its initial value again and is handed
// to the subsystem registration at the end, so another global of this kind must be added to it.
WaterBalanceTotals WATER_BALANCE;
TransportMassTotals TRANSPORT_MASS;
FlowStepState FLOW_STEP;
bool PARAMETERS_CHANGED = false;

void resetFlowStep() {
    WATER_BALANCE = WaterBalanceTotals{};
    TRANSPORT_MASS = TransportMassTotals{};
    FLOW_STEP = FlowStepState{};
    PARAMETERS_CHANGED = false;
}

// Reads the counts afresh on each call. A failure in flowCounts doesn't stop the gathering, so the
// caller must test status before using the result.
StepCounts stepCounts(int32_t& status) {
    const FlowCounts f = flowCounts(status);
    StepCounts c;
    c.nv = f.ngrid;
    c.nn = f.nB;
    c.nwb = f.nW;
    c.ns = f.nL;
    c.nf = f.nR;
    c.nge = f.mW;
    c.nse = f.mL;
    c.nr = DIVIERDATA.activeCouplings;
    c.nlay = MODEL_SPOOL.l;
    c.nt = RUN.control.transport.nrho;
    c.nke = static_cast<int32_t>(elementCount(ARR::pavsto));
    c.nfe = std::max(dimension(ARR::bgvschl, 2), 0);
    c.np = std::max(dimension(ARR::pegtime, 1), 0);
    return c;
}

VELDRA_SUBSYSTEM(flow_step, resetFlowStep)
