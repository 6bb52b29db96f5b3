/*
 * Finds, opens, reads and writes dBase tables through the engine's DBASE routines, whose open
 * table is the shared DBASE::TABLE. For reading, the caller fills REQUEST from index 1 and
 * DBREADER converts the matching fields of one record into it. For writing, RecordValues builds a
 * record text field by field through writeField, and HeldRecords passes the texts to DBWRITS one
 * record late, because the last record needs its own mode. updateRecords instead walks through the
 * records of a table and lets a callback change them. Failures show a catalog message and leave a
 * nonzero status, and the writing paths discard the table.
 */
#include "tlv_dbase.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <limits>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/runlock.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/dbase/tablefolders.h"
#include "foundation/dbase/tablelock.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/messagepath.h"

namespace TLV {

// Requests keep their names, types and results between calls until resetRecordReader clears them;
// DBREADER does not use slot 0, since its requests count from 1.
std::array<Request, kMaxRequests + 1> REQUEST;

namespace {

constexpr size_t kTextWidth = 32;

bool askInUse(std::string_view question) {
    return DAFFIRM(question, 2);
}

// The project's lock for the edits of its tables: shared with other tool
// boxes, refused while an engine runs the project (DBOPEN 105, the table
// on its second line).
LockFolders g_lockFolders = nullptr;
// While no test is registered, forProject counts every table as one of the project's.
ProjectTable g_projectTable = nullptr;

bool forProject(std::string_view table) {
    return g_projectTable == nullptr || g_projectTable(table);
}

bool beginEdits(std::string_view table, int32_t& status) {
    std::vector<std::string> folders;
    if (g_lockFolders != nullptr) folders = g_lockFolders();
    // Without registered folders, or with an empty list from them, the current working directory
    // stands for the project.
    if (folders.empty()) {
        std::string folder;
        GIBCWD(folder);
        folders.push_back(folder);
    }
    int64_t holder = 0;
    std::string path;
    // Held is the one outcome that refuses the edit; after any other the edit goes on.
    if (RUNLOCK::share(folders, holder, path) != RUNLOCK::Outcome::Held) return true;
    CatValues values;
    // The process number is clamped before it is narrowed, so a larger one shows as 99999999 and
    // does not wrap.
    values.i(static_cast<int32_t>(std::clamp<int64_t>(holder, 0, 99999999))).a(shortenedPath(table), 64);
    CATMESS("DBOPEN", 105, values, status);
    // Callers test the status, so a refusal has to leave it positive whatever CATMESS made of it.
    if (status <= 0) status = 1;
    return false;
}

// Whether to wait for another program's edit of the table.
bool askWait(std::string_view table, int64_t holder) {
    const std::string process = std::to_string(holder);
    const std::string question =
        INSTALL.language == 1
            ? "The table " + std::string(table) + " is being edited by another program (process " + process +
                  "). Wait until that edit has ended?"
            : "Die Tabelle " + std::string(table) + " wird von einem anderen Programm (Prozess " + process +
                  ") bearbeitet. Warten, bis jene Bearbeitung beendet ist?";
    return DAFFIRM(question, 2);
}

// The last 64 characters of the table's name (the file's own name shows).
std::string shownName() {
    const std::string_view name = FIXEDTEXT::trimmedView(DBASE::TABLE.fileName);
    return shortenedPath(name);
}

// A number of a table's form in a field of another type.
constexpr int32_t kWrongTypeMessage = 3165;
// A value of a record that is no number (TALVERON).
constexpr int32_t kNoNumberMessage = 3350;

void fail(int32_t number, CatValues& values, int32_t& status) {
    CATMESS("DBOPEN", number, values, status);
    // Only a zero status is replaced here; a negative one set by CATMESS stays.
    if (status == 0) status = 1;
    CATERR("dbreader");
}

void failOnTable(int32_t number, int32_t& status) {
    CatValues values;
    values.a(shownName(), 64);
    fail(number, values, status);
}

// An empty line, then "Record: " and the text cut to 78 characters, on the
// console and in the protocol.
void showRecordLine(std::string_view text) {
    std::string line = "Record: ";
    line += text;
    if (line.size() > 78) line.resize(78);
    CONSOLE::writeLine("");
    CONSOLE::writeFree(line);
    CATLIN(line);
}

// The characters p..p+w-1 (1-based) of the record text.
std::string_view fieldOf(std::string_view record, int32_t p, int32_t w) {
    // The start is held at the record's end because substr throws beyond it: position 40 in a
    // record of 30 characters gives an empty field.
    const size_t from = std::min(record.size(), static_cast<size_t>(p - 1));
    return record.substr(from, static_cast<size_t>(w));
}

// Converts the field for the entry; false when a number does not read.
bool convert(Request& r, std::string_view record, std::string_view name, int32_t p, int32_t w) {
    // The results must be cleared beforehand, as DBREADER does: a blank number field returns true
    // without touching the value, and so reads as 0.
    const std::string_view field = fieldOf(record, p, w);
    int32_t flag = 0;
    switch (r.type) {
        case 1:
            if (FIXEDTEXT::isBlank(field)) return true;
            DBASE::DBINT(record, name, r.intValue, flag);
            return flag == 0;
        case 2:
            if (FIXEDTEXT::isBlank(field)) return true;
            DBASE::DBREA8(record, name, r.realValue, flag);
            return flag == 0;
        case 3:
            r.textValue = FIXEDTEXT::fit(field, kTextWidth);
            return true;
        case 4: {
            // Fitting to 32 characters first keeps the substr calls below in range even when the
            // field is shorter than eight characters.
            const std::string c = FIXEDTEXT::fit(field, kTextWidth);
            r.textValue.assign(kTextWidth, ' ');
            // A date of zeros is no date (GDAL fills a date column that it
            // adds with "00000000"), as a blank one is not.
            if (FIXEDTEXT::isBlank(c) || c.substr(0, 8).find_first_not_of("0 ") == std::string::npos) return true;
            // The field holds yyyymmdd; its pieces at offsets 6, 4 and 0 are joined to dd.mm.yyyy
            // in the first ten columns, and the rest stays blank.
            r.textValue.replace(0, 10, c.substr(6, 2) + "." + c.substr(4, 2) + "." + c.substr(0, 4));
            return true;
        }
        // A request of any other type counts as found and stores nothing.
        default:
            return true;
    }
}

}  // namespace

// Returns false only when the inquiry itself fails. A table that is in neither folder gives true
// with found empty, so a caller has to look at both.
bool findTableIn(std::string_view first, std::string_view second, std::string_view name, std::string& found,
                 int32_t& status) {
    found.clear();
    std::string path;
    int error = 0;
    const char where = DBASE::FINDTABLE(first, second, name, path, error);
    if (error != 0) {
        CatValues values;
        values.a(shortenedPath(path), 64);
        CATMESS("TALVERON", 20, values, status);
        if (status <= 0) status = 1;
        return false;
    }
    if (where != ' ') found = path;
    return true;
}

bool findTable(std::string_view name, std::string& path, bool required, std::string_view routine, int32_t& status) {
    status = 0;
    std::string data, shared;
    if (!tableFolders(data, shared, status) || !findTableIn(data, shared, name, path, status)) {
        if (status <= 0) status = 1;
        CATERR(routine);
        return false;
    }
    if (!path.empty()) return true;
    // An absent table still gets a path, its place in the data folder. For an optional table the
    // result is false with status 0, which tells absence from failure.
    path = DBASE::inFolder(data, name);
    if (!required) return false;
    const bool en = INSTALL.language == 1;
    const std::string second = shared.empty()
                                   ? (en ? "(the geodbs line names no shared database folder)"
                                         : "(die geodbs-Zeile nennt keinen gemeinsamen Datenbankordner)")
                                   : shortenedPath(DBASE::inFolder(shared, name));
    CatValues values;
    values.a(shortenedPath(path), 64).a(second, 64);
    CATMESS("TALVERON", 315, values, status);
    if (status <= 0) status = 1;
    CATERR(routine);
    return false;
}

void useLockFolders(LockFolders folders) {
    g_lockFolders = folders;
}

void useProjectTables(ProjectTable isProjects) {
    g_projectTable = isProjects;
}

// The lock folders and the project test may be registered before or after this call, because
// beginEdits and forProject read their pointers at each use.
void useToolboxTables() {
    DBASE::useDialect({askInUse});
    TABLELOCK::useDialect({beginEdits, RUNLOCK::unshare, askWait, forProject});
}

void DBWRITS(int32_t mode, std::string_view text, int32_t& status) {
    DBASE::DBWRITS(mode, text, status);
    // Any nonzero status discards the table at once, so a caller must neither write on nor discard
    // again after a failure.
    if (status != 0) DBASE::DBDISCARD();
}

bool writeField(std::string& text, std::string_view name, const DBASE::FieldValue& value, int32_t record,
                std::string_view table, int32_t& status, int32_t* put) {
    int32_t flag = DBASE::kPutWritten;
    DBASE::DBPUT(text, record, name, value, flag);
    // The raw outcome goes out before the test below, since a field that the table lacks returns
    // true just like a written one; put lets the caller tell them apart.
    if (put != nullptr) *put = flag;
    // Written at the field's decimals, with fewer, or kept for a wider
    // field: the value is in the table, and every reader reads it by the
    // header's width.
    if (DBASE::putDone(flag) || flag == DBASE::kPutNoField) return true;
    CatValues v;
    v.i(record).a(FIXEDTEXT::upperCopy(name), 10).a(shortenedPath(FIXEDTEXT::trimRight(table)), 64);
    // A value that is no number has its own message; every other refused outcome shares 235.
    CATMESS("TALVERON", flag == DBASE::kPutNoNumber ? kNoNumberMessage : 235, v, status);
    if (status <= 0) status = 1;
    return false;
}

bool writeMark(std::string& text, std::string_view name, char mark, int32_t record, std::string_view table,
               int32_t& status) {
    const int32_t at = DBASE::DBPOSITION(name), width = DBASE::DBFIELDL(name);
    // A table without this field is no error: nothing is marked and the result is true.
    if (at < 1 || width < 1) return true;
    // The rest of the field is kept and only its first character replaced. A field at position 5
    // of width 3 needs a record of at least 7 characters; a shorter record gives a blank field.
    std::string field = text.size() >= static_cast<size_t>(at - 1 + width)
                            ? text.substr(static_cast<size_t>(at - 1), static_cast<size_t>(width))
                            : std::string(static_cast<size_t>(width), ' ');
    field[0] = mark;
    return writeField(text, name, field, record, table, status);
}

// Name and text are copied, so the caller's strings may go away before the record is written. The
// fields are written in the order in which they were set.
RecordValues& RecordValues::set(std::string_view field, std::string_view text) {
    items_.push_back({std::string(field), std::string(text)});
    return *this;
}

RecordValues& RecordValues::set(std::string_view field, int64_t value) {
    items_.push_back({std::string(field), {}, DBASE::FieldValue::Kind::Integer, value, 0.0});
    return *this;
}

RecordValues& RecordValues::set(std::string_view field, double value) {
    items_.push_back({std::string(field), {}, DBASE::FieldValue::Kind::Real, 0, value});
    return *this;
}

bool RecordValues::text(std::string& record, int32_t number, std::string_view table, int32_t& status) const {
    // The table must be open, since its header gives the length. A dBase record length counts the
    // deletion flag, which is not part of the text: length 31 gives 30 blanks. The max keeps a
    // length of 0 from turning into a huge size.
    record.assign(static_cast<size_t>(std::max(DBASE::TABLE.recordLength - 1, 0)), ' ');
    for (const Item& item : items_) {
        const DBASE::FieldValue value{item.kind, item.text, item.integer, item.real};
        if (!writeField(record, item.field, value, number, table, status)) return false;
    }
    return true;
}

bool HeldRecords::open(std::span<const unsigned char> image, const std::string& path, int32_t& status) {
    // The image is copied because finish writes it out itself when no record was added.
    image_.assign(image.begin(), image.end());
    path_ = path;
    held_.clear();
    count_ = 0;
    DBOPENI(image_, static_cast<int32_t>(image_.size()), path_, 0, status);
    open_ = status == 0;
    return open_;
}

bool HeldRecords::add(const RecordValues& values, int32_t& status) {
    // A table that is not open leaves status as it is, so the status of the earlier failure
    // survives further calls.
    if (!open_) return false;
    // The new text is built beside the held one, and its number count_ + 1 appears in a message.
    // One refused value abandons the whole table, including the records already handed over.
    if (!values.text(text_, count_ + 1, path_, status)) {
        abandon();
        return false;
    }
    if (count_ >= 1) {
        // Each call writes the record before the new one. With three records, the second add
        // writes the first in mode 1, the third add writes the second in mode 2, and finish writes
        // the third in mode 3. A single record goes out from finish in mode 0.
        DBWRITS(count_ == 1 ? 1 : 2, held_, status);
        if (status != 0) {
            // DBWRITS has already discarded the table, so the flag is cleared directly; abandon
            // would discard it a second time.
            open_ = false;
            return false;
        }
    }
    // The swap makes the new text the held one without a copy; the old buffer is overwritten by
    // the next add.
    held_.swap(text_);
    ++count_;
    return true;
}

bool HeldRecords::finish(int32_t& status) {
    if (!open_) return false;
    // Cleared before anything can fail, so that a later abandon or a second finish does nothing.
    open_ = false;
    if (count_ == 0) {
        // Nothing to hand over: the table is its image.
        DBASE::DBDISCARD();
        if (!SAFEFILE::writeFile(path_, std::string(image_.begin(), image_.end()))) {
            CatValues v;
            v.a(shortenedPath(path_), 64);
            CATMESS("TALVERON", 30, v, status);
            if (status <= 0) status = 1;
            return false;
        }
        return true;
    }
    DBWRITS(count_ == 1 ? 0 : 3, held_, status);
    return status == 0;
}

void HeldRecords::abandon() {
    if (open_) DBASE::DBDISCARD();
    open_ = false;
}

bool writeNewTable(std::span<const unsigned char> image, std::string_view path, std::span<const RecordValues> records,
                   int32_t& status) {
    status = 0;
    HeldRecords table;
    if (!table.open(image, std::string(path), status)) return false;
    for (const RecordValues& r : records)
        if (!table.add(r, status)) return false;
    // No cleanup is needed on the failure paths above, because add discards the table itself. An
    // empty list of records ends here with the bare image as the file.
    return table.finish(status);
}

void DBREADER(int32_t record, int32_t n, int32_t& status) {
    status = 0;
    // Set again only when a field does not convert, so a failure with BAD_RECORD 0 has another
    // cause.
    BAD_RECORD = 0;
    const DBASE::OpenTable& table = DBASE::TABLE;
    if (table.state != DBASE::kStateOpen) {
        CatValues values;
        values.a(FIXEDTEXT::trimmedView(table.fileName).substr(0, 64), 64);
        fail(50, values, status);
        return;
    }
    // Keeps the indices 1 to n inside REQUEST; requests above kMaxRequests are ignored.
    n = std::clamp(n, 0, kMaxRequests);
    // Cleared for each record, so that a blank field or a missing optional one does not show the
    // value of the record read before.
    for (int32_t k = 1; k <= n; ++k) {
        Request& r = REQUEST[k];
        if (r.type == 1) r.intValue = 0;
        if (r.type == 2) r.realValue = 0.0;
        if (r.type == 3 || r.type == 4) r.textValue.assign(kTextWidth, ' ');
    }
    CURRENT_RECORD.assign(DBASE::kMaxRecordLength, ' ');
    std::string text;
    char flag = ' ';
    if (!DBASE::DBRECORD(record, text, flag)) {
        // The close reports into its own variable, so its result does not mix with the status of
        // the failed read.
        int32_t closed = 0;
        DBASE::DBCLOS(closed);
        failOnTable(10, status);
        return;
    }
    CURRENT_RECORD.replace(0, text.size(), text);
    // In a dBase file "*" marks a deleted record. Such a record is refused, but its text already
    // stands in CURRENT_RECORD.
    if (flag == '*' || flag == '?') {
        failOnTable(70, status);
        return;
    }
    std::array<bool, kMaxRequests + 1> found{};
    // The field's 1-based start, moved on by each width: widths 5, 8 and 3 start at 1, 6 and 14.
    // The width has to be added for fields that nobody asked for as well.
    int32_t p = 1;
    for (int32_t e = 1; e <= table.fieldCount; ++e) {
        const std::string& name = table.fieldName[e];
        const std::string_view key = FIXEDTEXT::trimmedView(name);
        const int32_t w = table.fieldWidth[e];
        for (int32_t k = 1; k <= n; ++k) {
            Request& r = REQUEST[k];
            // A request takes the first field of its name, compared without outer blanks but with
            // regard to case. The loop goes on after a match, so several requests can read the
            // same field, each as its own type.
            if (found[k] || FIXEDTEXT::trimmedView(r.name) != key) continue;
            found[k] = true;
            if (convert(r, text, name, p, w)) continue;
            // A failed conversion may have left something in the value, so it is set back to 0
            // before the message.
            if (r.type == 1) r.intValue = 0;
            if (r.type == 2) r.realValue = 0.0;
            showRecordLine(text);
            BAD_RECORD = record;
            CatValues values;
            values.i(record).a(name, 10).a(shownName(), 64);
            fail(15, values, status);
            return;
        }
        p += w;
    }
    // Missing fields can be told only after the whole header has been walked. The first required
    // one ends the call, while the requests that were found keep their values.
    for (int32_t k = 1; k <= n; ++k) {
        if (!REQUEST[k].required || found[k]) continue;
        showRecordLine(FIXEDTEXT::trimmedView(text));
        CatValues values;
        values.a(std::string_view(REQUEST[k].name).substr(0, std::min<size_t>(8, REQUEST[k].name.size())), 8)
            .a(shownName(), 64);
        fail(60, values, status);
        return;
    }
}

namespace {

// A field routine of the engine with its flag turned into the error flag.
template <typename T>
void withErrorFlag(void (*routine)(std::string_view, std::string_view, T&, int32_t&), std::string_view text,
                   std::string_view name, T& value, bool& error) {
    // Starts at 0 for each call; any nonzero flag counts as an error, and the value stays as the
    // engine's routine left it.
    int32_t flag = 0;
    routine(text, name, value, flag);
    error = flag != 0;
}

}  // namespace

void DBINT(std::string_view text, std::string_view name, int32_t& value, bool& error) {
    withErrorFlag(DBASE::DBINT, text, name, value, error);
}

void DBINT2(std::string_view text, std::string_view name, int16_t& value, bool& error) {
    int32_t wide = 0;
    DBINT(text, name, wide, error);
    // Reading through 32 bits lets the range be checked before narrowing: 40000 gives 0 with the
    // error flag and not -25536.
    if (wide < std::numeric_limits<int16_t>::min() || wide > std::numeric_limits<int16_t>::max()) {
        wide = 0;
        error = true;
    }
    value = static_cast<int16_t>(wide);
}

void DBREA(std::string_view text, std::string_view name, float& value, bool& error) {
    withErrorFlag(DBASE::DBREA, text, name, value, error);
}

void DBREA8(std::string_view text, std::string_view name, double& value, bool& error) {
    withErrorFlag(DBASE::DBREA8, text, name, value, error);
}

void DBASCI(std::string_view text, std::string_view name, std::string& value, bool& error) {
    withErrorFlag(DBASE::DBASCI, text, name, value, error);
}

bool numberFieldsOfNumberTypes(std::span<const TABLEFIELDS::Field> fields, std::string_view table,
                               int32_t& status) {
    const DBASE::OpenTable& t = DBASE::TABLE;
    for (const TABLEFIELDS::Field& f : fields) {
        if (f.type != TABLEFIELDS::kInteger && f.type != TABLEFIELDS::kReal) continue;
        for (int32_t j = 1; j <= t.fieldCount; ++j) {
            // The wanted name is compared as it stands, so it must carry no padding. A field that
            // the table lacks passes, because only the type of a present field is judged.
            if (FIXEDTEXT::trimmedView(t.fieldName[static_cast<size_t>(j)]) != f.name) continue;
            const char letter = t.fieldType[static_cast<size_t>(j)];
            // N and F are the number types of a dBase header, held here in lower case; the message
            // shows the letter in upper case.
            if (letter == 'n' || letter == 'f') break;
            CatValues values;
            values.a(FIXEDTEXT::upperCopy(f.name), 10)
                .a(FIXEDTEXT::upperCopy(std::string(1, letter)), 4)
                .a(shortenedPath(table), 64);
            CATMESS("DBOPEN", kWrongTypeMessage, values, status);
            if (status <= 0) status = 1;
            return false;
        }
    }
    return true;
}

void resetRecordReader() {
    for (auto& r : REQUEST) r = Request{};
}

namespace {

OpenedTables gOpened;

// Whether the table exists; false after a failed inquiry (its message).
bool tableThere(std::string_view path, bool& there, int32_t& status) {
    std::error_code ec;
    // The overload with an error code does not throw, and it keeps a failed inquiry apart from a
    // table that is simply absent.
    there = std::filesystem::exists(DBASE::TABLEPATH(path, false), ec);
    if (!ec) return true;
    CatValues v;
    v.a(path.substr(0, std::min<size_t>(64, path.size())), 64);
    CATMESS("TALVERON", 20, v, status);
    if (status <= 0) status = 1;
    return false;
}

}  // namespace

OpenedTables& openedTables() {
    return gOpened;
}

void resetOpenedTables() {
    gOpened = OpenedTables{};
}

void DBOPENP(std::string_view first, std::string_view second, int32_t& which, int32_t& found, int32_t& status) {
    status = 0;
    // The list of opened tables starts afresh at the first call after a reset.
    if (gOpened.firstCall) {
        gOpened.firstCall = false;
        gOpened.paths.clear();
    }
    found = 0;
    const std::string a = FIXEDTEXT::trimRight(first), b = FIXEDTEXT::trimRight(second);
    bool there = false;
    if (!tableThere(a, there, status)) return CATERR("dbopenp");
    std::string chosen;
    int32_t side = 0;
    if (there) {
        chosen = a;
    } else if (!b.empty()) {
        if (!tableThere(b, there, status)) return CATERR("dbopenp");
        // Neither table existing is no error: found stays 0, status stays 0 and which is left
        // unchanged.
        if (!there) return;
        chosen = b;
        side = -1;
    } else {
        return;
    }
    DBOPEN(chosen, status);
    if (status > 0) return CATERR("dbopenp");
    // Only a positive status of DBOPEN is a failure; a negative one is cleared here. On success
    // found is -1, and which is 0 for the first table and -1 for the second.
    status = 0;
    found = -1;
    which = side;
    if (std::find(gOpened.paths.begin(), gOpened.paths.end(), chosen) != gOpened.paths.end()) return;
    // A full list does not stop the opening: the table stays open and the warning goes to a
    // separate status. The path is not noted, so the next opening of this table warns again.
    if (gOpened.paths.size() >= kOpenedTables) {
        CatValues v;
        v.a(std::string_view(chosen).substr(0, std::min<size_t>(64, chosen.size())), 64);
        int32_t warned = 0;
        CATMESS("TALVERON", 270, v, warned);
        return;
    }
    gOpened.paths.push_back(chosen);
}

bool updateRecords(const std::function<bool(std::string& text, bool& changed)>& edit, int32_t& status) {
    std::string text;
    bool changed = false, end = false;
    for (;;) {
        // The text and the changed flag of the record just edited go into the call that asks for
        // the next one. The last record's edit is therefore handed over by the call that reports
        // the end, and the loop must not stop before it.
        DBUPDATL(text, changed, end, status);
        if (status != 0) {
            DBASE::DBDISCARD();
            return false;
        }
        if (end) return true;
        // The callback needs to set changed only for a record that it alters.
        changed = false;
        // A false result discards the table and leaves status untouched, so the callback has to
        // set it if the caller is to see a reason.
        if (!edit(text, changed)) {
            DBASE::DBDISCARD();
            return false;
        }
    }
}

}  // namespace TLV

VELDRA_SUBSYSTEM(toolbox_opened_tables, TLV::resetOpenedTables)
