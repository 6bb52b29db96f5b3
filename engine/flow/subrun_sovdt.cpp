// The diagonal and right-hand side of one solve, and the given heads.
//
// A node with a given head gets the own term 1 and its head at the end of
// the sub-step as right-hand side. Its couplings move to the right-hand
// sides of its free neighbours, and the connection keeps -1e-20 times its
// conductance as a mark, so that the solvers see no coupling and the
// boundary evaluation finds the conductance again. A mark stays until the
// coupling is free again (then the conductance comes back) or the
// conductance step rewrites it. A horizontal well whose level is not given
// is an unknown as any well is, each grid volume coupled to it with the
// rise of its element's pipe level above the well's level.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/parallel.h"
#include "foundation/base/runsettings.h"
#include "flow_state.h"
#include "subrun_flow.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBRUNWORK;

namespace {

constexpr double kMark = -1e-20;
// The fewest volumes of a part of the passes over the volumes on the cores.
constexpr size_t kGrain = size_t{1} << 17;
constexpr double kUnmark = -1e20;
// The fewest connections of a part of the pass over the connections.
constexpr size_t kConnectionsPerPart = size_t{1} << 15;

// A cell of a steady run's repetitions whose storage term outweighs the sum
// of its own conductances (to its neighbours and to the outside) more than
// this many times is held by its storage: it would move less than this
// share of its way to its steady head a repetition.
constexpr double kHeldByStorage = 1e3;
// The storage term such a cell takes in the repetitions, as a share of the
// sum of its own conductances: it moves all but this share of its way a
// repetition, and its equation keeps a storage term.
constexpr double kHeldStorage = 1e-3;

// The share of its storage term that the equation of each node takes in a
// repetition of a steady run with #epsst (empty where every node takes its
// whole term, as in every other flow step): the cells held by their
// storage take kHeldStorage times the sum of their own conductances. The
// storage of a steady run only carries the heads from one repetition to
// the next; the steady heads do not depend on it, and the repetitions end
// where the heads no longer move. Without this a cell of a tiny
// conductivity and an ordinary specific storage keeps its start head, its
// water being of no account against the model's flows.
std::vector<double> steadyStorageShares(const SystemTermArrays& a, int32_t m, size_t N, size_t first,
                                        double inverse) {
    std::vector<double> shares;
    if (!FLOW_STATE.trackSteady || !(RUN.control.epsst < 1e37f)) return shares;
    // Only a full cell's elastic storage: a cell filling or draining its
    // pores stores its water as its head crosses them.
    int32_t status = 0;
    MEMORYMOD::Binding bind(status);
    auto states = bind.optional<const int32_t>(ARR::sovzus);
    if (status != 0) return shares;
    std::vector<double> own(N, 0.0);
    const size_t connections =
        std::min({static_cast<size_t>(std::max(m, 0)), a.solad.size(), a.solind.size() / 2});
    for (size_t k = 0; k < connections; ++k) {
        const double C = a.solad[k] < 0.0 ? kUnmark * a.solad[k] : a.solad[k];
        if (!std::isfinite(C) || !(C > 0.0)) continue;
        for (const int32_t node : {a.solind[2 * k], a.solind[2 * k + 1]})
            if (node >= 1 && static_cast<size_t>(node) <= N) own[static_cast<size_t>(node - 1)] += C;
    }
    for (size_t i = first; i < N; ++i) {
        const size_t v = i - first;
        if (2 * v >= states.size() || states[2 * v] != 4) continue;
        const double sum = own[i] + std::max(0.0, a.sovd[N + i]);
        const double S = a.sovd[i] * inverse;
        if (!(sum > 0.0) || !(S > kHeldByStorage * sum) || a.sovhr1[i] > kGivenLimit) continue;
        if (shares.empty()) shares.assign(N, 1.0);
        shares[i] = kHeldStorage * sum / S;
    }
    return shares;
}

}  // namespace

