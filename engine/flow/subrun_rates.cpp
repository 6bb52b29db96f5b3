// Flow rates after the solution of a sub-step: its share dt / T of the
// flows through the connections between volumes, of the net lateral outflow
// and of the sources and sinks of every volume by origin (recharge, boundary
// conditions and leakage, wells, surface waters) goes into the accumulators
// of the output interval, which thus hold the interval's mean rates after its
// last sub-step.
#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/register/arrays.h"
#include "engine/modelbuild/edge_cells.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "subrun_flow.h"
#include "subrun_ranges.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

// Adds x to a real accumulator, the sum formed in double precision.
void add(float& target, double x) {
    target = static_cast<float>(target + x);
}

// Reports the volumes whose head lies below -500 m (SOLVER 80 and one line
// per volume); false after a failure to name a node.
bool reportLowHeads(std::span<const double> solx, int32_t d, int32_t nV, int32_t& status) {
    FlowState& s = FLOW_STATE;
    if (!RUN.unattended) s.lowHeadsReported = false;
    if (s.lowHeadsReported) return true;
    bool any = false;
    for (int32_t v = 1; v <= nV && !any; ++v) any = solx[static_cast<size_t>(d + v - 1)] < -500.0;
    if (!any) return true;
    s.lowHeadsReported = true;
    int32_t messageStatus = 0;
    CATMESS("SOLVER", 80, CatValues{}, messageStatus);
    for (int32_t v = 1; v <= nV; ++v) {
        const double h = solx[static_cast<size_t>(d + v - 1)];
        if (!(h < -500.0)) continue;
        std::string name(13, ' ');
        GEONAG(d + v, name, status);
        if (status != 0) return false;
        char head[32];
        std::snprintf(head, sizeof head, "%15.3f", h);
        const std::string line = FIXEDTEXT::fit(std::string(15, ' ') + FIXEDTEXT::fit(name, 13) + head, 72);
        CONSOLE::writeLine(FIXEDTEXT::trimRight(line));
        CATLIN(line);
    }
    return true;
}

// Goes over the lateral flows of the volumes 1 to nV through
// flows(first, last, l, low, high), l the connections (positive entries of
// the first three neighbour lists, after `before` others) before volume
// first, in ranges side by side (volumeRanges), so that every volume's net
// outflow is added up in the same order as in one pass.
template <class Flows>
void lateralFlows(std::span<const int32_t> indst, std::span<const int32_t> index, int32_t nV, size_t before,
                  Flows&& flows) {
    const auto connections = [&](const int32_t* rec) {
        size_t count = 0;
        for (int32_t p = rec[0]; p < rec[0] + rec[1] + rec[2] + rec[3]; ++p)
            if (index[static_cast<size_t>(p - 1)] > 0) ++count;
        return count;
    };
    volumeRanges(indst, index, nV, before, connections, flows);
}

}  // namespace

