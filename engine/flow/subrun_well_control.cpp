// The control of a filter well in a flow step: by its rate (the level that
// gives the rate is searched) or by its level, each within the well's level
// and rate limits. Q is the flow from the well into the aquifer (an
// extraction well has Q < 0).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "flow_state.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/value_ranges.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/utilities/geoutil.h"
#include "engine/modelbuild/horibrun.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

constexpr int32_t kSearchLimit = 32767;

float word(const WellControl& w, int32_t n) {
    return realWord(w.record[static_cast<size_t>(n - 1)]);
}
bool horizontal(const WellControl& w) {
    return w.record[1] == 3;
}
// The well bottom; a bottom not given lies below everything.
float wellBottom(const WellControl& w) {
    return word(w, 12);
}
bool limitGiven(float limit) {
    return limit <= kLimit;
}

// Some element's head stands above the reference by more than 1 cm: the
// pipe of a level-controlled horizontal well, else the well bottom and, for
// an element with a filter section, the section's bottom (a screen in a
// cell whose head lies below the cell gives no water, whatever the well's
// bottom below it).
bool wet(const WellControl& w, bool pipe) {
    for (int32_t e = 0; e < w.count; ++e) {
        const size_t ee = static_cast<size_t>(e);
        const int32_t v = w.volumes[ee];
        if (v < 1) continue;
        float reference = pipe ? w.pipe[ee] : wellBottom(w);
        if (!pipe && !horizontal(w) && 2 * ee + 1 < w.efuo.size()) {
            const float b = w.efuo[2 * ee], u = w.efuo[2 * ee + 1];
            if (b == 0.0f && u == 0.0f) continue;  // no filter section
            reference = std::max(reference, b);
        }
        if (w.smoothed[static_cast<size_t>(v - 1)] > reference + 0.01f) return true;
    }
    return false;
}

void switchOff(const WellControl& w, std::span<float> brvhrg, std::span<float> brvvrg) {
    brvhrg[4 * static_cast<size_t>(w.well - 1)] = kNone;
    brvvrg[4 * static_cast<size_t>(w.well - 1)] = kNone;
}

// Whether the well's dry spell has been noted; a well that pumps ends it.
uint8_t& dryNoted(const WellControl& w) {
    std::vector<uint8_t>& noted = FLOW_STATE.dryWells;
    const size_t i = static_cast<size_t>(w.well - 1);
    if (noted.size() <= i) noted.resize(i + 1, 0);
    return noted[i];
}

// A withdrawal of rate (m3/s) that the well cannot take, its screen's cells
// being dry: noted once in a dry spell, with the well, the cell of its first
// screen, the rate in the run's flow unit and the time from which on.
void noteDryWell(const WellControl& w, float rate) {
    uint8_t& noted = dryNoted(w);
    if (noted != 0) return;
    noted = 1;
    int32_t volume = 0;
    for (int32_t e = 0; e < w.count && volume < 1; ++e) volume = w.volumes[static_cast<size_t>(e)];
    std::string name = w.name;
    CatValues values;
    values.a(boundaryRowName(name, MODEL_SPOOL.codeForm), 13)
        .a(FIXEDTEXT::fit(MODELTIMEUNITTEXT(CURRENT_INTERVAL.t1), 14), 14);
    volumePlace(values, volume)
        .r(static_cast<float>(rate * timeUnitFactor(MODEL_TIME.flowUnit)))
        .a(std::string(flowUnitText(MODEL_TIME.flowUnit)), 6);
    int32_t shown = 0;
    CATMESS("BRVIER", 110, values, shown);
}

// Active flags of a horizontal well's elements: every element with a
// volume, or (above) only those whose pipe lies below the level h.
void activeElements(const WellControl& w) {
    for (int32_t e = 0; e < w.count; ++e)
        w.W[static_cast<size_t>(e)] = w.volumes[static_cast<size_t>(e)] >= 1 ? 1.0f : 0.0f;
}
void elementsBelow(const WellControl& w, float h) {
    for (int32_t e = 0; e < w.count; ++e) {
        const size_t ee = static_cast<size_t>(e);
        w.W[ee] = w.volumes[ee] >= 1 && h > w.pipe[ee] ? 1.0f : 0.0f;
    }
}

// A horizontal well needs its pipe data for every element.
bool pipeData(const WellControl& w, int32_t& status) {
    const size_t n = static_cast<size_t>(w.count);
    if (w.pipe.size() >= n && w.radius.size() >= n && w.length.size() >= n && w.C.size() >= n &&
        w.headsOut.size() >= n && w.flowsOut.size() >= n)
        return true;
    tooManyElements(status);
    return false;
}

