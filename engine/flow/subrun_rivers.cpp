// Rivers in every iteration: the discharge of each river is routed from its
// head through its key points; at each key point it grows by the given
// inflows and withdrawals and by the exchange with the aquifer, and the key
// curves turn it into a stage. The exchange of each river element with its
// volume is a conductance times (stage - head), never more than the river
// carries; a high level downstream backs the stage up. Phase 0 (before the
// first assembly of a flow step) gives the elements their stored stages
// without exchange; phases 1 to 3 (after each solve) recompute the terms of
// the elements in the system; phase 4 (after the sub-step) keeps the final
// flows without changing the system.
#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "flow_state.h"
#include "engine/input/group_river_links.h"
#include "foundation/register/no_value.h"
#include "foundation/base/runsettings.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"
#include "engine/input/waters_list.h"
#include "engine/input/well_river_couplings.h"

using namespace SUBRUNWORK;

namespace {

// Words of one key point in bgvschl, as read below: 1 its river, 2 its boundary condition, 4 and 5
// first row and row count of the first key curve, 6 and 7 the same for the second, 8 and 9 the
// weights of the two, 10 the bed level as a real, 11 the volume.
constexpr int32_t kSchlWords = 11;

// Aquifer factor of the conductance for a groundwater depth d below the bed.
double depthReduction(double d) {
    // Support values at depths 0, 5/7, 10/7 and so on up to 5, linear in between. For d = 1.0, i
    // is 2 and the result is 0.57 + (0.316 - 0.57) * 0.4 = 0.4684.
    static constexpr std::array<double, 8> T = {1.0, 0.57, 0.316, 0.17, 0.0886, 0.0444, 0.0222, 0.0111};
    if (d <= 0.0) return 1.0;
    if (d >= 5.0) return 0.0111;
    // The upper bound of 7 keeps T[i] inside the table should 7 * d / 5 round up to 7 for a depth
    // just under 5.
    const int32_t i = std::min(static_cast<int32_t>(7.0 * d / 5.0) + 1, 7);
    return T[static_cast<size_t>(i - 1)] +
           (T[static_cast<size_t>(i)] - T[static_cast<size_t>(i - 1)]) * (d - 5.0 * (i - 1) / 7.0) / (5.0 / 7.0);
}

// Working set of one evaluation. The spans look into the bound arrays, so it may not outlive the
// binding made in SOVFL(); Qw, idf and dry are scratch space. Qw serves twice: couplings()
// collects coupled flows in it, and from startDischarges() on it holds the discharge at each key
// point.
struct Context {
    FlowCounts c;
    int32_t nK = 0;
    std::span<const int32_t> schl;
    std::span<const float> keycq, keycw, keyca;
    std::span<float> brvqflu, brvqfab, ravhri, ravvri, sovlr, sovqfl, sovstau, sovhr, sovvr;
    std::span<const float> divdf, sovqabfl, geoqgr, geoqfl;
    std::span<const std::byte> divlnvf;
    std::span<double> sovd, sovrs, solx;
    std::span<float> Qw, idf;
    std::span<uint8_t> dry;
    int32_t groups = 0, qflRows = 0;
    double t = 0.0, dt = 0.0;
    int32_t phase = 0;
};

// Both j and w count from 1: word 4 of key point 2 is schl[11 * 1 + 3] = schl[14].
int32_t word(const Context& x, int32_t j, int32_t w) {
    return x.schl[static_cast<size_t>(kSchlWords) * static_cast<size_t>(j - 1) + static_cast<size_t>(w - 1)];
}
float real(const Context& x, int32_t j, int32_t w) {
    return realWord(word(x, j, w));
}

// Depth and width value of key curve rows first .. first + rows - 1 at the
// discharge Q; a curve of one row gives its own values.
void curve(const Context& x, int32_t first, int32_t rows, double Q, double& depth, double& width) {
    // Rows are counted from 1 within the curve and first is itself counted from 1, hence the
    // offset of -2.
    auto q = [&](int32_t i) { return static_cast<double>(x.keycq[static_cast<size_t>(first + i - 2)]); };
    auto w = [&](int32_t i) { return static_cast<double>(x.keycw[static_cast<size_t>(first + i - 2)]); };
    auto a = [&](int32_t i) {
        return x.keyca.empty() ? 1.0 : static_cast<double>(x.keyca[static_cast<size_t>(first + i - 2)]);
    };
    // Above the last discharge the curve stays flat at its last row. A curve of one row has to
    // leave here as well, because the interpolation below needs a row i - 1.
    if (rows == 1 || Q > q(rows)) {
        depth = w(rows);
        width = a(rows);
        return;
    }
    int32_t i = rows;
    // The search starts at row 2, so a discharge below the first row is extrapolated along the
    // first segment. With q = 1, 3 and w = 0.5, 0.9, Q = 2 gives 0.7 and Q = 0 gives 0.3.
    for (int32_t r = 2; r <= rows; ++r) {
        if (Q <= q(r)) {
            i = r;
            break;
        }
    }
    const double dq = q(i) - q(i - 1);
    // Two rows with the same discharge would divide by zero; s = 0 then takes the lower row.
    const double s = dq != 0.0 ? (Q - q(i - 1)) / dq : 0.0;
    depth = w(i - 1) + (w(i) - w(i - 1)) * s;
    width = a(i - 1) + (a(i) - a(i - 1)) * s;
}

// True if the curve has at least one row and lies wholly within the arrays. A row count of 0 means
// no curve, and curve() may be called only after this test. First row 5 with 3 rows needs 7
// entries.
bool curveFits(const Context& x, int32_t first, int32_t rows) {
    return rows >= 1 && first >= 1 && static_cast<size_t>(first - 1 + rows) <= x.keycq.size() &&
           static_cast<size_t>(first - 1 + rows) <= x.keycw.size() &&
           (x.keyca.empty() || static_cast<size_t>(first - 1 + rows) <= x.keyca.size());
}

// Message with the 4-character name of one row and the 12-character name of
// another.
void rowMessage(int32_t number, int32_t rowA, int32_t widthA, int32_t rowB, int32_t widthB, int32_t& status) {
    // A name that cannot be read is reported in a status of its own and leaves the caller's status
    // alone.
    int32_t readStatus = 0;
    CatValues values;
    values.a(rowName(rowA, readStatus), widthA);
    if (rowB > 0) values.a(rowName(rowB, readStatus), widthB);
    CATMESS("SOVIER", number, values, status);
}

// The values of one river element in an evaluation (steps a to m).
struct ElementPass {
    int32_t j = 0;
    size_t jj = 0;
    int32_t b = 0;  // its boundary condition
    size_t bb = 0;
    int32_t v = 0;  // its volume
    int32_t g = 0;  // its node in the system
    double h = 0.0, zs = 0.0;
    double Q0 = 0.0, q = 0.0, Q = 0.0;
    double stage = kNone, A = 1.0;
    bool backwater = false;
    // State of the exchange: 7 a fixed flow on the right-hand side, 8 a conductance with flow out
    // of the river, 9 a conductance with flow into it, 10 a conductance with the stage backed up
    // by the element downstream.
    int32_t state = 0;
    bool heldBack = false;
    // F is the exchange that follows from the last evaluation's conductance and stage with the
    // present head; flow is what remains of it after the limits. Both are positive from the river
    // into the aquifer.
    double F = 0.0, bedFactor = 0.0, flow = 0.0, C = 0.0;
};

// One evaluation of the rivers: its context and settings, the results it
// gives back, and the values its steps share.
struct RiverPass {
    // The members below are initialised in the order of their declaration, and several use x, c,
    // t1, t2 or tm, so these must stay above their users. SOVFLU() also names the first six in
    // this order, as designated initialisers require.
    Context& x;
    int32_t& code;
    int32_t& node;
    float& change;
    const float accuracy;
    int32_t& status;
    const FlowCounts& c = x.c;
    const int32_t nB = c.nB, nW = c.nW, nL = c.nL, nR = c.nR, nK = x.nK, phase = x.phase;
    WatersState& ws = WATERS_STATE;
    std::vector<int32_t>& states = FLOW_STATE.boundaryStates;
    const float t1 = CURRENT_INTERVAL.t1, t2 = CURRENT_INTERVAL.t2;
    const double tm = x.t + x.dt / 2.0;
    // Weight of the interval's first value at the middle of the sub-step. For an interval from 0
    // to 10 with t = 2 and dt = 2, tm is 3 and a is 0.7. An interval without length takes the
    // first value alone.
    const double a = t2 > t1 ? (t2 - tm) / (t2 - t1) : 1.0;
    const int32_t n = c.n;
    FlowState::RiverExchangeSums& sums = FLOW_STATE.riverExchange;
    bool firstRun = false;
    bool asIs = false;  // the start discharges stand as they are (phase 0)
    // The boundary row last read by oldTerms(); word w stands at record[w - 1]. newFlow() and
    // store() rely on it still being the row of the same element.
    std::vector<int32_t> record = std::vector<int32_t>(14, 0);

