// The level relation of residual pit lakes: area, stored volume, inflow from
// the catchment and exchange through the surface of a lake at any level,
// from its level table (levels "geofst", areas "geofre", exchange rates
// "geozre") extended by a row 10 m above the last one.
//
// In climate mode (the evaporation table was read) the inflow and the
// exchange come from the lake's climate station instead: the precipitation
// of its climate series runs off the land part of the catchment (times the
// lake's runoff fraction) and falls on the lake, and the lake loses the
// evaporation of its evaporation series at its mean depth, times the
// evaporation factor of the relation row. The rates of a flow step are the
// means of the series over the step's output interval.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/input/climate_stations.h"
#include "foundation/register/current_interval.h"
#include "flow_state.h"
#include "engine/input/lakes.h"
#include "foundation/register/model_time.h"
#include "engine/input/recharge_input.h"
#include "foundation/register/stepresults.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

// Top level of the extension row above the last level of the table.
constexpr float kExtension = 10.0f;

// The mean over [t1, t2] of column c (1-based) of a station's series: each
// row's rate holds from its time to the next row's time, the last row's
// onwards, the first row's before its time. An empty interval takes the
// rate at t1; a series without rows gives 0.
double intervalMean(const StationSeries& series, int32_t station, int32_t c, double t1, double t2) {
    const size_t k = static_cast<size_t>(station - 1);
    const std::vector<float>& t = series.times[k];
    const size_t n = t.size();
    if (n == 0) return 0.0;
    auto rate = [&](size_t i) { return static_cast<double>(series.value(station, i + 1, c)); };
    // The row that holds t1.
    size_t i = static_cast<size_t>(std::upper_bound(t.begin(), t.end(), static_cast<float>(t1)) - t.begin());
    i = i == 0 ? 0 : i - 1;
    if (!(t2 > t1)) return rate(i);
    double sum = 0.0, from = t1;
    for (; i < n && from < t2; ++i) {
        // A row begins at the time it stands for, as the interval does.
        const double until = i + 1 < n ? std::min(meantTime(t[i + 1]), t2) : t2;
        if (until > from) {
            sum += rate(i) * (until - from);
            from = until;
        }
    }
    return sum / (t2 - t1);
}

// The climate of a lake's station over the current output interval: the
// precipitation rate, the evaporation rates at the station's depth points
// and the points. A station without a climate or an evaporation series is
// message 890 (the lake reader checks the stations it was given; a lake
// without a global row takes station 1).
struct LakeClimate {
    double precipitation = 0.0;
    int32_t points = 0;
    std::array<double, 6> depth{}, evaporation{};
};
bool lakeClimate(int32_t station, LakeClimate& c, int32_t& status) {
    if (!CLIMATE_STATIONS.holds(station) || !EVAPORATION_SERIES.holds(station)) {
        CatValues values;
        values.i(station);
        CATMESS("INPUT", 890, values, status);
        if (status == 0) status = 4;
        return false;
    }
    const double t1 = intervalStart(), t2 = intervalEnd();
    c.precipitation = intervalMean(CLIMATE_STATIONS, station, 1, t1, t2);
    const size_t k = static_cast<size_t>(station - 1);
    const std::vector<float>& depths = EVAPORATION_SERIES.depths[k];
    c.points = static_cast<int32_t>(std::min<size_t>(depths.size(), c.depth.size()));
    c.points = std::min(c.points, EVAPORATION_SERIES.columns[k]);
    for (int32_t m = 1; m <= c.points; ++m) {
        c.depth[static_cast<size_t>(m - 1)] = depths[static_cast<size_t>(m - 1)];
        c.evaporation[static_cast<size_t>(m - 1)] = intervalMean(EVAPORATION_SERIES, station, m, t1, t2);
    }
    return true;
}

// The evaporation rate at mean depth d, linear between the depth points.
double evaporationAt(const LakeClimate& c, double d) {
    const int32_t J = c.points;
    if (J < 1) return 0.0;
    const auto& x = c.depth;
    const auto& y = c.evaporation;
    if (d <= x[0]) return y[0];
    if (d >= x[static_cast<size_t>(J - 1)]) return y[static_cast<size_t>(J - 1)];
    size_t i = 0;
    while (i + 2 < static_cast<size_t>(J) && x[i + 1] < d) ++i;
    const double span = x[i + 1] - x[i];
    return span > 0.0 ? y[i] + (y[i + 1] - y[i]) * (d - x[i]) / span : y[i + 1];
}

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

std::array<float, 3> lakeClimateTerms(int32_t b) {
    const std::vector<float>& kept = FLOW_STEP.lakeRates;
    const size_t at = 3 * static_cast<size_t>(std::max(b - 1, 0));
    if (b < 1 || at + 3 > kept.size()) return {};
    return {kept[at], kept[at + 1], kept[at + 2]};
}

namespace {

// The flows of a lake kept per step: own, inflow, rain, evaporation, from
// and to the aquifer, then one per partner.
constexpr size_t kLakeFlowTerms = 6;

size_t lakeFlowTerms() {
    return kLakeFlowTerms + static_cast<size_t>(std::max(BOUNDARY_COUNTS.nl + BOUNDARY_COUNTS.nf, 0));
}

}  // namespace

