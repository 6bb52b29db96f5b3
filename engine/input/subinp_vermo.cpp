// The parameter table of the soil-water-balance recharge method ("#vermo"):
// per recharge class the rows of its parameters in time order, into the
// named arrays "gwverm" (6 words per row) and "gwvert" (per class its first
// row and row count).
//
// "gwverm", row layout (words of 4 bytes, held as reals with the integer
// words bit for bit):
//   0 time from which the row applies (model s); the first row of a class
//     takes the earlier of its time and the simulation start
//   1 upper soil code "bart1", 4 characters packed (first in the high byte)
//   2 lower soil code "bart2" packed the same way (blank: "bart1")
//   3 land-use class "nart" (integer)
//   4 recharge factor 1 - rdf/100, 0 below 0.01
//   5 mean annual recharge "gwquer", mm/a
// The rows of one class are consecutive; a class that comes back after
// another forms a second group, which replaces the first in "gwvert" (the
// earlier rows stay unused). A class's row earlier than the row before it is
// skipped; a class holds at most 250 rows (INPUT 640, and the group starts
// again with that row). A soil code outside the soil class table (INPUT
// 903), a land use other than 0 to 6, 98 and 99 (INPUT 904) and a class
// outside 1 to the number of recharge classes (INPUT 3046, the row refused)
// are warned about; the first two rows are kept.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"
#include "subinp_reader.h"
#include "subinp_readers.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/vermdata.h"

namespace {

constexpr int32_t kRowWords = 6;
constexpr size_t kGroupRows = 250;
constexpr int32_t kMaxClasses = 999;

// The fields: the recharge class, the row's time (a date in a run in
// calendar dates, else a time), the soil codes, the land use, the
// reduction factor, the annual recharge, com.
constexpr auto kClassField = std::to_array<FieldRequest>({{"igwf", kFieldInteger, true}});
constexpr auto kRowFields = std::to_array<FieldRequest>({{"bart1", kFieldText, true},
                                                         {"bart2", kFieldText, false},
                                                         {"nart", kFieldInteger, true},
                                                         {"rdf", kFieldReal, false},
                                                         {"gwquer", kFieldReal, true},
                                                         {"com", kFieldText, false}});
// (The time may be left out: a blank time is the start of the run.)
constexpr auto kFields = INPUTFIELDS::timedList(kClassField, kRowFields, false);
constexpr int32_t kClass = kFields.slot("igwf"), kTime = kFields.timeSlot(), kUpper = kFields.slot("bart1"),
                  kLower = kFields.slot("bart2"), kLandUse = kFields.slot("nart"), kReduction = kFields.slot("rdf"),
                  kAnnual = kFields.slot("gwquer");

// One row of "gwverm" as words.
using Row = std::array<int32_t, kRowWords>;

// A soil code as 4 characters, blank-padded.
std::string soilCode(const std::string& text) {
    return FIXEDTEXT::fit(text, 4);
}

int32_t packed(const std::string& code) {
    std::array<int32_t, 1> word{};
    MOVCTI(code, word, 4);
    return word[0];
}

bool knownLandUse(int32_t use) {
    return (use >= 0 && use <= 6) || use == 98 || use == 99;
}

// The time of the row in model seconds; a blank date is the simulation start.
float rowTime() {
    if (MODEL_TIME.timeUnit == 6 && FIXEDTEXT::trimmedView(DBASE::REQUEST[kTime].textValue).empty())
        return static_cast<float>(MODEL_TIME.startTime);
    return fieldTime(kTime);
}

}  // namespace

