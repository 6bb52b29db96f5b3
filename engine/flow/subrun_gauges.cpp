// Gauge values of a flow step: the computed head and flow at every
// observation well for the interval end, the readings of the interval end,
// and the texts of the reading nearest in time for the gauge labels of the
// contour maps.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_time.h"
#include "flow_state.h"
#include "river_discharges.h"
#include "engine/modelbuild/subbld_work.h"
#include "subrun_balances.h"
#include "subrun_step.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

constexpr float kMissing = -1e38f;
constexpr float kNoReading = -5e37f;
constexpr float kFlagged = 10000.0f;  // a flagged head reading is kept this much lower
constexpr int32_t kNoFlag = 32;

// A real named array of the given shape, defined with no values when it is
// not there; its index.
int32_t realArray(std::string_view name, int32_t d1, int32_t d2, int32_t d3, int32_t& status) {
    int32_t index = MEMNR(name);
    if (index != 0) return index;
    MEMDEF(name, MEMORYMOD::kReal, 4, d1, d2, d3, 0, index, status);
    if (status == 0) MEMWTR(index, std::vector<float>(MEMORYMOD::entry(index).elementCount(), kMissing), status);
    return index;
}

using MESSSTELLEN::PEGBEWG;
using MESSSTELLEN::T_PEGSTAMM;

// The gauge planes of the observation wells, allocated for np wells when
// the hydrograph files have not allocated them (a run without hydrograph
// output) or allocated them for fewer wells.
bool gaugePlanes(MESSSTELLEN::GaugePlanes& planes, int32_t np, void (*allocate)(int32_t, int32_t&),
                 int32_t& status) {
    if (planes.allocated && planes.wells >= np) return true;
    allocate(np, status);
    return status == 0;
}

// Head and flow of observation point i (0-based) by its kind. A well in
// the cells whose cells are all dry (each head at or below the cell's own
// bottom, within the head accuracy of the run, or its water table less than
// kThin above it: dryGaugeHead) has no computed head: it is no value, and
// dry is set.
void gauge(const T_PEGSTAMM& p, int32_t i, std::span<const double> solh, std::span<const float> bottoms,
           std::span<const float> sovhr, std::span<const float> sovvr, std::span<const float> groups,
           int32_t groupCount, std::span<const int32_t> riverNodes, std::span<const float> riverFlows,
           std::span<const float> cellBottoms, std::span<const float> cellThickness, float& head, float& flow,
           bool& dry) {
    head = kMissing;
    flow = 0.0f;
    dry = false;
    const size_t n = static_cast<size_t>(std::clamp(p.count, 0, 3));
    auto h = [&](int32_t v) { return v >= 1 && static_cast<size_t>(v) <= solh.size() ? solh[v - 1] : kMissing; };
    if (p.kind == 0 || p.kind == -1) {
        if (n == 0) return;
        const double first = h(p.volumes[0]);
        if (first <= kNoReading) {
            // A dry gauge: its own head, and the dry flag within the range
            // of its readings.
            head = static_cast<float>(first);
            dry = true;
            const int32_t r = CURRENT_INTERVAL.row;
            const auto at = static_cast<size_t>(i);
            if (2 * at + 1 < PEGBEWG.range.size() && PEGBEWG.range[2 * at] <= r && r <= PEGBEWG.range[2 * at + 1] &&
                at < PEGBEWG.value.size())
                PEGBEWG.value[at] = -1.0f;
            return;
        }
        double sum = 0.0;
        bool wet = false;
        for (size_t e = 0; e < n; ++e) {
            const int32_t v = p.volumes[e];
            const double z = v >= 1 && static_cast<size_t>(v) <= bottoms.size() ? bottoms[v - 1] : 0.0;
            sum += static_cast<double>(p.weights[e]) * std::max(h(v), z);
            const double zb = v >= 1 && static_cast<size_t>(v) <= cellBottoms.size() ? cellBottoms[v - 1] : z;
            const double zt = v >= 1 && static_cast<size_t>(v) <= cellThickness.size()
                                  ? zb + cellThickness[v - 1]
                                  : HUGE_VAL;
            // A cell of no weight in the well's head gives it no water.
            if (v >= 1 && p.weights[e] > 0.0f && !dryGaugeHead(h(v), zb, zt, RUN.control.epsv)) wet = true;
        }
        if (!wet) {
            dry = true;
            return;
        }
        head = static_cast<float>(sum);
    } else if (p.kind == -2) {
        double sum = 0.0;
        for (size_t e = 0; e < n; ++e) sum += static_cast<double>(p.weights[e]) * h(p.volumes[e]);
        head = static_cast<float>(sum);
    } else if (p.kind == 1 || p.kind == 2) {
        const int32_t k = -p.volumes[0];
        if (k < 1 || static_cast<size_t>(k) > sovhr.size()) return;
        if (sovhr[k - 1] != 0.0f) head = sovhr[k - 1];
        // A river gauge gives the discharge of its river element, any other
        // the flow of its boundary entry.
        const auto element = std::find(riverNodes.begin(), riverNodes.end(), k);
        flow = element != riverNodes.end() ? riverFlows[static_cast<size_t>(element - riverNodes.begin())]
                                            : sovvr[k - 1];
    } else if (p.kind == -3) {
        const int32_t g = p.volumes[0];
        if (g >= 1 && g <= groupCount) flow = groups[static_cast<size_t>(groupCount + g - 1)];
    }
}

