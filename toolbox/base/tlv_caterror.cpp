/*
 * Finds a numbered message in a catalog section, fills its placeholders from the caller's values
 * and shows the lines in one box or on the console. useToolboxMessages hands showMessage and
 * showTraceback to the engine's dialect, so they run as its callbacks. showMessage reads its
 * section through CATERTXT and, except after a malformed field, ends in finish, which calls CATOUT
 * and sets the status. CATOUT chooses between window and console from TLVDATA.windowMode and the
 * count of living BoxOpen objects.
 */
#include "tlv_caterror.h"

#include <algorithm>
#include <vector>

#include "foundation/base/catfill.h"
#include "foundation/base/console.h"
#include "foundation/base/filefailure.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "tlv_questions.h"
#include "tlv_screen.h"
#include "tlv_settings.h"
#include "tlv_text.h"
#include "foundation/base/utilit90.h"

namespace TLV {
namespace {

constexpr int32_t kCatalogWidth = 80;
// Counted from 1, so it also serves as the end offset counted from 0: substr(4, 72 - 4) takes 68
// characters, columns 5 to 72.
constexpr int32_t kLastShownColumn = 72;
// The placeholder kinds are the engine's, so that a message of an engine
// routine the tool box calls (a time of kind t) is shown as the engine
// shows it.
using ERRORLOGMOD::kCatalogKinds;

using ERRORLOGMOD::kError4;
using ERRORLOGMOD::kError5;
using ERRORLOGMOD::kError6;

constexpr CatalogSectionText kEnglish[] = {
#include "toolbox/base/catalog/en.inc"
};
constexpr CatalogSectionText kGerman[] = {
#include "toolbox/base/catalog/de.inc"
};

// The tool box's report of a field that does not decode.
void reportFieldFault(ERRORLOGMOD::FieldFault fault, int32_t& status) {
    // Only a bad format prints a line; any other fault leaves just the traceback entry and the
    // status.
    if (fault == ERRORLOGMOD::FieldFault::BadFormat) CONSOLE::writeFree(kError6);
    CATERR("catdec");
    status = 1;
}

// An unknown section stops the program here, so callers use lines and count without checking for
// failure.
void provide(bool english, std::string_view sectionKey, CatalogLines& lines, int32_t& count) {
    if (!provideSection(toolboxCatalog(), english, sectionKey, lines, count)) {
        DAFFIRM(english ? "Error in TALVERON-Error-Management. Please contact the veldra authors."
                        : "Schwerer Fehler im TALVERON-Fehler-Management. Wenden Sie sich bitte an das UVTZ!",
                1);
        CONSOLE::stopProgram(1);
    }
}

// Shows the lines built so far and sets the catalog's status.
void finish(std::vector<std::string>& box, int32_t& status) {
    CATOUT(box, static_cast<int32_t>(box.size()));
    status = 1;
}

void showMessage(std::string_view section, int32_t number, std::span<const int32_t> values, int32_t count,
                 int32_t& status) {
    // CATOUT begins its search for the icon's line after this element, so message text must start
    // at the second one.
    std::vector<std::string> box = {std::string(100, ' ')};
    std::string key = FIXEDTEXT::fit(section, 8);
    CAPSLK(key);
    // One buffer serves all calls, so its contents hold only until the next message is looked up.
    static CatalogLines lines;
    int32_t lineCount = 0;
    CATERTXT(key, lines, lineCount);

    // The number is compared as text with columns 1-4, so a catalog entry matches only if its
    // number is set exactly as this encoding writes it.
    const std::string numberText = encodedField(ENCODEN(number, 1, 4, 0), 4);
    int32_t first = -1;
    for (int32_t k = 0; k < lineCount; ++k) {
        // Index 5 is column 6, which is blank on continuation lines; testing it keeps them from
        // being taken for the start of a message. If a number occurs twice, the first entry wins.
        if (lines[k][5] != ' ' && lines[k].compare(0, 4, numberText) == 0) {
            first = k;
            break;
        }
    }
    if (first < 0) {
        box.emplace_back(kError4);
        finish(box, status);
        return;
    }
    int32_t last = first;
    while (last + 1 < lineCount && lines[last + 1].compare(0, 6, "      ") == 0) ++last;
    // An error ends what a question left open: the run ends by the error.
    if (FIXEDTEXT::trimLeft(std::string_view(lines[first]).substr(4)).starts_with("Error")) QUESTIONS::errorShown();

    // Carried from line to line, so a placeholder on a continuation line takes the value after the
    // last one used above it.
    int32_t consumed = 0;
    for (int32_t k = first; k <= last; ++k) {
        std::string line = lines[k];
        ERRORLOGMOD::FieldFault fieldFault = ERRORLOGMOD::FieldFault::None;
        // Names are shown as they read, not padded to their fields.
        const auto fault = ERRORLOGMOD::fillLineTrimmed(line, 6, kLastShownColumn, values, count, consumed,
                                                        kCatalogKinds, fieldFault, true);
        // Returns without finish, so the lines gathered so far are dropped; the status has already
        // been set by reportFieldFault.
        if (fault == ERRORLOGMOD::LineFault::BadField) {
            reportFieldFault(fieldFault, status);
            CATERR("catmes");
            return;
        }
        // The lines before this one are still shown; the line that ran out of values is replaced
        // by the error text.
        if (fault == ERRORLOGMOD::LineFault::MissingValues) {
            box.emplace_back(kError5);
            finish(box, status);
            return;
        }
        if (fault == ERRORLOGMOD::LineFault::OpenField) {
            box.emplace_back(kError6);
            finish(box, status);
            return;
        }
        std::string shown(kCatalogWidth, ' ');
        GEOASTOAT(std::string_view(line).substr(4, kLastShownColumn - 4), shown);
        box.push_back(std::move(shown));
    }
    // Too few values were caught in the loop, so this finds values left over, such as 3 passed and
    // 2 consumed. The message itself stays complete, with the error line below it.
    if (consumed != count) box.emplace_back(kError5);
    // The lines the message takes below its own (the reason of a file that
    // cannot be written), in the same box.
    for (const std::string& more : FILEFAILURE::takeFollowingLines()) {
        std::string shown(kCatalogWidth, ' ');
        // Two blanks and at most 72 - 6 = 66 characters make 68, the same width as the catalog
        // lines above.
        GEOASTOAT("  " + more.substr(0, std::min<size_t>(more.size(), kLastShownColumn - 6)), shown);
        box.push_back(std::move(shown));
    }
    finish(box, status);
}

// The traceback box: "Traceback" and the names in groups of ten a line.
void showTraceback(std::span<const std::string> names) {
    std::vector<std::string> box = {"Traceback"};
    // 23 names give lines of 10, 10 and 3 below the title.
    for (size_t first = 0; first < names.size(); first += 10) {
        std::string line;
        for (size_t k = first; k < std::min(first + 10, names.size()); ++k) {
            if (k > first) line.push_back(' ');
            line += FIXEDTEXT::trimRight(names[k]);
        }
        box.push_back(FIXEDTEXT::fit(line, 72));
    }
    GRWMESSG(box, static_cast<int32_t>(box.size()), 2);
}

}  // namespace

void useToolboxMessages() {
    ERRORLOGMOD::useDialect({showMessage, showTraceback});
}

std::span<const CatalogSectionText> englishSections() {
    return kEnglish;
}

std::span<const CatalogSectionText> germanSections() {
    return kGerman;
}

const Catalog& toolboxCatalog() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const Catalog kCatalog{englishSections, germanSections, kCatalogWidth};
    return kCatalog;
}

