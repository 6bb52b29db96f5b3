// Cells full to their ground. A cell whose head rises more than 1 cm above
// its ground level while it takes recharge is held at its ground for the
// rest of the sub-step: a conductance Cp from the cell to its ground level
// joins its terms (its own term grows by Cp, its right-hand side by Cp
// times the ground), large enough that the water it passes raises the head
// at most a tenth of the head accuracy (#epsv) above the ground: Cp = 10 q /
// epsv for the recharge q. The water the held cell rejects is not read from
// that conductance but from the cell's balance at the heads solved: its
// recharge less what its storage gains and its flows carry away, the terms
// of the equations without Cp, so that the recharge it takes is the water
// its heads and flows account for, whatever the solver's tolerance left.
//
// After each solve whose states settled the holds are judged again: a held
// cell that rejects less than nothing (its flows draw it below its ground)
// is freed with its whole recharge; one that would reject more than its
// recharge (its neighbours alone raise it above its ground) refuses its
// recharge and is freed, its head then rising by what reaches it; a cell
// refusing its recharge whose head fell below its ground is held again.
// New holds are made in the first ten evaluations that change any hold,
// cells are freed or refuse their recharge in every one, so the iteration
// ends. A converged sub-step gives every held cell the recharge it took and
// books the rest as rejected by full cells.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/caterror.h"
#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

constexpr uint8_t kFree = 0, kHeld = 1, kRefused = 2;
// The rise above the ground at which a cell is held, m.
constexpr double kRise = 0.01;
// The evaluations of a sub-step that may hold new cells.
constexpr int32_t kMostHoldChanges = 10;
// A held cell refuses its recharge once it would reject more than this
// share above it: below, what it rejects beyond its recharge is the
// solver's rounding of a balance at rest.
constexpr double kRefusalMargin = 1e-3;

// The equations of one evaluation: the heads x of all nodes, the
// connections and their conductances, the own terms and right-hand sides,
// the ground levels of the grid volumes and the counts.
struct Equations {
    std::span<const int32_t> solind;
    std::span<const double> solad, diagonal, rhs, x;
    std::span<const float> ground;
    int32_t offset = 0, m = 0;
};

// The water each held volume rejects at the heads x, m3/s: the water it
// lacks with the opposite sign.
std::vector<double> rejection(const Equations& e) {
    const FlowState& s = FLOW_STATE;
    std::vector<double> levels(std::min(s.groundHold.size(), e.ground.size()));
    for (size_t v = 0; v < levels.size(); ++v) levels[v] = e.ground[v];
    std::vector<double> r = lackingWater({.solind = e.solind,
                                          .solad = e.solad,
                                          .diagonal = e.diagonal,
                                          .rhs = e.rhs,
                                          .x = e.x,
                                          .offset = e.offset,
                                          .m = e.m},
                                         s.groundHold, kHeld, s.groundConductance, levels);
    for (double& w : r) w = -w;
    return r;
}

// Holds volume v (node gi from 1), given the recharge q, at its ground by
// the conductance C.
void hold(const HeadArrays& a, size_t v, int32_t gi, int32_t n, double q, double C) {
    FlowState& s = FLOW_STATE;
    at(a.sovd, n, gi, 2) += C;
    at(a.sovrs, n, gi, 2) += C * a.ground[v];
    s.groundHold[v] = kHeld;
    s.groundRecharge[v] = q;
    s.groundConductance[v] = C;
}

// Takes the conductance of held volume v away again.
void release(const HeadArrays& a, size_t v, int32_t gi, int32_t n) {
    FlowState& s = FLOW_STATE;
    const double C = s.groundConductance[v];
    at(a.sovd, n, gi, 2) -= C;
    at(a.sovrs, n, gi, 2) -= C * a.ground[v];
    s.groundConductance[v] = 0.0;
    s.groundHold[v] = kFree;
}

}  // namespace

