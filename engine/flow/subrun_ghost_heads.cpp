// The coarse cell's head where a finer cell faces it.
//
// Where a magnifier divides the columns over only part of the rows (or the
// rows over part of the columns, or a layer above or below it is not
// divided), a coarse cell faces several finer cells across one face whose
// centres do not lie opposite its own: upstream and downstream of it in a
// flow along that face. Their connection over the distance across alone
// then passes water from the upstream finer cells through the coarse cell
// to the downstream ones, a path the field does not have, and a uniform
// flow carries too much beside the magnifier. Each such connection takes
// the coarse cell's head at the finer cell's position instead, from the
// coarse cell's own gradient along the face (its neighbours' heads on either
// side): flow = C (h_coarse + g . (p_fine - p_coarse) - h_fine). The
// conductance keeps its two-point value, so the matrix stays symmetric; the
// part g . (p_fine - p_coarse) C is a flow of the connection taken from the
// last heads, renewed before every solve, and the iteration goes on until
// it stands within the head accuracy. A uniform gradient is so exact across
// the border; the flows of the result tables, the transport and the path
// lines carry the same part.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/modelbuild/divier_data.h"
#include "flow_state.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/arrays.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

// The most solves a sub-step repeats for the coarse cells' heads.
constexpr int32_t kGhostRepeats = 50;

// The neighbours on one side of a volume along x or y: their heads and
// positions added up.
struct Side {
    double h = 0.0, p = 0.0;
    int32_t n = 0;
    void add(double head, double position) {
        h += head;
        p += position;
        ++n;
    }
};

double restored(double C) {
    return C < 0.0 ? -1e20 * C : C;
}

}  // namespace

bool ghostHeadFlows(const GhostArrays& a, int32_t nV, size_t before, std::vector<double>& flows) {
    const size_t N = static_cast<size_t>(std::max(nV, 0));
    flows.assign(a.solad.size(), 0.0);
    if (a.indst.size() < 8 * N || a.x.size() < N || a.y.size() < N || a.dx.size() < N || a.dy.size() < N ||
        a.head.size() < N)
        return false;
    // Walks the forward connections (x, y, z) of every volume:
    // visit(i, M, list, connection) for each with a conductance.
    auto each = [&](auto&& visit) {
        size_t l = before;
        for (size_t i = 0; i < N; ++i) {
            const int32_t* rec = &a.indst[8 * i];
            int32_t p = rec[0];
            for (int32_t list = 0; list < 3; ++list)
                for (int32_t q = 0; q < rec[1 + list]; ++q, ++p) {
                    const int32_t M = a.index[static_cast<size_t>(p - 1)];
                    if (M <= 0) continue;
                    const size_t k = l++;
                    if (k >= a.solad.size() || static_cast<size_t>(M) > N) continue;
                    const double C = restored(a.solad[k]);
                    if (C > 0.0 && std::isfinite(C)) visit(i, static_cast<size_t>(M - 1), list, k, C);
                }
        }
    };
    // Which connections join centres that do not lie opposite each other.
    auto offset = [&](size_t i, size_t M, int32_t list, double& ox, double& oy) {
        ox = list == 0 ? 0.0 : a.x[M] - a.x[i];
        oy = list == 1 ? 0.0 : a.y[M] - a.y[i];
        const double sx = 1e-6 * (a.dx[i] + a.dx[M]), sy = 1e-6 * (a.dy[i] + a.dy[M]);
        if (std::fabs(ox) <= sx) ox = 0.0;
        if (std::fabs(oy) <= sy) oy = 0.0;
        return ox != 0.0 || oy != 0.0;
    };
    bool any = false;
    each([&](size_t i, size_t M, int32_t list, size_t, double) {
        double ox = 0.0, oy = 0.0;
        if (!any) any = offset(i, M, list, ox, oy);
    });
    if (!any) return false;
    // Each volume's gradient along x and y from the neighbours it is
    // connected to on either side (one side: to its own centre).
    std::vector<std::array<Side, 4>> sides(N);
    each([&](size_t i, size_t M, int32_t list, size_t, double) {
        if (list == 2) return;
        const auto& pos = list == 0 ? a.x : a.y;
        sides[i][2 * static_cast<size_t>(list)].add(a.head[M], pos[M]);
        sides[M][2 * static_cast<size_t>(list) + 1].add(a.head[i], pos[i]);
    });
    auto gradient = [&](size_t v, int32_t axis) {
        const Side& up = sides[v][2 * static_cast<size_t>(axis)];
        const Side& down = sides[v][2 * static_cast<size_t>(axis) + 1];
        const double own = axis == 0 ? a.x[v] : a.y[v];
        const double h1 = up.n > 0 ? up.h / up.n : a.head[v], p1 = up.n > 0 ? up.p / up.n : own;
        const double h0 = down.n > 0 ? down.h / down.n : a.head[v], p0 = down.n > 0 ? down.p / down.n : own;
        const double span = p1 - p0;
        const double width = axis == 0 ? a.dx[v] : a.dy[v];
        return std::fabs(span) > 1e-6 * width ? (h1 - h0) / span : 0.0;
    };
    each([&](size_t i, size_t M, int32_t list, size_t k, double C) {
        double ox = 0.0, oy = 0.0;
        if (!offset(i, M, list, ox, oy)) return;
        // The coarser of the two along the face: the wider across an x
        // face, the higher across a y face, the larger in plan between
        // layers.
        const double wi = list == 0 ? a.dy[i] : list == 1 ? a.dx[i] : static_cast<double>(a.dx[i]) * a.dy[i];
        const double wM = list == 0 ? a.dy[M] : list == 1 ? a.dx[M] : static_cast<double>(a.dx[M]) * a.dy[M];
        if (wi == wM) return;
        const size_t c = wi > wM ? i : M;
        flows[k] = C * (gradient(c, 0) * ox + gradient(c, 1) * oy);
    });
    return true;
}

