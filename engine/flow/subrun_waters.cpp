// Surface waters and rivers of a flow step: the level or rate of every water
// with its limits, the check of its level against its table, the coupling
// factors of its elements and its extra properties; the inflows of the
// rivers at their heads and key points.
//
// Coupling factor of a waters element (m2/s): the flow from the water into
// the volume is the factor times (water level - head). A bottom element (no
// path length) couples through its bed alone, a lateral one through its bed
// and the aquifer over the path length, over the wetted height; a combined
// element adds its bottom part while the water or the head stands above the
// bottom bed.
#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/lakes.h"
#include "foundation/base/runsettings.h"
#include "subrun_flow.h"
#include "subrun_work.h"
#include "engine/input/water_couplings.h"

using namespace SUBRUNWORK;

namespace {

// Works through one water's elements in the caller's heads, double or float. elements and factors
// are already cut to this water and count from 0, while start is the 1-based place of its first
// element in the shared coupling table. An element that names no volume, or a volume thinner than
// kThin, gets a factor of 0 rather than an error.
template <class Head>
void couplingFactors(float level, std::span<const int32_t> elements, std::span<const Head> heads,
                     std::span<const float> bottom, std::span<const float> thickness, std::span<const float> kf,
                     int32_t start, int32_t count, std::span<float> factors, int32_t& status) {
    status = 0;
    WaterCouplingList& t = WATER_COUPLINGS;
    const bool weighted = RUN.control.lakeCoupling;
    const double W = level;
    // Checked before the loop, so a list that does not fit sets the status and leaves the factors
    // as they were.
    if (count < 0 || elements.size() < static_cast<size_t>(count) || factors.size() < static_cast<size_t>(count) ||
        start < 1 || t.conductance.size() < static_cast<size_t>(start - 1 + count) ||
        t.bed.size() < static_cast<size_t>(start - 1 + count)) {
        // More elements than the coupling table holds.
        tooManyElements(status);
        return;
    }
    for (int32_t i = 1; i <= count; ++i) {
        const size_t e = static_cast<size_t>(i - 1);
        // With start = 5 the first element (e = 0) reads table entry 4, the fifth one.
        const size_t k = static_cast<size_t>(start - 1) + e;
        const int32_t v = elements[e];
        float& factor = factors[e];
        if (v < 1 || static_cast<size_t>(v) > thickness.size()) {
            factor = 0.0f;
            continue;
        }
        const size_t vv = static_cast<size_t>(v - 1);
        const double h = heads[vv], z = bottom[vv], m = thickness[vv];
        const float K = kf[vv];
        // 1.
        if (m <= kThin) {
            factor = 0.0f;
            continue;
        }
        const float kb = t.kf[k], db = t.thickness[k], L = t.length[k], F = t.area[k];
        float& Cb = t.conductance[k];
        // 2.
        float zl = t.bed[k], zu = 0.0f;
        // A nonzero conductance marks a combined element, whose bed entry is split into a lateral
        // bed zl and a bottom bed zu. For others zl is the bed itself and zu is not used.
        if (Cb != 0.0f) combinedBeds(t.bed[k], zl, zu);
        // Bed part kb F / db; a bed without thickness carries nothing.
        auto bedPart = [&](float k1) { return db > 0.0f ? static_cast<double>(k1) * F / db : 0.0; };
        // 3. Bottom element.
        if (L <= 0.0f) {
            // Neither level nor head enters here. With kb = 1e-5, F = 20 and db = 0.5 the
            // unweighted factor is 4e-4; the weighted run puts the harmonic mean of K and kb in
            // place of kb.
            factor = static_cast<float>(weighted ? bedPart(GEOHARMEAN(K, kb)) : bedPart(kb));
            continue;
        }
        // 4. Wetted height of a lateral element.
        const double zt = z + m;
        double s = 0.0, c = 0.0;
        if (weighted) {
            // Level and head are each capped at the top of the volume before averaging, so one
            // standing far above it cannot hide that the other is low.
            s = SQUADRATICSATURATION(zt, z, (std::min(W, zt) + std::min(h, zt)) / 2.0);
        } else {
            const double e2 = std::max(h - z, 0.0);
            // The water stands at or below the volume's bottom, so half the wetted part of the
            // volume counts. With z = 10, m = 4 and W = 9, a head of 13 gives 1.5 and a head of 16
            // gives 2, half the thickness.
            if (z >= W) {
                c = m <= e2 ? m / 2.0 : e2 / 2.0;
            } else if (std::max(W - zl, 0.0) >= 0.01) {
                // The water is at least 1 cm above the bed and wets the volume from the higher of
                // bottom and bed up to its level or the top. With z = 10, m = 4, zl = 11 and W =
                // 13 this is 2; the outer max gives 0 when the bed lies above the top.
                c = std::max(0.0, std::min(W, zt) - std::max(z, static_cast<double>(zl)));
            } else if (h > zl) {
                // The water hardly covers the bed but the head is above it, so the aquifer can
                // still drain: half the head's height over the bed, at most half the thickness.
                // With m = 4, h = 12 and zl = 11 this is 0.5.
                c = std::min(m / 2.0, (h - zl) / 2.0);
            }
        }
        // 5. Lateral factor.
        double f = 0.0;
        if (h > zl || W > zl) {
            // Bed and aquifer act in series: T equals 1 / (db / kb + L / K). With K = 1e-4, L =
            // 10, kb = 1e-6 and db = 0.5 that is 1 / (5e5 + 1e5), about 1.7e-6. Without a bed only
            // K / L remains; L is above 0 here, since bottom elements have left the loop.
            const double T = kb > 0.0f && db > 0.0f
                                 ? static_cast<double>(kb) * K / (static_cast<double>(kb) * L + static_cast<double>(K) * db)
                                 : static_cast<double>(K) / L;
            f = weighted ? std::max(0.0, zt - std::max(z, static_cast<double>(zl))) * s * F * T : c * F * T;
        }
        // 6. Bottom part of a combined element.
        if (Cb != 0.0f) {
            // The unweighted run takes the stored conductance by its magnitude, because the branch
            // below may have turned its sign in an earlier call.
            const double bottomPart = weighted ? bedPart(GEOHARMEAN(K, kb)) : std::fabs(Cb);
            if (h > zu || W > zu) {
                f += bottomPart;
            } else {
                // Level and head are both at or below the bottom bed: the part is left out of the
                // factor and kept in the table with a minus sign. This call therefore changes
                // shared state, not just factors.
                Cb = static_cast<float>(-bottomPart);
            }
        }
        factor = static_cast<float>(f);
    }
}

}  // namespace

