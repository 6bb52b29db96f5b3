// The identification loop.
//
// An iteration: the initial steps of the parameters (PIDINIT), the base run
// with the current factors, the sensitivity runs of the parameters whose
// initial step is not 0, the Gauss-Newton step (PIDGNW). A run applies its
// factors (PIDSET), puts the initial state back that the loop saved at its
// start, runs the flow steps of the time list as the run does (with
// transport in calculation kind 4; a steady run the repetitions of the
// steady iteration), stores the deviations at every observation time
// (PIDENT), and at its last row computes its objective function. A base
// run worse than the base run before is taken back once along the step
// (PIDINTER) and run again; a base run that is not worse is accepted: its
// factors are the best so far, the state is saved (PIDSAVE), and the loop
// ends when the objective fell by less than epsg in each of the two
// iterations before. After a step that stopped on its own tests the user
// is asked whether to go on (unattended: no).
//
// During the runs the result output's questions take their defaults
// (unattended mode), and the output saves no result arrays; only the last
// output of an accepted base run saves what the save mask asks, with the
// user's own unattended setting.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/run_control_data.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "engine/flow/flow_state.h"
#include "engine/input/identification_state.h"
#include "engine/modelbuild/initial_output.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "engine/output/output.h"
#include "engine/output/output_gangline.h"
#include "engine/output/output_run.h"
#include "engine/output/output_savedrun.h"
#include "engine/input/subinp_reader.h"
#include "pident.h"
#include "pident_data.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_balances.h"
#include "engine/flow/subrun_flow.h"
#include "engine/flow/subrun_steady.h"
#include "engine/flow/subrun_step.h"
#include "engine/transport/transport.h"
#include "engine/transport/transport_state.h"
#include "foundation/base/utilit90.h"
#include "engine/input/zones.h"
#include "foundation/base/messagepath.h"

using namespace SUBBLDWORK;

namespace {

bool english() {
    return INSTALL.language == 1;
}

// A part of a named array kept aside as a named array of its own: `count`
// elements from element `offset` (0-based) of the source, in the source's
// element type.
struct SavedPart {
    std::string source, copy;
    int64_t offset = 0, count = 0;
};

// Copies count elements from element `from` of one array to element `to`
// of another of the same element type.
bool copyElements(std::string_view source, int64_t from, std::string_view target, int64_t to, int64_t count,
                  int32_t& status) {
    return inBlock("pidcopy", status, [&]() {
        const MEMORYMOD::CatalogueEntry& e = MEMORYMOD::entry(MEMNR(source));
        const int32_t type = e.typeCode(), length = e.elementLength();
        auto a = MEMORYMOD::lockViewBytes(source, type, length, status);
        auto b = MEMORYMOD::lockViewBytes(target, type, length, status);
        if (status != 0) return false;
        const size_t bytes = static_cast<size_t>(count) * static_cast<size_t>(length);
        const size_t at = static_cast<size_t>(from) * static_cast<size_t>(length);
        const size_t into = static_cast<size_t>(to) * static_cast<size_t>(length);
        if (at + bytes > a.size() || into + bytes > b.size()) {
            PIDENTDATA::wrongShape(status);
            return false;
        }
        std::memcpy(b.data() + into, a.data() + at, bytes);
        return true;
    });
}

// The initial state that every run of the identification starts from.
struct InitialState {
    std::vector<SavedPart> parts;
    // Module state: the state that the flow steps keep from one step to the
    // next (a run starts as the first run did, its conductances and boundary
    // terms formed anew from its own parameters), the water-balance totals
    // (with the water of filled pores) and mass totals, the output's
    // hydrograph time counter and the observation wells' head planes of the
    // previous hydrograph time.
    FlowState flow;
    WatersState waters;
    FlowStepState step;
    WaterBalanceTotals balance;
    FilledPores filled;
    LakeBalanceState lakes;
    TransportMassTotals mass;
    TRANSPORT::State transport;
    int32_t hydrographCounter = 1;
    bool gaugesSaved = false;

