// The balance of the residual pit lakes over a flow interval: the volume
// the lake lost against its inflow, evaporation, boundary flow and
// exchanges with other lakes and rivers (the lake side), the flows of its
// elements (the aquifer side), the element flows scaled so that both
// agree, and one row per lake in the lake balance array, from which the
// hydrograph writer builds the lake balance series.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "engine/input/climate_stations.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/runsettings.h"
#include "foundation/store/memory.h"
#include "engine/modelbuild/wells_waters_data.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"
#include "foundation/base/subsystem.h"

using namespace SUBRUNWORK;

LakeBalanceState LAKE_BALANCE;

void resetLakeBalance() {
    LAKE_BALANCE = LakeBalanceState{};
}

VELDRA_SUBSYSTEM(lake_balance, resetLakeBalance)

namespace {

constexpr double kNoStart = -5e35;  // a start level or discharge at or below it is none

// The diagnostic table of a call: its header before the first line.
struct DiagnosticTable {
    bool started = false;
    void header() {
        if (started) return;
        started = true;
        CONSOLE::writeLine("");
        CATLIN(" ");
        char line[96];
        std::snprintf(line, sizeof line, "%4s%15s%15s%15s%15s", "Name", " bilo(Name)", "  bilu(Name)",
                      " |bilo-bilu|", " bilo/bilu");
        const std::string text = FIXEDTEXT::fit(line, 80);
        CONSOLE::writeLine(" " + FIXEDTEXT::trimRight(text));
        CATLIN(text);
    }
    void line(const std::string& name, double bilo, double bilu, double ratio) {
        header();
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "%-4.4s%15.5f%15.5f%15.5f%15.5f", FIXEDTEXT::trimRight(name).c_str(),
                      bilo, bilu, std::fabs(bilo - bilu), ratio);
        const std::string text = FIXEDTEXT::fit(buffer, 80);
        CATLIN(text);
        CONSOLE::writeLine(" " + FIXEDTEXT::trimRight(text));
    }
};

// The lake at a level: area, volume, inflow and evaporation.
struct Evaluation {
    double area = 0.0, volume = 0.0;
    float inflow = 0.0f, evaporation = 0.0f;
};

// The balance of one call: the layout of the lake balance array, the
// interval's values the caller took from the flow step, and the rows and
// sums its steps share.
struct LakeBalancePass {
    const StepCounts& c;
    int32_t& status;
    int32_t K = 5;  // lake columns of the layout
    int32_t NS = 0, NF = 0, first = 0, NBG = 0, L = 0;
    int32_t big = 0;  // the lake balance array
    size_t ns = 0, l = 0;
    double dt = 0.0;          // the interval's length
    bool climate = false;     // the climate terms come from the interval's lake rates
    bool fresh = false;       // the first interval of a run that does not continue
    bool unattended = false;  // no diagnostic table where the sides differ by 1 %
    std::span<const float> lakeRates{};       // three interval rates per lake
    std::span<const double> exchange{};       // exchanges with lakes and rivers
    std::span<const int32_t> codes{};         // the waters' element codes
    LakeBalanceState& kept = LAKE_BALANCE;
    std::vector<double> rows{};
    std::vector<float> startLevel{}, startFlow{};
    std::vector<bool> started{};
    std::vector<float> levels{}, flows{}, elementFlows{};
    std::vector<int32_t> counts{};
    std::vector<size_t> firstElement{};
    std::vector<double> bilo{}, bilu{};

    double& at(int32_t j, int32_t col) {
        return rows[static_cast<size_t>(col - 1) + l * static_cast<size_t>(j - 1)];
    }
    bool writeRows(int32_t j1, int32_t j2, int32_t plane) {
        MEMWD3(big,
               std::span<const double>(rows).subspan(l * static_cast<size_t>(j1 - 1),
                                                     l * static_cast<size_t>(j2 - j1 + 1)),
               1, L, j1, j2, plane, plane, status);
        return status == 0;
    }
    // 3. Cleared rows: zeros, the group columns without value.
    void clear() {
        for (int32_t j = 1; j <= NS; ++j) {
            for (int32_t col = 1; col <= L; ++col) at(j, col) = 0.0;
            for (int32_t col = K + NS + NF + 1; col <= L; ++col) at(j, col) = -1e38;
        }
    }
    double term(size_t j, size_t k) const {
        const size_t r = 3 * j;
        return r + k < lakeRates.size() ? static_cast<double>(lakeRates[r + k]) : 0.0;
    }
    bool evaluate(int32_t j, float level, Evaluation& e) {
        float low = 0.0f, high = 0.0f;
        int32_t range = 0;
        SOVRES(j, level, e.area, e.volume, e.inflow, e.evaporation, low, high, range, status);
        return status == 0;
    }
    void lakeColumns(int32_t j, const Evaluation& e, float level, double flow);
    bool startRow(int32_t j);
    bool startLevels();
    bool startRows();
    bool lakeValues();
    bool lakeSide();
    void exchanges();
    bool aquiferSide();
    void balanceGroups();
    bool keepStarts();
};