// The same calculation as BRVLG for heads held in double precision; a change to the factors
// belongs in couplingFactors, so that both stay equal.
void BRVLG8(float level, std::span<const int32_t> elements, std::span<const double> heads,
            std::span<const float> bottom, std::span<const float> thickness, std::span<const float> kf,
            int32_t start, int32_t count, std::span<float> factors, int32_t& status) {
    couplingFactors<double>(level, elements, heads, bottom, thickness, kf, start, count, factors, status);
    if (status != 0) CATERR("brvlg8");
}

void BRVLG(float level, std::span<const int32_t> elements, std::span<const float> heads,
           std::span<const float> bottom, std::span<const float> thickness, std::span<const float> kf,
           int32_t start, int32_t count, std::span<float> factors, int32_t& status) {
    couplingFactors<float>(level, elements, heads, bottom, thickness, kf, start, count, factors, status);
    if (status != 0) CATERR("brvlg");
}

// Fills the caller's arrays for all waters of the step, stopping at the first failure. The wells
// come first in the shared arrays, so the waters start after nW columns and mW elements; elements,
// counts and levels hold the waters alone and start at 0. A failure inside a step reports that
// step's name before this one.
void BRVGST(std::span<int32_t> elements, std::span<int32_t> counts, std::span<const float> heads,
            std::span<const float> bottom, std::span<const float> thickness, std::span<const float> kf,
            std::span<float> levels, std::span<float> brvhrg, std::span<float> brvvrg, std::span<float> brvlrg,
            std::span<float> brveig, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("brvgst"); };
    const FlowCounts c = flowCounts(status);
    if (status != 0) return fail();
    const int32_t nE = extraProperties();
    const float t1 = CURRENT_INTERVAL.t1, t2 = CURRENT_INTERVAL.t2;
    // The work arrays from the element lists and the given levels.
    const int32_t inl = MEMORYMOD::required(ARR::bgvinl, status), nrb = MEMORYMOD::required(ARR::bgvnrb, status),
                  bgh = MEMORYMOD::required(ARR::geobgh, status);
    if (inl == 0 || nrb == 0 || bgh == 0) return fail();
    if (c.mL > 0) MEMRI1(inl, elements.first(static_cast<size_t>(c.mL)), c.mW + 1, c.mW + c.mL, status);
    if (status == 0) MEMRI1(nrb, counts.first(static_cast<size_t>(c.nL)), c.nW + 1, c.nW + c.nL, status);
    if (status == 0) MEMRR1(bgh, levels.first(static_cast<size_t>(c.nL)), c.nW + 1, c.nW + c.nL, status);
    if (status != 0) return fail();
    // A row has 14 fixed words followed by the nE constant extra properties; word(w) counts from 1
    // and reads the stored integer as a real.
    std::vector<int32_t> record(static_cast<size_t>(14 + nE), 0);
    auto word = [&](int32_t w) { return realWord(record[static_cast<size_t>(w - 1)]); };
    // 1-based place of the current water's first element, both in elements and in the coupling
    // table. Counts of 3 and 2 give s = 1, then 4.
    int32_t s = 1;
    for (int32_t N = 1; N <= c.nL; ++N) {
        const int32_t row = c.nB + c.nW + N;
        const size_t j = static_cast<size_t>(c.nW + N - 1);  // column of the water in brvhrg, brvvrg
        float& level = levels[static_cast<size_t>(N - 1)];
        const int32_t count = counts[static_cast<size_t>(N - 1)];
        // 1.
        if (!readRow(row, record, status)) return fail();
        const std::string name = rowName(row, status);
        if (status != 0) return fail();
        loadLake(N, status);
        if (status != 0) return fail();
        // 2.
        if (word(9) > level) {
            level = word(9);
            MEMWR1(bgh, std::span<const float>(&level, 1), c.nW + N, c.nW + N, status);
            if (status != 0) return fail();
        }
        // 3.
        if (record[3] > 0) {
            BRVRDHQ(name, record, t1, t2, row, status);
            if (status != 0) return fail();
        }
        const int32_t kind = record[0];
        bool given = false;
        // Kind 6 is held by level, kind 5 by rate. Any other kind leaves the water's limits and
        // factors untouched.
        if (kind == 5 || kind == 6) {
            const std::string_view step = kind == 6 ? "brvhg" : "brvqg";
            float x1 = word(6), x2 = word(6);
            if (record[2] != 1) {
                BRVRD(name, record, t1, t2, x1, x2, status);
                if (status != 0) return CATERR(step), fail();
            }
            float* hrg = &brvhrg[4 * j];
            float* vrg = &brvvrg[4 * j];
            // One missing end is enough to turn the water off for the step; its limits and
            // coupling factors are then not set.
            if (!SUBRUNWORK::given(x1) || !SUBRUNWORK::given(x2)) {
                hrg[0] = vrg[0] = kNone;
            } else {
                given = true;
                if (kind == 6) {
                    // The step starts from the water's present level, not from the series value
                    // x1; only the end follows the series. With a lower limit of 10, a level of
                    // 12.3 and x2 = 12.5 the step runs from 12.3 to 12.5.
                    hrg[0] = std::max(word(9), level);
                    hrg[1] = std::max(word(9), x2);
                    hrg[2] = word(9);
                    hrg[3] = word(10);
                    vrg[0] = vrg[1] = kNone;
                    vrg[2] = word(7);
                    vrg[3] = word(8);
                } else {
                    vrg[0] = x1;
                    vrg[1] = x2;
                    vrg[2] = word(7);
                    vrg[3] = word(8);
                    // The unused pair is set to kNone, so that the entries tell a rate-held water
                    // from a level-held one.
                    hrg[0] = hrg[1] = kNone;
                    hrg[2] = word(9);
                    hrg[3] = word(10);
                }
                if (word(9) > word(10)) {
                    CatValues values;
                    values.a(name, 4);
                    CATMESS("BRVIER", 60, values, status);
                    // The message may leave the status at 0, so it is set here to make sure the
                    // caller stops.
                    if (status == 0) status = 4;
                    return CATERR(step), fail();
                }
                WATERS_STATE.relation.suppressTopCheck = false;
                double area = 0.0, volume = 0.0;
                float inflow = 0.0f, exchange = 0.0f, low = 0.0f, high = 0.0f;
                int32_t code = 0;
                // Called for its status alone: the area, volume and flows it returns are not used
                // afterwards.
                BRVRES(level, area, volume, inflow, exchange, low, high, code, status);
                if (status != 0) return CATERR(step), fail();
                const size_t first = static_cast<size_t>(s - 1);
                // The ranges are tested first because subspan does not check its bounds.
                if (count < 0 || first + static_cast<size_t>(count) > elements.size() ||
                    static_cast<size_t>(c.mW) + first + static_cast<size_t>(count) > brvlrg.size()) {
                    tooManyElements(status);
                    return fail();
                }
                BRVLG(level, elements.subspan(first, static_cast<size_t>(count)), heads, bottom, thickness, kf, s,
                      count, brvlrg.subspan(static_cast<size_t>(c.mW) + first, static_cast<size_t>(count)), status);
                if (status != 0) return CATERR(step), fail();
            }
        }
        // 7. A water coupled through its elements cannot fall below the
        // lowest level of its table.
        if (given && static_cast<size_t>(N) <= LAKES.size() && record[10] >= 2) {
            bool coupled = false;
            for (int32_t e = s; e <= s + count - 2; ++e)
                coupled = coupled || brvlrg[static_cast<size_t>(c.mW + e - 1)] != 0.0f;
            if (coupled) brvhrg[4 * j + 2] = std::max(word(9), LAKES[static_cast<size_t>(N - 1)].lowestLevel);
        }
        // 8.
        s += std::max(count, 0);
        // 9.
        if (nE >= 1 && !brveig.empty()) {
            // One column per property, with wells and waters as rows: with 5 rows, property 3 of
            // the water at j = 2 is at 2 + 5 * 2 = 12.
            const size_t rows = brveig.size() / static_cast<size_t>(nE);
            if (record[2] <= 1) {
                for (int32_t k = 1; k <= nE; ++k)
                    brveig[j + rows * static_cast<size_t>(k - 1)] = word(14 + k);
            } else {
                // Has to follow BRVRD, because it overwrites the series buffer with property
                // values.
                BRVRDE(name, record, t1, t2, brveig, c.nW + N, status);
                if (status != 0) return fail();
            }
        }
    }
}