    double current(std::span<const float> pair, size_t k) const {
        return a * pair[2 * k] + (1.0 - a) * pair[2 * k + 1];
    }
    double& sovd2(int32_t g) { return at(x.sovd, n, g, 2); }
    double& sovrs2(int32_t g) { return at(x.sovrs, n, g, 2); }
    float recordReal(int32_t w) const { return realWord(record[static_cast<size_t>(w - 1)]); }
    // Two zeros mean that there is no time limit; otherwise the middle of the sub-step must lie
    // strictly between the two times.
    bool inWindow(float start, float end) const { return (start == 0.0f && end == 0.0f) || (start < tm && tm < end); }
    // Adds a value to each entry that names key point j in either of its two places; an entry
    // naming it twice counts it once.
    void addToSums(int32_t j, double value) {
        if (!sums.active || value == 0.0) return;
        for (size_t list = 0; list < 2; ++list)
            for (size_t e = 0; e < sums.keyPoints[list].size() && e < sums.sums[list].size(); ++e)
                if (sums.keyPoints[list][e][0] == j || sums.keyPoints[list][e][1] == j) sums.sums[list][e] += value;
    }
    // Gives nK + 1 for a river without key points, which callers must test for before they use the
    // result.
    int32_t firstKey(int32_t k) const {
        int32_t f = 1;
        while (f <= nK && word(x, f, 1) != k) ++f;
        return f;
    }
    // Stops at the first key point of another river, so the key points of a river must stand next
    // to each other in the list.
    int32_t lastKey(int32_t k, int32_t f) const {
        int32_t l = f;
        while (l < nK && word(x, l + 1, 1) == k) ++l;
        return l;
    }