void debugLines(const WellControl& w, float held, float target, float last, double hw, double previous, double M) {
    auto list = [&](std::string text, auto value) {
        char number[24];
        for (int32_t e = 0; e < w.count && text.size() < 120; ++e) {
            std::snprintf(number, sizeof number, " %g", static_cast<double>(value(static_cast<size_t>(e))));
            text += number;
        }
        if (text.size() > 120) text.resize(120);
        ERRORLOGMOD::OUTMESS(text);
    };
    ERRORLOGMOD::OUTMESS("brvhbv nbst: " + std::to_string(w.count));
    list("brvhbv lb: ", [&](size_t e) { return w.C[e]; });
    list("brvhbv zm: ", [&](size_t e) { return w.W[e]; });
    list("brvhbv flb: ", [&](size_t e) { return w.length[e]; });
    list("brvhbv efuo(1): ", [&](size_t e) { return w.efuo[2 * e]; });
    list("brvhbv efuo(2): ", [&](size_t e) { return w.efuo[2 * e + 1]; });
    char line[160];
    std::snprintf(line, sizeof line, "brvhbv vb,vbe,vbu,hb,hbu,flbmin: %g %g %g %g %g %g", static_cast<double>(held),
                  static_cast<double>(target), static_cast<double>(last), hw, previous, M);
    ERRORLOGMOD::OUTMESS(line);
}

// The highest level the search raises a well to: the highest head a model
// can mean (value_ranges.h); a rate that needs a higher level cannot be.
constexpr double kHighestLevel = kHeadRange.high;

// BRVIER 102: the well, its rate and the rate at the highest level its
// search took, both in the flow unit of the run.
void rateNotReached(const WellControl& w, double target, double level, double rate, int32_t& status) {
    const double factor = timeUnitFactor(MODEL_TIME.flowUnit);
    const std::string_view unit = flowUnitText(MODEL_TIME.flowUnit);
    CatValues values;
    values.a(w.name, 10)
        .r(static_cast<float>(target * factor))
        .a(unit, 4)
        .r(static_cast<float>(level))
        .r(static_cast<float>(rate * factor))
        .a(unit, 4);
    CATMESS("BRVIER", 102, values, status);
    if (status == 0) status = 4;
}

// The contradiction of the level limits: the free-format line and BRVIER 50.
void contradiction(const WellControl& w, float zb, float l9, float l10, int32_t& status) {
    char line[128];
    std::snprintf(line, sizeof line, " %g %g %g %g", static_cast<double>(zb), static_cast<double>(l9),
                  static_cast<double>(std::max(zb, l9)), static_cast<double>(l10));
    ERRORLOGMOD::OUTMESS(line);
    CatValues values;
    values.a(w.name, 10);
    CATMESS("BRVIER", 50, values, status);
    if (status == 0) status = 4;
}

}  // namespace

double pipeRate(const WellControl& w, float h) {
    float total = 0.0f;
    HORIBRUN(w.count, w.volumes, w.C, w.radius, w.pipe, w.length, word(w, 13), w.smoothed, w.headsOut,
             w.flowsOut, h, total);
    return total;
}

double wellRate(const WellControl& w, float h) {
    double Q = 0.0;
    for (int32_t e = 0; e < w.count; ++e) {
        const size_t ee = static_cast<size_t>(e);
        const int32_t v = w.volumes[ee];
        if (v < 1) {
            w.W[ee] = 0.0f;
            continue;
        }
        const float H = w.smoothed[static_cast<size_t>(v - 1)], z = w.divz[static_cast<size_t>(v - 1)];
        const float b = w.efuo[2 * ee], u = w.efuo[2 * ee + 1];
        w.W[ee] = std::min(std::max({H, h, b}), u) - b;
        Q += static_cast<double>(w.C[ee]) * w.W[ee] * (std::max(h, z) - std::max(H, z));
    }
    return Q;
}

