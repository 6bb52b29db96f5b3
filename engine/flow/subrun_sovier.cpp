// The flow step of one interval: the parameter step and the boundary
// updates of its row, the flow-solution arrays at the first row, the
// sub-step loop with its length control, and the bookkeeping at the end of
// the interval.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/gangdata.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/storage.h"
#include "engine/modelbuild/divier_data.h"
#include "engine/input/elementary_areas.h"
#include "flow_services.h"
#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "grimex_data.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/stepresults.h"
#include "subrun_balances.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;
using SUBBLDWORK::allocate;
using SUBBLDWORK::dimension;
using SUBBLDWORK::elementCount;
using SUBBLDWORK::release;

namespace {

constexpr float kShortest = 8640.0f;  // shortest proposal after a head-change cut, s
// The sub-steps an interval may take beyond those that its first proposal,
// or the shortest proposal after a head-change cut, divides it into: an
// interval whose sub-steps are halved again and again ends there.
constexpr int64_t kMostSubSteps = 32767;

// The proposal after a head change faster than the largest admitted one:
// three quarters of the sub-step that would reach that change, at least the
// shortest proposal.
double cutProposal(double dhMax, double rate) {
    return std::max(0.75 * dhMax / rate, static_cast<double>(kShortest));
}

// Defines a named array (kept with its values when it exists with the same
// shape).
bool define(std::string_view name, int32_t type, int32_t length, int32_t d1, int32_t d2, int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, type, length, std::max(d1, 1), d2, 0, 0, index, status);
    return status == 0;
}
bool defineReal(std::string_view name, int32_t n, int32_t& status, int32_t d2 = 0) {
    return define(name, MEMORYMOD::kReal, 4, n, d2, status);
}
bool defineDouble(std::string_view name, int32_t n, int32_t& status, int32_t d2 = 0) {
    return define(name, MEMORYMOD::kDouble, 8, n, d2, status);
}
bool copy(std::string_view from, std::string_view to, int32_t& status) {
    MEMCOP(MEMORYMOD::required(from, status), MEMORYMOD::required(to, status), status);
    return status == 0;
}
// Sets every element of a real named array to value (0 unless given).
bool zero(std::string_view name, int32_t& status, float value = 0.0f) {
    const int32_t index = MEMORYMOD::required(name, status);
    std::vector<float> values(static_cast<size_t>(elementCount(name)), value);
    MEMWTR(index, values, status);
    return status == 0;
}

// Allocates a shared record anew; a failure shows the run time's text.
template <class T>
bool record(std::vector<T>& v, size_t n, int32_t& status) {
    release(v);
    return allocate(v, n, T{}, "a record of the flow step", status);
}

// Element i (1-based) of a real named array, and back.
float realAt(std::string_view name, int32_t i, int32_t& status) {
    float value = 0.0f;
    MEMRR1(MEMORYMOD::required(name, status), std::span<float>(&value, 1), i, i, status);
    return value;
}
void setRealAt(std::string_view name, int32_t i, float value, int32_t& status) {
    MEMWR1(MEMORYMOD::required(name, status), std::span<const float>(&value, 1), i, i, status);
}