// Notes observation well i (0-based) the first time in the run that its
// cells are dry at an interval end t (SOVIER 333): its computed head is no
// value while they are, and its readings of that time are in no pair of
// the statistics or of an identification.
void noteDryGauge(int32_t i, bool dry, float t) {
    std::vector<uint8_t>& noted = FLOW_STATE.dryGaugesNoted;
    if (!dry) return;
    if (noted.size() <= static_cast<size_t>(i)) noted.resize(static_cast<size_t>(i) + 1, 0);
    if (noted[static_cast<size_t>(i)] != 0) return;
    noted[static_cast<size_t>(i)] = 1;
    const T_PEGSTAMM& p = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(i)];
    CatValues values;
    values.a(FIXEDTEXT::fit(p.name, 16), 16).a(FIXEDTEXT::fit(MODELTIMEUNITTEXT(t), 16), 16);
    int32_t shown = 0;
    CATMESS("SOVIER", 333, values, shown);
}

// The reading row nearest to the interval end t: row r + 1 when it has a
// reading, else the nearest before (rows r .. 1) or after (rows r + 2 ..
// NTL), the later one when both are equally far; 0 when there is none.
int32_t nearestRow(std::span<const float> readings, std::span<const float> times, int32_t i, int32_t np,
                   int32_t ntl, int32_t r, float t) {
    auto reading = [&](int32_t k) { return readings[static_cast<size_t>(i * ntl + k - 1)]; };
    auto time = [&](int32_t k) { return times[static_cast<size_t>((k - 1) * np + i)]; };
    if (r + 1 <= ntl && reading(r + 1) > kNoReading) return r + 1;
    int32_t kb = 0, kf = 0;
    for (int32_t k = std::min(r, ntl); k >= 1 && kb == 0; --k)
        if (reading(k) > kNoReading) kb = k;
    for (int32_t k = r + 2; k <= ntl && kf == 0; ++k)
        if (reading(k) > kNoReading) kf = k;
    if (kb != 0 && kf != 0) return std::fabs(time(kf) - t) > std::fabs(t - time(kb)) ? kb : kf;
    return kb != 0 ? kb : kf;
}

