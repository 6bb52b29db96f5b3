// The dBase layer: the header and field table of a table, and the opening
// and closing of a table.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "dbopen_state.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/utilit90.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/messagepath.h"

namespace DBASE::detail {

// --- header and field table -------------------------------------------------

namespace {

// Whether the 11 name bytes of a descriptor are a dBase field name: letters,
// digits and "_", at least one, ended by a zero byte, by blanks up to the
// zero byte or by the last of the 11 bytes (bytes after the zero do not
// belong to the name). Bytes above 127 are taken as letters of the table's
// code page: GIS programs write names such as "H\xD6HE" (Windows-1252) or
// their DOS forms, and such a table stays readable. The name as it is shown
// goes to shown, a control byte as "?".
bool isFieldName(const unsigned char* d, std::string& shown) {
    shown.clear();
    const unsigned char* end = std::find(d, d + 11, 0);
    bool good = end != d;
    for (const unsigned char* p = d; p != end; ++p) {
        const unsigned char c = *p;
        const bool nameByte = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c >= 128;
        if (!nameByte && c == ' ' && p != d && std::all_of(p, end, [](unsigned char b) { return b == ' '; }))
            break;  // blanks that pad the name
        shown += c >= 32 && c != 127 ? static_cast<char>(c) : '?';
        if (!nameByte) good = false;
    }
    return good;
}

// Whether the type letter is one that a dBase III table holds: text,
// number, float, date, logical, memo (in either case).
bool isFieldType(unsigned char type) {
    return type != 0 && std::string_view("CNFDLMcnfdlm").find(static_cast<char>(type)) != std::string_view::npos;
}

// Whether the bytes of the file from the offset to its size are end marks
// (26) or zeros only.
bool onlyEndMarksAfter(TableState& t, int64_t offset, int64_t size) {
    std::array<unsigned char, 4096> bytes{};
    while (offset < size) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(size - offset, static_cast<int64_t>(bytes.size())));
        if (!readAt(t, offset, bytes.data(), n)) return false;
        for (size_t k = 0; k < n; ++k)
            if (bytes[k] != 26 && bytes[k] != 0) return false;
        offset += static_cast<int64_t>(n);
    }
    return true;
}

}  // namespace

// Fills the field table from the header bytes (H of them) and widens lupe
// and kz (widening > 0) and namkop (widening 2) there and in the
// descriptors. The field list ends at the header terminator, which must lie
// inside the header, followed by nothing but zero bytes up to H (dBase III
// PLUS writes one, other programs a zero-filled block): a header length that
// does not fit the field list would shift every record. Each descriptor must
// be one that a dBase table holds: a name of letters, digits and "_", a type
// letter of dBase III, and a number with fewer decimals than its width (a
// damaged descriptor would have its field read as another, or as none).
// Returns 0, or the number of the message that refuses the table: 20 for
// more fields than the field table holds, 25 for a header without its
// terminator or of a length that does not fit the field list, 30 when the
// widths do not fill the record, 3100 to 3102 for a descriptor (the field
// in t.refusedField).
int32_t loadFields(TableState& t, std::vector<unsigned char>& head, int32_t widening) {
    const int32_t h = static_cast<int32_t>(head.size());
    int32_t count = -1;
    for (int32_t j = 1; 32 * j < h; ++j) {
        if (head[static_cast<size_t>(32 * j)] == kHeaderEnd) {
            count = j - 1;
            break;
        }
    }
    if (count < 0) return 25;
    for (int32_t k = 32 * (count + 1) + 1; k < h; ++k)
        if (head[static_cast<size_t>(k)] != 0) return 25;
    if (count > kMaxFields) return 20;
    int64_t sum = 0;
    for (int32_t j = 1; j <= count; ++j) {
        unsigned char* d = head.data() + 32 * j;
        std::string shown;
        const bool named = isFieldName(d, shown);
        const auto refuse = [&](int32_t number) {
            t.refusedField = {j, shown, d[11], d[16], d[17]};
            return number;
        };
        if (!named) return refuse(kBadFieldName);
        if (!isFieldType(d[11])) return refuse(kBadFieldType);
        const bool number = d[11] == 'N' || d[11] == 'n' || d[11] == 'F' || d[11] == 'f';
        if (number && d[17] > 0 && d[17] >= d[16]) return refuse(kBadDecimals);
        std::string name(10, ' ');
        std::copy(shown.begin(), shown.begin() + static_cast<ptrdiff_t>(std::min<size_t>(shown.size(), 10)),
                  name.begin());
        name = FIXEDTEXT::lowerCopy(name);
        const std::string_view key = FIXEDTEXT::trimmedView(name);
        if (widening > 0 && (key == "lupe" || key == "kz")) d[16] = 2;
        if (widening == 2 && key == "namkop") d[16] = 13;
        t.table.fieldName[j] = name;
        t.table.fieldType[j] = static_cast<char>(d[11] >= 'A' && d[11] <= 'Z' ? d[11] + 32 : d[11]);
        t.table.fieldWidth[j] = d[16];
        t.table.fieldDecimals[j] = d[17];
        sum += d[16];
    }
    t.table.fieldCount = count;
    if (sum != t.table.recordLength - 1) return 30;
    return 0;
}

