// The dBase layer: the file of a table (positioned reads through a read
// window, contiguous writes gathered in a buffer) and its work file, which
// replaces the table through the safe replacement, under the table's lock.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dbopen_state.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/safefile.h"
#include "dbwiden.h"
#include "foundation/base/utilit90.h"
#include "tablelock.h"

namespace DBASE::detail {

// Keeps the first error of the file operations of a table.
void noteError(TableState& t, int error) {
    if (t.file.error == 0) t.file.error = error != 0 ? error : EIO;
}

// --- file access -----------------------------------------------------------

bool flushWrites(TableState& t) {
    const int error =
        SAFEFILE::writeAt(t.file.fd, t.file.pending.data(), t.file.pending.size(), t.file.pendingStart);
    t.file.pending.clear();
    if (error != 0) noteError(t, error);
    return error == 0;
}

// The n bytes at offset in the read window, which is moved there when it
// does not hold them; nullptr when the file holds fewer. The bytes stay
// valid until the next read or write of the file.
const unsigned char* windowAt(TableState& t, int64_t offset, size_t n) {
    if (t.file.fd < 0 || offset < 0) return nullptr;
    if (offset >= t.file.windowStart &&
        offset + static_cast<int64_t>(n) <= t.file.windowStart + static_cast<int64_t>(t.file.windowLength)) {
        return t.file.window.data() + (offset - t.file.windowStart);
    }
    if (!flushWrites(t)) return nullptr;
    if (n > t.file.window.size()) t.file.window.resize(n);
    size_t got = 0;
    while (got < t.file.window.size()) {
        const ssize_t r = ::pread(t.file.fd, t.file.window.data() + got, t.file.window.size() - got,
                                  static_cast<off_t>(offset + static_cast<int64_t>(got)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            noteError(t, errno);
            t.file.windowLength = 0;
            return nullptr;
        }
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    t.file.windowStart = offset;
    t.file.windowLength = got;
    if (got < n) return nullptr;
    return t.file.window.data();
}

// Reads n bytes at offset into dst; false when the file holds fewer.
bool readAt(TableState& t, int64_t offset, void* dst, size_t n) {
    const unsigned char* bytes = windowAt(t, offset, n);
    if (bytes == nullptr) return false;
    std::memcpy(dst, bytes, n);
    return true;
}

// Writes n bytes at offset (gathered while the writes follow each other).
bool writeAt(TableState& t, int64_t offset, const void* src, size_t n) {
    if (t.file.fd < 0) return false;
    // Keep the read window coherent with what is written.
    const int64_t wEnd = t.file.windowStart + static_cast<int64_t>(t.file.windowLength);
    const int64_t from = std::max(offset, t.file.windowStart);
    const int64_t to = std::min(offset + static_cast<int64_t>(n), wEnd);
    if (from < to) {
        std::memcpy(t.file.window.data() + (from - t.file.windowStart),
                    static_cast<const unsigned char*>(src) + (from - offset), static_cast<size_t>(to - from));
    }
    const bool follows = !t.file.pending.empty() &&
                         offset == t.file.pendingStart + static_cast<int64_t>(t.file.pending.size());
    if (!follows || t.file.pending.size() + n > kWriteBufferSize) {
        if (!flushWrites(t)) return false;
        t.file.pendingStart = offset;
    }
    const auto* bytes = static_cast<const unsigned char*>(src);
    t.file.pending.insert(t.file.pending.end(), bytes, bytes + n);
    return true;
}

void forgetWindow(TableState& t) {
    t.file.windowStart = 0;
    t.file.windowLength = 0;
    t.file.pending.clear();
}

// Opens a path on a free unit; errno tells why it failed.
bool openUnit(TableState& t, const std::string& path, const char* mode) {
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, path, mode)) return false;
    t.file.unit = unit;
    t.file.fd = ::fileno(UNITS::handle(unit));
    forgetWindow(t);
    return true;
}

// Closes the unit of the open table (gathered writes go first).
bool closeUnit(TableState& t) {
    stopReadingAhead(t);
    if (t.file.unit == 0) return true;
    bool ok = flushWrites(t);
    ok = UNITS::close(t.file.unit) && ok;
    t.file.unit = 0;
    t.file.fd = -1;
    forgetWindow(t);
    return ok;
}

int64_t fileSize(TableState& t) {
    struct stat st {};
    if (t.file.fd < 0 || ::fstat(t.file.fd, &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

// --- the work file ---------------------------------------------------------

// Creates an empty work file beside target (see safefile.h) and makes it
// the table's file, open for reading and writing. With writable, an existing
// target that the run may not write is refused, as a write into it would be.
// A run that ends while a table is being written or updated leaves the
// table as it was and no work file behind.
bool openWorkFile(TableState& t, const std::string& target, bool writable) {
    if (!SAFEFILE::begin(target, writable, t.file.work)) {
        noteError(t, errno);
        return false;
    }
    t.file.target = t.file.work.target;
    t.file.unit = t.file.work.unit;
    t.file.fd = ::fileno(UNITS::handle(t.file.unit));
    forgetWindow(t);
    return true;
}

// Gives up the work file: closed and removed; the target stays as it was.
void discardWorkFile(TableState& t) {
    closeUnit(t);
    t.file.work.unit = 0;
    SAFEFILE::discard(t.file.work);
}

namespace {

// Whether the table's file is no longer the one it was read from: another
// program replaced or changed it since.
bool changedSinceRead(TableState& t, const std::string& target) {
    const TABLELOCK::Stamp& was = t.file.read;
    if (!was.known) return false;
    const TABLELOCK::Stamp now = TABLELOCK::stampOf(target);
    return !now.known || now.device != was.device || now.inode != was.inode || now.size != was.size ||
           now.seconds != was.seconds || now.nanoseconds != was.nanoseconds;
}

// The work file with its number fields widened for the numbers kept for
// them (TableFile::wide): the widened table is written beside the target
// from the work file, and becomes the work file in its place. False after
// a failure (noted; the replacement the caller's to give up).
bool widenWorkFile(TableState& t) {
    if (t.file.wide.empty()) return true;
    if (!flushWrites(t)) return false;
    std::vector<WideValue> values;
    values.reserve(t.file.wide.size());
    for (const auto& [key, text] : t.file.wide) values.push_back({key.first, key.second, text});
    SAFEFILE::Replacement wider;
    if (!SAFEFILE::begin(t.file.work.target, false, wider)) {
        noteError(t, errno);
        return false;
    }
    const int error = writeWidened(t.file.fd, UNITS::handle(wider.unit), values);
    if (error != 0) {
        SAFEFILE::discard(wider);
        noteError(t, error);
        return false;
    }
    discardWorkFile(t);
    t.file.work = std::move(wider);
    t.file.unit = t.file.work.unit;
    t.file.fd = ::fileno(UNITS::handle(t.file.unit));
    forgetWindow(t);
    t.file.wide.clear();
    return true;
}

}  // namespace

// Makes the work file the target: all of it on disk, closed, renamed over
// the target. On failure it is removed and the target stays. One edit of a
// table at a time: unless this process holds the table's lock for its edit,
// the lock is taken for the replacement, which is refused when another
// program holds it or has replaced or changed the table since it was read.
bool commitWorkFile(TableState& t) {
    // Fields widened for the numbers kept for them, before the table goes
    // in place.
    if (!widenWorkFile(t)) {
        discardWorkFile(t);
        return false;
    }
    const bool flushed = flushWrites(t);
    t.file.unit = 0;
    t.file.fd = -1;
    forgetWindow(t);
    if (!flushed) {
        SAFEFILE::discard(t.file.work);
        return false;
    }
    const std::string target = t.file.work.target;
    // The replacement's own lock of the table, when the edit holds none,
    // and the move of the edit's lock to the new file both last until the
    // new file has the table's name: at once, or when the set of files
    // replaced together (SAFEFILE::FileSet, SyncGroup) is put in place.
    const auto lock = std::make_shared<TABLELOCK::Lock>();
    if (!TABLELOCK::heldHere(target)) {
        // Taken by the table's name (a link by its own place), which names
        // the same file as the target.
        const std::string named = FIXEDTEXT::trimRight(t.table.fileName);
        int32_t shown = 0;
        const auto outcome = lock->takeAtOnce(named.empty() ? target : named, t.file.holder, "dbclos", shown);
        if (outcome != TABLELOCK::Lock::Outcome::Taken) {
            t.file.refusal = outcome == TABLELOCK::Lock::Outcome::Held ? kHeldElsewhere : kRefusalShown;
            SAFEFILE::discard(t.file.work);
            return false;
        }
    }
    if (changedSinceRead(t, target)) {
        t.file.refusal = kChangedElsewhere;
        SAFEFILE::discard(t.file.work);
        return false;
    }
    // The lock of the edit goes with the table's name to the new file.
    const auto handover = std::make_shared<TABLELOCK::Handover>(target, t.file.work.lock);
    t.file.work.whenPlaced = [lock, handover](bool placed) {
        if (placed) handover->placed();
    };
    if (!SAFEFILE::commit(t.file.work)) {
        noteError(t, errno);
        return false;
    }
    return true;
}

// Copies bytes of the file at source into the work file from offset 0: all
// of them (limit < 0) or exactly limit. which is 20 for a failure on the
// source, 30 for one on the target.
bool copyInto(TableState& t, const std::string& source, int64_t limit, int32_t& which) {
    bool sourceFailed = true;
    const bool ok = SAFEFILE::copyInto(source, limit, t.file.work, sourceFailed);
    if (!ok) noteError(t, errno);
    forgetWindow(t);
    which = sourceFailed ? 20 : 30;
    return ok;
}

}  // namespace DBASE::detail