bool lakeFlowsNow(int32_t k, LakeFlows& f, int32_t& status) {
    status = 0;
    const BoundaryCounts& b = BOUNDARY_COUNTS;
    const int32_t nl = b.nl, nf = b.nf, n = b.ns + b.nw + k;
    f = LakeFlows{};
    f.exchange.assign(static_cast<size_t>(std::max(nl + nf, 0)), 0.0);
    const std::vector<int32_t>& states = FLOW_STATE.nodeStates;
    const size_t position = static_cast<size_t>(b.nw + k);
    if (position > states.size() || states[position - 1] <= 1) return false;
    // The level and the flow of the lake node, read without a lock: this
    // runs after every step outside any block of its own, where a lock
    // would be held to the run's end.
    if (n > elementCount(ARR::sovhr) || n > elementCount(ARR::sovvr)) return false;
    float level = 0.0f, q = 0.0f;
    MEMRR1(MEMORYMOD::required(ARR::sovhr, status), std::span<float>(&level, 1), n, n, status);
    MEMRR1(MEMORYMOD::required(ARR::sovvr, status), std::span<float>(&q, 1), n, n, status);
    if (status != 0) return false;
    f.q = q;
    double area = 0.0, volume = 0.0;
    float inflow = 0.0f, evaporation = 0.0f, low = 0.0f, high = 0.0f;
    int32_t code = 0, lakeStatus = 0;
    // The level was judged against the relation's top by the step itself.
    LakeRelation& rel = WATERS_STATE.relation;
    const bool suppressed = rel.suppressTopCheck;
    rel.suppressTopCheck = true;
    SOVRES(k, level, area, volume, inflow, evaporation, low, high, code, lakeStatus);
    rel.suppressTopCheck = suppressed;
    if (lakeStatus != 0) return false;
    if (EVAPORATION_SERIES.read) {
        const std::array<float, 3> terms = lakeClimateTerms(k);
        f.inflow = terms[0];
        f.rain = terms[1];
    } else {
        f.inflow = inflow;
    }
    f.evaporation = evaporation;
    // The exchange with the aquifer, summed over the balance groups.
    int32_t big = 0, base = 0;
    for (const auto& [name, kind] :
         {std::pair{ARR::geobig03, 7}, std::pair{ARR::geobig99, 6}, std::pair{ARR::geobig96, 5}})
        if (big == 0 && MEMNR(name) != 0) {
            big = MEMNR(name);
            base = kind;
        }
    const int32_t groups = MEMNR(ARR::geobilgn) != 0 ? dimension(ARR::geobilgn, 1) : 0;
    for (int32_t g = 1; g <= groups && big != 0; ++g) {
        const int32_t row = nl + nf + base + 2 * g - 1;
        std::array<double, 2> v{};
        MEMRD3(big, v, row, row + 1, k, k, 2, 2, status);
        if (status != 0) return false;
        if (v[0] > -5.0e37) f.fromAquifer += v[0];
        if (v[1] > -5.0e37) f.toAquifer += v[1];
    }
    for (int32_t p = 1; p <= nl + nf; ++p) f.exchange[static_cast<size_t>(p - 1)] = WATERS_STEP.overflowAt(k, p, nl);
    return true;
}

void addLakeTableFlows(double dt, int32_t& status) {
    status = 0;
    const int32_t nl = BOUNDARY_COUNTS.nl;
    if (nl < 1) return;
    FlowStepState& s = FLOW_STEP;
    const size_t terms = lakeFlowTerms();
    if (s.lakeTableSums.size() != terms * static_cast<size_t>(nl)) {
        s.lakeTableSums.assign(terms * static_cast<size_t>(nl), 0.0);
        s.lakeTableActive.assign(static_cast<size_t>(nl), 0);
        s.lakeTableSeconds = 0.0;
    }
    LakeFlows f;
    for (int32_t k = 1; k <= nl; ++k) {
        if (!lakeFlowsNow(k, f, status)) {
            if (status != 0) return CATERR("sovier");
            continue;
        }
        double* sum = &s.lakeTableSums[terms * static_cast<size_t>(k - 1)];
        const double values[kLakeFlowTerms] = {f.q, f.inflow, f.rain, f.evaporation, f.fromAquifer, f.toAquifer};
        for (size_t t = 0; t < kLakeFlowTerms; ++t) sum[t] += dt * values[t];
        for (size_t p = 0; p < f.exchange.size(); ++p) sum[kLakeFlowTerms + p] += dt * f.exchange[p];
        s.lakeTableActive[static_cast<size_t>(k - 1)] = 1;
    }
    s.lakeTableSeconds += dt;
}

