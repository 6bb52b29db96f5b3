// Boundary evaluation after a solve: the water balance of every node, the
// head and flow of every boundary condition, and the switches between head
// control and flow (or head) limits when the solution passes a limit. A
// switch changes the node's terms for the next iteration and returns code 8;
// only an evaluation without a switch stores the heads and flows.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/modelbuild/edge_cells.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/model_time.h"
#include "flow_state.h"
#include "foundation/base/parallel.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

// The count of switches of a sub-step past which its evaluation stores what
// it finds.
constexpr int32_t kSwitchBound = 32;

// Which limit a value passes: 1 the lower, 2 the upper (tested last, so it
// wins), 0 none.
int32_t passedLimit(double value, double lower, double upper) {
    int32_t passed = 0;
    if (value < lower) passed = 1;
    if (value > upper) passed = 2;
    return passed;
}

// True where a given withdrawal of a steady run is held at its cell's
// bottom, no hmin at or above the bottom holding it.
bool cutToItsBottom(int32_t kind, double asked, float hmin, float bottom, bool haveBottom) {
    return kind == 2 && asked < -1e-20 && haveBottom && cutAtBottom(hmin, bottom, FLOW_STATE.trackSteady);
}

// The conductance through which a given flow (kind 2 or 8) in state st
// holds its limit, its node's head fixed at the limit where it is 0: a
// withdrawal held at its cell's bottom holds the cell's own head there, not
// that of its open outer faces; otherwise the boundary's conductance C.
double holdConductance(int32_t kind, int32_t st, double C, double asked, float hmin, float bottom, bool haveBottom) {
    return st != 6 && cutToItsBottom(kind, asked, hmin, bottom, haveBottom) ? 0.0 : C;
}

}  // namespace

namespace SUBRUNWORK {

void netOutflows(std::span<const double> solx, std::span<const double> d, std::span<const double> rs,
                 std::span<const int32_t> solind, std::span<const double> solad, int32_t n, int32_t m,
                 int32_t couplings, std::span<double> balance) {
    const size_t nodes = static_cast<size_t>(std::max(n, 0)), connections = static_cast<size_t>(std::max(m, 0));
    const size_t first = std::min(static_cast<size_t>(std::max(couplings, 0)), connections);
    auto flow = [&](size_t k, size_t& i, size_t& j) {
        i = static_cast<size_t>(solind[2 * k] - 1);
        j = static_cast<size_t>(solind[2 * k + 1] - 1);
        const double ck = solad[k] < 0.0 ? -1e20 * solad[k] : solad[k];
        return (solx[i] - solx[j]) * ck;
    };
    // Adds the flows of connections from to to - 1 to the nodes of
    // [low, high).
    auto add = [&](size_t from, size_t to, size_t low, size_t high) {
        for (size_t k = from; k < to; ++k) {
            size_t i = 0, j = 0;
            const double g = flow(k, i, j);
            if (i >= low && i < high) balance[i] += g;
            if (j >= low && j < high) balance[j] -= g;
        }
    };
    const int32_t parts = PARALLEL::partsFor(nodes, kVolumesPerPart);
    // The grid's connections ordered by first node, and the longest span
    // of a connection between its two nodes.
    int32_t span = 0;
    bool ordered = parts > 1;
    if (ordered) {
        const size_t grid = connections - first;
        const int32_t checks = PARALLEL::partsFor(grid, kVolumesPerPart);
        std::vector<int32_t> longest(static_cast<size_t>(checks), 0);
        std::vector<char> inOrder(static_cast<size_t>(checks), 1);
        PARALLEL::forParts(grid, checks, [&](int32_t part, size_t begin, size_t end) {
            int32_t most = 0;
            bool sorted = true;
            for (size_t k = first + begin; k < first + end; ++k) {
                const int32_t i = solind[2 * k], j = solind[2 * k + 1];
                if (k > first && i < solind[2 * (k - 1)]) sorted = false;
                most = std::max(most, std::abs(j - i));
            }
            longest[static_cast<size_t>(part)] = most;
            inOrder[static_cast<size_t>(part)] = sorted ? 1 : 0;
        });
        ordered = std::find(inOrder.begin(), inOrder.end(), 0) == inOrder.end();
        span = *std::max_element(longest.begin(), longest.end());
    }
    if (!ordered) {
        for (size_t i = 0; i < nodes; ++i) balance[i] = d[i] * solx[i] - rs[i];
        add(0, connections, 0, nodes);
        return;
    }
    PARALLEL::forParts(nodes, parts, [&](int32_t, size_t low, size_t high) {
        for (size_t i = low; i < high; ++i) balance[i] = d[i] * solx[i] - rs[i];
        add(0, first, low, high);
        // The grid's connections whose first node (1-based) lies in
        // [low + 1 - span, high + span].
        auto firstNode = [&](size_t k) { return static_cast<int64_t>(solind[2 * k]); };
        auto lowerBound = [&](int64_t node) {
            size_t a = first, b = connections;
            while (a < b) {
                const size_t middle = a + (b - a) / 2;
                if (firstNode(middle) < node) a = middle + 1;
                else b = middle;
            }
            return a;
        };
        const size_t from = lowerBound(static_cast<int64_t>(low) + 1 - span);
        const size_t to = lowerBound(static_cast<int64_t>(high) + span + 1);
        add(from, to, low, high);
    });
}


}  // namespace SUBRUNWORK

