// Memory store: direct-access record files of n values per logical record
// (hydrograph files).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "memory.h"
#include "memory_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"

using namespace MEMORYMOD;

namespace MEMORYMOD {
namespace {

constexpr int64_t kSplitBytes = 32768;

// Physical layout of one logical record of n values.
struct RecordLayout {
    int64_t bytes;    // physical record length
    int32_t parts;    // physical records per logical record
    int32_t perPart;  // values per part (the last part may hold fewer)
};

RecordLayout splitLayout(int32_t n, int32_t valueBytes) {
    const int32_t block = static_cast<int32_t>(kSplitBytes / valueBytes);
    if (n < block) return {static_cast<int64_t>(n) * valueBytes, 1, n};
    return {kSplitBytes, (n + block - 1) / block, block};
}

// Whether a file of size bytes with records of n values is in the older
// layout of equal parts (4-byte values only): its length is no multiple of
// 32768 bytes but a multiple of one equal part. A file of neither length is
// a file of the split layout cut short, whose whole records the split
// layout still reads and whose cut record it refuses.
bool olderLayout(int64_t size, int32_t n, int32_t valueBytes) {
    const RecordLayout layout = splitLayout(n, valueBytes);
    if (valueBytes != 4 || layout.parts < 2 || size % kSplitBytes == 0) return false;
    const int64_t part = static_cast<int64_t>((n + layout.parts - 1) / layout.parts) * 4;
    return size % part == 0;
}

// Fill buffer of the initialisers and part buffer of the split layout.
std::array<std::byte, kSplitBytes> g_fill{};
std::array<std::byte, kSplitBytes> g_part{};

// An open record file, closed when it goes out of scope.
class RecordFile {
  public:
    RecordFile(const std::string& path, bool write) : unit_(LUNTMP()) {
        // Writers create an absent file; an existing one is never truncated.
        ok_ = UNITS::open(unit_, path, write ? "r+b" : "rb");
        if (!ok_ && write && errno == ENOENT) ok_ = UNITS::open(unit_, path, "w+b");
    }
    ~RecordFile() {
        if (ok_) UNITS::close(unit_);
    }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    bool ok() const { return ok_; }
    bool put(int64_t record, int64_t length, const std::byte* data) {
        std::FILE* f = UNITS::handle(unit_);
        return fseeko(f, static_cast<off_t>((record - 1) * length), SEEK_SET) == 0 &&
               SAFEFILE::putBytes(f, data, static_cast<size_t>(length));
    }
    bool get(int64_t record, int64_t length, std::byte* data) {
        std::FILE* f = UNITS::handle(unit_);
        return fseeko(f, static_cast<off_t>((record - 1) * length), SEEK_SET) == 0 &&
               std::fread(data, 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
    }
    // Closes the file; false when closing failed.
    bool close() {
        ok_ = false;
        return UNITS::close(unit_);
    }

  private:
    int32_t unit_;
    bool ok_ = false;
};

// Writes logical record i of n values.
bool writeLogical(const std::string& path, const std::byte* values, int32_t n, int32_t valueBytes,
                  int32_t i) {
    if (n < 1 || i < 1) return false;
    // A record is in the file whole or not at all when a signal ends the
    // run (its parts are written together).
    SAFEFILE::SignalsHeld held;
    RecordFile file(path, true);
    if (!file.ok()) return false;
    const RecordLayout layout = splitLayout(n, valueBytes);
    if (layout.parts == 1 && layout.bytes < kSplitBytes) {
        if (!file.put(i, layout.bytes, values)) return false;
        return file.close();
    }
    for (int32_t j = 1; j <= layout.parts; ++j) {
        const int64_t first = static_cast<int64_t>(j - 1) * layout.perPart;
        const int64_t count = std::min<int64_t>(static_cast<int64_t>(j) * layout.perPart, n) - first;
        std::memcpy(g_part.data(), values + first * valueBytes, static_cast<size_t>(count * valueBytes));
        std::memset(g_part.data() + count * valueBytes, 0,
                    static_cast<size_t>(kSplitBytes - count * valueBytes));
        if (!file.put(static_cast<int64_t>(i - 1) * layout.parts + j, kSplitBytes, g_part.data()))
            return false;
    }
    return file.close();
}

// Reads logical record i of n values, in the split layout or, for 4-byte
// values in a file whose length is no multiple of 32768 bytes, in the older
// layout of equal parts.
bool readLogical(const std::string& path, std::byte* values, int32_t n, int32_t valueBytes, int32_t i) {
    if (n < 1 || i < 1) return false;
    RecordFile file(path, false);
    if (!file.ok()) return false;
    const RecordLayout layout = splitLayout(n, valueBytes);
    if (layout.parts == 1 && layout.bytes < kSplitBytes) {
        if (!file.get(i, layout.bytes, values)) return false;
        return file.close();
    }
    const int32_t c = layout.parts;
    if (olderLayout(GETFILLN(path), n, valueBytes)) {
        const int32_t v = (n + c - 1) / c;
        for (int32_t j = 1; j <= c; ++j) {
            const int64_t start =
                std::max<int64_t>(1, static_cast<int64_t>(n) - static_cast<int64_t>(c - j + 1) * v + 1);
            if (!file.get(static_cast<int64_t>(i - 1) * c + j, static_cast<int64_t>(v) * 4, g_part.data()))
                return false;
            std::memcpy(values + (start - 1) * 4, g_part.data(), static_cast<size_t>(v) * 4);
        }
        return file.close();
    }
    for (int32_t j = 1; j <= c; ++j) {
        const int64_t first = static_cast<int64_t>(j - 1) * layout.perPart;
        const int64_t count = std::min<int64_t>(static_cast<int64_t>(j) * layout.perPart, n) - first;
        if (!file.get(static_cast<int64_t>(i - 1) * c + j, kSplitBytes, g_part.data())) return false;
        std::memcpy(values + first * valueBytes, g_part.data(), static_cast<size_t>(count * valueBytes));
    }
    return file.close();
}

// Writes the fill buffer into every value of logical records first..last.
// The file is filled in a copy of itself (its other records kept) that
// replaces it in one step (SAFEFILE), at once also while the files of an
// output time are put on disk together, as its records are written into it
// next: a run ended meanwhile leaves the file as it was. Like the records
// written into it, it does not wait for the disk.
bool initialise(const std::string& path, int32_t n, int32_t valueBytes, int32_t first, int32_t last) {
    if (n < 1 || first < 1) return false;
    SAFEFILE::Unsynced unsynced;
    SAFEFILE::Replacement copy;
    if (!SAFEFILE::begin(path, true, copy)) return false;
    std::error_code ec;
    bool sourceFailed = false;
    if (std::filesystem::exists(path, ec) && !SAFEFILE::copyInto(path, -1, copy, sourceFailed)) {
        const int error = errno;
        SAFEFILE::discard(copy);
        errno = error;
        return false;
    }
    std::FILE* f = UNITS::handle(copy.unit);
    const RecordLayout layout = splitLayout(n, valueBytes);
    for (int64_t i = first; i <= last; ++i) {
        for (int32_t j = 1; j <= layout.parts; ++j) {
            const int64_t record = (i - 1) * layout.parts + j;
            if (fseeko(f, static_cast<off_t>((record - 1) * layout.bytes), SEEK_SET) != 0 ||
                std::fwrite(g_fill.data(), 1, static_cast<size_t>(layout.bytes), f) != static_cast<size_t>(layout.bytes)) {
                const int error = errno;
                SAFEFILE::discard(copy);
                errno = error;
                return false;
            }
        }
    }
    return SAFEFILE::commit(copy);
}

void recordFileError(std::string_view file, const char* label, int32_t& status) {
    ioError(file, status);
    CATERR(label);
}

// A record file that cannot be written: REFOPN 89 with the file and the
// reason (errno of the step that failed).
void recordWriteError(std::string_view file, const char* label, int32_t& status) {
    writeError(file, errno, status);
    if (status <= 0) status = 4;
    CATERR(label);
}

template <class T>
void fillWith(T value) {
    for (size_t k = 0; k < g_fill.size(); k += sizeof(T)) std::memcpy(g_fill.data() + k, &value, sizeof(T));
}

// Rewrites an older file of 4-byte values in equal parts into the split
// layout, records 1..first - 1. The new layout is written beside the file
// and replaces it only when complete (safefile.h): a conversion that fails
// leaves the older file as it was, under its own name.
bool convertOlderFile(const std::string& path, int32_t n, int32_t first, int32_t& status) {
    SAFEFILE::Replacement converted;
    if (!SAFEFILE::begin(path, false, converted)) {
        recordFileError(path, "memrecin", status);
        return false;
    }
    auto chunk = AREA::scratchChunk("memrecin", (static_cast<int64_t>(n) + 1) / 2, status);
    if (status != 0) {
        SAFEFILE::discard(converted);
        CATERR("memrecin");
        return false;
    }
    auto failInBlock = [&](std::string_view file, const char* label) {
        SAFEFILE::discard(converted);
        recordFileError(file, label, status);
        closeScratch("memrecin", "memrecin", status);
        return false;
    };
    for (int32_t i = 1; i < first; ++i) {
        if (!readLogical(path, chunk.data(), n, 4, i)) return failInBlock(path, "memrecrd");
        if (!writeLogical(converted.temporary, chunk.data(), n, 4, i)) return failInBlock(path, "memrecwt");
    }
    AREABCLS("memrecin", status);
    if (status != 0) {
        SAFEFILE::discard(converted);
        CATERR("memrecin");
        return false;
    }
    if (!SAFEFILE::commit(converted)) {
        recordWriteError(path, "memrecini", status);
        return false;
    }
    return true;
}

template <class T>
void writeRecordForm(std::string_view file, std::span<const T> values, int32_t n, int32_t record,
                     const char* label, int32_t& status) {
    const std::string path = FIXEDTEXT::trimRight(file);
    if (n < 1 || values.size() < static_cast<size_t>(n)) {
        recordFileError(path, label, status);
        return;
    }
    errno = 0;
    if (!writeLogical(path, reinterpret_cast<const std::byte*>(values.data()), n, sizeof(T), record)) {
        recordWriteError(path, label, status);
        return;
    }
    status = 0;
}

template <class T>
void readRecordForm(std::string_view file, std::span<T> values, int32_t n, int32_t record, const char* label,
                    int32_t& status) {
    const std::string path = FIXEDTEXT::trimRight(file);
    if (n < 1 || values.size() < static_cast<size_t>(n) ||
        !readLogical(path, reinterpret_cast<std::byte*>(values.data()), n, sizeof(T), record)) {
        recordFileError(path, label, status);
        return;
    }
    status = 0;
}

}  // namespace
}  // namespace MEMORYMOD

void MEMRECINI(std::string_view file, int32_t fill, int32_t n, int32_t first, int32_t last, int32_t& status) {
    const std::string path = FIXEDTEXT::trimRight(file);
    fillWith(fill);
    if (first != 1 && olderLayout(GETFILLN(path), n, 4)) {
        // A failed conversion has already named its step in the traceback.
        if (!convertOlderFile(path, n, first, status)) return;
    }
    errno = 0;
    if (!initialise(path, n, 4, first, last)) recordWriteError(path, "memrecini", status);
}

void MEMRECINI(std::string_view file, float fill, int32_t n, int32_t first, int32_t last, int32_t& status) {
    MEMRECINI(file, realWord(fill), n, first, last, status);
}

void MEMRECIN8(std::string_view file, double fill, int32_t n, int32_t first, int32_t last, int32_t& status) {
    const std::string path = FIXEDTEXT::trimRight(file);
    fillWith(fill);
    errno = 0;
    if (!initialise(path, n, 8, first, last)) recordWriteError(path, "memrecini", status);
}

void MEMRECWT(std::string_view file, std::span<const int32_t> values, int32_t n, int32_t record,
              int32_t& status) {
    writeRecordForm(file, values, n, record, "memrecwt", status);
}
void MEMRECWT(std::string_view file, std::span<const float> values, int32_t n, int32_t record,
              int32_t& status) {
    writeRecordForm(file, values, n, record, "memrecwt", status);
}
void MEMRECRD(std::string_view file, std::span<int32_t> values, int32_t n, int32_t record, int32_t& status) {
    readRecordForm(file, values, n, record, "memrecrd", status);
}
void MEMRECRD(std::string_view file, std::span<float> values, int32_t n, int32_t record, int32_t& status) {
    readRecordForm(file, values, n, record, "memrecrd", status);
}
void MEMRECW8(std::string_view file, std::span<const double> values, int32_t n, int32_t record,
              int32_t& status) {
    writeRecordForm(file, values, n, record, "memrecw8", status);
}
void MEMRECR8(std::string_view file, std::span<double> values, int32_t n, int32_t record, int32_t& status) {
    readRecordForm(file, values, n, record, "memrecr8", status);
}

int64_t MEMRECNUM(std::string_view file, int32_t n, int32_t valueBytes) {
    if (n < 1 || (valueBytes != 4 && valueBytes != 8)) return 0;
    const int64_t size = GETFILLN(FIXEDTEXT::trimRight(file));
    const RecordLayout layout = splitLayout(n, valueBytes);
    int64_t bytes = layout.parts == 1 && layout.bytes < kSplitBytes ? layout.bytes : layout.parts * kSplitBytes;
    // The older layout of equal parts of 4-byte values.
    if (olderLayout(size, n, valueBytes)) {
        const int64_t c = layout.parts;
        bytes = c * ((n + c - 1) / c) * 4;
    }
    return bytes > 0 ? size / bytes : 0;
}
