// Series lookup of a boundary condition: its head or flow series, and its
// concentration series, at the start and the end of a flow step.
//
// The rows of the series (times "georst", values "georfw", concentrations
// "georfe") are copied into one fixed buffer shared by all conditions. The
// row that covers the start of the step is found, and the value is taken
// from that row (steps) or along the segment from that row to the next
// (linear, also beyond the next row). The lookup never reads before the
// first row or after the last; a series of one row holds its value at all
// times.
#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "flow_state.h"
#include "foundation/register/model_time.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace SUBRUNWORK {

void prepareSeriesBuffer() {
    FlowState& s = FLOW_STATE;
    if (s.seriesTimes.size() < kSeriesRows) {
        s.seriesTimes.assign(kSeriesRows, 0.0f);
        s.seriesValues.assign(kSeriesRows, 0.0f);
    }
    if (WATERS_STATE.seriesCodes.size() < kSeriesRows) WATERS_STATE.seriesCodes.assign(kSeriesRows, 0);
}

bool seriesFits(std::string_view name, int32_t rows, int32_t& status) {
    if (rows <= kSeriesRows) return true;
    CatValues values;
    values.a(name, 12);
    CATMESS("RAVIER", 20, values, status);
    if (status == 0) status = 4;
    return false;
}

bool readSeriesRows(std::string_view array, int32_t first, int32_t n, int32_t column, std::span<float> buffer,
                    int32_t& status) {
    const int32_t index = MEMORYMOD::required(array, status);
    if (index == 0) return false;
    if (column == 0) {
        MEMRR1(index, buffer.first(static_cast<size_t>(n)), first, first + n - 1, status);
    } else {
        MEMRR2(index, buffer.first(static_cast<size_t>(n)), first, first + n - 1, column, column, status);
    }
    return status == 0;
}

void replaceSeriesMarkers(std::span<float> T, std::span<float> W, float t1, float eps, bool firstRowOnly) {
    const std::array<float, 3>& sub = FLOW_STATE.markerSubstitutes;
    const size_t n = std::min(T.size(), W.size());
    for (size_t r = 0; r < n; ++r) {
        float& w = W[r];
        if (w == -2e35f) {
            w = sub[0];
        } else if (w == -3e35f) {
            w = sub[1];
        } else if (w == -4e35f) {
            w = sub[2];
            if ((r == 0 || !firstRowOnly) && n >= 2 && t1 < static_cast<float>(static_cast<double>(T[1]) - eps))
                T[0] = t1;
        }
    }
}

int32_t segmentRow(std::span<const float> T, int32_t n, double e) {
    for (int32_t k = 1; k <= n - 1; ++k)
        if (static_cast<double>(T[static_cast<size_t>(k)]) >= e) return k;
    return n - 1;
}

}  // namespace SUBRUNWORK

namespace {

// The value of a series of n >= 2 rows at time t along row k (1-based) and
// the next: linear along the segment, or the row's value.
float valueAt(std::span<const float> T, std::span<const float> W, int32_t k, bool linear, float t) {
    const size_t a = static_cast<size_t>(k - 1);
    if (!linear) return W[a];
    const float dw = W[a] - W[a + 1];
    const float dtime = T[a] - T[a + 1];
    if (dtime == 0.0f) return W[a];
    return static_cast<float>(W[a] + static_cast<double>(dw) * (static_cast<double>(t) - T[a]) / dtime);
}

}  // namespace

void RAVRD(std::string_view name, std::span<const int32_t> record, float t1, float t2, float& value1,
           float& value2, int32_t& status) {
    status = 0;
    const int32_t mode = record[2], n = record[3], first = record[4];
    value1 = value2 = kNone;
    if (!seriesFits(name, n, status)) return CATERR("ravrd");
    if (n <= 0) return;
    prepareSeriesBuffer();
    std::span<float> T(FLOW_STATE.seriesTimes.data(), static_cast<size_t>(n));
    std::span<float> W(FLOW_STATE.seriesValues.data(), static_cast<size_t>(n));
    if (!readSeriesRows(ARR::georst, first, n, 0, T, status) || !readSeriesRows(ARR::georfw, first, n, 0, W, status))
        return CATERR("ravrd");
    const float eps = MODEL_TIME.tolerance;
    const double d = t2 - seriesTolerance(t2), e = t1 + seriesTolerance(t1);
    if (d >= T[0] || n == 1) replaceSeriesMarkers(T, W, t1, eps, true);
    if (n == 1) {
        value1 = value2 = W[0];
        return;
    }
    if (T[0] >= d || e >= T[static_cast<size_t>(n - 1)]) return;
    const int32_t k = segmentRow(T, n, e);
    const bool linear = mode == 2;
    value1 = valueAt(T, W, k, linear, t1);
    value2 = valueAt(T, W, k, linear, t2);
}

void RAVRDE(std::string_view name, std::span<const int32_t> record, float t1, float t2, std::span<float> values1,
            std::span<float> values2, int32_t& status) {
    status = 0;
    const int32_t mode = record[2], n = record[3], first = record[4];
    if (!seriesFits(name, n, status)) return CATERR("ravrde");
    if (!exists(ARR::georst) || !exists(ARR::georfe)) {
        status = 1;
        return CATERR("ravrde");
    }
    std::fill(values1.begin(), values1.end(), 0.0f);
    std::fill(values2.begin(), values2.end(), 0.0f);
    if (n <= 0) return;
    prepareSeriesBuffer();
    std::span<float> T(FLOW_STATE.seriesTimes.data(), static_cast<size_t>(n));
    std::span<float> W(FLOW_STATE.seriesValues.data(), static_cast<size_t>(n));
    const double d = t2 - seriesTolerance(t2), e = t1 + seriesTolerance(t1);
    for (size_t c = 0; c < values1.size() && c < values2.size(); ++c) {
        if (!readSeriesRows(ARR::georst, first, n, 0, T, status) ||
            !readSeriesRows(ARR::georfe, first, n, static_cast<int32_t>(c) + 1, W, status))
            return CATERR("ravrde");
        if (n == 1) {
            values1[c] = values2[c] = W[0];
            continue;
        }
        if (T[0] >= d || T[static_cast<size_t>(n - 1)] <= e) continue;
        const int32_t k = segmentRow(T, n, e);
        const bool linear = mode == 2;
        values1[c] = valueAt(T, W, k, linear, t1);
        values2[c] = valueAt(T, W, k, linear, t2);
    }
}