namespace {

// The evaluation of the boundaries after a solve: the step's arrays, the
// states and the interval's times the caller took, and the boundary in
// hand (L from 1, l from 0: its kind, volume node g, head h and floor f,
// state st, given heads and flows, conductance C, start head Hs and rate
// Fs).
struct BoundaryEvaluation {
    const BoundaryEvaluationArrays& a;
    int32_t& code;
    int32_t& switches;
    int32_t& status;
    int32_t n = 0, off = 0, ngrid = 0;
    double t5 = 0.0, t6 = 0.0;  // sub-step length, time since its start
    double T0 = 0.0, T1 = 0.0;  // the interval
    int32_t georbg = 0;
    std::vector<int32_t>* states = nullptr;
    // The given flows held at a limit by their node's head (state 5 or 6,
    // the node fixed at the limit): per node and state the sum of their
    // rates asked, which share the node's balance.
    std::map<std::pair<int32_t, int32_t>, double> fixedHolds{};
    bool counted = false;  // this evaluation's switch is counted
    // The sub-step has switched as often as its bound lets it: a given flow
    // keeps the state its solve had and the flow it took in it.
    bool frozen = false;
    int32_t L = 0, kind = 0, g = 0, s = 0;
    size_t l = 0;
    int32_t* st = nullptr;
    double h = 0.0, f = 0.0, C = 0.0, Hs = 0.0, Fs = 0.0;
    float hb1 = 0.0f, hb2 = 0.0f, q1 = 0.0f, q2 = 0.0f;
    bool withC = false;

