// Series of wells and surface waters: the kind in force during a flow step
// (rate or level), the value at the start and the end of the step and the
// extra properties. The rows of the object are loaded into the shared series
// buffer; a series of fewer than two rows gives no value (and properties of
// 0), and no lookup reads before the first row or after the last.
#include <algorithm>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "flow_state.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace SUBRUNWORK {

// A negative setting counts as no properties, so callers can use the result directly as a size.
int32_t extraProperties() {
    return std::max(RUN.control.transport.nrho, 0);
}

// The length of words decides how much is read, from word 1 on: 14 for the rivers, 14 plus the
// extra properties for the waters.
bool readRow(int32_t row, std::span<int32_t> words, int32_t& status) {
    const int32_t index = MEMORYMOD::required(ARR::georbg, status);
    if (index == 0) return false;
    MEMRI2(index, words, 1, static_cast<int32_t>(words.size()), row, row, status);
    return status == 0;
}

// Only the words given are replaced: first = 1 with a single word writes word 1 and leaves the
// rest of the row alone.
bool writeRowWords(int32_t row, int32_t first, std::span<const int32_t> words, int32_t& status) {
    const int32_t index = MEMORYMOD::required(ARR::georbg, status);
    if (index == 0) return false;
    MEMWI2(index, words, first, first + static_cast<int32_t>(words.size()) - 1, row, row, status);
    return status == 0;
}

// The result is 12 characters long, padded with blanks. A missing name array is no error here and
// gives a blank name.
std::string rowName(int32_t row, int32_t& status) {
    std::string name(12, ' ');
    const int32_t index = MEMNR(ARR::georbn);
    if (index == 0) return name;
    MEMRC1(index, name, row, row, status);
    name.resize(12, ' ');
    return name;
}

// An array that exists keeps its size and values; fill is used only for one created here.
bool defineRealArray(std::string_view name, int32_t d1, int32_t d2, float fill, int32_t& status) {
    if (exists(name)) return true;
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, std::max(d1, 1), d2 > 0 ? d2 : 0, 0, 0, index, status);
    if (status != 0) return false;
    MEMORYMOD::Binding bind(status);
    auto view = bind.view<float>(name);
    if (!holdsFlowCounts(bind)) return false;
    std::fill(view.begin(), view.end(), fill);
    return true;
}

}  // namespace SUBRUNWORK

namespace {

// Rows held in the buffer by the last BRVRDHQ.
int32_t bufferRows = 0;

// A view into the shared buffer, not a copy: the next load changes what it shows. The buffer must
// already be prepared for n rows.
std::span<float> times(int32_t n) {
    return {FLOW_STATE.seriesTimes.data(), static_cast<size_t>(n)};
}
std::span<float> values(int32_t n) {
    return {FLOW_STATE.seriesValues.data(), static_cast<size_t>(n)};
}

}  // namespace

// Loads times, values and kind codes of one object and picks the kind for the step by its middle,
// so a change of kind exactly at the start or end of the step does not blur the choice.
void BRVRDHQ(std::string_view name, std::span<int32_t> record, float t1, float t2, int32_t row, int32_t& status) {
    status = 0;
    const int32_t n = record[3], first = record[4];
    if (!seriesFits(name, n, status)) return CATERR("brvrdhq");
    // Cleared first and set again only after all three columns are read, so a failed load leaves
    // no rows that BRVRD would accept.
    bufferRows = 0;
    if (n <= 0) return;
    prepareSeriesBuffer();
    auto T = times(n);
    auto W = values(n);
    std::span<int32_t> C(WATERS_STATE.seriesCodes.data(), static_cast<size_t>(n));
    if (!readSeriesRows(ARR::georst, first, n, 0, T, status) || !readSeriesRows(ARR::georfw, first, n, 0, W, status))
        return CATERR("brvrdhq");
    const int32_t codes = MEMORYMOD::required(ARR::geohq, status);
    if (codes == 0) return CATERR("brvrdhq");
    MEMRI1(codes, C, first, first + n - 1, status);
    if (status != 0) return CATERR("brvrdhq");
    bufferRows = n;
    const float tm = (t1 + t2) * 0.5f;
    // The last row's code holds unless a segment strictly encloses the middle. With times 0, 10,
    // 20 and codes 5, 6, 6, a step from 4 to 10 has its middle at 7 and gets 5.
    int32_t code = C[static_cast<size_t>(n - 1)];
    for (int32_t k = 1; k <= n - 1; ++k) {
        if (T[static_cast<size_t>(k - 1)] < tm && tm < T[static_cast<size_t>(k)]) {
            code = C[static_cast<size_t>(k - 1)];
            break;
        }
    }
    record[0] = code;
    // The stored row is updated along with the caller's record, so a later readRow sees the same
    // kind.
    if (!writeRowWords(row, 1, std::span<const int32_t>(&code, 1), status)) return CATERR("brvrdhq");
}

