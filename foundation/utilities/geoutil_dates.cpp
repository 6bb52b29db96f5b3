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
#include "foundation/base/numberfit.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/utilit90.h"

// ===========================================================================
// Dates and model time
// ===========================================================================

bool ISLEAPYEAR(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

namespace {

constexpr double kSecondsPerDay = 86400.0;

int32_t daysInYear(int32_t year) {
    return ISLEAPYEAR(year) ? 366 : 365;
}

int32_t daysInMonth(int32_t month, int32_t year) {
    static constexpr int32_t kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ISLEAPYEAR(year)) return 29;
    return kDays[month];
}

// Writes value right-aligned with a leading zero into width characters, as
// (iW) followed by turning leading blanks into zeros; asterisks when the
// value does not fit.
void putNumber(std::string& text, size_t at, int32_t value, int32_t width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, value);
    const std::string digits = buf;
    if (static_cast<int32_t>(digits.size()) > width) {
        text.replace(at, width, std::string(width, '*'));
    } else {
        text.replace(at, width, digits);
    }
}

}  // namespace

void GEODAD(std::string& date, double& time, int32_t mode) {
    if (date.size() < 10) date.resize(10, ' ');
    if (mode == 1) {
        if (date[0] == ' ') date[0] = '0';
        if (date[3] == ' ') date[3] = '0';
        time = 0.0;
        for (int32_t k : {0, 1, 3, 4, 6, 7, 8, 9}) {
            if (date[k] < '0' || date[k] > '9') return;
        }
        const int32_t day = (date[0] - '0') * 10 + (date[1] - '0');
        const int32_t month = (date[3] - '0') * 10 + (date[4] - '0');
        const int32_t year =
            (date[6] - '0') * 1000 + (date[7] - '0') * 100 + (date[8] - '0') * 10 + (date[9] - '0');
        if (month > 12 || year < 1900 || year > 9999) return;
        if (month == 0 ? day > 30 : day > daysInMonth(month, year)) return;
        int64_t n = day;
        for (int32_t y = 1900; y < year; ++y) n += daysInYear(y);
        for (int32_t m = 1; m < month; ++m) n += daysInMonth(m, year);
        time = static_cast<double>(n) * kSecondsPerDay;
        return;
    }
    date.replace(0, 10, 10, ' ');
    const double days = RUN.arcegmoSwitch != 0 ? time / kSecondsPerDay : time / kSecondsPerDay + 0.5;
    // Past the year 9999 (or not a number): the date stays blank.
    if (!(days < 2958500.0) || !(days > -1.0e6)) return;
    int32_t n = static_cast<int32_t>(days);
    int32_t year = 1900;
    while (n > daysInYear(year)) {
        n -= daysInYear(year);
        ++year;
        if (year > 9999) return;
    }
    int32_t month = 1;
    while (month < 12 && n > daysInMonth(month, year)) {
        n -= daysInMonth(month, year);
        ++month;
    }
    putNumber(date, 0, n, 2);
    date[2] = '.';
    putNumber(date, 3, month, 2);
    date[5] = '.';
    putNumber(date, 6, year, 4);
}

namespace {

void relativeDate(std::string& date, double& time, int32_t mode, double reference) {
    if (mode == 1) {
        double absolute = 0.0;
        GEODAD(date, absolute, 1);
        time = absolute != 0.0 ? absolute - reference : 0.0;
        return;
    }
    double absolute = time + reference;
    GEODAD(date, absolute, 2);
}

}  // namespace

void GEODATD(std::string& date, double& time, int32_t mode) {
    relativeDate(date, time, mode, MODEL_REFERENCE_DATE);
}

void GEODAT(std::string& date, float& time, int32_t mode) {
    GEODAT(date, time, mode, MODEL_REFERENCE_DATE);
}

void GEODAT(std::string& date, float& time, int32_t mode, double reference) {
    double value = time;
    relativeDate(date, value, mode, reference);
    if (mode == 1) time = static_cast<float>(value);
}

// A time of the run's single-precision lists as the time it stands for
// (3845577600 s, not the 3845577728 s single precision holds); any other
// time as it is.
static double meantOf(double time) {
    const auto held = static_cast<float>(time);
    return static_cast<double>(held) == time ? meantTime(held) : time;
}

