// The restart check: before any other input is read, a restart must find
// the saved heads and topology of its restart time in the saved-run folder,
// and saved hydrographs that reach beyond it are cut back only when the user
// agrees.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/gangdata.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "keyword_ranges.h"
#include "subinp.h"
#include "subinp_handlers.h"
#include "subinp_reader.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

namespace {

bool fileThere(const std::string& path) {
    std::error_code ec;
    return !FIXEDTEXT::isBlank(path) && std::filesystem::is_regular_file(path, ec);
}

// Error INPUT 25, "Restart is impossible", with the first 64 characters of
// the path.
// INPUT 25 for the saved file of the restart time, and the place of the
// time: the field of the "#restar" row (its date, or its value).
void restartImpossible(const std::string& path, const SpoolEntry& row, int32_t unit, int32_t& status) {
    CatValues values;
    values.a(path.substr(0, std::min<size_t>(path.size(), 64)), 64);
    CATMESS("INPUT", 25, values, status);
    if (status == 0) status = 4;
    PLACEKEYWORD(row.keyword, row.row);
    ERRORLOGMOD::OUTMESS(placeLine(unit >= 6 ? "datum" : "real", "."));
    CATERR("testrest");
}

void ioError(const std::string& path, int32_t& status) {
    CatValues values;
    values.a(shortenedPath(path), 64);
    CATMESS("INPUT", 20, values, status);
    if (status == 0) status = 4;
    CATERR("testrest");
}

}  // namespace

std::string timeUnitsAllowed() {
    return INSTALL.language == 1 ? "sec, min, hour, day, year, calendar or one of s, m, h, d, a, k, c"
                                 : "sek, min, std, tage, jahre, kalender oder eins von s, m, h, d, a, k, c";
}

std::string restartLabel(int32_t timeUnit, std::string_view date, double value) {
    if (timeUnit >= 6) {
        const std::string d = FIXEDTEXT::fit(date, 10);
        if (FIXEDTEXT::isBlank(d)) return "";
        return d.substr(6, 4) + d.substr(3, 2) + "." + d.substr(0, 2);
    }
    return wholeUnitsText(value);
}

void SAVEDRUNFOLDER(std::string& folder, int32_t& status) {
    std::string value;
    int32_t sp = 0;
    int32_t blk = 0;
    FILENAME("geosav", value, sp, blk, status);
    if (status > 0) {
        CATERR("savedrun");
        return;
    }
    value = FIXEDTEXT::trimRight(value);
    if (!value.empty() && value.back() != INSTALL.pathSeparator) value += INSTALL.pathSeparator;
    folder = value + "save";
}

