/*
 * Composes a label of 32 characters and the colours for the cells of one grid from its parameter
 * table. ASCRDA runs a fixed chain of steps over one LabelReading, from clearing the work arrays
 * to storing the named arrays. The call for the global grid has to come before those for the
 * magnifiers, because it alone asks the questions, and its answers stay in the static LabelMenu
 * for the later calls. A step can end the chain quietly when there is nothing to show, or as a
 * failure that ASCRDA reports with a positive status. ASCRDI supplies the optional project ASCII
 * table as a list of keys and texts.
 */
#include "geopara.h"

#include <charconv>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/parameters/parafile.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_dbase.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_steps.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/numberfit.h"

namespace SAVEDMAPS {

namespace {

// The place of a character is the magnifier number it stands for: 0 is the global grid, a is 10.
constexpr std::string_view kGridCodes = "0123456789abcdefghijklmnopqrstuv";
// Upper limit of the edges kept per direction, so at most 1087 columns or rows are looked at.
constexpr int32_t kEdges = 1088;

// Entry k stands at index k - 1. The same numbers index the menu's widths and select the cases of
// composeLabel, so a new order here needs the same change there. The last name is blank because
// entry 27 shows the name of the project ASCII table.
const char* const kEntryNames[kLabelEntries] = {
    "mg",   "zu",   "m1",   "m2",    "m3",    "m1+m2+m3", "kf1", "kf2", "kf3",         "gwr",
    "han",  "bil1", "bil2", "bil3",  "isot",  "colb",     "cola", "w",  "asci",        "gwl",
    "boden", "isoth", "gel", "Verbreitung", "Randbedingungen", "Lu,is,jz,mg,Verbreit", ""};
const char* const kExtentGerman[10] = {"schwarz", "rot",     "gr\xFCn", "blau", "gelb",
                                       "zyan",    "magenta", "braun",   "grau", "Kopplung"};
const char* const kExtentEnglish[10] = {"black", "red",     "green", "blue", "yellow",
                                        "cyan",  "magenta", "brown", "grey", "GWL coupli"};

// Two separate bits, because both label lists mark cells in the same byte array.
constexpr uint8_t kBoundaryMark = 1, kProjectMark = 2;

// The section view's menu: its 19 entries as entries of the map's menu,
// and the characters each may take in a label (the asci entry's is asked).
constexpr int32_t kSectionEntries = 19;
// Position 14 is entry 19, the asci field, whose width comes from the question and not from the 0
// in the list below. Both lists are read with the same position and must keep the same order.
constexpr std::array<int32_t, kSectionEntries> kSectionEntry = {1,  2,  3,  7,  10, 11, 12, 13, 14, 15,
                                                                16, 17, 18, 19, 20, 21, 22, 23, 25};
constexpr std::array<int32_t, kSectionEntries> kSectionWidth = {2, 6, 6, 6, 5, 6, 5, 5, 5, 2,
                                                                0, 0, 12, 0, 4, 4, 2, 6, 9};

bool english() {
    return INSTALL.language == 1;
}

// A right-aligned integer of the width; a wider one whole, so that the
// keys of two cells (layers 100 and 101) never become the same.
std::string integerField(int32_t value, size_t width) {
    return NUMBERFIT::integer(value, static_cast<int32_t>(width)).text;
}

// The text of a field of a record at its width (blank when missing).
std::string fieldOf(std::string_view record, int32_t position, int32_t width) {
    // Positions count from 1: position 3 and width 2 of "abcdef" give "cd". A field the table
    // lacks gives an empty text, which lastOf and firstOf turn into blanks; a record that ends
    // early is filled with blanks to the width.
    if (position < 1 || width < 1) return {};
    std::string text;
    const auto at = static_cast<size_t>(position - 1);
    if (at < record.size()) text = std::string(record.substr(at, static_cast<size_t>(width)));
    text.resize(static_cast<size_t>(width), ' ');
    return text;
}
// The last n characters of a field's text, as a part of a label takes it.
// A number whose characters reach further to the left (a field wider than
// the part: "-1200.25" of 8 places in the 6 of a bottom, "2.00" in the 3 of
// a conductivity; one written with fewer decimals or widened by the one
// rule of the number fields) is written anew into the n places by the
// rule of a field that cannot grow ("-1200", "2.0"), so that a label never
// shows a cut number ("200.25", ".00"); one that cannot be written so is
// taken whole, wider than the n places ("101" of a layer).
std::string lastOf(const std::string& text, size_t n) {
    if (text.size() < n) return std::string(n - text.size(), ' ') + text;
    const std::string kept = text.substr(text.size() - n);
    const std::string_view cut = std::string_view(text).substr(0, text.size() - n);
    // When only blanks are cut off, the tail already holds the whole value and nothing has to be
    // rewritten.
    if (cut.find_first_not_of(' ') == std::string_view::npos) return kept;
    const std::string number = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(text));
    double value = 0.0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Text that is not a number from its first to its last character is not rewritten and simply
    // keeps its last n characters.
    if (ec != std::errc() || end != number.data() + number.size()) return kept;
    // The decimals of the written number are the most the new form asks for: "-1200.25" asks for
    // two, "101" for none.
    const size_t point = number.find('.');
    const int32_t decimals = point == std::string::npos ? 0 : static_cast<int32_t>(number.size() - point - 1);
    const NUMBERFIT::Fitted f = NUMBERFIT::fixedOrExponent(value, static_cast<int32_t>(n), decimals);
    // A number that no n places hold (layer 101 in the 2 of a layer) is
    // shown whole: a label holds the field's value, whatever its width.
    return f.fit == NUMBERFIT::Fit::Wider ? number : f.text;
}
std::string firstOf(const std::string& text, size_t n) {
    return FIXEDTEXT::fit(text, n);
}

// A number of a key's digits (blanks ignored); false when none.
bool keyNumber(std::string_view text, int32_t& value) {
    std::string t = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(text));
    if (t.empty()) return false;
    size_t used = 0;
    try {
        // A text without digits or a number too large for an int makes stoi throw, which counts as
        // not read. The length test after it refuses a number with something behind it, such as
        // "1a".
        value = std::stoi(t, &used);
    } catch (...) {
        return false;
    }
    return used == t.size();
}

// Magnifier number, column, row and layer of a key text (code width 1:
// A1, then column, row and layer in 3, 3 and 2 places as the cell keys
// write them, the code's place in the grid code alphabet; else I2 and the
// same places); false when a number does not read.
bool readKey(std::string_view key, int32_t layoutKind, int32_t& grid, int32_t& column, int32_t& row,
             int32_t& layer) {
    // Filling up to 12 characters first keeps the fixed places below inside the text, however
    // short the key is.
    const std::string k = FIXEDTEXT::fit(key, 12);
    size_t at = 0;
    if (layoutKind == 1) {
        // In layout 1 the key "a 12  7 3" reads as grid 10, column 12, row 7, layer 3. An unknown
        // code character gives grid -1, which equals no grid number, so markKeys passes over the
        // key.
        const size_t p = kGridCodes.find(k[0]);
        grid = p == std::string_view::npos ? -1 : static_cast<int32_t>(p);
        at = 1;
    } else {
        if (!keyNumber(std::string_view(k).substr(0, 2), grid)) return false;
        at = 2;
    }
    const auto place = [&](size_t from, size_t width, int32_t& value) {
        const std::string_view part = std::string_view(k).substr(from, width);
        // A blank place is refused here before its number is read.
        return !FIXEDTEXT::isBlank(part) && CELLKEY::read(part, value);
    };
    return place(at, 3, column) && place(at + 3, 3, row) && place(at + 6, 2, layer);
}

