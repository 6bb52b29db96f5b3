// Recharge per finite volume: the effective recharge rate "pavgwnf" of
// every volume from its explicit rate or, where it has none, from depth
// tables per cell or per class, recharge functions by class or the
// soil-water balance; and the column passes that keep recharge and recharge
// classes in one volume per grid column.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/register/arrays.h"
#include "build_services.h"
#include "foundation/base/caterror.h"
#include "divier_data.h"
#include "engine/input/input_walk.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "engine/input/recharge_input.h"
#include "foundation/base/routine.h"
#include "subbld.h"
#include "subbld_work.h"
#include "foundation/base/utilit90.h"

using namespace SUBBLDWORK;

// Rate at the depth d to the water table between points of a rate table:
// the first rate above the first depth, the last beyond the last, else
// interpolated linearly between the two points around d. Two points of
// equal depth give the rate of the first of them.
float rechargeInterpolated(float d, const float* depths, const float* rates, int32_t n) {
    // A table without points gives a rate of 0. The segment search below starts at the second
    // point, so a depth less than the first point would be reckoned along the line of the first
    // segment; both callers settle that case before they call.
    if (n <= 0) return 0.0f;
    for (int32_t j = 1; j < n; ++j) {
        if (!(d <= depths[j])) continue;
        const int32_t k = j - 1;
        // With depths 1 and 3, rates 200 and 100 and d = 2 the denominator is -2 and the rate 200
        // + 100 / -2 * 1 = 150. The tiny addend keeps two points at depth 0 from dividing by zero;
        // at larger equal depths it is lost in rounding, and the test for 0 catches them.
        const float denominator = 1e-10f + depths[k] - depths[k + 1];
        if (denominator == 0.0f) return rates[k];
        return rates[k] + (rates[k] - rates[k + 1]) / denominator * (d - depths[k]);
    }
    // Reached when d lies beyond the last point and also when the table has a single point, as the
    // loop then has no segment to test.
    return rates[n - 1];
}

// Rate from a depth table (7 depths, then 7 rates) and a reduction factor in
// percent that reduces positive rates.
float rechargeTableRate(float d, const float* table, float reduction) {
    float r = 0.0f;
    // The depths outside the table are settled here, so that the interpolation is entered only
    // between the first and the last depth. A table of zeros gives 0 at every depth.
    if (d < table[0]) {
        r = table[7];
    } else if (d > table[6]) {
        r = table[13];
    } else {
        r = rechargeInterpolated(d, table, table + 7, 7);
    }
    // A reduction of 25 turns a rate of 200 into 150, while a rate of -200 stays as it is.
    if (r > 0.0f) r = (1.0f - reduction / 100.0f) * r;
    return std::isfinite(r) ? r : 0.0f;
}

// Rate of a recharge function at the depth d. The caller chooses the rate that holds above the
// first depth, which need not be the first rate of the table; from the last depth on the last rate
// holds. No points, or a result that is not finite, give 0.
float rechargeFunctionRate(float d, const float* depths, const float* rates, int32_t n, float above) {
    if (n <= 0) return 0.0f;
    float value = 0.0f;
    if (d < depths[0]) {
        value = above;
    } else if (d >= depths[n - 1]) {
        value = rates[n - 1];
    } else {
        value = rechargeInterpolated(d, depths, rates, n);
    }
    return std::isfinite(value) ? value : 0.0f;
}