std::vector<double> lackingWater(const HeldEquations& e, std::span<const uint8_t> hold, uint8_t held,
                                 std::span<const double> conductance, std::span<const double> levels) {
    const size_t N = std::min({hold.size(), conductance.size(), levels.size()}), first = static_cast<size_t>(e.offset);
    std::vector<double> w(N, 0.0);
    auto isHeld = [&](size_t node, size_t& v) {
        if (node < first) return false;
        v = node - first;
        return v < N && hold[v] == held;
    };
    for (size_t v = 0; v < N; ++v) {
        if (hold[v] != held) continue;
        const size_t i = first + v;
        if (i >= e.x.size() || i >= e.diagonal.size() || i >= e.rhs.size()) continue;
        const double C = conductance[v];
        w[v] = (e.diagonal[i] - C) * e.x[i] - (e.rhs[i] - C * levels[v]);
    }
    const size_t m = std::min({static_cast<size_t>(std::max(e.m, 0)), e.solind.size() / 2, e.solad.size()});
    for (size_t k = 0; k < m; ++k) {
        const size_t i = static_cast<size_t>(e.solind[2 * k] - 1), j = static_cast<size_t>(e.solind[2 * k + 1] - 1);
        size_t vi = 0, vj = 0;
        const bool hi = isHeld(i, vi), hj = isHeld(j, vj);
        if (!hi && !hj) continue;
        if (i >= e.x.size() || j >= e.x.size()) continue;
        // A connection beside a given head keeps its conductance marked.
        const double C = e.solad[k] < 0.0 ? -1e20 * e.solad[k] : e.solad[k];
        const double f = (e.x[i] - e.x[j]) * C;
        if (hi) w[vi] += f;
        if (hj) w[vj] -= f;
    }
    return w;
}

void clearFullCells(size_t volumes) {
    FlowState& s = FLOW_STATE;
    if (s.heldCells == 0 && s.groundHold.size() == volumes) return;
    s.groundHold.assign(volumes, kFree);
    s.groundRecharge.assign(volumes, 0.0);
    s.groundConductance.assign(volumes, 0.0);
    s.heldCells = 0;
}

bool holdFullCells(const HeadArrays& a, int32_t offset, int32_t n, double epsv) {
    FlowState& s = FLOW_STATE;
    int32_t countStatus = 0;
    const FlowCounts c = flowCounts(countStatus);
    const size_t N = std::min({a.ground.size(), a.sovqgw.size(), a.sovq.size(), a.solh.size(),
                               static_cast<size_t>(std::max(c.ngrid, 0))});
    if (s.groundHold.size() != N) clearFullCells(N);
    const bool more = s.rechargeCuts < kMostHoldChanges;
    const std::vector<double> rejected =
        s.heldCells == 0 ? std::vector<double>{}
                         : rejection({.solind = a.solind,
                                      .solad = a.solad,
                                      .diagonal = a.diagonal,
                                      .rhs = a.rhs,
                                      .x = a.solx,
                                      .ground = a.ground,
                                      .offset = offset,
                                      .m = c.m});
    const double e = std::max(epsv, 1e-5);
    bool changed = false;
    for (size_t v = 0; v < N; ++v) {
        if (!a.dryFlags.empty() && v < a.dryFlags.size() && a.dryFlags[v] != std::byte{0}) continue;
        const double g = a.ground[v];
        if (!(g > -5e37)) continue;
        const int32_t gi = offset + static_cast<int32_t>(v) + 1;
        const bool givenHead = !a.sovhr1.empty() && static_cast<size_t>(gi) <= a.sovhr1.size() &&
                               given(a.sovhr1[static_cast<size_t>(gi - 1)]);
        const double h = a.solh[v];
        switch (s.groundHold[v]) {
            case kFree: {
                const double q = a.sovqgw[v];
                if (!more || givenHead || !(q > 0.0) || !(h > g + kRise)) break;
                hold(a, v, gi, n, q, 10.0 * q / e);
                ++s.heldCells;
                changed = true;
                break;
            }
            case kHeld: {
                const double q = s.groundRecharge[v];
                const double r = v < rejected.size() ? rejected[v] : 0.0;
                if (givenHead || r < 0.0) {
                    release(a, v, gi, n);
                    --s.heldCells;
                    changed = true;
                } else if (r > q * (1.0 + kRefusalMargin)) {
                    release(a, v, gi, n);
                    s.groundHold[v] = kRefused;
                    at(a.sovrs, n, gi, 2) -= q;
                    a.sovqgw[v] = 0.0f;
                    a.sovq[v] = static_cast<float>(a.sovq[v] - q);
                    changed = true;
                }
                break;
            }
            default: {
                const double q = s.groundRecharge[v];
                if (!more || givenHead || !(h < g)) break;
                at(a.sovrs, n, gi, 2) += q;
                a.sovqgw[v] = static_cast<float>(q);
                a.sovq[v] = static_cast<float>(a.sovq[v] + q);
                hold(a, v, gi, n, q, 10.0 * q / e);
                changed = true;
                break;
            }
        }
    }
    if (changed) ++s.rechargeCuts;
    return changed;
}

