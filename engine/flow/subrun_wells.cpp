// Wells and waters of a flow step: the driver that creates the per-step
// arrays and runs the well, waters and rivers steps in their work-area
// blocks, and the well step itself: the number of wells each well stands
// for, element conductances from the aquifer or filter permeability with a
// partial-penetration correction, interference and the well factor, the
// control step by rate or by level, the coupling factors and the extra
// properties.
//
// The element work arrays of the well step are sized from the largest
// element count of the wells, and every element range is checked against
// the element arrays before it is used.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/base/routine.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "flow_state.h"
#include "foundation/register/no_value.h"
#include "subrun_flow.h"
#include "subrun_step.h"
#include "subrun_work.h"
#include "foundation/base/utilit90.h"
#include "engine/input/boundary_rows.h"
#include "engine/input/subinp_reader.h"
#include "engine/input/well_factors.h"

using namespace SUBRUNWORK;

namespace {

constexpr float kTwoPi = 6.283185f;

// The number of wells that each well stands for in the current interval
// (column p of "bgvbrz", which the build makes for every model with wells).
bool wellCounts(std::span<int32_t> n, int32_t nW, int32_t& status) {
    if (nW < 1) return true;
    const int32_t index = MEMORYMOD::required(ARR::bgvbrz, status);
    if (index == 0) return false;
    const int32_t columns = std::max(MEMORYMOD::entry(index).d2, 1);
    const int32_t p = std::clamp(CURRENT_INTERVAL.row, 1, columns);
    MEMRI2(index, n.first(static_cast<size_t>(nW)), 1, nW, p, p, status);
    return status == 0;
}

// The largest operating count a screen of a row of wells takes, its
// factor F = ln(la / (2 pi d_r)) less ln(nb - 1) staying above 0: the
// largest nb with nb - 1 below e^F, found by the step's own test (F > 0 of
// the build: 1 and 2 always pass).
int32_t largestRowCount(float F) {
    const auto takes = [F](int32_t nb) { return F - std::log(static_cast<float>(std::max(1, nb - 1))) > 1e-15f; };
    const double guess = std::floor(std::exp(static_cast<double>(F))) + 1.0;
    int32_t nb = static_cast<int32_t>(std::clamp(guess, 2.0, 2.0e9));
    while (nb > 2 && !takes(nb)) --nb;
    while (nb < 2000000000 && takes(nb + 1)) ++nb;
    return nb;
}

// A row of wells whose operating count its screen's factor cannot take
// (BRVIER 40): the well, the row of the values table that gave the count
// and its field, and the counts the factor takes with the spacing and the
// radius they follow from.
void countTooLarge(const std::string& name, int32_t j, int32_t nb, float F, float spacing, float radius,
                   bool english, int32_t& status) {
    CatValues values;
    values.a(name, 10);
    CATMESS("BRVIER", 40, values, status);
    if (status == 0) status = 4;
    const BoundaryRow row = countRow(j, nb);
    if (row.record >= 1) ERRORLOGMOD::OUTMESS(placeLineOf(row.table, row.record, "nb", ":"));
    char words[240];
    std::snprintf(words, sizeof words,
                  english ? "%s (nb %d is more; a row of wells of la %.6g m and d_r %.6g m, its factor D = F - "
                            "ln(nb - 1) above 0, F = ln(la / (2 pi d_r)) = %.5g: nb - 1 below e^F = %.6g)"
                          : "%s (nb %d ist mehr; eine Brunnenreihe mit la %.6g m und d_r %.6g m, ihr Faktor D = "
                            "F - ln(nb - 1) \xFC" "ber 0, F = ln(la / (2 pi d_r)) = %.5g: nb - 1 unter e^F = %.6g)",
                  allowedRange(1.0, largestRowCount(F)).c_str(), nb, static_cast<double>(spacing),
                  static_cast<double>(radius), static_cast<double>(F), std::exp(static_cast<double>(F)));
    ERRORLOGMOD::OUTMESS(allowedLine(words).substr(1));
}

// The well factor of well i at time tm.
float wellFactor(std::span<const WellFactorTable> factors, int32_t i, float tm) {
    if (static_cast<size_t>(i) > factors.size()) return 1.0f;
    const WellFactorTable& t = factors[static_cast<size_t>(i - 1)];
    int32_t j = kWellFactorPoints;
    for (int32_t k = 1; k <= kWellFactorPoints; ++k) {
        if (tm < t.time[static_cast<size_t>(k - 1)]) {
            j = k;
            break;
        }
    }
    const size_t a = static_cast<size_t>(j - 1);
    if (j == 1 || j == kWellFactorPoints) return t.factor[a];
    const float span = t.time[a] - t.time[a - 1];
    if (!(span > 0.0f)) return t.factor[a];
    return t.factor[a - 1] + (t.factor[a] - t.factor[a - 1]) / span * (tm - t.time[a - 1]);
}

// 1. Smoothed head: the mean of a volume's head and its horizontal
// neighbours' where its area is below 2500 m2.
void smoothHeads(const WellStepArrays& a, size_t N) {
    for (size_t v = 0; v < N; ++v) {
        if (a.divdf[v] >= 2500.0f) {
            a.smoothed[v] = a.sovh[v];
            continue;
        }
        const int32_t* r = &a.divindst[8 * v];
        double sum = a.sovh[v];
        int32_t count = 1;
        int32_t p = r[0];
        for (int32_t g = 1; g <= 6; ++g) {
            const int32_t members = r[g];
            if (g != 3 && g != 6) {
                for (int32_t q = p; q < p + members; ++q) {
                    const int32_t k = a.divindex[static_cast<size_t>(q - 1)];
                    if (k < 1) continue;
                    sum += a.sovh[static_cast<size_t>(k - 1)];
                    ++count;
                }
            }
            p += members;
        }
        a.smoothed[v] = static_cast<float>(sum / count);
    }
}

// The factors of the conductances in x and in y about volume v (1-based):
// the mean of the factors of its faces in each direction, those of its own
// forward entries and those of its backward neighbours' entries towards it;
// 1 in a direction without faces or without factors.
std::pair<double, double> planFactors(const WellStepArrays& a, int32_t v) {
    auto count = [&](int32_t u, int32_t g) { return std::max(a.divindst[8 * static_cast<size_t>(u - 1) + 1 + g], 0); };
    auto holds = [&](int32_t u) {
        return u >= 1 && 8 * static_cast<size_t>(u) <= a.divindst.size() && static_cast<size_t>(u) <= a.pavindst.size();
    };
    // The factor of entry j of the forward group d of volume u.
    auto factor = [&](int32_t u, int32_t d, int32_t j) {
        size_t p = static_cast<size_t>(std::max(a.pavindst[static_cast<size_t>(u - 1)], 1) - 1);
        for (int32_t g = 0; g < d; ++g) p += static_cast<size_t>(count(u, g));
        p += static_cast<size_t>(j);
        return p < a.pavsto.size() ? static_cast<double>(a.pavsto[p]) : 1.0;
    };
    // The first entry (1-based in "divindex") of group g of volume u.
    auto start = [&](int32_t u, int32_t g) {
        int32_t s = a.divindst[8 * static_cast<size_t>(u - 1)];
        for (int32_t q = 0; q < g; ++q) s += count(u, q);
        return s;
    };
    std::array<double, 2> mean{1.0, 1.0};
    if (a.pavsto.empty() || !holds(v)) return {1.0, 1.0};
    for (int32_t d = 0; d < 2; ++d) {
        double sum = 0.0;
        int32_t faces = 0;
        for (int32_t j = 0; j < count(v, d); ++j, ++faces) sum += factor(v, d, j);
        for (int32_t q = 0; q < count(v, d + 3); ++q) {
            const size_t at = static_cast<size_t>(start(v, d + 3) + q - 1);
            const int32_t u = at < a.divindex.size() ? std::abs(a.divindex[at]) : 0;
            if (!holds(u)) continue;
            for (int32_t j = 0; j < count(u, d); ++j) {
                const size_t to = static_cast<size_t>(start(u, d) + j - 1);
                if (to < a.divindex.size() && std::abs(a.divindex[to]) == v) {
                    sum += factor(u, d, j);
                    ++faces;
                }
            }
        }
        if (faces > 0 && sum > 0.0) mean[static_cast<size_t>(d)] = sum / faces;
    }
    return {mean[0], mean[1]};
}

// The well step over the wells: the step's arrays, the interval's times and
// well factors the caller took, and the well in hand.
struct WellStep {
    const WellStepArrays& a;
    const FlowCounts& c;
    int32_t& status;
    int32_t nW = 0, nE = 0;  // wells, extra properties
    size_t N = 0;            // volumes of the grid
    size_t eigRows = 0;      // rows of "brveig"
    std::span<const float> eig96{};
    int32_t slot = 1;     // plane of the extra properties of the interval
    int32_t objects = 0;  // boundary nodes, wells and lakes
    std::vector<int32_t>* states = nullptr;
    std::span<float> sovvrm{}, sovhrm{}, brvhba{};
    std::span<const WellFactorTable> factors{};
    float t1 = 0.0f, t2 = 0.0f, tm = 0.0f;
    bool english = false;  // language of the protocol
    std::vector<int32_t> record{};
    // The well in hand: its number, first element (f0 from 0), element
    // count, the wells it stands for, its row, name and sub-kind.
    int32_t i = 0, here = 0, n = 0, row = 0, subkind = 0;
    size_t ii = 0, f0 = 0, cnt = 0;
    std::string name{};

