// The hydrographs of another saved run imported as boundary time series:
// the run's hydrograph files are read once into the import arrays
// ("gngrbn", "gngtg", "gnght", "gngqt", "gngqf"), which the boundary series
// reader deletes when it is done; every call copies one series.
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "subinp_readers.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace {

constexpr int32_t kMostTimes = 60000;

// What the first call learnt of the other run, and the answer to the
// extension question (asked at most once per run).
struct ImportState {
    int32_t series = 0, times = 0, riverSeries = 0;
    int32_t extend = -1;  // -1 not asked, 0 no, 1 yes
};
ImportState g_import;

void fileError(const std::string& path, int32_t& status) {
    CatValues v;
    v.a(shortenedPath(path), 64);
    CATMESS("INPUT", 20, v, status);
    if (status == 0) status = 4;
}

// Whether a file exists; false with INPUT 20 when the inquiry fails.
bool present(const std::string& path, bool& found, int32_t& status) {
    std::error_code error;
    const auto state = std::filesystem::status(path, error);
    if (error && error != std::errc::no_such_file_or_directory) {
        fileError(path, status);
        return false;
    }
    found = std::filesystem::exists(state);
    return true;
}

// A name as compared: a "0" in its fourth character counts as a blank.
std::string key(std::string_view name) {
    std::string k = FIXEDTEXT::fit(name, 12);
    if (k[3] == '0') k[3] = ' ';
    return k;
}

bool defineReal(std::string_view name, int32_t d1, int32_t d2, int32_t& index, int32_t& status) {
    MEMDEF(name, MEMORYMOD::kReal, 4, d1, d2, 0, 0, index, status);
    return status == 0;
}