void TESTREST(int32_t& status) {
    status = 0;
    std::string folder;
    SAVEDRUNFOLDER(folder, status);
    if (status > 0) {
        CATERR("testrest");
        return;
    }
    const char sep = INSTALL.pathSeparator;
    auto saved = [&](const std::string& name) { return name.empty() ? std::string() : folder + sep + name; };

    // 1. The time unit in force and the dumps of the restart time.
    int32_t unit = 1;
    std::string restartDate;
    double restartValue = 0.0;
    bool found = false;
    bool continueRun = false;  // the restart's unit "run": no question
    for (int32_t k = 1; k <= kSpoolSlots && !found; ++k) {
        const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(k)];
        const std::string key = e.key7();
        if (primaryKeyword(key) == "#zeitei") {
            unit = timeUnitOfText(e.unit, e.unit.size());
            if (unit == 0) {
                unit = 1;
                DBASE::CURRENT_RECORD = FIXEDTEXT::fit(e.record, DBASE::kMaxRecordLength);
                PLACEKEYWORD(e.keyword, e.row);
                INPWAR(525, CatValues(), "unit", timeUnitsAllowed(), status);
                if (status > 0) {
                    CATERR("testrest");
                    return;
                }
            }
        } else if (key == "#restar") {
            found = true;
            restartDate = e.date;
            restartValue = e.value;
            std::string word = e.unit;
            UNCAPSLK(word);
            continueRun = FIXEDTEXT::trimRight(word) == "run";
            RangeContext context;
            context.timeUnit = unit;
            const KeywordRange& times = *KEYWORDRANGE("#restar", "real");
            if (unit < 6 && !RANGEHOLDS(times, context, e.value)) {
                // A restart time no run reaches: INPUT 3040 names it.
                DBASE::CURRENT_RECORD = FIXEDTEXT::fit(e.record, DBASE::kMaxRecordLength);
                PLACEKEYWORD(e.keyword, e.row);
                REFUSEVALUE(FIXEDTEXT::trimRight(e.keyword), e.value, times.bounds(context), status);
                if (status <= 0) status = 4;
                CATERR("testrest");
                return;
            }
            const std::string label = restartLabel(unit, e.date, e.value);
            const std::string heads = saved(label.empty() ? "" : "h_" + label);
            if (!fileThere(heads)) return restartImpossible(heads, e, unit, status);
            const std::string topology = saved(label.empty() ? "" : "to" + label);
            if (!fileThere(topology) && !fileThere(folder + sep + ARR::topology))
                return restartImpossible(topology, e, unit, status);
        }
    }
    MODEL_TIME.timeUnit = unit;

    // 2. and 3. The header of the saved hydrographs.
    const std::string info = folder + sep + "gangline.inf";
    GANGDATA::STATE.missingHeaderSaid = false;
    if (!fileThere(info)) {
        CatValues values;
        values.a(shortenedPath(info), 64);
        int32_t ignored = 0;
        CATMESS("INPUT", 280, values, ignored);
        GANGDATA::STATE.missingHeaderSaid = true;
        return;
    }
    std::array<int32_t, 18> header{};
    for (size_t w = 11; w <= 14; ++w) header[w] = 0;
    header[15] = MODEL_SPOOL.codeForm;
    const int32_t words = static_cast<int32_t>(std::min<int64_t>(GETFILLN(info) / 4, 18));
    if (words > 0) {
        MEMRECRD(info, std::span<int32_t>(header.data(), static_cast<size_t>(words)), words, 1, status);
        if (status > 0) {
            CATERR("testrest");
            return;
        }
    }
    const int32_t stored = std::max(header[3], 0);

    // 4. and 5. The stored times: is one of them after the restart time?
    const std::string times = folder + sep + "gangline.tim";
    if (!fileThere(times)) return ioError(times, status);
    bool later = false;
    if (stored > 0) {
        const int64_t size = GETFILLN(times);
        if (unit >= 6) {
            if (static_cast<int64_t>(stored) * 12 > size) return ioError(times, status);
            std::vector<int32_t> texts(static_cast<size_t>(stored) * 3);
            MEMRECRD(times, texts, 3 * stored, 1, status);
            if (status > 0) {
                CATERR("testrest");
                return;
            }
            std::string date = FIXEDTEXT::fit(restartDate, 10);
            float restart = 0.0f;
            GEODAT(date, restart, 1);
            for (int32_t t = 0; t < stored && !later; ++t) {
                std::string text;
                MOVITC(std::span<const int32_t>(texts).subspan(static_cast<size_t>(3 * t), 3), text, 12);
                std::string storedDate = text.substr(0, 10);
                float time = 0.0f;
                GEODAT(storedDate, time, 1);
                later = time > restart;
            }
        } else {
            if (static_cast<int64_t>(stored) * 4 > size) return ioError(times, status);
            std::vector<float> values(static_cast<size_t>(stored));
            MEMRECRD(times, values, stored, 1, status);
            if (status > 0) {
                CATERR("testrest");
                return;
            }
            const double seconds = timeUnitFactor(unit);
            for (int32_t t = 0; t < stored && !later; ++t)
                later = values[static_cast<size_t>(t)] / seconds > restartValue;
        }
    }

    // 6. and 7. Hydrographs beyond the restart time are cut back only with
    // the user's consent, asked twice. A restart with the unit "run" and an
    // unattended run (#run) continue without asking: they cut the
    // hydrographs at the restart time, as the message says.
    if (!later || RUN.pestMode) return;
    const std::string question = INSTALL.language == 1 ? "Continue" : "Fortsetzen";
    int32_t ignored = 0;
    CATMESS("INPUT", 290, std::span<const int32_t>(), 0, ignored);
    if (continueRun || RUN.unattended) {
        RUN.hydrographTruncation = true;
        return;
    }
    if (AFFIRMW(question, false)) {
        CATMESS("INPUT", 2870, std::span<const int32_t>(), 0, ignored);
        if (AFFIRMW(question, false)) {
            RUN.hydrographTruncation = true;
            return;
        }
    }
    CATMESS("INPUT", 289, std::span<const int32_t>(), 0, status);
    if (status == 0) status = 4;
    CATERR("testrest");
}