    float word(int32_t w) const { return realWord(record[static_cast<size_t>(w - 1)]); }
    bool well(int32_t number, int32_t& first);
    bool conductances();
    bool control();
    bool extraProperties();
};

// Well i, its elements from first on (first moves past them): 5. - 14.
bool WellStep::well(int32_t number, int32_t& first) {
    i = number;
    ii = static_cast<size_t>(i - 1);
    const int32_t count = a.bgvnrb[ii];
    n = a.wellCount[ii];
    if (count < 0 || first - 1 + count > c.mW || static_cast<size_t>(first - 1 + count) > a.bgvinl.size() ||
        static_cast<size_t>(count) > a.e1.size() || static_cast<size_t>(count) > a.e2.size() ||
        static_cast<size_t>(first - 1 + count) > a.sovvbl.size() ||
        static_cast<size_t>(first - 1 + count) > a.brvlrg.size()) {
        tooManyElements(status);
        return false;
    }
    f0 = static_cast<size_t>(first - 1);
    cnt = static_cast<size_t>(count);
    // 5.
    std::fill_n(a.sovvbl.begin() + static_cast<std::ptrdiff_t>(f0), cnt, 0.0f);
    here = first;
    first += count;
    // 6.
    if (n == 0) {
        a.brvhrg[4 * ii] = kNone;
        a.brvvrg[4 * ii] = kNone;
        (*states)[ii] = 1;
        return true;
    }
    // 7.
    row = c.nB + i;
    if (!readRow(row, record, status)) return false;
    name = rowName(row, status);
    if (status != 0) return false;
    if (record[3] > 0) {
        BRVRDHQ(name, record, t1, t2, row, status);
        if (status != 0) return false;
    }
    subkind = record[1];
    if (!conductances() || !control()) return false;
    // 13.
    for (size_t e = 0; e < cnt; ++e)
        a.brvlrg[f0 + e] = static_cast<float>(n) * a.e1[e] * (subkind == 3 ? a.e2[e] : 1.0f);
    // 14.
    for (size_t q = 0; q < 4; ++q) {
        float& x = a.brvvrg[4 * ii + q];
        if (std::fabs(x) < kLimit) x *= static_cast<float>(n);
    }
    return extraProperties();
}

// 8. - 10. Element conductances.
bool WellStep::conductances() {
    const float f = wellFactor(factors, i, tm);
    for (size_t e = 0; e < cnt; ++e) {
        const size_t el = f0 + e;
        const int32_t v = a.bgvinl[el];
        float& C = a.e1[e];
        C = 0.0f;
        a.e2[e] = 0.0f;
        if (v < 1 || static_cast<size_t>(v) > N) continue;
        const size_t vv = static_cast<size_t>(v - 1);
        const float K = a.kf[vv], kb = a.bgvkfb[el];
        float k = K;
        // The harmonic mean in double: the product of a tight screen's and
        // a tight aquifer's kf (1e-19 x 1e-20 m/s) lies below the smallest
        // normal single number, which the engine flushes to zero, where
        // their mean does not.
        if (kb > 0.0f)
            k = subkind == 3 && kb + K > 0.0f
                    ? static_cast<float>(2.0 * kb * static_cast<double>(K) / (static_cast<double>(kb) + K))
                    : kb;
        const bool section = a.bgvefuo[2 * el] != 0.0f || a.bgvefuo[2 * el + 1] != 0.0f;
        const float d = a.divdz[vv], z = a.divz[vv];
        if (!(subkind == 3 || section) || !(d > kThin)) continue;
        // A vertical screen's length is the one it has in its cell, the
        // section from its bottom to its top there (what the well's rows
        // write as FL, and what its wetted length is counted in); a
        // horizontal well's is its length of pipe.
        const float L = subkind != 3 && section ? a.bgvefuo[2 * el + 1] - a.bgvefuo[2 * el] : a.bgvbfl[el];
        const float h = a.smoothed[vv], F = a.bgvfak[el];
        float P = 1.0f;
        if (subkind != 3) {
            if (h >= z + d) {
                if (L < 0.99f * d) P = 1.0f + 0.35f * std::sqrt(1.0f - L / d);
            } else {
                // Each screen's own bottom in its cell (the higher of its
                // sohle and the cell's bottom); the well's record holds its
                // lowest screen's, which in a well of several screens lies
                // in another cell.
                const float r = std::max(a.bgvefuo[2 * el], z);
                if (h >= r + 0.001f) P = 1.0f + 0.35f * std::sqrt(1.0f - (h - r) / (h - z));
            }
        }
        if (subkind == 1) {
            float I = 0.0f;
            const float spacing = word(11);
            const float rA = std::sqrt(a.divdf[vv] / 3.14159f);
            if (n > 1 && spacing > 0.0f && rA > spacing) I = static_cast<float>(n - 1) * std::log(rA / spacing);
            // In a plan anisotropic aquifer (conductances in x and y of kx
            // and ky) the well sees the mean sqrt(kx ky) through the radius
            // of the cell that stands for the well's head in x' = x (ky /
            // kx)^(1/4), y' = y (kx / ky)^(1/4), where the flow is radial:
            // re = 0.28 sqrt(sqrt(ky / kx) dx^2 + sqrt(kx / ky) dy^2) /
            // ((ky / kx)^(1/4) + (kx / ky)^(1/4)); isotropic, 0.1404
            // sqrt(dx^2 + dy^2), the radius term's own. A filter's own kf
            // takes the cell's place and carries the cell's factors alike:
            // the cell's head is that of the anisotropic grid whatever the
            // screen, so a screen of its cell's kf sees what the cell sees.
            float Fa = F, mean = 1.0f;
            const auto [sx, sy] = planFactors(a, v);
            if (sx > 0.0 && sy > 0.0) mean = static_cast<float>(std::sqrt(sx * sy));
            if (sx != sy && mean > 0.0f && vv < DIVIERDATA.dxfv.size() && vv < DIVIERDATA.dyfv.size() &&
                el < a.radii.size() && a.radii[el] > 0.0f) {
                const double q = std::sqrt(sy / sx), dx = DIVIERDATA.dxfv[vv], dy = DIVIERDATA.dyfv[vv];
                const double re = 0.28 * std::sqrt(q * dx * dx + dy * dy / q) / (std::sqrt(q) + 1.0 / std::sqrt(q));
                Fa = static_cast<float>(std::log(re / a.radii[el]));
            }
            // A radius term without length carries nothing.
            if (Fa + I > 0.0f) C = kTwoPi * P * f * k * mean / (Fa + I);
        } else if (subkind == 2) {
            const float D = F - std::log(static_cast<float>(std::max(1, n - 1)));
            if (!(D > 1e-15f)) {
                countTooLarge(name, row, n, F, word(11), el < a.radii.size() ? a.radii[el] : 0.0f, english, status);
                return false;
            }
            C = kTwoPi * P * f * k / D;
        } else if (subkind == 3) {
            if (F > 0.0f) C = kTwoPi * f * k * L / F;
        }
    }
    return true;
}

// 11. Control step and 12. the level and rate of a horizontal well.
bool WellStep::control() {
    WellControl w;
    w.name = name;
    w.record = record;
    w.well = i;
    w.first = here;
    w.count = static_cast<int32_t>(cnt);
    w.volumes = a.bgvinl.subspan(f0, cnt);
    w.efuo = a.bgvefuo.subspan(2 * f0, 2 * cnt);
    if (!a.bgvbso.empty() && a.bgvbso.size() >= f0 + cnt) w.pipe = a.bgvbso.subspan(f0, cnt);
    if (!a.bgvbrb.empty() && a.bgvbrb.size() >= f0 + cnt) w.radius = a.bgvbrb.subspan(f0, cnt);
    w.length = a.bgvbfl.subspan(f0, cnt);
    w.smoothed = a.smoothed;
    w.divz = a.divz;
    w.C = a.e1.first(cnt);
    w.W = a.e2.first(cnt);
    w.headsOut = a.sovhbl.subspan(f0, cnt);
    w.flowsOut = a.sovvbl.subspan(f0, cnt);
    const int32_t kind = record[0];
    if (kind == 5 || kind == 6) {
        if (kind == 5) {
            BRVQB(w, a.brvhrg, a.brvvrg, brvhba, sovvrm, status);
        } else {
            BRVHB(w, a.brvhrg, a.brvvrg, brvhba, status);
        }
        if (status != 0) {
            ERRORLOGMOD::OUTMESS((english ? " Well " : " Brunnen ") + name);
            return false;
        }
        (*states)[ii] = kind == 5 ? 5 : 2;
    }
    // 12.
    if (subkind == 3) {
        sovhrm[static_cast<size_t>(row - 1)] = w.level;
        if (kind == 6) sovvrm[static_cast<size_t>(row - 1)] = w.rate;
    }
    return true;
}

// 15. Extra properties.
bool WellStep::extraProperties() {
    if (!(nE >= 1 && eigRows >= static_cast<size_t>(i))) return true;
    auto eig = [&](int32_t col) -> float& { return a.brveig[ii + eigRows * static_cast<size_t>(col - 1)]; };
    if (record[2] < 2) {
        for (int32_t col = 1; col <= nE; ++col) eig(col) = word(14 + col);
    } else {
        BRVRDE(name, record, t1, t2, a.brveig, i, status);
        if (status != 0) return false;
    }
    const size_t links = static_cast<size_t>(nW);
    const int32_t j = !eig96.empty() ? static_cast<int32_t>(a.geoinfi[ii]) : 0;
    const size_t objects96 = static_cast<size_t>(objects);
    if (j != 0 && j >= 1 && c.nB + j <= objects) {
        for (int32_t col = 1; col <= nE; ++col) {
            const size_t at96 = static_cast<size_t>(c.nB + j - 1) + objects96 * static_cast<size_t>(col - 1) +
                                objects96 * static_cast<size_t>(nE) * static_cast<size_t>(slot - 1);
            const size_t phiAt = ii + links * static_cast<size_t>(2 * col);
            const size_t lambdaAt = ii + links * static_cast<size_t>(2 * col + 1);
            if (at96 >= eig96.size() || lambdaAt >= a.geoinfi.size()) break;
            float g = eig96[at96];
            if (!given(g)) g = 0.0f;
            const float phi = a.geoinfi[phiAt], lambda = a.geoinfi[lambdaAt];
            if (lambda != 0.0f) {
                eig(col) = g <= lambda ? g : std::max(lambda, phi * g);
            } else {
                eig(col) = phi * g;
            }
        }
    }
    return true;
}

}  // namespace

