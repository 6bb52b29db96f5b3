// Boundary conductances from the aquifer at the boundary face, and the
// terms of every boundary condition in the equation system of a sub-step:
// given heads fix their node, given flows enter the right-hand side,
// head-dependent boundaries add a conductance (held at a flow limit when the
// expected exchange passes it), and seepage boundaries hand their water to
// the unsaturated-zone model.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <span>
#include <utility>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/modelbuild/boundary_control.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/modelbuild/edge_cells.h"
#include "engine/modelbuild/edge_faces.h"
#include "flow_services.h"
#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "grimex_data.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/runsettings.h"
#include "subrun_flow.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBRUNWORK;

namespace {

// The volumes that hold a head on their faces: a given head's (kind 1),
// or a given flow's with a head limit (kind 2 with hmin, or hmax below no
// limit), which can hold a head on its faces.
std::vector<int32_t> headVolumes(std::span<const int32_t> kinds, std::span<const int32_t> volumes,
                                 std::span<const float> heads) {
    std::vector<int32_t> held;
    for (size_t k = 0; k < kinds.size() && k < volumes.size(); ++k) {
        // A row without its limits in the table holds a head only as a given head.
        const bool limits = 2 * k + 1 < heads.size();
        const float low = limits ? heads[2 * k] : kNone, high = limits ? heads[2 * k + 1] : kUnlimited;
        if (volumes[k] > 0 && holdsHead(kinds[k], low, high)) held.push_back(volumes[k]);
    }
    return held;
}

// The conductance of row k given by a divided edge cell (EDGE_CELLS): the
// sum of its sub-cells' along the edge, each over its own outer faces at the
// mean of the saturated thicknesses at its head and at the head A of the
// row's faces: a given head; for a given flow the head its faces take
// under the sub-cell's share of the flow (by the sub-cells' f kf), held at
// the flow's head limits. l: the share of the interval left after the
// sub-step.
double edgeConductance(size_t k, const FaceConductanceArrays& a, const EdgeFaces& edges, bool narrow, double l) {
    EdgeCellRows& edge = EDGE_CELLS;
    const bool head = a.kinds[k] == 1;
    const float x1 = head ? a.heads[2 * k] : a.flows[2 * k], x2 = head ? a.heads[2 * k + 1] : a.flows[2 * k + 1];
    const double x = given(x2) ? l * x1 + (1.0 - l) * x2 : x1;
    const float low = a.heads[2 * k], high = a.heads[2 * k + 1];
    // Each sub-cell's f kf, and their sum.
    std::vector<double> fk;
    double sumFk = 0.0;
    for (size_t e = edge.begin(k); e < edge.end(k); ++e) {
        const int32_t s = edge.cells[e];
        double c = 0.0;
        if (s >= 1 && static_cast<size_t>(s) <= a.face.size() && a.face[s - 1] != 0.0f) {
            const size_t i = static_cast<size_t>(s - 1);
            c = (narrow ? a.face[i] : edges.factor(s, a.face[i])) * a.kf[i];
        }
        fk.push_back(c);
        sumFk += c;
    }
    double sum = 0.0;
    for (size_t e = edge.begin(k); e < edge.end(k); ++e) {
        const double c = fk[e - edge.begin(k)];
        double C = 0.0;
        if (given(x1) && c > 0.0) {
            const size_t i = static_cast<size_t>(edge.cells[e] - 1);
            const double h = a.sovh[i], z = a.bottom[i], T = a.thickness[i];
            auto saturated = [&](double y) { return std::max(0.0, std::min(y - z, T)); };
            double A = head ? x : kNone;
            if (!head && c * T != 0.0) {
                const double q = x * c / sumFk;
                const double G = saturated(h) + saturated(h + q / (c * T));
                if (G > 0.0) A = h + 2.0 * q / (c * G);
                if (A > kGivenLimit && given(low) && A < low) A = low;
                if (A > kGivenLimit && high < kLimit && A > high) A = high;
            }
            if (A > kGivenLimit) C = c * 0.5 * (saturated(h) + saturated(A));
        }
        edge.conductance[e] = C;
        sum += C;
    }
    return sum;
}

}  // namespace

