// The recharge functions ("#gwfunc", READGWFU) and the recharge time
// factors ("#gwfzei", READGWFZ).
//
// A recharge function gives, for every time row, one recharge rate per
// depth class of the water table below ground. The table has the fields
// "gwfn" and "gwff" (two rates per row; the third class takes the second
// rate) or the numbered columns "gwn1" to "gwn3" and as many of "gwn4" to
// "gwn10" as follow one another (one rate per class); the rates are given
// in 1e-9 m/s. The records of one function (field "igwf") stand together;
// a block's first record may be undated and then gives the depths of its
// classes. In the numbered layout the rate above the first depth is the
// climatic water balance of the climate table, which its reader gives every
// time row of the functions.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "recharge_input.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_reader.h"
#include "subinp_readers.h"

namespace {

constexpr int32_t kMaxRows = 60000;
constexpr size_t kMaxFactors = 5000;

// The time of the record read last in model seconds (the time column at
// slot `slot`); false when the record has none: a time of exactly 0 in a
// time unit, or a blank date.
bool recordTime(int32_t slot, double& t) {
    const auto& field = INPUTFIELDS::field(slot);
    if (MODEL_TIME.timeUnit == 6) {
        std::string date = FIXEDTEXT::fit(field.textValue, 10);
        if (date.compare(0, 2, "  ") == 0) return false;
        t = 0.0;
        GEODATD(date, t, 1);
        return true;
    }
    t = field.realValue * timeUnitFactor(MODEL_TIME.timeUnit);
    return t != 0.0;
}

// One block of records of a function.
struct Block {
    int32_t number = 0;
    bool any = false;  // a record of the block was met
    std::vector<float> depths;
    std::vector<double> times;
    std::vector<std::vector<float>> rates;
    size_t rows = 0;  // rows in use (the count restarts after 60000)
    bool depthsGiven = false;  // the block's first record was its depth record
    int32_t lastRecord = 0;    // the block's last record (from 1) and its text
    std::string lastText;
};

constexpr std::string_view kNumbered[10] = {"gwn1", "gwn2", "gwn3", "gwn4", "gwn5",
                                            "gwn6", "gwn7", "gwn8", "gwn9", "gwn10"};

// What the steps of READGWFU share: the table's layout and field slots, the
// function records and the block being read.
struct FunctionRead {
    explicit FunctionRead(int32_t& s) : status(s) {}
    int32_t& status;
    bool warned = false;
    bool twoValues = false;  // the layout with "gwfn" and "gwff"
    int32_t K = 3;           // rates per row
    InputTable table{};
    // The fields: igwf, the time column, the rates ("gwfn" and "gwff", or
    // "gwn1" to "gwnK"), com; built for the table's layout.
    INPUTFIELDS::Fields fields{""};
    int32_t numberSlot = 0, timeSlot = 0;
    std::vector<int32_t> rateSlots;
    int32_t F = 0;  // the highest function number
    std::vector<T_GWFU> records;
    double S = 0.0, E = 0.0, tol = 0.0;
    bool stop = false;  // a function given in two blocks ends the reading
    Block block;

