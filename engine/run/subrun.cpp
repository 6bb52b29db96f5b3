// The run phase: the steady iteration, the transient loop over the rows of
// the output-time list and the identification loop.
#include "subrun.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "engine/input/build_input.h"
#include "engine/input/subinp.h"
#include "engine/modelbuild/build_services.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/modelbuild/run_control_data.h"
#include "foundation/utilities/geoutil.h"
#include "engine/modelbuild/initial_output.h"
#include "foundation/register/stepresults.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "engine/identification/pident.h"
#include "engine/identification/pident_data.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "engine/particles/rwalk.h"
#include "engine/solver/solamgcl.h"
#include "engine/solver/solucg.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_flow.h"
#include "engine/flow/subrun_steady.h"
#include "engine/flow/subrun_step.h"
#include "engine/transport/transport.h"
#include "foundation/base/utilit90.h"
#include "engine/particles/path_lines.h"
#include "engine/particles/walk.h"
#include "engine/input/zones.h"
#include "engine/output/output_reach.h"

using namespace SUBBLDWORK;

namespace {

bool english() {
    return INSTALL.language == 1;
}

// The output-time list; without it the build did not finish (VELDRA 40
// with "geobld").
bool timeList(std::vector<float>& contim, int32_t& status) {
    const int32_t index = MEMNR(ARR::contim);
    if (index == 0) {
        CatValues v;
        v.a("geobld", 8);
        CATMESS("VELDRA", 40, v, status);
        if (status == 0) status = 4;
        return false;
    }
    contim.assign(static_cast<size_t>(elementCount(ARR::contim)), 0.0f);
    MEMRDR(index, contim, status);
    return status == 0;
}

// Copies named array from into named array to (both must exist).
bool copyArray(std::string_view from, std::string_view to, int32_t& status) {
    MEMCOP(MEMORYMOD::required(from, status), MEMORYMOD::required(to, status), status);
    return status == 0;
}

// Defines a real array of n elements as a copy of another.
bool defineCopy(std::string_view name, std::string_view source, int32_t n, int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, n, 0, 0, 0, index, status);
    if (status == 0) MEMCOP(MEMORYMOD::required(source, status), index, status);
    return status == 0;
}

// A block of work chunks of the given byte sizes; a shortage shows VELDRA 15
// with the missing kilobytes. The body gets the chunks.
template <class Body>
bool withChunks(std::string_view block, std::span<const int64_t> bytes, int32_t& status, Body body) {
    return inBlock(block, status, [&]() {
        std::vector<std::span<std::byte>> chunks;
        for (int64_t b : bytes) {
            const int64_t words = std::max<int64_t>((b + 7) / 8, 1);
            const int64_t address = IAREA(words);
            chunks.push_back(address == 0 ? std::span<std::byte>{}
                                          : AREA::bytes(address, static_cast<size_t>(words) * 8));
        }
        if (!AREA::enoughSpace("VELDRA", 15, status)) return false;
        body(std::span<const std::span<std::byte>>(chunks));
        return status == 0;
    });
}

// The interval of a flow step: its times, its row, and the boundary rows
// of the step still to be written.
void setInterval(const std::vector<float>& contim, int32_t row) {
    setCurrentInterval(timeListTime(contim, static_cast<size_t>(row)),
                       timeListTime(contim, static_cast<size_t>(row) + 1), row);
    FLOW_STEP.boundaryRows = true;
}

// After the last flow solve of a run, what the solvers keep for a further
// system (the row layout of the conjugate gradients, the hierarchy and the
// free system of the multigrid solver) serves none: it is given up before
// the output at the end, which then has its memory. A run of the
// identification goes on to solve the same model again and keeps it.
void releaseAfterLastSolve() {
    if (RUN.identificationMode) return;
    SOLUCG_RELEASE();
    SOLAMGCL_RELEASE();
}

// Output of the results of the current interval.
bool output(int32_t& status) {
    INITIAL_OUTPUT = false;
    GEOCSB(OUTPUT, "output", status);
    return status == 0;
}

// Transport or random-walk transport of an interval.
bool transport(int32_t& status) {
    if (RUN.control.randomWalkCount == 0)
        GEOCSB(ZURIZIVE, "zurizive", status);
    else
        GEOCSB(PARTICLES::RWALK, "rwalk", status);
    return status == 0;
}