namespace {

// The head of the volumes: of the current step when it exists, else the
// initial head.
bool heads(std::span<float> head, int32_t& status) {
    return readReals(exists(ARR::sovh) ? ARR::sovh : ARR::pavha, head, status);
}

// The explicit recharge rates, zeros when none are given.
bool explicitRates(std::span<float> rates, int32_t& status) {
    if (exists(ARR::pavgwn)) return readReals(ARR::pavgwn, rates, status);
    std::fill(rates.begin(), rates.end(), 0.0f);
    return true;
}

// Whether volume i takes a rate of a recharge variant: thick enough,
// without an explicit rate and with a ground level.
bool takesRate(std::span<const float> dz, std::span<const float> rates, std::span<const float> ground,
               size_t i) {
    // A rate of exactly 0 stands for "none given", so a volume with an explicit 0 is treated like
    // one without a rate.
    return dz[i] > kThin && rates[i] == 0.0f && ground[i] > kNoValueLimit;
}

// The position of a (magnifier, column, row) in the column mask.
size_t maskPosition(int32_t b, int32_t c, int32_t r, int32_t columns) {
    // The magnifier runs fastest, then the column, then the row; b counts from 0 (the main grid),
    // c and r from 1. With 2 magnifiers and 10 columns, b = 1, c = 3, r = 2 gives 1 + 3 * (2 + 10
    // * 1) = 37. The mask therefore needs (magnifiers + 1) * columns * rows bytes.
    return static_cast<size_t>(b) +
           static_cast<size_t>(magnifierCount() + 1) *
               (static_cast<size_t>(c - 1) + static_cast<size_t>(columns) * static_cast<size_t>(r - 1));
}

}  // namespace

// Effective recharge from depth tables given per cell. Ground levels, tables and reduction factors
// are first brought from the cells to the volumes and stored as arrays of the build; PAVGWB then
// reckons the rates from the same work spans. The span tables must hold 14 reals per volume, and a
// failing step leaves the later arrays undefined.
void PAVGWF(std::span<float> z, std::span<float> dz, std::span<float> cells, std::span<float> cellTables,
            std::span<float> ground, std::span<float> tables, std::span<float> reduction,
            std::span<float> rates, std::span<float> head, std::span<const int32_t> divizu, int32_t& status) {
    status = 0;
    const int32_t N = static_cast<int32_t>(divizu.size());
    const size_t n = divizu.size();
    auto fail = [&]() { CATERR("pavgwf"); };
    // 1. - 2. Ground levels more than 0.1 m below the top are raised to it.
    if (!readReals(ARR::divz, z, status) || !readReals(ARR::divdz, dz, status)) return fail();
    PAVRD(ARR::geogel, cells, divizu, ground, status);
    if (status != 0) return fail();
    for (size_t i = 0; i < n; ++i) {
        // A ground level that is not finite becomes "no value", which the limit test in the next
        // lines and the one in PAVGWB both pass over.
        if (!std::isfinite(ground[i])) ground[i] = kNoValue;
        // With a top of 50.0 m a ground level of 49.5 is raised to 50.0, while 49.95 lies within
        // the 0.1 m and stays. Levels above the top are not changed.
        const float top = z[i] + dz[i];
        if (dz[i] > kThin && ground[i] > kNoValueLimit && ground[i] < top - 0.1f) ground[i] = top;
    }
    defineReals(ARR::pavgel, ground.first(n), N, 0, status);
    if (status != 0) return fail();
    // 3.
    PAVRDG(cellTables, divizu, tables, status);
    if (status != 0) return fail();
    int32_t index = 0;
    // The dimensions 7 x 2 x N match the layout of the work span: per volume 7 depths followed by
    // 7 rates, 14 reals in a row.
    MEMDEF(ARR::pavgwf, MEMORYMOD::kReal, 4, 7, 2, N, 0, index, status);
    if (status == 0) MEMWTR(index, tables.first(14 * n), status);
    if (status != 0) return fail();
    // 4.
    PAVRD(ARR::geordf, cells, divizu, reduction, status);
    if (status != 0) return fail();
    defineReals(ARR::pavrdf, reduction.first(n), N, 0, status);
    if (status != 0) return fail();
    // 5.
    if (!heads(head, status)) return fail();
    // Ground, tables and reduction must be complete by now, as PAVGWB reads them from these spans
    // and not from the stored arrays.
    PAVGWB(ground, tables, reduction, head, dz, rates, kThin, status);
    if (status != 0) fail();
}

