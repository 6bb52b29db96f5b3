// Head evaluation after a solve: the largest head change of the grid
// volumes, the sub-layer state of every volume (dry, water table in one of
// its sub-layers, confined) with the storage terms of a new state, and the
// cells full to their ground held there (subrun_full_cells.cpp).
//
// The storage of a volume is linearised in its current state: the storage
// coefficient c and the constant I + J are chosen so that c h - (I + J) is
// the change of the stored volume between the head at the start of the
// sub-step (in its start state) and the head h.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "flow_state.h"
#include "foundation/base/caterror.h"
#include "foundation/base/parallel.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/arrays.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/store/memory.h"
#include "foundation/utilities/geoutil.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

// Sub-layer geometry and porosities of one volume (one sub-layer: t2 = t3 = 0).
struct Layers {
    double zb = 0.0, t1 = 0.0, t2 = 0.0, t3 = 0.0;
    double p1 = 0.0, p2 = 0.0, p3 = 0.0;
    double T() const { return t1 + t2 + t3; }
};

// The new state of a volume in state s at head h (e: the head accuracy).
// A head above the top of the volume makes it full at once: a volume whose
// pores still counted the water above its top would hold less than its
// storage terms gave it. Below the top a full volume keeps its state within
// e (its head then holds the water its terms counted: holdCountedWater).
int32_t newState(int32_t s, double h, const Layers& l, bool three, double e) {
    const double top1 = l.zb + l.t1;
    switch (s) {
        case 0:
            return h > l.zb + e ? 1 : 0;
        case 1: {
            if (h < l.zb - e) return 0;
            const int32_t above = three && l.t2 > 0.0 ? 2 : three && l.t3 > 0.0 ? 3 : 4;
            if (h > top1 + (above == 4 ? 0.0 : e)) return above;
            return 1;
        }
        case 2: {
            if (h < top1 - e) return l.t1 > 0.0 ? 1 : 0;
            const int32_t above = l.t3 > 0.0 ? 3 : 4;
            if (h > top1 + l.t2 + (above == 4 ? 0.0 : e)) return above;
            return 2;
        }
        case 3:
            if (h < top1 + l.t2 - e) return l.t2 > 0.0 ? 2 : l.t1 > 0.0 ? 1 : 0;
            if (h > top1 + l.t2 + l.t3) return 4;
            return 3;
        case 4: {
            const double top = three ? top1 + l.t2 + l.t3 : top1;
            if (h < top - e) return three && l.t3 > 0.0 ? 3 : three && l.t2 > 0.0 ? 2 : 1;
            return 4;
        }
        default:
            return s;
    }
}

// Stored volume at h0 in the start state s: the drained part I and the
// elastic part J.
void startStorage(int32_t s, double h0, const Layers& l, bool three, double A, double S0, double& I, double& J) {
    I = 0.0;
    J = 0.0;
    switch (s) {
        case 1:
            I = l.p1 * A * (h0 - l.zb);
            break;
        case 2:
            I = l.p1 * A * l.t1 + l.p2 * A * (h0 - l.t1 - l.zb);
            break;
        case 3:
            I = (l.p1 * l.t1 + l.p2 * l.t2) * A + l.p3 * A * (h0 - l.t1 - l.t2 - l.zb);
            break;
        case 4:
            if (three) {
                I = (l.p1 * l.t1 + l.p2 * l.t2 + l.p3 * l.t3) * A;
                J = S0 * A * l.T() * (h0 - l.zb - l.T());
            } else {
                I = l.p1 * A * l.t1;
                J = S0 * A * l.t1 * (h0 - l.t1 - l.zb);
            }
            break;
        default:
            break;
    }
}

