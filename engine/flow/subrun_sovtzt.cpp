// The non-linear iteration of a flow sub-step: the terms fixed for the
// sub-step, the iteration through the coarse and the fine pass with its
// protocol, and the results of a converged sub-step added to the means of
// the interval.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/register/current_interval.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subrun_balances.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

bool english() {
    return INSTALL.language == 1;
}

// A fixed-point field of the protocol's iteration line: fewer decimals
// where the value does not fit, and the whole number where not even that
// fits (the line grows); a value that is no number by its name.
std::string fixedField(double value, int32_t width, int32_t decimals) {
    return NUMBERFIT::listed(value, width, decimals);
}

// Time unit of the protocol: factor and letter (no letter for calendar
// dates).
double unitFactor() {
    return timeStepFactor(MODEL_TIME.timeUnit);
}

// The terms that stay fixed during the sub-step.
bool fixedTerms(double t0, double t1, double tc, double& dt, int32_t iterations, int32_t nsub,
                CallbackFn callback, int32_t& status) {
    FlowStepState& s = FLOW_STEP;
    const StepCounts c = stepCounts(status);
    if (status != 0) return false;
    // 1. The inflows from the rivers into the lakes begin anew.
    if (c.ns > 0 && s.lakeExchange.size() >= static_cast<size_t>(c.ns) * static_cast<size_t>(c.ns + c.nf)) {
        std::fill(s.lakeExchange.begin() + static_cast<std::ptrdiff_t>(c.ns) * c.ns, s.lakeExchange.end(), 0.0);
    }
    // 2. Conductances.
    runConductances(status);
    if (status != 0) return false;
    // 3. Recharge by the method the arrays ask for.
    runRechargeMethod(tc, dt, status);
    if (status != 0) return false;
    // 4. Exchange with a coupled outside model.
    couplingExchange(tc, dt, iterations, callback, status);
    if (status != 0) return false;
    // 5. Leakage factors of the lake elements.
    lakeLeakageFactors(status);
    if (status != 0) return false;
    // 6. River start values of the interval.
    if (c.nf >= 1 && iterations == 0) {
        int32_t code = 0, node = 0;
        float change = 0.0f;
        SOVFL(tc, dt, code, node, change, RUN.control.epsv, 0, status);
        if (status != 0) return false;
    }
    // 7. Conductances and terms of the coefficient pass.
    const FlowCounts f = flowCounts(status);
    if (status != 0) return false;
    if (!inBlock("sovtk", status, [&]() {
            MEMORYMOD::Binding bind(status);
            auto sovd = bind.view<double>(ARR::sovd);
            auto sovrs = bind.view<double>(ARR::sovrs);
            auto solad = bind.view<double>(ARR::solad);
            if (!holdsFlowCounts(bind)) return false;
            SOVTK(sovd, sovrs, solad, t0, t1, tc, dt, nsub, f.offset(), f.mW + f.mL, callback, status);
            return status == 0;
        }))
        return false;
    // 8. Density terms.
    if (exists(ARR::sovrho) && f.m >= 1) {
        runDensityFlows(status);
        if (status != 0) return false;
    }
    return true;
}

// A volume whose storage terms count it full (the specific storage above
// its top) while its head ended below its top, within the head accuracy
// that keeps a volume in its state, holds in its pores below the top less
// water than the step counted: its head becomes the one that holds the
// counted water, top - S0 T (top - h) / ne, so that what its flows brought
// is what it stores, as the balance counts it.
bool holdCountedWater(std::span<double> solh, int32_t& status) {
    const bool three = exists(ARR::divdzm);
    MEMORYMOD::Binding bind(status);
    auto thickness = bind.view<const float>(three ? ARR::divdzm : exists(ARR::pavdzs) ? ARR::pavdzs : ARR::divdz);
    auto porosity = bind.view<const float>(three ? ARR::pavnes : ARR::pavne);
    auto s0 = bind.view<const float>(ARR::pavs0);
    auto bottom = bind.view<const float>(ARR::divz);
    auto states = bind.view<const int32_t>(ARR::sovzus);
    if (!holdsFlowCounts(bind)) return false;
    const size_t layers = three ? 3 : 1;
    const double e = RUN.control.epsv;
    const size_t n = std::min({solh.size(), bottom.size(), s0.size(), states.size() / 2,
                               thickness.size() / layers, porosity.size() / layers});
    for (size_t v = 0; v < n; ++v) {
        if (states[2 * v + 1] != 4) continue;
        double T = 0.0, ne = 0.0;
        for (size_t k = 0; k < layers; ++k) {
            T += thickness[layers * v + k];
            if (thickness[layers * v + k] > 0.0f) ne = porosity[layers * v + k];
        }
        const double top = static_cast<double>(bottom[v]) + T, h = solh[v];
        if (!(T >= kThin) || !(ne > 0.0) || !(h < top) || !(h > top - 2.0 * e)) continue;
        solh[v] = top - static_cast<double>(s0[v]) * T * (top - h) / ne;
    }
    return true;
}