// Brings the depth tables of the cells to the volumes, grid by grid: the main grid as number 0,
// then every magnifier. After each grid its cells are checked against the volume keys, and at the
// end the outer sub-volumes take the table of their centre. Every way out, failed or not, ends the
// timing begun at the top.
void PAVRDG(std::span<float> cellTables, std::span<const int32_t> divizu, std::span<float> tables,
            int32_t& status) {
    status = 0;
    GEOTIME(1, "pavrdg");
    auto fail = [&]() {
        GEOTIME(2, "pavrdg");
        CATERR("pavrdg");
    };
    CellKeyTable keys;
    if (!keys.build(divizu, status)) return fail();
    // A volume that receives no table keeps 14 zeros, from which rechargeTableRate yields a rate
    // of 0.
    std::fill(tables.begin(), tables.end(), 0.0f);
    for (int32_t b = 0; b <= magnifierCount(); ++b) {
        bool found = false;
        const bool ok =
            gridCells(ARR::geogwf, b, 14, cellTables, divizu, found, status, [&](size_t v, size_t p) {
                std::copy_n(cellTables.begin() + static_cast<std::ptrdiff_t>(p), 14,
                            tables.begin() + static_cast<std::ptrdiff_t>(14 * v));
            });
        if (!ok) return fail();
        if (!found) continue;
        // Every cell that carries a table must be a finite volume.
        const std::string array = b == 0 ? std::string(ARR::geogwf) : variantName(ARR::geogwf, b);
        const Magnifier lu = magnifier(b);
        const int32_t columns = b == 0 ? MODEL_SPOOL.m : lu.ncol, rows = b == 0 ? MODEL_SPOOL.n : lu.nrow;
        const int64_t cellCount = elementCount(array) / 14;
        int32_t reported = 0;
        for (int64_t p = 0; p < cellCount && columns > 0 && rows > 0; ++p) {
            // The second depth tells whether a cell carries a table; the first is not tested, so a
            // table may begin at depth 0.
            if (cellTables[static_cast<size_t>(14 * p + 1)] == 0.0f) continue;
            // The cell number p runs through the columns first, then the rows, then the layers.
            // With 10 columns and 5 rows, p = 57 is column 8, row 1, layer 2.
            const int32_t c = static_cast<int32_t>(p % columns) + 1;
            const int32_t r = static_cast<int32_t>((p / columns) % rows) + 1;
            const int32_t s = static_cast<int32_t>(p / (int64_t{columns} * rows)) + 1;
            if (keys.volume(packCell(b, c, r, s)) != 0) continue;
            CatValues values;
            values.i(b).i(c).i(r).i(s);
            CATMESS("PAVIER", 300, values, reported);
            // The loop goes on after a hit, so that each such cell of this grid is reported before
            // the run is stopped. The 4 makes sure that a message which leaves its status at 0
            // still counts as an error.
            if (reported == 0) reported = 4;
        }
        if (reported != 0) {
            status = reported;
            return fail();
        }
    }
    // This has to follow the loop over all grids, because the table of the centre volume must
    // already be in place when it is copied.
    forOuterSubVolumes([&](size_t v, size_t centre) {
        std::copy_n(tables.begin() + static_cast<std::ptrdiff_t>(14 * centre), 14,
                    tables.begin() + static_cast<std::ptrdiff_t>(14 * v));
    });
    GEOTIME(2, "pavrdg");
}

// Completes the explicit rates with rates from the tables of the volumes and stores the result.
// Explicit rates pass through unchanged and without the reduction; volumes that are too thin or
// have no ground level and no explicit rate end with 0.
void PAVGWB(std::span<const float> ground, std::span<const float> tables, std::span<const float> reduction,
            std::span<float> head, std::span<const float> dz, std::span<float> rates, float thin,
            int32_t& status) {
    status = 0;
    const size_t n = static_cast<size_t>(DIVIERDATA.nvol);
    if (!explicitRates(rates.first(n), status)) return CATERR("pavgwb");
    for (size_t i = 0; i < n; ++i) {
        if (!(dz[i] > thin) || rates[i] != 0.0f || !(ground[i] > kNoValueLimit)) continue;
        // The depth is ground level minus head: 52.0 and 49.5 give 2.5. A head above the ground
        // gives a negative depth, which takes the first rate of a table that begins at 0.
        rates[i] = rechargeTableRate(ground[i] - head[i], &tables[14 * i], reduction[i]);
    }
    defineReals(ARR::pavgwnf, rates.first(n), static_cast<int32_t>(n), 0, status);
    if (status != 0) CATERR("pavgwb");
}

