// The recharge step: the recharge flow of every grid volume from its rate
// per area, with the time factors of the recharge input, the identification
// factor, no withdrawal from dry volumes and no recharge on volumes that a
// lake covers; the recharge volume of the sub-step goes to the balance, the
// leakage step moves water between layers, and the flows become column 2 of
// "sovrs" for the grid nodes.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "foundation/collections/modliste.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld.h"
#include "engine/modelbuild/subbld_work.h"
#include "subrun_flow.h"
#include "subrun_work.h"
#include "engine/modelbuild/wells_waters_data.h"

using namespace SUBRUNWORK;

namespace {

// Factor of a factor series at time t: 1 before the first time, else the
// factor of the last time reached (tau: the time tolerance).
double seriesFactor(std::span<const float> times, std::span<const float> factors, double t, double tau) {
    const size_t K = std::min(times.size(), factors.size());
    if (K == 0 || t < times[0] - tau) return 1.0;
    for (size_t k = K; k-- > 0;)
        if (t >= times[k] - tau) return factors[k];
    return 1.0;
}

// The mean periodic factor over the sub-step from time to time + dt: the
// year of 365.25 days in K equal parts, the part ends counted from 1 January
// of the year of the sub-step's start. Parts beyond the year are those of
// the next year.
double periodicFactor(std::span<const float> factors, double time, double dt) {
    const int32_t K = static_cast<int32_t>(factors.size());
    if (K < 2) return 1.0;
    const float w = 31557600.0f / static_cast<float>(K);
    const float t1 = static_cast<float>(time), t2 = static_cast<float>(time + dt);
    std::string date(10, ' ');
    float y = t1;
    GEODAT(date, y, 2);
    date.replace(0, 5, "01.01");
    GEODAT(date, y, 1);
    auto F = [&](int32_t k) { return static_cast<double>(factors[static_cast<size_t>((k - 1) % K)]); };
    // E(k) = Y + k w by repeated addition.
    float E = y;
    int32_t k = 0;
    do {
        E += w;
        ++k;
    } while (!(E > t1) && k < 1000000);
    const int32_t k1 = k;
    const float E1 = E;
    if (E1 >= t2) return F(k1);
    double sum = (static_cast<double>(E1) - t1) * F(k1);
    float previous = E;
    while (true) {
        previous = E;
        E += w;
        ++k;
        if (E >= t2 || k > k1 + 1000000) break;
        sum += static_cast<double>(w) * F(k);
    }
    sum += (static_cast<double>(t2) - previous) * F(k);
    return sum / (static_cast<double>(t2) - t1);
}

// For every grid volume (0-based) the volume (1-based) of the sub-layer
// right below it in the same parent cell of a magnifier that divides the
// layers, 0 where there is none; empty without such a magnifier.
std::vector<int32_t> lowerSubLayers(std::span<const int32_t> divizu, std::span<const float> bottom) {
    std::vector<int32_t> lower;
    for (int32_t b = 1; b <= SUBBLDWORK::magnifierCount(); ++b) {
        const SUBBLDWORK::Magnifier lu = SUBBLDWORK::magnifier(b);
        if (lu.fz < 2) continue;
        std::vector<int32_t> volumeAt(static_cast<size_t>(std::max<int64_t>(lu.cells(), 0)), 0);
        SUBBLDWORK::forGridVolumes(divizu, b, [&](size_t v, size_t position) {
            if (position < volumeAt.size()) volumeAt[position] = static_cast<int32_t>(v) + 1;
        });
        if (lower.empty()) lower.assign(divizu.size(), 0);
        SUBBLDWORK::forGridVolumes(divizu, b, [&](size_t v, size_t) {
            const SUBBLDWORK::VolumeCell cell = SUBBLDWORK::unpackVolume(divizu[v]);
            const int32_t first = (cell.s - 1) / lu.fz * lu.fz + 1, last = first + lu.fz - 1;
            for (const int32_t s : {cell.s - 1, cell.s + 1}) {
                if (s < first || s > last || s > lu.nlay) continue;
                const int64_t position = lu.position(cell.c, cell.r, s) - 1;
                if (position < 0 || static_cast<size_t>(position) >= volumeAt.size()) continue;
                const int32_t w = volumeAt[static_cast<size_t>(position)];
                if (w != 0 && bottom[static_cast<size_t>(w - 1)] < bottom[v]) lower[v] = w;
            }
        });
    }
    return lower;
}

}  // namespace

