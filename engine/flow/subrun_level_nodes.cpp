// The level nodes of wells and lakes in the equation system: their terms in
// each sub-step (element conductances, a lake's surface storage and
// balance, the control by level or by flow within the limits), the
// linearised lake storage after each solve, and the lake coupling after each
// solve: connection flows, dry lakes, the overflow between waters and the
// switches between level and flow control.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "flow_state.h"
#include "engine/input/lakes.h"
#include "subrun_flow.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"
#include "engine/input/water_couplings.h"
#include "engine/input/waters_list.h"
#include "engine/solver/solucg.h"
#include "foundation/numerics/dense_lu.h"

using namespace SUBRUNWORK;

namespace {

// Small own term of a node whose level or flow is given.
constexpr double kTiny = 1e-20;

// Wet fraction of a connection between a level H and a head hv above the
// lower bound zl.
double wetFraction(double H, double hv, double zl) {
    if (H >= zl && hv >= zl) return 1.0;
    if (H >= zl) return (H - zl) / (H - hv);
    if (hv >= zl) return (hv - zl) / (hv - H);
    return 0.0;
}

// Bed elevations of waters element k (1-based in the waters' elements): a
// plain one, or the lateral and the bottom bed of a combined element.
void beds(size_t k, float& plain, float& lateral, float& bottom) {
    const WaterCouplingList& t = WATER_COUPLINGS;
    plain = k < t.bed.size() ? t.bed[k] : 0.0f;
    combinedBeds(plain, lateral, bottom);
}

// Well type (record word 2) of every well.
bool wellTypes(std::span<int32_t> types, int32_t nB, int32_t& status) {
    std::array<int32_t, 2> words{};
    for (size_t i = 0; i < types.size(); ++i) {
        if (!readRow(nB + static_cast<int32_t>(i) + 1, words, status)) return false;
        types[i] = words[1];
    }
    return true;
}

// A well no longer held at a level limit forgets the level it was held at.
void releaseHeldLevel(int32_t j) {
    const size_t jj = static_cast<size_t>(j - 1);
    if (jj < FLOW_STATE.heldRates.size()) FLOW_STATE.heldRates[jj][2] = kNone;
}

// The level well node j (1-based) was held at when the sub-step before
// ended, below -1e35 where it was not held; taken, it is forgotten.
double takeHeldLevel(int32_t j) {
    const size_t jj = static_cast<size_t>(j - 1);
    const double level = jj < FLOW_STATE.heldRates.size() ? FLOW_STATE.heldRates[jj][2] : kNone;
    releaseHeldLevel(j);
    return level;
}

// Holds well or lake node j at the level limit: its own unknown given that
// level, its flow terms the lake's external flow L0 (none for a well). A
// well keeps the terms of its rate (its flow and that flow's change over
// the step), so that it goes back to its rate where the limit gives more.
void holdAtLimit(int32_t j, bool lake, double level, double L0, int32_t n, std::span<double> sovrs,
                 std::span<float> sovhr1, std::span<double> solx) {
    const size_t jj = static_cast<size_t>(j - 1);
    if (!lake) {
        std::vector<std::array<double, 3>>& rates = FLOW_STATE.heldRates;
        if (rates.size() <= jj) rates.resize(jj + 1, {0.0, 0.0, kNone});
        rates[jj] = {at(sovrs, n, j, 2), at(sovrs, n, j, 3), level};
        // The pipe's levels of the next solve start from the level it is
        // held at, not from the one it passed.
        solx[jj] = level;
    }
    at(sovhr1, n, j, 1) = static_cast<float>(level);
    at(sovhr1, n, j, 2) = 0.0f;
    at(sovrs, n, j, 2) = L0;
    at(sovrs, n, j, 3) = 0.0;
}

// A horizontal well that ended the sub-step before held at its lowest level
// (a withdrawal, its mean rate below 0) or at its highest (an injection)
// stays held there from the sub-step's start, its pipe's levels those it
// was held with: it takes what its cells give there until that is more than
// its rate, instead of drawing its pipe to its rate's level and being held
// anew by the solves of every sub-step. Whether well i starts held.
bool startsHeld(int32_t i, double heldBefore, double mean, const float* hrg, int32_t n, std::span<double> sovrs,
                std::span<float> sovhr1, std::span<double> solx) {
    if (!given(static_cast<float>(heldBefore))) return false;
    const int32_t held = heldAtStart(mean, heldBefore, hrg[2], hrg[3]);
    if (held == 0) return false;
    holdAtLimit(i, false, held == 5 ? hrg[2] : hrg[3], 0.0, n, sovrs, sovhr1, solx);
    return true;
}

}  // namespace

