#include "dbopen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "geoutil.h"
#include "foundation/register/model_time.h"
#include "foundation/base/parallel.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"
#include "tablelock.h"

namespace DBASE {

OpenTable TABLE;
std::array<Request, kMaxRequests + 1> REQUEST;
std::string CURRENT_RECORD(kMaxRecordLength, ' ');
int32_t BAD_RECORD = 0;

namespace {

constexpr unsigned char kDeleted = '*';
constexpr unsigned char kEndMark = 26;
constexpr unsigned char kHeaderEnd = 13;
constexpr size_t kWindowSize = 64 * 1024;
constexpr size_t kWriteBufferSize = 256 * 1024;

// ---------------------------------------------------------------------------
// The file behind the open table: one handle with positioned reads through a
// read window and contiguous writes gathered in a buffer.

enum class Access { None, Read, Write };

struct TableFile {
    Access access = Access::None;
    int32_t unit = 0;
    int fd = -1;
    std::string target;          // the table's path
    SAFEFILE::Replacement work;  // work file that replaces the target when complete; inactive when none
    std::vector<unsigned char> window = std::vector<unsigned char>(kWindowSize);
    int64_t windowStart = 0;
    size_t windowLength = 0;
    std::vector<unsigned char> pending;  // gathered writes starting at pendingStart
    int64_t pendingStart = 0;
    // Why the last operation failed: the system's error of the first file
    // operation that failed (0: none), or the refusal of the replacement
    // (kHeldElsewhere, kChangedElsewhere, kRefusalShown) with the process of
    // the other program.
    int error = 0;
    int32_t refusal = 0;
    int64_t holder = 0;
    // The file the table was read from, so that its replacement can tell
    // whether another program replaced or changed it meanwhile.
    TABLELOCK::Stamp read;
};
TableFile g_file;

// The refusals of a replacement: another program holds the table's lock
// (DBOPEN 100), changed the table since it was read (DBOPEN 102), or the
// program's own lock of the project refused it with its message.
constexpr int32_t kHeldElsewhere = 100;
constexpr int32_t kChangedElsewhere = 102;
constexpr int32_t kRefusalShown = -1;

// Keeps the first error of the file operations of a table.
void noteError(int error) {
    if (g_file.error == 0) g_file.error = error != 0 ? error : EIO;
}

// Writer: records taken in the current sequence; the pending record is the
// first L bytes of TABLE.recordBuffer.
int32_t g_sequence = 0;
// Sequential update pass.
bool g_passMarker = true;
bool g_pendingEnd = false;
// Field positions of the typed readers, one per request (index k).
std::vector<int32_t> g_fieldIndex;
std::vector<int32_t> g_fieldOffset;
// The requests that the table has, in the order of k: each with its field's
// offset in the record and width, fixed at the first read of the table.
struct MappedField {
    int32_t k, offset, width;
};
std::vector<MappedField> g_mapped;
// Counts the changes of g_mapped: a record plan taken from it holds the
// count of its time.
uint32_t g_mappedVersion = 0;
// Buffer for one record and the byte before or after it.
std::array<unsigned char, kMaxRecordLength + 2> g_block{};
// The program's way with the layer (empty: the engine's own).
Dialect g_dialect;
// Set once a table was found under another case of its name and told (the
// run is told once).
bool g_toldCase = false;

// Ends the reading ahead of the open table's records (below), once the
// block being read is done.
void stopReadingAhead();

std::string first64(std::string_view name) {
    return std::string(name.substr(0, std::min<size_t>(64, name.size())));
}

std::string last64(std::string_view name) {
    const std::string_view t = FIXEDTEXT::trimmedView(name);
    return std::string(t.size() > 64 ? t.substr(t.size() - 64) : t);
}

uint16_t get16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
void put32(unsigned char* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>((v >> (8 * k)) & 0xFF);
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
void failFile(bool writing, std::string_view trace, int32_t& status) {
    const std::string name = last64(TABLE.fileName);
    const int error = g_file.error;
    const int32_t refusal = g_file.refusal;
    g_file.error = 0;
    g_file.refusal = 0;
    if (refusal == kRefusalShown) {
        if (status <= 0) status = 4;
        CATERR(trace);
        return;
    }
    CatValues values;
    int32_t number = 10;
    if (refusal == kHeldElsewhere) {
        number = kHeldElsewhere;
        values.i(static_cast<int32_t>(std::clamp<int64_t>(g_file.holder, 0, 99999999))).a(name, 64);
    } else if (refusal == kChangedElsewhere) {
        number = kChangedElsewhere;
        values.a(name, 64);
    } else if (error != 0) {
        number = writing ? 12 : 11;
        const std::string reason = std::strerror(error);
        values.a(name, 64).a(reason.substr(0, std::min<size_t>(reason.size(), 64)), 64);
    } else {
        values.a(first64(TABLE.fileName), 64);
    }
    CATMESS("DBOPEN", number, values, status);
    if (status == 0) status = 4;
    CATERR(trace);
}

// The same for a message of the file copy (TALVERON section).
void failCopy(int32_t number, std::string_view name, std::string_view trace, int32_t& status) {
    failIn("TALVERON", number, name, trace, status);
}

// A record's deletion flag is a blank (a live record) or "*" (deleted);
// any other byte means that the records are not where the header puts
// them, or that the table is damaged.
bool validMark(char mark) {
    return mark == ' ' || mark == static_cast<char>(kDeleted);
}

// Refuses record i of the open table for its deletion flag (DBOPEN 75).
void badMark(int32_t i, std::string_view trace, int32_t& status) {
    CatValues values;
    values.a(last64(TABLE.fileName), 64).i(i);
    CATMESS("DBOPEN", 75, values, status);
    if (status == 0) status = 4;
    CATERR(trace);
}

// --- file access -----------------------------------------------------------

bool flushWrites() {
    const int error = SAFEFILE::writeAt(g_file.fd, g_file.pending.data(), g_file.pending.size(), g_file.pendingStart);
    g_file.pending.clear();
    if (error != 0) noteError(error);
    return error == 0;
}

// The n bytes at offset in the read window, which is moved there when it
// does not hold them; nullptr when the file holds fewer. The bytes stay
// valid until the next read or write of the file.
const unsigned char* windowAt(int64_t offset, size_t n) {
    if (g_file.fd < 0 || offset < 0) return nullptr;
    if (offset >= g_file.windowStart &&
        offset + static_cast<int64_t>(n) <= g_file.windowStart + static_cast<int64_t>(g_file.windowLength)) {
        return g_file.window.data() + (offset - g_file.windowStart);
    }
    if (!flushWrites()) return nullptr;
    if (n > g_file.window.size()) g_file.window.resize(n);
    size_t got = 0;
    while (got < g_file.window.size()) {
        const ssize_t r = ::pread(g_file.fd, g_file.window.data() + got, g_file.window.size() - got,
                                  static_cast<off_t>(offset + static_cast<int64_t>(got)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            noteError(errno);
            g_file.windowLength = 0;
            return nullptr;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    g_file.windowStart = offset;
    g_file.windowLength = got;
    if (got < n) return nullptr;
    return g_file.window.data();
}

// Reads n bytes at offset into dst; false when the file holds fewer.
bool readAt(int64_t offset, void* dst, size_t n) {
    const unsigned char* bytes = windowAt(offset, n);
    if (bytes == nullptr) return false;
    std::memcpy(dst, bytes, n);
    return true;
}

// Writes n bytes at offset (gathered while the writes follow each other).
bool writeAt(int64_t offset, const void* src, size_t n) {
    if (g_file.fd < 0) return false;
    // Keep the read window coherent with what is written.
    const int64_t wEnd = g_file.windowStart + static_cast<int64_t>(g_file.windowLength);
    const int64_t from = std::max(offset, g_file.windowStart);
    const int64_t to = std::min(offset + static_cast<int64_t>(n), wEnd);
    if (from < to) {
        std::memcpy(g_file.window.data() + (from - g_file.windowStart),
                    static_cast<const unsigned char*>(src) + (from - offset), static_cast<size_t>(to - from));
    }
    const bool follows = !g_file.pending.empty() &&
                         offset == g_file.pendingStart + static_cast<int64_t>(g_file.pending.size());
    if (!follows || g_file.pending.size() + n > kWriteBufferSize) {
        if (!flushWrites()) return false;
        g_file.pendingStart = offset;
    }
    const auto* bytes = static_cast<const unsigned char*>(src);
    g_file.pending.insert(g_file.pending.end(), bytes, bytes + n);
    return true;
}

void forgetWindow() {
    g_file.windowStart = 0;
    g_file.windowLength = 0;
    g_file.pending.clear();
}

// Opens a path on a free unit; errno tells why it failed.
bool openUnit(const std::string& path, const char* mode) {
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, path, mode)) return false;
    g_file.unit = unit;
    g_file.fd = ::fileno(UNITS::handle(unit));
    forgetWindow();
    return true;
}

// Closes the unit of the open table (gathered writes go first).
bool closeUnit() {
    stopReadingAhead();
    if (g_file.unit == 0) return true;
    bool ok = flushWrites();
    ok = UNITS::close(g_file.unit) && ok;
    g_file.unit = 0;
    g_file.fd = -1;
    forgetWindow();
    return ok;
}

int64_t fileSize() {
    struct stat st {};
    if (g_file.fd < 0 || ::fstat(g_file.fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// Creates an empty work file beside target (see safefile.h) and makes it
// the table's file, open for reading and writing. With writable, an existing
// target that the run may not write is refused, as a write into it would be.
// A run that ends while a table is being written or updated leaves the
// table as it was and no work file behind.
bool openWorkFile(const std::string& target, bool writable) {
    if (!SAFEFILE::begin(target, writable, g_file.work)) {
        noteError(errno);
        return false;
    }
    g_file.target = g_file.work.target;
    g_file.unit = g_file.work.unit;
    g_file.fd = ::fileno(UNITS::handle(g_file.unit));
    forgetWindow();
    return true;
}

// Gives up the work file: closed and removed; the target stays as it was.
void discardWorkFile() {
    closeUnit();
    g_file.work.unit = 0;
    SAFEFILE::discard(g_file.work);
}

// Whether the table's file is no longer the one it was read from: another
// program replaced or changed it since.
bool changedSinceRead(const std::string& target) {
    const TABLELOCK::Stamp& was = g_file.read;
    if (!was.known) return false;
    const TABLELOCK::Stamp now = TABLELOCK::stampOf(target);
    return !now.known || now.device != was.device || now.inode != was.inode || now.size != was.size ||
           now.seconds != was.seconds || now.nanoseconds != was.nanoseconds;
}

// Makes the work file the target: all of it on disk, closed, renamed over
// the target. On failure it is removed and the target stays. One edit of a
// table at a time: unless this process holds the table's lock for its edit,
// the lock is taken for the replacement, which is refused when another
// program holds it or has replaced or changed the table since it was read.
bool commitWorkFile() {
    const bool flushed = flushWrites();
    g_file.unit = 0;
    g_file.fd = -1;
    forgetWindow();
    if (!flushed) {
        SAFEFILE::discard(g_file.work);
        return false;
    }
    const std::string target = g_file.work.target;
    TABLELOCK::Lock lock;
    if (!TABLELOCK::heldHere(target)) {
        // Taken by the table's name (a link by its own place), which names
        // the same file as the target.
        const std::string named = FIXEDTEXT::trimRight(TABLE.fileName);
        int32_t shown = 0;
        const auto outcome = lock.takeAtOnce(named.empty() ? target : named, g_file.holder, "dbclos", shown);
        if (outcome != TABLELOCK::Lock::Outcome::Taken) {
            g_file.refusal = outcome == TABLELOCK::Lock::Outcome::Held ? kHeldElsewhere : kRefusalShown;
            SAFEFILE::discard(g_file.work);
            return false;
        }
    }
    if (changedSinceRead(target)) {
        g_file.refusal = kChangedElsewhere;
        SAFEFILE::discard(g_file.work);
        return false;
    }
    // The lock of the edit goes with the table's name to the new file.
    TABLELOCK::Handover handover(target, g_file.work.temporary, g_file.work.lock);
    if (!SAFEFILE::commit(g_file.work)) {
        noteError(errno);
        return false;
    }
    handover.placed();
    return true;
}

// Copies bytes of the file at source into the work file from offset 0: all
// of them (limit < 0) or exactly limit. which is 20 for a failure on the
// source, 30 for one on the target.
bool copyInto(const std::string& source, int64_t limit, int32_t& which) {
    bool sourceFailed = true;
    const bool ok = SAFEFILE::copyInto(source, limit, g_file.work, sourceFailed);
    if (!ok) noteError(errno);
    forgetWindow();
    which = sourceFailed ? 20 : 30;
    return ok;
}

// --- header and field table -------------------------------------------------

// Fills the field table from the header bytes (H of them) and widens lupe
// and kz (widening > 0) and namkop (widening 2) there and in the
// descriptors. The field list ends at the header terminator, which must lie
// inside the header, followed by nothing but zero bytes up to H (dBase III
// PLUS writes one, other programs a zero-filled block): a header length that
// does not fit the field list would shift every record. Returns 0, or the
// number of the message that refuses the table: 20 for more fields than the
// field table holds, 25 for a header without its terminator or of a length
// that does not fit the field list, 30 when the widths do not fill the record.
int32_t loadFields(std::vector<unsigned char>& head, int32_t widening) {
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
        std::string name(10, ' ');
        for (int32_t k = 0; k < 10 && d[k] != 0; ++k) name[k] = static_cast<char>(d[k]);
        name = FIXEDTEXT::lowerCopy(name);
        const std::string_view key = FIXEDTEXT::trimmedView(name);
        if (widening > 0 && (key == "lupe" || key == "kz")) d[16] = 2;
        if (widening == 2 && key == "namkop") d[16] = 13;
        TABLE.fieldName[j] = name;
        TABLE.fieldType[j] = static_cast<char>(d[11] >= 'A' && d[11] <= 'Z' ? d[11] + 32 : d[11]);
        TABLE.fieldWidth[j] = d[16];
        TABLE.fieldDecimals[j] = d[17];
        sum += d[16];
    }
    TABLE.fieldCount = count;
    if (sum != TABLE.recordLength - 1) return 30;
    return 0;
}

void resetPassState() {
    g_sequence = 0;
    g_passMarker = true;
    g_pendingEnd = false;
    TABLE.stream = false;
}

void setPositions(bool reading) {
    const int32_t q = TABLE.headerLength / TABLE.recordLength;
    const int32_t m = TABLE.headerLength % TABLE.recordLength;
    TABLE.blockPosition = q + 1;
    TABLE.lastBlock = reading ? q + TABLE.recordCount : q;
    TABLE.recordStart = reading ? m + 2 : m + 1;
    TABLE.recordEnd = m + TABLE.recordLength + 1;
}

// --- opening for reading ----------------------------------------------------

enum class Opener { Blocks, BlocksKeepDeleted, Stream };

// Asks whether to open a table that another process holds once more.
bool askToRetry(const std::string& path, Opener opener) {
    std::string question = path + " in use," + " continue?";
    if (g_dialect.inUseQuestion != nullptr) {
        question.resize(std::min<size_t>(question.size(), 250));
        return g_dialect.inUseQuestion(question);
    }
    question.resize(std::min<size_t>(question.size(), opener == Opener::BlocksKeepDeleted ? 80 : 72));
    DAFFIRM(question, 1);
    return true;
}

void openForReading(std::string_view fileName, Opener opener, int32_t& status) {
    status = 0;
    const std::string_view trace = opener == Opener::BlocksKeepDeleted ? "dbopenr" : "dbopen";
    if (TABLE.state == kStateOpen) {
        failWith(50, first64(fileName), trace, status);
        return;
    }
    // A table copied from a system that writes names in capitals is found
    // under its own name when the name given does not exist.
    TABLE.fileName = TABLEPATH(fileName, true);
    const std::string shown = first64(TABLE.fileName);
    const std::string path = TABLE.fileName;
    g_file.error = 0;
    g_file.refusal = 0;
    g_file.read = TABLELOCK::Stamp{};
    auto refuse = [&](int32_t number) {
        closeUnit();
        g_file.access = Access::None;
        // A file that cannot be read says why.
        if (number == 10) return failFile(false, trace, status);
        g_file.error = 0;
        failWith(number, shown, trace, status);
    };

    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (ec) {
        noteError(ec.value());
        return refuse(opener == Opener::BlocksKeepDeleted ? 10 : 5);
    }
    if (!exists) return refuse(5);
    // Only a plain file is opened: a pipe or a device could block the run.
    if (!std::filesystem::is_regular_file(path, ec)) return refuse(10);
    if (!openUnit(path, "rb")) {
        const int error = errno;
        if (error == EACCES || error == EPERM || error == EBUSY || error == ETXTBSY || error == EAGAIN) {
            if (!askToRetry(path, opener) || !openUnit(path, "rb")) {
                noteError(errno != 0 ? errno : error);
                return refuse(10);
            }
        } else {
            noteError(error);
            return refuse(10);
        }
    }
    g_file.target = path;
    g_file.work = SAFEFILE::Replacement{};
    g_file.read = TABLELOCK::stampOf(path);

    unsigned char header[32];
    if (!readAt(0, header, 32)) return refuse(10);
    if (header[0] != 3) return refuse(20);
    const uint32_t count = get32(header + 4);
    TABLE.headerLength = get16(header + 8);
    TABLE.recordLength = get16(header + 10);
    if (TABLE.recordLength == 0 || TABLE.recordLength > kMaxRecordLength) return refuse(30);
    if (count == 0) return refuse(40);
    if (TABLE.headerLength < 32) return refuse(20);
    const int64_t size = fileSize();
    const int64_t h = TABLE.headerLength;
    const int64_t l = TABLE.recordLength;
    if (size < h) return refuse(10);
    std::vector<unsigned char> head(static_cast<size_t>(h));
    if (!readAt(0, head.data(), head.size())) return refuse(10);
    if (const int32_t refused = loadFields(head, 0); refused != 0) return refuse(refused);
    // Every record must lie inside the file: a count beyond its end or a cut
    // last record is a damaged table.
    if (count > static_cast<uint32_t>(INT32_MAX) || size < h + static_cast<int64_t>(count) * l)
        return refuse(10);
    TABLE.recordCount = static_cast<int32_t>(count);

    // Cache the last record.
    std::fill(TABLE.recordBuffer.begin(), TABLE.recordBuffer.end(), ' ');
    const int64_t last = h + (static_cast<int64_t>(count) - 1) * l;
    if (!readAt(last, g_block.data(), static_cast<size_t>(l))) return refuse(10);
    if (!validMark(static_cast<char>(g_block[0]))) {
        closeUnit();
        g_file.access = Access::None;
        return badMark(static_cast<int32_t>(count), trace, status);
    }
    if (g_block[0] != kDeleted || opener == Opener::BlocksKeepDeleted) {
        std::memcpy(TABLE.recordBuffer.data(), g_block.data() + 1, static_cast<size_t>(l - 1));
    }

    setPositions(true);
    resetPassState();
    TABLE.stream = opener == Opener::Stream;
    TABLE.unit = g_file.unit;
    TABLE.firstRead = true;
    TABLE.state = kStateOpen;
    g_file.access = Access::Read;
    std::fill(CURRENT_RECORD.begin(), CURRENT_RECORD.end(), ' ');
    g_fieldIndex.clear();
    g_fieldOffset.clear();
    g_mapped.clear();
    ++g_mappedVersion;
}

// Ends the use of the open table, also when a file operation failed (then
// false); a failed save removes the work copy and keeps the original.
bool closeTable() {
    bool ok = true;
    if (g_file.access == Access::Write) {
        discardWorkFile();
        std::fill(TABLE.recordBuffer.begin(), TABLE.recordBuffer.end(), ' ');  // no pending record
    } else if (g_file.work.active()) {
        ok = commitWorkFile();
    } else {
        ok = closeUnit();
    }
    // A replacement that failed or was refused leaves the table as it was
    // and nothing open: the next table opens as after a close.
    g_file.access = Access::None;
    TABLE.state = kStateClosed;
    TABLE.unit = 0;
    resetPassState();
    return ok;
}

// --- reading records --------------------------------------------------------

// Record i of a reading table: the L characters of its record text (field
// bytes and the next record's deletion flag, or a blank for the last) into
// text and its deletion flag into mark ("?" for a blank cached last record).
// With stream, position L is blank. False when the record cannot be read.
bool fetchRecord(int32_t i, bool stream, char* text, char& mark) {
    const int32_t l = TABLE.recordLength;
    if (i < 1 || i > TABLE.recordCount) return false;
    if (i == TABLE.recordCount) {
        std::memcpy(text, TABLE.recordBuffer.data(), static_cast<size_t>(l));
        mark = std::all_of(text, text + l, [](char c) { return c == ' '; }) ? '?' : ' ';
        return true;
    }
    const int64_t at = TABLE.headerLength + static_cast<int64_t>(i - 1) * l;
    const size_t n = stream ? static_cast<size_t>(l) : static_cast<size_t>(l) + 1;
    const unsigned char* bytes = windowAt(at, n);
    if (bytes == nullptr) return false;
    mark = static_cast<char>(bytes[0]);
    std::memcpy(text, bytes + 1, n - 1);
    if (stream) text[l - 1] = ' ';
    return true;
}

bool isBlank(const char* p, size_t n) {
    for (size_t k = 0; k < n; ++k)
        if (p[k] != ' ') return false;
    return true;
}

// Copies a field's characters: eight at a time, as the fields of a record
// are short.
void copyText(char* out, const char* field, size_t n) {
    size_t c = 0;
    for (; c + 8 <= n; c += 8) std::memcpy(out + c, field + c, 8);
    for (; c < n; ++c) out[c] = field[c];
}

// The text value of a request: its 100 characters blank.
void blankText(Request& r) {
    if (r.textValue.size() != 100) {
        r.textValue.assign(100, ' ');
    } else {
        std::memset(r.textValue.data(), ' ', 100);
    }
}

// Reads a field of width w as the integer format of that width (1 to 20).
bool parseInteger(const char* p, int32_t w, int32_t& value) {
    value = 0;
    if (w < 1 || w > 20) return false;
    // Fast path for the usual field: blanks, a sign, at most 9 digits (no
    // overflow), blanks.
    int32_t k = 0;
    while (k < w && p[k] == ' ') ++k;
    bool negative = false;
    if (k < w && (p[k] == '+' || p[k] == '-')) negative = p[k++] == '-';
    const int32_t first = k;
    uint64_t digits = 0;  // wraps harmlessly past 9 digits, which leave the path
    while (k < w && static_cast<unsigned char>(p[k] - '0') < 10)
        digits = digits * 10 + static_cast<unsigned>(p[k++] - '0');
    const int32_t count = k - first;
    while (k < w && p[k] == ' ') ++k;
    if (k == w && count > 0 && count <= 9) {
        const int32_t v = static_cast<int32_t>(digits);
        value = negative ? -v : v;
        return true;
    }
    return readIntegerField(std::string_view(p, static_cast<size_t>(w)), value);
}

// Reads a field of width w as the real format of that width (1 to 20), as
// the token parsers do.
bool parseReal(const char* p, int32_t w, double& value) {
    value = 0.0;
    if (w < 1 || w > 20) return false;
    // Fast path for the usual field: blanks, a sign, at most 15 digits with
    // an optional point, blanks. The digits and the power of ten are exact
    // doubles, so one division rounds exactly as a full conversion does.
    // Longer digit strings leave the path before they could overflow.
    {
        static constexpr double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        int32_t k = 0;
        while (k < w && p[k] == ' ') ++k;
        bool negative = false;
        if (k < w && (p[k] == '+' || p[k] == '-')) negative = p[k++] == '-';
        // The digits before the point, then those after it (the mantissa
        // wraps harmlessly past 15 digits, which leave the path).
        uint64_t mantissa = 0;
        const int32_t first = k;
        while (k < w && static_cast<unsigned char>(p[k] - '0') < 10)
            mantissa = mantissa * 10 + static_cast<unsigned>(p[k++] - '0');
        int32_t digits = k - first;
        int32_t decimals = -1;
        if (k < w && p[k] == '.') {
            const int32_t point = ++k;
            while (k < w && static_cast<unsigned char>(p[k] - '0') < 10)
                mantissa = mantissa * 10 + static_cast<unsigned>(p[k++] - '0');
            decimals = k - point;
            digits += decimals;
        }
        int32_t rest = k;
        while (rest < w && p[rest] == ' ') ++rest;
        if (rest == w && digits > 0 && digits <= 15) {
            const double v = static_cast<double>(mantissa) / kPowers[decimals < 0 ? 0 : decimals];
            value = negative ? -v : v;
            return true;
        }
    }
    return readRealField(std::string_view(p, static_cast<size_t>(w)), value);
}

// Field lookup by name for the raw field routines: the name cut or filled to
// 12 characters, lower case, trailing blanks not counted. Returns the field
// index (0 when absent) with its 1-based position and width.
int32_t findField(std::string_view name, int32_t& position, int32_t& width) {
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
    for (int32_t j = 1; j <= TABLE.fieldCount; ++j) {
        if (FIXEDTEXT::trimmedView(TABLE.fieldName[j]) == wanted) {
            position = offset + 1;
            width = TABLE.fieldWidth[j];
            return j;
        }
        offset += TABLE.fieldWidth[j];
    }
    position = 0;
    width = 0;
    return 0;
}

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
void clearRequests(int32_t n, bool mappedTexts) {
    for (int32_t k = 1; k <= n; ++k) {
        Request& r = REQUEST[k];
        r.intValue = 0;
        r.realValue = 0.0;
        r.missing = false;
        if (r.type != 3 && r.type != 4) continue;
        if (mappedTexts && static_cast<size_t>(k) < g_fieldIndex.size() && g_fieldIndex[k] != 0) continue;
        blankText(r);
    }
}

// A number field of width w (request type 1 an integer, 2 a real) as the
// typed read takes it: empty, blank or starred is missing; false when it
// does not read as a number (its value is then 0).
struct Converted {
    double real = 0.0;
    int32_t integer = 0;
    bool missing = false;
};
bool convertNumber(int32_t type, const char* field, int32_t w, Converted& number) {
    number = Converted{};
    if (w == 0 || isBlank(field, static_cast<size_t>(std::min(w, 32))) || field[0] == '*') {
        number.missing = true;
        return true;
    }
    const bool converted = type == 1 ? parseInteger(field, w, number.integer) : parseReal(field, w, number.real);
    if (!converted) number = Converted{};
    return converted;
}

// Gives a request (cleared) the number of its field.
void takeNumber(Request& r, const Converted& number) {
    if (number.missing) {
        r.missing = true;
    } else if (r.type == 1) {
        r.intValue = number.integer;
    } else {
        r.realValue = number.real;
    }
}

// Gives a request of type 3 (a text) or 4 (a date, as dd.mm.yyyy) the text
// of its field of width w; other types take nothing.
void takeText(Request& r, const char* field, int32_t w) {
    if (r.type == 3) {
        // In place, the rest of its 100 characters blank.
        blankText(r);
        copyText(r.textValue.data(), field, static_cast<size_t>(std::min(w, 100)));
    } else if (r.type == 4) {
        blankText(r);
        if (w == 0 || isBlank(field, static_cast<size_t>(std::min(w, 32)))) {
            r.missing = true;
            return;
        }
        char date[8];
        for (int32_t c = 0; c < 8; ++c) date[c] = c < w ? field[c] : ' ';
        r.textValue[0] = date[6];
        r.textValue[1] = date[7];
        r.textValue[2] = '.';
        r.textValue[3] = date[4];
        r.textValue[4] = date[5];
        r.textValue[5] = '.';
        std::memcpy(r.textValue.data() + 6, date, 4);
    }
}

// The number fields of the plan in a record text, converted into out in
// the plan's order; false when one does not read as a number.
bool convertFields(const RecordPlan& plan, const char* text, Converted* out) {
    for (const RecordPlan::Field& f : plan.fields)
        if ((f.type == 1 || f.type == 2) && !convertNumber(f.type, text + f.offset, f.width, *out++)) return false;
    return true;
}

// Entries of out as the typed read of a live record whose number fields
// all read leaves them, in one pass: the requests the table has not
// cleared (texts blank), the number fields of the plan given their values
// and its texts taken from the record text. The values are those converted
// before (in the plan's order), or without them each field's conversion,
// false, part done, when one does not read as a number. With ownTypes each
// entry takes the type of the plan (a request table of the caller's own);
// else the types are those of the entries, and false, part done, when one
// is no longer the plan's.
bool assignRecord(const RecordPlan& plan, const Converted* number, const char* text, std::span<Request> out,
                  bool ownTypes) {
    for (const RecordPlan::Field& f : plan.absent) {
        Request& q = out[static_cast<size_t>(f.k)];
        if (ownTypes) q.type = f.type;
        q.intValue = 0;
        q.realValue = 0.0;
        q.missing = false;
        if (q.type == 3 || q.type == 4) blankText(q);
    }
    for (const RecordPlan::Field& f : plan.fields) {
        Request& q = out[static_cast<size_t>(f.k)];
        if (ownTypes) {
            q.type = f.type;
        } else if (q.type != f.type) {
            return false;
        }
        if (f.type == 1 || f.type == 2) {
            Converted v;
            if (number != nullptr) {
                v = *number++;
            } else if (!convertNumber(f.type, text + f.offset, f.width, v)) {
                return false;
            }
            q.intValue = v.integer;
            q.realValue = v.real;
            q.missing = v.missing;
        } else {
            q.intValue = 0;
            q.realValue = 0.0;
            q.missing = false;
            takeText(q, text + f.offset, f.width);
        }
    }
    return true;
}

// The plan of the typed reads one by one.
RecordPlan g_plan;

// Record i of a table whose first record was read, through requests 1 to
// n, when it is live and every number field of the requests reads: the
// requests and CURRENT_RECORD as the typed read one by one leaves them, in
// one pass. False, with the requests in any state, for that read to take
// the record (with its messages).
bool takeWhole(int32_t i, int32_t n, bool stream) {
    if (g_plan.n != n || !g_plan.current()) {
        try {
            g_plan.build(n);
        } catch (const std::bad_alloc&) {
            g_plan.n = -1;
            return false;
        }
    }
    char mark = ' ';
    if (!fetchRecord(i, stream, CURRENT_RECORD.data(), mark) || mark != ' ') return false;
    if (assignRecord(g_plan, nullptr, CURRENT_RECORD.data(), REQUEST, false)) return true;
    // A request retyped since the plan was taken would fail every record
    // after it: the next record takes the plan anew.
    g_plan.n = -1;
    return false;
}

// --- reading ahead ------------------------------------------------------------
//
// A typed reader that takes the records of a table opened with
// DBOPENR_STREAM one after the other (the parameter table of a large grid)
// has the records ahead of it read and their number fields converted on
// two other CPUs of the process's affinity: each of their threads takes the next
// chunk of records not yet taken, at most a ring of chunks ahead of the
// reader, and marks it done. A record is handed out from its chunk only when
// the chunk is done and the record is live and every number field that it
// has for the requests reads as a number, each converted by the routine of
// the read one by one; any other record is read one by one, with its
// messages, and so is a record whose chunk is not yet done: the reader never
// waits for a thread that other work on the machine keeps from its CPU. The
// values, the messages and their order are thus those of the records read
// one by one. A process on one CPU reads one by one.

constexpr int32_t kAheadLeast = 2048;  // records of a table read ahead
constexpr int32_t kChunk = 256;        // records of a chunk
constexpr int32_t kRing = 32;          // chunks ahead of the reader, at most
constexpr size_t kAheadThreads = 2;    // threads reading ahead, at most
constexpr int32_t kWakeChunks = kRing / 4;  // chunks the reader takes between wake-ups of the threads

struct ReadAhead {
    bool on = false;
    int fd = -1;  // the reading's own handle of the table's file
    int32_t length = 0, header = 0, first = 0, last = 0, chunks = 0;
    RecordPlan plan;  // of the requests read
    // The ring: chunk c (0 the chunk of record first) in slot c mod kRing,
    // with each record's deletion flag and fields (L bytes), its number
    // fields and whether it is handed out from the chunk; done[slot] holds
    // the number of the chunk done in it (-1 none).
    std::vector<char> bytes;
    std::vector<Converted> converted;
    std::vector<uint8_t> clean;
    std::unique_ptr<std::atomic<int32_t>[]> done;
    // The chunk a thread writes into each slot (-1 none): a thread held up
    // in its chunk (by other work on the machine) while the reader reads
    // that chunk's records one by one and moves on keeps the slot, and a
    // later chunk of the same slot is left to the reads one by one, where
    // it used to be written into the slot beside it.
    std::unique_ptr<std::atomic<int32_t>[]> writing;
    std::atomic<int32_t> next{0};     // the next chunk to take
    std::atomic<int32_t> reading{0};  // the chunk of the reader's record
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    int32_t previous = 0;   // the record read last one by one
    bool declined = false;  // the open table is read one by one (a process of one CPU)

    // Ends the threads, once the chunks they read are done.
    void end() {
        stop.store(true);
        reading.fetch_add(kRing + 1);
        reading.notify_all();
        for (std::thread& t : threads) t.join();
        threads.clear();
    }
    // (A program that ends with a table open ends the threads too.)
    ~ReadAhead() { end(); }
};
ReadAhead g_ahead;

// Whether a record (its deletion flag and fields) is live and every number
// field of the requests reads; the numbers into out.
bool convertRecord(const ReadAhead& a, const char* record, Converted* out) {
    return record[0] == ' ' && convertFields(a.plan, record + 1, out);
}

// A live record of length l (its deletion flag and fields) as the current
// record text of its typed read.
void keepRecord(const char* record, size_t l) {
    std::memcpy(CURRENT_RECORD.data(), record + 1, l - 1);
    CURRENT_RECORD[l - 1] = ' ';
}

// Reads wanted bytes from offset on; false when the file gives fewer.
bool readAll(int fd, char* bytes, size_t wanted, int64_t offset) {
    size_t got = 0;
    while (got < wanted) {
        const ssize_t r =
            ::pread(fd, bytes + got, wanted - got, static_cast<off_t>(offset + static_cast<int64_t>(got)));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// Reads chunk c into its slot; a chunk that cannot be read, or whose slot
// a thread still writes, leaves its records to the reads one by one.
void readChunk(ReadAhead& a, int32_t c) {
    const size_t slot = static_cast<size_t>(c % kRing), l = static_cast<size_t>(a.length),
                 fields = a.plan.numbers;
    int32_t idle = -1;
    if (!a.writing[slot].compare_exchange_strong(idle, c, std::memory_order_acquire)) return;
    if (testing::chunkWriting != nullptr) testing::chunkWriting(c, static_cast<int32_t>(slot));
    const int32_t first = a.first + c * kChunk;
    const auto count = static_cast<size_t>(std::min(kChunk, a.last - first + 1));
    const size_t at = slot * static_cast<size_t>(kChunk);
    char* bytes = a.bytes.data() + at * l;
    const size_t wanted = count * l;
    const int64_t offset = a.header + (static_cast<int64_t>(first) - 1) * static_cast<int64_t>(l);
    const bool read = readAll(a.fd, bytes, wanted, offset);
    for (size_t r = 0; r < count; ++r)
        a.clean[at + r] = read && convertRecord(a, bytes + r * l, a.converted.data() + (at + r) * fields) ? 1 : 0;
    a.done[slot].store(c, std::memory_order_release);
    a.writing[slot].store(-1, std::memory_order_release);
}

// A thread of the reading: takes the next chunk not yet taken, behind the
// reader's chunk none, at most the ring ahead of it.
void readChunks(ReadAhead& a) {
    while (!a.stop.load(std::memory_order_relaxed)) {
        const int32_t reading = a.reading.load(std::memory_order_acquire);
        int32_t c = a.next.load(std::memory_order_relaxed);
        if (c < reading) {
            a.next.compare_exchange_weak(c, reading, std::memory_order_relaxed);
            continue;
        }
        if (c >= a.chunks) return;
        if (c >= reading + kRing) {
            // The ring is full: asleep until the reader wakes the threads.
            a.reading.wait(reading, std::memory_order_acquire);
            continue;
        }
        if (a.next.compare_exchange_weak(c, c + 1, std::memory_order_relaxed)) readChunk(a, c);
    }
}

void stopReadingAhead() {
    ReadAhead& a = g_ahead;
    a.end();
    // The ring's memory goes back with the table.
    std::vector<char>().swap(a.bytes);
    std::vector<Converted>().swap(a.converted);
    std::vector<uint8_t>().swap(a.clean);
    if (a.fd >= 0) ::close(a.fd);
    a.fd = -1;
    a.on = false;
    a.previous = 0;
    a.declined = false;
}

// After record i was read one by one through requests 1 to n: the reading
// ahead starts when the record followed the one read before and the table
// has records enough beyond it, on a process of more than one CPU.
void followReads(int32_t i, int32_t n) {
    ReadAhead& a = g_ahead;
    if (a.on || a.declined) return;
    const bool inOrder = i == a.previous + 1;
    a.previous = i;
    if (!inOrder || TABLE.firstRead || TABLE.recordCount < kAheadLeast || TABLE.recordCount - i < 2) return;
    // (The processors are asked once for the table.)
    const size_t cores = PARALLEL::cores();
    a.declined = cores < 2;
    if (a.declined) return;
    a.first = i + 1;
    a.last = TABLE.recordCount - 1;
    a.chunks = (a.last - a.first + kChunk) / kChunk;
    a.length = TABLE.recordLength;
    a.header = TABLE.headerLength;
    try {
        a.plan.build(n);
        const size_t records = static_cast<size_t>(kRing) * kChunk;
        a.bytes.resize(records * static_cast<size_t>(a.length));
        a.converted.resize(records * a.plan.numbers);
        a.clean.resize(records);
        a.done = std::make_unique<std::atomic<int32_t>[]>(kRing);
        a.writing = std::make_unique<std::atomic<int32_t>[]>(kRing);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int32_t slot = 0; slot < kRing; ++slot) {
        a.done[static_cast<size_t>(slot)].store(-1);
        a.writing[static_cast<size_t>(slot)].store(-1);
    }
    a.fd = ::dup(g_file.fd);
    if (a.fd < 0) return;
    a.next.store(0);
    a.reading.store(0);
    a.stop.store(false);
    a.on = true;
    // Two threads keep well ahead of the reader, whose own work on each
    // record is several times that of its conversion; more only compete
    // with it for the machine (the 1,020,100 records of a large parameter
    // table on 8 CPUs: 0.20 to 0.48 s with two, 0.46 to 0.69 s with seven).
    const size_t threads = std::min<size_t>({cores - 1, kAheadThreads, static_cast<size_t>(a.chunks)});
    for (size_t t = 0; t < threads; ++t) {
        try {
            a.threads.emplace_back([&a] { readChunks(a); });
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    if (a.threads.empty()) stopReadingAhead();
}

// Record i through requests 1 to n from the chunks read ahead: false when
// it is to be read one by one.
bool takeAhead(int32_t i, int32_t n) {
    ReadAhead& a = g_ahead;
    if (n != a.plan.n || TABLE.firstRead || i < a.first || i > a.last) {
        stopReadingAhead();
        return false;
    }
    const int32_t c = (i - a.first) / kChunk;
    const int32_t reading = a.reading.load(std::memory_order_relaxed);
    if (c != reading) {
        if (c != reading + 1 || i != a.first + c * kChunk) {
            // Not the next record: read one by one from here on.
            stopReadingAhead();
            return false;
        }
        a.reading.store(c, std::memory_order_release);
        // The threads, asleep with the ring full, are woken once the reader
        // has moved on by a quarter of the ring: a wake-up for each chunk
        // cost the reader a tenth of its time, and the ring stays at least
        // three quarters full for it.
        if (c % kWakeChunks == 0) a.reading.notify_all();
    }
    const size_t slot = static_cast<size_t>(c % kRing);
    if (a.done[slot].load(std::memory_order_acquire) != c) return false;
    const size_t r = slot * static_cast<size_t>(kChunk) + static_cast<size_t>(i - a.first - c * kChunk);
    if (a.clean[r] == 0) return false;
    const size_t l = static_cast<size_t>(a.length);
    keepRecord(a.bytes.data() + r * l, l);
    const char* text = CURRENT_RECORD.data();
    if (!assignRecord(a.plan, a.converted.data() + r * a.plan.numbers, text, REQUEST, false)) {
        // The requests changed since the chunk was read: the record is read
        // one by one, and so is the rest of the table.
        stopReadingAhead();
        return false;
    }
    return true;
}

// Typed read of record i through request entries 1 to n, one by one.
void typedReadOne(int32_t i, int32_t n, bool stream, int32_t& status);

// Typed read of record i through request entries 1 to n.
void typedRead(int32_t i, int32_t n, bool stream, int32_t& status) {
    if (stream && g_ahead.on && TABLE.state == kStateOpen && TABLE.stream) {
        n = std::clamp(n, 0, kMaxRequests);
        if (takeAhead(i, n)) {
            status = 0;
            BAD_RECORD = 0;
            return;
        }
    }
    typedReadOne(i, n, stream, status);
    if (stream && status == 0 && BAD_RECORD == 0 && TABLE.state == kStateOpen) followReads(i, std::clamp(n, 0, kMaxRequests));
}

void typedReadOne(int32_t i, int32_t n, bool stream, int32_t& status) {
    status = 0;
    BAD_RECORD = 0;
    if (TABLE.state != kStateOpen || g_file.access != Access::Read) {
        failWith(50, first64(TABLE.fileName), "dbreader", status);
        return;
    }
    if (stream && !TABLE.stream) {
        CATMESS("DBOPEN", 90, std::span<const int32_t>(), 0, status);
        if (status == 0) status = 4;
        CATERR("dbreader");
        return;
    }
    n = std::clamp(n, 0, kMaxRequests);
    if (!TABLE.firstRead && takeWhole(i, n, stream)) return;
    // A text that the record fills is blanked where it is filled (below, or
    // on a way out before that).
    const bool mappedTexts = !TABLE.firstRead;
    const auto blankMappedTexts = [&](int32_t after) {
        if (!mappedTexts) return;
        for (const MappedField& f : g_mapped) {
            if (f.k > n) break;
            if (f.k <= after) continue;
            Request& r = REQUEST[f.k];
            if (r.type == 3 || r.type == 4) blankText(r);
        }
    };
    clearRequests(n, mappedTexts);
    const int32_t l = TABLE.recordLength;
    // Past position L the current record stays blank from the open on.
    char mark = ' ';
    if (!fetchRecord(i, stream, CURRENT_RECORD.data(), mark)) {
        blankMappedTexts(0);
        std::fill(CURRENT_RECORD.begin(), CURRENT_RECORD.begin() + l, ' ');
        closeTable();
        failFile(false, "dbreader", status);
        return;
    }
    const char* text = CURRENT_RECORD.data();

    if (TABLE.firstRead) {
        g_fieldIndex.assign(static_cast<size_t>(n) + 1, 0);
        g_fieldOffset.assign(static_cast<size_t>(n) + 1, 0);
        int32_t offset = 0;
        for (int32_t j = 1; j <= TABLE.fieldCount; ++j) {
            const std::string_view field = FIXEDTEXT::trimmedView(TABLE.fieldName[j]);
            for (int32_t k = 1; k <= n; ++k) {
                if (g_fieldIndex[k] == 0 && FIXEDTEXT::trimmedView(REQUEST[k].name) == field) {
                    g_fieldIndex[k] = j;
                    g_fieldOffset[k] = offset;
                    break;
                }
            }
            offset += TABLE.fieldWidth[j];
        }
        g_mapped.clear();
        ++g_mappedVersion;
        for (int32_t k = 1; k <= n; ++k)
            if (g_fieldIndex[k] != 0)
                g_mapped.push_back(MappedField{k, g_fieldOffset[k], TABLE.fieldWidth[g_fieldIndex[k]]});
    }

    if (mark == '*' || mark == '?' || !validMark(mark)) blankMappedTexts(0);
    if (mark == '*') {
        failWith(70, last64(TABLE.fileName), "dbreader", status);
        return;
    }
    if (mark != '?' && !validMark(mark)) {
        badMark(i, "dbreader", status);
        return;
    }
    if (mark == '?') {
        failWith(80, last64(TABLE.fileName), "dbreader", status);
        return;
    }

    for (const MappedField& f : g_mapped) {
        const int32_t k = f.k;
        if (k > n) break;
        const int32_t j = g_fieldIndex[k];
        Request& r = REQUEST[k];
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
            BAD_RECORD = i;
            std::string upper = TABLE.fieldName[j];
            CAPSLK(upper);
            CatValues values;
            values.i(i).a(upper, 10).a(last64(TABLE.fileName), 64);
            CATMESS("DBOPEN", 15, values, status);
            if (status != 0) {
                blankMappedTexts(k);
                CATERR("dbreader");
                return;
            }
        }
    }

    if (TABLE.firstRead) {
        TABLE.firstRead = false;
        for (int32_t k = 1; k <= n; ++k) {
            if (!REQUEST[k].required || g_fieldIndex[k] != 0) continue;
            recordLine(std::string_view(text, static_cast<size_t>(l)), true);
            CatValues values;
            values.a(REQUEST[k].name.substr(0, std::min<size_t>(8, REQUEST[k].name.size())), 8)
                .a(last64(TABLE.fileName), 64);
            CATMESS("DBOPEN", 60, values, status);
            if (status != 0) {
                CATERR("dbreader");
                return;
            }
        }
    }
}

// --- writing --------------------------------------------------------------

// Reads the header and field table of the open work file, raises the record
// length by the widening and widens fields (written back into the file), and
// makes it the open table for writing. Returns 0 or a message number.
int32_t setupWriting(int32_t widening) {
    unsigned char header[32];
    if (!readAt(0, header, 32)) return 10;
    if (header[0] != 3) return 20;
    const int32_t length = static_cast<int32_t>(get16(header + 10)) + widening;
    TABLE.recordLength = length;
    TABLE.recordCount = static_cast<int32_t>(std::min<uint32_t>(get32(header + 4), INT32_MAX));
    TABLE.headerLength = get16(header + 8);
    if (length <= 0 || length > kMaxRecordLength) return 30;
    if (TABLE.headerLength < 32) return 20;
    std::vector<unsigned char> head(static_cast<size_t>(TABLE.headerLength));
    if (!readAt(0, head.data(), head.size())) return 10;
    put16(head.data() + 10, static_cast<uint32_t>(length));
    if (const int32_t refused = loadFields(head, widening); refused != 0) return refused;
    if (widening != 0 && !writeAt(0, head.data(), head.size())) return 10;
    // The byte after the header (the image's end mark) must be there.
    unsigned char after = 0;
    if (!readAt(TABLE.headerLength, &after, 1)) return 10;
    std::fill(TABLE.recordBuffer.begin(), TABLE.recordBuffer.end(), ' ');
    setPositions(false);
    resetPassState();
    TABLE.unit = g_file.unit;
    TABLE.firstRead = false;
    TABLE.state = kStateOpen;
    g_file.access = Access::Write;
    return 0;
}

// Record k (1-based) of the table being written: the deletion flag blank and
// the first L - 1 characters of text.
bool writeRecord(int32_t k, std::string_view text) {
    const int32_t l = TABLE.recordLength;
    g_block[0] = ' ';
    for (int32_t c = 1; c < l; ++c) g_block[c] = static_cast<size_t>(c - 1) < text.size() ? text[c - 1] : ' ';
    return writeAt(TABLE.headerLength + static_cast<int64_t>(k - 1) * l, g_block.data(),
                   static_cast<size_t>(l));
}

// Ends the table after count records: end mark, header words, file length,
// and the work file renamed over the table.
bool finishTable(int32_t count) {
    const int64_t end = TABLE.headerLength + static_cast<int64_t>(count) * TABLE.recordLength;
    const unsigned char mark = kEndMark;
    if (!writeAt(end, &mark, 1)) return false;
    int32_t year = 0;
    int32_t month = 0;
    int32_t day = 0;
    GIBDAT(year, month, day);
    unsigned char words[8];
    words[0] = 3;
    words[1] = static_cast<unsigned char>((year - 1900) & 0xFF);
    words[2] = static_cast<unsigned char>(month);
    words[3] = static_cast<unsigned char>(day);
    put32(words + 4, static_cast<uint32_t>(count));
    if (!writeAt(0, words, 8) || !flushWrites()) return false;
    if (::ftruncate(g_file.fd, static_cast<off_t>(end + 1)) != 0) {
        noteError(errno);
        return false;
    }
    return commitWorkFile();
}

}  // namespace

// ---------------------------------------------------------------------------

namespace testing {
void (*chunkWriting)(int32_t chunk, int32_t slot) = nullptr;
}  // namespace testing

void RecordPlan::build(int32_t count) {
    n = -1;
    fields.clear();
    absent.clear();
    numbers = 0;
    std::vector<bool> mapped(static_cast<size_t>(std::max(count, 0)) + 1, false);
    for (const MappedField& f : g_mapped) {
        if (f.k > count) break;
        const int32_t type = REQUEST[f.k].type;
        mapped[static_cast<size_t>(f.k)] = true;
        fields.push_back(Field{f.k, f.offset, f.width, type});
        if (type == 1 || type == 2) ++numbers;
    }
    for (int32_t k = 1; k <= count; ++k)
        if (!mapped[static_cast<size_t>(k)]) absent.push_back(Field{k, 0, 0, REQUEST[k].type});
    n = count;
    version = g_mappedVersion;
}

bool RecordPlan::current() const {
    return n >= 0 && version == g_mappedVersion;
}

bool RecordDecoder::prepare(int32_t n) {
    plan_ = RecordPlan{};
    fd_ = -1;
    if (TABLE.state != kStateOpen || !TABLE.stream || g_file.access != Access::Read || TABLE.firstRead)
        return false;
    n = std::clamp(n, 0, kMaxRequests);
    stopReadingAhead();
    try {
        plan_.build(n);
    } catch (const std::bad_alloc&) {
        plan_ = RecordPlan{};
        return false;
    }
    length_ = TABLE.recordLength;
    header_ = TABLE.headerLength;
    count_ = TABLE.recordCount;
    fd_ = g_file.fd;
    return true;
}

bool RecordDecoder::read(int32_t first, int32_t count, char* bytes) const {
    if (fd_ < 0 || first < 1 || count < 0 || int64_t{first} + count - 1 > count_) return false;
    const auto l = static_cast<int64_t>(length_);
    return readAll(fd_, bytes, static_cast<size_t>(count) * static_cast<size_t>(l),
                   header_ + (static_cast<int64_t>(first) - 1) * l);
}

bool RecordDecoder::decode(const char* record, std::span<Request> out) const {
    if (record[0] != ' ' || plan_.n < 0 || out.size() <= static_cast<size_t>(plan_.n)) return false;
    return assignRecord(plan_, nullptr, record + 1, out, true);
}

void RecordDecoder::keepAsCurrent(const char* record) const {
    keepRecord(record, static_cast<size_t>(length_));
    BAD_RECORD = 0;
}

// ---------------------------------------------------------------------------

void reset() {
    if (g_file.access == Access::Write || g_file.work.active()) {
        discardWorkFile();
    } else {
        closeUnit();
    }
    g_file = TableFile{};
    TABLE = OpenTable{};
    for (auto& r : REQUEST) r = Request{};
    CURRENT_RECORD.assign(kMaxRecordLength, ' ');
    BAD_RECORD = 0;
    g_fieldIndex.clear();
    g_fieldOffset.clear();
    g_mapped.clear();
    ++g_mappedVersion;
    resetPassState();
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
    for (fs::directory_iterator it(folder.empty() ? "/" : folder, ec), end; !ec && it != end; it.increment(ec)) {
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
    openForReading(fileName, Opener::Blocks, status);
}

void DBOPENR(std::string_view fileName, int32_t& status) {
    openForReading(fileName, Opener::BlocksKeepDeleted, status);
}

void DBOPENR_STREAM(std::string_view fileName, int32_t& status) {
    openForReading(fileName, Opener::Stream, status);
}

void DBCLOS(int32_t& status) {
    status = 0;
    if (TABLE.state != kStateOpen) {
        failWith(50, first64(TABLE.fileName), "dbclos", status);
        return;
    }
    if (!closeTable()) failFile(true, "dbclos", status);
}

void DBDISCARD() {
    if (TABLE.state != kStateOpen) return;
    if (g_file.access == Access::Read && g_file.work.active()) discardWorkFile();
    closeTable();
}

void DBREADER(int32_t record, int32_t n, int32_t& status) {
    typedRead(record, n, false, status);
}

void DBREADER_STREAM(int32_t record, int32_t n, int32_t& status) {
    typedRead(record, n, true, status);
}

void DPARCHK(int32_t record, int32_t is, int32_t jz, int32_t mg, int32_t& status) {
    status = 0;
    if (TABLE.state != kStateOpen || g_file.access != Access::Read) {
        failWith(50, first64(TABLE.fileName), "dbreader", status);
        return;
    }
    if (!TABLE.stream) {
        CATMESS("DBOPEN", 90, std::span<const int32_t>(), 0, status);
        if (status == 0) status = 4;
        CATERR("dbreader");
        return;
    }
    std::fill(CURRENT_RECORD.begin(), CURRENT_RECORD.end(), ' ');
    char mark = ' ';
    if (!fetchRecord(record, true, CURRENT_RECORD.data(), mark)) {
        status = 1;
        return;
    }
    if (mark != '?' && !validMark(mark)) {
        badMark(record, "dbreader", status);
        return;
    }
    const std::string_view text(CURRENT_RECORD.data(), static_cast<size_t>(TABLE.recordLength));
    const int32_t wanted[3] = {is, jz, mg};
    const char* names[3] = {"is", "jz", "mg"};
    for (int32_t k = 0; k < 3; ++k) {
        int32_t position = 0;
        int32_t width = 0;
        findField(names[k], position, width);
        if (width < 1 || width > 20) {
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

void DBREADL(std::string& text, bool& end, int32_t& status) {
    status = 0;
    if (TABLE.state != kStateOpen || g_file.access != Access::Read) {
        failWith(50, first64(TABLE.fileName), "dbreadl", status);
        return;
    }
    const int32_t l = TABLE.recordLength;
    const int32_t q = TABLE.headerLength / l;
    text.assign(static_cast<size_t>(l), ' ');
    char mark = ' ';
    if (TABLE.blockPosition >= TABLE.lastBlock) {
        std::memcpy(text.data(), TABLE.recordBuffer.data(), static_cast<size_t>(l));
        end = true;
    } else {
        ++TABLE.blockPosition;
        if (!fetchRecord(TABLE.blockPosition - q - 1, false, text.data(), mark)) {
            failFile(false, "dbreadl", status);
            return;
        }
        if (!validMark(mark)) {
            closeTable();
            badMark(TABLE.blockPosition - q - 1, "dbreadl", status);
            return;
        }
    }
    if (end && !closeTable()) failFile(true, "dbreadl", status);
}

void DBREAD(int32_t record, std::string& text, int32_t& status) {
    status = 0;
    if (TABLE.state != kStateOpen || g_file.access != Access::Read) {
        failWith(50, first64(TABLE.fileName), "dbread", status);
        return;
    }
    text.assign(static_cast<size_t>(TABLE.recordLength), ' ');
    char mark = ' ';
    if (!fetchRecord(record, false, text.data(), mark)) {
        failFile(false, "dbread", status);
        return;
    }
    if (mark != '?' && !validMark(mark)) badMark(record, "dbread", status);
}

bool DBRECORD(int32_t record, std::string& text, char& flag) {
    flag = ' ';
    if (TABLE.state != kStateOpen || g_file.access != Access::Read) return false;
    text.assign(static_cast<size_t>(TABLE.recordLength), ' ');
    return fetchRecord(record, false, text.data(), flag);
}

void DBASCI(std::string_view text, std::string_view name, std::string& value, int32_t& flag) {
    int32_t position = 0;
    int32_t width = 0;
    findField(name, position, width);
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

void DBINT2(std::string_view text, int32_t position, int32_t width, int32_t& value, int32_t& flag) {
    value = 0;
    if (width < 1 || width > 20 || position < 1) {
        flag = -1;
        return;
    }
    flag = 0;
    char chars[20];
    fieldChars(text, position, width, chars);
    if (chars[0] == '*') return;
    if (!parseInteger(chars, width, value)) flag = -1;
}

void DBINT(std::string_view text, std::string_view name, int32_t& value, int32_t& flag) {
    int32_t position = 0;
    int32_t width = 0;
    findField(name, position, width);
    DBINT2(text, position, width, value, flag);
}

void DBREA82(std::string_view text, int32_t position, int32_t width, double& value, int32_t& flag) {
    value = 0.0;
    if (width < 1 || width > 20 || position < 1) {
        flag = -1;
        return;
    }
    char chars[20];
    fieldChars(text, position, width, chars);
    flag = parseReal(chars, width, value) ? 0 : -1;
}

void DBREA8(std::string_view text, std::string_view name, double& value, int32_t& flag) {
    int32_t position = 0;
    int32_t width = 0;
    findField(name, position, width);
    value = 0.0;
    if (width < 1 || width > 20) {
        flag = -1;
        return;
    }
    if (text.size() >= static_cast<size_t>(position) && text[static_cast<size_t>(position - 1)] == '*') {
        flag = 0;
        return;
    }
    DBREA82(text, position, width, value, flag);
}

void DBREA(std::string_view text, std::string_view name, float& value, int32_t& flag) {
    double wide = 0.0;
    DBREA8(text, name, wide, flag);
    value = static_cast<float>(wide);
    if (flag == 0 && !std::isfinite(value)) {
        value = 0.0f;
        flag = -1;
    }
}

void DBDATUM(std::string_view text, std::string_view name, std::string& date, double& time, int32_t& flag) {
    int32_t position = 0;
    int32_t width = 0;
    findField(name, position, width);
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

int32_t DBFIELDL(std::string_view name) {
    int32_t position = 0;
    int32_t width = 0;
    findField(name, position, width);
    return width;
}

int32_t DBPOSITION(std::string_view name) {
    int32_t position = 0;
    int32_t width = 0;
    findField(name, position, width);
    return position;
}

int32_t DBCHAR(std::string_view text) {
    return text.empty() ? ' ' : static_cast<unsigned char>(text[0]);
}

// ---------------------------------------------------------------------------

std::vector<unsigned char> tableImage(std::span<const ImageField> fields) {
    const size_t n = fields.size();
    const size_t h = 32 * n + 33;
    std::vector<unsigned char> image(h + 1, 0);
    int32_t year = 0, month = 0, day = 0;
    GIBDAT(year, month, day);
    image[0] = 3;
    image[1] = static_cast<unsigned char>(std::clamp(year - 1900, 0, 255));
    image[2] = static_cast<unsigned char>(month);
    image[3] = static_cast<unsigned char>(day);
    int32_t length = 1;
    for (const ImageField& f : fields) length += f.width;
    put16(image.data() + 8, static_cast<uint32_t>(h));
    put16(image.data() + 10, static_cast<uint32_t>(length));
    for (size_t j = 0; j < n; ++j) {
        unsigned char* d = image.data() + 32 * (j + 1);
        const std::string name = fields[j].name.substr(0, 10);
        std::copy(name.begin(), name.end(), d);
        d[11] = static_cast<unsigned char>(fields[j].type);
        d[16] = static_cast<unsigned char>(fields[j].width);
        d[17] = static_cast<unsigned char>(fields[j].decimals);
    }
    image[h - 1] = 13;
    image[h] = 26;
    return image;
}

void DBOPENI(std::span<const unsigned char> image, int32_t n, std::string_view fileName, int32_t widening,
             int32_t& status) {
    status = 0;
    if (TABLE.state == kStateOpen) {
        failWith(50, first64(TABLE.fileName), "dbopeni", status);
        return;
    }
    TABLE.fileName = std::string(fileName);
    const std::string shown = first64(fileName);
    g_file.error = 0;
    g_file.refusal = 0;
    g_file.read = TABLELOCK::Stamp{};
    if (!openWorkFile(FIXEDTEXT::trimRight(TABLE.fileName), false)) {
        failFile(true, "dbopeni", status);
        return;
    }
    const size_t bytes = static_cast<size_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(image.size())));
    int32_t refused = 0;
    if (!writeAt(0, image.data(), bytes) || !flushWrites()) refused = 10;
    if (refused == 0) refused = setupWriting(widening);
    if (refused != 0) {
        discardWorkFile();
        g_file.access = Access::None;
        TABLE.state = kStateClosed;
        if (refused == 10) return failFile(true, "dbopeni", status);
        failWith(refused, shown, "dbopeni", status);
    }
}

void DBWRITS(int32_t mode, std::string_view text, int32_t& status) {
    status = 0;
    if (TABLE.state != kStateOpen || g_file.access != Access::Write) {
        failWith(50, first64(TABLE.fileName), "dbwrits", status);
        return;
    }
    if (mode < 0 || mode > 3) return;
    if (g_file.unit == 0) {  // an earlier failure gave the table up
        failWith(10, first64(TABLE.fileName), "dbwrits", status);
        return;
    }
    // A sequence that does not begin with mode 1: its record is the first.
    if (g_sequence == 0 && mode == 2) mode = 1;
    if (g_sequence == 0 && mode == 3) mode = 0;
    const int32_t l = TABLE.recordLength;
    auto takePending = [&]() {
        TABLE.recordBuffer[0] = ' ';
        for (int32_t c = 1; c < l; ++c) {
            TABLE.recordBuffer[c] = static_cast<size_t>(c - 1) < text.size() ? text[c - 1] : ' ';
        }
    };
    auto pendingText = [&]() {
        return std::string_view(TABLE.recordBuffer).substr(1, static_cast<size_t>(l - 1));
    };
    bool ok = true;
    int32_t finished = 0;
    switch (mode) {
        case 0:
            takePending();
            ok = writeRecord(1, pendingText());
            finished = 1;
            break;
        case 1:
            takePending();
            g_sequence = 1;
            break;
        case 2:
            ok = writeRecord(g_sequence, pendingText());
            takePending();
            ++g_sequence;
            break;
        case 3:
            ok = writeRecord(g_sequence, pendingText());
            takePending();
            ++g_sequence;
            ok = ok && writeRecord(g_sequence, pendingText());
            finished = g_sequence;
            break;
        default:
            break;
    }
    if (ok && finished > 0) {
        TABLE.recordCount = finished;
        ok = finishTable(finished);
        if (ok) {
            g_file.access = Access::None;
            TABLE.state = kStateClosed;
            TABLE.unit = 0;
            resetPassState();
            return;
        }
    }
    if (!ok) {
        discardWorkFile();
        failFile(true, "dbwrits", status);
    }
}

// ---------------------------------------------------------------------------

namespace {

// Before the first change of a table opened for reading, its bytes are
// copied to a work file beside it; reads and writes then go to the copy,
// which replaces the table when it is closed.
bool ensureWorkCopy() {
    if (g_file.work.active()) return true;
    const int32_t original = g_file.unit;
    const int originalFd = g_file.fd;
    const std::string source = g_file.target;
    g_file.unit = 0;
    g_file.fd = -1;
    int32_t which = 0;
    if (!openWorkFile(source, true) || !copyInto(source, -1, which)) {
        discardWorkFile();
        g_file.unit = original;
        g_file.fd = originalFd;
        forgetWindow();
        return false;
    }
    UNITS::close(original);
    TABLE.unit = g_file.unit;
    return true;
}

bool writeText(int64_t offset, std::string_view text, size_t count) {
    for (size_t c = 0; c < count; ++c)
        g_block[c] = c < text.size() ? static_cast<unsigned char>(text[c]) : ' ';
    return writeAt(offset, g_block.data(), count);
}

}  // namespace

void DBUPDATL(std::string& text, bool changed, bool& end, int32_t& status) {
    status = 0;
    stopReadingAhead();
    if (TABLE.state != kStateOpen || g_file.access != Access::Read) {
        failWith(50, first64(TABLE.fileName), "dbupdatl", status);
        return;
    }
    const int32_t l = TABLE.recordLength;
    const int64_t h = TABLE.headerLength;
    const int32_t q = TABLE.headerLength / l;
    const int32_t lastBlock = TABLE.lastBlock;
    int32_t& b = TABLE.blockPosition;
    auto ioFailure = [&](bool writing = true) {
        if (g_file.work.active()) {
            // Nothing of this update reaches the table.
            discardWorkFile();
            openUnit(g_file.target, "rb");
            TABLE.unit = g_file.unit;
        }
        failFile(writing, "dbupdatl", status);
    };
    if (g_passMarker) {
        g_passMarker = false;
        ++b;
    } else {
        if (changed) {
            if (!ensureWorkCopy()) return ioFailure();
            if (b <= lastBlock) {
                const int32_t k = b - q - 1;
                if (!writeText(h + static_cast<int64_t>(k - 1) * l + 1, text, static_cast<size_t>(l))) {
                    return ioFailure();
                }
            } else {
                const int32_t k = TABLE.recordCount;
                if (!writeText(h + static_cast<int64_t>(k - 1) * l + 1, text, static_cast<size_t>(l - 1))) {
                    return ioFailure();
                }
                end = g_pendingEnd;
                g_pendingEnd = true;
            }
        }
        ++b;
    }
    text.assign(static_cast<size_t>(l), ' ');
    if (b <= lastBlock) {
        char mark = ' ';
        if (!fetchRecord(b - q - 1, false, text.data(), mark)) return ioFailure(false);
    } else if (b == lastBlock + 1) {
        std::memcpy(text.data(), TABLE.recordBuffer.data(), static_cast<size_t>(l));
        end = g_pendingEnd;
        g_pendingEnd = true;
    } else {
        end = true;
    }
    if (end) {
        if (!closeTable()) {
            failFile(true, "dbupdatl", status);
            return;
        }
    }
}

void DBWRIT(int32_t record, std::string_view text, int32_t& status) {
    status = 0;
    stopReadingAhead();
    if (TABLE.state != kStateOpen || g_file.access != Access::Read) {
        failWith(50, first64(TABLE.fileName), "dbwrit", status);
        return;
    }
    const int32_t l = TABLE.recordLength;
    const int64_t at = TABLE.headerLength + static_cast<int64_t>(record - 1) * l + 1;
    if (record < 1 || record > TABLE.recordCount) {
        // No such record: refused, the changes made so far stay.
        failWith(10, first64(TABLE.fileName), "dbwrit", status);
        return;
    }
    bool ok = ensureWorkCopy();
    if (ok && record == TABLE.recordCount) {
        ok = writeText(at, text, static_cast<size_t>(l - 1));
        if (ok) {
            for (int32_t c = 0; c < l - 1; ++c) {
                TABLE.recordBuffer[c] = static_cast<size_t>(c) < text.size() ? text[c] : ' ';
            }
        }
    } else if (ok) {
        ok = writeText(at, text, static_cast<size_t>(l));
    }
    if (!ok) {
        if (g_file.work.active()) {
            discardWorkFile();
            openUnit(g_file.target, "rb");
            TABLE.unit = g_file.unit;
        }
        failFile(true, "dbwrit", status);
    }
}

// ---------------------------------------------------------------------------

namespace {

// Copies all bytes of source (limit < 0) or its first limit bytes to target
// through a work file beside the target, so that the target is complete or
// untouched.
void copyFile(std::string_view source, std::string_view target, int64_t limit, std::string_view trace,
              int32_t& status) {
    status = 0;
    bool sourceFailed = false;
    if (!SAFEFILE::copyFile(FIXEDTEXT::trimRight(source), FIXEDTEXT::trimRight(target), limit, true,
                            sourceFailed)) {
        failCopy(sourceFailed ? 20 : 30, first64(sourceFailed ? source : target), trace, status);
    }
}

// Checks that the source table exists and reads its header length; message
// number on failure (10 or 5 for the source, 20 for a wrong version byte).
int32_t sourceHeader(const std::string& source, int32_t& headerLength) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(source, ec);
    if (ec) return 10;
    if (!exists) return 5;
    if (!std::filesystem::is_regular_file(source, ec)) return 10;
    std::FILE* f = std::fopen(source.c_str(), "rb");
    if (f == nullptr) return 10;
    unsigned char header[32];
    const size_t got = std::fread(header, 1, 32, f);
    std::fclose(f);
    if (got != 32) return 10;
    if (header[0] != 3) return 20;
    headerLength = get16(header + 8);
    return 0;
}

// Opens a work file beside the new table filled with the first limit bytes
// of source (all with limit < 0), then makes it the open table for writing.
void openCopyForWriting(std::string_view source, std::string_view newTable, int64_t limit, int32_t widening,
                        std::string_view copyTrace, std::string_view trace, int32_t& status) {
    TABLE.fileName = std::string(newTable);
    const std::string shown = first64(newTable);
    g_file = TableFile{};
    if (!openWorkFile(FIXEDTEXT::trimRight(TABLE.fileName), true)) {
        failCopy(30, shown, copyTrace, status);
        CATERR(trace);
        return;
    }
    int32_t which = 30;
    if (!copyInto(FIXEDTEXT::trimRight(source), limit, which)) {
        discardWorkFile();
        failCopy(which, which == 20 ? first64(source) : shown, copyTrace, status);
        CATERR(trace);
        return;
    }
    if (const int32_t refused = setupWriting(widening); refused != 0) {
        discardWorkFile();
        g_file.access = Access::None;
        TABLE.state = kStateClosed;
        failWith(refused, shown, trace, status);
    }
}

}  // namespace

void DBCOPY(std::string_view source, std::string_view target, int32_t& status) {
    copyFile(source, target, -1, "dbcopy", status);
}

void DBCOPS(std::string_view source, std::string_view target, int32_t n, int32_t& status) {
    if (n < 1) {
        status = 0;
        failCopy(20, first64(source), "dbcops", status);
        return;
    }
    copyFile(source, target, n, "dbcops", status);
}

void DBOPENL(std::string_view source, std::string_view newTable, int32_t widening, int32_t& status) {
    status = 0;
    if (TABLE.state == kStateOpen) {
        failWith(50, first64(TABLE.fileName), "dbopenl", status);
        return;
    }
    int32_t headerLength = 0;
    if (const int32_t refused = sourceHeader(FIXEDTEXT::trimRight(source), headerLength); refused != 0) {
        failWith(refused, first64(source), "dbopenl", status);
        return;
    }
    openCopyForWriting(source, newTable, headerLength + 1, widening, "dbcops", "dbopenl", status);
}

void DBOPENS(std::string_view source, std::string_view copyName, int32_t& status) {
    status = 0;
    if (TABLE.state == kStateOpen) {
        failWith(50, first64(TABLE.fileName), "dbopens", status);
        return;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(FIXEDTEXT::trimRight(source), ec);
    if (ec || !exists) {
        failWith(ec ? 10 : 5, first64(source), "dbopens", status);
        return;
    }
    openCopyForWriting(source, copyName, -1, 0, "dbcopy", "dbopens", status);
}

}  // namespace DBASE

VELDRA_SUBSYSTEM_AT(dbase_tables, DBASE::reset, kOpenFiles)
