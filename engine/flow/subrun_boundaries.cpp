// The boundary conditions of a flow step: for every finite volume and every
// condition attached to it, the condition's record is read, its constant
// value or series is evaluated at the start and the end of the step, the
// rules of its kind are applied, and the result goes into the boundary
// arrays "ravhql" (kind), "ravinr" (volume), "ravhri" (heads or head
// limits), "ravvri" (flows or flow limits) and "ravlri" (leakance).
#include <algorithm>
#include <string>
#include <vector>

#include "engine/input/ae_record.h"
#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "flow_services.h"
#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/runsettings.h"
#include "subrun_flow.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBRUNWORK;

namespace {

// Kind codes of record word 1.
enum Kind : int32_t {
    kPassive = 0,
    kHead = 1,
    kFlow = 2,
    kLeakage = 3,
    kTimed = 4,
    kMigration = 7,
    kOutflow = 8,
    kRiver = 9,
    kDrainable = 10,
    kChange = 11,
    kSeepage = 12,
    kSurface = 13,
};

// Record words (1-based) as reals.
struct Record {
    std::vector<int32_t> words;
    float real(int32_t w) const { return realWord(words[static_cast<size_t>(w - 1)]); }
    void set(int32_t w, float value) { words[static_cast<size_t>(w - 1)] = wordOf(value); }
    int32_t integer(int32_t w) const { return words[static_cast<size_t>(w - 1)]; }
};

bool unset(float lower, float upper) {
    return lower < kGivenLimit && upper > kLimit;
}

// Everything the worker needs beside its arguments.
struct Context {
    int32_t georbg = 0, georbn = 0, wordsPerRecord = 0;
    std::span<const float> z, ne, area;
    std::span<float> kf, s0;
    float t1 = 0.0f, t2 = 0.0f;
    int32_t row = 1;
    bool first = false;
};

// The flow conditions of ArcEGMO's lateral inflows: the boundary
// conditions right behind the river elements, one per inflow name of the
// coupling table. They take the value of their record (word 6), which each
// coupled step writes, whatever their mode.
bool arcegmoInflow(int32_t j) {
    const int32_t before = BOUNDARY_COUNTS.nfe;
    return RUN.arcegmoSwitch >= 1 && j > before && j <= before + AE_RECORD.nEgz;
}

// The head and flow values of a condition in the boundary arrays, at the
// start and the end of the step.
struct Values {
    float& h1;
    float& h2;
    float& q1;
    float& q2;
};

// The boundary step over the volumes: its arrays and context, the record
// and name of the condition in hand, and what its rules share.
struct BoundaryPass {
    const BoundaryStepArrays& arrays;
    Context& x;
    int32_t& status;
    const int32_t ncomp = 0;  // components of the transport
    FlowState& state = FLOW_STATE;
    std::array<float, 3>& sub = state.markerSubstitutes;
    Record r{};
    std::string name = std::string(12, ' ');
    bool reported = false;  // a message was shown: the step fails after all volumes
    // The condition in hand: its volume fv (f from 0), its number j (jj from
    // 0), kind and mode, its series values and whether it acts.
    int32_t fv = 0;
    size_t f = 0;
    int32_t j = 0;
    size_t jj = 0;
    int32_t kind = 0, mode = 0;
    float v1 = kNone, v2 = kNone;
    bool active = false;
    bool headActive = false;  // a head condition acts on the volume already

