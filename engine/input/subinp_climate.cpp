// The climate table ("#klima", READKLIM) and the evaporation table
// ("#evapor", READEVAW): one series per station of amounts per interval,
// cut to the simulation period and turned into rates.
//
// Both tables hold records of stations (field "iklim", station 1 when the
// table has no such field) that stand together, the stations in ascending
// order. A record's amounts (mm) hold from its time to the next record's
// time of the same station. A station's series is the run of its records
// that lie inside the simulation period [ts, te] (within the time
// tolerance); the last record before ts - tol is put in front when the
// first retained record lies after ts, and the first record after te + tol
// is cut at te: the last retained record keeps its own rate over the
// shortened interval, and a record at exactly te ends the series. The
// amounts then become rates in m/s (amount / 1000 / interval length); the
// last entry repeats the rates of the one before it.
//
// The climate table gives per record the precipitation "pm_korr" and the
// potential evapotranspiration "etp". Its reader also builds the climate
// time grid (the times of the lowest-numbered station with a series), may
// shorten the largest initial time step to the shortest climate interval,
// gives the recharge-class series of dated recharge functions their
// climatic water balance, and leaves the series of that station in the
// named arrays "gwfuc" and "gwfun" for the soil-water balance of the flow
// steps.
//
// The evaporation table gives per record the evaporation of up to six
// water-depth classes ("evaw1" to "evaw6"); the first record of a station
// without a time is its depth line with the water depths of the classes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "climate_stations.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "recharge_input.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_reader.h"
#include "subinp_readers.h"

