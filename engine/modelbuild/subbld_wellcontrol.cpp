// Control of the wells, waters and rivers: the level and flow of every such
// object at every output time (BGVCON), from its series over each output
// interval (BGVRD, BGVINT), its operating count, its optimisation rate and,
// for rivers, the key curves of its first element.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "boundary_control.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/input/continued_hydrographs.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/register/model_time.h"
#include "foundation/register/no_value.h"
#include "foundation/base/routine.h"
#include "series_context.h"
#include "subbld.h"
#include "subbld_work.h"
#include "engine/input/subinp_boundary.h"
#include "engine/input/well_targets.h"
#include "wells_waters_data.h"

using namespace SUBBLDWORK;
using BOUNDARY::realWord;
using BOUNDARY::wordOf;

namespace {

constexpr int32_t kSeriesRows = 60000;
constexpr float kNoLevel = -1e35f;  // a level or flow at or below it is none

// The optimisation target of well w among targets, nullptr when the well
// is not optimised.
const WellTarget* target(std::span<const WellTarget> targets, int32_t w) {
    for (const WellTarget& t : targets)
        if (t.well == w) return &t;
    return nullptr;
}

}  // namespace

float BGVINT(float t, int32_t i) {
    const ObjectSeries& s = BGVSERIES;
    const size_t a = static_cast<size_t>(i - 1), b = static_cast<size_t>(i);
    if (b >= s.T.size() || s.kind[a] != s.kind[b]) return s.V[a];
    const double dt = static_cast<double>(s.T[a]) - s.T[b];
    // Two rows at one time: the value changes there.
    if (dt == 0.0) return t < s.T[a] ? s.V[a] : s.V[b];
    return static_cast<float>(s.V[a] + (static_cast<double>(s.V[a]) - s.V[b]) * (t - s.T[a]) / dt);
}

void BGVRD(std::string_view name, float t1, float t2, float& v1, float& v2, int32_t& status) {
    status = 0;
    ObjectSeries& s = BGVSERIES;
    const int32_t Q = s.record.size() > 3 ? s.record[3] : 0;
    v1 = kNoValue;
    v2 = kNoValue;
    // 1. At most 60000 rows.
    if (Q > kSeriesRows) {
        showTexts("RAVIER", 20, {{name, 12}}, status);
        CATERR("bgvrd");
        return;
    }
    const int32_t rows = std::min<int32_t>(Q, static_cast<int32_t>(s.T.size()));
    if (rows <= 0) return;
    std::vector<float>& T = s.T;
    std::vector<float>& V = s.V;
    const float tolerance = MODEL_TIME.tolerance;
    const double endLess = static_cast<double>(t2) - seriesTolerance(t2);
    const double startMore = static_cast<double>(t1) + seriesTolerance(t1);
    // 2. Value codes: the current volume values.
    if (endLess > T[0]) {
        for (float& v : V) {
            if (v == -2e35f) {
                v = RGVSERIES.bottom;
            } else if (v == -3e35f) {
                v = RGVSERIES.ground;
            } else if (v == -4e35f) {
                v = RGVSERIES.head;
                if (rows >= 2 && T[1] - tolerance > t1) T[0] = t1;
            }
        }
    }
    // 3. An interval before or after the series.
    if (T[0] > endLess || startMore > T[static_cast<size_t>(rows - 1)]) return;
    // 4. The row before the first row from row 2 on that lies at or after
    // the interval's start.
    int32_t h = std::max(rows - 1, 1);
    for (int32_t k = 2; k <= rows; ++k) {
        if (T[static_cast<size_t>(k - 1)] >= startMore) {
            h = k - 1;
            break;
        }
    }
    const size_t a = static_cast<size_t>(h - 1);
    if (s.record[2] == 2 && rows >= 2 && s.kind[a] == s.kind[a + 1]) {
        v1 = BGVINT(t1, h);
        v2 = BGVINT(t2, h);
    } else {
        v1 = V[a];
        v2 = V[a];
    }
}