// The part of a label written at a position (1-based) and cut at 32.
void place(std::string& label, int32_t at, std::string_view part) {
    for (size_t c = 0; c < part.size(); ++c) {
        // The label must already have its 32 characters, since they are overwritten and never
        // appended; what would go past the end is dropped.
        const size_t p = static_cast<size_t>(at - 1) + c;
        if (p >= 32) break;
        label[p] = part[c];
    }
}

// The name of a grid's table as the progress display shows it.
std::string shownTableName(std::string_view prefix, int32_t grid, std::string_view code) {
    // Only for the progress line, hence the cut to 12 characters. The prefix "ab" gives
    // "abpa00.dbf" for the global grid in the new layout and "abpara.dbf" in the older
    // two-character one.
    const GRID::GridDescription& d = GRID::gridDescription();
    const std::string p = FIXEDTEXT::trimRight(prefix);
    std::string name;
    if (d.layoutKind == 1) {
        name = PARAFILE::oneCharacterNames(p, grid == 0 || code.empty() ? '0' : code[0]).front();
    } else {
        const std::string two = FIXEDTEXT::fit(code, 2);
        if (d.newLayout)
            name = p + (grid == 0 ? std::string("pa00.dbf") : "pa" + two + ".dbf");
        else
            name = p + (grid == 0 ? std::string("para.dbf") : "para.d" + two);
    }
    return name.substr(0, std::min<size_t>(12, name.size()));
}

// Removes a named array when it exists.
bool drop(const std::string& name, int32_t& status) {
    // Index 0 means there is no such array, which counts as success, so callers can drop a name
    // without asking first.
    if (const int32_t index = MEMNR(name); index != 0) {
        MEMDEL(index, status);
        return status <= 0;
    }
    return true;
}

// Defines a one-byte colour array of the grid and fills it from the work
// array.
bool storeColours(const std::string& name, int32_t columns, int32_t rows, int32_t layers,
                  std::span<const int8_t> colours, int32_t& status) {
    if (!drop(name, status)) return false;
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kInteger, 1, columns, rows, layers, 0, index, status);
    if (status > 0) return false;
    // MEMRW wants writable bytes and the source is read-only, hence the copy.
    std::vector<int8_t> copy(colours.begin(), colours.end());
    MEMRW(MEMORYMOD::pool(), std::as_writable_bytes(std::span<int8_t>(copy)), index, 2, MEMORYMOD::kInteger, status);
    return status <= 0;
}

// A width question: the answer taken to the nearest integer (halves away
// from zero) and at least low; the last answer is proposed and kept.
int32_t askWidth(float& last, int32_t low) {
    float value = last;
    TLV::GETVALUE(english() ? "Length asci" : "L\xE4nge asci", 0.0f, 32.0f, value);
    if (value > -5.0e37f) last = value;
    // 4.5 becomes 5, and anything under low becomes low. A value at or below -5.0e37 does not
    // replace the last answer and also ends as low. The clamp comes before the rounding so that
    // such a value cannot overflow the integer.
    const float v = std::clamp(value, -1.0f, 33.0f);
    return std::max(static_cast<int32_t>(std::lround(v)), low);
}

// Reads the open table's records in order (the last one closes it) with
// the progress shown after each; each record handed to take, which returns
// false to stop after its own failure. false after a failed read.
bool eachRecord(int32_t records, const std::function<bool(const std::string&, bool)>& take, int32_t& status) {
    bool end = false;
    int32_t read = 0;
    // The last record is handed to take as well, with end true, so that take knows whether the
    // table is still open when it fails.
    while (!end) {
        std::string text;
        TLV::DBREADL(text, end, status);
        if (status > 0) return false;
        ++read;
        TLV::GEOWORK("", static_cast<float>(0.1 + 100.0 * read / std::max(records, 1)));
        if (!take(text, end)) return false;
    }
    TLV::GEOWORK("", 100.0f);
    return true;
}

}  // namespace

// Gives code outside this unit the same rule for field ends that the map labels use.
std::string labelPart(const std::string& text, size_t places) {
    return lastOf(text, places);
}

LabelMenu& labelMenu() {
    // One instance lives for the whole program run: the global grid's call fills it and the
    // magnifiers' calls read it.
    static LabelMenu menu;
    return menu;
}

void resetLabelMenu() {
    LabelMenu& m = labelMenu();
    // Assigning a fresh object also clears the remembered width answers, not only the choice.
    m = LabelMenu{};
}

std::string LabelMenu::entry(int32_t k) const {
    if (k == 24 && english()) return FIXEDTEXT::fit("MGWL-extension", 20);
    if (k == 25 && english()) return FIXEDTEXT::fit("Boundary conditions", 20);
    // The table name is known only at run time, so this entry has no fixed text. It is cut to 20
    // characters like the others, and chooseLabels recognises an answer by comparing it with this
    // very text.
    if (k == 27) return FIXEDTEXT::fit(asciTableName, 20);
    return FIXEDTEXT::fit(kEntryNames[k - 1], 20);
}

bool LabelMenu::chosen(int32_t k) const {
    return std::find(choice.begin(), choice.end(), k) != choice.end();
}

std::string recordKey(int32_t layoutKind, std::string_view lupe, bool hasLupe, int32_t column, int32_t row,
                      int32_t layer) {
    std::string code;
    if (layoutKind == 1) {
        // A table without the lupe field and a record with a blank code both belong to the global
        // grid. Layout 1, column 12, row 7 and layer 3 then give "0 12  7 3", filled with blanks
        // to 12; the two-character layout starts with " 0" instead.
        code = hasLupe && !lupe.empty() && lupe[0] != ' ' ? std::string(1, lupe[0]) : std::string("0");
    } else {
        code = hasLupe ? FIXEDTEXT::fit(lupe, 2) : std::string("  ");
        if (code == "  ") code = " 0";
    }
    return FIXEDTEXT::fit(code + integerField(column, 3) + integerField(row, 3) + integerField(layer, 2), 12);
}