void BRVBST(const WellStepArrays& a, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("brvbst"); };
    const FlowCounts c = flowCounts(status);
    if (status != 0) return fail();
    WellStep x{a, c, status};
    x.nW = c.nW;
    x.nE = extraProperties();
    x.N = static_cast<size_t>(c.ngrid);
    const int32_t nW = x.nW, nE = x.nE;
    WatersState& ws = WATERS_STATE;
    smoothHeads(a, x.N);
    // 2.
    if (!wellCounts(a.wellCount, nW, status)) return fail();
    // 3.
    x.eigRows = nE >= 1 && !a.brveig.empty() ? a.brveig.size() / static_cast<size_t>(nE) : 0;
    if (nE >= 1 && ws.wellStepFirst)
        for (int32_t col = 0; col < nE; ++col)
            for (int32_t i = 0; i < nW; ++i)
                a.brveig[static_cast<size_t>(i) + x.eigRows * static_cast<size_t>(col)] = 0.0f;
    if (nE >= 1 && !a.geoinfi.empty() && exists(ARR::geoeig96)) {
        MEMORYMOD::Binding bind(status);
        x.eig96 = bind.view<const float>(ARR::geoeig96);
        if (status != 0) return fail();
    }
    x.slot = std::min(CURRENT_INTERVAL.row, 2);
    // 4.
    std::vector<int32_t>& states = FLOW_STATE.nodeStates;
    if (states.size() < static_cast<size_t>(nW + c.nL)) states.resize(static_cast<size_t>(nW + c.nL), 0);
    x.states = &states;
    x.objects = c.nB + nW + c.nL;
    if (!defineRealArray(ARR::sovvrm, x.objects, 0, 0.0f, status) ||
        !defineRealArray(ARR::sovhrm, x.objects, 0, 0.0f, status))
        return fail();
    MEMORYMOD::Binding bind(status);
    x.sovvrm = bind.view<float>(ARR::sovvrm);
    x.sovhrm = bind.view<float>(ARR::sovhrm);
    x.brvhba = bind.view<float>(ARR::brvhba);
    if (status != 0) return fail();
    x.t1 = CURRENT_INTERVAL.t1;
    x.t2 = CURRENT_INTERVAL.t2;
    x.tm = (x.t1 + x.t2) * 0.5f;
    x.factors = WELL_FACTORS;
    x.english = INSTALL.language == 1;
    x.record.assign(static_cast<size_t>(14 + nE), 0);
    int32_t first = 1;
    for (int32_t i = 1; i <= nW; ++i)
        if (!x.well(i, first)) return fail();
    ws.wellStepFirst = false;
}