// Interpolates between rows k and k + 1, so k may be at most the row count less 1. Times 0 and 10
// with values 2 and 4 give 3 at t = 5.
float BRVINT(float t, int32_t k) {
    const size_t a = static_cast<size_t>(k - 1);
    const auto& T = FLOW_STATE.seriesTimes;
    const auto& W = FLOW_STATE.seriesValues;
    const auto& C = WATERS_STATE.seriesCodes;
    // A rate and a level must not be mixed, and equal times would divide by zero; both cases hold
    // the value of row k.
    if (C[a] != C[a + 1] || T[a] == T[a + 1]) return W[a];
    return static_cast<float>(W[a] + (static_cast<double>(W[a]) - W[a + 1]) * (static_cast<double>(t) - T[a]) /
                                         (static_cast<double>(T[a]) - T[a + 1]));
}

// Relies on BRVRDHQ having just loaded the same object; only the number of rows is compared. Both
// values stay kNone when the series does not cover the step, which callers test with given().
void BRVRD(std::string_view name, std::span<const int32_t> record, float t1, float t2, float& value1,
           float& value2, int32_t& status) {
    status = 0;
    value1 = value2 = kNone;
    const int32_t n = record[3], mode = record[2];
    if (!seriesFits(name, n, status)) return CATERR("brvrd");
    // The buffer holds the rows loaded by BRVRDHQ; a series of fewer than
    // two rows has no segment to read a value from.
    if (n < 2 || bufferRows != n) return;
    auto T = times(n);
    auto W = values(n);
    const float eps = MODEL_TIME.tolerance;
    // The step is narrowed by the tolerance at both ends, so one that merely touches the first or
    // last row counts as outside the series.
    const double d = t2 - seriesTolerance(t2), e = t1 + seriesTolerance(t1);
    if (d > T[0]) replaceSeriesMarkers(T, W, t1, eps, false);
    if (T[0] > d) return;
    if (e > T[static_cast<size_t>(n - 1)]) return;
    const int32_t k = segmentRow(T, n, e);
    // Mode 2 interpolates both ends on the segment of the step's start; other modes hold that
    // row's value through the step.
    if (mode == 2) {
        value1 = BRVINT(t1, k);
        value2 = BRVINT(t2, k);
    } else {
        value1 = value2 = W[static_cast<size_t>(k - 1)];
    }
}

// Writes the properties of row s (1-based) in brveig, holding the value at the step's start
// without interpolation. With no properties or s out of range it returns quietly.
void BRVRDE(std::string_view name, std::span<const int32_t> record, float t1, float t2, std::span<float> brveig,
            int32_t s, int32_t& status) {
    status = 0;
    const int32_t n = record[3], first = record[4];
    const int32_t nE = extraProperties();
    if (nE < 1 || brveig.empty()) return;
    const size_t rows = brveig.size() / static_cast<size_t>(nE);
    if (s < 1 || static_cast<size_t>(s) > rows) return;
    if (!seriesFits(name, n, status)) return CATERR("brvrde");
    auto put = [&](int32_t c, float v) { brveig[static_cast<size_t>(s - 1) + rows * static_cast<size_t>(c - 1)] = v; };
    if (n < 2) {
        for (int32_t c = 1; c <= nE; ++c) put(c, 0.0f);
        return;
    }
    prepareSeriesBuffer();
    auto T = times(n);
    auto W = values(n);
    bufferRows = 0;  // the values no longer belong to the kind series
    const double d = t2 - seriesTolerance(t2), e = t1 + seriesTolerance(t1);
    for (int32_t c = 1; c <= nE; ++c) {
        // Column c of the property array replaces the values of the one before, so each must be
        // stored before the next is read.
        if (!readSeriesRows(ARR::georst, first, n, 0, T, status) || !readSeriesRows(ARR::georfe, first, n, c, W, status))
            return CATERR("brvrde");
        // Outside the series a property is 0, where BRVRD would give no value.
        if (T[0] >= d || T[static_cast<size_t>(n - 1)] <= e) {
            put(c, 0.0f);
            continue;
        }
        const int32_t k = segmentRow(T, n, e);
        put(c, W[static_cast<size_t>(k - 1)]);
    }
}