// Works in two passes: the table goes into a scratch array of 32 characters while the longest text
// is measured, then both columns are copied into ARR::asciread at that width. The result is rows
// pairs of key and text.
void ASCRDI(std::string_view path, int32_t& rows, int32_t& width, int32_t& status) {
    status = 0;
    rows = 0;
    // The key column needs up to 14 characters, so the array is never narrower, however short the
    // texts are.
    width = 14;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("ascrdi");
    };
    TLV::DBOPEN(FIXEDTEXT::trimRight(path), status);
    if (status > 0) return fail();
    const int32_t asciWidth = std::max(TLV::DBFIELDL("asci"), 1);
    const int32_t records = std::max(DBASE::TABLE.recordCount, 1);
    // The code takes one or two places, column, row and layer 3, 3 and 2, and two colours 2 each:
    // 13 or 14 in all.
    const int32_t keyLength = GRID::gridDescription().layoutKind == 1 ? 13 : 14;
    if (!drop(ARR::asciScratch, status)) {
        TLV::DBCLOS(status);
        return fail();
    }
    int32_t scratch = 0;
    MEMDEF(ARR::asciScratch, MEMORYMOD::kCharacter, 32, 2, records, 0, 0, scratch, status);
    if (status > 0) {
        DBASE::DBDISCARD();
        return fail();
    }
    TLV::GEOWORK(std::string("Read ") + ARR::asciScratch, 0.0f);
    auto take = [&](const std::string& text, bool end) {
        // The scratch array has as many rows as the table announced; records beyond that are
        // passed over instead of written outside it.
        if (rows >= records) return true;
        std::string key = FIXEDTEXT::fit(text, static_cast<size_t>(keyLength));
        // A blank code becomes 0 in the form recordKey uses, otherwise rows of the global grid
        // would match no record.
        if (keyLength == 13) {
            if (key[0] == ' ') key[0] = '0';
        } else if (key.substr(0, 2) == "  ") {
            key.replace(0, 2, " 0");
        }
        // The text is taken from the place right behind the key, not from the field's own
        // position, so the table must have its columns in that order.
        std::string value = FIXEDTEXT::fit(fieldOf(text, keyLength + 1, asciWidth), 32);
        width = std::max(width, static_cast<int32_t>(FIXEDTEXT::trimRight(value).size()));
        ++rows;
        MEMWC2(scratch, FIXEDTEXT::fit(key, 32), 1, 1, rows, rows, status);
        if (status <= 0) MEMWC2(scratch, value, 2, 2, rows, rows, status);
        // Only an open table is discarded; after the last record it has been closed already.
        if (status > 0 && !end) DBASE::DBDISCARD();
        return status <= 0;
    };
    if (!eachRecord(records, take, status)) return fail();
    // An array from an earlier reading may have another width or length and has to go before the
    // name is defined again.
    if (!drop(ARR::asciread, status)) return fail();
    int32_t index = 0;
    MEMDEF(ARR::asciread, MEMORYMOD::kCharacter, width, 2, std::max(rows, 1), 0, 0, index, status);
    if (status > 0) return fail();
    for (int32_t r = 1; r <= rows; ++r) {
        for (int32_t c = 1; c <= 2; ++c) {
            std::string t(32, ' ');
            MEMRC2(scratch, t, c, c, r, r, status);
            if (status <= 0) MEMWC2(index, FIXEDTEXT::fit(t, static_cast<size_t>(width)), c, c, r, r, status);
            if (status > 0) return fail();
        }
    }
    // The scratch array is needed only until the copy is complete.
    MEMDEL(MEMNR(ARR::asciScratch), status);
    if (status > 0) return fail();
}

