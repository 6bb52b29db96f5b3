#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/console.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/parallel.h"
#include "foundation/base/routine.h"
#include "subinp.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "build_input.h"
#include "field_ranges.h"
#include "input_walk.h"
#include "keyword_ranges.h"
#include "subinp_handlers.h"
#include "foundation/base/messagepath.h"

namespace {

int32_t g_warnings = 0;
// Those of them that let the run go on (INPWARGOESON).
int32_t g_goingOn = 0;
// While a note of a whole table is shown: no record line.
bool g_wholeTable = false;

constexpr int32_t kWarningLimit = 100;

// Notes the open table for the watch over unread fields (below).
void watchOpenTable(std::string_view name, std::span<const std::string_view> known,
                    std::span<const std::string> unused, int32_t requested);


}  // namespace

void TABLEABANDON() {
    if (DBASE::TABLE.state != DBASE::kStateOpen) return;
    int32_t ignored = 0;
    DBASE::DBCLOS(ignored);
}

bool TABLEEXISTS(std::string_view path, int32_t& status, int32_t message) {
    std::error_code ec;
    const auto st = std::filesystem::status(std::string(path), ec);
    if (ec && st.type() != std::filesystem::file_type::not_found) {
        SPOOLPATHERROR(message, path, status);
        return false;
    }
    if (std::filesystem::exists(st)) return true;
    // A table whose name differs only in case counts: the opener finds it.
    return DBASE::TABLEPATH(path, false) != FIXEDTEXT::trimRight(path);
}

void SPOOLPATHERROR(int32_t message, std::string_view path, int32_t& status) {
    CatValues values;
    values.a(shortenedPath(path), 64);
    CATMESS("SPOOL", message, values, status);
    if (status == 0) status = 4;
}

std::string readCaption(std::string_view name, bool shared) {
    if (shared) return FIXEDTEXT::fit("Read " + FIXEDTEXT::trimRight(name) + " (path)", 32);
    return FIXEDTEXT::fit("Read " + FIXEDTEXT::fit(name, 12), 32);
}

InputTable tableAt(std::string_view routine, std::string_view path, std::string_view name, bool shared) {
    InputTable t;
    t.routine = std::string(routine);
    t.path = FIXEDTEXT::trimRight(path);
    t.name = FIXEDTEXT::trimRight(name);
    // A table the folder holds under another case of its name (the opener
    // finds it) is named in the messages as the folder holds it.
    const std::string found = DBASE::TABLEPATH(t.path, false);
    const size_t cut = found.find_last_of('/');
    const std::string file = cut == std::string::npos ? found : found.substr(cut + 1);
    if (found != t.path && FIXEDTEXT::lowerCopy(file) == FIXEDTEXT::lowerCopy(t.name)) t.name = file;
    t.shared = shared;
    return t;
}

InputTable tableOfEntry(std::string_view routine, int32_t entry) {
    const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(std::clamp(entry, 1, kSpoolSlots))];
    return tableAt(routine, entryTablePath(entry), e.table, e.sw[0] != 'r');
}

std::string entryTablePath(int32_t k) {
    const SpoolEntry& e = SPOOL_TABLE[static_cast<size_t>(std::clamp(k, 1, kSpoolSlots))];
    const std::string& folder = e.sw[0] == 'r' ? MODEL_SPOOL.dataFolder : MODEL_SPOOL.sharedFolder;
    return folder + INSTALL.pathSeparator + FIXEDTEXT::trimRight(e.table);
}

void REQUESTFIELD(InputTable& table, int32_t slot, const FieldRequest& field) {
    if (slot < 1 || slot > DBASE::kMaxRequests) return;
    DBASE::Request& r = DBASE::REQUEST[static_cast<size_t>(slot)];
    r.name = std::string(field.name);
    r.type = field.type;
    r.required = field.required;
    if (field.name == "com") {
        table.comSlot = slot;
    } else if (table.comSlot == slot) {
        table.comSlot = 0;
    }
    table.fields = std::max(table.fields, slot);
}

void REQUESTFIELDS(InputTable& table, std::initializer_list<FieldRequest> fields) {
    table.fields = 0;
    table.comSlot = 0;
    int32_t slot = 0;
    for (const FieldRequest& f : fields) REQUESTFIELD(table, ++slot, f);
}

void TABLEOPEN(InputTable& table, int32_t& status) {
    table.rejected = 0;
    table.templates = 0;
    table.records = 0;
    // A row of the control data set that gives its value in the row (its
    // switch blank) names no table: a keyword that reads a table is refused
    // by its switch, before a folder is opened as a table.
    if (FIXEDTEXT::isBlank(table.name) && !INPUTPLACE().keyword.empty() && INPUTPLACE().record > 0) {
        INPWAR(525, CatValues(), "jnr",
               INSTALL.language == 1 ? "r, the keyword reads a table"
                                     : "r, das Schl\xFCsselwort liest eine Tabelle",
               status);
        status = std::max(status, 4);
        CATERR(table.routine);
        return;
    }
    if (table.stream) {
        DBASE::DBOPENR_STREAM(table.path, status);
    } else {
        DBASE::DBOPEN(table.path, status);
    }
    if (status > 0) {
        CATERR(table.routine);
        return;
    }
    TABLECONTINUE(table);
    if (!table.quiet && table.progressBefore == 0) GEOWORK(table.caption, 0.0f);
}

namespace {

// The file name of a table: its name, else the part of its path behind the
// last folder separator.
std::string_view fileNameOf(const InputTable& table) {
    std::string_view name = table.name;
    if (name.empty()) {
        name = table.path;
        const size_t cut = name.find_last_of(INSTALL.pathSeparator);
        if (cut != std::string_view::npos) name = name.substr(cut + 1);
    }
    return name;
}

}  // namespace

void TABLECONTINUE(InputTable& table) {
    table.records = DBASE::TABLE.recordCount;
    table.fieldsChecked = false;
    // The caption shows the file name behind the last folder separator.
    table.caption = readCaption(fileNameOf(table), table.shared);
    PLACETABLE(fileNameOf(table), 0);
    watchOpenTable(fileNameOf(table), table.known, table.unused, table.fields);
}

void TABLEPROGRESS(InputTable& table, int32_t i) {
    const int32_t rows = table.progressBefore + table.records + table.progressAfter;
    const float percent =
        0.1f + 100.0f * static_cast<float>(table.progressBefore + i) / static_cast<float>(std::max(rows, 1));
    // The bar moves by whole per cent: rows of the same per cent change
    // nothing on it, and large tables do not pay for them.
    const int32_t whole = percent < 1000.0f ? static_cast<int32_t>(percent) : 1000;
    if (!table.quiet && whole != table.shownPercent) {
        table.shownPercent = whole;
        GEOWORK(table.caption, percent);
    }
}

