/*
 * Builds the program's messages from a catalog and sends them to the console and a protocol file.
 * A caller gathers values as 32-bit words in a CatValues list and hands them to CATMESS, which
 * loads the section's lines through CATERTXT, locates the message with findMessage, fills its
 * bracketed fields with fillLine and shows the result. Failing routines enter their names with
 * CATERR, and the name of the main program sets off the traceback. Protocol handle, dialect, name
 * table and message history live in one shared State, so the outcome of a call depends on the
 * calls before it.
 */
#include "caterror.h"

#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "caterror_internal.h"
#include "catertxt.h"
#include "console.h"
#include "face.h"
#include "fixedtext.h"
#include "catfill.h"
#include "geoutil_text.h"
#include "routine.h"
#include "runsettings.h"
#include "subsystem.h"
#include "utilit90.h"
#include "foundation/base/messagepath.h"

namespace ERRORLOGMOD {
namespace {
State g_state;
}  // namespace

State& state() {
    return g_state;
}

void setMessageText(std::string_view text) {
    g_state.messageText = FIXEDTEXT::fit(text, kMessageTextLength);
}

const std::string& messageText() {
    return g_state.messageText;
}

// Looks for the head line of a message: the number as text in columns 1 to 4 and a non-blank kind
// letter in column 6. The match is on characters, so the catalog has to write numbers just as
// ENCODE does. The first match wins. When nothing matches, first is -1 and last keeps its old
// value.
bool findMessage(const CatalogLines& lines, int32_t lineCount, int32_t number, int32_t& first, int32_t& last) {
    const std::string numberText = encodedField(ENCODE(number, 1, 4, 0), 4);
    first = -1;
    for (int32_t k = 0; k < lineCount; ++k) {
        const std::string& l = lines[k];
        if (l.size() >= 6 && l[5] != ' ' && l.compare(0, 4, numberText) == 0) {
            first = k;
            break;
        }
    }
    if (first < 0) return false;
    last = first;
    // Lines that start with six blanks continue the message. The limit counts the head line too:
    // with first = 10, last can reach 34, 25 lines in all.
    while (last + 1 < lineCount && last + 1 - first < 25 && lines[last + 1].compare(0, 6, "      ") == 0)
        ++last;
    return true;
}

}  // namespace ERRORLOGMOD

