// The lysimeter table ("#lysime", READLYSI): per recharge class a series of
// entry times with two recharge rates each, the rate of shallow
// groundwater (the climatic water balance of the climate station over the
// entry's interval) and the rate of deep groundwater (the measured
// percolation over the interval), and the two depth points between which
// the flow step interpolates. The series go into the recharge-class series
// records (recharge_input.h); an entry may carry the concentrations of the
// solutes in the recharge water.
//
// The records of a class stand together: first its undated records (depth
// points in m: the first is d1, a later one d2), then its dated records in
// ascending time, which may begin before and end after the simulation
// period. The last record before the period is put in front of a class's
// entries when its first entry lies after the start; the first record
// after the period (once the class has two entries) is appended when the
// last entry lies before the end.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "build_input.h"
#include "foundation/base/caterror.h"
#include "climate_stations.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "recharge_input.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_reader.h"
#include "subinp_readers.h"

namespace {

constexpr size_t kMaxEntries = 30000;
constexpr int32_t kMaxSolutes = 15;

// The concentration factor of the run's unit (kg/m3, g/l, mg/l, µg/l,
// mmol/l, mol/l).
double unitFactor() {
    switch (MODEL_TIME.densityUnit) {
        case 3:
            return 0.001;
        case 4:
            return 0.000001;
        default:
            return 1.0;
    }
}

// A remembered record before or after the period.
struct Outside {
    bool present = false;
    double time = 0.0;
    double amount = 0.0;
};

// The class being read.
struct ClassSeries {
    int32_t number = 0;  // 0: none, or a class that is not stored
    bool stored = false; // a class number from 1 to the class count
    std::vector<double> times, amounts;
    std::vector<float> concentrations;  // solutes per entry
    size_t count = 0;                   // entries in use (the count restarts after 30000)
    bool depthGiven = false;
    float d1 = 0.5f, d2 = 2.5f;
    Outside before, after;
};

// The climatic water balance of the climate grid's station over [a, b): the
// length-weighted mean of its climate steps that start inside, else the
// plain mean of all of them.
double climaticBalance(double a, double b) {
    const ClimateTimeGrid& grid = CLIMATE_TIME_GRID;
    const size_t n = grid.times.size();
    auto balance = [&](size_t m) {  // 1-based
        return static_cast<double>(CLIMATE_STATIONS.value(grid.station, m, 1)) -
               static_cast<double>(CLIMATE_STATIONS.value(grid.station, m, 2));
    };
    double weights = 0.0, sum = 0.0;
    for (size_t m = 1; m + 1 <= n; ++m) {
        const double c = grid.times[m - 1];
        if (a <= c && c < b) {
            const double w = grid.times[m] - c;
            weights += w;
            sum += w * balance(m);
        }
    }
    if (weights > 0.0) return sum / weights;
    double mean = 0.0;
    for (size_t m = 1; m <= n; ++m) mean += balance(m);
    return n > 0 ? mean / static_cast<double>(n) : 0.0;
}

// What the steps of READLYSI share: the run's counts and settings, the
// table's field slots, the class records and the class being read.
struct LysimeterRead {
    explicit LysimeterRead(int32_t& s) : status(s) {}
    int32_t& status;
    int32_t classes = 0, solutes = 0;
    bool pH = false;
    double factor = 1.0, S = 0.0, E = 0.0, tol = 0.0;
    std::vector<T_GWFU> records;
    InputTable table{};
    // The fields: igwf, the time column, gwn, per solute its concentration
    // and its power of ten ("mig" + number, "mig" + number + "e"), com.
    INPUTFIELDS::Fields fields{""};
    int32_t numberSlot = 0, timeSlot = 0, amountSlot = 0;
    std::vector<std::array<int32_t, 2>> soluteSlots;
    bool warned = false, present = false, beyond = false;
    // The record of a class beyond the class count, and its class.
    int32_t beyondRecord = 0, beyondClass = 0;
    std::string beyondText;
    int32_t lastClass = 0;  // the class of the table's last record
    ClassSeries current;
    std::vector<float> concentrations;

