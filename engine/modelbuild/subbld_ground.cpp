// The top of the model and the vertical contacts: ground levels of the
// volumes and of the top volumes, the drainage order of the top volumes,
// soil classes and their porosity, the ground levels of the time-dependent
// parameters and the vertical contact check of the leakage factors.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "engine/input/change_list.h"
#include "foundation/base/console.h"
#include "engine/input/input_walk.h"
#include "foundation/register/no_value.h"
#include "pavier_data.h"
#include "foundation/base/routine.h"
#include "subbld.h"
#include "subbld_pavied.h"
#include "subbld_work.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/vermdata.h"

using namespace SUBBLDWORK;

namespace {

constexpr float kBelowTop = -1.01e38f;

// The entries of direction group g (1 to 6) of volume v (1-based).
std::span<const int32_t> group(std::span<const int32_t> divindst, std::span<const int32_t> divindex,
                               int32_t v, int32_t g) {
    const int32_t* rec = &divindst[static_cast<size_t>(v - 1) * 8];
    int32_t start = rec[0];
    for (int32_t k = 1; k < g; ++k) start += rec[k];
    const int32_t count = std::max(rec[g], 0);
    if (start < 1 || static_cast<size_t>(start - 1 + count) > divindex.size()) return {};
    return divindex.subspan(static_cast<size_t>(start - 1), static_cast<size_t>(count));
}

// PAVIER 70 for a ground level raised to the top of its volume.
void raisedGround(std::span<const int32_t> divizu, int32_t v, float found, float raised) {
    CatValues values;
    volumePlace(values, divizu, v).r(found).r(raised);
    int32_t messageStatus = 0;
    CATMESS("PAVIER", 70, values, messageStatus);
}

// After corrections of the ground level: continue (the default), or end the
// build with PAVIER 80. False for the end.
bool continueAfterWarnings(int32_t& status) {
    if (AFFIRM(INSTALL.language == 1 ? "Do you want to continue" : "Fortsetzen", true)) return true;
    CATMESS("PAVIER", 80, CatValues{}, status);
    if (status == 0) status = 4;
    return false;
}

// The soil code table: class k is the position of its code.
const std::array<std::string_view, 99>& soilCodes() {
    static const std::array<std::string_view, 99> codes = [] {
        std::array<std::string_view, 99> t{};
        t.fill("    ");
        const std::array<std::pair<int32_t, std::string_view>, 69> named = {{
            {1, "Ss  "},  {2, "fS  "},  {3, "fSms"},  {4, "fSgs"},  {5, "mS  "},  {6, "mSfs"},  {7, "mSgs"},
            {8, "gS  "},  {9, "gSfs"},  {10, "gSms"}, {11, "Su  "}, {12, "Su2 "}, {13, "Su3 "}, {14, "Su4 "},
            {15, "Sl  "}, {16, "Slu "}, {17, "Sl2 "}, {18, "Sl3 "}, {19, "Sl4 "}, {20, "St  "}, {21, "St2 "},
            {22, "St3 "}, {23, "IB  "}, {31, "Uu  "}, {32, "Us  "}, {33, "Ul  "}, {34, "Uls "}, {35, "Ul2 "},
            {36, "Ul3 "}, {37, "Ul4 "}, {38, "Ut  "}, {39, "Ut2 "}, {40, "Ut3 "}, {41, "Ut4 "}, {51, "L   "},
            {52, "Ls  "}, {53, "Ls2 "}, {54, "Ls3 "}, {55, "Ls4 "}, {56, "Lu  "}, {57, "Lt  "}, {58, "Lt2 "},
            {59, "Lt3 "}, {60, "Ltu "}, {61, "Lts "}, {71, "T   "}, {72, "Ts  "}, {73, "Ts2 "}, {74, "Ts3 "},
            {75, "Ts4 "}, {76, "Tt  "}, {77, "Tu2 "}, {78, "Tu3 "}, {79, "Tu4 "}, {80, "Tl  "}, {90, "Hhz1"},
            {91, "Hhz2"}, {92, "Hhz3"}, {93, "Hhz4"}, {94, "Hhz5"}, {95, "Hnz1"}, {96, "Hnz2"}, {97, "Hnz3"},
            {98, "Hnz4"}, {99, "Hnz5"}, {0, ""},      {0, ""},      {0, ""},      {0, ""},
        }};
        for (const auto& [k, code] : named)
            if (k >= 1) t[static_cast<size_t>(k - 1)] = code;
        return t;
    }();
    return codes;
}

}  // namespace