namespace {

constexpr double kNoTime = -1e38;
constexpr int32_t kMaxColumns = 6;

// One accepted record of a table.
struct Record {
    int32_t station = 1;
    double time = 0.0;
    bool timed = false;
    std::array<float, kMaxColumns> values{};
    // An undated record of the evaporation table (a depth line): its
    // record number and text, for a message about its depths.
    int32_t number = 0;
    std::string text;
};

// What one of the two readers differs in.
struct SeriesKind {
    const char* routine;
    int32_t columns;        // value fields per record
    bool evaporation;       // depth line, missing-time rule, messages 900/916/889
};

// The simulation period and the time tolerance.
struct Period {
    double ts, te, tol;
};
Period period() {
    return {MODEL_TIME.startTime, MODEL_TIME.runLength, static_cast<double>(MODEL_TIME.tolerance)};
}

// Message 651 of section INPUT with a16 and the a10 time text.
void notIncreasing(std::string_view label, double time) {
    int32_t shown = 0;
    CATMESS("INPUT", 651, CatValues().a(label, 16).a(MODELTIMETEXT(time), 10), shown);
}

// The run time's text of a failed allocation: the reader ends with its code.
void outOfMemory(const char* routine, const std::bad_alloc& e, int32_t& status) {
    ERRORLOGMOD::OUTMESS(std::string("Allocation failed: ") + e.what());
    status = 41;
    CATERR(routine);
}

// The series of one station being built.
struct Series {
    std::vector<double> times;
    std::vector<std::array<float, kMaxColumns>> values;
};

// Builds the series of the records [begin, end) of one station (steps 7 and
// 8.1 - 8.2 of both readers). depthLine is set to the record that is the
// station's depth line (evaporation only), -1 when it has none.
Series stationSeries(const std::vector<Record>& records, size_t begin, size_t end, const SeriesKind& kind,
                     const Period& p, long& depthLine) {
    long before = -1, after = -1, first = -1;
    size_t count = 0;
    depthLine = -1;
    for (size_t i = begin; i < end; ++i) {
        const Record& r = records[i];
        if (kind.evaporation && !r.timed && depthLine < 0) {
            depthLine = static_cast<long>(i);
            continue;
        }
        const bool isBefore = kind.evaporation ? (r.timed && r.time < p.ts - p.tol) : !r.timed || r.time < p.ts - p.tol;
        if (isBefore) {
            before = static_cast<long>(i);
            continue;
        }
        if (count > 0 && r.time > p.te + p.tol) {
            if (after < 0) after = static_cast<long>(i);
            continue;
        }
        if (first < 0) first = static_cast<long>(i);
        ++count;
    }
    Series s;
    if (count == 0) return s;
    // The retained records: the run from the first retained one on.
    std::vector<size_t> picked;
    for (size_t k = 0; k < count; ++k) picked.push_back(static_cast<size_t>(first) + k);
    auto timeOf = [&](size_t i) { return records[i].timed ? records[i].time : kNoTime; };
    // 8.1 The record before the start in front.
    if (before >= 0 && records[static_cast<size_t>(before)].timed &&
        p.ts > records[static_cast<size_t>(before)].time && timeOf(picked.front()) > p.ts)
        picked.insert(picked.begin(), static_cast<size_t>(before));
    for (size_t i : picked) {
        s.times.push_back(timeOf(i));
        s.values.push_back(records[i].values);
    }
    // 8.2 The record after the end: cut at te.
    const size_t next = static_cast<size_t>(first) + count;
    if (after >= 0 && next < end) {
        const double tk = s.times.back(), tn = timeOf(next);
        if (std::fabs(tk - p.te) > p.tol && tk < p.te && std::fabs(tn - p.te) > p.tol) {
            const float f = static_cast<float>((p.te - tk) / (tn - tk));
            // The last record keeps its own rate over the shortened interval.
            for (float& v : s.values.back()) v *= f;
            std::array<float, kMaxColumns> cut = records[static_cast<size_t>(after)].values;
            for (float& v : cut) v *= f;
            s.times.push_back(p.te);
            s.values.push_back(cut);
        } else if (std::fabs(tk - p.te) > p.tol && tk > p.te) {
            s.times.push_back(tn);
            s.values.push_back(records[next].values);
        }
    }
    return s;
}

// The cut series of one station, built as soon as its records end: the
// times and the values of every column of the table per time, and its
// depth line (evaporation only).
struct StationCut {
    int32_t station = 1;
    bool hasDepthLine = false;
    std::array<float, kMaxColumns> depth{};
    int32_t depthRecord = 0;
    std::string depthText;
    std::vector<float> times;
    std::vector<double> exactTimes;  // the times as the table gives them
    std::vector<float> values;       // kind.columns per time
};

// What the steps of the shared reader share: the kind of table, its field
// slots, the records of the station being read and the cut series of the
// stations read.
struct StationRead {
    StationRead(const SeriesKind& k, bool mark, int32_t& s) : kind(k), errorMark(mark), status(s) {}
    const SeriesKind& kind;
    bool errorMark;
    int32_t& status;
    Period p = period();
    size_t width = 0;
    bool calendar = false;
    // The fields: iklim, the time column, the values (pm_korr and etp, or
    // evaw1 to evaw6), com.
    INPUTFIELDS::Fields fields{""};
    int32_t stationSlot = 0, timeSlot = 0;
    std::array<int32_t, kMaxColumns> valueSlots{};
    bool withStation = false;
    int32_t highest = 1, last = 0;
    bool unsortedShown = false;  // message 652 was shown for the table
    bool anyAccepted = false;
    std::array<float, kMaxColumns> firstValues{};  // of the table's first accepted record
    std::vector<Record> records;                    // of the station being read
    std::vector<StationCut> cuts;

