// Densities and component values, transport start values, initial heads,
// saturated thicknesses and the start values of the head extremes of every
// finite volume.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/no_value.h"
#include "foundation/base/runsettings.h"
#include "subbld.h"
#include "subbld_pavied.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

namespace {

// Marks values that are not finite numbers as missing.
void missingIfNotFinite(std::span<float> values) {
    for (float& v : values)
        if (!std::isfinite(v)) v = kNoValue;
}

bool anyMissing(std::span<const float> values) {
    return std::any_of(values.begin(), values.end(), [](float v) { return v < kNoValueLimit; });
}

// Defines a real array (d1) or (d1, d2) and fills it with one value; a
// two-dimensional array is written row by row.
bool defineFilled(std::string_view name, int32_t d1, int32_t d2, float value, int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, d1, d2, 0, 0, index, status);
    if (status != 0) return false;
    std::vector<float> row;
    if (!allocate(row, static_cast<size_t>(d2 > 0 ? d2 : d1), value, name, status)) return false;
    if (d2 <= 0) {
        MEMWTR(index, row, status);
        return status == 0;
    }
    for (int32_t r = 1; r <= d1 && status == 0; ++r) MEMWR2(index, row, r, r, 1, d2, status);
    return status == 0;
}

// Defines a real array of nvol + 1 elements: the values, then the weight.
bool defineWithWeight(std::string_view name, std::span<const float> values, float weight, int32_t& status) {
    const int32_t N = static_cast<int32_t>(values.size());
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, N + 1, 0, 0, 0, index, status);
    if (status == 0 && N > 0) MEMWR1(index, values, 1, N, status);
    if (status == 0) MEMWR1(index, std::span<const float>(&weight, 1), N + 1, N + 1, status);
    return status == 0;
}

// The centre coordinates of the volumes into the work arrays.
void centres(PAVIEDSTEPS::Work& work) {
    const size_t N = work.divizu.size();
    std::copy_n(DIVIERDATA.xfv.begin(), std::min(N, DIVIERDATA.xfv.size()), work.x.begin());
    std::copy_n(DIVIERDATA.yfv.begin(), std::min(N, DIVIERDATA.yfv.size()), work.y.begin());
}

// A per-volume input array, or the given values where it does not exist;
// values that are not numbers take the given value.
bool givenOr(PAVIEDSTEPS::Work& work, std::string_view name, std::span<const float> otherwise,
             std::span<float> result, int32_t& status) {
    if (!exists(name)) {
        std::copy(otherwise.begin(), otherwise.end(), result.begin());
        return true;
    }
    PAVRD(name, work.cells, work.divizu, result, status);
    if (status != 0) return false;
    for (size_t v = 0; v < otherwise.size(); ++v)
        if (!std::isfinite(result[v])) result[v] = otherwise[v];
    return true;
}

// The density of the water of a transport run that the components change:
// 1000 kg/m3 plus the summed values of the transported components, as the
// transport steps form it.
bool densityOfComponents(PAVIEDSTEPS::Work& work, std::span<float> density, int32_t& status) {
    const size_t n = density.size();
    std::span<float> values = work.w[2].first(n);
    std::fill(density.begin(), density.end(), 0.0f);
    for (int32_t j = 1; j <= RUN.control.transport.nrho; ++j) {
        const std::string array = ARR::componentName(ARR::FAMILY::pavrh, j);
        if (!exists(array)) continue;
        if (!readReals(array, values, status)) return false;
        for (size_t v = 0; v < n; ++v) density[v] += values[v];
    }
    for (float& rho : density) rho = 1000.0f + rho;
    return true;
}

}  // namespace