namespace PAVIEDSTEPS {

bool groundLevels(Work& work, int32_t& status) {
    const auto divizu = work.divizu;
    const int32_t N = static_cast<int32_t>(divizu.size());
    std::span<float> gel = work.w[0], z = work.w[1], dz = work.w[2];
    const bool records = BUILD_INPUT.timeDependentParameters;
    // 1. Ground levels of the input, raised to the top of their volume when
    // more than 0.1 m below it.
    if (!readReals(ARR::divz, z, status) || !readReals(ARR::divdz, dz, status)) return false;
    if (exists(ARR::geogel)) {
        PAVRD(ARR::geogel, work.cells, divizu, gel, status);
        if (status != 0) return false;
        bool shown = false;
        for (int32_t i = 1; i <= N; ++i) {
            const size_t k = static_cast<size_t>(i - 1);
            float& g = gel[k];
            if (!std::isfinite(g)) g = kNoValue;
            const float top = z[k] + dz[k];
            if (!(dz[k] > kThin)) {
                g = kNoValue;
            } else if (g > kNoValueLimit && g < top - 0.1f) {
                const float found = g;
                g = top;
                if (!records) {
                    raisedGround(divizu, i, found, top);
                    shown = true;
                }
            }
        }
        if (shown && !continueAfterWarnings(status)) return false;
    } else {
        std::fill_n(gel.begin(), N, kNoValue);
    }
    // 2. Volumes without a ground level take their top.
    for (size_t k = 0; k < static_cast<size_t>(N); ++k)
        if (gel[k] < kNoValueLimit && dz[k] > kThin) gel[k] = z[k] + dz[k];
    // 3. Passed down to the volumes below.
    for (int32_t i = N; i >= 1; --i) {
        for (int32_t e : group(work.divindst, work.divindex, i, 6)) {
            const int32_t below = std::abs(e);
            if (below < 1 || below > N) continue;
            float& g = gel[static_cast<size_t>(below - 1)];
            g = std::max(g, gel[static_cast<size_t>(i - 1)]);
        }
    }
    // 4.
    defineReals(ARR::pavgela, gel.first(static_cast<size_t>(N)), N, 0, status);
    if (status != 0) return false;
    // 5. Only the top volumes keep it in "pavgelo".
    for (int32_t i = 1; i <= N; ++i) {
        for (int32_t e : group(work.divindst, work.divindex, i, 6)) {
            const int32_t below = std::abs(e);
            if (below >= 1 && below <= N) gel[static_cast<size_t>(below - 1)] = kBelowTop;
        }
    }
    defineReals(ARR::pavgelo, gel.first(static_cast<size_t>(N)), N, 0, status);
    if (status != 0) return false;
    // 6. The model area.
    if (!readReals(ARR::divdf, z, status)) return false;
    double area = 0.0;
    for (size_t k = 0; k < static_cast<size_t>(N); ++k)
        if (gel[k] > kNoValueLimit) area += z[k];
    PAVIERDATA.modelArea = area;
    return true;
}

bool drainageOrder(Work& work, int32_t& status) {
    if (!exists(ARR::gwverm)) return true;
    const int32_t N = static_cast<int32_t>(work.divizu.size());
    std::span<float> top = work.w[0], gela = work.w[1];
    if (!readReals(ARR::pavgelo, top, status) || !readReals(ARR::pavgela, gela, status)) return false;
    // 1. The top volumes by falling ground level, equal levels by number.
    std::span<int32_t> order = work.drainage.first(static_cast<size_t>(N));
    int32_t n = 0;
    for (int32_t v = 1; v <= N; ++v)
        if (top[static_cast<size_t>(v - 1)] > kNoValueLimit) order[static_cast<size_t>(n++)] = v;
    std::sort(order.begin(), order.begin() + n, [&](int32_t a, int32_t b) {
        const float ga = top[static_cast<size_t>(a - 1)], gb = top[static_cast<size_t>(b - 1)];
        return ga != gb ? ga > gb : a < b;
    });
    // 2. Each drains to its lowest lateral neighbour when that lies not higher.
    std::span<int32_t> target = work.drainage.subspan(static_cast<size_t>(n), static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        const int32_t v = order[static_cast<size_t>(k)];
        float best = 1e38f;
        int32_t candidate = 0;
        for (int32_t g : {1, 2, 4, 5}) {
            for (int32_t e : group(work.divindst, work.divindex, v, g)) {
                if (e < 1 || e > N) continue;
                if (gela[static_cast<size_t>(e - 1)] < best) {
                    best = gela[static_cast<size_t>(e - 1)];
                    candidate = e;
                }
            }
        }
        target[static_cast<size_t>(k)] = best <= gela[static_cast<size_t>(v - 1)] ? candidate : 0;
    }
    // 3.
    if (n == 0) return true;
    defineIntegers(ARR::pavindgl, work.drainage.first(2 * static_cast<size_t>(n)), n, 2, status);
    return status == 0;
}

}  // namespace PAVIEDSTEPS