    bool requestFields(InputTable& table);
    void closeStation();
    void record();
    bool buildSeries(StationSeries& series, const std::string& name);
};

// The value fields of the two tables.
constexpr std::array<std::string_view, 2> kClimateValues{"pm_korr", "etp"};
constexpr std::array<std::string_view, kMaxColumns> kEvaporationValues{"evaw1", "evaw2", "evaw3",
                                                                       "evaw4", "evaw5", "evaw6"};

// The fields of the kind, requested; false after a fault of the list.
bool StationRead::requestFields(InputTable& table) {
    fields = INPUTFIELDS::Fields(table.name);
    const FieldRequest time = timeColumn();
    fields.add("iklim", kFieldInteger, false);
    fields.add(time.name, time.type, time.required);
    for (int32_t c = 0; c < kind.columns; ++c) {
        if (kind.evaporation) fields.add(kEvaporationValues[static_cast<size_t>(c)], kFieldReal, c == 0);
        else fields.add(kClimateValues[static_cast<size_t>(c)], kFieldReal, true);
    }
    fields.add("com", kFieldText, false);
    stationSlot = fields.slot("iklim", status);
    timeSlot = fields.slot(time.name, status);
    for (int32_t c = 0; c < kind.columns; ++c)
        valueSlots[static_cast<size_t>(c)] =
            fields.slot(kind.evaporation ? kEvaporationValues[static_cast<size_t>(c)]
                                         : kClimateValues[static_cast<size_t>(c)],
                        status);
    if (status > 0) return false;
    INPUTFIELDS::request(table, fields);
    return true;
}

// The station whose records ended: its series cut to the period.
void StationRead::closeStation() {
    if (records.empty()) return;
    long depthLine = -1;
    Series s = stationSeries(records, 0, records.size(), kind, p, depthLine);
    StationCut& cut = cuts.emplace_back();
    cut.station = records.front().station;
    cut.hasDepthLine = depthLine >= 0;
    if (cut.hasDepthLine) {
        const Record& line = records[static_cast<size_t>(depthLine)];
        cut.depth = line.values;
        cut.depthRecord = line.number;
        cut.depthText = line.text;
    }
    cut.exactTimes = s.times;
    cut.times.resize(s.times.size());
    cut.values.resize(s.times.size() * width);
    for (size_t i = 0; i < s.times.size(); ++i) {
        cut.times[i] = static_cast<float>(s.times[i]);
        std::copy_n(s.values[i].begin(), width, cut.values.begin() + static_cast<long>(i * width));
    }
    records.clear();
}

// The row rule.
void StationRead::record() {
    using INPUTFIELDS::field;
    Record rec;
    if (withStation) {
        rec.station = field(stationSlot).intValue;
        if (rec.station <= 0) {
            CONSOLE::writeLine("iklim muss > 0 sein!");
            errorMark = true;
            return;
        }
        if (anyAccepted && rec.station < last) {
            // Once per table: its first record out of order, by table,
            // record and stations; the later ones are skipped with it.
            if (!unsortedShown) {
                unsortedShown = true;
                ERRORLOGMOD::OUTMESS(placeLine("IKLIM", "."));
                int32_t shown = 0;
                CATMESS("INPUT", 652, CatValues().i(rec.station).i(last), shown);
            }
            errorMark = true;
            return;
        }
    }
    highest = std::max(highest, rec.station);
    const DBASE::Request& time = field(timeSlot);
    if (calendar) {
        const std::string date = FIXEDTEXT::fit(time.textValue, 10);
        rec.timed = date.compare(0, 2, "  ") != 0;
        if (rec.timed) {
            std::string text = date;
            GEODATD(text, rec.time, 1);
        }
    } else {
        rec.time = time.realValue * timeUnitFactor(MODEL_TIME.timeUnit);
        // The climate table takes a time of 0 as none, the evaporation
        // table an empty field.
        rec.timed = kind.evaporation ? !time.missing : rec.time != 0.0;
    }
    if (!rec.timed) rec.time = kind.evaporation ? kNoTime : 0.0;
    if (!rec.timed && kind.evaporation) {
        rec.number = INPUTPLACE().record;
        rec.text = FIXEDTEXT::trimRight(DBASE::CURRENT_RECORD);
    }
    // The amounts of a record (mm over its interval) lie in what a climate
    // gives: precipitation and potential evapotranspiration not below 0, no
    // amount beyond 100 m (the wettest places get 12 to 26 m in a year, and a
    // record may span years; INPUT 3040). The depth line of the evaporation
    // table holds depths, not amounts.
    for (int32_t c = 0; c < kind.columns && (rec.timed || !kind.evaporation); ++c) {
        const DBASE::Request& value = field(valueSlots[static_cast<size_t>(c)]);
        if (kind.evaporation && value.missing) continue;
        const ValueRange range = kind.evaporation ? ValueRange{-1.0e5, 1.0e5} : ValueRange{0.0, 1.0e5};
        int32_t shown = 0;
        if (!VALUEINRANGE(kind.evaporation ? kEvaporationValues[static_cast<size_t>(c)]
                                           : kClimateValues[static_cast<size_t>(c)],
                          value.realValue, range, shown)) {
            errorMark = true;
            return;
        }
    }
    for (int32_t c = 0; c < kind.columns; ++c)
        rec.values[static_cast<size_t>(c)] = static_cast<float>(field(valueSlots[static_cast<size_t>(c)]).realValue);
    if (!anyAccepted) firstValues = rec.values;
    if (!records.empty() && records.front().station != rec.station) closeStation();
    last = rec.station;
    anyAccepted = true;
    records.push_back(rec);
}

// Amounts of an interval (mm) to rates (m/s), c values per time: each
// amount over its interval as the table gives it. The single-precision
// times that the series keep are 256 s apart at 3.8e9 s (a day of 2021
// counted from 1900 in seconds), so that their differences made a day of
// 86,272 s or 86,528 s and its rain 0.15 % more or less.
void toRates(std::vector<float>& v, size_t c, const std::vector<double>& t) {
    const size_t n = std::min(t.size(), c > 0 ? v.size() / c : 0);
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = 0; j < c; ++j)
            v[i * c + j] = 0.001f * v[i * c + j] / static_cast<float>(t[i + 1] - t[i]);
    if (n > 1)
        for (size_t j = 0; j < c; ++j) v[(n - 1) * c + j] = v[(n - 2) * c + j];
}