void BRVHBV(const WellControl& w, float& hw, float& Q, int32_t& status) {
    status = 0;
    const bool pipe = horizontal(w);
    if (pipe && !pipeData(w, status)) return CATERR("brvhbv");
    const double target = Q;
    const float zb = wellBottom(w);
    // The rate at a level: a vertical well through its wetted lengths, a
    // horizontal well through its pipe with every element active.
    auto rate = [&](double level) {
        if (!pipe) return wellRate(w, static_cast<float>(level));
        std::fill(w.W.begin(), w.W.begin() + w.count, 1.0f);
        return pipeRate(w, static_cast<float>(level));
    };
    double M = 1000.0;
    if (pipe) {
        M = 0.1;
    } else {
        for (int32_t e = 0; e < w.count; ++e) {
            const size_t ee = static_cast<size_t>(e);
            if (w.volumes[ee] >= 1 && w.C[ee] > 0.0f) M = std::min(M, static_cast<double>(w.length[ee]));
        }
        if (!(M > 0.0)) M = 1000.0;  // a filter without length moves the level in whole metres
    }
    double h = hw;
    double q = rate(h);
    double below = 0.0, above = 0.0;  // levels with q < target and q >= target
    auto finish = [&](double level, double rate) {
        hw = static_cast<float>(level);
        Q = static_cast<float>(rate);
    };
    if (q < target) {
        int32_t raises = 0;
        while (!(q > target)) {
            if (++raises > kSearchLimit || h >= kHighestLevel) {
                debugLines(w, static_cast<float>(Q), static_cast<float>(target), static_cast<float>(q), h, h - M, M);
                rateNotReached(w, target, h, q, status);
                return CATERR("brvhbv");
            }
            below = h;
            h = std::min(h + M, kHighestLevel);
            if (!pipe && w.count > 0 && *std::min_element(w.W.begin(), w.W.begin() + w.count) < 0.0f)
                debugLines(w, static_cast<float>(Q), static_cast<float>(target), static_cast<float>(q), h, below, M);
            q = rate(h);
        }
        above = h;
    } else {
        if (h == zb) h += 2.0 * M;
        int32_t lowerings = 0;
        while (true) {
            if (++lowerings > kSearchLimit) {
                CATMESS("BRVIER", 103, CatValues{}, status);
                if (status == 0) status = 4;
                return CATERR("brvhbv");
            }
            above = h;
            h = std::max(static_cast<double>(zb), h - M);
            q = rate(h);
            if (q < target) break;
            if (h <= zb) return finish(h, q);  // the well runs at its bottom
        }
        below = h;
    }
    // Bisection between the two levels.
    double previous = h;
    for (int32_t halvings = 1;; ++halvings) {
        if (halvings > kSearchLimit) {
            CATMESS("BRVIER", 101, CatValues{}, status);
            if (status == 0) status = 4;
            return CATERR("brvhbv");
        }
        h = 0.5 * (below + above);
        q = rate(h);
        if (std::fabs(q - target) <= 1e-6 || std::fabs(h - previous) <= 5e-5) break;
        previous = h;
        (q < target ? below : above) = h;
    }
    finish(h, q);
}

void BRVHB(WellControl& w, std::span<float> brvhrg, std::span<float> brvvrg, std::span<float> brvhba,
           int32_t& status) {
    status = 0;
    const size_t i = static_cast<size_t>(w.well - 1);
    const float zb = wellBottom(w), l9 = word(w, 9), l10 = word(w, 10), q7 = word(w, 7), q8 = word(w, 8);
    float l1 = word(w, 6), l2 = l1;
    if (w.record[2] != 1) {
        BRVRD(w.name, w.record, CURRENT_INTERVAL.t1, CURRENT_INTERVAL.t2, l1, l2, status);
        if (status != 0) return CATERR("brvhb");
        if (!given(l1) || !given(l2)) {
            switchOff(w, brvhrg, brvvrg);
            w.level = brvhba[i];
            w.rate = 0.0f;
            return;
        }
    }
    float hw = std::max(zb, (l1 + l2) / 2.0f);
    float* hrg = &brvhrg[4 * i];
    float* vrg = &brvvrg[4 * i];
    hrg[0] = std::max(zb, l1);
    hrg[1] = std::max(zb, l2);
    hrg[2] = std::max(zb, l9);
    hrg[3] = l10;
    if (std::max(zb, l9) > l10) {
        contradiction(w, zb, l9, l10, status);
        return CATERR("brvhb");
    }
    vrg[0] = vrg[1] = kNone;
    vrg[2] = q7;
    vrg[3] = q8;
    const bool pipe = horizontal(w);
    float Q = 0.0f;
    if (pipe) {
        if (!pipeData(w, status)) return CATERR("brvhb");
        activeElements(w);
        Q = static_cast<float>(pipeRate(w, hw));
    } else {
        Q = static_cast<float>(wellRate(w, hw));
    }
    auto search = [&](float target) {
        Q = target;
        BRVHBV(w, hw, Q, status);
        return status == 0;
    };
    if (limitGiven(q8) && (Q < q7 || Q > q8)) {
        if (!limitGiven(l10)) {
            if (wet(w, pipe)) {
                if (!search(0.0f)) return CATERR("brvhb");
            } else {
                switchOff(w, brvhrg, brvvrg);
            }
        } else {
            const float target = Q < q7 ? q7 : q8;
            Q = target;
            if (target <= 0.0f && !wet(w, pipe)) {
                switchOff(w, brvhrg, brvvrg);
            } else {
                if (!search(target)) return CATERR("brvhb");
                if (hw < std::max(zb, l9) || hw > l10) {
                    if (wet(w, pipe)) {
                        if (!search(0.0f)) return CATERR("brvhb");
                    } else {
                        switchOff(w, brvhrg, brvvrg);
                    }
                }
            }
        }
    }
    brvhba[i] = hw;
    w.level = hw;
    w.rate = Q;
}

