#include "tlv_axis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tlv_dates.h"

namespace TLV {
namespace {

constexpr double kTolerance = 0.0000001;
constexpr double kTolerance8 = 0.000000001;
constexpr CalendarRules kToolboxCalendar{.boundaryBelongsBefore = false, .wholeYears = false};

// The power of ten that brings a range of tiny values, none as large as
// the smallest round step 0.00001, to values from 1 to 10, so that its
// axis takes the round steps of its own values (the tick labels show them
// in exponent form); 1 for any other range.
double tinyScale(double a, double b) {
    const double largest = std::max(std::fabs(a), std::fabs(b));
    if (!(largest > 0.0) || largest >= 0.00001) return 1.0;
    return std::pow(10.0, std::ceil(-std::log10(largest)));
}

template <typename T>
void scaled(T& vmin, T& vmax, T& step, double scale, void (*axis)(T&, T&, T&, double), double tolerance) {
    vmin = static_cast<T>(vmin * scale);
    vmax = static_cast<T>(vmax * scale);
    axis(vmin, vmax, step, tolerance);
    vmin = static_cast<T>(vmin / scale);
    vmax = static_cast<T>(vmax / scale);
    step = static_cast<T>(step / scale);
}

}  // namespace

void GEOSCA(float& vmin, float& vmax, float& step) {
    scaled<float>(vmin, vmax, step, tinyScale(vmin, vmax), ::GEOSCA, kTolerance);
}

void GEOSCA8(double& vmin, double& vmax, double& step) {
    scaled<double>(vmin, vmax, step, tinyScale(vmin, vmax), ::GEOSCA8, kTolerance8);
}

void GEOSCAD(float min1, float max1, float min2, float max2, float& lo1, float& hi1, float& lo2, float& hi2,
             float& step1, float& step2) {
    // Each axis in its own scale: the ticks' counts, which the two share,
    // do not depend on it.
    const double s1 = tinyScale(min1, max1), s2 = tinyScale(min2, max2);
    ::GEOSCAD(static_cast<float>(min1 * s1), static_cast<float>(max1 * s1), static_cast<float>(min2 * s2),
              static_cast<float>(max2 * s2), lo1, hi1, lo2, hi2, step1, step2, kTolerance);
    lo1 = static_cast<float>(lo1 / s1);
    hi1 = static_cast<float>(hi1 / s1);
    step1 = static_cast<float>(step1 / s1);
    lo2 = static_cast<float>(lo2 / s2);
    hi2 = static_cast<float>(hi2 / s2);
    step2 = static_cast<float>(step2 / s2);
}

void GEOSCAK(std::string_view date1, std::string_view date2, std::string& start, std::string& end,
             float& span) {
    ::GEOSCAK(date1, date2, start, end, span, kToolboxCalendar);
}

void calendarTimeLimits(double origin, float& t0, float& t1) {
    std::string d0(10, ' '), d1(10, ' ');
    double a0 = static_cast<double>(t0) + origin, a1 = static_cast<double>(t1) + origin;
    GEODAD(d0, a0, 2);
    GEODAD(d1, a1, 2);
    std::string s0(10, ' '), s1(10, ' ');
    float span = 0.0f;
    GEOSCAK(d0, d1, s0, s1, span);
    double b0 = 0.0, b1 = 0.0;
    GEODAD(s0, b0, 1);
    GEODAD(s1, b1, 1);
    t0 = static_cast<float>(b0 - origin);
    t1 = static_cast<float>(b1 - origin);
}

int32_t GEOSCALI(int32_t& scale) {
    static constexpr std::array<int32_t, 12> kScales = {50,   100,   250,   500,   1000,   2000,
                                                        5000, 10000, 25000, 50000, 100000, 200000};
    int32_t result = 500000;
    for (int32_t s : kScales) {
        if (s >= scale) {
            result = s;
            break;
        }
    }
    scale = result;
    return result;
}

}  // namespace TLV