namespace {

using ERRORLOGMOD::state;

using ERRORLOGMOD::findMessage;
using ERRORLOGMOD::kLineWidth;

using ERRORLOGMOD::kError4;
using ERRORLOGMOD::kError5;
using ERRORLOGMOD::kError6;

// The caller's section text compared with a fixed text, blanks appended to
// the shorter side.
bool sameText(std::string_view a, std::string_view b) {
    return FIXEDTEXT::trimRight(a) == FIXEDTEXT::trimRight(b);
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> options) {
    for (std::string_view o : options) {
        if (sameText(text, o)) return true;
    }
    return false;
}

// Writes a traceback line built from the entries first..last (0-based,
// inclusive) to console and protocol.
void writeTracebackLine(const std::array<std::string, 50>& stack, int32_t first, int32_t last) {
    std::string line = FIXEDTEXT::fit(stack[first], 8);
    for (int32_t k = first + 1; k <= last; ++k) {
        // Trimming before each join leaves one blank between names and makes blank entries vanish.
        // Ten full names need 10 * 8 + 9 = 89 characters, so such a line is cut at 80.
        line = FIXEDTEXT::trimRight(line) + " " + FIXEDTEXT::fit(stack[k], 8);
        if (line.size() > 80) line.resize(80);
    }
    line = FIXEDTEXT::fit(line, 80);
    CONSOLE::writeFree(FIXEDTEXT::trimRight(line));
    CATLIN(line);
}


// Console and protocol output of the catalog's failures.
void reportFailure(std::string_view text, bool emptyLineOnConsole, bool emptyLineInProtocol, bool coloured,
                   std::string_view errorColour) {
    if (emptyLineInProtocol) CATLIN("");
    CATLIN(text);
    if (emptyLineOnConsole) CONSOLE::writeLine("");
    if (coloured) {
        CONSOLE::writeFree(FACE::COLORIZE_DEFAULT(text, errorColour));
    } else {
        CONSOLE::writeFree(text);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Traceback

void CATERR(std::string_view name) {
    // Enters name in the first blank slot of the 50-entry table, so the entries run from the
    // innermost routine outwards when each one on the way up calls this. A name other than that of
    // the main program is just stored.
    auto& st = state();
    std::string key = FIXEDTEXT::fit(name, 8);
    CAPSLK(key);
    int32_t slot = -1;
    for (int32_t k = 0; k < 50; ++k) {
        if (FIXEDTEXT::trimRight(st.traceback[k]).empty()) {
            slot = k;
            break;
        }
    }
    if (slot < 0) {
        CATLIN("");
        CONSOLE::writeLine("");
        CATLIN("Error 1 in CATERR: too many calls found");
        CONSOLE::writeFree("Error 1 in CATERR: too many calls found");
        CATLIN("Traceback:");
        CONSOLE::writeFree("Traceback:");
        for (int32_t k = 0; k < 5; ++k) writeTracebackLine(st.traceback, k * 10, k * 10 + 9);
        CONSOLE::stopProgram(1);
    }
    st.traceback[slot] = key;
    const int32_t n = slot + 1;
    // programName is only fitted to eight columns, not passed through CAPSLK, so it has to be
    // stored in the form CAPSLK gives for the two to match.
    if (key != FIXEDTEXT::fit(st.programName, 8)) return;
    if (st.dialect.traceback != nullptr) {
        st.dialect.traceback(std::span<const std::string>(st.traceback.data(), static_cast<size_t>(n)));
        return;
    }
    CATLIN("");
    CONSOLE::writeLine("");
    CATLIN("Traceback:");
    CONSOLE::writeFree("Traceback:");
    // Ten names go on a line, rounded up: n = 13 gives (13 + 9) / 10 = 2 lines, entries 0 to 9 and
    // 10 to 19. The blank slots past the thirteenth name drop out in writeTracebackLine.
    for (int32_t k = 1; k <= (n + 9) / 10; ++k) {
        writeTracebackLine(st.traceback, 10 * k - 10, std::min(10 * k - 1, 49));
    }
}

// ---------------------------------------------------------------------------
// Protocol file

void CATLIN(std::string_view line) {
    const auto& st = state();
    if (st.protocolUnit == 0) return;
    std::FILE* f = st.protocolFile;
    if (f == nullptr) return;
    const std::string text = FIXEDTEXT::trimRight(line);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fflush(f);
}

namespace ERRORLOGMOD {

void OUTMESS(std::string_view line) {
    const std::string text = FIXEDTEXT::trimRight(line);
    CATLIN(text);
    CONSOLE::writeFree(text);
}

}  // namespace ERRORLOGMOD


// ---------------------------------------------------------------------------
// Message catalog

void CATERTXT(std::string_view sectionKey, CatalogLines& lines, int32_t& count) {
    if (INSTALL.language == 1) {
        CATERTXTE(sectionKey, lines, count);
    } else {
        CATERTXTG(sectionKey, lines, count);
    }
}

namespace ERRORLOGMOD {

// Decodes a field with its brackets, such as [f8.2  ] when kinds holds f. Characters ahead of the
// first kind letter are skipped, and kind is that letter's 1-based place in kinds. The example has
// 8 characters, its width reads 8 and decimals becomes 2, so it is accepted. What follows a blank
// is ignored. kind and decimals may already be set when a fault is returned.
FieldFault decodeField(std::string_view field, std::string_view kinds, int32_t width, int32_t& kind,
                       int32_t& decimals) {
    kind = 0;
    decimals = 0;
    if (field.size() < 3) return FieldFault::NoKind;
    const int32_t e = static_cast<int32_t>(field.size()) - 1;  // index of "]"
    int32_t pos = -1;
    for (int32_t c = 1; c < e; ++c) {
        const size_t hit = kinds.find(field[c]);
        if (hit != std::string_view::npos) {
            kind = static_cast<int32_t>(hit) + 1;
            pos = c;
            break;
        }
    }
    if (pos < 0) return FieldFault::NoKind;
    int32_t c = pos + 1;
    int32_t w = 0;
    bool any = false;
    while (c < e && field[c] != ' ' && field[c] != '.') {
        if (field[c] < '0' || field[c] > '9') return FieldFault::BadFormat;
        if (w < 100000) w = w * 10 + (field[c] - '0');
        any = true;
        ++c;
    }
    if (c < e && field[c] == '.') {
        ++c;
        while (c < e && field[c] != ' ') {
            if (field[c] < '0' || field[c] > '9') return FieldFault::BadFormat;
            if (decimals < 100) decimals = decimals * 10 + (field[c] - '0');
            ++c;
        }
    }
    // The width must be present and equal the field's length, both brackets counted.
    if (!any || w != width) return FieldFault::BadFormat;
    return FieldFault::None;
}

namespace {

// The engine's report of a field that does not decode.
void reportFieldFault(int32_t& status) {
    CATLIN(kError6);
    CONSOLE::writeFree(kError6);
    status = 4;
    CATERR("catdec");
}

// The text of a magnifier field ("r"): the magnifier code in column 4 of
// the cell key written as the run's magnifier mode wants it.
void magnifierText(std::string& text, int32_t width) {
    if (width < 4) return;
    // The code is stored as a character, offset by 32: a blank means 0 and a comma (44) means 12.
    const int32_t k4 = static_cast<unsigned char>(text[3]) - 32;
    if (RUN.magnifierMode == MagnifierMode::Narrow) {
        static constexpr std::string_view kCodes = " 123456789abcdefghijklmnopqrstuv";
        if (k4 >= 0 && k4 < static_cast<int32_t>(kCodes.size())) text[3] = kCodes[k4];
    } else if (k4 != 0) {
        // The code needs two columns here instead of one, so the key grows by one character in a
        // 13-column work text. The first blank among columns 1 to 11 is then taken out to win that
        // column back.
        std::string work = FIXEDTEXT::fit(text.substr(0, 3) + "  " + text.substr(4), 13);
        work.replace(3, 2, ENCODE(k4, 1, 2, 0).substr(0, 2));
        for (size_t b = 0; b < 11; ++b) {
            if (work[b] == ' ') {
                work.erase(b, 1);
                work.insert(12, 1, work[11]);  // column 13 keeps its character
                break;
            }
        }
        text = FIXEDTEXT::fit(work, width);
    }
}

}  // namespace

void CATDEC(std::string_view field, int32_t& kind, int32_t width, int32_t& decimals, int32_t& status) {
    status = 0;
    if (decodeField(field, kCatalogKinds, width, kind, decimals) != FieldFault::None)
        reportFieldFault(status);
}

LineFault fillLine(std::string& line, int32_t firstColumn, int32_t lastColumn, std::span<const int32_t> values,
                   int32_t count, int32_t& consumed, std::string_view kinds, FieldFault& fieldFault) {
    return fillLineTrimmed(line, firstColumn, lastColumn, values, count, consumed, kinds, fieldFault, false);
}

// Replaces the bracketed fields between two 1-based inclusive columns, left to right and in place.
// consumed goes in and out, so a message of several lines draws on one list of values: a number
// takes one word, a text one word for each four characters begun. Kinds 1 to 3 are numbers, the
// higher ones texts. On a fault the line is left partly filled.
LineFault fillLineTrimmed(std::string& line, int32_t firstColumn, int32_t lastColumn,
                          std::span<const int32_t> values, int32_t count, int32_t& consumed, std::string_view kinds,
                          FieldFault& fieldFault, bool trimTexts) {
    fieldFault = FieldFault::None;
    // Bounded by the list's real size too, so a count set too high gives MissingValues instead of
    // a read past the end.
    const int32_t available = std::min<int32_t>(count, static_cast<int32_t>(values.size()));
    int32_t last = std::min<int32_t>(lastColumn, static_cast<int32_t>(line.size()));
    int32_t d = -1;
    for (int32_t col = firstColumn - 1; col < last; ++col) {
        if (line[col] == '[') {
            d = col;
            continue;
        }
        if (line[col] != ']' || d < 0) continue;
        const int32_t width = col - d + 1;
        if (consumed >= available) return LineFault::MissingValues;
        int32_t kind = 0, decimals = 0;
        fieldFault = decodeField(std::string_view(line).substr(d, width), kinds, width, kind, decimals);
        if (fieldFault != FieldFault::None) return LineFault::BadField;
        if (kind <= 3) {
            // A number wider than its field is shown whole: the line grows
            // by what it takes more, and the fields after it move along.
            const std::string text = encodedField(ENCODEN(values[consumed], kind, width, decimals), width);
            std::string shown = static_cast<int32_t>(text.size()) > width ? text : FIXEDTEXT::fit(text, width);
            if (trimTexts) {
                // The number without the blanks that pad it to its field,
                // one blank kept where it follows a word directly ("line 12").
                shown = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(shown));
                if (d > 0 && std::isalnum(static_cast<unsigned char>(line[d - 1])) != 0) shown.insert(0, 1, ' ');
            }
            line.replace(d, width, shown);
            const int32_t grown = static_cast<int32_t>(shown.size()) - width;
            // Puts col on the last inserted character, so brackets inside a value are not taken
            // for fields. A 5-column field filled with 7 digits moves col and last on by 2.
            col += grown;
            last += grown;
            consumed += 1;
        } else {
            // Rounds up to whole words of four characters: width 8 takes 2 words, width 9 takes 3.
            const int32_t words = (width - 1) / 4 + 1;
            if (consumed + words > available) return LineFault::MissingValues;
            std::string text(width, ' ');
            MOVITC(values.subspan(consumed, words), text, width);
            consumed += words;
            if (kind == 5) magnifierText(text, width);
            if (trimTexts || kind == 6) {
                // The text without the blanks that pad it to its field (or
                // that stood ahead of a number read from a table): the line
                // shrinks and the columns after it move back.
                text = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(text));
                const int32_t shrunk = width - static_cast<int32_t>(text.size());
                col -= shrunk;
                last -= shrunk;
            }
            line.replace(d, width, text);
        }
        d = -1;
    }
    return d >= 0 ? LineFault::OpenField : LineFault::None;
}

void useDialect(const Dialect& dialect) {
    state().dialect = dialect;
}

}  // namespace ERRORLOGMOD

void CATMESS(std::string_view section, int32_t number, std::span<const int32_t> values, int32_t count,
             int32_t& status) {
    auto& st = state();
    // With a catmess of its own the dialect does the whole job: nothing below runs, so the history
    // and repeat flags are not updated here and status is up to the dialect.
    if (st.dialect.catmess != nullptr) {
        st.dialect.catmess(section, number, values, count, status);
        return;
    }
    status = 0;

    // 1. Colour names.
    const std::string_view warnColour = st.colour ? "blue_intense" : "default";
    const std::string_view errorColour = st.colour ? "red_intense " : "default";

    // 2. Section key and flags.
    std::string key = FIXEDTEXT::fit(section, 8);
    CAPSLK(key);
    st.repeat = false;
    st.protocolHoldBack = false;

    // 3. Header line (the same in both languages).
    std::string header = "Message " + encodedField(ENCODE(number, 1, 4, 0), 4) + " in " + key + ":";

    // 4. Section lines.
    static CatalogLines lines;
    int32_t lineCount = 0;
    CATERTXT(key, lines, lineCount);

    // 5. Repeat detection.
    for (int32_t k = 0; k < 4; ++k) {
        // Moves the history up one place and puts this message last. A message counts as a repeat
        // when the four before it had the same key and number, so the fifth in a row is the first
        // one kept off the console.
        st.historySection[k] = st.historySection[k + 1];
        st.historyNumber[k] = st.historyNumber[k + 1];
    }
    st.historySection[4] = key;
    st.historyNumber[4] = number;
    // A blank oldest entry breaks the comparison below, so no message with a non-blank key is seen
    // as a repeat.
    if (st.noRepeats) st.historySection[0].assign(8, ' ');
    bool isRepeat = true;
    for (int32_t k = 0; k < 4; ++k) {
        if (st.historySection[k] != key || st.historyNumber[k] != number) isRepeat = false;
    }
    if (isOneOf(section, {"OUTPUT", "OUTP", "output", "outp"})) isRepeat = false;
    if (isRepeat) {
        // Repeats in this section are held back only for number 200, and then from the protocol as
        // well; in other sections the protocol still gets them.
        if (isOneOf(section, {"SOVIER", "SOVI", "sovier", "sovi"})) {
            if (number == 200) {
                st.repeat = true;
                st.protocolHoldBack = true;
            }
        } else {
            st.repeat = true;
        }
    }
    // A message that is not a repeat arms the notice again, so each run of repeats gets it once.
    if (!st.repeat) st.diversionNotice = false;
    if (st.repeat && !st.diversionNotice) {
        st.diversionNotice = true;
        CONSOLE::writeLine("");
        // The repeats go to the protocol, which the notice names; without
        // a protocol they go nowhere, and the notice says so.
        const std::string name = std::filesystem::path(st.protocolPath).filename().string();
        if (st.protocolFile == nullptr)
            CONSOLE::writeFree(INSTALL.language == 1
                                   ? "Further comments of the same type are not shown: the run writes no protocol."
                                   : "Weitere gleichartige Ausschriften werden nicht gezeigt: der Lauf schreibt "
                                     "kein Protokoll.");
        else
            CONSOLE::writeFree(INSTALL.language == 1
                                   ? "Comments of the same type can be found in the protocol " + name + "."
                                   : "Weitere gleichartige Ausschriften befinden sich im Protokoll " + name + ".");
    }

    // 6. Lead-in.
    if (!sameText(section, "input")) {
        if (!st.repeat) CONSOLE::writeLine("");
        if (!st.protocolHoldBack) CATLIN("");
    }
    if (!st.repeat) CONSOLE::writeFree(FIXEDTEXT::trimRight(header));
    if (!st.protocolHoldBack) CATLIN(header);

    // 7. Find the message.
    int32_t first = -1, last = -1;
    if (!findMessage(lines, lineCount, number, first, last)) {
        reportFailure(kError4, true, true, true, errorColour);
        status = 4;
        CATERR("catmess");
        return;
    }

    // 8. Kind.
    const char kindLetter = lines[first][5];
    const bool isError = kindLetter == 'E';
    const bool isWarning = kindLetter == 'W';

    // 9. Fill and show each line.
    int32_t consumed = 0;
    for (int32_t k = first; k <= last; ++k) {
        std::string line = FIXEDTEXT::fit(lines[k], kLineWidth);
        ERRORLOGMOD::FieldFault fieldFault = ERRORLOGMOD::FieldFault::None;
        const auto fault = ERRORLOGMOD::fillLine(line, 6, kLineWidth, values, count, consumed,
                                                 ERRORLOGMOD::kCatalogKinds, fieldFault);
        if (fault == ERRORLOGMOD::LineFault::MissingValues) {
            reportFailure(kError5, false, false, true, errorColour);
            status = 4;
            CATERR("catmess");
            return;
        }
        if (fault == ERRORLOGMOD::LineFault::BadField) {
            // Enters catdec before the catmess below, so the traceback reads from the inner
            // routine to the outer.
            ERRORLOGMOD::reportFieldFault(status);
            status = 4;
            CATERR("catmess");
            return;
        }
        if (fault == ERRORLOGMOD::LineFault::OpenField) {
            reportFailure(kError6, true, true, true, errorColour);
            status = 4;
            CATERR("catmess");
            return;
        }
        // A line that grew for a wide number keeps all of it.
        std::string output(std::string_view(line).substr(4));
        if (static_cast<int32_t>(output.size()) < kLineWidth) output.resize(kLineWidth, ' ');
        if (!st.protocolHoldBack) CATLIN(output);
        // The console layer converts the Windows code page to the terminal's encoding.
        if (!st.repeat) {
            if (isError) {
                CONSOLE::writeLine(FACE::COLORIZE_DEFAULT(output, errorColour));
            } else if (isWarning) {
                CONSOLE::writeLine(FACE::COLORIZE_DEFAULT(output, warnColour));
            } else {
                CONSOLE::writeLine(FIXEDTEXT::trimRight(output));
            }
        }
    }

    // 10. Value count and status.
    if (consumed != count) {
        reportFailure(kError5, false, true, true, errorColour);
        status = 4;
        CATERR("catmess");
        return;
    }
    status = isError ? 4 : 0;
}


// ---------------------------------------------------------------------------
// Value lists

CatValues& CatValues::i(int32_t value) {
    // A full list ignores further values and count_ stays as it is.
    if (count_ < static_cast<int32_t>(words_.size())) words_[count_++] = value;
    return *this;
}

CatValues& CatValues::cell(int32_t column, int32_t row, int32_t layer, int32_t magnifier) {
    return i(column).i(row).i(layer).i(magnifier);
}

CatValues& CatValues::r(float value) {
    // A real takes one word like an integer; the field's kind tells ENCODEN how to read it back.
    return i(realWord(value));
}

std::string shortenedPath(std::string_view path, size_t width) {
    const std::string_view whole = FIXEDTEXT::trimmedView(path);
    if (whole.size() <= width) return std::string(whole);
    // Counts bytes, not characters. With width 10, /home/project/a.dat has 19 bytes, so start is 9
    // and ject/a.dat is left. When the cut falls inside a UTF-8 character, start moves on to the
    // next one and the result is shorter than width.
    size_t start = whole.size() - width;
    // A continuation byte (10xxxxxx) lies inside a character.
    while (start < whole.size() && (static_cast<unsigned char>(whole[start]) & 0xC0u) == 0x80u) ++start;
    return std::string(whole.substr(start));
}

// width has to match the field in the catalog, since fillLineTrimmed works out the number of words
// by the same formula; a different width can shift the values after it. A text that does not fit
// in the remaining words is left out whole, as is one with a width below 1.
CatValues& CatValues::a(std::string_view text, int32_t width) {
    const int32_t words = (width - 1) / 4 + 1;
    if (width < 1 || count_ + words > static_cast<int32_t>(words_.size())) return *this;
    // A path too long for its field shows its end.
    const std::string_view trimmed = FIXEDTEXT::trimmedView(text);
    const std::string shown = trimmed.size() > static_cast<size_t>(width) && trimmed.find('/') != std::string_view::npos
                                  ? shortenedPath(trimmed, static_cast<size_t>(width))
                                  : std::string(text);
    MOVCTI(FIXEDTEXT::fit(shown, width), std::span<int32_t>(words_.data() + count_, words), width);
    count_ += words;
    return *this;
}