void CATERTXT(std::string_view sectionKey, CatalogLines& lines, int32_t& count) {
    // Any language code other than 1 selects German.
    if (INSTALL.language == 1) {
        CATERTXTE(sectionKey, lines, count);
    } else {
        CATERTXTG(sectionKey, lines, count);
    }
}

void CATERTXTE(std::string_view sectionKey, CatalogLines& lines, int32_t& count) {
    provide(true, sectionKey, lines, count);
}

void CATERTXTG(std::string_view sectionKey, CatalogLines& lines, int32_t& count) {
    provide(false, sectionKey, lines, count);
}

void CATDEC(std::string_view field, int32_t& kind, int32_t width, int32_t& decimals, int32_t& status) {
    // Cleared first because reportFieldFault only ever sets it to 1.
    status = 0;
    const auto fault = ERRORLOGMOD::decodeField(field, kCatalogKinds, width, kind, decimals);
    if (fault != ERRORLOGMOD::FieldFault::None) reportFieldFault(fault, status);
}

namespace {
// A count rather than a flag, because boxes can nest: when the inner of two closes, the count
// falls from 2 to 1 and messages still go to the window.
int32_t gBoxesOpen = 0;
}  // namespace

BoxOpen::BoxOpen() {
    ++gBoxesOpen;
}

BoxOpen::~BoxOpen() {
    --gBoxesOpen;
}

bool boxOpen() {
    return gBoxesOpen > 0;
}

void CATOUT(std::span<const std::string> lines, int32_t count) {
    count = std::min<int32_t>(count, static_cast<int32_t>(lines.size()));
    if (TLVDATA.windowMode || boxOpen()) {
        // The first line with text decides the icon.
        int32_t kind = 2;
        // Starts at 1 to pass over the title line. If no later line has text, the kind stays 2.
        for (int32_t k = 1; k < count; ++k) {
            if (FIXEDTEXT::isBlank(lines[k])) continue;
            kind = messageKind(lines[k]);
            break;
        }
        GRWMESSG(lines, count, kind);
        return;
    }
    for (int32_t k = 0; k < count; ++k) {
        const std::string_view line = std::string_view(lines[k]).substr(0, std::min<size_t>(lines[k].size(), 72));
        CONSOLE::writeFree(FIXEDTEXT::trimmedView(line));
    }
}

int32_t countedMessage(int32_t number, int64_t count, CatValues& values, int32_t singular) {
    // Only exactly 1 takes the singular, and it adds no value; a count of 0 uses the plural
    // message and shows the 0.
    if (count == 1) return singular;
    values.i(static_cast<int32_t>(count));
    return number;
}

std::string countedText(int64_t count, std::string_view one, std::string_view several) {
    return std::to_string(count) + std::string(count == 1 ? one : several);
}

void CATCLS() {
    // Entries are blanked in place, not removed, so the stack keeps its size.
    for (auto& entry : ERRORLOGMOD::state().traceback) entry.assign(8, ' ');
}

void CATCLR() {
    CATCLS();
}

}  // namespace TLV