    bool warning(int32_t number, const CatValues& values, int32_t& s) {
        INPWAR(number, values, s);
        warned = true;
        return s <= 0;
    }
    // A warning about a field of the record read last and what it allows.
    bool warning(int32_t number, std::string_view field, const std::string& allowed, int32_t& s) {
        INPWAR(number, CatValues{}, field, allowed, s);
        warned = true;
        return s <= 0;
    }
    bool layout(int32_t entry);
    bool requestFields();
    std::vector<float> values() const;
    void defaults(Block& b) const;
    bool store(Block& b, int32_t& s);
    bool depthRecord(std::vector<float>& v, bool& timed, double& t, bool& done, int32_t& s);
    bool record(int32_t record, int32_t& s);
    bool finish();
    std::string recordText() const;
};

// The text of the record read last for its record line: a blank date
// written as zeros (as ogr2ogr writes an empty date) shown blank, so that
// it does not run into the number before it.
std::string FunctionRead::recordText() const {
    std::string text = DBASE::CURRENT_RECORD;
    if (MODEL_TIME.timeUnit != 6) return text;
    const FieldRequest time = timeColumn();
    const int32_t at = DBASE::DBPOSITION(time.name), width = DBASE::DBFIELDL(time.name);
    if (at < 1 || width < 1 || static_cast<size_t>(at - 1 + width) > text.size()) return text;
    const std::string_view date(text.data() + at - 1, static_cast<size_t>(width));
    if (date.find_first_not_of('0') == std::string_view::npos)
        text.replace(static_cast<size_t>(at - 1), static_cast<size_t>(width), static_cast<size_t>(width), ' ');
    return text;
}

// The layout: with "gwfn" and "gwff" two rates, else the numbered columns
// as many as follow one another from "gwn4" on.
bool FunctionRead::layout(int32_t entry) {
    const std::string path = entryTablePath(entry);
    DBASE::DBOPENR(path, status);
    if (status > 0) return false;
    twoValues = DBASE::DBFIELDL("gwfn") > 0 && DBASE::DBFIELDL("gwff") > 0;
    if (!twoValues)
        while (K < 10 && DBASE::DBFIELDL(kNumbered[K]) > 0) ++K;
    DBASE::DBCLOS(status);
    return status <= 0;
}

// The fields of the layout, requested; false after a fault of the list.
bool FunctionRead::requestFields() {
    fields = INPUTFIELDS::Fields(table.name);
    const FieldRequest time = timeColumn();
    fields.add("igwf", kFieldInteger, true);
    fields.add(time.name, time.type, time.required);
    if (twoValues) {
        fields.add("gwfn", kFieldReal, true);
        fields.add("gwff", kFieldReal, true);
    } else {
        for (int32_t k = 0; k < K; ++k) fields.add(kNumbered[k], kFieldReal, k < 3);
    }
    fields.add("com", kFieldText, false);
    numberSlot = fields.slot("igwf", status);
    timeSlot = fields.slot(time.name, status);
    if (twoValues) {
        rateSlots = {fields.slot("gwfn", status), fields.slot("gwff", status)};
    } else {
        for (int32_t k = 0; k < K; ++k) rateSlots.push_back(fields.slot(kNumbered[k], status));
    }
    if (status > 0) return false;
    INPUTFIELDS::request(table, fields);
    return true;
}

// The K rates of the record read last; in the layout of two rates the
// classes after the first take the second.
std::vector<float> FunctionRead::values() const {
    std::vector<float> v(static_cast<size_t>(K));
    for (int32_t k = 0; k < K; ++k) {
        const int32_t slot = rateSlots[std::min(static_cast<size_t>(k), rateSlots.size() - 1)];
        v[static_cast<size_t>(k)] = static_cast<float>(INPUTFIELDS::field(slot).realValue);
    }
    return v;
}

void FunctionRead::defaults(Block& b) const {
    b.depths.assign(static_cast<size_t>(K), 0.0f);
    if (twoValues) {
        b.depths[0] = 0.5f;
        b.depths[1] = 2.5f;
        for (int32_t k = 2; k < K; ++k) b.depths[static_cast<size_t>(k)] = b.depths[static_cast<size_t>(k - 1)] + 0.1f;
    } else {
        b.depths[0] = 0.25f;
        b.depths[1] = 0.5f;
        for (int32_t k = 2; k < K; ++k) b.depths[static_cast<size_t>(k)] = b.depths[static_cast<size_t>(k - 1)] + 0.5f;
    }
}

// Stores a finished block into the record of its function.
// A function without a dated record after its depth record is refused
// at its block's last record, whichever block it is.
bool FunctionRead::store(Block& b, int32_t& s) {
    if (b.number < 1 || b.number > F) return true;
    T_GWFU& r = records[static_cast<size_t>(b.number - 1)];
    if (r.defined) {
        warning(881, CatValues{}, s);
        if (s <= 0) s = 4;
        stop = true;
        return false;
    }
    if (b.rows == 0) {
        INPWARAT(885, CatValues{}, table.name, b.lastRecord, b.lastText, timeColumn().name,
                 INSTALL.language == 1 ? "a function with at least one dated record after its depth record"
                                       : "eine Funktion mit mindestens einem datierten Satz nach ihrem Tiefensatz",
                 s);
        warned = true;
        if (s > 0) return false;
    }
    b.times.resize(b.rows);
    b.rates.resize(b.rows);
    if (rechargeTimesOutOfOrder(b.number, b.times, table.name)) warned = true;
    r.defined = true;
    r.points = K;
    r.depths = b.depths;
    r.rows = static_cast<int32_t>(b.rows);
    r.times.resize(b.rows);
    r.rates.resize(b.rows * static_cast<size_t>(K));
    for (size_t i = 0; i < b.rows; ++i) {
        r.times[i] = static_cast<float>(b.times[i]);
        for (int32_t k = 0; k < K; ++k)
            r.rates[i * static_cast<size_t>(K) + static_cast<size_t>(k)] =
                static_cast<float>(1e-9 * b.rates[i][static_cast<size_t>(k)]);
    }
    return true;
}

// An undated record: the depths of the block's classes, only as the first
// record of a block. done: the record is dealt with (the result is the row
// rule's); else it is taken as a data record at time 0.
bool FunctionRead::depthRecord(std::vector<float>& v, bool& timed, double& t, bool& done, int32_t& s) {
    done = true;
    // Only the first record of a block gives its depths: a later record
    // without time is passed over.
    if (block.rows > 0 || block.depthsGiven || block.depths.empty() || block.number < 1) return true;
    bool good = true;
    if (twoValues) {
        good = 0.0f <= v[0] && v[0] <= v[1] && v[1] <= 10.0f;
        if (good) {
            block.depths[0] = v[0];
            block.depths[1] = v[1];
            for (int32_t k = 2; k < K; ++k)
                block.depths[static_cast<size_t>(k)] = block.depths[static_cast<size_t>(k - 1)] + 0.1f;
            block.depths.shrink_to_fit();
            block.depthsGiven = true;
            return true;
        }
        if (MODEL_TIME.timeUnit == 6)
            return warning(885, v[0] < 0.0f || v[0] > v[1] ? "GWFN" : "GWFF",
                           INSTALL.language == 1 ? "depths of 0 <= GWFN <= GWFF <= 10 m in a depth record"
                                                 : "Tiefen von 0 <= GWFN <= GWFF <= 10 m in einem Tiefensatz",
                           s);
        // Taken as a data record at time 0.
        timed = true;
        t = 0.0;
        done = false;
        return true;
    }
    for (int32_t k = 1; k < K; ++k)
        if (v[static_cast<size_t>(k)] == 0.0f) v[static_cast<size_t>(k)] = v[static_cast<size_t>(k - 1)] + 0.1f;
    int32_t falling = 0;
    for (int32_t k = 0; k + 1 < K && good; ++k)
        if (v[static_cast<size_t>(k)] > v[static_cast<size_t>(k + 1)]) {
            good = false;
            falling = k + 1;
        }
    if (!good) {
        std::string field(kNumbered[static_cast<size_t>(falling)]);
        const bool english = INSTALL.language == 1;
        if (!warning(885, field,
                     english ? "depths that do not fall from GWN1 on (m; a depth of 0 after GWN1 is the one "
                               "before it + 0.1 m)"
                             : "von GWN1 an nicht fallende Tiefen (m; eine Tiefe 0 nach GWN1 ist die vor ihr "
                               "+ 0,1 m)",
                     s))
            return false;
    }
    block.depths = v;
    block.depthsGiven = true;
    return true;
}

// The row rule of the second pass; false ends the read.
bool FunctionRead::record(int32_t at, int32_t& s) {
    const int32_t number = INPUTFIELDS::field(numberSlot).intValue;
    if (!block.any || number != block.number) {
        if (block.any && !store(block, s)) return false;
        block = Block{};
        block.number = number;
        block.any = true;
        defaults(block);
        if (number < 1) {
            // No function: its records are passed over.
            if (!warning(885, "IGWF", rechargeClassesAllowed(F), s)) return false;
        }
    }
    block.lastRecord = at;
    block.lastText = recordText();
    std::vector<float> v = values();
    double t = 0.0;
    bool timed = recordTime(timeSlot, t);
    if (!timed) {
        bool done = false;
        const bool go = depthRecord(v, timed, t, done, s);
        if (done) return go;
    }
    if (block.number < 1) return true;
    // A data record.
    if (t + tol < S) t = S;
    if (t - tol > E) t = E;
    if (block.rows > 0 && std::fabs(t - block.times[block.rows - 1]) <= tol) {
        if (std::fabs(t - E) <= tol) return true;
        block.times[block.rows - 1] = t;
        block.rates[block.rows - 1] = v;
        return true;
    }
    if (block.rows == static_cast<size_t>(kMaxRows)) {
        if (!warning(640, CatValues{}, s)) return false;
        block.rows = 0;
    }
    if (block.times.size() <= block.rows) {
        block.times.resize(block.rows + 1);
        block.rates.resize(block.rows + 1);
    }
    block.times[block.rows] = t;
    block.rates[block.rows] = v;
    ++block.rows;
    return true;
}

// The last block stored and the functions handed over; false after a
// failure (status positive).
bool FunctionRead::finish() {
    if (block.any) {
        const int32_t number = block.number;
        if (!store(block, status)) return false;
        if (number != F && !warning(881, CatValues{}, status)) return false;
    }
    RechargeFunctions& f = RECHARGE_FUNCTIONS;
    f.allocated = true;
    f.records = std::move(records);
    f.withoutFactorFields = !twoValues;
    f.dated = true;
    // Climate read before: the water balance of the function rows now.
    if (f.climateRead) RECHARGECLIMATEBALANCE();
    status = warned || table.rejected > 0 ? -1 : 0;
    return true;
}

}  // namespace

