// Path lines: the list of times at which the particles' positions are
// recorded ("waltim") with its isochrone marks, and the current time index.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/model_time.h"
#include "foundation/store/memory.h"
#include "foundation/register/no_value.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/stepresults.h"
#include "engine/modelbuild/subbld_work.h"
#include "walk.h"

namespace PARTICLES {

namespace {

constexpr int32_t kMaxTimes = 10000;

void tooManyTimes(int32_t& status) {
    CATMESS("WALK", 80, CatValues{}, status);
    if (status == 0) status = 4;
}

// Reads the whole real array of a name into the first elements of the list.
bool readAll(std::string_view name, std::span<float> list, int32_t count, int32_t& status) {
    MEMRR1(MEMNR(name), list.first(static_cast<size_t>(count)), 1, count, status);
    return status == 0;
}

// The first index (1-based) of a time within the tolerance of t0, 0 when
// none is.
int32_t startIndex(std::span<const float> A, int32_t n, double t0, double tolerance) {
    for (int32_t i = 1; i <= n; ++i)
        if (std::fabs(static_cast<double>(A[static_cast<size_t>(i - 1)]) - t0) <= tolerance) return i;
    return 0;
}

}  // namespace

void WALTIM(std::span<float> A, std::span<float> B, int32_t& ntimes, int32_t& current, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("waltim"); };
    const size_t room = std::min<size_t>({A.size(), B.size(), kMaxTimes});
    const double t0 = MODEL_TIME.startTime;
    const double tolerance = MODEL_TIME.tolerance;
    const bool steady = RUN.control.flowRegime == 1;

    // 1. The isochrones default to the start and the end of the run.
    if (!SUBBLDWORK::exists(ARR::geoisoc)) {
        const float times[2] = {static_cast<float>(t0), static_cast<float>(MODEL_TIME.runLength)};
        SUBBLDWORK::defineReals(ARR::geoisoc, times, 2, 0, status);
        if (status != 0) return fail();
    }
    // 2. - 3. The start and the isochrones.
    const int32_t nIso = static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::geoisoc));
    if (nIso >= kMaxTimes || static_cast<size_t>(nIso) + 1 > room) {
        tooManyTimes(status);
        return fail();
    }
    B[0] = static_cast<float>(t0);
    if (nIso > 0 && !readAll(ARR::geoisoc, B.subspan(1), nIso, status)) return fail();
    int32_t n = nIso + 1;
    // 4. The times of a restarted run, which end at 0.
    if (SUBBLDWORK::exists(ARR::waltimer)) {
        const int32_t m = SUBBLDWORK::dimension(ARR::waltimer, 1);
        if (n + m >= kMaxTimes || static_cast<size_t>(n + m) > room) {
            tooManyTimes(status);
            return fail();
        }
        if (m > 0) {
            MEMRR2(MEMNR(ARR::waltimer), B.subspan(static_cast<size_t>(n), static_cast<size_t>(m)), 1, m, 1, 1,
                   status);
            if (status != 0) return fail();
        }
        n += std::max(m, 0);
        if (!SUBBLDWORK::deleteIfThere(ARR::waltimer, status)) return fail();
    }
    // 5. A transient run records the positions at every output time.
    if (!steady) {
        const int32_t m = static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::contim));
        if (n + m >= kMaxTimes || static_cast<size_t>(n + m) > room) {
            tooManyTimes(status);
            return fail();
        }
        if (m > 0 && !readAll(ARR::contim, B.subspan(static_cast<size_t>(n)), m, status)) return fail();
        n += m;
    }
    // 6.
    std::sort(B.begin(), B.begin() + n);

    // 7. The list.
    int32_t k = 0;
    if (steady) {
        // Up to the start as it is, then the intervals longer than the
        // limit divided into equal parts.
        current = 0;
        for (int32_t i = 1; i <= n; ++i) {
            A[static_cast<size_t>(i - 1)] = B[static_cast<size_t>(i - 1)];
            if (std::fabs(static_cast<double>(B[static_cast<size_t>(i - 1)]) - t0) <= tolerance) {
                current = i;
                break;
            }
        }
        k = current;
        const double limit = MODEL_TIME.dtPath;
        for (int32_t j = current + 1; j <= n; ++j) {
            const float d = B[static_cast<size_t>(j - 1)] - B[static_cast<size_t>(j - 2)];
            if (limit > 0.0 && d > limit) {
                // The nearest whole number of parts, at least two.
                const double parts = std::max(std::round(static_cast<double>(d) / limit), 2.0);
                if (parts > kMaxTimes) {
                    tooManyTimes(status);
                    return fail();
                }
                for (int32_t l = 1; l < static_cast<int32_t>(parts); ++l) {
                    if (k + 1 > kMaxTimes) {
                        tooManyTimes(status);
                        return fail();
                    }
                    ++k;
                    A[static_cast<size_t>(k - 1)] =
                        static_cast<float>(A[static_cast<size_t>(k - 2)] + static_cast<double>(d) / parts);
                }
            }
            if (k + 1 > kMaxTimes) {
                tooManyTimes(status);
                return fail();
            }
            ++k;
            A[static_cast<size_t>(k - 1)] = B[static_cast<size_t>(j - 1)];
        }
    } else {
        // Every time once: the start and the isochrone times are output
        // times as well, and each row of the run fills the next slice,
        // whose time must be the row's end.
        for (int32_t i = 1; i <= n; ++i) {
            const float t = B[static_cast<size_t>(i - 1)];
            if (k > 0 && std::fabs(static_cast<double>(t) - A[static_cast<size_t>(k - 1)]) < tolerance) continue;
            A[static_cast<size_t>(k++)] = t;
        }
    }
    ntimes = k;

    // 8. The times.
    int32_t index = 0;
    MEMDEF(ARR::waltim, MEMORYMOD::kReal, 4, ntimes, 2, 0, 0, index, status);
    if (status == 0) MEMWR2(index, A.first(static_cast<size_t>(ntimes)), 1, ntimes, 1, 1, status);
    if (status != 0) return fail();
    // 9. - 11. The isochrone marks: the time where it is within the
    // tolerance of an isochrone time, and always for the first row.
    if (nIso > 0 && !readAll(ARR::geoisoc, B, nIso, status)) return fail();
    for (int32_t i = 2; i <= ntimes; ++i) {
        const double a = A[static_cast<size_t>(i - 1)];
        bool isochrone = false;
        for (int32_t j = 1; j <= nIso && !isochrone; ++j)
            isochrone = std::fabs(a - B[static_cast<size_t>(j - 1)]) < tolerance;
        if (!isochrone) A[static_cast<size_t>(i - 1)] = kNoValue;
    }
    MEMWR2(index, A.first(static_cast<size_t>(ntimes)), 1, ntimes, 2, 2, status);
    if (status != 0) return fail();
    // 12. The current time index.
    MEMRR2(index, A.first(static_cast<size_t>(ntimes)), 1, ntimes, 1, 1, status);
    if (status != 0) return fail();
    current = startIndex(A, ntimes, t0, tolerance);
    PARTICLE_COUNTS.timeMark = current;
}

}  // namespace PARTICLES