// Effective recharge from depth tables given per recharge class. The input tables and factors are
// moved into arrays of the build and read back from there, and PAVGWBI finds the rates. As the
// input arrays are deleted, the move can be made only once for each input.
void PAVGWFI(std::span<float> ground, std::span<int32_t> classes, std::span<float> head, std::span<float> dz,
             std::span<float> tables, std::span<float> reduction, std::span<float> rates, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("pavgwfi"); };
    // 1. The class tables and reduction factors become the build's own.
    const int32_t K = dimension(ARR::geogwfi, 3);
    int32_t target = 0;
    // The steps of the move hang on the status: a source is deleted only after its copy has
    // succeeded. At least one table is defined even when there are no classes, so that the array
    // has a size.
    MEMDEF(ARR::pavgwfi, MEMORYMOD::kReal, 4, 7, 2, std::max(K, 1), 0, target, status);
    if (status == 0) MEMCOP(MEMORYMOD::required(ARR::geogwfi, status), target, status);
    if (status == 0) MEMDEL(MEMORYMOD::required(ARR::geogwfi, status), status);
    if (status == 0) MEMDEF(ARR::pavrdf, MEMORYMOD::kReal, 4, std::max(K, 1), 0, 0, 0, target, status);
    if (status == 0) MEMCOP(MEMORYMOD::required(ARR::geordf, status), target, status);
    if (status == 0) MEMDEL(MEMORYMOD::required(ARR::geordf, status), status);
    if (status != 0) return fail();
    if (!readReals(ARR::pavgwfi, tables, status) || !readReals(ARR::pavrdf, reduction, status) ||
        !readReals(ARR::pavgela, ground, status) || !readIntegers(ARR::pavgwi, classes, status) ||
        !heads(head, status) || !readReals(ARR::divdz, dz, status))
        return fail();
    // 2. - 4.
    PAVGWBI(ground, classes, head, dz, tables.first(14 * static_cast<size_t>(std::max(K, 0))),
            reduction.first(static_cast<size_t>(std::max(K, 0))), rates, status);
    if (status != 0) fail();
}

// Rates by class: class c uses table and reduction factor c - 1 in the spans, and the number of
// classes is the length of reduction. A table whose seventh depth is 0 counts as no table. Classes
// without a table are gathered over all volumes and listed together; in that case no effective
// rates are stored.
void PAVGWBI(std::span<const float> ground, std::span<const int32_t> classes, std::span<const float> head,
             std::span<const float> dz, std::span<const float> tables, std::span<const float> reduction,
             std::span<float> rates, int32_t& status) {
    status = 0;
    const size_t n = static_cast<size_t>(DIVIERDATA.nvol);
    const int32_t K = static_cast<int32_t>(reduction.size());
    if (!explicitRates(rates.first(n), status)) return CATERR("pavgwbi");
    std::vector<int32_t> missing;
    for (size_t i = 0; i < n; ++i) {
        // Class 0 means that the volume has no class; it keeps its explicit rate or 0 and is not
        // reported.
        if (!takesRate(dz, rates, ground, i) || classes[i] == 0) continue;
        const int32_t c = classes[i];
        // A class beyond the tables is reported like a class without one.
        if (c < 1 || c > K || tables[14 * static_cast<size_t>(c - 1) + 6] == 0.0f) {
            // Each class is listed once, however many volumes carry it.
            if (std::find(missing.begin(), missing.end(), c) != missing.end()) continue;
            // The list holds at most 100 classes. Each further one replaces the last entry, so the
            // list ends with the class noted last.
            if (missing.size() < 100) {
                missing.push_back(c);
            } else {
                missing.back() = c;
            }
            continue;
        }
        const size_t t = 14 * static_cast<size_t>(c - 1);
        rates[i] = rechargeTableRate(ground[i] - head[i], &tables[t], reduction[static_cast<size_t>(c - 1)]);
    }
    if (!missing.empty()) {
        CATMESS("PAVIER", 130, CatValues{}, status);
        if (status == 0) status = 4;
        std::string line;
        for (size_t k = 0; k < missing.size(); ++k) {
            std::string number = std::to_string(missing[k]);
            // Numbers are set right-aligned in 7 characters, ten to a line; a last, shorter line
            // is written too. 23 classes give lines of 10, 10 and 3.
            line += std::string(number.size() < 7 ? 7 - number.size() : 0, ' ') + number;
            if (k % 10 == 9 || k + 1 == missing.size()) {
                CATLIN(line);
                line.clear();
            }
        }
        return CATERR("pavgwbi");
    }
    defineReals(ARR::pavgwnf, rates.first(n), static_cast<int32_t>(n), 0, status);
    if (status != 0) CATERR("pavgwbi");
}