void SOVDT(const SystemTermArrays& a, double dtdiv, double dtmul, int32_t m, int32_t n, int32_t nfix,
           int32_t mskip, int32_t& status) {
    const auto& [solind, sovd, sovrs, solad, sovhr1, pipeelev, pipeadd, rho, sold, solrs] = a;
    status = 0;
    const size_t N = static_cast<size_t>(n);
    // 1. - 2.
    int32_t countStatus = 0;
    const FlowCounts c = flowCounts(countStatus);
    auto pipe = [&, &pipeadd = pipeadd, &pipeelev = pipeelev](int32_t k) -> double {
        const size_t kk = static_cast<size_t>(k - 1);
        const float e = kk < pipeelev.size() ? pipeelev[kk] : 0.0f;
        const float a = kk < pipeadd.size() ? pipeadd[kk] : 0.0f;
        return horizontalWellPipeLevel(kk, e, a);
    };
    int32_t georbg = 0;  // the boundary records, needed by the wells' connections
    // 3.
    GEOTIME(1, "sovdt");
    // 4.
    const double inverse = 1.0 / dtdiv;
    const std::vector<double> shares = steadyStorageShares(a, m, N, static_cast<size_t>(c.offset()), inverse);
    const auto share = [&shares](size_t i) { return shares.empty() ? 1.0 : shares[i]; };
    PARALLEL::forRanges(N, kGrain, [&, &sold = sold, &sovd = sovd](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) sold[i] = share(i) * sovd[i] * inverse + sovd[N + i];
    });
    // 5.
    if (nfix != 0) {
        MEMWTD(MEMORYMOD::required(ARR::sovdm, status), sold.first(N), status);
        if (status != 0) return CATERR("sovdt");
    }
    // 6.
    PARALLEL::forRanges(N, kGrain, [&, &solrs = solrs, &sovrs = sovrs](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            solrs[i] = share(i) * sovrs[i] * inverse + sovrs[N + i] + dtmul * sovrs[2 * N + i];
    });
    auto givenAt = [&, &sovhr1 = sovhr1](int32_t node) {
        return sovhr1[static_cast<size_t>(node - 1)] > kGivenLimit;
    };
    // 7. The flows of the connections taken from the last heads, each from
    // its first node to its second: the density flows, and the coarse
    // cells' part of their connections to finer cells not opposite them.
    auto addFlows = [&, &solind = solind, &solrs = solrs](const auto& flows) {
        const int32_t last = std::min(m, static_cast<int32_t>(flows.size()));
        for (int32_t k = mskip + 1; k <= last; ++k) {
            const size_t kk = static_cast<size_t>(k - 1);
            const double r = flows[kk];
            if (r == 0.0) continue;
            const int32_t i = solind[2 * kk], j = solind[2 * kk + 1];
            if (givenAt(i) && givenAt(j)) continue;
            solrs[static_cast<size_t>(i - 1)] -= r;
            solrs[static_cast<size_t>(j - 1)] += r;
        }
    };
    addFlows(rho);
    addFlows(FLOW_STATE.ghostFlows);
    // 8.
    if (nfix != 0) {
        // 9.
        MEMWTD(MEMORYMOD::required(ARR::sovrsm, status), solrs.first(N), status);
        if (status != 0) return CATERR("sovdt");
        // 10.
        for (size_t i = 0; i < N; ++i) {
            if (!(sovhr1[i] > kGivenLimit)) continue;
            sold[i] = 1.0;
            solrs[i] = static_cast<double>(sovhr1[i]) + dtmul * sovhr1[N + i];
        }
        // 11.
        std::vector<uint8_t> wellFixed(static_cast<size_t>(std::max(c.nW, 0)), 0);
        // Connection k (1-based); false after a failed read.
        auto connection = [&, &solad = solad, &sold = sold, &solind = solind,
                           &solrs = solrs](int32_t k) -> bool {
            const size_t kk = static_cast<size_t>(k - 1);
            const int32_t i = solind[2 * kk], j = solind[2 * kk + 1];
            const size_t ii = static_cast<size_t>(i - 1), jj = static_cast<size_t>(j - 1);
            double& C = solad[kk];
            int32_t kind = 0;
            if (k <= c.mW) {
                std::array<int32_t, 1> word{};
                if (georbg == 0 && (georbg = MEMORYMOD::required(ARR::georbg, status)) == 0) return false;
                MEMRI2(georbg, word, 2, 2, c.nB + i, c.nB + i, status);
                if (status != 0) return false;
                kind = word[0];
            }
            const bool gi = givenAt(i), gj = givenAt(j);
            const double restored = C < 0.0 ? kUnmark * C : C;
            if (gi && !gj) {
                if (!(C < 0.0)) C = kMark * restored;
                const double H = kind > 2 ? std::max(pipe(k), solrs[ii]) : solrs[ii];
                sold[jj] += restored;
                solrs[jj] += restored * H;
            } else if (gi && gj) {
                C = 0.0;
            } else if (!gi && !gj && kind <= 2) {
                if (C < 0.0) C = restored;
            } else if (!gi && !gj && !pipeadd.empty()) {
                // A horizontal well at its rate: coupled to its cell like
                // any well, the rise of the element's pipe level above the
                // well's level given on both sides.
                if (C < 0.0) C = restored;
                const std::vector<double>& base = horizontalWellBaseLevels();
                const double delta = ii < base.size() ? pipe(k) - base[ii] : 0.0;
                solrs[jj] += restored * delta;
                solrs[ii] -= restored * delta;
            } else if (!gi && !gj) {
                double u = 0.0;
                if (ii < wellFixed.size() && wellFixed[ii] == 0) {
                    wellFixed[ii] = 1;
                    std::array<float, 1> level{};
                    MEMRR1(MEMORYMOD::required(ARR::sovhrm, status), level, c.nB + i, c.nB + i, status);
                    if (status != 0) return false;
                    u = std::min(static_cast<double>(level[0]), pipe(k));
                    solrs[ii] = u;
                    sold[ii] = 1.0;
                } else {
                    u = solrs[ii];
                }
                // The cell is coupled to its own pipe level, which the
                // march made from the well's level; without the march's
                // depths, to the higher of the pipe and the well's level.
                sold[jj] += restored;
                solrs[jj] += restored * (pipeadd.empty() ? std::max(pipe(k), u) : pipe(k));
                C = kMark * restored;
            } else {
                if (!(C < 0.0)) C = kMark * restored;
                sold[ii] += restored;
                solrs[ii] += restored * solrs[jj];
            }
            return true;
        };
        // The well and lake couplings in order; of the grid's connections,
        // those between two free nodes (nearly all) only restore their
        // conductance, side by side in parts on the cores, and the others,
        // which add to the terms of a free node beside a given one, follow
        // in order, as one pass adds them.
        const int32_t coupled = std::clamp(std::max(mskip, c.mW), 0, std::max(m, 0));
        for (int32_t k = 1; k <= coupled; ++k)
            if (!connection(k)) return CATERR("sovdt");
        const size_t grid = static_cast<size_t>(std::max(m - coupled, 0));
        const int32_t parts = PARALLEL::partsFor(grid, kConnectionsPerPart);
        std::vector<std::vector<int32_t>> beside(static_cast<size_t>(parts));
        PARALLEL::forParts(
            grid, parts, [&, &solad = solad, &solind = solind](int32_t part, size_t begin, size_t end) {
                for (size_t g = begin; g < end; ++g) {
                    const size_t kk = static_cast<size_t>(coupled) + g;
                    if (givenAt(solind[2 * kk]) || givenAt(solind[2 * kk + 1])) {
                        beside[static_cast<size_t>(part)].push_back(static_cast<int32_t>(kk) + 1);
                    } else if (solad[kk] < 0.0) {
                        solad[kk] = kUnmark * solad[kk];
                    }
                }
            });
        for (const std::vector<int32_t>& connections : beside)
            for (const int32_t k : connections)
                if (!connection(k)) return CATERR("sovdt");
    }
    // 12.
    GEOTIME(2, "sovdt");
}