bool TABLETEMPLATE(const InputTable& table, std::span<const DBASE::Request> fields) {
    return table.comSlot > 0 && TEMPLATECOMMENT(fields[static_cast<size_t>(table.comSlot)].textValue);
}

int32_t TABLEDATARECORD(const InputTable& table, int32_t ordinal) {
    if (table.comSlot <= 0) return ordinal <= table.records ? ordinal : 0;
    std::string text;
    char flag = ' ';
    int32_t rows = 0;
    for (int32_t i = 1; i <= table.records; ++i) {
        if (!DBASE::DBRECORD(i, text, flag)) return 0;
        if (TEMPLATECOMMENT(DBASE::DBTEXT(text, "com"))) continue;
        if (++rows == ordinal) return i;
    }
    return 0;
}

namespace {

// The fields the reader requires that the table lacks: the first of them
// in the order of the request (the order of the fields on the table's page)
// is refused for the table as a whole, before its first record is read
// (DBOPEN 60, the place naming the table and the field, no record). False
// then, with a positive status.
bool requiredFieldsPresent(const InputTable& table, int32_t& status) {
    // (Looked up in the table's field list itself: the typed read tells the
    // watch over unread fields the names asked for, in their order.)
    const auto inTable = [](std::string_view name) {
        const DBASE::OpenTable& t = DBASE::TABLE;
        for (int32_t j = 1; j <= std::min(t.fieldCount, DBASE::kMaxFields); ++j)
            if (FIXEDTEXT::trimmedView(t.fieldName[static_cast<size_t>(j)]) == FIXEDTEXT::trimmedView(name))
                return true;
        return false;
    };
    for (int32_t k = 1; k <= table.fields; ++k) {
        const DBASE::Request& r = DBASE::REQUEST[static_cast<size_t>(k)];
        if (!r.required || r.name.empty() || inTable(r.name)) continue;
        PLACETABLE(fileNameOf(table), 0);
        CONSOLE::writeLine("");
        ERRORLOGMOD::OUTMESS(placeLine(r.name));
        CatValues values;
        values.a(r.name, 10).a(shortenedPath(DBASE::TABLE.fileName), 64);
        CATMESS("DBOPEN", 60, values, status);
        status = std::max(status, 4);
        // (The check of the table layer's typed read, made before it.)
        CATERR("dbreader");
        return false;
    }
    return true;
}

}  // namespace

RowKind TABLEROW(InputTable& table, int32_t i, int32_t& status) {
    if (!table.fieldsChecked) {
        table.fieldsChecked = true;
        if (!requiredFieldsPresent(table, status)) {
            TABLEABANDON();
            CATERR(table.routine);
            return RowKind::Rejected;
        }
    }
    TABLEPROGRESS(table, i);
    PLACETABLE(fileNameOf(table), i);
    if (table.stream) {
        DBASE::DBREADER_STREAM(i, table.fields, status);
    } else {
        DBASE::DBREADER(i, table.fields, status);
    }
    if (status > 0) {
        // The layer's message names the table; the record it could not
        // read follows.
        ERRORLOGMOD::OUTMESS(placeLine({}, "."));
        TABLEABANDON();
        CATERR(table.routine);
        return RowKind::Rejected;
    }
    if (DBASE::BAD_RECORD != 0) {
        ++table.rejected;
        return RowKind::Rejected;
    }
    if (TABLETEMPLATE(table, DBASE::REQUEST)) {
        ++table.templates;
        return RowKind::Template;
    }
    return RowKind::Use;
}

namespace {

constexpr int32_t kPartsLeast = 2048;      // records for a reading in parts
constexpr int32_t kPartBlock = 256;        // records a part reads at once
constexpr int32_t kPartGrain = 1024;       // records of a part, at least
constexpr int32_t kProgressBlock = 16384;  // records between the progress steps of the rows

// A part's own request entries and block of records.
struct PartBuffers {
    std::vector<DBASE::Request> fields;
    std::vector<char> records;
    int32_t templates = 0;
    // The entries hold a record that the decoder decoded (the readers see
    // them only as constant), so that the next decode keeps the cleared
    // entries of the requests the table has not.
    bool decoded = false;
};

}  // namespace

int32_t TABLEPARTS() {
    return static_cast<int32_t>(std::max<size_t>(PARALLEL::cores(), 1));
}

bool TABLEPLACE(int32_t i, int32_t m, int32_t n, int32_t l, int32_t& is, int32_t& jz, int32_t& mg) {
    if (i < 1 || m < 1 || n < 1 || l < 1) return false;
    const int64_t k = int64_t{i} - 1, columns = int64_t{m} + 1;
    mg = static_cast<int32_t>(k % l) + 1;
    is = static_cast<int32_t>(k / l % columns) + 1;
    const int64_t row = k / l / columns + 1;
    jz = static_cast<int32_t>(std::min<int64_t>(row, INT32_MAX));
    return row <= int64_t{n} + 1;
}

bool TABLEPARTSFIT(const InputTable& table, int32_t first) {
    return table.stream && first >= 2 && table.records - first + 1 >= kPartsLeast && TABLEPARTS() >= 2;
}

