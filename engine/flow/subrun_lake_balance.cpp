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

}  // namespace

void SOVBIG(int32_t K, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("sovbig"); };
    const StepCounts c = stepCounts(status);
    if (status != 0) return fail();
    const int32_t NS = c.ns, NF = c.nf, first = c.nn + c.nwb;
    if (NS < 1) return;

    // 1. The layout.
    const char* name = K == 6 ? ARR::geobig99 : K == 7 ? ARR::geobig03 : ARR::geobig96;
    if (K != 6 && K != 7) K = 5;
    const int32_t big = MEMNR(name);
    if (big == 0) return;  // no lake balance array of the layout: nothing to keep
    const int32_t NBG = exists(ARR::geobilgn) ? dimension(ARR::geobilgn, 1) : 0;
    const int32_t L = K + NS + NF + 2 * NBG;
    if (dimension(name, 1) < L || dimension(name, 2) < NS) {
        tooManyElements(status);
        return fail();
    }
    const size_t ns = static_cast<size_t>(NS), l = static_cast<size_t>(L);
    LakeBalanceState& kept = LAKE_BALANCE;
    if (kept.volume.size() < ns) {
        kept.volume.resize(ns, 0.0);
        kept.upper.resize(ns, 0.0);
        kept.lower.resize(ns, 0.0);
    }
    std::vector<double> rows(l * ns, 0.0);
    auto at = [&](int32_t j, int32_t col) -> double& {
        return rows[static_cast<size_t>(col - 1) + l * static_cast<size_t>(j - 1)];
    };
    auto writeRows = [&](int32_t j1, int32_t j2, int32_t plane) {
        MEMWD3(big, std::span<const double>(rows).subspan(l * static_cast<size_t>(j1 - 1), l * static_cast<size_t>(j2 - j1 + 1)), 1,
               L, j1, j2, plane, plane, status);
        return status == 0;
    };

    // 2. Start levels and discharges.
    std::vector<float> startLevel(ns, -1e38f), startFlow(ns, -1e38f);
    const int32_t geoh96 = MEMNR(ARR::geoh96), geoq96 = MEMNR(ARR::geoq96);
    if (geoh96 != 0 && dimension(ARR::geoh96, 1) >= first + NS) MEMRR2(geoh96, startLevel, first + 1, first + NS, 2, 2, status);
    if (status == 0 && geoq96 != 0 && dimension(ARR::geoq96, 1) >= first + NS)
        MEMRR2(geoq96, startFlow, first + 1, first + NS, 2, 2, status);
    if (status != 0) return fail();

    // 3. Cleared rows: zeros, the group columns without value.
    auto clear = [&](int32_t j) {
        for (int32_t col = 1; col <= L; ++col) at(j, col) = 0.0;
        for (int32_t col = K + NS + NF + 1; col <= L; ++col) at(j, col) = -1e38;
    };
    for (int32_t j = 1; j <= NS; ++j) clear(j);

    // The lake columns of a row for one evaluation of the lake.
    // Climate mode: the evaporation table was read, so the lake relation
    // gave the climate terms that the sub-steps summed over the interval.
    const bool climate = EVAPORATION_SERIES.read && K != 5;
    auto lakeColumns = [&](int32_t j, double area, double volume, float level, float inflow, float evaporation,
                           double flow) {
        const size_t r = 3 * static_cast<size_t>(j - 1);
        auto term = [&](size_t k) {
            return r + k < FLOW_STEP.lakeRatesInterval.size() ? static_cast<double>(FLOW_STEP.lakeRatesInterval[r + k])
                                                              : 0.0;
        };
        switch (K) {
            case 5:
                at(j, 1) = volume;
                at(j, 2) = level;
                at(j, 3) = inflow;
                at(j, 4) = -evaporation;
                at(j, 5) = flow;
                break;
            case 6:
                at(j, 1) = volume;
                at(j, 2) = level;
                at(j, 3) = climate ? term(0) : inflow;
                at(j, 4) = climate ? term(1) : 0.0;
                at(j, 5) = climate ? term(2) : -evaporation;
                at(j, 6) = flow;
                break;
            default:
                at(j, 1) = area;
                at(j, 2) = volume;
                at(j, 3) = level;
                at(j, 4) = climate ? term(0) : inflow;
                at(j, 5) = climate ? term(1) : 0.0;
                at(j, 6) = climate ? term(2) : -evaporation;
                at(j, 7) = flow;
                break;
        }
    };
    // The lake at a level: area, volume, inflow and evaporation.
    struct Evaluation {
        double area = 0.0, volume = 0.0;
        float inflow = 0.0f, evaporation = 0.0f;
    };
    auto evaluate = [&](int32_t j, float level, Evaluation& e) {
        float low = 0.0f, high = 0.0f;
        int32_t range = 0;
        SOVRES(j, level, e.area, e.volume, e.inflow, e.evaporation, low, high, range, status);
        return status == 0;
    };

    // 4. Start rows.
    std::vector<bool> started(ns, false);
    auto startRow = [&](int32_t j) {
        Evaluation e;
        if (!evaluate(j, startLevel[static_cast<size_t>(j - 1)], e)) return false;
        lakeColumns(j, e.area, e.volume, startLevel[static_cast<size_t>(j - 1)], e.inflow, e.evaporation,
                    startFlow[static_cast<size_t>(j - 1)]);
        kept.volume[static_cast<size_t>(j - 1)] = e.volume;
        started[static_cast<size_t>(j - 1)] = true;
        return true;
    };
    const bool fresh = CURRENT_INTERVAL.row == 1 && FLOW_STEP.hydrographContinuation == 0;
    if (fresh) {
        for (int32_t j = 1; j <= NS; ++j)
            if (startLevel[static_cast<size_t>(j - 1)] > kNoStart && !startRow(j)) return fail();
        if (!writeRows(1, NS, 1)) return fail();
    } else {
        for (int32_t j = 1; j <= NS; ++j) {
            const float s = startLevel[static_cast<size_t>(j - 1)];
            if (!(s > kNoStart)) continue;  // the previous volume stays as the last call left it
            std::array<double, 1> column1{};
            MEMRD3(big, column1, 1, 1, j, j, 1, 1, status);
            if (status != 0) return fail();
            if (column1[0] <= 0.0) {
                if (!startRow(j) || !writeRows(j, j, 1)) return fail();
            } else {
                Evaluation e;
                if (!evaluate(j, s, e)) return fail();
                kept.volume[static_cast<size_t>(j - 1)] = e.volume;
            }
        }
    }

    // The rows of the interval start cleared again: a lake at rest keeps a
    // cleared row in plane 2 (its start row is in plane 1).
    for (int32_t j = 1; j <= NS; ++j) clear(j);

    // 5. Levels, flows, element flows and element counts of the lakes.
    std::vector<float> levels(ns), flows(ns), elementFlows(static_cast<size_t>(std::max(c.nse, 0)));
    std::vector<int32_t> counts(ns);
    MEMRR1(MEMORYMOD::required(ARR::sovhr, status), levels, first + 1, first + NS, status);
    if (status == 0) MEMRR1(MEMORYMOD::required(ARR::sovvr, status), flows, first + 1, first + NS, status);
    if (status == 0 && c.nse > 0) MEMRR1(MEMORYMOD::required(ARR::sovvrl, status), elementFlows, c.nge + 1, c.nge + c.nse, status);
    if (status == 0) MEMRI1(MEMORYMOD::required(ARR::bgvnrb, status), counts, c.nwb + 1, c.nwb + NS, status);
    if (status != 0) return fail();
    int32_t total = 0;
    for (int32_t n : counts) total += std::max(n, 0);
    if (total > c.nse) {
        tooManyElements(status);
        return fail();
    }

    // 6. The lake side.
    const double dt = static_cast<double>(CURRENT_INTERVAL.t2) - CURRENT_INTERVAL.t1;
    std::vector<double> bilo(ns, 0.0), bilu(ns, 0.0);
    for (int32_t j = 1; j <= NS; ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        if (levels[jj] == 0.0f && flows[jj] == 0.0f) continue;
        Evaluation e;
        if (!evaluate(j, levels[jj], e)) return fail();
        lakeColumns(j, e.area, e.volume, levels[jj], e.inflow, e.evaporation, flows[jj]);
        double b = kept.volume[jj] - e.volume;
        if (climate) {
            const size_t r = 3 * jj;
            auto term = [&](size_t k) {
                return r + k < FLOW_STEP.lakeRatesInterval.size()
                           ? static_cast<double>(FLOW_STEP.lakeRatesInterval[r + k])
                           : 0.0;
            };
            b += dt * (term(0) + term(1) - term(2));
        } else {
            b += dt * (static_cast<double>(e.inflow) + e.evaporation);
        }
        b += dt * flows[jj];
        kept.volume[jj] = e.volume;
        bilo[jj] = b == 0.0 ? 1e-20 : b;
    }

    // 7. Exchanges with the other lakes and the rivers.
    const size_t exchangeEntries = ns * static_cast<size_t>(NS + NF);
    if (FLOW_STEP.lakeExchange.size() >= exchangeEntries) {
        for (int32_t j = 1; j <= NS; ++j) {
            const size_t jj = static_cast<size_t>(j - 1);
            if (bilo[jj] == 0.0) continue;
            for (int32_t col = 1; col <= NS + NF; ++col) {
                const double q = FLOW_STEP.lakeExchange[jj + ns * static_cast<size_t>(col - 1)];
                if (q == 0.0) continue;
                at(j, K + col) = q;
                bilo[jj] -= dt * q;
            }
        }
    }

    // 8. The aquifer side, the element flows scaled to the lake side.
    DiagnosticTable table;
    const std::vector<int32_t>& codes = BGVIERDATA.lakeElementCodes;
    std::vector<size_t> firstElement(ns, 0);
    for (size_t j = 1; j < ns; ++j) firstElement[j] = firstElement[j - 1] + static_cast<size_t>(std::max(counts[j - 1], 0));
    for (int32_t j = 1; j <= NS; ++j) {
        const size_t jj = static_cast<size_t>(j - 1);
        if (bilo[jj] == 0.0) continue;
        const size_t e0 = firstElement[jj], n = static_cast<size_t>(std::max(counts[jj], 0));
        double sum = 0.0;
        for (size_t e = e0; e < e0 + n; ++e) sum += dt * elementFlows[e];
        double ratio = sum == 0.0 ? 1.0 : bilo[jj] / sum;
        const bool far = ratio < 0.25 || ratio > 4.0;
        if ((!RUN.unattended && std::fabs(bilo[jj] - sum) > 0.01 * std::fabs(bilo[jj])) || far) {
            std::string lake(12, ' ');
            MEMRC1(MEMORYMOD::required(ARR::georbn, status), lake, first + j, first + j, status);
            if (status != 0) return fail();
            table.line(lake, bilo[jj], sum, ratio);
            if (far) {
                CatValues v;
                v.a(lake.substr(0, 4), 4);
                CATMESS("SOVIER", 220, v, status);
                if (status > 0) return fail();
                status = 0;
                ratio = 1.0;
            }
        }
        sum = 0.0;
        for (size_t e = e0; e < e0 + n; ++e) {
            elementFlows[e] = static_cast<float>(elementFlows[e] * ratio);
            sum += dt * elementFlows[e];
        }
        bilu[jj] = sum;
    }
    kept.upper.assign(bilo.begin(), bilo.end());
    kept.lower.assign(bilu.begin(), bilu.end());

    // 9. and 10. The balance groups of the elements: first every group of a
    // lake's elements present with 0, then the negative flows (as their
    // magnitudes) and the positive flows of the lakes in balance.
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

    // 11. The rows of the interval.
    if (!writeRows(1, NS, 2)) return fail();

    // 12. A lake started here keeps its start values in plane 1, with the
    // exchange and group columns of its first interval.
    for (int32_t j = 1; j <= NS; ++j) {
        if (!started[static_cast<size_t>(j - 1)]) continue;
        std::vector<double> start(static_cast<size_t>(K));
        MEMRD3(big, start, 1, K, j, j, 1, 1, status);
        if (status != 0) return fail();
        for (int32_t col = 1; col <= K; ++col) at(j, col) = start[static_cast<size_t>(col - 1)];
        if (!writeRows(j, j, 1)) return fail();
    }
}