void wellAndLakeNodeTerms(const SovtkrArguments& a, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("sovtkr"); };
    const FlowCounts& c = a.counts;
    const int32_t n = c.n, nB = c.nB, nW = c.nW, nWL = c.nW + c.nL;
    if (a.bgvnrb.size() < static_cast<size_t>(nWL) || a.brvhrg.size() < 4 * static_cast<size_t>(nWL) ||
        a.brvvrg.size() < 4 * static_cast<size_t>(nWL)) {
        // The wells and waters step has not run.
        status = 1;
        return fail();
    }
    MEMORYMOD::Binding bind(status);
    auto sovhr = bind.view<const float>(ARR::sovhr);
    auto solx = bind.view<double>(ARR::solx);
    auto brvvrg = bind.view<float>(ARR::brvvrg);
    if (status != 0) return fail();
    std::vector<int32_t>& states = FLOW_STATE.nodeStates;
    if (states.size() < static_cast<size_t>(nWL)) states.resize(static_cast<size_t>(nWL), 0);
    prepareLakeRecords(status);
    if (status != 0) return fail();
    std::vector<int32_t> types(static_cast<size_t>(nW), 1);
    if (!wellTypes(types, nB, status)) return fail();
    std::vector<int32_t> record(12, 0);
    const double span = a.tEnd - a.tStart;
    const double weight = (a.tNow - a.tStart) / span, rate = 1.0 / span, dt = a.dt;
    auto sovd = [&](int32_t i, int32_t col) -> double& { return at(a.sovd, n, i, col); };
    auto sovrs = [&](int32_t i, int32_t col) -> double& { return at(a.sovrs, n, i, col); };
    int32_t s = 1;
    for (int32_t i = 1; i <= nWL; ++i) {
        const size_t ii = static_cast<size_t>(i - 1);
        const size_t row = static_cast<size_t>(nB + i - 1);
        const int32_t count = a.bgvnrb[ii];
        const bool lake = i > nW;
        if (count < 0 || static_cast<size_t>(s - 1 + count) > a.bgvinl.size() ||
            static_cast<size_t>(s - 1 + count) > a.brvlrg.size() || s - 1 + count > c.mW + c.mL) {
            tooManyElements(status);
            return fail();
        }
        const int32_t first = s;
        s += count;
        const float H = row < sovhr.size() ? sovhr[row] : 0.0f;
        a.sovhrm[row] = H;
        const double heldBefore = lake ? kNone : takeHeldLevel(i);
        if (!lake) sovrs(i, 2) = 0.0;
        const float* hrg = &a.brvhrg[4 * ii];
        const float* vrg = &brvvrg[4 * ii];
        auto switchOff = [&](bool connections) {
            states[ii] = 1;
            sovd(i, 1) = 0.0;
            sovd(i, 2) = 1.0;
            sovrs(i, 1) = sovrs(i, 2) = sovrs(i, 3) = 0.0;
            solx[ii] = 0.0;
            a.sovhrm[row] = 0.0f;
            a.sovvrm[row] = 0.0f;
            if (connections)
                for (int32_t p = first; p < first + count; ++p) a.solad[static_cast<size_t>(p - 1)] = 0.0;
        };
        // 2.
        if (!given(hrg[0]) && !given(vrg[0])) {
            switchOff(true);
            continue;
        }
        // 3. Element conductances.
        double S1 = 0.0, S2 = 0.0;
        for (int32_t p = first; p < first + count; ++p) {
            const size_t pp = static_cast<size_t>(p - 1);
            const int32_t v = a.bgvinl[pp];
            if (v < 1 || v > c.ngrid) {
                a.solad[pp] = 0.0;
                continue;
            }
            const size_t vv = static_cast<size_t>(v - 1);
            const double hv = a.sovh[vv], zv = a.divz[vv], c0 = a.brvlrg[pp];
            double cp = c0;
            if (c0 > 0.0 && lake) {
                const size_t k = pp - static_cast<size_t>(c.mW);
                const float Cb = k < WATER_COUPLINGS.conductance.size() ? WATER_COUPLINGS.conductance[k] : 0.0f;
                float plain = 0.0f, lateral = 0.0f, bottom = 0.0f;
                beds(k, plain, lateral, bottom);
                if (Cb == 0.0f) {
                    cp = wetFraction(H, hv, std::max(zv, static_cast<double>(plain))) * c0;
                } else if (Cb < 0.0f) {
                    cp = wetFraction(H, hv, std::max(zv, static_cast<double>(lateral))) * c0;
                } else {
                    const double wl = wetFraction(H, hv, std::max(zv, static_cast<double>(lateral)));
                    const double wb = wetFraction(H, hv, std::max(zv, static_cast<double>(bottom)));
                    cp = (c0 - Cb) * wl + Cb * wb;
                }
            } else if (c0 > 0.0 && pp < a.bgvefuo.size() / 2) {
                const float zu = a.bgvefuo[2 * pp], zo = a.bgvefuo[2 * pp + 1];
                if (zu != 0.0f || zo != 0.0f)
                    cp = (std::min(std::max({static_cast<float>(hv), H, zu}), zo) - zu) * c0;
            }
            a.solad[pp] = cp;
            S1 += cp;
            S2 += cp * hv;
        }
        // 4.
        if (!lake && S1 <= 0.0) {
            switchOff(false);
            continue;
        }
        states[ii] = 0;
        double A = 0.0;
        if (!lake) {
            sovd(i, 1) = sovrs(i, 1) = 0.0;
        } else {
            // 5. Lake balance.
            const int32_t b = i - nW;
            double V = 0.0;
            float inflow = 0.0f, exchange = 0.0f, low = 0.0f, high = 0.0f;
            int32_t code = 0;
            WATERS_STATE.relation.suppressTopCheck = false;
            SOVRES(b, H, A, V, inflow, exchange, low, high, code, status);
            if (status != 0) return fail();
            const std::array<double, 4> record = {V, static_cast<double>(inflow) + exchange, H, A};
            std::copy(record.begin(), record.end(), lakeBalance(b).begin());
            sovd(i, 1) = A;
            sovrs(i, 1) = A * H;
            sovrs(i, 2) = static_cast<double>(inflow) + exchange;
        }
        // 6. Level control.
        if (given(hrg[0])) {
            const double Hn = hrg[0] + weight * (static_cast<double>(hrg[1]) - hrg[0]);
            const double R = rate * (static_cast<double>(hrg[1]) - hrg[0]);
            const double He = Hn + R * dt;
            bool held = false;
            if (lake && vrg[3] < kLimit) {
                const double Qh = (S1 + A / dt) * He - S2 - sovrs(i, 2) - sovrs(i, 1) / dt;
                double Ql = 0.0;
                if (Qh > vrg[3] + 0.01) {
                    Ql = vrg[3];
                    held = true;
                } else if (Qh < vrg[2] - 0.01) {
                    Ql = vrg[2];
                    held = true;
                }
                if (held) {
                    states[ii] = 3;
                    sovd(i, 2) = kTiny;
                    sovrs(i, 2) = Ql + sovrs(i, 2);
                    sovrs(i, 3) = 0.0;
                    a.sovvrm[row] = static_cast<float>(Ql);
                }
            }
            if (!held) {
                states[ii] = 2;
                at(a.sovhr1, n, i, 1) = static_cast<float>(Hn);
                at(a.sovhr1, n, i, 2) = static_cast<float>(R);
                sovd(i, 2) = kTiny;
                sovrs(i, 3) = 0.0;
                a.sovhrm[row] = static_cast<float>(He);
            }
        }
        // 7. Flow control.
        if (given(vrg[0])) {
            const double Qn = vrg[0] + weight * (static_cast<double>(vrg[1]) - vrg[0]);
            const double R = rate * (static_cast<double>(vrg[1]) - vrg[0]);
            const double Qe = Qn + R * dt;
            if (lake) {
                const float hmin = hrg[2], hmax = hrg[3];
                const double denominator = S1 + sovd(i, 1) / dt;
                bool low = false, high = false;
                if (denominator > 0.0) {
                    const double Hq = (S2 + sovrs(i, 2) + Qn + R * dt + sovrs(i, 1) / dt) / denominator;
                    low = given(hmin) && Hq < hmin - 1.0;
                    high = hmax < kLimit && Hq > hmax + 1.0;
                }
                if (given(hmin) && Qe < 0.0 && A > 0.0 && H + dt * Qe / A < hmin - 10.0) {
                    low = true;
                    brvvrg[4 * ii + 2] = static_cast<float>(std::min(Qn, Qe));
                }
                if (low || high) {
                    const float Hl = high ? hmax : hmin;
                    states[ii] = 6;
                    sovd(i, 2) = kTiny;
                    sovrs(i, 3) = 0.0;
                    at(a.sovhr1, n, i, 1) = Hl;
                    at(a.sovhr1, n, i, 2) = 0.0f;
                    a.sovhrm[row] = Hl;
                    continue;
                }
            }
            states[ii] = 5;
            a.sovvrm[row] = static_cast<float>(Qe);
            // Every well and lake at its rate, a horizontal well too: its
            // rate is the right-hand side of its own unknown.
            sovd(i, 2) = kTiny;
            sovrs(i, 2) += Qn;
            sovrs(i, 3) = R;
            if (!lake && types[ii] == 3 &&
                startsHeld(i, heldBefore, Qn + 0.5 * R * dt, hrg, n, a.sovrs, a.sovhr1, solx))
                states[ii] = 6;
        }
    }
}

