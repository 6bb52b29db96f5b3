// The transport step of an interval: it owns the transport's named
// arrays, runs the initialisation at the first interval (the isotherm test
// at every later one), prepares the section flags, the coupling geometry,
// the dispersion coefficients and the boundary sources, runs the sub-steps
// of every component and hands the concentrations on. Every part runs in a
// work-area block of its name whose chunks are its scratch space; a
// shortage of the work area is TRANS 10 with the missing kilobytes.
#include <algorithm>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "engine/flow/flow_state.h"
#include "engine/input/migdata.h"
#include "engine/modelbuild/pavier_data.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_flow.h"
#include "engine/flow/subrun_step.h"
#include "transport.h"
#include "transport_kernels.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace TRANSPORT;
using SUBBLDWORK::chunk;

constexpr const char* kName = "zurizive";

// A part of the step in its block: the body takes its chunks, the free
// space is checked (TRANS 10), the body runs.
template <class Body>
bool inBlock(std::string_view block, int32_t& status, Body body) {
    // The kernels return nothing and report through status alone, so the body's true counts only
    // while status is still 0. Without this test a failed kernel would let the step go on.
    return SUBBLDWORK::inBlock(block, status, [&]() { return body() && status == 0; });
}

// Called after the last chunk of a block and before any kernel writes to one, so that a single
// check covers all the requests of that block.
bool enough(int32_t& status) {
    return AREA::enoughSpace("TRANS", 10, status);
}

// A first extent of 0 is raised to 1, so a model without couplings still gets its arrays. Such an
// array is longer than the count says, one reason why substeps cuts its views to length. Arrays
// with one dimension pass 0 as d2.
bool defineArray(std::string_view name, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, type, length, std::max(d1, 1), d2, 0, 0, index, status);
    return status == 0;
}

}  // namespace

// Opens lambda.log in the result folder below the "geoout" folder and keeps its unit in the
// transport state, where ZURIZIVE finds it to close it. A separator is added only if the folder
// lacks one, so "/run" and "/run/" both lead to "/run/result/lambda.log".
void TRANSPORT::openDecayRateLog(int32_t& status) {
    State& state = TRANSPORT_STATE;
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) return;
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    if (folder.empty() || folder.back() != separator) folder += separator;
    const std::string path = folder + "result" + separator + "lambda.log";
    const int32_t unit = LUNTMP();
    if (UNITS::open(unit, path, "w")) {
        state.logUnit = unit;
        return;
    }
    // Unit 0 stands for no open log, and ZURIZIVE tests for it before closing. Whether the step
    // goes on after the message depends on the status it leaves.
    state.logUnit = 0;
    CatValues values;
    // The message field holds 64 characters. A longer path keeps its end, which names the file: of
    // 80 characters the first 16 are dropped.
    values.a(path.size() <= 64 ? path : path.substr(path.size() - 64), 64);
    CATMESS("TRANS", 35, values, status);
}

