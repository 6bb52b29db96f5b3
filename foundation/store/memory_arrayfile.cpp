// Memory store: the array file (a header record and the array's bytes in
// 1024-byte records) and its header line.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "memory.h"
#include "memory_internal.h"
#include "foundation/base/parallel.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/messagepath.h"

using namespace MEMORYMOD;

namespace MEMORYMOD {

// Message 88 with the last 64 characters of the file name.
void ioError(std::string_view file, int32_t& status) {
    const std::string name = FIXEDTEXT::trimRight(file);
    CatValues v;
    v.a(shortenedPath(name), 64);
    CATMESS("REFOPN", 88, v, status);
}

// Message 89: the file (its last 64 characters) that cannot be written and
// the reason the system gave (a full disk: "No space left on device").
void writeError(std::string_view file, int error, int32_t& status) {
    const std::string name = FIXEDTEXT::trimRight(file);
    const std::string reason = std::strerror(error != 0 ? error : EIO);
    CatValues v;
    v.a(shortenedPath(name), 64);
    v.a(reason.size() > 64 ? reason.substr(0, 64) : reason, 64);
    CATMESS("REFOPN", 89, v, status);
}

// A name holding the path separator is a path; any other a logical name.
// The readers also take "#" followed by a path.
bool resolveFile(std::string_view file, bool hashPath, std::string& path, int32_t& status) {
    const std::string name = FIXEDTEXT::trimRight(file);
    if (hashPath && !name.empty() && name[0] == '#') {
        path = name.substr(1);
        return true;
    }
    if (name.find(INSTALL.pathSeparator) != std::string::npos) {
        path = name;
        return true;
    }
    int32_t sp = 0;
    int32_t blk = 0;
    FILENAME(name, path, sp, blk, status);
    return status == 0;
}

// A right-justified decimal field; a number too wide fills it with "*".
bool nameFromFileAccepted(std::string_view name) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) return false;
    }
    const std::string_view n = FIXEDTEXT::trimmedView(name);
    const bool chunkName = n.size() == 8 && n.substr(0, 5) == "&area" &&
                           std::all_of(n.begin() + 5, n.end(), [](char c) { return c >= '0' && c <= '9'; });
    return !chunkName;
}

// The header's numbers are read by their places; the writer makes sure
// that each fits its field (headerHolds) before it writes one.
void putNumber(std::string& line, size_t column, size_t width, int64_t value) {
    const std::string text = NUMBERFIT::integer(value, static_cast<int32_t>(width)).text;
    if (text.size() <= width) line.replace(column, width, text);
}

// The widest extent of the wide header layout's eight places.
bool extentFits(int64_t value, size_t width) {
    return NUMBERFIT::integer(value, static_cast<int32_t>(width)).fit == NUMBERFIT::Fit::Exact;
}

// Whether the header can hold the extents, in its wide layout at least.
bool headerHolds(const std::array<int32_t, 4>& extents, int32_t& wider) {
    for (int32_t e : extents) {
        if (!extentFits(e, 8)) {
            wider = e;
            return false;
        }
    }
    return true;
}

