// Head and lake-level extremes of a flow step: the lowest, highest and mean
// head and the mean recharge inflow of every finite volume over the run and
// over each head-extreme period that holds the interval, and the lowest and
// highest level of every residual pit lake per period.
#include <cmath>
#include <string>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "flow_services.h"
#include "engine/input/head_extreme_periods.h"
#include "foundation/store/memory.h"
#include "foundation/register/stepresults.h"
#include "subrun_step.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

// Whether the interval t1 .. t2 lies inside the period.
bool inside(const HeadExtremePeriod& p, float t1, float t2) {
    return p.start <= t1 && p.end >= t2;
}

// The periods of "#hextr", empty when the table does not exist.
std::span<HeadExtremePeriod> periods() {
    if (!BUILD_INPUT.headExtremePeriods) return {};
    return HEAD_EXTREME_PERIODS;
}

// Defines a recharge-mean array of NV + 1 reals, all 0.
bool defineRechargeMean(const std::string& name, int32_t nv, int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, nv + 1, 0, 0, 0, index, status);
    if (status != 0) return false;
    const std::vector<float> zeros(static_cast<size_t>(nv) + 1, 0.0f);
    MEMWTR(index, zeros, status);
    return status == 0;
}

// One set of statistics: lowest, highest, mean and mean recharge inflow.
bool updateSet(const std::string& lowest, const std::string& highest, const std::string& mean,
               const std::string& rechargeMean, std::span<const float> head, std::span<const float> recharge,
               std::span<const float> area, int32_t nv, int32_t& status) {
    MEMORYMOD::Binding bind(status);
    auto l = bind.view<float>(lowest);
    auto h = bind.view<float>(highest);
    auto m = bind.view<float>(mean);
    const bool withRecharge = !recharge.empty();
    auto q = withRecharge ? bind.view<float>(rechargeMean) : decltype(l){};
    if (!holdsFlowCounts(bind)) return false;
    SOVHGW(l, h, m, head, q, recharge, area, withRecharge, nv);
    return true;
}

// The topology records of a set, when the element topology is set up.
bool topology(const std::string& lowest, const std::string& highest, const std::string& mean, int32_t& status) {
    auto update = FLOW_SERVICES.topologyExtremes;
    if (update == nullptr || !exists(lowest)) return true;
    update(lowest, true, status);
    if (status == 0) update(highest, false, status);
    if (status == 0) update(mean, false, status);
    return status == 0;
}

}  // namespace

void headExtremes(int32_t& status) {
    status = 0;
    const int32_t nv = DIVIERDATA.nvol;
    const auto table = periods();
    auto fail = [&]() { CATERR("sovhgw"); };
    // 1. The recharge means come into being with their first interval.
    if (!exists(ARR::pavqgqu)) {
        if (!defineRechargeMean(ARR::pavqgqu, nv, status)) return fail();
        for (size_t k = 0; k < table.size(); ++k)
            if (!defineRechargeMean(ARR::periodName(ARR::FAMILY::pvqgqu, static_cast<int32_t>(k)), nv,
                                    status))
                return fail();
    }
    MEMORYMOD::Binding bind(status);
    auto head = bind.view<const float>(ARR::sovh);
    const char* source = exists(ARR::pavgwnf) ? ARR::pavgwnf : exists(ARR::pavgwn) ? ARR::pavgwn : nullptr;
    std::span<const float> recharge, area;
    if (source != nullptr) {
        recharge = bind.view<const float>(source);
        area = bind.view<const float>(ARR::divdf);
    }
    if (status != 0) return fail();
    // 2. and 3. The run's statistics and their topology.
    if (!updateSet(ARR::pavhmin, ARR::pavhmax, ARR::pavhqu, ARR::pavqgqu, head, recharge, area, nv, status) ||
        !topology(ARR::tohmin, ARR::tohmax, ARR::tohqu, status))
        return fail();
    // 4. The periods that hold the interval.
    for (size_t k = 0; k < table.size(); ++k) {
        if (!inside(table[k], CURRENT_INTERVAL.t1, CURRENT_INTERVAL.t2)) continue;
        const auto n = static_cast<int32_t>(k);
        using ARR::periodName;
        namespace F = ARR::FAMILY;
        if (!updateSet(periodName(F::pvhmn, n), periodName(F::pvhmx, n), periodName(F::pvhqu, n),
                       periodName(F::pvqgqu, n), head, recharge, area, nv, status) ||
            !topology(periodName(F::tohmn, n), periodName(F::tohmx, n), periodName(F::tohqu, n), status))
            return fail();
    }
}