    // Keeps the part aside when its source exists.
    bool keep(std::string_view source, std::string_view copy, int64_t offset, int64_t count, int32_t& status) {
        const int32_t index = MEMNR(source);
        if (index == 0 || count < 1) return true;
        const MEMORYMOD::CatalogueEntry& e = MEMORYMOD::entry(index);
        if (offset + count > e.elementCount()) {
            PIDENTDATA::wrongShape(status);
            return false;
        }
        int32_t kept = 0;
        MEMDEF(copy, e.typeCode(), e.elementLength(), static_cast<int32_t>(count), 0, 0, 0, kept, status);
        if (status != 0 || !copyElements(source, offset, copy, 0, count, status)) return false;
        parts.push_back({std::string(source), std::string(copy), offset, count});
        return true;
    }
    // The first plane (the elements before the last dimension's second
    // index) of an array of two planes.
    bool keepFirstPlane(std::string_view source, std::string_view copy, int32_t& status) {
        const int32_t index = MEMNR(source);
        if (index == 0) return true;
        const MEMORYMOD::CatalogueEntry& e = MEMORYMOD::entry(index);
        const int32_t last = e.d4 >= 1 ? e.d4 : e.d3 >= 1 ? e.d3 : e.d2 >= 1 ? e.d2 : 1;
        return keep(source, copy, 0, e.elementCount() / std::max(last, 1), status);
    }
    bool putBack(int32_t& status) {
        for (const SavedPart& p : parts)
            if (MEMNR(p.source) != 0 && !copyElements(p.copy, 0, p.source, p.offset, p.count, status)) return false;
        return true;
    }
};

// The initial state kept at the start of the identification.
bool keepInitialState(InitialState& s, const PIDENTDATA::Counts& c, int32_t& status) {
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    const int32_t ns = bc.sum();
    // The hydrograph bookkeeping of the boundary series, the balance areas
    // and the balance groups: the values of the previous hydrograph time.
    if (ns >= 1) {
        if (!s.keepFirstPlane(ARR::geoh96, ARR::pidh96, status) || !s.keepFirstPlane(ARR::geoq96, ARR::pidq96, status))
            return false;
        if (c.nc >= 1 && !s.keepFirstPlane(ARR::geoeig96, ARR::pideig96, status)) return false;
    }
    // The balances keep their double precision.
    if (!s.keepFirstPlane(ARR::geobil96, ARR::pidbil96, status) ||
        !s.keepFirstPlane(ARR::geobig03, ARR::pidbig03, status) ||
        !s.keepFirstPlane(ARR::geobig99, ARR::pidbig99, status) ||
        !s.keepFirstPlane(ARR::geobig96, ARR::pidbig96, status))
        return false;
    // The observation wells' planes (the previous hydrograph time).
    MESSSTELLEN::GaugePlanes& gauges = MESSSTELLEN::GEOPEG96;
    if (c.ng >= 1 && gauges.allocated && gauges.wells == c.ng) {
        int32_t index = 0;
        MEMDEF(ARR::pidpeg96, MEMORYMOD::kReal, 4, c.ng, 2, 0, 0, index, status);
        if (status == 0) MEMWTR(index, std::span<const float>(gauges.values).first(2 * static_cast<size_t>(c.ng)), status);
        if (status != 0) return false;
        s.gaugesSaved = true;
    }
    if (c.ng >= 1 && !s.keepFirstPlane(ARR::geopem96, ARR::pidpem96, status)) return false;
    // The levels of the surface waters.
    if (bc.nl >= 1 && !s.keep(ARR::geobgh, ARR::pidbgh, bc.nw, bc.nl, status)) return false;
    // The records of the boundary entries: the steps of a run use up what
    // they hold of it (the stock of a filling head, the volume of the
    // water it took), and every run starts with them as the first did.
    if (exists(ARR::georbg) && !s.keep(ARR::georbg, ARR::pidrbg, 0, elementCount(ARR::georbg), status))
        return false;
    // The state of the soil-water-balance recharge model and of the
    // transport.
    if (exists(ARR::vermosp) && !s.keep(ARR::vermosp, ARR::vermospp, 0, elementCount(ARR::vermosp), status))
        return false;
    if (exists(ARR::traeig) && !s.keep(ARR::traeig, ARR::pideig, 0, elementCount(ARR::traeig), status))
        return false;
    // The factors at the start.
    int32_t index = 0;
    MEMDEF(ARR::pidfakto, MEMORYMOD::kReal, 4, std::max(c.nz, 1), 9, 0, 0, index, status);
    if (status != 0 || !copyElements(ARR::geofakto, 0, ARR::pidfakto, 0, int64_t{std::max(c.nz, 1)} * 9, status))
        return false;
    s.flow = FLOW_STATE;
    s.waters = WATERS_STATE;
    s.step = FLOW_STEP;
    s.balance = WATER_BALANCE;
    s.filled = FILLED_PORES;
    s.lakes = LAKE_BALANCE;
    s.mass = TRANSPORT_MASS;
    s.transport = TRANSPORT::TRANSPORT_STATE;
    s.hydrographCounter = OUTPUT_RUN.hydrographCounter;
    return true;
}

// Puts the initial state back and makes the settings of a new run.
bool startRun(InitialState& s, const PIDENTDATA::Counts& c, int32_t& status) {
    if (!s.putBack(status)) return false;
    // The porosities of a restart's filling heads, which the run's
    // parameters made anew from the model's replaced.
    SOVVPOR(status);
    if (status != 0) return false;
    if (s.gaugesSaved) {
        std::vector<float> plane(2 * static_cast<size_t>(c.ng));
        MEMRDR(MEMNR(ARR::pidpeg96), plane, status);
        if (status != 0) return false;
        std::copy(plane.begin(), plane.end(), MESSSTELLEN::GEOPEG96.values.begin());
    }
    // The heads at the start of the first step: the initial heads.
    int32_t index = 0;
    MEMDEF(ARR::sovha, MEMORYMOD::kReal, 4, c.nv, 0, 0, 0, index, status);
    if (status != 0 || !copyElements(ARR::pavha, 0, ARR::sovha, 0, c.nv, status)) return false;
    // The levels of wells and waters are made anew by the first step.
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    if (bc.nw + bc.nl >= 1 && !deleteIfThere(ARR::brvhba, status)) return false;
    FLOW_STATE = s.flow;
    WATERS_STATE = s.waters;
    FLOW_STEP = s.step;
    WATER_BALANCE = s.balance;
    FILLED_PORES = s.filled;
    LAKE_BALANCE = s.lakes;
    TRANSPORT_MASS = s.mass;
    // The transport's balances and sub-step lengths start as in the first
    // run; what it set up once for the program run (its arrays, the open
    // decay-rate log, the reports made once) stays as it is.
    {
        TRANSPORT::State& now = TRANSPORT::TRANSPORT_STATE;
        TRANSPORT::State fresh = s.transport;
        fresh.firstCall = now.firstCall;
        fresh.logUnit = now.logUnit;
        fresh.logDate = now.logDate;
        fresh.stabilityFirstCall = now.stabilityFirstCall;
        fresh.stabilityWarning = now.stabilityWarning;
        // The geochemistry coupling is set up once per program run, and its
        // table carries the state of the chemistry from run to run.
        fresh.chemistry = std::move(now.chemistry);
        now = std::move(fresh);
    }
    OUTPUT_RUN.hydrographCounter = s.hydrographCounter;
    if (exists(ARR::pavrho) && RUN.control.transport.tracer == 0) {
        MEMDEF(ARR::trarho, MEMORYMOD::kReal, 4, c.nv, 0, 0, 0, index, status);
        if (status != 0 || !copyElements(ARR::pavrho, 0, ARR::trarho, 0, c.nv, status)) return false;
    }
    // The output of the run saves nothing. The flow stepping starts as that
    // of the run did (FLOW_STEP above): the first interval of a fresh run
    // grows its sub-steps from a short first one in every run of the loop,
    // so that the heads fitted are those the run with the same factors
    // computes, step for step.
    OUTPUT_RUN.savesHeld = true;
    RUN.unattended = true;
    return true;
}

// The interval of row g of the time list.
void setInterval(const std::vector<float>& contim, int32_t g) {
    setCurrentInterval(timeListTime(contim, static_cast<size_t>(g)),
                       timeListTime(contim, static_cast<size_t>(g) + 1), g);
    FLOW_STEP.boundaryRows = true;
}

bool copyHeads(int32_t& status) {
    MEMCOP(MEMNR(ARR::sovh), MEMNR(ARR::sovha), status);
    return status == 0;
}

// After the output of an accepted base run: its observation-well
// hydrographs copied to "gangline.pid" (heads in calculation kind 2,
// concentrations otherwise), and in kind 2 its deviations kept in "piddhm"
// for the results listing.
bool keepBaseRun(const PIDENTDATA::Counts& c, int32_t& status) {
    return inBlock("pidpeg", status, [&]() {
        std::string stem;
        if (!GANGLINE::familyStem(stem, status)) return false;
        GANGLINE::Header header{};
        int32_t words = 0;
        if (!GANGLINE::readHeader(stem + "inf", header, words, status)) return false;
        const bool heads = RUN.control.calculationKind == 2;
        // A model without hydrograph files has nothing to copy.
        if (words > GANGLINE::kTimesWritten) {
            const int32_t m = header[GANGLINE::kTimesWritten];
            const std::string extension = heads ? "peg" : "pem";
            const int64_t values = GANGLINE::recordShape(extension, header, std::max(m, 1)).values;
            if (values < 0) {
                // A damaged header: its counts give no record.
                const std::string file = stem + "inf";
                CATMESS("REFOPN", 88, CatValues().a(shortenedPath(file), 64),
                        status);
                if (status == 0) status = 4;
                return false;
            }
            if (m >= 1 && values >= 1 && MEMRECNUM(stem + extension, static_cast<int32_t>(values), 4) >= m) {
                std::vector<float> record(static_cast<size_t>(values));
                for (int32_t r = 1; r <= m && status == 0; ++r) {
                    MEMRECRD(stem + extension, record, static_cast<int32_t>(values), r, status);
                    if (status == 0) MEMRECWT(stem + "pid", record, static_cast<int32_t>(values), r, status);
                }
                if (status != 0) return false;
            }
        }
        if (!heads) return true;
        const int32_t t = IDENTIFICATION_RUN.observationTime;
        int32_t index = 0;
        MEMDEF(ARR::piddhm, MEMORYMOD::kReal, 4, std::max(c.ng, 1), std::max(t, 1), 0, 0, index, status);
        if (status != 0) return false;
        std::vector<float> base(static_cast<size_t>(std::max(c.ng, 1)) * static_cast<size_t>(std::max(t, 1)), 0.0f);
        if (t >= 1) {
            MEMRR3(MEMNR(ARR::piddh), base, 1, c.ng, 1, t, c.np + 1, c.np + 1, status);
            if (status != 0) return false;
        }
        MEMWTR(index, base, status);
        return status == 0;
    });
}

// The final factors: message 100 after a stop at an optimum (101 when the
// iterations ran out before one) and one line per parameter, with what the
// fit could not do said after the factor: a factor held on one of its
// bounds (the summed squares fall outward across it), and one whose change
// no reading sees (its sensitivity runs changed no deviation), which the
// fit cannot find.
void listFactors(const PIDENTDATA::Counts& c, const std::vector<bool>& blind, bool optimum, int32_t& status) {
    std::vector<float> fakto(static_cast<size_t>(std::max(c.nz, 1)) * 27);
    MEMRDR(MEMNR(ARR::geofakto), fakto, status);
    if (status != 0) return;
    const std::vector<int8_t>& inward = IDENTIFICATION_RUN.freeOnBound;
    CATMESS("PIDENT", optimum ? 100 : 101, CatValues{}, status);
    if (status != 0) return;
    const bool en = english();
    for (int32_t p = 1; p <= c.np; ++p) {
        int32_t k = 0, z = 0;
        PIDENTDATA::kindAndZone(p, k, z);
        const float f = fakto[PIDENTDATA::factorAt(c.nz, z, k, 1)];
        const float low = fakto[PIDENTDATA::factorAt(c.nz, z, k, 2)], high = fakto[PIDENTDATA::factorAt(c.nz, z, k, 3)];
        std::string note;
        if (static_cast<size_t>(p - 1) < blind.size() && blind[static_cast<size_t>(p - 1)])
            note = en ? "  seen by no reading" : "  von keinem Messwert gesehen";
        else if (static_cast<size_t>(p - 1) < inward.size() && inward[static_cast<size_t>(p - 1)] != 0)
            note.clear();
        else if (low < high && f <= low)
            note = en ? "  held on its lower bound" : "  an seiner unteren Grenze gehalten";
        else if (low < high && f >= high)
            note = en ? "  held on its upper bound" : "  an seiner oberen Grenze gehalten";
        const std::string line = FIXEDTEXT::fit(std::string(9, ' ') + FIXEDTEXT::fit(PIDENTDATA::label(k, z), 13) +
                                                    EDIT::F(f, 10, 5) + note,
                                                72);
        CONSOLE::writeLine(FIXEDTEXT::trimRight(" " + line));
        CATLIN(line);
    }
}

// The transport step of an interval of calculation kind 4 (timed as in the
// time loop).
void transportStep(int32_t& status) {
    GEOCSB(ZURIZIVE, "zurizive", status);
}

// How a run of the model ended: done, to be repeated (an interpolated base
// run), the identification converged, or its base run compared no measured
// value (nothing to fit).
enum class Outcome { Done, Repeat, Converged, NothingToFit };

// What the runs of the identification loop share: the counts, the time
// list, the initial state, the user's unattended setting and the
// interpolation lock.
struct IdentificationLoop {
    CallbackFn callback;
    PIDENTDATA::Counts c;
    int32_t kind = 0;  // the calculation kind
    std::vector<float> contim{};
    int32_t subLayers = 1;
    InitialState initial{};
    bool userUnattended = false;
    // The interpolation lock: a continued identification never shortens
    // the step of its first iteration.
    bool locked = false;
    bool nothingToFit = false;  // the base run compared no measured value
    // The loop stopped at an optimum (a test of its own held), not because
    // the iteration history was full.
    bool optimum = true;
    // Per iteration: its base run was made again after a step that had
    // promised a fall of more than epsg was taken back. The small fall of
    // the objective that the shortened step makes is then no sign of an
    // optimum: the step went too far, not nowhere.
    std::vector<bool> takenBack{};
    // Per parameter: its sensitivity run of the last iteration changed no
    // deviation at any reading.
    std::vector<bool> blind{};
    // The dry cells the last steady run named (VELDRA 79): a run names its
    // own only where they differ.
    DryCells dryShown{};
    // The objective of the last accepted base run and the readings it
    // counted; per set of readings counted, the lowest objective of a
    // sensitivity run that counted its base run's readings, with the
    // factors of that run: a fit never lists as its optimum a point that
    // one of its own runs beat on the same readings. An objective of other
    // readings (a well dry in one run and not in the other) is no measure
    // of a better fit: dropping a well's misfit lowers it.
    struct BestRun {
        std::vector<bool> readings{};
        float J = std::numeric_limits<float>::infinity();
        std::vector<float> factors{};
    };
    float acceptedJ = std::numeric_limits<float>::infinity();
    std::vector<bool> acceptedReadings{};
    std::vector<BestRun> bestRuns{};
    // The deviations of the last accepted base run, and per iteration: its
    // base run counted other readings than the one accepted before it.
    std::vector<float> acceptedDeviations{};
    std::vector<bool> readingsChanged{};
};

// The factors of the sensitivity run under way: the zone factors plus the
// increments of its column.
bool sensitivityFactors(const PIDENTDATA::Counts& c, std::vector<float>& fakto, int32_t& status) {
    if (!allocate(fakto, static_cast<size_t>(std::max<int64_t>(elementCount(ARR::geofakto), 1)), 0.0f,
                  "the zone factors", status))
        return false;
    MEMRDR(MEMNR(ARR::geofakto), fakto, status);
    if (status != 0) return false;
    for (int32_t p = 1; p <= c.np && static_cast<size_t>(p) <= ZONES.values.size(); ++p) {
        int32_t k = 0, z = 0;
        PIDENTDATA::kindAndZone(p, k, z);
        const size_t at = PIDENTDATA::factorAt(c.nz, z, k, 1);
        if (at < fakto.size()) fakto[at] += ZONES.values[static_cast<size_t>(p - 1)];
    }
    return true;
}

// The deviations of every run of the iteration ("piddh"), empty where
// there are none of the whole shape.
bool deviations(const PIDENTDATA::Counts& c, std::vector<float>& d, int32_t& status) {
    d.clear();
    if (c.ng < 1 || c.nt < 1 || c.np < 1) return true;
    const size_t size = static_cast<size_t>(c.ng) * static_cast<size_t>(c.nt) * static_cast<size_t>(c.np + 1);
    if (!exists(ARR::piddh) || static_cast<size_t>(elementCount(ARR::piddh)) != size) return true;
    d.resize(size);
    MEMRDR(MEMNR(ARR::piddh), d, status);
    return status == 0;
}

// The deviations of run r at every observation point and time (0 stands
// for no measured value); empty where the array does not fit the counts.
bool deviationsOf(const PIDENTDATA::Counts& c, int32_t r, std::vector<float>& run, int32_t& status) {
    run.clear();
    if (r < 1 || r > c.np + 1) return true;
    std::vector<float> d;
    if (!deviations(c, d, status)) return false;
    if (d.empty()) return true;
    const auto from = d.begin() + static_cast<std::ptrdiff_t>(PIDENTDATA::deviationAt(c, 1, 1, r));
    run.assign(from, from + static_cast<std::ptrdiff_t>(c.ng) * c.nt);
    return true;
}

// The readings that run r counted: per observation point and time, whether
// its deviation is a measured value.
bool countedReadings(const PIDENTDATA::Counts& c, int32_t r, std::vector<bool>& counted, int32_t& status) {
    std::vector<float> d;
    if (!deviationsOf(c, r, d, status)) return false;
    counted.assign(d.size(), false);
    for (size_t k = 0; k < d.size(); ++k) counted[k] = d[k] != 0.0f;
    return true;
}

// The objectives by which the base run of iteration h (objective J of N
// readings) is judged against the last accepted one (before): both as
// they are where both runs counted the same readings; where they counted
// others (a well dry in one of them), both on the readings that both
// counted, said by PIDENT 28, and the iteration marked as one whose
// readings changed.
bool judgedObjectives(IdentificationLoop& L, int32_t h, float J, int32_t N, float& before, float& now,
                      int32_t& status) {
    now = J;
    before = h >= 1 ? IDENTIFICATION.history[static_cast<size_t>(h - 1)][0] : J;
    if (L.readingsChanged.size() <= static_cast<size_t>(h)) L.readingsChanged.resize(static_cast<size_t>(h) + 1, false);
    L.readingsChanged[static_cast<size_t>(h)] = false;
    std::vector<float> d;
    if (h < 1 || L.acceptedDeviations.empty() || !deviationsOf(L.c, L.c.np + 1, d, status)) return status == 0;
    if (d.size() != L.acceptedDeviations.size()) return true;
    int32_t shared = 0, earlier = 0;
    double sumNow = 0.0, sumBefore = 0.0;
    bool same = true;
    for (size_t k = 0; k < d.size(); ++k) {
        const float a = L.acceptedDeviations[k], b = d[k];
        if (a != 0.0f) ++earlier;
        same = same && (a != 0.0f) == (b != 0.0f);
        if (a == 0.0f || b == 0.0f) continue;
        ++shared;
        sumBefore += static_cast<double>(a * a);
        sumNow += static_cast<double>(b * b);
    }
    if (same) return true;
    L.readingsChanged[static_cast<size_t>(h)] = true;
    before = PIDENTDATA::objectiveOf(sumBefore, shared);
    now = PIDENTDATA::objectiveOf(sumNow, shared);
    CatValues v;
    v.i(h).i(N).i(earlier).i(shared).r(now).r(before);
    CATMESS("PIDENT", 28, v, status);
    return status == 0;
}

// A sensitivity run r that counted N readings with objective J: a
// candidate for the optimum when it counted its base run's readings, no
// other, and found the lowest objective yet on them; otherwise said.
bool rememberSensitivityRun(IdentificationLoop& L, int32_t r, float J, int32_t N, int32_t& status) {
    std::vector<bool> own, base;
    if (!countedReadings(L.c, r, own, status) || !countedReadings(L.c, L.c.np + 1, base, status)) return false;
    if (own != base) {
        CatValues v;
        v.i(r).i(N).i(static_cast<int32_t>(std::count(base.begin(), base.end(), true)));
        CATMESS("PIDENT", 27, v, status);
        return status == 0;
    }
    auto best = std::find_if(L.bestRuns.begin(), L.bestRuns.end(),
                             [&](const IdentificationLoop::BestRun& b) { return b.readings == own; });
    if (best == L.bestRuns.end()) {
        L.bestRuns.push_back({own, std::numeric_limits<float>::infinity(), {}});
        best = L.bestRuns.end() - 1;
    }
    if (!(J < best->J)) return true;
    best->J = J;
    return sensitivityFactors(L.c, best->factors, status);
}

// The parameters whose sensitivity run changed no deviation of the base
// run by more than the solver's head tolerance: no reading sees them. A
// parameter without a sensitivity run is none.
bool blindParameters(IdentificationLoop& L, const std::vector<bool>& ran, int32_t& status) {
    const PIDENTDATA::Counts& c = L.c;
    L.blind.assign(static_cast<size_t>(std::max(c.np, 0)), false);
    std::vector<float> d;
    if (!deviations(c, d, status)) return false;
    if (d.empty()) return true;
    for (int32_t r = 1; r <= c.np; ++r)
        if (ran[static_cast<size_t>(r - 1)]) L.blind[static_cast<size_t>(r - 1)] = PIDENTDATA::unseenRun(c, d, r);
    return true;
}

// The objective of run r (0 the base run) of iteration h; false after a
// failure, and the outcome for the base run: taken back along the step
// when worse than the iteration before, else accepted, saved and tested
// for convergence.
bool runObjective(IdentificationLoop& L, int32_t r, int32_t h, Outcome& outcome, int32_t& status) {
    auto& run = IDENTIFICATION_RUN;
    auto& history = IDENTIFICATION.history;
    const bool base = r == 0;
    float J = 0.0f;
    if (!inBlock("pidguete", status, [&]() {
            PIDGUETE(run.runIndex, J, status);
            return status == 0;
        }))
        return false;
    const int32_t N = run.measuredValues;
    CatValues v;
    v.i(base ? h : r).r(J).r(PIDENTDATA::sumOfSquares(J, N)).i(N);
    CATMESS("PIDENT", base ? PIDENTDATA::unitVariant(20, 21) : PIDENTDATA::unitVariant(25, 26), v, status);
    if (status != 0) return false;
    if (!base) {
        if (N == 0) return true;
        // A run that no reading sees lowers the objective by what the
        // iterations leave of equal heads, not by its factors.
        std::vector<float> d;
        if (!deviations(L.c, d, status)) return false;
        if (!d.empty() && PIDENTDATA::unseenRun(L.c, d, r)) return true;
        return rememberSensitivityRun(L, r, J, N, status);
    }
    RUN.unattended = L.userUnattended;
    // No reading of what the run compares (heads, or in a transport run
    // concentrations) at an observation time: no factor can be fitted, and
    // every objective would be 0.
    if (N == 0) {
        CATMESS("PIDENT", PIDENTDATA::unitVariant(115, 116), CatValues{}, status);
        outcome = Outcome::NothingToFit;
        return status == 0;
    }
    float earlierJ = 0.0f, nowJ = 0.0f;
    if (!judgedObjectives(L, h, J, N, earlierJ, nowJ, status)) return false;
    history[static_cast<size_t>(h)][0] = J;
    if (h >= 1 && nowJ > earlierJ && !L.locked) {
        // Worse than the iteration before: the step taken back. Where the
        // step promised a fall of the objective of more than epsg, its
        // linearisation failed: the factors lie far from an optimum, and
        // the small change of the objective that the shortened step makes
        // is no sign of one.
        const double before = history[static_cast<size_t>(h - 1)][0];
        const double divisor = PIDENTDATA::divisorOf(N);
        const double promised = std::sqrt(
            std::max(before * before * divisor + static_cast<double>(run.predictedChange), 0.0) / divisor);
        const bool farFromOptimum = before - promised > static_cast<double>(RUN.control.epsg);
        PIDINTER(status);
        if (status != 0) return false;
        RUN.unattended = true;
        L.locked = true;
        if (L.takenBack.size() <= static_cast<size_t>(h))
            L.takenBack.resize(static_cast<size_t>(h) + 1, false);
        L.takenBack[static_cast<size_t>(h)] = farFromOptimum;
        outcome = Outcome::Repeat;
        return true;
    }
    // Accepted: the best factors so far, saved.
    L.acceptedJ = J;
    if (!countedReadings(L.c, L.c.np + 1, L.acceptedReadings, status) ||
        !deviationsOf(L.c, L.c.np + 1, L.acceptedDeviations, status))
        return false;
    if (!copyElements(ARR::geofakto, 0, ARR::pidfakto, 0, int64_t{std::max(L.c.nz, 1)} * 9, status)) return false;
    PIDSAVE(status);
    if (status != 0) return false;
    L.locked = false;
    // An iteration whose base run counted other readings than the one
    // before says nothing of the fall of the objective either.
    auto wasTakenBack = [&](int32_t i) {
        return (static_cast<size_t>(i) < L.takenBack.size() && L.takenBack[static_cast<size_t>(i)]) ||
               (static_cast<size_t>(i) < L.readingsChanged.size() && L.readingsChanged[static_cast<size_t>(i)]);
    };
    if (h >= 2 && !wasTakenBack(h) && !wasTakenBack(h - 1)) {
        const float H0 = history[static_cast<size_t>(h - 2)][0], H1 = history[static_cast<size_t>(h - 1)][0];
        if (std::max(H1 - J, H0 - H1) < RUN.control.epsg) {
            CatValues e;
            e.r(RUN.control.epsg);
            CATMESS("PIDENT", PIDENTDATA::unitVariant(60, 61), e, status);
            if (status != 0) return false;
            run.stop = -1;
            outcome = Outcome::Converged;
        }
    }
    return true;
}

// The output of a row; at the last row of an accepted base run the output
// saves what the save mask asks (unless steady), with the user's
// unattended setting, and the run is kept for the listing.
bool runOutput(IdentificationLoop& L, bool base, bool last, bool saves, int32_t& status) {
    const bool final = base && last;
    OUTPUT_RUN.savesHeld = !(final && saves);
    OUTPUT(status);
    OUTPUT_RUN.savesHeld = true;
    if (status != 0) return false;
    if (final) L.userUnattended = RUN.unattended;
    RUN.unattended = true;
    if (!copyHeads(status)) return false;
    return !final || keepBaseRun(L.c, status);
}

// One run of the model: r = 0 the base run, else the sensitivity run of
// parameter r. Returns false after a failure; the outcome tells whether the
// run's objective ended it (an interpolated base run, or convergence).
bool oneRun(IdentificationLoop& L, int32_t r, Outcome& outcome, int32_t& status) {
    outcome = Outcome::Done;
    const bool base = r == 0;
    const int32_t h = IDENTIFICATION.iterations;
    if (!inBlock("pidpfall", status, [&]() {
            PIDPFALL(status);
            return status == 0;
        }) ||
        !inBlock("pidset", status, [&]() {
            PIDSET(L.subLayers, status);
            return status == 0;
        }))
        return false;
    if (!startRun(L.initial, L.c, status)) return false;

    if (L.kind == 2 && RUN.control.flowRegime == 1) {
        // Steady: the repetitions of the run's steady iteration over the
        // whole span, each from the heads of the one before, until the
        // balance says the heads are steady, in every run alike.
        SteadyEnd end;
        if (!STEADYREPEATS(L.callback, L.contim.front(), L.contim.back(), end, status) ||
            !STEADYSOLVED(end, status, &L.dryShown) || !copyHeads(status))
            return false;
        PIDENT(status);
        if (status != 0) return false;
        INITIAL_OUTPUT = false;
        if (!runObjective(L, r, h, outcome, status)) return false;
        if (outcome != Outcome::Done) return true;
        return runOutput(L, base, true, false, status);
    }
    for (int32_t g = 1; g <= L.c.nr - 1; ++g) {
        setInterval(L.contim, g);
        GEOFIL(L.callback, status);
        if (status != 0) return false;
        if (L.kind == 4 && RUN.control.randomWalkCount == 0) {
            transportStep(status);
            if (status != 0) return false;
        }
        PIDENT(status);
        if (status != 0) return false;
        INITIAL_OUTPUT = false;
        const bool last = g == L.c.nr - 1;
        if (last) {
            if (!runObjective(L, r, h, outcome, status)) return false;
            if (outcome != Outcome::Done) return true;
        }
        if (!runOutput(L, base, last, true, status)) return false;
    }
    return true;
}

// 2. The iterations: initial steps, the base run (again after an
// interpolation), the sensitivity runs and the Gauss-Newton step, until
// the history is full, the runs converge or a stopped step is not to go
// on. False after a failure.
bool iterate(IdentificationLoop& L, int32_t& status) {
    auto& run = IDENTIFICATION_RUN;
    const PIDENTDATA::Counts& c = L.c;
    while (true) {
        // The iteration history has room for the step of one more
        // iteration.
        if (IDENTIFICATION.iterations >= run.iterationLimit) {
            // The message names the saved history, which a later run
            // continues (a run without it begins the identification anew).
            SAVEDRUN::Folders folders;
            if (!SAVEDRUN::folders(folders, status)) return false;
            CatValues v;
            v.i(IDENTIFICATION.iterations).a(shortenedPath(folders.save + "pidguete.geo"), 64);
            CATMESS("PIDENT", 90, v, status);
            L.optimum = false;
            return status == 0;
        }
        if (!inBlock("pidinit", status, [&]() {
                PIDINIT(status);
                return status == 0;
            }))
            return false;
        // The base run, again after an interpolation.
        Outcome outcome = Outcome::Repeat;
        while (outcome == Outcome::Repeat) {
            std::fill(ZONES.values.begin(), ZONES.values.end(), 0.0f);
            run.runIndex = c.np + 1;
            if (!oneRun(L, 0, outcome, status)) return false;
        }
        if (outcome == Outcome::Converged) return true;
        if (outcome == Outcome::NothingToFit) {
            L.nothingToFit = true;
            return true;
        }
        // The sensitivity runs, each with its column of "piddf".
        std::vector<bool> ran(static_cast<size_t>(std::max(c.np, 0)), false);
        for (int32_t r = 1; r <= c.np; ++r) {
            std::vector<float> column(static_cast<size_t>(c.np));
            MEMRR2(MEMNR(ARR::piddf), column, 1, c.np, r, r, status);
            if (status != 0) return false;
            if (column[static_cast<size_t>(r - 1)] == 0.0f) continue;
            std::copy(column.begin(), column.end(), ZONES.values.begin());
            run.runIndex = r;
            if (!oneRun(L, r, outcome, status)) return false;
            ran[static_cast<size_t>(r - 1)] = true;
        }
        if (!blindParameters(L, ran, status)) return false;
        // The Gauss-Newton step.
        PIDGNW(L.userUnattended, status);
        if (status != 0) return false;
        ++IDENTIFICATION.iterations;
        if (run.stop == -1) {
            // The user may go on although a test stopped the iteration; an
            // unattended run does not.
            if (!AFFIRM(english() ? "epsg/epsp reached, do you want to continue iteration"
                                  : "Iteration fortsetzen, obwohl epsg/epsp erreicht",
                        false))
                return true;
            run.stop = 0;
        }
    }
}

}  // namespace