bool lakeTableFlows(int32_t k, LakeFlows& f, int32_t& status) {
    const FlowStepState& s = FLOW_STEP;
    const size_t terms = lakeFlowTerms();
    const size_t lake = static_cast<size_t>(k - 1);
    if (!(s.lakeTableSeconds > 0.0) || s.lakeTableSums.size() < terms * (lake + 1)) return lakeFlowsNow(k, f, status);
    status = 0;
    if (s.lakeTableActive[lake] == 0) return false;
    const double* sum = &s.lakeTableSums[terms * lake];
    const double T = s.lakeTableSeconds;
    f.q = sum[0] / T;
    f.inflow = sum[1] / T;
    f.rain = sum[2] / T;
    f.evaporation = sum[3] / T;
    f.fromAquifer = sum[4] / T;
    f.toAquifer = sum[5] / T;
    f.exchange.assign(terms - kLakeFlowTerms, 0.0);
    for (size_t p = 0; p < f.exchange.size(); ++p) f.exchange[p] = sum[kLakeFlowTerms + p] / T;
    return true;
}

void lakeTableWritten() {
    FlowStepState& s = FLOW_STEP;
    std::fill(s.lakeTableSums.begin(), s.lakeTableSums.end(), 0.0);
    std::fill(s.lakeTableActive.begin(), s.lakeTableActive.end(), 0);
    s.lakeTableSeconds = 0.0;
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
    if (status != 0) return CATERR("sovres");
    // The lake's mean depth at this level for the waters listing and the
    // lakes table: volume over area, 0 for an empty lake.
    std::vector<float>& depth = WATERS_STEP.depth;
    const size_t nL = static_cast<size_t>(std::max(BOUNDARY_COUNTS.nl, 0));
    if (depth.size() < nL) depth.resize(nL, 0.0f);
    if (b >= 1 && static_cast<size_t>(b) <= depth.size())
        depth[static_cast<size_t>(b - 1)] = area > 0.0 && volume > 0.0 ? static_cast<float>(volume / area) : 0.0f;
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
    const bool climateMode = EVAPORATION_SERIES.read;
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
    int32_t rateRow = 0, item = 0;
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
        item = n + 1;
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
        item = k;
        if (k == 2 && !climateMode) k = 3;  // outside climate mode the lowest band is that of row 3
        bandLow = at(L, k - 1);
        bandHigh = at(L, std::min(k, n + 1));
        rateRow = std::min(k, n);
        d = area > 0.0 ? volume / area : 0.0;
    }
    // 5. and 6. Inflow and surface exchange.
    const LakeRecord lake =
        static_cast<size_t>(b) <= LAKES.size() ? LAKES[static_cast<size_t>(b - 1)] : LakeRecord{};
    const float c1 = lake.fixedArea, c2 = lake.fixedLoss;
    std::array<float, 3> parts{};
    if (climateMode) {
        LakeClimate climate;
        if (!lakeClimate(lake.climateStation >= 1 ? lake.climateStation : 1, climate, status)) return fail();
        const double f = lake.runoff, r = climate.precipitation;
        if (bottom) {
            inflow = coupled ? coupledInflow : static_cast<float>(r * c1 * f);
            exchange = 0.0f;
            parts = {inflow, 0.0f, 0.0f};
        } else {
            const double land = coupled ? static_cast<double>(coupledInflow)
                                        : r * f * std::max(static_cast<double>(c1) - area, 0.0);
            const double rain = r * area;
            // The evaporation factor of the relation row (1 past the list).
            const double g = item >= 1 && static_cast<size_t>(item) <= lake.evaporation.size()
                                 ? static_cast<double>(lake.evaporation[static_cast<size_t>(item - 1)])
                                 : 1.0;
            const double loss = area * evaporationAt(climate, d) * g;
            inflow = static_cast<float>(land + rain);
            exchange = static_cast<float>(-loss);
            parts = {static_cast<float>(land), static_cast<float>(rain), static_cast<float>(loss)};
        }
    } else if (bottom) {
        inflow = coupled ? coupledInflow : timeFactor() * c1 * c2;
        exchange = 0.0f;
    } else {
        inflow = coupled ? coupledInflow
                         : static_cast<float>(timeFactor() * std::max(static_cast<double>(c1) - area, 0.0) * c2);
        exchange = static_cast<float>(R[static_cast<size_t>(rateRow - 1)] * area);
    }
    // 7.
    if (lake.noLoss) {
        inflow = exchange = 0.0f;
        parts = {};
    }
    // The lake's climate terms of the sub-step: catchment inflow,
    // precipitation on the lake, evaporation.
    // (An evaluation before the first flow step, such as a result table of
    // the start, sizes the record itself.)
    if (climateMode) {
        std::vector<float>& kept = FLOW_STEP.lakeRates;
        if (kept.size() < 3 * static_cast<size_t>(nL)) kept.resize(3 * static_cast<size_t>(nL), 0.0f);
        std::copy(parts.begin(), parts.end(), kept.begin() + 3 * static_cast<ptrdiff_t>(b - 1));
    }
    // 8.
    if (rel.meanDepth.size() < static_cast<size_t>(nL)) rel.meanDepth.resize(static_cast<size_t>(nL));
    rel.meanDepth[static_cast<size_t>(b - 1)] = static_cast<float>(d);
}
