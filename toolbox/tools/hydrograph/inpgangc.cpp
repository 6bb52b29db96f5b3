// The comparison run of the two-run graphs: one object's series of a
// second saved run, read through the family layout the engine writes with.
#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "foundation/formats/running_store.h"
#include "foundation/utilities/geoutil.h"
#include "hydrograph_data.h"
#include "inpgang.h"
#include "foundation/store/memory.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_dates.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_store.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_steps.h"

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

// What the steps of one comparison load share.
struct ComparisonRun {
    ComparisonRun(ComparisonSeries& series, int32_t k, std::string_view n, const std::string& i)
        : c(series), kind(k), name(n), info(i), load{info, series.head, {}, {}} {}
    ComparisonSeries& c;
    int32_t kind;
    std::string_view name;
    const std::string& info;
    ComparisonLoad load;
    // The counts of the family header and the names record's sections.
    int32_t N = 0, A = 0, M = 0, K = 0, G = 0, P = 0, wellWords = 3, groupWords = 0;
    std::string names;
    int64_t areasAt = 0, wellsAt = 0, keysAt = 0, groupsAt = 0, namesAt = 0;

    std::string_view section(int64_t at, int64_t chars) const {
        return std::string_view(names).substr(static_cast<size_t>(at), static_cast<size_t>(chars));
    }
};

using TLV::Step;

// The family header, checked.
Step readHeader(ComparisonRun& s, int32_t& status) {
    FamilyHeader family;
    if (!readFamilyHeader(s.info, "DEDADUR", family, status)) {
        if (status == 0) status = 4;
        return Step::fail;
    }
    Header& h = s.c.head;
    h = family.word;
    for (const Word w : {kSeries, kComponents, kExtraValues, kTimesWritten, kAreas, kNodesAndWells, kWaters,
                         kBalanceGroups, kWells, kKeyedAreas, kGroups}) {
        if (h[w] < 0 || h[kSeries] - h[kNodesAndWells] - h[kWaters] < 0) {
            damagedFile(s.info, status);
            return Step::fail;
        }
    }
    if (!lakeVariant(s.info, h, status)) return Step::fail;
    return Step::next;
}

// The names record, its sections in the order of the family layout.
Step readNames(ComparisonRun& s, int32_t& status) {
    Header& h = s.c.head;
    s.N = h[kSeries];
    s.A = std::max(h[kAreas] - 1, 0);
    s.M = h[kWells];
    s.K = h[kKeyedAreas];
    s.G = h[kGroups];
    s.P = h[kBalanceGroups];
    const int32_t N = s.N, A = s.A, M = s.M, K = s.K, G = s.G, P = s.P;
    s.wellWords = h[kWellNameLength] == 16 ? 4 : 3;
    int64_t L = 3 * int64_t{N} + A + int64_t{s.wellWords} * M + 3 * int64_t{K} + 2 * int64_t{G};
    if (h[kGroupVariant] == 7 && P > 0) {
        s.groupWords = GETFILLN(companion(s.info, "nam")) / 4 == L + P ? 1 : 2;
        L += int64_t{s.groupWords} * P;
    }
    if (L > 0) {
        if (!s.load.record4("nam", L, 1, status)) return Step::fail;
        MOVITC(s.load.words, s.names, static_cast<int32_t>(4 * L));
    }
    s.areasAt = 12 * int64_t{N};
    s.wellsAt = s.areasAt + 4 * int64_t{A};
    s.keysAt = s.wellsAt + 4 * int64_t{s.wellWords} * M;
    s.groupsAt = s.keysAt + 12 * int64_t{K};
    s.namesAt = s.groupsAt + 4 * int64_t{s.groupWords} * P;
    h[kRiverNodes] = riverSeriesOf(h, s.names);
    return Step::next;
}