std::string MODELTIMETEXT(double time) {
    std::string text(10, ' ');
    if (MODEL_TIME.timeUnit == 6) {
        double t = time;
        GEODATD(text, t, 2);
        return text;
    }
    // A whole number of units that fits the ten places is written whole
    // (a time of the run's single-precision lists as the time it stands
    // for: 3845059200, not 3.84506e+09). A time of whole units and a
    // fraction keeps its whole digits and the decimals it needs (to a
    // millionth of a unit, or of its nine digits), as many as the ten
    // places and the spacing of a held single real leave, without trailing
    // zeros: 1068031.2, where six digits gave 1.06803e+06 for every
    // step 7.2 h apart from day 44,499 in hours. Any other time (below one
    // unit, or no decimal left) in six digits where they fit, else fewer:
    // never a number cut at its end (-3.7037e+07 is no -3.7037e+0).
    char number[32];
    const double units = meantOf(time) / timeUnitFactor(MODEL_TIME.timeUnit);
    if (units == std::round(units) && std::fabs(units) < 1.0e10) {
        std::snprintf(number, sizeof number, "%.0f", units);
        if (std::strlen(number) <= 10) return FIXEDTEXT::fit(number, 10);
    }
    if (std::fabs(units) >= 1.0 && std::fabs(units) < 1.0e10) {
        // A single real holds its time only to its spacing: at most one
        // decimal finer than that (0.01 h at 3.8e9 s, 256 s apart), so
        // that a held time that is no whole unit never reads as one.
        const auto held = static_cast<float>(time);
        const double spacing =
            static_cast<double>(held) == time
                ? static_cast<double>(std::nextafter(std::fabs(held), HUGE_VALF) - std::fabs(held)) /
                      timeUnitFactor(MODEL_TIME.timeUnit)
                : 0.0;
        std::string kept;
        for (int decimals = 1; decimals <= 8 && std::pow(10.0, 1 - decimals) >= spacing; ++decimals) {
            std::snprintf(number, sizeof number, "%.*f", decimals, units);
            if (std::strlen(number) > 10) break;
            kept = number;
            if (std::fabs(std::strtod(number, nullptr) - units) <= std::max(1e-9 * std::fabs(units), 1e-6)) break;
        }
        while (!kept.empty() && kept.back() == '0') kept.pop_back();
        if (!kept.empty() && kept.back() == '.') kept.pop_back();
        if (!kept.empty()) return FIXEDTEXT::fit(kept, 10);
    }
    for (int digits = 6; digits >= 1; --digits) {
        std::snprintf(number, sizeof number, "%.*g", digits, time / timeUnitFactor(MODEL_TIME.timeUnit));
        if (std::strlen(number) <= 10) break;
    }
    return FIXEDTEXT::fit(number, 10);
}

std::string MODELTIMEUNITTEXT(double time) {
    const std::string text = MODELTIMETEXT(time);
    if (MODEL_TIME.timeUnit == 6) return std::string(FIXEDTEXT::trimmedBothView(text));
    return std::string(FIXEDTEXT::trimmedBothView(text)) + " " +
           std::string(FIXEDTEXT::trimmedBothView(timeUnitText(MODEL_TIME.timeUnit)));
}

std::string modelTimeInField(double time, size_t width) {
    const std::string whole = MODELTIMETEXT(time);
    const std::string_view text = FIXEDTEXT::trimmedBothView(whole);
    return std::string(width - std::min(text.size(), width), ' ') + std::string(text);
}

std::string wholeUnitsText(double units) {
    // A time of the run lies within 100,000 years of its start: far inside
    // what the integer holds.
    const double whole = std::isfinite(units) ? std::clamp(std::round(units), -9.0e18, 9.0e18) : 0.0;
    return FIXEDTEXT::trimLeft(NUMBERFIT::integer(static_cast<int64_t>(whole), 10).text);
}

double unitTimeNumber(double time, int32_t unit) {
    return std::round(meantOf(time) / timeUnitFactor(unit));
}

std::string unitTimeLabel(double time, int32_t unit) {
    return wholeUnitsText(unitTimeNumber(time, unit));
}

void SAVTIME(float time, std::string& name) {
    std::string date(10, ' ');
    float t = time;
    GEODAT(date, t, 2);
    if (name.size() < 8) name.resize(8, ' ');
    std::fill(name.begin(), name.end(), ' ');
    if (date[9] == ' ') return;
    name.replace(0, 8, date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2));
}
