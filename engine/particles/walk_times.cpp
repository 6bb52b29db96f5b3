// Path lines: the list of times at which the particles' positions are
// recorded ("waltim") with its isochrone marks, and the current time index.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/model_time.h"
#include "foundation/store/memory.h"
#include "foundation/register/no_value.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/stepresults.h"
#include "engine/input/subinp.h"
#include "engine/modelbuild/run_control_data.h"
#include "engine/modelbuild/subbld_work.h"
#include "path_lines.h"
#include "walk.h"

namespace PARTICLES {

namespace {

// A list longer than a dimension of the store can hold.
void tooManyTimes(int32_t& status) {
    CATMESS("WALK", 80, CatValues{}, status);
    if (status == 0) status = 4;
}

// Reads the whole real array of a name into the first elements of the list.
bool readAll(std::string_view name, std::span<float> list, int32_t count, int32_t& status) {
    MEMRR1(MEMNR(name), list.first(static_cast<size_t>(count)), 1, count, status);
    return status == 0;
}

// Reads the whole real array of a name into the list from its element
// first on, each time as the time it stands for (meantTime).
bool readMeant(std::string_view name, std::vector<double>& list, size_t first, int32_t count,
               int32_t& status) {
    std::vector<float> held(static_cast<size_t>(count));
    if (!readAll(name, held, count, status)) return false;
    std::transform(held.begin(), held.end(), list.begin() + static_cast<std::ptrdiff_t>(first), meantTime);
    return true;
}

// Whether a time of the list (in double, the time its single real stands
// for) is the start t0, within the tolerance; single precision holds t0 up
// to 128 s off at 3.8e9 s, so that a held start is the time it stands for.
bool atStart(double t, double t0, double tolerance) {
    return std::fabs(t - t0) <= tolerance || std::fabs(t - meantTime(static_cast<float>(t0))) <= tolerance;
}

// The first index (1-based) of a time at the start t0, 0 when none is.
int32_t startIndex(std::span<const double> A, int32_t n, double t0, double tolerance) {
    for (int32_t i = 1; i <= n; ++i)
        if (atStart(A[static_cast<size_t>(i - 1)], t0, tolerance)) return i;
    return 0;
}

// The parts an interval of a steady run is divided into: the nearest whole
// number of limits, at least two, where it is longer than the limit.
double parts(double d, double limit) {
    if (limit <= 0.0 || d <= limit) return 1.0;
    return std::max(std::round(d / limit), 2.0);
}

// The room the list takes: every time it holds needs the record of every
// start point (a word, a double, for each of its values; four for one
// point when there are none yet) in the work area. WALK 10 with the
// missing kilobytes where the area cannot hold them.
bool roomFor(int64_t count, int32_t& status) {
    int64_t words = 4;
    if (SUBBLDWORK::exists(ARR::geoxyz))
        words = int64_t{std::max(SUBBLDWORK::dimension(ARR::geoxyz, 1), 1)} *
                std::max(SUBBLDWORK::dimension(ARR::geoxyz, 2), 1);
    int64_t freeWords = 0;
    AREAFR(freeWords);
    const double needed = static_cast<double>(words) * static_cast<double>(count);
    const int64_t missing = needed > 1e17 ? -(int64_t{1} << 56) : freeWords - words * count;
    if (missing >= 0) return true;
    CatValues v;
    v.i(AREA::missingKilobytes(missing));
    CATMESS("WALK", 10, v, status);
    if (status == 0) status = 4;
    return false;
}

}  // namespace

void WALTIM(int32_t& ntimes, int32_t& current, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("waltim"); };
    const double t0 = MODEL_TIME.startTime;
    const double tolerance = MODEL_TIME.tolerance;
    const bool steady = RUN.control.flowRegime == 1;
    constexpr int64_t kMost = std::numeric_limits<int32_t>::max();

    // 1. The isochrones given are times of the run: one before the start
    // of a path-line run that continues none is WALK 110 (it would mark
    // the points where no particle was yet). The isochrones default to the
    // start and the end of the run.
    if (!ISOCHRONESINRUN(status)) return fail();
    if (!SUBBLDWORK::exists(ARR::geoisoc)) {
        const float times[2] = {static_cast<float>(t0), static_cast<float>(MODEL_TIME.runLength)};
        SUBBLDWORK::defineReals(ARR::geoisoc, times, 2, 0, status);
        if (status != 0) return fail();
    }
    // 2. - 5. The start, the isochrones, the times of a restarted run (which
    // end at 0) and, in a transient run, every output time: as many as the
    // run has.
    const int64_t nIso = SUBBLDWORK::elementCount(ARR::geoisoc);
    const int64_t nRestart =
        SUBBLDWORK::exists(ARR::waltimer) ? std::max(SUBBLDWORK::dimension(ARR::waltimer, 1), 0) : 0;
    const int64_t nOutput = steady ? 0 : SUBBLDWORK::elementCount(ARR::contim);
    const int64_t total = 1 + nIso + nRestart + nOutput;
    if (total > kMost) {
        tooManyTimes(status);
        return fail();
    }
    if (!roomFor(total, status)) return fail();
    // In double, each time as the time its single real stands for.
    std::vector<double> B(static_cast<size_t>(total));
    B[0] = t0;
    if (nIso > 0 && !readMeant(ARR::geoisoc, B, 1, static_cast<int32_t>(nIso), status)) return fail();
    int32_t n = static_cast<int32_t>(1 + nIso);
    if (SUBBLDWORK::exists(ARR::waltimer)) {
        const int32_t m = static_cast<int32_t>(nRestart);
        if (m > 0) {
            std::vector<float> held(static_cast<size_t>(m));
            MEMRR2(MEMNR(ARR::waltimer), held, 1, m, 1, 1, status);
            if (status != 0) return fail();
            std::transform(held.begin(), held.end(), B.begin() + n, meantTime);
        }
        n += m;
        if (!SUBBLDWORK::deleteIfThere(ARR::waltimer, status)) return fail();
    }
    if (nOutput > 0) {
        // The rows of the time list as the run steps over them.
        std::vector<float> held(static_cast<size_t>(nOutput));
        if (!readAll(ARR::contim, held, static_cast<int32_t>(nOutput), status)) return fail();
        for (size_t j = 1; j <= held.size(); ++j) B[static_cast<size_t>(n) + j - 1] = timeListTime(held, j);
        n += static_cast<int32_t>(nOutput);
    }
    // 6.
    std::sort(B.begin(), B.begin() + n);

