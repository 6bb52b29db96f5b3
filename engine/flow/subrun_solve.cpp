// The solve step of one non-linear iteration: the linear solver (conjugate
// gradients, or algebraic multigrid for the final pass of a system of more
// than 700000 nodes when the multigrid switch is on and its conductances
// span at most 1e11), then the evaluations
// in their fixed order, each of which may ask for another iteration.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "flow_state.h"
#include "engine/solver/solamgcl.h"
#include "engine/solver/solucg.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

// Systems of more nodes than this may use multigrid in the final pass.
constexpr int32_t kMultigridNodes = 700000;
// The largest ratio of the largest conductance between free nodes to the
// smallest that the multigrid solves: its coarse levels judge couplings
// and vanishing terms against bounds of their own, and do not converge on
// a layer of 1e-16 m/s beside one of 1e-4 m/s (12 orders), where the
// conjugate gradients judge each pivot against its own node's terms.
constexpr double kMultigridSpan = 1e11;
// The most solves of a sub-step that a held horizontal well's moving pipe
// levels ask for.
constexpr int32_t kHeldPipeSolves = 60;

}  // namespace

bool multigridChosen(int32_t n, bool finalPass, bool switchedOn, double span) {
    return finalPass && switchedOn && n > kMultigridNodes && span <= kMultigridSpan;
}

double conductanceSpan(int32_t m) {
    int32_t status = 0;
    MEMORYMOD::Binding bind(status);
    auto solad = bind.optional<const double>(ARR::solad);
    if (status != 0) return 1.0;
    double low = std::numeric_limits<double>::infinity(), high = 0.0;
    const size_t count = std::min(solad.size(), static_cast<size_t>(std::max(m, 0)));
    for (size_t k = 0; k < count; ++k) {
        const double C = solad[k];
        if (!(C > 0.0) || !std::isfinite(C)) continue;
        low = std::min(low, C);
        high = std::max(high, C);
    }
    return high > 0.0 ? high / low : 1.0;
}

void nameSolver(bool multigrid, int32_t n) {
    bool& named = multigrid ? FLOW_STATE.multigridNamed : FLOW_STATE.conjugateGradientsNamed;
    if (named) return;
    named = true;
    CatValues values;
    values.i(n);
    int32_t shown = 0;
    CATMESS("SOLVER", multigrid ? 150 : 140, values, shown);
}

bool solveFlowSystem(int32_t n, int32_t m, bool multigridAllowed, float& tolerance, int32_t& node, int32_t& code,
                     int32_t& iterations, int32_t& status, bool carriesWater) {
    return inBlock("solucg", status, [&]() {
        const bool multigrid = multigridChosen(n, multigridAllowed, RUN.control.multigrid) &&
                               multigridChosen(n, true, true, conductanceSpan(m));
        nameSolver(multigrid, n);
        const int64_t nn = std::max(n, 1), mm = std::max(m, 1);
        auto x = chunk<double>(nn);
        auto ad = chunk<double>(mm);
        auto d = chunk<double>(nn);
        auto rs = chunk<double>(nn);
        auto ind = chunk<int32_t>(2 * mm);
        std::array<std::span<double>, 6> w{};
        std::span<double> wc;
        if (!multigrid) {
            for (auto& v : w) v = chunk<double>(nn);
            wc = chunk<double>(mm);
        }
        if (!enoughSpace("SOVIER", status)) return false;
        if (multigrid) {
            SOLAMGCL(x, ad, d, rs, ind, n, m, tolerance, code, iterations, node, status);
        } else {
            SOLUCG({.x = x,
                    .ad = ad,
                    .d = d,
                    .rs = rs,
                    .ind = ind,
                    .w1 = w[0],
                    .w2 = w[1],
                    .w3 = w[2],
                    .w4 = w[3],
                    .w5 = w[4],
                    .w6 = w[5],
                    .wc = wc,
                    .n = n,
                    .m = m,
                    .carriesWater = carriesWater},
                   tolerance, code, iterations, node, status);
        }
        return status == 0;
    });
}