// The flow-solution arrays and shared records of the first row, and the
// start vector of the flow system.
bool initialise(const StepCounts& c, int32_t& status) {
    const int32_t nv = c.nv, ne = c.ne(), nk = c.nk(), nb = c.nb(), nw = c.nw(), nl = c.nl();
    using MEMORYMOD::kDouble;
    using MEMORYMOD::kInteger;
    if (c.nt >= 1 && !defineDouble(ARR::sovvol, nv, status, 2)) return false;
    if (!defineReal(ARR::sovh, nv, status) || !defineDouble(ARR::solha, nv, status) || !defineDouble(ARR::solh, nv, status) ||
        !defineDouble(ARR::sold, ne, status) || !defineDouble(ARR::solrs, ne, status))
        return false;
    // Without wells and waters the couplings of the flow system are those of
    // the discretisation.
    const bool couplings = exists(ARR::solind);
    if (!define(ARR::solind, kInteger, 4, 2, std::max(nk, 1), status)) return false;
    if (!couplings && nw == 0 && nk > 0 && !copy(ARR::divind, ARR::solind, status)) return false;
    // No node's head is given until a boundary gives it: a closed system,
    // whose boundary terms never run, keeps every node free.
    if (!defineDouble(ARR::solad, nk, status) || !defineReal(ARR::sovrat, c.nr, status) ||
        !defineReal(ARR::sovratq, 4, status, nv) || !defineReal(ARR::sovq, nv, status) ||
        !defineDouble(ARR::sovqnach, nv, status) || !defineDouble(ARR::sovqvol, nv, status) ||
        !defineReal(ARR::sovqgw, nv, status) || !defineDouble(ARR::solh0, nv, status) || !defineDouble(ARR::solx, ne, status) ||
        !defineDouble(ARR::sovd, ne, status, 2) || !defineDouble(ARR::sovdm, ne, status) ||
        !defineDouble(ARR::sovrs, ne, status, 3) || !defineDouble(ARR::sovrsm, ne, status) ||
        !defineReal(ARR::sovhr1, ne, status, 2) || !zero(ARR::sovhr1, status, kNone) ||
        !define(ARR::sovzus, kInteger, 4, 2, nv, status) ||
        !defineReal(ARR::sovqt, nv, status) || !defineReal(ARR::sovvx, nv, status) || !defineReal(ARR::sovvy, nv, status))
        return false;
    if (c.nlay >= 2 && !defineReal(ARR::sovvz, nv, status)) return false;
    if (!defineReal(ARR::sovkfd, nv, status)) return false;
    if (RUN.control.darcy && !defineReal(ARR::sovkfed, c.nke, status)) return false;
    if (exists(ARR::pavkfs)) {
        if (!defineReal(ARR::sovkf, nv, status) || !copy(ARR::pavkf, ARR::sovkf, status) || !defineReal(ARR::sovne, nv, status) ||
            !copy(ARR::pavne, ARR::sovne, status))
            return false;
    }
    FlowState& f = FLOW_STATE;
    FlowStepState& s = FLOW_STEP;
    // A run that continues the hydrograph files of an earlier run writes no
    // start values: its first records are the earlier run's.
    s.hydrographContinuation = GANGDATA::STATE.storedTimes;
    // Some observation well gauges the flow of a boundary condition or a
    // well: the hydrographs keep the gauges' flows (gangline.peq).
    s.observationFlow = GANGDATA::STATE.wellDischarge;
    if (c.nn != 0) {
        if (!defineReal(ARR::sovlr, c.nn, status) || !record(f.boundaryStates, static_cast<size_t>(c.nn), status))
            return false;
    }
    if (nb != 0) {
        if (!exists(ARR::sovvrm) && (!defineReal(ARR::sovvrm, nb, status) || !defineReal(ARR::sovhrm, nb, status)))
            return false;
        if (!defineReal(ARR::sovvr, nb, status) || !zero(ARR::sovvr, status) || !defineReal(ARR::sovhr, nb, status) ||
            !defineReal(ARR::sovvrt, nb, status))
            return false;
    }
    if (nw != 0) {
        // The states of the wells and waters: the well step of this interval
        // has set them already (a well held at its rate or level), and the
        // horizontal wells' pipes start from them; only a list too short is
        // made longer, its new entries undecided.
        if (f.nodeStates.size() < static_cast<size_t>(nw) &&
            !storageGranted("", status,
                            [&] { f.nodeStates.resize(static_cast<size_t>(nw), 0); }))
            return false;
        if (!defineReal(ARR::sovvrl, nl, status) || !defineReal(ARR::sovvlt, nl, status)) return false;
    }
    if (c.ns != 0) {
        const auto ns = static_cast<size_t>(c.ns), nf = static_cast<size_t>(c.nf);
        if (!record(s.lakeState, 4 * ns, status)) return false;
        const char* balance = exists(ARR::geobig99) ? ARR::geobig99 : exists(ARR::geobig96) ? ARR::geobig96 : nullptr;
        if (s.hydrographContinuation == 0 && balance != nullptr) {
            const int32_t rows = dimension(balance, 1), lakes = dimension(balance, 2);
            int32_t type = 0;
            MEMTYP(MEMORYMOD::required(balance, status), type, status);
            if (status != 0) return false;
            for (int32_t i = 1; i <= c.ns && i <= lakes; ++i) {
                const float level = realAt(ARR::geobgh, c.nwb + i, status);
                const int32_t at = 2 + (i - 1) * rows;
                if (status == 0 && type == MEMORYMOD::kDouble) {
                    const double value = level;
                    MEMWD1(MEMORYMOD::required(balance, status), std::span<const double>(&value, 1), at, at, status);
                } else if (status == 0) {
                    MEMWR1(MEMORYMOD::required(balance, status), std::span<const float>(&level, 1), at, at, status);
                }
                if (status != 0) return false;
            }
        }
        if (!record(s.lakeExchange, ns * (ns + nf), status) || !record(s.lakeExchangeSum, ns * (ns + nf), status) ||
            !record(s.lakeRiver, ns * nf, status) || !record(s.lakeRates, 3 * ns, status) ||
            !record(s.lakeRatesInterval, 3 * ns, status))
            return false;
    }
    if (c.nfe != 0) {
        if (!defineReal(ARR::sovqfl, c.nfe, status) || !zero(ARR::sovqfl, status) || !defineReal(ARR::sovqflt, c.nfe, status) ||
            !defineReal(ARR::sovstau, c.nf, status) || !record(s.riverTable, static_cast<size_t>(c.nf), status))
            return false;
    }
    if (c.nt >= 1 && RUN.control.transport.tracer != 1 && !defineReal(ARR::sovrho, nk, status)) return false;
    if (c.np != 0) {
        if (!defineReal(ARR::sovpeg, c.np, status)) return false;
        if (s.observationFlow && !defineReal(ARR::sovpeq, c.np, status)) return false;
    }
    // The start vector: the levels of the wells and lakes (none below
    // -1e35), then the heads of the volumes.
    return inBlock("sovtmp", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto solx = bind.view<double>(ARR::solx);
        auto solha = bind.view<double>(ARR::solha);
        auto sovha = bind.view<const float>(ARR::sovha);
        auto levels = bind.optional<const float>(ARR::brvhba);
        if (!holdsFlowCounts(bind)) return false;
        for (int32_t i = 0; i < nw; ++i) {
            const float h = static_cast<size_t>(i) < levels.size() ? levels[static_cast<size_t>(i)] : 0.0f;
            solx[static_cast<size_t>(i)] = h < -1e35f ? 0.0 : h;
        }
        for (int32_t v = 0; v < nv; ++v) {
            solx[static_cast<size_t>(nw + v)] = sovha[static_cast<size_t>(v)];
            solha[static_cast<size_t>(v)] = sovha[static_cast<size_t>(v)];
        }
        return true;
    });
}