    // 7. The list.
    std::vector<double> A;
    int32_t k = 0;
    if (steady) {
        // Up to the start as it is, then the intervals longer than the
        // limit divided into equal parts: first counted, so that the list
        // holds them all.
        current = 0;
        for (int32_t i = 1; i <= n && current == 0; ++i)
            if (atStart(B[static_cast<size_t>(i - 1)], t0, tolerance)) current = i;
        const int32_t copied = current > 0 ? current : n;
        const double limit = MODEL_TIME.dtPath;
        double count = copied;
        for (int32_t j = copied + 1; j <= n; ++j)
            count += parts(B[static_cast<size_t>(j - 1)] - B[static_cast<size_t>(j - 2)], limit);
        if (count > static_cast<double>(kMost)) {
            tooManyTimes(status);
            return fail();
        }
        if (!roomFor(static_cast<int64_t>(count), status)) return fail();
        A.resize(static_cast<size_t>(count));
        std::copy_n(B.begin(), copied, A.begin());
        k = copied;
        for (int32_t j = copied + 1; j <= n; ++j) {
            const double from = B[static_cast<size_t>(j - 2)], d = B[static_cast<size_t>(j - 1)] - from;
            const double p = parts(d, limit);
            for (int32_t l = 1; l < static_cast<int32_t>(p); ++l)
                A[static_cast<size_t>(k++)] = from + l * d / p;
            ++k;
            A[static_cast<size_t>(k - 1)] = B[static_cast<size_t>(j - 1)];
        }
    } else {
        // Every time once: the start and the isochrone times are output
        // times as well, and each row of the run fills the next slice,
        // whose time must be the row's end.
        A.resize(static_cast<size_t>(n));
        for (int32_t i = 1; i <= n; ++i) {
            const double t = B[static_cast<size_t>(i - 1)];
            if (k > 0 && std::fabs(t - A[static_cast<size_t>(k - 1)]) < tolerance) continue;
            A[static_cast<size_t>(k++)] = t;
        }
    }
    ntimes = k;
    A.resize(static_cast<size_t>(ntimes));

    // 8. The times, each as its single real.
    std::vector<float> held(A.size());
    std::transform(A.begin(), A.end(), held.begin(), [](double t) { return static_cast<float>(t); });
    int32_t index = 0;
    MEMDEF(ARR::waltim, MEMORYMOD::kReal, 4, ntimes, 2, 0, 0, index, status);
    if (status == 0) MEMWR2(index, held, 1, ntimes, 1, 1, status);
    if (status != 0) return fail();
    // 9. - 11. The isochrone marks: the time where it is within the
    // tolerance of an isochrone time, and always for the first row. The
    // isochrones sorted, each time's nearest is found by bisection; both in
    // double, the isochrones as the times they stand for.
    std::vector<double> iso(static_cast<size_t>(nIso));
    if (nIso > 0 && !readMeant(ARR::geoisoc, iso, 0, static_cast<int32_t>(nIso), status)) return fail();
    std::sort(iso.begin(), iso.end());
    for (int32_t i = 2; i <= ntimes; ++i) {
        const double a = A[static_cast<size_t>(i - 1)];
        const auto above = std::lower_bound(iso.begin(), iso.end(), a);
        bool isochrone = above != iso.end() && std::fabs(a - *above) < tolerance;
        if (!isochrone && above != iso.begin()) isochrone = std::fabs(a - *std::prev(above)) < tolerance;
        if (!isochrone) held[static_cast<size_t>(i - 1)] = kNoValue;
    }
    MEMWR2(index, held, 1, ntimes, 2, 2, status);
    if (status != 0) return fail();
    // 12. The current time index.
    current = startIndex(A, ntimes, t0, tolerance);
    PARTICLE_COUNTS.timeMark = current;
    PATH_LINES.times = std::move(A);
}

}  // namespace PARTICLES
