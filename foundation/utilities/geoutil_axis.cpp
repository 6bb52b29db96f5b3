#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/face.h"
#include "foundation/base/fixedtext.h"
#include "geoutil.h"
#include "foundation/base/mcpu.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

// ===========================================================================
// Axis scaling
// ===========================================================================

double GEOSTEPSZ(double range) {
    const double q = std::max(range / 10.0, 1e-5);
    const double d = std::pow(10.0, std::floor(std::log10(q)));
    const double e = std::round(q / d);  // halves away from zero
    if (e <= 1) return d;
    if (e <= 2) return 2 * d;
    if (e <= 5) return 5 * d;
    return 10 * d;
}

namespace {

// Limits of an axis over [lo, hi] in multiples of the step g, and the number
// of intervals; the multiples are kept as whole-valued reals so that no
// range overflows an integer. An upper limit less than tolerance above a
// multiple stays at it.
template <typename T>
void axisLimits(T lo, T hi, T g, double tolerance, T& lower, T& upper, double& intervals) {
    double l = 0;
    if (lo != T{0}) {
        l = std::trunc(static_cast<double>(lo / g));
        if (static_cast<T>(l) * g > lo) l -= 1;
        if (lo >= T{0}) l = std::max(l, 0.0);
    }
    double u = std::trunc(static_cast<double>(hi / g));
    if (static_cast<T>(hi - static_cast<T>(tolerance)) > static_cast<T>(u) * g) u += 1;
    lower = static_cast<T>(l) * g;
    upper = static_cast<T>(u) * g;
    intervals = u - l;
}

// GEOSCA on one pair of data limits.
template <typename T>
void scaleAxis(T a, T b, double tolerance, T& lower, T& upper, T& step) {
    const T lo = std::min(a, b);
    const T hi = std::max(a, b);
    const T g = static_cast<T>(GEOSTEPSZ(static_cast<double>(hi) - static_cast<double>(lo)));
    double intervals = 0;
    axisLimits(lo, hi, g, tolerance, lower, upper, intervals);
    step = intervals <= 5 ? g / 2 : g;
}

// Number of tick intervals of an axis, rounded to the nearest whole number.
double intervalCount(float lower, float upper, float step) {
    return std::trunc(static_cast<double>((upper - lower) / step + 0.5f));
}

}  // namespace

void GEOSCA(float& lower, float& upper, float& step) {
    GEOSCA(lower, upper, step, 0.0);
}

void GEOSCA(float& lower, float& upper, float& step, double tolerance) {
    scaleAxis(lower, upper, tolerance, lower, upper, step);
}

void GEOSCA8(double& lower, double& upper, double& step, double tolerance) {
    scaleAxis(lower, upper, tolerance, lower, upper, step);
}

void GEOSCAD(float a1, float b1, float a2, float b2, float& lower1, float& upper1, float& lower2,
             float& upper2, float& step1, float& step2) {
    GEOSCAD(a1, b1, a2, b2, lower1, upper1, lower2, upper2, step1, step2, 0.0);
}

void GEOSCAD(float a1, float b1, float a2, float b2, float& lower1, float& upper1, float& lower2,
             float& upper2, float& step1, float& step2, double tolerance) {
    scaleAxis(a1, b1, tolerance, lower1, upper1, step1);
    scaleAxis(a2, b2, tolerance, lower2, upper2, step2);
    double i = intervalCount(lower1, upper1, step1);
    double j = intervalCount(lower2, upper2, step2);
    // An axis with at least twice the intervals of the other takes a double
    // step; its top moves to a whole number of the new steps, so that its
    // ticks end at its limits.
    if (i != j) {
        if (i >= 2 * j) {
            step1 *= 2;
            i = intervalCount(lower1, upper1, step1);
            upper1 = lower1 + static_cast<float>(i) * step1;
        }
        if (j >= 2 * i) {
            step2 *= 2;
            j = intervalCount(lower2, upper2, step2);
            upper2 = lower2 + static_cast<float>(j) * step2;
        }
    }
    // Widen the axis with fewer intervals, alternately at the top and at the
    // bottom. A step too small to move a limit of its size ends the widening.
    bool top = true;
    while (i != j) {
        float& lower = i < j ? lower1 : lower2;
        float& upper = i < j ? upper1 : upper2;
        const float step = i < j ? step1 : step2;
        double& fewer = i < j ? i : j;
        const float before = top ? upper : lower;
        if (top) {
            upper += step;
        } else {
            lower -= step;
        }
        if ((top ? upper : lower) == before) break;
        top = !top;
        fewer = intervalCount(lower, upper, step);
    }
}