    double& sovd2(int32_t node) { return at(a.sovd, n, node, 2); }
    double& sovrsAt(int32_t node, int32_t col) { return at(a.sovrs, n, node, col); }
    // A head-dependent boundary with conductance C held at the flow K: its
    // exchange terms (head Hs and rate Fs at the start) leave the node.
    void holdFlow(double K) {
        if (spread) {
            const EdgeCellRows& edge = EDGE_CELLS;
            for (size_t e = edge.begin(l); e < edge.end(l); ++e) {
                const int32_t node = off + edge.cells[e];
                const double c = edge.conductance[e];
                sovd2(node) -= c;
                sovrsAt(node, 2) = sovrsAt(node, 2) - Hs * c + K * c / C;
                sovrsAt(node, 3) -= c * Fs;
            }
            return;
        }
        sovd2(g) -= C;
        sovrsAt(g, 2) = sovrsAt(g, 2) - Hs * C + K;
        sovrsAt(g, 3) -= C * Fs;
    }
    // A row given by a divided edge cell (spread): its head h and floor f
    // are its sub-cells' along the edge, weighted by their conductances,
    // its balance theirs.
    bool spread = false;
    double edgeBalance = 0.0;
    void edgeCells();
    // The sub-cells' shares of the row's flow: each its own exchange
    // through its faces at the head Hn (with a conductance), else of the
    // row's held flow q by the conductances, or of a fixed head by the
    // sub-cells' balances.
    void shareEdgeFlow(double Hn, bool held);
    void none() { a.H[l] = a.F[l] = 0.0f; }
    // Fixes the row's node (its sub-cells along the edge) at the head hb, or
    // frees it with the flow K entering it (in equal parts).
    void fixHead(double hb) {
        if (!spread) {
            at(a.sovhr1, n, g, 1) = static_cast<float>(hb);
            return;
        }
        for (size_t e = EDGE_CELLS.begin(l); e < EDGE_CELLS.end(l); ++e)
            at(a.sovhr1, n, off + EDGE_CELLS.cells[e], 1) = static_cast<float>(hb);
    }
    // A given flow's terms in its node (its sub-cells by their shares of
    // the conductance): its flow at the sub-step's start and rate, or the
    // hold at the head Z through the conductance, added (sign 1) or taken
    // back (sign -1); its node fixed at a head (kNone: freed).
    double weight(size_t e) const {
        const size_t b = EDGE_CELLS.begin(l), end = EDGE_CELLS.end(l);
        return C > 0.0 ? EDGE_CELLS.conductance[e] / C : 1.0 / static_cast<double>(end - b);
    }
    void flowTerm(double sign) {
        if (!spread) {
            sovrsAt(g, 2) += sign * Hs;
            sovrsAt(g, 3) += sign * 0.5 * Fs;
            return;
        }
        for (size_t e = EDGE_CELLS.begin(l); e < EDGE_CELLS.end(l); ++e) {
            sovrsAt(off + EDGE_CELLS.cells[e], 2) += sign * weight(e) * Hs;
            sovrsAt(off + EDGE_CELLS.cells[e], 3) += sign * weight(e) * 0.5 * Fs;
        }
    }
    void holdTerm(double Z, double sign) {
        if (!spread) {
            sovrsAt(g, 2) += sign * C * Z;
            sovd2(g) += sign * C;
            return;
        }
        for (size_t e = EDGE_CELLS.begin(l); e < EDGE_CELLS.end(l); ++e) {
            sovrsAt(off + EDGE_CELLS.cells[e], 2) += sign * EDGE_CELLS.conductance[e] * Z;
            sovd2(off + EDGE_CELLS.cells[e]) += sign * EDGE_CELLS.conductance[e];
        }
    }
    void fixNode(float Z) {
        if (!spread) {
            at(a.sovhr1, n, g, 1) = Z;
            at(a.sovhr1, n, g, 2) = 0.0f;
            return;
        }
        for (size_t e = EDGE_CELLS.begin(l); e < EDGE_CELLS.end(l); ++e) {
            at(a.sovhr1, n, off + EDGE_CELLS.cells[e], 1) = Z;
            at(a.sovhr1, n, off + EDGE_CELLS.cells[e], 2) = 0.0f;
        }
    }
    void freeHead(double K) {
        if (!spread) {
            sovrsAt(g, 2) += K;
            at(a.sovhr1, n, g, 1) = kNone;
            return;
        }
        const size_t b = EDGE_CELLS.begin(l), e = EDGE_CELLS.end(l);
        for (size_t i = b; i < e; ++i) {
            sovrsAt(off + EDGE_CELLS.cells[i], 2) += K / static_cast<double>(e - b);
            at(a.sovhr1, n, off + EDGE_CELLS.cells[i], 1) = kNone;
        }
    }
    bool boundary(int32_t number);
    void headKind();
    bool leakageKind();
    bool reopened();
    void seepageKind();
    void flowKind();
};

bool BoundaryEvaluation::boundary(int32_t number) {
    L = number;
    l = static_cast<size_t>(L - 1);
    kind = a.kinds[l];
    const int32_t v = a.volumes[l];
    if (v < 1 || v > ngrid) return true;
    g = off + v;
    h = a.solx[static_cast<size_t>(g - 1)];
    f = a.floor[static_cast<size_t>(v - 1)];
    st = &(*states)[l];
    s = std::abs(*st);
    hb1 = a.heads[2 * l];
    hb2 = a.heads[2 * l + 1];
    q1 = a.flows[2 * l];
    q2 = a.flows[2 * l + 1];
    C = a.conductance[l];
    withC = C > kGivenLimit;
    Hs = a.H[l];
    Fs = a.F[l];
    const bool head = kind == 1 || kind == 4 || kind == 10 || (kind == 8 && s == 3);
    spread = (kind == 1 || kind == 2) && EDGE_CELLS.holds(l);
    if (spread) edgeCells();
    if (head) {
        headKind();
    } else if (kind == 3 || kind == 13) {
        return leakageKind();
    } else if (kind == 9) {
        if (given(hb1)) {
            a.H[l] = hb1;
            a.F[l] = static_cast<float>(*st == 7 ? q1 : C * (hb1 - h));
        } else {
            none();
        }
    } else if (kind == 12) {
        seepageKind();
    } else if (kind == 2 || kind == 8) {
        flowKind();
    }
    return true;
}

void BoundaryEvaluation::edgeCells() {
    const EdgeCellRows& edge = EDGE_CELLS;
    double ch = 0.0, cf = 0.0, c = 0.0, mean = 0.0, floor = 0.0;
    edgeBalance = 0.0;
    const size_t count = edge.end(l) - edge.begin(l);
    for (size_t e = edge.begin(l); e < edge.end(l); ++e) {
        const size_t i = static_cast<size_t>(edge.cells[e] - 1);
        const double head = a.solx[static_cast<size_t>(off) + i];
        ch += edge.conductance[e] * head;
        cf += edge.conductance[e] * a.floor[i];
        c += edge.conductance[e];
        mean += head / static_cast<double>(count);
        floor += a.floor[i] / static_cast<double>(count);
        edgeBalance += a.balance[static_cast<size_t>(off) + i];
    }
    h = c > 0.0 ? ch / c : mean;
    f = c > 0.0 ? cf / c : floor;
}

void BoundaryEvaluation::shareEdgeFlow(double Hn, bool held) {
    EdgeCellRows& edge = EDGE_CELLS;
    std::vector<double> flows;
    for (size_t e = edge.begin(l); e < edge.end(l); ++e) {
        const size_t i = static_cast<size_t>(edge.cells[e] - 1);
        const double c = edge.conductance[e];
        flows.push_back(held ? c : withC ? c * (Hn - a.solx[static_cast<size_t>(off) + i])
                                          : a.balance[static_cast<size_t>(off) + i]);
    }
    edge.shareOut(l, flows);
}

// A head kind: held at a flow limit, or given and tested against its limits.
void BoundaryEvaluation::headKind() {
    if (!given(hb1)) return none();
    // Kind v gives its flow limits as water volumes of the sub-step.
    if (kind == 10) {
        if (given(q1)) q1 = static_cast<float>(q1 / t5);
        if (q2 < kLimit) q2 = static_cast<float>(q2 / t5);
    }
    const bool limitsActive = switches < 20;
    auto countSwitch = [&]() {
        code = std::max(code, kConditionSwitched);
        if (!counted) {
            ++switches;
            counted = true;
        }
    };
    if (s == 1 || s == 2) {
        const double q = *st < 0 ? 0.0 : (s == 1 ? q1 : q2);
        const double base = std::max(h, f);
        const double Hn = withC && C != 0.0 ? base + q / C : base;
        a.F[l] = static_cast<float>(q);
        a.H[l] = static_cast<float>(Hn);
        if (spread) shareEdgeFlow(Hn, true);
        if (!withC && limitsActive) {
            const double hb = hb1 + (t5 + t6) * (static_cast<double>(hb2) - hb1) / (T1 - T0);
            if ((s == 1 && Hn < hb - 0.001) || (s == 2 && Hn > hb + 0.001)) {
                *st = 3;
                countSwitch();
                fixHead(hb);
            }
        }
    } else if (s == 3) {
        const double Hn = Hs + Fs * t6;
        const double Q = withC ? C * (Hn - h) : spread ? edgeBalance : a.balance[static_cast<size_t>(g - 1)];
        a.H[l] = static_cast<float>(Hn);
        const int32_t target = limitsActive ? passedLimit(Q, q1 - 1e-6, q2 + 1e-6) : 0;
        if (spread) shareEdgeFlow(Hn, false);
        if (target == 0) {
            a.F[l] = static_cast<float>(Q);
        } else {
            const double K = target == 1 ? q1 : q2;
            *st = target;
            countSwitch();
            if (!withC) {
                freeHead(K);
            } else {
                holdFlow(K);
            }
        }
    }
}

// Kinds 3 and 13: leakage held at its flow limits.
bool BoundaryEvaluation::leakageKind() {
    if (!given(hb1)) {
        none();
        return true;
    }
    if (kind == 3 && !reopened()) return false;
    if (s == 1) {
        const double q = *st < 0 ? 0.0 : q1;
        a.F[l] = static_cast<float>(q);
        a.H[l] = static_cast<float>(std::max(h, f) + (C != 0.0 ? q / C : 0.0));
    } else if (s == 2) {
        const double q = *st < 0 ? 0.0 : q2;
        std::array<int32_t, 1> word{};
        MEMRI2(georbg, word, 12, 12, L, L, status);
        if (status != 0) return false;
        const double z = realWord(word[0]);
        a.F[l] = static_cast<float>(q);
        a.H[l] = static_cast<float>(h < z ? Hs + Fs * t6 : h + (C != 0.0 ? q / C : 0.0));
    } else if (s == 3) {
        const double Hn = Hs + Fs * t6;
        const double Q = C * (Hn - h);
        a.H[l] = static_cast<float>(Hn);
        a.F[l] = static_cast<float>(Q);
        if (const int32_t target = passedLimit(Q, q1, q2); target != 0) {
            *st = target;
            code = std::max(code, kConditionSwitched);
            holdFlow(target == 1 ? q1 : q2);
        }
    }
    return true;
}

// A leakage bed (kind 3) with a head hmin gives no inflow while the aquifer
// stands below hmin: the head of this solve decides it within the step. When
// the decision differs from the limit in force, the limit changes (an upper
// limit of min(qmax, 0) below hmin, the bed's own above it), a bed held at
// the old limit takes the new one, or exchanges again through its leakance
// where the limit opens, and the iteration repeats (a counted switch).
bool BoundaryEvaluation::reopened() {
    const std::vector<float>& open = FLOW_STATE.openLeakageLimits;
    if (l >= open.size() || !given(open[l])) return true;
    std::array<int32_t, 2> words{};
    MEMRI2(georbg, words, 8, 9, L, L, status);
    if (status != 0) return false;
    const float qmax = realWord(words[0]), hmin = realWord(words[1]);
    const float limit = h < hmin ? std::min(qmax, 0.0f) : open[l];
    if (limit == q2 || *st < 0 || limit < q1) return true;
    if (s == 2) {
        if (limit > q2) {
            *st = 3;
            sovd2(g) += C;
            sovrsAt(g, 2) += Hs * C - q2;
            sovrsAt(g, 3) += C * Fs;
        } else {
            sovrsAt(g, 2) += static_cast<double>(limit) - q2;
        }
        s = *st;
        code = std::max(code, kConditionSwitched);
        if (!counted) {
            ++switches;
            counted = true;
        }
    }
    q2 = limit;
    a.flows[2 * l + 1] = limit;
    return true;
}

// Kind 12: seepage handed to a partner volume, or through the conductance.
void BoundaryEvaluation::seepageKind() {
    if (!given(hb1)) return none();
    const int32_t sub = *st % 100, partner = *st / 100;
    if (sub == 10) {
        const int32_t pg = off + partner;
        if (partner >= 1 && partner <= ngrid && Hs < a.solx[static_cast<size_t>(pg - 1)]) {
            *st = 11;
            code = std::max(code, kConditionSwitched);
            sovrsAt(pg, 2) -= Fs;
            a.F[l] = 0.0f;
            sovd2(g) += C;
            sovrsAt(g, 2) += C * Hs;
        }
    } else if (sub == 11) {
        a.F[l] = static_cast<float>(C * (Hs - h));
    } else if (sub == 12) {
        none();
    }
}

// Kinds 2 and 8: a given flow held at its head limits.
void BoundaryEvaluation::flowKind() {
    if (!given(q1)) return none();
    const double base = std::max(h, f);
    // A withdrawal of a steady run is held at its cell's bottom where no
    // hmin at or above it holds it, the cell's own head standing there,
    // not that of its open outer faces (the hold's conductance Ch 0).
    const double asked = Hs + 0.5 * Fs * t6;
    const size_t v = static_cast<size_t>(a.volumes[l] - 1);
    const bool haveBottom = v < a.bottom.size();
    const bool cut = cutToItsBottom(kind, asked, hb1, haveBottom ? a.bottom[v] : 0.0f, haveBottom);
    double Ch = cut ? 0.0 : C;
    if (cut) hb1 = a.bottom[v];
    if (*st == -5 || *st == -6) {
        // Off beyond its limit: a withdrawal whose cell stands below its
        // lower limit (an inflow above its upper one) takes nothing, until
        // the head comes back over the limit. It is held at the limit then,
        // taking what holding it needs, and gives its given flow again only
        // where holding needs more: a head that passes the limit while the
        // boundary is off says that the hold takes some water, not that the
        // given flow can act whole. Taken whole straight away, a line of
        // such cells beside each other drew the cells below the limit, fell
        // off again and never came to rest.
        a.F[l] = 0.0f;
        a.H[l] = static_cast<float>(base);
        const bool back = *st == -5 ? h > hb1 + kHeldLimit : h < hb2 - kHeldLimit;
        if (back && !frozen) {
            const int32_t held = -*st;
            *st = held;
            code = std::max(code, kConditionSwitched);
            if (held == 6) Ch = C;
            const double Z = held == 5 ? hb1 : hb2;
            if (Ch > 0.0) {
                holdTerm(Z, 1.0);
            } else {
                fixNode(static_cast<float>(Z));
            }
        }
    } else if (*st < 0) {
        a.F[l] = 0.0f;
        a.H[l] = static_cast<float>(base);
    } else if (*st == 4) {
        const double mean = asked;
        const double Hn = C > 0.0 ? base + mean / C : base;
        a.F[l] = static_cast<float>(mean);
        a.H[l] = static_cast<float>(Hn);
        // A cell without open outer faces is held at a limit its own head
        // passes: a lower limit at the cell's bottom is passed by a head
        // the withdrawal draws below it, which the bottom does not hide.
        // Only a withdrawal is held at its lower limit, only an inflow at
        // its upper one (a drain, kind 8, at its head whatever it takes).
        const bool flow = kind == 2;
        const int32_t upper = !flow || mean > 1e-20 ? passedLimit(C > 0.0 ? Hn : h, kNone, hb2) : 0;
        const int32_t lower = !flow || mean < -1e-20 ? passedLimit(Ch > 0.0 ? Hn : h, hb1, kUnlimited) : 0;
        if (const int32_t passed = upper != 0 ? upper : lower; passed != 0 && !frozen) {
            const double Z = passed == 1 ? hb1 : hb2;
            *st = 4 + passed;
            code = std::max(code, kConditionSwitched);
            flowTerm(-1.0);
            if (C > 0.0 && (passed == 2 || Ch > 0.0)) {
                holdTerm(Z, 1.0);
            } else {
                fixNode(static_cast<float>(Z));
            }
        }
    } else if (*st == 5 || *st == 6) {
        if (*st == 6) Ch = C;
        const double limit = *st == 5 ? hb1 : hb2;
        // Held by its node's head, it takes the node's balance, shared by
        // the rates asked where several given flows are held there.
        double held = Ch * (limit - h);
        if (!(Ch > 0.0) && spread) {
            held = edgeBalance;
        } else if (!(Ch > 0.0)) {
            held = a.balance[static_cast<size_t>(g - 1)];
            const auto shared = fixedHolds.find({g, *st});
            if (shared != fixedHolds.end() && std::fabs(shared->second) > 1e-20 && std::fabs(asked) > 1e-20)
                held *= asked / shared->second;
        }
        a.F[l] = static_cast<float>(held);
        a.H[l] = static_cast<float>(Ch > 0.0 ? limit : base);
        // Holding the limit takes at most the given flow: where it needs
        // more (a larger withdrawal at the lower limit, a larger inflow at
        // the upper one), the given flow acts again and the head leaves
        // the limit.
        // Nor does it turn: a withdrawal held at its lower limit takes
        // between its rate and nothing, an inflow at its upper one gives
        // between nothing and its rate. Where holding the limit would
        // need the other way (the cell's surroundings stand beyond the
        // limit), the boundary takes nothing and the head stays beyond.
        const double mean = asked;
        const double tolerance = 1e-6 * std::max(1.0, std::fabs(mean));
        const bool more = (*st == 5 && held < mean - tolerance) || (*st == 6 && held > mean + tolerance);
        const bool turned = kind == 2 && ((*st == 5 && held > tolerance) || (*st == 6 && held < -tolerance));
        if ((more || turned) && !frozen) {
            *st = more ? 4 : -*st;
            code = std::max(code, kConditionSwitched);
            if (Ch > 0.0) {
                holdTerm(limit, -1.0);
            } else {
                fixNode(kNone);
            }
            if (more) flowTerm(1.0);
            a.F[l] = static_cast<float>(more ? mean : 0.0);
            a.H[l] = static_cast<float>(more && C > 0.0 ? base + mean / C : base);
        }
    } else if (*st == 10) {
        a.F[l] = static_cast<float>(asked);
        a.H[l] = static_cast<float>(base);
    }
    // The sub-cells' shares of the row's flow: held at a limit, each its
    // own exchange through its faces (or, fixed there, its balance); else
    // its share of the given flow.
    if (spread) {
        const bool heldNow = *st == 5 || *st == 6;
        const double limit = *st == 5 ? hb1 : hb2;
        std::vector<double> flows;
        for (size_t e = EDGE_CELLS.begin(l); e < EDGE_CELLS.end(l); ++e) {
            const size_t node = static_cast<size_t>(off + EDGE_CELLS.cells[e] - 1);
            flows.push_back(!heldNow     ? weight(e) * a.F[l]
                            : Ch > 0.0   ? EDGE_CELLS.conductance[e] * (limit - a.solx[node])
                                         : a.balance[node]);
        }
        EDGE_CELLS.shareOut(l, flows);
    }
}

}  // namespace