namespace {

// Steps 1 to 3 of the global grid's call: the project ASCII table, the
// label menu and its questions, the extent colour.
void chooseLabels(const TableReading& in, int32_t& labelLength, int32_t& labelMode) {
    // Runs for the global grid only. What is chosen goes into the menu, where the steps of later
    // magnifier calls find it; labelMode goes back to the caller.
    LabelMenu& m = labelMenu();
    const bool en = english();
    // 1. The project ASCII table beside the table, else beside the second.
    m.asciTableName = FIXEDTEXT::trimRight(in.prefix) + "asci.dbf";
    m.asciTablePath.clear();
    auto folderOf = [](const std::string& path) {
        const size_t slash = path.find_last_of(INSTALL.pathSeparator);
        // The folder keeps its closing separator, so the table name can be appended directly; a
        // path without a folder gives an empty text.
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    };
    for (const std::string& candidate : {FIXEDTEXT::trimRight(in.path), FIXEDTEXT::trimRight(in.second)}) {
        if (candidate.size() <= 1) continue;
        std::error_code ec;
        const std::string path = DBASE::TABLEPATH(folderOf(candidate) + m.asciTableName, false);
        // The form with an error code reports a folder that cannot be read as "no file" instead of
        // throwing.
        if (std::filesystem::is_regular_file(path, ec)) {
            m.asciTablePath = path;
            break;
        }
    }
    const bool section = in.section != nullptr;
    if (section) m.asciTablePath.clear();
    // The section view has its own list of 19. On the map, entry 27 appears only when the project
    // ASCII table was found, so its width is asked only then.
    const int32_t entries = section ? kSectionEntries : m.asciTablePath.empty() ? 26 : 27;
    if (entries == 27) m.widths[26] = askWidth(m.lastWidth, 0);
    // The map's entry number of list position e (1-based) and its width.
    auto entryAt = [&](int32_t e) { return section ? kSectionEntry[static_cast<size_t>(e - 1)] : e; };
    auto widthOf = [&](int32_t e) {
        if (!section || e == 14) return m.widths[static_cast<size_t>(entryAt(e) - 1)];
        return kSectionWidth[static_cast<size_t>(e - 1)];
    };
    // 2. The menu, until the widths fit 32 characters.
    std::vector<std::string> list;
    for (;;) {
        // A choice that proved too long is thrown away completely, and the question starts again
        // from an empty menu state.
        labelLength = 0;
        m.choice.clear();
        m.empty = false;
        list.clear();
        for (int32_t k = 1; k <= entries; ++k) list.push_back(m.entry(entryAt(k)));
        // Room for eight answers of the 20 characters an entry has, which is also the most parts a
        // label can get.
        std::vector<std::string> chosen(8, std::string(20, ' '));
        int32_t n = 0;
        TLV::GETSELGA(en ? "Output of" : "Ausgabe von", list, entries, chosen, n);
        if (n == 0) {
            // Remembered in the menu, so that clearColours ends this call and the calls of the
            // magnifiers after it.
            m.empty = true;
            return;
        }
        if (n < 0) break;  // Cancel: no entry chosen, the steps below run
        int32_t total = 0;
        bool tooLong = false;
        for (int32_t c = 0; c < n && c < static_cast<int32_t>(chosen.size()); ++c) {
            const std::string text = FIXEDTEXT::trimRight(chosen[static_cast<size_t>(c)]);
            int32_t k = 0, position = 0;
            // The answer is a text and has to be found again in the list; one that matches no
            // entry is skipped.
            for (int32_t e = 1; e <= entries; ++e)
                if (FIXEDTEXT::trimRight(list[static_cast<size_t>(e - 1)]) == text) position = e;
            if (position == 0) continue;
            k = entryAt(position);
            if (k == 19) {
                // The section view proposes 10 when no positive width has been given before.
                if (section && m.lastWidth <= 0.0f) m.lastWidth = 10.0f;
                m.widths[18] = askWidth(m.lastWidth, 1);
            }
            if (k == 25 && section) {
                // 24 makes ASCRDR append the eight balance characters to labels of kind s; 9
                // leaves them off. The section view is not asked and takes 9.
                labelMode = 9;
            } else if (k == 25) {
                const bool yes = TLV::DAFFIRM(en ? "Do you want to see balance classes of remaining pits?"
                                                 : "Sollen auch die Bilanzklassen der Restl\xF6" "cher gezeigt werden?",
                                              3);
                m.widths[24] = yes ? 24 : 9;
                labelMode = m.widths[24];
            }
            m.choice.push_back(k);
            const int32_t w = widthOf(position);
            // Parts are separated by one blank: widths 2 and 6 make 2 + 1 + 6 = 9. Entries of
            // width 0, such as the colours in the section view, put nothing into the label and
            // cost no blank.
            if (w > 0) total += w + (total > 0 ? 1 : 0);
            if (total > 32) {
                tooLong = true;
                break;
            }
        }
        if (!tooLong) break;
        TLV::DAFFIRM(en ? "Please choose only 32 characters" : "Es k\xF6nnen nur 32 Zeichen ausgegeben werden", 1);
    }
    // 3. The colour of the extent.
    m.extentColour = 0;
    // Entries 24 and 26 are the ones that paint the background, so without them there is no colour
    // to ask for.
    if (m.chosen(24) || m.chosen(26)) {
        bool coupling = true;
        // The coupling colours are offered as a tenth choice only while no row of the flags has
        // the lowest bit set in more than one place from index 1 on.
        for (const auto& row : in.flags->rows) {
            int32_t set = 0;
            for (size_t p = 1; p < row.size(); ++p) set += (row[p] & 1) != 0;
            if (set > 1) coupling = false;
        }
        std::vector<std::string> colours;
        for (int32_t k = 0; k < (coupling ? 10 : 9); ++k) colours.push_back(FIXEDTEXT::fit(en ? kExtentEnglish[k] : kExtentGerman[k], 10));
        const int32_t k = TLV::GETSELKT(en ? "Background color distribution" : "Hintergrundfarbe Verbreitung GWL", colours,
                                        static_cast<int32_t>(colours.size()), colours[4]);
        // A cancelled question gives a negative number and is kept as 0.
        m.extentColour = std::max(k, 0);
    }
}

// The coupling colour of a kop value (0 for any other value).
int8_t couplingColour(int32_t kop) {
    // Used when the tenth entry of the colour list was chosen; a kop of 1, for example, paints the
    // cell with 3.
    switch (kop) {
        case -1: return 8;
        case 0: return 5;
        case 1: return 3;
        case 2: return 2;
        default: return 0;
    }
}

// The section fields of a record with m1 > 0 into cell at; the running
// lowest bottom and highest top (the sum formed in 4-byte reals).
void storeSection(SectionCells& c, const std::string& text, size_t at, float m1, float* lowest, float* highest) {
    // Nothing is stored before SectionCells::allocate has run or for an index beyond its arrays.
    if (!c.allocated || at >= c.m1.size()) return;
    bool bad = false;
    float zu = 0.0f, kf = 0.0f, gwr = 0.0f;
    int32_t ke = 0;
    int16_t colb = 0, cola = 0, isot = 0, isoth = 0;
    TLV::DBREA(text, "zu", zu, bad);
    TLV::DBREA(text, "kf1", kf, bad);
    TLV::DBINT(text, "ke1", ke, bad);
    // The table splits the value into a number and a power of ten: 2.5 with ke1 = -4 is stored as
    // 0.00025. The power is formed in double precision and only the result is rounded.
    if (ke != 0) kf = static_cast<float>(static_cast<double>(kf) * std::pow(10.0, ke));
    TLV::DBREA(text, "gwr", gwr, bad);
    TLV::DBINT2(text, "colb", colb, bad);
    TLV::DBINT2(text, "cola", cola, bad);
    TLV::DBINT2(text, "isot", isot, bad);
    TLV::DBINT2(text, "isoth", isoth, bad);
    auto textOf = [&](std::string_view name, size_t width) {
        // A missing field gives blanks of the wanted width, so the stored texts always have the
        // length allocate gave them.
        const int32_t w = TLV::DBFIELDL(name);
        return FIXEDTEXT::fit(w > 0 ? fieldOf(text, TLV::DBPOSITION(name), w) : std::string(), width);
    };
    c.m1[at] = m1;
    c.zu[at] = zu;
    c.kf[at] = kf;
    c.gwr[at] = gwr;
    c.colb[at] = colb;
    c.cola[at] = cola;
    c.isot[at] = isot;
    c.isoth[at] = isoth;
    c.asci[at] = textOf("asci", 32);
    c.com[at] = textOf("com", 32);
    c.gwl[at] = textOf("gwl", 4);
    c.bil1[at] = textOf("bil1", 4);
    c.bil2[at] = textOf("bil2", 4);
    c.bil3[at] = textOf("bil3", 4);
    // Both limits are optional and only ever widen, so the caller gives them their starting values
    // and can carry them over several grids.
    if (lowest != nullptr) *lowest = std::min(*lowest, zu);
    if (highest != nullptr) *highest = std::max(*highest, zu + m1);
}

}  // namespace

// Gives the arrays one common length and sets them to zero or blank, so a cell without a record
// reads as empty. Negative sizes count as 0. The index into them is the one LabelReading::cellAt
// computes, columns first, then rows, then layers.
void SectionCells::allocate(int32_t c, int32_t r, int32_t l) {
    release();
    columns = std::max(c, 0);
    rows = std::max(r, 0);
    layers = std::max(l, 0);
    const size_t n = static_cast<size_t>(columns) * static_cast<size_t>(rows) * static_cast<size_t>(layers);
    zu.assign(n, 0.0f);
    m1.assign(n, 0.0f);
    kf.assign(n, 0.0f);
    gwr.assign(n, 0.0f);
    colb.assign(n, 0);
    cola.assign(n, 0);
    isot.assign(n, 0);
    isoth.assign(n, 0);
    for (auto* t : {&bil1, &bil2, &bil3, &gwl}) t->assign(n, std::string(4, ' '));
    asci.assign(n, std::string(32, ' '));
    com.assign(n, std::string(32, ' '));
    allocated = true;
}