void SOVGW(const RechargeArrays& arrays, double time, double dt, int32_t offset, bool norecharge,
           int32_t& status) {
    const auto& [rate, area, idfactor, head, bottom, groundlevel, flow, flowgw, nodelevel, rhs, states, divizu] =
        arrays;
    status = 0;
    const size_t N = flow.size();
    const size_t n = N + static_cast<size_t>(offset);
    // 1.
    if (norecharge) {
        std::fill(flow.begin(), flow.end(), 0.0f);
        std::fill(flowgw.begin(), flowgw.end(), 0.0f);
    } else {
        const RechargeFactors f = rechargeFactors();
        const double tau = MODEL_TIME.tolerance;
        const double factor = f.mode == 1   ? seriesFactor(f.times, f.factors, time, tau)
                              : f.mode == 2 ? periodicFactor(f.factors, time, dt)
                                            : 1.0;
        for (size_t v = 0; v < N; ++v) {
            const double q = static_cast<double>(rate[v]) * area[v];
            flow[v] = static_cast<float>(f.mode == 1 && rate[v] <= 0.0f ? q : factor * q);
        }
        // 2.
        if (!idfactor.empty())
            for (size_t v = 0; v < N; ++v) flow[v] *= idfactor[v];
        // 3.
        // A volume is dry at its bottom, or in the dry state of the head
        // evaluation. Before the storage terms of the run's first sub-step
        // have evaluated the states they hold nothing yet: a withdrawal then
        // counts from the first sub-step on where the head lies above the
        // bottom.
        const double accuracy = RUN.control.epsv;
        const bool evaluated = FLOW_STATE.volumeStatesEvaluated;
        auto dry = [&, &head = head, &bottom = bottom, &states = states](size_t v) {
            return dryHead(head[v], bottom[v], accuracy) ||
                   (evaluated && 2 * v + 1 < states.size() && states[2 * v + 1] == 0);
        };
        // A steady run holds such a withdrawal at the cell's bottom, where
        // it takes what flows to the cell (subrun_bottom_cells.cpp).
        const bool steady = holdsAtBottom();
        // The withdrawal of a dry sub-layer goes down its parent cell to
        // the first wet sub-layer, else to the lowest. The sub-layers below
        // are looked up once a dry volume withdraws, not in every step.
        std::vector<int32_t> lower;
        bool looked = divizu.size() != N;
        for (size_t v = 0; v < N; ++v) {
            if (!(flow[v] < -1e-20f) || !dry(v)) continue;
            if (!looked) {
                lower = lowerSubLayers(divizu, bottom);
                looked = true;
            }
            if (lower.empty()) break;
            if (lower[v] == 0) continue;
            size_t w = static_cast<size_t>(lower[v] - 1);
            while (lower[w] != 0 && dry(w)) w = static_cast<size_t>(lower[w] - 1);
            flow[w] += flow[v];
            flow[v] = 0.0f;
        }
        std::vector<uint8_t>& held = FLOW_STATE.bottomDry;
        held.assign(steady ? N : 0, 0);
        for (size_t v = 0; v < N; ++v) {
            if (flow[v] < -1e-20f && dry(v)) {
                if (steady) {
                    held[v] = 1;
                } else {
                    noteDryWithdrawal(static_cast<int32_t>(v) + 1, 0, flow[v]);
                    flow[v] = 0.0f;
                }
            }
            flowgw[v] = flow[v];
        }
        // 4. Volumes flooded by a lake whose level reaches the ground: the
        // rain there is the lake's. A lake covers the volumes of its elements
        // and those right above and below them; it does so whenever it is
        // not switched off (state 1), in the run's first sub-step too, before
        // the node terms have decided its control (state 0).
        const auto& lakes = BGVGEW::LISTS;
        if (!nodelevel.empty() && !groundlevel.empty() && !lakes.empty()) {
            const int32_t nW = BOUNDARY_COUNTS.nw;
            const std::vector<int32_t>& states = FLOW_STATE.nodeStates;
            for (size_t v = 0; v < N && v < lakes.size(); ++v) {
                if (flow[v] == 0.0f) continue;
                const int32_t length = TYPEDLISTMODULE::LENGTH_INT(lakes[v]);
                for (int32_t e = 1; e <= length; ++e) {
                    const int32_t L = TYPEDLISTMODULE::ITEM_INT(lakes[v], e);
                    if (L <= 0) continue;
                    const size_t s = static_cast<size_t>(nW + L - 1);
                    if (s >= nodelevel.size()) continue;
                    const int32_t state = s < states.size() ? states[s] : 0;
                    if (state != 1 && nodelevel[s] >= groundlevel[v]) {
                        flow[v] = 0.0f;
                        flowgw[v] = 0.0f;
                        break;
                    }
                }
            }
        }
        // 5.
        double sum = 0.0;
        for (size_t v = 0; v < N; ++v) sum += flowgw[v];
        FLOW_STATE.rechargeVolume += dt * sum;
    }
    // 6.
    if (RUN.control.advanc && exists(ARR::pavleak)) {
        inBlock("sovtkl", status, [&, &flow = flow]() {
            MEMORYMOD::Binding bind(status);
            auto leak = bind.view<const float>(ARR::pavleak);
            auto h0 = bind.view<const double>(ARR::solh0);
            auto z = bind.view<const float>(ARR::divz);
            auto dz = bind.view<const float>(ARR::divdz);
            auto df = bind.view<const float>(ARR::divdf);
            auto indst = bind.view<const int32_t>(ARR::divindst);
            auto index = bind.view<const int32_t>(ARR::divindex);
            auto ne = bind.view<const float>(porosityArray());
            if (!holdsFlowCounts(bind, indst)) return false;
            SOVTKL(leak, indst, index, h0, z, dz, df, ne, flow, dt, status);
            return true;
        });
        if (status != 0) return;
    }
    // 7.
    for (size_t v = 0; v < N; ++v) {
        flowgw[v] = flow[v];
        rhs[n + static_cast<size_t>(offset) + v] = flow[v];
    }
}

