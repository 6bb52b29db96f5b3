// The dBase layer: the module's own table (the one the calls of dbopen.h
// work on, the default of the layer) and the program's way with the layer,
// the messages, and the look-up of a table's path.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dbopen_state.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "foundation/base/messagepath.h"

namespace DBASE {

namespace detail {
namespace {

TableState g_module;
// The program's way with the layer (empty: the engine's own).
Dialect g_dialect;
// Set once a table was found under another case of its name and told (the
// run is told once).
bool g_toldCase = false;
// The watch over the fields asked for (null: none).
FieldAsked g_fieldAsked = nullptr;

}  // namespace

TableState& moduleTable() {
    return g_module;
}

const Dialect& dialect() {
    return g_dialect;
}

void resetSettings() {
    g_dialect = Dialect{};
    g_toldCase = false;
    g_fieldAsked = nullptr;
}

void fieldAsked(const OpenTable& table, std::string_view name) {
    if (g_fieldAsked != nullptr) g_fieldAsked(table.fileName, name);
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

// The reason of a read that found no error of the system: a file that ends
// before the records its header counts (a table cut short, or a header
// whose count is not the file's) says where, in a line after the message.
static void shorterThanItsHeader(const TableState& t) {
    const OpenTable& o = t.table;
    if (o.recordLength < 1 || o.headerLength < 1) return;
    std::error_code ec;
    const auto size = std::filesystem::file_size(o.fileName, ec);
    if (ec) return;
    const int64_t expected = int64_t{o.headerLength} + int64_t{o.recordCount} * o.recordLength;
    if (static_cast<int64_t>(size) >= expected) return;
    const int64_t whole = static_cast<int64_t>(size) < o.headerLength
                              ? 0
                              : (static_cast<int64_t>(size) - o.headerLength) / o.recordLength;
    const bool english = INSTALL.language == 1;
    ERRORLOGMOD::OUTMESS(
        (english ? " The file holds " : " Die Datei enth\xE4lt ") + std::to_string(size) +
        (english ? " bytes, " : " Bytes, ") + std::to_string(whole) + (english ? " whole records of the " : " ganze S\xE4tze der ") +
        std::to_string(o.recordCount) + (english ? " its header counts." : " ihres Kopfes."));
}

// Says why the open table could not be read (writing false) or written:
// another program's edit (DBOPEN 100, 102), the file and the system's
// reason (DBOPEN 11 reading, 12 writing), else DBOPEN 10. The reason is
// taken back, so that the next failure tells its own.
void failFile(TableState& t, bool writing, std::string_view trace, int32_t& status) {
    const std::string name = shortenedPath(t.table.fileName);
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
        values.a(shortenedPath(t.table.fileName), 64);
    }
    CATMESS("DBOPEN", number, values, status);
    if (number == 10 && !writing) shorterThanItsHeader(t);
    if (status == 0) status = 4;
    CATERR(trace);
}

void failHeader(TableState& t, int32_t number, std::string_view name, std::string_view trace, int32_t& status) {
    if (number != kBadFieldName && number != kBadDecimals && number != kBadFieldType)
        return failWith(number, name, trace, status);
    const TableState::Descriptor& d = t.refusedField;
    CatValues values;
    if (number == kBadFieldName) {
        values.i(d.field).a(d.name, 10);
    } else if (number == kBadDecimals) {
        values.a(d.name, 10).i(d.decimals).i(d.width);
    } else {
        values.a(d.name, 10).i(d.type);
    }
    values.a(name, 64);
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
    values.a(shortenedPath(t.table.fileName), 64).i(i);
    CATMESS("DBOPEN", 75, values, status);
    if (status == 0) status = 4;
    CATERR(trace);
}

}  // namespace detail

using namespace detail;

OpenTable& TABLE = g_module.table;
std::array<Request, kMaxRequests + 1>& REQUEST = g_module.requests;
std::string& CURRENT_RECORD = g_module.current;
int32_t& BAD_RECORD = g_module.badRecord;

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
        values.a(shortenedPath(found), 64);
        CATMESS("DBOPEN", 95, values, messageStatus);
    }
    return found;
}

void useDialect(const Dialect& dialect) {
    g_dialect = dialect;
}

void watchFields(FieldAsked asked) {
    g_fieldAsked = asked;
}

}  // namespace DBASE
