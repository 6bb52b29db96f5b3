// The level relation of residual pit lakes: area, stored volume, inflow from
// the catchment and exchange through the surface of a lake at any level,
// from its level table (levels "geofst", areas "geofre", exchange rates
// "geozre") extended by a row 10 m above the last one.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arrays.h"
#include "boundary_counts.h"
#include "caterror.h"
#include "climate_stations.h"
#include "current_interval.h"
#include "flow_state.h"
#include "lakes.h"
#include "model_time.h"
#include "recharge_input.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

// Top level of the extension row above the last level of the table.
constexpr float kExtension = 10.0f;

// The recharge time factor at the start of the flow step (1 without a
// series or before its first time).
float timeFactor() {
    const RechargeFactorSeries& s = RECHARGE_FACTOR_SERIES;
    if (s.times.empty() || s.times.size() != s.factors.size()) return 1.0f;
    const float t = CURRENT_INTERVAL.t1, eps = MODEL_TIME.tolerance;
    float h = 1.0f;
    for (size_t i = 0; i < s.times.size(); ++i)
        if (t >= s.times[i] - eps) h = s.factors[i];
    return h;
}

}  // namespace

void prepareLakeRecords(int32_t& status) {
    status = 0;
    const size_t nL = static_cast<size_t>(std::max(BOUNDARY_COUNTS.nl, 0));
    const size_t nR = static_cast<size_t>(std::max(BOUNDARY_COUNTS.nf, 0));
    FlowStepState& s = FLOW_STEP;
    if (s.lakeState.size() < 4 * nL) s.lakeState.resize(4 * nL, 0.0);
    if (s.lakeExchange.size() < nL * (nL + nR)) s.lakeExchange.resize(nL * (nL + nR), 0.0);
}

std::span<double, 4> lakeBalance(int32_t b) {
    return std::span<double, 4>(FLOW_STEP.lakeState.data() + 4 * static_cast<size_t>(b - 1), 4);
}

double& lakeExchange(int32_t i, int32_t j) {
    const size_t nL = static_cast<size_t>(BOUNDARY_COUNTS.nl);
    return FLOW_STEP.lakeExchange[static_cast<size_t>(i - 1) + nL * static_cast<size_t>(j - 1)];
}

void loadLake(int32_t b, int32_t& status) {
    status = 0;
    LakeRelation& r = WATERS_STATE.relation;
    r.lake = b;
    r.record.fill(0);
    if (!readRow(BOUNDARY_COUNTS.ns + BOUNDARY_COUNTS.nw + b, r.record, status)) return CATERR("sovres");
}

void SOVRES(int32_t b, float H, double& area, double& volume, float& inflow, float& exchange, float& bandLow,
            float& bandHigh, int32_t& code, int32_t& status) {
    loadLake(b, status);
    if (status != 0) return CATERR("sovres");
    BRVRES(H, area, volume, inflow, exchange, bandLow, bandHigh, code, status);
    if (status != 0) CATERR("sovres");
}