namespace {

// Steps 1 to 3 of the evaluation: every boundary's head and flow into a.H
// and a.F from the node balances of a.solx; false after a failure.
bool evaluateBoundaries(const BoundaryEvaluationArrays& a, const FlowCounts& c, double t5, double t6,
                        int32_t& code, int32_t& switches, std::vector<int32_t>& states, bool frozen,
                        int32_t& status) {
    const int32_t n = c.n, nB = c.nB;
    // 1.
    MEMRR1(MEMORYMOD::required(ARR::sovhrm, status), a.H, 1, nB, status);
    if (status == 0) MEMRR1(MEMORYMOD::required(ARR::sovvrm, status), a.F, 1, nB, status);
    if (status != 0) return false;
    // 2. Net outflow of every node.
    netOutflows(a.solx, a.d, a.rs, a.solind, a.solad, n, c.m, c.mW + c.mL, a.balance);
    if (states.size() < static_cast<size_t>(nB)) states.resize(static_cast<size_t>(nB), 0);
    BoundaryEvaluation x{a, code, switches, status};
    x.n = n;
    x.off = c.offset();
    x.ngrid = c.ngrid;
    x.t5 = t5;
    x.t6 = t6;
    x.T0 = intervalStart();
    x.T1 = intervalEnd();
    x.states = &states;
    x.frozen = frozen;
    x.georbg = MEMORYMOD::required(ARR::georbg, status);
    if (x.georbg == 0) return false;
    // The given flows held by their node's head, by node and state.
    for (int32_t L = 1; L <= nB; ++L) {
        const size_t l = static_cast<size_t>(L - 1);
        const int32_t kind = a.kinds[l], v = a.volumes[l], st = states[l];
        if ((kind != 2 && kind != 8) || (st != 5 && st != 6) || v < 1 || v > c.ngrid) continue;
        const double asked = a.H[l] + 0.5 * a.F[l] * t6;
        const bool haveBottom = static_cast<size_t>(v - 1) < a.bottom.size();
        const double Ch = holdConductance(kind, st, a.conductance[l], asked, a.heads[2 * l],
                                          haveBottom ? a.bottom[static_cast<size_t>(v - 1)] : 0.0f, haveBottom);
        if (!(Ch > 0.0)) x.fixedHolds[{c.offset() + v, st}] += asked;
    }
    // 3.
    for (int32_t L = 1; L <= nB; ++L)
        if (!x.boundary(L)) return false;
    return true;
}

}  // namespace

