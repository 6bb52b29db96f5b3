// Response matrix of the optimisation wells on the protection targets by
// trial solves of the interval's flow system, the heads at the observation
// wells, and the greedy choice of wells.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/register/arrays.h"
#include "bruopt.h"
#include "foundation/base/caterror.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/store/memory.h"
#include "foundation/base/runsettings.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"
#include "foundation/base/subsystem.h"

using namespace SUBRUNWORK;

// Measures how far extra pumping at single wells lowers the heads at violated targets, then picks
// the wells to pump harder. BRUWIRK disturbs the right-hand side of one well at a time and solves
// again; BRUOPTPG turns the old and the new solution into values at the observation points, and
// their differences fill a matrix column. BRUOPTIMB works on the finished matrix and calls VERBER
// after each choice. The violations in WELL_OPTIMISATION must be set before BRUWIRK runs, since
// they decide which targets become rows.
WellOptimisation WELL_OPTIMISATION;

void resetWellOptimisation() {
    WELL_OPTIMISATION = WellOptimisation{};
}

namespace {

constexpr float kMissing = -1e38f;
constexpr double kUndefined = -1e35;
// With the trial extraction of 8.333333e-5 m3/s this is a head drop of about 8e-9 m; smaller
// drops, negative ones included, count as no response.
constexpr float kSmallestCoefficient = 1e-4f;  // m per m3/s

}  // namespace

void BRUOPTPG(std::span<const double> solution, std::span<const float> bottoms,
              std::span<const MESSSTELLEN::T_PEGSTAMM> points, int32_t nw, std::span<double> values, int32_t& status) {
    status = 0;
    std::span<const float> sovhr;
    // Volumes count from 1 and their heads lie behind the nw levels: with nw = 3, volume 1 is
    // solution[3].
    auto head = [&](int32_t v) { return solution[static_cast<size_t>(nw + v - 1)]; };
    auto dry = [&](int32_t v) { return head(v) <= bottoms[static_cast<size_t>(v - 1)]; };
    for (size_t i = 0; i < points.size() && i < values.size(); ++i) {
        const MESSSTELLEN::T_PEGSTAMM& p = points[i];
        const size_t n = static_cast<size_t>(std::clamp(p.count, 0, 3));
        double value = 0.0;
        if (p.kind >= 1) {
            // Bound at the first point that needs it, so a call without such points cannot fail on
            // this array.
            if (sovhr.empty()) {
                MEMORYMOD::Binding bind(status);
                sovhr = bind.view<const float>(ARR::sovhr);
                if (status != 0) return CATERR("bruoptpg");
            }
            // The entry is stored negated: -5 in volumes[0] means entry 5.
            const int32_t entry = -p.volumes[0];
            value = entry >= 1 && static_cast<size_t>(entry) <= sovhr.size() ? sovhr[static_cast<size_t>(entry - 1)]
                                                                               : kMissing;
        } else if (p.kind == 0) {
            if (n > 0 && !dry(p.volumes[0])) {
                for (size_t e = 0; e < n; ++e) {
                    if (dry(p.volumes[e])) {
                        value = kMissing;
                        break;
                    }
                    value += static_cast<double>(p.weights[e]) * head(p.volumes[e]);
                }
            }
        } else if (p.kind >= -2) {
            for (size_t e = 0; e < n; ++e) value += static_cast<double>(p.weights[e]) * head(p.volumes[e]);
        }
        values[i] = value;
    }
}