// Effective recharge from functions of depth and time by class. For each class the row valid at
// the given time is found once, before the loop over the volumes; each volume then interpolates in
// that row at its own depth to the water table.
void PAVGWFU(std::span<float> ground, std::span<int32_t> classes, std::span<float> head, std::span<float> dz,
             std::span<float> rates, double time, int32_t& status) {
    status = 0;
    const size_t n = static_cast<size_t>(DIVIERDATA.nvol);
    const RechargeFunctions& f = RECHARGE_FUNCTIONS;
    auto fail = [&]() { CATERR("pavgwfu"); };
    // 1.
    int32_t points = 0;
    // The first defined record sets the number of points per row for all classes; it is also the
    // stride by which the rates of a row are found below.
    for (const T_GWFU& r : f.records) {
        if (!r.defined) continue;
        points = r.points;
        break;
    }
    // 2.
    if (f.withoutFactorFields && !f.climateRead) {
        CATMESS("PAVIER", 200, CatValues{}, status);
        if (status == 0) status = 4;
        return fail();
    }
    if (!readReals(ARR::pavgela, ground, status) || !readIntegers(ARR::pavgwi, classes, status) ||
        !heads(head, status) || !readReals(ARR::divdz, dz, status) || !explicitRates(rates.first(n), status))
        return fail();
    // 3. The current time row of every class.
    const auto t = static_cast<float>(time);
    // Rows count from 1, and 0 marks a class without time rows, which the volume loop reports if a
    // volume needs it.
    std::vector<int32_t> row(f.records.size(), 0);
    for (size_t c = 0; c < f.records.size(); ++c) {
        const T_GWFU& r = f.records[c];
        const int32_t rows = std::min<int32_t>(r.rows, static_cast<int32_t>(r.times.size()));
        if (rows < 1) continue;
        // A row holds up to and including the start of the next one. With row times 0, 100 and
        // 200, time 100 still takes row 1, 150 takes row 2 and 250 row 3; a time before the first
        // row takes row 1.
        int32_t current = rows;
        for (int32_t k = 1; k < rows; ++k) {
            if (t <= r.times[static_cast<size_t>(k)]) {
                current = k;
                break;
            }
        }
        row[c] = current;
    }
    // 4.
    bool error = false;
    for (size_t i = 0; i < n; ++i) {
        if (!takesRate(dz, rates, ground, i) || classes[i] == 0) continue;
        const int32_t c = classes[i];
        // A class number outside the records gives no record instead of an access beyond the list;
        // it is reported below like a class without rows.
        const T_GWFU* r = c >= 1 && static_cast<size_t>(c) <= f.records.size()
                              ? &f.records[static_cast<size_t>(c - 1)]
                              : nullptr;
        const int32_t current = r != nullptr ? row[static_cast<size_t>(c - 1)] : 0;
        const int32_t m =
            r != nullptr ? std::min<int32_t>({points, static_cast<int32_t>(r->depths.size())}) : 0;
        // With 5 points per row, row 3 starts at offset 10 in the rates.
        const size_t offset =
            static_cast<size_t>(std::max(current - 1, 0)) * static_cast<size_t>(std::max(points, 0));
        // Checked before any pointer is formed: the class needs a current row, at least one depth
        // and all its m rates within the array. The loop goes on, so that other volumes with such
        // a class are reported as well.
        if (current == 0 || m < 1 || offset + static_cast<size_t>(m) > r->rates.size()) {
            showCount("CONTRL", 190, c);
            error = true;
            continue;
        }
        const float* depth = r->depths.data();
        const float* rate = r->rates.data() + offset;
        // A head above the ground counts as depth 0.
        const float w = std::max(0.0f, ground[i] - head[i]);
        // The separate rate above the first depth matters only if that depth is not 0, since w is
        // never negative. Otherwise the first rate of the row is handed over.
        const bool above =
            f.withoutFactorFields && depth[0] != 0.0f && static_cast<size_t>(current) <= r->above.size();
        const float r0 = above ? r->above[static_cast<size_t>(current - 1)] : rate[0];
        rates[i] = rechargeFunctionRate(w, depth, rate, m, r0);
    }
    // 5.
    defineReals(ARR::pavgwnf, rates.first(n), static_cast<int32_t>(n), 0, status);
    if (status != 0) return fail();
    // The rates are already stored at this point, with those of the reported volumes left at 0;
    // the status still makes the step fail.
    if (error) {
        status = 1;
        fail();
    }
}