// The object.
Step findObject(ComparisonRun& s, int32_t&) {
    ComparisonSeries& c = s.c;
    const Header& h = c.head;
    const std::string wanted = trimmed(s.name);
    const int32_t format = GNG.ganghead[kNameFormat];
    switch (s.kind) {
        case 1:
        case 2:
        case 3:
        case 7:
            for (int32_t i = 1; i <= s.N && c.found == 0; ++i) {
                std::string stored(s.section(12 * int64_t{i - 1}, 12));
                if (trimmed(TLV::GEORBNAME(stored, format)) == wanted) c.found = i;
            }
            if (s.kind == 7 && c.found > h[kRiverNodes]) c.found = 0;
            break;
        case 6:
            for (int32_t j = 1; j <= s.M && c.found == 0; ++j)
                if (trimmed(s.section(s.wellsAt + 4 * int64_t{s.wellWords} * (j - 1), 4 * s.wellWords)) == wanted)
                    c.found = j;
            break;
        case 4:
            if (wanted == "over_all") {
                c.found = h[kAreas];
                c.area = true;
                break;
            }
            for (int32_t a = 1; a <= s.A && c.found == 0; ++a)
                if (trimmed(s.section(s.areasAt + 4 * int64_t{a - 1}, 4)) == wanted ||
                    std::to_string(s.load.words.empty() ? 0 : s.load.words[static_cast<size_t>(3 * s.N + a - 1)]) ==
                        wanted) {
                    c.found = a;
                    c.area = true;
                }
            for (int32_t k = 1; k <= s.K && c.found == 0; ++k)
                if (trimmed(s.section(s.keysAt + 12 * int64_t{k - 1}, 12)) == wanted) c.found = k;
            break;
        case 5:
            for (int32_t p = 1; p <= s.P && c.found == 0; ++p)
                if (trimmed(s.section(s.groupsAt + 4 * int64_t{s.groupWords} * (p - 1), 4 * s.groupWords)) == wanted)
                    c.found = p;
            // A group selects the column of its number among the lakes.
            if (c.found > h[kWaters]) c.found = 0;
            break;
        case 8:
            for (int32_t g = 1; g <= s.G && c.found == 0; ++g)
                if (trimmed(s.section(s.namesAt + 8 * int64_t{g - 1}, 8)) == wanted) c.found = g;
            break;
        default:
            break;
    }
    return Step::next;
}

// The output times, all of them.
Step readTimes(ComparisonRun& s, int32_t& status) {
    ComparisonSeries& c = s.c;
    const Header& h = c.head;
    const int32_t T = h[kTimesWritten];
    c.ntim = std::max(T, 0);
    c.time.assign(static_cast<size_t>(c.ntim), 0.0f);
    if (T <= 0) return Step::next;
    if (h[kTimeUnit] != 6) {
        if (!s.load.record4("tim", T, 1, status)) return Step::fail;
        for (int32_t i = 0; i < T; ++i) c.time[static_cast<size_t>(i)] = s.load.real(static_cast<size_t>(i));
    } else {
        const int64_t n = 3 * int64_t{T};
        if (!s.load.record4("tim", n, 1, status)) return Step::fail;
        std::string texts;
        MOVITC(s.load.words, texts, static_cast<int32_t>(4 * n));
        if (TLVDATA.refdate == 0.0) {
            std::string firstDate = texts.substr(0, 10);
            GEODAD(firstDate, TLVDATA.refdate, 1);
        }
        for (int32_t i = 0; i < T; ++i) {
            std::string date = texts.substr(12 * static_cast<size_t>(i), 12);
            TLV::GEODAT(date, c.time[static_cast<size_t>(i)], 1);
        }
    }
    return Step::next;
}

// The balance of an area or a keyed area at every output time.
Step readBalances(ComparisonRun& s, int32_t& status) {
    ComparisonSeries& c = s.c;
    const Header& h = c.head;
    const int64_t f = c.found;
    const int32_t T = h[kTimesWritten];
    const int32_t width = c.area ? 6 : 2;
    c.bal.assign(static_cast<size_t>(width) * c.ntim, -1.0e38);
    const int64_t n = c.area ? 6 * int64_t{h[kAreas]} : int64_t{h[kComponents] + 1} * s.K;
    const int64_t at = c.area ? 6 * (f - 1) : (f - 1) * (h[kComponents] + 1);
    for (int32_t r = 1; r <= T; ++r) {
        if (!s.load.record8(c.area ? "bil" : "bib", n, r, status)) return Step::fail;
        for (int32_t k = 0; k < width && at + k < n; ++k)
            c.bal[static_cast<size_t>(width) * (r - 1) + static_cast<size_t>(k)] =
                s.load.values[static_cast<size_t>(at + k)];
    }
    return Step::next;
}