// The results of a converged sub-step: the heads, the river and node
// closing of the sub-step, the interval means, the flow rates and the lake
// exchanges.
bool converged(double t0, double t1, double tc, double dt, bool first, int32_t& status) {
    const StepCounts c = stepCounts(status);
    if (status != 0) return false;
    const auto nv = static_cast<size_t>(c.nv);
    // The cells held at their ground take the recharge their balances hold.
    if (!takeHeldRecharge(dt, status)) return false;
    // The cells of a steady run held at their bottom take what flows to them.
    if (!takeBottomRecharge(dt, status)) return false;
    // 1. Heads of the sub-step in single precision, each holding the water
    // its storage terms counted.
    if (!inBlock("sovtmp", status, [&]() {
            MEMORYMOD::Binding bind(status);
            auto solha = bind.view<const double>(ARR::solha);
            auto solh = bind.view<double>(ARR::solh);
            auto sovha = bind.view<float>(ARR::sovha);
            auto sovh = bind.view<float>(ARR::sovh);
            if (!holdsFlowCounts(bind)) return false;
            if (!holdCountedWater(solh.first(nv), status)) return false;
            for (size_t v = 0; v < nv; ++v) {
                sovha[v] = static_cast<float>(solha[v]);
                sovh[v] = static_cast<float>(solh[v]);
            }
            return true;
        }))
        return false;
    // 2. Rivers at the end of the sub-step.
    if (c.nf >= 1) {
        int32_t code = 0, node = 0;
        float change = 0.0f;
        SOVFL(tc, dt, code, node, change, RUN.control.epsv, 4, status);
        if (status != 0) return false;
    }
    // 3. Volume counters of the boundary nodes.
    if (c.nn >= 1 && !inBlock("sovvr", status, [&]() {
            MEMORYMOD::Binding bind(status);
            auto ravinr = bind.view<const int32_t>(ARR::ravinr);
            auto sovvr = bind.view<const float>(ARR::sovvr);
            if (!holdsFlowCounts(bind)) return false;
            SOVVKUM(ravinr.first(static_cast<size_t>(c.nn)), sovvr.first(static_cast<size_t>(c.nn)), dt, status);
            // A condition that took water in the sub-step has left its dry
            // spell: it is named again when its cell cannot give it anew.
            std::vector<bool>& named = FLOW_STATE.dryBoundaryNamed;
            for (size_t L = 0; L < named.size() && L < static_cast<size_t>(c.nn); ++L)
                if (sovvr[L] < 0.0f) named[L] = false;
            return status == 0;
        }))
        return false;
    // 4. Time means of the flows over the interval: the boundary flows, then
    // those of the lakes, the volumes, the river elements and GRIMEX.
    const double T = t1 - t0;
    if (c.nb() >= 1 && exists(ARR::sovvr) && exists(ARR::sovvrt)) {
        timeWeightedFlows(dt, t0, t1, status);
        if (status != 0) return false;
    }
    if (!inBlock("sovvrs", status, [&]() {
            struct Mean {
                const char* source;
                const char* mean;
                bool present;
            };
            const Mean means[] = {{ARR::sovvrl, ARR::sovvlt, c.nl() >= 1},
                                  {ARR::sovq, ARR::sovqt, true},
                                  {ARR::sovqfl, ARR::sovqflt, c.nfe >= 1},
                                  {ARR::sovqk, ARR::sovqkt, RUN.control.grimexFirst}};
            for (const Mean& m : means) {
                if (!m.present || !exists(m.source) || !exists(m.mean)) continue;
                MEMORYMOD::Binding bind(status);
                auto source = bind.view<const float>(m.source);
                auto mean = bind.view<float>(m.mean);
                if (!holdsFlowCounts(bind)) return false;
                const auto count = static_cast<int32_t>(std::min(source.size(), mean.size()));
                SOVVRS(source, mean, count, dt, T, first, FLOW_STATE.intervalSums[m.mean], status);
                if (status != 0) return false;
            }
            return true;
        }))
        return false;
    // 5. Flow rates of the sub-step.
    // The flows handed to ArcEGMO: one per exchange entry of the coupling
    // set-up, defined at the first sub-step (the rates clear and fill it).
    if (RUN.arcegmoSwitch >= 1 && !exists(ARR::arcegmq)) {
        const auto entries = static_cast<int32_t>(FLOW_STATE.arcegmoEntries.size());
        int32_t index = 0;
        MEMDEF(ARR::arcegmq, MEMORYMOD::kReal, 4, std::max(entries, 1), 0, 0, 0, index, status);
        if (status == 0) {
            std::vector<float> zeros(static_cast<size_t>(std::max(entries, 1)), 0.0f);
            MEMWTR(index, zeros, status);
        }
        if (status != 0) return false;
    }
    runRates(dt, T, status);
    if (status != 0) return false;
    // 6. and 7. Lake exchanges and lake rates of the sub-step.
    FlowStepState& s = FLOW_STEP;
    if (c.ns >= 1) {
        for (size_t k = 0; k < s.lakeExchange.size() && k < s.lakeExchangeSum.size(); ++k)
            s.lakeExchangeSum[k] = first ? s.lakeExchange[k] : s.lakeExchangeSum[k] + s.lakeExchange[k];
        const double w = dt / T;
        for (size_t k = 0; k < s.lakeRates.size() && k < s.lakeRatesInterval.size(); ++k)
            s.lakeRatesInterval[k] = static_cast<float>(first ? w * s.lakeRates[k]
                                                              : s.lakeRatesInterval[k] + w * s.lakeRates[k]);
    }
    return true;
}

}  // namespace