// The lake columns of a row for one evaluation of the lake. Climate mode:
// the evaporation table was read, so the lake relation gave the climate
// terms that the sub-steps summed over the interval.
void LakeBalancePass::lakeColumns(int32_t j, const Evaluation& e, float level, double flow) {
    const size_t jj = static_cast<size_t>(j - 1);
    switch (K) {
        case 5:
            at(j, 1) = e.volume;
            at(j, 2) = level;
            at(j, 3) = e.inflow;
            at(j, 4) = -e.evaporation;
            at(j, 5) = flow;
            break;
        case 6:
            at(j, 1) = e.volume;
            at(j, 2) = level;
            at(j, 3) = climate ? term(jj, 0) : e.inflow;
            at(j, 4) = climate ? term(jj, 1) : 0.0;
            at(j, 5) = climate ? term(jj, 2) : -e.evaporation;
            at(j, 6) = flow;
            break;
        default:
            at(j, 1) = e.area;
            at(j, 2) = e.volume;
            at(j, 3) = level;
            at(j, 4) = climate ? term(jj, 0) : e.inflow;
            at(j, 5) = climate ? term(jj, 1) : 0.0;
            at(j, 6) = climate ? term(jj, 2) : -e.evaporation;
            at(j, 7) = flow;
            break;
    }
}

// 2. Start levels and discharges.
bool LakeBalancePass::startLevels() {
    startLevel.assign(ns, -1e38f);
    startFlow.assign(ns, -1e38f);
    const int32_t geoh96 = MEMNR(ARR::geoh96), geoq96 = MEMNR(ARR::geoq96);
    if (geoh96 != 0 && dimension(ARR::geoh96, 1) >= first + NS)
        MEMRR2(geoh96, startLevel, first + 1, first + NS, 2, 2, status);
    if (status == 0 && geoq96 != 0 && dimension(ARR::geoq96, 1) >= first + NS)
        MEMRR2(geoq96, startFlow, first + 1, first + NS, 2, 2, status);
    return status == 0;
}

bool LakeBalancePass::startRow(int32_t j) {
    const size_t jj = static_cast<size_t>(j - 1);
    Evaluation e;
    if (!evaluate(j, startLevel[jj], e)) return false;
    lakeColumns(j, e, startLevel[jj], startFlow[jj]);
    kept.volume[jj] = e.volume;
    started[jj] = true;
    return true;
}

// 4. Start rows.
bool LakeBalancePass::startRows() {
    started.assign(ns, false);
    if (fresh) {
        for (int32_t j = 1; j <= NS; ++j)
            if (startLevel[static_cast<size_t>(j - 1)] > kNoStart && !startRow(j)) return false;
        return writeRows(1, NS, 1);
    }
    for (int32_t j = 1; j <= NS; ++j) {
        const float s = startLevel[static_cast<size_t>(j - 1)];
        if (!(s > kNoStart)) continue;  // the previous volume stays as the last call left it
        std::array<double, 1> column1{};
        MEMRD3(big, column1, 1, 1, j, j, 1, 1, status);
        if (status != 0) return false;
        if (column1[0] <= 0.0) {
            if (!startRow(j) || !writeRows(j, j, 1)) return false;
        } else {
            Evaluation e;
            if (!evaluate(j, s, e)) return false;
            kept.volume[static_cast<size_t>(j - 1)] = e.volume;
        }
    }
    return true;
}