// Each coefficient is a finite difference between two full solves, one extra solve per tested
// well. Skipped wells keep their zero column, which BRUOPTIMB passes over, and rows stays 0 when
// no well is tested.
void BRUWIRK(std::span<float> matrix, std::span<float> rowViolations, std::span<float> wellPairs,
             std::span<const float> wellRates, std::span<const int32_t> wells, std::span<const float> measured,
             int32_t& rows, int32_t& status) {
    status = 0;
    rows = 0;
    auto fail = [&]() { CATERR("bruwirk"); };
    const WellOptimisation& o = WELL_OPTIMISATION;
    const FlowCounts f = flowCounts(status);
    const StepCounts c = stepCounts(status);
    if (status != 0) return fail();
    const auto np = MESSSTELLEN::PEGSTAMM.record.size();
    std::vector<int32_t> pivkop(np, 0);
    if (exists(ARR::pivkop) && np > 0) MEMRI1(MEMORYMOD::required(ARR::pivkop, status), pivkop, 1, static_cast<int32_t>(np), status);
    if (status != 0) return fail();
    const auto npt = static_cast<int32_t>(std::count(pivkop.begin(), pivkop.end(), -1));
    const int32_t leading = npt + 1, now = static_cast<int32_t>(wells.size());
    // 1. The interval's solution and the values at the observation wells.
    std::vector<double> copy(static_cast<size_t>(f.n)), trial(static_cast<size_t>(f.n));
    std::vector<double> base(np), tried(np);
    std::vector<float> bottoms(static_cast<size_t>(c.nv));
    MEMRDD(MEMORYMOD::required(ARR::solx, status), copy, status);
    if (status == 0) MEMRDR(MEMORYMOD::required(ARR::divzmn, status), bottoms, status);
    if (status != 0) return fail();
    BRUOPTPG(copy, bottoms, MESSSTELLEN::PEGSTAMM.record, f.nW + f.nL, base, status);
    if (status != 0) return fail();
    const int32_t georbg = MEMORYMOD::required(ARR::georbg, status), solrs = MEMORYMOD::required(ARR::solrs, status),
                  solx = MEMORYMOD::required(ARR::solx, status);
    if (status > 0) return fail();
    // 2. and 3. One trial solve per optimisation well that can be tested.
    GEOWORK("Brunnenoptimierung", 0.0f);
    for (int32_t k = 1; k <= now; ++k) {
        GEOWORK("Brunnenoptimierung", 0.1f + 100.0f * static_cast<float>(k) / static_cast<float>(now));
        const int32_t j = wells[static_cast<size_t>(k - 1)];
        if (j < 1 || j > c.nwb) continue;
        const float level = wellPairs[2 * static_cast<size_t>(j - 1)];
        if (level == 0.0f) continue;
        std::array<int32_t, 12> record{};
        MEMRI2(georbg, record, 1, 12, c.nn + j, c.nn + j, status);
        if (status != 0) return fail();
        const float qmin = realWord(record[6]), hmin = realWord(record[8]);
        // Extraction is negative, so Qmin bounds the strongest pumping: with Qmin -0.002 the limit
        // is about -0.001917, and a rate of -0.0019 is tested while -0.00195 is not. The negated
        // comparisons also skip NaN values.
        if (!(wellRates[static_cast<size_t>(j - 1)] > qmin + kTrialExtraction) || !(level > hmin + 0.01f)) continue;
        std::array<double, 1> rs{};
        MEMRD1(solrs, rs, j, j, status);
        if (status != 0) return fail();
        if (rs[0] > kTrialExtraction / 2.0) continue;
        // Extraction is negative on the right-hand side too, so the trial is subtracted; rs keeps
        // the old value for putting it back.
        const std::array<double, 1> lowered{rs[0] - kTrialExtraction};
        MEMWD1(solrs, lowered, j, j, status);
        if (status != 0) return fail();
        float tolerance = RUN.control.epsm;
        int32_t node = 0, code = 0, iterations = 0;
        if (!solveFlowSystem(f.n, f.m, false, tolerance, node, code, iterations, status)) return fail();
        if (code != 0) {
            CATMESS("SOLVER", 50, CatValues{}, status);
            if (status == 0) status = 4;
            return fail();
        }
        // Well j's level is element j - 1 of both vectors: a fall from 10.00 m in copy to 9.99 m
        // in trial gives s = 0.01 / 8.333333e-5 = 120 m per m3/s.
        MEMRDD(solx, trial, status);
        if (status != 0) return fail();
        // The drop of the well's own level per m3/s.
        wellPairs[2 * static_cast<size_t>(j - 1) + 1] =
            static_cast<float>((copy[static_cast<size_t>(j - 1)] - trial[static_cast<size_t>(j - 1)]) /
                               kTrialExtraction);
        BRUOPTPG(trial, bottoms, MESSSTELLEN::PEGSTAMM.record, f.nW + f.nL, tried, status);
        if (status != 0) return fail();
        // Column k: the violated targets in the order of the wells.
        float& sum = matrix[static_cast<size_t>(k - 1) * static_cast<size_t>(leading) + static_cast<size_t>(npt)];
        // t counts all protection targets and r only the violated ones: violations 0, 0.2, 0, 0.1
        // give row 1 = 0.2 and row 2 = 0.1.
        int32_t r = 0, t = 0;
        for (size_t i = 0; i < np; ++i) {
            if (pivkop[i] != -1) continue;
            const float v = static_cast<size_t>(t) < o.violations.size() ? o.violations[static_cast<size_t>(t)] : 0.0f;
            ++t;
            if (!(v > 0.0f)) continue;
            ++r;
            float u = 0.0f;
            // A missing value in either solution or in the measurement leaves the coefficient 0;
            // the target keeps its row, so rows stay aligned between columns.
            if (tried[i] > kUndefined && base[i] > kUndefined && i < measured.size() && measured[i] > kUndefined) {
                u = static_cast<float>((base[i] - tried[i]) / kTrialExtraction);
                if (u < kSmallestCoefficient) u = 0.0f;
            }
            matrix[static_cast<size_t>(k - 1) * static_cast<size_t>(leading) + static_cast<size_t>(r - 1)] = u;
            rowViolations[static_cast<size_t>(r - 1)] = v;
            sum += u;
        }
        rows = r;
        // The interval's system and solution come back.
        MEMWD1(solrs, rs, j, j, status);
        // Otherwise the next well would be measured on top of this trial, not against the
        // interval's own solution.
        if (status == 0) MEMWTD(solx, copy, status);
        if (status != 0) return fail();
    }
    GEOWORK("Brunnenoptimierung", 100.0f);
}

