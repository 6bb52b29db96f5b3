// The sub-step loop of the transport step: carries every component from
// the start t0 to the end t1 of the interval in sub-steps of adaptive
// length. Each sub-step evaluates the decay rates and solves every
// component; two change criteria judge it, and a sub-step that changed the
// concentrations too much (or whose sorption equilibrium did not converge)
// is repeated shorter from the state it started from. An accepted sub-step
// is committed, the stability bound proposes the next length and pairs up
// volumes to be combined, and the concentrations of combined volumes are
// averaged.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "foundation/register/current_interval.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/migdata.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "engine/flow/subrun_step.h"
#include "transport.h"
#include "engine/flow/subrun_flow.h"
#include "transport_kernels.h"
#include "foundation/base/utilit90.h"

namespace TRANSPORT {

namespace {

constexpr float kAcceptedLength = 60.0f;    // a sub-step this short is always accepted
constexpr double kLongestGrowth = MIGDATA::kLongestSubStepGrowth;
constexpr double kShortestRepeat = 1.0;       // a sorption failure below this length ends the run

// Differences between concentrations below this part of their own size
// are rounding, no front: that of the arithmetic (three closed cells at 1
// kg/m3 differed by 2e-16 kg/m3 after a sub-step and by 1e-14 after a
// thousand, and a sub-step that followed them was cut to a fraction of its
// length again and again), and that of the single precision in which the
// flows, the heads and the saved concentrations are held (a few 1e-8 of
// the concentration). A sub-step choice that followed the latter differed
// between a run and its restart, which starts from the saved state: a strip
// flushed to within 6e-9 of its inflow's concentration took 60 sub-steps in
// an interval of the run through and 49 in the restart, where that 6e-9 was
// rounded away and the water formed from the saved heads differed by 5e-9
// of itself from the run's.
constexpr double kRoundingLevel = 1e-6;

// The extremes of the committed and the new concentrations of a component
// over the active volumes.
struct Extremes {
    double maxNew = 0.0, minNew = 1e38, maxOld = 0.0, minOld = 1e38;
    double rangeNew() const { return maxNew - minNew; }
    double rangeOld() const { return maxOld - minOld; }
    // True when a range of the component's concentrations is no more than
    // their rounding: the component is uniform, and neither the range
    // criterion nor the flags of the stability bound follow it.
    bool flat(double range) const {
        const double scale = std::max({std::fabs(maxNew), std::fabs(minNew), std::fabs(maxOld), std::fabs(minOld)});
        return !(range > kRoundingLevel * scale);
    }
};

// The decay rates of component k (1-based) into column k of the rates and
// into the rate pairs; true when the rule is one whose rates the decay-rate
// log lists.
bool decayRates(const StepArrays& a, size_t n, int32_t k, std::span<const double> concentration,
                std::span<float> rates) {
    int32_t status = 0;
    const size_t R = static_cast<size_t>(std::max(RUN.control.transport.nisot, 0));
    if (!a.isotherms.empty()) {
        const std::span<const float> records =
            a.isotherms.size() >= static_cast<size_t>(k) * R * kIsothermWords
                ? a.isotherms.subspan(static_cast<size_t>(k - 1) * R * kIsothermWords, R * kIsothermWords)
                : std::span<const float>{};
        // A record without a decay rate leaves the volume to "#lambda".
        const float constant = TRANSPORT_STATE.decayConstants[static_cast<size_t>(k - 1)];
        if (RUN.control.transport.monod) {
            TRALAMO(a.active, concentration, a.paviso, records, k, a.ratePairs, rates, status);
            decayWhereTheTableGivesNone(a.active, a.paviso, records, true, constant, a.ratePairs, rates);
            return false;
        }
        TRALAM(a.active, concentration, a.paviso, records, a.ratePairs, rates, status);
        decayWhereTheTableGivesNone(a.active, a.paviso, records, false, constant, a.ratePairs, rates);
        return true;
    }
    if (MIGDATA::lambdac.allocated) {
        decayFromTable(a.active, a.sovh, a.divz, concentration, k, a.ratePairs, rates);
        return true;
    }
    (void)n;
    decayConstant(TRANSPORT_STATE.decayConstants[static_cast<size_t>(k - 1)], a.ratePairs, rates);
    return false;
}

// The stored mass of every component in column c (0 or 1) of "sovvol".
std::array<double, kComponentTable> storedMass(const StepArrays& a, size_t n, size_t components, size_t c) {
    std::array<double, kComponentTable> mass{};
    int32_t status = 0;
    for (size_t k = 0; k < components && k < mass.size(); ++k)
        TRABILA(a.traeig.subspan(k * n, n), a.active, a.sovvol.subspan(c * n, n), a.traret.subspan(k * n, n),
                mass[k], status);
    return mass;
}

// The time of the interval report in the model's unit, and its label.
void intervalReport(double t0, double t1, int32_t passes, int32_t& status) {
    const int32_t unit = MODEL_TIME.timeUnit;
    CatValues values;
    if (unit <= 5) {
        // The times as the messages name a time (a whole number of units
        // written whole), then the unit (the message's own text goes on
        // with "in").
        static constexpr const char* kLabels[] = {"s", "m", "h", "d", "a"};
        values.a(MODELTIMETEXT(t0), 10).a(MODELTIMETEXT(t1), 10);
        values.a(kLabels[std::clamp(unit, 1, 5) - 1], 4).i(passes);
        CATMESS("TRANS", 30, values, status);
        return;
    }
    std::string from(10, ' '), to(10, ' ');
    float a = CURRENT_INTERVAL.t1, b = CURRENT_INTERVAL.t2;
    GEODAT(from, a, 2);
    GEODAT(to, b, 2);
    values.a(from, 10).a(to, 10).i(passes);
    CATMESS("TRANS", 40, values, status);
}

// The growth limit lives on from interval to interval, and so from a run to
// its restart: every save time writes it (the array "tragrow"), and a
// restart loads it from the saved run, which the first interval takes up
// here (the restart's input has checked its form and value).
bool takeGrowthLimit(State& state, int32_t& status) {
    const int32_t index = MEMNR(ARR::tragrow);
    if (index == 0) return true;
    std::array<double, 1> value{};
    MEMRDD(index, value, status);
    if (status == 0) MEMDEL(index, status);
    if (status != 0) return false;
    state.growthLimit = value[0];
    return true;
}

}  // namespace

void summedConcentration(std::span<const double> concentrations, size_t n, size_t components, int32_t unit,
                         bool pH, std::span<const float> molarMasses, std::span<double> summed) {
    const bool molar = unit > 4;
    const size_t weighted = pH && components > 0 ? components - 1 : components;
    for (size_t i = 0; i < n; ++i) {
        double S = 0.0;
        if (pH && components > 0) S = (molar ? 1000.0 : 1.0) * concentrations[(components - 1) * n + i];
        for (size_t k = 0; k < weighted; ++k) {
            const double c = concentrations[k * n + i];
            const double mass = k < molarMasses.size() ? static_cast<double>(molarMasses[k]) : 0.0;
            S += molar ? mass * 1000.0 * c : c;
        }
        summed[i] = S;
    }
}

namespace {

// The sub-step loop of one interval: its arrays, the settings of the run,
// the tables that hold for the interval and the state from sub-step to
// sub-step.
struct SubStepLoop {
    const StepArrays& a;
    bool& linear;
    int32_t& status;
    State& state = TRANSPORT_STATE;
    const size_t n = a.active.size();
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const size_t nc = static_cast<size_t>(C);
    // The interval as the times it stands for: its sub-steps add up to the
    // flow's interval at every time of a run.
    const double t0 = intervalStart(), t1 = intervalEnd();
    const int32_t g = CURRENT_INTERVAL.row;
    const float dtMax = MODEL_TIME.dtTransportMax;
    const bool chemistry = RUN.control.transport.phreeqcTable;
    const bool pH = RUN.control.transport.pHLast();
    const bool upwind = RUN.control.transport.upwind != 0;
    const int32_t densityUnit = MODEL_TIME.densityUnit;
    const size_t R = static_cast<size_t>(std::max(RUN.control.transport.nisot, 0));
    const size_t K = a.sovrat.size();
    // The constant rates of a single component stay as filled for the first
    // pass.
    const bool constantOnly = a.isotherms.empty() && !MIGDATA::lambdac.allocated && C == 1;
    CouplingTable table{};
    bool crossTerms = false;
    StabilityArrays stability{};
    bool staticBounds = false;
    bool storeChanges = false;
    std::vector<MigrationRecord>& backup = state.boundaryRecords;
    std::array<Extremes, kComponentTable> extremes{};
    std::array<std::array<double, 4>, kComponentTable> found{};
    // The committed concentrations and those of the sub-step being solved:
    // an accepted sub-step swaps them, and the concentrations end in
    // "traeig" after the loop.
    std::span<double> committed{}, fresh{};
    bool combinedBefore = false;  // the list was set to (i, 0) at the start
    double t = 0.0;
    float DTS = 0.0f;
    int32_t passes = 0, accepted = 0, mostCombined = 0, lastCombined = 0;