namespace {

// The boundary evaluation in its block "sovlsr".
bool boundaryEvaluation(std::span<const int32_t> solind, std::span<const double> solx, const FlowCounts& c,
                        double t5, double t6, int32_t& switches, int32_t& status) {
    return inBlock("sovlsr", status, [&]() {
        BoundaryEvaluationArrays a;
        MEMORYMOD::Binding bind(status);
        a.solx = solx;
        a.kinds = bind.view<const int32_t>(ARR::ravhql);
        a.heads = bind.view<float>(ARR::ravhri);
        a.flows = bind.view<float>(ARR::ravvri);
        a.volumes = bind.view<const int32_t>(ARR::ravinr);
        a.conductance = bind.view<const float>(ARR::sovlr);
        const bool copies = exists(ARR::sovrsm);
        a.d = bind.view<const double>(copies ? ARR::sovdm : ARR::sold);
        a.rs = bind.view<const double>(copies ? ARR::sovrsm : ARR::solrs);
        a.solind = solind;
        a.solad = bind.view<const double>(ARR::solad);
        a.sovd = bind.view<double>(ARR::sovd);
        a.sovrs = bind.view<double>(ARR::sovrs);
        a.floor = bind.view<const float>(ARR::divzmn);
        a.bottom = bind.view<const float>(ARR::divz);
        a.sovhr1 = bind.view<float>(ARR::sovhr1);
        if (!holdsFlowCounts(bind)) return false;
        a.H = chunk<float>(c.nB);
        a.F = chunk<float>(c.nB);
        a.balance = chunk<double>(c.n);
        if (!enoughSpace("SOVIER", status)) return false;
        SOVLSR(a, t5, t6, FLOW_STATE.stepStatus, switches, status);
        return status == 0;
    });
}

}  // namespace

bool startBoundaryRows(std::span<const int32_t> solind, std::span<const double> solx, double dt, int32_t& status) {
    const FlowCounts c = flowCounts(status);
    if (status != 0) return false;
    if (c.nB < 1 || !exists(ARR::geoh96) || !exists(ARR::geoq96)) return true;
    return inBlock("sovlsr0", status, [&]() {
        const size_t N = static_cast<size_t>(c.n);
        MEMORYMOD::Binding bind(status);
        auto sovd = bind.view<const double>(ARR::sovd);
        auto sovrs = bind.view<const double>(ARR::sovrs);
        auto solha = bind.view<const double>(ARR::solha);
        auto solad = bind.view<const double>(ARR::solad);
        auto sovhr1 = bind.view<const float>(ARR::sovhr1);
        auto rho = bind.optional<const float>(ARR::sovrho);
        auto heads = bind.view<const float>(ARR::ravhri);
        auto flows = bind.view<const float>(ARR::ravvri);
        BoundaryEvaluationArrays a;
        a.kinds = bind.view<const int32_t>(ARR::ravhql);
        a.volumes = bind.view<const int32_t>(ARR::ravinr);
        a.conductance = bind.view<const float>(ARR::sovlr);
        a.floor = bind.view<const float>(ARR::divzmn);
        a.bottom = bind.view<const float>(ARR::divz);
        if (!holdsFlowCounts(bind)) return false;
        if (sovd.size() < 2 * N || sovrs.size() < 3 * N || solx.size() < N ||
            solha.size() < N - static_cast<size_t>(c.offset()))
            return true;
        // The heads of the start: the levels of the wells and lakes as the
        // first solve begins from them, the volumes' heads of the run's start.
        std::vector<double> x(solx.begin(), solx.begin() + static_cast<std::ptrdiff_t>(N));
        for (size_t i = static_cast<size_t>(c.offset()); i < N; ++i) x[i] = solha[i - static_cast<size_t>(c.offset())];
        // The terms at the start of the first sub-step: the storage terms at
        // the start heads cancel, the terms that change over the sub-step
        // stand at their start values.
        std::vector<double> d(N), rs(N);
        const double inverse = 1.0 / dt;
        for (size_t i = 0; i < N; ++i) {
            d[i] = sovd[i] * inverse + sovd[N + i];
            rs[i] = sovrs[i] * inverse + sovrs[N + i];
        }
        auto givenAt = [&](int32_t node) { return sovhr1[static_cast<size_t>(node - 1)] > kGivenLimit; };
        for (int32_t k = c.mW + c.mL + 1; k <= c.m && !rho.empty(); ++k) {
            const size_t kk = static_cast<size_t>(k - 1);
            if (kk >= rho.size() || rho[kk] == 0.0f) continue;
            const int32_t i = solind[2 * kk], j = solind[2 * kk + 1];
            if (givenAt(i) && givenAt(j)) continue;
            rs[static_cast<size_t>(i - 1)] -= rho[kk];
            rs[static_cast<size_t>(j - 1)] += rho[kk];
        }
        // Copies of what the evaluation may change.
        std::vector<float> givenHeads(heads.begin(), heads.end()), givenFlows(flows.begin(), flows.end());
        std::vector<double> sovdCopy(sovd.begin(), sovd.end()), sovrsCopy(sovrs.begin(), sovrs.end());
        std::vector<float> sovhr1Copy(sovhr1.begin(), sovhr1.end());
        // The boundary nodes' rows, then the wells'.
        std::vector<float> H(static_cast<size_t>(c.nB + c.nW)), F(static_cast<size_t>(c.nB + c.nW));
        std::vector<double> balance(N);
        a.solx = x;
        a.heads = givenHeads;
        a.flows = givenFlows;
        a.d = d;
        a.rs = rs;
        a.solind = solind;
        a.solad = solad;
        a.sovd = sovdCopy;
        a.sovrs = sovrsCopy;
        a.sovhr1 = sovhr1Copy;
        a.H = std::span<float>(H).first(static_cast<size_t>(c.nB));
        a.F = std::span<float>(F).first(static_cast<size_t>(c.nB));
        a.balance = balance;
        SOVLSR0(a, dt, status);
        if (status == 0 &&
            !wellStartRows(x, solind, solad, sovrs, std::span<float>(H).subspan(static_cast<size_t>(c.nB)),
                           std::span<float>(F).subspan(static_cast<size_t>(c.nB)), status))
            return false;
        // A river element's stage and exchange come from the river's own
        // routing, which the first sub-step computes: its start stays
        // unrecorded, so that the first record takes the values after the
        // first accepted sub-step.
        if (status == 0 && exists(ARR::bgvschl) && dimension(ARR::bgvschl, 1) >= 2) {
            const int32_t elements = std::max(dimension(ARR::bgvschl, 2), 0);
            std::vector<int32_t> nodes(static_cast<size_t>(elements));
            if (elements > 0) MEMRI2(MEMORYMOD::required(ARR::bgvschl, status), nodes, 2, 2, 1, elements, status);
            for (const int32_t node : nodes)
                if (node >= 1 && node <= c.nB) H[static_cast<size_t>(node - 1)] = F[static_cast<size_t>(node - 1)] = 0.0f;
        }
        if (status == 0) SOVRST0(H, F, status);
        return status == 0;
    });
}