// Reads the other run's hydrograph files into the import arrays.
bool readRun(int32_t& status) {
    // The folder of the other run: the import path cut after its last
    // separator (one at its very end does not count), then "save".
    std::string path = MODEL_SPOOL.sharedGiven ? FIXEDTEXT::trimRight(MODEL_SPOOL.sharedFolder) : std::string();
    if (path.empty()) {
        CATMESS("INPUT", 1600, CatValues{}, status);
        if (status == 0) status = 4;
        return false;
    }
    const char sep = INSTALL.pathSeparator;
    if (path.size() > 1 && path.back() == sep) path.pop_back();
    const size_t cut = path.find_last_of(sep);
    const std::string folder = (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + "save" + sep;
    const std::string stem = folder + "gangline.";

    bool bib = false, bgk = false, bgn = false, big = false;
    if (!present(stem + "bib", bib, status) || !present(stem + "bgk", bgk, status) ||
        !present(stem + "bgn", bgn, status) || !present(stem + "big", big, status))
        return false;
    // The header: 12 words when the balance keys were written, else 11.
    const int32_t words = bib || bgk ? 12 : 11;
    std::vector<int32_t> header(12, 0);
    MEMRECRD(stem + "inf", header, words, 1, status);
    if (status != 0) return false;
    const int32_t NS = header[0], NT = header[3], unit = header[4];
    const int32_t version = bgn ? 7 : bgk ? 6 : big ? 5 : 0;
    if (version == 0) header[9] = 0;
    if (NS < 0 || NT < 0) {
        fileError(stem + "inf", status);
        return false;
    }
    if (NT > kMostTimes) {
        CATMESS("INPUT", 1610, CatValues{}, status);
        if (status == 0) status = 4;
        return false;
    }

    // The names: the record length of "nam" as its writer chose it.
    int64_t n = 3 * (int64_t{header[10]} + (words == 12 ? header[11] : 0) + NS) + header[6] - 1;
    if (version == 7 && header[9] > 0) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(stem + "nam", error);
        n += (!error && static_cast<int64_t>(bytes) == 4 * (n + header[9])) ? header[9] : 2 * int64_t{header[9]};
    }
    n = std::max<int64_t>(n, 3 * int64_t{NS});
    const int64_t address = IAREA((n * 4 + 7) / 8);
    int64_t free = 0;
    AREAFR(free);
    if (address == 0 || free < 0) {
        CatValues v;
        v.i(std::max(AREA::missingKilobytes(free) / 1024, 8));
        CATMESS("INPUT", 10, v, status);
        if (status == 0) status = 4;
        return false;
    }
    const std::span<int32_t> names = AREA::elementsAt<int32_t>(address, static_cast<size_t>(n));
    MEMRECRD(stem + "nam", names, static_cast<int32_t>(n), 1, status);
    if (status != 0) return false;
    int32_t index = 0;
    MEMDEF(ARR::gngrbn, MEMORYMOD::kCharacter, 12, std::max(NS, 1), 0, 0, 0, index, status);
    if (status != 0) return false;
    std::string text(static_cast<size_t>(std::max(NS, 1)) * 12, ' ');
    std::memcpy(text.data(), names.data(), static_cast<size_t>(NS) * 12);
    MEMWTC(index, text, status);
    if (status != 0) return false;

    // The times, in model time of this run.
    if (!defineReal(ARR::gngtg, std::max(NT, 1), 0, index, status)) return false;
    std::vector<float> times(static_cast<size_t>(std::max(NT, 1)), 0.0f);
    if (NT > 0 && unit == 6) {
        std::vector<int32_t> dates(static_cast<size_t>(NT) * 3);
        MEMRECRD(stem + "tim", dates, NT * 3, 1, status);
        if (status != 0) return false;
        const double reference = MODEL_REFERENCE_DATE;
        for (int32_t t = 0; t < NT; ++t) {
            std::string date(12, ' ');
            std::memcpy(date.data(), &dates[static_cast<size_t>(t) * 3], 12);
            // A run without a reference date takes the first date as its
            // own for the conversion.
            if (MODEL_REFERENCE_DATE == 0.0) {
                std::string first = date;
                GEODAD(first, MODEL_REFERENCE_DATE, 1);
            }
            float value = 0.0f;
            GEODAT(date, value, 1);
            times[static_cast<size_t>(t)] = value;
        }
        MODEL_REFERENCE_DATE = reference;
    } else if (NT > 0) {
        MEMRECRD(stem + "tim", times, NT, 1, status);
        if (status != 0) return false;
    }
    MEMWTR(index, times, status);
    if (status != 0) return false;

    // Heads and discharges, column t from record t.
    std::vector<float> column(static_cast<size_t>(std::max(NS, 1)));
    for (const auto& [file, name] : {std::pair{"hra", ARR::gnght}, std::pair{"qra", ARR::gngqt}}) {
        if (!defineReal(name, std::max(NS, 1), std::max(NT, 1), index, status)) return false;
        for (int32_t t = 1; t <= NT && NS > 0; ++t) {
            MEMRECRD(stem + file, column, NS, t, status);
            if (status == 0) MEMWR2(index, column, 1, NS, t, t, status);
            if (status != 0) return false;
        }
    }

    // River discharges: the series of the fourth group whose code matches
    // one of the last series.
    g_import.riverSeries = 0;
    bool qfl = false;
    int32_t ignored = 0;
    if (!present(stem + "qfl", qfl, ignored)) qfl = false;
    if (qfl) {
        const int32_t S = header[0] - header[7] - header[8];
        auto code = [&](int32_t k) { return text.substr(static_cast<size_t>(k - 1) * 12, 3); };
        for (int32_t Y = S + 1; Y <= NS - S - 1; ++Y) {
            bool matches = false;
            for (int32_t k = std::max(NS - S, 1); k <= NS; ++k) matches = matches || code(Y) == code(k);
            if (!matches) {
                g_import.riverSeries = Y - 1;
                break;
            }
        }
        const int32_t F = g_import.riverSeries;
        if (F > 0) {
            if (!defineReal(ARR::gngqf, F, std::max(NT, 1), index, status)) return false;
            std::vector<float> rivers(static_cast<size_t>(F));
            for (int32_t t = 1; t <= NT; ++t) {
                MEMRECRD(stem + "qfl", rivers, F, t, status);
                if (status == 0) MEMWR2(index, rivers, 1, F, t, t, status);
                if (status != 0) return false;
            }
        }
    }
    g_import.series = NS;
    g_import.times = NT;
    return true;
}

}  // namespace