void SOVLSV(std::span<double> solx, std::span<double> work, double t5, float accuracy, int32_t& code,
            int32_t& lakeRepeats, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("sovlsv"); };
    const FlowCounts c = flowCounts(status);
    if (status != 0) return fail();
    const int32_t nW = c.nW, nL = c.nL, n = c.n;
    if (work.size() < static_cast<size_t>(nW + nL)) {
        status = 1;
        return fail();
    }
    std::fill_n(work.begin(), nW, 0.0);
    WatersState& ws = WATERS_STATE;
    ws.relation.suppressTopCheck = false;
    if (nL < 1) return;
    MEMORYMOD::Binding bind(status);
    auto sovd = bind.view<double>(ARR::sovd);
    auto sovrs = bind.view<double>(ARR::sovrs);
    if (status != 0) return fail();
    prepareLakeRecords(status);
    if (status != 0) return fail();
    const std::vector<int32_t>& states = FLOW_STATE.nodeStates;
    float largest = 0.0f;
    int32_t lakeCode = 0;
    for (int32_t b = 1; b <= nL; ++b) {
        const int32_t i = nW + b;
        const size_t ii = static_cast<size_t>(i - 1);
        const double h = solx[ii];
        work[ii] = 0.0;
        const int32_t state = ii < states.size() ? states[ii] : 0;
        if (state == 1 || state == 8) continue;
        const std::span<double, 4> balance = lakeBalance(b);
        const double d = at(sovd, n, i, 1), r1 = at(sovrs, n, i, 1);
        work[ii] = (d * h - r1) / t5 - balance[1];
        double A = 0.0, V = 0.0;
        float inflow = 0.0f, exchange = 0.0f, low = 0.0f, high = 0.0f;
        int32_t relationCode = 0;
        SOVRES(b, static_cast<float>(h), A, V, inflow, exchange, low, high, relationCode, status);
        if (status != 0) return fail();
        // A lake that left its table keeps the code whatever the others do.
        lakeCode = std::max(lakeCode, relationCode);
        const double Qe = static_cast<double>(inflow) + exchange;
        const float change = static_cast<float>(std::fabs(h - balance[2]));
        if (change > largest) largest = change;
        at(sovrs, n, i, 1) = balance[0] - V + A * h;
        at(sovrs, n, i, 2) = at(sovrs, n, i, 2) - balance[1] + Qe;
        at(sovd, n, i, 1) = A;
        balance[1] = Qe;
        balance[2] = h;
        balance[3] = A;
    }
    if (largest > accuracy) {
        ++lakeRepeats;
        if (lakeRepeats <= 4) code = std::max(code, kLakeLevelMoved);
    }
    code = std::max(code, lakeCode);
}