void SOVLR(const FaceConductanceArrays& arrays, double tStart, double tEnd, double tNow, double dt,
           int32_t& status) {
    const auto& [kinds, volumes, heads, flows, sovh, bottom, thickness, kf, face, conductance] = arrays;
    status = 0;
    const bool narrow = MODEL_SPOOL.m < 2 || MODEL_SPOOL.n < 2;
    MEMORYMOD::Binding bind(status);
    auto records = bind.view<const int32_t>(ARR::divindst);
    auto entries = bind.view<const int32_t>(ARR::divindex);
    if (status != 0) return CATERR("sovlr");
    // The sub-cells along the edge of the rows given by a divided edge
    // cell hold its head on their faces as a row of their own would.
    EdgeCellRows& edge = EDGE_CELLS;
    std::vector<int32_t> held = headVolumes(kinds, volumes, heads);
    for (size_t k = 0; k < kinds.size() && edge.any(); ++k)
        for (size_t e = edge.begin(k); e < edge.end(k) && (kinds[k] == 1 || kinds[k] == 2); ++e)
            held.push_back(edge.cells[e]);
    const EdgeFaces edges(records, entries, std::move(held));
    const double l = (tEnd - tNow - dt) / (tEnd - tStart);
    const size_t nB = conductance.size();
    for (size_t k = 0; k < nB && k < kinds.size(); ++k) {
        const int32_t K = kinds[k], v = volumes[k];
        if ((K == 1 || K == 2) && edge.holds(k)) {
            conductance[k] = static_cast<float>(edgeConductance(k, arrays, edges, narrow, l));
            continue;
        }
        if ((K != 1 && K != 2) || v < 1 || static_cast<size_t>(v) > face.size()) {
            conductance[k] = 0.0f;
            continue;
        }
        const size_t i = static_cast<size_t>(v - 1);
        const double f = narrow || face[i] == 0.0f ? face[i] : edges.factor(v, face[i]);
        if (f == 0.0) {
            conductance[k] = 0.0f;
            continue;
        }
        const double h = sovh[i], z = bottom[i], T = thickness[i], kv = kf[i];
        auto saturated = [&](double x) { return std::max(0.0, std::min(x - z, T)); };
        // The value at the end of the sub-step of a pair given at the
        // interval's start and end.
        auto atEnd = [&](float x1, float x2) { return given(x2) ? l * x1 + (1.0 - l) * x2 : x1; };
        const float x1 = K == 1 ? heads[2 * k] : flows[2 * k], x2 = K == 1 ? heads[2 * k + 1] : flows[2 * k + 1];
        double A = kNone;
        if (given(x1)) {
            if (K == 1) {
                A = atEnd(x1, x2);
            } else {
                const double q = atEnd(x1, x2);
                const double c = f * kv;
                if (c * T != 0.0) {
                    const double G = saturated(h) + saturated(h + q / (c * T));
                    if (G > 0.0) A = h + 2.0 * q / (c * G);
                }
                // A flow that would pass one of its head limits is held at
                // it: its faces then carry the limit, as a given head's do.
                const float low = heads[2 * k], high = heads[2 * k + 1];
                if (A > kGivenLimit && given(low) && A < low) A = low;
                if (A > kGivenLimit && high < kLimit && A > high) A = high;
            }
        }
        if (!(A > kGivenLimit)) {
            conductance[k] = 0.0f;
            continue;
        }
        // The half cells carry the mean of the saturated thicknesses at the
        // cell's head and at the given head, whichever way the water flows
        // and however many rows or columns the model has: the face carries
        // Dupuit's flux K f (b(A)^2 - b(h)^2) / 2 over a bottom below both.
        conductance[k] = static_cast<float>(f * 0.5 * kv * (saturated(h) + saturated(A)));
    }
}