// The boundary hydrograph rows after the first accepted sub-step.
bool boundaryRows(const StepCounts& c, int32_t& status) {
    const int32_t nb = c.nb();
    const bool ok = inBlock("sovrst", status, [&]() {
        const int64_t n = std::max(nb, 1), species = int64_t{n} * std::max(c.nt, 1);
        auto heads = chunk<float>(n), flows = chunk<float>(n), headRow = chunk<float>(n), flowRow = chunk<float>(n);
        auto raveig = chunk<float>(int64_t{std::max(c.nn, 1)} * std::max(c.nt, 1));
        auto brveig = chunk<float>(int64_t{std::max(nb - c.nn, 1)} * std::max(c.nt, 1));
        auto rows = chunk<float>(species);
        if (!enoughSpace("SOVIER", status)) return false;
        SOVRST(heads, flows, raveig, brveig, headRow, flowRow, rows, nb, status);
        return status == 0;
    });
    if (!ok) return false;
    FLOW_STEP.boundaryRows = false;
    return true;
}

// Compaction of short-time mode.
bool compaction(const StepCounts& c, int32_t& status) {
    if (!exists(ARR::sovdkf) && (!defineReal(ARR::sovdkf, c.nv, status) || !defineReal(ARR::sovdnw, c.nv, status))) return false;
    return inBlock("sovverd", status, [&]() {
        auto scratch = chunk<float>(c.nv);
        if (!enoughSpace("SOVIER", status)) return false;
        MEMORYMOD::Binding bind(status);
        auto sovh = bind.view<float>(ARR::sovh);
        auto kf = bind.view<float>(ARR::pavkf);
        auto ne = bind.view<float>(ARR::pavne);
        auto ns = bind.view<float>(ARR::pavns);
        auto s0 = bind.view<const float>(ARR::pavs0);
        auto area = bind.view<const float>(ARR::divdf);
        auto dz = bind.view<float>(ARR::divdz);
        auto z = bind.view<float>(ARR::divz);
        auto ground = bind.view<float>(ARR::pavgela);
        auto records = bind.view<const int32_t>(ARR::divindst);
        auto entries = bind.view<const int32_t>(ARR::divindex);
        auto dkf = bind.view<float>(ARR::sovdkf);
        auto dnw = bind.view<float>(ARR::sovdnw);
        if (!holdsFlowCounts(bind, records)) return false;
        SOVVERD({.scratch = scratch,
                 .sovh = sovh,
                 .kf = kf,
                 .ne = ne,
                 .ns = ns,
                 .s0 = s0,
                 .area = area,
                 .dz = dz,
                 .z = z,
                 .ground = ground,
                 .divindst = records,
                 .divindex = entries,
                 .dkf = dkf,
                 .dnw = dnw},
                status);
        return status == 0;
    });
}