namespace {

// The lake coupling of one solve: the arrays of the level nodes and their
// connections, the lake records and the work arrays of the call, and what
// its steps share.
struct LakeCoupling {
    const FlowCounts& c;
    std::span<double> solx;
    std::span<const int32_t> solind;
    std::span<double> work;
    int32_t& switches;
    int32_t& code;
    int32_t& status;
    int32_t n = 0, nB = 0, nW = 0, nL = 0, nWL = 0, mWL = 0;
    double dt = 0.0;
    double tol = 0.0;  // the accuracy of the levels
    std::span<double> solad{}, sovrs{}, sovd{};
    // The share of each connection's conductance that the solve took (1
    // where it took it whole; see findPendants).
    std::vector<double> solvedShare{};
    // The water each node exchanges in its equation, the connections of the
    // wells at their rate left out (the system as solved); empty where no
    // well is at its rate.
    std::vector<double> cellFlows{};
    std::span<float> sovhr1{}, sovhr{}, sovvr{}, sovvrm{}, sovvrl{};
    std::span<const float> brvhrg{}, brvvrg{};
    std::span<const LakeRecord> lakes{};
    std::span<float> pipe{}, pipeAdd{}, U{}, W{};
    bool pipeDepths = false;  // pipeAdd holds the march's depths
    std::vector<int32_t>* states = nullptr;  // the node states
    std::vector<int32_t> types{};             // well types
    WatersState& ws = WATERS_STATE;

    int32_t& state(size_t i) { return (*states)[i]; }
    double solved(size_t k) const { return solad[k] * (k < solvedShare.size() ? solvedShare[k] : 1.0); }
    void findSolvedShares();
    void findCellFlows(std::span<const double> own, std::span<const double> rhs);
    bool carriesResolved(std::span<const size_t> elements, std::span<const double> beyond) const;
    void connectionFlows();
    void rateWellFlows(int32_t i);
    void shareCommonCells();
    void dryLakes();
    bool overflow(bool& outOfRange);
    void cut(int32_t j);
    void switched() { code = std::max(code, kConditionSwitched); }
    void switchControl(int32_t j);
    void lakeAtItsRate(int32_t j);
};

// 3. - 4. Connection flows.
void LakeCoupling::connectionFlows() {
    for (int32_t k = 1; k <= mWL; ++k) {
        const size_t kk = static_cast<size_t>(k - 1);
        const int32_t i = solind[2 * kk], v = solind[2 * kk + 1];
        if (i < 1 || i > nWL || v < 1 || v > n) {
            sovvrl[kk] = 0.0f;
            continue;
        }
        const size_t ii = static_cast<size_t>(i - 1);
        const bool well = k <= c.mW;
        if (well && state(ii) == 1) {
            sovvrl[kk] = 0.0f;
            continue;
        }
        double w = solx[ii];
        if (well && types[ii] > 2) {
            // An element's own pipe level: the well's level and the rise of
            // its pipe above the level the march made it for; without the
            // march, the higher of its pipe and the well's level.
            const double level = horizontalWellPipeLevel(kk, pipe[kk], pipeAdd[kk]);
            if (pipeDepths && sovhr1[ii] > kGivenLimit) {
                // A well held at a level: its cells are coupled to the
                // higher of their pipe level and the held one, as the
                // equations couple them.
                w = std::max(w, level);
            } else if (pipeDepths) {
                const std::vector<double>& base = horizontalWellBaseLevels();
                w = solx[ii] + (ii < base.size() ? level - base[ii] : 0.0);
            } else {
                w = std::max(w, level);
            }
        }
        const double C = solad[kk];
        const double difference = w - solx[static_cast<size_t>(v - 1)];
        const double q = C >= 0.0 ? C * difference : -1e20 * C * difference;
        sovvrl[kk] = static_cast<float>(q);
        work[ii] += q;
    }
    for (int32_t i = 1; i <= nW; ++i) rateWellFlows(i);
    shareCommonCells();
}

// The shares of the wells' connections that the solve took: the rule of
// the solvers for a level node at its rate, on the system as solved.
void LakeCoupling::findSolvedShares() {
    solvedShare.assign(static_cast<size_t>(std::max(c.mW, 0)), 1.0);
    if (c.mW < 1 || !exists(ARR::sold)) return;
    MEMORYMOD::Binding bind(status);
    const std::span<const double> sold = bind.view<const double>(ARR::sold);
    const std::span<const double> solrs = bind.optional<const double>(ARR::solrs);
    if (status != 0 || sold.size() < static_cast<size_t>(n) || solad.size() < static_cast<size_t>(c.m) ||
        solind.size() < 2 * static_cast<size_t>(c.m))
        return;
    bool atRate = false;
    for (int32_t i = 0; i < nW; ++i) atRate = atRate || state(static_cast<size_t>(i)) == 5;
    if (!atRate) return;
    solvedShare.resize(static_cast<size_t>(c.m), 1.0);
    for (const Pendant& p : findPendants(solad, sold, solind, n, c.m, nWL))
        for (const PendantLink& link : p.links)
            if (link.connection < c.m) solvedShare[static_cast<size_t>(link.connection)] = link.share;
    if (solrs.size() >= static_cast<size_t>(n)) findCellFlows(sold, solrs);
}

// The solver's equation of a node: own d x + sum over its connections of
// C (x - x_other) = rs (a negative conductance takes no part). The water a
// node exchanges in it, the connections of the wells at their rate left
// out: |rs - d x| and |C (x - x_other)| of each other connection.
void LakeCoupling::findCellFlows(std::span<const double> own, std::span<const double> rhs) {
    cellFlows.assign(static_cast<size_t>(n), 0.0);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) cellFlows[i] = std::fabs(rhs[i] - own[i] * solx[i]);
    for (int32_t k = 0; k < c.m; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const int32_t i = solind[2 * kk], j = solind[2 * kk + 1];
        if (i < 1 || i > n || j < 1 || j > n || !(solad[kk] > 0.0)) continue;
        if (k < c.mW && i <= nW && state(static_cast<size_t>(i - 1)) == 5) continue;
        const double q = std::fabs(solad[kk] * solvedShare[kk] *
                                   (solx[static_cast<size_t>(i - 1)] - solx[static_cast<size_t>(j - 1)]));
        cellFlows[static_cast<size_t>(i - 1)] += q;
        cellFlows[static_cast<size_t>(j - 1)] += q;
    }
}