namespace {

// Seepage of a boundary of kind 12 through the unsaturated zone.
struct Seepage {
    bool ready = false;
    std::span<const float> z, dz, area, kf;
    std::span<const int32_t> indst, index, soil;
    std::span<float> store;
};

bool prepareSeepage(Seepage& s, const SovtkrArguments& a, int32_t& status) {
    if (s.ready) return true;
    MEMORYMOD::Binding bind(status);
    s.z = bind.view<const float>(ARR::divz);
    s.dz = bind.view<const float>(ARR::divdz);
    s.area = bind.view<const float>(ARR::divdf);
    s.kf = bind.view<const float>(conductivityArray());
    s.indst = bind.view<const int32_t>(ARR::divindst);
    s.index = bind.view<const int32_t>(ARR::divindex);
    if (!holdsFlowCounts(bind, s.indst)) return false;
    if (!exists(ARR::pavboden)) {
        CATMESS("RAVIER", 80, CatValues{}, status);
        if (status == 0) status = 4;
        return false;
    }
    s.soil = bind.view<const int32_t>(ARR::pavboden);
    if (status != 0) return false;
    if (!exists(ARR::sovwsag)) {
        int32_t index = 0;
        MEMDEF(ARR::sovwsag, MEMORYMOD::kReal, 4, a.counts.ngrid, std::max(a.slices, 1), 0, 0, index, status);
        if (status != 0) return false;
        s.store = bind.view<float>(ARR::sovwsag);
        std::fill(s.store.begin(), s.store.end(), 0.0f);
    } else {
        s.store = bind.view<float>(ARR::sovwsag);
    }
    s.ready = status == 0;
    return s.ready;
}

// 2. Overflow exchange with a coupled surface-water model. The host learns
// the step's time and date and that the overflow is asked for; the flooding
// nodes of the boundary condition control are the cells of the exchange.
bool overflowRequest(const SovtkrArguments& a, int32_t& status) {
    if (!(a.overflowExchange && GRIMEX_FLOODING.count > 0)) return true;
    GrimexData& g = GRIMEX_DATA;
    g.stepTime = a.tNow;
    float time = static_cast<float>(a.tNow);
    GEODAT(g.date, time, 2);
    g.date = FIXEDTEXT::fit(g.date, 10);
    g.overflowRequest = true;
    g.channelRequest = false;
    FLOW_STATE.callbackAction = "ueberf";
    FLOW_STATE.callbackAction.resize(30, ' ');
    if (a.callback == nullptr || a.callback() != 0) {
        status = 1;
        return false;
    }
    return true;
}

// 3. Working kinds and given-head flags.
void workingKinds(const SovtkrArguments& a, int32_t nB) {
    for (int32_t k = 0; k < nB; ++k) {
        const size_t kk = static_cast<size_t>(k);
        int32_t K = a.ravhql[kk];
        const float L = a.sovlr[kk];
        int32_t flag = 0;
        if (K == 1 || K == 4) {
            K = 1;
            if (L != 0.0f) {
                a.ravlri[kk] = L;
            } else {
                flag = 1;
            }
        } else if (K == 10) {
            flag = 1;
        } else if (K == 2) {
            a.ravlri[kk] = L;
        }
        a.kinds[kk] = K;
        a.givenHead[kk] = flag;
    }
}

// 4. The terms of the boundaries of a sub-step: the step's arguments, the
// states, the overflow exchange and the seepage service the caller took,
// and the boundary in hand (k from 1, kk from 0, its kind K, volume v at
// vv and node g).
struct BoundaryTerms {
    const SovtkrArguments& a;
    int32_t& status;
    int32_t n = 0, d = 0;  // nodes, first volume node less 1
    std::vector<int32_t>* states = nullptr;
    OverflowExchange* overflow = nullptr;
    bool coupled = false;  // the overflow exchange of a coupled model is on
    decltype(FlowServices::ravsick) ravsick = nullptr;
    double weight = 0.0, rate = 0.0, dt = 0.0;
    Seepage seepage{};
    int32_t k = 0, K = 0, v = 0, g = 0;
    size_t kk = 0, vv = 0;

