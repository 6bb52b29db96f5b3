// Cell-to-volume readers: a cell parameter of the global grid and of every
// magnifier carried to the finite volumes, each volume taking the value of
// its cell and every outer sub-volume that of its cell's centre volume.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include "foundation/register/arrays.h"
#include "engine/input/build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "engine/input/input_walk.h"
#include "foundation/base/parallel.h"
#include "pavier_data.h"
#include "subbld.h"
#include "subbld_work.h"
#include "foundation/register/subdivided_cells.h"

using namespace SUBBLDWORK;

namespace {

// The cell values of every grid into the target (cleared first); taken is
// called after each value stored. False after a failed read. With InParts
// the volumes take their values in parts on the cores, so taken may only
// write what belongs to its own volume.
template <bool InParts = false, class T, class Taken>
bool allGrids(std::string_view name, std::span<T> buffer, std::span<const int32_t> divizu,
              std::span<T> target, int32_t& status, Taken taken) {
    PARALLEL::forRangesOrHere(target.size(), kVolumesPerPart, [&](size_t from, size_t to) {
        std::fill(target.begin() + static_cast<std::ptrdiff_t>(from),
                  target.begin() + static_cast<std::ptrdiff_t>(to), T{});
    });
    for (int32_t b = 0; b <= magnifierCount(); ++b) {
        bool found = false;
        const bool ok =
            gridCells<InParts>(name, b, 1, buffer, divizu, found, status, [&](size_t v, size_t p) {
                target[v] = buffer[p];
                taken(v, b);
            });
        if (!ok) return false;
    }
    return true;
}

// Nothing to do after a value.
constexpr auto kNothing = [](size_t, int32_t) {};

// The sub-volume values that a restart loaded beside the array of the
// name: records of (packed cell index, packed sub-cell index, value), the
// indices held bit for bit.
void subVolumeRecords(std::string_view name, std::span<float> target, int32_t& status) {
    const std::string lnv = ARR::restartName(name);
    if (!exists(lnv)) return;
    const int32_t records = dimension(lnv, 2);
    const int32_t R = RUN.control.magnifierKind;
    std::unordered_map<int32_t, int32_t> entries;
    for (int32_t e = 1; e <= subdividedCount(); ++e) {
        int32_t key = SUBDIVIDED_CELLS[static_cast<size_t>(e)], b = 0, c = 0, r = 0, s = 0;
        INDEXPK(2, key, b, c, r, s);
        entries.emplace(packCell(b, c, r, s), e);
    }
    const int32_t index = MEMNR(lnv);
    std::array<float, 3> record{};
    for (int32_t k = 1; k <= records; ++k) {
        MEMRR2(index, record, 1, 3, k, k, status);
        if (status != 0) return;
        int32_t cellKey = 0, subKey = 0;
        std::memcpy(&cellKey, &record[0], 4);
        std::memcpy(&subKey, &record[1], 4);
        int32_t b = 0, c = 0, r = 0, s = 0;
        INDEXPK(2, cellKey, b, c, r, s);
        const auto found = entries.find(packCell(b, c, r, s));
        if (found == entries.end()) continue;
        int32_t top = 0, e = 0, u = 0, w = 0;
        INDEXPX(2, subKey, top, e, u, w);
        if (u < 1 || u > R || w < 1 || w > R) continue;
        const int32_t v = subVolume(u, w, found->second);
        if (v >= 1 && v <= static_cast<int32_t>(target.size()))
            target[static_cast<size_t>(v - 1)] = record[2];
    }
}

// The identifier readers: values of every grid checked against the limit
// given on entry (PAVIER 100 per value above it); with the recharge rule
// the identifiers of "geogwn" (and its magnifier variants) where they are
// at least 1; sub-volumes from their centre. PAVIER 80 after any warning.
bool identifiers(std::string_view name, int32_t limit, bool rechargeRule, std::span<int32_t> buffer,
                 std::span<const int32_t> divizu, std::span<int32_t> target, int32_t& status) {
    bool warned = false;
    auto check = [&](size_t v) {
        const int32_t value = target[v];
        if (value <= limit) return;
        CatValues values;
        volumePlace(values.a(FIXEDTEXT::fit(name, 8), 8).i(value), divizu, static_cast<int32_t>(v) + 1);
        int32_t messageStatus = 0;
        CATMESS("PAVIER", 100, values, messageStatus);
        warned = true;
    };
    // The values are taken in parts on the cores; only when one of them is
    // above the limit are they taken again in the order of the volumes, each
    // checked as it is stored, so that the warnings come in that order.
    if (!allGrids<true>(name, buffer, divizu, target, status, kNothing)) return false;
    const bool withinLimit = PARALLEL::allOf(target.size(), kVolumesPerPart, [&](size_t from, size_t to) {
        return std::all_of(target.begin() + static_cast<std::ptrdiff_t>(from),
                           target.begin() + static_cast<std::ptrdiff_t>(to),
                           [&](int32_t x) { return x <= limit; });
    });
    if (!withinLimit && !allGrids(name, buffer, divizu, target, status, [&](size_t v, int32_t) { check(v); }))
        return false;
    if (rechargeRule) {
        for (int32_t b = 0; b <= magnifierCount(); ++b) {
            if (b > 0 && !magnifier(b).coded) continue;
            const std::string gwn = b == 0 ? std::string(ARR::geogwn) : variantName(ARR::geogwn, b);
            if (!exists(gwn)) continue;
            MEMORYMOD::Binding bind(status);
            auto rates = bind.view<const float>(gwn);
            if (status != 0) return false;
            if (!holdsVolumeCounts(bind)) return false;
            forGridVolumes(divizu, b, [&](size_t v, size_t p) {
                if (p >= rates.size()) return;
                const float f = rates[p];
                if (!(f >= 1.0f) || !(f < 2.1e9f)) return;
                // Global cells round by adding a half and cutting, magnifier
                // cells to the nearest integer; both give the same for f >= 1.
                target[v] = b == 0 ? static_cast<int32_t>(f + 0.5f) : static_cast<int32_t>(std::lround(f));
                check(v);
            });
        }
    }
    forOuterSubVolumes([&](size_t v, size_t centre) { target[v] = target[centre]; });
    if (warned) {
        CATMESS("PAVIER", 80, CatValues{}, status);
        if (status == 0) status = 4;
        return false;
    }
    return true;
}

}  // namespace