bool TABLEINPARTS(InputTable& table, int32_t first, const TableParts& parts, int32_t& status) {
    if (!TABLEPARTSFIT(table, first)) return false;
    const int32_t count = table.records - first + 1;
    DBASE::RecordDecoder decoder;
    if (!decoder.prepare(table.fields)) return false;
    const auto l = static_cast<size_t>(decoder.recordLength());
    // (The affinity is asked once: every loop below has at most as many
    // parts as there are buffers and part states.)
    const int32_t most = parts.most > 0 ? std::min(parts.most, TABLEPARTS()) : TABLEPARTS();
    const auto partsOf = [most](int32_t records) {
        return std::min(PARALLEL::partsFor(static_cast<size_t>(records), kPartGrain), most);
    };
    std::vector<PartBuffers> buffers;
    try {
        buffers.resize(static_cast<size_t>(most));
        for (PartBuffers& b : buffers) {
            b.fields.resize(static_cast<size_t>(table.fields) + 1);
            for (DBASE::Request& q : b.fields) q.textValue.assign(100, ' ');
            b.records.resize(static_cast<size_t>(kPartBlock) * l);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Records from to to - 1 of part p (only the wanted ones with some), each
    // decoded and, unless a template row, given to take(i, fields) until
    // take says no; false when one cannot be read or decoded or take said
    // no. The template rows are counted when all records are walked.
    const auto walk = [&](int32_t p, int32_t from, int32_t to, bool some, auto&& take) {
        PartBuffers& b = buffers[static_cast<size_t>(p)];
        for (int32_t at = from; at < to; at += kPartBlock) {
            int32_t first = 0, n = std::min(kPartBlock, to - at);
            if (some) {
                // Only the stretch of the block from its first wanted record
                // to its last is read.
                while (first < n && !parts.wanted(at + first)) ++first;
                while (n > first && !parts.wanted(at + n - 1)) --n;
                if (first == n) continue;
            }
            if (!decoder.read(at + first, n - first, b.records.data())) return false;
            for (int32_t r = first; r < n; ++r) {
                if (some && r != first && r != n - 1 && !parts.wanted(at + r)) continue;
                if (!decoder.decode(b.records.data() + static_cast<size_t>(r - first) * l, b.fields, b.decoded))
                    return false;
                // (Written once: the parts' buffers lie side by side.)
                if (!b.decoded) b.decoded = true;
                const std::span<const DBASE::Request> fields(b.fields);
                if (TABLETEMPLATE(table, fields)) {
                    if (!some) ++b.templates;
                    continue;
                }
                if (!take(at + r, fields)) return false;
            }
        }
        return true;
    };

    // The test of every record.
    std::atomic<bool> refused{false};
    try {
        PARALLEL::forParts(
            static_cast<size_t>(count), partsOf(count), [&](int32_t p, size_t begin, size_t end) {
                const bool passed =
                    walk(p, first + static_cast<int32_t>(begin), first + static_cast<int32_t>(end), false,
                         [&](int32_t i, std::span<const DBASE::Request> fields) {
                             return !refused.load(std::memory_order_relaxed) && parts.test(i, fields, p);
                         });
                if (!passed) refused.store(true);
            });
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (refused.load()) return false;
    if (parts.between && !parts.between(status)) return false;
    if (status > 0) return true;
    // Without put the test kept what the records give: they are not read
    // again, and the template rows are those the test met.
    const bool again = static_cast<bool>(parts.put);
    const bool some = static_cast<bool>(parts.wanted);
    if (again && !some)
        for (PartBuffers& b : buffers) b.templates = 0;

    // The records, block by block after the progress of the block's records.
    // The test had every record whole: a record that now cannot be read
    // or decoded means that the file changed under the reading, and what it
    // gives is then not known (the reading reports the file's error).
    std::atomic<bool> broken{false};
    for (int32_t at = first; at <= table.records; at += kProgressBlock) {
        const int32_t n = std::min(kProgressBlock, table.records - at + 1);
        for (int32_t i = at; i < at + n; ++i) TABLEPROGRESS(table, i);
        if (!again) continue;
        const auto rows = [&](int32_t p, size_t begin, size_t end) {
            const bool whole = walk(p, at + static_cast<int32_t>(begin), at + static_cast<int32_t>(end), some,
                                    [&](int32_t i, std::span<const DBASE::Request> fields) {
                                        parts.put(i, fields, p);
                                        return true;
                                    });
            if (!whole) broken.store(true);
        };
        try {
            PARALLEL::forParts(static_cast<size_t>(n), partsOf(n), rows);
        } catch (const std::bad_alloc&) {
            // The loop's bookkeeping: the block on this thread.
            rows(0, 0, static_cast<size_t>(n));
        }
    }
    if (broken.load()) {
        TABLEABANDON();
        CatValues values;
        values.a(shortenedPath(table.path), 64);
        CATMESS("DBOPEN", 10, values, status);
        if (status == 0) status = 4;
        CATERR("dbreader");
        CATERR(table.routine);
        return true;
    }
    for (const PartBuffers& b : buffers) table.templates += b.templates;
    // The last record stays the current one, as after its typed read.
    if (decoder.read(table.records, 1, buffers[0].records.data()))
        decoder.keepAsCurrent(buffers[0].records.data());
    return true;
}

void TABLECLOSE(InputTable& table, int32_t& status) {
    INPUTPLACE().record = 0;
    if (!table.quiet && table.progressAfter == 0) GEOWORK(table.caption, 100.0f);
    DBASE::DBCLOS(status);
    if (status > 0) CATERR(table.routine);
}

void READTABLE(InputTable& table, const std::function<void(int32_t record, int32_t& status)>& row,
               int32_t& status) {
    READTABLE(
        table, [](int32_t&) {}, row, status);
}

void READTABLE(InputTable& table, const std::function<void(int32_t record, int32_t& status)>& row,
               const TableParts& parts, int32_t& status) {
    READTABLEUNTIL(
        table, [](int32_t&) {},
        [&](int32_t record, int32_t& s) {
            row(record, s);
            return true;
        },
        parts, status);
}

void READTABLE(InputTable& table, const std::function<void(int32_t& status)>& prepare,
               const std::function<void(int32_t record, int32_t& status)>& row, int32_t& status) {
    READTABLEUNTIL(
        table, prepare,
        [&](int32_t record, int32_t& s) {
            row(record, s);
            return true;
        },
        status);
}

void READTABLEUNTIL(InputTable& table, const std::function<bool(int32_t record, int32_t& status)>& row,
                    int32_t& status) {
    READTABLEUNTIL(
        table, [](int32_t&) {}, row, status);
}

void READTABLEUNTIL(InputTable& table, const std::function<void(int32_t& status)>& prepare,
                    const std::function<bool(int32_t record, int32_t& status)>& row, int32_t& status) {
    READTABLEUNTIL(table, prepare, row, TableParts{}, status);
}

void READTABLEUNTIL(InputTable& table, const std::function<void(int32_t& status)>& prepare,
                    const std::function<bool(int32_t record, int32_t& status)>& row, const TableParts& parts,
                    int32_t& status) {
    status = 0;
    table.warned = false;
    TABLEOPEN(table, status);
    if (status > 0) return;
    prepare(status);
    if (status > 0) {
        TABLEABANDON();
        CATERR(table.routine);
        return;
    }
    status = 0;
    for (int32_t i = 1; i <= table.records; ++i) {
        if (i == 2 && parts.test && parts.put && TABLEINPARTS(table, 2, parts, status)) {
            if (status > 0) return;
            break;
        }
        const RowKind kind = TABLEROW(table, i, status);
        if (status > 0) return;
        if (kind != RowKind::Use) continue;
        const bool more = row(i, status);
        if (status > 0) {
            TABLEABANDON();
            CATERR(table.routine);
            return;
        }
        status = 0;
        if (!more) break;
    }
    TABLECLOSE(table, status);
}

int32_t READERSTATUS(const InputTable& table) {
    return table.rejected > 0 || table.warned ? -1 : 0;
}

FieldRequest timeColumn() {
    return MODEL_TIME.timeUnit == 6 ? FieldRequest{"datum", kFieldDate, true}
                                    : FieldRequest{"zeit", kFieldReal, true};
}

float fieldTime(int32_t slot) {
    const DBASE::Request& r = DBASE::REQUEST[static_cast<size_t>(std::clamp(slot, 1, DBASE::kMaxRequests))];
    if (MODEL_TIME.timeUnit != 6)
        return static_cast<float>(r.realValue * timeUnitFactor(MODEL_TIME.timeUnit));
    std::string date = FIXEDTEXT::fit(r.textValue, 10);
    float time = 0.0f;
    GEODAT(date, time, 1);
    return time;
}

ValueRange tableTimeRange() {
    const double latest = FIELDRANGES::kLatestTime / timeUnitFactor(MODEL_TIME.timeUnit);
    return {-latest, latest};
}

bool FIELDTIME(int32_t slot, float& time, int32_t& status) {
    time = fieldTime(slot);
    const DBASE::Request& r = DBASE::REQUEST[static_cast<size_t>(std::clamp(slot, 1, DBASE::kMaxRequests))];
    if (MODEL_TIME.timeUnit != 6) return VALUEINRANGE(r.name, r.realValue, tableTimeRange(), status);
    std::string date = FIXEDTEXT::fit(r.textValue, 10);
    double absolute = 0.0;
    if (!r.missing && !FIXEDTEXT::isBlank(date)) GEODAD(date, absolute, 1);
    if (absolute != 0.0) return true;
    INPWAR(400, CatValues(), r.name, allowedDates(), status);
    return false;
}

bool VALUEINRANGE(std::string_view field, double value, ValueRange range, int32_t& status) {
    if (INRANGE(value, range)) return true;
    REFUSEVALUE(field, value, range, status);
    return false;
}

std::string REFUSEDVALUETEXT(double value) {
    // The value as it is, also one that no single holds (1e-39, 1e39): in
    // the form of the range's numbers.
    char text[32];
    std::snprintf(text, sizeof text, "%12.5E", value);
    if (std::isnan(value)) std::snprintf(text, sizeof text, "%12s", "NaN");
    return text;
}

std::string SHOWNRECORD(std::string_view record) {
    std::string shown(record);
    for (const DBASE::Request& q : DBASE::REQUEST) {
        if (q.name.empty() || (q.type != 1 && q.type != 2 && q.type != 4)) continue;
        const int32_t position = DBASE::DBPOSITION(q.name), width = DBASE::DBFIELDL(q.name);
        if (position < 1 || width < 1 || static_cast<size_t>(position - 1 + width) > shown.size()) continue;
        const std::string_view text = std::string_view(shown).substr(static_cast<size_t>(position - 1),
                                                                     static_cast<size_t>(width));
        const bool empty = q.type == 4 ? text.find_first_not_of('0') == std::string_view::npos
                                       : text.find_first_not_of('*') == std::string_view::npos;
        if (empty) shown.replace(static_cast<size_t>(position - 1), static_cast<size_t>(width),
                                 static_cast<size_t>(width), ' ');
    }
    // A reader that takes its fields by their places (the boundary tables)
    // requests none: every number field of stars of the open table is
    // blank as well, where the record is one of that table (its fields'
    // widths add up to its length).
    const DBASE::OpenTable& t = DBASE::TABLE;
    if (t.state != DBASE::kStateOpen || t.fieldCount < 1 || t.fieldCount > DBASE::kMaxFields) return shown;
    int64_t length = 0;
    for (int32_t j = 1; j <= t.fieldCount; ++j) length += t.fieldWidth[static_cast<size_t>(j)];
    if (length != t.recordLength - 1 || static_cast<size_t>(length) > shown.size()) return shown;
    size_t at = 0;
    for (int32_t j = 1; j <= t.fieldCount; ++j) {
        const auto w = static_cast<size_t>(std::max(t.fieldWidth[static_cast<size_t>(j)], 0));
        const char type = t.fieldType[static_cast<size_t>(j)];
        if ((type == 'n' || type == 'f') && w > 0 && shown.find_first_not_of('*', at) >= at + w)
            shown.replace(at, w, w, ' ');
        at += w;
    }
    return shown;
}

void REFUSEVALUE(std::string_view field, double value, ValueRange range, int32_t& status) {
    REFUSEVALUE(field, {}, value, range, status);
}

void REFUSEVALUE(std::string_view field, std::string_view placed, double value, ValueRange range,
                 int32_t& status) {
    std::string name(field);
    CAPSLK(name);
    CatValues values;
    const std::string text = REFUSEDVALUETEXT(value);
    // The range's ends are singles; one beyond them shows as the largest.
    const auto shown = [](double v) {
        const double largest = std::numeric_limits<float>::max();
        return static_cast<float>(std::clamp(v, -largest, largest));
    };
    values.a(name, 10).a(text, 12).r(shown(range.low)).r(shown(range.high));
    if (placed.empty()) {
        INPWAR(3040, values, status);
    } else {
        INPWAR(3040, values, placed, status);
    }
}

RowGrid rowGrid(std::string_view lupe, int32_t& magnifier, char& code) {
    int32_t parsed = 0;
    GEOLUPRD(lupe, magnifier, code, parsed);
    if (parsed != 0) return RowGrid::Unreadable;
    if (magnifier > MAGNIFIERS.count) return RowGrid::BeyondCount;
    if (magnifier == 0 || MAGNIFIERS.record[static_cast<size_t>(magnifier)].lucode != 0)
        return RowGrid::Known;
    return MODEL_SECTION.subModel ? RowGrid::LeftOut : RowGrid::Undefined;
}

// ---------------------------------------------------------------------------

InputPlace& INPUTPLACE() {
    static InputPlace place;
    return place;
}

void PLACETABLE(std::string_view table, int32_t record) {
    InputPlace& p = INPUTPLACE();
    // Each record of a table names the same table: its name is copied once.
    const std::string_view name = FIXEDTEXT::trimmedView(table);
    if (p.table != name) p.table.assign(name);
    p.record = record;
    p.keyword.clear();
}

void PLACEKEYWORD(std::string_view keyword, int32_t record) {
    InputPlace& p = INPUTPLACE();
    p.table = MODEL_SPOOL.modelName.empty() ? std::string() : MODEL_SPOOL.modelName + ".dbf";
    p.record = record;
    p.keyword = FIXEDTEXT::trimRight(keyword);
}

std::string placeLine(std::string_view field, std::string_view end) {
    const InputPlace& p = INPUTPLACE();
    const bool english = INSTALL.language == 1;
    std::string line;
    if (!p.keyword.empty()) {
        line = (english ? "Keyword " : "Schl\xFCsselwort ") + p.keyword;
        if (p.record > 0) {
            line += (english ? " (record " : " (Satz ") + std::to_string(p.record) + (english ? " of " : " von ") +
                    p.table + ")";
        } else if (!p.table.empty()) {
            line += (english ? " (not in " : " (nicht in ") + p.table + ")";
        }
    } else if (!p.table.empty()) {
        line = (english ? "Table " : "Tabelle ") + p.table;
        if (p.record > 0) line += (english ? ", record " : ", Satz ") + std::to_string(p.record);
    } else {
        return line;
    }
    if (!field.empty()) {
        std::string name(FIXEDTEXT::trimRight(field));
        CAPSLK(name);
        line += (english ? ", field " : ", Feld ") + name;
    }
    return line + std::string(end);
}

namespace {

bool english() {
    return INSTALL.language == 1;
}

std::string shortNumber(double value) {
    char text[64];
    if (value == std::trunc(value) && std::fabs(value) < 1e10) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.6g", value);
    }
    return text;
}

// The warning with its place line before the record and, when given, the
// line of what the field allows after the message.
void inputWarning(int32_t number, std::span<const int32_t> values, int32_t count, std::string_view field,
                  std::string_view allowed, int32_t& status);

}  // namespace

std::string allowedRange(double low, double high) {
    return shortNumber(low) + (english() ? " to " : " bis ") + shortNumber(high);
}

std::string allowedAbove(double low) {
    return (english() ? "above " : "\374ber ") + shortNumber(low);
}

std::string allowedNumber(double value) {
    return shortNumber(value);
}

std::string settingAllowed(std::string_view keyword, const RangeContext& context) {
    const KeywordRange* range = KEYWORDRANGE(primaryKeyword(keyword7(keyword)), "real");
    // (A row of calendar times that gives a date has no range of its real.)
    if (range != nullptr && !(range->dateInCalendar && context.timeUnit == 6)) return RANGEALLOWED(*range, context);
    return allowedSingle();
}

std::string RANGEALLOWED(const KeywordRange& range, const RangeContext& context) {
    const ValueRange b = range.bounds(context);
    std::string text;
    if (!range.lowOpen && !range.highOpen) {
        text = allowedRange(b.low, b.high);
    } else {
        text = range.lowOpen ? allowedAbove(b.low) : allowedNumber(b.low);
        text += english() ? " to " : " bis ";
        if (range.highOpen) text += english() ? "below " : "unter ";
        text += allowedNumber(b.high);
    }
    return range.zeroTaken ? (english() ? "0 or " : "0 oder ") + text : text;
}

std::string allowedSingle() {
    return english() ? "0 and magnitudes of " + allowedRange(kSingleSmallest, kSingleLargest)
                     : "0 und Betr\344ge von " + allowedRange(kSingleSmallest, kSingleLargest);
}

std::string allowedFrom(double low) {
    return (english() ? "at least " : "mindestens ") + shortNumber(low);
}

std::string allowedDates() {
    return english() ? "a date from 01.01.1900 to 31.12.9999" : "ein Datum vom 01.01.1900 bis 31.12.9999";
}

std::string CELLPLACELINE(int32_t grid, int32_t is, int32_t jz, int32_t mg, std::string_view field) {
    const auto& tables = BUILD_INPUT.cellTables;
    if (grid < 0 || static_cast<size_t>(grid) >= tables.size() ||
        tables[static_cast<size_t>(grid)].name.empty())
        return {};
    static constexpr std::string_view kBottoms[] = {"#z", "#zu"};
    static constexpr std::string_view kThicknesses[] = {"#m", "#m1", "#zo"};
    for (const std::string_view keyword : field == "zu" ? std::span<const std::string_view>(kBottoms)
                                                        : std::span<const std::string_view>(kThicknesses))
        if (SPOOLENTRY(keyword) != 0) return {};
    const CellTable& t = tables[static_cast<size_t>(grid)];
    int64_t record = 0;
    if (t.inPlace && is >= 1 && is <= t.m && jz >= 1 && jz <= t.n && mg >= 1 && mg <= t.l)
        record = int64_t{t.l} * (int64_t{t.m + 1} * (jz - 1) + is - 1) + mg;
    return placeLineOf(t.name, static_cast<int32_t>(std::min<int64_t>(record, INT32_MAX)), field);
}

namespace {

// "cell 25, 12, 1 of the global grid" ("of magnifier 2").
std::string cellWords(int32_t grid, int32_t is, int32_t jz, int32_t mg) {
    const std::string numbers = std::to_string(is) + ", " + std::to_string(jz) + ", " + std::to_string(mg);
    if (english())
        return "cell " + numbers +
               (grid == 0 ? " of the global grid" : " of magnifier " + std::to_string(grid));
    return "Zelle " + numbers + (grid == 0 ? " des globalen Gitters" : " der Lupe " + std::to_string(grid));
}

}  // namespace

std::string OUTSIDEGRIDLINE(int32_t grid, int32_t is, int32_t jz, int32_t mg) {
    int32_t m = 0, n = 0, l = 0;
    gridSize(grid, m, n, l);
    const std::string extent = std::to_string(m) + (english() ? " columns, " : " Spalten, ") +
                               std::to_string(n) + (english() ? " rows and " : " Zeilen und ") +
                               std::to_string(l) + (english() ? " layers." : " Schichten.");
    if (english()) {
        return " Cell " + std::to_string(is) + ", " + std::to_string(jz) + ", " + std::to_string(mg) +
               " lies outside " + (grid == 0 ? "the global grid" : "magnifier " + std::to_string(grid)) +
               " of " + extent;
    }
    return " Zelle " + std::to_string(is) + ", " + std::to_string(jz) + ", " + std::to_string(mg) +
           " liegt au\xDF"
           "erhalb " +
           (grid == 0 ? "des globalen Gitters" : "der Lupe " + std::to_string(grid)) + " von " + extent;
}

std::string transportPorosityAllowed() {
    return allowedAbove(0.0) + (english() ? " up to 1" : " bis 1");
}

std::string TRANSPORTPOROSITYLINE(bool tableWithout) {
    if (english())
        return tableWithout
                   ? " The table has no field NT: #ntrans needs the transport porosity of every cell with"
                     " a thickness in it."
                   : " The transport porosity NT of this cell is 0 or blank (none): #ntrans needs one in"
                     " every cell with a thickness.";
    return tableWithout
               ? " Die Tabelle hat kein Feld NT: #ntrans verlangt darin die Transportporosit\344t jeder"
                 " Zelle mit einer M\344chtigkeit."
               : " Die Transportporosit\344t NT dieser Zelle ist 0 oder leer (keine): #ntrans verlangt"
                 " sie in jeder Zelle mit einer M\344chtigkeit.";
}

std::string MAGNIFIERLINE(int32_t grid) {
    const std::string table = MODEL_SPOOL.tablePrefix + "lupe.dbf";
    const std::string k = std::to_string(grid);
    // A magnifier of the table whose row it refused (its block outside the
    // grid, a factor of none), or none of that number.
    const bool refused =
        grid >= 1 && grid <= kMagnifierRecords && MAGNIFIERS.record[static_cast<size_t>(grid)].lucode != 0;
    if (english()) {
        if (refused) return " The magnifier table " + table + " gives magnifier " + k + " no sound block.";
        if (MAGNIFIERS.count == 0)
            return " The model has no magnifier: its table " + table + " defines none.";
        return " The magnifier table " + table + " defines no magnifier " + k + ".";
    }
    if (refused) return " Die Lupentabelle " + table + " gibt der Lupe " + k + " keinen g\xFCltigen Block.";
    if (MAGNIFIERS.count == 0)
        return " Das Modell hat keine Lupe: ihre Tabelle " + table + " definiert keine.";
    return " Die Lupentabelle " + table + " definiert keine Lupe " + k + ".";
}

std::string OBSERVATIONWELLLINE() {
    const int32_t k = SPOOLENTRY("#pest-d");
    const std::string table =
        k > 0 ? FIXEDTEXT::trimRight(SPOOL_TABLE[static_cast<size_t>(k)].table) : std::string("(#pest-d)");
    return english() ? " The observation well table " + table + " has no well of this name."
                     : " Die Messstellentabelle " + table + " hat keine Messstelle dieses Namens.";
}

std::string FIRSTCELLLINE(int32_t grid, int32_t is, int32_t jz, int32_t mg) {
    return (english() ? " The first of them: " : " Der erste davon: ") + cellWords(grid, is, jz, mg) + ".";
}

std::string placeLineOf(std::string_view table, int32_t record, std::string_view field,
                        std::string_view end) {
    const InputPlace kept = INPUTPLACE();
    PLACETABLE(table, record);
    std::string line = placeLine(field, end);
    INPUTPLACE() = kept;
    return line;
}

std::string allowedLine(std::string_view allowed) {
    return (english() ? " Allowed: " : " Zul\xE4ssig: ") + std::string(allowed) + ".";
}

void INPWAR(int32_t number, std::span<const int32_t> values, int32_t count, int32_t& status) {
    inputWarning(number, values, count, {}, {}, status);
}

void INPWAR(int32_t number, std::span<const int32_t> values, int32_t count, std::string_view field,
            int32_t& status) {
    inputWarning(number, values, count, field, {}, status);
}

namespace {

void inputWarning(int32_t number, std::span<const int32_t> values, int32_t count, std::string_view field,
                  std::string_view allowed, int32_t& status) {
    // Past the limit every further warning is an error without a word (and
    // without a further traceback entry: a reader that reads on after a
    // warning must not fill the traceback): the input phase is ending.
    if (g_warnings > kWarningLimit) {
        status = std::max(status, 4);
        return;
    }
    // While the catalog diverts repeated messages into the .mes file, the
    // record line goes to the protocol only.
    const bool diverting = ERRORLOGMOD::state().repeat;
    if (!diverting) CONSOLE::writeLine("");
    if (const std::string place = placeLine(field); !place.empty()) {
        if (!diverting) CONSOLE::writeFree(place);
        CATLIN(place);
    }
    // A note of a whole table (a field no reader knows) has no record to
    // show.
    if (!g_wholeTable) {
        std::string line = "Record: " + FIXEDTEXT::trimRight(SHOWNRECORD(DBASE::CURRENT_RECORD));
        if (line.size() > 78) line.resize(78);
        if (!diverting) CONSOLE::writeFree(line);
        CATLIN(line);
    }

    std::array<int32_t, 128> words{};
    const size_t n = std::min<size_t>({values.size(), words.size(), static_cast<size_t>(std::max(count, 0))});
    std::copy_n(values.begin(), n, words.begin());
    if (number == 10 && n >= 1) words[0] = std::max(words[0] / 1024, 8);
    CATMESS("INPUT", number, std::span<const int32_t>(words.data(), n), count, status);
    if (status > 0) {
        CATERR("inpwar");
        return;
    }
    if (!allowed.empty()) INPWARLINE(allowedLine(allowed));
    ++g_warnings;
    if (g_warnings <= kWarningLimit) return;
    // The warning past the limit ends the input phase as an error: the
    // reader stops, and the run ends through its end-of-run reports (the
    // protocol closed, the lock of the folder given up) with a non-zero exit
    // status.
    CATMESS("INPUT", 45, std::span<const int32_t>(), 0, status);
    if (status <= 0) status = 4;
    CATERR("inpwar");
    // The pause waits only when somebody can answer at the console.
    ABORTPAUSE(INSTALL.language == 1 ? "Press Enter to continue" : "Geben Sie Enter ein, um fortzusetzen");
}

}  // namespace

void INPWAR(int32_t number, const CatValues& values, int32_t& status) {
    INPWAR(number, values.words(), values.count(), status);
}

void INPWAR(int32_t number, const CatValues& values, std::string_view field, int32_t& status) {
    INPWAR(number, values.words(), values.count(), field, status);
}

void INPWAR(int32_t number, const CatValues& values, std::string_view field, std::string_view allowed,
            int32_t& status) {
    inputWarning(number, values.words(), values.count(), field, allowed, status);
}

void INPWARAT(int32_t number, const CatValues& values, std::string_view table, int32_t record,
              std::string_view recordText, std::string_view field, std::string_view allowed, int32_t& status) {
    const InputPlace kept = INPUTPLACE();
    const std::string keptRecord = DBASE::CURRENT_RECORD;
    const bool keptWhole = g_wholeTable;
    PLACETABLE(table, std::max(record, 0));
    if (record > 0) DBASE::CURRENT_RECORD = std::string(recordText);
    g_wholeTable = record <= 0;
    inputWarning(number, values.words(), values.count(), field, allowed, status);
    g_wholeTable = keptWhole;
    DBASE::CURRENT_RECORD = keptRecord;
    INPUTPLACE() = kept;
}

void INPWARLINE(std::string_view line) {
    if (line.empty()) return;
    if (!ERRORLOGMOD::state().repeat) CONSOLE::writeFree(line);
    CATLIN(line);
}

void INPWARGOESON(int32_t number, const CatValues& values, int32_t& status) {
    INPWARGOESON(number, values, std::string_view(), status);
}

void INPWARGOESON(int32_t number, const CatValues& values, std::string_view field, int32_t& status) {
    const int32_t before = g_warnings;
    INPWAR(number, values, field, status);
    if (g_warnings > before && g_warnings <= kWarningLimit) ++g_goingOn;
}

bool CODEINLIST(std::string_view field, int32_t code, std::span<const int32_t> codes, int32_t& status) {
    if (std::find(codes.begin(), codes.end(), code) != codes.end()) return true;
    std::string list;
    for (const int32_t c : codes) list += (list.empty() ? "" : ", ") + std::to_string(c);
    std::string name(field);
    CAPSLK(name);
    CatValues values;
    values.a(name, 10).i(code).a(list, 12);
    INPWARGOESON(3453, values, field, status);
    return false;
}

namespace {

// A model time as the messages of the run give it: the date in a run in
// calendar dates, else the number of its time unit and the unit, a whole
// number of units written whole ("3847392000 s", "1068720 h").
std::string inputTimeText(double time) {
    if (MODEL_TIME.timeUnit == 6) {
        std::string date(10, ' ');
        double t = time;
        GEODATD(date, t, 2);
        if (!FIXEDTEXT::isBlank(date)) return FIXEDTEXT::trimRight(date);
        // A time that no date holds (beyond the year 9999) in seconds, as
        // it is, in the 12 places of a date's field ("-1.23e+300 s").
        char text[32];
        std::snprintf(text, sizeof text, "%.3g s", time);
        return text;
    }
    return MODELTIMEUNITTEXT(time);
}

}  // namespace

bool TIMEINTHERUN(std::string_view field, double time, int32_t& status) {
    // (A run without an end after its start has none to compare with.)
    // The rows keep their times in single precision: the time a row stands
    // for against the end as the run holds it, where a row at the end of a
    // run in seconds from 1900 (3.8e9 s) lay up to 128 s after it.
    const double end = MODEL_TIME.runLength;
    const double meant = std::fabs(time) < 1e38 ? meantTime(static_cast<float>(time)) : time;
    if (!(end > MODEL_TIME.startTime) || !(meant > end + MODEL_TIME.tolerance)) return true;
    std::string name(field);
    CAPSLK(name);
    CatValues values;
    values.a(name, 10).a(inputTimeText(meant), 12).a(inputTimeText(end), 12);
    INPWARGOESON(3454, values, field, status);
    return false;
}

int32_t inputWarningCount() {
    return g_warnings;
}

int32_t endingWarningCount() {
    return g_warnings - g_goingOn;
}

namespace {

// The rows of a table whose key a first reading of the table refused.
std::set<std::pair<std::string, int32_t>>& refusedKeys() {
    static std::set<std::pair<std::string, int32_t>> keys;
    return keys;
}

}  // namespace

void NOTEKEYREFUSED() {
    refusedKeys().emplace(INPUTPLACE().table, INPUTPLACE().record);
}

bool KEYREFUSED() {
    return refusedKeys().count({INPUTPLACE().table, INPUTPLACE().record}) != 0;
}

void resetInputWarnings() {
    refusedKeys().clear();
    g_warnings = 0;
    g_goingOn = 0;
    INPUTPLACE() = InputPlace{};
    WATCHFIELDS(false);
}

// ---------------------------------------------------------------------------
// Fields that no reader reads.

namespace {

// A table and the names that the readers asked it for, both lower case,
// trimmed; the fields in the table's order, the names in the order first
// asked. Every table asked for fields is kept (a reader of the layer's own
// may read it before a reader of the input notes it); only the noted ones
// are told.
struct WatchedTable {
    std::string key;   // the table's path, as the watch compares it
    bool noted = false;
    std::string name;  // its file name, for the place line
    std::vector<std::string> fields;
    std::vector<std::string> asked;
    // Names that readers know beside those asked for (InputTable::known).
    std::vector<std::string> known;
    // Names that readers know but this run does not read (InputTable::unused).
    std::vector<std::string> unused;
    bool unusedHere(const std::string& name) const {
        return std::find(unused.begin(), unused.end(), name) != unused.end();
    }
    bool reads(const std::string& name) const {
        return std::find(asked.begin(), asked.end(), name) != asked.end() ||
               std::find(known.begin(), known.end(), name) != known.end();
    }
};
struct FieldWatch {
    bool on = false;
    std::vector<WatchedTable> tables;
    // The path asked about last and its table (-1: none noted), since a
    // raw reader may ask for its fields at every record.
    bool lastKnown = false;
    std::string lastPath;
    ptrdiff_t lastTable = -1;
};
FieldWatch& fieldWatch() {
    static FieldWatch watch;
    return watch;
}

std::string lowerName(std::string_view name) {
    std::string lower(FIXEDTEXT::trimmedView(name));
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string watchKey(std::string_view path) {
    return std::filesystem::path(FIXEDTEXT::trimRight(path)).lexically_normal().string();
}

WatchedTable* watchedTable(std::string_view path) {
    FieldWatch& w = fieldWatch();
    if (!w.lastKnown || path != w.lastPath) {
        const std::string key = watchKey(path);
        w.lastKnown = true;
        w.lastPath = std::string(path);
        w.lastTable = -1;
        for (size_t k = 0; k < w.tables.size(); ++k)
            if (w.tables[k].key == key) w.lastTable = static_cast<ptrdiff_t>(k);
    }
    return w.lastTable < 0 ? nullptr : &w.tables[static_cast<size_t>(w.lastTable)];
}

// The table of the path, kept from now on.
WatchedTable& keptTable(std::string_view path) {
    if (WatchedTable* t = watchedTable(path)) return *t;
    FieldWatch& w = fieldWatch();
    WatchedTable t;
    t.key = watchKey(path);
    w.tables.push_back(std::move(t));
    w.lastKnown = false;
    return w.tables.back();
}

void fieldAskedFor(std::string_view fileName, std::string_view name) {
    const std::string lower = lowerName(name);
    if (lower.empty()) return;
    WatchedTable& t = keptTable(fileName);
    if (std::find(t.asked.begin(), t.asked.end(), lower) == t.asked.end()) t.asked.push_back(lower);
}

// The open table noted with its fields, once.
void watchOpenTable(std::string_view name, std::span<const std::string_view> known,
                    std::span<const std::string> unused, int32_t requested) {
    if (!fieldWatch().on) return;
    // The fields requested (slots 1 to `requested`) are the reader's own,
    // also when the table is refused before its first row is read.
    for (int32_t slot = 1; slot <= requested; ++slot)
        fieldAskedFor(DBASE::TABLE.fileName, DBASE::REQUEST[static_cast<size_t>(slot)].name);
    WatchedTable& t = keptTable(DBASE::TABLE.fileName);
    if (!t.noted) {
        t.noted = true;
        t.name = FIXEDTEXT::trimRight(name);
        for (int32_t j = 1; j <= std::min(DBASE::TABLE.fieldCount, DBASE::kMaxFields); ++j)
            t.fields.push_back(lowerName(DBASE::TABLE.fieldName[static_cast<size_t>(j)]));
    }
    for (const std::string_view k : known)
        if (!t.reads(lowerName(k))) t.known.push_back(lowerName(k));
    for (const std::string& u : unused)
        if (!t.unusedHere(lowerName(u))) t.unused.push_back(lowerName(u));
}

// The edits (insertions, deletions, replacements of one character) that
// turn one name into the other.
size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The name asked for that field k (0-based) of the table most likely
// stands for: among the names the table lacks (all names when it lacks
// none), the one fewest edits away; of equally near ones, the one that the
// readers ask for between the fields read before and after it, nearest
// before the one after it (a field put in place of another keeps its
// place).
std::string nearestName(const WatchedTable& t, size_t k) {
    const auto has = [&](const std::string& name) {
        return std::find(t.fields.begin(), t.fields.end(), name) != t.fields.end();
    };
    const auto askedAt = [&](const std::string& name) {
        return static_cast<ptrdiff_t>(std::find(t.asked.begin(), t.asked.end(), name) - t.asked.begin());
    };
    const auto read = [&](const std::string& name) { return askedAt(name) < static_cast<ptrdiff_t>(t.asked.size()); };
    ptrdiff_t before = -1, after = static_cast<ptrdiff_t>(t.asked.size());
    for (size_t j = k; j-- > 0;)
        if (read(t.fields[j])) {
            before = askedAt(t.fields[j]);
            break;
        }
    for (size_t j = k + 1; j < t.fields.size(); ++j)
        if (read(t.fields[j])) {
            after = askedAt(t.fields[j]);
            break;
        }
    const bool lacksSome = std::any_of(t.asked.begin(), t.asked.end(), [&](const std::string& n) { return !has(n); });
    std::string best;
    std::tuple<size_t, bool, ptrdiff_t> bestScore{SIZE_MAX, true, 0};
    for (ptrdiff_t i = 0; i < static_cast<ptrdiff_t>(t.asked.size()); ++i) {
        const std::string& name = t.asked[static_cast<size_t>(i)];
        if (lacksSome && has(name)) continue;
        const std::tuple<size_t, bool, ptrdiff_t> score{editDistance(t.fields[k], name), !(i > before && i < after),
                                                        std::abs(after - 1 - i)};
        if (score < bestScore) {
            bestScore = score;
            best = name;
        }
    }
    return best;
}

}  // namespace

void WATCHFIELDS(bool on) {
    fieldWatch() = FieldWatch{};
    fieldWatch().on = on;
    DBASE::watchFields(on ? fieldAskedFor : nullptr);
}

namespace {

// INPUT 3672 for the fields of a table that this run does not read, with
// the place line naming the table: their number and their names, as many
// as the message holds.
void unusedFields(const WatchedTable& t, const std::vector<std::string>& fields) {
    std::string names;
    for (size_t k = 0; k < fields.size(); ++k) {
        std::string name = fields[k];
        CAPSLK(name);
        const std::string more = (names.empty() ? "" : ", ") + name;
        if (names.size() + more.size() > (k + 1 < fields.size() ? 35 : 40)) {
            names += ", ...";
            break;
        }
        names += more;
    }
    PLACETABLE(t.name, 0);
    const std::string place = placeLine({});
    CONSOLE::writeLine("");
    CONSOLE::writeFree(place);
    CATLIN(place);
    CatValues values;
    values.i(static_cast<int32_t>(fields.size())).a(names, 40);
    int32_t shown = 0;
    CATMESS("INPUT", 3672, values, shown);
}

}  // namespace

void UNREADFIELDS(int32_t& status) {
    const std::vector<WatchedTable> tables = fieldWatch().tables;
    for (const WatchedTable& t : tables) {
        if (!t.noted) continue;
        std::vector<std::string> unused;
        for (const std::string& f : t.fields)
            if (!f.empty() && !t.reads(f) && t.unusedHere(f)) unused.push_back(f);
        if (!unused.empty()) unusedFields(t, unused);
        for (size_t k = 0; k < t.fields.size(); ++k) {
            if (t.fields[k].empty() || t.reads(t.fields[k]) || t.unusedHere(t.fields[k])) continue;
            std::string field = t.fields[k], nearest = nearestName(t, k);
            CAPSLK(field);
            CAPSLK(nearest);
            PLACETABLE(t.name, 0);
            DBASE::CURRENT_RECORD.assign(DBASE::kMaxRecordLength, ' ');
            CatValues values;
            values.a(field, 10).a(nearest, 10);
            g_wholeTable = true;
            INPWARGOESON(3452, values, t.fields[k], status);
            g_wholeTable = false;
            if (status > 0) return;
        }
    }
    INPUTPLACE() = InputPlace{};
}

// ---------------------------------------------------------------------------

std::vector<std::span<std::byte>> OPENREADERBLOCK(std::string_view name, std::initializer_list<int64_t> bytes,
                                                  int32_t& status) {
    std::vector<std::span<std::byte>> areas;
    AREABOPN(name, status);
    if (status > 0) return areas;
    std::vector<std::pair<int64_t, int64_t>> taken;
    for (const int64_t b : bytes) {
        const int64_t words = (std::max<int64_t>(b, 0) + 7) / 8;
        taken.emplace_back(IAREA(std::max<int64_t>(words, 1)), words * 8);
    }
    int64_t freeWords = 0;
    AREAFR(freeWords);
    if (freeWords < 0) {
        // The shortfall in whole kilobytes, a part kilobyte counting as one.
        const int64_t kilobytes = (1023 - 8 * freeWords) / 1024;
        CatValues values;
        values.i(static_cast<int32_t>(std::min<int64_t>(kilobytes, INT32_MAX)));
        INPWAR(10, values, status);
        int32_t ignored = 0;
        AREABCLS(name, ignored);
        if (status <= 0) status = 4;
        return {};
    }
    for (const auto& [address, size] : taken)
        areas.push_back(AREA::bytes(address, static_cast<size_t>(size)));
    return areas;
}

VELDRA_SUBSYSTEM(input_warnings, resetInputWarnings)
