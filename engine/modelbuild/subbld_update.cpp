// Discretisation update: thin volumes leave the flow, the volumes above and
// below them are coupled directly, and the arrays that the flow equations
// read are derived from the current elevations and thicknesses.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "divier_data.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/no_value.h"
#include "subbld.h"
#include "subbld_work.h"

using namespace SUBBLDWORK;

namespace {

// Position in the neighbour entries (1-based) of the first entry of a
// direction group of a volume, and the group's count.
int32_t groupStart(std::span<const int32_t> records, int32_t volume, int32_t group) {
    const int32_t* rec = &records[static_cast<size_t>(volume - 1) * 8];
    int32_t start = rec[0];
    for (int32_t g = 0; g < group; ++g) start += rec[1 + g];
    return start;
}
int32_t groupCount(std::span<const int32_t> records, int32_t volume, int32_t group) {
    return records[static_cast<size_t>(volume - 1) * 8 + 1 + static_cast<size_t>(group)];
}

bool thin(std::span<const float> thickness, int32_t volume) {
    return thickness[static_cast<size_t>(volume - 1)] < kThin;
}

// Relinks the entries of one vertical group of a volume: from the volume on,
// the first level whose group holds a volume that is not thin gives the
// entries, each position taking that level's entry when it is not thin,
// else 0; the volume keeps its count. A level of thin volumes only leads on
// through its first entry.
void relink(int32_t volume, int32_t group, std::span<const int32_t> records, std::span<int32_t> entries,
            std::span<const float> thickness) {
    const int32_t N = static_cast<int32_t>(records.size() / 8);
    int32_t level = volume;
    for (int32_t steps = 0; steps <= N; ++steps) {
        const int32_t count = groupCount(records, level, group);
        if (count == 0) return;
        const int32_t start = groupStart(records, level, group);
        auto find = [&](int32_t p) {
            const int32_t e = std::abs(entries[static_cast<size_t>(start + p - 1)]);
            return e > 0 && e <= N && !thin(thickness, e) ? e : 0;
        };
        bool any = false;
        for (int32_t p = 0; p < count && !any; ++p) any = find(p) != 0;
        if (any) {
            const int32_t own = groupCount(records, volume, group);
            const int32_t target = groupStart(records, volume, group);
            for (int32_t p = 0; p < own; ++p)
                entries[static_cast<size_t>(target + p - 1)] = p < count ? find(p) : 0;
            return;
        }
        level = std::abs(entries[static_cast<size_t>(start - 1)]);
        if (level < 1 || level > N) return;
    }
}

}  // namespace

void DIVZOBEN(int32_t volume, std::span<const int32_t> records, std::span<int32_t> entries,
              std::span<const float> thickness) {
    relink(volume, 2, records, entries, thickness);
}

void DIVZUNTEN(int32_t volume, std::span<const int32_t> records, std::span<int32_t> entries,
               std::span<const float> thickness) {
    relink(volume, 5, records, entries, thickness);
}

namespace {

// The update of one call: the arrays it works on, the model's sizes and
// widths it reads (taken by the caller), and what its steps share.
struct UpdatePass {
    std::span<int32_t> records, entries;
    std::span<float> z, thickness;
    std::span<int32_t> pairs;
    std::span<float> result, ground;
    int32_t& status;
    int32_t N = 0;
    int32_t neighbourEntries = 0;               // entries of the complete coupling matrix
    std::span<const float> dxfv{}, dyfv{};      // cell widths of the volumes
    int32_t m = 0, n = 0;                       // columns and rows of the grid
    int32_t parts = 1;                          // parts of the volumes on the cores
    int32_t activeCouplings = 0;                // pairs of "divind" (step 5)