void PAVRDBOD(std::span<int32_t> buffer, std::span<const int32_t> divizu, std::span<int32_t> classes,
              int32_t& status) {
    status = 0;
    const size_t N = divizu.size();
    auto fail = [&]() { CATERR("pavrdbod"); };
    // 1.
    if (!presentAnywhere(ARR::geoboden)) return;
    // 2. The packed code of every volume's cell (0 for none).
    std::fill_n(classes.begin(), N, 0);
    for (int32_t b = 0; b <= magnifierCount(); ++b) {
        bool found = false;
        const bool ok = gridCells<true>(ARR::geoboden, b, 1, buffer, divizu, found, status,
                                        [&](size_t v, size_t p) { classes[v] = buffer[p]; });
        if (!ok) return fail();
    }
    const bool any = !PARALLEL::allOf(N, kVolumesPerPart, [&](size_t from, size_t to) {
        std::string text(4, ' ');
        for (size_t v = from; v < to; ++v) {
            MOVITC(classes.subspan(v, 1), text, 4);
            if (text != "    ") return false;
        }
        return true;
    });
    std::string code(4, ' ');
    // 3.
    if (!any) return;
    // 4. Codes to classes.
    Progress progress(INSTALL.language == 1 ? "Check soil type" : "Kontrolle Bodenart");
    progress.at(0.0f);
    const auto& table = soilCodes();
    int32_t matches = 0, misses = 0;
    for (size_t v = 0; v < N; ++v) {
        progress.at(100.0f * static_cast<float>(v + 1) / (static_cast<float>(N) + 0.1f));
        MOVITC(classes.subspan(v, 1), code, 4);
        classes[v] = 0;
        if (code == "    ") continue;
        const auto at = std::find(table.begin(), table.end(), std::string_view(code));
        if (at != table.end() && *at != "    ") {
            classes[v] = static_cast<int32_t>(at - table.begin()) + 1;
            ++matches;
            continue;
        }
        // The cell in its own grid: column, row, layer and magnifier.
        const VolumeCell cell = unpackVolume(divizu[v]);
        CatValues values;
        values.a(code, 4).i(cell.c).i(cell.r).i(cell.s).i(cell.magnifier);
        int32_t messageStatus = 0;
        CATMESS("PAVIER", 79, values, messageStatus);
        ++misses;
    }
    progress.at(100.0f);
    // 5. The soil input is consumed.
    for (int32_t b = 0; b <= magnifierCount(); ++b) {
        if (b > 0 && !magnifier(b).coded) continue;
        const int32_t index = MEMNR(b == 0 ? std::string(ARR::geoboden) : variantName(ARR::geoboden, b));
        if (index != 0) MEMDEL(index, status);
        if (status != 0) return fail();
    }
    // 6. Without a match the codes are given up without a count: each miss
    // has been named with its cell.
    if (matches == 0) return;
    forOuterSubVolumes([&](size_t v, size_t centre) { classes[v] = classes[centre]; });
    defineIntegers(ARR::pavboden, classes.first(N), static_cast<int32_t>(N), 0, status);
    if (status != 0) return fail();
    showCount("PAVIER", 78, matches);
    if (misses != 0) showCount("PAVIER", 77, misses);
}

void PAVBODNE(std::span<const int32_t> classes, std::span<float> ne, int32_t& status) {
    status = 0;
    const size_t n = std::min(classes.size(), ne.size());
    for (size_t v = 0; v < n; ++v)
        if (classes[v] >= 1 && classes[v] <= 99) ne[v] = GETLFK(classes[v]) / 100.0f;
}