void resetHydrographImport() {
    g_import = ImportState{};
}

void GNGIMPO(std::string_view name, int32_t kind, std::vector<float>& times, std::vector<int32_t>& codes,
             std::vector<float>& values, int32_t& count, int32_t& status) {
    status = 0;
    count = 0;
    auto fail = [] { CATERR("gngimpo"); };
    // The other run is read at the first call of a boundary series input,
    // and again after its arrays were deleted.
    if (MEMNR(ARR::gngrbn) == 0 || g_import.series == 0) {
        AREABOPN("gngimpo", status);
        if (status != 0) return fail();
        const bool ok = readRun(status);
        int32_t closing = 0;
        AREABCLS("gngimpo", closing);
        if (!ok) return fail();
    }
    auto placeholder = [&] {
        // Two points before the start of the run.
        times = {-172800.0f, -86400.0f};
        codes.resize(2);
        values.resize(2);
        count = 2;
    };
    const bool heads = kind == 1 || kind == 3 || kind == 4 || kind == 6;
    const bool flows = kind == 2 || kind == 5;
    if (!heads && !flows) return placeholder();

    // The series of that name.
    const int32_t NS = g_import.series, NT = g_import.times;
    std::string all;
    all.assign(static_cast<size_t>(std::max(NS, 1)) * 12, ' ');
    MEMRDC(MEMNR(ARR::gngrbn), all, status);
    if (status != 0) return fail();
    const std::string wanted = key(name);
    int32_t m = 0;
    for (int32_t k = 1; k <= NS && m == 0; ++k)
        if (key(std::string_view(all).substr(static_cast<size_t>(k - 1) * 12, 12)) == wanted) m = k;
    if (m == 0) return;

    times.assign(static_cast<size_t>(NT), 0.0f);
    values.assign(static_cast<size_t>(NT), 0.0f);
    MEMRDR(MEMNR(ARR::gngtg), times, status);
    if (status != 0) return fail();
    const bool river = flows && m <= g_import.riverSeries;
    const int32_t source = MEMNR(heads ? ARR::gnght : river ? ARR::gngqf : ARR::gngqt);
    for (int32_t t = 1; t <= NT; ++t) {
        std::array<float, 1> value{};
        MEMRR2(source, value, m, m, t, t, status);
        if (status != 0) return fail();
        values[static_cast<size_t>(t - 1)] = value[0];
    }
    codes.assign(static_cast<size_t>(NT), heads ? 6 : 5);

    // A series that ends more than a day before the run's end is carried
    // on to the end with its last value, when the user agrees.
    const double end = MODEL_TIME.runLength;
    if (NT > 0 && end - 86400.0 > times.back()) {
        if (g_import.extend < 0) {
            g_import.extend = AFFIRM(INSTALL.language == 1 ? "Do you want to continue Importgangline"
                                                           : "Sollen Importganglinien fortgesetzt werden",
                                     true)
                                  ? 1
                                  : 0;
        }
        if (g_import.extend == 0) {
            CATMESS("INPUT", 1640, CatValues{}, status);
            if (status == 0) status = 4;
            return fail();
        }
        times.push_back(static_cast<float>(end));
        values.push_back(values.back());
        codes.push_back(codes.back());
    }

    // Points without a value are dropped.
    size_t kept = 0;
    for (size_t p = 0; p < times.size(); ++p) {
        if (!(values[p] > -1.0e20f)) continue;
        times[kept] = times[p];
        values[kept] = values[p];
        codes[kept] = codes[p];
        ++kept;
    }
    times.resize(kept);
    values.resize(kept);
    codes.resize(kept);
    count = static_cast<int32_t>(kept);
    if (count == 0) placeholder();
}

VELDRA_SUBSYSTEM(hydrograph_import, resetHydrographImport)