    bool start();
    bool intervalTables();
    void stabilityTables();
    bool beginLoop();
    bool solve(int32_t k, double DTU, double& subStepMass, int32_t& failedVolume);
    bool rangeRejects(double DTU);
    bool localRejects(double DTU);
    void markCarrying(std::span<const double> concentrations);
    void restore();
    bool accept(double DTU, double subStepMass);
    void combine();
    bool finish();
};

// 1. - 9. Codes, porosities, decay constants, the retardation after a
// change of the porosities, the initial balance, the combination list and
// the stored mass at the start.
bool SubStepLoop::start() {
    std::fill(a.codes.begin(), a.codes.begin() + static_cast<std::ptrdiff_t>(n), uint8_t{0});
    for (size_t i = 0; i < n; ++i) {
        if (!a.transportPorosity.empty()) {
            a.totalPorosity[i] = a.transportPorosity[i];
            a.stagnantPorosity[i] = 1e-6f;
        } else {
            a.stagnantPorosity[i] = a.pavns[i];
            a.totalPorosity[i] = a.effectivePorosity[i] + a.pavns[i];
        }
    }
    // 3. Steady flow: the water volumes do not change.
    if (RUN.control.flowRegime == 1) std::copy_n(a.sovvol.begin(), n, a.sovvol.begin() + static_cast<std::ptrdiff_t>(n));
    // 4. Decay constants.
    state.decayConstants.fill(0.0f);
    for (size_t k = 0; k < nc && k < a.geozer.size(); ++k) state.decayConstants[k] = a.geozer[k];
    state.componentMass.fill(0.0);
    // 5. Retardation after a change of the porosities.
    if (PARAMETERS_CHANGED && R > 0 && !a.isotherms.empty()) {
        for (size_t k = 0; k < nc; ++k) {
            bool componentLinear = true;
            TRARET(a.active, a.sovh, a.divz, a.totalPorosity, a.stagnantPorosity,
                   a.isotherms.subspan(k * R * kIsothermWords, R * kIsothermWords), a.paviso,
                   a.traeig.subspan(k * n, n), a.traret.subspan(k * n, n), componentLinear, status);
            if (status != 0) return false;
            if (k == 0) linear = true;
            linear = linear && componentLinear;
        }
    }
    // 6. The initial balance.
    if (g == 1) {
        TRABIL(-1, {}, status);
        if (status != 0) return false;
        state.massEnd.fill(0.0);
    }
    // 7. - 9.
    for (size_t i = 0; i < n; ++i) {
        a.combination[2 * i] = static_cast<int32_t>(i + 1);
        a.combination[2 * i + 1] = 0;
    }
    // A row of the time-dependent parameters that changed the porosities
    // changed the water of the volumes at their concentrations: the solute
    // that water brings or takes is each component's own.
    state.massStart = storedMass(a, n, nc, 0);
    state.parameterChangeMass.fill(0.0);
    for (size_t k = 0; k < nc && PARAMETERS_CHANGED; ++k) {
        const double change = state.massStart[k] - state.massEnd[k];
        if (std::fabs(change) > 1e-8 * state.massStart[k]) state.parameterChangeMass[k] = change;
    }
    return true;
}

// What holds for the interval: the coupling table (with the chain table of
// the gradient-ratio weights), whether the dispersion has cross terms, the
// dispersive conductance of every volume and, when neither the retardation
// nor the decay rates change with the concentrations, the stability bound
// of every volume.
bool SubStepLoop::intervalTables() {
    table = a.couplings;
    if (table.owner.size() < K || table.neighbour.size() < K || table.direction.size() < K ||
        table.dispersion.size() < K || table.diffusion.size() < K) {
        CATMESS("TRANS", 110, CatValues{}, status);
        if (status == 0) status = 4;
        return false;
    }
    if (upwind || table.chain.beyond.size() < K || table.chain.distance.size() < K) table.chain = WeightChain{};
    prepareCouplings(a.active, a.divindst, a.divindex, a.trahmz, a.tradis, a.widthX, a.widthY, a.divdz,
                     a.totalPorosity, chemistry, table);
    if (!upwind && !table.chain.beyond.empty())
        prepareFaceWeights(a.active, a.divindst, a.divindex, a.widthX, a.widthY, a.divdz, a.sovrat, table.chain);
    if (!upwind && table.chain.beyond.empty()) {
        // Gradient-ratio weights need their chain table.
        CATMESS("TRANS", 110, CatValues{}, status);
        if (status == 0) status = 4;
        return false;
    }
    crossTerms = crossDispersion(a.tradis, K);
    if (!a.conductance.empty()) {
        float diffusion = 0.0f;
        for (size_t k = 0; k < nc && k < a.geodif.size(); ++k) diffusion = std::max(diffusion, a.geodif[k]);
        dispersionConductance(a.active, a.divindst, a.divindex, a.trahmz, a.tradis, a.widthX, a.widthY, a.divdz,
                              a.totalPorosity, diffusion, a.conductance);
    }
    if (!a.outflow.empty()) faceOutflow(a.divindst, a.divindex, a.sovrat, a.outflow);
    stabilityTables();
    return true;
}

// The arrays of the stability bound.
void SubStepLoop::stabilityTables() {
    stability.active = a.active;
    stability.selected = a.selected;
    stability.sovvol = a.sovvol;
    stability.retardation = a.traret;
    stability.pavldis = a.pavldis;
    stability.rates = a.rates;
    stability.widthX = a.widthX;
    stability.widthY = a.widthY;
    stability.divdz = a.divdz;
    stability.divz = a.divz;
    stability.travol = a.travol;
    stability.traqx = a.traqx;
    stability.traqy = a.traqy;
    stability.traqz = a.traqz;
    stability.records = a.records;
    stability.divindst = a.divindst;
    stability.divindex = a.divindex;
    stability.conductance = a.conductance;
    stability.outflow = a.outflow;
    stability.gradientWeights = !table.chain.beyond.empty();
    staticBounds = a.bounds.size() >= 2 * n && a.isotherms.empty() && !MIGDATA::lambdac.allocated;
}

// 10. - 11. The start of the loop: the first sub-step's length and the
// backups of what a repeated sub-step starts from again.
bool SubStepLoop::beginLoop() {
    GEOWORK("Geomigration", 0.0f);
    t = t0;
    // The first sub-step of the interval is at most 60 s, and within the
    // stability bound of the volumes whose bound counts (those carrying
    // solute at the interval's start, and their neighbours): beyond it the explicit update of a
    // volume whose water a dispersion or diffusion renews in less than 60 s
    // overshoots, a swing between neighbours that the guards on the
    // transfers keep, so that a steady profile alternated from cell to cell
    // (3.7, 4.7, 3.9, 6.2 kg/m3 ... where 3.4, 3.7, 4.1, 4.6 are right).
    // The flags and the decay rates that the bounds take are formed from
    // the concentrations the interval starts from (each pass forms the
    // rates again), not taken from the work area as the interval before
    // left it: they are the same in a run and in its restart.
    for (int32_t k = 1; k <= C; ++k) {
        const size_t at = static_cast<size_t>(k - 1) * n;
        decayRates(a, n, k, a.traeig.subspan(at, n), a.rates.subspan(at, n));
    }
    for (size_t k = 0; k < nc; ++k) {
        Extremes& e = extremes[k];
        e = Extremes{};
        for (size_t i = 0; i < n; ++i) {
            if (a.active[i] == 0) continue;
            e.minNew = std::min(e.minNew, a.traeig[k * n + i]);
            e.maxNew = std::max(e.maxNew, a.traeig[k * n + i]);
        }
        e.minOld = e.minNew;
        e.maxOld = e.maxNew;
    }
    markCarrying(a.traeig);
    DTS = std::min({kAcceptedLength, static_cast<float>(0.1 * (t1 - t0)), dtMax, shortestBound(stability, C)});
    // The stagnant store changes in place; it is put aside before every
    // sub-step that may change it, so that a repeated sub-step starts from
    // it again.
    storeChanges = false;
    for (size_t i = 0; i < n && !storeChanges; ++i) storeChanges = a.sovvols[n + i] != 0.0;
    for (size_t i = 0; i < n * nc && !storeChanges; ++i) storeChanges = a.traeigs[i] != 0.0;
    if (!a.records.empty() && backup.size() != a.records.size()) {
        // The one allocation of the loop, made once per size of the table.
        try {
            backup.assign(a.records.size(), MigrationRecord{});
        } catch (const std::exception& e) {
            ERRORLOGMOD::OUTMESS(std::string(e.what()).substr(0, 300));
            status = 4;
            return false;
        }
    }
    state.boundaryBackup = !a.records.empty();
    committed = a.traeig;
    fresh = a.newConcentration.first(n * nc);
    return true;
}

// 5. Component k over the sub-step of length DTU.
bool SubStepLoop::solve(int32_t k, double DTU, double& subStepMass, int32_t& failedVolume) {
    const size_t kk = static_cast<size_t>(k - 1);
    state.component = k;
    const std::span<const double> concentration = committed.subspan(kk * n, n);
    bool logged = false;
    if (!constantOnly || passes == 1) logged = decayRates(a, n, k, concentration, a.rates.subspan(kk * n, n));
    if (logged && std::fabs(t - t0) < 1e-4) {
        // Active volumes hold water at the start and the end of the flow
        // step; every one with a porosity is listed.
        MIGDATA::WRITELAMBDALOG(static_cast<int32_t>(n), k, a.active, a.totalPorosity, committed, a.ratePairs, t1,
                                status);
        if (status != 0) return false;
    }
    SolutionArrays s;
    s.active = a.active;
    s.divindst = a.divindst;
    s.divindex = a.divindex;
    s.trahmz = a.trahmz;
    s.divz = a.divz;
    s.widthX = a.widthX;
    s.widthY = a.widthY;
    s.divdz = a.divdz;
    s.stagnantPorosity = a.stagnantPorosity;
    s.totalPorosity = a.totalPorosity;
    if (!a.transportPorosity.empty()) s.filledPorosity = a.effectivePorosity;
    s.sovvol = a.sovvol;
    s.sovvols = a.sovvols;
    s.sovrat = a.sovrat;
    s.retardation = a.traret.subspan(kk * n, n);
    s.ratePairs = a.ratePairs;
    s.diffusion = kk < a.geodif.size() ? a.geodif[kk] : 0.0f;
    s.tradis = a.tradis;
    s.concentration = concentration;
    s.stagnant = a.traeigs.subspan(kk * n, n);
    s.faces = a.faces;
    s.inflow = a.tramas.subspan(kk * n, n);
    s.outflow = a.travol;
    s.records = a.records;
    s.paviso = a.paviso;
    if (!a.isotherms.empty() && a.isotherms.size() >= (kk + 1) * R * kIsothermWords)
        s.isotherms = a.isotherms.subspan(kk * R * kIsothermWords, R * kIsothermWords);
    s.newRetardation = a.newRetardation.subspan(kk * n, n);
    s.newConcentration = fresh.subspan(kk * n, n);
    s.retardedVolume = a.workA;
    s.mass = a.workB;
    s.kinds = a.codes;
    if (chemistry) s.summed = a.summed;
    s.combination = a.combination;
    s.solh = a.solh;
    s.couplings = &table;
    s.crossTerms = crossTerms;
    s.store = storeChanges;
    s.combined = combinedBefore;
    s.extremes = found[kk].data();
    TRAKLN(s, t, DTU, k, linear, subStepMass, failedVolume, status);
    return status == 0;
}

// 6. Change statistics, gathered by the solution step, and 7. the range
// criterion: true when the sub-step is to be repeated shorter.
bool SubStepLoop::rangeRejects(double DTU) {
    for (size_t k = 0; k < nc; ++k) {
        Extremes& e = extremes[k];
        e.minNew = found[k][0];
        e.maxNew = found[k][1];
        e.minOld = found[k][2];
        e.maxOld = found[k][3];
    }
    double ratio1 = 0.0;
    for (size_t k = 0; k < nc; ++k) {
        const double ro = extremes[k].rangeOld(), rn = extremes[k].rangeNew();
        if (!(ro + rn > 1e-20) || extremes[k].flat(ro + rn)) continue;
        ratio1 = std::max(ratio1, std::fabs(ro - rn) / (std::fabs(ro) + std::fabs(rn)));
    }
    if (ratio1 > 0.25) {
        DTS = static_cast<float>(0.15 * DTU / ratio1);
        return DTS > kAcceptedLength;
    }
    return false;
}

// The flags of the volumes whose stability bound counts, from the
// concentrations and the new extremes of every component: the volumes
// carrying solute (a concentration above the component's least by more than
// 1e-5 of its range) and their neighbours, which receive it in the next
// sub-step.
void SubStepLoop::markCarrying(std::span<const double> concentrations) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t flag = 0;
        for (size_t k = 0; k < nc && a.active[i] != 0; ++k) {
            const Extremes& e = extremes[k];
            // A uniform component tells no volume from another: the bound
            // of every volume counts.
            if (e.flat(e.rangeNew()) || concentrations[k * n + i] - e.minNew > e.rangeNew() * 1e-5) flag = 1;
        }
        a.selected[i] = flag;
    }
    for (size_t l = 0; l < K; ++l) {
        const size_t ii = static_cast<size_t>(table.owner[l] - 1), jj = static_cast<size_t>(table.neighbour[l] - 1);
        if (((a.selected[ii] | a.selected[jj]) & 1) == 0) continue;
        a.selected[ii] |= 2;
        a.selected[jj] |= 2;
    }
}