void PAVGEL(std::span<float> ground, std::span<const float> z, std::span<const float> dz,
            std::span<const int32_t> divindst, std::span<const int32_t> divindex, int32_t& status) {
    status = 0;
    const int32_t N = static_cast<int32_t>(ground.size());
    // 1. The ground levels that apply at the start of the run.
    for (const ChangeRecord& r : CHANGE_LIST.records) {
        if (r.outputTime != 1 || r.key < 1 || r.key > N) continue;
        const float g = r.gel;
        ground[static_cast<size_t>(r.key - 1)] = g == 0.0f || !std::isfinite(g) ? kNoValue : g;
    }
    // 2. - 3. Checked against the volume tops.
    std::span<const int32_t> divizu;
    bool shown = false;
    for (int32_t i = 1; i <= N; ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        float& g = ground[k];
        if (dz[k] > kThin && g > kNoValueLimit && g < z[k] - 0.1f + dz[k]) {
            const float found = g;
            g = z[k] + dz[k];
            if (!shown) {
                // The cell keys name the volumes of the warnings.
                MEMORYMOD::Binding bind(status);
                divizu = bind.view<const int32_t>(ARR::divizu);
                if (!bind.holds(ARR::divizu, divizu, N)) return CATERR("pavgel");
            }
            raisedGround(divizu, i, found, g);
            shown = true;
        }
    }
    if (shown && !continueAfterWarnings(status)) return CATERR("pavgel");
    // 4. Passed down to the volumes below that are not thin.
    for (int32_t i = N; i >= 1; --i) {
        const float g = ground[static_cast<size_t>(i - 1)];
        if (!(g > kNoValueLimit)) continue;
        for (int32_t e : group(divindst, divindex, i, 6)) {
            const int32_t below = std::abs(e);
            if (below >= 1 && below <= N && dz[static_cast<size_t>(below - 1)] > kThin)
                ground[static_cast<size_t>(below - 1)] = g;
        }
    }
}

void PAVTKL(std::span<float> leak, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
            std::span<const float> z, std::span<const float> dz, std::span<const float> df,
            std::span<const float> kf, int32_t& status) {
    status = 0;
    const int32_t N = static_cast<int32_t>(leak.size());
    int32_t tooLarge = 0, tooClose = 0;
    // The first volume whose factor is cut, with the factor as given and as
    // cut (m/s), for the warning.
    int32_t firstCut = 0;
    float given = 0.0f, cut = 0.0f;
    for (int32_t k = 1; k <= N; ++k) {
        const size_t i = static_cast<size_t>(k - 1);
        // 1. The first volume below with a gap of more than 0.01 m.
        int32_t below = 0;
        for (int32_t o : group(divindst, divindex, k, 6)) {
            if (o < 1 || o > N) continue;
            const size_t j = static_cast<size_t>(o - 1);
            if (z[i] - 0.01f > z[j] + dz[j]) {
                below = o;
                break;
            }
        }
        // 2. Without a gap no leakage.
        if (below == 0) {
            leak[i] = 0.0f;
            continue;
        }
        // 3. The conductance across the gap (factor x area / gap, m2/s)
        // above a tenth of the larger transmissivity of the two volumes
        // takes a twentieth of it.
        if (!RUN.control.advanc || !(leak[i] > 0.0f)) continue;
        const size_t j = static_cast<size_t>(below - 1);
        const float d = z[i] - z[j] - dz[j];
        if (d < 0.99f) ++tooClose;
        if (!(df[i] > 0.0f)) {
            // A volume without plan area has no vertical contact.
            leak[i] = 0.0f;
            continue;
        }
        const float T = std::max(kf[i] * dz[i], kf[j] * dz[j]);
        if (leak[i] * df[i] / d > 0.1f * T) {
            const float before = leak[i];
            leak[i] = 0.05f * d * T / df[i];
            if (tooLarge++ == 0) {
                firstCut = k;
                given = before;
                cut = leak[i];
            }
        }
    }
    // 4. The count, the first volume cut and its factor before and after.
    if (tooLarge != 0) {
        CatValues values;
        volumePlace(values.i(tooLarge), firstCut).r(given).r(cut);
        int32_t shown = 0;
        CATMESS("PAVIER", 75, values, shown);
    }
    if (tooClose != 0) showCount("PAVIER", 76, tooClose);
}