    bool warning(int32_t number, const CatValues& values) {
        INPWAR(number, values, status);
        if (status > 0) {
            CATERR("readlysi");
            return false;
        }
        return true;
    }
    bool requestFields();
    bool finish(ClassSeries& c);
    bool store(const ClassSeries& c);
    void close(ClassSeries& c) {
        if (finish(c) && status <= 0) store(c);
    }
    double rowTime(bool& dated) const;
    void rowConcentrations();
    bool nextClass(int32_t number, int32_t& s);
    void depthRecord(ClassSeries& c, double amount, int32_t& s);
    void entry(ClassSeries& c, double t, double amount, int32_t& s);
    void record(int32_t& s);
    void end();
};

bool LysimeterRead::requestFields() {
    fields = INPUTFIELDS::Fields(table.name);
    const FieldRequest time = timeColumn();
    fields.add("igwf", kFieldInteger, true);
    fields.add(time.name, time.type, time.required);
    fields.add("gwn", kFieldReal, true);
    for (int32_t j = 1; j <= solutes; ++j) {
        const std::string mig = "mig" + std::to_string(j);
        fields.add(mig, kFieldReal, false);
        fields.add(mig + "e", kFieldInteger, false);
    }
    fields.add("com", kFieldText, false);
    numberSlot = fields.slot("igwf", status);
    timeSlot = fields.slot(time.name, status);
    amountSlot = fields.slot("gwn", status);
    for (int32_t j = 1; j <= solutes; ++j) {
        const std::string mig = "mig" + std::to_string(j);
        soluteSlots.push_back({fields.slot(mig, status), fields.slot(mig + "e", status)});
    }
    if (status > 0) return false;
    INPUTFIELDS::request(table, fields);
    return true;
}

// Steps 5.1 to 5.4 of a class; false when nothing is to be stored.
bool LysimeterRead::finish(ClassSeries& c) {
    if (c.number == 0) return false;
    if (c.count == 0) {
        if (!warning(901, CatValues{})) return false;
        warned = true;
        return false;
    }
    c.times.resize(c.count);
    c.amounts.resize(c.count);
    c.concentrations.resize(c.count * static_cast<size_t>(solutes));
    const std::vector<float> firstColumn(c.concentrations.begin(), c.concentrations.begin() + solutes);
    if (c.before.present && c.times.front() > S) {
        // The entry before the period carries the concentrations of the
        // first entry.
        c.times.insert(c.times.begin(), c.before.time);
        c.amounts.insert(c.amounts.begin(), c.before.amount);
        c.concentrations.insert(c.concentrations.begin(), firstColumn.begin(), firstColumn.end());
    }
    if (c.after.present && c.times.back() < E) {
        const std::vector<float> lastColumn(c.concentrations.end() - solutes, c.concentrations.end());
        c.times.push_back(c.after.time);
        c.amounts.push_back(c.after.amount);
        c.concentrations.insert(c.concentrations.end(), lastColumn.begin(), lastColumn.end());
    }
    if (c.times.size() == 1) {
        if (!warning(908, CatValues().i(c.number))) return false;
        warned = true;
    }
    if (rechargeTimesOutOfOrder(c.number, c.times, table.name)) warned = true;
    return c.stored;
}

// Steps 5.6 to 5.8: the class's record.
bool LysimeterRead::store(const ClassSeries& c) {
    T_GWFU& r = records[static_cast<size_t>(c.number - 1)];
    if (r.defined) {
        ERRORLOGMOD::OUTMESS("Attempting to allocate already allocated variable");
        status = 151;
        CATERR("readlysi");
        return false;
    }
    const size_t h = c.times.size();
    r.defined = true;
    r.points = 2;
    r.depths = {c.d1, c.d2};
    r.rows = static_cast<int32_t>(h);
    r.times.resize(h);
    r.rates.assign(2 * h, 0.0f);
    for (size_t k = 0; k < h; ++k) {
        r.times[k] = static_cast<float>(c.times[k]);
        if (k + 1 < h) {
            r.rates[2 * k] = static_cast<float>(climaticBalance(c.times[k], c.times[k + 1]));
            r.rates[2 * k + 1] = static_cast<float>(0.001 * c.amounts[k] / (c.times[k + 1] - c.times[k]));
        } else if (h > 1) {
            r.rates[2 * k] = r.rates[2 * k - 2];
            r.rates[2 * k + 1] = r.rates[2 * k - 1];
        }
    }
    if (solutes > 0) r.concentrations = c.concentrations;
    return true;
}

// The time of the record read last in model seconds; undated records
// carry depth points.
double LysimeterRead::rowTime(bool& dated) const {
    const DBASE::Request& time = INPUTFIELDS::field(timeSlot);
    double t = 0.0;
    dated = true;
    if (MODEL_TIME.timeUnit == 6) {
        std::string date = FIXEDTEXT::fit(time.textValue, 10);
        dated = date.compare(0, 2, "  ") != 0;
        if (dated) GEODATD(date, t, 1);
    } else {
        t = time.realValue * timeUnitFactor(MODEL_TIME.timeUnit);
        dated = t != 0.0;
    }
    return t;
}

// The solutes' concentrations of the record read last.
void LysimeterRead::rowConcentrations() {
    for (int32_t j = 0; j < solutes; ++j) {
        const auto& [mantissa, power] = soluteSlots[static_cast<size_t>(j)];
        double c = INPUTFIELDS::field(mantissa).realValue;
        if (c > 0.0) present = true;
        const int32_t e = INPUTFIELDS::field(power).intValue;
        if (e != 0) c *= std::pow(10.0, e);
        if (pH && j == solutes - 1) {
            c = TransportSettings::hydrogenIon(c);
        } else {
            c *= factor;
        }
        concentrations[static_cast<size_t>(j)] = static_cast<float>(c);
    }
}

// A record of another class than the one being read: that one closed, the
// new one begun; false when the record is not to be taken further.
bool LysimeterRead::nextClass(int32_t number, int32_t& s) {
    close(current);
    if (status > 0) return false;
    current = ClassSeries{};
    current.number = number;
    current.stored = number >= 1 && number <= classes;
    if (number > classes) {
        // A class beyond the class count: neither it nor the records after
        // it are stored (the end reports 880 with this record).
        beyond = true;
        beyondRecord = INPUTPLACE().record;
        beyondText = FIXEDTEXT::trimRight(DBASE::CURRENT_RECORD);
        beyondClass = number;
        return false;
    }
    if (number < 0) {
        // A negative class is no class.
        INPWAR(901, CatValues{}, "IGWF", rechargeClassesAllowed(classes), s);
        if (s > 0) return false;
        warned = true;
        current.number = 0;
    }
    return true;
}

// An undated record: a depth point of the class.
void LysimeterRead::depthRecord(ClassSeries& c, double amount, int32_t& s) {
    if (amount < 0.0 || amount > 5.0) {
        INPWAR(901, CatValues{}, "GWN", allowedRange(0.0, 5.0), s);
        if (s > 0) return;
        warned = true;
    }
    if (c.count == 0 && !c.depthGiven) {
        c.d1 = static_cast<float>(amount);
    } else {
        if (!(amount > c.d1)) {
            INPWAR(901, CatValues{}, "GWN", allowedAbove(c.d1), s);
            if (s > 0) return;
            warned = true;
        }
        c.d2 = static_cast<float>(amount);
    }
    c.depthGiven = true;
}

// A dated record: before the period, after it, or an entry of the class.
void LysimeterRead::entry(ClassSeries& c, double t, double amount, int32_t& s) {
    if (t < S - tol) {
        c.before = {true, t, amount};
        return;
    }
    if (t > E + tol && c.count >= 2) {
        if (!c.after.present) c.after = {true, t, amount};
        return;
    }
    if (c.count == kMaxEntries) {
        INPWAR(640, CatValues{}, s);
        if (s > 0) return;
        warned = true;
        c.count = 0;
    }
    const size_t k = c.count++;
    if (c.times.size() < c.count) {
        c.times.resize(c.count);
        c.amounts.resize(c.count);
        c.concentrations.resize(c.count * static_cast<size_t>(solutes));
    }
    c.times[k] = t;
    c.amounts[k] = amount;
    std::copy(concentrations.begin(), concentrations.end(),
              c.concentrations.begin() + static_cast<long>(k * static_cast<size_t>(solutes)));
}

// The row rule.
void LysimeterRead::record(int32_t& s) {
    bool dated = true;
    const double t = rowTime(dated);
    const double amount = INPUTFIELDS::field(amountSlot).realValue;
    rowConcentrations();
    const int32_t number = INPUTFIELDS::field(numberSlot).intValue;
    lastClass = number;
    if (beyond) return;
    if (number != current.number && !nextClass(number, s)) return;
    if (current.number == 0) return;
    if (!dated) return depthRecord(current, amount, s);
    entry(current, t, amount, s);
}

// The end of the table: the last class, and the series handed over.
void LysimeterRead::end() {
    if (table.rejected > 0) warned = true;
    if (beyond || current.number != classes) {
        // Named at the class beyond the class count, or for the table as a
        // whole whose last class is not the highest.
        const bool english = INSTALL.language == 1;
        const std::string allowed =
            rechargeClassesAllowed(classes) +
            (english ? ", each class's records together, the classes in ascending order up to the last, " +
                           std::to_string(classes)
                     : ", die S\xE4tze jeder Klasse beieinander, die Klassen aufsteigend bis zur letzten, " +
                           std::to_string(classes));
        if (beyond)
            INPWARAT(880, CatValues{}, table.name, beyondRecord, beyondText, "IGWF", allowed, status);
        else
            INPWARAT(880, CatValues{}, table.name, 0, "", "IGWF", allowed, status);
        if (status > 0) return CATERR("readlysi");
        INPWARLINE(beyond ? (english ? " Class " + std::to_string(beyondClass) +
                                           " lies beyond the model's classes: neither its records nor those after "
                                           "it are read."
                                     : " Die Klasse " + std::to_string(beyondClass) +
                                           " liegt jenseits der Klassen des Modells: weder ihre S\xE4tze noch die "
                                           "nach ihr werden gelesen.")
                          : (english ? " The table ends with class " + std::to_string(lastClass) +
                                           ", not with the model's last class " + std::to_string(classes) + "."
                                     : " Die Tabelle endet mit der Klasse " + std::to_string(lastClass) +
                                           ", nicht mit der letzten Klasse des Modells " + std::to_string(classes) +
                                           "."));
        warned = true;
    }
    const bool keep = !beyond && finish(current);
    if (status > 0) return;
    if (!warned && keep && !store(current)) return;
    if (!present)
        for (T_GWFU& r : records) r.concentrations.clear();
    RechargeFunctions& f = RECHARGE_FUNCTIONS;
    f.allocated = true;
    f.records = std::move(records);
    f.lysimeter = true;
    f.concentrationsPresent = present && solutes > 0;
    f.solutes = solutes;
    status = warned ? -1 : 0;
}

}  // namespace

