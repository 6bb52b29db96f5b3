// The dBase layer: the records of a table and their fields, read raw (by
// position, by number or one after the other) or typed through a request
// table (one by one or whole through the record plan), and the field
// routines by name.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "dbopen_state.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/model_time.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/messagepath.h"

namespace DBASE::detail {

// --- reading records --------------------------------------------------------

// Record i of a reading table: the L characters of its record text (field
// bytes and the next record's deletion flag, or a blank for the last) into
// text and its deletion flag into mark ("?" for a blank cached last record).
// With stream, position L is blank. False when the record cannot be read.
bool fetchRecord(TableState& t, int32_t i, bool stream, char* text, char& mark) {
    const int32_t l = t.table.recordLength;
    if (i < 1 || i > t.table.recordCount) return false;
    if (i == t.table.recordCount) {
        std::memcpy(text, t.table.recordBuffer.data(), static_cast<size_t>(l));
        mark = std::all_of(text, text + l, [](char c) { return c == ' '; }) ? '?' : ' ';
        return true;
    }
    const int64_t at = t.table.headerLength + static_cast<int64_t>(i - 1) * l;
    const size_t n = stream ? static_cast<size_t>(l) : static_cast<size_t>(l) + 1;
    const unsigned char* bytes = windowAt(t, at, n);
    if (bytes == nullptr) return false;
    mark = static_cast<char>(bytes[0]);
    std::memcpy(text, bytes + 1, n - 1);
    if (stream) text[l - 1] = ' ';
    return true;
}

// Record i of a table whose first record was read, through requests 1 to
// n, when it is live and every number field of the requests reads: the
// requests and the current record as the typed read one by one leaves them, in
// one pass. False, with the requests in any state, for that read to take
// the record (with its messages).
bool takeWhole(TableState& t, int32_t i, int32_t n, bool stream) {
    if (t.plan.n != n || !planCurrent(t.plan, t)) {
        try {
            buildPlan(t.plan, t, n);
        } catch (const std::bad_alloc&) {
            t.plan.n = -1;
            return false;
        }
    }
    char mark = ' ';
    if (!fetchRecord(t, i, stream, t.current.data(), mark) || mark != ' ') return false;
    if (assignRecord(t.plan, nullptr, t.current.data(), t.requests, false)) return true;
    // A request retyped since the plan was taken would fail every record
    // after it: the next record takes the plan anew.
    t.plan.n = -1;
    return false;
}

// Field lookup by name for the raw field routines: the name cut or filled to
// 12 characters, lower case, trailing blanks not counted. Returns the field
// index (0 when absent) with its 1-based position and width.
int32_t findField(const OpenTable& table, std::string_view name, int32_t& position, int32_t& width) {
    fieldAsked(table, name);
    char key[12];
    size_t len = 0;
    for (size_t k = 0; k < 12; ++k) {
        char c = k < name.size() ? name[k] : ' ';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        key[k] = c;
        if (c != ' ') len = k + 1;
    }
    const std::string_view wanted(key, len);
    int32_t offset = 0;
    for (int32_t j = 1; j <= table.fieldCount; ++j) {
        if (FIXEDTEXT::trimmedView(table.fieldName[j]) == wanted) {
            position = offset + 1;
            width = table.fieldWidth[j];
            return j;
        }
        offset += table.fieldWidth[j];
    }
    position = 0;
    width = 0;
    return 0;
}

namespace {

// The characters of text from 1-based position over width (blanks beyond
// the text) into out.
void fieldChars(std::string_view text, int32_t position, int32_t width, char* out) {
    for (int32_t k = 0; k < width; ++k) {
        const int64_t at = static_cast<int64_t>(position) - 1 + k;
        out[k] = at >= 0 && at < static_cast<int64_t>(text.size()) ? text[static_cast<size_t>(at)] : ' ';
    }
}

void recordLine(std::string_view text, bool withRecord) {
    CONSOLE::writeLine("");
    if (!withRecord) return;
    std::string line = "Record: " + std::string(text);
    if (line.size() > 78) line.resize(78);
    CONSOLE::writeFree(line);
    CATLIN(line);
}

// The results of request entries 1 to n before a typed read fills them: no
// value, and the texts blank; with mappedTexts the texts of requests that
// the table has are left for the read to blank where it fills them.
void clearRequests(TableState& t, int32_t n, bool mappedTexts) {
    for (int32_t k = 1; k <= n; ++k) {
        Request& r = t.requests[k];
        r.intValue = 0;
        r.realValue = 0.0;
        r.missing = false;
        if (r.type != 3 && r.type != 4) continue;
        if (mappedTexts && static_cast<size_t>(k) < t.fieldIndex.size() && t.fieldIndex[k] != 0) continue;
        blankText(r);
    }
}

// Typed read of record i through request entries 1 to n, one by one.
void typedReadOne(TableState& t, int32_t i, int32_t n, bool stream, int32_t& status);

}  // namespace

// Typed read of record i through request entries 1 to n.
void typedRead(TableState& t, int32_t i, int32_t n, bool stream, int32_t& status) {
    if (stream && t.ahead.on && t.table.state == kStateOpen && t.table.stream) {
        n = std::clamp(n, 0, kMaxRequests);
        if (takeAhead(t, i, n)) {
            status = 0;
            t.badRecord = 0;
            return;
        }
    }
    typedReadOne(t, i, n, stream, status);
    if (stream && status == 0 && t.badRecord == 0 && t.table.state == kStateOpen)
        followReads(t, i, std::clamp(n, 0, kMaxRequests));
}

namespace {

void typedReadOne(TableState& t, int32_t i, int32_t n, bool stream, int32_t& status) {
    status = 0;
    t.badRecord = 0;
    if (t.table.state != kStateOpen || t.file.access != Access::Read) {
        failWith(50, shortenedPath(t.table.fileName), "dbreader", status);
        return;
    }
    if (stream && !t.table.stream) {
        CATMESS("DBOPEN", 90, std::span<const int32_t>(), 0, status);
        if (status == 0) status = 4;
        CATERR("dbreader");
        return;
    }
    n = std::clamp(n, 0, kMaxRequests);
    if (!t.table.firstRead && takeWhole(t, i, n, stream)) return;
    // A text that the record fills is blanked where it is filled (below, or
    // on a way out before that).
    const bool mappedTexts = !t.table.firstRead;
    const auto blankMappedTexts = [&](int32_t after) {
        if (!mappedTexts) return;
        for (const MappedField& f : t.mapped) {
            if (f.k > n) break;
            if (f.k <= after) continue;
            Request& r = t.requests[f.k];
            if (r.type == 3 || r.type == 4) blankText(r);
        }
    };
    clearRequests(t, n, mappedTexts);
    const int32_t l = t.table.recordLength;
    // Past position L the current record stays blank from the open on.
    char mark = ' ';
    if (!fetchRecord(t, i, stream, t.current.data(), mark)) {
        blankMappedTexts(0);
        std::fill(t.current.begin(), t.current.begin() + l, ' ');
        closeTable(t);
        failFile(t, false, "dbreader", status);
        return;
    }
    const char* text = t.current.data();

    if (t.table.firstRead) {
        for (int32_t k = 1; k <= n; ++k) fieldAsked(t.table, t.requests[k].name);
        t.fieldIndex.assign(static_cast<size_t>(n) + 1, 0);
        t.fieldOffset.assign(static_cast<size_t>(n) + 1, 0);
        int32_t offset = 0;
        for (int32_t j = 1; j <= t.table.fieldCount; ++j) {
            const std::string_view field = FIXEDTEXT::trimmedView(t.table.fieldName[j]);
            for (int32_t k = 1; k <= n; ++k) {
                if (t.fieldIndex[k] == 0 && FIXEDTEXT::trimmedView(t.requests[k].name) == field) {
                    t.fieldIndex[k] = j;
                    t.fieldOffset[k] = offset;
                    break;
                }
            }
            offset += t.table.fieldWidth[j];
        }
        t.mapped.clear();
        ++t.mappedVersion;
        for (int32_t k = 1; k <= n; ++k)
            if (t.fieldIndex[k] != 0)
                t.mapped.push_back(MappedField{k, t.fieldOffset[k], t.table.fieldWidth[t.fieldIndex[k]]});
    }

    if (mark == '*' || mark == '?' || !validMark(mark)) blankMappedTexts(0);
    if (mark == '*') {
        failWith(70, shortenedPath(t.table.fileName), "dbreader", status);
        return;
    }
    if (mark != '?' && !validMark(mark)) {
        badMark(t, i, "dbreader", status);
        return;
    }
    if (mark == '?') {
        failWith(80, shortenedPath(t.table.fileName), "dbreader", status);
        return;
    }

    for (const MappedField& f : t.mapped) {
        const int32_t k = f.k;
        if (k > n) break;
        const int32_t j = t.fieldIndex[k];
        Request& r = t.requests[k];
        const char* field = text + f.offset;
        bool converted = true;
        if (r.type == 1 || r.type == 2) {
            Converted number;
            converted = convertNumber(r.type, field, f.width, number);
            takeNumber(r, number);
        } else {
            takeText(r, field, f.width);
        }
        if (!converted) {
            recordLine(std::string_view(text, static_cast<size_t>(l)), !stream && r.type == 2);
            t.badRecord = i;
            std::string upper = t.table.fieldName[j];
            CAPSLK(upper);
            CatValues values;
            values.i(i).a(upper, 10).a(shortenedPath(t.table.fileName), 64);
            CATMESS("DBOPEN", 15, values, status);
            if (status != 0) {
                blankMappedTexts(k);
                CATERR("dbreader");
                return;
            }
        }
    }

    if (t.table.firstRead) {
        t.table.firstRead = false;
        for (int32_t k = 1; k <= n; ++k) {
            if (!t.requests[k].required || t.fieldIndex[k] != 0) continue;
            recordLine(std::string_view(text, static_cast<size_t>(l)), true);
            CatValues values;
            values.a(t.requests[k].name.substr(0, std::min<size_t>(10, t.requests[k].name.size())), 10)
                .a(shortenedPath(t.table.fileName), 64);
            CATMESS("DBOPEN", 60, values, status);
            if (status != 0) {
                CATERR("dbreader");
                return;
            }
        }
    }
}

}  // namespace

void checkCell(TableState& t, int32_t record, int32_t is, int32_t jz, int32_t mg, int32_t& status) {
    status = 0;
    if (t.table.state != kStateOpen || t.file.access != Access::Read) {
        failWith(50, shortenedPath(t.table.fileName), "dbreader", status);
        return;
    }
    if (!t.table.stream) {
        CATMESS("DBOPEN", 90, std::span<const int32_t>(), 0, status);
        if (status == 0) status = 4;
        CATERR("dbreader");
        return;
    }
    std::fill(t.current.begin(), t.current.end(), ' ');
    char mark = ' ';
    if (!fetchRecord(t, record, true, t.current.data(), mark)) {
        status = 1;
        return;
    }
    if (mark != '?' && !validMark(mark)) {
        badMark(t, record, "dbreader", status);
        return;
    }
    const std::string_view text(t.current.data(), static_cast<size_t>(t.table.recordLength));
    const int32_t wanted[3] = {is, jz, mg};
    const char* names[3] = {"is", "jz", "mg"};
    for (int32_t k = 0; k < 3; ++k) {
        int32_t position = 0;
        int32_t width = 0;
        findField(t.table, names[k], position, width);
        if (width < 1 || width > kWidestNumberField) {
            status = 1;
            return;
        }
        int32_t value = 0;
        if (text[static_cast<size_t>(position - 1)] != '*' &&
            !parseInteger(text.data() + position - 1, width, value)) {
            status = 1;
            return;
        }
        if (value != wanted[k]) {
            status = 1;
            return;
        }
    }
}

void readNext(TableState& t, std::string& text, bool& end, int32_t& status) {
    status = 0;
    if (t.table.state != kStateOpen || t.file.access != Access::Read) {
        failWith(50, shortenedPath(t.table.fileName), "dbreadl", status);
        return;
    }
    const int32_t l = t.table.recordLength;
    const int32_t q = t.table.headerLength / l;
    text.assign(static_cast<size_t>(l), ' ');
    char mark = ' ';
    if (t.table.blockPosition >= t.table.lastBlock) {
        std::memcpy(text.data(), t.table.recordBuffer.data(), static_cast<size_t>(l));
        end = true;
    } else {
        ++t.table.blockPosition;
        if (!fetchRecord(t, t.table.blockPosition - q - 1, false, text.data(), mark)) {
            failFile(t, false, "dbreadl", status);
            return;
        }
        if (!validMark(mark)) {
            closeTable(t);
            badMark(t, t.table.blockPosition - q - 1, "dbreadl", status);
            return;
        }
    }
    if (end && !closeTable(t)) failFile(t, true, "dbreadl", status);
}

void readRecord(TableState& t, int32_t record, std::string& text, int32_t& status) {
    status = 0;
    if (t.table.state != kStateOpen || t.file.access != Access::Read) {
        failWith(50, shortenedPath(t.table.fileName), "dbread", status);
        return;
    }
    text.assign(static_cast<size_t>(t.table.recordLength), ' ');
    char mark = ' ';
    if (!fetchRecord(t, record, false, text.data(), mark)) {
        failFile(t, false, "dbread", status);
        return;
    }
    if (mark != '?' && !validMark(mark)) badMark(t, record, "dbread", status);
}

bool rawRecord(TableState& t, int32_t record, std::string& text, char& flag) {
    flag = ' ';
    if (t.table.state != kStateOpen || t.file.access != Access::Read) return false;
    text.assign(static_cast<size_t>(t.table.recordLength), ' ');
    return fetchRecord(t, record, false, text.data(), flag);
}

void fieldText(const OpenTable& table, std::string_view text, std::string_view name, std::string& value,
               int32_t& flag) {
    int32_t position = 0;
    int32_t width = 0;
    findField(table, name, position, width);
    const size_t length = value.empty() ? static_cast<size_t>(std::max(width, 1)) : value.size();
    value.assign(length, ' ');
    if (width < 1 || width > 32) {
        flag = -1;
        return;
    }
    flag = 0;
    char chars[32];
    fieldChars(text, position, width, chars);
    value.replace(0, std::min(length, static_cast<size_t>(width)), chars,
                  std::min(length, static_cast<size_t>(width)));
}

void fieldInteger(const OpenTable& table, std::string_view text, std::string_view name, int32_t& value,
                  int32_t& flag) {
    int32_t position = 0;
    int32_t width = 0;
    findField(table, name, position, width);
    ::DBASE::DBINT2(text, position, width, value, flag);
}

void fieldDouble(const OpenTable& table, std::string_view text, std::string_view name, double& value,
                 int32_t& flag) {
    int32_t position = 0;
    int32_t width = 0;
    findField(table, name, position, width);
    value = 0.0;
    if (width < 1 || width > kWidestNumberField) {
        flag = -1;
        return;
    }
    if (text.size() >= static_cast<size_t>(position) && text[static_cast<size_t>(position - 1)] == '*') {
        flag = 0;
        return;
    }
    ::DBASE::DBREA82(text, position, width, value, flag);
}

void fieldReal(const OpenTable& table, std::string_view text, std::string_view name, float& value,
               int32_t& flag) {
    double wide = 0.0;
    fieldDouble(table, text, name, wide, flag);
    value = static_cast<float>(wide);
    if (flag == 0 && !std::isfinite(value)) {
        value = 0.0f;
        flag = -1;
    }
}

void fieldDate(const OpenTable& table, std::string_view text, std::string_view name, std::string& date,
               double& time, int32_t& flag) {
    int32_t position = 0;
    int32_t width = 0;
    findField(table, name, position, width);
    date.assign(10, ' ');
    time = 0.0;
    if (width < 8 || width > 32) {
        flag = -1;
        return;
    }
    char digits[8];
    fieldChars(text, position, 8, digits);
    date = std::string{digits[6], digits[7], '.',       digits[4], digits[5],
                       '.',       digits[0], digits[1], digits[2], digits[3]};
    double absolute = 0.0;
    GEODAD(date, absolute, 1);
    if (absolute != 0.0) {
        flag = 0;
        time = absolute - MODEL_REFERENCE_DATE;
        return;
    }
    date.assign(10, ' ');
    flag = -1;
}

}  // namespace DBASE::detail

namespace DBASE {

using namespace detail;

void DBINT2(std::string_view text, int32_t position, int32_t width, int32_t& value, int32_t& flag) {
    value = 0;
    if (width < 1 || width > kWidestNumberField || position < 1) {
        flag = -1;
        return;
    }
    flag = 0;
    char chars[kWidestNumberField];
    fieldChars(text, position, width, chars);
    if (chars[0] == '*') return;
    if (!parseInteger(chars, width, value)) flag = -1;
}

void DBREA82(std::string_view text, int32_t position, int32_t width, double& value, int32_t& flag) {
    value = 0.0;
    if (width < 1 || width > kWidestNumberField || position < 1) {
        flag = -1;
        return;
    }
    char chars[kWidestNumberField];
    fieldChars(text, position, width, chars);
    flag = parseReal(chars, width, value) ? 0 : -1;
}

int32_t DBCHAR(std::string_view text) {
    return text.empty() ? ' ' : static_cast<unsigned char>(text[0]);
}

}  // namespace DBASE