void SOVLSR(const BoundaryEvaluationArrays& a, double t5, double t6, int32_t& code, int32_t& switches,
            int32_t& status) {
    status = 0;
    FlowCounts c = flowCounts(status);
    if (status != 0) return CATERR("sovlsr");
    const int32_t nB = c.nB;
    // Past the bound the evaluation's heads and flows are stored whatever
    // it finds: a given flow that switched then would store a flow that no
    // solve took, and the step's balance would miss it.
    const bool frozen = switches >= kSwitchBound;
    if (!evaluateBoundaries(a, c, t5, t6, code, switches, FLOW_STATE.boundaryStates, frozen, status))
        return CATERR("sovlsr");
    // 4.
    if (switches > kSwitchBound) {
        code = 0;
    } else if (code == kConditionSwitched) {
        return;
    }
    MEMWR1(MEMORYMOD::required(ARR::sovhr, status), a.H.first(static_cast<size_t>(nB)), 1, nB, status);
    if (status == 0) MEMWR1(MEMORYMOD::required(ARR::sovvr, status), a.F.first(static_cast<size_t>(nB)), 1, nB, status);
    if (status != 0) CATERR("sovlsr");
}

void SOVLSR0(const BoundaryEvaluationArrays& a, double t5, int32_t& status) {
    status = 0;
    FlowCounts c = flowCounts(status);
    if (status != 0) return CATERR("sovlsr0");
    // The evaluation works on copies: no state, limit or term of the step
    // changes, and no limit switches (the switch count stands above the
    // head kinds' bound).
    std::vector<int32_t> states = FLOW_STATE.boundaryStates;
    int32_t code = 0, switches = 32;
    if (!evaluateBoundaries(a, c, t5, 0.0, code, switches, states, false, status)) return CATERR("sovlsr0");
}