// Whether the heads resolve what a well's elements carry between its cells
// (beyond: each element's flow at the heads beyond its share of the rate by
// its whole conductance, where the solve may have taken the screens at
// unequal shares): they do where the largest of those flows outweighs what
// the solves leave of the water the well's cells exchange (kStepWaterShare
// of it). Below it (a well
// drawing a hundred-thousandth of the flow through its cells, or what the
// heads give between the cells of a well of equal screens in alike layers)
// the carried flows are what the solves leave of the heads, and each
// element takes its share of the rate by its whole conductance (the well's
// own conductances, whatever shares the solve took them at), at every
// scale of the conductivities.
bool LakeCoupling::carriesResolved(std::span<const size_t> elements, std::span<const double> beyond) const {
    if (cellFlows.empty()) return true;
    std::vector<size_t> cells;
    double largest = 0.0, exchanged = 0.0;
    for (size_t e = 0; e < elements.size(); ++e) {
        const size_t v = static_cast<size_t>(solind[2 * elements[e] + 1] - 1);
        largest = std::max(largest, std::fabs(beyond[e]));
        if (std::find(cells.begin(), cells.end(), v) != cells.end()) continue;
        cells.push_back(v);
        exchanged += cellFlows[v];
    }
    return largest > kStepWaterShare * exchanged;
}

// A well at its rate (not a horizontal one) gives its rate Q to its cells,
// each element its share C_e Q / sum C of it and what it carries between
// the cells, C_e sum_f C_f (h_f - h_e) / sum C. Taken from the level, its
// products with the conductances would lose the rate of a well of a
// filter of ordinary conductivity in a tight aquifer (its level lies less
// than the rounding of the heads below its cell's head). C is each
// element's conductance as the solve took it: where the solve took a
// screen's at a share, the heads of its cells differ by what that share
// carries, and the whole conductance would carry that many times as much
// between them. Where the heads do not resolve what the elements carry
// (carriesResolved), each takes C_e Q / sum C of its whole conductance.
void LakeCoupling::rateWellFlows(int32_t i) {
    const size_t ii = static_cast<size_t>(i - 1);
    if (state(ii) != 5 || (ii < types.size() && types[ii] > 2)) return;
    std::vector<size_t> elements;
    double sum = 0.0, whole = 0.0;
    for (int32_t k = 1; k <= c.mW; ++k) {
        const size_t kk = static_cast<size_t>(k - 1);
        const int32_t v = solind[2 * kk + 1];
        if (solind[2 * kk] != i || v < 1 || v > n || !(solad[kk] >= 0.0)) continue;
        elements.push_back(kk);
        sum += solved(kk);
        whole += solad[kk];
    }
    if (!(sum > 0.0)) return;
    const double Q = at(sovrs, n, i, 2) + dt * at(sovrs, n, i, 3);
    std::vector<double> shares(elements.size()), carried(elements.size());
    for (size_t e = 0; e < elements.size(); ++e) {
        const double he = solx[static_cast<size_t>(solind[2 * elements[e] + 1] - 1)];
        double between = 0.0;
        for (const size_t f : elements) between += solved(f) * (solx[static_cast<size_t>(solind[2 * f + 1] - 1)] - he);
        shares[e] = solved(elements[e]) * Q / sum;
        carried[e] = solved(elements[e]) * between / sum;
    }
    // Each element's flow beyond its share by its whole conductance.
    std::vector<double> beyond(elements.size());
    for (size_t e = 0; e < elements.size(); ++e) beyond[e] = shares[e] + carried[e] - solad[elements[e]] * Q / whole;
    const bool resolved = carriesResolved(elements, beyond);
    work[ii] = 0.0;
    for (size_t e = 0; e < elements.size(); ++e) {
        const double q = resolved ? shares[e] + carried[e] : solad[elements[e]] * Q / whole;
        sovvrl[elements[e]] = static_cast<float>(q);
        work[ii] += q;
    }
}