namespace {

// The date text of an absolute time, and the time of a date text.
std::string dateOf(double time) {
    std::string date(10, ' ');
    GEODAD(date, time, 2);
    return date;
}
double timeOf(std::string_view text) {
    std::string date = FIXEDTEXT::fit(text, 10);
    double time = 0;
    GEODAD(date, time, 1);
    return time;
}

// Month and day of a date text as "MMDD", compared as text.
std::string monthDay(const std::string& date) {
    return date.substr(3, 2) + date.substr(0, 2);
}

// The date text of a day and month in the year of a date text.
std::string inYear(std::string_view dayMonth, const std::string& date) {
    return std::string(dayMonth) + "." + date.substr(6, 4);
}

// 1 January of the year after the date's.
std::string nextNewYear(const std::string& date) {
    return dateOf(timeOf(inYear("31.12", date)) + 86400.0);
}

}  // namespace

void GEOSCAK(std::string_view date1, std::string_view date2, std::string& start, std::string& end,
             float& span) {
    GEOSCAK(date1, date2, start, end, span, CalendarRules{});
}

void GEOSCAK(std::string_view date1, std::string_view date2, std::string& start, std::string& end,
             float& span, const CalendarRules& rules) {
    constexpr double kDay = 86400.0;
    const double t1 = timeOf(date1);
    const double t2 = timeOf(date2);
    const double length = t2 - t1;
    start = dateOf(t1);
    end = dateOf(t2);
    if (length <= 2678400.0) {
        // Up to 31 days: whole days, at least one.
        span = static_cast<float>(length);
        if (start == end) {
            end = dateOf(t2 + kDay);
            span = static_cast<float>(kDay);
        }
        return;
    }
    const bool newYear = end.compare(0, 5, "01.01") == 0;
    // Whether a start date's month and day lie before the boundary of a
    // period; a start on the boundary belongs to the period before it, or
    // begins the boundary's own.
    auto before = [&](const std::string& monthAndDay, std::string_view boundary) {
        return rules.boundaryBelongsBefore ? monthAndDay <= boundary : monthAndDay < boundary;
    };
    if (length <= 16070400.0) {
        // Up to 186 days: months.
        start.replace(0, 2, "01");
        if (end.compare(0, 2, "01") != 0) {
            for (const char* last : {"31", "30", "29", "28"}) {
                const double t = timeOf(last + end.substr(2));
                if (t != 0) {
                    end = dateOf(t + kDay);
                    break;
                }
            }
        }
    } else if (length <= 63244800.0) {
        // Up to 732 days: quarters. A start on a boundary belongs to the
        // quarter before it.
        const std::string s = monthDay(start);
        start = inYear(before(s, "0401")   ? "01.01"
                       : before(s, "0701") ? "01.04"
                       : before(s, "1001") ? "01.07"
                                           : "01.10",
                       start);
        if (!newYear) {
            const std::string e = monthDay(end);
            end = e > "1001"   ? nextNewYear(end)
                  : e > "0701" ? inYear("01.10", end)
                  : e > "0401" ? inYear("01.07", end)
                               : inYear("01.04", end);
        }
    } else if (length <= 158112000.0) {
        // Up to 1830 days: half years.
        start = inYear(before(monthDay(start), "0701") ? "01.01" : "01.07", start);
        if (!newYear) end = monthDay(end) > "0701" ? nextNewYear(end) : inYear("01.07", end);
    } else if (rules.wholeYears) {
        start = inYear("01.01", start);
        if (!newYear) end = nextNewYear(end);
    }
    span = static_cast<float>(timeOf(end) - timeOf(start));
}