void resetPassState(TableState& t) {
    t.sequence = 0;
    t.passMarker = true;
    t.pendingEnd = false;
    t.table.stream = false;
}

void setPositions(TableState& t, bool reading) {
    const int32_t q = t.table.headerLength / t.table.recordLength;
    const int32_t m = t.table.headerLength % t.table.recordLength;
    t.table.blockPosition = q + 1;
    t.table.lastBlock = reading ? q + t.table.recordCount : q;
    t.table.recordStart = reading ? m + 2 : m + 1;
    t.table.recordEnd = m + t.table.recordLength + 1;
}

// --- opening for reading ----------------------------------------------------

namespace {

// Asks whether to open a table that another process holds once more. With
// nobody at the console the engine neither asks nor pauses: it tries once
// more at once, as the answer would have it.
bool askToRetry(const std::string& path, Opener opener) {
    std::string question = path + " in use," + " continue?";
    if (dialect().inUseQuestion != nullptr) {
        question.resize(std::min<size_t>(question.size(), 250));
        return dialect().inUseQuestion(question);
    }
    if (!PERSONATCONSOLE()) return true;
    question.resize(std::min<size_t>(question.size(), opener == Opener::BlocksKeepDeleted ? 80 : 72));
    DAFFIRM(question, 1);
    return true;
}

}  // namespace