namespace {

// The fields of a parameter table a label is made of: position and width
// (0: the table has no such field).
struct Field {
    int32_t at = 0, width = 0;
    bool present() const { return width > 0; }
};

// Looks the name up in the table that is open at the moment; the result holds for that table only.
Field field(std::string_view name) {
    return Field{TLV::DBPOSITION(name), TLV::DBFIELDL(name)};
}

// The initialisers ask the open table, so an object may be made only after the table is open. That
// is why LabelReading holds it as an optional, which openTable fills.
struct LabelFields {
    Field asci = field("asci"), colb = field("colb"), cola = field("cola"), gwl = field("gwl"),
          boden = field("boden"), isoth = field("isoth"), gel = field("gel"), w = field("w"), wexp = field("wexp"),
          lupe = field("lupe"), mg = field("mg"), zu = field("zu");
    Field m[3] = {field("m1"), field("m2"), field("m3")};
    Field kf[3] = {field("kf1"), field("kf2"), field("kf3")}, ke[3] = {field("ke1"), field("ke2"), field("ke3")};
    Field bil[3] = {field("bil1"), field("bil2"), field("bil3")};
    Field gwr = field("gwr"), han = field("han"), isot = field("isot");
    // Reads m, which is declared above it; members are initialised in the order of their
    // declaration, so this line must stay behind it.
    bool hasM2 = m[1].present(), hasM3 = m[2].present(), hasKop = TLV::DBFIELDL("kop") > 0;
};

// What the steps of one grid's reading share.
struct LabelReading {
    LabelReading(const TableReading& t, int32_t& length, int32_t& mode, int32_t& colour)
        : in(t), labelLength(length), labelMode(mode), markingColour(colour) {}
    // Comes first because the grid number and the sizes below are initialised from it.
    const TableReading& in;
    int32_t& labelLength;
    int32_t& labelMode;
    int32_t& markingColour;
    LabelMenu& m = labelMenu();
    const GRID::GridDescription& d = GRID::gridDescription();
    int32_t grid = in.grid, columns = in.columns, rows = in.rows, layers = in.layers;
    bool global = grid == 0;
    size_t plane = 0, cells = 0;
    bool backgroundSet = false, foregroundSet = false;
    // The cell edges shown and the magnifier's code.
    std::vector<double> e, f;
    int32_t shownColumns = 0, shownRows = 0;
    std::string code;
    bool visible = false;
    std::string asciName, colaName, colbName, colmName;
    // The table read.
    std::string tablePath;
    int32_t labels = 0;
    std::string texts;
    std::optional<LabelFields> fields;
    std::vector<std::pair<std::string, std::string>> boundaryRows, asciRows;
    size_t keyCompare = 10;

