// Overflow between surface waters within a sub-step: lakes spill over their
// sills into other lakes and into rivers, lakes whose level is held hand on
// their surplus, and rivers feed lakes at a given rate. The volumes moved
// are kept in the exchange volume matrix; the levels follow from the lake
// level relation. Sweeps over the couplings repeat until nothing moves; a
// call whose sweeps do not settle writes the couplings left open to the
// protocol, restores the levels and returns code 16, so that the sub-step is
// repeated with a shorter length.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "flow_state.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "foundation/register/stepresults.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"
#include "engine/input/waters_list.h"

using namespace SUBRUNWORK;

namespace {

constexpr float kSill = 1e-4f;
constexpr int32_t kSweeps = 12000;

struct Rivers {
    std::span<const int32_t> schl;  // key-point records, 11 words each
    std::span<const float> keycw, keycq, brvqflu, ravhri;
    int32_t curveRows = 0;
};

float schlReal(const Rivers& r, size_t record, int32_t word) {
    return realWord(r.schl[11 * record + static_cast<size_t>(word - 1)]);
}

}  // namespace

// Water level at the head of river k for the discharge Q: from the key
// curve of its first key point, raised to the backwater stage where the
// element's state is 7 or 10.
float SOVFLHA(const Rivers& r, int32_t k, double Q) {
    const size_t records = r.schl.size() / 11;
    size_t f = records;
    for (size_t j = 0; j < records; ++j) {
        if (r.schl[11 * j] == k) {
            f = j;
            break;
        }
    }
    if (f == records) return kNone;
    const float bed = schlReal(r, f, 10);
    const int32_t row = r.schl[11 * f + 1];
    float backwater = kNone;
    const std::vector<int32_t>& states = FLOW_STATE.boundaryStates;
    if (row >= 1 && static_cast<size_t>(row) <= states.size() && 2 * static_cast<size_t>(row) <= r.ravhri.size()) {
        const int32_t state = states[static_cast<size_t>(row - 1)];
        if (state == 7 || state == 10) backwater = r.ravhri[2 * static_cast<size_t>(row - 1)];
    }
    const int32_t first = r.schl[11 * f + 3], rows = r.schl[11 * f + 4];
    double level = bed;
    if (rows >= 1 && first >= 1 && first - 1 + rows <= r.curveRows && Q > 0.0) {
        auto q = [&](int32_t i) { return static_cast<double>(r.keycq[static_cast<size_t>(first - 1 + i - 1)]); };
        auto w = [&](int32_t i) { return static_cast<double>(r.keycw[static_cast<size_t>(first - 1 + i - 1)]); };
        if (Q > q(rows)) {
            level = bed + w(rows);
        } else {
            int32_t i = rows;
            for (int32_t x = 1; x <= rows; ++x) {
                if (q(x) >= Q) {
                    i = x;
                    break;
                }
            }
            if (i == 1) {
                // Below the first row the depth grows from 0 at no discharge.
                level = q(1) > 0.0 ? bed + w(1) * Q / q(1) : bed + w(1);
            } else {
                const double dq = q(i - 1) - q(i);
                level = dq != 0.0 ? bed + w(i - 1) + (w(i - 1) - w(i)) * (Q - q(i - 1)) / dq : bed + w(i);
            }
        }
    }
    return std::max(static_cast<float>(level), backwater);
}

namespace {

// The sweeps of one call over the waters couplings: the counts, the
// couplings and rivers, the work arrays of the call and what the steps of a
// coupling share.
struct OverflowPass {
    const FlowCounts& c;
    std::span<const WatersRecord> waters;
    const Rivers& rivers;
    std::span<double> outflows;
    std::span<const int32_t> states;
    double dt = 0.0;
    int32_t& status;
    WatersState& ws = WATERS_STATE;
    int32_t nL = 0, side = 0;
    float t1 = 0.0f, t2 = 0.0f, eps = 0.0f;
    // Work arrays of the call.
    std::span<uint8_t> done{};
    std::span<float> restore{};
    std::span<double> supplied{}, rise{}, A{}, H{}, stepTime{};
    bool outOfRange = false;
    int32_t p = 0;  // the sweep
    bool repeat = true;
    // The coupling in hand: its index kk, water s, node d and values.
    size_t kk = 0;
    int32_t s = 0, d = 0;
    bool localDone = true, valid = false, noSill = false;
    double Qc = 0.0, zc = 0.0, cq = 0.0, Z = 0.0;
    double V0 = 0.0, V1 = 0.0;