void READGWFU(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    FunctionRead read(status);
    const int32_t assigned = rechargeClassCount();
    if (assigned <= 0) {
        rechargeClassesMissing(entry, status);
        if (status > 0) return CATERR("readgwfu");
        status = -1;
        return;
    }
    if (RECHARGE_FUNCTIONS.allocated) {
        // The series of a lysimeter table (or of a table read before) stay.
        if (read.warning(907, CatValues{}, status)) status = -1;
        else CATERR("readgwfu");
        return;
    }
    if (!read.layout(entry)) return CATERR("readgwfu");
    read.table = tableOfEntry("readgwfu", entry);
    read.table.stream = true;
    if (!read.requestFields()) return CATERR("readgwfu");
    // The first pass: the highest function number.
    read.table.quiet = true;
    READTABLE(
        read.table,
        [&](int32_t, int32_t&) { read.F = std::max(read.F, INPUTFIELDS::field(read.numberSlot).intValue); },
        status);
    if (status > 0) return;
    read.table.quiet = false;
    try {
        read.records.resize(static_cast<size_t>(std::max(read.F, 0)));
    } catch (const std::bad_alloc& e) {
        ERRORLOGMOD::OUTMESS(std::string("Allocation failed: ") + e.what());
        status = 41;
        return CATERR("readgwfu");
    }
    read.S = MODEL_TIME.startTime;
    read.E = MODEL_TIME.runLength;
    read.tol = MODEL_TIME.tolerance;
    try {
        READTABLEUNTIL(read.table, [&](int32_t record, int32_t& s) { return read.record(record, s); }, status);
    } catch (const std::bad_alloc& e) {
        TABLEABANDON();
        ERRORLOGMOD::OUTMESS(std::string("Allocation failed: ") + e.what());
        status = 41;
        return CATERR("readgwfu");
    }
    if (read.stop || status > 0) return;  // the table routines have named the reader
    if (!read.finish()) return CATERR("readgwfu");
}