// A pore velocity that is no number (a NaN or beyond a single) names its
// volume's cell in words, its direction and the input it was computed from
// (SOVIER 335): the cell, conductivity and porosity of the volume or of its
// neighbour in that direction, the one of the larger kf / n, whose term made
// it; the first such volume of the x, y and z velocities, and the status is
// positive after it.
bool finiteVelocities(std::span<const std::span<float>> directions, std::span<const float> kf,
                      std::span<const float> ne, std::span<const float> ns, std::span<const int32_t> records,
                      std::span<const int32_t> entries, int32_t& status) {
    static constexpr const char* kNames[] = {"x:", "y:", "z:"};
    for (size_t d = 0; d < directions.size() && d < std::size(kNames); ++d) {
        const std::span<float> v = directions[d];
        const auto bad = std::find_if(v.begin(), v.end(), [](float x) { return !std::isfinite(x); });
        if (bad == v.end()) continue;
        const size_t i = static_cast<size_t>(bad - v.begin());
        const auto at = [](std::span<const float> a, size_t k) { return k < a.size() ? a[k] : 0.0f; };
        const auto perPorosity = [&](size_t k) {
            const double n = static_cast<double>(at(ne, k)) + at(ns, k);
            return n > 0.0 ? std::fabs(static_cast<double>(at(kf, k))) / n : 0.0;
        };
        // The element and its neighbours in the direction (lists d and d + 3).
        size_t cause = i;
        if (8 * i + 7 < records.size()) {
            const int32_t* r = &records[8 * i];
            int32_t p = r[0];
            for (int32_t list = 0; list < 6; ++list) {
                for (int32_t q = 0; q < r[1 + list]; ++q, ++p) {
                    if (list % 3 != static_cast<int32_t>(d) || p < 1 ||
                        static_cast<size_t>(p) > entries.size())
                        continue;
                    const int32_t m = entries[static_cast<size_t>(p - 1)];
                    if (m >= 1 && !(perPorosity(static_cast<size_t>(m - 1)) <= perPorosity(cause)))
                        cause = static_cast<size_t>(m - 1);
                }
            }
        }
        MEMORYMOD::Binding bind(status);
        auto divizu = bind.view<const int32_t>(ARR::divizu);
        if (status != 0) return false;
        const auto place = [&](CatValues& values, size_t k) -> CatValues& {
            return SUBBLDWORK::volumePlace(values, divizu, static_cast<int32_t>(k) + 1);
        };
        CatValues values;
        place(place(values, i).a(kNames[d], 4), cause).r(at(kf, cause)).r(at(ne, cause) + at(ns, cause));
        CATMESS("SOVIER", 335, values, status);
        if (status == 0) status = 4;
        return false;
    }
    return true;
}

// The velocities of the interval.
bool velocities(const StepCounts& c, int32_t& status) {
    return inBlock("sovvxy", status, [&]() {
        auto countX = chunk<float>(c.nv), countY = chunk<float>(c.nv);
        if (!enoughSpace("SOVIER", status)) return false;
        MEMORYMOD::Binding bind(status);
        auto kf = bind.view<const float>(conductivityArray());
        auto kfed = bind.optional<const float>(ARR::sovkfed);
        auto ne = bind.view<const float>(porosityArray());
        auto ns = bind.view<const float>(ARR::pavns);
        auto head = bind.view<const double>(ARR::solh);
        auto z = bind.view<const float>(ARR::divz);
        auto thickness = bind.view<const float>(ARR::divdz);
        auto fault = bind.view<const float>(ARR::pavsto);
        auto density = bind.optional<const float>(exists(ARR::trarho) ? ARR::trarho : ARR::pavrho);
        auto records = bind.view<const int32_t>(ARR::divindst);
        auto entries = bind.view<const int32_t>(ARR::divindex);
        auto vx = bind.view<float>(ARR::sovvx);
        auto vy = bind.view<float>(ARR::sovvy);
        auto floor = bind.optional<const float>(ARR::divzmn);
        if (!holdsFlowCounts(bind, records)) return false;
        SOVVXY({.kf = kf,
                .kfed = kfed,
                .ne = ne,
                .ns = ns,
                .head = head,
                .z = z,
                .thickness = thickness,
                .fault = fault,
                .density = density,
                .divindst = records,
                .divindex = entries,
                .vx = vx,
                .vy = vy,
                .xCount = countX,
                .yCount = countY,
                .floor = floor,
                .dryHeight = FLOW_STATE.minimumSaturation},
               status);
        if (status != 0) return false;
        if (c.nlay <= 1) return finiteVelocities(std::array{vx, vy}, kf, ne, ns, records, entries, status);
        auto rat = bind.view<const float>(ARR::sovrat);
        auto area = bind.view<const float>(ARR::divdf);
        auto vz = bind.view<float>(ARR::sovvz);
        if (status != 0) return false;
        SOVVZ(rat, ns, ne, area, records, entries, vz, countX, status);
        return status == 0 && finiteVelocities(std::array{vx, vy, vz}, kf, ne, ns, records, entries, status);
    });
}