    int32_t state(int32_t b) const { return states[static_cast<size_t>(b - 1)]; }
    bool held(int32_t b) const { return state(b) == 2 || state(b) == 6; }
    bool off(int32_t b) const { return state(b) == 1; }
    double& h(int32_t b) { return H[static_cast<size_t>(b - 1)]; }
    double& area(int32_t b) { return A[static_cast<size_t>(b - 1)]; }
    double& f(int32_t b) { return outflows[static_cast<size_t>(b - 1)]; }
    void moved() {
        localDone = false;
        repeat = true;
    }
    bool evaluate(int32_t b, bool suppress, double& volume);
    bool contradiction(int32_t b, bool checkLow, bool checkHigh);
    // Each step gives false when the sweeps end: on an error (status set)
    // or when a lake left its table.
    bool riverIntoLake();
    bool lakeIntoRiver();
    bool lakeIntoLake();
    bool coupling(int32_t k);
};

// The level relation of lake b at its working level: its volume, and its
// new area. False on an error or when the level left the table.
bool OverflowPass::evaluate(int32_t b, bool suppress, double& volume) {
    double newArea = 0.0;
    float inflow = 0.0f, exchange = 0.0f, low = 0.0f, high = 0.0f;
    int32_t relationCode = 0;
    ws.relation.suppressTopCheck = suppress;
    SOVRES(b, static_cast<float>(h(b)), newArea, volume, inflow, exchange, low, high, relationCode, status);
    ws.relation.suppressTopCheck = false;
    if (status != 0) return false;
    area(b) = newArea;
    if (relationCode == kLakeOutOfRange) {
        outOfRange = true;
        return false;
    }
    return true;
}

// SOVIER 110 below the table, 120 above it.
bool OverflowPass::contradiction(int32_t b, bool checkLow, bool checkHigh) {
    const LakeRelation& r = ws.relation;
    const bool low = checkLow && h(b) < r.zmin, high = checkHigh && h(b) > r.zmax;
    if (!low && !high) return true;
    const std::string name = rowName(c.nB + c.nW + b, status);
    CatValues values;
    values.a(name, 4);
    values.r(low ? r.zmin : r.zmax);
    CATMESS("SOVIER", low ? 110 : 120, values, status);
    if (status == 0) status = 4;
    return false;
}

// Capacity limit of a spill over a crest.
double capacity(double Qm, double cq, double upper, double lower) {
    if (cq == 0.0) return Qm;
    return std::min(Qm, cq * std::sqrt(std::fabs(upper * upper - lower * lower)));
}

// 2. A river feeds lake t.
bool OverflowPass::riverIntoLake() {
    const int32_t t = d;
    if (!(Qc != 0.0 && supplied[kk] < dt && valid && area(t) > 0.0)) return true;
    if (held(t)) {
        f(t) -= Qc;
        lakeExchange(t, s) = -Qc * dt;
        supplied[kk] = dt;
        return true;
    }
    const double aq = std::fabs(Qc);
    double ts = 0.0;
    if (p == 1) {
        supplied[kk] = 0.0;
        ts = std::min(dt, 0.004 * area(t) / aq);
        if (dt / ts > 400.0 || aq * (dt / 400.0) / area(t) > 0.05) {
            ts = std::min(dt / 400.0, 0.05 * area(t) / aq);
            rise[kk] = aq * ts / area(t);
        } else {
            rise[kk] = 0.004;
        }
    } else {
        ts = std::min(3.0 * stepTime[kk], area(t) * rise[kk] / aq);
        if (ts + supplied[kk] > dt) ts = dt - supplied[kk];
    }
    stepTime[kk] = ts;
    if (!evaluate(t, false, V0) || !contradiction(t, true, true)) return false;
    h(t) += ts * Qc / area(t);
    if (!evaluate(t, false, V1) || !contradiction(t, true, true)) return false;
    lakeExchange(t, s) = (p == 1 ? 0.0 : lakeExchange(t, s)) - (V1 - V0);
    supplied[kk] += ts;
    if (std::fabs(supplied[kk] - dt) <= eps) {
        supplied[kk] = dt;
    } else {
        moved();
    }
    return true;
}

// 3. Lake s into river k.
bool OverflowPass::lakeIntoRiver() {
    const int32_t river = d;  // nL + k in the exchange matrix
    const int32_t k2 = d - nL;
    if (!valid) return true;
    if (p == 1) lakeExchange(s, river) = 0.0;
    const size_t q = 2 * static_cast<size_t>(k2 - 1);
    const bool dry =
        rivers.brvqflu.size() <= q + 1 || (rivers.brvqflu[q] <= -1e37f && rivers.brvqflu[q + 1] <= 1e37f);
    // a. Spill over the sill.
    if (!(noSill && cq == 0.0) && !off(s) && !dry && h(s) > Z + kSill && area(s) > 0.0) {
        double& E = lakeExchange(s, river);
        double g = std::min(0.004, h(s) - Z);
        const double Qm = capacity(Qc != 0.0 ? Qc : 1e38, cq, h(s), zc);
        if (Qm < (E + area(s) * g) / dt) g = (dt * Qm - E) / area(s);
        if (g != 0.0 && rivers.curveRows > 0) {
            const double L1 = SOVFLHA(rivers, k2, (E + area(s) * g) / dt);
            if (h(s) - g < L1) {
                const double L2 = SOVFLHA(rivers, k2, E / dt);
                if (h(s) - g <= L2) {
                    g = h(s) - L1;
                } else {
                    g = (h(s) - L2) / ((L1 - L2) / g + 1.0);
                }
                g = std::max(g, 0.0);
            }
        }
        if (!evaluate(s, true, V0) || !contradiction(s, true, false)) return false;
        h(s) -= g;
        if (!evaluate(s, true, V1) || !contradiction(s, true, false)) return false;
        if (g > 0.0) moved();
        E += V0 - V1;
    }
    // b. Surplus of a lake without sill.
    if (noSill && !off(s) && state(s) != 8 && f(s) < -1e-9) {
        double& E = lakeExchange(s, river);
        double u = -f(s);
        if (Qc != 0.0) u = std::min(u, Qc - E / dt);
        if (u >= 1e-9) {
            E += u * dt;
            f(s) += u;
            moved();
        }
    }
    return true;
}

// 4. Lake s into lake t.
bool OverflowPass::lakeIntoLake() {
    const int32_t t = d;
    // a. Spill.
    if (valid && (!noSill || cq != 0.0) && !off(s) && !off(t) && h(s) > Z + kSill && h(t) + 1e-5 < h(s) &&
        area(s) > 0.0 && area(t) > 0.0) {
        double Qm = Qc != 0.0 ? Qc : 1e38;
        double& Est = lakeExchange(s, t);
        if (held(t)) {
            double g = h(s) - std::max(Z, h(t));
            double V = area(s) * g;
            Qm = capacity(Qm, cq, h(s), std::max(h(t), zc));
            if (Qm < (V + Est) / dt) {
                g = std::max(0.0, (dt * Qm - Est) / area(s));
                V = area(s) * g;
            }
            Est += V;
            lakeExchange(t, s) -= V;
            h(s) -= g;
            f(t) -= V / dt;
        } else {
            const double D = h(s) - Z;
            double g = std::max(D / 50.0, std::min({D, 0.004 * area(t) / area(s), 0.004 * area(s) / area(t)}));
            double V = area(s) * g;
            Qm = capacity(Qm, cq, h(s), std::max(h(t), zc));
            if ((V + Est) / dt <= Qm) {
                moved();
            } else {
                g = (dt * Qm - Est) / area(s);
                V = area(s) * g;
                localDone = g <= 1e-4;
                if (g > 1e-4) repeat = true;
            }
            double e = V / area(t);
            if (h(s) - g < h(t) + e) {
                const double sum = area(t) + area(s);
                g = area(t) * (h(s) - h(t)) / sum;
                e = area(s) * (h(s) - h(t)) / sum;
                V = area(s) * g;
            }
            Est += V;
            lakeExchange(t, s) -= area(t) * e;
            h(s) -= g;
            h(t) += e;
            if (!evaluate(s, true, V0) || !contradiction(s, true, false)) return false;
            if (!evaluate(t, false, V1) || !contradiction(t, false, true)) return false;
        }
    }
    // b. Surplus.
    if (valid && noSill && !off(s) && state(s) != 8 && !off(t) && f(s) < -1e-9 && area(t) > 0.0) {
        double u = -f(s);
        if (Qc != 0.0) u = std::min(u, Qc - lakeExchange(s, t) / dt);
        if (u >= 1e-9) {
            const double umax = 0.004 * area(t) / dt;
            double up = 0.0;
            if (u <= umax) {
                up = u * dt / area(t);
            } else {
                u = umax;
                up = 0.004;
            }
            f(s) += u;
            lakeExchange(s, t) += u * dt;
            lakeExchange(t, s) -= u * dt;
            moved();
            if (held(t)) {
                f(t) -= u;
            } else {
                h(t) += up;
                if (!evaluate(t, false, V1) || !contradiction(t, true, true)) return false;
            }
        }
    }
    return true;
}

// Coupling k in a sweep: its kind's step, then whether it and the couplings
// that share its waters are settled.
bool OverflowPass::coupling(int32_t k) {
    kk = static_cast<size_t>(k - 1);
    if (done[kk] != 0) return true;
    const WatersRecord& r = waters[kk];
    s = r.water;
    d = r.node - c.nB - c.nW;
    localDone = true;
    valid = r.start <= t1 && t2 <= r.end;
    Qc = r.discharge;
    zc = r.outflow;
    cq = r.factor;
    const double zs = r.level, z3 = r.inflow;
    Z = std::max({zs, zc, z3});
    noSill = zs <= kNoValueLimit;
    V0 = V1 = 0.0;
    bool go = true;
    if (d < 1 || s < 1 || s > side || d > side) {
        // 1. Not a waters coupling.
    } else if (s > nL && d <= nL) {
        go = riverIntoLake();
    } else if (s <= nL && d > nL) {
        go = lakeIntoRiver();
    } else if (s <= nL && d <= nL && s != d) {
        go = lakeIntoLake();
    }
    if (!go || status != 0) return false;
    done[kk] = localDone ? 1 : 0;
    if (!localDone) {
        for (size_t o = 0; o < waters.size(); ++o) {
            if (waters[o].water == d || waters[o].node - c.nB - c.nW == s) done[o] = 0;
        }
    }
    return true;
}

// The rivers' key points and rating curves, where the model has them.
bool riverCurves(Rivers& rivers, int32_t& status) {
    if (!exists(ARR::bgvschl)) return true;
    MEMORYMOD::Binding bind(status);
    rivers.schl = bind.view<const int32_t>(ARR::bgvschl);
    // The rating curves that the elements name must all be there.
    if (const int64_t curveRows = SUBBLDWORK::keyCurveRows(rivers.schl); curveRows > 0) {
        rivers.keycw = bind.view<const float>(ARR::keycw);
        rivers.keycq = bind.view<const float>(ARR::keycq);
        if (!bind.eachHolds(curveRows, {ARR::keycq, ARR::keycw})) return false;
        rivers.curveRows = static_cast<int32_t>(std::min(rivers.keycw.size(), rivers.keycq.size()));
    }
    rivers.brvqflu = bind.optional<const float>(ARR::brvqflu);
    rivers.ravhri = bind.optional<const float>(ARR::ravhri);
    return status == 0;
}

// The overflow discharges of the sub-step (m3/s) for the listings and the
// river table: the volumes moved over the sub-step's length.
void overflowDischarges(int32_t nL, int32_t side, double dt) {
    WatersStepState& out = WATERS_STEP;
    const size_t entries = static_cast<size_t>(nL) * static_cast<size_t>(side);
    out.overflow.assign(entries, 0.0);
    out.overflowAllocated = true;
    if (dt > 0.0 && FLOW_STEP.lakeExchange.size() >= entries)
        for (size_t e = 0; e < entries; ++e) out.overflow[e] = FLOW_STEP.lakeExchange[e] / dt;
}

}  // namespace

