// Time rows of the inputs: every time at which an input series of the model
// has a row becomes a candidate time of the time list, so that no time step
// straddles a change of an input.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/input/change_list.h"
#include "engine/input/climate_stations.h"
#include "foundation/base/console.h"
#include "foundation/register/model_time.h"
#include "engine/input/recharge_input.h"
#include "subbld.h"
#include "subbld_work.h"
#include "engine/input/waters_list.h"

using namespace SUBBLDWORK;

namespace {

// Merges the values in batches of at most 60000 copied into B.
template <class Get>
bool mergeBatches(std::span<float> L, int32_t& count, std::span<float> B, size_t total, Get get,
                  int32_t& status) {
    const double start = MODEL_TIME.startTime;
    const double end = MODEL_TIME.runLength;
    for (size_t first = 0; first < total; first += kTimeListLimit) {
        const size_t n = std::min<size_t>(kTimeListLimit, total - first);
        for (size_t k = 0; k < n; ++k) B[k] = get(first + k);
        CONSTO(L, count, B.first(n), start, end, status);
        if (status != 0) return false;
    }
    return true;
}

bool mergeList(std::span<float> L, int32_t& count, std::span<const float> times, int32_t& status) {
    CONSTO(L, count, times, MODEL_TIME.startTime, MODEL_TIME.runLength, status);
    return status == 0;
}

// Sections of a real named array, read in batches of at most 60000 values
// into B and merged: elements (row, first .. last) of a two-dimensional
// array, or first .. last of a one-dimensional one (row 0).
bool mergeSection(std::span<float> L, int32_t& count, std::span<float> B, int32_t index, int32_t row,
                  int32_t first, int32_t last, int32_t& status) {
    for (int32_t a = first; a <= last; a += kTimeListLimit) {
        const int32_t b = std::min(last, a + kTimeListLimit - 1);
        const std::span<float> batch = B.first(static_cast<size_t>(b - a + 1));
        if (row == 0) {
            MEMRR1(index, batch, a, b, status);
        } else {
            MEMRR2(index, batch, row, row, a, b, status);
        }
        if (status != 0) return false;
        if (!mergeList(L, count, batch, status)) return false;
    }
    return true;
}

}  // namespace

void CONTRA(std::span<float> L, int32_t& count, std::span<float> B, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("contra"); };

    // 1. Boundary objects with a time series.
    const int32_t objects = BOUNDARY_COUNTS.sum();
    if (objects > 0) {
        const int32_t records = MEMORYMOD::required(ARR::georbg, status);
        if (records == 0) return fail();
        int32_t series = 0;  // the series rows, needed by the first object with a series
        for (int32_t i = 1; i <= objects; ++i) {
            std::array<int32_t, 5> rows{};
            MEMRI2(records, rows, 1, 5, i, i, status);
            if (status != 0) return fail();
            if (rows[2] <= 1) continue;
            const int32_t nzst = rows[3];
            if (nzst < 1) {
                std::string name(12, ' ');
                if (const int32_t names = MEMORYMOD::required(ARR::georbn, status); names != 0)
                    MEMRC1(names, name, i, i, status);
                CONSOLE::writeFree("Boundary " + name + ": nzst incorrect");
                CATMESS("CONTRL", 160, std::span<const int32_t>(), 0, status);
                if (status == 0) status = 4;
                return fail();
            }
            if (series == 0 && (series = MEMORYMOD::required(ARR::georst, status)) == 0) return fail();
            if (!mergeSection(L, count, B, series, 0, rows[4], rows[4] + nzst - 1, status))
                return fail();
        }
    }

    // 2. Time-dependent parameter records.
    if (!mergeBatches(
            L, count, B, CHANGE_LIST.records.size(), [](size_t k) { return CHANGE_LIST.records[k].time; }, status))
        return fail();

    // 3. Surface-water couplings: their starts, then their ends.
    if (!WATERS.empty()) {
        if (WATERS.size() > static_cast<size_t>(kTimeListLimit)) {
            CATMESS("CONTRL", 80, std::span<const int32_t>(), 0, status);
            if (status == 0) status = 4;
            return fail();
        }
        if (!mergeBatches(
                L, count, B, WATERS.size(), [](size_t k) { return WATERS[k].start; }, status) ||
            !mergeBatches(
                L, count, B, WATERS.size(), [](size_t k) { return WATERS[k].end; }, status))
            return fail();
    }

    // 4. - 6. Recharge functions, climate stations and evaporation series.
    for (const T_GWFU& r : RECHARGE_FUNCTIONS.records) {
        const size_t rows = std::min(static_cast<size_t>(std::max(r.rows, 0)), r.times.size());
        if (rows > 0 && !mergeList(L, count, std::span<const float>(r.times).first(rows), status))
            return fail();
    }
    for (const StationSeries* stations : {&CLIMATE_STATIONS, &EVAPORATION_SERIES})
        for (const std::vector<float>& times : stations->times)
            if (!times.empty() && !mergeList(L, count, times, status)) return fail();

    // 7. Records of the soil-water-balance recharge model: row 1 is a time.
    if (exists(ARR::gwverm)) {
        const int32_t index = MEMNR(ARR::gwverm);
        int32_t length = 0, d1 = 0, columns = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, columns, d3, d4, status);
        if (status != 0) return fail();
        if (!mergeSection(L, count, B, index, 1, 1, std::max(columns, 1), status)) return fail();
    }

    // 8. Reading times of the observation wells, in identification runs and
    // when the hydrographs are exported with the readings.
    const int32_t kind = RUN.control.calculationKind;
    const bool identification = kind == 2 || kind == 4;
    if (exists(ARR::geopst) &&
        (identification || MODEL_TIME.hydrographExport == 1 || MODEL_TIME.hydrographExport == 2)) {
        const int32_t index = MEMNR(ARR::geopst);
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status != 0) return fail();
        if (d1 > 0 && !mergeSection(L, count, B, index, 0, 1, d1, status)) return fail();
    }
    status = 0;
}