// Writes a pair of inflows, at the start and the end of the step, for each river and then for each
// key point. The river rows follow those of the waters; a key point finds its row through the
// second line of the bgvschl array, read into work.
void BRVFST(std::span<int32_t> work, std::span<float> brvqflu, std::span<float> brvqfab, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("brvfst"); };
    const FlowCounts c = flowCounts(status);
    if (status != 0) return fail();
    const float t1 = CURRENT_INTERVAL.t1, t2 = CURRENT_INTERVAL.t2;
    std::vector<int32_t> record(14, 0);
    for (int32_t k = 1; k <= c.nR; ++k) {
        const int32_t row = c.nB + c.nW + c.nL + k;
        if (!readRow(row, record, status)) return fail();
        const std::string name = rowName(row, status);
        if (status != 0) return fail();
        float q1 = realWord(record[5]), q2 = q1;
        // Mode 1 is a constant inflow, already taken from word 6; other modes replace both ends
        // from the series.
        if (record[2] != 1) {
            RAVRD(name, record, t1, t2, q1, q2, status);
            if (status != 0) return fail();
        }
        brvqflu[2 * static_cast<size_t>(k - 1)] = q1;
        brvqflu[2 * static_cast<size_t>(k - 1) + 1] = q2;
    }
    // Limited by the shorter array: 5 work entries and 8 values in brvqfab give 4 key points.
    const int32_t nK = static_cast<int32_t>(std::min(work.size(), brvqfab.size() / 2));
    if (nK < 1) return;
    const int32_t schl = MEMORYMOD::required(ARR::bgvschl, status);
    if (schl == 0) return fail();
    MEMRI2(schl, work.first(static_cast<size_t>(nK)), 2, 2, 1, nK, status);
    if (status != 0) return fail();
    for (int32_t j = 1; j <= nK; ++j) {
        const int32_t row = work[static_cast<size_t>(j - 1)];
        float q1 = 0.0f, q2 = 0.0f;
        // A key point without a row, or whose row has no series, keeps an inflow of 0.
        if (row >= 1) {
            if (!readRow(row, record, status)) return fail();
            if (record[3] > 0) {
                const std::string name = rowName(row, status);
                if (status != 0) return fail();
                RAVRD(name, record, t1, t2, q1, q2, status);
                if (status != 0) return fail();
                // A value missing at either end drops both, so the marker of no value never enters
                // brvqfab as an inflow.
                if (!given(q1) || !given(q2)) q1 = q2 = 0.0f;
            }
        }
        brvqfab[2 * static_cast<size_t>(j - 1)] = q1;
        brvqfab[2 * static_cast<size_t>(j - 1) + 1] = q2;
    }
}