// Volume v (node gi of n) falls dry: the outflows it cannot give, its
// recharge withdrawal and those of its boundary conditions, leave the
// equations; the recharge total of the balance does not count the
// withdrawal, and the first of each kind in a run is noted. True when any
// was taken away.
bool keepDryOutflows(const HeadArrays& a, std::vector<int32_t>& conditions, size_t v, int32_t gi, int32_t n,
                     double dt) {
    bool kept = false;
    // A steady run holds a recharge withdrawal at its cell's bottom, where
    // it takes what flows to the cell.
    const int32_t held = a.sovq[v] < 0.0f ? holdRechargeAtBottom(a, v, gi, n) : 0;
    if (held == 1) kept = true;
    if (a.sovq[v] < 0.0f && held == 0) {
        at(a.sovrs, n, gi, 2) -= a.sovq[v];
        FLOW_STATE.rechargeVolume -= dt * a.sovq[v];
        noteDryWithdrawal(static_cast<int32_t>(v) + 1, 0, a.sovq[v]);
        a.sovq[v] = 0.0f;
        if (!a.sovqgw.empty()) a.sovqgw[v] = 0.0f;
        kept = true;
    }
    const int32_t volume = static_cast<int32_t>(v) + 1;
    for (size_t L = 0; L < a.volumes.size() && L < conditions.size(); ++L) {
        if (a.volumes[L] != volume) continue;
        int32_t& st = conditions[L];
        float& q1 = a.flows[2 * L];
        const float q2 = a.flows[2 * L + 1];
        const int32_t boundary = static_cast<int32_t>(L) + 1;
        if (st == 1 && q1 < 0.0f) {
            st = -1;
            at(a.sovrs, n, gi, 2) -= q1;
            noteDryWithdrawal(volume, boundary, q1);
            kept = true;
        } else if (st == 2 && q2 < 0.0f) {
            st = -2;
            at(a.sovrs, n, gi, 2) -= q2;
            noteDryWithdrawal(volume, boundary, q2);
            kept = true;
        } else if (st == 4 && dt * a.sovvrm[L] + a.sovhrm[L] < 0.0) {
            st = -4;
            at(a.sovrs, n, gi, 2) -= a.sovhrm[L];
            at(a.sovrs, n, gi, 3) -= 0.5 * a.sovvrm[L];
            noteDryWithdrawal(volume, boundary, a.sovhrm[L] + 0.5 * dt * a.sovvrm[L]);
            kept = true;
        } else if (st == 7 && q1 < 0.0f) {
            at(a.sovrs, n, gi, 2) -= q1;
            q1 = 0.0f;
            a.flows[2 * L + 1] = 0.0f;
            kept = true;
        }
    }
    return kept;
}

}  // namespace