void VERBER(std::span<const float> matrix, std::span<const float> x, std::span<float> y, int32_t rows,
            int32_t leading, int32_t wells) {
    for (int32_t r = 1; r <= rows; ++r) {
        double sum = 0.0;
        for (int32_t k = 1; k <= wells; ++k)
            sum += static_cast<double>(x[static_cast<size_t>(k - 1)]) *
                   matrix[static_cast<size_t>(k - 1) * static_cast<size_t>(leading) + static_cast<size_t>(r - 1)];
        y[static_cast<size_t>(r - 1)] = static_cast<float>(sum);
    }
}

// Example with two targets: column 1 is (4, 0) with sum 4, column 2 is (1, 2) with sum 3. Well 1
// comes first and reaches target 1; well 2 follows for its 2 on target 2. A target without a
// positive coefficient stays unreached.
void BRUOPTIMB(std::span<float> matrix, std::span<const float> self, std::span<float> x, std::span<float> y,
               int32_t rows, int32_t leading, int32_t wells, float dhopt) {
    auto at = [&](int32_t r, int32_t k) -> float& {
        return matrix[static_cast<size_t>(k - 1) * static_cast<size_t>(leading) + static_cast<size_t>(r - 1)];
    };
    std::fill(x.begin(), x.begin() + wells, 0.0f);
    std::fill(y.begin(), y.begin() + rows, 0.0f);
    // The first well: the largest positive column sum.
    int32_t chosen = 0;
    float best = 0.0f;
    for (int32_t k = 1; k <= wells; ++k) {
        if (at(leading, k) > best) {
            best = at(leading, k);
            chosen = k;
        }
    }
    while (chosen != 0) {
        // With dhopt = 0.5 m and s = 100 m per m3/s the well gets 0.005 m3/s. Untested wells have
        // a zero sum, so their -1e38 does not get into this division.
        x[static_cast<size_t>(chosen - 1)] = dhopt / self[static_cast<size_t>(chosen - 1)];
        VERBER(matrix, x, y, rows, leading, wells);
        // A zero sum marks the well as used; each pass retires one column, so the loop ends after
        // at most wells passes.
        at(leading, chosen) = 0.0f;
        // The next: the largest coefficient on a target nobody reaches yet.
        chosen = 0;
        best = 0.0f;
        for (int32_t k = 1; k <= wells; ++k) {
            if (!(at(leading, k) > 0.0f)) continue;
            for (int32_t r = 1; r <= rows; ++r) {
                // Comparing with exactly 0 works because BRUWIRK cuts tiny coefficients to 0, so
                // an unreached target sums only zero products.
                if (y[static_cast<size_t>(r - 1)] == 0.0f && at(r, k) > best) {
                    best = at(r, k);
                    chosen = k;
                }
            }
        }
    }
}

VELDRA_SUBSYSTEM(well_optimisation, resetWellOptimisation)