    int8_t& markAt(int32_t i, int32_t j, int32_t k) const {
        // Layers count from 0 here and from 1 in cellAt, because a boundary condition may name
        // layer 0. With 10 columns and 5 rows, cell (3, 2, 1) has mark index 2 + 10 + 50 = 62 but
        // cell index 12.
        return in.marks[static_cast<size_t>(i - 1) + static_cast<size_t>(j - 1) * static_cast<size_t>(columns) +
                        static_cast<size_t>(k) * plane];
    }
    size_t cellAt(int32_t i, int32_t j, int32_t k) const {
        return static_cast<size_t>(i - 1) + static_cast<size_t>(j - 1) * static_cast<size_t>(columns) +
               static_cast<size_t>(k - 1) * plane;
    }
    // Whether the cell's centre lies strictly inside the window and no later
    // magnifier covers it.
    bool taken(int32_t i, int32_t j) const {
        // Also guards the edge arrays, which hold no more than the shown columns and rows.
        if (i < 1 || i > shownColumns || j < 1 || j > shownRows) return false;
        const double cx = (e[static_cast<size_t>(i - 1)] + e[static_cast<size_t>(i)]) / 2;
        const double cy = (f[static_cast<size_t>(j - 1)] + f[static_cast<size_t>(j)]) / 2;
        return in.xmin < cx && cx < in.xmax && in.ymin < cy && cy < in.ymax && !GEOPOTHR(grid, cx, cy, *in.flags);
    }
};

using TLV::Step;

// Marks the cells of a key list of this grid.
bool markKeys(LabelReading& s, std::string_view array, int32_t count, int32_t length, uint8_t bit, bool layerZero,
              int32_t& status) {
    // Clears only the bit in question, so the marks of the other list survive.
    for (auto& b : s.in.marks) b = static_cast<int8_t>(static_cast<uint8_t>(b) & ~bit);
    const int32_t index = MEMNR(array);
    if (index == 0) return true;
    for (int32_t r = 1; r <= count; ++r) {
        std::string key(static_cast<size_t>(length), ' ');
        MEMRC2(index, key, 1, 1, r, r, status);
        if (status > 0) return false;
        if (bit == kProjectMark && s.d.layoutKind == 1 && key[0] == ' ') key[0] = '0';
        // One list serves the whole set of grids, so keys of another grid, and keys that do not
        // read, are passed over. The range test then protects markAt from an index outside the
        // array.
        int32_t g = 0, i = 0, j = 0, k = 0;
        if (!readKey(key, s.d.layoutKind, g, i, j, k) || g != s.grid) continue;
        if (i < 1 || i > s.columns || j < 1 || j > s.rows || k < (layerZero ? 0 : 1) || k > s.layers) continue;
        int8_t& b = s.markAt(i, j, k);
        b = static_cast<int8_t>(static_cast<uint8_t>(b) | bit);
    }
    return true;
}

// 4. The colour work arrays start empty; 5. the empty choice reads nothing.
Step clearColours(LabelReading& s, int32_t&) {
    const TableReading& in = s.in;
    s.plane = static_cast<size_t>(std::max(s.columns, 0)) * static_cast<size_t>(std::max(s.rows, 0));
    s.cells = s.plane * static_cast<size_t>(std::max(s.layers, 0));
    // The work arrays belong to the caller and must hold a value per cell, the marks one layer
    // more for layer 0. A size that does not fit ends the call without an error.
    if (s.columns <= 0 || s.rows <= 0 || s.layers <= 0 || in.background.size() < s.cells ||
        in.foreground.size() < s.cells || in.marks.size() < s.plane * static_cast<size_t>(s.layers + 1) ||
        in.flags == nullptr)
        return Step::stop;
    std::fill(in.background.begin(), in.background.end(), int8_t{0});
    std::fill(in.foreground.begin(), in.foreground.end(), int8_t{0});
    // Tested after the clearing, so that an empty choice still leaves the colours at 0.
    if (s.m.empty) return Step::stop;
    return Step::next;
}

// 6. The boundary-condition labels; 7. the project ASCII table.
Step markLabelled(LabelReading& s, int32_t& status) {
    LabelMenu& m = s.m;
    if (s.global) {
        // Counts and arrays from the last global call are emptied here and then reused by the
        // magnifiers, which read no list of their own; they only mark their cells from it.
        s.markingColour = 0;
        m.boundaryCount = 0;
        if (m.chosen(25)) {
            ASCRDR(s.in.prefix, m.boundaryCount, s.labelMode, s.markingColour, status);
            if (status > 0) return Step::fail;
        }
    }
    // The 12 is the key width ASCRDR stores. Layer 0 is allowed for this list and refused for the
    // project table below.
    if (m.boundaryCount >= 1 && !markKeys(s, ARR::ascirand, m.boundaryCount, 12, kBoundaryMark, true, status))
        return Step::fail;
    if (s.global) {
        m.asciRows = 0;
        m.asciWidth = 14;
        if (m.chosen(27) && !m.asciTablePath.empty()) {
            ASCRDI(m.asciTablePath, m.asciRows, m.asciWidth, status);
            if (status > 0) return Step::fail;
        }
    }
    // The key column is as wide as the texts, so the measured width is passed on and not the key's
    // own length.
    if (m.asciRows >= 1 && !markKeys(s, ARR::asciread, m.asciRows, m.asciWidth, kProjectMark, false, status))
        return Step::fail;
    return Step::next;
}

// 8. The cell edges and whether anything of the grid is seen.
Step findEdges(LabelReading& s, int32_t&) {
    const GRID::GridDescription& d = s.d;
    auto gxAt = [&](int32_t i) { return d.gx[static_cast<size_t>(std::clamp(i, 1, GRID::kLines))] / 100.0; };
    auto gyAt = [&](int32_t j) { return d.gy[static_cast<size_t>(std::clamp(j, 1, GRID::kLines))] / 100.0; };
    // One place less than the limit, because c columns need c + 1 edges.
    s.shownColumns = std::min(s.columns, kEdges - 1);
    s.shownRows = std::min(s.rows, kEdges - 1);
    if (s.global) {
        for (int32_t k = 0; k <= s.shownColumns; ++k) s.e.push_back(gxAt(k + 1));
        for (int32_t k = 0; k <= s.shownRows; ++k) s.f.push_back(gyAt(k + 1));
    } else {
        if (s.grid < 1 || s.grid > GRID::kMagnifiers) return Step::stop;
        const GRID::Magnifier& a = d.magnifier[static_cast<size_t>(s.grid)];
        // A magnifier that is not defined or has no cells ends the call quietly.
        if (!a.exists() || a.nc <= 0 || a.nr <= 0) return Step::stop;
        s.code = a.code;
        for (int32_t k = 0; k <= s.shownColumns; ++k)
            s.e.push_back(gxAt(a.i1) + k * (gxAt(a.i2 + 1) - gxAt(a.i1)) / a.nc);
        for (int32_t k = 0; k <= s.shownRows; ++k)
            s.f.push_back(gyAt(a.j1) + k * (gyAt(a.j2 + 1) - gyAt(a.j1)) / a.nr);
    }
    const TableReading& in = s.in;
    // An empty window shows no cell. Otherwise the search stops at the first cell that is seen,
    // which is enough to justify reading the table.
    if (in.xmin < in.xmax && in.ymin < in.ymax) {
        for (int32_t j = 1; j <= s.shownRows && !s.visible; ++j)
            for (int32_t i = 1; i <= s.shownColumns && !s.visible; ++i) s.visible = s.taken(i, j);
    }
    return Step::next;
}

// 9. The key and text rows of a label list, once for the table.
bool readRows(std::string_view array, int32_t count, size_t width, std::vector<std::pair<std::string, std::string>>& rows,
              int32_t& status) {
    const int32_t index = MEMNR(array);
    // The rows are copied once into plain memory, since composeLabel searches them again for
    // marked records. A missing array gives no rows and is no failure.
    for (int32_t r = 1; index != 0 && r <= count; ++r) {
        std::string key(width, ' '), text(width, ' ');
        MEMRC2(index, key, 1, 1, r, r, status);
        if (status <= 0) MEMRC2(index, text, 2, 2, r, r, status);
        if (status > 0) {
            DBASE::DBDISCARD();
            return false;
        }
        rows.emplace_back(key, text);
    }
    return true;
}

// 9. The arrays of the grid go; the table, when the grid is seen.
Step openTable(LabelReading& s, int32_t& status) {
    const TableReading& in = s.in;
    const std::string suffix = s.global ? std::string() : s.code;
    s.asciName = ARR::gridName(ARR::FAMILY::asci, suffix);
    s.colaName = ARR::gridName(ARR::FAMILY::cola, suffix);
    s.colbName = ARR::gridName(ARR::FAMILY::colb, suffix);
    s.colmName = ARR::gridName(ARR::FAMILY::colm, suffix);
    // Dropped before the visibility test, so a grid that has moved out of the window keeps no
    // labels or colours from an earlier reading.
    if (!drop(s.asciName, status) || !drop(s.colaName, status) || !drop(s.colbName, status)) return Step::fail;
    if (!s.visible) return Step::stop;
    int32_t which = 0, found = 0;
    TLV::DBOPENP(in.path, in.second, which, found, status);
    if (status > 0) return Step::fail;
    if (found == 0) return Step::stop;
    s.tablePath = FIXEDTEXT::trimRight(which == 0 ? in.path : in.second);
    MEMDEF(s.asciName, MEMORYMOD::kCharacter, 32, s.columns, s.rows, s.layers, 0, s.labels, status);
    if (status > 0) {
        DBASE::DBDISCARD();
        return Step::fail;
    }
    // The labels are gathered in one text of 32 characters per cell and stored together at the
    // end; cells without a record stay blank.
    s.texts.assign(s.cells * 32, ' ');
    TLV::GEOWORK("Read " + shownTableName(in.prefix, s.grid, s.code), 0.0f);
    s.fields.emplace();
    s.labelLength = 0;
    const LabelMenu& m = s.m;
    if (m.chosen(25) && m.boundaryCount >= 1) {
        if (!readRows(ARR::ascirand, m.boundaryCount, 12, s.boundaryRows, status)) return Step::fail;
        // Without trailing blanks the length tells composeLabel how far the next part has to move.
        for (auto& row : s.boundaryRows) row.second = FIXEDTEXT::trimRight(row.second);
    }
    if (m.chosen(27) && m.asciRows >= 1) {
        if (!readRows(ARR::asciread, m.asciRows, static_cast<size_t>(m.asciWidth), s.asciRows, status))
            return Step::fail;
        for (auto& row : s.asciRows)
            if (row.first[0] == ' ' && s.d.layoutKind == 1) row.first[0] = '0';
    }
    // The length of code, column, row and layer without the colours behind them: 1 + 3 + 3 + 2 =
    // 9, or 10 with a two-character code.
    s.keyCompare = s.d.layoutKind == 1 ? 9 : 10;
    return Step::next;
}

// What one record holds for its label.
struct LabelRecord {
    explicit LabelRecord(const std::string& t) : text(t) {}
    // Refers to the record's text without copying it, so the object must not outlive the reading
    // of that record.
    const std::string& text;
    size_t at = 0;
    bool thick = false;
    int32_t kop = 0;
    float m1 = 0.0f, m2 = 0.0f, m3 = 0.0f;
    std::string key;
    uint8_t mark = 0;
};

// 10. The colours a record's row of the project ASCII table sets, and its text.
void putAsciRow(LabelReading& s, const LabelRecord& r, std::string& label, int32_t& position) {
    const TableReading& in = s.in;
    for (const auto& [rowKey, rowText] : s.asciRows) {
        if (rowKey.compare(0, s.keyCompare, r.key, 0, s.keyCompare) != 0) continue;
        // Fitting to 14 guarantees that both colour places exist. In layout 1 the row key "0 12  7
        // 3 4 2" holds background 4 in its tenth and eleventh characters and foreground 2 in the
        // next two.
        const std::string full = FIXEDTEXT::fit(rowKey, 14);
        const std::string bg = full.substr(s.keyCompare, 2), fg = full.substr(s.keyCompare + 2, 2);
        int32_t value = 0, flag = 0;
        if (!FIXEDTEXT::isBlank(bg)) {
            std::string t = bg;
            TLV::GEOINT(t, value, flag);
            // The colour arrays hold one byte per cell, so the number is limited to that range
            // instead of wrapping round.
            in.background[r.at] = static_cast<int8_t>(std::clamp(value, -128, 127));
            s.backgroundSet = true;
        }
        if (!FIXEDTEXT::isBlank(fg)) {
            std::string t = fg;
            TLV::GEOINT(t, value, flag);
            in.foreground[r.at] = static_cast<int8_t>(std::clamp(value, -128, 127));
            s.foregroundSet = true;
        }
        const int32_t w = s.m.widths[26];
        place(label, position, FIXEDTEXT::fit(rowText, static_cast<size_t>(std::max(w, 0))));
        position += w;
        // Only the first row that matches a cell counts.
        break;
    }
}

// 10. The label of one record, part by part as the menu's choice orders
// them, and the colours it sets.
std::string composeLabel(LabelReading& s, const LabelRecord& r) {
    const TableReading& in = s.in;
    const LabelMenu& m = s.m;
    const LabelFields& fl = *s.fields;
    const std::string& text = r.text;
    const bool thick = r.thick;
    std::string label(32, ' ');
    // Counts from 1 and may run past 32; place then drops what no longer fits.
    int32_t position = 1;
    auto put = [&](std::string_view part, int32_t advance) {
        place(label, position, part);
        position += advance;
    };
    // A field's last places, and a blank after them; a value wider than
    // its places moves the parts after it on.
    auto putLast = [&](const std::string& field, int32_t places) {
        // Layer 3 in two places is written as " 3" and moves the position by 3; layer 101 stays
        // whole and moves it by 4.
        const std::string part = lastOf(field, static_cast<size_t>(places));
        put(part, std::max(places, static_cast<int32_t>(part.size())) + 1);
    };
    auto of = [&](const Field& f) { return fieldOf(text, f.at, f.width); };
    auto colourOf = [&](const Field& f) {
        std::string t = lastOf(of(f), 2);
        int32_t value = 0, flag = 0;
        TLV::GEOINT(t, value, flag);
        return static_cast<int8_t>(std::clamp(value, -128, 127));
    };
    for (const int32_t k : m.choice) {
        switch (k) {
            // Most parts need a positive thickness. Those for entries 19, 25 and 27 do not, so a
            // cell without thickness can still show its asci text and its list labels.
            case 1: if (thick) putLast(of(fl.mg), 2); break;
            case 2: if (thick) putLast(of(fl.zu), 6); break;
            case 3: case 4: case 5: if (thick) putLast(of(fl.m[k - 3]), 5); break;
            case 6:
                if (thick) {
                    // In its five places, with fewer decimals (a model 1,000 m thick).
                    put(NUMBERFIT::fixedOrExponent(static_cast<double>(r.m1 + r.m2 + r.m3), 5, 1).text, 6);
                }
                break;
            case 7: case 8: case 9:
                if (thick) {
                    const std::string kf = lastOf(of(fl.kf[k - 7]), 3), ke = lastOf(of(fl.ke[k - 7]), 3);
                    // A two-place exponent drops its leading blank: "2.5" and " -4" give "2.5-4"
                    // and an advance of 6. With "-10" the part is one character longer and so is
                    // the advance.
                    const bool wide = ke[0] != ' ';
                    put(kf + (wide ? ke : ke.substr(1)), wide ? 7 : 6);
                }
                break;
            case 10: if (thick) putLast(of(fl.gwr), 4); break;
            case 11: if (thick) putLast(of(fl.han), 6); break;
            case 12: case 13: case 14: if (thick) putLast(of(fl.bil[k - 12]), 4); break;
            case 15: if (thick) putLast(of(fl.isot), 2); break;
            case 16:
                if (thick && fl.colb.present()) {
                    in.background[r.at] = colourOf(fl.colb);
                    // Noted so that storeArrays makes a colour array only when some record really
                    // set a colour.
                    s.backgroundSet = true;
                }
                break;
            case 17:
                if (thick && fl.cola.present()) {
                    in.foreground[r.at] = colourOf(fl.cola);
                    s.foregroundSet = true;
                }
                break;
            case 18:
                if (thick && fl.w.present()) {
                    // Reaches from the start of w to the end of wexp, so the part is left out only
                    // when number and exponent are both blank. It relies on wexp standing behind w
                    // in the record.
                    const int32_t span = fl.wexp.present() ? fl.wexp.at + fl.wexp.width - fl.w.at : fl.w.width;
                    if (!FIXEDTEXT::isBlank(fieldOf(text, fl.w.at, span))) {
                        std::string x = fl.wexp.present() ? lastOf(of(fl.wexp), 3) : std::string(3, ' ');
                        if (x == "  0") x = "   ";
                        if (!FIXEDTEXT::isBlank(x)) {
                            // An exponent of "  4" becomes "E+4" and " -4" becomes "E-4"; one that
                            // fills its three places is kept as it is, and 0 is not shown. With
                            // the seven places of the number the part has ten characters and a
                            // blank after it.
                            if (x[0] == ' ' && x[1] == ' ') x = "E+" + x.substr(2);
                            else if (x[0] == ' ') x = "E" + x.substr(1);
                        }
                        put(lastOf(of(fl.w), 7) + x, 11);
                    }
                }
                break;
            case 19:
                if (fl.asci.present()) {
                    const int32_t w = m.widths[18];
                    // Nothing but the asked width limits this text, so it is cut there even when
                    // the field is longer.
                    put(FIXEDTEXT::fit(of(fl.asci), static_cast<size_t>(w)), w + 1);
                }
                break;
            case 20: if (thick && fl.gwl.present()) put(firstOf(of(fl.gwl), 4), 5); break;
            case 21: if (thick && fl.boden.present()) put(firstOf(of(fl.boden), 4), 5); break;
            case 22: if (thick && fl.isoth.present()) put(firstOf(of(fl.isoth), 2), 3); break;
            case 23: if (thick && fl.gel.present()) put(firstOf(of(fl.gel), 6), 7); break;
            case 24: case 26:
                if (thick) {
                    in.background[r.at] =
                        m.extentColour <= 9 ? static_cast<int8_t>(m.extentColour) : couplingColour(r.kop);
                    s.backgroundSet = true;
                    // Two blanks and a key of ten characters fill 12 places, and the 13th is the
                    // blank before the next part; the rest of the key is padding.
                    if (k == 26) put("  " + r.key, 13);
                }
                break;
            case 25:
                // The mark saves searching the list for cells that have no boundary condition.
                if ((r.mark & kBoundaryMark) != 0) {
                    for (const auto& [rowKey, rowLabel] : s.boundaryRows) {
                        // A part that starts at 28 with five places ends exactly at 32, so no
                        // further one is begun after that. Several conditions of one cell are
                        // written one behind the other.
                        if (position > 28) break;
                        if (rowKey != r.key) continue;
                        put(rowLabel, std::min(static_cast<int32_t>(rowLabel.size()), 5));
                    }
                }
                break;
            case 27:
                if ((r.mark & kProjectMark) != 0) putAsciRow(s, r, label, position);
                break;
            default: break;
        }
    }
    return label;
}

// 10. One record: its cell, when seen, takes its label.
bool takeRecord(LabelReading& s, const std::string& text, bool end, int32_t& status) {
    const TableReading& in = s.in;
    const LabelFields& fl = *s.fields;
    int32_t is = 0, jz = 0, mg = 0;
    LabelRecord r(text);
    bool bad[7] = {};
    TLV::DBINT(text, "is", is, bad[0]);
    TLV::DBINT(text, "jz", jz, bad[1]);
    TLV::DBINT(text, "mg", mg, bad[2]);
    TLV::DBREA(text, "m1", r.m1, bad[3]);
    if (fl.hasM2) TLV::DBREA(text, "m2", r.m2, bad[4]);
    if (fl.hasM3) TLV::DBREA(text, "m3", r.m3, bad[5]);
    if (fl.hasKop) TLV::DBINT(text, "kop", r.kop, bad[6]);
    if (std::any_of(std::begin(bad), std::end(bad), [](bool b) { return b; })) {
        // The failure may come with the last record, when the table is closed already; only an
        // open one is discarded.
        if (!end) DBASE::DBDISCARD();
        CatValues v;
        v.a(s.tablePath.substr(0, std::min<size_t>(64, s.tablePath.size())), 64);
        CATMESS("TALVERON", 20, v, status);
        return false;
    }
    // Records of hidden layers, outside the grid or not seen are no failure, and the reading goes
    // on. The range test has to come before cellAt, which computes its index without checking.
    if (is < 1 || is > s.columns || jz < 1 || jz > s.rows || mg < 1 || mg > s.layers || !in.flags->shown(s.grid, mg) ||
        !s.taken(is, jz))
        return true;
    r.at = s.cellAt(is, jz, mg);
    r.thick = r.m1 + r.m2 + r.m3 > 0.0f;
    // The section needs a positive m1, not merely a positive sum, because its top is formed from
    // the bottom and m1.
    if (in.section != nullptr && r.m1 > 0.0f) storeSection(*in.section, text, r.at, r.m1, in.lowest, in.highest);
    r.key = recordKey(s.d.layoutKind, fieldOf(text, fl.lupe.at, fl.lupe.width), fl.lupe.present(), is, jz, mg);
    r.mark = static_cast<uint8_t>(s.markAt(is, jz, mg));
    const std::string label = composeLabel(s, r);
    // Exactly 32 characters are exchanged, so the places of the other cells do not move. A later
    // record of the same cell replaces the earlier label.
    s.texts.replace(r.at * 32, 32, label);
    // The longest label without trailing blanks becomes the length given back for this grid.
    s.labelLength = std::max(s.labelLength, static_cast<int32_t>(FIXEDTEXT::trimRight(label).size()));
    return true;
}

// 10. The records.
Step readRecords(LabelReading& s, int32_t& status) {
    const int32_t records = std::max(DBASE::TABLE.recordCount, 1);
    const auto take = [&](const std::string& text, bool end) { return takeRecord(s, text, end, status); };
    return eachRecord(records, take, status) ? Step::next : Step::fail;
}

// 11. The arrays of the grid.
Step storeArrays(LabelReading& s, int32_t& status) {
    const TableReading& in = s.in;
    const int32_t columns = s.columns, rows = s.rows, layers = s.layers;
    MEMWTC(s.labels, s.texts, status);
    if (status > 0) return Step::fail;
    // The caller's work arrays may be larger than the grid, so only its own cells are passed on.
    if (s.foregroundSet && !storeColours(s.colaName, columns, rows, layers, in.foreground.first(s.cells), status))
        return Step::fail;
    if (s.backgroundSet && !storeColours(s.colbName, columns, rows, layers, in.background.first(s.cells), status))
        return Step::fail;
    // Only layers from 1 on are looked at, since a mark on layer 0 has no cell of its own in the
    // colour array. In a section view the unmarked cells get colour class 0 as well.
    if (s.markingColour > 0) {
        std::vector<int8_t> marked(s.cells, 0);
        for (int32_t k = 1; k <= layers; ++k)
            for (int32_t j = 1; j <= rows; ++j)
                for (int32_t i = 1; i <= columns; ++i)
                    if ((static_cast<uint8_t>(s.markAt(i, j, k)) & kBoundaryMark) != 0)
                        marked[s.cellAt(i, j, k)] = static_cast<int8_t>(s.markingColour);
        if (!storeColours(s.colmName, columns, rows, layers, marked, status)) return Step::fail;
        // The section's cells take the marking colour as their colour class.
        if (in.section != nullptr && in.section->allocated)
            for (size_t c = 0; c < s.cells && c < in.section->colb.size(); ++c) in.section->colb[c] = marked[c];
    }
    return Step::next;
}

}  // namespace