// 5. Levels, flows, element flows and element counts of the lakes.
bool LakeBalancePass::lakeValues() {
    levels.assign(ns, 0.0f);
    flows.assign(ns, 0.0f);
    elementFlows.assign(static_cast<size_t>(std::max(c.nse, 0)), 0.0f);
    counts.assign(ns, 0);
    MEMRR1(MEMORYMOD::required(ARR::sovhr, status), levels, first + 1, first + NS, status);
    if (status == 0) MEMRR1(MEMORYMOD::required(ARR::sovvr, status), flows, first + 1, first + NS, status);
    if (status == 0 && c.nse > 0)
        MEMRR1(MEMORYMOD::required(ARR::sovvrl, status), elementFlows, c.nge + 1, c.nge + c.nse, status);
    if (status == 0) MEMRI1(MEMORYMOD::required(ARR::bgvnrb, status), counts, c.nwb + 1, c.nwb + NS, status);
    if (status != 0) return false;
    int32_t total = 0;
    for (int32_t n : counts) total += std::max(n, 0);
    if (total > c.nse) {
        tooManyElements(status);
        return false;
    }
    firstElement.assign(ns, 0);
    for (size_t j = 1; j < ns; ++j)
        firstElement[j] = firstElement[j - 1] + static_cast<size_t>(std::max(counts[j - 1], 0));
    return true;
}

// 6. The lake side.
bool LakeBalancePass::lakeSide() {
    bilo.assign(ns, 0.0);
    bilu.assign(ns, 0.0);
    for (int32_t j = 1; j <= NS; ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        if (levels[jj] == 0.0f && flows[jj] == 0.0f) continue;
        Evaluation e;
        if (!evaluate(j, levels[jj], e)) return false;
        lakeColumns(j, e, levels[jj], flows[jj]);
        double b = kept.volume[jj] - e.volume;
        if (climate) {
            b += dt * (term(jj, 0) + term(jj, 1) - term(jj, 2));
        } else {
            b += dt * (static_cast<double>(e.inflow) + e.evaporation);
        }
        b += dt * flows[jj];
        kept.volume[jj] = e.volume;
        bilo[jj] = b == 0.0 ? 1e-20 : b;
    }
    return true;
}

// 7. Exchanges with the other lakes and the rivers.
void LakeBalancePass::exchanges() {
    const size_t exchangeEntries = ns * static_cast<size_t>(NS + NF);
    if (exchange.size() < exchangeEntries) return;
    for (int32_t j = 1; j <= NS; ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        if (bilo[jj] == 0.0) continue;
        for (int32_t col = 1; col <= NS + NF; ++col) {
            const double q = exchange[jj + ns * static_cast<size_t>(col - 1)];
            if (q == 0.0) continue;
            at(j, K + col) = q;
            bilo[jj] -= dt * q;
        }
    }
}

// 8. The aquifer side, the element flows scaled to the lake side.
bool LakeBalancePass::aquiferSide() {
    DiagnosticTable table;
    kept.named.resize(ns, false);
    for (int32_t j = 1; j <= NS; ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        if (bilo[jj] == 0.0) continue;
        const size_t e0 = firstElement[jj], n = static_cast<size_t>(std::max(counts[jj], 0));
        double sum = 0.0;
        for (size_t e = e0; e < e0 + n; ++e) sum += dt * elementFlows[e];
        double ratio = sum == 0.0 ? 1.0 : bilo[jj] / sum;
        const bool far = ratio < 0.25 || ratio > 4.0;
        if ((!unattended && std::fabs(bilo[jj] - sum) > 0.01 * std::fabs(bilo[jj])) || far) {
            std::string lake(12, ' ');
            MEMRC1(MEMORYMOD::required(ARR::georbn, status), lake, first + j, first + j, status);
            if (status != 0) return false;
            table.line(lake, bilo[jj], sum, ratio);
            if (far && !kept.named[jj]) {
                CatValues v;
                v.a(lake.substr(0, 4), 4);
                CATMESS("SOVIER", 220, v, status);
                if (status > 0) return false;
                status = 0;
            }
            if (far) ratio = 1.0;
        }
        kept.named[jj] = far;
        sum = 0.0;
        for (size_t e = e0; e < e0 + n; ++e) {
            elementFlows[e] = static_cast<float>(elementFlows[e] * ratio);
            sum += dt * elementFlows[e];
        }
        bilu[jj] = sum;
    }
    kept.upper.assign(bilo.begin(), bilo.end());
    kept.lower.assign(bilu.begin(), bilu.end());
    return true;
}

