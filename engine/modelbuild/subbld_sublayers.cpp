// Porosities from the conductivity, the conductivities and porosities of
// up to three sub-layers per volume, and the copy of the parameters that the
// parameter identification varies.
#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "divier_data.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

namespace {

// The value of a volume weighted over the saturated part s of its
// sub-layers (thicknesses d, values k, the lowest first). A volume without
// saturated height, or without any sub-layer thickness, takes the value of
// its lowest sub-layer.
float saturatedMean(float s, const float* d, const float* k) {
    const float total = d[0] + d[1] + d[2];
    const float divisor = std::min(s, total);
    if (!(s > 0.0f) || !(divisor > 0.0f)) return k[0];
    const float w1 = std::min(s, d[0]);
    const float w2 = std::max(0.0f, std::min(s - d[0], d[1]));
    const float w3 = std::max(0.0f, std::min(s - d[0] - d[1], d[2]));
    return (w1 * k[0] + w2 * k[1] + w3 * k[2]) / divisor;
}

// Vertical conductivity of a volume: with the leakage limit, the
// conductivity of its highest sub-layer of positive thickness; without it,
// the harmonic thickness mean of those sub-layers, 0 when one of them does
// not conduct. A volume without any such sub-layer takes the highest
// sub-layer's conductivity.
float verticalConductivity(const float* d, const float* k, bool limit) {
    if (limit) {
        for (int32_t j = 2; j >= 0; --j)
            if (d[j] > 0.0f) return k[j];
        return k[2];
    }
    double thickness = 0.0, resistance = 0.0;
    int32_t present = 0;
    for (int32_t j = 0; j < 3; ++j) {
        if (!(d[j] > 0.0f)) continue;
        ++present;
        if (!(k[j] > 0.0f)) return 0.0f;
        thickness += d[j];
        resistance += d[j] / static_cast<double>(k[j]);
    }
    if (present == 0) return k[2];
    return static_cast<float>(thickness / resistance);
}

}  // namespace

void PAVKFS(std::span<float> cells, std::span<float> work1, std::span<float> work2, std::span<float> work3,
            std::span<const int32_t> divizu, std::span<float> kfs, std::span<float> nes, std::span<float> dzm,
            int32_t& status) {
    status = 0;
    const size_t N = divizu.size();
    const ControlSettings& c = RUN.control;
    auto fail = [&]() { CATERR("pavkfs"); };

    // 1. Sub-layer 1.
    if (!readReals(ARR::pavkf, work1, status) || !readReals(ARR::pavne, work2, status)) return fail();
    for (size_t i = 0; i < N; ++i) {
        kfs[3 * i] = work1[i];
        nes[3 * i] = work2[i];
    }
    // 2. Sub-layers 2 and 3; a sub-layer without a conductivity of its own
    // takes that of the sub-layer below.
    for (size_t j = 1; j <= 2; ++j) {
        PAVRD(j == 1 ? ARR::geokf2 : ARR::geokf3, cells, divizu, work3, status);
        if (status != 0) return fail();
        for (size_t i = 0; i < N; ++i) {
            const float x = work3[i];
            float& kf = kfs[3 * i + j];
            float& ne = nes[3 * i + j];
            if (x > 0.0f) {
                kf = std::max(static_cast<float>(c.smallestConductivity()), x > 0.99f ? c.kfMax : x);
                float ns = 0.0f;
                PAVKFN(x, ne, ns);
            } else {
                kf = 0.0f;
                ne = 0.0f;
            }
            if (kf == 0.0f) {
                kf = kfs[3 * i + j - 1];
                ne = nes[3 * i + j - 1];
            }
        }
    }
    // 3. A lowest sub-layer of no thickness takes the values of the next.
    if (!readReals(ARR::divdzm, dzm, status)) return fail();
    for (size_t i = 0; i < N; ++i) {
        const float* d = &dzm[3 * i];
        if (d[0] != 0.0f) continue;
        const size_t from = d[1] != 0.0f ? 1 : d[2] != 0.0f ? 2 : 0;
        kfs[3 * i] = kfs[3 * i + from];
        nes[3 * i] = nes[3 * i + from];
    }
    // 4.
    defineReals(ARR::pavkfs, kfs.first(3 * N), 3, static_cast<int32_t>(N), status);
    if (status == 0) defineReals(ARR::pavnes, nes.first(3 * N), 3, static_cast<int32_t>(N), status);
    if (status != 0) return fail();
    // 5. Vertical conductivity.
    for (size_t i = 0; i < N; ++i) work3[i] = verticalConductivity(&dzm[3 * i], &kfs[3 * i], c.advanc);
    defineReals(ARR::pavkfv, work3.first(N), static_cast<int32_t>(N), 0, status);
    if (status != 0) return fail();
    // 6. - 8. Saturated height and the weighted kf and ne of the volume.
    if (!readReals(ARR::pavha, work1, status) || !readReals(ARR::divz, work2, status)) return fail();
    for (size_t i = 0; i < N; ++i) work1[i] -= work2[i];
    for (size_t i = 0; i < N; ++i) work2[i] = saturatedMean(work1[i], &dzm[3 * i], &kfs[3 * i]);
    defineReals(ARR::pavkf, work2.first(N), static_cast<int32_t>(N), 0, status);
    if (status != 0) return fail();
    for (size_t i = 0; i < N; ++i) work2[i] = saturatedMean(work1[i], &dzm[3 * i], &nes[3 * i]);
    defineReals(ARR::pavne, work2.first(N), static_cast<int32_t>(N), 0, status);
    if (status != 0) return fail();
    // 9. Second porosity weighted over the whole thickness.
    if (!exists(ARR::geons)) {
        for (size_t i = 0; i < N; ++i) {
            const float* d = &dzm[3 * i];
            const float total = d[0] + d[1] + d[2];
            float sum = 0.0f;
            for (size_t j = 0; j < 3; ++j) {
                float ne = 0.0f, ns = 0.0f;
                PAVKFN(kfs[3 * i + j], ne, ns);
                sum += d[j] * ns;
            }
            work2[i] = total > kThin ? sum / total : 0.0f;
        }
        defineReals(ARR::pavns, work2.first(N), static_cast<int32_t>(N), 0, status);
        if (status != 0) return fail();
    }
}