namespace PAVIEDSTEPS {

bool fillMissing(Work& work, std::span<float> values, int32_t& status) {
    const int64_t N = static_cast<int64_t>(work.divizu.size());
    return inBlock("pavipl", status, [&]() {
        auto filled = chunk<float>(N);
        auto distances = chunk<float>(N);
        auto candidates = chunk<float>(N);
        if (!enoughSpace("PAVIER", status)) return false;
        PAVIPL(values, work.x, work.y, work.divizu, work.w[3], work.w[4], work.w[5],
               sameWords<int32_t>(work.w[6]), filled, distances, candidates, status);
        return status == 0;
    });
}

bool densities(Work& work, int32_t& status) {
    const int32_t N = static_cast<int32_t>(work.divizu.size());
    const size_t n = static_cast<size_t>(N);
    const int32_t components = RUN.control.transport.nrho;
    const bool second = BUILD_INPUT.secondComponent > 0;
    // The components change the density unless they are tracers.
    const bool coupled = components > 0 && !BUILD_INPUT.constantDensity;
    using ARR::componentName;
    namespace F = ARR::FAMILY;
    // 1. - 2. The components start at 0, the water at 1000 kg/m3; with
    // PHREEQC the last component, the pH, at 7 (its hydrogen-ion value
    // 1e-7), where no input gives one.
    const int32_t pHComponent = RUN.control.transport.pHLast() ? components : 0;
    constexpr auto kNeutral = static_cast<float>(TransportSettings::kNeutralHydrogenIon);
    for (int32_t k = 1; k <= components; ++k)
        if (!defineFilled(componentName(F::pavrh, k), N, 0, k == pHComponent ? kNeutral : 0.0f, status))
            return false;
    if (components == 1 && second && !defineFilled(componentName(F::pavrh, 2), N, 0, 0.0f, status)) return false;
    if (coupled && !defineFilled(ARR::pavrho, N, 0, 1000.0f, status)) return false;
    // 3.
    centres(work);
    // 4. The component values that are given, and the density they make.
    const int32_t K = second && components == 1 ? 2 : components;
    std::span<float> values = work.w[0].first(n), sum = work.w[1].first(n);
    bool given = false;
    for (int32_t k = 1; k <= K; ++k) {
        std::string name = componentName(F::georh, k);
        if (!exists(name)) name = componentName(F::georho, k);
        if (!exists(name)) continue;
        PAVRD(name, work.cells, work.divizu, values, status);
        if (status != 0) return false;
        for (float& v : values)
            if (!(v >= kNoValueLimit) || !std::isfinite(v)) v = 0.0f;
        if (k == pHComponent)
            for (float& v : values)
                if (!(v > 0.0f)) v = kNeutral;
        defineReals(componentName(F::pavrh, k), values, N, 0, status);
        if (status != 0) return false;
        given = true;
    }
    if (coupled && given) {
        if (!densityOfComponents(work, sum, status)) return false;
        defineReals(ARR::pavrho, sum, N, 0, status);
        if (status != 0) return false;
    }
    // 5. The density field, its missing values filled. In a run whose
    // components change the density, the field keeps its difference from
    // the density of the components through the run.
    if (exists(ARR::georho)) {
        if (components == 0) BUILD_INPUT.constantDensity = false;
        PAVRD(ARR::georho, work.cells, work.divizu, values, status);
        if (status != 0) return false;
        missingIfNotFinite(values);
        if (anyMissing(values) && !fillMissing(work, values, status)) return false;
        defineReals(ARR::pavrho, values, N, 0, status);
        if (status != 0) return false;
        if (coupled) {
            if (!densityOfComponents(work, sum, status)) return false;
            for (size_t v = 0; v < n; ++v) sum[v] = values[v] - sum[v];
            defineReals(ARR::pavdrho, sum, N, 0, status);
            if (status != 0) return false;
        }
    }
    return true;
}

bool transportStartValues(Work& work, int32_t& status) {
    const int32_t components = RUN.control.transport.nrho;
    if (components <= 0) return true;
    const int32_t N = static_cast<int32_t>(work.divizu.size());
    const size_t n = static_cast<size_t>(N);
    std::span<float> values = work.w[0].first(n);
    auto startValue = [](float v) { return v > 0.0f && std::isfinite(v) ? static_cast<double>(v) : 0.0; };
    int32_t index = 0;
    MEMDEF(ARR::sovvols, MEMORYMOD::kDouble, 8, N, 2, 0, 0, index, status);
    if (status != 0) return false;
    MEMORYMOD::Binding bind(status);
    auto vols = bind.view<double>(ARR::sovvols);
    if (status != 0) return false;
    std::fill(vols.begin(), vols.end(), 0.0);
    if (exists(ARR::geods)) {
        PAVRD(ARR::geods, work.cells, work.divizu, values, status);
        if (status != 0) return false;
        for (size_t v = 0; v < n; ++v) vols[v] = startValue(values[v]);
    }
    MEMDEF(ARR::traeigs, MEMORYMOD::kDouble, 8, N, components, 0, 0, index, status);
    if (status != 0) return false;
    auto start = bind.view<double>(ARR::traeigs);
    if (status != 0) return false;
    if (!holdsVolumeCounts(bind)) return false;
    std::fill(start.begin(), start.end(), 0.0);
    if (!exists(ARR::componentName(ARR::FAMILY::geors, 1))) return true;
    for (int32_t k = 1; k <= components; ++k) {
        PAVRD(ARR::componentName(ARR::FAMILY::geors, k), work.cells, work.divizu, values, status);
        if (status != 0) return false;
        for (size_t v = 0; v < n; ++v) start[static_cast<size_t>(k - 1) * n + v] = startValue(values[v]);
    }
    return true;
}

bool initialHeads(Work& work, int32_t& status) {
    const int32_t N = static_cast<int32_t>(work.divizu.size());
    const size_t n = static_cast<size_t>(N);
    std::span<float> h = work.w[0].first(n), a = work.w[1].first(n), b = work.w[2].first(n);
    // 1. From the pressure, or the heads as given. The pressure is the
    // absolute one in kPa that the listings print, 101.325 kPa at the water
    // table and 0.00980665 rho kPa a metre of water below it; a model
    // without densities holds water of 1000 kg/m3.
    if (exists(ARR::geop)) {
        std::span<float> rho = work.w[3].first(n);
        if (exists(ARR::pavrho)) {
            if (!readReals(ARR::pavrho, rho, status)) return false;
        } else {
            std::fill(rho.begin(), rho.end(), 1000.0f);
        }
        PAVRD(ARR::geop, work.cells, work.divizu, a, status);
        if (status != 0 || !readReals(ARR::divz, b, status)) return false;
        int32_t unformed = 0;
        for (size_t v = 0; v < n; ++v) {
            h[v] = kNoValue;
            if (!(a[v] > kNoValueLimit)) continue;
            if (rho[v] > 0.0f && std::isfinite(rho[v])) {
                h[v] = (a[v] - 101.325f) / (0.00980665f * rho[v]) + b[v];
            } else {
                ++unformed;
            }
        }
        if (unformed != 0) {
            // Without a positive density no head follows from the pressure;
            // such a volume is filled from its neighbours like one without
            // a pressure.
            showCount("PAVIER", 150, unformed);
        }
    } else {
        PAVRD(ARR::geoh, work.cells, work.divizu, h, status);
        if (status != 0) return false;
    }
    missingIfNotFinite(h);
    // 2. Thin volumes stand at the base of their stack.
    if (!readReals(ARR::divdz, a, status) || !readReals(ARR::divzmn, b, status)) return false;
    for (size_t v = 0; v < n; ++v)
        if (a[v] < kThin) h[v] = b[v];
    // 3. - 4.
    centres(work);
    if (anyMissing(h) && !fillMissing(work, h, status)) {
        // A layer without any head: where the heads come from.
        if (!exists(ARR::geop)) {
            CatValues values;
            const std::string field =
                RUN.control.alternativeHead ? FIXEDTEXT::trimRight(RUN.control.alternativeHeadField) : "han";
            values.a(field, 10).a(MODEL_SPOOL.parameterTable, 24);
            int32_t shown = 0;
            CATMESS("PAVIER", 55, values, shown);
        }
        return false;
    }
    // 5. Not below the base of the stack.
    for (size_t v = 0; v < n; ++v) h[v] = h[v] > b[v] ? h[v] : b[v];
    defineReals(ARR::pavha, h, N, 0, status);
    if (status != 0) return false;
    // A restart's heads at the saved run's start ("pavh0"), its own where
    // none was saved.
    if (exists(ARR::geoh0)) {
        PAVRD(ARR::geoh0, work.cells, work.divizu, a, status);
        if (status != 0) return false;
        for (size_t v = 0; v < n; ++v)
            if (!(a[v] > kNoValueLimit) || !std::isfinite(a[v])) a[v] = h[v];
        defineReals(ARR::pavh0, a, N, 0, status);
        if (status != 0) return false;
    }
    // 6. Saturated thickness of short-time runs.
    if (RUN.control.shortRun != 1) return true;
    std::span<float> ne = work.w[3].first(n);
    if (!readReals(ARR::divz, b, status) || !readReals(ARR::pavne, ne, status)) return false;
    for (size_t v = 0; v < n; ++v) {
        if (ne[v] > 0.5f) continue;
        a[v] = std::min(h[v] - b[v], a[v]);
        if (a[v] < kThin) {
            CATMESS("DIVIER", 70, CatValues{}, status);
            if (status == 0) status = 4;
            return false;
        }
    }
    defineReals(ARR::pavdzs, a, N, 0, status);
    return status == 0;
}

bool headExtremes(Work& work, int32_t& status) {
    const int32_t N = static_cast<int32_t>(work.divizu.size());
    const size_t n = static_cast<size_t>(N);
    std::span<float> h = work.w[0].first(n), values = work.w[1].first(n);
    const bool records = BUILD_INPUT.timeDependentParameters;
    if (!readReals(ARR::pavha, h, status)) return false;
    if (!givenOr(work, ARR::geohmin, h, values, status)) return false;
    defineReals(ARR::pavhmin, values, N, 0, status);
    if (status != 0) return false;
    if (!givenOr(work, ARR::geohmax, h, values, status)) return false;
    defineReals(ARR::pavhmax, values, N, 0, status);
    if (status != 0) return false;
    if (!exists(ARR::geohqu)) BUILD_INPUT.meanHeadWeight = 1.0f;
    if (!givenOr(work, ARR::geohqu, h, values, status)) return false;
    const float weight = BUILD_INPUT.meanHeadWeight;
    if (!defineWithWeight(ARR::pavhqu, values, weight, status)) return false;
    if (records &&
        (!defineFilled(ARR::tohmin, 14, N, 1e38f, status) || !defineFilled(ARR::tohmax, 14, N, -1e38f, status) ||
         !defineFilled(ARR::tohqu, 14, N, -1e38f, status)))
        return false;
    // Per period of the head-extreme period table.
    if (!BUILD_INPUT.headExtremePeriods) return true;
    for (int32_t i = 0; i < BUILD_INPUT.headExtremeRows; ++i) {
        namespace F = ARR::FAMILY;
        if (!defineFilled(ARR::periodName(F::pvhmx, i), N, 0, -1e38f, status) ||
            !defineFilled(ARR::periodName(F::pvhmn, i), N, 0, 1e38f, status) ||
            !defineWithWeight(ARR::periodName(F::pvhqu, i), values, weight, status))
            return false;
        if (records && (!defineFilled(ARR::periodName(F::tohmn, i), 14, N, 1e38f, status) ||
                        !defineFilled(ARR::periodName(F::tohmx, i), 14, N, -1e38f, status) ||
                        !defineFilled(ARR::periodName(F::tohqu, i), 14, N, -1e38f, status)))
            return false;
    }
    return true;
}

}  // namespace PAVIEDSTEPS