namespace {

// VELDRA 74: count withdrawals held at their cells' bottoms, the first of
// boundary condition boundary (from 1, 0 for recharge) from the volume of
// first, with what it takes and its rate.
bool noteHeldWithdrawals(int32_t count, int32_t boundary, const FlowState::BottomNote& first) {
    if (count < 1) return true;
    const double factor = timeUnitFactor(MODEL_TIME.flowUnit);
    const std::string unit(flowUnitText(MODEL_TIME.flowUnit));
    CatValues w;
    volumePlace(w.i(count).a(boundary == 0 ? std::string("recharge") : boundaryName(boundary), 16), first.volume)
        .r(static_cast<float>(first.taken * factor))
        .a(unit, 4)
        .r(static_cast<float>(first.asked * factor))
        .a(unit, 4);
    int32_t shown = 0;
    CATMESS("VELDRA", 74, w, shown);
    return true;
}

// True where boundary l (from 0) is a given withdrawal held at the bottom
// of its volume, not at an hmin of its own.
bool heldAtBottom(size_t l, std::span<const int32_t> kinds, std::span<const float> heads,
                  std::span<const int32_t> volumes, std::span<const float> asked, std::span<const float> bottom) {
    const int32_t v = volumes[l];
    if (kinds[l] != 2 || FLOW_STATE.boundaryStates[l] != 5 || asked[l] >= 0.0f || v < 1 ||
        static_cast<size_t>(v) > bottom.size())
        return false;
    const float floor = bottom[static_cast<size_t>(v - 1)];
    return withdrawalFloor(heads[2 * l], floor, true) == floor && heads[2 * l] != floor;
}

// The withdrawals held at their cells' bottoms, named (the views in the
// caller's block).
bool cutWithdrawals(int32_t& status) {
    const FlowCounts c = flowCounts(status);
    if (status != 0) return false;
    // The recharge withdrawals held at their cells' bottoms.
    const FlowState::BottomNote& recharge = FLOW_STATE.bottomNote;
    if (c.nB < 1 || !exists(ARR::sovvr)) return noteHeldWithdrawals(recharge.count, 0, recharge);
    MEMORYMOD::Binding bind(status);
    const auto kinds = bind.view<const int32_t>(ARR::ravhql);
    const auto heads = bind.view<const float>(ARR::ravhri);
    const auto volumes = bind.view<const int32_t>(ARR::ravinr);
    const auto asked = bind.view<const float>(ARR::sovhrm);
    const auto taken = bind.view<const float>(ARR::sovvr);
    const auto bottom = bind.view<const float>(ARR::divz);
    if (status != 0) return false;
    const std::vector<int32_t>& states = FLOW_STATE.boundaryStates;
    const size_t nB = std::min({static_cast<size_t>(c.nB), kinds.size(), volumes.size(), asked.size(), taken.size(),
                                states.size(), heads.size() / 2});
    int32_t count = 0;
    size_t first = 0;
    for (size_t l = 0; l < nB; ++l)
        if (heldAtBottom(l, kinds, heads, volumes, asked, bottom) && count++ == 0) first = l;
    if (count == 0) return noteHeldWithdrawals(recharge.count, 0, recharge);
    return noteHeldWithdrawals(count + recharge.count, static_cast<int32_t>(first) + 1,
                               {count, volumes[first], taken[first], asked[first]});
}

}  // namespace