namespace {

// The head evaluation in its block "sovlsa".
bool headEvaluation(std::span<const int32_t> solind, std::span<double> solx, const FlowCounts& c,
                    float admissible, double t6, int32_t nsub, int32_t iteration, float& largest, int32_t& node,
                    int32_t& status) {
    return inBlock("sovlsa", status, [&]() {
        const bool three = nsub == 3;
        HeadArrays a;
        MEMORYMOD::Binding bind(status);
        a.thickness = bind.view<const float>(three              ? ARR::divdzm
                                                       : exists(ARR::pavdzs) ? ARR::pavdzs
                                                                          : ARR::divdz);
        a.bottom = bind.view<const float>(ARR::divz);
        a.floor = bind.view<const float>(ARR::divzmn);
        a.states = bind.view<int32_t>(ARR::sovzus);
        a.solh = bind.view<double>(ARR::solh);
        a.solh0 = bind.view<const double>(ARR::solh0);
        a.solx = solx;
        a.ground = bind.optional<const float>(ARR::pavgela);
        a.porosity = bind.view<const float>(three ? ARR::pavnes : ARR::pavne);
        a.s0 = bind.view<const float>(ARR::pavs0);
        a.area = bind.view<const float>(ARR::divdf);
        // The dry flags of the build's air volumes; a model built without
        // them has none.
        if (status == 0 && exists(ARR::pavlluft))
            a.dryFlags = MEMORYMOD::lockViewBytes(ARR::pavlluft, MEMORYMOD::kLogical, 1, status);
        a.sovd = bind.view<double>(ARR::sovd);
        a.sovrs = bind.view<double>(ARR::sovrs);
        a.sovq = bind.view<float>(ARR::sovq);
        a.sovqgw = bind.optional<float>(ARR::sovqgw);
        if ((RUN.control.terrain && !a.ground.empty()) || holdsAtBottom()) {
            // The equations as solved, before the given heads replaced
            // their nodes' terms (the copies, and given heads, exist where
            // the model has boundaries, wells or waters).
            const bool copies = c.nB + c.nW + c.nL != 0 && exists(ARR::sovrsm);
            a.solind = solind;
            a.solad = bind.view<const double>(ARR::solad);
            a.diagonal = bind.view<const double>(copies ? ARR::sovdm : ARR::sold);
            a.rhs = bind.view<const double>(copies ? ARR::sovrsm : ARR::solrs);
            if (copies) a.sovhr1 = bind.optional<const float>(ARR::sovhr1);
        }
        if (c.nB >= 1) {
            a.volumes = bind.view<const int32_t>(ARR::ravinr);
            a.flows = bind.view<float>(ARR::ravvri);
            a.sovhrm = bind.view<const float>(ARR::sovhrm);
            a.sovvrm = bind.view<const float>(ARR::sovvrm);
        }
        if (!holdsFlowCounts(bind) || !bind.holdsIfBound(ARR::pavlluft, a.dryFlags, DIVIERDATA.nvol)) return false;
        SOVLSA(a, admissible, t6, nsub, iteration, largest, node, FLOW_STATE.stepStatus, status);
        return status == 0;
    });
}

}  // namespace

