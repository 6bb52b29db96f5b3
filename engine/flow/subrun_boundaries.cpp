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
#include "foundation/tables/geoutil.h"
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
    bool reported = false;
    Record r;
    r.words.assign(static_cast<size_t>(x.wordsPerRecord), 0);
    std::string name(12, ' ');
    std::array<float, 3>& sub = state.markerSubstitutes;
    // 4.
    for (int32_t fv = 1; fv <= nfv; ++fv) {
        const size_t f = static_cast<size_t>(fv - 1);
        bool headActive = false;
        // A second head condition on the volume: message 40, the step fails
        // after all volumes.
        auto markHead = [&]() -> bool {
            if (headActive) {
                std::array<int32_t, 3> volumeName{};
                GEONAM(fv, volumeName, status);
                if (status != 0) return false;
                int32_t messageStatus = 0;
                CATMESS("RAVIER", 40, volumeName, 3, messageStatus);
                reported = true;
            }
            headActive = true;
            return true;
        };
        for (int32_t s = 1; s <= maxbc; ++s) {
            const int32_t j = rgvrkl[static_cast<size_t>(s - 1) + static_cast<size_t>(maxbc) * f];
            if (j <= 0 || j > nb) continue;
            const size_t jj = static_cast<size_t>(j - 1);
            // 4.1
            MEMRI2(x.georbg, r.words, 1, x.wordsPerRecord, j, j, status);
            if (status == 0) MEMRC1(x.georbn, name, j, j, status);
            if (status != 0) return fail();
            const int32_t kind = r.integer(1), mode = r.integer(3);
            float v1 = kNone, v2 = kNone;
            bool active = false;
            auto series = [&]() -> bool {
                RAVRD(name, r.words, x.t1, x.t2, v1, v2, status);
                return status == 0;
            };
            const float bottomV = bottom[f], zV = x.z[f];
            float& h1 = heads[2 * jj];
            float& h2 = heads[2 * jj + 1];
            float& q1 = flows[2 * jj];
            float& q2 = flows[2 * jj + 1];
            // The outer head of a leakage kind, at least lowest: the constant
            // (raised in the record for this call) or the series values.
            auto outerHead = [&](bool constant, float lowest) -> bool {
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
            };
            // 4.2 The rules of the kind.
            switch (kind) {
                case kHead:
                case kTimed:
                case kOutflow:
                case kDrainable: {
                    kinds[jj] = kind;
                    volumes[jj] = fv;
                    leakance[jj] = 0.0f;
                    float h0 = previous[jj];
                    if (h0 == 0.0f) {
                        h0 = sovha[f];
                        if (!(h0 > kGivenLimit)) h0 = -4e34f;
                    }
                    sub[0] = zV;
                    sub[2] = h0;
                    // The drainable water of the volume as upper flow limit.
                    auto drainable = [&](float factor) -> bool {
                        if (!unset(r.real(7), r.real(8))) return true;
                        if (!(factor > 0.0f)) {
                            CATMESS("RAVIER", 70, CatValues{}, status);
                            return false;
                        }
                        const float wet = std::max(0.0f, std::min(sovha[f] - bottomV, dz[f]));
                        r.set(7, 0.0f);
                        r.set(8, factor * x.ne[f] * x.area[f] * wet);
                        MEMWI2(x.georbg, std::span<const int32_t>(&r.words[6], 2), 7, 8, j, j, status);
                        return status == 0;
                    };
                    auto heldHead = [&]() {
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
                            if (!drainable(r.real(6))) return fail();
                            heldHead();
                        }
                        active = kind != kDrainable || given(h1);
                    } else {
                        if (!series()) return fail();
                        h1 = v1;
                        h2 = v2;
                        if (kind == kTimed && FLOW_SERVICES.timeLimitedActive != nullptr &&
                            !(FLOW_SERVICES.timeLimitedActive(j, x.row) &&
                              FLOW_SERVICES.timeLimitedActive(j, x.row + 1)))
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
                            if (valued && !drainable(h1)) return fail();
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
                        if (!markHead()) return fail();
                    }
                    break;
                }
                case kPassive:
                case kFlow:
                case kMigration: {
                    volumes[jj] = fv;
                    kinds[jj] = kFlow;
                    leakance[jj] = 0.0f;
                    h1 = kNone;
                    if (kind != kPassive) h2 = kNone;
                    if (kind == kFlow) {
                        const bool fixed = mode == 1 || arcegmoInflow(j);
                        if (fixed) {
                            q1 = q2 = r.real(6);
                        } else {
                            if (!series()) return fail();
                            q1 = v1;
                            q2 = v2;
                        }
                        active = fixed || given(q1);
                        if (given(q1)) {
                            q1 *= factors[jj];
                            if (given(q2)) q2 *= factors[jj];
                            h1 = r.real(9);
                            h2 = r.real(10);
                            if (given(h1) || h2 < kLimit) {
                                if (!markHead()) return fail();
                            }
                        }
                    } else {
                        if (kind == kMigration) {
                            if (mode == 1) {
                                v1 = v2 = r.real(6);
                            } else if (!series()) {
                                return fail();
                            }
                            active = mode == 1 || given(v1);
                        }
                        h1 = kNone;
                        h2 = kUnlimited;
                        q1 = q2 = 0.0f;
                    }
                    break;
                }
                case kLeakage:
                case kRiver: {
                    kinds[jj] = kind;
                    volumes[jj] = fv;
                    const float hOld = sovha[f];
                    sub[0] = zV;
                    sub[2] = hOld;
                    const float floorBed = std::max(bottomV, r.real(12));
                    if (!outerHead(mode == 1 || kind == kRiver, floorBed)) return fail();
                    float c = 0.0f;
                    if (kind == kRiver) {
                        r.set(13, x.kf[f]);
                        r.set(14, x.z[f]);
                        MEMWI2(x.georbg, std::span<const int32_t>(&r.words[12], 2), 13, 14, j, j, status);
                        if (status != 0) return fail();
                        c = x.first ? r.real(11) : leakance[jj];
                    } else {
                        c = r.real(11) * factors[jj];
                        if (given(h1)) {
                            q1 = std::max(kNone, r.real(7));
                            const float limit =
                                r.real(9) > hOld ? 0.0f : ((h1 + h2) * 0.5f - floorBed) * c;
                            q2 = std::min(r.real(8), limit);
                            if (q1 > q2) h1 = h2 = kNone;
                        }
                    }
                    leakance[jj] = c;
                    break;
                }
                case kChange: {
                    volumes[jj] = fv;
                    kinds[jj] = kHead;
                    leakance[jj] = 0.0f;
                    float value = r.real(6);
                    if (mode != 1) {
                        if (!series()) return fail();
                        value = v1;
                        if (!given(v1)) {
                            h1 = kNone;
                            h2 = kUnlimited;
                            q1 = q2 = kNone;
                            break;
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
                        if (status != 0) return fail();
                    }
                    break;
                }
                case kSeepage: {
                    kinds[jj] = kSeepage;
                    volumes[jj] = fv;
                    const float top = x.z[f] + dz[f];
                    sub[0] = zV;
                    sub[1] = top;
                    sub[2] = sovha[f];
                    if (!outerHead(mode == 1, top)) return fail();
                    leakance[jj] = r.real(11);
                    if (given(h1)) {
                        q1 = std::max(kNone, r.real(7));
                        q2 = r.real(8);
                    }
                    break;
                }
                case kSurface: {
                    kinds[jj] = kSurface;
                    volumes[jj] = fv;
                    sub[0] = zV;
                    sub[1] = x.z[f] + dz[f];
                    sub[2] = sovha[f];
                    bool wet = mode == 1;
                    if (mode != 1) {
                        if (!series()) return fail();
                        wet = given(v1);
                    }
                    float a = 0.0f, w = 0.0f;
                    if (wet) {
                        if (FLOW_SERVICES.calcEffectVals == nullptr) {
                            flowStepMissing("CALCEFFE", status);
                            return fail();
                        }
                        FLOW_SERVICES.calcEffectVals(j, sovha[f], a, w);
                    }
                    if (a > 0.0f) {
                        h1 = h2 = w;
                        q1 = kNone;
                        q2 = kUnlimited;
                        leakance[jj] = a * r.real(11);
                        active = true;
                    } else {
                        h1 = h2 = kNone;
                        leakance[jj] = 0.0f;
                    }
                    break;
                }
                default:
                    break;
            }
            // 4.3
            if (ncomp >= 1) {
                boundaryConcentrations(j, fv, r.words, name, active, v1, v2, raveig, status);
                if (status != 0) return fail();
            }
            // 4.4 Conditions on volumes without storage room.
            if (dz[f] < kThin && active) {
                const int32_t code = r.integer(1);
                if (code == 5 || code == kRiver) {
                    leakance[jj] = 0.0f;
                } else {
                    std::string shown = name;
                    const std::string display = GEORBNAME(shown, MODEL_SPOOL.codeForm);
                    CatValues values;
                    values.a(display, 16);
                    int32_t messageStatus = 0;
                    CATMESS("RAVIER", 60, values, messageStatus);
                    reported = true;
                }
            }
        }
    }
    // 5.
    if (reported) {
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