bool noteCutWithdrawals(int32_t& status) {
    status = 0;
    return inBlock("sovcut", status, [&]() { return cutWithdrawals(status); });
}

bool markHeldAtBottom(std::vector<uint8_t>& held, int32_t& status) {
    status = 0;
    const FlowState& s = FLOW_STATE;
    // A recharge withdrawal's hold: 1 where held (flow_state.h).
    for (size_t v = 0; v < held.size() && v < s.bottomHold.size(); ++v)
        if (s.bottomHold[v] == 1) held[v] = 1;
    const FlowCounts c = flowCounts(status);
    if (status != 0) return false;
    if (c.nB < 1 || !exists(ARR::sovhrm)) return true;
    return inBlock("sovcut", status, [&]() {
        MEMORYMOD::Binding bind(status);
        const auto kinds = bind.view<const int32_t>(ARR::ravhql);
        const auto heads = bind.view<const float>(ARR::ravhri);
        const auto volumes = bind.view<const int32_t>(ARR::ravinr);
        const auto asked = bind.view<const float>(ARR::sovhrm);
        const auto bottom = bind.view<const float>(ARR::divz);
        if (status != 0) return false;
        const size_t nB = std::min({static_cast<size_t>(c.nB), kinds.size(), volumes.size(), asked.size(),
                                    s.boundaryStates.size(), heads.size() / 2});
        for (size_t l = 0; l < nB; ++l)
            if (heldAtBottom(l, kinds, heads, volumes, asked, bottom) &&
                static_cast<size_t>(volumes[l]) <= held.size())
                held[static_cast<size_t>(volumes[l] - 1)] = 1;
        return true;
    });
}

