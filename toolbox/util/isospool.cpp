#include "isospool.h"

#include <algorithm>
#include <cmath>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"

namespace TLV {
namespace {

// The walk over x(1..n), y(1..n) into xs, ys (capacity cap); the number of
// new points, or -1 when the polyline is to stay unchanged.
int32_t walk(std::span<const double> x, std::span<const double> y, int32_t n, std::span<double> xs,
             std::span<double> ys, int32_t cap, double step) {
    auto length = [&](int32_t a, int32_t b) { return std::hypot(x[b] - x[a], y[b] - y[a]); };
    if (!(step > 0)) return -1;  // no step to walk by
    double total = 0;
    for (int32_t k = 1; k < n; ++k) total += length(k - 1, k);
    if (total < 10 * step) return -1;
    int32_t count = 0;
    auto add = [&](double px, double py) {
        if (count >= cap) return false;
        xs[count] = px;
        ys[count] = py;
        ++count;
        return true;
    };
    // The end rule: the last vertex is added, or replaces the last new point
    // when it lies within half a step of it.
    auto finish = [&] {
        const double d = std::hypot(x[n - 1] - xs[count - 1], y[n - 1] - ys[count - 1]);
        if (d > step / 2) return add(x[n - 1], y[n - 1]);
        xs[count - 1] = x[n - 1];
        ys[count - 1] = y[n - 1];
        return true;
    };
    if (!add(x[0], y[0])) return -1;
    double h = 0;
    int32_t k = 1;  // 0-based: the segment from vertex k - 1 to vertex k
    while (true) {
        h += length(k - 1, k);
        if (h > step) {
            if (!add(x[k], y[k])) return -1;
            h = 0;
            if (k == n - 1) break;
            ++k;
            continue;
        }
        if (k == n - 1) {
            if (!finish()) return -1;
            break;
        }
        // Look ahead for the segment that carries h past the step.
        int32_t i = k + 1;
        double ahead = h;
        while (i < n && ahead + length(i - 1, i) <= step) {
            ahead += length(i - 1, i);
            ++i;
        }
        if (i >= n) {
            if (!finish()) return -1;
            break;
        }
        const double f = (step - ahead) / length(i - 1, i);
        if (!add(x[i - 1] + f * (x[i] - x[i - 1]), y[i - 1] + f * (y[i] - y[i - 1]))) return -1;
        k = i;
        h = 0;
    }
    return count < n ? count : -1;
}

}  // namespace

void ISOSPOOL(std::span<double> x, std::span<double> y, int32_t n, int32_t& nout, double step,
              int32_t& ierr) {
    ierr = 0;
    n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
    nout = n;
    if (n <= 10) return;
    AREABOPN("isospool", ierr);
    if (ierr != 0) {
        CATERR("isospool");
        return;
    }
    const int64_t words = static_cast<int64_t>(n) + 20;
    const int64_t ax = IAREA(words);
    const int64_t ay = IAREA(words);
    int64_t free = 0;
    AREAFR(free);
    if (free < 0 || ax == 0 || ay == 0) {
        CatValues values;
        values.i(AREA::missingKilobytes(std::min<int64_t>(free, -1)));
        CATMESS("GRAPHIK", 10, values, ierr);
        int32_t status = 0;
        AREABCLS("isospool", status);
        CATERR("isospool");
        return;
    }
    std::span<double> xs = AREA::viewAs<double>(AREA::words(ax, words));
    std::span<double> ys = AREA::viewAs<double>(AREA::words(ay, words));
    const int32_t count = walk(x, y, n, xs, ys, static_cast<int32_t>(words), step);
    if (count > 0) {
        std::copy_n(xs.begin(), count, x.begin());
        std::copy_n(ys.begin(), count, y.begin());
        nout = count;
    }
    AREABCLS("isospool", ierr);
    if (ierr != 0) CATERR("isospool");
}

void ISOSPUL(std::span<const double> x, std::span<const double> y, int32_t n, std::span<double> xs,
             std::span<double> ys, int32_t& m, double step, int32_t& ierr) {
    ierr = 0;
    n = std::clamp<int32_t>(n, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
    const int32_t cap = std::clamp<int32_t>(std::min<int64_t>(m, static_cast<int64_t>(n) + 20), 0,
                                            static_cast<int32_t>(std::min(xs.size(), ys.size())));
    const int32_t count = n >= 2 && cap >= 1 ? walk(x, y, n, xs, ys, cap, step) : -1;
    if (count > 0) {
        m = count;
        return;
    }
    const int32_t held = std::min<int32_t>(n, static_cast<int32_t>(std::min(xs.size(), ys.size())));
    std::copy_n(x.begin(), held, xs.begin());
    std::copy_n(y.begin(), held, ys.begin());
    m = n;
}

}  // namespace TLV