// Effective recharge from the soil-water balance. Volumes with a class are numbered as recharge
// elements, each with its own part of a state array that lasts from run to run; the current
// climate values and class records are then selected by time, and the balance service is called
// per volume. The service works on the state directly, so numbering and state must be ready before
// the loop.
void PAVGWV(const SoilWaterStartArrays& arrays, double time, float period, int32_t& status) {
    const auto& [ground, classes, elements, head, dz, rates, classTable, V1, classRecords, V2] = arrays;
    status = 0;
    const size_t n = static_cast<size_t>(DIVIERDATA.nvol);
    auto fail = [&]() { CATERR("pavgwv"); };
    if (BUILD_SERVICES.vermgwr == nullptr) {
        ERRORLOGMOD::OUTMESS("The soil-water balance recharge model is not part of this program.");
        status = 1;
        return fail();
    }
    if (!readReals(ARR::pavgela, ground, status) || !readIntegers(ARR::pavgwi, classes, status) ||
        !heads(head, status) || !readReals(ARR::divdz, dz, status) ||
        !readIntegers(ARR::gwvert, classTable, status) || !readReals(ARR::gwverm, classRecords, status))
        return fail();
    // 1. Recharge elements.
    int32_t E = 0;
    // Classes 0, 3, 0, 7 give elements 0, 1, 0, 2. Thin volumes and those with an explicit rate
    // are numbered too, although the loop below passes them over, so the numbers do not shift when
    // the thickness or the rates change.
    for (size_t i = 0; i < n; ++i) elements[i] = classes[i] != 0 ? ++E : 0;
    defineIntegers(ARR::pavvsp, elements.first(n), static_cast<int32_t>(n), 0, status);
    if (status != 0) return fail();
    // 2. The state of the elements: kept from an earlier run, or new.
    int32_t mode = 1;
    if (exists(ARR::vermosp)) {
        // The state belongs to the elements by their number alone, so a saved state for another
        // count of elements is refused.
        if (dimension(ARR::vermosp, 2) != E) {
            CATMESS("PAVIER", 96, CatValues{}, status);
            if (status == 0) status = 4;
            return fail();
        }
        mode = 2;
    } else {
        int32_t index = 0;
        MEMDEF(ARR::vermosp, MEMORYMOD::kInteger, 4, 13, std::max(E, 1), 0, 0, index, status);
        if (status != 0) return fail();
    }
    MEMORYMOD::Binding bind(status);
    auto state = bind.view<int32_t>(ARR::vermosp);
    if (status != 0) return fail();
    // A saved run's records keep their words as saved: the day key of the
    // day each computed last is what tells its continuation whether that
    // day is done.
    if (mode == 1) {
        std::fill(state.begin(), state.end(), 0);
        const float first = -1e38f;
        // The bits of the real are copied into the integer word; an assignment would convert the
        // value instead. Only the first word of the whole state gets this mark, the others stay 0.
        if (!state.empty()) std::memcpy(&state[0], &first, sizeof first);
    }
    // 3. Climate values of the current row of the climate function.
    const double t = rechargeSelectionTime(time, period);
    float climateA = 0.0f, climateB = 0.0f;
    {
        const int32_t functions = dimension(ARR::gwfuc, 2);
        std::vector<int32_t> fuc(static_cast<size_t>(std::max<int64_t>(elementCount(ARR::gwfuc), 1)));
        std::vector<float> fun(static_cast<size_t>(std::max<int64_t>(elementCount(ARR::gwfun), 1)));
        if (!readIntegers(ARR::gwfuc, fuc, status) || !readReals(ARR::gwfun, fun, status)) return fail();
        // The climate function is the fourth from the end: with 5 functions it is column 2. With
        // fewer than 4 functions both climate values stay 0.
        const int32_t column = functions - 3;
        if (column >= 1) {
            const int32_t start = fuc[static_cast<size_t>(2 * (column - 1))];
            const int32_t count = fuc[static_cast<size_t>(2 * (column - 1) + 1)];
            auto at = [&](int32_t row, int32_t w) {
                // Start and row both count from 1, with 3 reals per row: a time and two values.
                // Start 5, row 2, w = 1 gives position 3 * 5 + 1 = 16. A position beyond the array
                // reads as 0.
                const size_t p = static_cast<size_t>(3 * (start + row - 2) + w);
                return p < fun.size() ? fun[p] : 0.0f;
            };
            if (count >= 1) {
                int32_t current = count;
                for (int32_t k = 1; k < count; ++k) {
                    if (rechargeRowAfter(at(k + 1, 0), t)) {
                        current = k;
                        break;
                    }
                }
                climateA = at(current, 1) * 8.64e7f;
                climateB = at(current, 2) * 8.64e7f;
            }
        }
    }
    // 4. The current record of every class.
    for (int32_t c = 1; c <= V1; ++c) {
        const int32_t start = classTable[static_cast<size_t>(2 * (c - 1))];
        const int32_t count = classTable[static_cast<size_t>(2 * (c - 1) + 1)];
        // A class whose rows do not lie wholly within the V2 records, or which has no record of
        // its own number to write to, is left as it is.
        if (count < 1 || start < 1 || start + count - 1 > V2 || c > V2) continue;
        int32_t current = start + count - 1;
        // k counts records from 1, so the index 6 * k is the time of the record after k. Record k
        // is current if its successor comes after t; otherwise the last record of the class stays
        // chosen.
        for (int32_t k = start; k < start + count - 1; ++k) {
            if (rechargeRowAfter(classRecords[static_cast<size_t>(6 * k)], t)) {
                current = k;
                break;
            }
        }
        // The five words after the time are copied to record number c, so that the loop over the
        // volumes can find the current record by the class number alone. The time word of record c
        // is kept.
        for (size_t w = 1; w < 6; ++w)
            classRecords[static_cast<size_t>(6 * (c - 1)) + w] =
                classRecords[static_cast<size_t>(6 * (current - 1)) + w];
    }
    MEMWTR(MEMORYMOD::required(ARR::gwverm, status), classRecords.first(6 * static_cast<size_t>(std::max(V2, 0))), status);
    if (status != 0 || !explicitRates(rates.first(n), status)) return fail();
    // 5. - 6.
    Progress progress(INSTALL.language == 1 ? "Initiation of vermo memory" : "Initialisierung Vermo");
    progress.at(0.0f);
    std::string codeA(4, ' '), codeB(4, ' ');
    for (size_t i = 0; i < n; ++i) {
        progress.at(0.1f + 100.0f * static_cast<float>(i + 1) / static_cast<float>(n));
        const int32_t H = classes[i];
        if (!takesRate(dz, rates, ground, i) || H < 1 || H > V2) continue;
        const float* record = &classRecords[static_cast<size_t>(6 * (H - 1))];
        std::array<int32_t, 3> words{};
        // These three words hold two codes of 4 characters and an integer in the storage of reals.
        // They are copied bit by bit, as a conversion from real would destroy them.
        std::memcpy(words.data(), record + 1, sizeof words);
        MOVITC(std::span<const int32_t>(&words[0], 1), codeA, 4);
        MOVITC(std::span<const int32_t>(&words[1], 1), codeB, 4);
        const float depth = std::max(0.0f, ground[i] - head[i]);
        float resultA = 0.0f, resultB = 0.0f;
        const float rate = BUILD_SERVICES.vermgwr(
            {time, period, climateA, climateB, record[5], codeA, codeB, words[2], depth}, elements[i], state,
            E, resultA, resultB, mode);
        rates[i] = std::isfinite(rate) ? rate : 0.0f;
    }
    progress.at(100.0f);
    // 7.
    defineReals(ARR::pavgwnf, rates.first(n), static_cast<int32_t>(n), 0, status);
    if (status != 0) fail();
}