// The time text of a reading: the date, or the time in the time unit as an
// integer in 8 columns, a blank and the unit letter. The text is an element
// of a character array of 10 and cannot grow: a time of more digits takes
// the exponent form.
std::string timeText(float time) {
    const int32_t unit = MODEL_TIME.timeUnit;
    if (unit >= 6) {
        std::string date(10, ' ');
        GEODAT(date, time, 2);
        return FIXEDTEXT::fit(date, 10);
    }
    static constexpr std::string_view kLetters = "smhda";
    const double value = unitTimeNumber(time, unit);
    const NUMBERFIT::Fitted f = NUMBERFIT::fixedOrExponent(value, 8, 0);
    const std::string text = f.written() ? f.text : NUMBERFIT::listed(value, 8, 0);
    return text + " " + kLetters[static_cast<size_t>(std::clamp(unit, 1, 5) - 1)];
}

}  // namespace

std::string SOVPENC(float value) {
    if (value == 0.0f) return FIXEDTEXT::fit("0", 10);
    const std::string sign = value < 0.0f ? "-" : "";
    const float x = std::fabs(value);
    // A value half way between two texts rounds away from zero: the value
    // of a single is nudged by far less than its own precision.
    const double nudged = static_cast<double>(x) * (1.0 + 1e-12);
    std::string text;
    char buffer[32];
    if (x >= 0.001f && x < 999.99f) {
        std::snprintf(buffer, sizeof buffer, "%7.3f", nudged);
        std::string f = buffer;
        if (f.size() != 7) f = f.substr(f.size() - 7);
        if (x >= 1.0f) {
            if (f.compare(4, 3, "000") == 0)
                f = f.substr(0, 3);
            else if (f.compare(5, 2, "00") == 0)
                f = f.substr(0, 5);
            else if (f[6] == '0')
                f = f.substr(0, 6);
        } else {
            if (f[2] == ' ') f[2] = '0';
            if (f.compare(5, 2, "00") == 0)
                f = f.substr(0, 5);
            else if (f[6] == '0')
                f = f.substr(0, 6);
        }
        text = FIXEDTEXT::trimLeft(f);
    } else {
        std::snprintf(buffer, sizeof buffer, "%9.3E", nudged);
        text = buffer;
        const size_t e = text.find('E');
        // Exponent sign and digits: a leading 0 of the exponent is dropped.
        if (e != std::string::npos && e + 2 < text.size() && text[e + 2] == '0' && text.size() - e - 2 >= 2)
            text.erase(e + 2, 1);
        text = FIXEDTEXT::trimLeft(text);
    }
    return FIXEDTEXT::fit(sign + text, 10);
}

// 2. The discharge of every river element accumulated down its river,
// with the boundary node of each element (row 2 of "bgvschl"); false after
// a failure.
static bool riverDischarges(const StepCounts& c, std::vector<int32_t>& riverNodes, std::vector<float>& riverFlows,
                            int32_t& status) {
    if (c.nf >= 1 && c.nfe >= 1) {
        const size_t S = static_cast<size_t>(c.nfe);
        const size_t B = static_cast<size_t>(std::max<int64_t>(SUBBLDWORK::elementCount(ARR::sovhr), 1));
        const size_t n = static_cast<size_t>(std::max<int64_t>(SUBBLDWORK::elementCount(ARR::sovh), 1));
        std::vector<float> brvqflu(2 * static_cast<size_t>(c.nf)), brvqfab(2 * S), vr(B), hr(B), h(n), qe(S);
        std::vector<int32_t> schl(11 * S);
        riverFlows.assign(S, 0.0f);
        const bool coupled = exists(ARR::sovqabfl);
        std::vector<float> qab(coupled ? S : 1);
        if (coupled) MEMRR1(MEMORYMOD::required(ARR::sovqabfl, status), qab, 1, static_cast<int32_t>(S), status);
        if (status == 0) OUTFLU_Q(brvqflu, brvqfab, qab, vr, hr, schl, h, riverFlows, qe, status);
        if (status != 0) return false;
        riverNodes.resize(S);
        for (size_t e = 0; e < S; ++e) riverNodes[e] = schl[11 * e + 1];
    }
    return true;
}

