#include "subrun_steady.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/model_time.h"
#include "foundation/store/memory.h"
#include "foundation/utilities/geoutil.h"
#include "engine/modelbuild/subbld_work.h"
#include "flow_state.h"
#include "subrun_balances.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"

using namespace SUBBLDWORK;

namespace {

// The finest balance error of a steady iteration that is taken as its
// solution when the error no longer falls, %: the balance shows two
// decimals, and its sums are single precision.
constexpr float kFinestSteadyError = 0.01f;
// The balance error a steady run accepts when no accuracy is given, %.
constexpr float kSteadyTolerance = 1.0f;
// The share of the flows that enter and leave the cells from outside below
// which an imbalance is of no account: what the steady solves leave of the
// cells' net flows (their residuals' share of those flows, at most a
// hundred-thousandth), the resolution of the solver.
constexpr double kNegligibleShare = 1e-5;
// The share by which a repetition's imbalance must fall below the one's
// before for the model to count as still settling: well above what the
// single precision sums of the balance leave of an imbalance that holds.
constexpr float kSettlingFall = 0.01f;
// The share by which a balance error must fall below the one's before to
// have fallen at all: some eight units of single precision's last place.
constexpr double kErrorDigits = 1e-6;

// True when a repetition's error (%) fell below the one's before of itself:
// beyond its last digits, and by at least a tenth of the share by which the
// imbalance fell. A model coming to rest at a given head keeps its 200 %
// (a little less, for the guard against no flow, moving in its last digits)
// while its imbalance falls by per cents a repetition: its error does not
// fall, its model settles. The first repetition's error fell from none.
bool errorFellItself(float before, float error, float imbalanceBefore, float imbalance) {
    if (!(error < before)) return false;
    if (before > 1e37f) return true;
    const double fall = (static_cast<double>(before) - error) / before;
    const double imbalanceFall =
        imbalanceBefore > 0.0f ? (static_cast<double>(imbalanceBefore) - imbalance) / imbalanceBefore : 0.0;
    return fall > kErrorDigits && fall >= 0.1 * imbalanceFall;
}

// Starts (on) or ends (off) the watch of a flow step's dry cells; false.
bool watchDryCells(bool on) {
    FlowState& state = FLOW_STATE;
    int32_t countStatus = 0;
    const FlowCounts c = flowCounts(countStatus);
    state.trackSteady = on;
    state.dropped = {};
    state.swing = {};
    if (on)
        state.restedDry.assign(static_cast<size_t>(std::max(c.ngrid, 0)), 0);
    else
        state.restedDry.clear();
    return false;
}

// What the flow step just taken did with its dry cells.
DryCells dryCells() {
    const FlowState& state = FLOW_STATE;
    DryCells d;
    for (size_t v = 0; v < state.restedDry.size(); ++v) {
        if (state.restedDry[v] == 0) continue;
        if (d.resting++ == 0) d.firstResting = static_cast<int32_t>(v) + 1;
    }
    d.withdrawals = state.dropped.count;
    d.withdrawalVolume = state.dropped.volume;
    d.withdrawalBoundary = state.dropped.boundary;
    d.withdrawalRate = state.dropped.rate;
    return d;
}

// What the water of the cells that rested dry on their floor swung by over
// the repetition's second half, m3, each at most by what it holds within
// the dry height: such a cell passes nothing to its lower neighbour until
// its water rises above that height, so that its own water is no steady
// quantity. What it held beyond that height came and went as a wet cell's
// flows, and what every other cell stored or released over the span is an
// imbalance: a withdrawal taken in its cell's wet sub-steps alone takes
// its mean, which differs from what the given heads bring by what the cell
// stored or released over the span.
double dryCellsSwing() {
    const FlowState& state = FLOW_STATE;
    const FlowState::Swing& s = state.swing;
    if (!s.seen) return 0.0;
    double sum = 0.0;
    for (size_t v = 0; v < state.restedDry.size() && v < s.low.size(); ++v)
        if (state.restedDry[v] != 0) sum += std::min(s.high[v] - s.low[v], s.dry[v]);
    return sum;
}

// Of the cells of d that rested dry on their floor, those that no
// withdrawal held there: their count and the first. False after a failure.
bool restingFree(DryCells& d, int32_t& status) {
    const FlowState& state = FLOW_STATE;
    d.restingFree = d.firstRestingFree = 0;
    if (d.resting == 0) return true;
    std::vector<uint8_t> held(state.restedDry.size(), 0);
    if (!markHeldAtBottom(held, status)) return false;
    for (size_t v = 0; v < state.restedDry.size(); ++v) {
        if (state.restedDry[v] == 0 || held[v] != 0) continue;
        if (d.restingFree++ == 0) d.firstRestingFree = static_cast<int32_t>(v) + 1;
    }
    return true;
}

// A given withdrawal that its cell cannot give is held at the cell's
// bottom and takes what flows to it (VELDRA 74 names the first, before the
// message that ends the iteration, whether it found a steady state or not).
void heldWithdrawals() {
    int32_t noted = 0;
    noteCutWithdrawals(noted);
}

// Another withdrawal that a dry cell cannot give (of recharge, of a
// boundary held at its flow limit) is taken whole in the sub-steps in
// which the cell is wet and not at all in the others: the steady flows
// hold the mean of what it took, and VELDRA 72 says so, naming the first.
void droppedWithdrawals(const DryCells& d, bool unsettled = false) {
    if (d.withdrawals == 0) return;
    CatValues w;
    w.i(d.withdrawals)
        .r(static_cast<float>(d.withdrawalRate * timeUnitFactor(MODEL_TIME.flowUnit)))
        .a(flowUnitText(MODEL_TIME.flowUnit), 4)
        .a(d.withdrawalBoundary == 0 ? std::string("recharge") : boundaryName(d.withdrawalBoundary), 16);
    volumePlace(w, d.withdrawalVolume);
    int32_t shown = 0;
    CATMESS("VELDRA", 72, w, shown);
    // Such a withdrawal keeps the balance from closing however long the
    // span: VELDRA 71 says so, with what flows to its cell.
    if (unsettled)
        noteUnsettlingWithdrawals(d.withdrawals, d.withdrawalVolume, d.withdrawalBoundary, d.withdrawalRate, shown);
}

// The flow (m3/s) that the solver's head tolerance #epsm leaves in the
// cells' exchange with the outside: #epsm times the conductances of the
// last solve through which the free nodes exchange water with given heads
// (the couplings to them) and with the outside (leakage, rivers, drains:
// the own terms beside the storage). Heads resolved to #epsm resolve those
// flows no finer.
double resolvedExchange(int32_t& status) {
    double conductance = 0.0;
    inBlock("steadyfloor", status, [&]() {
        const FlowCounts c = flowCounts(status);
        if (status != 0) return false;
        MEMORYMOD::Binding bind(status);
        auto sovd = bind.optional<const double>(ARR::sovd);
        auto sovhr1 = bind.optional<const float>(ARR::sovhr1);
        auto solad = bind.optional<const double>(ARR::solad);
        if (status != 0) return false;
        const size_t N = static_cast<size_t>(std::max(c.n, 0));
        if (sovd.size() < 2 * N || sovhr1.size() < N) return true;
        for (size_t i = 0; i < N; ++i)
            if (!(sovhr1[i] > SUBRUNWORK::kGivenLimit) && std::isfinite(sovd[N + i]))
                conductance += std::fabs(sovd[N + i]);
        for (double C : solad)
            if (C < 0.0 && std::isfinite(C)) conductance += -1e20 * C;
        return true;
    });
    return static_cast<double>(RUN.control.epsm) * conductance;
}

// The share (%) of a flow (m3/s) against the model's flows from outside,
// in - out, as the balance error takes it: 200 % of no flows where it is
// above 0.
double shareOfFlows(double flow, float turnover) {
    if (turnover > 0.0f) return flow * 200.0 / turnover;
    return flow > 0.0 ? 200.0 : 0.0;
}

bool copyArray(std::string_view from, std::string_view to, int32_t& status) {
    MEMCOP(MEMORYMOD::required(from, status), MEMORYMOD::required(to, status), status);
    return status == 0;
}

}  // namespace