namespace {

constexpr size_t kRecordBytes = 1024;
constexpr int64_t kRecordWords = 128;

void putInt32(std::byte* target, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    for (int32_t k = 0; k < 4; ++k) target[k] = static_cast<std::byte>((u >> (8 * k)) & 0xFFu);
}

int32_t getInt32(const std::byte* source) {
    uint32_t u = 0;
    for (int32_t k = 0; k < 4; ++k) u |= static_cast<uint32_t>(source[k]) << (8 * k);
    return static_cast<int32_t>(u);
}

// Reads a right-justified integer field; blanks read as 0.
bool getNumber(std::string_view field, int64_t& value) {
    std::string_view digits = FIXEDTEXT::trimmedBothView(field);
    value = 0;
    if (digits.empty()) return true;
    bool negative = false;
    if (digits[0] == '-' || digits[0] == '+') {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.size() > 10) return false;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// Byte count of an array file's data: length times e1 times each of e2 to
// e4 that is 1 or more. The numbers of a header may be as large as their
// fields allow, so the product saturates instead of overflowing.
int64_t dataBytes(int64_t length, const std::array<int32_t, 4>& e) {
    constexpr __int128 kMost = std::numeric_limits<int64_t>::max() / 16;
    __int128 b = static_cast<__int128>(length) * e[0];
    for (int32_t k = 1; k < 4; ++k) {
        if (e[k] >= 1) b = std::clamp<__int128>(b * e[k], -kMost, kMost);
    }
    return static_cast<int64_t>(std::clamp<__int128>(b, -kMost, kMost));
}

// Appends bytes to a file written from its start, without a seek: a seek
// on a stream that can also read has the C library read the block back.
bool append(std::FILE* f, const std::byte* bytes, size_t count) {
    return SAFEFILE::putBytes(f, bytes, count);
}

bool readRecord(std::FILE* f, int64_t record, std::array<std::byte, kRecordBytes>& buffer) {
    if (fseeko(f, static_cast<off_t>((record - 1) * static_cast<int64_t>(kRecordBytes)), SEEK_SET) != 0)
        return false;
    return std::fread(buffer.data(), 1, kRecordBytes, f) == kRecordBytes;
}

// The header record of an array file: "BINARY  " and the header line.
void headerRecord(const std::string& header, std::array<std::byte, kRecordBytes>& record) {
    std::array<int32_t, 20> packed{};
    MOVCTI("BINARY  ", std::span<int32_t>(packed).first(2), 8);
    MOVCTI(header, std::span<int32_t>(packed).subspan(2), 72);
    record.fill(std::byte{0});
    for (size_t k = 0; k < packed.size(); ++k) putInt32(record.data() + 4 * k, packed[k]);
}

// Record buffer and header line shared by the array file operations.
std::array<std::byte, kRecordBytes> g_record{};
std::string g_header;

// What an array file writer takes from its caller.
struct ArrayFileSource {
    const char* label;              // "memoutb" or "memoutbp"
    bool section;                   // a section of the array of index
    std::string_view name;          // whole array: its name
    int32_t index;                  // section: the catalogue index
    std::string_view headerName;    // section: the name for the header
    std::array<int32_t, 8> bounds;  // section bounds
    int32_t dimensions;             // section dimension count
};

void writeArrayFile(const ArrayFileSource& src, std::string_view file, int32_t& status) {
    std::string path;
    if (!resolveFile(file, false, path, status)) {
        CATERR(src.label);
        return;
    }
    // The file is written beside the old one, which it replaces only when
    // complete: a failure leaves the old file as it was.
    SAFEFILE::Replacement out;
    errno = 0;
    if (!SAFEFILE::begin(path, false, out)) {
        writeError(path, errno, status);
        CATERR(src.label);
        return;
    }
    auto fail = [&](bool message, bool closeBlock) {
        const int error = errno;
        if (message) writeError(path, error, status);
        SAFEFILE::discard(out);
        if (closeBlock) {
            closeScratch("memoutb", src.label, status);
        } else {
            CATERR(src.label);
        }
    };
    const int32_t index = src.section ? src.index : MEMNR(src.name);
    if (!src.section && index == 0) {
        // A whole array by its name: the name is the message.
        CatValues v;
        v.a(src.name, 8);
        CATMESS("REFOPN", 96, v, status);
        if (status <= 0) status = 4;
        fail(false, false);
        return;
    }
    if (!validIndex(index) || entry(index).isFree()) {
        showHistoryMessage(14, status);
        CATERR("memdim");
        fail(false, false);
        return;
    }
    const auto& e = entry(index);
    const int32_t type = e.typeCode();
    const int32_t length = e.elementLength();
    std::array<int32_t, 4> extents{e.d1, e.d2, e.d3, e.d4};
    if (src.section) {
        for (int32_t k = 0; k < 4; ++k) {
            extents[k] = k < src.dimensions ? src.bounds[2 * k + 1] - src.bounds[2 * k] + 1 : 0;
        }
    }
    int32_t wider = 0;
    if (!headerHolds(extents, wider)) {
        // The header reads its numbers by their places: an extent of more
        // than eight digits has none.
        CatValues v;
        v.a(src.section ? src.headerName : src.name, 8).i(wider);
        CATMESS("REFOPN", 3300, v, status);
        if (status <= 0) status = 4;
        fail(false, false);
        return;
    }
    g_header = headerLine(src.section ? src.headerName : src.name, type, length, extents,
                          !src.section && store().capacities.wideHeaders);
    headerRecord(g_header, g_record);
    FILE* f = UNITS::handle(out.unit);
    if (!append(f, g_record.data(), kRecordBytes)) {
        fail(true, false);
        return;
    }
    const int64_t bytes = std::max<int64_t>(dataBytes(length, extents), 0);
    const int64_t words = (bytes + 7) / 8;
    auto chunk = AREA::scratchChunk("memoutb", words, status);
    if (status != 0) {
        fail(false, false);
        return;
    }
    if (src.section) {
        transferSection(store().poolBase, chunk.data(), chunk.size(), index, 1, type, src.bounds,
                        src.dimensions, status);
    } else {
        transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 1, type, status);
    }
    if (status != 0) {
        fail(false, true);
        return;
    }
    // The data follow in records of 1 KB: the whole records in one write,
    // straight from the chunk, then the last one with the array's bytes and
    // zeros after its last byte (never what the buffer or the scratch chunk
    // held before).
    const size_t data = static_cast<size_t>(bytes);
    const size_t whole = data / kRecordBytes * kRecordBytes;
    bool written = append(f, chunk.data(), whole);
    if (written && whole < data) {
        g_record.fill(std::byte{0});
        std::memcpy(g_record.data(), chunk.data() + whole, data - whole);
        written = append(f, g_record.data(), kRecordBytes);
    }
    if (!written) {
        fail(true, true);
        return;
    }
    errno = 0;
    if (!SAFEFILE::commit(out)) writeError(path, errno, status);
    closeScratch("memoutb", src.label, status);
}

void writeSection(int32_t index, std::string_view headerName, const std::array<int32_t, 8>& bounds,
                  int32_t dimensions, std::string_view file, int32_t& status) {
    writeArrayFile(ArrayFileSource{"memoutbp", true, {}, index, headerName, bounds, dimensions}, file,
                   status);
}

}  // namespace