float keyCurveLevel(std::span<const float> keycq, std::span<const float> keycw, int32_t s, int32_t n,
                    float q) {
    if (n < 1 || s < 1 || static_cast<size_t>(s + n - 1) > std::min(keycq.size(), keycw.size())) return 0.0f;
    auto Q = [&](int32_t k) { return keycq[static_cast<size_t>(k - 1)]; };
    auto W = [&](int32_t k) { return keycw[static_cast<size_t>(k - 1)]; };
    const int32_t last = s + n - 1;
    // Above the last discharge, and a curve of one point: its last level.
    if (q > Q(last) || n == 1) return W(last);
    int32_t k = last;
    for (int32_t p = s + 1; p <= last; ++p) {
        if (Q(p) >= q) {
            k = p;
            break;
        }
    }
    const double dq = static_cast<double>(Q(k)) - Q(k - 1);
    if (dq == 0.0) return W(k);
    return static_cast<float>(W(k - 1) + (static_cast<double>(W(k)) - W(k - 1)) * (q - Q(k - 1)) / dq);
}

namespace {

// The control of one build: the counts, output times and series rows, the
// rivers' key curves, the optimisation targets the caller took, and the
// tables it fills.
struct ControlPass {
    int32_t& status;
    int32_t nbn = 0, nw = 0, nl = 0, nr = 0, objects = 0, ntimes = 0;
    int32_t rows = 0, points = 0;  // series rows, key-curve points
    int32_t georbg = 0;
    std::vector<float> contim{};
    std::vector<int32_t> record{};
    std::vector<float> times{}, values{};
    std::vector<int32_t> kinds{};
    std::vector<int32_t> schl{};
    std::vector<float> keycq{}, keycw{};
    std::span<const WellTarget> targets{};
    ControlTables& c = CONTROL_TABLES;
    ObjectSeries& s = BGVSERIES;
    bool replaced = false;  // an optimised well's series rows took its rate