// Wells at their rate whose screens share cells (two wells in one cell,
// each with screens in several layers) divide what each cell gives them by
// their screens' equations: each element carries C (HB - h) between its
// well's level HB and its cell's head h, each well's elements add up to its
// rate and each cell's to what the solve took from it for all of them. The
// heads of tight cells do not resolve the flow that such wells carry
// between their cells, and the shares the solve took the screens at (a
// screen's at its cell's terms) would divide it by the rates: the heads h
// and levels HB that the whole conductances give for those flows do. A
// well of one screen, or one that shares no cell, keeps its flows.
void LakeCoupling::shareCommonCells() {
    struct Element {
        size_t k, well, cell;
    };
    std::vector<Element> elements;
    std::vector<int32_t> group(static_cast<size_t>(nW));
    for (size_t i = 0; i < group.size(); ++i) group[i] = static_cast<int32_t>(i);
    std::function<int32_t(int32_t)> root = [&](int32_t i) {
        return group[static_cast<size_t>(i)] == i ? i : group[static_cast<size_t>(i)] = root(group[static_cast<size_t>(i)]);
    };
    std::map<int32_t, int32_t> firstWell;  // per cell the first well at it
    for (int32_t k = 0; k < c.mW; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const int32_t i = solind[2 * kk], v = solind[2 * kk + 1];
        if (i < 1 || i > nW || v < 1 || v > n || !(solad[kk] > 0.0)) continue;
        const size_t ii = static_cast<size_t>(i - 1);
        if (state(ii) != 5 || (ii < types.size() && types[ii] > 2)) continue;
        elements.push_back({kk, ii, static_cast<size_t>(v - 1)});
        const auto [at, fresh] = firstWell.emplace(v, i - 1);
        if (!fresh) group[static_cast<size_t>(root(at->second))] = root(i - 1);
    }
    std::map<int32_t, std::vector<size_t>> groups;
    for (size_t e = 0; e < elements.size(); ++e) groups[root(static_cast<int32_t>(elements[e].well))].push_back(e);
    for (const auto& entry : groups) {
        const std::vector<size_t>& members = entry.second;
        std::map<size_t, size_t> wells, cells;  // their unknowns: the cells' heads, then the wells' levels
        for (const size_t e : members) cells.emplace(elements[e].cell, cells.size());
        for (const size_t e : members) wells.emplace(elements[e].well, 0);
        if (wells.size() < 2) continue;
        size_t next = cells.size();
        for (auto& [well, unknown] : wells) unknown = next++;
        const size_t N = next;
        // Rows: each cell's flow, then each well's rate but the last, whose
        // row holds the first cell's head at 0.
        std::vector<double> a(N * N, 0.0), b(N, 0.0);
        auto A = [&](size_t row, size_t column) -> double& { return a[column * N + row]; };
        for (const size_t e : members) {
            const Element& x = elements[e];
            const double C = solad[x.k], q = sovvrl[x.k];
            const size_t h = cells.at(x.cell), level = wells.at(x.well);
            A(h, level) += C;
            A(h, h) -= C;
            b[h] += q;
            if (level + 1 < N) {
                A(level, level) += C;
                A(level, h) -= C;
                b[level] += q;
            }
        }
        for (size_t column = 0; column < N; ++column) A(N - 1, column) = column == 0 ? 1.0 : 0.0;
        b[N - 1] = 0.0;
        std::vector<double> vv(N);
        std::vector<int32_t> indx(N);
        if (!DENSELU::CROUT(a, b, static_cast<int32_t>(N), vv, indx)) continue;
        for (const auto& [well, unknown] : wells) work[well] = 0.0;
        for (const size_t e : members) {
            const Element& x = elements[e];
            const double q = solad[x.k] * (b[wells.at(x.well)] - b[cells.at(x.cell)]);
            sovvrl[x.k] = static_cast<float>(q);
            work[x.well] += q;
        }
    }
}

// 5. Dry lakes.
void LakeCoupling::dryLakes() {
    for (int32_t i = nW + 1; i <= nWL; ++i) {
        const size_t ii = static_cast<size_t>(i - 1);
        if (state(ii) == 1) continue;
        const int32_t b = i - nW;
        const float zb = static_cast<size_t>(b) <= lakes.size() ? lakes[static_cast<size_t>(b - 1)].lowestLevel : 0.0f;
        if (!(zb > U[ii])) continue;
        double S = 0.0;
        for (int32_t k = 1; k <= mWL; ++k) {
            const size_t kk = static_cast<size_t>(k - 1);
            if (solind[2 * kk] != i) continue;
            solad[kk] *= 0.5;
            S += solad[kk];
        }
        U[ii] = zb;
        if (S == 0.0) {
            state(ii) = 8;
            at(sovd, n, i, 1) = dt;
            at(sovrs, n, i, 1) = 0.0;
            at(sovrs, n, i, 2) = zb;
            at(sovrs, n, i, 3) = 0.0;
        }
    }
}

// 6. Overflow between waters; outOfRange: a lake left its table.
bool LakeCoupling::overflow(bool& outOfRange) {
    outOfRange = false;
    if (WATERS.empty() || nL <= 0) return true;
    const bool ok = inBlock("sovover", status, [&]() {
        std::vector<int32_t> lakeStates(states->begin() + nW, states->begin() + nWL);
        SOVOVER(U.subspan(static_cast<size_t>(nW), static_cast<size_t>(nL)),
                work.subspan(static_cast<size_t>(nW), static_cast<size_t>(nL)), lakeStates, dt, code, status);
        return status == 0;
    });
    if (!ok) return false;
    outOfRange = code == kLakeOutOfRange;
    return true;
}

// The connections of node j carry nothing more.
void LakeCoupling::cut(int32_t j) {
    for (int32_t k = 1; k <= mWL; ++k)
        if (solind[2 * static_cast<size_t>(k - 1)] == j) solad[static_cast<size_t>(k - 1)] = 0.0;
}