// The values of a lake group at every output time.
Step readLake(ComparisonRun& s, int32_t& status) {
    ComparisonSeries& c = s.c;
    const Header& h = c.head;
    const int64_t f = c.found;
    const int32_t T = h[kTimesWritten];
    const int32_t nv = (s.N - h[kNodesAndWells] - h[kWaters]) + 2 * s.P + h[kWaters] + h[kGroupVariant];
    c.lakeValues = nv;
    const int64_t n = int64_t{nv} * h[kWaters];
    // Every record checked against the file before the values are taken.
    const bool doubles = (h[kDoubleBalances] & 1) != 0;
    if (!holdsRecords(companion(s.info, groupExtension(h[kGroupVariant])), n, doubles ? 8 : 4, T, status))
        return Step::fail;
    c.lake.assign(static_cast<size_t>(nv) * c.ntim, -1.0e38);
    for (int32_t r = 1; r <= T; ++r) {
        if (!s.load.record8(groupExtension(h[kGroupVariant]), n, r, status)) return Step::fail;
        std::copy_n(s.load.values.begin() + static_cast<ptrdiff_t>(nv) * (f - 1), nv,
                    c.lake.begin() + static_cast<ptrdiff_t>(nv) * (r - 1));
    }
    return Step::next;
}

// The object's values at every output time.
Step readValues(ComparisonRun& s, int32_t& status) {
    ComparisonSeries& c = s.c;
    const Header& h = c.head;
    c.val3.assign(static_cast<size_t>(c.ntim), noValue());
    if (c.found <= 0 || h[kTimesWritten] <= 0) return Step::next;
    const int64_t f = c.found;
    const int32_t N = s.N, M = s.M;
    ComparisonLoad& load = s.load;
    bool failed = false;
    switch (s.kind) {
        case 1:
        case 2:
        case 3:
            if (!load.column4("hra", N, f - 1, c.val1, status) || !load.column4("qra", N, f - 1, c.val2, status))
                return Step::fail;
            if (c.component > 0 && c.component <= h[kComponents] && fileExists(companion(s.info, "eig"), failed) &&
                !load.column4("eig", int64_t{N} * h[kComponents], int64_t{c.component - 1} * N + f - 1, c.val3,
                              status))
                return Step::fail;
            break;
        case 7:
            if (!load.column4("qfl", h[kRiverNodes], f - 1, c.val2, status)) return Step::fail;
            break;
        case 8:
            if (!load.column4("qgr", s.G, f - 1, c.val2, status)) return Step::fail;
            break;
        case 6: {
            if (!load.column4("peg", 2 * int64_t{M}, f - 1, c.val1, status)) return Step::fail;
            if (fileExists(companion(s.info, "peq"), failed) &&
                !load.column4("peq", 2 * int64_t{M}, f - 1, c.val2, status))
                return Step::fail;
            const int32_t C = h[kComponents] + h[kExtraValues];
            if (C > 0 && c.component > 0 && c.component <= C &&
                !load.column4("pem", 2 * int64_t{M} * C, f - 1 + (2 * int64_t{c.component} - 2) * M, c.val3, status))
                return Step::fail;
            break;
        }
        case 4:
            return readBalances(s, status);
        case 5:
            return readLake(s, status);
        default:
            break;
    }
    return Step::next;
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
    // The files of a run under way from its store, while it runs.
    const std::string info = RUNNINGSTORE::liveFile(
        FIXEDTEXT::trimRight(path).substr(0, std::max<size_t>(FIXEDTEXT::trimRight(path).size(), 3) - 3) + "inf");
    ComparisonRun s(c, kind, name, info);
    if (TLV::runSteps(s, status, {readHeader, readNames, findObject, readTimes, readValues}) == Step::fail) {
        turn.giveBack();
        return fail();
    }
    if (!turn.giveBack()) {
        status = 4;
        return fail();
    }
}

}  // namespace HYDROGRAPH

VELDRA_SUBSYSTEM(toolbox_hydrograph_comparison,
                 [] { HYDROGRAPH::comparison() = HYDROGRAPH::ComparisonSeries{}; })
