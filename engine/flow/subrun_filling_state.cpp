// The state of the boundaries that a restart continues: what each filling
// head (kind v) has left of its volumes, the porosities it lowered in its
// volume and the water it put into its pores; and the level limit each well
// held at one when the saved step ended stands at. The saved run writes it
// at every save time ("fh" + label, the array "fillsave"); a restart loads
// it and sets it here before its first step, so that a run restarted on the
// way fills what the run without the restart fills, and a well held at its
// lowest (or highest) level starts the restart's first step held there, as
// it starts every step of the run without the restart.
#include <algorithm>
#include <array>
#include <vector>

#include "flow_state.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/store/memory.h"
#include "foundation/base/subsystem.h"
#include "engine/modelbuild/subbld_work.h"
#include "subrun_balances.h"
#include "subrun_step.h"
#include "subrun_work.h"

using namespace SUBBLDWORK;

namespace {

using SUBRUNWORK::realWord;
using SUBRUNWORK::wordOf;

constexpr int32_t kFillingHead = 10;  // the kind of a filling head in word 1 of its record

// The porosities a restart set in the volumes of its filling heads: each
// run of an identification makes its parameters anew from the model's and
// then takes these again, so that every run starts from the restart's
// state as the first does.
struct RestartPorosity {
    int32_t volume = 0;
    std::array<float, 3> own{};
    float step = 0.0f;
};
std::vector<RestartPorosity> g_restartPorosities;

void resetRestartPorosities() {
    g_restartPorosities.clear();
}

// Writes the porosities of volume M: its sub-layers' and the step's copy,
// or its one porosity.
bool writePorosities(const RestartPorosity& p, bool sublayers, int32_t& status) {
    const int32_t M = p.volume;
    if (sublayers) MEMWR1(MEMORYMOD::required(ARR::pavnes, status), p.own, 3 * M - 2, 3 * M, status);
    const std::array<float, 1> one = {sublayers ? p.step : p.own[0]};
    if (status == 0) MEMWR1(MEMORYMOD::required(ARR::pavne, status), one, M, M, status);
    return status == 0;
}

// The words of a head's row, in their order.
enum Word : size_t { kEntry, kVolume, kOutLeft, kInLeft, kOwn1, kOwn2, kOwn3, kStep, kFilled };

// The effective porosities of volume M (1 to NV): its own (of its three
// sub-layers from the bottom, or the one three times) and that of the step.
bool porositiesOf(int32_t M, std::array<float, 3>& own, float& step, int32_t& status) {
    if (exists(ARR::pavnes)) {
        MEMRR1(MEMORYMOD::required(ARR::pavnes, status), own, 3 * M - 2, 3 * M, status);
    } else {
        MEMRR1(MEMORYMOD::required(ARR::pavne, status), std::span<float>(own).first(1), M, M, status);
        own[1] = own[2] = own[0];
    }
    const char* stepName = exists(ARR::sovne) ? ARR::sovne : ARR::pavne;
    if (status == 0) MEMRR1(MEMORYMOD::required(stepName, status), std::span<float>(&step, 1), M, M, status);
    return status == 0;
}

// The volume of every boundary entry (0 where it has none), from the
// conditions of each volume.
bool volumesOfEntries(int32_t nb, std::vector<int32_t>& volumeOf, int32_t& status) {
    volumeOf.assign(static_cast<size_t>(std::max(nb, 0)), 0);
    const int32_t nv = DIVIERDATA.nvol;
    if (!exists(ARR::rgvrkl) || nv < 1) return true;
    std::vector<int32_t> lists(static_cast<size_t>(elementCount(ARR::rgvrkl)));
    MEMRDI(MEMORYMOD::required(ARR::rgvrkl, status), lists, status);
    if (status != 0) return false;
    const size_t perVolume = lists.size() / static_cast<size_t>(nv);
    for (size_t f = 0; f < static_cast<size_t>(nv); ++f) {
        for (size_t s = 0; s < perVolume; ++s) {
            const int32_t j = lists[s + perVolume * f];
            if (j >= 1 && j <= nb) volumeOf[static_cast<size_t>(j - 1)] = static_cast<int32_t>(f + 1);
        }
    }
    return true;
}

// The row of each well held at a level limit: its boundary entry (the
// wells' entries follow the boundary nodes'), no volume, and the level it
// is held at.
void heldWellRows(std::vector<int32_t>& rows) {
    const std::vector<std::array<double, 3>>& held = FLOW_STATE.heldRates;
    const size_t wells = std::min(held.size(), static_cast<size_t>(std::max(BOUNDARY_COUNTS.nw, 0)));
    for (size_t w = 0; w < wells; ++w) {
        const float level = static_cast<float>(held[w][2]);
        if (!SUBRUNWORK::given(level)) continue;
        std::vector<int32_t> row(kFillingHeadWords, 0);
        row[kEntry] = BOUNDARY_COUNTS.ns + static_cast<int32_t>(w) + 1;
        row[kOutLeft] = wordOf(level);
        rows.insert(rows.end(), row.begin(), row.end());
    }
}

// A restart's held well: a row of a well's entry (after the boundary
// nodes) without a volume gives the level the well starts held at.
void heldWell(std::span<const int32_t> row) {
    const int32_t w = row[kEntry] - BOUNDARY_COUNTS.ns;
    const float level = realWord(row[kOutLeft]);
    if (row[kVolume] != 0 || w < 1 || w > BOUNDARY_COUNTS.nw || !SUBRUNWORK::given(level)) return;
    std::vector<std::array<double, 3>>& held = FLOW_STATE.heldRates;
    const size_t ww = static_cast<size_t>(w - 1);
    if (held.size() <= ww) held.resize(ww + 1, {0.0, 0.0, SUBRUNWORK::kNone});
    held[ww][2] = level;
}

bool fillingHeadRows(std::vector<int32_t>& rows, int32_t& status) {
    const int32_t georbg = MEMNR(ARR::georbg), ravinr = MEMNR(ARR::ravinr);
    if (georbg == 0 || ravinr == 0) return true;
    const int32_t words = dimension(ARR::georbg, 1);
    if (words < 8) return true;
    const int32_t nb = static_cast<int32_t>(std::min<int64_t>(
        elementCount(ARR::ravinr), std::min<int64_t>(dimension(ARR::georbg, 2), BOUNDARY_COUNTS.ns)));
    if (nb < 1) return true;
    std::vector<int32_t> volumes(static_cast<size_t>(elementCount(ARR::ravinr)));
    std::vector<int32_t> record(static_cast<size_t>(words));
    MEMRDI(ravinr, volumes, status);
    if (status != 0) return false;
    const int32_t nv = DIVIERDATA.nvol;
    const std::vector<double>& filled = FILLED_PORES.total;
    for (int32_t b = 1; b <= nb; ++b) {
        MEMRI2(georbg, record, 1, words, b, b, status);
        if (status != 0) break;
        const int32_t M = volumes[static_cast<size_t>(b - 1)];
        if (record[0] != kFillingHead || M < 1 || M > nv) continue;
        std::array<float, 3> own{};
        float step = 0.0f;
        if (!porositiesOf(M, own, step, status)) break;
        const size_t v = static_cast<size_t>(M - 1);
        const float pores = v < filled.size() ? static_cast<float>(filled[v]) : 0.0f;
        rows.insert(rows.end(), {b, M, record[6], record[7], wordOf(own[0]), wordOf(own[1]), wordOf(own[2]),
                                 wordOf(step), wordOf(pores)});
    }
    return status == 0;
}

}  // namespace