namespace {

// What flows to grid volume v (from 1) from its neighbours at the heads of
// the last sub-step, m3/s: each connection's conductance times the
// neighbour's head above the volume's (a conductance marked beside a given
// head counts with its value).
double inflowOf(int32_t v, const FlowCounts& c, int32_t& status) {
    MEMORYMOD::Binding bind(status);
    const auto solh = bind.view<const double>(ARR::solh);
    const auto solad = bind.optional<const double>(ARR::solad);
    const auto solind = bind.optional<const int32_t>(ARR::solind);
    if (status != 0) return 0.0;
    const int64_t self = static_cast<int64_t>(v) - 1, n = static_cast<int64_t>(solh.size());
    double inflow = 0.0;
    for (int32_t k = c.mW + c.mL + 1; k <= c.m; ++k) {
        const size_t kk = static_cast<size_t>(k - 1);
        if (kk >= solad.size() || 2 * kk + 1 >= solind.size()) break;
        const double C = solad[kk] < 0.0 ? -1e20 * solad[kk] : solad[kk];
        const int64_t i = static_cast<int64_t>(solind[2 * kk]) - c.offset() - 1;
        const int64_t j = static_cast<int64_t>(solind[2 * kk + 1]) - c.offset() - 1;
        if (!(C > 0.0) || !std::isfinite(C) || (i != self && j != self)) continue;
        const int64_t other = i == self ? j : i;
        if (other < 0 || other >= n || self >= n) continue;
        inflow += C * (solh[static_cast<size_t>(other)] - solh[static_cast<size_t>(self)]);
    }
    return inflow;
}

}  // namespace

bool noteUnsettlingWithdrawals(int32_t count, int32_t volume, int32_t boundary, double rate, int32_t& status) {
    status = 0;
    if (count < 1 || volume < 1) return true;
    const FlowCounts c = flowCounts(status);
    if (status != 0) return false;
    double inflow = 0.0;
    if (!inBlock("sovinflo", status, [&]() {
            inflow = inflowOf(volume, c, status);
            return status == 0;
        }))
        return false;
    const double factor = timeUnitFactor(MODEL_TIME.flowUnit);
    const std::string unit(flowUnitText(MODEL_TIME.flowUnit));
    CatValues w;
    volumePlace(w.i(count).a(boundary == 0 ? std::string("recharge") : boundaryName(boundary), 16), volume)
        .r(static_cast<float>(rate * factor))
        .a(unit, 4)
        .r(static_cast<float>(std::max(inflow, 0.0) * factor))
        .a(unit, 4);
    int32_t shown = 0;
    CATMESS("VELDRA", 71, w, shown);
    return true;
}