    double& sovd2(int32_t node) { return at(a.sovd, n, node, 2); }
    double& sovrs(int32_t node, int32_t col) { return at(a.sovrs, n, node, col); }
    int32_t& state() { return (*states)[kk]; }
    // Whether the row in hand is a given head given by a divided edge cell.
    bool edgeRow() const { return K == 1 && EDGE_CELLS.holds(kk); }
    bool boundary(int32_t number);
    void drainKind();
    void givenHead();
    void headDependent();
    void givenFlow();
    void heldKind();
    bool seepageKind();
};

bool BoundaryTerms::boundary(int32_t number) {
    k = number;
    kk = static_cast<size_t>(k - 1);
    K = a.kinds[kk];
    v = a.ravinr[kk];
    if (K != 9) state() = 0;
    if (K == 0 || v < 1 || v > a.counts.ngrid) return true;
    g = d + v;
    vv = static_cast<size_t>(v - 1);
    const float h1 = a.ravhri[2 * kk];
    const float q1 = a.ravvri[2 * kk];
    if (K == 8) {
        drainKind();
    } else if ((K == 1 || K == 10) && given(h1) && a.givenHead[kk] != 0) {
        givenHead();
    } else if ((K == 1 || K == 3 || K == 13) && given(h1)) {
        headDependent();
    } else if (K == 2 && given(q1)) {
        givenFlow();
    } else if (K == 9 && given(h1)) {
        heldKind();
    } else if (K == 12) {
        return seepageKind();
    }
    return true;
}

// Kind 8: a given head below the volume's head, else a closed face.
void BoundaryTerms::drainKind() {
    float& h1 = a.ravhri[2 * kk];
    float& q1 = a.ravvri[2 * kk];
    const float H = a.ravhri[2 * kk + 1];
    if (H < a.sovh[vv]) {
        h1 = H;
        q1 = kNone;
        state() = 3;
        at(a.sovhr1, n, g, 1) = H;
        at(a.sovhr1, n, g, 2) = 0.0f;
        a.sovhrm[kk] = H;
    } else {
        h1 = kNone;
        if (a.divz[vv] < a.sovh[vv]) {
            state() = 4;
            q1 = 0.0f;
        } else {
            state() = -4;
            q1 = kNone;
        }
        a.sovhrm[kk] = 0.0f;
    }
    a.sovvrm[kk] = 0.0f;
    a.sovlr[kk] = kNone;
}

// A given head fixes its node.
void BoundaryTerms::givenHead() {
    const float h1 = a.ravhri[2 * kk];
    float& h2 = a.ravhri[2 * kk + 1];
    if (h2 - a.divz[vv] < 0.001f) h2 += 0.001f;
    const double H = h1 + weight * (static_cast<double>(h2) - h1);
    const double R = rate * (static_cast<double>(h2) - h1);
    if (edgeRow()) {
        // A row given by a divided edge cell whose sub-cells have no
        // conductance holds them at the head.
        for (size_t e = EDGE_CELLS.begin(kk); e < EDGE_CELLS.end(kk); ++e) {
            at(a.sovhr1, n, d + EDGE_CELLS.cells[e], 1) = static_cast<float>(H);
            at(a.sovhr1, n, d + EDGE_CELLS.cells[e], 2) = static_cast<float>(R);
        }
    } else {
        at(a.sovhr1, n, g, 1) = static_cast<float>(H);
        at(a.sovhr1, n, g, 2) = static_cast<float>(R);
    }
    state() = 3;
    a.sovhrm[kk] = static_cast<float>(H);
    a.sovvrm[kk] = static_cast<float>(R);
    a.sovlr[kk] = kNone;
}

// A head-dependent boundary adds its conductance, held at a flow limit
// when the expected exchange passes it.
void BoundaryTerms::headDependent() {
    const float h1 = a.ravhri[2 * kk], h2 = a.ravhri[2 * kk + 1];
    const float q1 = a.ravvri[2 * kk], q2 = a.ravvri[2 * kk + 1];
    const double C = a.ravlri[kk];
    const double H = h1 + weight * (static_cast<double>(h2) - h1);
    const double R = rate * (static_cast<double>(h2) - h1);
    // The cells of the row with their conductances: its volume, or the
    // sub-cells along the edge of its divided cell.
    const EdgeCellRows& edge = EDGE_CELLS;
    const bool spread = edgeRow();
    auto cells = [&](auto term) {
        if (!spread) return term(g, vv, C);
        for (size_t e = edge.begin(kk); e < edge.end(kk); ++e)
            term(d + edge.cells[e], static_cast<size_t>(edge.cells[e] - 1), edge.conductance[e]);
    };
    int32_t held = 3;
    if (K != 13 && given(q1)) {
        double Q = 0.0;
        cells([&](int32_t, size_t i, double c) { Q += (H + R * dt - a.sovh[i]) * c; });
        const double limit = Q > q2 + 0.01 ? q2 : Q < q1 - 0.01 ? q1 : 0.0;
        if (Q > q2 + 0.01 || Q < q1 - 0.01) {
            held = Q > q2 + 0.01 ? 2 : 1;
            cells([&](int32_t node, size_t, double c) { sovrs(node, 2) += spread ? limit * c / C : limit; });
        }
    }
    if (held == 3) {
        cells([&](int32_t node, size_t, double c) {
            sovd2(node) += c;
            sovrs(node, 2) += c * H;
            sovrs(node, 3) += c * R;
        });
    }
    state() = held;
    a.sovhrm[kk] = static_cast<float>(H);
    a.sovvrm[kk] = static_cast<float>(R);
    a.sovlr[kk] = static_cast<float>(C);
}

// A given flow enters the right-hand side (none out of a dry volume).
void BoundaryTerms::givenFlow() {
    const float q1 = a.ravvri[2 * kk], q2 = a.ravvri[2 * kk + 1];
    double Q = q1 + weight * (static_cast<double>(q2) - q1);
    double R = rate * (static_cast<double>(q2) - q1);
    a.sovhrm[kk] = static_cast<float>(Q);
    a.sovvrm[kk] = static_cast<float>(R);
    a.sovlr[kk] = a.ravlri[kk];
    // A withdrawal whose cell stands at its lower head limit (an inflow at
    // its upper one) stays held there from the sub-step's start: it takes
    // what holding the limit needs, up to its given flow, instead of
    // drawing the cell past the limit and falling back in turn.
    // In a steady run the cell's bottom is a withdrawal's lowest head: a
    // cell that rests dry there (its head within #epsv of the bottom)
    // starts the sub-step with its withdrawal held at the bottom.
    const double mean = Q + 0.5 * dt * R;
    const bool steady = FLOW_STATE.trackSteady;
    const float hb1 = withdrawalFloor(a.ravhri[2 * kk], a.divz[vv], steady), hb2 = a.ravhri[2 * kk + 1];
    // A row given by a divided edge cell: its sub-cells along the edge, each
    // its share of the flow by its conductance, their head weighted so.
    const EdgeCellRows& edge = EDGE_CELLS;
    const bool spread = edge.holds(kk);
    const double total = a.ravlri[kk];
    auto cells = [&](auto term) {
        if (!spread) return term(g, 1.0, total);
        const size_t b = edge.begin(kk), e = edge.end(kk);
        for (size_t i = b; i < e; ++i)
            term(d + edge.cells[i],
                 total > 0.0 ? edge.conductance[i] / total : 1.0 / static_cast<double>(e - b),
                 edge.conductance[i]);
    };
    double head = a.sovh[vv];
    if (spread) {
        head = 0.0;
        cells([&](int32_t node, double w, double) { head += w * a.sovh[static_cast<size_t>(node - d - 1)]; });
    }
    const bool atBottom = steady && hb1 == a.divz[vv] && dryHead(head, hb1, RUN.control.epsv);
    const int32_t held = heldAtStart(mean, head, hb1, hb2, atBottom);
    // One that starts beyond its limit (the cell below a withdrawal's
    // lower limit, above an inflow's upper one) starts off: it takes
    // nothing until the head comes back over the limit.
    const bool beyond =
        held == 5 ? head < hb1 - kHeldLimit && !atBottom && !cutAtBottom(a.ravhri[2 * kk], a.divz[vv], steady)
                  : held == 6 && head > hb2 + kHeldLimit;
    if (beyond) {
        state() = -held;
        return;
    }
    if (held != 0) {
        const double Z = held == 5 ? hb1 : hb2;
        // Held at the bottom, the cell's own head stands there, not that
        // of its open outer faces.
        const double C = held == 5 && cutAtBottom(a.ravhri[2 * kk], a.divz[vv], steady) ? 0.0 : a.ravlri[kk];
        cells([&](int32_t node, double, double c) {
            if (C > 0.0) {
                sovd2(node) += c;
                sovrs(node, 2) += c * Z;
            } else {
                at(a.sovhr1, n, node, 1) = static_cast<float>(Z);
                at(a.sovhr1, n, node, 2) = 0.0f;
            }
        });
        state() = held;
        return;
    }
    if (mean < -1e-20 && dryHead(head, a.divz[vv], RUN.control.epsv)) {
        noteDryWithdrawal(v, k, Q + 0.5 * dt * R);
        Q = R = 0.0;
    }
    cells([&](int32_t node, double w, double) {
        sovrs(node, 2) += w * Q;
        sovrs(node, 3) += w * 0.5 * R;
    });
    state() = 4;
    a.sovhrm[kk] = static_cast<float>(Q);
    a.sovvrm[kk] = static_cast<float>(R);
}

// Kind 9: the conductance, or the flow it is held at (state 7).
void BoundaryTerms::heldKind() {
    const float h1 = a.ravhri[2 * kk], q1 = a.ravvri[2 * kk];
    const double C = a.ravlri[kk];
    if (state() == 7) {
        sovrs(g, 2) += q1;
    } else {
        sovd2(g) += C;
        sovrs(g, 2) += C * h1;
    }
    a.sovhrm[kk] = h1;
    a.sovvrm[kk] = q1;
    a.sovlr[kk] = static_cast<float>(C);
}

// Kind 12: seepage through the unsaturated zone.
bool BoundaryTerms::seepageKind() {
    float& h1 = a.ravhri[2 * kk];
    float& h2 = a.ravhri[2 * kk + 1];
    float& q1 = a.ravvri[2 * kk];
    if (!given(h1)) {
        state() = 12;
        return true;
    }
    if (!prepareSeepage(seepage, a, status)) return false;
    int32_t section = 0;
    float s1 = h1, s2 = h2;
    if (coupled) {
        const int32_t index = MEMORYMOD::required(ARR::georbg, status);
        std::array<int32_t, 1> word{};
        MEMRI2(index, word, 2, 2, k, k, status);
        if (status != 0) return false;
        section = word[0];
        if (section >= 1 && section <= overflow->sections) {
            const size_t s = static_cast<size_t>(section - 1);
            const float B = overflow->base[s], D1 = overflow->depths[2 * s], D2 = overflow->depths[2 * s + 1];
            s1 = D1 > 0.0f ? B + D1 : B;
            s2 = D2 > 0.0f ? B + D2 : B;
            h1 = s1;
            h2 = s2;
        }
    }
    const double diff = static_cast<double>(s2) - s1;
    const float hbEnd = static_cast<float>(s1 + weight * diff + rate * diff * dt);
    float hb = hbEnd;
    const float C = a.ravlri[kk];
    if (ravsick == nullptr) {
        flowStepMissing("RAVSICK", status);
        return false;
    }
    int32_t code = 0, receiver = 0;
    float infiltration = 0.0f, seeped = 0.0f;
    const SeepageColumns columns{a.sovh,        seepage.z,     seepage.dz,   seepage.kf,
                                 seepage.indst, seepage.index, seepage.soil, seepage.store};
    ravsick(v, hb, C, columns, seepage.area, static_cast<float>(dt), code, infiltration, seeped, receiver, status);
    if (status != 0) return false;
    if (coupled && section >= 1 && section <= overflow->sections)
        overflow->infiltration[static_cast<size_t>(section - 1)] = infiltration;
    if (code == 2) {
        q1 = seeped;
        a.ravvri[2 * kk + 1] = seeped;
        if (receiver >= 1 && receiver <= a.counts.ngrid) sovrs(d + receiver, 2) += seeped;
        a.sovvrm[kk] = seeped;
        a.sovhrm[kk] = hbEnd;
        a.sovlr[kk] = C;
        state() = 10 + 100 * receiver;
    } else if (code == 3) {
        sovd2(g) += C;
        sovrs(g, 2) += static_cast<double>(C) * hbEnd;
        a.sovhrm[kk] = hbEnd;
        a.sovvrm[kk] = 0.0f;
        a.sovlr[kk] = C;
        state() = 11;
    }
    return true;
}

}  // namespace