// Leaves a recharge class in one volume per grid column and stores the classes again. The mask has
// one byte per column of each grid and must be all 0 on entry, since it is not cleared here; a
// mask already used by another pass would remove classes.
void PAVGWCI(std::span<int32_t> classes, std::span<float> rates, std::span<uint8_t> mask, int32_t columns,
             int32_t rows, std::span<const int32_t> divizu, std::span<float> dz, int32_t& status) {
    status = 0;
    const size_t n = divizu.size();
    auto fail = [&]() { CATERR("pavgwci"); };
    if (!readIntegers(ARR::pavgwi, classes, status) || !explicitRates(rates.first(n), status) ||
        !readReals(ARR::divdz, dz, status))
        return fail();
    // The volume with the highest number of each column keeps its class.
    for (size_t v = n; v-- > 0;) {
        // Clearing the class before the mask is looked at keeps a thin volume from claiming its
        // column, which passes to the next lower volume number with a class.
        if (dz[v] < kThin) classes[v] = 0;
        int32_t key = divizu[v], b = 0, c = 0, r = 0, s = 0;
        INDEXPK(2, key, b, c, r, s);
        if (b > magnifierCount() || c < 1 || c > columns || r < 1 || r > rows) continue;
        uint8_t& flag = mask[maskPosition(b, c, r, columns)];
        if (flag != 0) {
            classes[v] = 0;
        } else if (classes[v] != 0) {
            // The column is claimed even if the explicit rate then clears the class, so the
            // volumes with lower numbers in it lose their classes too.
            flag = 1;
            // An explicit rate wins over the class.
            if (rates[v] != 0.0f) classes[v] = 0;
        }
    }
    // The sub-volumes take the class their centre has after the pass, whatever the pass did to
    // their own.
    forOuterSubVolumes([&](size_t v, size_t centre) { classes[v] = classes[centre]; });
    defineIntegers(ARR::pavgwi, classes.first(n), static_cast<int32_t>(n), 0, status);
    if (status != 0) fail();
}

