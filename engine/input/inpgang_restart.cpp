// Continuation of the hydrograph files of an earlier run at a restart.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "foundation/utilities/geoutil.h"
#include "inpgang.h"
#include "inpgang_internal.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/state_text.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

using namespace INPGANGWORK;

namespace {

constexpr float kDefinedLimit = -5.0e37f;
const float kMark = std::bit_cast<float>(0xFE967699u);

// Set by INPGNG9U when it defined "geotg", so that starting anew removes it.
bool g_definedTimes = false;

// The confirmation question; in unattended mode its default, no.
bool confirmed() {
    return !RUN.unattended && AFFIRMW(INSTALL.language == 1 ? "Continue" : "Fortsetzen", false);
}

// What a warning about the saved hydrographs led to.
enum class Answer { GoOn, NewHydrographs, Declined };

// Shows the warning and asks twice (the second time after INPUT 2870). Two
// yeses go on; a no shows INPUT 289, whose error status ends the run.
Answer ask(int32_t number, int32_t& status) {
    int32_t ignored = 0;
    CATMESS("INPUT", number, std::span<const int32_t>(), 0, ignored);
    if (confirmed()) {
        CATMESS("INPUT", 2870, std::span<const int32_t>(), 0, ignored);
        if (confirmed()) return Answer::GoOn;
    }
    CATMESS("INPUT", 289, std::span<const int32_t>(), 0, status);
    if (status == 0) status = 4;
    return Answer::Declined;
}

// A restart that goes on without asking: unattended (#run) or with the unit
// run of #restar.
bool unasked() {
    return RUN.unattended || RUN.restartRun;
}

// The word of #zeitei for a time unit code.
std::string_view unitWord(int32_t unit) {
    static constexpr std::string_view kWords[] = {"sec", "min", "hour", "day", "year", "calendar"};
    return unit >= 1 && unit <= 6 ? kWords[unit - 1] : "?";
}

// A restart that goes on without asking starts new hydrographs after a
// mismatch (INPUT 2880 says so), as two yeses do; only a changed time unit
// ends it (INPUT 2830): the saved run names its saved states by the number
// of its own units, so the state found under the restart's number is that
// of another time.
bool goesOnUnasked(int32_t number, int32_t savedUnit, int32_t& status) {
    int32_t ignored = 0;
    CATMESS("INPUT", number, std::span<const int32_t>(), 0, ignored);
    if (number == 283) {
        CATMESS("INPUT", 2830,
                CatValues().a(unitWord(savedUnit), 8).a(unitWord(MODEL_TIME.timeUnit), 8), status);
        if (status == 0) status = 4;
        return false;
    }
    CATMESS("INPUT", 2880, std::span<const int32_t>(), 0, ignored);
    return true;
}

// A mismatch of the saved hydrographs with the model: agreed twice, the run
// starts new hydrographs (the saved files are written anew); declined, it
// ends. True when the continuation ends here.
bool mismatch(int32_t number, int32_t& status, int32_t savedUnit = 0) {
    if (unasked() ? !goesOnUnasked(number, savedUnit, status) : ask(number, status) == Answer::Declined) return true;
    INPGNGDF(status);
    GANGDATA::STATE.storedTimes = 0;
    if (g_definedTimes && MEMNR(ARR::geotg) != 0) {
        int32_t deleted = 0;
        MEMDEL(MEMNR(ARR::geotg), deleted);
        if (status == 0) status = deleted;
    }
    g_definedTimes = false;
    return true;
}

// Reads record r of n reals (or words) of a file into the buffer; false
// after the message of a file too short or a failed read.
bool readRecord(const std::string& file, std::span<int32_t> words, int64_t n, int32_t r, int32_t& status) {
    if (n <= 0) return true;
    if (!fits(n, words.size(), 4, status) || !holdsRecords(file, n, 4, r, status)) return false;
    MEMRECRD(file, words, static_cast<int32_t>(n), r, status);
    return status == 0;
}
bool readRecord8(const std::string& file, std::span<double> values, int64_t n, int32_t r, int32_t& status) {
    if (n <= 0) return true;
    if (!fits(n, values.size(), 8, status)) return false;
    if (!holdsRecords(file, n, 8, r, status)) return false;
    MEMRECR8(file, values, static_cast<int32_t>(n), r, status);
    return status == 0;
}

// The characters of count words from word first (1-based) of a record.
std::string unpacked(std::span<const int32_t> record, int64_t first, int32_t count) {
    std::string text;
    MOVITC(record.subspan(static_cast<size_t>(first - 1), static_cast<size_t>(count)), text, 4 * count);
    return text;
}

// Two names compare equal when their characters agree, blanks filling the
// shorter one.
bool sameName(std::string_view a, std::string_view b) {
    const size_t n = std::max(a.size(), b.size());
    return FIXEDTEXT::fit(a, n) == FIXEDTEXT::fit(b, n);
}

// The elements of a character array of the given element length.
std::vector<std::string> texts(std::string_view name, int32_t& status) {
    std::vector<std::string> out;
    const int32_t index = MEMNR(name);
    if (index == 0) return out;
    const auto& e = MEMORYMOD::entry(index);
    const int32_t length = e.elementLength();
    std::string all(static_cast<size_t>(e.elementCount()) * static_cast<size_t>(length), ' ');
    MEMRDC(index, all, status);
    for (size_t at = 0; at + static_cast<size_t>(length) <= all.size() && length > 0; at += static_cast<size_t>(length))
        out.push_back(all.substr(at, static_cast<size_t>(length)));
    return out;
}

// The gauges' flows of the saved run at its restart time. A run that kept
// none left no such file: one whose only gauged flows were those of its
// last well or, without wells, of its last boundary condition took them for
// a water's, until the switch counted the series through the last well.
// The run says so (INPUT 2881): its saved times then hold no flow, so that
// the flow readings of the restart time count in no pair, and the gauges'
// flows run on from the restart's own steps.
template <class Read>
bool gaugeFlows(const std::string& info, int32_t wells, int32_t times, Read read, int32_t& status) {
    const std::string file = companion(info, "peq");
    bool failed = false;
    const bool present = fileExists(file, failed);
    if (failed) {
        fileMessage("INPUT", 20, file, status);
        return false;
    }
    if (present) return read("peq", MESSSTELLEN::GEOPEQ96);
    int32_t ignored = 0;
    fileMessage("INPUT", 2881, file, ignored);
    MEMRECINI(file, GANGLINE::noValue(), 2 * wells, 1, times, status);
    return status == 0;
}

}  // namespace