// The bookkeeping at the end of the interval t0 .. t1.
bool intervalEnd(const StepCounts& c, double t0, double t1, CallbackFn callback, int32_t& status) {
    FlowStepState& s = FLOW_STEP;
    const int32_t nb = c.nb();
    // 1. Monthly head output for ArcEGMO: an interval that ends on the
    // first of a month writes the averaged heads per elementary area,
    // stamped with its start.
    if (ELEMENTARY_AREAS.present) {
        std::string date(10, ' ');
        float end = static_cast<float>(t1);
        GEODAT(date, end, 2);
        if (date.compare(0, 2, "01") == 0) {
            if (FLOW_SERVICES.writeElementaryHeads == nullptr) {
                flowStepMissing("WRITEHDA", status);
                return false;
            }
            FLOW_SERVICES.writeElementaryHeads(static_cast<float>(t0), status);
            if (status != 0) return false;
            s.arcegmoDay = 1;
        }
    }
    // 2. The lake levels reached become the lake levels of the next
    // interval, at least the lowest level of the lake.
    for (int32_t i = c.nwb + 1; i <= c.nw(); ++i) {
        float h = realAt(ARR::sovhr, c.nn + i, status);
        const float q = realAt(ARR::sovvr, c.nn + i, status);
        if (status != 0) return false;
        if (h == 0.0f && q == 0.0f) continue;
        std::array<int32_t, 12> rec{};
        MEMRI2(MEMORYMOD::required(ARR::georbg, status), rec, 1, 12, c.nn + i, c.nn + i, status);
        const float bottom = status == 0 ? realAt(ARR::geofst, rec[11], status) : 0.0f;
        if (status != 0) return false;
        if (bottom > h) {
            h = bottom;
            setRealAt(ARR::sovhr, c.nn + i, h, status);
        }
        setRealAt(ARR::geobgh, i, h, status);
        if (status != 0) return false;
    }
    // 3.
    if (RUN.unattended && RUN.arcegmoSwitch == 0) GEOWORK("Geofiltration", 100.0f);
    // 4. The time means of the interval become its flows.
    if (!copy(ARR::sovqt, ARR::sovq, status)) return false;
    if (nb != 0 && !copy(ARR::sovvrt, ARR::sovvr, status)) return false;
    if (c.nw() != 0 && !copy(ARR::sovvlt, ARR::sovvrl, status)) return false;
    // 5. Exchange with a coupled Hydro_AS model.
    // The flows of the boundary nodes go onto the mesh nodes, and Hydro_AS
    // takes its turn.
    if (FLOW_SERVICES.hydroAsCoupling != nullptr && FLOW_SERVICES.hydroAsCoupling()) {
        if (FLOW_SERVICES.assignQ2HydroNodes == nullptr) {
            flowStepMissing("ASSIGNQ2", status);
            return false;
        }
        std::vector<float> flows(static_cast<size_t>(std::max(nb, 0)), 0.0f);
        if (nb > 0) {
            MEMORYMOD::Binding bind(status);
            auto sovvr = bind.view<const float>(ARR::sovvr);
            if (!bind.holds(ARR::sovvr, sovvr, nb)) return false;
            std::copy(sovvr.begin(), sovvr.begin() + nb, flows.begin());
        }
        FLOW_SERVICES.assignQ2HydroNodes(nb, flows);
        FLOW_STATE.callbackAction = "write_hydro_as";
        FLOW_STATE.callbackAction.resize(30, ' ');
        status = callback != nullptr ? callback() : 0;
        if (status > 0) return false;
        status = 0;
    }
    // 6. Head extremes.
    if (!inBlock("sovhgw", status, [&]() {
            headExtremes(status);
            return status == 0;
        }))
        return false;
    // 7. Net flows per volume.
    if (nb != 0 && !inBlock("sovq", status, [&]() {
            auto sovq = chunk<float>(c.nv);
            if (!enoughSpace("SOVIER", status)) return false;
            MEMORYMOD::Binding bind(status);
            auto ravinr = bind.optional<const int32_t>(ARR::ravinr);
            auto bgvinl = bind.optional<const int32_t>(ARR::bgvinl);
            auto sovvr = bind.view<const float>(ARR::sovvr);
            auto sovvrl = bind.optional<const float>(ARR::sovvrl);
            if (!holdsFlowCounts(bind)) return false;
            SOVQ(sovq, ravinr, bgvinl, sovvr, sovvrl, c.nn, c.nl(), status);
            return status == 0;
        }))
        return false;
    // 8. Compaction in short-time mode.
    if (RUN.control.shortRun != 0 && !compaction(c, status)) return false;
    // 9. Water balance.
    const int32_t subLayers = exists(ARR::divdzm) ? 3 : 1;
    if (!inBlock("sovbil", status, [&]() {
            SOVBIL(subLayers, status);
            if (status == 0 && RUN.control.flowRegime != 1) STEPEXCHANGE(subLayers, status);
            return status == 0;
        }))
        return false;
    // A transient step whose balance does not close is no solution of the
    // step (a steady run judges its time-independent balance instead).
    if (RUN.control.flowRegime != 1) {
        STEPBALANCE(BALANCES.last, ::intervalEnd(), status);
        if (status != 0) return false;
    }
    // 10. Balance areas and their exchanges.
    if (!inBlock("sovbik", status, [&]() {
            SOVBIK(status);
            if (status == 0 && dimension(ARR::geoblki, 2) > 0) SOVBIB(status);
            return status == 0;
        }))
        return false;
    // 11. Lake exchange rates of the interval.
    if (!s.lakeExchange.empty()) {
        for (size_t k = 0; k < s.lakeExchange.size() && k < s.lakeExchangeSum.size(); ++k)
            s.lakeExchange[k] = s.lakeExchangeSum[k] / (t1 - t0);
        // The exchanges the listings and tables of the interval show are
        // its means, as its other flows, not those of its last sub-step.
        WatersStepState& shown = WATERS_STEP;
        if (shown.overflowAllocated) {
            const size_t n = std::min(shown.overflow.size(), s.lakeExchange.size());
            std::copy(s.lakeExchange.begin(), s.lakeExchange.begin() + static_cast<std::ptrdiff_t>(n),
                      shown.overflow.begin());
        }
    }
    // 12. Lake balances.
    if (exists(ARR::geobig03)) {
        const int32_t version = exists(ARR::geobig99) ? 6 : exists(ARR::geobig96) ? 5 : 7;
        if (!inBlock("sovbig", status, [&]() {
                SOVBIG(version, status);
                return status == 0;
            }))
            return false;
        lakeLevelExtremes(status);
        if (status != 0) return false;
    }
    // The lakes' flows of the step, toward the means of their next table
    // (a steady run's last repetition alone, each starting anew).
    if (c.ns >= 1) {
        if (CURRENT_INTERVAL.row == 1 && RUN.control.flowRegime == 1) lakeTableWritten();
        addLakeTableFlows(t1 - t0, status);
        if (status != 0) return false;
    }
    // 13. Velocities.
    if (!velocities(c, status)) return false;
    // 14. Observation wells.
    if (c.np > 0 && !inBlock("sovpeg", status, [&]() {
            SOVPEG(status);
            return status == 0;
        }))
        return false;
    // 15. The stop time ends unattended mode.
    const double stop = MODEL_TIME.stopTime;
    if (std::fabs(stop) < 1e37 && std::fabs(t1 - stop) < 1.0) RUN.unattended = false;
    return true;
}