bool takeHeldRecharge(double dt, int32_t& status) {
    FlowState& s = FLOW_STATE;
    if (s.heldCells == 0) return true;
    const FlowCounts c = flowCounts(status);
    if (status != 0) return false;
    return inBlock("sovfull", status, [&]() {
        MEMORYMOD::Binding bind(status);
        const bool copies = c.nB + c.nW + c.nL != 0 && exists(ARR::sovrsm);
        Equations e;
        e.solind = bind.view<const int32_t>(ARR::solind);
        e.solad = bind.view<const double>(ARR::solad);
        e.diagonal = bind.view<const double>(copies ? ARR::sovdm : ARR::sold);
        e.rhs = bind.view<const double>(copies ? ARR::sovrsm : ARR::solrs);
        e.x = bind.view<const double>(ARR::solx);
        e.ground = bind.view<const float>(ARR::pavgela);
        e.offset = c.offset();
        e.m = c.m;
        auto sovqgw = bind.view<float>(ARR::sovqgw);
        auto sovq = bind.view<float>(ARR::sovq);
        if (!holdsFlowCounts(bind)) return false;
        const std::vector<double> r = rejection(e);
        const size_t N = std::min({s.groundHold.size(), sovqgw.size(), sovq.size(), e.ground.size()});
        for (size_t v = 0; v < N; ++v) {
            if (s.groundHold[v] == kFree) continue;
            const double q = s.groundRecharge[v];
            // A cell refusing its recharge took none of it; a held one
            // rejects at most its recharge (beyond it lies the rounding of
            // its balance, or the elastic water of a head settling by a
            // fraction of a millimetre, which no recharge can turn away).
            const double rejectedRate = s.groundHold[v] == kHeld ? std::clamp(r[v], 0.0, q) : q;
            const double taken = q - rejectedRate;
            if (s.groundHold[v] == kHeld) {
                sovqgw[v] = static_cast<float>(taken);
                sovq[v] = static_cast<float>(sovq[v] - rejectedRate);
            }
            s.cutRechargeVolume += rejectedRate * dt;
            s.rejectedRechargeVolume += rejectedRate * dt;
            s.rechargeVolume -= rejectedRate * dt;
            noteFullVolume(static_cast<int32_t>(v) + 1, e.ground[v], q, taken);
        }
        return true;
    });
}

// The first cell of a run that filled to its ground, said once.
void noteFullVolume(int32_t v, double ground, double rate, double taken) {
    FlowState& state = FLOW_STATE;
    if (state.fullRechargeNoted) return;
    state.fullRechargeNoted = true;
    const double unit = timeUnitFactor(MODEL_TIME.flowUnit);
    const std::string flowName(flowUnitText(MODEL_TIME.flowUnit));
    CatValues values;
    volumePlace(values, v)
        .a(MODELTIMETEXT(CURRENT_INTERVAL.t1), 10)
        .r(static_cast<float>(ground))
        .r(static_cast<float>(rate * unit))
        .a(flowName, 6)
        .r(static_cast<float>(taken * unit))
        .a(flowName, 6);
    int32_t shown = 0;
    CATMESS("SOVIER", 332, values, shown);
}
