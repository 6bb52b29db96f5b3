// Parameters per finite volume: conductivity, porosities, storage, leakage,
// retardation and dispersivity, then the densities, heads, recharge rate,
// ground levels, fault factors, isoline topics, texts and soil classes of
// the steps in their own files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "pavier_data.h"
#include "foundation/base/routine.h"
#include "subbld.h"
#include "subbld_pavied.h"
#include "subbld_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBBLDWORK;

namespace {

// The larger of a value and a bound; a value that is not a number takes the
// bound.
float atLeast(float value, float bound) {
    return value > bound ? value : bound;
}
// The value within [low, high]; a value that is not a number takes low.
float within(float value, float low, float high) {
    return value > low ? (value < high ? value : high) : low;
}

// The listing line of a volume whose conductivity is above the limit.
void limitedConductivity(std::span<const int32_t> divizu, int32_t v, float kf) {
    char number[32];
    std::snprintf(number, sizeof number, "%#11.4G", static_cast<double>(kf));
    const std::string line = elementLine(volumeCell(divizu, v), number);
    CATLIN(line);
    CONSOLE::writeLine(FIXEDTEXT::trimRight(line));
}

// The note on the volumes whose kf lay below the lower limit (#kfmin) and
// takes it: their number, the limit and the first of them with its kf.
void raisedConductivities(std::span<const int32_t> divizu, int32_t count, int32_t first, float kf) {
    CatValues values;
    volumePlace(values.i(count).r(RUN.control.kfMin), divizu, first).r(kf);
    int32_t shown = 0;
    CATMESS("PAVIER", 145, values, shown);
}

// Sizes a table of the element-parameter data anew.
template <class T>
bool renew(std::vector<T>& table, size_t count, const T& fill, std::string_view what, int32_t& status) {
    release(table);
    return allocate(table, count, fill, what, status);
}

}  // namespace