    Values values() const {
        return {arrays.heads[2 * jj], arrays.heads[2 * jj + 1], arrays.flows[2 * jj], arrays.flows[2 * jj + 1]};
    }
    bool series() {
        RAVRD(name, r.words, x.t1, x.t2, v1, v2, status);
        return status == 0;
    }
    bool markHead();
    bool outerHead(bool constant, float lowest);
    bool drainable(float factor);
    bool headKind();
    bool flowKind();
    bool leakageKind();
    bool changeKind();
    bool seepageKind();
    bool surfaceKind();
    bool condition(int32_t volume, int32_t number);
};

// A second head condition on the volume: message 40, the step fails after
// all volumes.
bool BoundaryPass::markHead() {
    if (headActive) {
        CatValues place;
        int32_t messageStatus = 0;
        CATMESS("RAVIER", 40, volumePlace(place, fv), messageStatus);
        reported = true;
    }
    headActive = true;
    return true;
}

// The outer head of a leakage kind, at least lowest: the constant (raised
// in the record for this call) or the series values.
bool BoundaryPass::outerHead(bool constant, float lowest) {
    auto [h1, h2, q1, q2] = values();
    if (constant) {
        const float v = std::max(lowest, r.real(6));
        r.set(6, v);
        h1 = h2 = v;
        active = true;
        return true;
    }
    if (!series()) return false;
    h1 = given(v1) ? std::max(v1, lowest) : v1;
    h2 = given(v2) ? std::max(v2, lowest) : v2;
    active = given(v1);
    return true;
}

// The drainable water of the volume as upper flow limit.
bool BoundaryPass::drainable(float factor) {
    if (!unset(r.real(7), r.real(8))) return true;
    if (!(factor > 0.0f)) {
        CATMESS("RAVIER", 70, CatValues{}, status);
        return false;
    }
    const float wet = std::max(0.0f, std::min(arrays.sovha[f] - arrays.bottom[f], arrays.dz[f]));
    r.set(7, 0.0f);
    r.set(8, factor * x.ne[f] * x.area[f] * wet);
    MEMWI2(x.georbg, std::span<const int32_t>(&r.words[6], 2), 7, 8, j, j, status);
    return status == 0;
}

// Heads given, timed, outflow and drainable heads.
bool BoundaryPass::headKind() {
    const auto& [kinds, rgvrkl, volumes, heads, flows, leakance, raveig, sovha, bottom, dz, previous, factors] =
        arrays;
    auto [h1, h2, q1, q2] = values();
    const float bottomV = bottom[f];
    kinds[jj] = kind;
    volumes[jj] = fv;
    leakance[jj] = 0.0f;
    float h0 = previous[jj];
    if (h0 == 0.0f) {
        h0 = sovha[f];
        if (!(h0 > kGivenLimit)) h0 = -4e34f;
    }
    sub[0] = x.z[f];
    sub[2] = h0;
    auto heldHead = [&, &h1 = h1, &h2 = h2]() {
        const bool off = r.real(7) == 0.0f && r.real(8) == 0.0f;
        h1 = h2 = off ? kNone : r.real(10);
    };
    auto raiseToBottom = [&]() {
        if (r.real(7) < kGivenLimit) r.set(7, -1e10f);
        r.set(8, std::min(0.0f, r.real(8)));
    };
    if (mode == 1) {
        if (kind != kDrainable) {
            if (r.real(6) <= bottomV) {
                r.set(6, bottomV);
                raiseToBottom();
            }
            h1 = h2 = r.real(6);
        } else {
            if (!drainable(r.real(6))) return false;
            heldHead();
        }
        active = kind != kDrainable || given(h1);
    } else {
        if (!series()) return false;
        h1 = v1;
        h2 = v2;
        if (kind == kTimed && FLOW_SERVICES.timeLimitedActive != nullptr &&
            !(FLOW_SERVICES.timeLimitedActive(j, x.row) && FLOW_SERVICES.timeLimitedActive(j, x.row + 1)))
            h1 = h2 = kNone;
        bool raised = false;
        for (float* h : {&h1, &h2}) {
            if (given(*h) && *h < bottomV) {
                *h = bottomV;
                raised = true;
            }
        }
        if (raised) raiseToBottom();
        if (kind == kDrainable) {
            const bool valued = given(h1);
            if (valued && !drainable(h1)) return false;
            heldHead();
            active = given(h1) || valued;
        } else {
            active = given(h1);
        }
    }
    // 7.
    if (given(h1)) {
        q1 = r.real(7);
        q2 = r.real(8);
        if (!markHead()) return false;
    }
    return true;
}

// Passive conditions, flows and migration.
bool BoundaryPass::flowKind() {
    auto [h1, h2, q1, q2] = values();
    arrays.volumes[jj] = fv;
    arrays.kinds[jj] = kFlow;
    arrays.leakance[jj] = 0.0f;
    h1 = kNone;
    if (kind != kPassive) h2 = kNone;
    if (kind == kFlow) {
        const bool fixed = mode == 1 || arcegmoInflow(j);
        if (fixed) {
            q1 = q2 = r.real(6);
        } else {
            if (!series()) return false;
            q1 = v1;
            q2 = v2;
        }
        active = fixed || given(q1);
        if (given(q1)) {
            q1 *= arrays.factors[jj];
            if (given(q2)) q2 *= arrays.factors[jj];
            h1 = r.real(9);
            h2 = r.real(10);
            if (given(h1) || h2 < kLimit) {
                if (!markHead()) return false;
            }
        }
    } else {
        if (kind == kMigration) {
            if (mode == 1) {
                v1 = v2 = r.real(6);
            } else if (!series()) {
                return false;
            }
            active = mode == 1 || given(v1);
        }
        h1 = kNone;
        h2 = kUnlimited;
        q1 = q2 = 0.0f;
    }
    return true;
}

// Leakage and river elements.
bool BoundaryPass::leakageKind() {
    auto [h1, h2, q1, q2] = values();
    arrays.kinds[jj] = kind;
    arrays.volumes[jj] = fv;
    const float hOld = arrays.sovha[f];
    sub[0] = x.z[f];
    sub[2] = hOld;
    const float floorBed = std::max(arrays.bottom[f], r.real(12));
    if (!outerHead(mode == 1 || kind == kRiver, floorBed)) return false;
    float c = 0.0f;
    if (kind == kRiver) {
        r.set(13, x.kf[f]);
        r.set(14, x.z[f]);
        MEMWI2(x.georbg, std::span<const int32_t>(&r.words[12], 2), 13, 14, j, j, status);
        if (status != 0) return false;
        c = x.first ? r.real(11) : arrays.leakance[jj];
    } else {
        c = r.real(11) * arrays.factors[jj];
        std::vector<float>& open = state.openLeakageLimits;
        if (open.size() <= jj) open.resize(jj + 1, kNone);
        open[jj] = kNone;
        if (given(h1)) {
            q1 = std::max(kNone, r.real(7));
            // No inflow while the aquifer stands below hmin: the head at the
            // step's start decides the limit here; the evaluation after each
            // solve decides it anew on the head of the iteration, from the
            // limit of an aquifer above hmin kept here.
            const float seepage = std::min(r.real(8), ((h1 + h2) * 0.5f - floorBed) * c);
            if (given(r.real(9))) open[jj] = seepage;
            q2 = r.real(9) > hOld ? std::min(r.real(8), 0.0f) : seepage;
            if (q1 > q2) h1 = h2 = kNone;
        }
    }
    arrays.leakance[jj] = c;
    return true;
}

// A change of the volume's parameters.
bool BoundaryPass::changeKind() {
    auto [h1, h2, q1, q2] = values();
    arrays.volumes[jj] = fv;
    arrays.kinds[jj] = kHead;
    arrays.leakance[jj] = 0.0f;
    float value = r.real(6);
    if (mode != 1) {
        if (!series()) return false;
        value = v1;
        if (!given(v1)) {
            h1 = kNone;
            h2 = kUnlimited;
            q1 = q2 = kNone;
            return true;
        }
    }
    active = true;
    h1 = kNone;
    h2 = kUnlimited;
    q1 = q2 = 0.0f;
    bool changed = false;
    if (r.real(13) != 0.0f) {
        x.kf[f] *= r.real(13);
        r.set(13, 0.0f);
        changed = true;
    }
    if (unset(r.real(7), r.real(8))) {
        if (f < DIVIERDATA.xfv.size() && f < DIVIERDATA.yfv.size())
            state.changePosition = {DIVIERDATA.xfv[f], DIVIERDATA.yfv[f]};
        if (given(value)) {
            x.s0[f] *= value;
            r.set(7, 0.0f);
            r.set(8, 0.0f);
            changed = true;
        } else {
            q1 = q2 = kNone;
        }
        if (r.real(10) < kUnlimited) {
            h1 = h2 = r.real(10);
            q1 = kNone;
            q2 = kUnlimited;
        }
    } else {
        q1 = q2 = kNone;
    }
    if (changed) {
        MEMWI2(x.georbg, r.words, 1, x.wordsPerRecord, j, j, status);
        if (status != 0) return false;
    }
    return true;
}

// Seepage faces.
bool BoundaryPass::seepageKind() {
    auto [h1, h2, q1, q2] = values();
    arrays.kinds[jj] = kSeepage;
    arrays.volumes[jj] = fv;
    const float top = x.z[f] + arrays.dz[f];
    sub[0] = x.z[f];
    sub[1] = top;
    sub[2] = arrays.sovha[f];
    if (!outerHead(mode == 1, top)) return false;
    arrays.leakance[jj] = r.real(11);
    if (given(h1)) {
        q1 = std::max(kNone, r.real(7));
        q2 = r.real(8);
    }
    return true;
}

// Surface waters of a coupled surface-water model.
bool BoundaryPass::surfaceKind() {
    auto [h1, h2, q1, q2] = values();
    arrays.kinds[jj] = kSurface;
    arrays.volumes[jj] = fv;
    sub[0] = x.z[f];
    sub[1] = x.z[f] + arrays.dz[f];
    sub[2] = arrays.sovha[f];
    bool wet = mode == 1;
    if (mode != 1) {
        if (!series()) return false;
        wet = given(v1);
    }
    float a = 0.0f, w = 0.0f;
    if (wet) {
        if (FLOW_SERVICES.calcEffectVals == nullptr) {
            flowStepMissing("CALCEFFE", status);
            return false;
        }
        FLOW_SERVICES.calcEffectVals(j, arrays.sovha[f], a, w);
    }
    if (a > 0.0f) {
        h1 = h2 = w;
        q1 = kNone;
        q2 = kUnlimited;
        arrays.leakance[jj] = a * r.real(11);
        active = true;
    } else {
        h1 = h2 = kNone;
        arrays.leakance[jj] = 0.0f;
    }
    return true;
}

// Condition number on volume: 4.1 its record, 4.2 the rules of its kind,
// 4.3 its concentrations and 4.4 the check of a volume without storage
// room.
bool BoundaryPass::condition(int32_t volume, int32_t number) {
    fv = volume;
    f = static_cast<size_t>(fv - 1);
    j = number;
    jj = static_cast<size_t>(j - 1);
    // 4.1
    MEMRI2(x.georbg, r.words, 1, x.wordsPerRecord, j, j, status);
    if (status == 0) MEMRC1(x.georbn, name, j, j, status);
    if (status != 0) return false;
    kind = r.integer(1);
    mode = r.integer(3);
    v1 = v2 = kNone;
    active = false;
    // 4.2 The rules of the kind.
    bool ruled = true;
    switch (kind) {
        case kHead:
        case kTimed:
        case kOutflow:
        case kDrainable:
            ruled = headKind();
            break;
        case kPassive:
        case kFlow:
        case kMigration:
            ruled = flowKind();
            break;
        case kLeakage:
        case kRiver:
            ruled = leakageKind();
            break;
        case kChange:
            ruled = changeKind();
            break;
        case kSeepage:
            ruled = seepageKind();
            break;
        case kSurface:
            ruled = surfaceKind();
            break;
        default:
            break;
    }
    if (!ruled) return false;
    // 4.3
    if (ncomp >= 1) {
        boundaryConcentrations(j, fv, r.words, name, active, v1, v2, arrays.raveig, status);
        if (status != 0) return false;
    }
    // 4.4 Conditions on volumes without storage room.
    if (arrays.dz[f] < kThin && active) {
        const int32_t code = r.integer(1);
        if (code == 5 || code == kRiver) {
            arrays.leakance[jj] = 0.0f;
        } else {
            CatValues values;
            volumePlace(values.a(boundaryRowName(name, MODEL_SPOOL.codeForm), 16), fv);
            int32_t messageStatus = 0;
            CATMESS("RAVIER", 60, values, messageStatus);
            reported = true;
        }
    }
    return true;
}

}  // namespace