// One sample of the heads per elementary area of ArcEGMO, in the block
// "efl_dat".
bool elementaryHeads(int32_t& status) {
    return inBlock("efl_dat", status, [&]() {
        if (FLOW_SERVICES.elementaryHeads == nullptr) {
            flowStepMissing("CALCHDAT", status);
            return false;
        }
        MEMORYMOD::Binding bind(status);
        auto heads = bind.view<const float>(ARR::sovh);
        auto ground = bind.view<const float>(ARR::pavgela);
        auto z = bind.view<const float>(ARR::divz);
        auto dz = bind.view<const float>(ARR::divdz);
        const int32_t nv = DIVIERDATA.nvol;
        if (!bind.eachHolds(nv, {ARR::sovh, ARR::pavgela, ARR::divz, ARR::divdz})) return false;
        const auto n = static_cast<size_t>(nv);
        FLOW_SERVICES.elementaryHeads(heads.first(n), ground.first(n), z.first(n), dz.first(n));
        return true;
    });
}

// The sub-step loop from the interval start t0 to its end t1.
bool subSteps(const StepCounts& c, double t0, double t1, SubStepProposal p, CallbackFn callback,
              int32_t& status) {
    FlowStepState& s = FLOW_STEP;
    const auto& control = RUN.control;
    const double dtMax = MODEL_TIME.dtInitialMax;
    const double dhMax = control.dhMax;
    // Two times closer than the time tolerance are one time, but an interval
    // never ends before its last ten-thousandth: a remainder of the
    // interval left out would leave its flows and heads short of its end.
    const double tolerance = std::min(static_cast<double>(MODEL_TIME.tolerance), 1e-4 * (t1 - t0));
    const bool grimex = control.grimexFirst || control.grimexSecond;
    int32_t iterations = 0;
    bool first = true;
    double tc = t0;
    const int64_t most = mostSubSteps(t1 - t0, p, dtMax);
    float limit = 0.0f;
    // Before the first sub-step: the levels of the wells and lakes.
    for (int32_t i = 1; i <= c.nw(); ++i) {
        setRealAt(ARR::sovhr, c.nn + i, realAt(ARR::brvhba, i, status), status);
        if (i > c.nwb) setRealAt(ARR::brvhba, i, realAt(ARR::geobgh, i, status), status);
        if (status != 0) return false;
    }
    if (RUN.unattended && RUN.arcegmoSwitch == 0) GEOWORK("Geofiltration", 0.0f);
    for (int64_t k = 1;; ++k) {
        if (p.growth != 1.0f) p.proposal = std::min(p.proposal * p.growth, dtMax);
        double dt = std::min(p.proposal, t1 - tc);
        if (control.wasim == 1) dt = 86400.0;
        if (RUN.arcegmoSwitch != 0) dt = 86400.0;
        // The soil-water balance works in days: its sub-steps are a day
        // long, but never beyond the step, whose water a longer one would
        // multiply (a step of 6 h took a day's flows and recharge).
        if (exists(ARR::gwvert)) dt = std::min(86400.0, t1 - tc);
        // The host of a GRIMEX coupling fixes the length; until it has set
        // one (a length of 0) the proposal stands, so that no sub-step of no
        // length is tried.
        if (grimex && GRIMEX_DATA.stepLength > 0.0) dt = GRIMEX_DATA.stepLength;
        if (control.siwapro != 0) dt = 86400.0;
        // Attempts of the sub-step until one is accepted; the iteration
        // limit counts their solves together.
        s.subStepSolvesBefore = iterations;
        for (;;) {
            float largest = 0.0f;
            int32_t code = 0;
            FLOW_STATE.firstSubStep = first;
            // An attempt that is not accepted moves no water: its recharge
            // leaves the balance's totals as they were before it.
            const double recharged = FLOW_STATE.rechargeVolume, cut = FLOW_STATE.cutRechargeVolume,
                         rejected = FLOW_STATE.rejectedRechargeVolume;
            auto forget = [&]() {
                FLOW_STATE.rechargeVolume = recharged;
                FLOW_STATE.cutRechargeVolume = cut;
                FLOW_STATE.rejectedRechargeVolume = rejected;
            };
            if (!inBlock("sovtzt", status, [&]() {
                    SOVTZT(t0, t1, tc, dt, limit, largest, code, iterations, first, callback, status);
                    return status == 0;
                }))
                return false;
            s.headChangeRate = static_cast<float>(largest / dt);
            const double rate = s.headChangeRate;
            if (code == 18 || code == 20) {
                if (grimex) {
                    REPORTPAUSE("Error: Zeitschritthalbierung und GRIMEX-Kopplung");
                    status = 4;
                    return false;
                }
                dt /= 2.0;
                forget();
                continue;
            }
            if (code != 0) {
                if (!(grimex && RUN.arcegmoSwitch != 0) && p.proposal * rate > dhMax)
                    p.proposal = cutProposal(dhMax, rate);
                forget();
                continue;
            }
            break;
        }
        // The sub-step is accepted.
        if (c.nb() == 0) s.boundaryRows = false;
        if (s.boundaryRows && !boundaryRows(c, status)) return false;
        first = false;
        FLOW_STATE.firstSubStep = false;
        tc += dt;
        const double rate = s.headChangeRate;
        if (p.proposal * rate < dhMax) {
            if (CURRENT_INTERVAL.row != 1) p.proposal = std::min(2.0 * p.proposal, p.cap);
        } else {
            p.proposal = cutProposal(dhMax, rate);
        }
        if (RUN.unattended && RUN.arcegmoSwitch == 0)
            GEOWORK("Geofiltration", static_cast<float>(0.1 + 100.0 * (tc - t0) / (t1 - t0)));
        // A head sample per elementary area of ArcEGMO.
        if (ELEMENTARY_AREAS.present && !elementaryHeads(status)) return false;
        tc = std::min(t1, tc);
        sampleSteadySwing(t1 > t0 ? (tc - t0) / (t1 - t0) : 1.0, status);
        if (status != 0) return false;
        if (std::fabs(tc - t1) < tolerance) return true;
        if (!copy(ARR::solh, ARR::solh0, status)) return false;
        for (int32_t j = 1; j <= c.ns; ++j) {
            setRealAt(ARR::brvhba, c.nwb + j, realAt(ARR::sovhr, c.nn + c.nwb + j, status), status);
            if (status != 0) return false;
        }
        if (k >= most) {
            // The interval end is never reached: its results would stand for
            // a time that was not computed.
            CATMESS("SOVIER", 20, CatValues{}, status);
            if (status == 0) status = 4;
            return false;
        }
    }
}

}  // namespace

