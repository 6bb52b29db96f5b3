// The zone factors applied to the element parameters.
#include <algorithm>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/subsystem.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/identification_state.h"
#include "foundation/store/memory.h"
#include "engine/modelbuild/pavier_data.h"
#include "pident.h"
#include "pident_data.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/input/zones.h"

using namespace SUBBLDWORK;
using PIDENTDATA::factorAt;

namespace {

constexpr int32_t kRecordWords = 12;

// Defines a real array of n elements (at least one) and fills it with 1.
void defineOnes(std::string_view name, int32_t n, int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, std::max(n, 1), 0, 0, 0, index, status);
    if (status != 0) return;
    const std::vector<float> ones(static_cast<size_t>(std::max(n, 1)), 1.0f);
    MEMWTR(index, ones, status);
}

// The porosity of a volume was derived from its kf by the element
// parameters (no porosity input for it).
bool porosityFromKf(size_t v) {
    const auto& flags = PAVIERDATA.porosityFromKf;
    return 2 * v < flags.size() && flags[2 * v] != 0;
}

// The retardation zones whose bounds a run raised to 1 / R and said so:
// each is said once in a program run.
std::vector<int32_t> g_raisedZones;

void resetRaisedZones() {
    g_raisedZones.clear();
}

// Says once that the bounds of retardation zone z were raised from low and
// high to the least factor that keeps R at 1 or above.
void sayRaised(int32_t z, float low, float high, float least) {
    if (std::find(g_raisedZones.begin(), g_raisedZones.end(), z) != g_raisedZones.end()) return;
    g_raisedZones.push_back(z);
    CatValues v;
    v.r(low).r(high).a(FIXEDTEXT::trimRight(ZONES.name(z, 8)), 10).r(least);
    int32_t shown = 0;
    CATMESS("PIDENT", 125, v, shown);
}

}  // namespace

VELDRA_SUBSYSTEM(pident_raised_bounds, resetRaisedZones)