void BRGVIED(std::span<float> bgvefuo, std::span<const float> bgvbso, std::span<const float> bgvbfl,
             std::span<const int32_t> bgvinl, std::span<const int32_t> bgvnrb, std::span<const float> divz,
             std::span<const float> divdz, int32_t& status) {
    status = 0;
    const FlowCounts c = flowCounts(status);
    if (status != 0) return CATERR("brgvied");
    std::vector<int32_t> record(12, 0);
    int32_t first = 1;
    for (int32_t i = 1; i <= c.nW; ++i) {
        const int32_t count = bgvnrb[static_cast<size_t>(i - 1)];
        if (count < 0 || static_cast<size_t>(first - 1 + count) > bgvinl.size() ||
            static_cast<size_t>(first - 1 + count) > bgvbfl.size() ||
            2 * static_cast<size_t>(first - 1 + count) > bgvefuo.size()) {
            tooManyElements(status);
            return CATERR("brgvied");
        }
        if (!readRow(c.nB + i, record, status)) return CATERR("brgvied");
        const float bottomWord = realWord(record[11]);
        for (int32_t e = first; e < first + count; ++e) {
            const size_t el = static_cast<size_t>(e - 1);
            const int32_t v = bgvinl[el];
            if (v < 1 || static_cast<size_t>(v) > divz.size()) continue;
            const size_t vv = static_cast<size_t>(v - 1);
            const float z = divz[vv], d = divdz[vv];
            if (record[1] == 3) {
                if (el < bgvbso.size() && (bgvbso[el] < z || bgvbso[el] > z + d)) {
                    CatValues values;
                    int32_t warn = 0;
                    CATMESS("BGVIER", 160, volumePlace(values, v), warn);
                }
                continue;
            }
            // Each screen from its own bottom (its row's sohle, none where
            // blank: its cell's bottom), as the build placed it; without
            // screens' bottoms, the well's lowest.
            const float own = el < bgvbso.size() ? bgvbso[el] : bottomWord;
            const float bottom = own > kNoValueLimit && own > z ? own : z;
            const float top = std::min(z + d, bottom + bgvbfl[el]);
            bgvefuo[2 * el] = bottom > top ? 0.0f : bottom;
            bgvefuo[2 * el + 1] = bottom > top ? 0.0f : top;
        }
        first += count;
    }
}

