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
#include "foundation/tables/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/tables/geoutil.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "recharge_input.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_reader.h"
#include "subinp_readers.h"

namespace {

constexpr int32_t kMaxRows = 60000;
constexpr size_t kMaxFactors = 5000;

// The time of the record read last in model seconds (slot 2); false when
// the record has none: a time of exactly 0 in a time unit, or a blank date.
bool recordTime(double& t) {
    const auto& field = DBASE::REQUEST[2];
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
};

}  // namespace

void READGWFU(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    bool warned = false;
    auto warning = [&](int32_t number, const CatValues& values, int32_t& s) {
        INPWAR(number, values, s);
        warned = true;
        return s <= 0;
    };
    const int32_t assigned = rechargeClassCount();
    if (assigned <= 0) {
        if (warning(880, CatValues{}, status)) status = -1;
        else CATERR("readgwfu");
        return;
    }
    if (RECHARGE_FUNCTIONS.allocated) {
        // The series of a lysimeter table (or of a table read before) stay.
        if (warning(907, CatValues{}, status)) status = -1;
        else CATERR("readgwfu");
        return;
    }
    // The layout: with "gwfn" and "gwff" two rates, else the numbered
    // columns.
    const std::string path = entryTablePath(entry);
    DBASE::DBOPENR(path, status);
    if (status > 0) return CATERR("readgwfu");
    const bool twoValues = DBASE::DBFIELDL("gwfn") > 0 && DBASE::DBFIELDL("gwff") > 0;
    static const char* const kNumbered[10] = {"gwn1", "gwn2", "gwn3", "gwn4", "gwn5",
                                              "gwn6", "gwn7", "gwn8", "gwn9", "gwn10"};
    int32_t K = 3;
    if (!twoValues)
        while (K < 10 && DBASE::DBFIELDL(kNumbered[K]) > 0) ++K;
    DBASE::DBCLOS(status);
    if (status > 0) return CATERR("readgwfu");

    InputTable table = tableOfEntry("readgwfu", entry);
    table.stream = true;
    REQUESTFIELDS(table, {{"igwf", kFieldInteger, true}, timeColumn()});
    if (twoValues) {
        REQUESTFIELD(table, 3, {"gwfn", kFieldReal, true});
        REQUESTFIELD(table, 4, {"gwff", kFieldReal, true});
        REQUESTFIELD(table, 5, {"com", kFieldText, false});
    } else {
        for (int32_t k = 0; k < K; ++k) REQUESTFIELD(table, 3 + k, {kNumbered[k], kFieldReal, k < 3});
        REQUESTFIELD(table, 3 + K, {"com", kFieldText, false});
    }
    // The values of the record read last: K of them.
    auto values = [&]() {
        std::vector<float> v(static_cast<size_t>(K));
        if (twoValues) {
            v[0] = static_cast<float>(DBASE::REQUEST[3].realValue);
            for (int32_t k = 1; k < K; ++k) v[static_cast<size_t>(k)] = static_cast<float>(DBASE::REQUEST[4].realValue);
        } else {
            for (int32_t k = 0; k < K; ++k)
                v[static_cast<size_t>(k)] = static_cast<float>(DBASE::REQUEST[static_cast<size_t>(3 + k)].realValue);
        }
        return v;
    };
    // The first pass: the highest function number.
    int32_t F = 0;
    table.quiet = true;
    READTABLE(table, [&](int32_t, int32_t&) { F = std::max(F, DBASE::REQUEST[1].intValue); }, status);
    if (status > 0) return;
    table.quiet = false;
    std::vector<T_GWFU> records;
    try {
        records.resize(static_cast<size_t>(std::max(F, 0)));
    } catch (const std::bad_alloc& e) {
        ERRORLOGMOD::OUTMESS(std::string("Allocation failed: ") + e.what());
        status = 41;
        return CATERR("readgwfu");
    }
    const double S = MODEL_TIME.startTime, E = MODEL_TIME.runLength, tol = MODEL_TIME.tolerance;
    auto defaults = [&](Block& b) {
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
    };
    bool stop = false;  // a function given in two blocks ends the reading
    // Stores a finished block into the record of its function.
    auto store = [&](Block& b, int32_t& s) {
        if (b.number < 1 || b.number > F) return true;
        T_GWFU& r = records[static_cast<size_t>(b.number - 1)];
        if (r.defined) {
            warning(881, CatValues{}, s);
            if (s <= 0) s = 4;
            stop = true;
            return false;
        }
        b.times.resize(b.rows);
        b.rates.resize(b.rows);
        for (size_t i = 1; i < b.rows; ++i) {
            if (b.times[i] > b.times[i - 1]) continue;
            char label[24];
            std::snprintf(label, sizeof label, "%10d", b.number);
            int32_t shown = 0;
            CATMESS("INPUT", 651, CatValues().a(label, 16).a(rechargeTimeText(b.times[i]), 10), shown);
            warned = true;
            break;
        }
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
    };
    Block block;
    try {
        READTABLEUNTIL(
            table,
            [&](int32_t, int32_t& s) {
                const int32_t number = DBASE::REQUEST[1].intValue;
                if (!block.any || number != block.number) {
                    if (block.any && !store(block, s)) return false;
                    block = Block{};
                    block.number = number;
                    block.any = true;
                    defaults(block);
                    if (number < 1) {
                        // No function: its records are passed over.
                        if (!warning(885, CatValues{}, s)) return false;
                    }
                }
                std::vector<float> v = values();
                double t = 0.0;
                bool timed = recordTime(t);
                if (!timed) {
                    // Depth record: only as the first record of a block.
                    if (block.rows > 0 || block.depths.empty() || block.number < 1) return true;
                    bool good = true;
                    if (twoValues) {
                        good = 0.0f <= v[0] && v[0] <= v[1] && v[1] <= 10.0f;
                        if (good) {
                            block.depths[0] = v[0];
                            block.depths[1] = v[1];
                            for (int32_t k = 2; k < K; ++k)
                                block.depths[static_cast<size_t>(k)] = block.depths[static_cast<size_t>(k - 1)] + 0.1f;
                            block.depths.shrink_to_fit();
                            return true;
                        }
                        if (MODEL_TIME.timeUnit == 6) return warning(885, CatValues{}, s);
                        // Taken as a data record at time 0.
                        timed = true;
                        t = 0.0;
                    } else {
                        for (int32_t k = 1; k < K; ++k)
                            if (v[static_cast<size_t>(k)] == 0.0f) v[static_cast<size_t>(k)] = v[static_cast<size_t>(k - 1)] + 0.1f;
                        for (int32_t k = 0; k + 1 < K; ++k)
                            if (v[static_cast<size_t>(k)] > v[static_cast<size_t>(k + 1)]) good = false;
                        if (!good && !warning(885, CatValues{}, s)) return false;
                        block.depths = v;
                        return true;
                    }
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
            },
            status);
    } catch (const std::bad_alloc& e) {
        TABLEABANDON();
        ERRORLOGMOD::OUTMESS(std::string("Allocation failed: ") + e.what());
        status = 41;
        return CATERR("readgwfu");
    }
    if (stop || status > 0) return;  // the table routines have named the reader
    if (block.any) {
        const size_t rows = block.rows;
        const int32_t number = block.number;
        if (!store(block, status)) return CATERR("readgwfu");
        if (number != F && !warning(881, CatValues{}, status)) return CATERR("readgwfu");
        if (rows == 0 && !warning(885, CatValues{}, status)) return CATERR("readgwfu");
    }
    RechargeFunctions& f = RECHARGE_FUNCTIONS;
    f.allocated = true;
    f.records = std::move(records);
    f.withoutFactorFields = !twoValues;
    f.dated = true;
    // Climate read before: the water balance of the function rows now.
    if (f.climateRead) RECHARGECLIMATEBALANCE();
    status = warned || table.rejected > 0 ? -1 : 0;
}

void READGWFZ(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(entry)];
    if (FIXEDTEXT::isBlank(e.table)) {
        INPWAR(905, CatValues{}, status);
        if (status > 0) return CATERR("readgwfz");
        status = -1;
        return;
    }
    InputTable table = tableOfEntry("readgwfz", entry);
    table.stream = true;
    REQUESTFIELDS(table, {timeColumn(), {"faktor", kFieldReal, true}, {"com", kFieldText, false}});
    const double S = MODEL_TIME.startTime, tol = MODEL_TIME.tolerance;
    bool warned = false;
    std::vector<float> times, factors;
    READTABLE(
        table,
        [&](int32_t, int32_t& s) {
            float t = 0.0f;
            if (!FIELDTIME(1, t, s)) {
                // A blank or impossible date: the list is given up.
                warned = true;
                if (s > 0) return;
                t = 0.0f;
            }
            const float factor = static_cast<float>(DBASE::REQUEST[2].realValue);
            if (factor < 0.0f || factor > 1000.0f) {
                INPWAR(905, CatValues{}, s);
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
    status = warned || table.rejected > 0 ? -1 : 0;
}