void PIDSET(int32_t ns, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("pidset"); };
    const PIDENTDATA::Counts c = PIDENTDATA::counts();
    const size_t nv = static_cast<size_t>(std::max(c.nv, 0));
    const size_t s = ns == 3 ? 3 : 1;
    const int32_t nb = std::max(dimension(ARR::georbn, 1), 0);
    const bool transportKinds = RUN.control.calculationKind > 2;

    // The factors of the recharge and of the boundary conditions start at
    // 1 at every call. They are defined before any view is taken.
    defineOnes(ARR::pidgwn, c.nv, status);
    if (status == 0) defineOnes(ARR::pidrafak, nb, status);
    if (status == 0 && transportKinds) defineOnes(ARR::pidrmfak, nb, status);
    if (status != 0) return fail();

    MEMORYMOD::Binding bind(status);
    auto table = bind.view<const float>(ARR::pidpar);
    auto records = bind.view<const int32_t>(ARR::pivzone);
    auto fakto = bind.view<float>(ARR::geofakto);
    auto kf = bind.view<float>(s == 3 ? ARR::pavkfs : ARR::pavkf);
    auto ne = bind.view<float>(s == 3 ? ARR::pavnes : ARR::pavne);
    auto s0 = bind.view<float>(ARR::pavs0);
    auto leak = bind.optional<float>(ARR::pavleak);
    auto dispersivity = bind.optional<float>(ARR::pavldis);
    auto retardation = bind.optional<float>(ARR::pavreta);
    auto recharge = bind.view<float>(ARR::pidgwn);
    auto raFactors = bind.view<float>(ARR::pidrafak);
    auto rmFactors = bind.viewIf<float>(transportKinds, ARR::pidrmfak);
    if (!bind.ok()) return fail();
    const size_t nz = static_cast<size_t>(std::max(c.nz, 1));
    if (table.size() < nv * (2 * s + 4) || kf.size() < s * nv || ne.size() < s * nv || s0.size() < nv ||
        fakto.size() < nz * 27) {
        PIDENTDATA::wrongShape(status);
        return fail();
    }

    // Start values: the unfactored parameters, one column of "pidpar" each.
    auto column = [&](size_t k) { return table.subspan((k - 1) * nv, nv); };
    for (size_t v = 0; v < nv; ++v) {
        for (size_t j = 0; j < s; ++j) {
            kf[s * v + j] = column(1 + j)[v];
            ne[s * v + j] = column(s + 2 + j)[v];
        }
        s0[v] = column(2 * s + 2)[v];
        if (v < leak.size()) leak[v] = column(s + 1)[v];
        if (v < dispersivity.size()) dispersivity[v] = column(2 * s + 3)[v];
        if (v < retardation.size()) retardation[v] = column(2 * s + 4)[v];
    }

    // The kinds applied: those with zones whose factor table was read.
    std::array<bool, kZoneKinds> applied{};
    for (size_t k = 0; k < applied.size(); ++k) applied[k] = c.n[k] > 0 && IDENTIFICATION.factorTable[k];
    const std::vector<float>& increments = ZONES.values;

    const size_t count = records.size() / kRecordWords;
    for (size_t r = 0; r < count; ++r) {
        const int32_t* record = &records[r * kRecordWords];
        const int32_t volume = record[0];
        if (volume < 1 || static_cast<size_t>(volume) > nv) continue;
        const size_t v = static_cast<size_t>(volume - 1);
        // The zone of kind k of the record, 0 for none or a kind not applied.
        auto zoneOf = [&](int32_t k) {
            const int32_t z = record[k];
            return applied[static_cast<size_t>(k - 1)] && z >= 1 && z <= c.n[static_cast<size_t>(k - 1)] ? z : 0;
        };
        // The factor of zone z of kind k plus the increment of its parameter.
        auto factor = [&](int32_t k, int32_t z) {
            const int32_t p = PIDENTDATA::parameterOf(k, z);
            const float increment =
                p >= 1 && static_cast<size_t>(p) <= increments.size() ? increments[static_cast<size_t>(p - 1)] : 0.0f;
            return fakto[factorAt(c.nz, z, k, 1)] + increment;
        };
        auto boundary = [&](int32_t word) {
            const int32_t b = record[word];
            return b >= 1 && b <= nb ? static_cast<size_t>(b - 1) : SIZE_MAX;
        };
        if (const int32_t z = zoneOf(1); z != 0) {
            const float f = factor(1, z);
            for (size_t j = 0; j < s; ++j) kf[s * v + j] *= f;
        }
        if (const int32_t z = zoneOf(2); z != 0 && v < leak.size()) leak[v] *= factor(2, z);
        if (const int32_t z = zoneOf(3); z != 0) recharge[v] = factor(3, z);
        if (const int32_t z = zoneOf(4); z != 0) {
            const float f = factor(4, z);
            for (size_t j = 0; j < s; ++j) ne[s * v + j] = std::min(f * ne[s * v + j], 1.0f);
        } else if (zoneOf(1) != 0 && porosityFromKf(v)) {
            // The porosity follows the factored kf it was derived from.
            for (size_t j = 0; j < s; ++j) {
                float first = 0.0f, second = 0.0f;
                PAVKFN(kf[s * v + j], first, second);
                ne[s * v + j] = first;
            }
        }
        if (const int32_t z = zoneOf(5); z != 0) s0[v] *= factor(5, z);
        if (const int32_t z = zoneOf(6); z != 0 && boundary(10) != SIZE_MAX) raFactors[boundary(10)] = factor(6, z);
        if (const int32_t z = zoneOf(7); z != 0 && v < dispersivity.size()) dispersivity[v] *= factor(7, z);
        if (const int32_t z = zoneOf(8); z != 0 && v < retardation.size()) {
            if (RUN.control.calculationKind == 4 && retardation[v] > 0.0f) {
                // A factor of at least 1 / R keeps the retardation at 1 or
                // above: the bounds of the zone are raised to it.
                const float t = 1.0f / retardation[v];
                float& lower = fakto[factorAt(c.nz, z, 8, 2)];
                float& upper = fakto[factorAt(c.nz, z, 8, 3)];
                if (t > lower) sayRaised(z, lower, upper, t);
                lower = std::max(t, lower);
                upper = std::max(t, upper);
            }
            retardation[v] = std::max(1.0f, factor(8, z) * retardation[v]);
        }
        if (const int32_t z = zoneOf(9); z != 0 && transportKinds && boundary(11) != SIZE_MAX)
            rmFactors[boundary(11)] = factor(9, z);
    }
    IDENTIFICATION_RUN.observationTime = 0;
}