    int32_t element(int32_t e, int32_t w) const { return schl[static_cast<size_t>(e - 1) * 11 + (w - 1)]; }
    float riverLevel(int32_t r, float q) const;
    bool continuedLevels();
    bool seriesRows();
    bool controlTables();
    bool object(int32_t l, int32_t count, float t1, float t2, float& h1, float& h2, float& q1, float& q2);
    bool intervals(int32_t counts, Progress& progress);
};

// The level of a river's first element for the flow q.
float ControlPass::riverLevel(int32_t r, float q) const {
    int32_t e = 1;
    const int32_t nre = static_cast<int32_t>(schl.size() / 11);
    for (int32_t k = 1; k < r && e <= nre; ++k) e += std::max(element(e, 3), 1);
    if (e > nre) return kNoValue;
    const float bed = realWord(element(e, 10));
    if (!(q > 0.0f) || element(e, 5) <= 0) return bed;
    const float first = bed + keyCurveLevel(keycq, keycw, element(e, 4), element(e, 5), q);
    if (element(e, 7) <= 0) return first;
    const float second = bed + keyCurveLevel(keycq, keycw, element(e, 6), element(e, 7), q);
    return realWord(element(e, 8)) * first + realWord(element(e, 9)) * second;
}

// 1. The levels of a continued run.
bool ControlPass::continuedLevels() {
    const ContinuedHydrographs& saved = CONTINUED_HYDROGRAPHS;
    if (saved.values.empty() || saved.continuation <= 0) return true;
    if (nl > 0) {
        std::vector<float> start(static_cast<size_t>(elementCount(ARR::geobgh)));
        if (!MEMORYMOD::readNamed(ARR::geobgh, std::span<float>(start), nw + nl, status)) return false;
        for (int32_t j = 1; j <= nl; ++j) {
            const float value = saved.atContinuation(nbn + nw + j);
            if (value > kNoValueLimit) start[static_cast<size_t>(nw + j - 1)] = value;
        }
        if (!MEMORYMOD::writeNamed(ARR::geobgh, std::span<const float>(start), status)) return false;
    }
    for (int32_t n = 1; n <= nbn && nr > 0; ++n) {
        BOUNDARY::readRecord(georbg, n, record, status);
        if (status != 0) return false;
        const float value = saved.atContinuation(n);
        if (record[0] != 9 || !(value > kNoValueLimit)) continue;
        record[5] = wordOf(value);
        BOUNDARY::writeRecord(georbg, n, record, status);
        if (status != 0) return false;
    }
    return true;
}

// 2. The series rows.
bool ControlPass::seriesRows() {
    if (rows <= 0) return true;
    times.resize(static_cast<size_t>(rows));
    values.resize(static_cast<size_t>(rows));
    kinds.resize(static_cast<size_t>(rows));
    using MEMORYMOD::readNamed;
    return readNamed(ARR::georst, std::span<float>(times), rows, status) &&
           readNamed(ARR::georfw, std::span<float>(values), rows, status) &&
           readNamed(ARR::geohq, std::span<int32_t>(kinds), rows, status);
}

// 3. The control tables: the boundary nodes' rows stay as their control
// left them; the rivers' elements and key curves.
bool ControlPass::controlTables() {
    if (c.levels.empty() || c.objects != objects || c.rows != ntimes) {
        if (!allocateControlTables(objects, nbn, ntimes, status)) return false;
    }
    for (int32_t t = 1; t <= ntimes; ++t) {
        for (int32_t n = nbn + 1; n <= objects; ++n) c.level(n, t) = c.flow(n, t) = kNoValue;
    }
    if (nr <= 0) return true;
    using MEMORYMOD::readNamed;
    schl.resize(static_cast<size_t>(elementCount(ARR::bgvschl)));
    keycq.resize(static_cast<size_t>(points));
    keycw.resize(static_cast<size_t>(std::max<int64_t>(elementCount(ARR::keycw), points)));
    // The river elements' records exist when the rivers have elements.
    const bool elements = BOUNDARY_COUNTS.nfe > 0 || !schl.empty();
    if (elements && !readNamed(ARR::bgvschl, std::span<int32_t>(schl), 11, status)) return false;
    // The rating curves that the elements name must all be there.
    const int64_t curveRows = keyCurveRows(schl);
    keycq.resize(static_cast<size_t>(std::max<int64_t>(points, curveRows)));
    keycw.resize(std::max(keycw.size(), keycq.size()));
    if (curveRows > 0 && (!readNamed(ARR::keycq, std::span<float>(keycq), curveRows, status) ||
                          !readNamed(ARR::keycw, std::span<float>(keycw), curveRows, status)))
        return false;
    return true;
}

// Object l (a well, lake or river after the boundary nodes) over the
// interval t1 .. t2: its levels and flows at both ends, for count wells.
bool ControlPass::object(int32_t l, int32_t count, float t1, float t2, float& h1, float& h2, float& q1, float& q2) {
    const int32_t n = nbn + l;
    const std::string name = objectName(n);
    BOUNDARY::readRecord(georbg, n, s.record, status);
    if (status != 0) return false;
    std::vector<int32_t>& rec = s.record;
    const int32_t Q = rec[3], R = rec[4];
    s.T.clear();
    s.V.clear();
    s.kind.clear();
    if (Q > 0 && Q <= kSeriesRows && R >= 1 && static_cast<int64_t>(R) + Q - 1 <= rows) {
        s.T.assign(times.begin() + (R - 1), times.begin() + (R - 1 + Q));
        s.V.assign(values.begin() + (R - 1), values.begin() + (R - 1 + Q));
        s.kind.assign(kinds.begin() + (R - 1), kinds.begin() + (R - 1 + Q));
        const float middle = (t1 + t2) / 2;
        int32_t type = s.kind.back();
        for (int32_t x = 1; x < Q; ++x) {
            if (s.T[static_cast<size_t>(x - 1)] < middle && middle < s.T[static_cast<size_t>(x)]) {
                type = s.kind[static_cast<size_t>(x - 1)];
                break;
            }
        }
        rec[0] = type;
    }
    const WellTarget* optimised = l <= nw ? target(targets, l) : nullptr;
    const float w6 = realWord(rec[5]), w9 = realWord(rec[8]), w12 = realWord(rec[11]);
    if (rec[0] == 6) {
        if (optimised != nullptr) {
            showTexts("BGVIER", 75, {{optimised->name, 12}}, status);
            return false;
        }
        if (rec[2] == 1) {
            h1 = h2 = std::max({w9, w12, w6});
            q1 = q2 = 0.0f;
        } else {
            BGVRD(name, t1, t2, h1, h2, status);
            if (status != 0) return false;
            for (auto [h, q] : {std::pair<float*, float*>{&h1, &q1}, {&h2, &q2}}) {
                if (*h > kNoLevel) {
                    *h = std::max({w9, w12, *h});
                    *q = 0.0f;
                }
            }
        }
    } else if (rec[0] == 5) {
        if (rec[2] == 1) {
            q1 = q2 = w6;
            h1 = h2 = 0.0f;
        } else {
            BGVRD(name, t1, t2, q1, q2, status);
            if (status != 0) return false;
            if (q1 > kNoLevel) h1 = 0.0f;
            if (q2 > kNoLevel) h2 = 0.0f;
        }
        if (rec[1] <= 3 && optimised != nullptr) {
            q1 = q2 = optimised->qmax;
            if (rec[2] == 1) {
                rec[5] = wordOf(optimised->qmax);
                BOUNDARY::writeRecord(georbg, n, rec, status);
                if (status != 0) return false;
            } else if (Q > 0 && R >= 1 && static_cast<int64_t>(R) + Q - 1 <= rows) {
                std::fill_n(values.begin() + (R - 1), Q, optimised->qmax);
                replaced = true;
            }
        }
        if (l > nw + nl) {
            h1 = riverLevel(l - nw - nl, q1);
            h2 = riverLevel(l - nw - nl, q2);
        }
    }
    if (q1 > kNoLevel) q1 *= static_cast<float>(count);
    if (q2 > kNoLevel) q2 *= static_cast<float>(count);
    return true;
}

// 5. The output intervals, with the operating counts of the wells (one
// column of counts per output interval).
bool ControlPass::intervals(int32_t counts, Progress& progress) {
    std::vector<int32_t> operating(static_cast<size_t>(nw), 1);
    for (int32_t g = 2; g <= ntimes; ++g) {
        const float t1 = contim[static_cast<size_t>(g - 2)], t2 = contim[static_cast<size_t>(g - 1)];
        progress.at(100.0f * static_cast<float>(g) / static_cast<float>(ntimes));
        if (counts != 0) {
            MEMRI2(counts, operating, 1, nw, g - 1, g - 1, status);
            if (status != 0) return false;
        }
        for (int32_t l = 1; l <= nw + nl + nr; ++l) {
            const int32_t n = nbn + l;
            float h1 = kNoValue, h2 = kNoValue, q1 = kNoValue, q2 = kNoValue;
            int32_t count = 1;
            if (l <= nw) count = operating[static_cast<size_t>(l - 1)];
            if (count > 0) {
                if (l > nw) count = 1;
                if (!object(l, count, t1, t2, h1, h2, q1, q2)) return false;
            }
            // Storing.
            if (g == 2) {
                c.level(n, 1) = h1;
                c.flow(n, 1) = q1;
            } else {
                if (h1 > kNoLevel) c.level(n, g - 1) = h1;
                if (q1 > kNoLevel) c.flow(n, g - 1) = q1;
            }
            c.level(n, g) = h2;
            c.flow(n, g) = q2;
        }
    }
    return true;
}

}  // namespace

