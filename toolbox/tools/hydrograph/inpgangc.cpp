// The comparison run of the two-run graphs: one object's series of a
// second saved run, read through the family layout the engine writes with.
#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "foundation/tables/geoutil.h"
#include "hydrograph_data.h"
#include "inpgang.h"
#include "foundation/store/memory.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"
#include "foundation/base/utilit90.h"

namespace HYDROGRAPH {

ComparisonSeries& comparison() {
    static ComparisonSeries series;
    return series;
}

namespace {

using namespace GANGLINE;

// The reader of one comparison load: records of a family file, each
// checked against the file's length before it is read.
struct ComparisonLoad {
    const std::string& info;
    const Header& h;
    std::vector<int32_t> words;
    std::vector<double> values;

    bool record4(std::string_view extension, int64_t n, int32_t r, int32_t& status) {
        const std::string f = companion(info, extension);
        if (!holdsRecords(f, n, 4, r, status)) return false;
        words.assign(static_cast<size_t>(n), 0);
        MEMRECRD(f, std::span<int32_t>(words), static_cast<int32_t>(n), r, status);
        return status == 0;
    }
    float real(size_t k) const { return std::bit_cast<float>(words[k]); }
    bool record8(std::string_view extension, int64_t n, int32_t r, int32_t& status) {
        const std::string f = companion(info, extension);
        const bool doubles = (h[kDoubleBalances] & 1) != 0;
        if (!holdsRecords(f, n, doubles ? 8 : 4, r, status)) return false;
        values.assign(static_cast<size_t>(n), 0.0);
        if (doubles) {
            MEMRECR8(f, values, static_cast<int32_t>(n), r, status);
        } else {
            TLV::MEMRECR48(f, values, static_cast<int32_t>(n), r, status);
        }
        return status == 0;
    }
    // Value k (0-based) of every record of a file of n 4-byte values.
    bool column4(std::string_view extension, int64_t n, int64_t k, std::vector<float>& out, int32_t& status) {
        out.assign(static_cast<size_t>(h[kTimesWritten]), noValue());
        if (k < 0 || k >= n) return true;
        for (int32_t r = 1; r <= h[kTimesWritten]; ++r) {
            if (!record4(extension, n, r, status)) return false;
            out[static_cast<size_t>(r - 1)] = real(static_cast<size_t>(k));
        }
        return true;
    }
};

std::string trimmed(std::string_view text) {
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(std::string(text)));
}

}  // namespace