void runSovdt(double dt, int32_t& status) {
    status = 0;
    const FlowCounts c = flowCounts(status);
    if (status != 0) return;
    inBlock("sovdt", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto solind = bind.view<const int32_t>(ARR::solind);
        auto sovd = bind.view<const double>(ARR::sovd);
        auto sovrs = bind.view<const double>(ARR::sovrs);
        auto solad = bind.view<double>(ARR::solad);
        auto sovhr1 = bind.view<const float>(ARR::sovhr1);
        auto pipeelev = bind.optional<const float>(ARR::bgvbso);
        auto pipeadd = bind.optional<const float>(ARR::sovdrv);
        auto rho = bind.optional<const float>(ARR::sovrho);
        auto sold = bind.view<double>(ARR::sold);
        auto solrs = bind.view<double>(ARR::solrs);
        if (!holdsFlowCounts(bind)) return false;
        SOVDT({.solind = solind,
               .sovd = sovd,
               .sovrs = sovrs,
               .solad = solad,
               .sovhr1 = sovhr1,
               .pipeelev = pipeelev,
               .pipeadd = pipeadd,
               .rho = rho,
               .sold = sold,
               .solrs = solrs},
              dt, dt, c.m, c.n, c.nB + c.nW + c.nL, c.mW + c.mL, status);
        return status == 0;
    });
}
