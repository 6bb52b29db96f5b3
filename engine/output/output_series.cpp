// The hydrograph series step: the values of every boundary series at a
// hydrograph output time put into the two planes of the hydrograph arrays.
#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/no_value.h"
#include "output.h"
#include "output_gangline.h"
#include "output_hooks.h"
#include "output_internal.h"
#include "foundation/base/runsettings.h"

namespace {

using OUTPUTWORK::chunk;
using OUTPUTWORK::exists;

// Dimension d (1 to 4) of a named array.
int32_t dimension(int32_t index, int32_t d) {
    int32_t length = 0;
    std::array<int32_t, 4> dims{};
    MEMDM(index, length, dims[0], dims[1], dims[2], dims[3]);
    return dims[static_cast<size_t>(d - 1)];
}

}  // namespace

void OUTGNG(int32_t& status) {
    status = 0;
    const BoundaryCounts& counts = BOUNDARY_COUNTS;
    const int32_t N = counts.sum(), B = counts.ns;
    if (N < 1) return;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const float none = GANGLINE::noValue();
    const bool ok = OUTPUTWORK::inBlock("outgng", status, [&] {
        auto H = chunk<float>(N), Q1 = chunk<float>(N), Q2 = chunk<float>(N), Q = chunk<float>(N);
        auto RAV = chunk<float>(int64_t{B} * C), BRV = chunk<float>(int64_t{N - B} * C);
        auto EIG = chunk<float>(int64_t{N} * C);
        std::span<int32_t> kinds = chunk<int32_t>(3 * int64_t{N});
        const int32_t qfl = exists(ARR::geoqfl) ? MEMNR(ARR::geoqfl) : 0;
        const int32_t F = qfl != 0 ? dimension(qfl, 1) : 0;
        auto rivers = chunk<float>(F);
        if (!OUTPUTWORK::enoughSpace("OUTPUT", status)) return false;
        const int32_t h96 = MEMORYMOD::required(ARR::geoh96, status), q96 = MEMORYMOD::required(ARR::geoq96, status);

        // 1. Heads of the previous time: gaps take the current value.
        MEMRR2(h96, H, 1, N, 1, 1, status);
        if (status == 0) MEMRR2(h96, Q2, 1, N, 2, 2, status);
        if (status != 0) return false;
        for (int32_t i = 0; i < N; ++i)
            if (H[static_cast<size_t>(i)] < GANGLINE::kNoValueLimit) H[static_cast<size_t>(i)] = Q2[static_cast<size_t>(i)];
        MEMWR2(h96, H, 1, N, 1, 1, status);

        // 2. to 4. Discharges of the previous time.
        if (status == 0) MEMRR2(q96, Q1, 1, N, 1, 1, status);
        if (status == 0) MEMRR2(q96, Q2, 1, N, 2, 2, status);
        if (status != 0) return false;
        const int32_t e96 = C > 0 ? MEMNR(ARR::geoeig96) : 0;
        if (OUTPUT_SERVICES.transportBoundaries != nullptr) {
            bool started = false;
            if (e96 != 0) MEMRR3(e96, EIG, 1, N, 1, C, 1, 1, status);
            if (status != 0) return false;
            for (const TransportBoundary& r : OUTPUT_SERVICES.transportBoundaries()) {
                const int32_t s = r.series;
                if (s < 1 || s > N || r.rate == 0.0) continue;
                float& q = Q1[static_cast<size_t>(s - 1)];
                if (!(std::fabs(q) < 5.0e-35f)) continue;
                q = static_cast<float>(1.0e-20 * r.rate);
                for (int32_t c = 1; c <= C && e96 != 0; ++c)
                    EIG[static_cast<size_t>(s - 1) + static_cast<size_t>(N) * static_cast<size_t>(c - 1)] =
                        static_cast<float>(r.concentration[static_cast<size_t>(c - 1)]);
                started = true;
            }
            if (started && e96 != 0) MEMWR3(e96, EIG, 1, N, 1, C, 1, 1, status);
            if (status != 0) return false;
        }
        for (int32_t i = 0; i < N; ++i) {
            float& q = Q1[static_cast<size_t>(i)];
            if (q < GANGLINE::kNoValueLimit) GEOWFLAG(Q2[static_cast<size_t>(i)], false, q);
        }
        MEMWR2(q96, Q1, 1, N, 1, 1, status);

        // 5. and 6. The current values, with the unchanged-discharge flag.
        if (status == 0) MEMRR1(MEMORYMOD::required(ARR::sovhr, status), H, 1, N, status);
        if (status == 0) MEMRR1(MEMORYMOD::required(ARR::sovvr, status), Q, 1, N, status);
        if (status == 0) MEMRI2(MEMORYMOD::required(ARR::georbg, status), kinds, 1, 3, 1, N, status);
        if (status != 0) return false;
        for (int32_t i = 0; i < N; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (H[k] == 0.0f && Q[k] == 0.0f) {
                Q[k] = none;
                continue;
            }
            const int32_t kind = kinds[3 * k], source = kinds[3 * k + 2];
            const bool unchanged = (kind == 2 || kind == 5) && source == 3 && std::fabs(Q2[k] - Q[k]) < 1.0e-8f;
            GEOWFLAG(Q[k], unchanged, Q[k]);
        }

        // 8. Component values.
        if (C > 0) {
            auto read = [&](const char* name, std::span<float> buffer, int32_t rows) {
                if (!exists(name) || rows < 1) return false;
                const int32_t index = MEMNR(name);
                const int32_t d1 = dimension(index, 1);
                if (d1 < rows || static_cast<int64_t>(d1) * std::max(dimension(index, 2), 1) < int64_t{d1} * C) return false;
                MEMRR2(index, buffer, 1, rows, 1, C, status);
                return status == 0;
            };
            const bool rav = read(ARR::raveig, RAV, B);
            if (status != 0) return false;
            const bool brv = read(ARR::brveig, BRV, N - B);
            if (status != 0) return false;
            for (int32_t c = 0; c < C; ++c)
                for (int32_t i = 0; i < N; ++i) {
                    const size_t k = static_cast<size_t>(i);
                    float value = none;
                    if (!(H[k] < -1.0e37f && Q[k] < -1.0e37f)) {
                        if (i < B && rav) value = RAV[k + static_cast<size_t>(B) * static_cast<size_t>(c)];
                        if (i >= B && brv)
                            value = BRV[k - static_cast<size_t>(B) + static_cast<size_t>(N - B) * static_cast<size_t>(c)];
                    }
                    EIG[k + static_cast<size_t>(N) * static_cast<size_t>(c)] = value;
                }
        }

        // 9. and 10. Plane 2 of the arrays.
        MEMWR2(h96, H, 1, N, 2, 2, status);
        if (status == 0) MEMWR2(q96, Q, 1, N, 2, 2, status);
        if (status == 0 && C > 0) MEMWR3(e96, EIG, 1, N, 1, C, 2, 2, status);
        if (status != 0) return false;
        if (F >= 1) {
            MEMRR1(MEMORYMOD::required(ARR::sovqflt, status), rivers, 1, F, status);
            if (status == 0) MEMWR2(qfl, rivers, 1, F, 2, 2, status);
        }
        return status == 0;
    });
    if (!ok) CATERR("outgng");
}