void PAVPAR(std::span<float> table, std::span<float> kf, std::span<float> s0, std::span<float> ne,
            std::span<float> leak, std::span<float> dispersivity, std::span<float> retardation, int32_t k,
            int32_t& status) {
    status = 0;
    const size_t N = static_cast<size_t>(DIVIERDATA.nvol);
    const size_t K = static_cast<size_t>(k);
    auto fail = [&]() { CATERR("pavpar"); };
    // 1. - 2.
    if (!readReals(k == 1 ? ARR::pavkf : ARR::pavkfs, kf.first(K * N), status) ||
        !readReals(k == 1 ? ARR::pavne : ARR::pavnes, ne.first(K * N), status) || !readReals(ARR::pavs0, s0, status))
        return fail();
    if (exists(ARR::pavleak)) {
        if (!readReals(ARR::pavleak, leak, status)) return fail();
    } else {
        std::fill_n(leak.begin(), N, 0.0f);
    }
    if (exists(ARR::pavldis)) {
        if (!readReals(ARR::pavldis, dispersivity, status)) return fail();
    } else {
        std::fill_n(dispersivity.begin(), N, RUN.control.transport.longitudinalDispersivity);
    }
    if (exists(ARR::pavreta)) {
        if (!readReals(ARR::pavreta, retardation, status)) return fail();
    } else {
        std::fill_n(retardation.begin(), N, 1.0f);
    }
    // 3. Column by column; the sub-layer values lie sub-layer fastest.
    auto column = [&](size_t c) { return table.subspan((c - 1) * N, N); };
    for (size_t j = 1; j <= K; ++j) {
        auto kfColumn = column(j);
        auto neColumn = column(K + 1 + j);
        for (size_t i = 0; i < N; ++i) {
            kfColumn[i] = kf[K * i + j - 1];
            neColumn[i] = ne[K * i + j - 1];
        }
    }
    std::copy_n(leak.begin(), N, column(K + 1).begin());
    std::copy_n(s0.begin(), N, column(2 * K + 2).begin());
    std::copy_n(dispersivity.begin(), N, column(2 * K + 3).begin());
    std::copy_n(retardation.begin(), N, column(2 * K + 4).begin());
    // 4.
    defineReals(ARR::pidpar, table.first((2 * K + 4) * N), static_cast<int32_t>(N),
                static_cast<int32_t>(2 * K + 4), status);
    if (status != 0) fail();
}