bool SteadyStop::after(float error, float epsst, bool settling) {
    const float x = std::fabs(error);
    if (epsst > x) return true;
    if (!(x < previous) && !settling) {
        if (worseOnce) return true;
        worseOnce = true;
    }
    previous = x;
    return false;
}

bool SteadyEnd::stillSettling() const {
    // The error is the water the cells still store or release (not what
    // the solves leave unresolved), and that water still falls. A
    // withdrawal that its dry cell cannot give is taken in the cell's wet
    // sub-steps alone, so that what it takes jumps between repetitions: a
    // fall of the imbalance then says nothing of a model coming to rest.
    return dry.withdrawals == 0 && repetitions >= 2 && storing >= 0.5f * error && previousImbalance > 0.0f &&
           lastImbalance < (1.0f - kSettlingFall) * previousImbalance && !noAccount;
}

float SteadyEnd::restShare() const {
    if (!oneSided || !stillSettling()) return -1.0f;
    const double r = static_cast<double>(lastImbalance) / previousImbalance;
    const double remaining = lastImbalance * r / (1.0 - r);
    return static_cast<float>(100.0 * remaining / (passed + remaining));
}

bool SteadyEnd::atRest(float tolerance) const {
    const float share = restShare();
    return share >= 0.0f && share < tolerance;
}