// 9. and 10. The balance groups of the elements: first every group of a
// lake's elements present with 0, then the negative flows (as their
// magnitudes) and the positive flows of the lakes in balance.
void LakeBalancePass::balanceGroups() {
    auto group = [&](size_t e) {
        const int32_t g = e < codes.size() ? codes[e] % 1000 : 0;
        return g >= 1 && g <= NBG ? g : 0;
    };
    const int32_t groups = K + NS + NF;
    for (int32_t j = 1; j <= NS; ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        const size_t e0 = firstElement[jj], n = static_cast<size_t>(std::max(counts[jj], 0));
        for (size_t e = e0; e < e0 + n; ++e)
            if (const int32_t g = group(e); g != 0) at(j, groups + 2 * g - 1) = at(j, groups + 2 * g) = 0.0;
    }
    for (int32_t j = 1; j <= NS; ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        if (bilo[jj] == 0.0) continue;
        const size_t e0 = firstElement[jj], n = static_cast<size_t>(std::max(counts[jj], 0));
        for (size_t e = e0; e < e0 + n; ++e) {
            const int32_t g = group(e);
            if (g == 0) continue;
            const double f = elementFlows[e];
            if (f < 0.0) at(j, groups + 2 * g - 1) += -f;
            if (f > 0.0) at(j, groups + 2 * g) += f;
        }
    }
}

// 12. A lake started here keeps its start values in plane 1, with the
// exchange and group columns of its first interval.
bool LakeBalancePass::keepStarts() {
    for (int32_t j = 1; j <= NS; ++j) {
        if (!started[static_cast<size_t>(j - 1)]) continue;
        std::vector<double> start(static_cast<size_t>(K));
        MEMRD3(big, start, 1, K, j, j, 1, 1, status);
        if (status != 0) return false;
        for (int32_t col = 1; col <= K; ++col) at(j, col) = start[static_cast<size_t>(col - 1)];
        if (!writeRows(j, j, 1)) return false;
    }
    return true;
}

}  // namespace

void SOVBIG(int32_t K, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("sovbig"); };
    const StepCounts c = stepCounts(status);
    if (status != 0) return fail();
    const int32_t NS = c.ns, NF = c.nf;
    if (NS < 1) return;

    // 1. The layout.
    const char* name = K == 6 ? ARR::geobig99 : K == 7 ? ARR::geobig03 : ARR::geobig96;
    if (K != 6 && K != 7) K = 5;
    LakeBalancePass x{c, status};
    x.big = MEMNR(name);
    if (x.big == 0) return;  // no lake balance array of the layout: nothing to keep
    x.K = K;
    x.NS = NS;
    x.NF = NF;
    x.first = c.nn + c.nwb;
    x.NBG = exists(ARR::geobilgn) ? dimension(ARR::geobilgn, 1) : 0;
    x.L = K + NS + NF + 2 * x.NBG;
    if (dimension(name, 1) < x.L || dimension(name, 2) < NS) {
        tooManyElements(status);
        return fail();
    }
    x.ns = static_cast<size_t>(NS);
    x.l = static_cast<size_t>(x.L);
    if (x.kept.volume.size() < x.ns) {
        x.kept.volume.resize(x.ns, 0.0);
        x.kept.upper.resize(x.ns, 0.0);
        x.kept.lower.resize(x.ns, 0.0);
    }
    x.rows.assign(x.l * x.ns, 0.0);
    x.dt = intervalEnd() - intervalStart();
    x.climate = EVAPORATION_SERIES.read && K != 5;
    x.fresh = CURRENT_INTERVAL.row == 1 && FLOW_STEP.hydrographContinuation == 0;
    x.unattended = RUN.unattended;
    x.lakeRates = FLOW_STEP.lakeRatesInterval;
    x.exchange = FLOW_STEP.lakeExchange;
    x.codes = BGVIERDATA.lakeElementCodes;

    if (!x.startLevels()) return fail();
    x.clear();
    if (!x.startRows()) return fail();
    // The rows of the interval start cleared again: a lake at rest keeps a
    // cleared row in plane 2 (its start row is in plane 1).
    x.clear();
    if (!x.lakeValues() || !x.lakeSide()) return fail();
    x.exchanges();
    if (!x.aquiferSide()) return fail();
    x.balanceGroups();
    // 11. The rows of the interval.
    if (!x.writeRows(1, NS, 2)) return fail();
    if (!x.keepStarts()) return fail();
}