void SOVRAT(const RateArrays& arrays, double dt, double T, bool first, int32_t& status) {
    const auto& [solad, solx, sovrho, sovq, sovvr, sovvrl, indst, index, ravinr, work, bgvinl, sovrat,
                 sovratq, arcegmq, sovqk, sovqnach, sovqvol] = arrays;
    (void)work;
    status = 0;
    const FlowCounts c = flowCounts(status);
    if (status != 0) return CATERR("sovrat");
    const int32_t d = c.offset(), nV = c.ngrid;
    const size_t N = static_cast<size_t>(nV);
    // 1.
    if (!reportLowHeads(solx, d, nV, status)) return CATERR("sovrat");
    // 2.
    if (first) {
        std::fill(sovrat.begin(), sovrat.end(), 0.0f);
        std::fill(sovqnach.begin(), sovqnach.begin() + nV, 0.0);
        std::fill(sovqvol.begin(), sovqvol.begin() + nV, 0.0);
        std::fill(sovratq.begin(), sovratq.begin() + 4 * N, 0.0f);
    }
    // 3.
    const double u = dt / T;
    const std::vector<double>& ghost = FLOW_STATE.ghostFlows;
    // 4. Lateral flows: volumes first to last (1-based), l the connections
    // before volume first; the flows of volume i go to its entries and
    // its own net outflow, those through a connection to its neighbour's,
    // each only when the volume lies in [low, high].
    auto lateral = [&, &index = index, &indst = indst, &solad = solad, &solx = solx, &sovqnach = sovqnach,
                    &sovrat = sovrat,
                    &sovrho = sovrho](int32_t first, int32_t last, size_t l, int32_t low, int32_t high) {
        for (int32_t i = first; i <= last; ++i) {
            const int32_t* rec = &indst[static_cast<size_t>(i - 1) * 8];
            const bool own = i >= low && i <= high;
            size_t w = static_cast<size_t>(rec[7]);
            const double hi = solx[static_cast<size_t>(d + i - 1)];
            double S = 0.0;
            for (int32_t p = rec[0]; p < rec[0] + rec[1] + rec[2] + rec[3]; ++p) {
                const int32_t j = index[static_cast<size_t>(p - 1)];
                if (j <= 0) continue;
                ++l;
                const double a = solad[l - 1];
                double Q = 0.0;
                if (a != 0.0) {
                    const double hj = solx[static_cast<size_t>(d + j - 1)];
                    double R = a > 0.0 ? (hi - hj) * a : -1e20 * (hi - hj) * a;
                    if (!sovrho.empty()) R += sovrho[l - 1];
                    if (l <= ghost.size()) R += ghost[l - 1];
                    Q = u * R;
                    if (own) add(sovrat[w - 1], Q);
                }
                if (j >= low && j <= high) sovqnach[static_cast<size_t>(j - 1)] -= Q;
                ++w;
                S += Q;
            }
            if (own) sovqnach[static_cast<size_t>(i - 1)] += S;
        }
    };
    lateralFlows(indst, index, nV, static_cast<size_t>(c.mW + c.mL), lateral);
    // 5. Recharge.
    if (const int32_t gw = MEMNR(ARR::sovqgw); gw != 0) {
        MEMRDR(gw, sovq.first(N), status);
        if (status != 0) return CATERR("sovrat");
        for (size_t v = 0; v < N; ++v) {
            sovqvol[v] += u * sovq[v];
            add(sovratq[4 * v], u * sovq[v]);
        }
    }
    // 6. Boundary conditions.
    for (int32_t L = 0; L < c.nB && static_cast<size_t>(L) < ravinr.size(); ++L) {
        const double q = u * sovvr[static_cast<size_t>(L)];
        EDGE_CELLS.spread(static_cast<size_t>(L), ravinr[static_cast<size_t>(L)], [&](int32_t v, double share) {
            if (v < 1 || v > nV) return;
            add(sovratq[4 * static_cast<size_t>(v - 1) + 1], q * share);
            sovqvol[static_cast<size_t>(v - 1)] += q * share;
        });
    }
    // 7. Leakage.
    for (size_t v = 0; v < N && v < sovqk.size(); ++v) {
        add(sovratq[4 * v + 1], u * sovqk[v]);
        sovqvol[v] += u * sovqk[v];
    }
    // 8. Baseflow.
    const int32_t nK = static_cast<int32_t>(std::min(sovvr.size(), FLOW_STATE.keyPoints > 0
                                                                          ? static_cast<size_t>(FLOW_STATE.keyPoints)
                                                                          : size_t{0}));
    if (nK > 0) {
        double sum = 0.0;
        for (int32_t k = 0; k < nK; ++k) sum += sovvr[static_cast<size_t>(k)];
        FLOW_STATE.baseflow -= u * sum;
    }
    // 9. Wells and waters.
    if (c.nW + c.nL > 0 && c.mW + c.mL > 0) {
        for (int32_t k = 1; k <= c.mW + c.mL && static_cast<size_t>(k) <= bgvinl.size(); ++k) {
            const int32_t v = bgvinl[static_cast<size_t>(k - 1)];
            if (v < 1 || v > nV) continue;
            const double q = u * sovvrl[static_cast<size_t>(k - 1)];
            add(sovratq[4 * static_cast<size_t>(v - 1) + (k <= c.mW ? 2 : 3)], q);
            sovqvol[static_cast<size_t>(v - 1)] += q;
        }
    }
    // 10. ArcEGMO.
    if (!arcegmq.empty()) {
        std::fill(arcegmq.begin(), arcegmq.end(), 0.0f);
        const auto& entries = FLOW_STATE.arcegmoEntries;
        for (size_t m = 0; m < entries.size() && m < arcegmq.size(); ++m) {
            for (int32_t L : entries[m]) {
                if (L < 1 || static_cast<size_t>(L) > sovvr.size()) continue;
                const double q = u * sovvr[static_cast<size_t>(L - 1)];
                add(arcegmq[m], q);
                FLOW_STATE.baseflowArcegmo -= q;
            }
        }
    }
}

void runRates(double dt, double T, int32_t& status) {
    status = 0;
    const FlowCounts c = flowCounts(status);
    if (status != 0) return;
    inBlock("sovrat", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto solad = bind.view<const double>(ARR::solad);
        auto solx = bind.view<const double>(ARR::solx);
        auto sovrho = bind.optional<const float>(ARR::sovrho);
        auto sovq = bind.view<float>(ARR::sovq);
        auto sovvr = bind.optional<const float>(ARR::sovvr);
        auto sovvrl = bind.optional<const float>(ARR::sovvrl);
        auto indst = bind.view<const int32_t>(ARR::divindst);
        auto index = bind.view<const int32_t>(ARR::divindex);
        auto ravinr = bind.optional<const int32_t>(ARR::ravinr);
        auto bgvinl = bind.optional<const int32_t>(ARR::bgvinl);
        auto sovrat = bind.view<float>(ARR::sovrat);
        auto sovratq = bind.view<float>(ARR::sovratq);
        auto arcegmq = bind.optional<float>(ARR::arcegmq);
        auto sovqk = bind.optional<const float>(ARR::sovqk);
        auto sovqnach = bind.view<double>(ARR::sovqnach);
        auto sovqvol = bind.view<double>(ARR::sovqvol);
        if (!holdsFlowCounts(bind, indst)) return false;
        auto work = chunk<int32_t>(std::max(c.nL, 1));
        SOVRAT({.solad = solad,
                .solx = solx,
                .sovrho = sovrho,
                .sovq = sovq,
                .sovvr = sovvr,
                .sovvrl = sovvrl,
                .indst = indst,
                .index = index,
                .ravinr = ravinr,
                .work = work,
                .bgvinl = bgvinl,
                .sovrat = sovrat,
                .sovratq = sovratq,
                .arcegmq = arcegmq,
                .sovqk = sovqk,
                .sovqnach = sovqnach,
                .sovqvol = sovqvol},
               dt, T, FLOW_STATE.firstSubStep, status);
        return status == 0;
    });
}