// 8. The local criterion; its flags select the volumes whose stability
// bound counts. True when the sub-step is to be repeated shorter.
bool SubStepLoop::localRejects(double DTU) {
    markCarrying(fresh);
    double ratio2 = 0.0;
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < nc && a.active[i] != 0; ++k) {
            const Extremes& e = extremes[k];
            if (e.flat(e.rangeNew())) continue;
            const double c = fresh[k * n + i];
            if (c - e.minNew > e.rangeNew() * 0.01) {
                const double scale = std::fabs(e.maxOld) + std::fabs(e.maxNew);
                if (scale > 0.0) ratio2 = std::max(ratio2, std::fabs(committed[k * n + i] - c) / scale);
            }
        }
    }
    if (!(ratio2 > 0.5)) return false;
    DTS = static_cast<float>(0.25 * DTU / ratio2);
    return DTS > kAcceptedLength;
}

// 9. Back to the state at the start of the sub-step.
void SubStepLoop::restore() {
    state.balance = state.savedBalance;
    if (state.boundaryBackup) std::copy(backup.begin(), backup.end(), a.records.begin());
    if (storeChanges) {
        std::copy_n(a.storeBackup.begin(), n, a.sovvols.begin());
        std::copy_n(a.storeBackup.begin() + static_cast<std::ptrdiff_t>(n), n * nc, a.traeigs.begin());
    }
    state.growthLimit = std::min(static_cast<double>(DTS), static_cast<double>(dtMax));
}