int32_t textKind(int32_t type, int32_t length) {
    if (type == kInteger && length == 2) return 1;
    if (type == kInteger && length == 4) return 2;
    if (type == kReal && length == 4) return 3;
    if (type == kDouble && length == 8) return 4;
    if (type == kLogical && length == 1) return 5;
    if (type == kLogical && length == 4) return 6;
    return 0;
}

HeaderFault headerFault(const std::string& header, bool textForm) {
    if (!isHeaderLine(header)) return HeaderFault::Line;
    if (!nameFromFileAccepted(header.substr(2, 8))) return HeaderFault::Name;
    const size_t letter = kTypeLetters.find(header[11]);
    if (letter == std::string_view::npos) return HeaderFault::Type;
    int32_t length = 0;
    std::array<int32_t, 4> extents{};
    if (!headerNumbers(header, length, extents)) return HeaderFault::Numbers;
    const int32_t type = static_cast<int32_t>(letter) + 1;
    if (length < 1 || length >= kTypeFactor || (textForm && type != kCharacter && textKind(type, length) == 0))
        return HeaderFault::Length;
    if (extents[0] < 1 || dataBytes(length, extents) > std::numeric_limits<int32_t>::max())
        return HeaderFault::Extents;
    return HeaderFault::None;
}

namespace {

// Message 3170 with what is damaged and the file's last 64 characters.
void headerMessage(std::string_view file, std::string_view said, int32_t& status) {
    const std::string name = FIXEDTEXT::trimRight(file);
    CatValues v;
    v.a(said, 40);
    v.a(shortenedPath(name), 64);
    CATMESS("REFOPN", 3170, v, status);
}

}  // namespace

void damagedHeader(std::string_view file, HeaderFault fault, int32_t& status) {
    struct Said {
        const char* english;
        const char* german;
    };
    static constexpr std::array<Said, 7> kSaid = {{
        {"", ""},
        {"it is no header line", "es ist keine Kopfzeile"},
        {"its array name is not allowed", "sein Feldname ist nicht erlaubt"},
        {"its type letter is unknown", "sein Typbuchstabe ist unbekannt"},
        {"its sizes are no numbers", "seine Angaben sind keine Zahlen"},
        {"its element length is out of range", "seine Elementbreite passt nicht"},
        {"its extents are out of range", "seine Ausdehnungen passen nicht"},
    }};
    const Said& said = kSaid[static_cast<size_t>(fault)];
    headerMessage(file, INSTALL.language == 1 ? said.english : said.german, status);
}