void SOVOVER(std::span<float> levels, std::span<double> outflows, std::span<const int32_t> states, double dt,
             int32_t& code, int32_t& status) {
    status = 0;
    GEOTIME(1, "sovover");
    auto fail = [&]() {
        GEOTIME(2, "sovover");
        CATERR("sovover");
    };
    const FlowCounts c = flowCounts(status);
    if (status != 0) return fail();
    const int32_t nL = c.nL, nR = c.nR;
    const int32_t ncpl = static_cast<int32_t>(WATERS.size());
    prepareLakeRecords(status);
    if (status != 0) return fail();
    std::fill(FLOW_STEP.lakeExchange.begin(), FLOW_STEP.lakeExchange.end(), 0.0);
    Rivers rivers;
    if (!riverCurves(rivers, status)) return fail();
    OverflowPass x{c, std::span<const WatersRecord>(WATERS.data(), WATERS.size()), rivers, outflows, states, dt,
                   status};
    x.nL = nL;
    x.side = nL + nR;
    x.t1 = CURRENT_INTERVAL.t1;
    x.t2 = CURRENT_INTERVAL.t2;
    x.eps = MODEL_TIME.tolerance;
    x.done = chunk<uint8_t>(ncpl);
    x.restore = chunk<float>(nL);
    x.supplied = chunk<double>(ncpl);
    x.rise = chunk<double>(ncpl);
    x.A = chunk<double>(nL);
    x.H = chunk<double>(nL);
    x.stepTime = chunk<double>(ncpl);
    if (!enoughSpace("SOVIER", status)) return fail();
    for (int32_t b = 0; b < nL; ++b) {
        const size_t bb = static_cast<size_t>(b);
        x.H[bb] = levels[bb];
        x.restore[bb] = levels[bb];
        x.A[bb] = lakeBalance(b + 1)[3];
    }
    std::fill(x.supplied.begin(), x.supplied.end(), 0.0);
    std::fill(x.done.begin(), x.done.end(), uint8_t{0});
    std::fill(x.rise.begin(), x.rise.end(), 0.0);
    std::fill(x.stepTime.begin(), x.stepTime.end(), 0.0);
    while (x.repeat && x.p <= kSweeps) {
        ++x.p;
        x.repeat = false;
        for (int32_t k = 1; k <= ncpl; ++k) {
            if (!x.coupling(k)) break;
        }
        if (status != 0) return fail();
        if (x.outOfRange) {
            // A lake left its table: the levels of the start stand.
            std::copy(x.restore.begin(), x.restore.end(), levels.begin());
            code = std::max(code, kLakeOutOfRange);
            GEOTIME(2, "sovover");
            return;
        }
    }
    if (x.repeat) {
        // The sweeps did not settle: the couplings left open go to the
        // protocol and the sub-step is repeated.
        for (int32_t k = 1; k <= ncpl; ++k) {
            if (x.done[static_cast<size_t>(k - 1)] != 0) continue;
            char line[96];
            std::snprintf(line, sizeof line, "Problem sovover: %d %d %d", k, WATERS[static_cast<size_t>(k - 1)].water,
                          WATERS[static_cast<size_t>(k - 1)].node);
            ERRORLOGMOD::OUTMESS(line);
        }
        std::copy(x.restore.begin(), x.restore.end(), levels.begin());
        code = std::max(code, kChangeTooLarge);
        GEOTIME(2, "sovover");
        return;
    }
    for (int32_t b = 0; b < nL; ++b) levels[static_cast<size_t>(b)] = static_cast<float>(x.H[static_cast<size_t>(b)]);
    overflowDischarges(nL, nR + nL, dt);
    GEOTIME(2, "sovover");
}