void lakeLevelExtremes(int32_t& status) {
    status = 0;
    const auto table = periods();
    if (table.empty()) return;
    const StepCounts c = stepCounts(status);
    if (status != 0 || c.ns < 1) return;
    const int32_t geoh96 = MEMNR(ARR::geoh96);
    const int32_t rows = geoh96 != 0 ? MEMORYMOD::entry(geoh96).d1 : 0;
    const int32_t first = c.nn + c.nwb;
    std::vector<float> levels(static_cast<size_t>(c.ns), -1e38f);
    // Column 2 of the boundary rows: the lake levels at the interval start,
    // cut to whole millimetres.
    if (rows >= first + c.ns) {
        MEMRR2(geoh96, levels, first + 1, first + c.ns, 2, 2, status);
        if (status != 0) return CATERR("sovier");
    }
    std::vector<std::string> names;
    if (CURRENT_INTERVAL.row == 1) {
        for (int32_t j = 1; j <= c.ns; ++j) {
            std::string name(12, ' ');
            MEMRC1(MEMORYMOD::required(ARR::georbn, status), name, first + j, first + j, status);
            if (status != 0) return CATERR("sovier");
            names.push_back(name);
        }
    }
    keepLakeLevels(levels, names, CURRENT_INTERVAL.t1, CURRENT_INTERVAL.t2);
}

void keepLakeLevels(std::span<float> levels, std::span<const std::string> names, float t1, float t2) {
    const auto table = periods();
    const size_t ns = levels.size();
    for (float& level : levels)
        if (level > -1e35f) level = std::trunc(level * 1000.0f) / 1000.0f;
    for (HeadExtremePeriod& p : table) {
        if (p.lakes.size() < ns) p.lakes.resize(ns);
        for (size_t j = 0; j < names.size() && j < ns; ++j) p.lakes[j].name = names[j].substr(0, 3);
    }
    for (HeadExtremePeriod& p : table) {
        if (!inside(p, t1, t2)) continue;
        for (size_t j = 0; j < ns; ++j) {
            const float level = levels[j];
            if (level <= -1e35f) continue;
            LakeLevelExtremes& e = p.lakes[j];
            if (level > e.highest) {
                e.highest = level;
                e.timeHighest = t2;
            }
            if (level < e.lowest) {
                e.lowest = level;
                e.timeLowest = t2;
            }
        }
    }
    // The accumulators of the spans, which the end of the run writes out.
    HeadExtremes& kept = HEAD_EXTREMES;
    if (!kept.allocated) return;
    for (size_t k = 0; k < table.size() && k < kept.windows.size(); ++k) {
        const std::vector<LakeLevelExtremes>& lakes = table[k].lakes;
        for (size_t j = 0; j < lakes.size() && j < static_cast<size_t>(kWatersPerWindow); ++j) {
            HeadExtremeRecord& r = kept.at(static_cast<int32_t>(j + 1), static_cast<int32_t>(k + 1));
            r.name = lakes[j].name;
            r.minimum = lakes[j].lowest;
            r.maximum = lakes[j].highest;
            r.timeOfMinimum = lakes[j].timeLowest;
            r.timeOfMaximum = lakes[j].timeHighest;
        }
    }
}