std::array<std::string, 2> iterationHeader() {
    std::array<std::string, 2> lines;
    if (english()) {
        lines = {" Iteration    Time      Part of     dhmax per iteration    Returncode",
                 "               (x)     time step            (m)           (iterations)"};
    } else {
        lines = {" Iteration    Zeit      Teilzeit-  dhmax pro Iteration     Returncode",
                 "               (x)      schritt             (m)           (Iterationen)"};
    }
    static constexpr char kLetters[] = {'s', 'm', 'h', 'd', 'a'};
    const int32_t unit = MODEL_TIME.timeUnit;
    if (unit >= 1 && unit <= 5)
        lines[1][16] = kLetters[unit - 1];
    else
        lines[1].replace(15, 3, "   ");
    return lines;
}

std::string iterationLine(int32_t iterations, double tc, double dt, float change, std::string_view location,
                          int32_t code, int32_t solverIterations) {
    std::string line = EDIT::I(iterations, 7);
    const int32_t unit = MODEL_TIME.timeUnit;
    if (unit >= 1 && unit <= 5) {
        const double f = unitFactor();
        line += fixedField(tc / f, 12, 2) + fixedField(dt / f, 11, 2);
    } else {
        std::string date(10, ' ');
        double t = tc;
        GEODATD(date, t, 2);
        line += std::string(5, ' ') + FIXEDTEXT::fit(date, 10) + fixedField(dt / 86400.0, 8, 2);
    }
    line += fixedField(change, 9, 1) + " at " + FIXEDTEXT::fit(location, 16) + EDIT::I(code, 7) + " (";
    const int32_t width = solverIterations < 100 ? 2 : solverIterations < 1000 ? 3 : 4;
    line += EDIT::I(solverIterations, width) + ")";
    // 78 characters, or all of a line that grew for a wide number.
    if (line.size() < 78) line.resize(78, ' ');
    return line;
}