void SOVPEG(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("sovpeg"); };
    const auto& points = MESSSTELLEN::PEGSTAMM.record;
    const StepCounts c = stepCounts(status);
    if (status != 0) return fail();
    const auto np = static_cast<int32_t>(points.size());
    if (np < 1) return;
    std::vector<int32_t> riverNodes;
    std::vector<float> riverFlows;
    if (!riverDischarges(c, riverNodes, riverFlows, status)) return fail();
    const int32_t r = CURRENT_INTERVAL.row;
    const float t = CURRENT_INTERVAL.t2;
    const bool first = r == 1 && FLOW_STEP.hydrographContinuation == 0;
    // 1. and 3. The computed heads and flows.
    MEMORYMOD::Binding bind(status);
    auto solh = bind.view<const double>(ARR::solh);
    auto bottoms = bind.view<const float>(ARR::divzmn);
    auto sovhr = bind.optional<const float>(ARR::sovhr);
    auto sovvr = bind.optional<const float>(ARR::sovvr);
    auto groups = bind.optional<const float>(ARR::geoqgr);
    auto cellBottoms = bind.view<const float>(ARR::divz);
    auto cellThickness = bind.view<const float>(ARR::divdz);
    if (status != 0) return fail();
    const int32_t groupCount = exists(ARR::geoqgr) ? SUBBLDWORK::dimension(ARR::geoqgr, 1) : 0;
    std::vector<float> heads(static_cast<size_t>(np)), flows(static_cast<size_t>(np));
    for (int32_t i = 0; i < np; ++i) {
        bool dry = false;
        gauge(points[static_cast<size_t>(i)], i, solh, bottoms, sovhr, sovvr, groups, groupCount, riverNodes,
              riverFlows, cellBottoms, cellThickness, heads[static_cast<size_t>(i)], flows[static_cast<size_t>(i)],
              dry);
        noteDryGauge(i, dry, t);
    }
    // 4. and 5. The heads, kept for the hydrographs in the observation-well
    // module's planes, which the hydrograph writer and the well
    // optimisation read.
    const int32_t sovpeg = realArray(ARR::sovpeg, np, 0, 0, status);
    if (status != 0) return fail();
    MEMWTR(sovpeg, heads, status);
    if (status != 0) return fail();
    MESSSTELLEN::GaugePlanes& peg = MESSSTELLEN::GEOPEG96;
    if (!gaugePlanes(peg, np, MESSSTELLEN::ALLOCGEOPEG96, status)) return fail();
    // The first interval of a fresh run starts the hydrographs with the
    // initial state: a well in the cells takes their initial heads, weighted
    // as at the interval end; a gauge of a boundary condition or of a well
    // its head and flow of the start (the previous plane of the boundary
    // hydrographs, which the first solve gave); a gauge of another series,
    // of a river element or of a group, whose start value no step has
    // computed, the value of the interval end.
    std::vector<float> start(heads), startFlows(flows);
    const int32_t started = c.nn + c.nwb;
    if (first && started > 0 && exists(ARR::geoh96) && exists(ARR::geoq96) &&
        static_cast<int64_t>(sovhr.size()) >= started && static_cast<int64_t>(sovvr.size()) >= started) {
        const size_t nn = static_cast<size_t>(started);
        std::vector<float> h1(nn), q1(nn);
        MEMRR2(MEMORYMOD::required(ARR::geoh96, status), h1, 1, started, 1, 1, status);
        if (status == 0) MEMRR2(MEMORYMOD::required(ARR::geoq96, status), q1, 1, started, 1, 1, status);
        if (status != 0) return fail();
        std::vector<float> hr(sovhr.begin(), sovhr.end()), vr(sovvr.begin(), sovvr.end());
        for (size_t k = 0; k < nn; ++k) {
            if (!(h1[k] > kNoReading)) continue;
            hr[k] = h1[k];
            vr[k] = q1[k] > kNoReading ? q1[k] : 0.0f;
        }
        bool dry = false;
        for (int32_t i = 0; i < np; ++i) {
            const T_PEGSTAMM& p = points[static_cast<size_t>(i)];
            const int32_t k = p.kind == 1 || p.kind == 2 ? -p.volumes[0] : 0;
            if (k < 1 || k > started || !(h1[static_cast<size_t>(k - 1)] > kNoReading) ||
                std::find(riverNodes.begin(), riverNodes.end(), k) != riverNodes.end())
                continue;
            gauge(p, i, solh, bottoms, hr, vr, groups, groupCount, riverNodes, riverFlows, cellBottoms,
                  cellThickness, start[static_cast<size_t>(i)], startFlows[static_cast<size_t>(i)], dry);
        }
    }
    if (first && exists(ARR::pavha)) {
        auto initial = bind.view<const float>(ARR::pavha);
        if (status != 0) return fail();
        const std::vector<double> h0(initial.begin(), initial.end());
        float unused = 0.0f;
        bool dry = false;
        for (int32_t i = 0; i < np; ++i) {
            const T_PEGSTAMM& p = points[static_cast<size_t>(i)];
            if (p.kind == 0 || p.kind == -1 || p.kind == -2)
                gauge(p, i, h0, bottoms, sovhr, sovvr, groups, groupCount, riverNodes, riverFlows, cellBottoms,
                      cellThickness, start[static_cast<size_t>(i)], unused, dry);
        }
    }
    // A measured value is a reading, never a computed head in its place.
    for (int32_t i = 1; i <= np; ++i) {
        peg.at(i, 1, 2) = heads[static_cast<size_t>(i - 1)];
        if (first) peg.at(i, 1, 1) = start[static_cast<size_t>(i - 1)];
    }
    // 6. The flows with the observation-flow switch.
    const bool flowSwitch = FLOW_STEP.observationFlow;
    MESSSTELLEN::GaugePlanes& peq = MESSSTELLEN::GEOPEQ96;
    if (flowSwitch) {
        const int32_t sovpeq = realArray(ARR::sovpeq, np, 0, 0, status);
        if (status == 0) MEMWTR(sovpeq, flows, status);
        if (status != 0 || !gaugePlanes(peq, np, MESSSTELLEN::ALLOCGEOPEQ96, status)) return fail();
        for (int32_t i = 1; i <= np; ++i) {
            peq.at(i, 1, 2) = flows[static_cast<size_t>(i - 1)];
            if (first) peq.at(i, 1, 1) = startFlows[static_cast<size_t>(i - 1)];
        }
    }
    // The readings with their times and flags.
    const int32_t ntl = PEGBEWG.allocated && PEGBEWG.points == np ? PEGBEWG.times : 0;
    std::vector<float> times(static_cast<size_t>(np) * static_cast<size_t>(std::max(ntl, 0)), 0.0f);
    std::vector<float> flags(times.size(), static_cast<float>(kNoFlag));
    if (ntl >= 1 && exists(ARR::pegtime)) MEMRDR(MEMORYMOD::required(ARR::pegtime, status), times, status);
    if (status == 0 && ntl >= 1 && exists(ARR::pegbewer)) MEMRDR(MEMORYMOD::required(ARR::pegbewer, status), flags, status);
    if (status != 0) return fail();
    const bool readings = ntl >= 1 && PEGBEWG.heads.size() >= static_cast<size_t>(np) * static_cast<size_t>(ntl);
    auto reading = [&](int32_t i, int32_t k) { return PEGBEWG.heads[static_cast<size_t>(i * ntl + k - 1)]; };
    auto flag = [&](int32_t i, int32_t k) {
        return static_cast<int32_t>(flags[static_cast<size_t>((k - 1) * np + i)]);
    };
    // 7. The first interval of a fresh run starts the measured column with
    // the reading of the run's start (row 1 of the time list), none where
    // there is none.
    if (first) {
        for (int32_t i = 0; i < np; ++i) {
            const float v = readings ? reading(i, 1) : kMissing;
            peg.at(i + 1, 2, 1) = v > kNoReading ? (flag(i, 1) != kNoFlag ? v - kFlagged : v) : kMissing;
        }
    }
    // 8. The texts of the head readings and the measured heads.
    int32_t pasci = MEMNR(ARR::pasci);
    if (pasci == 0) {
        MEMDEF(ARR::pasci, MEMORYMOD::kCharacter, 10, 4, np, 0, 0, pasci, status);
        if (status != 0) return fail();
    }
    std::string texts(40 * static_cast<size_t>(np), ' ');
    std::vector<float> measured(static_cast<size_t>(np), kMissing);
    auto put = [&](int32_t i, int32_t slot, const std::string& text) {
        texts.replace(static_cast<size_t>(i) * 40 + static_cast<size_t>(slot) * 10, 10, FIXEDTEXT::fit(text, 10));
    };
    for (int32_t i = 0; i < np && readings; ++i) {
        const int32_t k = nearestRow(PEGBEWG.heads, times, i, np, ntl, r, t);
        if (r + 1 <= ntl && reading(i, r + 1) > kNoReading)
            measured[static_cast<size_t>(i)] =
                flag(i, r + 1) != kNoFlag ? reading(i, r + 1) - kFlagged : reading(i, r + 1);
        if (k == 0) continue;
        float v = reading(i, k);
        if (std::fabs(v) > 0.5f && std::fabs(v) < 999.0f) v = std::round(100.0f * v) / 100.0f;
        std::string value = SOVPENC(v);
        if (flag(i, k) != kNoFlag) value[9] = static_cast<char>(flag(i, k));
        put(i, 0, timeText(times[static_cast<size_t>((k - 1) * np + i)]));
        put(i, 1, value);
    }
    for (int32_t i = 1; i <= np; ++i) peg.at(i, 2, 2) = measured[static_cast<size_t>(i - 1)];
    // 9. The flow readings.
    if (flowSwitch) {
        const double factor = timeUnitFactor(MODEL_TIME.flowUnit);
        std::vector<float> measuredFlows(static_cast<size_t>(np), kMissing);
        const bool flowReadings = ntl >= 1 && PEGBEWG.flows.size() >= static_cast<size_t>(np) * ntl &&
                                  PEGBEWG.kind.size() >= static_cast<size_t>(np);
        for (int32_t i = 0; i < np && flowReadings; ++i) {
            const int32_t kind = PEGBEWG.kind[static_cast<size_t>(i)];
            if (kind != 1 && kind != 2) continue;
            const int32_t k = nearestRow(PEGBEWG.flows, times, i, np, ntl, r, t);
            if (k != 0) {
                std::string value = SOVPENC(static_cast<float>(PEGBEWG.flows[i * ntl + k - 1] * factor));
                const size_t at = static_cast<size_t>(i * ntl + k - 1);
                if (at < PEGBEWG.flowRatings.size() && PEGBEWG.flowRatings[at] != '0') value[9] = PEGBEWG.flowRatings[at];
                put(i, 2, timeText(times[static_cast<size_t>((k - 1) * np + i)]));
                put(i, 3, value);
            }
            if (r + 1 <= ntl) measuredFlows[static_cast<size_t>(i)] = PEGBEWG.flows[i * ntl + r];
        }
        for (int32_t i = 1; i <= np; ++i) peq.at(i, 2, 2) = measuredFlows[static_cast<size_t>(i - 1)];
    }
    if (flowSwitch) {
        MEMWC2(pasci, texts, 1, 4, 1, np, status);
    } else {
        // Without the flow switch the texts of the flow readings stay.
        std::string heads(20 * static_cast<size_t>(np), ' ');
        for (size_t i = 0; i < static_cast<size_t>(np); ++i) heads.replace(20 * i, 20, texts, 40 * i, 20);
        MEMWC2(pasci, heads, 1, 2, 1, np, status);
    }
    if (status != 0) return fail();
}