// Call it for grid 0 first and for the magnifiers afterwards, with the same menu still in place.
// After a positive status the outputs may be partly filled.
void ASCRDA(const TableReading& in, int32_t& labelLength, int32_t& labelMode, int32_t& markingColour,
            int32_t& status) {
    status = 0;
    LabelReading s(in, labelLength, labelMode, markingColour);
    // Done before the first step, so a call that ends early leaves an empty section and not the
    // values of an earlier one.
    if (in.section != nullptr) in.section->allocate(s.columns, s.rows, s.layers);
    if (s.global) chooseLabels(in, labelLength, labelMode);
    // The order is fixed by what the steps leave behind: sizes before marks, edges before the
    // visibility test in openTable, the open table before its records. A quiet stop skips the
    // remaining steps and keeps status as it is.
    const Step ended = TLV::runSteps(s, status,
                                     {clearColours, markLabelled, findEdges, openTable, readRecords, storeArrays});
    if (ended == Step::fail) {
        if (status <= 0) status = 1;
        CATERR("ascrda");
    }
}

}  // namespace SAVEDMAPS

// Registers the reset of the static menu, which otherwise keeps its answers for the whole program
// run.
VELDRA_SUBSYSTEM(toolbox_parameter_labels, SAVEDMAPS::resetLabelMenu)