    bool couplings();
    void targets();
    void startDischarges();
    bool riverHeads();
    bool river(int32_t k);
    void discharge(ElementPass& e, bool dry);
    void stageOf(ElementPass& e, bool dry);
    void backwaterOf(ElementPass& e, size_t kk, bool dry);
    bool oldTerms(ElementPass& e, bool dry);
    void newFlow(ElementPass& e, bool dry);
    bool store(ElementPass& e, int32_t l, bool dry);
    bool backwaterInside(int32_t f, int32_t l);
    bool riverTarget(int32_t k, int32_t f, float outflow, bool undefined, bool dry);
    void ownRow(int32_t k, int32_t l, float outflow, bool undefined);
    void finish();
};

// 2. Couplings of wells and groups with key points.
bool RiverPass::couplings() {
    // The sums are emptied at phase 1 and filled at phase 4, so they hold the final flows of one
    // sub-step and not those of its iterations.
    if (phase == 1 && sums.active)
        for (auto& list : sums.sums) std::fill(list.begin(), list.end(), 0.0);
    if (phase < 1) return true;
    // Phase 0 sets the flag, and the next evaluation uses it up. Later evaluations must not test
    // for contradictions, since handOver() writes the coupled flow into brvqfab, where it would
    // look like a given inflow.
    const bool check = ws.firstCouplingEvaluation;
    ws.firstCouplingEvaluation = false;
    bool contradiction = false;
    auto given = [&](int32_t j) {
        return x.brvqfab[2 * static_cast<size_t>(j - 1)] != 0.0f || x.brvqfab[2 * static_cast<size_t>(j - 1) + 1] != 0.0f;
    };
    auto handOver = [&]() {
        for (int32_t j = 1; j <= nK; ++j) {
            // The same flow goes into both ends of the interval, so current() returns it whatever
            // the time weight is.
            const float q = x.Qw[static_cast<size_t>(j - 1)];
            if (q != 0.0f) x.brvqfab[2 * static_cast<size_t>(j - 1)] = x.brvqfab[2 * static_cast<size_t>(j - 1) + 1] = q;
        }
    };
    // The coupled flow q of key point j: with a given inflow there a
    // contradiction (message number), an injection is ignored (the warning
    // shown once per step), a withdrawal feeds the river.
    auto feed = [&](int32_t j, float q, int32_t number, auto ignored) {
        if (check && given(j)) {
            int32_t show = 0;
            rowMessage(number, j, 12, 0, 0, show);
            contradiction = true;
        }
        // Flows up to 1e-7 pass as not being an injection. A withdrawal of q = -0.2 raises Qw by
        // 0.2, and several wells on one key point add up because nothing is handed over before
        // settle().
        if (q > 1e-7f) {
            if (check) ignored();
            return;
        }
        x.Qw[static_cast<size_t>(j - 1)] -= q;
    };
    // Ends one kind of coupling. All contradictions are reported before the evaluation stops, and
    // none of the flows collected for that kind reaches brvqfab in that case.
    auto settle = [&]() {
        if (contradiction) {
            status = 1;
            return false;
        }
        handOver();
        return true;
    };
    const WellRiverCouplings& wc = WELL_RIVER_COUPLINGS;
    if (!wc.well.empty()) {
        std::fill(x.Qw.begin(), x.Qw.end(), 0.0f);
        for (size_t e = 0; e < wc.well.size(); ++e) {
            const int32_t w = wc.well[e], j = wc.element[e];
            if (j < 1 || j > nK || w < 1 || w > nW || !inWindow(wc.start[e], wc.end[e])) continue;
            feed(j, x.sovvr[static_cast<size_t>(nB + w - 1)], 230, [&]() {
                int32_t show = 0;
                rowMessage(240, nB + w, 4, j, 12, show);
            });
        }
        if (!settle()) return false;
    }
    // The groups come after the wells have been handed over. In the checking evaluation a key
    // point that already got a well's flow therefore counts as given, and a group on it is a
    // contradiction.
    if (!GRUFLU.empty()) {
        std::fill(x.Qw.begin(), x.Qw.end(), 0.0f);
        // The flags are kept in WATERS_STATE and not in this evaluation, so that the message for a
        // link does not come back with each iteration. Resizing only appends and keeps the flags
        // already set.
        std::vector<uint8_t>& shown = ws.groupFlowUnknownShown;
        if (shown.size() < GRUFLU.size()) shown.resize(GRUFLU.size(), 0);
        for (size_t link = 0; link < GRUFLU.size(); ++link) {
            const GroupRiverLink& g = GRUFLU[link];
            const int32_t j = g.rbnr;
            if (j < 1 || j > nK || g.grnr < 1 || !inWindow(g.tbeg, g.tend)) continue;
            // The group's flow is its members' summed flow of the output time
            // before (the hydrographs' sums): before the first one, and in a
            // steady run, it is not known, and the river takes none of it.
            const float q = g.grnr <= x.groups
                                ? x.geoqgr[static_cast<size_t>(g.grnr - 1) + static_cast<size_t>(x.groups)]
                                : kNone;
            // Written as a negated comparison so that NaN is caught along with the no-value.
            if (!(std::fabs(q) < 1e37f)) {
                if (check && shown[link] == 0) {
                    shown[link] = 1;
                    CatValues values;
                    int32_t readStatus = 0, show = 0;
                    values.a(g.grname, 8);
                    values.a(rowName(j, readStatus), 12);
                    CATMESS("SOVIER", 346, values, show);
                }
                continue;
            }
            feed(j, q, 250, [&]() {
                CatValues values;
                int32_t readStatus = 0, show = 0;
                values.a(g.grname, 8);
                values.a(rowName(j, readStatus), 12);
                CATMESS("SOVIER", 260, values, show);
            });
        }
        if (!settle()) return false;
    }
    return true;
}

// 3. River targets.
void RiverPass::targets() {
    const int32_t ncpl = static_cast<int32_t>(WATERS.size());
    if (phase == 0) {
        // A target is 0 for none, a positive key point number for a river, or minus the index
        // (from 1) of the WATERS record for a lake. The list is built at phase 0 and kept for the
        // later phases. If several records hold for one river, the last one counts.
        ws.riverTargets.assign(static_cast<size_t>(nR), 0);
        for (int32_t e = 1; e <= ncpl; ++e) {
            const WatersRecord& r = WATERS[static_cast<size_t>(e - 1)];
            // A record counts only if it covers the whole interval. Rivers are numbered after the
            // lakes: with nL = 2, water 4 is river 2 and goes to index 1.
            if (r.water <= nL || r.water > nL + nR || !(t1 >= r.start && t2 <= r.end)) continue;
            ws.riverTargets[static_cast<size_t>(r.water - nL - 1)] = r.node <= nB ? r.node : -e;
        }
        ws.firstCouplingEvaluation = true;
    }
    if (ws.riverTargets.size() < static_cast<size_t>(nR)) ws.riverTargets.resize(static_cast<size_t>(nR), 0);
}

// 4. Start discharges.
void RiverPass::startDischarges() {
    asIs = false;
    // Clears what couplings() left in Qw. The zeros matter in the later phases too, where store()
    // and riverTarget() add to the entries.
    std::fill(x.Qw.begin(), x.Qw.end(), 0.0f);
    if (phase != 0) return;
    for (int32_t j = 1; j <= nK; ++j) {
        float q = x.sovqfl[static_cast<size_t>(j - 1)];
        // In the first run the second row of geoqfl, if there is one, takes the place of the
        // stored discharges.
        if (firstRun && x.qflRows >= 2) q = x.geoqfl[static_cast<size_t>(j - 1) + static_cast<size_t>(nK)];
        q = std::max(q, 0.0f);
        x.Qw[static_cast<size_t>(j - 1)] = q;
        // One positive discharge is enough to let the whole set stand. If all are zero,
        // riverHeads() sets the heads from the given inflows instead.
        asIs = asIs || q > 0.0f;
    }
}

// 5. River heads: the head discharge of each river, with the inflows from
// lakes that flow into it.
bool RiverPass::riverHeads() {
    const bool lakeRivers = std::any_of(WATERS.begin(), WATERS.end(), [&](const WatersRecord& r) {
        return r.water >= 1 && r.water <= nL && r.node - nB - nW > nL;
    });
    // Holds the inflow of lake b into river k at (k - 1) + nR * (b - 1). Growing it sets all
    // entries back to zero.
    if (ws.storedLakeInflow.size() < static_cast<size_t>(nR * nL))
        ws.storedLakeInflow.assign(static_cast<size_t>(nR * nL), 0.0f);
    // This loop assigns the heads and must be through for all rivers before the first one is
    // routed: a tributary later adds its outflow to Qw, and an assignment after that would lose
    // it.
    for (int32_t k = 1; k <= nR; ++k) {
        const size_t kk = static_cast<size_t>(k - 1);
        // One end of the interval without a value is enough to make the river dry for the
        // evaluation.
        x.dry[kk] = x.brvqflu[2 * kk] < kNoValueLimit || x.brvqflu[2 * kk + 1] < kNoValueLimit ? 1 : 0;
        const int32_t f = firstKey(k);
        if (f > nK) continue;
        if (asIs) continue;
        double head = x.dry[kk] != 0 ? 0.0 : std::max(0.0, current(x.brvqflu, kk));
        if (lakeRivers && !firstRun) {
            for (int32_t b = 1; b <= nL; ++b) {
                float& stored = ws.storedLakeInflow[kk + static_cast<size_t>(nR) * static_cast<size_t>(b - 1)];
                // Phases 0 and 1 use the inflow kept at the last phase 4; from phase 2 on it comes
                // from the lake exchange of the step.
                if (phase <= 1) {
                    head += stored;
                    continue;
                }
                const double V = FLOW_STEP.lakeExchange.size() >= static_cast<size_t>(nL * (nL + nR))
                                     ? lakeExchange(b, nL + k)
                                     : 0.0;
                // Water from a lake cannot go into a dry river, so the evaluation ends with an
                // error.
                if (V > 0.0 && x.dry[kk] != 0) {
                    int32_t readStatus = 0;
                    CatValues values;
                    values.a(rowName(nB + nW + b, readStatus), 4);
                    values.a(rowName(nB + nW + nL + k, readStatus), 4);
                    CATMESS("SOVIER", 160, values, status);
                    if (status == 0) status = 4;
                    return false;
                }
                // V is a volume over the sub-step and is divided by its length: V = 50 with dt =
                // 10 adds 5 to the head. A zero or negative V leaves the head as it is.
                if (V > 0.0) head = std::max(0.0, head + V / x.dt);
                if (phase == 4) stored = V > 0.0 ? static_cast<float>(V / x.dt) : 0.0f;
            }
        }
        x.Qw[static_cast<size_t>(f - 1)] = static_cast<float>(head);
        if (phase == 4) addToSums(f, head);
    }
    return true;
}

// a. Discharge.
void RiverPass::discharge(ElementPass& e, bool dry) {
    // Qw holds at this point what has come from the key point above, from tributaries and, at the
    // first key point, from the head. It has to be read before store() overwrites it with the
    // outflow.
    e.Q0 = x.Qw[e.jj];
    e.q = 0.0;
    e.Q = 0.0;
    if (asIs) {
        e.Q = e.Q0;
    } else if (!dry) {
        e.q = current(x.brvqfab, e.jj);
        if (phase == 4) addToSums(e.j, e.q);
        if (!x.sovqabfl.empty()) e.q += x.sovqabfl[e.jj];
        // Q is the water the element may lose to the aquifer. Q0 = 1 with q = -1.5 gives 0 here;
        // the withdrawal itself is cut later, in newFlow().
        e.Q = std::max(0.0, e.Q0 + e.q);
    } else {
        x.Qw[e.jj] = 0.0f;
    }
}

// b. Stage from the key curves.
void RiverPass::stageOf(ElementPass& e, bool dry) {
    e.stage = kNone;
    e.A = 1.0;
    if (dry) return;
    const int32_t j = e.j;
    // Without a usable curve the stage is the bed level and the width value stays 1.
    e.stage = e.zs;
    const int32_t r1 = word(x, j, 4), c1 = word(x, j, 5), r2 = word(x, j, 6), c2 = word(x, j, 7);
    if (curveFits(x, r1, c1)) {
        double d1 = 0.0, a1 = 1.0;
        curve(x, r1, c1, e.Q, d1, a1);
        e.stage = e.zs + d1;
        e.A = a1;
        if (curveFits(x, r2, c2)) {
            double d2 = 0.0, a2 = 1.0;
            curve(x, r2, c2, e.Q, d2, a2);
            const double w1 = real(x, j, 8), w2 = real(x, j, 9);
            // The weights apply only when both curves are there. With zs = 10, depths 1 and 2 and
            // weights 0.25 and 0.75 the stage is 0.25 * 11 + 0.75 * 12 = 11.75.
            e.stage = w1 * (e.zs + d1) + w2 * (e.zs + d2);
            e.A = w1 * a1 + w2 * a2;
        }
    }
}

// c. Backwater.
void RiverPass::backwaterOf(ElementPass& e, size_t kk, bool dry) {
    e.backwater = false;
    double backLevel = kNone;
    if (phase < 1) return;
    const int32_t target = ws.riverTargets[kk];
    // The receiving river is treated after this one, so its stage and its discharge in sovqfl are
    // still those of the last evaluation. Without discharge there it backs nothing up.
    if (target > 0 && target <= nK && std::fabs(x.sovqfl[static_cast<size_t>(target - 1)]) > 1e-7f && target <= nB) {
        backLevel = x.ravhri[2 * static_cast<size_t>(target - 1)];
    } else if (target < 0) {
        const int32_t lake = WATERS[static_cast<size_t>(-target - 1)].node - nB - nW;
        if (lake >= 1 && static_cast<size_t>(lake) <= ws.lakeLevels.size())
            backLevel = ws.lakeLevels[static_cast<size_t>(lake - 1)];
    }
    // Kept for finish(), which starts from this level when it smooths the output stages.
    x.sovstau[kk] = static_cast<float>(backLevel);
    // A margin of 0.01 is needed before the level downstream replaces the stage: 12.005 against
    // 12.00 changes nothing, 12.30 does.
    if (!dry && backLevel > e.stage + 0.01) {
        e.stage = backLevel;
        e.backwater = true;
    }
}

// d. The element's row, e. its previous flow and the removal of its old
// terms, f. the largest change and g. the bed check.
bool RiverPass::oldTerms(ElementPass& e, bool dry) {
    const int32_t b = e.b, g = e.g;
    const size_t bb = e.bb;
    if (!readRow(b, record, status)) return false;
    int32_t state = states[bb];
    // Has to be taken before store() overwrites the state that backwaterInside() left behind.
    e.heldBack = state == 10;  // backed up from downstream in the last evaluation
    e.F = 0.0;
    if (phase == 0) {
        // At phase 0 the stage stored in the row replaces the one from the key curves, and the bed
        // level stands in where none is given.
        e.stage = dry ? kNone : (given(recordReal(6)) ? recordReal(6) : e.zs);
        state = 7;
    } else if (e.stage > kNoValueLimit) {
        // What is removed here must match what store() or backwaterInside() added at the last
        // evaluation. That is why it is formed from the kept ravvri, ravhri and sovlr, before the
        // new values go in. Phase 4 computes F but leaves the system alone.
        if (state == 7) {
            e.F = x.ravvri[2 * bb];
            if (phase <= 3) sovrs2(g) -= e.F;
        } else {
            // The last stage meets the new head: a conductance of 0.5, a stage of 12 and a head of
            // 10 give F = 1.0 and state 8.
            e.F = static_cast<double>(x.sovlr[bb]) * (x.ravhri[2 * bb] - e.h);
            if (phase <= 3) {
                sovd2(g) -= x.sovlr[bb];
                sovrs2(g) -= static_cast<double>(x.sovlr[bb]) * x.ravhri[2 * bb];
            }
            state = e.F >= 0.0 ? 8 : 9;
        }
    } else {
        if (phase <= 3 && states[bb] == 7) sovrs2(g) -= x.ravvri[2 * bb];
        state = 7;
    }
    e.state = state;
    // f. Largest change.
    if (e.stage > kGivenLimit && std::fabs(e.stage - recordReal(6)) > change) {
        change = static_cast<float>(std::fabs(e.stage - recordReal(6)));
        node = -b;
    }
    // g. Bed check.
    e.bedFactor = recordReal(11);
    // If word 14 lies above the bed, the bed factor becomes 0, so newFlow() finds a conductance of
    // 0. In the first run the zero is also written into the row and reported.
    if (!dry && recordReal(14) > e.zs) {
        e.bedFactor = 0.0;
        if (firstRun) {
            record[10] = wordOf(0.0f);
            if (!writeRowWords(b, 11, std::span<const int32_t>(&record[10], 1), status)) return false;
            int32_t readStatus = 0, show = 0;
            CatValues values;
            values.a(rowName(b, readStatus), 12);
            values.r(static_cast<float>(e.zs));
            values.r(recordReal(14));
            CATMESS("SOVIER", 150, values, show);
        }
    }
    return true;
}

// h. Conductance, i. the new flow, j. the water balance of the key point
// (phases 1 to 3).
void RiverPass::newFlow(ElementPass& e, bool dry) {
    const size_t bb = e.bb, jj = e.jj;
    const double h = e.h, zs = e.zs, stage = e.stage, Q = e.Q, Q0 = e.Q0, F = e.F;
    int32_t state = e.state;
    double flow = e.flow, q = e.q, C = e.C;
    // h. Conductance.
    if (recordReal(10) == 0.0f || stage <= kNoValueLimit) {
        C = 0.0;
        state = 7;
    } else {
        double Cb = e.A * e.bedFactor * x.idf[bb];
        // With the head above the stage, water enters the river, and word 9 scales the bed part
        // for that direction.
        if (h > stage) {
            Cb *= recordReal(9);
            state = 9;
        } else {
            state = 8;
        }
        const double Aw = e.A * recordReal(10);
        double Av = x.divdf[static_cast<size_t>(e.v - 1)];
        if (!x.divlnvf.empty() && x.divlnvf[static_cast<size_t>(e.v - 1)] != std::byte{0}) {
            const double R = RUN.control.magnifierKind;
            Av *= R * R;
        }
        // Logarithmic mean of the two areas: Av = 100 and Aw = 10 give 90 / ln 10 = 39.1. The test
        // Av > Aw keeps equal areas from becoming 0 / 0.
        const double Am = Aw > 0.0 && Av > Aw ? (Av - Aw) / std::log(Av / Aw) : std::max(Aw, 0.0);
        double kq = recordReal(13);
        // Reduced when the head is below the bed, by a factor of 0.4684 at a depth of 1, but never
        // to less than 1e-7. Smaller values are left as they are.
        if (kq > 1e-7) kq = std::max(kq * depthReduction(zs - h), 1e-7);
        // The distance is held at 0.01 or more, which avoids a division by zero when word 14
        // reaches the bed level.
        const double Ca = Am * kq / std::max(zs - recordReal(14), 0.01);
        // A conductance without bed and aquifer part carries nothing.
        C = Cb + Ca > 0.0 ? Cb * Ca / (Cb + Ca) : 0.0;
    }
    x.sovlr[bb] = static_cast<float>(C);
    // i. New flow.
    bool skip = false;
    // Here the exchange is limited to what the river carries. Going over the limit turns the
    // conductance into a fixed flow: F = 1.4 with Q = 1.0 gives flow = 1.0 and state 7.
    if (!dry && state != 7) {
        if (e.backwater) {
            skip = true;  // the stage is the backwater level: the flow stays
        } else if (e.heldBack) {
            if (phase == 3) {
                // ravvri still holds the flow of the last evaluation, since backwaterInside()
                // changes the stage and not the flow.
                flow = std::min(Q, static_cast<double>(x.ravvri[2 * bb]));
                state = 7;
            } else if (F > Q) {
                flow = Q;
                state = 7;
            }
        } else if (F > Q) {
            flow = Q;
            state = 7;
        }
        // F was formed with the old stage, so its sign may disagree with the new stage and head.
        // At phase 3 such a flow is set to zero.
        if (phase == 3 && !skip && ((flow > 0.0 && h > stage) || (flow <= 0.0 && stage > h))) {
            flow = 0.0;
            state = 7;
        }
    }
    if (state == 7 && stage <= kNoValueLimit) flow = 0.0;
    // j. Water balance of the key point.
    if (!skip && !dry) {
        // The key point cannot give more than it receives. Q0 = 1, q = -1.5 and F = 0.4 give Q = 0
        // and flow = 0 above; the balance is then -0.5, and the withdrawal is cut to q = 0 - 1 =
        // -1.
        if (Q0 + q - flow < 0.0) {
            if (q < 0.0) {
                // The exchange alone exceeds the arriving water: the withdrawal is dropped
                // altogether and the exchange takes all of Q0.
                if (Q0 - flow < 0.0) {
                    q = 0.0;
                    flow = Q0;
                    state = 7;
                } else {
                    q = flow - Q0;
                }
                if (phase == 3) x.brvqfab[2 * jj] = x.brvqfab[2 * jj + 1] = static_cast<float>(q);
            } else {
                flow = Q0 + q;
                state = 7;
            }
        }
    } else if (dry) {
        flow = 0.0;
        state = 7;
    }
    // k.
    if (phase == 3 && Q0 < 0.025) state = 7;
    e.state = state;
    e.flow = flow;
    e.q = q;
    e.C = C;
}

// l. Store and m. route.
bool RiverPass::store(ElementPass& e, int32_t l, bool dry) {
    const size_t bb = e.bb, jj = e.jj;
    const int32_t g = e.g;
    int32_t state = e.state;
    const double flow = e.flow, stage = e.stage, C = e.C;
    // The limits may have changed the flow, so its final sign decides between 8 and 9.
    if (state != 7) state = flow >= 0.0 ? 8 : 9;
    x.ravvri[2 * bb] = x.ravvri[2 * bb + 1] = static_cast<float>(flow);
    x.ravhri[2 * bb] = x.ravhri[2 * bb + 1] = static_cast<float>(stage);
    // Word 6 of the row gets the new stage, against which the next evaluation measures its change.
    record[5] = wordOf(static_cast<float>(stage));
    if (!writeRowWords(e.b, 6, std::span<const int32_t>(&record[5], 1), status)) return false;
    // A fixed flow goes to the right-hand side alone, a conductance to the diagonal and, times the
    // stage, to the right-hand side. The next oldTerms() takes the same terms away by means of the
    // state stored below.
    if (phase >= 1 && phase <= 3) {
        if (state == 7) {
            sovrs2(g) += flow;
        } else {
            sovd2(g) += C;
            sovrs2(g) += C * stage;
        }
    }
    // Must stand before the new state is stored, as it compares with the old one.
    if (state != states[bb] && phase != 4) code = std::max(code, kLakeLevelMoved);
    states[bb] = state;
    // m. Route.
    if (phase >= 1 && !dry) {
        // What remains goes on: Q0 = 2, q = 0.5 and flow = 0.3 leave 2.2.
        const double out = std::max(0.0, e.Q0 + e.q - flow);
        x.Qw[jj] = static_cast<float>(out);
        // Added and not assigned, because a tributary may already have put water into the next key
        // point. The last key point passes nothing on here; riverTarget() does that.
        if (e.j < l) x.Qw[jj + 1] += static_cast<float>(out);
    }
    x.sovhr[bb] = static_cast<float>(stage);
    x.sovvr[bb] = static_cast<float>(flow);
    return true;
}

// n. Backwater inside the river: a higher stage downstream backs up the
// element above it.
bool RiverPass::backwaterInside(int32_t f, int32_t l) {
    // Running from the end upwards lets one high stage climb through several elements. Stages
    // 11.2, 11.5 and 12.0 all become 12.0, since the middle one is raised before the first is
    // compared with it.
    for (int32_t j = l; j >= f + 1; --j) {
        const int32_t bd = word(x, j, 2), bu = word(x, j - 1, 2), vu = word(x, j - 1, 11);
        if (bd < 1 || bd > nB || bu < 1 || bu > nB || vu < 1 || vu > c.ngrid) continue;
        const size_t bdd = static_cast<size_t>(bd - 1), bud = static_cast<size_t>(bu - 1);
        const float down = x.ravhri[2 * bdd], up = x.ravhri[2 * bud];
        if (!(down > up + 0.005f)) continue;
        const int32_t g = c.offset() + vu;
        const double C = x.sovlr[bud];
        // Takes back the terms that store() has just added for the upper element and puts in the
        // conductance with the stage from downstream. An element with a fixed flow becomes a
        // conductance again.
        if (states[bud] == 7) {
            sovrs2(g) -= x.ravvri[2 * bud];
        } else {
            sovd2(g) -= C;
            sovrs2(g) -= C * up;
        }
        sovd2(g) += C;
        sovrs2(g) += C * down;
        x.ravhri[2 * bud] = x.ravhri[2 * bud + 1] = down;
        const int32_t stageWord = wordOf(down);
        if (!writeRowWords(bu, 6, std::span<const int32_t>(&stageWord, 1), status)) return false;
        if ((down - up > accuracy || states[bud] != 10) && code == 0) code = kConditionSwitched;
        // State 10 tells the next evaluation's newFlow() that the element was backed up, and
        // oldTerms() removes it like any other conductance.
        states[bud] = 10;
    }
    return true;
}

// o. Target of the river: the outflow of its last key point into the
// river or lake it flows into.
bool RiverPass::riverTarget(int32_t k, int32_t f, float outflow, bool undefined, bool dry) {
    const int32_t target = ws.riverTargets[static_cast<size_t>(k - 1)];
    if (target > 0) {
        // A river may only flow into a river listed before it.
        if (target >= f) {
            rowMessage(140, nB + nW + nL + k, 4, target, 12, status);
            if (status == 0) status = 4;
            return false;
        }
        if (!dry && target <= nK) {
            float& into = x.Qw[static_cast<size_t>(target - 1)];
            if (into > kNoValueLimit) {
                into += outflow;
            } else {
                rowMessage(170, nB + nW + nL + k, 4, target, 4, status);
                if (status == 0) status = 4;
                return false;
            }
        }
    } else if (target < 0) {
        WatersRecord& r = WATERS[static_cast<size_t>(-target - 1)];
        const int32_t lake = r.node - nB - nW;
        const int32_t lakeState = lake >= 1 && lake <= nL && static_cast<size_t>(nW + lake) <= FLOW_STATE.nodeStates.size()
                                      ? FLOW_STATE.nodeStates[static_cast<size_t>(nW + lake - 1)]
                                      : 0;
        // The lake record gets no discharge when the river's is undefined or the lake is in state
        // 1 or 8.
        r.discharge = undefined || lakeState == 1 || lakeState == 8 ? 0.0 : outflow;
    }
    return true;
}

// p. The river's own row.
void RiverPass::ownRow(int32_t k, int32_t l, float outflow, bool undefined) {
    const size_t own = static_cast<size_t>(nB + nW + nL + k - 1);
    if (own >= x.sovhr.size()) return;
    if (undefined) {
        x.sovhr[own] = x.sovvr[own] = kNone;
    } else {
        const int32_t bl = word(x, l, 2);
        const float stageEnd = bl >= 1 && bl <= nB ? x.ravhri[2 * static_cast<size_t>(bl - 1)] : 0.0f;
        x.sovvr[own] = outflow;
        // The river's own row holds a depth and not a level: a stage of 11.75 at the last key
        // point over a bed of 10 gives 1.75.
        x.sovhr[own] = std::max(stageEnd - real(x, l, 10), 0.0f);
    }
}

// 6. River k: its elements from its head down, then the backwater inside
// it, its target and its own row.
bool RiverPass::river(int32_t k) {
    const size_t kk = static_cast<size_t>(k - 1);
    const bool dry = x.dry[kk] != 0;
    const int32_t f = firstKey(k);
    if (f > nK) return true;
    const int32_t l = lastKey(k, f);
    for (int32_t j = f; j <= l; ++j) {
        ElementPass e;
        e.j = j;
        e.jj = static_cast<size_t>(j - 1);
        e.b = word(x, j, 2);
        e.v = word(x, j, 11);
        // Numbers out of range would index outside the arrays below, so such a key point is passed
        // over.
        if (e.b < 1 || e.b > nB || e.v < 1 || e.v > c.ngrid) continue;
        e.bb = static_cast<size_t>(e.b - 1);
        e.g = c.offset() + e.v;
        e.h = x.solx[static_cast<size_t>(e.g - 1)];
        e.zs = real(x, j, 10);
        // The order matters: the stage needs the discharge, the backwater needs that stage, and
        // oldTerms() needs both the final stage and the stored values that store() replaces at the
        // end.
        discharge(e, dry);
        stageOf(e, dry);
        backwaterOf(e, kk, dry);
        if (!oldTerms(e, dry)) return false;
        // Phase 4 does not call newFlow(), so its final flow is F and its conductance the stored
        // one.
        e.flow = e.F;
        e.C = x.sovlr[e.bb];
        if (phase >= 1 && phase <= 3) {
            newFlow(e, dry);
        } else if (phase == 0) {
            e.flow = 0.0;
        }
        if (!store(e, l, dry)) return false;
    }
    if (phase == 0) return true;
    // Needs the stages and terms of the whole river, hence after the loop. Phase 4 leaves it out
    // because it changes the system.
    if (phase <= 3 && !dry && !backwaterInside(f, l)) return false;
    const float outflow = x.Qw[static_cast<size_t>(l - 1)];
    const bool undefined = x.Qw[static_cast<size_t>(f - 1)] <= kNoValueLimit;
    if (!riverTarget(k, f, outflow, undefined, dry)) return false;
    ownRow(k, l, outflow, undefined);
    return true;
}

// 7. The evaluation's code, 8. the discharges kept, 9. stages that never
// rise downstream in the output.
void RiverPass::finish() {
    // Phases 0 and 1 never end with code 0; from phase 2 on, a stage change within the accuracy
    // leaves it at 0 if nothing else has set it.
    if (code == 0 && (phase < 2 || change > accuracy)) code = kConditionSwitched;
    // Copied only after all rivers are through, because backwaterOf() reads the discharges of the
    // last evaluation from sovqfl.
    std::copy(x.Qw.begin(), x.Qw.end(), x.sovqfl.begin());
    if (phase == 4) {
        for (int32_t k = 1; k <= nR; ++k) {
            const size_t kk = static_cast<size_t>(k - 1);
            const int32_t f = firstKey(k);
            if (x.dry[kk] != 0 || f > nK) continue;
            const int32_t l = lastKey(k, f);
            // Starts from the level downstream and carries the highest stage up the river. Output
            // stages 12.1, 11.9 and 12.0 from head to end become 12.1, 12.0 and 12.0. Only sovhr
            // changes; the stages in ravhri stay as computed.
            float running = x.sovstau[kk];
            for (int32_t j = l; j >= f; --j) {
                const int32_t b = word(x, j, 2);
                if (b < 1 || b > nB) continue;
                float& s = x.sovhr[static_cast<size_t>(b - 1)];
                s = std::max(s, running);
                running = s;
            }
        }
    }
    // Cleared by the first evaluation that reaches its end, so the steps tied to the first run are
    // not repeated; one that stops with an error leaves the flag set.
    ws.riversFirstRun = false;
}

// Runs the steps in a fixed order: couplings() must fill brvqfab before the routing reads it,
// targets() must know the receiving waters before any river asks for them, and all heads must be
// set before the first river is routed.
void SOVFLU(Context& x, int32_t& code, int32_t& node, float& change, float accuracy, int32_t& status) {
    status = 0;
    RiverPass pass{.x = x, .code = code, .node = node, .change = change, .accuracy = accuracy, .status = status};
    if (pass.states.size() < static_cast<size_t>(pass.nB)) pass.states.resize(static_cast<size_t>(pass.nB), 0);
    // 1.
    code = 0;
    change = 0.0f;
    pass.firstRun = pass.ws.riversFirstRun;
    if (!pass.couplings()) return CATERR("sovflu");
    pass.targets();
    pass.startDischarges();
    if (!pass.riverHeads()) return CATERR("sovflu");
    // 6. Rivers from the last to the first.
    for (int32_t k = pass.nR; k >= 1; --k)
        if (!pass.river(k)) return CATERR("sovflu");
    pass.finish();
}

}  // namespace