void openForReading(TableState& t, std::string_view fileName, Opener opener, int32_t& status) {
    status = 0;
    const std::string_view trace = opener == Opener::BlocksKeepDeleted ? "dbopenr" : "dbopen";
    if (t.table.state == kStateOpen) {
        failWith(50, shortenedPath(fileName), trace, status);
        return;
    }
    // A table copied from a system that writes names in capitals is found
    // under its own name when the name given does not exist.
    t.table.fileName = TABLEPATH(fileName, true);
    const std::string shown = shortenedPath(t.table.fileName);
    const std::string path = t.table.fileName;
    t.file.error = 0;
    t.file.refusal = 0;
    t.file.read = TABLELOCK::Stamp{};
    // The sizes of this file's header, none until it is read (a refusal
    // names them).
    t.table.headerLength = 0;
    t.table.recordLength = 0;
    t.table.recordCount = 0;
    t.file.wide.clear();
    auto refuse = [&](int32_t number) {
        closeUnit(t);
        t.file.access = Access::None;
        // A file that cannot be read says why.
        if (number == 10) return failFile(t, false, trace, status);
        t.file.error = 0;
        failWith(number, shown, trace, status);
    };

    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) {
        noteError(t, ec.value());
        return refuse(opener == Opener::BlocksKeepDeleted ? 10 : 5);
    }
    if (!exists) return refuse(5);
    // Only a plain file is opened: a pipe or a device could block the run.
    if (!std::filesystem::is_regular_file(path, ec)) return refuse(10);
    if (!openUnit(t, path, "rb")) {
        const int error = errno;
        if (error == EACCES || error == EPERM || error == EBUSY || error == ETXTBSY || error == EAGAIN) {
            if (!askToRetry(path, opener) || !openUnit(t, path, "rb")) {
                noteError(t, errno != 0 ? errno : error);
                return refuse(10);
            }
        } else {
            noteError(t, error);
            return refuse(10);
        }
    }
    t.file.target = path;
    t.file.work = SAFEFILE::Replacement{};
    t.file.read = TABLELOCK::stampOf(path);

    unsigned char header[32];
    if (!readAt(t, 0, header, 32)) return refuse(10);
    if (header[0] != 3) return refuse(20);
    const uint32_t count = get32(header + 4);
    t.table.headerLength = get16(header + 8);
    t.table.recordLength = get16(header + 10);
    t.table.recordCount = static_cast<int32_t>(std::min<uint32_t>(count, static_cast<uint32_t>(INT32_MAX)));
    if (t.table.recordLength == 0 || t.table.recordLength > kMaxRecordLength) return refuse(30);
    if (count == 0) return refuse(40);
    if (t.table.headerLength < 32) return refuse(20);
    const int64_t size = fileSize(t);
    const int64_t h = t.table.headerLength;
    const int64_t l = t.table.recordLength;
    if (size < h) return refuse(10);
    std::vector<unsigned char> head(static_cast<size_t>(h));
    if (!readAt(t, 0, head.data(), head.size())) return refuse(10);
    if (const int32_t refused = loadFields(t, head, 0); refused != 0) {
        if (refused < kBadFieldName) return refuse(refused);
        closeUnit(t);
        t.file.access = Access::None;
        return failHeader(t, refused, shown, trace, status);
    }
    // Every record must lie inside the file: a count beyond its end or a cut
    // last record is a damaged table.
    if (count > static_cast<uint32_t>(INT32_MAX) || size < h + static_cast<int64_t>(count) * l)
        return refuse(10);
    // What follows the records is the end mark, and at most blocks of end
    // marks or zeros: other bytes there are those of a record longer than
    // the header says (bytes inserted into it), which moved every record
    // after it, and of records beyond the count.
    if (!onlyEndMarksAfter(t, h + static_cast<int64_t>(count) * l, size)) return refuse(30);
    t.table.recordCount = static_cast<int32_t>(count);

    // Cache the last record.
    std::fill(t.table.recordBuffer.begin(), t.table.recordBuffer.end(), ' ');
    const int64_t last = h + (static_cast<int64_t>(count) - 1) * l;
    if (!readAt(t, last, t.block.data(), static_cast<size_t>(l))) return refuse(10);
    if (!validMark(static_cast<char>(t.block[0]))) {
        closeUnit(t);
        t.file.access = Access::None;
        return badMark(t, static_cast<int32_t>(count), trace, status);
    }
    if (t.block[0] != kDeleted || opener == Opener::BlocksKeepDeleted) {
        std::memcpy(t.table.recordBuffer.data(), t.block.data() + 1, static_cast<size_t>(l - 1));
    }

    setPositions(t, true);
    resetPassState(t);
    t.table.stream = opener == Opener::Stream;
    t.table.unit = t.file.unit;
    t.table.firstRead = true;
    t.table.state = kStateOpen;
    t.file.access = Access::Read;
    std::fill(t.current.begin(), t.current.end(), ' ');
    t.fieldIndex.clear();
    t.fieldOffset.clear();
    t.mapped.clear();
    ++t.mappedVersion;
}

// Ends the use of the open table, also when a file operation failed (then
// false); a failed save removes the work copy and keeps the original.
bool closeTable(TableState& t) {
    bool ok = true;
    if (t.file.access == Access::Write) {
        discardWorkFile(t);
        std::fill(t.table.recordBuffer.begin(), t.table.recordBuffer.end(), ' ');  // no pending record
    } else if (t.file.work.active()) {
        ok = commitWorkFile(t);
    } else {
        ok = closeUnit(t);
    }
    // A replacement that failed or was refused leaves the table as it was
    // and nothing open: the next table opens as after a close.
    t.file.access = Access::None;
    t.table.state = kStateClosed;
    t.table.unit = 0;
    t.file.wide.clear();
    resetPassState(t);
    return ok;
}

void close(TableState& t, int32_t& status) {
    status = 0;
    if (t.table.state != kStateOpen) {
        failWith(50, shortenedPath(t.table.fileName), "dbclos", status);
        return;
    }
    if (!closeTable(t)) failFile(t, true, "dbclos", status);
}

void discard(TableState& t) {
    if (t.table.state != kStateOpen) return;
    if (t.file.access == Access::Read && t.file.work.active()) discardWorkFile(t);
    closeTable(t);
}

// Ends the use of the table and gives its results back to their start.
void clear(TableState& t) {
    if (t.file.access == Access::Write || t.file.work.active()) {
        discardWorkFile(t);
    } else {
        closeUnit(t);
    }
    // Made anew in its place: a temporary's copy makes g++ 12 at -O3 warn
    // of its callback as maybe uninitialised.
    std::destroy_at(&t.file);
    std::construct_at(&t.file);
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

}  // namespace DBASE::detail