// 8. Switches between level and flow control of node j.
void LakeCoupling::switchControl(int32_t j) {
    const size_t jj = static_cast<size_t>(j - 1);
    const bool lake = j > nW;
    const bool horizontalWell = !lake && types[jj] == 3;
    const double h = U[jj], q = W[jj];
    const double hmin = brvhrg[4 * jj + 2], hmax = brvhrg[4 * jj + 3];
    const double qmin = brvvrg[4 * jj + 2], qmax = brvvrg[4 * jj + 3];
    const double L0 = lake ? lakeBalance(j - nW)[1] : 0.0;
    const size_t row = static_cast<size_t>(nB + j - 1);
    int32_t& nodeState = state(jj);
    switch (nodeState) {
        case 1:
            U[jj] = 0.0f;
            W[jj] = 0.0f;
            break;
        case 2: {
            double K = 0.0;
            bool limit = false;
            if (q > qmax + 1e-6) {
                K = qmax;
                limit = true;
            } else if (q < qmin - 1e-6) {
                K = qmin;
                limit = true;
            }
            if (!limit) break;
            // A lake takes its limit whether or not it has a level band,
            // as the node terms hold it there at the start of a sub-step
            // when they see it needs more: held at no flow of its own it
            // would take 0 in the sub-steps until they see it, so that its
            // flow would depend on the length of its steps.
            double held = 0.0;
            if (!lake && hmax >= kLimit) {
                nodeState = 4;
                held = L0;
            } else {
                nodeState = 3;
                held = lake ? K + L0 : K;
            }
            switched();
            if (horizontalWell) {
                W[jj] = static_cast<float>(held);
                sovvrm[row] = static_cast<float>(held);
            } else {
                at(sovrs, n, j, 2) = held;
            }
            at(sovhr1, n, j, 1) = kNone;
            break;
        }
        case 3:
            if (h <= hmin - tol || h >= hmax + tol) {
                nodeState = 4;
                switched();
                at(sovrs, n, j, 2) = L0;
                if (horizontalWell) sovvrm[row] = static_cast<float>(L0);
            }
            break;
        case 4:
            if (std::fabs(q) >= 1e-6) {
                nodeState = 1;
                switched();
                cut(j);
            }
            break;
        case 5: {
            bool limit = false;
            double level = 0.0;
            if (h < hmin - tol) {
                level = hmin;
                limit = true;
            }
            if (h > hmax + tol) {
                level = hmax;
                limit = true;
            }
            if (limit) {
                nodeState = 6;
                holdAtLimit(j, lake, level, L0, n, sovrs, sovhr1, solx);
                if (!lake) U[jj] = static_cast<float>(level);
                switched();
            } else if (horizontalWell) {
                if (std::fabs(q - brvvrg[4 * jj]) > 1e-6 && switches <= 10) switched();
                sovvrm[row] = brvvrg[4 * jj];
                at(sovhr1, n, j, 1) = kNone;
            }
            break;
        }
        case 6:
            if (q <= qmin - 1e-6 || q >= qmax + 1e-6) {
                nodeState = 7;
                switched();
                at(sovhr1, n, j, 1) = kNone;
                if (!lake) releaseHeldLevel(j);
            } else if (!lake && jj < FLOW_STATE.heldRates.size()) {
                // A well held at its lowest level (or its highest) takes
                // there what its cells give, as long as that is less than
                // its rate: where it would take more, its rate holds it
                // above the limit again (a pipe level search or a solve
                // from heads of the iteration before may pass below it).
                const std::array<double, 3>& rate = FLOW_STATE.heldRates[jj];
                const double target = rate[0] + rate[1] * dt;
                const bool atLowest = at(sovhr1, n, j, 1) <= hmin + tol;
                const double margin = 1e-6 + 1e-6 * std::fabs(target);
                if (switches <= 10 && (atLowest ? q < target - margin : q > target + margin)) {
                    nodeState = 5;
                    switched();
                    at(sovhr1, n, j, 1) = kNone;
                    at(sovrs, n, j, 2) = rate[0];
                    at(sovrs, n, j, 3) = rate[1];
                    if (horizontalWell) sovvrm[row] = brvvrg[4 * jj];
                    releaseHeldLevel(j);
                }
            }
            break;
        case 7:
            if (std::fabs(q) >= 1e-6 && !lake) {
                nodeState = 1;
                switched();
                cut(j);
            }
            break;
        case 8:
            W[jj] = 0.0f;
            break;
        default:
            break;
    }
    if (lake) ws.lakeLevels[jj - static_cast<size_t>(nW)] = U[jj];
}

// A lake at its rate takes that rate, the one its equation was solved
// with (the rate of the sub-step's end, as a well's): what the solve leaves
// beside it in the lake's equation (its volume at a level of single
// precision against the storage the solve took, some hundredths of a m3/d)
// is no water of the lake's own. The lake balance gives it to the flows of
// the lake's elements, which it scales to the lake's side. So does a lake
// whose level would need more than its flow limit (held at the limit,
// state 3) or that is held at no flow of its own (state 4): its flow is
// the one its equation holds, not what its elements give the aquifer,
// while its level moves by its balance.
void LakeCoupling::lakeAtItsRate(int32_t j) {
    const size_t jj = static_cast<size_t>(j - 1);
    const int32_t s = state(jj);
    if (s != 3 && s != 4 && s != 5) return;
    const double rate = at(sovrs, n, j, 2) - lakeBalance(j - nW)[1] + dt * at(sovrs, n, j, 3);
    W[jj] = static_cast<float>(rate);
}

}  // namespace