void runRecharge(std::span<double> sovrs, double time, double dt, int32_t offset, int32_t& status) {
    status = 0;
    inBlock("sovgw", status, [&]() {
        const bool own = exists(ARR::pavgwnf), input = exists(ARR::pavgwn);
        MEMORYMOD::Binding bind(status);
        auto rate = own ? bind.view<const float>(ARR::pavgwnf)
                        : bind.optional<const float>(ARR::pavgwn);
        auto area = bind.view<const float>(ARR::divdf);
        auto idfactor = bind.optional<const float>(ARR::pidgwn);
        auto head = bind.view<const double>(ARR::solh);
        auto bottom = bind.view<const float>(ARR::divz);
        auto ground = bind.optional<const float>(ARR::pavgela);
        auto flow = bind.view<float>(ARR::sovq);
        auto flowgw = bind.view<float>(ARR::sovqgw);
        auto levels = BOUNDARY_COUNTS.nl >= 1 ? bind.optional<const float>(ARR::brvhba) : std::span<const float>{};
        auto states = bind.optional<const int32_t>(ARR::sovzus);
        auto divizu = bind.optional<const int32_t>(ARR::divizu);
        if (!holdsFlowCounts(bind)) return false;
        SOVGW({.rate = rate,
               .area = area,
               .idfactor = idfactor,
               .head = head,
               .bottom = bottom,
               .groundlevel = ground,
               .flow = flow,
               .flowgw = flowgw,
               .nodelevel = levels,
               .rhs = sovrs,
               .states = states,
               .divizu = divizu},
              time, dt, offset, !own && !input, status);
        return status == 0;
    });
    if (status != 0) CATERR("sovgw");
}