// The station series and their checks; false after a failure (status
// positive, the routine on the traceback).
bool StationRead::buildSeries(StationSeries& series, const std::string& name) {
    const size_t stations = static_cast<size_t>(highest);
    series.hasData.assign(stations, 0);
    series.times.assign(stations, {});
    series.values.assign(stations, {});
    series.columns.assign(stations, kind.columns);
    series.depths.assign(stations, {});
    for (StationCut& cut : cuts) {
        const size_t k = static_cast<size_t>(cut.station - 1);
        const size_t n = cut.times.size();
        int32_t columns = kind.columns;
        if (kind.evaporation) {
            // The depths of the classes from the station's depth line.
            std::array<float, kMaxColumns> depth{};
            if (cut.hasDepthLine) {
                depth = cut.depth;
            } else {
                int32_t shown = 0;
                CATMESS("INPUT", 916, CatValues{}, shown);
                errorMark = true;
                depth = firstValues;
            }
            if (n == 0) {
                int32_t shown = 0;
                CATMESS("INPUT", 900, CatValues{}, shown);
                errorMark = true;
            }
            columns = 1;
            for (size_t c = 1; c < kMaxColumns; ++c)
                if (depth[c] > 0.0f) ++columns;
            for (int32_t c = 1; c < columns; ++c) {
                if (!(depth[static_cast<size_t>(c - 1)] < depth[static_cast<size_t>(c)])) {
                    // Named at the station's depth line, by the first class
                    // whose depth does not rise.
                    const bool english = INSTALL.language == 1;
                    INPWARAT(889, CatValues{}, name, cut.depthRecord, cut.depthText,
                             kEvaporationValues[static_cast<size_t>(c)],
                             english ? "depths rising from EVAW1 on (m), as many classes as the line gives "
                                       "depths above 0"
                                     : "von EVAW1 an steigende Tiefen (m), so viele Klassen, wie die Zeile Tiefen "
                                       "\374ber 0 gibt",
                             status);
                    if (status > 0) {
                        CATERR(kind.routine);
                        return false;
                    }
                    errorMark = true;
                    break;
                }
            }
            series.depths[k].assign(depth.begin(), depth.begin() + columns);
        }
        if (n == 1) {
            int32_t shown = 0;
            CATMESS("INPUT", 630, CatValues().a("In " + name, 16), shown);
            errorMark = true;
        }
        series.hasData[k] = 1;
        series.columns[k] = columns;
        series.times[k] = std::move(cut.times);
        if (static_cast<size_t>(columns) == width) {
            series.values[k] = std::move(cut.values);
        } else {
            // The classes in use of each time.
            std::vector<float>& v = series.values[k];
            v.resize(n * static_cast<size_t>(columns));
            for (size_t i = 0; i < n; ++i)
                std::copy_n(cut.values.begin() + static_cast<long>(i * width), columns,
                            v.begin() + static_cast<long>(i * static_cast<size_t>(columns)));
            cut.values = {};
        }
        // Order of the times; the climate's shortest interval bounds the
        // largest initial time step.
        const std::vector<float>& t = series.times[k];
        const std::vector<double>& exact = cut.exactTimes;
        for (size_t i = 1; i < n; ++i) {
            if (t[i - 1] >= t[i]) {
                // Named by the station, then the table's time field and what
                // it allows.
                const bool english = INSTALL.language == 1;
                notIncreasing((english ? "station " : "Station ") + std::to_string(cut.station), t[i]);
                ERRORLOGMOD::OUTMESS(placeLineOf(name, 0, timeColumn().name, "."));
                ERRORLOGMOD::OUTMESS(allowedLine(english ? "times rising within a station (IKLIM), each record of a "
                                                           "station later than the one before"
                                                         : "innerhalb einer Station (IKLIM) steigende Zeiten, jeder "
                                                           "Satz einer Station sp\xE4ter als der vor ihm"));
                errorMark = true;
            } else if (!kind.evaporation) {
                const auto dt = static_cast<float>(exact[i] - exact[i - 1]);
                if (dt < MODEL_TIME.dtInitialMax)
                    MODEL_TIME.dtInitialMax = MODEL_TIME.timeUnit == 6 ? std::max(dt, 86400.0f) : dt;
            }
        }
        toRates(series.values[k], static_cast<size_t>(columns), exact);
    }
    return true;
}

