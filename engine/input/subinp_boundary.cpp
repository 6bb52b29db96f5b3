/*
 * Turns table fields into fixed 12-character boundary names, finds those names among the stored
 * ones, and feeds the rows of a boundary table and its extension to a callback. The name builders
 * share one layout, and NameIndex pairs a hash lookup with a linear scan for names that repeat.
 * Unit factors, record length and time conversion come from the global run settings, so these must
 * be set before the helpers are called. A status above 0 means failure and ends the work at hand.
 */
#include "subinp_boundary.h"

#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "subinp.h"
#include "subinp_fields.h"

namespace BOUNDARY {

std::string stem(std::string_view name) {
    return FIXEDTEXT::fit(name.substr(0, std::min<size_t>(name.size(), 3)), 3);
}

namespace {

// The layout is stem at offsets 0 to 2, code at 3 and blanks from 4 to 11. The callers overwrite
// parts of those eight blanks in place, so the length must already be kNameLength here.
std::string prefix(std::string_view stemText, char code) {
    std::string name = stem(stemText);
    name += code;
    name.resize(kNameLength, ' ');
    return name;
}

}  // namespace

// Stem "RIV", a blank code, column 12, row 7 and layer 3 give "RIV  12  7 3". The cell text fills
// offsets 4 to 11 exactly.
std::string cellName(std::string_view stemText, char code, int32_t is, int32_t jz, int32_t mg) {
    std::string name = prefix(stemText, code);
    name.replace(4, 8, CELLKEY::cell(is, jz, mg));
    return name;
}

// Offsets 10 and 11 keep the blanks from prefix, so the name holds no layer.
std::string wellName(std::string_view stemText, char code, int32_t is, int32_t jz) {
    std::string name = prefix(stemText, code);
    CELLKEY::put(name, 4, is, CELLKEY::kColumnPlaces);
    CELLKEY::put(name, 7, jz, CELLKEY::kRowPlaces);
    return name;
}

std::string partName(std::string_view stemText, char code, int32_t is, int32_t jz, int32_t mg,
                     bool withCell) {
    std::string name = prefix(stemText, code);
    if (!withCell) return name;
    name.replace(4, 8, CELLKEY::cell(is, jz, mg, true));
    return name;
}

std::string headName(std::string_view stemText) {
    return FIXEDTEXT::fit(stem(stemText), kNameLength);
}

// ---------------------------------------------------------------------------

std::vector<std::string> namedTexts(std::string_view name, int32_t& status) {
    std::vector<std::string> texts;
    const int32_t index = MEMNR(name);
    // An absent array and a failed read both return an empty list; only status tells them apart.
    if (index == 0) return texts;
    int32_t length = 0;
    int32_t d[4] = {0, 0, 0, 0};
    MEMDIM(index, length, d[0], d[1], d[2], d[3], status);
    if (status > 0 || d[0] < 1 || length < 1) return texts;
    // The elements are read in one go into a single buffer, element after element, and cut apart
    // below at multiples of length. Blanks that pad an element stay in its text.
    std::string text(static_cast<size_t>(d[0]) * static_cast<size_t>(length), ' ');
    MEMRC1(index, text, 1, d[0], status);
    if (status > 0) return texts;
    texts.reserve(static_cast<size_t>(d[0]));
    for (size_t j = 0; j < static_cast<size_t>(d[0]); ++j)
        texts.push_back(text.substr(j * static_cast<size_t>(length), static_cast<size_t>(length)));
    return texts;
}

// When the read fails, the names and the table of an earlier load stay as they were.
void NameIndex::load(int32_t& status) {
    std::vector<std::string> names = namedTexts(ARR::georbn, status);
    if (status > 0) return;
    assign(std::move(names));
}

void NameIndex::assign(std::vector<std::string> names) {
    names_ = std::move(names);
    // Sized so that the names fit without a growth of the table (which
    // grows past 7 tenths of its slots, and takes 1.3 times the count given).
    HASH_TABLE_INSTRUCTION::INITALIZE_HASH(hash_, std::max<int32_t>(size() + size() / 10 + 1, 1));
    // Runs backwards so that the lowest position is stored last and wins: for a name at 2 and 5,
    // the 5 is entered first and then replaced by 2. find relies on this.
    for (int32_t j = size(); j >= 1; --j) HASH_TABLE_INSTRUCTION::SET_STR_INT_HASH(hash_, name(j), j);
}

// The range is clamped to the existing names, so an empty index or a reversed range gives 0.
int32_t NameIndex::find(std::string_view key, int32_t first, int32_t last) const {
    first = std::max(first, 1);
    last = std::min(last, size());
    if (first > last) return 0;
    bool missing = true;
    int32_t j = 0;
    HASH_TABLE_INSTRUCTION::GET_STR_INT_HASH(hash_, key, j, &missing);
    if (missing) return 0;
    if (j >= first && j <= last) return j;
    // j is the lowest position of the name, so if it lies past last, no other occurrence can be in
    // the range.
    if (j > last) return 0;
    // The name occurs before the range as well: look for it in the range.
    const std::string_view wanted = FIXEDTEXT::trimmedView(key);
    // Reached only when the first occurrence is before the range. With a name at 2 and 5 and a
    // range of 4 to 6, the table gives 2 and this scan finds 5.
    for (int32_t k = first; k <= last; ++k)
        if (FIXEDTEXT::trimmedView(name(k)) == wanted) return k;
    return 0;
}

// Compares characters exactly, so blanks in start count, unlike the trimmed comparison in find. An
// empty start matches the first name of the range.
int32_t NameIndex::findPrefix(std::string_view start, int32_t first, int32_t last) const {
    first = std::max(first, 1);
    last = std::min(last, size());
    for (int32_t k = first; k <= last; ++k)
        if (name(k).compare(0, start.size(), start) == 0) return k;
    return 0;
}

// ---------------------------------------------------------------------------

int32_t recordWords() {
    // With nrho 0 the length is 15, with 3 it is 17. Reading and writing both use this length, so
    // nrho must not change while records are in use.
    return 14 + std::max(RUN.control.transport.nrho, 1);
}

void readRecord(int32_t georbg, int32_t j, std::vector<int32_t>& record, int32_t& status) {
    record.assign(static_cast<size_t>(recordWords()), 0);
    MEMRI2(georbg, record, 1, recordWords(), j, j, status);
}

// record must hold at least recordWords() words, as readRecord leaves it.
void writeRecord(int32_t georbg, int32_t j, const std::vector<int32_t>& record, int32_t& status) {
    MEMWI2(georbg, record, 1, recordWords(), j, j, status);
}

double rateFactor() {
    return timeUnitFactor(MODEL_TIME.flowUnit);
}

double concentrationFactor() {
    switch (MODEL_TIME.densityUnit) {
        case 1:
        case 2:
        case 5:
        case 6:
            return 1.0;
        case 3:
            return 0.001;
        case 4:
            return 0.000001;
        default:
            return 0.0;
    }
}

float modelTime(double value, std::string_view date) {
    // Unit 6 is calendar time: only date counts and value is ignored. For the other units it is
    // the reverse.
    if (MODEL_TIME.timeUnit == 6) {
        std::string text = FIXEDTEXT::fit(date, 10);
        float time = 0.0f;
        GEODAT(text, time, 1);
        return time;
    }
    // The product is formed in double and narrowed to float once, at the end.
    return static_cast<float>(value * timeUnitFactor(MODEL_TIME.timeUnit));
}

bool validDate(std::string_view date) {
    std::string text = FIXEDTEXT::fit(date, 10);
    if (FIXEDTEXT::isBlank(text)) return false;
    double absolute = 0.0;
    GEODAD(text, absolute, 1);
    // A conversion result of 0 stands for no valid date.
    return absolute != 0.0;
}

double scaled(double value, int32_t exponent) {
    return exponent == 0 ? value : value * std::pow(10.0, exponent);
}

// ---------------------------------------------------------------------------

void READBOUNDARYROWS(std::string_view routine, int32_t entry, std::span<const FieldRequest> fields,
                      const std::function<void(RowKind kind, int32_t& status)>& row, int32_t& status) {
    status = 0;
    InputTable table = tableOfEntry(routine, entry);
    table.stream = true;
    // Comes before the copy below, so that the extension carries the same field requests and the
    // stream setting.
    INPUTFIELDS::request(table, fields);
    // The extension of a standard table of the data folder.
    InputTable extension = table;
    int32_t extensionRows = 0;
    const size_t cut = table.path.find("rast.dbf");
    if (!table.shared && cut != std::string::npos) {
        // A path ending in "xrast.dbf" becomes one ending in "xrexp.dbf". From here on an empty
        // extension.path means that there is no extension to read.
        extension.path = table.path.substr(0, cut) + "rexp.dbf";
        // Its refusals name the extension by its own name.
        const size_t named = extension.name.find("rast.dbf");
        if (named != std::string::npos) extension.name = extension.name.substr(0, named) + "rexp.dbf";
        if (TABLEEXISTS(extension.path, status)) {
            // Opened ahead of time only for its record count, which the progress line needs before
            // the first table is read. The count is taken before the close, and the close comes
            // before pass opens the tables in turn.
            DBASE::DBOPEN(extension.path, status);
            if (status > 0) {
                CATERR(routine);
                return;
            }
            extensionRows = DBASE::TABLE.recordCount;
            DBASE::DBCLOS(status);
            if (status > 0) {
                CATERR(routine);
                return;
            }
        } else if (status > 0) {
            CATERR(routine);
            return;
        } else {
            extension.path.clear();
        }
    } else {
        extension.path.clear();
    }
    // Reads one table from open to close. Rejected rows reach the callback too, so row has to look
    // at kind before it uses the fields.
    auto pass = [&](InputTable& t) {
        TABLEOPEN(t, status);
        if (status > 0) return;
        for (int32_t i = 1; i <= t.records; ++i) {
            const RowKind kind = TABLEROW(t, i, status);
            if (status > 0) return;
            if (kind == RowKind::Template) continue;
            row(kind, status);
            if (status > 0) {
                TABLEABANDON();
                CATERR(routine);
                return;
            }
            // A status below 0 left by row does not stop the reading and is cleared before the
            // next row.
            status = 0;
        }
        TABLECLOSE(t, status);
    };
    // Both tables count on in one progress line.
    table.progressAfter = extension.path.empty() ? 0 : extensionRows;
    pass(table);
    if (status > 0 || extension.path.empty()) return;
    // Set after the first pass, once table.records is known, so that the extension's progress
    // continues from there.
    extension.progressBefore = table.records;
    pass(extension);
}

// During the second pass the answer concerns the extension, so one obtained for the first table
// should not be carried over.
bool boundaryTableHas(std::string_view field) {
    return DBASE::DBFIELDL(field) > 0;
}

void defineReals(std::string_view name, std::span<const float> values, int32_t& status) {
    int32_t index = MEMNR(name);
    if (values.empty()) {
        // Removing the old array keeps values of an earlier definition from being taken for
        // current ones. If there is none, nothing happens and status stays unchanged.
        if (index > 0) MEMDEL(index, status);
        return;
    }
    MEMDEF(name, 4, 4, static_cast<int32_t>(values.size()), 0, 0, 0, index, status);
    if (status > 0) return;
    MEMWTR(index, values, status);
}

void defineIntegers(std::string_view name, std::span<const int32_t> values, int32_t& status) {
    int32_t index = MEMNR(name);
    if (values.empty()) {
        if (index > 0) MEMDEL(index, status);
        return;
    }
    // index is set by the definition and used by the write below, so the write must not run after
    // a failed definition.
    MEMDEF(name, 3, 4, static_cast<int32_t>(values.size()), 0, 0, 0, index, status);
    if (status > 0) return;
    MEMWTI(index, values, status);
}

}  // namespace BOUNDARY
