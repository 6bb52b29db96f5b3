// The deviations between measured and computed values at the observation
// points after a step of an identification or sensitivity run, stored as
// one slab of "piddh".
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "pident.h"
#include "pident_data.h"
#include "engine/modelbuild/subbld_work.h"

using namespace SUBBLDWORK;

namespace {

// True when row `row` of the time list is an observation time ("pivltim").
bool observationRow(int32_t row, int32_t& status) {
    const int32_t index = MEMNR(ARR::pivltim);
    if (index == 0) return false;
    const int64_t count = MEMORYMOD::entry(index).elementCount();
    if (row < 1 || row > count) return false;
    std::vector<std::byte> flags(static_cast<size_t>(count));
    MEMRW(MEMORYMOD::pool(), flags, index, 1, MEMORYMOD::kLogical, status);
    return status == 0 && flags[static_cast<size_t>(row - 1)] != std::byte{0};
}

// A measured or computed head that counts: present (above -5e37) and not
// exactly 0; a value that is no number does not count either.
bool headCounts(float h) {
    return h > MESSSTELLEN::kNoValueLimit && h != 0.0f;
}

// The slab (:, t, r) of "piddh" in view, checked against the counts; empty
// after REFOPN 20.
std::span<float> slab(MEMORYMOD::Binding& bind, const PIDENTDATA::Counts& c, int32_t& status) {
    auto piddh = bind.view<float>(ARR::piddh);
    if (!bind.ok()) return {};
    const int32_t t = IDENTIFICATION_RUN.observationTime;
    const int32_t r = IDENTIFICATION_RUN.runIndex;
    const size_t size = static_cast<size_t>(c.ng) * static_cast<size_t>(c.nt) * static_cast<size_t>(c.np + 1);
    if (c.ng < 1 || t < 1 || t > c.nt || r < 1 || r > c.np + 1 || piddh.size() < size) {
        PIDENTDATA::wrongShape(status);
        return {};
    }
    return piddh.subspan(PIDENTDATA::deviationAt(c, 1, t, r), static_cast<size_t>(c.ng));
}

}  // namespace

void PIDENT(int32_t& status) {
    status = 0;
    const bool observation = observationRow(CURRENT_INTERVAL.row + 1, status);
    if (status != 0) return CATERR("pident");
    if (!observation) return;
    ++IDENTIFICATION_RUN.observationTime;
    inBlock("pident", status, [&]() {
        if (RUN.control.calculationKind == 2)
            PIDDH(status);
        else
            PIDDR(status);
        return status == 0;
    });
    if (status != 0) CATERR("pident");
}

void PIDDH(int32_t& status) {
    status = 0;
    const PIDENTDATA::Counts c = PIDENTDATA::counts();
    const int32_t row = CURRENT_INTERVAL.row + 1;
    const MESSSTELLEN::MeasurementTables& measured = MESSSTELLEN::PEGBEWG;
    inBlock("piddh", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto computed = bind.view<const float>(ARR::sovpeg);
        std::span<float> deviations = slab(bind, c, status);
        if (status != 0) return false;
        if (computed.size() < static_cast<size_t>(c.ng)) {
            PIDENTDATA::wrongShape(status);
            return false;
        }
        const bool withReadings = measured.allocated && measured.points >= c.ng && row >= 1 && row <= measured.times;
        for (int32_t i = 1; i <= c.ng; ++i) {
            const float m = withReadings ? measured.heads[measured.at(row, i)] : MESSSTELLEN::kNoValue;
            const float h = computed[static_cast<size_t>(i - 1)];
            float d = 0.0f;
            if (headCounts(m) && headCounts(h)) {
                d = m - h;
                // A perfect match is still a measured value.
                if (d == 0.0f) d = 1e-20f;
            }
            deviations[static_cast<size_t>(i - 1)] = d;
        }
        return true;
    });
    if (status != 0) CATERR("piddh");
}

void PIDDR(int32_t& status) {
    status = 0;
    const PIDENTDATA::Counts c = PIDENTDATA::counts();
    const int32_t row = CURRENT_INTERVAL.row + 1;
    inBlock("piddr", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto computed = bind.view<const float>(ARR::trapeg);
        auto measured = bind.optional<const float>(ARR::pembeweg);
        std::span<float> deviations = slab(bind, c, status);
        if (status != 0) return false;
        // The computed concentrations: NG x (components); the measured ones
        // NG x rows x (measured components), of which there may be fewer
        // than components: a component without a measured value does not
        // count.
        const int64_t computedColumns = bind.extents(ARR::trapeg)[1];
        if (!bind.ok() || computed.size() < static_cast<size_t>(c.ng) * static_cast<size_t>(std::max<int64_t>(computedColumns, 1))) {
            PIDENTDATA::wrongShape(status);
            return false;
        }
        int64_t rows = 0, measuredColumns = 0;
        if (!measured.empty()) {
            const MEMORYMOD::Extents e = bind.extents(ARR::pembeweg);
            rows = e[1];
            measuredColumns = e[2] >= 1 ? e[2] : 1;
            if (e[0] != c.ng || measured.size() < static_cast<size_t>(c.ng) * static_cast<size_t>(rows) *
                                                      static_cast<size_t>(measuredColumns)) {
                PIDENTDATA::wrongShape(status);
                return false;
            }
        }
        const int64_t components = std::min<int64_t>(c.nc, computedColumns);
        float sign = 1.0f;
        for (int32_t i = 1; i <= c.ng; ++i) {
            int32_t n = 0;
            float sum = 0.0f, largest = 0.0f;
            for (int64_t j = 1; j <= components; ++j) {
                float u = 0.0f;
                if (j <= measuredColumns && row >= 1 && row <= rows)
                    u = measured[static_cast<size_t>(i - 1) +
                                 static_cast<size_t>(c.ng) * (static_cast<size_t>(row - 1) +
                                                              static_cast<size_t>(rows) * static_cast<size_t>(j - 1))];
                if (!(u > 0.0f)) continue;
                const float v = computed[static_cast<size_t>(i - 1) + static_cast<size_t>(c.ng) * static_cast<size_t>(j - 1)];
                const float e = (u - v) / u;
                ++n;
                sum += e * e;
                if (std::fabs(e) > largest) {
                    largest = std::fabs(e);
                    sign = e < 0.0f ? -1.0f : 1.0f;
                }
            }
            float d = 0.0f;
            if (n > 0) {
                d = sign * std::sqrt(sum) / static_cast<float>(n);
                // A perfect match is still a measured value, as with heads.
                if (d == 0.0f) d = 1e-20f;
            }
            deviations[static_cast<size_t>(i - 1)] = d;
        }
        return true;
    });
    if (status != 0) CATERR("piddr");
}

void PIDDHROW(int32_t& status) {
    status = 0;
    const bool observation = observationRow(CURRENT_INTERVAL.row + 1, status);
    if (status != 0) return CATERR("piddhrow");
    if (!observation) return;
    IDENTIFICATION_RUN.runIndex = 1;
    ++IDENTIFICATION_RUN.observationTime;
    PIDDH(status);
    if (status != 0) CATERR("piddhrow");
}