// The shared reader: the records of each station as the table gives them,
// cut to the period when the station's records end, then the series per
// station. Fills `into`; status 0, -1 after reported table errors, above 0
// on failure. built tells whether the series were built (they stay in
// place with status -1 after messages of the build).
void readStations(const SeriesKind& kind, int32_t entry, StationSeries& into, bool errorMark, bool& built,
                  int32_t& status) {
    status = 0;
    built = false;
    StationRead read(kind, errorMark, status);
    read.calendar = MODEL_TIME.timeUnit == 6;
    read.width = static_cast<size_t>(kind.columns);
    InputTable table = tableOfEntry(kind.routine, entry);
    // Records are read one after the other, once: the table streams.
    table.stream = true;
    if (!read.requestFields(table)) return CATERR(kind.routine);
    const std::string name = FIXEDTEXT::trimRight(table.name);
    try {
        READTABLE(
            table, [&](int32_t&) { read.withStation = DBASE::DBFIELDL("iklim") > 0; },
            [&](int32_t, int32_t&) { read.record(); }, status);
        if (status <= 0) read.closeStation();
    } catch (const std::bad_alloc& e) {
        TABLEABANDON();
        return outOfMemory(kind.routine, e, status);
    }
    if (status > 0) return;
    if (table.rejected > 0) read.errorMark = true;
    if (read.errorMark) {
        status = -1;
        return;
    }
    StationSeries series;
    try {
        if (!read.buildSeries(series, name)) return;
    } catch (const std::bad_alloc& e) {
        return outOfMemory(kind.routine, e, status);
    }
    series.read = true;
    into = std::move(series);
    built = true;
    status = read.errorMark ? -1 : 0;
}

}  // namespace

void RECHARGECLIMATEBALANCE() {
    const ClimateTimeGrid& grid = CLIMATE_TIME_GRID;
    const size_t n = grid.times.size();
    if (n == 0) return;  // no series: nothing to weigh
    const double tol = MODEL_TIME.tolerance;
    auto balance = [&](size_t m) {
        return static_cast<double>(CLIMATE_STATIONS.value(grid.station, m + 1, 1)) -
               static_cast<double>(CLIMATE_STATIONS.value(grid.station, m + 1, 2));
    };
    double mean = 0.0;
    for (size_t m = 0; m < n; ++m) mean += balance(m);
    mean /= static_cast<double>(n);
    for (T_GWFU& f : RECHARGE_FUNCTIONS.records) {
        const size_t rows = std::min(static_cast<size_t>(std::max(f.rows, 0)), f.times.size());
        if (rows < 1) continue;
        f.climaticBalance.assign(rows, static_cast<float>(mean));
        for (size_t a = 0; a + 1 < rows; ++a) {
            double total = 0.0, sum = 0.0;
            for (size_t k = 0; k + 1 < n; ++k) {
                const double g = grid.times[k];
                if (f.times[a] < g + tol && g + tol < f.times[a + 1]) {
                    const double d = grid.times[k + 1] - g;
                    total += d;
                    sum += balance(k) * d;
                } else if (total > 0.0) {
                    break;
                }
            }
            f.climaticBalance[a] = static_cast<float>(total != 0.0 ? sum / total : mean);
        }
        if (rows > 1) f.climaticBalance[rows - 1] = f.climaticBalance[rows - 2];
        // Functions of numbered columns: the rate above the first depth.
        if (RECHARGE_FUNCTIONS.withoutFactorFields) f.above = f.climaticBalance;
    }
}

