#include "tlv_axis.h"

#include <array>
#include <string>

#include "tlv_dates.h"

namespace TLV {
namespace {

constexpr double kTolerance = 0.0000001;
constexpr double kTolerance8 = 0.000000001;
constexpr CalendarRules kToolboxCalendar{.boundaryBelongsBefore = false, .wholeYears = false};

}  // namespace

void GEOSCA(float& vmin, float& vmax, float& step) {
    ::GEOSCA(vmin, vmax, step, kTolerance);
}

void GEOSCA8(double& vmin, double& vmax, double& step) {
    ::GEOSCA8(vmin, vmax, step, kTolerance8);
}

void GEOSCAD(float min1, float max1, float min2, float max2, float& lo1, float& hi1, float& lo2, float& hi2,
             float& step1, float& step2) {
    ::GEOSCAD(min1, max1, min2, max2, lo1, hi1, lo2, hi2, step1, step2, kTolerance);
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