void BGVCON(int32_t rows, int32_t points, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("bgvcon"); };
    const BoundaryCounts& bc = BOUNDARY_COUNTS;
    ControlPass x{status};
    x.nbn = bc.ns;
    x.nw = bc.nw;
    x.nl = bc.nl;
    x.nr = bc.nf;
    x.objects = x.nbn + x.nw + x.nl + x.nr;
    x.rows = rows;
    x.points = points;
    x.ntimes = static_cast<int32_t>(elementCount(ARR::contim));
    x.contim.resize(static_cast<size_t>(x.ntimes));
    if (!MEMORYMOD::readNamed(ARR::contim, std::span<float>(x.contim), x.ntimes, status)) return fail();
    x.georbg = MEMORYMOD::required(ARR::georbg, status);
    if (x.georbg == 0) return fail();
    x.targets = WELL_TARGETS;
    if (!x.continuedLevels() || !x.seriesRows() || !x.controlTables()) return fail();
    // 4. Progress.
    Progress progress(INSTALL.language == 1 ? "Wells/waters control" : "Brunnen/Gewaesser");
    progress.at(0.0f);
    const int32_t counts = x.nw > 0 ? MEMORYMOD::required(ARR::bgvbrz, status) : 0;
    if (status > 0) return fail();
    if (!x.intervals(counts, progress)) return fail();
    // The optimised wells' series carry their rates from now on.
    if (x.replaced) {
        if (!MEMORYMOD::writeNamed(ARR::georfw, std::span<const float>(x.values), status)) return fail();
    }
    progress.at(100.0f);
}
