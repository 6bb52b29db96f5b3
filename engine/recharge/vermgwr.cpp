// The day stepping of the soil-water-balance recharge method: a flow step
// mapped onto calendar days, the day model run for the days an element has
// not computed yet, and the mean recharge of the step.
#include "vermgwr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/utilities/geoutil.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/model_time.h"
#include "vermo_work.h"

namespace {

// The date text (dd.mm.yyyy) of a model time.
std::string dateOf(double time) {
    std::string date(10, ' ');
    double t = time;
    GEODATD(date, t, 2);
    return date;
}

// The absolute time of a date text, 0 when it is not a valid date.
double secondsOf(const std::string& date) {
    std::string text = date;
    double t = 0.0;
    GEODAD(text, t, 1);
    return t;
}

// The model time at which a day begins as the run's flow steps take it:
// the time its single-precision list of times stands for (meantTime),
// which is the day's own beginning also where single precision holds it
// 128 s off (3.8e9 s, a day of 2021 counted from 1900 in seconds).
double heldBeginning(const std::string& date) {
    std::string text = date;
    double absolute = 0.0;
    GEODAD(text, absolute, 1);
    return meantTime(static_cast<float>(absolute - MODEL_REFERENCE_DATE));
}

// The date of the day in which a model time lies, the day that begins at or
// before it within the margin (the dates of the calendar name the nearest
// day, which took the next day for a step that begins in the afternoon). A
// day begins where the run's times hold its beginning, so that the steps
// of an output interval that ends on a day's beginning all belong to the
// days before it: a step that began at the exact time of a day's
// beginning, but before the time the run holds for it, took that day's
// recharge into the interval before (a dry day recharged 0.168 mm of the
// storm after it).
std::string dayOf(double time, double margin) {
    const double at = time + margin;
    std::string day = dateOf(at - 43200.0);
    std::string next;
    VERMDAT(day, next);
    if (secondsOf(next) > 0.0 && heldBeginning(next) <= at) return next;
    if (heldBeginning(day) > at) return dateOf(at - 43200.0 - 86400.0);
    return day;
}

// The days from the first day up to, not including, the end day. A date
// that does not exist ends them, but for the day before 1 January 1900
// (day 0 of the calendar, "00.01.1900"): a run in a time unit has no start
// date, so its model time 0 is that day, and its first step begins on it.
std::vector<std::string> daysBetween(const std::string& first, const std::string& end) {
    std::vector<std::string> days;
    const double stop = secondsOf(end);
    auto exists = [](const std::string& day) { return secondsOf(day) > 0.0 || day == kDayZero; };
    std::string day = first;
    while (exists(day) && secondsOf(day) < stop) {
        days.push_back(day);
        std::string next;
        VERMDAT(day, next);
        day = next;
    }
    return days;
}

// Maps the step onto days: its first day, its end day and the day key.
void mapStep(double t, double dt, bool withinOneDay) {
    VermoSteps& s = VERMO_STEPS;
    s.time = t;
    s.length = dt;
    // The run's time tolerance, at most half the step: the rest of an
    // interval that the largest step does not fill, shorter than the
    // tolerance, begins in the day before the one it ends on.
    const double margin = std::min(static_cast<double>(MODEL_TIME.tolerance), 0.5 * std::max(dt, 0.0));
    s.firstDay = dayOf(t, margin);
    s.endDay = dayOf(t + dt, margin);
    if (withinOneDay && s.endDay == s.firstDay) VERMDAT(s.firstDay, s.endDay);
    s.firstKey = vermoDayKey(s.firstDay);
    s.days = daysBetween(s.firstDay, s.endDay);
}

}  // namespace

int32_t vermoDayKey(std::string_view date) {
    std::string text(date.substr(0, std::min<size_t>(date.size(), 10)));
    text.resize(10, ' ');
    std::array<int32_t, 1> key{};
    MOVCTI(text.substr(0, 2) + text.substr(3, 2), key, 4);
    return key[0];
}