void SOVFL(double t, double dt, int32_t& code, int32_t& node, float& change, float accuracy, int32_t phase,
           int32_t& status) {
    status = 0;
    const FlowCounts counts = flowCounts(status);
    if (status != 0) return CATERR("sovfl");
    // Without rivers code, node and change keep the values the caller gave them.
    if (counts.nR == 0) return;
    const bool ok = inBlock("sovflu", status, [&]() {
        Context x;
        x.c = counts;
        x.t = t;
        x.dt = dt;
        x.phase = phase;
        x.nK = static_cast<int32_t>(elementCount(ARR::bgvschl) / kSchlWords);
        const int32_t nB = counts.nB, nR = counts.nR, nK = x.nK;
        // Without key points there is nothing to route. Leaving here also keeps nK from being a
        // zero divisor further down.
        if (nK < 1) return true;
        MEMORYMOD::Binding bind(status);
        x.schl = bind.view<const int32_t>(ARR::bgvschl);
        // The rating curves that the elements name must all be there.
        if (const int64_t curveRows = SUBBLDWORK::keyCurveRows(x.schl); curveRows > 0) {
            x.keycq = bind.view<const float>(ARR::keycq);
            x.keycw = bind.view<const float>(ARR::keycw);
            x.keyca = bind.optional<const float>(ARR::keyca);
            if (!bind.eachHolds(curveRows, {ARR::keycq, ARR::keycw, ARR::keyca})) return false;
        }
        x.brvqflu = bind.view<float>(ARR::brvqflu);
        x.brvqfab = bind.view<float>(ARR::brvqfab);
        x.ravhri = bind.view<float>(ARR::ravhri);
        x.ravvri = bind.view<float>(ARR::ravvri);
        x.sovlr = bind.view<float>(ARR::sovlr);
        x.sovd = bind.view<double>(ARR::sovd);
        x.sovrs = bind.view<double>(ARR::sovrs);
        x.solx = bind.view<double>(ARR::solx);
        x.divdf = bind.view<const float>(ARR::divdf);
        x.sovhr = bind.view<float>(ARR::sovhr);
        x.sovvr = bind.view<float>(ARR::sovvr);
        if (status == 0 && exists(ARR::divlnvf))
            x.divlnvf = MEMORYMOD::lockViewBytes(ARR::divlnvf, MEMORYMOD::kLogical, 1, status);
        x.sovqabfl = bind.optional<const float>(ARR::sovqabfl);
        if (status == 0 && exists(ARR::geoqgr)) {
            x.geoqgr = bind.view<const float>(ARR::geoqgr);
            // The first dimension is the number of groups; couplings() uses it as the offset to
            // the second column.
            x.groups = dimension(ARR::geoqgr, 1);
        }
        if (status == 0 && exists(ARR::geoqfl)) {
            x.geoqfl = bind.view<const float>(ARR::geoqfl);
            x.qflRows = static_cast<int32_t>(x.geoqfl.size() / static_cast<size_t>(nK));
        }
        if (!holdsFlowCounts(bind)) return false;
        // Both arrays must be defined before they are bound: the discharges with 0 and the levels
        // downstream with no value, so that neither has an effect at first.
        if (!defineRealArray(ARR::sovqfl, nK, 0, 0.0f, status) || !defineRealArray(ARR::sovstau, nR, 0, kNone, status))
            return false;
        x.sovqfl = bind.view<float>(ARR::sovqfl);
        x.sovstau = bind.view<float>(ARR::sovstau);
        if (status != 0) return false;
        // The loops index these arrays by river, key point and boundary condition, two values each
        // where an interval has a start and an end, so their sizes are checked once here.
        if (x.schl.size() < static_cast<size_t>(kSchlWords * nK) || x.brvqflu.size() < 2 * static_cast<size_t>(nR) ||
            x.brvqfab.size() < 2 * static_cast<size_t>(nK) || x.ravhri.size() < 2 * static_cast<size_t>(nB) ||
            x.sovlr.size() < static_cast<size_t>(nB) || x.sovhr.size() < static_cast<size_t>(nB)) {
            tooManyElements(status);
            return false;
        }
        x.Qw = chunk<float>(nK);
        x.idf = chunk<float>(nB);
        x.dry = chunk<uint8_t>(nR);
        if (!enoughSpace("SOVIER", status)) return false;
        // A boundary condition without a factor of its own gets 1, which leaves its bed
        // conductance unchanged.
        auto factors = bind.optional<const float>(ARR::pidrafak);
        if (status != 0) return false;
        for (int32_t b = 0; b < nB; ++b)
            x.idf[static_cast<size_t>(b)] = static_cast<size_t>(b) < factors.size() ? factors[static_cast<size_t>(b)] : 1.0f;
        GEOTIME(1, "sovflu");
        SOVFLU(x, code, node, change, accuracy, status);
        if (status != 0) return false;
        GEOTIME(2, "sovflu");
        return true;
    });
    if (!ok) CATERR("sovfl");
}