bool cutInHeader(std::string_view file, int32_t& status) {
    const std::string name = FIXEDTEXT::trimRight(file);
    const int64_t bytes = GETFILLN(name);
    if (bytes < 0 || bytes >= static_cast<int64_t>(kRecordBytes)) return false;
    // Its bytes, as far as they go, are those the binary form begins with.
    std::array<std::byte, kRecordBytes> record{};
    headerRecord(std::string(72, ' '), record);
    std::array<std::byte, 8> head{};
    const size_t tagBytes = std::min<size_t>(static_cast<size_t>(bytes), head.size());
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (f == nullptr) return false;
    const bool read = std::fread(head.data(), 1, tagBytes, f) == tagBytes;
    std::fclose(f);
    if (!read || std::memcmp(head.data(), record.data(), tagBytes) != 0) return false;
    const std::string count = std::to_string(bytes) + " " + (INSTALL.language == 1 ? "of" : "von") + " " +
                              std::to_string(kRecordBytes) + " bytes";
    headerMessage(file, (INSTALL.language == 1 ? "the file ends after " : "die Datei endet nach ") + count,
                  status);
    return true;
}

bool writeArrayFilesSideBySide(std::span<const ArrayFileTarget> files,
                               const std::function<bool(size_t k)>& written, int32_t& status) {
    if (files.size() < 2 || PARALLEL::cores() < 2) return false;
    // One file being written: its replacement, header and last record, and
    // the array's words it takes straight from the store.
    struct Job {
        std::string path;
        SAFEFILE::Replacement out;
        std::FILE* file = nullptr;
        std::array<std::byte, kRecordBytes> head{}, tail{};
        const std::byte* data = nullptr;
        size_t whole = 0;
        bool last = false;
        int error = 0;
        bool failed = false;
    };
    std::vector<Job> jobs;
    try {
        jobs.resize(files.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    const auto discardFrom = [&](size_t first) {
        for (size_t k = first; k < jobs.size(); ++k) SAFEFILE::discard(jobs[k].out);
    };
    // Every array whole and every file a path: else the files go one after
    // the other, which shows what stops one.
    std::vector<int32_t> indexes(files.size(), 0);
    for (size_t k = 0; k < files.size(); ++k) {
        const std::string path = FIXEDTEXT::trimRight(files[k].path);
        const int32_t index = MEMNR(files[k].name);
        if (path.find(INSTALL.pathSeparator) == std::string::npos || index == 0 || !validIndex(index) ||
            entry(index).isFree())
            return false;
        const auto& e = entry(index);
        const std::array<int32_t, 4> extents{e.d1, e.d2, e.d3, e.d4};
        const int64_t bytes = dataBytes(e.elementLength(), extents);
        if (bytes < 0 || bytes != e.byteCount() || bytes > static_cast<int64_t>(e.size) * 8) return false;
        int32_t wider = 0;
        if (!headerHolds(extents, wider)) return false;
        jobs[k].path = path;
        indexes[k] = index;
    }
    for (size_t k = 0; k < files.size(); ++k) {
        Job& job = jobs[k];
        if (!SAFEFILE::begin(job.path, false, job.out)) {
            discardFrom(0);
            return false;
        }
        job.file = UNITS::handle(job.out.unit);
        auto& e = entry(indexes[k]);
        const int32_t type = e.typeCode();
        headerRecord(headerLine(files[k].name, type, e.elementLength(), {e.d1, e.d2, e.d3, e.d4},
                                store().capacities.wideHeaders),
                     job.head);
        // The words as a whole-array read takes them.
        GEOTIME(1, "memrw");
        stamp(e, type);
        const size_t bytes = static_cast<size_t>(e.byteCount());
        job.data = AREA::bytes(store().poolBase + e.start - 1, bytes).data();
        GEOTIME(2, "memrw");
        job.whole = bytes / kRecordBytes * kRecordBytes;
        job.last = job.whole < bytes;
        if (job.last) std::memcpy(job.tail.data(), job.data + job.whole, bytes - job.whole);
    }
    // The files side by side; nothing of the store moves meanwhile.
    const auto writeJob = [&](Job& job) {
        errno = 0;
        bool ok = append(job.file, job.head.data(), kRecordBytes) && append(job.file, job.data, job.whole) &&
                  (!job.last || append(job.file, job.tail.data(), kRecordBytes)) &&
                  std::fflush(job.file) == 0;
        if (!ok) {
            job.failed = true;
            job.error = errno;
            return;
        }
        SAFEFILE::startWriteBack(::fileno(job.file), 0, 0);
    };
    const int32_t parts = static_cast<int32_t>(std::min(jobs.size(), PARALLEL::cores()));
    try {
        PARALLEL::forParts(jobs.size(), parts, [&](int32_t, size_t from, size_t to) {
            for (size_t k = from; k < to; ++k) writeJob(jobs[k]);
        });
    } catch (const std::bad_alloc&) {
        for (Job& job : jobs) writeJob(job);
    }
    // In place in the order of the list, up to the first that fails.
    for (size_t k = 0; k < jobs.size(); ++k) {
        Job& job = jobs[k];
        errno = job.error;
        if (job.failed || !SAFEFILE::commit(job.out)) {
            writeError(job.path, errno, status);
            if (status <= 0) status = 4;
            discardFrom(k);
            CATERR("memoutb");
            return true;
        }
        if (!written(k)) {
            discardFrom(k + 1);
            return true;
        }
    }
    return true;
}

std::string headerLine(std::string_view name, int32_t type, int32_t length,
                       const std::array<int32_t, 4>& extents, bool wide) {
    std::string line(72, ' ');
    line[0] = '*';
    const std::string_view n = name.substr(0, std::min<size_t>(name.size(), 8));
    line.replace(2, n.size(), n);
    if (type >= 1 && type <= 5) line[11] = kTypeLetters[static_cast<size_t>(type - 1)];
    putNumber(line, 12, 5, length);
    // The narrow layout's seven places of an extent grow to the wide
    // layout's eight where an extent needs them (the reader tells the
    // layouts apart).
    for (int32_t e : extents) wide = wide || !extentFits(e, 7);
    const size_t width = wide ? 8 : 7;
    for (size_t k = 0; k < 4; ++k) putNumber(line, 17 + k * width, width, extents[k]);
    const auto& s = store();
    std::string date = s.openDate;
    std::string time = s.openTime;
    std::replace(date.begin(), date.end(), ' ', '0');
    std::replace(time.begin(), time.end(), ' ', '0');
    line.replace(50, 10, date.substr(0, 10));
    line.replace(61, 11, time.substr(0, 11));
    return line;
}

bool isHeaderLine(std::string_view line) {
    const std::string s = FIXEDTEXT::fit(line, 72);
    return s[0] == '*' && s[10] == ' ' && s[52] == '.' && s[55] == '.' && s[63] == ':' && s[66] == ':' &&
           s[69] == ':';
}

bool headerNumbers(std::string_view line, int32_t& length, std::array<int32_t, 4>& extents) {
    const std::string s = FIXEDTEXT::fit(line, 72);
    const size_t width = s[48] == ' ' ? 7 : 8;
    int64_t value = 0;
    if (!getNumber(std::string_view(s).substr(12, 5), value)) return false;
    length = static_cast<int32_t>(value);
    for (size_t k = 0; k < 4; ++k) {
        if (!getNumber(std::string_view(s).substr(17 + k * width, width), value)) return false;
        extents[k] = static_cast<int32_t>(value);
    }
    return true;
}

}  // namespace MEMORYMOD

void MEMOUTB(std::string_view name, std::string_view file, int32_t& status) {
    writeArrayFile(ArrayFileSource{"memoutb", false, name, 0, {}, {1, 1, 1, 1, 1, 1, 1, 1}, 0}, file, status);
}

void MEMOUTB1(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, std::string_view file,
              int32_t& status) {
    writeSection(index, headerName, {lo1, hi1, 1, 1, 1, 1, 1, 1}, 1, file, status);
}
void MEMOUTB2(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
              std::string_view file, int32_t& status) {
    writeSection(index, headerName, {lo1, hi1, lo2, hi2, 1, 1, 1, 1}, 2, file, status);
}
void MEMOUTB3(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
              int32_t lo3, int32_t hi3, std::string_view file, int32_t& status) {
    writeSection(index, headerName, {lo1, hi1, lo2, hi2, lo3, hi3, 1, 1}, 3, file, status);
}
void MEMOUTB4(int32_t index, std::string_view headerName, int32_t lo1, int32_t hi1, int32_t lo2, int32_t hi2,
              int32_t lo3, int32_t hi3, int32_t lo4, int32_t hi4, std::string_view file, int32_t& status) {
    writeSection(index, headerName, {lo1, hi1, lo2, hi2, lo3, hi3, lo4, hi4}, 4, file, status);
}

namespace MEMORYMOD {

bool readArrayFileHeader(std::FILE* f, std::string& header) {
    if (!readRecord(f, 1, g_record)) return false;
    std::array<int32_t, 18> packed{};
    for (size_t k = 0; k < packed.size(); ++k) packed[k] = getInt32(g_record.data() + 8 + 4 * k);
    header.clear();
    MOVITC(packed, header, 72);
    return isHeaderLine(header);
}

}  // namespace MEMORYMOD

void MEMINB(std::string& name, std::string_view file, int32_t& status) {
    static constexpr const char* kLabel = "meminb";
    // The size of the file differs from the one its header gives.
    static constexpr int32_t kLengthMessage = 3169;
    std::string path;
    if (!resolveFile(file, true, path, status)) {
        CATERR(kLabel);
        return;
    }
    const int32_t unit = LUNTMP();
    if (!UNITS::open(unit, path, "rb")) {
        ioError(path, status);
        CATERR(kLabel);
        return;
    }
    auto fail = [&](bool closeBlock) {
        ioError(path, status);
        UNITS::close(unit);
        if (closeBlock) {
            closeScratch("meminb", kLabel, status);
        } else {
            CATERR(kLabel);
        }
    };
    FILE* f = UNITS::handle(unit);
    // A header record that cannot be read is the file's fault (cut short);
    // one that reads but describes no array is a damaged header.
    g_header.clear();
    const bool headerRead = readArrayFileHeader(f, g_header);
    if (const HeaderFault fault = headerFault(g_header, false); !g_header.empty() && fault != HeaderFault::None) {
        damagedHeader(path, fault, status);
        UNITS::close(unit);
        CATERR(kLabel);
        return;
    }
    if (!headerRead) {
        if (cutInHeader(path, status)) {
            UNITS::close(unit);
            CATERR(kLabel);
            return;
        }
        fail(false);
        return;
    }
    const std::string& h = g_header;
    // The header's name goes back to the caller from here on.
    if (name.empty()) name.assign(8, ' ');
    const std::string headerName = h.substr(2, 8);
    for (size_t k = 0; k < name.size(); ++k) name[k] = k < headerName.size() ? headerName[k] : ' ';
    if (!nameFromFileAccepted(headerName)) {
        fail(false);
        return;
    }
    const size_t letter = kTypeLetters.find(h[11]);
    int32_t length = 0;
    std::array<int32_t, 4> extents{};
    const bool readable = letter != std::string_view::npos && headerNumbers(h, length, extents);
    // A header that describes no array of the store, or more data than the
    // file holds, changes nothing.
    const int64_t bytes = readable ? dataBytes(length, extents) : 0;
    const int64_t words = (bytes + 7) / 8;
    const int64_t records = (words + kRecordWords - 1) / kRecordWords;
    if (!readable || length < 1 || length >= kTypeFactor || extents[0] < 1 ||
        bytes > std::numeric_limits<int32_t>::max()) {
        fail(false);
        return;
    }
    // The file holds the header record and the array's records, each of
    // them whole: a file cut short, or one with bytes past its last whole
    // record, is no array file of this header. Whole records after the
    // array's (left by a writer that does not shorten the file) are not
    // read.
    const int64_t expected = (1 + records) * static_cast<int64_t>(kRecordBytes);
    if (const int64_t found = GETFILLN(path);
        found < expected || found % static_cast<int64_t>(kRecordBytes) != 0) {
        CatValues v;
        v.i(static_cast<int32_t>(std::clamp<int64_t>(found, -1, std::numeric_limits<int32_t>::max())));
        v.i(static_cast<int32_t>(expected));
        const std::string shown = FIXEDTEXT::trimRight(path);
        v.a(shortenedPath(shown), 64);
        CATMESS("REFOPN", kLengthMessage, v, status);
        UNITS::close(unit);
        CATERR(kLabel);
        return;
    }
    const int32_t type = static_cast<int32_t>(letter) + 1;
    auto chunk = AREA::scratchChunk("meminb", words, status);
    if (status != 0) {
        UNITS::close(unit);
        CATERR(kLabel);
        return;
    }
    for (int64_t k = 1; k <= records; ++k) {
        if (!readRecord(f, 1 + k, g_record)) {
            fail(true);
            return;
        }
        const int64_t first = kRecordWords * (k - 1);
        const int64_t count = std::min(kRecordWords, words - first);
        std::memcpy(chunk.data() + 8 * first, g_record.data(), static_cast<size_t>(count) * 8);
    }
    if (!UNITS::close(unit)) {
        ioError(path, status);
        closeScratch("meminb", kLabel, status);
        return;
    }
    if (const int32_t old = MEMNR(headerName); old != 0) MEMDL(old);
    int32_t index = 0;
    MEMDEF(headerName, type, static_cast<int32_t>(length), extents[0], extents[1], extents[2], extents[3],
           index, status);
    if (status == 0) transferWhole(store().poolBase, chunk.data(), chunk.size(), index, 2, type, status);
    closeScratch("meminb", kLabel, status);
}