void VERMDAT(std::string_view date, std::string& next) {
    std::string text(date.substr(0, std::min<size_t>(date.size(), 10)));
    text.resize(10, ' ');
    auto field = [&](size_t at, size_t width) {
        int32_t value = 0;
        for (size_t i = at; i < at + width; ++i)
            if (text[i] >= '0' && text[i] <= '9') value = 10 * value + (text[i] - '0');
        return value;
    };
    int32_t day = field(0, 2), month = field(3, 2), year = field(6, 4);
    switch (month) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
            if (day > 30) {
                day = 1;
                ++month;
            } else {
                ++day;
            }
            break;
        case 4:
        case 6:
        case 9:
        case 11:
            if (day >= 30) {
                day = 1;
                ++month;
            } else {
                ++day;
            }
            break;
        case 2:
            if (day < (ISLEAPYEAR(year) ? 29 : 28)) {
                ++day;
            } else {
                day = 1;
                month = 3;
            }
            break;
        default:
            if (day > 30) {
                day = 1;
                month = 1;
                ++year;
            } else {
                ++day;
            }
            break;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", day % 100, month % 100, year % 10000);
    next = buffer;
}

float VERMGWR(const RechargeElementStep& step, int32_t record, std::span<int32_t> state, int32_t records,
              float& meanThroughfall, float& meanEvapotranspiration, int32_t& mode) {
    const auto& [t, dt, P, ETp, annualRecharge, upper, lower, landUse, depth] = step;
    VermoWork& w = VERMO_WORK;
    VermoSteps& s = VERMO_STEPS;
    meanThroughfall = 0.0f;
    meanEvapotranspiration = 0.0f;
    const size_t available = std::min(state.size() / kVermoWords, static_cast<size_t>(std::max(records, 0)));
    // 1. - 3.
    if (mode == 1) {
        mode = 0;
        s.time = -1e38;
        for (size_t i = 0; i < available; ++i) {
            const float zero = 0.0f;
            std::memcpy(&state[i * kVermoWords + 12], &zero, sizeof zero);
        }
    }
    // A saved run's records continue as they were saved: each holds the
    // day key of the first day of the step it computed last, so that the
    // continuation computes its own first day from the saved store unless
    // that day was the saved run's last (a save within a day), as the
    // unbroken run would.
    if (mode == 2) {
        mode = 0;
        s.time = -1e38;
        w.date = "01.01.1900";
    }
    if (t != s.time || static_cast<double>(dt) != s.length) {
        mapStep(t, dt, true);
    }
    if (record < 1 || static_cast<size_t>(record) > available) return 0.0f;
    std::span<int32_t> words = state.subspan(static_cast<size_t>(record - 1) * kVermoWords, kVermoWords);
    // 4.
    auto code = [](std::string_view text) {
        std::string c(text.substr(0, std::min<size_t>(text.size(), 4)));
        c.resize(4, ' ');
        return c;
    };
    w.annualRecharge = annualRecharge;
    w.upperCode = code(upper);
    w.lowerCode = code(lower);
    w.landUse = landUse;
    w.record = loadVermoRecord(words);
    VermoRecord& r = w.record;
    // 5.
    double throughfall = 0.0, evapotranspiration = 0.0, recharge = 0.0;
    int32_t count = 0;
    double start = depth;
    size_t next = 0;
    if (r.rootZone == 0.0f) {
        r.depth = -1.0f;
    } else {
        start = r.depth;
        if (r.dayKey == s.firstKey) {
            throughfall = r.throughfall;
            evapotranspiration = r.evapotranspiration;
            recharge = r.recharge;
            count = 1;
            next = 1;
        }
    }
    // 6. - 7.
    const double rate = dt > 0.0f ? (static_cast<double>(depth) - start) / dt : 0.0;
    double elapsed = 0.0;
    for (size_t i = next; i < s.days.size(); ++i) {
        elapsed = std::min(static_cast<double>(dt), elapsed + 86400.0);
        VERMO23(s.days[i], P, ETp, start + rate * elapsed);
        throughfall += w.pn;
        evapotranspiration += w.eta;
        recharge += r.recharge;
        ++count;
    }
    // 8.
    r.dayKey = s.firstKey;
    storeVermoRecord(r, words);
    // 9.
    if (count == 0) return 0.0f;
    meanThroughfall = static_cast<float>(throughfall / count);
    meanEvapotranspiration = static_cast<float>(evapotranspiration / count);
    return static_cast<float>(recharge / (count * 86400000.0));
}