void INPGNG96(int32_t& hydrographs, int32_t& status) {
    status = 0;
    hydrographs = 0;
    GANGDATA::STATE.storedTimes = 0;
    g_definedTimes = false;
    auto fail = [&] { CATERR("inpgng96"); };
    // 1. The header of the saved files.
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geosav", folder, sp, blk, status);
    if (status != 0) return fail();
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    if (folder.empty() || folder.back() != separator) folder += separator;
    const std::string info = folder + "save" + separator + "gangline.inf";
    // 2. and 3. Without saved hydrographs the run starts new ones.
    bool failed = false;
    const bool there = fileExists(info, failed);
    if (failed) {
        fileMessage("INPUT", 20, info, status);
        return fail();
    }
    if (!there) {
        // The restart check has said it where it found the file missing.
        int32_t ignored = 0;
        if (!GANGDATA::STATE.missingHeaderSaid) fileMessage("INPUT", 280, info, ignored);
        GANGDATA::STATE.missingHeaderSaid = false;
        INPGNGDF(status);
        if (status != 0) fail();
        return;
    }
    // 4. The header.
    Header h;
    bool qgr = false;
    if (!readHeader(info, "DEDADUR", h, qgr, status)) return fail();
    // 5. The header against the model.
    ModelCounts c = modelCounts();
    GANGDATA::STATE.areasPlusOne = c.NB1;
    const int32_t checks[][2] = {
        {c.NS != h[1], 281},
        {c.NR != h[13], 2820},
        {h[2] != c.NM1 || h[3] != c.NM2, 287},
        {c.NB1 != h[7] || h[9] != c.N3 || h[10] != c.NG, 285},
        {c.NKI != h[12], 286},
        {c.NW != h[11], 2850},
        {MODEL_TIME.timeUnit != h[5], 283},
    };
    for (const auto& [differs, number] : checks) {
        if (differs != 0 && mismatch(number, status, h[5])) {
            if (status != 0) fail();
            return;
        }
    }
    // 6. The buffer.
    const int64_t NS = c.NS, NM = c.NM, NW = c.NW, NB1 = c.NB1, NG = c.NG, NR = c.NR, NKI = c.NKI;
    const int64_t rows = MEMNR(ARR::contim) != 0 ? MEMORYMOD::entry(MEMNR(ARR::contim)).elementCount() : 0;
    const int64_t L1 = std::max({NS * NM, 2 * NM * NW, 3 * std::max<int64_t>(h[4], rows),
                                 NB1 + 2 * NG + 2 * NR + 3 * (int64_t{h[1]} + NKI + NW)}) +
                       (h[18] == 16 ? NW : 0);
    const int64_t L2 = std::max({6 * NB1, NKI * (NM + 1), int64_t{c.N3} * (c.N3 + c.N4 + 2 * NG + 7)});
    std::span<int32_t> words;
    std::span<double> values;
    int64_t shortfall = 0;
    if (!openBuffer(L1, L2, words, values, shortfall, status)) {
        if (status == 0) memoryShortfall(-shortfall, status);
        if (status == 0) status = 4;
        return fail();
    }
    // 7. The continuation.
    INPGNG9U(words, values, info, status);
    int32_t closed = 0;
    AREABCLS("inpgang", closed);
    if (status == 0) status = closed;
    if (status != 0) return fail();
    if (GANGDATA::STATE.storedTimes == 0) return;
    // 8. The saved levels of the waters start the waters.
    c = modelCounts();
    const int32_t h96 = MEMNR(ARR::geoh96);
    if (c.N3 > 0 && h96 != 0) {
        std::vector<float> levels(static_cast<size_t>(c.N3));
        MEMRR2(h96, levels, c.N1 + c.N2 + 1, c.N1 + c.N2 + c.N3, 1, 1, status);
        const int32_t bgh = MEMNR(ARR::geobgh);
        for (int32_t i = 1; i <= c.N3 && status == 0 && bgh != 0; ++i) {
            const float level = levels[static_cast<size_t>(i - 1)];
            if (level > kDefinedLimit) MEMWR1(bgh, std::span<const float>(&level, 1), c.N2 + i, c.N2 + i, status);
        }
        if (status != 0) return fail();
    }
    // 9. The saved heads of the residual pits.
    const int32_t rbg = MEMNR(ARR::georbg);
    if (c.N4 > 0 && h96 != 0 && rbg != 0) {
        for (int32_t i = 1; i <= c.N1; ++i) {
            std::array<int32_t, 6> record{};
            MEMRI2(rbg, record, 1, 6, i, i, status);
            std::array<float, 1> head{};
            if (status == 0) MEMRR2(h96, head, i, i, 1, 1, status);
            if (status != 0) return fail();
            if (record[0] != 9 || !(head[0] > kDefinedLimit)) continue;
            record[5] = std::bit_cast<int32_t>(head[0]);
            MEMWI2(rbg, record, 1, 6, i, i, status);
            if (status != 0) return fail();
        }
    }
    hydrographs = GANGDATA::STATE.storedTimes;
}

