// Counts, shared state and services of the flow equations.
#include <vector>

#include "arrays.h"
#include "boundary_counts.h"
#include "caterror.h"
#include "divier_data.h"
#include "memory.h"
#include "model_time.h"
#include "recharge_input.h"
#include "subrun_flow.h"

FlowCounts flowCounts(int32_t& status) {
    status = 0;
    FlowCounts c;
    c.ngrid = DIVIERDATA.nvol;
    c.nB = BOUNDARY_COUNTS.ns;
    c.nW = BOUNDARY_COUNTS.nw;
    c.nL = BOUNDARY_COUNTS.nl;
    c.nR = BOUNDARY_COUNTS.nf;
    c.n = c.ngrid + c.nW + c.nL;
    if (const int32_t index = MEMNR(ARR::bgvnrb); index != 0 && c.nW + c.nL > 0) {
        std::vector<int32_t> elements(static_cast<size_t>(c.nW + c.nL));
        MEMRI1(index, elements, 1, c.nW + c.nL, status);
        if (status != 0) return c;
        for (int32_t i = 0; i < c.nW + c.nL; ++i) (i < c.nW ? c.mW : c.mL) += elements[static_cast<size_t>(i)];
    }
    c.m = c.mW + c.mL + DIVIERDATA.activeCouplings;
    return c;
}

void flowStepMissing(std::string_view name, int32_t& status) {
    CatValues values;
    values.a(name, 8);
    CATMESS("SOVIER", 300, values, status);
    if (status == 0) status = 4;
}

void tooManyElements(int32_t& status) {
    CATMESS("SOVIER", 40, CatValues{}, status);
    if (status == 0) status = 4;
}

RechargeFactors rechargeFactors() {
    RechargeFactors f;
    const RechargeFactorSeries& series = RECHARGE_FACTOR_SERIES;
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