void READVERM(Folder, Folder, int32_t& entry, int32_t& status) {
    status = 0;
    // The classes of the recharge class table, or of the terrain table.
    const int32_t n = rechargeClassCount();
    // 1.
    if (n < 1 && BUILD_INPUT.terrainRefused) {
        // The terrain table's refusals say why no cell has a class.
        status = -1;
        return;
    }
    if (n < 1 || n > kMaxClasses) {
        INPWAR(902, CatValues{}, status);
        if (status <= 0) status = -1;
        CATERR("readverm");
        return;
    }
    // 2.
    std::vector<int32_t> pointers(2 * static_cast<size_t>(n), 0);
    int32_t index = 0;
    MEMDEF(ARR::gwvert, MEMORYMOD::kInteger, 4, 2, n, 0, 0, index, status);
    if (status == 0) MEMWTI(index, pointers, status);
    if (status > 0) {
        CATERR("readverm");
        return;
    }
    // 3.
    InputTable table = tableOfEntry("readverm", entry);
    INPUTFIELDS::request(table, kFields);
    const float start = static_cast<float>(MODEL_TIME.startTime);
    std::vector<Row> rows;     // the rows of the closed groups, in order
    std::vector<Row> group;    // the rows of the group being collected
    int32_t groupClass = 0;
    float lastTime = 0.0f;  // the time of the group's last row as the table gives it
    bool open = false;
    bool failed = false;
    auto close = [&]() {
        if (!open) return;
        const int32_t first = static_cast<int32_t>(rows.size()) + 1;
        pointers[2 * static_cast<size_t>(groupClass - 1)] = group.empty() ? 0 : first;
        pointers[2 * static_cast<size_t>(groupClass - 1) + 1] = static_cast<int32_t>(group.size());
        rows.insert(rows.end(), group.begin(), group.end());
        group.clear();
        open = false;
    };
    // A warning names the row's field and what it allows.
    auto warn = [&](int32_t number, const CatValues& values, std::string_view field, const std::string& allowed,
                    int32_t& s) {
        INPWAR(number, values, field, allowed, s);
        failed = true;
        table.warned = true;
    };
    const bool english = INSTALL.language == 1;
    const std::string soils = english ? "a code of the soil class table (Ss, fS, mS, Sl2, Ls2, Lu, Tu3, Hhz1, ...)"
                                      : "ein Code der Bodenartentabelle (Ss, fS, mS, Sl2, Ls2, Lu, Tu3, Hhz1, ...)";
    const std::string uses = english ? "0 to 6, 98 or 99" : "0 bis 6, 98 oder 99";
    // 4. - 5.
    READTABLE(
        table,
        [&](int32_t, int32_t& s) {
            const auto& r = DBASE::REQUEST;
            const int32_t cls = r[kClass].intValue;
            // A class without a row of "gwvert" is refused.
            if (cls < 1 || cls > n) {
                warn(3046, CatValues().i(cls), "IGWF", allowedRange(1.0, n), s);
                return;
            }
            const float time = rowTime();
            if (open && cls != groupClass) close();
            if (!open) {
                open = true;
                groupClass = cls;
            }
            if (!group.empty()) {
                if (time < lastTime) return;
                if (group.size() == kGroupRows) {
                    INPWAR(640, CatValues{}, s);
                failed = true;
                table.warned = true;
                    if (s > 0) return;
                    group.clear();
                }
            }
            const float from = group.empty() ? std::min(start, time) : time;
            const std::string upper = soilCode(r[kUpper].textValue);
            std::string lower = soilCode(r[kLower].textValue);
            if (soilClassOf(upper) == 0) {
                warn(903, CatValues().a(upper, 4), "BART1", soils, s);
                if (s > 0) return;
            }
            // A blank lower soil is the upper one, already warned about
            // when unknown: the warning names the field that holds the code.
            if (FIXEDTEXT::trimmedView(lower).empty()) lower = upper;
            else if (soilClassOf(lower) == 0) {
                warn(903, CatValues().a(lower, 4), "BART2", soils, s);
                if (s > 0) return;
            }
            const int32_t use = r[kLandUse].intValue;
            if (!knownLandUse(use)) {
                warn(904, CatValues().i(use), "NART", uses, s);
                if (s > 0) return;
            }
            float factor = static_cast<float>(1.0 - r[kReduction].realValue / 100.0);
            if (factor < 0.01f) factor = 0.0f;
            lastTime = time;
            group.push_back({realWord(from), packed(upper), packed(lower), use, realWord(factor),
                             realWord(static_cast<float>(r[kAnnual].realValue))});
        },
        status);
    if (status > 0) return;
    // 6. - 7.
    close();
    if (!rows.empty()) {
        std::vector<float> words(rows.size() * kRowWords);
        for (size_t i = 0; i < rows.size(); ++i)
            for (size_t w = 0; w < kRowWords; ++w) std::memcpy(&words[i * kRowWords + w], &rows[i][w], 4);
        MEMDEF(ARR::gwverm, MEMORYMOD::kReal, 4, kRowWords, static_cast<int32_t>(rows.size()), 0, 0, index,
               status);
        if (status == 0) MEMWTR(index, words, status);
    } else {
        // A table without a row the soil-water balance can take.
        INPWARAT(885, CatValues{}, table.name, 0, "", "IGWF",
                 english ? "at least one row of a class " + allowedRange(1.0, n) + " with a known soil and land use"
                         : "mindestens eine Zeile einer Klasse " + allowedRange(1.0, n) +
                               " mit bekannter Bodenart und Nutzung",
                 status);
        failed = true;
    }
    if (status == 0) MEMWTI(MEMNR(ARR::gwvert), pointers, status);
    if (status > 0) {
        CATERR("readverm");
        return;
    }
    // 8.
    status = failed ? -1 : READERSTATUS(table);
}