// Combined volumes share the concentration of their joint mass.
void SubStepLoop::combine() {
    const double theta = (t - t0) / (t1 - t0);
    for (size_t i = 0; i < n; ++i) {
        const int32_t partner = a.combination[2 * i + 1];
        if (partner <= 0 || static_cast<size_t>(partner) > n) continue;
        const size_t j = static_cast<size_t>(partner - 1);
        auto water = [&](size_t v) {
            const double v1 = std::fabs(a.sovvol[v]), v2 = std::fabs(a.sovvol[n + v]);
            return v1 + (v2 - v1) * theta;
        };
        for (size_t k = 0; k < nc; ++k) {
            double& ci = committed[k * n + i];
            double& cj = committed[k * n + j];
            if (ci == cj) continue;
            const double wi = water(i) * a.traret[k * n + i], wj = water(j) * a.traret[k * n + j];
            if (!(wi + wj > 0.0)) continue;
            ci = cj = (ci * wi + cj * wj) / (wi + wj);
        }
    }
}

// 10. Acceptance: the sub-step committed, the next length from the
// stability bound, volumes combined.
bool SubStepLoop::accept(double DTU, double subStepMass) {
    ++accepted;
    state.growthLimit = std::min(1.5 * state.growthLimit, kLongestGrowth);
    std::swap(committed, fresh);
    if (!linear) std::copy_n(a.newRetardation.begin(), n * nc, a.traret.begin());
    if (staticBounds && stability.bounds.empty()) {
        // The rates of the constant rule are in place since the first pass.
        stabilityBounds(stability, C, a.bounds);
        stability.bounds = a.bounds;
    }
    stability.listClear = !combinedBefore;
    TRADTC(stability, C, a.combination, DTS, lastCombined, status);
    if (status != 0) return false;
    combinedBefore = lastCombined > 0;
    mostCombined = std::max(mostCombined, lastCombined);
    DTS = std::min(DTS, dtMax);
    if (lastCombined > 0) combine();
    state.couplingMass += subStepMass;
    if (state.growthLimit < DTS) DTS = static_cast<float>(std::min(state.growthLimit, static_cast<double>(dtMax)));
    GEOWORK("Geomigration", static_cast<float>(100.0 * (t - t0) / (t1 - t0) + 0.1));
    t += DTU;
    if (std::fabs(t - t1) <= 1.0) t = t1;
    return true;
}