void SOVTKR(const SovtkrArguments& a, int32_t& status) {
    status = 0;
    GEOTIME(1, "sovtkr");
    auto fail = [&]() {
        GEOTIME(2, "sovtkr");
        CATERR("sovtkr");
    };
    const FlowCounts& c = a.counts;
    const int32_t n = c.n, nB = c.nB;
    // 1.
    std::fill(a.sovhr1.begin(), a.sovhr1.begin() + 2 * static_cast<size_t>(n), kNone);
    BoundaryTerms x{a, status};
    x.overflow = &FLOW_STATE.overflow;
    x.coupled = a.overflowExchange && x.overflow->sections > 0;
    if (!overflowRequest(a, status)) return fail();
    std::vector<int32_t>& states = FLOW_STATE.boundaryStates;
    if (states.size() < static_cast<size_t>(nB)) states.resize(static_cast<size_t>(nB), 0);
    x.states = &states;
    x.n = n;
    x.d = c.offset();
    const double span = a.tEnd - a.tStart;
    x.weight = (a.tNow - a.tStart) / span;
    x.rate = 1.0 / span;
    x.dt = a.dt;
    x.ravsick = FLOW_SERVICES.ravsick;
    workingKinds(a, nB);
    for (int32_t k = 1; k <= nB; ++k)
        if (!x.boundary(k)) return fail();
    // The well and lake nodes.
    if (c.nW + c.nL >= 1) {
        wellAndLakeNodeTerms(a, status);
        if (status != 0) return fail();
    }
    GEOTIME(2, "sovtkr");
}