// Preparation: the zone factors applied to the element parameters (with
// the effective porosity of layered volumes), the deviations of an
// identification or sensitivity run, transport densities and the heads of
// the step.
bool prepare(int32_t& status) {
    const int32_t nv = DIVIERDATA.nvol;
    if (ZONES.largest >= 1) {
        // The plain zone factors, without the increments of a sensitivity
        // run of the identification.
        std::fill(ZONES.values.begin(), ZONES.values.end(), 0.0f);
        const bool layered = exists(ARR::pavkfs);
        if (!inBlock("pidset", status, [&]() {
                PIDSET(layered ? 3 : 1, status);
                return status == 0;
            }))
            return false;
        if (layered) {
            const bool ok = inBlock("sovneff", status, [&]() {
                MEMORYMOD::Binding bind(status);
                auto head = bind.view<const float>(ARR::sovha);
                auto z = bind.view<const float>(ARR::divz);
                auto p = bind.view<const float>(ARR::pavnes);
                auto d = bind.view<const float>(ARR::divdzm);
                auto ne = bind.view<float>(ARR::pavne);
                if (status != 0) return false;
                if (!holdsVolumeCounts(bind)) return false;
                SOVNEFF(head, z, p, d, ne.first(static_cast<size_t>(nv)), status);
                return status == 0;
            });
            if (!ok) return false;
        }
    }
    // An identification or a sensitivity run stores the deviations at the
    // observation points of every run (observation point, observation time,
    // run); without observation points the run is an ordinary one.
    auto& control = RUN.control;
    if (control.calculationKind == 2 || control.calculationKind == 4 || RUN.identificationMode) {
        const int32_t ng = MESSSTELLEN::nmess;
        if (ng < 1) {
            control.calculationKind = control.calculationKind == 4 ? 3 : 1;
        } else {
            const int32_t nt = std::max(MESSSTELLEN::flaggedTimes, 1);
            const int32_t runs = ZONES.total + 1;
            int32_t index = 0;
            MEMDEF(ARR::piddh, MEMORYMOD::kReal, 4, ng, nt, runs, 0, index, status);
            if (status != 0) return false;
            const std::vector<float> zeros(static_cast<size_t>(ng) * static_cast<size_t>(nt) * static_cast<size_t>(runs),
                                           0.0f);
            MEMWTR(index, zeros, status);
            if (status != 0) return false;
            IDENTIFICATION_RUN.observationTime = 0;
        }
    }
    WATER_BALANCE.startStorage = 0.0;
    if (exists(ARR::pavrho) && RUN.control.transport.tracer == 0 && !defineCopy(ARR::trarho, ARR::pavrho, nv, status))
        return false;
    return defineCopy(ARR::sovh, ARR::sovha, nv, status);
}

// Transient loop over the rows of the time list.
bool transient(CallbackFn callback, int32_t& status) {
    std::vector<float> contim;
    if (!timeList(contim, status)) return false;
    const int32_t last = static_cast<int32_t>(contim.size()) - 1;
    const int32_t np = std::max(dimension(ARR::pegtime, 1), 0);
    for (int32_t row = 1; row <= last; ++row) {
        setInterval(contim, row);
        GEOCSP2(GEOFIL, "geofil", callback, status);
        if (status != 0) return false;
        if (RUN.control.calculationKind == 3 && !transport(status)) return false;
        if (RUN.control.pathMode != 0) {
            GEOCSB(PARTICLES::WALK, "walk", status);
            if (status != 0) return false;
        }
        // The well optimisation after the output solves systems of its own.
        if (row == last && optimisationWellCount() == 0) releaseAfterLastSolve();
        if (!output(status)) return false;
        if (RUN.identificationMode) {
            PIDDHROW(status);
            if (status != 0) return false;
        }
        const int32_t now = optimisationWellCount();
        if (now != 0) {
            const StepCounts c = stepCounts(status);
            if (status != 0) return false;
            const int64_t npt = std::max(dimension(ARR::pivkop, 1), 0);
            const std::array<int64_t, 7> sizes{8 * int64_t{c.nwb},      4 * int64_t{c.nwb},
                                               4 * int64_t{now} * (npt + 1), 4 * int64_t{now},
                                               4 * npt,                  4 * npt,
                                               8 * int64_t{np}};
            if (!withChunks("bruopt", sizes, status, [&](auto chunks) { BRUOPT(chunks, status); })) return false;
        }
        if (!copyArray(ARR::sovh, ARR::sovha, status)) return false;
    }
    return true;
}