void READLYSI(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    LysimeterRead read(status);
    read.classes = rechargeClassCount();
    // Preconditions.
    if (read.classes < 1) {
        rechargeClassesMissing(entry, status);
        if (status > 0) return CATERR("readlysi");
        status = -1;
        return;
    }
    if (CLIMATE_TIME_GRID.times.empty()) {
        if (read.warning(888, CatValues{})) status = -1;
        return;
    }
    if (RECHARGE_FUNCTIONS.allocated) {
        if (read.warning(907, CatValues{})) status = -1;
        return;
    }
    read.solutes = std::clamp(RUN.control.transport.nrho, 0, kMaxSolutes);
    read.pH = RUN.control.transport.pHLast();
    read.factor = unitFactor();
    try {
        read.records.resize(static_cast<size_t>(read.classes));
    } catch (const std::bad_alloc& e) {
        ERRORLOGMOD::OUTMESS(std::string("Allocation failed: ") + e.what());
        status = 41;
        CATERR("readlysi");
        return;
    }
    read.table = tableOfEntry("readlysi", entry);
    if (!read.requestFields()) return CATERR("readlysi");
    read.S = MODEL_TIME.startTime;
    read.E = MODEL_TIME.runLength;
    read.tol = MODEL_TIME.tolerance;
    read.concentrations.assign(static_cast<size_t>(read.solutes), 0.0f);
    try {
        READTABLE(read.table, [&](int32_t, int32_t& s) { read.record(s); }, status);
    } catch (const std::bad_alloc& e) {
        TABLEABANDON();
        ERRORLOGMOD::OUTMESS(std::string("Allocation failed: ") + e.what());
        status = 41;
        CATERR("readlysi");
        return;
    }
    if (status > 0) return;
    read.end();
}
