#include "dbopen.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dbopen_state.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/subsystem.h"

// The module: its own table (the one the calls below work on, the default
// of the layer), the messages, the look-up of a table's path, and the calls
// of dbopen.h, each the routine of its part of the layer on the module's
// table.

namespace DBASE {

namespace detail {
namespace {

TableState g_module;
// The program's way with the layer (empty: the engine's own).
Dialect g_dialect;
// Set once a table was found under another case of its name and told (the
// run is told once).
bool g_toldCase = false;

}  // namespace

TableState& moduleTable() {
    return g_module;
}

const Dialect& dialect() {
    return g_dialect;
}

// Shows a catalog message naming a file; a failing routine never reports
// success, also when the catalog held the message back.
void failIn(std::string_view section, int32_t number, std::string_view name, std::string_view trace,
            int32_t& status) {
    CatValues values;
    values.a(name, 64);
    CATMESS(section, number, values, status);
    if (status == 0) status = 4;
    CATERR(trace);
}

// A message of the table reader and writer (DBOPEN section).
void failWith(int32_t number, std::string_view name, std::string_view trace, int32_t& status) {
    failIn("DBOPEN", number, name, trace, status);
}

// Says why the open table could not be read (writing false) or written:
// another program's edit (DBOPEN 100, 102), the file and the system's
// reason (DBOPEN 11 reading, 12 writing), else DBOPEN 10. The reason is
// taken back, so that the next failure tells its own.
void failFile(TableState& t, bool writing, std::string_view trace, int32_t& status) {
    const std::string name = last64(t.table.fileName);
    const int error = t.file.error;
    const int32_t refusal = t.file.refusal;
    t.file.error = 0;
    t.file.refusal = 0;
    if (refusal == kRefusalShown) {
        if (status <= 0) status = 4;
        CATERR(trace);
        return;
    }
    CatValues values;
    int32_t number = 10;
    if (refusal == kHeldElsewhere) {
        number = kHeldElsewhere;
        values.i(static_cast<int32_t>(std::clamp<int64_t>(t.file.holder, 0, 99999999))).a(name, 64);
    } else if (refusal == kChangedElsewhere) {
        number = kChangedElsewhere;
        values.a(name, 64);
    } else if (error != 0) {
        number = writing ? 12 : 11;
        const std::string reason = std::strerror(error);
        values.a(name, 64).a(reason.substr(0, std::min<size_t>(reason.size(), 64)), 64);
    } else {
        values.a(first64(t.table.fileName), 64);
    }
    CATMESS("DBOPEN", number, values, status);
    if (status == 0) status = 4;
    CATERR(trace);
}

// The same for a message of the file copy (TALVERON section).
void failCopy(int32_t number, std::string_view name, std::string_view trace, int32_t& status) {
    failIn("TALVERON", number, name, trace, status);
}

// Refuses record i of the open table for its deletion flag (DBOPEN 75).
void badMark(TableState& t, int32_t i, std::string_view trace, int32_t& status) {
    CatValues values;
    values.a(last64(t.table.fileName), 64).i(i);
    CATMESS("DBOPEN", 75, values, status);
    if (status == 0) status = 4;
    CATERR(trace);
}

// Ends the use of the table and gives its results back to their start.
void clear(TableState& t) {
    if (t.file.access == Access::Write || t.file.work.active()) {
        discardWorkFile(t);
    } else {
        closeUnit(t);
    }
    t.file = TableFile{};
    t.table = OpenTable{};
    for (auto& r : t.requests) r = Request{};
    t.current.assign(kMaxRecordLength, ' ');
    t.badRecord = 0;
    t.fieldIndex.clear();
    t.fieldOffset.clear();
    t.mapped.clear();
    ++t.mappedVersion;
    resetPassState(t);
}

}  // namespace detail

using namespace detail;

OpenTable& TABLE = g_module.table;
std::array<Request, kMaxRequests + 1>& REQUEST = g_module.requests;
std::string& CURRENT_RECORD = g_module.current;
int32_t& BAD_RECORD = g_module.badRecord;

void reset() {
    clear(g_module);
    g_dialect = Dialect{};
    g_toldCase = false;
}

std::string TABLEPATH(std::string_view path, bool tell) {
    namespace fs = std::filesystem;
    const std::string given = FIXEDTEXT::trimRight(path);
    std::error_code ec;
    if (given.empty() || fs::exists(given, ec) || ec) return given;
    const size_t cut = given.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string(".") : given.substr(0, cut + 1);
    const std::string wanted = FIXEDTEXT::lowerCopy(cut == std::string::npos ? given : given.substr(cut + 1));
    std::string match;
    int32_t matches = 0;
    for (fs::directory_iterator it(folder.empty() ? "/" : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (FIXEDTEXT::lowerCopy(name) != wanted) continue;
        match = name;
        ++matches;
    }
    // None, or several that differ only in case: the name stays as given.
    if (matches != 1) return given;
    const std::string found = (cut == std::string::npos ? std::string() : given.substr(0, cut + 1)) + match;
    if (tell && !g_toldCase) {
        g_toldCase = true;
        int32_t messageStatus = 0;
        CatValues values;
        values.a(last64(found), 64);
        CATMESS("DBOPEN", 95, values, messageStatus);
    }
    return found;
}

void useDialect(const Dialect& dialect) {
    g_dialect = dialect;
}

void DBOPEN(std::string_view fileName, int32_t& status) {
    openForReading(g_module, fileName, Opener::Blocks, status);
}

void DBOPENR(std::string_view fileName, int32_t& status) {
    openForReading(g_module, fileName, Opener::BlocksKeepDeleted, status);
}

void DBOPENR_STREAM(std::string_view fileName, int32_t& status) {
    openForReading(g_module, fileName, Opener::Stream, status);
}

void DBCLOS(int32_t& status) {
    close(g_module, status);
}

void DBDISCARD() {
    discard(g_module);
}

void DBREADER(int32_t record, int32_t n, int32_t& status) {
    typedRead(g_module, record, n, false, status);
}

void DBREADER_STREAM(int32_t record, int32_t n, int32_t& status) {
    typedRead(g_module, record, n, true, status);
}

void DPARCHK(int32_t record, int32_t is, int32_t jz, int32_t mg, int32_t& status) {
    checkCell(g_module, record, is, jz, mg, status);
}

void DBREADL(std::string& text, bool& end, int32_t& status) {
    readNext(g_module, text, end, status);
}

void DBREAD(int32_t record, std::string& text, int32_t& status) {
    readRecord(g_module, record, text, status);
}

bool DBRECORD(int32_t record, std::string& text, char& flag) {
    return rawRecord(g_module, record, text, flag);
}

void DBASCI(std::string_view text, std::string_view name, std::string& value, int32_t& flag) {
    fieldText(g_module.table, text, name, value, flag);
}

void DBINT(std::string_view text, std::string_view name, int32_t& value, int32_t& flag) {
    fieldInteger(g_module.table, text, name, value, flag);
}

void DBREA8(std::string_view text, std::string_view name, double& value, int32_t& flag) {
    fieldDouble(g_module.table, text, name, value, flag);
}

void DBREA(std::string_view text, std::string_view name, float& value, int32_t& flag) {
    fieldReal(g_module.table, text, name, value, flag);
}

void DBDATUM(std::string_view text, std::string_view name, std::string& date, double& time, int32_t& flag) {
    fieldDate(g_module.table, text, name, date, time, flag);
}

int32_t DBFIELDL(std::string_view name) {
    int32_t position = 0;
    int32_t width = 0;
    findField(g_module.table, name, position, width);
    return width;
}

int32_t DBPOSITION(std::string_view name) {
    int32_t position = 0;
    int32_t width = 0;
    findField(g_module.table, name, position, width);
    return position;
}

void DBOPENI(std::span<const unsigned char> image, int32_t n, std::string_view fileName, int32_t widening,
             int32_t& status) {
    create(g_module, image, n, fileName, widening, status);
}

void DBWRITS(int32_t mode, std::string_view text, int32_t& status) {
    writeSequence(g_module, mode, text, status);
}

void DBUPDATL(std::string& text, bool changed, bool& end, int32_t& status) {
    updateNext(g_module, text, changed, end, status);
}

void DBWRIT(int32_t record, std::string_view text, int32_t& status) {
    updateRecord(g_module, record, text, status);
}

void DBOPENL(std::string_view source, std::string_view newTable, int32_t widening, int32_t& status) {
    openLike(g_module, source, newTable, widening, status);
}

void DBOPENS(std::string_view source, std::string_view copyName, int32_t& status) {
    openCopy(g_module, source, copyName, status);
}

}  // namespace DBASE

VELDRA_SUBSYSTEM_AT(dbase_tables, DBASE::reset, kOpenFiles)