// Transport over the time list with the steady flow (the flow is not
// computed again).
bool steadyTransport(CallbackFn callback, int32_t& status) {
    std::vector<float> contim;
    if (!timeList(contim, status)) return false;
    for (size_t row = 1; row < contim.size(); ++row) {
        setCurrentInterval(timeListTime(contim, row), timeListTime(contim, row + 1),
                           static_cast<int32_t>(row));
        RAVIER(callback, status);
        if (status != 0) return false;
        GEOCSB(BRVIER, "brvier", status);
        if (status != 0 || !transport(status) || !output(status)) return false;
    }
    return true;
}

// The outputs of a steady flow: the one state at every time of the time
// list (the output, mask and hydrograph times), each as the row it ends.
bool steadyOutputs(int32_t& status) {
    std::vector<float> contim;
    if (!timeList(contim, status)) return false;
    if (contim.size() <= 2) return output(status);
    for (size_t row = 1; row < contim.size(); ++row) {
        setCurrentInterval(timeListTime(contim, row), timeListTime(contim, row + 1),
                           static_cast<int32_t>(row));
        if (!output(status)) return false;
    }
    return true;
}

// Path lines after a steady run, with the outputs of the time list. The
// path-line step runs through its own time list with the interval's
// variables; then every time of the run's time list before its end takes
// the one steady state as the row it ends, with the path lines' marks up
// to that time, and the output of the steady state at the end gets the
// steady interval back, its start as well (the head extremes of a period
// are saved when the interval lies in it), with every mark.
bool steadyPathLines(int32_t& status) {
    std::vector<float> contim;
    if (!timeList(contim, status)) return false;
    const float start = CURRENT_INTERVAL.t1;
    GEOCSB(PARTICLES::WALK, "walk", status);
    if (status != 0) return false;
    const int32_t marks = PARTICLE_COUNTS.timeMark;
    const std::vector<double>& times = PATH_LINES.times;
    for (size_t row = 1; row + 1 < contim.size(); ++row) {
        const double end = timeListTime(contim, row + 1);
        setCurrentInterval(timeListTime(contim, row), end, static_cast<int32_t>(row));
        int32_t reached = std::min(1, marks);
        while (reached < marks && static_cast<size_t>(reached) < times.size() &&
               times[static_cast<size_t>(reached)] <= end + 1e-6 * std::fabs(end))
            ++reached;
        PARTICLE_COUNTS.timeMark = reached;
        const bool written = output(status);
        PARTICLE_COUNTS.timeMark = marks;
        if (!written) return false;
    }
    CURRENT_INTERVAL.t1 = start;
    CURRENT_INTERVAL.t2 = contim.back();
    CURRENT_INTERVAL.row = static_cast<int32_t>(contim.size()) - 1;
    return output(status);
}

