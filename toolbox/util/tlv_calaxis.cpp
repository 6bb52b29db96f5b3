#include "tlv_calaxis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/utilities/geoutil.h"

namespace TLV {

namespace {

constexpr double kDay = 86400.0;

struct Date {
    int32_t day = 1, month = 1, year = 1900;
};

// The calendar date of an absolute time: the day whose beginning is
// nearest to it.
Date dateOf(double time) {
    std::string text(10, ' ');
    GEODAD(text, time, 2);
    Date d;
    if (std::sscanf(text.c_str(), "%2d.%2d.%4d", &d.day, &d.month, &d.year) != 3) d = Date{};
    return d;
}

double timeOf(int32_t day, int32_t month, int32_t year) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", day, month, year);
    std::string text = buf;
    double time = 0.0;
    GEODAD(text, time, 1);
    return time;
}

double monthStart(double time) {
    const Date d = dateOf(time);
    return timeOf(1, d.month, d.year);
}

std::string dateLabel(double time) {
    std::string text(10, ' ');
    GEODAD(text, time, 2);
    text.resize(kTickLabelLength, ' ');
    return text;
}

// The tick levels beyond days: their step and snap tolerance in days and
// the upper bound of the span per axis class (0: the level is not used in
// that class, -1: no upper bound).
enum class Period { HalfMonth, Month, Quarter, HalfYear, Year, Decade };
struct Level {
    Period period;
    double step, snap;
    std::array<double, 3> bound;
};
constexpr Level kLevels[] = {
    {Period::HalfMonth, 16.0, 5.0, {124.0, 279.0, 744.0}},
    {Period::Month, 31.0, 5.0, {186.0, 372.0, 1488.0}},
    {Period::Quarter, 93.0, 5.0, {732.0, 1830.0, 3660.0}},
    {Period::HalfYear, 185.0, 10.0, {1830.0, 3660.0, 7320.0}},
    {Period::Year, 366.0, 36.6, {3660.0, 7320.0, 18300.0}},
    {Period::Year, 732.0, 73.2, {7320.0, 14640.0, 36600.0}},
    {Period::Year, 1464.0, 146.4, {14640.0, 29280.0, 73200.0}},
    {Period::Decade, 3660.0, 366.0, {36600.0, 36600.0, -1.0}},
    {Period::Decade, 9150.0, 915.0, {91500.0, 91500.0, 0.0}},
    {Period::Decade, 18300.0, 1830.0, {-1.0, -1.0, 0.0}},
};
// Upper bound of the day level and the most day steps per class.
constexpr std::array<double, 3> kDayBound{31.0, 93.0, 372.0};
constexpr std::array<int32_t, 3> kDaySteps{7, 15, 30};

// The start of the period that holds the calendar date of a time.
double periodStart(Period period, double time) {
    const Date d = dateOf(time);
    switch (period) {
        case Period::HalfMonth:
        case Period::Month:
            return timeOf(1, d.month, d.year);
        case Period::Quarter:
            return timeOf(1, (d.month - 1) / 3 * 3 + 1, d.year);
        case Period::HalfYear:
            return timeOf(1, d.month <= 6 ? 1 : 7, d.year);
        case Period::Year:
            return timeOf(1, 1, d.year);
        case Period::Decade:
            return timeOf(1, 1, d.year / 10 * 10);
    }
    return time;
}

// Collects the ticks into the caller's arrays; false once they are full.
struct Ticks {
    std::span<double> positions;
    std::span<std::string> labels;
    size_t capacity = 0;
    size_t count = 0;
    double offset = 0.0, factor = 1.0, origin = 0.0;
    bool overflow = false;
    double last = 0.0;  // absolute time of the last tick