void READGWFZ(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    // The time factors of the recharge come from this table or from the
    // periods of "#period", never from both: the second of them is refused.
    bool both = false;
    if (MODEL_TIME.periodState == 2) {
        INPWAR(906, CatValues{}, status);
        if (status > 0) return CATERR("readgwfz");
        both = true;
    } else {
        MODEL_TIME.periodState = 1;
    }
    const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(entry)];
    if (FIXEDTEXT::isBlank(e.table)) {
        INPWAR(905, CatValues{}, status);
        if (status > 0) return CATERR("readgwfz");
        status = -1;
        return;
    }
    InputTable table = tableOfEntry("readgwfz", entry);
    table.stream = true;
    // The fields: the time column, faktor, com.
    INPUTFIELDS::Fields fields(table.name);
    const FieldRequest time = timeColumn();
    fields.add(time.name, time.type, time.required);
    fields.add("faktor", kFieldReal, true);
    fields.add("com", kFieldText, false);
    const int32_t timeSlot = fields.slot(time.name, status), factorSlot = fields.slot("faktor", status);
    if (status > 0) return CATERR("readgwfz");
    INPUTFIELDS::request(table, fields);
    const double S = MODEL_TIME.startTime, tol = MODEL_TIME.tolerance;
    bool warned = false;
    std::vector<float> times, factors;
    READTABLE(
        table,
        [&](int32_t, int32_t& s) {
            float t = 0.0f;
            if (!FIELDTIME(timeSlot, t, s)) {
                // A blank or impossible date: the list is given up.
                warned = true;
                if (s > 0) return;
                t = 0.0f;
            }
            const float factor = static_cast<float>(INPUTFIELDS::field(factorSlot).realValue);
            if (factor < 0.0f || factor > 1000.0f) {
                INPWAR(905, CatValues{}, "FAKTOR", allowedRange(0.0, 1000.0), s);
                if (s > 0) return;
                warned = true;
            }
            if (static_cast<double>(t) <= S + tol) {
                times.assign(1, static_cast<float>(S));
                factors.assign(1, factor);
                return;
            }
            if (times.size() == kMaxFactors) {
                INPWAR(640, CatValues{}, s);
                if (s > 0) return;
                warned = true;
                times.clear();
                factors.clear();
            }
            times.push_back(t);
            factors.push_back(factor);
        },
        status);
    if (status > 0) return;
    if (warned || table.rejected > 0) {
        times.clear();
        factors.clear();
    }
    RECHARGE_FACTOR_SERIES.times = times;
    RECHARGE_FACTOR_SERIES.factors = factors;
    RECHARGE_TIMES.mode = times.empty() ? 0 : 1;
    RECHARGE_TIMES.count = static_cast<int32_t>(times.size());
    RECHARGE_TIMES.times = times;
    status = both || warned || table.rejected > 0 ? -1 : 0;
}