void PIDGNEW(CallbackFn callback, int32_t& status) {
    status = 0;
    auto fail = [&]() {
        if (status == 0) status = 4;
        CATERR("pidgnew");
    };
    IdentificationLoop L{callback, PIDENTDATA::counts(), RUN.control.calculationKind};
    const PIDENTDATA::Counts& c = L.c;
    auto& run = IDENTIFICATION_RUN;

    // Without zone factors or observation points there is nothing to
    // identify.
    if (c.np < 1 || !exists(ARR::geofakto)) {
        CATMESS("PIVIER", 60, CatValues{}, status);
        return fail();
    }
    if (c.ng < 1 || !exists(ARR::piddh) || !exists(ARR::pivkop)) {
        PIDENTDATA::wrongShape(status);
        return fail();
    }
    if (!allocate(L.contim, static_cast<size_t>(std::max(c.nr, 1)), 0.0f, "the time list", status)) return fail();
    MEMRDR(MEMNR(ARR::contim), L.contim, status);
    if (status != 0 || c.nr < 2) return fail();
    L.subLayers = exists(ARR::pavkfs) ? 3 : 1;

    // 1. The initial state, the user's unattended setting and where the
    // iteration starts.
    if (!keepInitialState(L.initial, c, status)) return fail();
    L.userUnattended = RUN.unattended;
    const int32_t h0 = IDENTIFICATION.iterations;
    run.stop = 0;
    L.locked = h0 != 0;
    if (!iterate(L, status)) return fail();
    if (L.nothingToFit) {
        // The factors stay those of the start, and no optimum is listed.
        run.iterationsDone = 0;
        OUTPUT_RUN.savesHeld = false;
        RUN.unattended = L.userUnattended;
        return;
    }

    // 3. The factors of the last accepted base run, saved and listed; those
    // of a sensitivity run in their place when it found a lower objective
    // on the readings that base run counted (a fit that ran out of
    // iterations, or whose objective fell by less than epsg twice while a
    // sensitivity run had found a better point).
    if (!copyElements(ARR::pidfakto, 0, ARR::geofakto, 0, int64_t{std::max(c.nz, 1)} * 9, status)) return fail();
    const auto best = std::find_if(L.bestRuns.begin(), L.bestRuns.end(), [&](const IdentificationLoop::BestRun& b) {
        return b.readings == L.acceptedReadings;
    });
    if (best != L.bestRuns.end() && best->J < L.acceptedJ && !best->factors.empty()) {
        MEMWTR(MEMNR(ARR::geofakto), best->factors, status);
        if (status != 0 ||
            !copyElements(ARR::geofakto, 0, ARR::pidfakto, 0, int64_t{std::max(c.nz, 1)} * 9, status))
            return fail();
    }
    PIDSAVE(status);
    if (status == 0) listFactors(c, L.blind, L.optimum, status);
    if (status != 0) return fail();
    run.iterationsDone = IDENTIFICATION.iterations - h0;
    OUTPUT_RUN.savesHeld = false;
    RUN.unattended = L.userUnattended;
}