SubStepProposal firstProposal(double d, int32_t row, bool firstStep, double dtMax, float dhMax, float rate) {
    SubStepProposal p;
    const float D = static_cast<float>(d);
    if (row == 1 && firstStep) {
        p.growth = 1.5f;
        p.proposal = std::min(8640.0, static_cast<double>(D)) / 1.5;
    } else {
        p.growth = 1.0f;
        const auto n = static_cast<int32_t>(std::max(1.0, D / dtMax) + 0.5);
        p.proposal = D / n;
    }
    p.cap = p.proposal;
    if (row != 1 && p.proposal * rate > dhMax)
        p.proposal = cutProposal(dhMax, rate);
    return p;
}

int64_t mostSubSteps(double d, const SubStepProposal& p, double dtMax) {
    // An interval takes every sub-step that its length asks for, however
    // short the largest sub-step.
    const double shortest = std::min({p.cap, dtMax, static_cast<double>(kShortest)});
    if (!(shortest > 0.0) || !(d > 0.0)) return kMostSubSteps;
    return kMostSubSteps + static_cast<int64_t>(std::ceil(std::min(d / shortest, 1e15)));
}

void SOVIER(CallbackFn callback, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("sovier"); };
    const StepCounts c = stepCounts(status);
    if (status != 0) return fail();
    FILLED_PORES.newStep();
    FLOW_STATE.drySpells.clear();
    FLOW_STATE.drySpellVolumes.clear();
    const int32_t row = CURRENT_INTERVAL.row;
    if (row == 1) {
        if (!initialise(c, status)) return fail();
    } else if (!copy(ARR::solh, ARR::solha, status)) {
        return fail();
    }
    auto& control = RUN.control;
    control.epsm = std::max(control.epsm, 1e-12f);
    if (control.iterationLimit < 1) control.iterationLimit = 100;
    if (control.dhMax <= 0.0f) control.dhMax = 10000.0f;
    const double t0 = intervalStart(), t1 = intervalEnd();
    FlowStepState& s = FLOW_STEP;
    const bool firstStep = s.firstStep && control.freshStart;
    const SubStepProposal p =
        firstProposal(t1 - t0, row, firstStep, MODEL_TIME.dtInitialMax, control.dhMax, s.headChangeRate);
    if (row == 1 && firstStep) s.firstStep = false;
    if (!copy(ARR::solha, ARR::solh, status) || !copy(ARR::solha, ARR::solh0, status)) return fail();
    if (!subSteps(c, t0, t1, p, callback, status)) return fail();
    if (!intervalEnd(c, t0, t1, callback, status)) return fail();
    noteDrySpells();
    // The kinds of the wells and waters after the step, for the listings:
    // the state of each in the well and waters state list.
    WATERS_STEP.kind = FLOW_STATE.nodeStates;
    if (!FLOW_STATE.shortWellsDeferred) noteShortWells(status);
    if (status != 0) return fail();
}

void GEOFIL(CallbackFn callback, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("geofil"); };
    if (const int32_t index = MEMNR(ARR::pavstp); index != 0) {
        const int32_t row = CURRENT_INTERVAL.row;
        MEMORYMOD::LogicalWord step = 0;
        if (row >= 1 && row <= elementCount(ARR::pavstp)) {
            MEMRL1(index, std::span<MEMORYMOD::LogicalWord>(&step, 1), row, row, status);
            if (status != 0) return fail();
        }
        if (step != 0) {
            PTVIER(status);
            if (status != 0) return fail();
        }
    }
    RAVIER(callback, status);
    if (status != 0) return fail();
    BRVIER(status);
    if (status != 0) return fail();
    SOVIER(callback, status);
    if (status != 0) return fail();
}
