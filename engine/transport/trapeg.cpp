// The concentration gauges at the observation wells: after every transport
// interval the computed value of every component and mineral at every
// observation well ("trapeg", and plane 2 of "geopem96" for the hydrograph
// file "gangline.pem"), the measured value of each component at the current
// time where one was measured, and the label texts of the measurement
// nearest in time ("masci") that the observation-well map layers print.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/base/numberfit.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_step.h"
#include "transport_kernels.h"

namespace TRANSPORT {

// Turns a concentration into a label text of 10 characters. Magnitudes from 0.5 up to just under
// 999.99 are written with at most three decimals, the rest in exponent form. The sign is set aside
// first and put back at the end, so both forms only handle a positive number.
std::string TRAPENC(float value) {
    if (value == 0.0f) return FIXEDTEXT::fit("0", 10);
    const bool negative = value < 0.0f;
    const float x = std::fabs(value);
    std::string text;
    char buffer[32];
    // The upper bound keeps the integer part within three digits, so the decimal point is at index
    // 3 of the seven characters, which the cuts below rely on. 1000.000 would have eight
    // characters and lose its leading digit. A NaN fails both comparisons and takes the exponent
    // form.
    if (x >= 0.5f && x < 999.99f) {
        std::snprintf(buffer, sizeof buffer, "%7.3f", static_cast<double>(x));
        std::string f = buffer;
        if (f.size() != 7) f = f.substr(f.size() - 7);
        if (x >= 1.0f) {
            // Trailing zeros are dropped by position: 12.000 gives "12", 12.500 gives "12.5" and
            // 12.340 gives "12.34". The leading blanks stay until the trim, so the indices hold
            // for one, two or three integer digits.
            if (f.compare(3, 4, ".000") == 0)
                f = f.substr(0, 3);
            else if (f.compare(5, 2, "00") == 0)
                f = f.substr(0, 5);
            else if (f[6] == '0')
                f = f.substr(0, 6);
        } else {
            if (f[2] == ' ') f[2] = '0';
            // Below 1 the text is cut from index 2, the digit before the point, and keeps at least
            // one decimal: 0.500 gives "0.5" and 0.750 gives "0.75".
            if (f.compare(5, 2, "00") == 0)
                f = f.substr(2, 3);
            else if (f[6] == '0')
                f = f.substr(2, 4);
            else
                f = f.substr(2, 5);
        }
        text = FIXEDTEXT::trimLeft(f);
    } else {
        std::snprintf(buffer, sizeof buffer, "%9.3E", static_cast<double>(x));
        text = buffer;
        // A two-digit exponent with a leading 0 loses it ("1.235E+3").
        if (text.size() == 9 && text[7] == '0') text.erase(7, 1);
    }
    // The longest case fills the width exactly: a negative value with a true two-digit exponent,
    // such as "-1.500E-12", has 10 characters. More mantissa digits would no longer fit.
    return FIXEDTEXT::fit((negative ? "-" : "") + text, 10);
}

// Writes a time either as a date (unit 6 and above) or as a whole number of time units followed by
// a unit letter. The number takes eight places, which with the blank and the letter makes the 10
// characters that TRAPEG reserves for a label.
std::string gaugeTimeText(float time) {
    const int32_t unit = MODEL_TIME.timeUnit;
    if (unit >= 6) {
        std::string date(10, ' ');
        GEODAT(date, time, 2);
        return FIXEDTEXT::fit(date, 10);
    }
    static constexpr std::string_view kLetters = "smhda";
    // The text is an element of a character array of 10 and cannot grow: a
    // time of more digits than its eight places takes the exponent form.
    const double value = std::trunc(time / timeUnitFactor(unit) + 0.5);
    const NUMBERFIT::Fitted f = NUMBERFIT::fixedOrExponent(value, 8, 0);
    const std::string text = f.written() ? f.text : NUMBERFIT::listed(value, 8, 0);
    // Units 1 to 5 pick their letter by position; the clamp keeps the index inside the five
    // letters, so a unit of 0 or less gets the "s".
    return text + " " + kLetters[static_cast<size_t>(std::clamp(unit, 1, 5) - 1)];
}

// Gives the value of entry j (components 1 to C, then minerals) at one well. Kinds -2 to 0
// interpolate between volumes, kinds 1 and 2 read a boundary's concentration, and another kind
// gives 0.
float gaugeValue(const MESSSTELLEN::T_PEGSTAMM& well, int32_t j, int32_t C, std::span<const float> values,
                 std::span<const float> heads, std::span<const float> bottoms, const GaugeBoundaries& boundaries,
                 bool startValue) {
    const size_t n = values.size();
    switch (well.kind) {
        case -2:
        case -1:
        case 0: {
            double sum = 0.0;
            const int32_t count = std::clamp(well.count, 0, 3);
            for (int32_t c = 0; c < count; ++c) {
                const int32_t v = well.volumes[static_cast<size_t>(c)];
                // Volume numbers are 1-based, and one outside any of the three arrays is skipped.
                // An empty values span therefore gives 0 for these wells and not an access out of
                // range.
                if (v < 1 || static_cast<size_t>(v) > n || static_cast<size_t>(v) > heads.size() ||
                    static_cast<size_t>(v) > bottoms.size())
                    continue;
                const size_t i = static_cast<size_t>(v - 1);
                // A volume whose head is not above its bottom adds nothing, and the remaining
                // weights are not rescaled: with weights 0.5, 0.3 and 0.2, a value of 10
                // everywhere and the second volume dry, the result is 7.
                if (heads[i] > bottoms[i]) sum += static_cast<double>(well.weights[static_cast<size_t>(c)]) * values[i];
            }
            return static_cast<float>(sum);
        }
        case 1:
        case 2: {
            // The boundary tables are read for components of the current state only, so minerals
            // and start values are 0 at such a well.
            if (startValue || j > C) return 0.0f;
            // A boundary well stores its boundary number negated in the first volume entry.
            // Numbers 1 to nB address rows of raveig, higher ones continue in brveig: with nB = 5
            // an entry of -7 gives s = 7 and row index 1, the second row of brveig.
            const int32_t s = -well.volumes[0];
            const size_t k = static_cast<size_t>(j - 1);
            if (s >= 1 && s <= boundaries.nB) {
                const size_t rows = static_cast<size_t>(boundaries.ravRows), at = k * rows + static_cast<size_t>(s - 1);
                return static_cast<size_t>(s) <= rows && at < boundaries.raveig.size() ? boundaries.raveig[at] : 0.0f;
            }
            if (s > boundaries.nB) {
                const size_t r = static_cast<size_t>(s - boundaries.nB - 1), rows = static_cast<size_t>(boundaries.brvRows);
                const size_t at = k * rows + r;
                return r < rows && at < boundaries.brveig.size() ? boundaries.brveig[at] : 0.0f;
            }
            return 0.0f;
        }
        default:
            return 0.0f;
    }
}

// Fills the computed values first and the measured ones afterwards, so a run without measurements
// still gets its gauge values. Without wells or entries it returns with status 0 and writes
// nothing.
void TRAPEG(std::span<const float> heads, std::span<const float> bottoms, int32_t& status) {
    status = 0;
    auto fail = [&]() {
        // A positive status already set by a failing call is kept; 4 is used only when none was
        // given.
        if (status <= 0) status = 4;
        CATERR("trapeg");
    };
    const auto& wells = MESSSTELLEN::PEGSTAMM.record;
    const int32_t M = static_cast<int32_t>(wells.size());
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const int32_t E = std::max(RUN.control.transport.nrhm, 0);
    const int32_t J = C + E;
    const int32_t g = CURRENT_INTERVAL.row;
    // True only in the first interval of a run that does not continue earlier hydrographs. It
    // guards every write to plane 1, so later intervals leave the start values in place.
    const bool start = g == 1 && FLOW_STEP.hydrographContinuation == 0;
    if (M < 1 || J < 1) return;
    const size_t MM = static_cast<size_t>(M), JJ = static_cast<size_t>(J);
    MEMORYMOD::Binding bind(status);
    auto trapeg = bind.view<float>(ARR::trapeg);
    auto geopem96 = bind.optional<float>(ARR::geopem96);
    GaugeBoundaries boundaries;
    // With a count of 0 every boundary number falls into the brveig range of gaugeValue.
    boundaries.nB = static_cast<int32_t>(std::max<int64_t>(SUBBLDWORK::elementCount(ARR::ravinr), 0));
    boundaries.raveig = bind.optional<const float>(ARR::raveig);
    boundaries.brveig = bind.optional<const float>(ARR::brveig);
    if (!boundaries.raveig.empty()) boundaries.ravRows = bind.extents(ARR::raveig)[0];
    if (!boundaries.brveig.empty()) boundaries.brvRows = bind.extents(ARR::brveig)[0];
    std::span<const float> tramin;
    if (E > 0) tramin = bind.view<const float>(ARR::tramin);
    bind.holds(ARR::trapeg, trapeg, static_cast<int64_t>(MM * JJ));
    // The hydrograph planes: wells x (computed, measured) x entries x 2.
    const bool planes = geopem96.size() >= MM * 2 * JJ * 2;
    auto pem = [&](int32_t u, int32_t w, int32_t j, int32_t p) -> float& {
        // The first index runs fastest. With M = 3 and J = 2, well 2, computed, entry 2, plane 2
        // is at 1 + 3 * (0 + 2 * (1 + 2 * 1)) = 19 of 24 elements.
        return geopem96[static_cast<size_t>(u - 1) +
                        MM * (static_cast<size_t>(w - 1) + 2 * (static_cast<size_t>(j - 1) + JJ * static_cast<size_t>(p - 1)))];
    };
    if (!bind.ok()) return fail();
    // These are views of the stored arrays, not copies. A mineral whose column tramin does not
    // fully hold keeps an empty view, which gaugeValue turns into 0.
    std::vector<std::span<const float>> values(JJ);
    for (int32_t j = 1; j <= J && bind.ok(); ++j) {
        if (j <= C) {
            values[static_cast<size_t>(j - 1)] = bind.view<const float>(ARR::componentName(ARR::FAMILY::trarh, j));
        } else {
            const size_t n = static_cast<size_t>(bind.extents(ARR::tramin)[0]);
            if (tramin.size() >= n * static_cast<size_t>(j - C))
                values[static_cast<size_t>(j - 1)] = tramin.subspan(n * static_cast<size_t>(j - C - 1), n);
        }
    }
    // The start values of a fresh run's first interval come from the initial
    // concentrations: the component arrays already hold the interval's end,
    // which a front may have carried to a gauge within the interval.
    std::vector<std::span<const float>> initial(JJ);
    for (int32_t j = 1; start && j <= C && bind.ok(); ++j) {
        const std::string name = ARR::componentName(ARR::FAMILY::pavrh, j);
        if (!MEMORYMOD::Binding::present(name)) continue;
        const std::span<const float> x0 = bind.view<const float>(name);
        // A shorter start array is not used; the entry then falls back to the current values
        // below, as minerals do in every case.
        if (x0.size() >= values[static_cast<size_t>(j - 1)].size()) initial[static_cast<size_t>(j - 1)] = x0;
    }
    if (!bind.ok()) return fail();
    // 1. and 2. Start values and current values.
    for (int32_t j = 1; j <= J; ++j) {
        for (int32_t u = 1; u <= M; ++u) {
            const auto& well = wells[static_cast<size_t>(u - 1)];
            const std::span<const float> x = values[static_cast<size_t>(j - 1)];
            const std::span<const float> x0 = initial[static_cast<size_t>(j - 1)].empty() ? x : initial[static_cast<size_t>(j - 1)];
            if (start && planes) pem(u, 1, j, 1) = gaugeValue(well, j, C, x0, heads, bottoms, boundaries, true);
            const float now = gaugeValue(well, j, C, x, heads, bottoms, boundaries, false);
            trapeg[static_cast<size_t>(j - 1) * MM + static_cast<size_t>(u - 1)] = now;
            if (planes) pem(u, 1, j, 2) = now;
        }
    }
    // 3. and 4. Measured values.
    const bool measured = MEMORYMOD::Binding::present(ARR::pemtime) && MEMORYMOD::Binding::present(ARR::pembeweg);
    // Both arrays are needed, the values and their times. If one is absent, the measured column is
    // marked as without value and the label texts are left untouched.
    if (!measured) {
        for (int32_t c = 1; c <= C && planes; ++c)
            for (int32_t u = 1; u <= M; ++u) {
                pem(u, 2, c, 2) = MESSSTELLEN::kNoValue;
                if (start) pem(u, 2, c, 1) = MESSSTELLEN::kNoValue;
            }
        return;
    }
    auto pembeweg = bind.view<const float>(ARR::pembeweg);
    auto pemtime = bind.view<const float>(ARR::pemtime);
    auto contim = bind.view<const float>(ARR::contim);
    const int32_t T = static_cast<int32_t>(contim.size());
    const size_t TT = static_cast<size_t>(T);
    bind.holds(ARR::pembeweg, pembeweg, static_cast<int64_t>(MM * TT * static_cast<size_t>(C)));
    bind.holds(ARR::pemtime, pemtime, static_cast<int64_t>(MM * TT * static_cast<size_t>(C)));
    if (!bind.ok()) return fail();
    auto at = [&](int32_t u, int32_t r, int32_t c) {
        return static_cast<size_t>(u - 1) + MM * (static_cast<size_t>(r - 1) + TT * static_cast<size_t>(c - 1));
    };
    auto present = [](float v) { return v > MESSSTELLEN::kNoValueLimit; };
    std::string texts(20 * MM * static_cast<size_t>(C), ' ');
    // Row 1 of the time list is the start of the run, so interval g ends at row g + 1, the current
    // time.
    const int32_t r = g + 1;
    for (int32_t c = 1; c <= C; ++c) {
        for (int32_t u = 1; u <= M; ++u) {
            if (start && planes) pem(u, 2, c, 1) = pembeweg[at(u, 1, c)];
            int32_t chosen = 0;
            float current = MESSSTELLEN::kNoValue;
            if (r <= T && present(pembeweg[at(u, r, c)])) {
                chosen = r;
                current = pembeweg[at(u, r, c)];
            } else {
                int32_t before = 0, after = 0;
                // Both searches stop at the first row with a value, so each gives the closest row
                // on its side. The forward one starts at g + 2 because row g + 1 has just been
                // found without a value.
                for (int32_t e = std::min(g, T); e >= 1 && before == 0; --e)
                    if (present(pembeweg[at(u, e, c)])) before = e;
                for (int32_t l = g + 2; l <= T && after == 0; ++l)
                    if (present(pembeweg[at(u, l, c)])) after = l;
                if (before != 0 && after != 0) {
                    const float now = r <= T ? contim[static_cast<size_t>(r - 1)] : contim.back();
                    // The comparison is strict, so a tie goes to the later measurement: at time
                    // 100 with measurements at 90 and 110 the one at 110 is chosen, with 95 and
                    // 110 the one at 95.
                    chosen = now - pemtime[at(u, before, c)] < pemtime[at(u, after, c)] - now ? before : after;
                } else {
                    chosen = before != 0 ? before : after;
                }
            }
            if (chosen != 0) {
                // Each well and component owns 20 characters, time then value. With M = 3, well 2
                // and component 2 start at 80. Both texts must be exactly 10 long, since a
                // replacement of another length would shift every later slot. Slots without any
                // measurement stay blank.
                const size_t slot = 20 * (static_cast<size_t>(u - 1) + MM * static_cast<size_t>(c - 1));
                texts.replace(slot, 10, gaugeTimeText(pemtime[at(u, chosen, c)]));
                texts.replace(slot + 10, 10, TRAPENC(pembeweg[at(u, chosen, c)]));
            }
            // Only a value measured at the current time reaches the hydrograph; one borrowed from
            // a neighbouring row appears in the label alone.
            if (planes) pem(u, 2, c, 2) = current;
        }
    }
    int32_t masci = MEMNR(ARR::masci);
    // The array is defined only when it has no number yet, and later intervals overwrite it. Its
    // shape, 10 characters by 2 by wells by components, matches the order in which the slots were
    // filled.
    if (masci == 0) MEMDEF(ARR::masci, MEMORYMOD::kCharacter, 10, 2, M, C, 0, masci, status);
    if (status == 0) MEMWC3(masci, texts, 1, 2, 1, M, 1, C, status);
    if (status != 0) return fail();
}

}  // namespace TRANSPORT