namespace {

// The arrays every call defines; the persistent ones on the first call.
bool defineArrays(int32_t N, int32_t C, int32_t K, int32_t M, int32_t& status) {
    State& state = TRANSPORT_STATE;
    // The flag belongs to the transport state, so the arrays in this branch are defined once and
    // carry their contents from one interval to the next.
    if (state.firstCall) {
        state.firstCall = false;
        if (!defineArray(ARR::traaus, MEMORYMOD::kLogical, 4, N, 0, status) ||
            !defineArray(ARR::traqx, MEMORYMOD::kReal, 4, N, 0, status) ||
            !defineArray(ARR::traqy, MEMORYMOD::kReal, 4, N, 0, status) ||
            !defineArray(ARR::traqz, MEMORYMOD::kReal, 4, N, 0, status) ||
            !defineArray(ARR::traret, MEMORYMOD::kReal, 4, N, C, status) ||
            !defineArray(ARR::travol, MEMORYMOD::kDouble, 8, N, 0, status) ||
            !defineArray(ARR::tramas, MEMORYMOD::kDouble, 8, N, C, status))
            return false;
        // M > 0 is also the condition under which ZURIZIVE calls TRAPEG; the two tests have to
        // stay alike, or TRAPEG would run without its array.
        if (M > 0 && !defineArray(ARR::trapeg, MEMORYMOD::kReal, 4, M, C + RUN.control.transport.nrhm, status))
            return false;
        if (MIGDATA::decayRateLog) {
            openDecayRateLog(status);
            if (status != 0) return false;
        }
    }
    // These two depend on the number of couplings K and are defined anew in every call. geometry
    // and dispersion fill them before the sub-steps read them, so nothing needs to survive from
    // the interval before.
    return defineArray(ARR::trahmz, MEMORYMOD::kReal, 4, K, 0, status) &&
           defineArray(ARR::tradis, MEMORYMOD::kReal, 4, K, 3, status);
}

// The transport section.
bool section(int32_t& status) {
    // This block takes no chunks and therefore has no space check; it only binds arrays and runs
    // the kernel.
    return inBlock("trasec", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        auto traaus = bind.view<MEMORYMOD::Logical>(ARR::traaus);
        auto divdz = bind.view<const float>(ARR::divdz);
        auto sovvol = bind.view<const double>(ARR::sovvol);
        if (!bind.ok()) return false;
        const size_t n = traaus.size();
        // The length of traaus sets the number of volumes here. sovvol needs two values per
        // volume, so 1000 volumes require 2000 entries.
        if (divizu.size() < n || divdz.size() < n || sovvol.size() < 2 * n) {
            CATMESS("TRANS", 110, CatValues{}, status);
            return false;
        }
        TRASEC(divizu, traaus, divdz, sovvol, status);
        return true;
    });
}

// The initialisation of the first interval.
bool initialise(int32_t N, int32_t C, bool& linear, int32_t& status) {
    // The chemistry table is read in a block of its own before TRAPRE, and a failure there ends
    // the initialisation at once.
    if (RUN.control.transport.phreeqcTable) {
        const bool ok = inBlock("traphre", status, [&]() {
            if (!enough(status)) return false;
            TRAPHRD(status);
            return true;
        });
        if (!ok) return false;
    }
    return inBlock("trapre", status, [&]() {
        // The product is formed in 64 bits, because volumes times components could exceed the
        // range of a 32-bit integer.
        const int64_t n = N, nc = int64_t{N} * C;
        auto concentrations = chunk<double>(nc);
        auto scratch = chunk<float>(n);
        auto porosity = chunk<float>(n);
        auto retardation = chunk<float>(nc);
        if (!enough(status)) return false;
        TRAPRE(concentrations, scratch, porosity, retardation, linear, status);
        return true;
    });
}

// Mean discharges and coupling thicknesses.
bool geometry(int32_t N, int32_t& status) {
    // Has to run before dispersion and substeps: it writes trahmz, which both read, and the mean
    // discharges traqx, traqy and traqz, which the sub-steps need.
    return inBlock("traq", status, [&]() {
        auto wx = chunk<float>(N), wy = chunk<float>(N), wz = chunk<float>(N);
        if (!enough(status)) return false;
        MEMORYMOD::Binding bind(status);
        auto divindst = bind.view<const int32_t>(ARR::divindst);
        auto divindex = bind.view<const int32_t>(ARR::divindex);
        auto sovrat = bind.view<const float>(ARR::sovrat);
        auto divdz = bind.view<const float>(ARR::divdz);
        auto sovh = bind.view<const float>(ARR::sovh);
        auto divz = bind.view<const float>(ARR::divz);
        auto traqx = bind.view<float>(ARR::traqx);
        auto traqy = bind.view<float>(ARR::traqy);
        auto traqz = bind.view<float>(ARR::traqz);
        auto trahmz = bind.view<float>(ARR::trahmz);
        // One test after the last view covers all the bindings above, so no span is used before
        // every required array is known to be there.
        if (!bind.ok()) return false;
        // The braces fill the input structure by position. Most members are float spans, so two
        // swapped names would still compile and give wrong results without any message.
        TRAQ({divindst, divindex, sovrat, divdz, sovh, divz}, traqx, traqy, traqz, wx, wy, wz, trahmz,
             status);
        return true;
    });
}

