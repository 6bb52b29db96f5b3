// Boundary series over a time interval: the value that the time series of a
// boundary object prescribes at the start and at the end of an interval of
// the time list, stepwise or interpolated linearly between its rows.
#include <algorithm>
#include <string>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "series_context.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

namespace {

constexpr float kBottomCode = -2e35f;
constexpr float kGroundCode = -3e35f;
constexpr float kHeadCode = -4e35f;

// Rows first .. first + n - 1 of a series array: from the copy when it holds
// them, else read from the named array itself (whose failure is the store's
// message).
bool seriesRows(std::string_view name, const std::vector<float>& copy, int32_t first, int32_t n,
                std::vector<float>& rows, int32_t& status) {
    rows.resize(static_cast<size_t>(n));
    if (n == 0) return true;
    if (first >= 1 && static_cast<int64_t>(first) + n - 1 <= static_cast<int64_t>(copy.size())) {
        std::copy_n(copy.begin() + (first - 1), n, rows.begin());
        return true;
    }
    MEMRR1(MEMORYMOD::required(name, status), rows, first, first + n - 1, status);
    return status == 0;
}

}  // namespace

float RGVINT(float t, int32_t i) {
    const std::vector<float>& T = RGVSERIES.T;
    const std::vector<float>& V = RGVSERIES.V;
    const float ti = T[static_cast<size_t>(i - 1)];
    const float tn = T[static_cast<size_t>(i)];
    const float vi = V[static_cast<size_t>(i - 1)];
    const float dv = vi - V[static_cast<size_t>(i)];
    const float dt = ti - tn;
    // Two rows at one time: the value changes there.
    if (dt == 0.0f) return t < ti ? vi : V[static_cast<size_t>(i)];
    return static_cast<float>(static_cast<double>(vi) +
                              static_cast<double>(dv) * (static_cast<double>(t) - static_cast<double>(ti)) /
                                  static_cast<double>(dt));
}

void RGVRD(int32_t object, float ta, float tb, float& va, float& vb, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("rgvrd"); };
    SeriesContext& s = RGVSERIES;
    const int32_t kind = s.record.size() > 2 ? s.record[2] : 0;
    const int32_t n = s.record.size() > 3 ? s.record[3] : 0;
    const int32_t first = s.record.size() > 4 ? s.record[4] : 0;

    // 1. At most 60000 rows.
    if (n > kTimeListLimit) {
        showObject("RAVIER", 20, object, status);
        return fail();
    }

    // 2. The object's rows.
    const int32_t rows = std::max(n, 0);
    if (!seriesRows(ARR::georst, s.times, first, rows, s.T, status) ||
        !seriesRows(ARR::georfw, s.values, first, rows, s.V, status))
        return fail();
    std::vector<float>& T = s.T;
    std::vector<float>& V = s.V;
    va = kNoValue;
    vb = kNoValue;
    // A series without rows prescribes nothing.
    if (rows == 0) return;

    const float eps = MODEL_TIME.tolerance;
    const double endLess = static_cast<double>(tb) - seriesTolerance(tb);
    const double startMore = static_cast<double>(ta) + seriesTolerance(ta);

    // 3. Value codes stand for the volume's bottom, ground level and initial
    // head; a series of initial heads holds from the interval's start.
    if (!(endLess < T[0])) {
        bool head = false;
        for (float& v : V) {
            if (v == kBottomCode) {
                v = s.bottom;
            } else if (v == kGroundCode) {
                v = s.ground;
            } else if (v == kHeadCode) {
                v = s.head;
                head = true;
            }
        }
        if (head && rows >= 2 && T[1] - eps > ta) T[0] = ta;
    }

    // 4. An interval before the series or after it.
    if (!(T[0] < endLess) || !(startMore < T[static_cast<size_t>(rows - 1)])) return;

    // 5. The row whose segment holds the start of the interval (the first
    // row of a series of one row).
    int32_t h = std::max(rows - 1, 1);
    for (int32_t k = 1; k <= rows - 1; ++k) {
        if (T[static_cast<size_t>(k)] >= startMore) {
            h = k;
            break;
        }
    }

    // 6. Both ends from that segment.
    if (kind == 2 && rows >= 2) {
        va = RGVINT(ta, h);
        vb = RGVINT(tb, h);
    } else {
        va = V[static_cast<size_t>(h - 1)];
        vb = va;
    }
}
