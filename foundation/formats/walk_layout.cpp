#include "walk_layout.h"

#include <algorithm>
#include <cmath>

namespace WALKLAYOUT {

namespace {

// A start counts as at or after a mark's time within this tolerance: the
// saved times are single precision (4 s at two years of seconds).
double slack(double t) {
    return 1.0 + 1e-6 * std::fabs(t);
}

// The mark at which point p begins, its start given.
int32_t beginning(const Walk& w, int32_t p, double start) {
    int32_t first = 0, last = 0;
    for (int32_t s = 1; s <= w.ns; ++s) {
        if (!w.positioned(p, s)) continue;
        if (first == 0) first = s;
        if (w.times[static_cast<size_t>(s - 1)] <= start + slack(start)) last = s;
    }
    return last != 0 ? last : first;
}

}  // namespace

double savedStart(double t, bool calendar, double reference) {
    if (!calendar) return t;
    // The day GEODAD dates the time with: the nearest (a time from noon on
    // belongs to the next day's count).
    return std::floor((reference + t + 0.5) / kDay + 0.5) * kDay;
}

double startOfSaved(double saved, bool calendar, double reference) {
    if (!calendar) return saved;
    return std::round(saved / kDay) * kDay - reference;
}

double referenceOf(double labelDay, double last) {
    return std::round((labelDay - last) / kDay) * kDay;
}

std::vector<float> savedCopy(std::span<const double> points, int32_t ncol, int32_t npts, int32_t marks,
                             std::span<const double> times, bool calendar, double reference) {
    const size_t width = static_cast<size_t>(std::clamp(ncol, 0, kSavedColumns));
    const size_t stride = static_cast<size_t>(std::max(ncol, 0));
    const size_t count = static_cast<size_t>(std::max(npts, 0));
    size_t slices = static_cast<size_t>(std::max(marks, 0));
    if (stride == 0 || count == 0) return {};
    slices = std::min(slices, points.size() / (stride * count));
    const double first = times.empty() ? 0.0 : times.front();
    std::vector<float> copy(static_cast<size_t>(kSavedColumns) * count * slices, 0.0f);
    for (size_t k = 0; k < count * slices; ++k) {
        const double* from = points.data() + k * stride;
        float* to = copy.data() + k * static_cast<size_t>(kSavedColumns);
        for (size_t c = 0; c < width && c < 4; ++c) to[c] = static_cast<float>(from[c]);
        to[4] = static_cast<float>(savedStart(width >= 5 ? from[4] : first, calendar, reference));
    }
    return copy;
}

void Walk::shift(double d) {
    for (double& t : times) t += d;
    for (double& t : marks)
        if (t > kNoValue) t += d;
    for (double& t : starts) t += d;
}

double Walk::timeAt(int32_t p, int32_t s) const {
    const double t = times[static_cast<size_t>(s - 1)];
    return s == startMark(p) ? std::max(t, starts[static_cast<size_t>(p - 1)]) : t;
}

Walk walkOf(std::span<const double> points, int32_t ncol, int32_t npts, int32_t slices,
            std::span<const double> times, int32_t rows, bool calendar, double reference) {
    Walk w;
    w.nv = std::max(ncol, 0);
    w.np = std::max(npts, 0);
    // Without its times the slices are the marks, at unknown times.
    const bool timed = rows > 0;
    const int32_t ns = std::max(timed ? std::min(rows, slices) : slices, 0);
    const size_t need = static_cast<size_t>(w.nv) * static_cast<size_t>(w.np) * static_cast<size_t>(ns);
    if (w.nv < 1 || points.size() < need || (timed && times.size() < static_cast<size_t>(ns))) return w;
    w.ns = ns;
    w.points.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(need));
    w.times.assign(static_cast<size_t>(ns), 0.0);
    w.marks.assign(static_cast<size_t>(ns), -1e38);
    for (int32_t s = 0; s < ns && timed; ++s) {
        w.times[static_cast<size_t>(s)] = times[static_cast<size_t>(s)];
        const size_t at = static_cast<size_t>(rows) + static_cast<size_t>(s);
        if (at < times.size()) w.marks[static_cast<size_t>(s)] = times[at];
    }
    w.starts.assign(static_cast<size_t>(w.np), 0.0);
    w.begins.reserve(static_cast<size_t>(w.np));
    for (int32_t p = 1; p <= w.np; ++p) {
        // Column 5 of its first position (marks before it may be empty);
        // without one the time of that position.
        int32_t first = 0;
        for (int32_t s = 1; s <= ns && first == 0; ++s)
            if (w.positioned(p, s)) first = s;
        double start = 0.0;
        if (first != 0) {
            const bool saved = w.nv >= 5 && (!calendar || w.value(5, p, first) > 0.0);
            start = saved ? startOfSaved(w.value(5, p, first), calendar, reference)
                          : w.times[static_cast<size_t>(first - 1)];
        }
        w.starts[static_cast<size_t>(p - 1)] = start;
        w.begins.push_back(timed ? beginning(w, p, start) : first);
    }
    return w;
}

}  // namespace WALKLAYOUT