// Dispersion coefficients.
bool dispersion(int32_t N, int32_t& status) {
    return inBlock("tradis", status, [&]() {
        auto wx = chunk<float>(N), wy = chunk<float>(N), wz = chunk<float>(N);
        if (!enough(status)) return false;
        MEMORYMOD::Binding bind(status);
        auto traaus = bind.view<const MEMORYMOD::Logical>(ARR::traaus);
        auto divindst = bind.view<const int32_t>(ARR::divindst);
        auto divindex = bind.view<const int32_t>(ARR::divindex);
        auto sovrat = bind.view<const float>(ARR::sovrat);
        auto vx = bind.view<const float>(ARR::sovvx);
        auto vy = bind.view<const float>(ARR::sovvy);
        // The vertical velocity may be absent; TRADIS then receives an empty span.
        auto vz = bind.optional<const float>(ARR::sovvz);
        // The porosity array sovne takes precedence over pavne when it exists. substeps makes the
        // same choice, and the two must agree, or dispersion and storage would rest on different
        // porosities.
        auto ne = bind.view<const float>(MEMORYMOD::Binding::present(ARR::sovne) ? ARR::sovne : ARR::pavne);
        auto ns = bind.view<const float>(ARR::pavns);
        auto pavldis = bind.view<const float>(ARR::pavldis);
        auto trahmz = bind.view<const float>(ARR::trahmz);
        auto tradis = bind.view<float>(ARR::tradis);
        if (!bind.ok()) return false;
        // An empty span tells the kernel that no separate transport porosity is in use. Otherwise
        // the span refers to the values held in PAVIERDATA, which must stay in place during the
        // call.
        const std::span<const float> tp =
            MIGDATA::transportPorosity ? std::span<const float>(PAVIERDATA.transportPorosity) : std::span<const float>{};
        TRADIS({traaus, divindst, divindex, sovrat, vx, vy, vz, ne, ns, tp, pavldis, DIVIERDATA.dxfv,
                DIVIERDATA.dyfv, trahmz},
               wx, wy, wz, tradis, status);
        return true;
    });
}

// Boundary sources.
bool sources(int32_t N, int32_t C, int32_t& status) {
    return inBlock("trarnd", status, [&]() {
        // Three scale factors per volume: TRARND uses the first for boundary conditions, the
        // second for wells and the third for surface waters.
        auto scale = chunk<float>(3 * int64_t{N});
        if (!enough(status)) return false;
        const FlowCounts counts = flowCounts(status);
        if (status != 0) return false;
        MEMORYMOD::Binding bind(status);
        // An absent array arrives as an empty span, and TRARND has a meaning for each: without
        // raveig or brveig inflow carries concentration 0, without pavgwe the uniform recharge
        // concentrations apply, and series without sovhr or sovvr count as inactive.
        auto raveig = bind.optional<const float>(ARR::raveig);
        auto brveig = bind.optional<const float>(ARR::brveig);
        auto pavgwe = bind.optional<const float>(ARR::pavgwe);
        auto ravinr = bind.optional<const int32_t>(ARR::ravinr);
        auto bgvinl = bind.optional<const int32_t>(ARR::bgvinl);
        auto bgvnrb = bind.optional<const int32_t>(ARR::bgvnrb);
        auto sovhr = bind.optional<const float>(ARR::sovhr);
        auto sovvr = bind.optional<const float>(ARR::sovvr);
        auto sovvrl = bind.optional<const float>(ARR::sovvrl);
        auto sovratq = bind.view<const float>(ARR::sovratq);
        auto tramas = bind.view<double>(ARR::tramas);
        auto travol = bind.view<double>(ARR::travol);
        SourceCounts s;
        s.nb = counts.nB;
        s.nw = counts.nW;
        s.ns = counts.nL;
        // The row counts are the strides TRARND uses to find a component, and an array may have
        // more rows than there are boundary conditions in use. They are read from the array
        // itself, and only if it exists.
        if (!raveig.empty()) s.ravRows = bind.extents(ARR::raveig)[0];
        if (!brveig.empty()) s.brvRows = bind.extents(ARR::brveig)[0];
        if (!pavgwe.empty()) s.gweRows = bind.extents(ARR::pavgwe)[0];
        if (!bind.ok()) return false;
        const size_t n = static_cast<size_t>(N);
        // Arrays of other shapes than the counts say would be read past.
        const auto rows = [C](std::span<const float> a, int32_t r) {
            return a.empty() || (r >= 1 && a.size() >= static_cast<size_t>(r) * static_cast<size_t>(C));
        };
        // pavgwe is laid out the other way round from the other two, with the components of one
        // volume side by side, so its rows must cover C and its columns N. The index and flow
        // lists need no test here, because the loops of TRARND stop at their ends.
        if (sovratq.size() < 4 * n || tramas.size() < n * static_cast<size_t>(C) || travol.size() < n ||
            !rows(raveig, s.ravRows) || !rows(brveig, s.brvRows) || (!pavgwe.empty() && (s.gweRows < C || pavgwe.size() < static_cast<size_t>(s.gweRows) * n)) ||
            (!raveig.empty() && s.ravRows < s.nb) || (!brveig.empty() && s.brvRows < s.nw + s.ns)) {
            CATMESS("TRANS", 110, CatValues{}, status);
            return false;
        }
        // The order of the names must match SourceInputs, which TRARND unpacks by position. tramas
        // and travol are cut to length because TRARND takes the number of volumes from travol and
        // uses it as the stride between the components in tramas.
        TRARND({raveig, brveig, pavgwe, ravinr, bgvinl, bgvnrb, sovhr, sovvr, sovvrl, sovratq,
                RUN.control.transport.rechargeConcentrations},
               s, C, tramas.first(n * static_cast<size_t>(C)), travol.first(n), scale, status);
        return true;
    });
}