    bool add(double time) {
        if (count >= capacity) {
            overflow = true;
            return false;
        }
        positions[count] = offset + factor * (time - origin);
        labels[count] = dateLabel(time);
        last = time;
        ++count;
        return true;
    }
};

void dayTicks(Ticks& ticks, double start, double end, float span, int32_t most) {
    double step = 1.0;
    while (std::lround(static_cast<double>(span) / (step * kDay)) > most) step *= 2.0;
    double time = start;
    while (time <= end) {
        if (!ticks.add(time)) return;
        double next = time + step * kDay;
        if (std::fabs(next - end) <= 864.0) next = end;
        time = next;
    }
}

void halfMonthTicks(Ticks& ticks, double start, double end, double snap) {
    const auto snapped = [&](double t) { return std::fabs(t - end) <= snap ? end : t; };
    double candidate = monthStart(start);
    do {
        const double first = monthStart(candidate);
        if (!ticks.add(first)) return;
        candidate = snapped(first + 16.0 * kDay);
        if (candidate <= end) {
            const Date d = dateOf(candidate);
            const double sixteenth = timeOf(16, d.month, d.year);
            if (!ticks.add(sixteenth)) return;
            candidate = snapped(sixteenth + 16.0 * kDay);
        }
    } while (candidate < end);
}

void periodTicks(Ticks& ticks, const Level& level, double start, double end) {
    const double snap = level.snap * kDay;
    const double step = level.step * kDay;
    double candidate = periodStart(level.period, start);
    if (candidate < start - snap) candidate += step;
    if (candidate > end) return;
    // Ticks of the longest level stay on 1 January (its step exceeds fifty
    // years by more than a month); the end's own month start still closes
    // the series.
    const bool yearStart = level.step > 10000.0;
    bool any = false;
    while (candidate <= end) {
        const double tick = (yearStart && candidate != end) ? periodStart(Period::Year, candidate)
                                                            : monthStart(candidate);
        if (any && !(tick > ticks.last)) return;
        if (!ticks.add(tick)) return;
        any = true;
        candidate = tick + step;
        if (std::fabs(candidate - end) <= snap) candidate = end;
    }
}

}  // namespace

void GNGKAL(double axisStart, double axisEnd, double origin, float first, float last, double& offset,
            double& factor, std::span<double> positions, std::span<std::string> labels, int32_t& count,
            int32_t& status) {
    status = 0;
    const int32_t highest = count;
    count = -1;
    const float span = last - first;
    if (!(span > 0.0f)) {
        // No length (or an end before the start): no transform can be made.
        CatValues values;
        values.a(dateLabel(origin + first), 16).a(dateLabel(origin + last), 16);
        CATMESS("GRAPHIK", 510, values, status);
        status = 1;
        CATERR("gngkal");
        return;
    }
    factor = (axisEnd - axisStart) / static_cast<double>(span);
    offset = axisStart - factor * static_cast<double>(first);

    int32_t axisClass = 0;
    if (axisEnd > 10000000.0) return;
    if (axisEnd > 100000.0) {
        axisClass = 2;
    } else if (axisEnd > 50000.0) {
        axisClass = 1;
    }

    Ticks ticks;
    ticks.positions = positions;
    ticks.labels = labels;
    ticks.capacity = highest < 0 ? 0 : std::min({static_cast<size_t>(highest) + 1, positions.size(), labels.size()});
    ticks.offset = offset;
    ticks.factor = factor;
    ticks.origin = origin;
    const double start = origin + static_cast<double>(first);
    const double end = origin + static_cast<double>(last);

    const auto within = [&](double days) { return span <= static_cast<float>(days * kDay); };
    if (within(kDayBound[axisClass])) {
        dayTicks(ticks, start, end, span, kDaySteps[axisClass]);
    } else {
        const Level* chosen = nullptr;
        for (const Level& level : kLevels) {
            const double bound = level.bound[axisClass];
            if (bound == 0.0) break;
            if (bound < 0.0 || within(bound)) {
                chosen = &level;
                break;
            }
        }
        if (chosen == nullptr) chosen = &kLevels[7];  // class C beyond its 10-year bound
        if (chosen->period == Period::HalfMonth) {
            halfMonthTicks(ticks, start, end, chosen->snap * kDay);
        } else {
            periodTicks(ticks, *chosen, start, end);
        }
    }
    if (ticks.overflow) {
        CatValues values;
        values.i(static_cast<int32_t>(ticks.capacity));
        CATMESS("GRAPHIK", 520, values, status);
        status = 1;
        CATERR("gngkal");
        return;
    }
    count = static_cast<int32_t>(ticks.count) - 1;
}

}  // namespace TLV