    bool startEntries();
    bool decoupleThin();
    bool numberCouplings();
    bool stackBases();
    bool groundLevels();
    bool boundaryFactors();
};

// 1. Start from the complete coupling matrix when its copy exists.
bool UpdatePass::startEntries() {
    if (const int32_t copy = MEMNR(ARR::divindem); copy != 0) {
        MEMRDI(copy, entries, status);
        if (status != 0) return false;
    }
    if (!readReals(ARR::divz, z, status) || !readReals(ARR::divdz, thickness, status)) return false;
    const size_t used = std::min(static_cast<size_t>(std::max(neighbourEntries, 0)), entries.size());
    for (size_t p = 0; p < used; ++p) entries[p] = std::abs(entries[p]);
    return true;
}

// 2. Thin volumes lose their couplings; vertical entries pass over them.
// A volume writes only its own entries, and what one reads of another
// (the entries of a thin volume above or below, sign aside) is final
// after the first of two passes: the volumes go in parts on the cores,
// first every thin volume's entries and the horizontal entries of the
// others, then the vertical entries of the others. The volumes whose
// volume above overlaps them are noted and shown in the order of the
// volumes afterwards (4.: the update then fails).
bool UpdatePass::decoupleThin() {
    auto deactivateGroup = [&](int32_t v, int32_t group, bool all) {
        const int32_t start = groupStart(records, v, group);
        for (int32_t p = start; p < start + groupCount(records, v, group); ++p) {
            int32_t& e = entries[static_cast<size_t>(p - 1)];
            if (all) {
                e = -std::abs(e);
            } else if (e > 0 && thin(thickness, e)) {
                e = -e;
            }
        }
    };
    auto firstEntry = [&](int32_t v, int32_t group) -> int32_t* {
        if (groupCount(records, v, group) == 0) return nullptr;
        return &entries[static_cast<size_t>(groupStart(records, v, group) - 1)];
    };
    auto horizontal = [&](int32_t v) {
        const bool thinVolume = thin(thickness, v);
        for (int32_t group : {0, 1, 3, 4}) deactivateGroup(v, group, thinVolume);
        if (thinVolume)
            for (int32_t group : {2, 5}) deactivateGroup(v, group, true);
    };
    // The vertical entries of a volume that is not thin; true when the
    // volume above it overlaps it (its number in above).
    auto vertical = [&](int32_t v, int32_t& above) {
        if (thin(thickness, v)) return false;
        const float dv = thickness[static_cast<size_t>(v - 1)];
        bool overlap = false;
        DIVZOBEN(v, records, entries, thickness);
        if (int32_t* Z = firstEntry(v, 2); Z != nullptr && *Z > 0) {
            if (thin(thickness, *Z)) {
                *Z = -*Z;
            } else if (z[static_cast<size_t>(v - 1)] - 0.05f + dv > z[static_cast<size_t>(*Z - 1)]) {
                above = *Z;
                overlap = true;
            }
        }
        DIVZUNTEN(v, records, entries, thickness);
        if (int32_t* Z = firstEntry(v, 5); Z != nullptr && *Z > 0 && thin(thickness, *Z)) *Z = -*Z;
        return overlap;
    };
    // The bookkeeping of the parts is had before any volume is linked; the
    // list of a part's overlaps grows only in a faulty model, which then
    // ends with its messages.
    std::vector<std::vector<std::array<int32_t, 2>>> overlaps;
    try {
        parts = PARALLEL::partsFor(static_cast<size_t>(N), kVolumesPerPart);
        overlaps.resize(static_cast<size_t>(parts));
        PARALLEL::forParts(static_cast<size_t>(N), parts, [&](int32_t, size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) horizontal(static_cast<int32_t>(k) + 1);
        });
        PARALLEL::forParts(static_cast<size_t>(N), parts, [&](int32_t part, size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) {
                const int32_t v = static_cast<int32_t>(k) + 1;
                int32_t above = 0;
                if (vertical(v, above)) overlaps[static_cast<size_t>(part)].push_back({v, above});
            }
        });
    } catch (const std::bad_alloc&) {
        allocationFailed("the links of the volumes", static_cast<size_t>(N), status);
        return false;
    }
    int32_t errorStatus = 0;
    for (const auto& found : overlaps) {
        for (const auto& [v, above] : found) {
            // The volume and the one above it, each by its cell in words.
            CatValues places;
            volumePlace(volumePlace(places, v), above);
            int32_t messageStatus = 0;
            CATMESS("DIVIER", 130, places, messageStatus);
            if (errorStatus == 0) errorStatus = std::max(messageStatus, 1);
        }
    }
    // 4.
    if (errorStatus != 0) {
        status = errorStatus;
        return false;
    }
    return true;
}