namespace {

// The series of the climate grid's station in "gwfuc" and "gwfun" for the
// soil-water balance: "gwfun"(1..3, i) the time and the two rates,
// "gwfuc"(1..2, 1) its first row and row count (the series is the climate
// function in column 1 of a "gwfuc" of 4 columns).
void climateArrays(int32_t& status) {
    const ClimateTimeGrid& grid = CLIMATE_TIME_GRID;
    const int32_t n = static_cast<int32_t>(grid.times.size());
    if (n < 1) return;
    std::vector<float> rows(3 * static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
        const size_t at = 3 * static_cast<size_t>(i - 1);
        rows[at] = grid.times[static_cast<size_t>(i - 1)];
        rows[at + 1] = CLIMATE_STATIONS.value(grid.station, static_cast<size_t>(i), 1);
        rows[at + 2] = CLIMATE_STATIONS.value(grid.station, static_cast<size_t>(i), 2);
    }
    std::vector<int32_t> functions(8, 0);
    functions[0] = 1;
    functions[1] = n;
    int32_t index = 0;
    MEMDEF(ARR::gwfuc, MEMORYMOD::kInteger, 4, 2, 4, 0, 0, index, status);
    if (status == 0) MEMWTI(index, functions, status);
    if (status == 0) MEMDEF(ARR::gwfun, MEMORYMOD::kReal, 4, 3, n, 0, 0, index, status);
    if (status == 0) MEMWTR(index, rows, status);
}

}  // namespace

void READKLIM(Folder, Folder, int32_t& entry, int32_t& status) {
    static const SeriesKind kClimate{"readklim", 2, false};
    bool built = false;
    readStations(kClimate, entry, CLIMATE_STATIONS, false, built, status);
    if (status > 0 || !built) return;
    const int32_t buildStatus = status;
    // The climate time grid: the lowest-numbered station with a series.
    CLIMATE_TIME_GRID = ClimateTimeGrid{};
    for (int32_t s = 1; s <= static_cast<int32_t>(CLIMATE_STATIONS.hasData.size()); ++s) {
        if (!CLIMATE_STATIONS.holds(s)) continue;
        const std::vector<float>& t = CLIMATE_STATIONS.times[static_cast<size_t>(s - 1)];
        CLIMATE_TIME_GRID.station = s;
        CLIMATE_TIME_GRID.times.assign(t.begin(), t.begin() + static_cast<long>(std::min(t.size(), kClimateGridTimes)));
        if (t.size() > kClimateGridTimes) {
            // The grid holds no more: the run would end without climate.
            int32_t shown = 0;
            INPWAR(640, CatValues{}, shown);
            if (shown > 0) {
                status = shown;
                CATERR("readklim");
                return;
            }
            status = -1;
        }
        break;
    }
    if (RECHARGE_FUNCTIONS.dated) RECHARGECLIMATEBALANCE();
    RECHARGE_FUNCTIONS.climateRead = true;
    int32_t defined = 0;
    climateArrays(defined);
    if (defined > 0) {
        status = defined;
        CATERR("readklim");
        return;
    }
    if (buildStatus < 0) status = -1;
}

void READEVAW(Folder, Folder, int32_t& entry, int32_t& status) {
    static const SeriesKind kEvaporation{"readevaw", kMaxColumns, true};
    status = 0;
    bool errorMark = false;
    if (!CLIMATE_STATIONS.read) {
        INPWAR(888, CatValues{}, status);
        if (status > 0) {
            CATERR("readevaw");
            return;
        }
        errorMark = true;
    }
    bool built = false;
    readStations(kEvaporation, entry, EVAPORATION_SERIES, errorMark, built, status);
}