void BRVQB(WellControl& w, std::span<float> brvhrg, std::span<float> brvvrg, std::span<float> brvhba,
           std::span<float> sovvrm, int32_t& status) {
    status = 0;
    int32_t countStatus = 0;
    const FlowCounts c = flowCounts(countStatus);
    const size_t i = static_cast<size_t>(w.well - 1);
    const float zb = wellBottom(w), l9 = word(w, 9), l10 = word(w, 10), q7 = word(w, 7), q8 = word(w, 8);
    float hw = brvhba[i];
    if (!given(hw)) hw = std::max(l9, zb);
    if (!given(hw)) {
        // Neither a lower level nor a bottom: the search starts from the
        // highest head at the screen, not from the marker of no value.
        hw = 0.0f;
        bool first = true;
        for (int32_t e = 0; e < w.count; ++e) {
            const int32_t v = w.volumes[static_cast<size_t>(e)];
            if (v < 1) continue;
            const float H = w.smoothed[static_cast<size_t>(v - 1)];
            hw = first ? H : std::max(hw, H);
            first = false;
        }
    }
    float Q = 0.0f;
    auto end = [&]() {
        brvhba[i] = hw;
        w.level = hw;
        w.rate = Q;
    };
    float q1 = word(w, 6), q2 = q1;
    if (w.record[2] != 1) {
        BRVRD(w.name, w.record, CURRENT_INTERVAL.t1, CURRENT_INTERVAL.t2, q1, q2, status);
        if (status != 0) return CATERR("brvqb");
        if (!given(q1) || !given(q2)) {
            switchOff(w, brvhrg, brvvrg);
            return end();
        }
    }
    float target = (q1 + q2) / 2.0f;
    if (static_cast<size_t>(c.nB) + i < sovvrm.size()) sovvrm[static_cast<size_t>(c.nB) + i] = target;
    float* hrg = &brvhrg[4 * i];
    float* vrg = &brvvrg[4 * i];
    hrg[0] = hrg[1] = kNone;
    hrg[2] = std::max(zb, l9);
    hrg[3] = l10;
    vrg[0] = q1;
    vrg[1] = q2;
    vrg[2] = q7;
    vrg[3] = q8;
    if (l10 < std::max(zb, l9)) {
        contradiction(w, zb, l9, l10, status);
        return CATERR("brvqb");
    }
    if (target <= 0.0f && !wet(w, false)) {
        if (target < 0.0f) noteDryWell(w, target);
        switchOff(w, brvhrg, brvvrg);
        return end();
    }
    dryNoted(w) = 0;
    const bool pipe = horizontal(w);
    if (pipe && !pipeData(w, status)) return CATERR("brvqb");
    auto search = [&](float rate) {
        Q = rate;
        BRVHBV(w, hw, Q, status);
        return status == 0;
    };
    // Rate 0 when the well is wet, else off.
    auto release = [&]() {
        if (wet(w, false)) return search(0.0f);
        switchOff(w, brvhrg, brvvrg);
        return true;
    };
    if (!search(target)) return CATERR("brvqb");
    const bool A = limitGiven(l10), B = limitGiven(q8);
    bool ok = true;
    if (!A && !B) {
        if (hw < zb) ok = release();
    } else if (A && !B) {
        if (hw < l9 || hw > l10) ok = release();
    } else if (A && B) {
        if (hw < l9 || hw > l10) {
            hw = hw < l9 ? l9 : l10;
            float rate = 0.0f;
            if (pipe) {
                elementsBelow(w, hw);
                rate = static_cast<float>(pipeRate(w, hw));
            } else {
                rate = static_cast<float>(wellRate(w, hw));
            }
            Q = rate;
            if (rate < q7 || rate > q8) ok = release();
        }
    }
    if (!ok) return CATERR("brvqb");
    end();
}