// After the loop: the concentrations in "traeig", the counts, the reports
// and the balance of the interval.
bool SubStepLoop::finish() {
    if (committed.data() != a.traeig.data()) std::copy(committed.begin(), committed.end(), a.traeig.begin());
    state.passes = passes;
    state.accepted = accepted;
    GEOWORK("Geomigration", 100.0f);
    state.massEnd = storedMass(a, n, nc, 1);
    if (mostCombined > 0) {
        int32_t messageStatus = 0;
        CATMESS("TRANS", 55, CatValues().i(lastCombined), messageStatus);
    }
    intervalReport(t0, t1, passes, status);
    if (status != 0) return false;
    if (RUN.control.transport.phreeqcTable || RUN.control.transport.phreeqc) {
        TRAPHRE(a.traeig, a.sovvol, status);
        if (status != 0) return false;
    }
    const size_t booked = std::min(nc, state.parameterChangeMass.size());
    TRABIL(0, std::span<const double>(state.parameterChangeMass).first(booked), status);
    return status == 0;
}

}  // namespace

void TRANSK(const StepArrays& a, bool& linear, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("transk"); };
    SubStepLoop loop{.a = a, .linear = linear, .status = status};
    State& state = loop.state;
    if (!takeGrowthLimit(state, status)) return fail();
    if (!loop.start() || !loop.intervalTables() || !loop.beginLoop()) return fail();
    while (loop.t < loop.t1) {
        // 1. - 2.
        ++loop.passes;
        double DTU = loop.DTS;
        if (loop.t + DTU > loop.t1) DTU = loop.t1 - loop.t;
        // 3. What a repeated sub-step starts from again.
        state.savedBalance = state.balance;
        if (state.boundaryBackup) std::copy(a.records.begin(), a.records.end(), loop.backup.begin());
        if (loop.storeChanges) {
            std::copy_n(a.sovvols.begin(), loop.n, a.storeBackup.begin());
            std::copy_n(a.traeigs.begin(), loop.n * loop.nc,
                        a.storeBackup.begin() + static_cast<std::ptrdiff_t>(loop.n));
        }
        // 4. The summed concentration of the geochemistry coupling.
        if (loop.chemistry && loop.nc > 0)
            summedConcentration(loop.committed, loop.n, loop.nc, loop.densityUnit, loop.pH,
                                TRANSPORT_STATE.chemistry.molarMass, a.summed);
        // 5. Every component. The height of water held back in the drained
        // part of a volume is one for all components: each component's
        // exchange with the stagnant store starts from its height at the
        // start of the sub-step (which each moves alike), so that two
        // components of the same inputs come out the same.
        int32_t failedVolume = 0;
        double subStepMass = 0.0;
        for (int32_t k = 1; k <= loop.C && failedVolume == 0; ++k) {
            if (k > 1 && loop.storeChanges) std::copy_n(a.storeBackup.begin(), loop.n, a.sovvols.begin());
            if (!loop.solve(k, DTU, subStepMass, failedVolume)) return fail();
        }
        bool rejected = false;
        if (failedVolume != 0) {
            // The sorption equilibrium of a volume did not converge: the
            // sub-step is repeated at half its length.
            if (DTU <= kShortestRepeat) {
                CatValues values;
                CATMESS("TRANS", 66, volumePlace(values, failedVolume), status);
                if (status == 0) status = 4;
                return fail();
            }
            loop.DTS = static_cast<float>(0.5 * DTU);
            rejected = true;
        }
        if (!rejected) rejected = loop.rangeRejects(DTU);
        if (!rejected) rejected = loop.localRejects(DTU);
        if (rejected) {
            loop.restore();
            continue;
        }
        if (!loop.accept(DTU, subStepMass)) return fail();
    }
    if (!loop.finish()) return fail();
}

}  // namespace TRANSPORT
