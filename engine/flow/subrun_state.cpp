// Counts, shared state and services of the flow equations.
#include <algorithm>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "engine/input/recharge_input.h"
#include "subrun_flow.h"
#include "subrun_work.h"

// Derives the sizes of the flow equations from the grid and boundary counts, checks stored arrays
// against them, reports two failures of the flow step and picks the source of the recharge
// factors. Callers of flowCounts must test status before using the element counts, because a
// failed read returns with them incomplete. The shorter holdsFlowCounts derives the counts itself
// and hands them to the longer one, so both apply the same size rules.
FlowCounts flowCounts(int32_t& status) {
    status = 0;
    FlowCounts c;
    c.ngrid = DIVIERDATA.nvol;
    c.nB = BOUNDARY_COUNTS.ns;
    c.nW = BOUNDARY_COUNTS.nw;
    c.nL = BOUNDARY_COUNTS.nl;
    c.nR = BOUNDARY_COUNTS.nf;
    // Each well and lake adds one equation to those of the cells: 1000 cells, 3 wells and 2 lakes
    // give n = 1005.
    c.n = c.ngrid + c.nW + c.nL;
    if (c.nW + c.nL > 0) {
        // The elements of each well and lake node.
        const int32_t index = MEMORYMOD::required(ARR::bgvnrb, status);
        if (index == 0) return c;
        std::vector<int32_t> elements(static_cast<size_t>(c.nW + c.nL));
        MEMRI1(index, elements, 1, c.nW + c.nL, status);
        if (status != 0) return c;
        // Wells come before lakes in the array, so position alone picks the sum: with nW = 2 and
        // entries 3, 4, 5, mW grows by 7 and mL by 5.
        for (int32_t i = 0; i < c.nW + c.nL; ++i) (i < c.nW ? c.mW : c.mL) += elements[static_cast<size_t>(i)];
    }
    c.m = c.mW + c.mL + DIVIERDATA.activeCouplings;
    return c;
}

namespace SUBRUNWORK {

bool holdsFlowCounts(MEMORYMOD::Binding& bind, const FlowCounts& c, std::span<const int32_t> indst) {
    // Both are 64-bit so that multiples such as 4 * N cannot overflow on a large grid.
    const int64_t N = c.ngrid, objects = int64_t{c.nB} + c.nW + c.nL + c.nR;
    return SUBBLDWORK::holdsVolumeCounts(bind, indst) &&
           bind.eachHolds(N, {ARR::solh, ARR::solh0, ARR::solha, ARR::sovkfd, ARR::sovh, ARR::sovha, ARR::sovq,
                              ARR::sovqgw, ARR::sovqt, ARR::sovqnach, ARR::sovqvol, ARR::trarho8, ARR::sovvx,
                              ARR::sovvy}) &&
           bind.eachHolds(2 * N, {ARR::sovzus}) && bind.eachHolds(4 * N, {ARR::sovratq}) &&
           bind.eachHolds(c.n, {ARR::sold, ARR::solrs, ARR::solx, ARR::sovdm, ARR::sovrsm}) &&
           bind.eachHolds(2 * int64_t{c.n}, {ARR::sovd, ARR::sovhr1}) && bind.eachHolds(3 * int64_t{c.n}, {ARR::sovrs}) &&
           bind.eachHolds(c.m, {ARR::solad}) && bind.eachHolds(2 * int64_t{c.m}, {ARR::solind}) &&
           bind.eachHolds(c.nB, {ARR::sovlr}) &&
           bind.eachHolds(objects, {ARR::sovhr, ARR::sovvr, ARR::sovvrt}) &&
           bind.eachHolds(objects - c.nR, {ARR::sovhrm, ARR::sovvrm});
}

bool holdsFlowCounts(MEMORYMOD::Binding& bind, std::span<const int32_t> indst) {
    if (!bind.ok()) return false;
    int32_t countStatus = 0;
    const FlowCounts c = flowCounts(countStatus);
    // The && keeps sizes from being compared when keep rejects the count status.
    return bind.keep(countStatus) && holdsFlowCounts(bind, c, indst);
}

}  // namespace SUBRUNWORK

void flowStepMissing(std::string_view name, int32_t& status) {
    CatValues values;
    values.a(name, 8);
    CATMESS("SOVIER", 300, values, status);
    // A status still zero after the message becomes 4, so the caller always sees a failure.
    if (status == 0) status = 4;
}

void tooManyElements(int32_t& status) {
    CATMESS("SOVIER", 40, CatValues{}, status);
    if (status == 0) status = 4;
}

RechargeFactors rechargeFactors() {
    RechargeFactors f;
    const RechargeFactorSeries& series = RECHARGE_FACTOR_SERIES;
    // A series needs one factor per time; an empty or uneven one falls through to the periods.
    if (!series.times.empty() && series.times.size() == series.factors.size()) {
        f.mode = 1;
        f.times = series.times;
        f.factors = series.factors;
    } else if (MODEL_TIME.periodState == 2) {
        f.mode = 2;
        f.factors = MODEL_TIME.periods;
    }
    return f;
}