namespace {

// The coarse cells' part of the grid's connections at the heads of the last
// solve; false where the model has no connection that needs it.
bool ghostFlowsNow(std::vector<double>& flows, int32_t& status) {
    status = 0;
    const FlowCounts c = flowCounts(status);
    if (status != 0 || c.m < 1 || c.ngrid < 1) return false;
    bool any = false;
    inBlock("sovghf", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto indst = bind.view<const int32_t>(ARR::divindst);
        auto index = bind.view<const int32_t>(ARR::divindex);
        auto solad = bind.view<const double>(ARR::solad);
        auto solx = bind.view<const double>(ARR::solx);
        if (!holdsFlowCounts(bind, indst)) return false;
        const size_t d = static_cast<size_t>(c.offset()), N = static_cast<size_t>(c.ngrid);
        if (solx.size() < d + N) return true;
        any = ghostHeadFlows({.indst = indst,
                              .index = index,
                              .solad = solad.first(std::min(solad.size(), static_cast<size_t>(c.m))),
                              .head = solx.subspan(d, N),
                              .x = DIVIERDATA.xfv,
                              .y = DIVIERDATA.yfv,
                              .dx = DIVIERDATA.dxfv,
                              .dy = DIVIERDATA.dyfv},
                             c.ngrid, static_cast<size_t>(c.mW + c.mL), flows);
        return true;
    });
    return any && status == 0;
}

}  // namespace

void runGhostFlows(bool subStepStart, int32_t& status) {
    status = 0;
    FlowState& s = FLOW_STATE;
    if (subStepStart) s.ghostRepeats = 0;
    if (!ghostFlowsNow(s.ghostFlows, status)) s.ghostFlows.clear();
}

bool ghostFlowsSettled(int32_t& status) {
    status = 0;
    FlowState& s = FLOW_STATE;
    if (s.ghostFlows.empty() || s.ghostRepeats >= kGhostRepeats) return true;
    std::vector<double> now;
    const bool any = ghostFlowsNow(now, status);
    if (status != 0) return true;
    // The change of the coarse heads as the connections see it: the change
    // of their part over the conductance, against the head accuracy.
    double largest = 0.0;
    int32_t countStatus = 0;
    const FlowCounts c = flowCounts(countStatus);
    MEMORYMOD::Binding bind(status);
    auto solad = bind.view<const double>(ARR::solad);
    if (status != 0) return true;
    const size_t m = std::min({now.size(), s.ghostFlows.size(), solad.size()});
    for (size_t k = static_cast<size_t>(std::max(c.mW + c.mL, 0)); any && k < m; ++k) {
        const double C = restored(solad[k]);
        if (C > 0.0) largest = std::max(largest, std::fabs(now[k] - s.ghostFlows[k]) / C);
    }
    if (any && largest <= static_cast<double>(RUN.control.epsm)) return true;
    ++s.ghostRepeats;
    return false;
}