// The steady iteration: the flow step repeated with row 1 over the whole
// time list until the balance error falls below "#epsst", fails to fall a
// second time, or the iteration limit is reached.
bool steady(CallbackFn callback, int32_t& status) {
    std::vector<float> contim;
    if (!timeList(contim, status)) return false;
    auto& control = RUN.control;
    // A steady flow has no time of its own: only inputs whose values change
    // within the run are refused, while the output, mask and hydrograph
    // times each take the one steady state.
    if (control.calculationKind < 3 && control.pathMode == 0 && contim.size() != 2 && RUNCONTROL.inputTimes) {
        CATMESS("VELDRA", 50, CatValues{}, status);
        if (status == 0) status = 4;
        return false;
    }
    float t1 = contim.front(), t2 = contim.back();
    // Path lines and protection areas of a steady run take no span of the
    // run (no #ende): its flow step then takes one day from the start, as a
    // path-line run continuing a saved flow does; a step of no length
    // would store nothing and leave the solver no equation to close.
    if (!(t2 > t1)) t2 = t1 + 86400.0f;
    bool oneStep = false;
    if (control.calculationKind == 3 && control.pathMode != 0) {
        int32_t messageStatus = 0;
        CATMESS("VELDRA", 60, CatValues{}, messageStatus);
        if (AFFIRM(english() ? "Do you want to calculate steady-state transport"
                             : "Wollen Sie den stationaeren Transport berechnen",
                   true))
            control.pathMode = 0;
        else
            control.calculationKind = 1;
    }
    if (((control.calculationKind == 3 && control.pathMode == 0) || control.pathMode == 1 ||
         control.pathMode == 2) &&
        !control.freshStart) {
        int32_t messageStatus = 0;
        CATMESS("TALVERON", 70, CatValues{}, messageStatus);
        if (!AFFIRM(english() ? "Continue" : "Fortsetzen", true)) {
            CATMESS("TALVERON", 100, CatValues{}, status);
            if (status == 0) status = 4;
            return false;
        }
        oneStep = true;
        t2 = t1 + 86400.0f;
    }

    if (oneStep) {
        const double from = timeListTime(contim, 1);
        setCurrentInterval(from, from + 86400.0, 1);
        FLOW_STEP.boundaryRows = true;
        GEOCSP2(GEOFIL, "geofil", callback, status);
        if (status != 0) return false;
    } else {
        SteadyEnd end;
        if (!STEADYREPEATS(callback, t1, t2, end, status) || !STEADYSOLVED(end, status)) return false;
    }
    releaseAfterLastSolve();
    bool ok = true;
    switch (control.calculationKind) {
        case 1:
        case 2:
            ok = control.pathMode == 0 ? steadyOutputs(status) : steadyPathLines(status);
            break;
        case 3:
            ok = steadyTransport(callback, status) && (control.pathMode == 0 || steadyPathLines(status));
            break;
        default:
            ok = control.pathMode == 0 || steadyPathLines(status);
            break;
    }
    // A sensitivity run of a steady model: the deviations of the steady
    // heads, at the end of the steady interval.
    if (ok && RUN.identificationMode) {
        const OutputInterval kept = CURRENT_INTERVAL;
        CURRENT_INTERVAL.row = 1;
        PIDDHROW(status);
        CURRENT_INTERVAL = kept;
        ok = status == 0;
    }
    return ok;
}

// A run whose end does not lie after its begin: INPUT 3042, and the
// keywords of the control data set that give them.
void refuseRunTimes(int32_t& status) {
    CATMESS("INPUT", 3042, std::span<const int32_t>(), 0, status);
    if (status <= 0) status = 4;
    ERRORLOGMOD::OUTMESS(INSTALL.language == 1 ? "Keywords #beginn and #ende of the control data set."
                                               : "Schl\xFCsselw\xF6rter #beginn und #ende des Steuerdatensatzes.");
}

}  // namespace

void SUBRUN(CallbackFn callback, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("subrun"); };
    OUTPUTREACH::timeLoopBegins();
    if (!prepare(status)) return fail();
    // A restart's filling heads go on with what the saved run left them.
    SOVVLOD(status);
    if (status != 0) return fail();
    const auto& control = RUN.control;
    const int32_t kind = control.calculationKind;
    bool ok = true;
    // No run ends before it begins: a steady run's end, where it is given,
    // is the time of its results (and, with transport, the end of the
    // transport's time), which must not lie before its start (#ende -40).
    if (control.flowRegime == 1 && kind != 2 && kind != 4 && MODEL_TIME.runLength != 0.0 &&
        MODEL_TIME.runLength < MODEL_TIME.startTime) {
        refuseRunTimes(status);
        return fail();
    }
    // The steady iteration runs the flow step over the span from the start
    // to the end: a steady flow without that span (no #ende, or one on its
    // start) has no step to repeat and would end in the solver's "No
    // convergence". Path lines and protection areas of a steady run take
    // no flow span.
    // (The input refuses such a run already; the preparation may have
    // turned a steady run's transport to flow alone.)
    if (STEADYSPANMISSING()) {
        refuseRunTimes(status);
        return fail();
    }
    if (control.flowRegime == 1 && kind != 2 && kind != 4) {
        ok = steady(callback, status);
    } else if (kind == 1 || kind == 3 || RUN.identificationMode) {
        // A transient run must end after it begins: one without an end, or
        // whose end lies on or before its begin, would run no step, or run
        // backwards with balances of the wrong sign.
        if (!(MODEL_TIME.runLength > MODEL_TIME.startTime)) {
            refuseRunTimes(status);
            return fail();
        }
        ok = transient(callback, status);
    } else {
        GEOCSP2(PIDGNEW, "pidgnew", callback, status);
        ok = status == 0;
    }
    if (!ok) {
        if (status <= 0) status = 4;
        return fail();
    }
}