// 5. Active couplings, one pair per active forward entry, numbered in the
// order of the volumes: each part counts its pairs, then writes them from
// its first number on.
bool UpdatePass::numberCouplings() {
    auto forwardEntries = [&](int32_t v, auto each) {
        const int32_t* rec = &records[static_cast<size_t>(v - 1) * 8];
        const int32_t forward = rec[1] + rec[2] + rec[3];
        for (int32_t p = rec[0]; p < rec[0] + forward; ++p) {
            const int32_t e = entries[static_cast<size_t>(p - 1)];
            if (e > 0) each(e);
        }
    };
    std::vector<int32_t> partPairs;
    std::vector<char> backward;
    // Each loop of the parts below has its bookkeeping before any part
    // runs; without it the build ends as without memory for the links.
    auto inParts = [&](auto body) {
        try {
            PARALLEL::forParts(static_cast<size_t>(N), parts, body);
            return true;
        } catch (const std::bad_alloc&) {
            allocationFailed("the links of the volumes", static_cast<size_t>(N), status);
            return false;
        }
    };
    try {
        partPairs.assign(static_cast<size_t>(parts) + 1, 0);
        backward.assign(static_cast<size_t>(parts), 0);
    } catch (const std::bad_alloc&) {
        allocationFailed("the links of the volumes", static_cast<size_t>(N), status);
        return false;
    }
    const bool counted = inParts([&](int32_t part, size_t from, size_t to) {
        int32_t count = 0;
        for (size_t k = from; k < to; ++k) {
            const int32_t v = static_cast<int32_t>(k) + 1;
            forwardEntries(v, [&](int32_t e) {
                ++count;
                if (v >= e) backward[static_cast<size_t>(part)] = 1;
            });
        }
        partPairs[static_cast<size_t>(part) + 1] = count;
    });
    if (!counted) return false;
    int64_t total = 0;
    for (int32_t part = 0; part < parts; ++part) {
        total += partPairs[static_cast<size_t>(part) + 1];
        partPairs[static_cast<size_t>(part) + 1] = static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
    }
    if (std::find(backward.begin(), backward.end(), 1) != backward.end() ||
        static_cast<uint64_t>(total) * 2 > pairs.size()) {
        CATMESS("DIVIER", 140, CatValues{}, status);
        return false;
    }
    const bool numbered = inParts([&](int32_t part, size_t from, size_t to) {
        int32_t A = partPairs[static_cast<size_t>(part)];
        for (size_t k = from; k < to; ++k) {
            const int32_t v = static_cast<int32_t>(k) + 1;
            records[k * 8 + 7] = A + 1;
            forwardEntries(v, [&](int32_t e) {
                ++A;
                pairs[static_cast<size_t>(A - 1) * 2] = v;
                pairs[static_cast<size_t>(A - 1) * 2 + 1] = e;
            });
        }
    });
    if (!numbered) return false;
    const int32_t A = static_cast<int32_t>(total);
    const int32_t none[2] = {0, 0};
    defineIntegers(ARR::divind, A > 0 ? std::span<const int32_t>(pairs.first(static_cast<size_t>(A) * 2)) : none, 2,
                   A, status);
    if (status != 0) return false;
    activeCouplings = A;
    return true;
}

// 6. Base of the stack of touching volumes below and including each one.
bool UpdatePass::stackBases() {
    std::copy_n(z.begin(), N, result.begin());
    for (int32_t v = 1; v <= N; ++v) {
        const int32_t start = groupStart(records, v, 5);
        for (int32_t p = start; p < start + groupCount(records, v, 5); ++p) {
            const int32_t e = entries[static_cast<size_t>(p - 1)];
            if (e <= 0 || e > N) continue;
            const size_t ke = static_cast<size_t>(e - 1);
            if (z[ke] + thickness[ke] > z[static_cast<size_t>(v - 1)] - 0.005f)
                result[static_cast<size_t>(v - 1)] = result[ke];
        }
    }
    defineReals(ARR::divzmn, result.first(static_cast<size_t>(N)), N, 0, status);
    return status == 0;
}

// 7. Ground levels pass down through the columns.
bool UpdatePass::groundLevels() {
    const int32_t gela = MEMNR(ARR::pavgela);
    if (gela == 0) return true;
    MEMRDR(gela, ground, status);
    if (status != 0) return false;
    for (int32_t v = 1; v <= N; ++v) {
        float& g = ground[static_cast<size_t>(v - 1)];
        if (thin(thickness, v)) {
            g = kNoValue;
        } else if (g < kNoValueLimit) {
            g = z[static_cast<size_t>(v - 1)] + thickness[static_cast<size_t>(v - 1)];
        }
    }
    for (int32_t v = N; v >= 1; --v) {
        const float g = ground[static_cast<size_t>(v - 1)];
        if (!(g > kNoValueLimit)) continue;
        const int32_t start = groupStart(records, v, 5);
        for (int32_t p = start; p < start + groupCount(records, v, 5); ++p) {
            const int32_t e = std::abs(entries[static_cast<size_t>(p - 1)]);
            if (e > 0 && e <= N && thickness[static_cast<size_t>(e - 1)] > kThin)
                ground[static_cast<size_t>(e - 1)] = g;
        }
    }
    MEMWTR(gela, ground.first(static_cast<size_t>(N)), status);
    if (status != 0) return false;
    if (const int32_t gel = MEMNR(ARR::pavgel); gel != 0) {
        MEMRDR(gel, result, status);
        if (status != 0) return false;
        for (int32_t v = 0; v < N; ++v)
            if (result[static_cast<size_t>(v)] > kNoValueLimit)
                result[static_cast<size_t>(v)] = ground[static_cast<size_t>(v)];
        MEMWTR(gel, result.first(static_cast<size_t>(N)), status);
        if (status != 0) return false;
    }
    return true;
}