bool SteadyEnd::flowsDrifting(float tolerance) const {
    if (repetitions < static_cast<int32_t>(inflows.size()) || oneSided || dry.withdrawals != 0 || dry.resting != 0)
        return false;
    const double first = inflows.front(), middle = inflows[inflows.size() / 2], last = inflows.back();
    const double before = middle - first, change = last - middle;
    const double digits = kErrorDigits * last;
    if (!(last > 0.0) || !(std::fabs(before) > digits) || !(std::fabs(change) > digits)) return false;
    if ((before > 0.0) != (change > 0.0)) return false;
    const double r = change / before;
    if (!(r < 1.0)) return false;
    return 100.0 * std::fabs(change) * r / (1.0 - r) >= 0.5 * tolerance * last;
}

float steadyTolerance(float epsst) {
    return epsst < 1e37f ? std::max(epsst, kFinestSteadyError) : kSteadyTolerance;
}

bool STEADYREPEATS(CallbackFn callback, float t1, float t2, SteadyEnd& end, int32_t& status) {
    auto& control = RUN.control;
    const int32_t nn = BOUNDARY_COUNTS.ns, nwb = BOUNDARY_COUNTS.nw, ns = BOUNDARY_COUNTS.nl;
    // The repetitions are bounded by the iteration limit, with the default
    // that the flow step gives a limit below 1: a steady run always takes
    // its flow step.
    if (control.iterationLimit < 1) control.iterationLimit = 100;
    struct Watch {
        Watch() { FLOW_STATE.shortWellsDeferred = true; }
        ~Watch() {
            watchDryCells(false);
            FLOW_STATE.shortWellsDeferred = false;
        }
    } watch;
    SteadyStop stop;
    end = SteadyEnd{};
    end.ranOut = true;
    for (int32_t iteration = 1; iteration <= control.iterationLimit; ++iteration) {
        end.repetitions = iteration;
        // Each repetition's balance starts anew from the heads the last one
        // left, so that the run's closing balance is its last repetition's,
        // however the repetitions end (the limit of #iterat too).
        if (iteration > 1) WATER_BALANCE.startStorage = 0.0;
        CURRENT_INTERVAL.t1 = t1;
        CURRENT_INTERVAL.t2 = t2;
        CURRENT_INTERVAL.row = 1;
        FLOW_STEP.boundaryRows = true;
        watchDryCells(true);
        GEOCSP2(GEOFIL, "geofil", callback, status);
        if (status != 0) return false;
        DryCells dry = dryCells();
        if (!restingFree(dry, status)) return false;
        int32_t geotim = 0;
        MEMDEF(ARR::geotim, MEMORYMOD::kReal, 4, 3, 0, 0, 0, geotim, status);
        if (status != 0) return false;
        std::array<int32_t, 3> words{};
        std::memcpy(&words[0], &CURRENT_INTERVAL.t1, 4);
        std::memcpy(&words[1], &CURRENT_INTERVAL.t2, 4);
        words[2] = CURRENT_INTERVAL.row;
        MEMWI1(geotim, words, 1, 3, status);
        if (status != 0 || !copyArray(ARR::sovh, ARR::sovha, status)) return false;
        // The water the cells still store or release, cell by cell: the
        // repetitions of #epsst go on until every cell has settled; the one
        // step of the default is judged by its sums and says when its cells
        // have not settled.
        const StepBalance& step = BALANCES.last;
        const double storing = step.dt > 0.0 ? step.changeMagnitude / step.dt : 0.0;
        const bool repeated = control.epsst < 1e37f;
        // A cell that rests dry on its floor passes nothing to its lower
        // neighbour until its water rises above the dry height, and then
        // passes the water of that neighbour's half thickness: its flow
        // jumps, so that its heads and those around it swing over the span
        // between dry and wet sub-steps, and no repetition ends where the
        // one before did. The flows of the span are their means over the
        // swings, and the model's balance of those means (its sum of the
        // cells' net flows) judges the repetition, beyond what the water of
        // the cells resting dry swings by within their dry height over the
        // second half of the span: what any other cell stores or releases
        // over the span is an imbalance.
        end.dry = dry;
        float error = 0.0f;
        const double swung = dry.resting > 0 && step.dt > 0.0 ? dryCellsSwing() / step.dt : 0.0;
        GEOBIL(error, status, repeated && dry.resting == 0 ? storing : 0.0, repeated ? swung : 0.0);
        if (status != 0) return false;
        end.error = std::fabs(error);
        end.previousImbalance = end.lastImbalance;
        end.lastImbalance = STEADY_IMBALANCE;
        end.passed += STEADY_IMBALANCE;
        end.oneSided = STEADY_IMBALANCE > 0.0f && (STEADY_INFLOW == 0.0f || STEADY_OUTFLOW == 0.0f);
        if (iteration == 1) end.firstImbalance = STEADY_IMBALANCE;
        const double cells = shareOfFlows(storing, STEADY_TURNOVER);
        // What the repetition stored or released: cell by cell, or in all
        // where each cell's change is below what its head's single
        // precision shows (heads that no longer move by a repetition).
        const double stored = step.dt > 0.0 ? std::max(storing, std::fabs(step.change) / step.dt) : 0.0;
        end.storing = static_cast<float>(std::min(shareOfFlows(stored, STEADY_TURNOVER), 999.99));
        // An imbalance of no account: the water the cells still store or
        // release, cell by cell beyond what the rounding of their single
        // precision heads stores, below what the solves leave of the
        // flows that enter and leave the cells from outside (a
        // hundred-thousandth of them, the storage with them), and their net
        // flow below that share or below what the solver's head tolerance
        // leaves of the cells' exchange with the outside, whichever is
        // larger. No fixed amount: a model of little flow is judged by its
        // own flows as any other.
        const double exchange = resolvedExchange(status);
        if (status != 0) return false;
        const double share =
            kNegligibleShare * (static_cast<double>(STEADY_INFLOW) + STEADY_OUTFLOW + (repeated ? storing : 0.0));
        const double net = std::max(0.0, std::fabs(static_cast<double>(STEADY_INFLOW) - STEADY_OUTFLOW) -
                                              (repeated && std::isfinite(swung) ? swung : 0.0));
        const double held = repeated && dry.resting == 0 ? storing : 0.0;
        end.negligible = static_cast<float>(share);
        end.noAccount = held < share && net < std::max(share, exchange);
        if (!repeated && end.error < kSteadyTolerance) {
            if (cells >= kSteadyTolerance && storing >= end.negligible) {
                CATMESS("VELDRA", 76, CatValues().r(static_cast<float>(std::min(cells, 999.99))), status);
                if (status != 0) return false;
            }
        }
        // A model still coming to rest goes on repeating whatever its error
        // does, until it settles within its tolerance, its imbalance stops
        // falling or the repetitions run out; one whose flows all pass one
        // way ends where what it has still to give up or take up is below
        // the tolerance's share of its way to rest.
        end.errorFell = errorFellItself(stop.previous, end.error, end.previousImbalance, end.lastImbalance);
        const bool settling = repeated && end.stillSettling();
        std::rotate(end.inflows.begin(), end.inflows.begin() + 1, end.inflows.end());
        end.inflows.back() = STEADY_INFLOW;
        const bool drifting = repeated && end.flowsDrifting(steadyTolerance(control.epsst));
        if ((stop.after(error, control.epsst, settling) ||
             (repeated && end.atRest(steadyTolerance(control.epsst)))) &&
            !drifting)
            end.ranOut = false;
        // A well held short of its withdrawal is named with what it takes
        // in the last repetition, the take of the steady state.
        if (!end.ranOut || iteration == control.iterationLimit) {
            FLOW_STATE.shortWellsDeferred = false;
            noteShortWells(status);
            if (status != 0) return false;
            if (!end.ranOut) break;
        }
        if (exists(ARR::sovne) && !copyArray(ARR::sovne, ARR::pavne, status)) return false;
        // Each lake's computed level is its boundary level in the next
        // repetition.
        for (int32_t j = 1; j <= ns; ++j) {
            float level = 0.0f;
            MEMRR1(MEMORYMOD::required(ARR::sovhr, status), std::span<float>(&level, 1), nn + nwb + j, nn + nwb + j,
                   status);
            if (status == 0)
                MEMWR1(MEMORYMOD::required(ARR::geobgh, status), std::span<const float>(&level, 1), nwb + j, nwb + j,
                       status);
            if (status != 0) return false;
        }
    }
    return true;
}

