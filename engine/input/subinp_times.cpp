// Times, dates and units of the control data set: every time becomes
// seconds (calendar times count from the start date), the time lists become
// named arrays, and the flow and density units get their codes.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/utilities/geoutil.h"
#include "input_walk.h"
#include "keyword_ranges.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_handlers.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"

namespace HANDLERS {

namespace {

bool calendar() {
    return MODEL_TIME.timeUnit == 6;
}

// The date of the current entry in seconds since 1900 (0 for an invalid
// date).
double entryDate() {
    std::string date = FIXEDTEXT::fit(current().date, 10);
    double time = 0.0;
    GEODAD(date, time, 1);
    return time;
}

// The latest time a run can reach, in seconds from the time origin (about
// 100,000 years): the start, the end and the times of the lists lie within
// it either way, so that every time of the run stays a finite real.
constexpr double kLatestTime = 3.2e12;

// The start, end or restart of the current entry in seconds, times factor;
// false after INPUT 3040 (in the time unit) for one beyond the latest time
// of a run.
bool runTime(double factor, double& time, int32_t& status) {
    const double value = current().value;
    if (!settingInRange("real", value, true, status)) return false;
    time = factor * value;
    return true;
}

// A time of the current entry in the step unit (time steps, stop time).
float stepTime(double value) {
    return static_cast<float>(timeStepFactor(MODEL_TIME.timeUnit) * value);
}

// Sets a largest time step from the value of the current entry's field. A
// step that is not above 0 or not finite is refused with the input warning,
// which names the field and what it allows, and the setting keeps its
// value: the run divides time spans by these steps.
void setStep(float& setting, double value, std::string_view field, std::string_view allowed,
             int32_t& status) {
    const float step = stepTime(value);
    if (!(step > 0.0f) || !std::isfinite(step)) {
        warn(525, field, allowed, status);
        return;
    }
    setting = step;
}

// A largest step of the current entry within its keyword's range: one
// outside it is refused with INPUT 3040, one not above 0 with 525.
void setFlowStep(float& setting, int32_t& status) {
    const double value = current().value;
    if (value > 0.0 && !settingInRange("real", value, true, status)) return;
    setStep(setting, value, "real", keywordAllowed("real"), status);
}

bool english() {
    return INSTALL.language == 1;
}

// Whether the control data set gives the run's start as a date (#beginn
// with its datum): its times and tables are then calendar ones.
bool startGivenAsDate() {
    for (int32_t k = 1; k <= SPOOL_COUNT && k < static_cast<int32_t>(SPOOL_TABLE.size()); ++k) {
        const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
        if (primaryKeyword(keyword7(e.keyword)) == "#beginn" && !FIXEDTEXT::isBlank(e.date)) return true;
    }
    return false;
}

}  // namespace

void timeUnit(int32_t& status) {
    const std::string& unit = current().unit;
    int32_t code = timeUnitOfText(unit, 6);
    if (code == 0) {
        warn(525, "unit", timeUnitsAllowed(), status);
        // The rest of the input is read in the unit its start is given in,
        // so that a refused unit is said once and its tables of dates are
        // not refused as tables of times besides.
        code = startGivenAsDate() ? 6 : 1;
    }
    MODEL_TIME.timeUnit = code;
    // Days, years and calendar time (a "c" among the letters always gives
    // calendar time) take the tolerance of a hundredth of a day.
    MODEL_TIME.tolerance = timeTolerance(code);
}

void begin(int32_t& status) {
    WALK.startGiven = true;
    if (calendar()) {
        MODEL_REFERENCE_DATE = entryDate();
        if (MODEL_REFERENCE_DATE == 0.0) warn(400, "datum", allowedDates(), status);
        MODEL_TIME.startTime = 0.0;
        MODEL_TIME.startTimeCopy = 0.0f;
        TIME_ORIGIN = MODEL_REFERENCE_DATE;
        return;
    }
    double start = 0.0;
    if (!runTime(timeUnitFactor(MODEL_TIME.timeUnit), start, status)) return;
    MODEL_TIME.startTime = start;
    MODEL_TIME.startTimeCopy = static_cast<float>(start);
    MODEL_TIME.beginTime = start;
    TIME_ORIGIN = start;
}

void end(int32_t& status) {
    if (calendar()) {
        MODEL_TIME.endDate = entryDate();
        if (MODEL_TIME.endDate == 0.0) warn(400, "datum", allowedDates(), status);
        MODEL_TIME.runLength = MODEL_TIME.endDate - MODEL_REFERENCE_DATE;
        WALK.endDate = true;
        return;
    }
    double end = 0.0;
    if (runTime(timeUnitFactor(MODEL_TIME.timeUnit), end, status)) MODEL_TIME.runLength = end;
}

void stopTime(int32_t&) {
    if (calendar()) {
        const double date = entryDate();
        MODEL_TIME.stopTime = date == 0.0 ? 1e38 : date - MODEL_REFERENCE_DATE;
        return;
    }
    MODEL_TIME.stopTime = timeUnitFactor(MODEL_TIME.timeUnit) * current().value;
}

void dtMax(int32_t& status) {
    setFlowStep(MODEL_TIME.dtMax, status);
}

void dtInitialMax(int32_t& status) {
    setFlowStep(MODEL_TIME.dtInitialMax, status);
}

void dtPath(int32_t& status) {
    setFlowStep(MODEL_TIME.dtPath, status);
}

void dtTransport(int32_t& status) {
    const SpoolEntry& e = current();
    const double value = e.intValue != 0 ? e.intValue : e.value;
    // 0 leaves the step as it is (one not above 0 is the step check's).
    if (value == 0.0) return;
    const std::string_view field = e.intValue != 0 ? "integer" : "real";
    if (value > 0.0 && !settingInRange(field, value, true, status)) return;
    setStep(MODEL_TIME.dtTransportMax, value, field, keywordAllowed(field), status);
}

void hydrographs(int32_t& status) {
    std::string unit = current().unit;
    UNCAPSLK(unit);
    // The hydrograph tables hold the time of a run in a time unit as its
    // number of units (ZEIT), as the result tables do: they are written in
    // every time unit. An interval of hydrograph times is one of the
    // calendar and passed over in the other units.
    if (unit.find("s_all") != std::string::npos) {
        MODEL_TIME.hydrographExport = 1;
        return;
    }
    if (unit.find("save") != std::string::npos) {
        MODEL_TIME.hydrographExport = 2;
        return;
    }
    if (!calendar()) return;
    struct Letter {
        char letter;
        int32_t interval;
    };
    static constexpr Letter kLetters[] = {{'d', 1}, {'t', 1}, {'w', 2}, {'m', 3},
                                          {'q', 4}, {'h', 5}, {'a', 6}};
    int32_t interval = 0;
    for (const Letter& l : kLetters) {
        if (unit.find(l.letter) != std::string::npos) interval = l.interval;
    }
    MODEL_TIME.hydrographInterval = interval;
    if (interval == 0)
        warn(525, "unit",
             english() ? "s_all, save or an interval d (or t), w, m, q, h, a"
                       : "s_all, save oder ein Intervall d (oder t), w, m, q, h, a",
             status);
}

void periods(int32_t& status) {
    if (!calendar()) {
        INPWAR(547, std::span<const int32_t>(), 0, status);
        if (status <= 0) status = 4;
        return;
    }
    if (MODEL_TIME.periodState != 0) warn(906, status);
    MODEL_TIME.periodState = 2;
    std::vector<float> list(5000, 0.0f);
    int32_t count = static_cast<int32_t>(list.size());
    int32_t entry = WALK.entry;
    READREAF(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, 1.0f, list, count, status);
    if (readerFailed(status)) return;
    count = std::clamp(count, 0, static_cast<int32_t>(list.size()));
    while (count > 0 && list[static_cast<size_t>(count - 1)] == 0.0f) --count;
    // The factors divide the year into equal parts: fewer than two (a row
    // that gives its one value itself) would leave the recharge as it is.
    if (count < 2) {
        CatValues values;
        values.a(FIXEDTEXT::trimRight(current().keyword), 7).i(count);
        INPWAR(3066, values, status);
        if (status <= 0) {
            status = 0;
            WALK.warning = true;
        }
        return;
    }
    MODEL_TIME.periods.assign(list.begin(), list.begin() + count);
}

void flowUnit(int32_t& status) {
    static constexpr std::string_view kUnits[] = {"m3/s", "m3/m", "m3/h", "m3/d"};
    const std::string unit = current().unit.substr(0, 6);
    MODEL_TIME.flowUnit = 0;
    for (int32_t c = 1; c <= 4; ++c) {
        if (unit.find(kUnits[c - 1]) != std::string::npos) MODEL_TIME.flowUnit = c;
    }
    if (MODEL_TIME.flowUnit == 0) {
        MODEL_TIME.flowUnit = 1;
        warn(525, "unit", "m3/s, m3/m, m3/h, m3/d", status);
    }
}

void densityUnit(int32_t& status) {
    // The micro sign of any code page a table holds (CODEPAGE::windowsMicro).
    static constexpr std::string_view kUnits[] = {"kg/m3", "g/l", "mg/l", "\xB5g/l", "mmol/l", "mol/l"};
    const std::string micro = CODEPAGE::windowsMicro(FIXEDTEXT::trimmedView(current().unit));
    const std::string_view unit = micro;
    int32_t code = 0;
    for (int32_t c = 1; c <= 6; ++c) {
        if (unit == kUnits[c - 1]) code = c;
    }
    MODEL_TIME.densityUnit = code == 0 ? 1 : code;
    if (code == 0) warn(525, "unit", "kg/m3, g/l, mg/l, \xB5g/l, mmol/l, mol/l", status);
}

namespace {

// The times given before a calendar restart counted from the restart date:
// the time lists read so far and the stop time, given from the start date,
// move by the span from the start date to the restart date, so that a date
// means the same date in the first run and in its continuation.
void countFromRestart(double span, int32_t& status) {
    for (const char* name : {ARR::geoout, ARR::geosav, ARR::geoprt, ARR::geoisoc}) {
        const int32_t index = MEMNR(name);
        if (index == 0) continue;
        std::vector<float> times(static_cast<size_t>(std::max<int64_t>(MEMORYMOD::entry(index).elementCount(), 0)));
        MEMRDR(index, times, status);
        for (float& t : times) t = static_cast<float>(static_cast<double>(t) - span);
        if (status == 0) MEMWTR(index, times, status);
        if (status != 0) return;
    }
    if (std::fabs(MODEL_TIME.stopTime) < 1e37) MODEL_TIME.stopTime -= span;
}

}  // namespace

void restart(int32_t& status) {
    std::string unit = current().unit;
    UNCAPSLK(unit);
    if (FIXEDTEXT::trimRight(unit) == "run") RUN.restartRun = true;
    RUN.control.freshStart = false;
    if (calendar()) {
        const double date = entryDate();
        WALK.startGiven = true;
        MODEL_TIME.restartTime = date;
        if (date == 0.0) warn(400, "datum", allowedDates(), status);
        if (date > MODEL_REFERENCE_DATE) {
            countFromRestart(date - MODEL_REFERENCE_DATE, status);
            if (status > 0) return;
            MODEL_TIME.restartSpan = date - MODEL_REFERENCE_DATE;
            MODEL_REFERENCE_DATE = date;
            MODEL_TIME.startTime = 0.0;
            MODEL_TIME.startTimeCopy = 0.0f;
            MODEL_TIME.runLength = MODEL_TIME.endDate - date;
            TIME_ORIGIN -= date;
            if (date > MODEL_TIME.endDate || date == MODEL_TIME.endDate) {
                INPWAR(date > MODEL_TIME.endDate ? 2270 : 2271, std::span<const int32_t>(), 0, status);
                if (status <= 0) status = 4;
                return;
            }
        } else {
            TIME_ORIGIN = 0.0;
        }
        WALK.endDate = false;
        return;
    }
    double time = 0.0;
    if (!runTime(timeUnitFactor(MODEL_TIME.timeUnit), time, status)) return;
    MODEL_TIME.restartTime = time;
    if (time > MODEL_TIME.startTime) {
        MODEL_TIME.startTime = time;
        MODEL_TIME.startTimeCopy = static_cast<float>(time);
        TIME_ORIGIN -= time;
    }
}

namespace {

// INPUT 3671 for a date of the current entry's list outside the dates from
// the one before it (earliest, or the first date of the calendar for the
// first) to the last date of the calendar.
void refuseDate(double time, double earliest, int32_t& status) {
    std::string name = FIXEDTEXT::trimRight(current().keyword);
    CAPSLK(name);
    const std::string first = earliest > -kLatestTime ? MODELTIMETEXT(earliest) : "01.01.1900";
    CatValues values;
    values.a(name, 10).a(MODELTIMETEXT(time), 10).a(first, 10).a("31.12.9999", 10);
    INPWAR(3671, values, status);
    if (status <= 0) {
        status = 0;
        WALK.warning = true;
    }
}

// The times of a list (seconds after the start) each at or after the time
// before, within 100,000 years of the start: INPUT 3040 names the first
// that is not, in the list's unit (3671 with the dates of a run in calendar
// dates), and the list is not kept. Times before the start stay: the lists
// of a continued run hold those of its first part.
bool timesInOrder(std::span<const float> times, std::span<const ListPlace> places, int32_t& status) {
    const double unit = calendar() ? 86400.0 : timeUnitFactor(MODEL_TIME.timeUnit);
    double earliest = -kLatestTime;
    size_t before = times.size();  // the time that gave earliest, none yet
    for (size_t k = 0; k < times.size(); ++k) {
        const float t = times[k];
        const ValueRange range{earliest / unit, kLatestTime / unit};
        if (INRANGE(t / unit, range)) {
            earliest = t;
            before = k;
            continue;
        }
        // A time of a table: its row and field follow the message (the
        // row read last is another's).
        if (k < places.size()) DBASE::CURRENT_RECORD.assign(DBASE::kMaxRecordLength, ' ');
        if (calendar()) {
            refuseDate(t, earliest, status);
        } else {
            refuseSetting(t / unit, range, status);
        }
        if (k < places.size()) INPWARLINE(placeLineOf(places[k].table, places[k].record, places[k].field));
        // The time before it, which may be the one that is wrong.
        if (before < places.size()) {
            const std::string place = placeLineOf(places[before].table, places[before].record, places[before].field);
            INPWARLINE((INSTALL.language == 1 ? "The time before it, the lower bound: "
                                              : "Die Zeit davor, die untere Grenze: ") +
                       place);
        }
        return false;
    }
    return true;
}

}  // namespace

void timeList(const char* arrayName, bool alwaysTable, int32_t& status) {
    const SpoolEntry& e = current();
    int32_t index = 0;
    if (alwaysTable || e.sw != "  ") {
        auto areas = OPENREADERBLOCK("subinp", {5000 * 8}, status);
        if (status > 0) return;
        std::span<float> values = areaAs<float>(areas[0]);
        int32_t count = static_cast<int32_t>(values.size());
        int32_t entry = WALK.entry;
        if (calendar()) {
            READDATM(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, values, count, status);
        } else {
            READREAF(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry,
                     static_cast<float>(timeUnitFactor(MODEL_TIME.timeUnit)), values, count, status);
        }
        if (!readerFailed(status)) {
            count = std::clamp(count, 0, static_cast<int32_t>(values.size()));
            if (count > 0 && timesInOrder(values.first(static_cast<size_t>(count)), LISTPLACES(), status)) {
                MEMDEF(arrayName, 4, 4, count, 0, 0, 0, index, status);
                if (status == 0) MEMWTR(index, values.first(static_cast<size_t>(count)), status);
            }
        }
        int32_t closeStatus = 0;
        AREABCLS("subinp", closeStatus);
        return;
    }
    float time = 0.0f;
    if (calendar()) {
        const double date = entryDate();
        if (date == 0.0) warn(400, "datum", allowedDates(), status);
        time = static_cast<float>(date - MODEL_REFERENCE_DATE);
    } else {
        time = static_cast<float>(timeUnitFactor(MODEL_TIME.timeUnit) * e.value);
    }
    const std::array<float, 1> single{time};
    if (!timesInOrder(single, {}, status)) return;
    MEMDEF(arrayName, 4, 4, 1, 0, 0, 0, index, status);
    if (status > 0) return;
    const std::array<float, 1> one{time};
    MEMWTR(index, one, status);
}

}  // namespace HANDLERS
