// Cells held at their bottom in a steady run. A withdrawal of recharge
// that its cell cannot give (its head drawn below the cell's bottom, or
// the cell starting the sub-step dry at its bottom) is held at the bottom,
// as a given withdrawal (kind 2) is, and takes what flows to the cell: a
// steady state stores and releases nothing, and the withdrawal taken whole
// in the cell's wet sub-steps and not at all in its dry ones has no steady
// flow. A conductance Cb from the cell to a level a tenth of the head
// accuracy (#epsv) above its bottom joins its terms, Cb = 10 |q| / epsv for
// the recharge q, so that the water it gives the cell, at most |q|, keeps
// the head between the bottom and that level. The recharge the cell takes
// is not read from that conductance but from the cell's balance at the
// heads solved, the terms without Cb: q plus the water Cb gave, so that
// what it takes is the water its heads and flows account for.
//
// After each solve whose states settled the holds are judged again: a held
// cell to which Cb gives less than nothing (it stands above its bottom with
// its whole withdrawal) is freed with its whole rate; one to which Cb gives
// more than the withdrawal (its neighbours alone draw it below the bottom)
// refuses it, as a dry cell does, and is freed. New holds are made in the
// first ten evaluations that change any hold. A converged sub-step gives
// every held cell the recharge it took. Transient runs keep the dry rule of
// the sub-steps: a dry cell gives none.
#include <algorithm>
#include <cmath>
#include <vector>

#include "flow_state.h"
#include "foundation/base/caterror.h"
#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

constexpr uint8_t kFree = 0, kHeld = 1, kRefused = 2;
// The evaluations of a sub-step that may hold new cells.
constexpr int32_t kMostHoldChanges = 10;
// A held cell refuses its withdrawal once Cb gives it more than this share
// beyond it: below, the excess is the solver's rounding of a balance at
// rest.
constexpr double kRefusalMargin = 1e-3;

double accuracy() {
    return std::max(static_cast<double>(RUN.control.epsv), 1e-5);
}

// The level a held cell is drawn to, above its bottom zb.
double holdLevel(double zb) {
    return zb + 0.1 * accuracy();
}

// The water Cb gives each held volume at the heads x, m3/s: the water the
// volume lacks by the terms without Cb.
std::vector<double> supplied(std::span<const int32_t> solind, std::span<const double> solad,
                             std::span<const double> diagonal, std::span<const double> rhs,
                             std::span<const double> x, std::span<const float> bottom, int32_t offset,
                             int32_t m) {
    const FlowState& s = FLOW_STATE;
    std::vector<double> levels(std::min(s.bottomHold.size(), bottom.size()));
    for (size_t v = 0; v < levels.size(); ++v) levels[v] = holdLevel(bottom[v]);
    return lackingWater({.solind = solind, .solad = solad, .diagonal = diagonal, .rhs = rhs, .x = x, .offset = offset, .m = m},
                        s.bottomHold, kHeld, s.bottomConductance, levels);
}

void addHold(std::span<double> sovd, std::span<double> sovrs, int32_t n, int32_t gi, size_t v, double zb, double q) {
    FlowState& s = FLOW_STATE;
    const double C = 10.0 * std::fabs(q) / accuracy();
    at(sovd, n, gi, 2) += C;
    at(sovrs, n, gi, 2) += C * holdLevel(zb);
    s.bottomHold[v] = kHeld;
    s.bottomRecharge[v] = q;
    s.bottomConductance[v] = C;
    ++s.bottomHeldCells;
}

void removeHold(std::span<double> sovd, std::span<double> sovrs, int32_t n, int32_t gi, size_t v, double zb) {
    FlowState& s = FLOW_STATE;
    const double C = s.bottomConductance[v];
    at(sovd, n, gi, 2) -= C;
    at(sovrs, n, gi, 2) -= C * holdLevel(zb);
    s.bottomConductance[v] = 0.0;
    s.bottomHold[v] = kFree;
    --s.bottomHeldCells;
}

}  // namespace

bool holdsAtBottom() {
    return FLOW_STATE.trackSteady;
}

void clearBottomCells(size_t volumes) {
    FlowState& s = FLOW_STATE;
    s.bottomHold.assign(volumes, kFree);
    s.bottomRecharge.assign(volumes, 0.0);
    s.bottomConductance.assign(volumes, 0.0);
    s.bottomHeldCells = 0;
    s.bottomCuts = 0;
}

void startBottomHolds(std::span<double> sovd, std::span<double> sovrs, std::span<const float> sovq,
                      std::span<const uint8_t> dry, std::span<const float> bottom, int32_t offset, int32_t n) {
    const size_t N = std::min({sovq.size(), dry.size(), bottom.size()});
    clearBottomCells(N);
    if (!holdsAtBottom()) return;
    for (size_t v = 0; v < N; ++v)
        if (dry[v] != 0 && sovq[v] < -1e-20f)
            addHold(sovd, sovrs, n, offset + static_cast<int32_t>(v) + 1, v, bottom[v], sovq[v]);
}