void RAVIED(const BoundaryStepArrays& arrays, int32_t& status) {
    const auto& [kinds, rgvrkl, volumes, heads, flows, leakance, raveig, sovha, bottom, dz, previous,
                 factors] = arrays;
    status = 0;
    GEOTIME(1, "ravied");
    auto fail = [&]() {
        GEOTIME(2, "ravied");
        CATERR("ravied");
    };
    const int32_t nb = static_cast<int32_t>(kinds.size());
    const int32_t nfv = static_cast<int32_t>(dz.size());
    const int32_t ncomp = RUN.control.transport.nrho;
    const int32_t maxbc = nfv > 0 ? static_cast<int32_t>(rgvrkl.size()) / nfv : 0;
    FlowState& state = FLOW_STATE;
    Context x;
    x.georbg = MEMNR(ARR::georbg);
    x.georbn = MEMNR(ARR::georbn);
    x.first = state.boundaryFirstCall;
    x.t1 = CURRENT_INTERVAL.t1;
    x.t2 = CURRENT_INTERVAL.t2;
    x.row = CURRENT_INTERVAL.row;
    {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(x.georbg, length, d1, d2, d3, d4, status);
        if (status != 0) return fail();
        x.wordsPerRecord = std::min(d1, 14 + std::max(ncomp, 0));
        if (x.wordsPerRecord < 14) {
            CATMESS("RAVIER", 70, CatValues{}, status);
            return fail();
        }
    }
    MEMORYMOD::Binding bind(status);
    x.z = bind.view<const float>(ARR::divz);
    x.ne = bind.view<const float>(porosityArray());
    x.area = bind.view<const float>(ARR::divdf);
    x.kf = bind.view<float>(conductivityArray());
    x.s0 = bind.view<float>(ARR::pavs0);
    if (status != 0) return fail();
    // 3.
    std::fill(kinds.begin(), kinds.end(), 0);
    if (ncomp >= 1) {
        boundaryConcentrationSetUp(status);
        if (status != 0) return fail();
    }
    BoundaryPass pass{.arrays = arrays, .x = x, .status = status, .ncomp = ncomp};
    pass.r.words.assign(static_cast<size_t>(x.wordsPerRecord), 0);
    // 4.
    for (int32_t fv = 1; fv <= nfv; ++fv) {
        const size_t f = static_cast<size_t>(fv - 1);
        pass.headActive = false;
        for (int32_t s = 1; s <= maxbc; ++s) {
            const int32_t j = rgvrkl[static_cast<size_t>(s - 1) + static_cast<size_t>(maxbc) * f];
            if (j <= 0 || j > nb) continue;
            if (!pass.condition(fv, j)) return fail();
        }
    }
    // 5.
    if (pass.reported) {
        status = 4;
        return fail();
    }
    // 6.
    if (x.first) {
        for (int32_t j = 0; j < nb; ++j) {
            if (kinds[static_cast<size_t>(j)] != 0) continue;
            CATMESS("RAVIER", 70, CatValues{}, status);
            return fail();
        }
    }
    // 7.
    state.boundaryFirstCall = false;
    GEOTIME(2, "ravied");
}