void SOVTZT(double t0, double t1, double tc, double& dt, float& limit, float& largest, int32_t& code,
            int32_t& iterations, bool first, CallbackFn callback, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("sovtzt"); };
    FlowStepState& s = FLOW_STEP;
    auto& control = RUN.control;
    const int32_t nsub = exists(ARR::divdzm) ? 3 : 1;
    FLOW_STATE.firstSubStep = first;
    // The fine pass never works coarser than 5e-4 m.
    control.epsm = std::min(control.epsm, 5.0e-4f);

    if (!fixedTerms(t0, t1, tc, dt, iterations, nsub, callback, status)) return fail();
    const StepCounts c = stepCounts(status);
    if (status != 0) return fail();
    // Horizontal (HDD) wells ask for a third pass.
    const bool horizontalWells = BOUNDARY_COUNTS.nh > 0;

    double t5 = dt, t6 = dt;
    int32_t switches = 0, excess = 0, count4 = 0, within = 0;
    bool limitReached = false;
    FLOW_STATE.pass = 0;
    float tolerance = 0.01f;
    int32_t location = 0, solverIterations = 0;
    for (;;) {
        ++within;
        runGhostFlows(within == 1, status);
        if (status != 0) return fail();
        runSovdt(t5, status);
        if (status != 0) return fail();
        if (iterations == 0 && !RUN.unattended) {
            ERRORLOGMOD::OUTMESS("");
            for (const auto& line : iterationHeader()) ERRORLOGMOD::OUTMESS(line);
        }
        limit = 1.0e35f;
        float accuracy = tolerance;
        if (!inBlock("sovlsg", status, [&]() {
                MEMORYMOD::Binding bind(status);
                auto solind = bind.view<const int32_t>(ARR::solind);
                auto solx = bind.view<double>(ARR::solx);
                if (!holdsFlowCounts(bind)) return false;
                auto work = chunk<double>(std::max(c.nw(), 1));
                if (!enoughSpace("SOVIER", status)) return false;
                // Record 1 of the boundary hydrographs: the start of a
                // fresh transient run, before its first solve.
                if (first && iterations == 0 && CURRENT_INTERVAL.row == 1 && s.hydrographContinuation == 0 &&
                    control.flowRegime != 1 && !startBoundaryRows(solind, solx, t5, status))
                    return false;
                SOVLSG({.solind = solind,
                        .solx = solx,
                        .work = work.first(static_cast<size_t>(c.nw())),
                        .watersValue = tc,
                        .t5 = t5,
                        .t6 = t6,
                        .nsub = nsub,
                        .iteration = within,
                        .subStepSolves = iterations - s.subStepSolvesBefore},
                       limit, largest, accuracy, switches, location, code, solverIterations, excess, status);
                return status == 0;
            }))
            return fail();
        if (code == 4 && ++count4 > 32) {
            code = 0;
            if (!limitReached) count4 = 0;
            limitReached = true;
        } else if (code == 4 && limitReached) {
            code = 0;
        }
        if (code == 8 && ++switches > 32) {
            if (!limitReached) switches = 0;
            limitReached = true;
            code = 0;
        }
        ++iterations;
        if (!RUN.unattended) {
            if (s.reportedLake != 0) {
                location = s.reportedLake + c.nwb;
                largest = s.reportedChange;
            }
            if (location >= 1) {
                std::string name;
                GEONAG(location, name, status);
                if (status != 0) return fail();
                s.location = FIXEDTEXT::fit(name, 12);
            }
            const std::string line = iterationLine(iterations, tc, dt, largest, s.location, code, solverIterations);
            s.reportedLake = 0;
            if (s.fullProtocol || code == 0)
                ERRORLOGMOD::OUTMESS(FIXEDTEXT::trimRight(line));
            else
                CONSOLE::writeLine(FIXEDTEXT::trimRight(line));
        }
        if (iterations - s.subStepSolvesBefore > control.iterationLimit) {
            CATMESS("SOVIER", 20, CatValues{}, status);
            if (status == 0) status = 4;
            return fail();
        }
        if (code == 16 || code == 18) {
            s.fullProtocol = false;
            return;
        }
        if (code == 20) {
            if (FLOW_STATE.pass != 1) {
                s.fullProtocol = false;
                return;
            }
            code = 0;
            break;
        }
        if (code != 0) {
            FLOW_STATE.pass = 0;
            tolerance = 0.01f;
            continue;
        }
        if (FLOW_STATE.pass == 0) {
            FLOW_STATE.pass = 1;
            tolerance = control.epsm;
            continue;
        }
        if (FLOW_STATE.pass == 1 && horizontalWells) {
            FLOW_STATE.pass = 2;
            continue;
        }
        // The coarse cells' heads beside finer cells moved with this solve:
        // solve again until they stand, never beyond the step's iterations.
        const bool settled = ghostFlowsSettled(status);
        if (status != 0) return fail();
        if (!settled && iterations - s.subStepSolvesBefore < control.iterationLimit) continue;
        break;
    }
    if (!converged(t0, t1, tc, dt, first, status)) return fail();
    s.fullProtocol = false;
    code = 0;
}