// The sub-steps of every component.
bool substeps(int32_t N, int32_t C, int32_t K, bool& linear, int32_t& status) {
    // Gathers everything the sub-steps use in one StepArrays: scratch chunks first, then views of
    // the named arrays, then the size test, and TRANSK last. The chunks belong to this block, so
    // no pointer to them may be kept for a later part.
    return inBlock("transk", status, [&]() {
        const int64_t n = N, nc = int64_t{N} * C;
        StepArrays a;
        a.totalPorosity = chunk<float>(n);
        a.stagnantPorosity = chunk<float>(n);
        a.newRetardation = chunk<float>(nc);
        // Two rates per volume, stored side by side at 2i and 2i + 1 as the decay routines write
        // them.
        a.ratePairs = chunk<float>(2 * n);
        a.rates = chunk<float>(nc);
        a.faces = chunk<double>(6 * n);
        a.newConcentration = chunk<double>(nc);
        a.workA = chunk<double>(n);
        a.workB = chunk<double>(n);
        a.codes = chunk<uint8_t>(n);
        a.selected = chunk<uint8_t>(n);
        // Taken only for a run with the chemistry table; in other runs the span stays empty and
        // costs no work area.
        if (RUN.control.transport.phreeqcTable) a.summed = chunk<double>(n);
        a.combination = chunk<int32_t>(2 * n);
        a.storeBackup = chunk<double>(n * (C + 1));
        a.conductance = chunk<float>(n);
        a.outflow = chunk<float>(n);
        a.bounds = chunk<float>(2 * n);
        a.couplings.owner = chunk<int32_t>(K);
        a.couplings.neighbour = chunk<int32_t>(K);
        a.couplings.direction = chunk<uint8_t>(K);
        a.couplings.dispersion = chunk<double>(K);
        a.couplings.diffusion = chunk<double>(K);
        // The chain arrays are taken only when upwind is 0. With any other setting they stay
        // empty, so code that uses them has to depend on the same switch.
        if (RUN.control.transport.upwind == 0) {
            a.couplings.chain.beyond = chunk<int32_t>(K);
            a.couplings.chain.distance = chunk<double>(K);
        }
        if (!enough(status)) return false;
        MEMORYMOD::Binding bind(status);
        a.active = bind.view<const MEMORYMOD::Logical>(ARR::traaus);
        a.divindst = bind.view<const int32_t>(ARR::divindst);
        a.divindex = bind.view<const int32_t>(ARR::divindex);
        a.sovh = bind.view<const float>(ARR::sovh);
        a.trahmz = bind.view<const float>(ARR::trahmz);
        a.divz = bind.view<const float>(ARR::divz);
        a.divdz = bind.view<const float>(ARR::divdz);
        // Must be the same choice between sovne and pavne as in dispersion.
        a.effectivePorosity = bind.view<const float>(MEMORYMOD::Binding::present(ARR::sovne) ? ARR::sovne : ARR::pavne);
        a.pavns = bind.view<const float>(ARR::pavns);
        a.sovvol = bind.view<double>(ARR::sovvol);
        a.sovvols = bind.view<double>(ARR::sovvols);
        a.traqx = bind.view<const float>(ARR::traqx);
        a.traqy = bind.view<const float>(ARR::traqy);
        a.traqz = bind.view<const float>(ARR::traqz);
        a.sovrat = bind.view<const float>(ARR::sovrat);
        a.traret = bind.view<float>(ARR::traret);
        a.geodif = bind.optional<const float>(ARR::geodif);
        a.geozer = bind.optional<const float>(ARR::geozer);
        a.tradis = bind.view<const float>(ARR::tradis);
        a.pavldis = bind.view<const float>(ARR::pavldis);
        a.traeig = bind.view<double>(ARR::traeig);
        a.traeigs = bind.view<double>(ARR::traeigs);
        a.tramas = bind.view<const double>(ARR::tramas);
        a.travol = bind.view<const double>(ARR::travol);
        // Without an isotherm table both spans stay empty. TRARET then sets every retardation to
        // 1, and the decay routines that read records find none.
        if (isothermTable()) {
            a.isotherms = bind.view<const float>(ARR::geoisoth);
            a.paviso = bind.view<const int32_t>(ARR::paviso);
        }
        a.solh = bind.optional<const double>(ARR::solh);
        if (!bind.ok()) return false;
        a.records = WATERS_STATE.migration;
        a.widthX = DIVIERDATA.dxfv;
        a.widthY = DIVIERDATA.dyfv;
        // Left empty when the switch is off, which the size test below accepts.
        if (MIGDATA::transportPorosity) a.transportPorosity = PAVIERDATA.transportPorosity;
        // Every array must hold what the counts say, so that no kernel reads
        // past one.
        const size_t N1 = static_cast<size_t>(N), NC = N1 * static_cast<size_t>(C), K1 = static_cast<size_t>(K);
        // Sizes follow the layout: one value per volume, two for the water volumes in sovvol and
        // sovvols, three per coupling in tradis, and volumes times components for the
        // concentrations. Arrays that may be absent pass when empty. The neighbour lists are
        // tested by their own routine, since their contents matter as well as their length.
        const bool fits = a.active.size() >= N1 && a.sovh.size() >= N1 && a.trahmz.size() >= K1 &&
                          a.divz.size() >= N1 && a.divdz.size() >= N1 && a.effectivePorosity.size() >= N1 &&
                          a.pavns.size() >= N1 && a.sovvol.size() >= 2 * N1 && a.sovvols.size() >= 2 * N1 &&
                          a.traqx.size() >= N1 && a.traqy.size() >= N1 && a.traqz.size() >= N1 &&
                          a.sovrat.size() >= K1 && a.traret.size() >= NC && a.tradis.size() >= 3 * K1 &&
                          a.pavldis.size() >= N1 && a.traeig.size() >= NC && a.traeigs.size() >= NC &&
                          a.tramas.size() >= NC && a.travol.size() >= N1 && a.widthX.size() >= N1 &&
                          a.widthY.size() >= N1 && (a.paviso.empty() || a.paviso.size() >= N1) &&
                          (a.solh.empty() || a.solh.size() >= N1) &&
                          (a.transportPorosity.empty() || a.transportPorosity.size() >= N1) &&
                          neighbourStructureFits(a.divindst, a.divindex, N, K);
        if (!fits) {
            CATMESS("TRANS", 110, CatValues{}, status);
            return false;
        }
        // Kernels such as TRARET and TRALAM loop over the length of active and index the other
        // arrays with it, so a view longer than N would send them past the end of the scratch
        // chunks, which hold exactly N volumes.
        a.active = a.active.first(N1);
        a.sovrat = a.sovrat.first(K1);
        a.trahmz = a.trahmz.first(K1);
        a.sovvol = a.sovvol.first(2 * N1);
        a.sovvols = a.sovvols.first(2 * N1);
        a.traeig = a.traeig.first(NC);
        a.traeigs = a.traeigs.first(NC);
        a.traret = a.traret.first(NC);
        TRANSK(a, linear, status);
        return true;
    });
}

}  // namespace