// The grid volume of well i's first screen element that has one (0 when
// none has).
int32_t firstScreenVolume(int32_t i, int32_t& status) {
    if (!exists(ARR::bgvnrb) || !exists(ARR::bgvinl) || i > elementCount(ARR::bgvnrb)) return 0;
    std::vector<int32_t> counts(static_cast<size_t>(i));
    MEMRI1(MEMORYMOD::required(ARR::bgvnrb, status), counts, 1, i, status);
    if (status != 0) return 0;
    int32_t first = 1;
    for (int32_t k = 0; k + 1 < i; ++k) first += counts[static_cast<size_t>(k)];
    const int32_t last = static_cast<int32_t>(std::min<int64_t>(first + counts.back() - 1, elementCount(ARR::bgvinl)));
    if (last < first) return 0;
    std::vector<int32_t> volumes(static_cast<size_t>(last - first + 1));
    MEMRI1(MEMORYMOD::required(ARR::bgvinl, status), volumes, first, last, status);
    if (status != 0) return 0;
    for (const int32_t v : volumes)
        if (v >= 1) return v;
    return 0;
}

void noteShortWells(int32_t& status) {
    status = 0;
    const BoundaryCounts& b = BOUNDARY_COUNTS;
    const int32_t nW = b.nw;
    if (nW < 1 || !exists(ARR::sovvrm) || !exists(ARR::sovvr) || !exists(ARR::sovhr)) return;
    const std::vector<int32_t>& states = FLOW_STATE.nodeStates;
    std::vector<uint8_t>& noted = FLOW_STATE.shortWells;
    if (noted.size() < static_cast<size_t>(nW)) noted.resize(static_cast<size_t>(nW), 0);
    const double factor = timeUnitFactor(MODEL_TIME.flowUnit);
    const std::string unit(flowUnitText(MODEL_TIME.flowUnit));
    for (int32_t i = 1; i <= nW && static_cast<size_t>(i) <= states.size(); ++i) {
        const int32_t n = b.ns + i;
        float target = 0.0f, taken = 0.0f, level = 0.0f;
        MEMRR1(MEMORYMOD::required(ARR::sovvrm, status), std::span<float>(&target, 1), n, n, status);
        MEMRR1(MEMORYMOD::required(ARR::sovvr, status), std::span<float>(&taken, 1), n, n, status);
        MEMRR1(MEMORYMOD::required(ARR::sovhr, status), std::span<float>(&level, 1), n, n, status);
        if (status != 0) return CATERR("brvier");
        // The well's rate is that of its values over the step (a
        // horizontal well's sub-steps leave the flow they took in "sovvrm").
        if (exists(ARR::brvvrg)) {
            std::array<float, 2> rates{};
            MEMRR1(MEMORYMOD::required(ARR::brvvrg, status), rates, 4 * i - 3, 4 * i - 2, status);
            if (status != 0) return CATERR("brvier");
            if (given(rates[0]) && given(rates[1])) target = 0.5f * (rates[0] + rates[1]);
        }
        uint8_t& said = noted[static_cast<size_t>(i - 1)];
        // A withdrawal held at the well's lowest level that takes less than
        // its rate: said once until the well takes its rate again.
        const bool held = states[static_cast<size_t>(i - 1)] == 6;
        if (!(held && target < 0.0f && taken > target - 1e-3f * target)) {
            if (!held) said = 0;
            continue;
        }
        if (said != 0) continue;
        said = 1;
        std::string name = rowName(n, status);
        if (status != 0) return CATERR("brvier");
        const int32_t volume = firstScreenVolume(i, status);
        if (status != 0) return CATERR("brvier");
        CatValues values;
        volumePlace(values.a(boundaryRowName(name, MODEL_SPOOL.codeForm), 13), volume)
            .r(static_cast<float>(target * factor))
            .a(unit, 6)
            .a(FIXEDTEXT::fit(MODELTIMEUNITTEXT(CURRENT_INTERVAL.t1), 14), 14)
            .r(level)
            .r(static_cast<float>(taken * factor))
            .a(unit, 6);
        int32_t shown = 0;
        CATMESS("BRVIER", 111, values, shown);
    }
}