void SOVLSK(double t5, std::span<double> solx, std::span<const int32_t> solind, std::span<double> work,
            float accuracy, int32_t& switches, int32_t& code, int32_t& status) {
    status = 0;
    GEOTIME(1, "sovlsk");
    auto fail = [&]() { CATERR("sovlsk"); };
    const FlowCounts c = flowCounts(status);
    if (status != 0) return fail();
    LakeCoupling x{c, solx, solind, work, switches, code, status};
    x.n = c.n;
    x.nB = c.nB;
    x.nW = c.nW;
    x.nL = c.nL;
    x.nWL = c.nW + c.nL;
    x.mWL = c.mW + c.mL;
    x.dt = t5;
    x.tol = accuracy;
    const int32_t nB = x.nB, nW = x.nW, nL = x.nL, nWL = x.nWL, mWL = x.mWL;
    MEMORYMOD::Binding bind(status);
    x.solad = bind.view<double>(ARR::solad);
    x.sovrs = bind.view<double>(ARR::sovrs);
    x.sovd = bind.view<double>(ARR::sovd);
    x.sovhr1 = bind.view<float>(ARR::sovhr1);
    x.brvhrg = bind.view<const float>(ARR::brvhrg);
    x.brvvrg = bind.view<const float>(ARR::brvvrg);
    x.sovhr = bind.view<float>(ARR::sovhr);
    x.sovvr = bind.view<float>(ARR::sovvr);
    x.sovvrm = bind.view<float>(ARR::sovvrm);
    if (status != 0) return fail();
    if (!defineRealArray(ARR::sovvrl, mWL, 0, 0.0f, status)) return fail();
    x.sovvrl = bind.view<float>(ARR::sovvrl);
    if (status != 0) return fail();
    if (work.size() < static_cast<size_t>(nWL) || x.sovhr.size() < static_cast<size_t>(nB + nWL) ||
        solind.size() < 2 * static_cast<size_t>(mWL)) {
        status = 1;
        return fail();
    }
    // 1. Pipe elevations and head additions of the well connections.
    x.pipe = chunk<float>(c.mW);
    x.pipeAdd = chunk<float>(c.mW);
    x.U = chunk<float>(nWL);
    x.W = chunk<float>(nWL);
    if (!enoughSpace("SOVIER", status)) return fail();
    std::fill(x.pipe.begin(), x.pipe.end(), 0.0f);
    std::fill(x.pipeAdd.begin(), x.pipeAdd.end(), 0.0f);
    if (exists(ARR::bgvbso) && c.mW > 0) {
        if (!readReals(ARR::bgvbso, x.pipe, status) ||
            (exists(ARR::sovdrv) && !readReals(ARR::sovdrv, x.pipeAdd, status)))
            return fail();
        x.pipeDepths = exists(ARR::sovdrv);
    }
    std::vector<int32_t>& states = FLOW_STATE.nodeStates;
    if (states.size() < static_cast<size_t>(nWL)) states.resize(static_cast<size_t>(nWL), 0);
    x.states = &states;
    x.types.assign(static_cast<size_t>(nW), 1);
    if (!wellTypes(x.types, nB, status)) return fail();
    prepareLakeRecords(status);
    if (status != 0) return fail();
    if (x.ws.lakeLevels.size() < static_cast<size_t>(nL)) x.ws.lakeLevels.resize(static_cast<size_t>(nL), 0.0f);
    x.lakes = LAKES;
    // 2.
    for (int32_t j = 0; j < nWL; ++j) x.U[static_cast<size_t>(j)] = static_cast<float>(solx[static_cast<size_t>(j)]);
    x.findSolvedShares();
    if (status != 0) return fail();
    x.connectionFlows();
    x.dryLakes();
    bool outOfRange = false;
    if (!x.overflow(outOfRange)) return fail();
    if (outOfRange) {
        GEOTIME(2, "sovlsk");
        return;
    }
    // 7.
    for (int32_t j = 0; j < nWL; ++j) x.W[static_cast<size_t>(j)] = static_cast<float>(work[static_cast<size_t>(j)]);
    for (int32_t j = 1; j <= nWL; ++j) x.switchControl(j);
    for (int32_t j = nW + 1; j <= nWL; ++j) x.lakeAtItsRate(j);
    // 9.
    for (int32_t j = 0; j < nWL; ++j) {
        x.sovhr[static_cast<size_t>(nB + j)] = x.U[static_cast<size_t>(j)];
        x.sovvr[static_cast<size_t>(nB + j)] = x.W[static_cast<size_t>(j)];
    }
    GEOTIME(2, "sovlsk");
}

bool wellStartRows(std::span<const double> solx, std::span<const int32_t> solind, std::span<const double> solad,
                   std::span<const double> sovrs, std::span<float> H, std::span<float> F, int32_t& status) {
    const FlowCounts c = flowCounts(status);
    if (status != 0) return false;
    const int32_t n = c.n, nW = std::min(c.nW, static_cast<int32_t>(std::min(H.size(), F.size())));
    if (nW < 1 || solx.size() < static_cast<size_t>(n) || sovrs.size() < 3 * static_cast<size_t>(n) ||
        solad.size() < static_cast<size_t>(c.mW) || solind.size() < 2 * static_cast<size_t>(c.mW))
        return true;
    std::vector<int32_t> types(static_cast<size_t>(nW), 1);
    if (!wellTypes(types, c.nB, status)) return false;
    const std::vector<int32_t>& states = FLOW_STATE.nodeStates;
    std::vector<double> given(static_cast<size_t>(nW), 0.0);
    for (int32_t k = 0; k < c.mW; ++k) {
        const size_t kk = static_cast<size_t>(k);
        const int32_t i = solind[2 * kk], v = solind[2 * kk + 1];
        if (i < 1 || i > nW || v < 1 || v > n) continue;
        // A connection to a node held at its level holds its conductance
        // scaled by -1e-20.
        const double C = solad[kk] < 0.0 ? -1e20 * solad[kk] : solad[kk];
        given[static_cast<size_t>(i - 1)] += C * (solx[static_cast<size_t>(i - 1)] - solx[static_cast<size_t>(v - 1)]);
    }
    for (int32_t i = 1; i <= nW; ++i) {
        const size_t ii = static_cast<size_t>(i - 1);
        const int32_t state = ii < states.size() ? states[ii] : 0;
        H[ii] = F[ii] = 0.0f;
        if (types[ii] > 2 || (state != 2 && state != 5)) continue;
        H[ii] = static_cast<float>(solx[ii]);
        F[ii] = static_cast<float>(state == 5 ? at(sovrs, n, i, 2) : given[ii]);
    }
    return true;
}
