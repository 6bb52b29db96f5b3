// The dBase layer: creating and writing tables, updating them in place,
// copying and converting them. Every table written goes in place of the
// old one through its work file (dbopen_file.cpp).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "dbopen_state.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"
#include "foundation/register/model_time.h"
#include "foundation/utilities/geoutil.h"
#include "tablelock.h"
#include "foundation/base/messagepath.h"

namespace DBASE::detail {

// --- writing --------------------------------------------------------------

namespace {

// Reads the header and field table of the open work file, raises the record
// length by the widening and widens fields (written back into the file), and
// makes it the open table for writing. Returns 0 or a message number.
int32_t setupWriting(TableState& t, int32_t widening) {
    unsigned char header[32];
    if (!readAt(t, 0, header, 32)) return 10;
    if (header[0] != 3) return 20;
    const int32_t length = static_cast<int32_t>(get16(header + 10)) + widening;
    t.table.recordLength = length;
    t.table.recordCount = static_cast<int32_t>(std::min<uint32_t>(get32(header + 4), INT32_MAX));
    t.table.headerLength = get16(header + 8);
    if (length <= 0 || length > kMaxRecordLength) return 30;
    if (t.table.headerLength < 32) return 20;
    std::vector<unsigned char> head(static_cast<size_t>(t.table.headerLength));
    if (!readAt(t, 0, head.data(), head.size())) return 10;
    put16(head.data() + 10, static_cast<uint32_t>(length));
    if (const int32_t refused = loadFields(t, head, widening); refused != 0) return refused;
    if (widening != 0 && !writeAt(t, 0, head.data(), head.size())) return 10;
    // The byte after the header (the image's end mark) must be there.
    unsigned char after = 0;
    if (!readAt(t, t.table.headerLength, &after, 1)) return 10;
    std::fill(t.table.recordBuffer.begin(), t.table.recordBuffer.end(), ' ');
    setPositions(t, false);
    resetPassState(t);
    t.table.unit = t.file.unit;
    t.table.firstRead = false;
    t.table.state = kStateOpen;
    t.file.access = Access::Write;
    return 0;
}

// Record k (1-based) of the table being written: the deletion flag blank and
// the first L - 1 characters of text.
bool writeRecord(TableState& t, int32_t k, std::string_view text) {
    const int32_t l = t.table.recordLength;
    t.block[0] = ' ';
    for (int32_t c = 1; c < l; ++c) t.block[c] = static_cast<size_t>(c - 1) < text.size() ? text[c - 1] : ' ';
    return writeAt(t, t.table.headerLength + static_cast<int64_t>(k - 1) * l, t.block.data(),
                   static_cast<size_t>(l));
}

// Ends the table after count records: end mark, header words, file length,
// and the work file renamed over the table.
bool finishTable(TableState& t, int32_t count) {
    const int64_t end = t.table.headerLength + static_cast<int64_t>(count) * t.table.recordLength;
    const unsigned char mark = kEndMark;
    if (!writeAt(t, end, &mark, 1)) return false;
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
    if (!writeAt(t, 0, words, 8) || !flushWrites(t)) return false;
    if (::ftruncate(t.file.fd, static_cast<off_t>(end + 1)) != 0) {
        noteError(t, errno);
        return false;
    }
    return commitWorkFile(t);
}

}  // namespace

void create(TableState& t, std::span<const unsigned char> image, int32_t n, std::string_view fileName,
            int32_t widening, int32_t& status) {
    status = 0;
    if (t.table.state == kStateOpen) {
        failWith(50, shortenedPath(t.table.fileName), "dbopeni", status);
        return;
    }
    t.table.fileName = std::string(fileName);
    const std::string shown = shortenedPath(fileName);
    t.file.error = 0;
    t.file.refusal = 0;
    t.file.read = TABLELOCK::Stamp{};
    t.file.wide.clear();
    if (!openWorkFile(t, FIXEDTEXT::trimRight(t.table.fileName), false)) {
        failFile(t, true, "dbopeni", status);
        return;
    }
    const size_t bytes = static_cast<size_t>(std::clamp<int64_t>(n, 0, static_cast<int64_t>(image.size())));
    int32_t refused = 0;
    if (!writeAt(t, 0, image.data(), bytes) || !flushWrites(t)) refused = 10;
    if (refused == 0) refused = setupWriting(t, widening);
    if (refused != 0) {
        discardWorkFile(t);
        t.file.access = Access::None;
        t.table.state = kStateClosed;
        if (refused == 10) return failFile(t, true, "dbopeni", status);
        failHeader(t, refused, shown, "dbopeni", status);
    }
}

void writeSequence(TableState& t, int32_t mode, std::string_view text, int32_t& status) {
    status = 0;
    if (t.table.state != kStateOpen || t.file.access != Access::Write) {
        failWith(50, shortenedPath(t.table.fileName), "dbwrits", status);
        return;
    }
    if (mode < 0 || mode > 3) return;
    if (t.file.unit == 0) {  // an earlier failure gave the table up
        failWith(10, shortenedPath(t.table.fileName), "dbwrits", status);
        return;
    }
    // A sequence that does not begin with mode 1: its record is the first.
    if (t.sequence == 0 && mode == 2) mode = 1;
    if (t.sequence == 0 && mode == 3) mode = 0;
    const int32_t l = t.table.recordLength;
    auto takePending = [&]() {
        t.table.recordBuffer[0] = ' ';
        for (int32_t c = 1; c < l; ++c) {
            t.table.recordBuffer[c] = static_cast<size_t>(c - 1) < text.size() ? text[c - 1] : ' ';
        }
    };
    auto pendingText = [&]() {
        return std::string_view(t.table.recordBuffer).substr(1, static_cast<size_t>(l - 1));
    };
    bool ok = true;
    int32_t finished = 0;
    switch (mode) {
        case 0:
            takePending();
            ok = writeRecord(t, 1, pendingText());
            finished = 1;
            break;
        case 1:
            takePending();
            t.sequence = 1;
            break;
        case 2:
            ok = writeRecord(t, t.sequence, pendingText());
            takePending();
            ++t.sequence;
            break;
        case 3:
            ok = writeRecord(t, t.sequence, pendingText());
            takePending();
            ++t.sequence;
            ok = ok && writeRecord(t, t.sequence, pendingText());
            finished = t.sequence;
            break;
        default:
            break;
    }
    if (ok && finished > 0) {
        t.table.recordCount = finished;
        ok = finishTable(t, finished);
        if (ok) {
            t.file.access = Access::None;
            t.table.state = kStateClosed;
            t.table.unit = 0;
            resetPassState(t);
            return;
        }
    }
    if (!ok) {
        discardWorkFile(t);
        failFile(t, true, "dbwrits", status);
    }
}

// ---------------------------------------------------------------------------

namespace {

// Before the first change of a table opened for reading, its bytes are
// copied to a work file beside it; reads and writes then go to the copy,
// which replaces the table when it is closed.
bool ensureWorkCopy(TableState& t) {
    if (t.file.work.active()) return true;
    const int32_t original = t.file.unit;
    const int originalFd = t.file.fd;
    const std::string source = t.file.target;
    t.file.unit = 0;
    t.file.fd = -1;
    int32_t which = 0;
    if (!openWorkFile(t, source, true) || !copyInto(t, source, -1, which)) {
        discardWorkFile(t);
        t.file.unit = original;
        t.file.fd = originalFd;
        forgetWindow(t);
        return false;
    }
    UNITS::close(original);
    t.table.unit = t.file.unit;
    return true;
}

bool writeText(TableState& t, int64_t offset, std::string_view text, size_t count) {
    for (size_t c = 0; c < count; ++c)
        t.block[c] = c < text.size() ? static_cast<unsigned char>(text[c]) : ' ';
    return writeAt(t, offset, t.block.data(), count);
}

// Whether the table is open for reading, as an update needs it (after
// the reading ahead ended); false after DBOPEN 50.
bool updatable(TableState& t, std::string_view trace, int32_t& status) {
    status = 0;
    stopReadingAhead(t);
    if (t.table.state == kStateOpen && t.file.access == Access::Read) return true;
    failWith(50, shortenedPath(t.table.fileName), trace, status);
    return false;
}

// An update whose write failed: nothing of it reaches the table, which is
// read from its own file again; the failure shown.
void updateFailed(TableState& t, bool writing, std::string_view trace, int32_t& status) {
    if (t.file.work.active()) {
        discardWorkFile(t);
        openUnit(t, t.file.target, "rb");
        t.table.unit = t.file.unit;
    }
    failFile(t, writing, trace, status);
}

}  // namespace

void updateNext(TableState& t, std::string& text, bool changed, bool& end, int32_t& status) {
    if (!updatable(t, "dbupdatl", status)) return;
    const int32_t l = t.table.recordLength;
    const int64_t h = t.table.headerLength;
    const int32_t q = t.table.headerLength / l;
    const int32_t lastBlock = t.table.lastBlock;
    int32_t& b = t.table.blockPosition;
    auto ioFailure = [&](bool writing = true) { updateFailed(t, writing, "dbupdatl", status); };
    if (t.passMarker) {
        t.passMarker = false;
        ++b;
    } else {
        if (changed) {
            if (!ensureWorkCopy(t)) return ioFailure();
            if (b <= lastBlock) {
                const int32_t k = b - q - 1;
                if (!writeText(t, h + static_cast<int64_t>(k - 1) * l + 1, text, static_cast<size_t>(l))) {
                    return ioFailure();
                }
            } else {
                const int32_t k = t.table.recordCount;
                if (!writeText(t, h + static_cast<int64_t>(k - 1) * l + 1, text,
                               static_cast<size_t>(l - 1))) {
                    return ioFailure();
                }
                end = t.pendingEnd;
                t.pendingEnd = true;
            }
        }
        ++b;
    }
    text.assign(static_cast<size_t>(l), ' ');
    if (b <= lastBlock) {
        char mark = ' ';
        if (!fetchRecord(t, b - q - 1, false, text.data(), mark)) return ioFailure(false);
    } else if (b == lastBlock + 1) {
        std::memcpy(text.data(), t.table.recordBuffer.data(), static_cast<size_t>(l));
        end = t.pendingEnd;
        t.pendingEnd = true;
    } else {
        end = true;
    }
    if (end) {
        if (!closeTable(t)) {
            failFile(t, true, "dbupdatl", status);
            return;
        }
    }
}

void updateRecord(TableState& t, int32_t record, std::string_view text, int32_t& status) {
    if (!updatable(t, "dbwrit", status)) return;
    const int32_t l = t.table.recordLength;
    const int64_t at = t.table.headerLength + static_cast<int64_t>(record - 1) * l + 1;
    if (record < 1 || record > t.table.recordCount) {
        // No such record: refused, the changes made so far stay.
        failWith(10, shortenedPath(t.table.fileName), "dbwrit", status);
        return;
    }
    bool ok = ensureWorkCopy(t);
    if (ok && record == t.table.recordCount) {
        ok = writeText(t, at, text, static_cast<size_t>(l - 1));
        if (ok) {
            for (int32_t c = 0; c < l - 1; ++c) {
                t.table.recordBuffer[c] = static_cast<size_t>(c) < text.size() ? text[c] : ' ';
            }
        }
    } else if (ok) {
        ok = writeText(t, at, text, static_cast<size_t>(l));
    }
    if (!ok) updateFailed(t, true, "dbwrit", status);
}

// ---------------------------------------------------------------------------

namespace {

// Copies all bytes of source (limit < 0) or its first limit bytes to target
// through a work file beside the target, so that the target is complete or
// untouched.
void copyTable(std::string_view source, std::string_view target, int64_t limit, std::string_view trace,
               int32_t& status) {
    status = 0;
    bool sourceFailed = false;
    if (!SAFEFILE::copyFile(FIXEDTEXT::trimRight(source), FIXEDTEXT::trimRight(target), limit, true,
                            sourceFailed)) {
        failCopy(sourceFailed ? 20 : 30, shortenedPath(sourceFailed ? source : target), trace, status);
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
void openCopyForWriting(TableState& t, std::string_view source, std::string_view newTable, int64_t limit,
                        int32_t widening, std::string_view copyTrace, std::string_view trace,
                        int32_t& status) {
    t.table.fileName = std::string(newTable);
    const std::string shown = shortenedPath(newTable);
    // Made anew in its place: a temporary's copy makes g++ 12 at -O3 warn
    // of its callback as maybe uninitialised.
    std::destroy_at(&t.file);
    std::construct_at(&t.file);
    if (!openWorkFile(t, FIXEDTEXT::trimRight(t.table.fileName), true)) {
        failCopy(30, shown, copyTrace, status);
        CATERR(trace);
        return;
    }
    int32_t which = 30;
    if (!copyInto(t, FIXEDTEXT::trimRight(source), limit, which)) {
        discardWorkFile(t);
        failCopy(which, which == 20 ? shortenedPath(source) : shown, copyTrace, status);
        CATERR(trace);
        return;
    }
    if (const int32_t refused = setupWriting(t, widening); refused != 0) {
        discardWorkFile(t);
        t.file.access = Access::None;
        t.table.state = kStateClosed;
        failHeader(t, refused, shown, trace, status);
    }
}

}  // namespace

void openLike(TableState& t, std::string_view source, std::string_view newTable, int32_t widening,
              int32_t& status) {
    status = 0;
    if (t.table.state == kStateOpen) {
        failWith(50, shortenedPath(t.table.fileName), "dbopenl", status);
        return;
    }
    int32_t headerLength = 0;
    if (const int32_t refused = sourceHeader(FIXEDTEXT::trimRight(source), headerLength); refused != 0) {
        failWith(refused, shortenedPath(source), "dbopenl", status);
        return;
    }
    openCopyForWriting(t, source, newTable, headerLength + 1, widening, "dbcops", "dbopenl", status);
}

void openCopy(TableState& t, std::string_view source, std::string_view copyName, int32_t& status) {
    status = 0;
    if (t.table.state == kStateOpen) {
        failWith(50, shortenedPath(t.table.fileName), "dbopens", status);
        return;
    }
    std::error_code ec;
    const bool exists = std::filesystem::exists(FIXEDTEXT::trimRight(source), ec);
    if (ec || !exists) {
        failWith(ec ? 10 : 5, shortenedPath(source), "dbopens", status);
        return;
    }
    openCopyForWriting(t, source, copyName, -1, 0, "dbcopy", "dbopens", status);
}

}  // namespace DBASE::detail

namespace DBASE {

using namespace detail;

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

void DBCOPY(std::string_view source, std::string_view target, int32_t& status) {
    copyTable(source, target, -1, "dbcopy", status);
}

void DBCOPS(std::string_view source, std::string_view target, int32_t n, int32_t& status) {
    if (n < 1) {
        status = 0;
        failCopy(20, shortenedPath(source), "dbcops", status);
        return;
    }
    copyTable(source, target, n, "dbcops", status);
}

}  // namespace DBASE