bool STEADYSOLVED(const SteadyEnd& end, int32_t& status, DryCells* shown) {
    // An iteration that ends with a balance error at or above its tolerance
    // has no steady solution. Under #epsst, which asks for one, its heads
    // are not written as one, and the message says why the repetitions
    // ended. The one flow step of the default is the run's result: its
    // heads are written, with the warning that they are not steady. An
    // imbalance of no account (SteadyEnd::noAccount) is none: a model at
    // rest whose heads agree to the solver's head tolerance has net flows
    // of that size, whatever their share of its other flows.
    const float accuracy = steadyTolerance(RUN.control.epsst);
    if (end.error < 0.0f || accuracy > end.error || end.noAccount) {
        heldWithdrawals();
        droppedWithdrawals(end.dry);
        // The cells resting dry, without those held at their bottom by a
        // withdrawal, which VELDRA 74 names. The runs of an identification
        // name their dry cells where they differ from those the last one
        // named.
        const DryCells& dry = end.dry;
        if (dry.restingFree == 0) return true;
        if (shown != nullptr) {
            if (shown->restingFree == dry.restingFree && shown->firstRestingFree == dry.firstRestingFree) return true;
            *shown = dry;
        }
        CatValues cells;
        volumePlace(cells.i(dry.restingFree), dry.firstRestingFree);
        CATMESS("VELDRA", 79, cells, status);
        return status == 0;
    }
    if (!(RUN.control.epsst < 1e37f)) {
        CATMESS("VELDRA", 78, CatValues().r(std::min(end.error, 999.99f)), status);
        return status == 0;
    }
    CatValues v;
    v.r(end.error).r(accuracy);
    if (!end.ranOut && end.atRest(accuracy)) {
        // Come to rest without flow: the heads written are the last
        // repetition's, with the imbalance of the first and the last in the
        // model's flow unit and the share of its way still to go.
        const float factor = static_cast<float>(timeUnitFactor(MODEL_TIME.flowUnit));
        const std::string_view unit = flowUnitText(MODEL_TIME.flowUnit);
        v.i(end.repetitions)
            .r(end.firstImbalance * factor)
            .a(unit, 4)
            .r(end.lastImbalance * factor)
            .a(unit, 4)
            .r(end.restShare());
        CATMESS("VELDRA", 73, v, status);
        return status == 0;
    }
    // The repetitions ran out while the error still fell (VELDRA 77), or
    // the error no longer fell (VELDRA 75): a model whose flows all pass
    // one way keeps its 200 % while it comes to rest, and one whose
    // repetitions ran out on its way there needs a longer span.
    const bool ranOutFalling = end.ranOut && end.errorFell;
    if (ranOutFalling) {
        v.i(end.repetitions);
    } else {
        v.r(end.storing);
    }
    heldWithdrawals();
    CATMESS("VELDRA", ranOutFalling ? 77 : 75, v, status);
    droppedWithdrawals(end.dry, true);
    if (status == 0) status = 4;
    return false;
}