// Leaves a rate in one volume per grid column and writes the rates back in place. Rates 0, 5, 3
// from the highest volume number down become 0, 5, 0. The mask must be all 0 on entry, and without
// effective rates there is nothing to do.
void PAVGWC(std::span<float> rates, std::span<uint8_t> mask, int32_t columns, int32_t rows,
            std::span<const int32_t> divizu, std::span<float> dz, int32_t& status) {
    status = 0;
    const size_t n = divizu.size();
    auto fail = [&]() { CATERR("pavgwc"); };
    if (!exists(ARR::pavgwnf)) return;
    if (!readReals(ARR::pavgwnf, rates, status) || !readReals(ARR::divdz, dz, status)) return fail();
    // The volume with the highest number of each column keeps its rate.
    for (size_t v = n; v-- > 0;) {
        const VolumeCell cell = unpackVolume(divizu[v]);
        // A volume with an entry other than 0 never claims its column: its rate stays if no
        // regular volume of a higher number has one, and is cleared otherwise.
        const bool regular = cell.entry == 0;
        if (dz[v] < kThin) rates[v] = 0.0f;
        if (cell.magnifier > magnifierCount() || cell.c < 1 || cell.c > columns || cell.r < 1 ||
            cell.r > rows)
            continue;
        uint8_t& flag = mask[maskPosition(cell.magnifier, cell.c, cell.r, columns)];
        if (flag != 0) {
            rates[v] = 0.0f;
        } else if (rates[v] != 0.0f && regular) {
            flag = 1;
        }
    }
    MEMWTR(MEMORYMOD::required(ARR::pavgwnf, status), rates.first(n), status);
    if (status != 0) fail();
}