void INPGANGC(std::string_view path, int32_t kind, std::string_view name, int32_t& status) {
    status = 0;
    ComparisonSeries& c = comparison();
    const int32_t component = c.component;
    c = ComparisonSeries{};
    c.component = component;
    auto fail = [&] { CATERR("inpgangc"); };
    // The turn on the files, as the current run's load takes it.
    HydrographTurn turn;
    bool cancelled = false;
    if (!turn.take(cancelled, status)) {
        if (cancelled) return;
        return fail();
    }
    auto failGivingBack = [&] {
        turn.giveBack();
        fail();
    };
    const std::string info =
        FIXEDTEXT::trimRight(path).substr(0, std::max<size_t>(FIXEDTEXT::trimRight(path).size(), 3) - 3) +
        "inf";
    FamilyHeader family;
    if (!readFamilyHeader(info, "DEDADUR", family, status)) {
        if (status == 0) status = 4;
        return failGivingBack();
    }
    Header& h = c.head;
    h = family.word;
    for (const Word w : {kSeries, kComponents, kExtraValues, kTimesWritten, kAreas, kNodesAndWells, kWaters,
                         kBalanceGroups, kWells, kKeyedAreas, kGroups}) {
        if (h[w] < 0 || h[kSeries] - h[kNodesAndWells] - h[kWaters] < 0) {
            damagedFile(info, status);
            return failGivingBack();
        }
    }
    if (!lakeVariant(info, h, status)) return failGivingBack();
    ComparisonLoad load{info, h, {}, {}};

    // The names record, its sections in the order of the family layout.
    const int32_t N = h[kSeries], A = std::max(h[kAreas] - 1, 0), M = h[kWells], K = h[kKeyedAreas];
    const int32_t G = h[kGroups], P = h[kBalanceGroups];
    const int32_t wellWords = h[kWellNameLength] == 16 ? 4 : 3;
    int64_t L = 3 * int64_t{N} + A + int64_t{wellWords} * M + 3 * int64_t{K} + 2 * int64_t{G};
    int32_t groupWords = 0;
    if (h[kGroupVariant] == 7 && P > 0) {
        groupWords = GETFILLN(companion(info, "nam")) / 4 == L + P ? 1 : 2;
        L += int64_t{groupWords} * P;
    }
    std::string names;
    if (L > 0) {
        if (!load.record4("nam", L, 1, status)) return failGivingBack();
        MOVITC(load.words, names, static_cast<int32_t>(4 * L));
    }
    auto section = [&](int64_t at, int64_t chars) {
        return std::string_view(names).substr(static_cast<size_t>(at), static_cast<size_t>(chars));
    };
    const int64_t areasAt = 12 * int64_t{N}, wellsAt = areasAt + 4 * int64_t{A};
    const int64_t keysAt = wellsAt + 4 * int64_t{wellWords} * M, groupsAt = keysAt + 12 * int64_t{K};
    const int64_t namesAt = groupsAt + 4 * int64_t{groupWords} * P;
    h[kRiverNodes] = riverSeriesOf(h, names);

    // The object.
    const std::string wanted = trimmed(name);
    const int32_t format = GNG.ganghead[kNameFormat];
    switch (kind) {
        case 1:
        case 2:
        case 3:
        case 7:
            for (int32_t i = 1; i <= N && c.found == 0; ++i) {
                std::string stored(section(12 * int64_t{i - 1}, 12));
                if (trimmed(TLV::GEORBNAME(stored, format)) == wanted) c.found = i;
            }
            if (kind == 7 && c.found > h[kRiverNodes]) c.found = 0;
            break;
        case 6:
            for (int32_t j = 1; j <= M && c.found == 0; ++j)
                if (trimmed(section(wellsAt + 4 * int64_t{wellWords} * (j - 1), 4 * wellWords)) == wanted)
                    c.found = j;
            break;
        case 4:
            if (wanted == "over_all") {
                c.found = h[kAreas];
                c.area = true;
                break;
            }
            for (int32_t a = 1; a <= A && c.found == 0; ++a)
                if (trimmed(section(areasAt + 4 * int64_t{a - 1}, 4)) == wanted ||
                    std::to_string(load.words.empty() ? 0 : load.words[static_cast<size_t>(3 * N + a - 1)]) ==
                        wanted) {
                    c.found = a;
                    c.area = true;
                }
            for (int32_t k = 1; k <= K && c.found == 0; ++k)
                if (trimmed(section(keysAt + 12 * int64_t{k - 1}, 12)) == wanted) c.found = k;
            break;
        case 5:
            for (int32_t p = 1; p <= P && c.found == 0; ++p)
                if (trimmed(section(groupsAt + 4 * int64_t{groupWords} * (p - 1), 4 * groupWords)) == wanted)
                    c.found = p;
            // A group selects the column of its number among the lakes.
            if (c.found > h[kWaters]) c.found = 0;
            break;
        case 8:
            for (int32_t g = 1; g <= G && c.found == 0; ++g)
                if (trimmed(section(namesAt + 8 * int64_t{g - 1}, 8)) == wanted) c.found = g;
            break;
        default:
            break;
    }

    // The output times, all of them.
    const int32_t T = h[kTimesWritten];
    c.ntim = std::max(T, 0);
    c.time.assign(static_cast<size_t>(c.ntim), 0.0f);
    if (T > 0) {
        if (h[kTimeUnit] != 6) {
            if (!load.record4("tim", T, 1, status)) return failGivingBack();
            for (int32_t i = 0; i < T; ++i)
                c.time[static_cast<size_t>(i)] = load.real(static_cast<size_t>(i));
        } else {
            const int64_t n = 3 * int64_t{T};
            if (!load.record4("tim", n, 1, status)) return failGivingBack();
            std::string texts;
            MOVITC(load.words, texts, static_cast<int32_t>(4 * n));
            if (TLVDATA.refdate == 0.0) {
                std::string firstDate = texts.substr(0, 10);
                GEODAD(firstDate, TLVDATA.refdate, 1);
            }
            for (int32_t i = 0; i < T; ++i) {
                std::string date = texts.substr(12 * static_cast<size_t>(i), 12);
                TLV::GEODAT(date, c.time[static_cast<size_t>(i)], 1);
            }
        }
    }

    // The object's values at every output time.
    c.val3.assign(static_cast<size_t>(c.ntim), noValue());
    if (c.found > 0 && T > 0) {
        const int64_t f = c.found;
        bool failed = false;
        switch (kind) {
            case 1:
            case 2:
            case 3:
                if (!load.column4("hra", N, f - 1, c.val1, status) ||
                    !load.column4("qra", N, f - 1, c.val2, status))
                    return failGivingBack();
                if (c.component > 0 && c.component <= h[kComponents] &&
                    fileExists(companion(info, "eig"), failed) &&
                    !load.column4("eig", int64_t{N} * h[kComponents], int64_t{c.component - 1} * N + f - 1,
                                  c.val3, status))
                    return failGivingBack();
                break;
            case 7:
                if (!load.column4("qfl", h[kRiverNodes], f - 1, c.val2, status)) return failGivingBack();
                break;
            case 8:
                if (!load.column4("qgr", G, f - 1, c.val2, status)) return failGivingBack();
                break;
            case 6: {
                if (!load.column4("peg", 2 * int64_t{M}, f - 1, c.val1, status)) return failGivingBack();
                if (fileExists(companion(info, "peq"), failed) &&
                    !load.column4("peq", 2 * int64_t{M}, f - 1, c.val2, status))
                    return failGivingBack();
                const int32_t C = h[kComponents] + h[kExtraValues];
                if (C > 0 && c.component > 0 && c.component <= C &&
                    !load.column4("pem", 2 * int64_t{M} * C, f - 1 + (2 * int64_t{c.component} - 2) * M,
                                  c.val3, status))
                    return failGivingBack();
                break;
            }
            case 4: {
                const int32_t width = c.area ? 6 : 2;
                c.bal.assign(static_cast<size_t>(width) * c.ntim, -1.0e38);
                const int64_t n = c.area ? 6 * int64_t{h[kAreas]} : int64_t{h[kComponents] + 1} * K;
                const int64_t at = c.area ? 6 * (f - 1) : (f - 1) * (h[kComponents] + 1);
                for (int32_t r = 1; r <= T; ++r) {
                    if (!load.record8(c.area ? "bil" : "bib", n, r, status)) return failGivingBack();
                    for (int32_t k = 0; k < width && at + k < n; ++k)
                        c.bal[static_cast<size_t>(width) * (r - 1) + static_cast<size_t>(k)] =
                            load.values[static_cast<size_t>(at + k)];
                }
                break;
            }
            case 5: {
                const int32_t nv =
                    (N - h[kNodesAndWells] - h[kWaters]) + 2 * P + h[kWaters] + h[kGroupVariant];
                c.lakeValues = nv;
                const int64_t n = int64_t{nv} * h[kWaters];
                // Every record checked against the file before the values
                // are taken.
                const bool doubles = (h[kDoubleBalances] & 1) != 0;
                if (!holdsRecords(companion(info, groupExtension(h[kGroupVariant])), n, doubles ? 8 : 4, T,
                                  status))
                    return failGivingBack();
                c.lake.assign(static_cast<size_t>(nv) * c.ntim, -1.0e38);
                for (int32_t r = 1; r <= T; ++r) {
                    if (!load.record8(groupExtension(h[kGroupVariant]), n, r, status))
                        return failGivingBack();
                    std::copy_n(load.values.begin() + static_cast<ptrdiff_t>(nv) * (f - 1), nv,
                                c.lake.begin() + static_cast<ptrdiff_t>(nv) * (r - 1));
                }
                break;
            }
            default:
                break;
        }
    }
    if (!turn.giveBack()) {
        status = 4;
        return fail();
    }
}

}  // namespace HYDROGRAPH

VELDRA_SUBSYSTEM(toolbox_hydrograph_comparison,
                 [] { HYDROGRAPH::comparison() = HYDROGRAPH::ComparisonSeries{}; })