void SOVLSG(const SolveStepInput& input, float& admissible, float& largest, float& tolerance,
            int32_t& switches, int32_t& node, int32_t& code, int32_t& solverIterations, int32_t& lakeRepeats,
            int32_t& status) {
    const auto& [solind, solx, work, watersValue, t5, t6, nsub, iteration, subStepSolves] = input;
    status = 0;
    FlowState& state = FLOW_STATE;
    auto fail = [&]() { CATERR("sovlsg"); };
    const FlowCounts c = flowCounts(status);
    if (status != 0) return fail();
    // 1.
    if (iteration == 1) state.watersPhase = 1;
    const int32_t levelNodes = c.nW + c.nL;
    // 2. - 3.
    if (!solveFlowSystem(c.n, c.m, FLOW_STATE.pass == 1, tolerance, node, code, solverIterations, status,
                         FLOW_STATE.pass >= 1))
        return fail();
    if (code == kSolverFailed) {
        largest = tolerance;
        admissible = 0.0f;
        return;
    }
    // 4.
    state.stepStatus = 0;
    // 5. Level nodes of wells and lakes.
    if (levelNodes > 0) {
        inBlock("sovlsv", status, [&, &solx = solx, &t5 = t5, &work = work]() {
            SOVLSV(solx, work, t5, RUN.control.epsv, state.stepStatus, lakeRepeats, status);
            return status == 0;
        });
        if (status != 0) return fail();
        code = std::max(code, state.stepStatus);
    }
    // 6. Waters.
    if (c.nR > 0 && (state.watersRepeat || state.watersPhase < 3)) {
        if (iteration > 14) state.watersPhase = 3;
        SOVFL(watersValue, t5, state.stepStatus, node, largest, RUN.control.epsv, state.watersPhase, status);
        if (status != 0) return fail();
        if (state.watersPhase == 1) {
            state.watersPhase = 2;
        } else {
            state.watersRepeat = false;
            if (state.stepStatus == 0 && state.watersPhase < 3) {
                state.watersPhase = 3;
                state.watersRepeat = true;
                state.stepStatus = kWatersRepeat;
            } else if (state.stepStatus != 0 && iteration < 15) {
                state.watersPhase = 2;
            }
        }
        code = std::max(code, state.stepStatus);
    }
    // 7. Lake coupling (and the pipe hydraulics of horizontal wells).
    if (levelNodes > 0) {
        inBlock("sovlsk", status, [&, &solind = solind, &solx = solx, &t5 = t5, &work = work]() {
            SOVLSK(t5, solx, solind, work, RUN.control.epsv, switches, state.stepStatus, status);
            if (status == 0 && state.stepStatus == kConditionSwitched) ++switches;
            if (status != 0) return false;
            // The pipes of the horizontal wells for the new heads: the pipe
            // levels the next solve couples the cells to, and the level at
            // which each well delivers its rate from these heads.
            if (BOUNDARY_COUNTS.nh > 0 && horizontalWellCount(c, status) > 0) {
                MEMORYMOD::Binding bind(status);
                auto elevations = bind.optional<const float>(ARR::bgvbso);
                auto levels = bind.view<float>(ARR::sovhbl);
                if (!holdsFlowCounts(bind) || elevations.empty() || !exists(ARR::sovdrv)) return status == 0;
                if (!horizontalWellPipes(c, elevations, levels, status)) return false;
                // A held pipe's levels (a well held at its given level or at
                // a level limit) that still move ask for another solve,
                // while the sub-step's solves (all its attempts) stay below
                // half its iterations: the other half stays for the rest of
                // the sub-step (a model that ran with few iterations runs).
                if (heldPipeLevelMove() > RUN.control.epsv && iteration <= kHeldPipeSolves &&
                    subStepSolves < RUN.control.iterationLimit / 2)
                    state.stepStatus = std::max(state.stepStatus, kLakeLevelMoved);
            }
            return status == 0;
        });
        if (status != 0) return fail();
        code = std::max(code, state.stepStatus);
    }
    // 8. Boundary evaluation.
    if (c.nB > 0) {
        if (!boundaryEvaluation(solind, solx, c, t5, t6, switches, status)) return fail();
        code = std::max(code, state.stepStatus);
        if (code == kLakeOutOfRange) return;
    }
    // 9. Head evaluation.
    if (!headEvaluation(solind, solx, c, admissible, t6, nsub, iteration, largest, node, status)) return fail();
    code = std::max(code, state.stepStatus);
}