void PAVRD(std::string_view name, std::span<float> buffer, std::span<const int32_t> divizu,
           std::span<float> target, int32_t& status) {
    status = 0;
    if (!allGrids<true>(name, buffer, divizu, target, status, kNothing)) return CATERR("pavrd");
    forOuterSubVolumes([&](size_t v, size_t centre) { target[v] = target[centre]; });
    subVolumeRecords(name, target, status);
    if (status != 0) CATERR("pavrd");
}

void PAVRDM(std::string_view name, int32_t& maximum, std::span<int32_t> buffer,
            std::span<const int32_t> divizu, std::span<int32_t> target, int32_t& status) {
    status = 0;
    const std::string characters = FIXEDTEXT::fit(name, 8);
    const bool rechargeRule = characters.substr(3, 3) == "gwi" && BUILD_INPUT.rechargeIdentifiers;
    if (!identifiers(name, maximum, rechargeRule, buffer, divizu, target, status)) return CATERR("pavrdm");
    if (std::any_of(target.begin(), target.end(), [](int32_t v) { return v != 0; })) {
        defineIntegers("pav" + FIXEDTEXT::trimRight(characters.substr(3)), target,
                       static_cast<int32_t>(target.size()), 0, status);
        if (status != 0) return CATERR("pavrdm");
    }
    maximum = 0;
    for (int32_t v : target) maximum = std::max(maximum, v);
}

void PAVRDM2(std::string_view name, int32_t& maximum, std::span<int32_t> buffer,
             std::span<const int32_t> divizu, std::span<int32_t> target, int32_t& status) {
    status = 0;
    if (!identifiers(name, maximum, false, buffer, divizu, target, status)) return CATERR("pavrdm2");
    maximum = std::numeric_limits<int32_t>::min();
    for (int32_t v : target) maximum = std::max(maximum, v);
}

void PAVRDC(std::span<int32_t> buffer, std::span<const int32_t> divizu, std::span<int32_t> target,
            int32_t& status) {
    status = 0;
    if (!presentAnywhere(ARR::geoisotm)) return;
    int32_t count = 0;
    if (!allGrids(ARR::geoisotm, buffer, divizu, target, status,
                  [&](size_t v, int32_t) { count += target[v] != 0; }))
        return CATERR("pavrdc");
    if (count == 0) return;
    forOuterSubVolumes([&](size_t v, size_t centre) { target[v] = target[centre]; });
    showCount("PAVIER", 85, count);
    release(PAVIERDATA.isolineTopics);
    if (!allocate(PAVIERDATA.isolineTopics, target.size(), 0, "the isoline topics", status))
        return CATERR("pavrdc");
    std::copy(target.begin(), target.end(), PAVIERDATA.isolineTopics.begin());
}

void PAVRDI(std::span<int32_t> buffer, std::span<const int32_t> divizu, std::span<int32_t> target,
            int32_t& status) {
    status = 0;
    std::fill(target.begin(), target.end(), 0);
    for (int32_t b = 0; b <= magnifierCount(); ++b) {
        bool found = false;
        const bool ok =
            gridCells<true>(ARR::geobin, b, 3, buffer, divizu, found, status, [&](size_t v, size_t p) {
                for (size_t w = 0; w < 3; ++w) target[3 * v + w] = buffer[p + w];
            });
        if (!ok) return CATERR("pavrdi");
    }
    forOuterSubVolumes([&](size_t v, size_t centre) {
        for (size_t w = 0; w < 3; ++w) target[3 * v + w] = target[3 * centre + w];
    });
    defineIntegers(ARR::pavbin, target.first(3 * divizu.size()), 3, static_cast<int32_t>(divizu.size()), status);
    if (status != 0) CATERR("pavrdi");
}