void BRGVIED(int32_t& status) {
    status = 0;
    MEMORYMOD::Binding bind(status);
    auto efuo = bind.view<float>(ARR::bgvefuo);
    auto bso = bind.optional<const float>(ARR::bgvbso);
    auto bfl = bind.view<const float>(ARR::bgvbfl);
    auto inl = bind.view<const int32_t>(ARR::bgvinl);
    auto nrb = bind.view<const int32_t>(ARR::bgvnrb);
    auto z = bind.view<const float>(ARR::divz);
    auto dz = bind.view<const float>(ARR::divdz);
    if (status != 0) return CATERR("brgvied");
    BRGVIED(efuo, bso, bfl, inl, nrb, z, dz, status);
}

void BRVIER(int32_t& status) {
    status = 0;
    GEOTIME(1, "brvier");
    auto fail = [&]() { CATERR("brvier"); };
    const FlowCounts c = flowCounts(status);
    if (status != 0) return fail();
    const int32_t nW = c.nW, nL = c.nL, nR = c.nR, nE = extraProperties();
    const int32_t nWL = nW + nL;
    // 2. Working levels from the given levels.
    if (nWL > 0) {
        if (!defineRealArray(ARR::brvhba, nWL, 0, kNone, status)) return fail();
        // The given levels of the wells and lakes.
        const int32_t bgh = MEMORYMOD::required(ARR::geobgh, status);
        if (bgh == 0) return fail();
        std::vector<float> levels(static_cast<size_t>(nWL));
        MEMRR1(bgh, levels, 1, nWL, status);
        if (status == 0) MEMWR1(MEMORYMOD::required(ARR::brvhba, status), levels, 1, nWL, status);
        if (status != 0) return fail();
    }
    auto waterArrays = [&]() {
        if (exists(ARR::brvhrg)) return true;
        return defineRealArray(ARR::brvhrg, 4, nWL, kNone, status) && defineRealArray(ARR::brvvrg, 4, nWL, kNone, status) &&
               defineRealArray(ARR::brvlrg, c.mW + c.mL, 0, 0.0f, status);
    };
    auto properties = [&]() {
        return nE < 1 || defineRealArray(ARR::brveig, nW + nL + nR, nE, 0.0f, status);
    };
    const char* kfName = conductivityArray();
    // 3. Wells.
    if (nW > 0) {
        const bool ok = inBlock("brvbru", status, [&]() {
            WellStepArrays a;
            MEMORYMOD::Binding bind(status);
            a.bgvnrb = bind.view<const int32_t>(ARR::bgvnrb);
            a.bgvinl = bind.view<const int32_t>(ARR::bgvinl);
            if (!holdsFlowCounts(bind)) return false;
            a.wellCount = chunk<int32_t>(nW);
            a.bgvfak = bind.view<const float>(ARR::bgvfak);
            a.bgvbfl = bind.view<const float>(ARR::bgvbfl);
            a.bgvkfb = bind.view<const float>(ARR::bgvkfb);
            a.bgvefuo = bind.view<const float>(ARR::bgvefuo);
            if (status == 0 && exists(ARR::bgvbso)) {
                a.bgvbso = bind.view<const float>(ARR::bgvbso);
                a.bgvbrb = bind.view<const float>(ARR::bgvbrb);
            }
            if (status != 0) return false;
            if (!defineRealArray(ARR::sovhbl, c.mW, 0, 0.0f, status) || !defineRealArray(ARR::sovvbl, c.mW, 0, 0.0f, status))
                return false;
            a.sovhbl = bind.view<float>(ARR::sovhbl);
            a.sovvbl = bind.view<float>(ARR::sovvbl);
            a.sovh = bind.view<const float>(ARR::sovh);
            a.divz = bind.view<const float>(ARR::divz);
            a.divdf = bind.view<const float>(ARR::divdf);
            a.kf = bind.view<const float>(kfName);
            a.divdz = bind.view<const float>(ARR::divdz);
            if (status != 0 || !properties()) return false;
            if (nE >= 1) {
                a.brveig = bind.view<float>(ARR::brveig);
                a.geoinfi = bind.optional<const float>(ARR::geoinfi);
            }
            if (status != 0 || !waterArrays()) return false;
            a.brvhrg = bind.view<float>(ARR::brvhrg);
            a.brvvrg = bind.view<float>(ARR::brvvrg);
            a.brvlrg = bind.view<float>(ARR::brvlrg);
            a.divindst = bind.view<const int32_t>(ARR::divindst);
            a.divindex = bind.view<const int32_t>(ARR::divindex);
            a.radii = bind.optional<const float>(ARR::bgvbrb);
            a.pavsto = bind.optional<const float>(ARR::pavsto);
            a.pavindst = bind.optional<const int32_t>(ARR::pavindst);
            if (status != 0) return false;
            // The element work arrays hold the elements of the largest well.
            int32_t largest = 1;
            for (int32_t i = 0; i < nW && static_cast<size_t>(i) < a.bgvnrb.size(); ++i)
                largest = std::max(largest, a.bgvnrb[static_cast<size_t>(i)]);
            a.e1 = chunk<float>(largest);
            a.e2 = chunk<float>(largest);
            a.smoothed = chunk<float>(c.ngrid);
            if (!enoughSpace("BRVIER", status)) return false;
            BRVBST(a, status);
            return status == 0;
        });
        if (!ok) return fail();
    }
    // 4. Waters.
    if (nL > 0) {
        const bool ok = inBlock("brvgew", status, [&]() {
            auto elements = chunk<int32_t>(c.mL);
            auto counts = chunk<int32_t>(nL);
            MEMORYMOD::Binding bind(status);
            auto sovh = bind.view<const float>(ARR::sovh);
            auto divz = bind.view<const float>(ARR::divz);
            auto divdz = bind.view<const float>(ARR::divdz);
            auto kf = bind.view<const float>(kfName);
            auto levels = chunk<float>(nL);
            if (status != 0 || !waterArrays() || !properties()) return false;
            auto brvhrg = bind.view<float>(ARR::brvhrg);
            auto brvvrg = bind.view<float>(ARR::brvvrg);
            auto brvlrg = bind.view<float>(ARR::brvlrg);
            auto brveig = bind.optional<float>(ARR::brveig);
            if (status != 0 || !enoughSpace("BRVIER", status)) return false;
            BRVGST(elements, counts, sovh, divz, divdz, kf, levels, brvhrg, brvvrg, brvlrg, brveig, status);
            return status == 0;
        });
        if (!ok) return fail();
    }
    // 5. Rivers.
    if (nR > 0) {
        const bool ok = inBlock("brvflu", status, [&]() {
            const int32_t nK = static_cast<int32_t>(elementCount(ARR::bgvschl) / 11);
            auto work = chunk<int32_t>(nK);
            if (!defineRealArray(ARR::brvqflu, 2, nR, kNone, status) ||
                !defineRealArray(ARR::brvqfab, 2, std::max(nK, 1), 0.0f, status))
                return false;
            MEMORYMOD::Binding bind(status);
            auto brvqflu = bind.view<float>(ARR::brvqflu);
            auto brvqfab = bind.view<float>(ARR::brvqfab);
            if (status != 0 || !enoughSpace("BRVIER", status)) return false;
            BRVFST(work.first(static_cast<size_t>(nK)), brvqflu, brvqfab, status);
            return status == 0;
        });
        if (!ok) return fail();
    }
    GEOTIME(2, "brvier");
}