// 8. Boundary factor of the open outer faces: each face's length over its
// own distance from the centre, summed over the faces (the conductance of
// the half cells between the centre and each face, per unit of kf and
// saturated thickness). A model one column or one row wide takes the faces
// along itself, their summed lengths over their summed distances: one face
// of a cell at either end, and a cell alone (a column of layers) exchanges
// with its given head as through one of its two faces.
bool UpdatePass::boundaryFactors() {
    auto widthX = [&](int32_t v) {
        return static_cast<size_t>(v) <= dxfv.size() ? dxfv[static_cast<size_t>(v - 1)] : 0.0f;
    };
    auto widthY = [&](int32_t v) {
        return static_cast<size_t>(v) <= dyfv.size() ? dyfv[static_cast<size_t>(v - 1)] : 0.0f;
    };
    std::vector<int32_t> extra;
    const bool narrow = m == 1 || n == 1;
    if (narrow && !allocate(extra, static_cast<size_t>(N), 0, "the opposite entries", status)) return false;
    // Each volume its own factor and entry, in parts on the cores.
    PARALLEL::forRangesOrHere(static_cast<size_t>(N), kVolumesPerPart, [&](size_t from, size_t to) {
        for (int32_t v = static_cast<int32_t>(from) + 1; v <= static_cast<int32_t>(to); ++v) {
            const int32_t* rec = &records[static_cast<size_t>(v - 1) * 8];
            float f = 0.0f;
            // An open face pair along one axis: plus and minus group, face
            // length, distance to the face, and the groups for "divextra".
            auto faces = [&](int32_t plus, int32_t minus, float length, float distance) {
                f = 0.0f;
                float L = 0.0f, D = 0.0f;
                for (int32_t g : {plus, minus})
                    if (rec[1 + g] == 0 && distance > 0.0f) {
                        f += length / distance;
                        L += length;
                        D += distance;
                    }
                if (!narrow) return;
                f = D > 0.0f ? L / D : 0.0f;
                int32_t& x = extra[static_cast<size_t>(v - 1)];
                if (rec[1 + plus] == 0 && rec[1 + minus] > 0)
                    x = entries[static_cast<size_t>(groupStart(records, v, minus) - 1)];
                if (rec[1 + minus] == 0 && rec[1 + plus] > 0)
                    x = entries[static_cast<size_t>(groupStart(records, v, plus) - 1)];
            };
            if (!narrow) {
                faces(0, 3, widthY(v), widthX(v) / 2.0f);
                const float fx = f;
                faces(1, 4, widthX(v), widthY(v) / 2.0f);
                f += fx;
            } else {
                if (m == 1) faces(1, 4, widthX(v), widthY(v) / 2.0f);
                if (n == 1) faces(0, 3, widthY(v), widthX(v) / 2.0f);
            }
            result[static_cast<size_t>(v - 1)] = f;
        }
    });
    defineReals(ARR::divlrf, result.first(static_cast<size_t>(N)), N, 0, status);
    if (status != 0) return false;
    if (narrow) {
        defineIntegers(ARR::divextra, extra, N, 0, status);
        if (status != 0) return false;
    }
    return true;
}

}  // namespace

void DIVDCO(std::span<int32_t> records, std::span<int32_t> entries, std::span<float> z,
            std::span<float> thickness, std::span<int32_t> pairs, std::span<float> result,
            std::span<float> ground, int32_t& status) {
    status = 0;
    DivierData& d = DIVIERDATA;
    const ModelSpool& mg = MODEL_SPOOL;
    UpdatePass x{records, entries, z, thickness, pairs, result, ground, status};
    x.N = static_cast<int32_t>(records.size() / 8);
    x.neighbourEntries = d.neighbourEntries;
    x.dxfv = d.dxfv;
    x.dyfv = d.dyfv;
    x.m = mg.m;
    x.n = mg.n;
    if (!x.startEntries() || !x.decoupleThin() || !x.numberCouplings()) return CATERR("divdco");
    d.activeCouplings = x.activeCouplings;
    if (!x.stackBases() || !x.groundLevels() || !x.boundaryFactors()) return CATERR("divdco");
}