void PAVIED(const VolumeParameterArrays& arrays, int32_t& status) {
    const auto& [divizu, divindst, divindex, cells, w1, w2, w3, w4, w5, w6, w7, x, y, entries, G, drainage] =
        arrays;
    status = 0;
    const int32_t N = static_cast<int32_t>(divizu.size());
    const size_t n = divizu.size();
    const ControlSettings& c = RUN.control;
    const bool copies = BUILD_INPUT.parameterCopy;
    const bool transport = c.calculationKind > 2;
    PavierData& d = PAVIERDATA;
    auto fail = [&]() { CATERR("pavied"); };
    PAVIEDSTEPS::Work work{
        divizu, divindst, divindex, cells, sameWords<float>(cells), {w1, w2, w3, w4, w5, w6, w7},
        x,      y,        drainage};
    std::span<float> cell1 = work.cells.first(static_cast<size_t>(std::max(G, 0)));
    std::span<float> kf = w1.first(n), values = w2.first(n), basis = w3.first(n), other = w4.first(n);

    // 1. Conductivity, at least the lower limit (noted where it lay below
    // the limit as written); above the upper limit it is cut back and listed
    // (the value before the cut stays the basis of the porosities).
    PAVRD(ARR::geokf, cell1, divizu, kf, status);
    if (status != 0) return fail();
    bool limited = false;
    int32_t raised = 0, firstRaised = 0;
    float firstGiven = 0.0f;
    for (int32_t i = 1; i <= N; ++i) {
        float& k = kf[static_cast<size_t>(i - 1)];
        if (k > 0.0f && belowConductivity(k, c.kfMin) && raised++ == 0) {
            firstRaised = i;
            firstGiven = k;
        }
        k = atLeast(k, c.kfMin);
        basis[static_cast<size_t>(i - 1)] = k;
        if (!(k > c.kfMax)) continue;
        if (!limited) {
            CatValues values140;
            values140.r(c.kfMax);
            int32_t messageStatus = 0;
            CATMESS("PAVIER", 140, values140, messageStatus);
        }
        limitedConductivity(divizu, i, k);
        k = c.kfMax;
        limited = true;
    }
    if (raised > 0) raisedConductivities(divizu, raised, firstRaised, firstGiven);
    // 2.
    if (limited && !AFFIRM(INSTALL.language == 1 ? "Do you want to continue" : "Fortsetzen", true)) {
        CATMESS("PAVIER", 80, CatValues{}, status);
        if (status == 0) status = 4;
        return fail();
    }
    // 3.
    defineReals(ARR::pavkf, kf, N, 0, status);
    if (status != 0) return fail();
    // 4.
    if (!renew(d.porosityFromKf, 2 * n, uint8_t{0}, "the porosity origin flags", status)) return fail();
    // 5. Effective porosity: as given, else (also where given as 0) from
    // kf, with its origin flag; the values as read are kept on request.
    auto porosity = [&, &divizu = divizu](std::string_view input, std::string_view copy, size_t flag,
                                          std::span<float> result) {
        if (!inputOr(input, cell1, divizu, 0.0f, result, status)) return false;
        if (copies) defineReals(copy, result, N, 0, status);
        if (status != 0) return false;
        for (size_t i = 0; i < n; ++i) {
            if (result[i] != 0.0f) continue;
            float other = 0.0f;
            PAVKFN(basis[i], flag == 0 ? result[i] : other, flag == 0 ? other : result[i]);
            d.porosityFromKf[2 * i + flag] = 1;
        }
        return true;
    };
    if (!porosity(ARR::geone, ARR::parane, 0, values)) return fail();
    for (float& ne : values) ne = within(ne, 0.001f, 1.0f);
    defineReals(ARR::pavne, values, N, 0, status);
    if (status != 0) return fail();
    // 6. Storage coefficient.
    if (!inputOr(ARR::geos0, cell1, divizu, 1e-4f, other, status)) return fail();
    for (float& s : other)
        if (s == 0.0f) s = 1e-4f;
    std::span<float> dz = w5.first(n);
    if (!readReals(ARR::divdz, dz, status)) return fail();
    const float leastStorage = static_cast<float>(c.smallestConductivity());
    for (size_t i = 0; i < n; ++i) other[i] = cellStorage(atLeast(other[i], leastStorage), dz[i]);
    defineReals(ARR::pavs0, other, N, 0, status);
    if (status != 0) return fail();
    // 7. Second porosity, at most what the effective porosity leaves.
    std::span<float> ns = w6.first(n);
    if (!porosity(ARR::geons, ARR::parans, 1, ns)) return fail();
    for (size_t i = 0; i < n; ++i) {
        ns[i] = atLeast(ns[i], 0.0f);
        if (values[i] + ns[i] > 1.0f) ns[i] = 1.0f - values[i];
    }
    defineReals(ARR::pavns, ns, N, 0, status);
    if (status != 0) return fail();
    // 8. Transport porosity.
    if (!renew(d.transportPorosity, n, 0.0f, "the transport porosity", status)) return fail();
    if (exists(ARR::geontr)) {
        PAVRD(ARR::geontr, cell1, divizu, d.transportPorosity, status);
        if (status != 0) return fail();
    } else {
        std::copy(values.begin(), values.end(), d.transportPorosity.begin());
    }
    for (size_t i = 0; i < n; ++i) {
        float& p = d.transportPorosity[i];
        if (!std::isfinite(p)) p = values[i];
        if (p > 1.0f) p -= 1.0f;
    }
    // 9. Leakage; across a gap between layers in contact (the default, not
    // #advanc) the explicit leakage takes at most 1e-8, said once.
    if (!inputOr(ARR::geoleaka, cell1, divizu, 0.0f, other, status)) return fail();
    int32_t cut = 0, firstCut = 0;
    float firstLeakage = 0.0f;
    for (int32_t i = 1; i <= N; ++i) {
        float& l = other[static_cast<size_t>(i - 1)];
        if (c.advanc && l > kMostGapLeakage && cut++ == 0) {
            firstCut = i;
            firstLeakage = l;
        }
        l = c.advanc ? within(l, 0.0f, kMostGapLeakage) : (std::isfinite(l) ? atLeast(l, 0.0f) : 0.0f);
    }
    if (cut > 0) {
        CatValues values146;
        volumePlace(values146.i(cut), divizu, firstCut).r(firstLeakage);
        int32_t shown = 0;
        CATMESS("PAVIER", 146, values146, shown);
    }
    defineReals(ARR::pavleak, other, N, 0, status);
    if (status == 0) defineReals(ARR::paraleak, other, N, 0, status);
    if (status != 0) return fail();
    // 10. - 11. Retardation and longitudinal dispersivity.
    struct Limited {
        const char* input;
        const char* array;
        float low, high, otherwise;
    };
    for (const Limited& l : {Limited{ARR::georetar, ARR::pavreta, 1.0f, 10000.0f, 1.0f},
                             Limited{ARR::geoldisp, ARR::pavldis, 0.1f, 1000.0f, RUN.control.transport.longitudinalDispersivity}}) {
        if (exists(l.input)) {
            PAVRD(l.input, cell1, divizu, other, status);
            if (status != 0) return fail();
            for (float& v : other) v = within(v, l.low, l.high);
        } else if (transport) {
            std::fill(other.begin(), other.end(), l.otherwise);
        } else {
            continue;
        }
        defineReals(l.array, other, N, 0, status);
        if (status != 0) return fail();
    }
    // 12. - 17.
    if (!PAVIEDSTEPS::densities(work, status) || !PAVIEDSTEPS::transportStartValues(work, status) ||
        !PAVIEDSTEPS::initialHeads(work, status) || !PAVIEDSTEPS::headExtremes(work, status))
        return fail();
    // 18. Recharge rate.
    if (exists(ARR::geogwn)) {
        PAVRD(ARR::geogwn, cell1, divizu, other, status);
        if (status != 0) return fail();
        for (float& r : other)
            if (!std::isfinite(r)) r = 0.0f;
        defineReals(ARR::pavgwn, other, N, 0, status);
        if (status != 0) return fail();
    }
    // 19. - 20.
    if (!PAVIEDSTEPS::groundLevels(work, status) || !PAVIEDSTEPS::drainageOrder(work, status)) return fail();
    // 21. Fault factors.
    const bool faults =
        inBlock("pavrds", status, [&, &divindst = divindst, &divizu = divizu, &entries = entries]() {
            MEMORYMOD::Binding bind(status);
            auto index = bind.view<const int32_t>(ARR::divindex);
            if (status != 0) return false;
            auto starts = bind.view<const int32_t>(ARR::pavindst);
            if (status != 0) return false;
            if (!holdsVolumeCounts(bind)) return false;
            PAVRDS(work.cells, cell1, divizu, divindst, entries, index, starts, status);
            if (status != 0) return false;
            // A model without couplings keeps one neutral factor.
            static constexpr std::array<float, 1> kNeutral = {1.0f};
            const std::span<const float> factors =
                entries.empty() ? std::span<const float>(kNeutral) : entries;
            defineReals(ARR::pavsto, factors, static_cast<int32_t>(factors.size()), 0, status);
            return status == 0;
        });
    if (!faults) return fail();
    // 22. - 25.
    std::span<int32_t> classes = drainage.first(n);
    PAVRDC(cells, divizu, classes, status);
    if (status == 0) PAVRDGWL(cells, divizu, status);
    if (status == 0) PAVRDBOD(cells, divizu, classes, status);
    if (status != 0) return fail();
    if (exists(ARR::pavboden)) {
        if (!readIntegers(ARR::pavboden, classes, status) || !readReals(ARR::pavne, values, status)) return fail();
        PAVBODNE(classes, values, status);
        defineReals(ARR::pavne, values, N, 0, status);
        if (status != 0) return fail();
    }
    PAVRDCOMF(divizu, status);
    if (status != 0) return fail();
    // 26.
    if (!renew(d.volumeBalance, n, 0.0, "the volume balance", status)) return fail();
}