void BRVRES(float H, double& area, double& volume, float& inflow, float& exchange, float& bandLow,
            float& bandHigh, int32_t& code, int32_t& status) {
    status = 0;
    code = 0;
    LakeRelation& rel = WATERS_STATE.relation;
    auto fail = [&]() { CATERR("brvres"); };
    const int32_t b = rel.lake;
    const int32_t n = rel.record[10], s = rel.record[11];
    const BoundaryCounts& counts = BOUNDARY_COUNTS;
    const int32_t nL = counts.nl;
    if (b < 1 || b > nL || n < 2 || s < 1) {
        // The table reader keeps at least two rows for every lake it
        // accepts; a lake without a table has no relation to evaluate.
        CATMESS("BRVIER", 100, CatValues{}, status);
        if (status == 0) status = 4;
        return fail();
    }
    if (EVAPORATION_SERIES.read) {
        // The climate data per station and period are not read by this
        // program.
        flowStepMissing("READEVAW", status);
        return fail();
    }
    const bool coupled = exists(ARR::sovqabrs);
    std::vector<float>& L = rel.levels;
    std::vector<float>& A = rel.areas;
    std::vector<float>& R = rel.rates;
    L.resize(static_cast<size_t>(n + 1));
    A.resize(static_cast<size_t>(n + 1));
    R.resize(static_cast<size_t>(n));
    if (!readSeriesRows(ARR::geofst, s, n, 0, L, status) || !readSeriesRows(ARR::geofre, s, n, 0, A, status) ||
        !readSeriesRows(ARR::geozre, s, n, 0, R, status))
        return fail();
    float coupledInflow = 0.0f;
    if (coupled) {
        std::array<float, 1> q{};
        if (!readSeriesRows(ARR::sovqabrs, b, 1, 0, q, status)) return fail();
        coupledInflow = q[0];
    }
    auto at = [](std::vector<float>& v, int32_t i) -> float& { return v[static_cast<size_t>(i - 1)]; };
    at(A, n + 1) = at(A, n);
    at(L, n + 1) = at(L, n) + kExtension;
    rel.zmin = at(L, 1);
    rel.zmax = at(L, n + 1);
    const int32_t row = counts.ns + counts.nw + b;
    // 2. Range checks.
    if (std::fabs(H) > 20000.0f) {
        std::string name = rowName(row, status);
        if (status != 0) return fail();
        while (!name.empty() && name.back() == ' ') name.pop_back();
        char number[32];
        std::snprintf(number, sizeof number, "%g", static_cast<double>(H));
        std::string line = "water level: " + name + " " + number;
        line.resize(40, ' ');
        ERRORLOGMOD::OUTMESS(line);
        CATERR("brvres");
        code = kLakeOutOfRange;
    }
    if (!rel.suppressTopCheck && H > rel.zmax) {
        const std::string name = rowName(row, status);
        if (status != 0) return fail();
        CatValues values;
        values.a(name, 4);
        int32_t warn = 0;
        CATMESS("SOVIER", 95, values, warn);
        code = kLakeOutOfRange;
        const float excess = H - rel.zmax;
        if (rel.excessLake == 0 || std::fabs(excess) > std::fabs(rel.excess)) {
            rel.excessLake = b;
            rel.excess = excess;
        }
    }
    // 3. Volume up to each row.
    std::vector<double>& S = rel.volumes;
    S.assign(static_cast<size_t>(n + 2), 0.0);
    for (int32_t j = 2; j <= n + 1; ++j)
        S[static_cast<size_t>(j)] = S[static_cast<size_t>(j - 1)] +
                                     0.5 * (static_cast<double>(at(A, j - 1)) + at(A, j)) *
                                         (static_cast<double>(at(L, j)) - at(L, j - 1));
    // 4. The case of the level.
    double d = 0.0;
    int32_t rateRow = 0;
    bool bottom = false;
    if (at(L, 1) >= 0.999999f * H) {
        bottom = true;
        area = at(A, 2);
        volume = 0.0;
        bandLow = at(L, 2);
        bandHigh = n >= 2 ? at(L, 3 <= n + 1 ? 3 : n + 1) : kUnlimited;
    } else if (at(L, n + 1) <= 1.00001f * H) {
        area = at(A, n + 1);
        volume = (static_cast<double>(H) - at(L, n + 1)) * at(A, n + 1) + S[static_cast<size_t>(n + 1)];
        bandLow = at(L, n + 1);
        bandHigh = kUnlimited;
        rateRow = n;  // the rate of the extension row is that of row n
        d = area > 0.0 ? volume / area : 0.0;
    } else {
        int32_t k = n + 1;
        for (int32_t i = 2; i <= n + 1; ++i) {
            if (H < at(L, i)) {
                k = i;
                break;
            }
        }
        if (k == 2) {
            area = at(A, 2);
            volume = (static_cast<double>(H) - at(L, 1)) * at(A, 2);
        } else {
            const double dl = static_cast<double>(at(L, k)) - at(L, k - 1);
            area = at(A, k - 1) + (static_cast<double>(at(A, k)) - at(A, k - 1)) *
                                      (static_cast<double>(H) - at(L, k - 1)) / (dl > 0.0 ? dl : 1.0);
            volume = S[static_cast<size_t>(k - 1)] + 0.5 * (static_cast<double>(H) - at(L, k - 1)) * (at(A, k - 1) + area);
        }
        if (k == 2) k = 3;  // outside climate mode the lowest band is that of row 3
        bandLow = at(L, k - 1);
        bandHigh = at(L, std::min(k, n + 1));
        rateRow = std::min(k, n);
        d = area > 0.0 ? volume / area : 0.0;
    }
    // 6. Inflow and surface exchange.
    const LakeRecord lake =
        static_cast<size_t>(b) <= LAKES.size() ? LAKES[static_cast<size_t>(b - 1)] : LakeRecord{};
    const float c1 = lake.fixedArea, c2 = lake.fixedLoss;
    if (bottom) {
        inflow = coupled ? coupledInflow : timeFactor() * c1 * c2;
        exchange = 0.0f;
    } else {
        inflow = coupled ? coupledInflow
                         : static_cast<float>(timeFactor() * std::max(static_cast<double>(c1) - area, 0.0) * c2);
        exchange = static_cast<float>(R[static_cast<size_t>(rateRow - 1)] * area);
    }
    // 7.
    if (lake.noLoss) inflow = exchange = 0.0f;
    // 8.
    if (rel.meanDepth.size() < static_cast<size_t>(nL)) rel.meanDepth.resize(static_cast<size_t>(nL));
    rel.meanDepth[static_cast<size_t>(b - 1)] = static_cast<float>(d);
}