void INPGNG9U(std::span<int32_t> words, std::span<double> values, std::string_view file, int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("inpgng9u"); };
    const std::string info = FIXEDTEXT::trimRight(file);
    Header h;
    bool qgr = false;
    if (!readHeader(info, "DEDADUR", h, qgr, status)) return fail();
    const ModelCounts c = modelCounts();
    // 1. The balance counts of the files.
    GANGDATA::STATE.areasPlusOne = h[7];
    GANGDATA::STATE.balanceGroups = h[10];
    // 2. The saved output times.
    const int32_t stored = std::max(h[4], 0);
    const bool calendar = MODEL_TIME.timeUnit == 6;
    const std::string tim = companion(info, "tim");
    if (!readRecord(tim, words, (calendar ? 3 : 1) * int64_t{stored}, 1, status)) return fail();
    std::vector<float> times(static_cast<size_t>(stored));
    float P = 0.0f;
    if (calendar) {
        for (int32_t t = 1; t <= stored; ++t) {
            std::string date = unpacked(words, 3 * int64_t{t - 1} + 1, 3).substr(0, 10);
            GEODAT(date, times[static_cast<size_t>(t - 1)], 1);
        }
    } else {
        std::copy_n(asReals(words).begin(), stored, times.begin());
        P = static_cast<float>(MODEL_TIME.startTime);
    }
    // 3. The restart time among them; the first time is no restart time.
    int32_t i = 0;
    for (int32_t t = 1; t <= stored && i == 0; ++t)
        if (std::fabs(times[static_cast<size_t>(t - 1)] - P) < MODEL_TIME.tolerance) i = t;
    if (i <= 1) {
        if (RUN.restartRun) {
            INPGNGDF(status);
            if (status != 0) fail();
            return;
        }
        mismatch(284, status);
        if (status != 0) fail();
        return;
    }
    // 4. A restart before the last saved time cuts the hydrographs after it.
    if (i < stored && !RUN.pestMode && !unasked() && !RUN.hydrographTruncation) {
        if (ask(290, status) == Answer::Declined) return fail();
    }
    // 5. The times kept.
    GANGDATA::STATE.storedTimes = i;
    int32_t geotg = 0;
    MEMDEF(ARR::geotg, MEMORYMOD::kReal, 4, i, 0, 0, 0, geotg, status);
    if (status == 0) MEMWR1(geotg, std::span<const float>(times).first(static_cast<size_t>(i)), 1, i, status);
    if (status != 0) return fail();
    g_definedTimes = true;
    // 6. The names of the files.
    bool failed = false;
    const bool bgn = fileExists(companion(info, "bgn"), failed);
    const int32_t nameWords = h[18] == 16 ? 4 : 3;
    const int64_t w1 = h[1], w7 = h[7], w10 = h[10], w12 = h[12], w13 = h[13];
    const int64_t count = 3 * w1 + (w7 - 1) + 2 * w13 + 3 * w12 + int64_t{nameWords} * c.NW + (bgn ? 2 * w10 : 0);
    if (!readRecord(companion(info, "nam"), words, count, 1, status)) return fail();
    // 7. The names against the model's.
    int64_t at = 1;
    auto compare = [&](const std::vector<std::string>& model, int64_t n, int32_t wordsEach, int32_t number) {
        for (int64_t k = 1; k <= n; ++k, at += wordsEach) {
            const std::string stored = unpacked(words, at, wordsEach);
            const std::string own = static_cast<size_t>(k) <= model.size() ? model[static_cast<size_t>(k - 1)] : "";
            if (!sameName(stored, own)) return mismatch(number, status);
        }
        return false;
    };
    auto ended = [&] {
        if (status != 0) fail();
        return true;
    };
    std::vector<std::string> names = texts(ARR::georbn, status);
    if (status != 0) return fail();
    if (compare(names, w1, 3, 282)) return void(ended());
    // Balance areas: the packed codes of "geobln".
    std::vector<std::string> areas;
    if (MEMNR(ARR::geobln) != 0) {
        std::vector<int32_t> codes(static_cast<size_t>(std::max<int64_t>(MEMORYMOD::entry(MEMNR(ARR::geobln)).elementCount(), 0)));
        MEMRDI(MEMNR(ARR::geobln), codes, status);
        if (status != 0) return fail();
        for (int32_t code : codes) areas.push_back(unpacked(std::span<const int32_t>(&code, 1), 1, 1));
    }
    if (w7 > 1 && compare(areas, w7 - 1, 1, 286)) return void(ended());
    // Observation wells: 16 characters in the 18-word header, 12 before.
    std::vector<std::string> wells;
    for (const auto& r : MESSSTELLEN::MESSORT.record) wells.push_back(FIXEDTEXT::fit(r.name, static_cast<size_t>(4 * nameWords)));
    if (c.NW > 0 && MESSSTELLEN::MESSORT.allocated) {
        if (compare(wells, c.NW, nameWords, 2860)) return void(ended());
    } else {
        at += int64_t{nameWords} * c.NW;
    }
    // Balance keys: the three packed words of a column of "geoblkn".
    std::vector<std::string> keys;
    if (MEMNR(ARR::geoblkn) != 0) {
        std::vector<int32_t> packed(static_cast<size_t>(std::max<int64_t>(MEMORYMOD::entry(MEMNR(ARR::geoblkn)).elementCount(), 0)));
        MEMRDI(MEMNR(ARR::geoblkn), packed, status);
        if (status != 0) return fail();
        for (size_t k = 0; k + 3 <= packed.size(); k += 3) keys.push_back(unpacked(packed, static_cast<int64_t>(k) + 1, 3));
        if (compare(keys, w12, 3, 286)) return void(ended());
    } else {
        at += 3 * w12;
    }
    if (bgn) {
        if (MEMNR(ARR::geobilgn) != 0) {
            const std::vector<std::string> groups = texts(ARR::geobilgn, status);
            if (status != 0) return fail();
            if (compare(groups, w10, 2, 286)) return void(ended());
        } else {
            at += 2 * w10;
        }
    }
    if (MEMNR(ARR::geogroun) != 0) {
        const std::vector<std::string> groups = texts(ARR::geogroun, status);
        if (status != 0) return fail();
        if (compare(groups, w13, 2, 2820)) return void(ended());
    }
    // 8. The work arrays of the model.
    INPGNGDF(status);
    if (status != 0) return fail();
    // 9. The saved values of the restart time into plane 1.
    const std::span<float> reals = asReals(words);
    auto plane1 = [&](std::string_view extension, std::string_view array, int64_t n) {
        const int32_t index = MEMNR(array);
        if (index == 0 || n <= 0) return true;
        if (!readRecord(companion(info, extension), words, n, i, status)) return false;
        MEMWR2(index, reals.first(static_cast<size_t>(n)), 1, static_cast<int32_t>(n), 1, 1, status);
        return status == 0;
    };
    if (!plane1("hra", ARR::geoh96, w1) || !plane1("qra", ARR::geoq96, w1)) return fail();
    for (const auto& [extension, array, n] : {std::tuple{"qfl", ARR::geoqfl, int64_t{c.NQF}}, {"qgr", ARR::geoqgr, w13}}) {
        const bool present = fileExists(companion(info, extension), failed);
        if (failed) {
            fileMessage("INPUT", 20, companion(info, extension), status);
            return fail();
        }
        if (present && !plane1(extension, array, n)) return fail();
    }
    if (c.NM1 > 0 && MEMNR(ARR::geoeig96) != 0) {
        const int64_t n = w1 * c.NM1;
        if (!readRecord(companion(info, "eig"), words, n, i, status)) return fail();
        MEMWR3(MEMNR(ARR::geoeig96), reals.first(static_cast<size_t>(n)), 1, h[1], 1, c.NM1, 1, 1, status);
        if (status != 0) return fail();
    }
    auto doublePlane = [&](std::string_view extension, std::string_view array, int32_t rows, int32_t columns) {
        const int64_t n = int64_t{rows} * columns;
        if (n <= 0) return true;
        if (!readRecord8(companion(info, extension), values, n, i, status)) return false;
        MEMWD3(MEMNR(array), values.first(static_cast<size_t>(n)), 1, rows, 1, columns, 1, 1, status);
        return status == 0;
    };
    if (!doublePlane("bil", ARR::geobil96, 6, c.NB1)) return fail();
    if (w12 > 0 && MEMNR(ARR::geobib96) != 0 && !doublePlane("bib", ARR::geobib96, c.NM1 + 1, h[12])) return fail();
    if (c.NG > 0 && c.N3 > 0) {
        // The balance groups of the waters by the newest file present.
        const int32_t base = c.N3 + c.N4 + 2 * c.NG;
        const bool bgk = !bgn && fileExists(companion(info, "bgk"), failed);
        const char* extension = bgn ? "bgn" : bgk ? "bgk" : "big";
        const char* array = bgn ? ARR::geobig03 : bgk ? ARR::geobig99 : ARR::geobig96;
        const int32_t rows = base + (bgn ? 7 : bgk ? 6 : 5);
        if (!bgn) {
            MEMDEL(MEMNR(ARR::geobig03), status);
            int32_t index = 0;
            if (status == 0) MEMDEF(array, MEMORYMOD::kDouble, 8, rows, c.N3, 2, 0, index, status);
            std::vector<double> mark(static_cast<size_t>(rows) * static_cast<size_t>(c.N3) * 2, -1.0e38);
            if (status == 0) MEMWTD(index, mark, status);
            if (status != 0) return fail();
        }
        if (!doublePlane(extension, array, rows, c.N3)) return fail();
    }
    if (c.NW > 0) {
        auto gauges = [&](std::string_view extension, MESSSTELLEN::GaugePlanes& planes) {
            if (!readRecord(companion(info, extension), words, 2 * int64_t{c.NW}, i, status)) return false;
            for (int32_t j = 1; j <= c.NW && j <= planes.wells; ++j) {
                planes.at(j, 1, 1) = reals[static_cast<size_t>(j - 1)];
                planes.at(j, 2, 1) = reals[static_cast<size_t>(c.NW + j - 1)];
            }
            return true;
        };
        if (!gauges("peg", MESSSTELLEN::GEOPEG96)) return fail();
        if (GANGDATA::STATE.wellDischarge && !gaugeFlows(info, c.NW, i, gauges, status)) return fail();
        const int32_t pem = MEMNR(ARR::geopem96);
        if (c.NM > 0 && pem != 0) {
            const int64_t n = 2 * int64_t{c.NW} * c.NM;
            if (!readRecord(companion(info, "pem"), words, n, i, status)) return fail();
            MEMWR4(pem, reals.first(static_cast<size_t>(n)), 1, c.NW, 1, 2, 1, c.NM, 1, 1, status);
            // The measured values are not carried over.
            std::vector<float> none(static_cast<size_t>(c.NW), kMark);
            for (int32_t k = 1; k <= c.NM && status == 0; ++k) MEMWR4(pem, none, 1, c.NW, 2, 2, k, k, 1, 1, status);
            if (status != 0) return fail();
        }
    }
}

namespace {

// Whether the hydrograph times of the saved run were defined here.
void resetRestartTimes() {
    g_definedTimes = false;
}

std::string restartTimesState() {
    return SUBSYSTEM::StateText()("definedTimes", g_definedTimes).text();
}

}  // namespace

VELDRA_SUBSYSTEM(restart_times, resetRestartTimes)
VELDRA_SUBSYSTEM_STATE(restart_times, restartTimesState)