void RAVIER(CallbackFn callback, int32_t& status) {
    status = 0;
    const int32_t nb = BOUNDARY_COUNTS.ns;
    const int32_t nfv = DIVIERDATA.nvol;
    const int32_t ncomp = RUN.control.transport.nrho;
    auto fail = [&]() { CATERR("ravier"); };
    // 1.
    if (nb == 0) return;
    // 2.
    auto define = [&](std::string_view name, int32_t type, int32_t d1, int32_t d2) {
        int32_t index = 0;
        if (status == 0 && !exists(name)) MEMDEF(name, type, 4, d1, d2, 0, 0, index, status);
    };
    define(ARR::ravhql, MEMORYMOD::kInteger, nb, 0);
    define(ARR::ravinr, MEMORYMOD::kInteger, nb, 0);
    define(ARR::ravhri, MEMORYMOD::kReal, 2, nb);
    define(ARR::ravvri, MEMORYMOD::kReal, 2, nb);
    define(ARR::ravlri, MEMORYMOD::kReal, nb, 0);
    if (ncomp >= 1) define(ARR::raveig, MEMORYMOD::kReal, nb, ncomp);
    if (status != 0) return fail();
    FLOW_STATE.boundaryArraysDefined = true;
    // 3.
    if (FLOW_SERVICES.hydroAsCoupling != nullptr && FLOW_SERVICES.hydroAsCoupling()) {
        FLOW_STATE.callbackAction = "wait_hydro_as";
        FLOW_STATE.callbackAction.resize(30, ' ');
        status = callback != nullptr ? callback() : 0;
        if (status > 0) return fail();
        status = 0;
    }
    // 4. - 6.
    AREABOPN("ravier", status);
    if (status != 0) return fail();
    const bool narrow = MODEL_SPOOL.m == 1 || MODEL_SPOOL.n == 1;
    MEMORYMOD::Binding bind(status);
    auto kinds = bind.view<int32_t>(ARR::ravhql);
    auto rgvrkl = bind.view<const int32_t>(ARR::rgvrkl);
    auto volumes = bind.view<int32_t>(ARR::ravinr);
    auto heads = bind.view<float>(ARR::ravhri);
    auto flows = bind.view<float>(ARR::ravvri);
    auto leakance = bind.view<float>(ARR::ravlri);
    auto raveig = bind.optional<float>(ARR::raveig);
    auto sovha = bind.view<const float>(ARR::sovha);
    auto bottom = bind.view<const float>(narrow ? ARR::divz : ARR::divzmn);
    auto dz = bind.view<const float>(ARR::divdz);
    auto previousHeads = bind.optional<const float>(ARR::sovhr);
    auto idFactors = bind.optional<const float>(ARR::pidrafak);
    if (status != 0) return fail();
    auto previous = chunk<float>(nb);
    auto factors = chunk<float>(nb);
    if (!enoughSpace("RAVIER", status)) return fail();
    for (int32_t j = 0; j < nb; ++j) {
        const size_t jj = static_cast<size_t>(j);
        previous[jj] = jj < previousHeads.size() ? previousHeads[jj] : 0.0f;
        factors[jj] = jj < idFactors.size() ? idFactors[jj] : 1.0f;
    }
    RAVIED({.kinds = kinds.first(static_cast<size_t>(nb)),
            .rgvrkl = rgvrkl,
            .volumes = volumes,
            .heads = heads,
            .flows = flows,
            .leakance = leakance,
            .raveig = raveig,
            .sovha = sovha,
            .bottom = bottom.first(static_cast<size_t>(nfv)),
            .dz = dz.first(static_cast<size_t>(nfv)),
            .previous = previous,
            .factors = factors},
           status);
    if (status != 0) return fail();
    AREABCLS("ravier", status);
    if (status != 0) fail();
}