// Runs the parts in a fixed order, because each reads what the ones before it left: the section,
// then initialisation or isotherm test, geometry, dispersion, sources, sub-steps and finally the
// output. The first part that fails ends the step, and nothing after it runs.
void ZURIZIVE(int32_t& status) {
    status = 0;
    auto fail = [&]() {
        // A part can fail by returning false without setting an error code. Status then becomes 4,
        // so the caller sees a failure; a positive code set by the part is kept.
        if (status <= 0) status = 4;
        CATERR(kName);
    };
    GEOTIME(1, kName);
    State& state = TRANSPORT_STATE;
    const int32_t N = DIVIERDATA.nvol;
    // A negative count becomes 0 and takes the early return below; a count above kMaxComponents is
    // cut to that limit.
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const StepCounts counts = stepCounts(status);
    if (status != 0) return fail();
    const int32_t M = counts.np;
    // The number of couplings is taken from the length of sovrat, the array of coupling flows, so
    // everything sized by K matches it.
    const int32_t K = static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::sovrat));
    const int32_t g = CURRENT_INTERVAL.row;
    const int32_t T = static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::contim));
    // This return comes before defineArrays, so a run without components defines no transport
    // arrays and leaves the first-call flag set. It makes the closing GEOTIME call itself.
    if (C == 0) {
        // Without components there is nothing to carry.
        GEOTIME(2, kName);
        return;
    }

    // 2. - 3.
    if (!defineArrays(N, C, K, M, status)) return fail();
    // 5. The transport section.
    if (!section(status)) return fail();
    // 6. Initialisation or isotherm test.
    if (g == 1) {
        // linear is kept in the transport state and not in a local variable: it is set at the
        // first interval and handed to the sub-steps of every later one, where TRAPRE does not run
        // again.
        if (!initialise(N, C, state.linear, status)) return fail();
    } else {
        TESTISOTHERME(status);
        if (status != 0) return fail();
    }
    // 7. - 10.
    if (!geometry(N, status) || !dispersion(N, status) || !sources(N, C, status) ||
        !substeps(N, C, K, state.linear, status))
        return fail();
    // 11. - 13.
    if (!inBlock("trapos", status, [&]() { TRAPOS(status); return true; })) return fail();
    // TRABIB runs only if the array geoblki exists, and after TRAPOS, so it works on the
    // concentrations as that routine left them.
    if (MEMNR(ARR::geoblki) != 0 &&
        !inBlock("trabib", status, [&]() { TRABIB(ARR::traeig, status); return true; }))
        return fail();
    if (M > 0 && !inBlock("trapeg", status, [&]() {
            if (!AREA::enoughSpace("SOVIER", 10, status)) return false;
            MEMORYMOD::Binding bind(status);
            auto sovh = bind.view<const float>(ARR::sovh);
            auto divz = bind.view<const float>(ARR::divz);
            if (!bind.ok()) return false;
            TRAPEG(sovh, divz, status);
            return true;
        }))
        return fail();
    // 14. The decay-rate log ends with the last interval.
    if (g == T - 1 && state.logUnit != 0) {
        UNITS::close(state.logUnit);
        state.logUnit = 0;
    }
    // 15.
    GEOTIME(2, kName);
}