bool SOVVSAV(std::vector<int32_t>& rows, int32_t& status) {
    status = 0;
    rows.clear();
    if (!fillingHeadRows(rows, status)) {
        CATERR("sovvsav");
        return false;
    }
    heldWellRows(rows);
    return true;
}

void SOVVLOD(int32_t& status) {
    status = 0;
    const int32_t saved = MEMNR(ARR::fillsave);
    if (saved == 0) return;
    g_restartPorosities.clear();
    auto fail = [&]() {
        if (status == 0) status = 4;
        CATERR("sovvlod");
    };
    // The restart's input loaded it and checked its form (rows of
    // kFillingHeadWords integers).
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(saved, length, d1, d2, d3, d4, status);
    if (status != 0) return fail();
    std::vector<int32_t> rows(static_cast<size_t>(kFillingHeadWords) * static_cast<size_t>(std::max(d2, 1)));
    MEMRDI(saved, rows, status);
    if (status == 0) MEMDEL(saved, status);
    if (status != 0) return fail();
    // The held wells' rows have no volume: the filling heads pass them over.
    for (size_t r = 0; r + kFillingHeadWords <= rows.size(); r += kFillingHeadWords)
        heldWell(std::span<const int32_t>(rows.data() + r, kFillingHeadWords));
    const int32_t georbg = MEMNR(ARR::georbg);
    const int32_t nb = georbg == 0 ? 0 : std::min(BOUNDARY_COUNTS.ns, dimension(ARR::georbg, 2));
    const int32_t words = georbg == 0 ? 0 : dimension(ARR::georbg, 1);
    if (nb < 1 || words < 8) return;
    std::vector<int32_t> volumeOf;
    if (!volumesOfEntries(nb, volumeOf, status)) return fail();
    const int32_t nv = DIVIERDATA.nvol;
    const bool sublayers = exists(ARR::pavnes);
    std::vector<int32_t> record(static_cast<size_t>(words));
    for (size_t r = 0; r + kFillingHeadWords <= rows.size(); r += kFillingHeadWords) {
        const std::span<const int32_t> row(rows.data() + r, kFillingHeadWords);
        const int32_t b = row[kEntry], M = row[kVolume];
        if (b < 1 || b > nb || M < 1 || M > nv) continue;
        MEMRI2(georbg, record, 1, words, b, b, status);
        if (status != 0) return fail();
        // A head of the saved run that this model no longer has in that
        // volume is not taken: a head there starts with its whole volume.
        if (record[0] != kFillingHead || volumeOf[static_cast<size_t>(b - 1)] != M) continue;
        MEMWI2(georbg, row.subspan(kOutLeft, 2), 7, 8, b, b, status);
        const RestartPorosity p{M, {realWord(row[kOwn1]), realWord(row[kOwn2]), realWord(row[kOwn3])},
                                realWord(row[kStep])};
        // The volume's one porosity, or beside its sub-layers the start of
        // the step's copy.
        if (status != 0 || !writePorosities(p, sublayers, status)) return fail();
        g_restartPorosities.push_back(p);
        FILLED_PORES.size(static_cast<size_t>(nv));
        FILLED_PORES.total[static_cast<size_t>(M - 1)] = realWord(row[kFilled]);
    }
}

void SOVVPOR(int32_t& status) {
    status = 0;
    const bool sublayers = exists(ARR::pavnes);
    for (const RestartPorosity& p : g_restartPorosities)
        if (!writePorosities(p, sublayers, status)) return CATERR("sovvpor");
}

VELDRA_SUBSYSTEM(restart_porosities, resetRestartPorosities)