int32_t holdRechargeAtBottom(const HeadArrays& a, size_t v, int32_t gi, int32_t n) {
    FlowState& s = FLOW_STATE;
    if (!holdsAtBottom() || v >= s.bottomHold.size()) return 0;
    if (s.bottomHold[v] == kHeld) return 2;
    if (s.bottomHold[v] == kRefused || s.bottomCuts >= kMostHoldChanges || !(a.sovq[v] < 0.0f)) return 0;
    if (!a.sovhr1.empty() && static_cast<size_t>(gi) <= a.sovhr1.size() &&
        given(a.sovhr1[static_cast<size_t>(gi - 1)]))
        return 0;
    addHold(a.sovd, a.sovrs, n, gi, v, a.bottom[v], a.sovq[v]);
    ++s.bottomCuts;
    return 1;
}

bool judgeBottomCells(const HeadArrays& a, int32_t offset, int32_t n, double dt) {
    FlowState& s = FLOW_STATE;
    if (s.bottomHeldCells == 0) return false;
    int32_t countStatus = 0;
    const FlowCounts c = flowCounts(countStatus);
    const std::vector<double> w =
        supplied(a.solind, a.solad, a.diagonal, a.rhs, a.solx, a.bottom, offset, c.m);
    const size_t N = std::min({s.bottomHold.size(), a.sovq.size(), a.bottom.size(), w.size()});
    bool changed = false;
    for (size_t v = 0; v < N; ++v) {
        if (s.bottomHold[v] != kHeld) continue;
        const int32_t gi = offset + static_cast<int32_t>(v) + 1;
        const double q = s.bottomRecharge[v];
        if (w[v] < 0.0) {
            // Above its bottom with its whole rate: free.
            removeHold(a.sovd, a.sovrs, n, gi, v, a.bottom[v]);
            changed = true;
        } else if (w[v] > -q * (1.0 + kRefusalMargin)) {
            // Drawn below its bottom without its withdrawal: it gives none,
            // as a dry cell.
            removeHold(a.sovd, a.sovrs, n, gi, v, a.bottom[v]);
            s.bottomHold[v] = kRefused;
            at(a.sovrs, n, gi, 2) -= q;
            s.rechargeVolume -= dt * q;
            a.sovq[v] = 0.0f;
            if (!a.sovqgw.empty()) a.sovqgw[v] = 0.0f;
            noteDryWithdrawal(static_cast<int32_t>(v) + 1, 0, q);
            changed = true;
        }
    }
    if (changed) ++s.bottomCuts;
    return changed;
}

bool takeBottomRecharge(double dt, int32_t& status) {
    FlowState& s = FLOW_STATE;
    s.bottomNote = {};
    if (s.bottomHeldCells == 0) return true;
    const FlowCounts c = flowCounts(status);
    if (status != 0) return false;
    return inBlock("sovbot", status, [&]() {
        MEMORYMOD::Binding bind(status);
        const bool copies = c.nB + c.nW + c.nL != 0 && exists(ARR::sovrsm);
        auto solind = bind.view<const int32_t>(ARR::solind);
        auto solad = bind.view<const double>(ARR::solad);
        auto diagonal = bind.view<const double>(copies ? ARR::sovdm : ARR::sold);
        auto rhs = bind.view<const double>(copies ? ARR::sovrsm : ARR::solrs);
        auto x = bind.view<const double>(ARR::solx);
        auto bottom = bind.view<const float>(ARR::divz);
        auto sovqgw = bind.optional<float>(ARR::sovqgw);
        auto sovq = bind.view<float>(ARR::sovq);
        if (!holdsFlowCounts(bind)) return false;
        const std::vector<double> w = supplied(solind, solad, diagonal, rhs, x, bottom, c.offset(), c.m);
        const size_t N = std::min({s.bottomHold.size(), sovq.size(), w.size()});
        for (size_t v = 0; v < N; ++v) {
            if (s.bottomHold[v] != kHeld) continue;
            const double q = s.bottomRecharge[v];
            // What the cell cannot give, at most its withdrawal (beyond it
            // lies the rounding of its balance).
            const double given = std::clamp(w[v], 0.0, -q);
            sovq[v] = static_cast<float>(sovq[v] + given);
            if (v < sovqgw.size()) sovqgw[v] = static_cast<float>(sovqgw[v] + given);
            s.rechargeVolume += given * dt;
            if (s.bottomNote.count++ == 0) s.bottomNote = {1, static_cast<int32_t>(v) + 1, q + given, q};
        }
        return true;
    });
}