void SOVLSA(const HeadArrays& a, float admissible, double dt, int32_t nsub, int32_t iteration, float& largest,
            int32_t& node, int32_t& code, int32_t& status) {
    status = 0;
    int32_t countStatus = 0;
    const FlowCounts c = flowCounts(countStatus);
    const int32_t d = c.offset(), n = c.n;
    const size_t N = static_cast<size_t>(c.ngrid);
    const bool three = nsub == 3;
    const size_t layers = three ? 3 : 1;
    FlowState& state = FLOW_STATE;
    // 1.
    if (iteration <= 1) {
        state.rechargeCuts = 0;
        clearFullCells(N);
    }
    auto geometry = [&](size_t v) {
        Layers l;
        l.zb = a.bottom[v];
        l.t1 = a.thickness[layers * v];
        l.p1 = a.porosity[layers * v];
        if (three) {
            l.t2 = a.thickness[3 * v + 1];
            l.t3 = a.thickness[3 * v + 2];
            l.p2 = a.porosity[3 * v + 1];
            l.p3 = a.porosity[3 * v + 2];
        }
        return l;
    };
    // The volumes in parts of consecutive volumes side by side on the cores
    // of the process, where what a part does for a volume touches that
    // volume alone.
    const int32_t parts = PARALLEL::partsFor(N, kVolumesPerPart);
    // 2. Largest head change: the first volume of the largest change, each
    // part's first of its largest taken part by part in order.
    std::vector<std::pair<float, int32_t>> largestOfPart(static_cast<size_t>(parts), {0.0f, 0});
    PARALLEL::forParts(N, parts, [&](int32_t part, size_t begin, size_t end) {
        float D = 0.0f;
        int32_t at = 0;
        for (size_t v = begin; v < end; ++v) {
            const size_t g = static_cast<size_t>(d) + v;
            const double f = a.floor[v];
            const double T = geometry(v).T();
            if (T < kThin) {
                a.solx[g] = f;
                a.solh[v] = -1e38;
                continue;
            }
            const double change = std::fabs(std::max(a.solh[v], f) - std::max(a.solx[g], f));
            if (static_cast<float>(change) > D) {
                D = static_cast<float>(change);
                at = static_cast<int32_t>(g) + 1;
            }
            a.solh[v] = std::max(a.solx[g], f);
        }
        largestOfPart[static_cast<size_t>(part)] = {D, at};
    });
    float D = 0.0f;
    node = 0;
    for (const auto& [partLargest, partNode] : largestOfPart) {
        if (partLargest > D) {
            D = partLargest;
            node = partNode;
        }
    }
    largest = D;
    // 3. Another evaluation asks for the next iteration: the states wait, and
    // the next state loop takes this change too, so that no sub-step
    // converges with the storage of a state its heads have left.
    if (code != 0 && D < 25.0f) {
        state.lastStateChange = std::max(state.lastStateChange, D);
        return;
    }
    // 4.
    if (D > admissible) {
        code = std::max(code, kChangeTooLarge);
        return;
    }
    // 5. Sub-layer states.
    const double e = RUN.control.epsv;
    if (std::max(D, state.lastStateChange) >= 0.1 * e) {
        state.lastStateChange = D;
        std::vector<int32_t>& conditions = state.boundaryStates;
        // The volumes whose state changes, found part by part; the change
        // of one (its terms, its boundary conditions) touches no other
        // volume's state, and the changes are made in order.
        std::vector<std::vector<size_t>> changing(static_cast<size_t>(parts));
        PARALLEL::forParts(N, parts, [&](int32_t part, size_t begin, size_t end) {
            std::vector<size_t>& found = changing[static_cast<size_t>(part)];
            for (size_t v = begin; v < end; ++v) {
                if (a.states[2 * v] < 0) continue;
                const int32_t current = a.states[2 * v + 1];
                const double h = a.solx[static_cast<size_t>(d) + v];
                const Layers l = geometry(v);
                if (newState(current, h, l, three, e) != current || (current == 1 && h < l.zb))
                    found.push_back(v);
            }
        });
        // Part after part, in order (a loop in a loop: clang 14 takes no
        // views::join of libstdc++ 12).
        for (const std::vector<size_t>& partFound : changing)
            for (const size_t v : partFound) {
                const size_t g = static_cast<size_t>(d) + v;
                const int32_t gi = static_cast<int32_t>(g) + 1;
                const Layers l = geometry(v);
                const int32_t current = a.states[2 * v + 1];
                int32_t s = newState(current, a.solx[g], l, three, e);
                // A wet cell drawn below its bottom, though by less than the
                // tolerance of its state, gives no water below it: the
                // outflows it cannot give are taken away and the sub-step
                // solved again, as where it falls dry, since the next
                // sub-step starts from no head below the bottom and the
                // water drawn below it would come back from nowhere.
                if (s == current && !keepDryOutflows(a, conditions, v, gi, n, dt)) continue;
                code = std::max(code, kStateChanged);
                // 6. Storage terms of the new state.
                const double A = a.area[v], S0 = a.s0[v];
                double I = 0.0, J = 0.0, cs = 0.0;
                startStorage(a.states[2 * v], a.solh0[v], l, three, A, S0, I, J);
                switch (s) {
                    case 1:
                        cs = l.p1 * A;
                        I += l.zb * cs;
                        break;
                    case 2:
                        cs = l.p2 * A;
                        I = I - l.p1 * A * l.t1 + (l.zb + l.t1) * cs;
                        break;
                    case 3:
                        cs = l.p3 * A;
                        I = I - l.p1 * A * l.t1 - l.p2 * A * l.t2 + (l.t1 + l.t2 + l.zb) * cs;
                        break;
                    case 4:
                        if (three) {
                            I -= (l.p1 * l.t1 + l.p2 * l.t2 + l.p3 * l.t3) * A;
                            cs = S0 * A * l.T();
                            J += (l.zb + l.T()) * cs;
                        } else {
                            I -= l.p1 * A * l.t1;
                            cs = S0 * A * l.t1;
                            J += (l.zb + l.t1) * cs;
                        }
                        break;
                    default: {
                        // The volume falls dry: outflows it cannot give are taken
                        // away first; then it stays at the bottom of sub-layer 1.
                        const bool kept = keepDryOutflows(a, conditions, v, gi, n, dt);
                        if (kept) {
                            s = 1;
                            cs = l.p1 * A;
                            I += l.zb * cs;
                        } else {
                            cs = 0.0;
                        }
                        break;
                    }
                }
                a.states[2 * v + 1] = s;
                at(a.sovd, n, gi, 1) = cs;
                at(a.sovrs, n, gi, 1) = I + J;
            }
    }
    // 7. Cells held at their bottom in a steady run, judged again; cells
    // full to their ground, held there.
    if (code == 0 && judgeBottomCells(a, d, n, dt)) code = std::max(code, kRechargeCut);
    if (code != 0 || !RUN.control.terrain || a.ground.empty() || a.sovqgw.empty()) return;
    if (holdFullCells(a, d, n, RUN.control.epsv)) code = std::max(code, kRechargeCut);
}
