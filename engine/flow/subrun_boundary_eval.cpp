// Boundary evaluation after a solve: the water balance of every node, the
// head and flow of every boundary condition, and the switches between head
// control and flow (or head) limits when the solution passes a limit. A
// switch changes the node's terms for the next iteration and returns code 8;
// only an evaluation without a switch stores the heads and flows.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "flow_state.h"
#include "foundation/base/parallel.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

// Which limit a value passes: 1 the lower, 2 the upper (tested last, so it
// wins), 0 none.
int32_t passedLimit(double value, double lower, double upper) {
    int32_t passed = 0;
    if (value < lower) passed = 1;
    if (value > upper) passed = 2;
    return passed;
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

void SOVLSR(const BoundaryEvaluationArrays& a, double t5, double t6, int32_t& code, int32_t& switches,
            int32_t& status) {
    const auto& [solx, kinds, heads, flows, volumes, H, F, conductance, balance, d, rs, solind, solad, sovd,
                 sovrs, floor, sovhr1] = a;
    status = 0;
    FlowCounts c = flowCounts(status);
    if (status != 0) return CATERR("sovlsr");
    const int32_t n = c.n, nB = c.nB, off = c.offset();
    // 1.
    MEMRR1(MEMORYMOD::required(ARR::sovhrm, status), H, 1, nB, status);
    if (status == 0) MEMRR1(MEMORYMOD::required(ARR::sovvrm, status), F, 1, nB, status);
    if (status != 0) return CATERR("sovlsr");
    // 2. Net outflow of every node.
    netOutflows(solx, d, rs, solind, solad, n, c.m, c.mW + c.mL, balance);
    std::vector<int32_t>& states = FLOW_STATE.boundaryStates;
    if (states.size() < static_cast<size_t>(nB)) states.resize(static_cast<size_t>(nB), 0);
    const double T0 = CURRENT_INTERVAL.t1, T1 = CURRENT_INTERVAL.t2;
    const int32_t georbg = MEMORYMOD::required(ARR::georbg, status);
    if (georbg == 0) return CATERR("sovlsr");
    bool counted = false;
    auto sovd2 = [&, &sovd = sovd](int32_t g) -> double& { return at(sovd, n, g, 2); };
    auto sovrsAt = [&, &sovrs = sovrs](int32_t g, int32_t col) -> double& { return at(sovrs, n, g, col); };
    // A head-dependent boundary with conductance C held at the flow K: its
    // exchange terms (head Hs and rate Fs at the start) leave the node.
    auto holdFlow = [&](int32_t g, double C, double Hs, double Fs, double K) {
        sovd2(g) -= C;
        sovrsAt(g, 2) = sovrsAt(g, 2) - Hs * C + K;
        sovrsAt(g, 3) -= C * Fs;
    };
    // 3.
    for (int32_t L = 1; L <= nB; ++L) {
        const size_t l = static_cast<size_t>(L - 1);
        const int32_t kind = kinds[l];
        const int32_t v = volumes[l];
        if (v < 1 || v > c.ngrid) continue;
        const int32_t g = off + v;
        const double h = solx[static_cast<size_t>(g - 1)];
        const double f = floor[static_cast<size_t>(v - 1)];
        int32_t& st = states[l];
        const int32_t s = std::abs(st);
        const float hb1 = heads[2 * l], hb2 = heads[2 * l + 1];
        float q1 = flows[2 * l], q2 = flows[2 * l + 1];
        const double C = conductance[l];
        const bool withC = C > kGivenLimit;
        const double Hs = H[l], Fs = F[l];
        const bool headKind = kind == 1 || kind == 4 || kind == 10 || (kind == 8 && s == 3);
        if (headKind) {
            if (!given(hb1)) {
                H[l] = F[l] = 0.0f;
                continue;
            }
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
                const double q = st < 0 ? 0.0 : (s == 1 ? q1 : q2);
                const double base = std::max(h, f);
                const double Hn = withC && C != 0.0 ? base + q / C : base;
                F[l] = static_cast<float>(q);
                H[l] = static_cast<float>(Hn);
                if (!withC && limitsActive) {
                    const double hb = hb1 + (t5 + t6) * (static_cast<double>(hb2) - hb1) / (T1 - T0);
                    if ((s == 1 && Hn < hb - 0.001) || (s == 2 && Hn > hb + 0.001)) {
                        st = 3;
                        countSwitch();
                        at(sovhr1, n, g, 1) = static_cast<float>(hb);
                    }
                }
            } else if (s == 3) {
                const double Hn = Hs + Fs * t6;
                const double Q = withC ? C * (Hn - h) : balance[static_cast<size_t>(g - 1)];
                H[l] = static_cast<float>(Hn);
                const int32_t target = limitsActive ? passedLimit(Q, q1 - 1e-6, q2 + 1e-6) : 0;
                if (target == 0) {
                    F[l] = static_cast<float>(Q);
                } else {
                    const double K = target == 1 ? q1 : q2;
                    st = target;
                    countSwitch();
                    if (!withC) {
                        sovrsAt(g, 2) += K;
                        at(sovhr1, n, g, 1) = kNone;
                    } else {
                        holdFlow(g, C, Hs, Fs, K);
                    }
                }
            }
        } else if (kind == 3 || kind == 13) {
            if (!given(hb1)) {
                H[l] = F[l] = 0.0f;
                continue;
            }
            if (s == 1) {
                const double q = st < 0 ? 0.0 : q1;
                F[l] = static_cast<float>(q);
                H[l] = static_cast<float>(std::max(h, f) + (C != 0.0 ? q / C : 0.0));
            } else if (s == 2) {
                const double q = st < 0 ? 0.0 : q2;
                std::array<int32_t, 1> word{};
                MEMRI2(georbg, word, 12, 12, L, L, status);
                if (status != 0) return CATERR("sovlsr");
                const double z = realWord(word[0]);
                F[l] = static_cast<float>(q);
                H[l] = static_cast<float>(h < z ? Hs + Fs * t6 : h + (C != 0.0 ? q / C : 0.0));
            } else if (s == 3) {
                const double Hn = Hs + Fs * t6;
                const double Q = C * (Hn - h);
                H[l] = static_cast<float>(Hn);
                F[l] = static_cast<float>(Q);
                if (const int32_t target = passedLimit(Q, q1, q2); target != 0) {
                    st = target;
                    code = std::max(code, kConditionSwitched);
                    holdFlow(g, C, Hs, Fs, target == 1 ? q1 : q2);
                }
            }
        } else if (kind == 9) {
            if (given(hb1)) {
                H[l] = hb1;
                F[l] = static_cast<float>(st == 7 ? q1 : C * (hb1 - h));
            } else {
                H[l] = F[l] = 0.0f;
            }
        } else if (kind == 12) {
            if (!given(hb1)) {
                H[l] = F[l] = 0.0f;
                continue;
            }
            const int32_t sub = st % 100, partner = st / 100;
            if (sub == 10) {
                const int32_t pg = off + partner;
                if (partner >= 1 && partner <= c.ngrid && Hs < solx[static_cast<size_t>(pg - 1)]) {
                    st = 11;
                    code = std::max(code, kConditionSwitched);
                    sovrsAt(pg, 2) -= Fs;
                    F[l] = 0.0f;
                    sovd2(g) += C;
                    sovrsAt(g, 2) += C * Hs;
                }
            } else if (sub == 11) {
                F[l] = static_cast<float>(C * (Hs - h));
            } else if (sub == 12) {
                H[l] = F[l] = 0.0f;
            }
        } else if (kind == 2 || kind == 8) {
            if (!given(q1)) {
                H[l] = F[l] = 0.0f;
                continue;
            }
            const double base = std::max(h, f);
            if (st < 0) {
                F[l] = 0.0f;
                H[l] = static_cast<float>(base);
            } else if (st == 4) {
                const double mean = Hs + 0.5 * Fs * t6;
                const double Hn = C > 0.0 ? base + mean / C : base;
                F[l] = static_cast<float>(mean);
                H[l] = static_cast<float>(Hn);
                if (const int32_t passed = passedLimit(Hn, hb1, hb2); passed != 0) {
                    const double Z = passed == 1 ? hb1 : hb2;
                    st = 4 + passed;
                    code = std::max(code, kConditionSwitched);
                    sovrsAt(g, 2) -= Hs;
                    sovrsAt(g, 3) -= 0.5 * Fs;
                    if (C > 0.0) {
                        sovrsAt(g, 2) += C * Z;
                        sovd2(g) += C;
                    } else {
                        at(sovhr1, n, g, 1) = static_cast<float>(Z);
                        at(sovhr1, n, g, 2) = 0.0f;
                    }
                }
            } else if (st == 5 || st == 6) {
                if (C > 0.0) {
                    const double limit = st == 5 ? hb1 : hb2;
                    H[l] = static_cast<float>(limit);
                    F[l] = static_cast<float>(C * (limit - h));
                } else {
                    F[l] = static_cast<float>(balance[static_cast<size_t>(g - 1)]);
                    H[l] = static_cast<float>(base);
                }
            } else if (st == 10) {
                F[l] = static_cast<float>(Hs + 0.5 * Fs * t6);
                H[l] = static_cast<float>(base);
            }
        }
    }
    // 4.
    if (switches > 32) {
        code = 0;
    } else if (code == kConditionSwitched) {
        return;
    }
    MEMWR1(MEMORYMOD::required(ARR::sovhr, status), H.first(static_cast<size_t>(nB)), 1, nB, status);
    if (status == 0) MEMWR1(MEMORYMOD::required(ARR::sovvr, status), F.first(static_cast<size_t>(nB)), 1, nB, status);
    if (status != 0) CATERR("sovlsr");
}
