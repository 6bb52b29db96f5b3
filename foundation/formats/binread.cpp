#include "binread.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace {

constexpr size_t kBlock = 4096;
constexpr size_t kLongestLine = 4094;
constexpr size_t kNameLength = 256;
constexpr std::string_view kEnd = "#eof";
constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kTab = 9;
constexpr char kSub = 26;

// The name as the routines keep it, and the path it names (without
// trailing blanks). A longer name than the 256 characters of the design is
// kept whole, so that no other file is opened than the one named.
std::string keptName(std::string_view name) {
    return std::string(name);
}
std::string pathOf(std::string_view name) {
    return FIXEDTEXT::trimRight(keptName(name));
}

// Shows a catalog message, with the file's name in its 64-character field
// unless it takes no values, and adds the routine to the traceback.
void fail(std::string_view section, int32_t number, const std::string* name, std::string_view trace,
          int32_t& status) {
    CatValues values;
    if (name != nullptr) values.a(std::string_view(*name).substr(0, std::min<size_t>(64, name->size())), 64);
    CATMESS(section, number, values, status);
    if (status == 0) status = 1;
    CATERR(trace);
}

bool isPlainFile(const std::string& path, std::uintmax_t& size) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    size = std::filesystem::file_size(path, ec);
    return !ec;
}

// ---------------------------------------------------------------------------
// Reading: the bytes of one file block by block.

struct BlockReader {
    int32_t unit = 0;  // 0 while no file is open
    std::array<char, kBlock> block{};
    size_t begin = 0, end = 0;  // the bytes of block not yet taken
    bool atEnd = false;         // the file has no more bytes

    bool open(const std::string& path) {
        *this = BlockReader{};
        const int32_t u = LUNTMP();
        if (!UNITS::open(u, path, "rb")) return false;
        unit = u;
        return true;
    }
    void close() {
        if (unit != 0) UNITS::close(unit);
        unit = 0;
    }
    // Makes the next bytes available; false on a read error.
    bool fill() {
        if (begin < end || atEnd) return true;
        std::FILE* f = UNITS::handle(unit);
        const size_t got = std::fread(block.data(), 1, kBlock, f);
        begin = 0;
        end = got;
        if (got < kBlock) {
            if (std::ferror(f) != 0) return false;
            atEnd = true;
        }
        return true;
    }
    // The next byte; -1 at the end of the file, -2 after a read error.
    int next() {
        if (!fill()) return -2;
        if (begin == end) return -1;
        return static_cast<unsigned char>(block[begin++]);
    }
    // Takes an LF that follows a CR.
    bool skipLf() {
        if (!fill()) return false;
        if (begin < end && block[begin] == kLf) ++begin;
        return true;
    }
};

// The next line: 0 read (its first keep characters in line), 1 the file
// had no more lines, -1 a read error.
int32_t nextLine(BlockReader& r, std::string& line, size_t keep) {
    line.clear();
    bool any = false;
    while (true) {
        if (!r.fill()) return -1;
        if (r.begin == r.end) break;
        any = true;
        const char* from = r.block.data() + r.begin;
        const char* to = r.block.data() + r.end;
        const char* stop = std::find_if(from, to, [](char c) { return c == kCr || c == kLf; });
        const size_t n = static_cast<size_t>(stop - from);
        line.append(from, std::min(n, keep > line.size() ? keep - line.size() : 0));
        r.begin += n;
        if (stop == to) continue;
        ++r.begin;
        if (*stop == kCr && !r.skipLf()) return -1;
        break;
    }
    if (!any) return 1;
    for (char& c : line) {
        if (c == kTab || c == kSub) c = ' ';
    }
    return 0;
}

struct LineReader {
    std::string name;  // the name the open file was opened under
    BlockReader file;
};
LineReader g_reader;

void deliver(std::string_view text, std::string& line) {
    if (line.empty()) {
        line.assign(text);
        return;
    }
    FIXEDTEXT::fitInto(line, text);
}

// ---------------------------------------------------------------------------
// Writing: one file written under a temporary name beside it.

struct LineWriter {
    std::string name;  // the name it was opened under
    SAFEFILE::Replacement work;

    bool open() const { return work.active(); }
};

// Starts the file; false (errno set) when it cannot be created.
bool startFile(LineWriter& w, std::string_view name) {
    w.name = keptName(name);
    return SAFEFILE::begin(pathOf(name), false, w.work);
}

// Appends the text without trailing blanks and CR LF.
bool writeLine(LineWriter& w, std::string_view text) {
    std::FILE* f = UNITS::connected(w.work.unit) ? UNITS::handle(w.work.unit) : nullptr;
    if (f == nullptr) return false;
    const std::string_view t = FIXEDTEXT::trimmedView(text);
    if (!t.empty() && std::fwrite(t.data(), 1, t.size(), f) != t.size()) return false;
    return std::fputc(kCr, f) != EOF && std::fputc(kLf, f) != EOF;
}

// Puts the file in place; false when that failed (the old file stays).
bool finishFile(LineWriter& w) {
    const bool ok = SAFEFILE::commit(w.work);
    w.work = SAFEFILE::Replacement{};
    return ok;
}

void giveUp(LineWriter& w) {
    SAFEFILE::discard(w.work);
    w.work = SAFEFILE::Replacement{};
}

bool isEnd(std::string_view text) {
    return FIXEDTEXT::trimmedView(text) == kEnd;
}

LineWriter g_toolboxWriter;
LineWriter g_engineWriter;
std::array<LineWriter, UNITS::kLastUnit + 1> g_units;

}  // namespace

void BINREAD(std::string_view name, std::string& line, int32_t& status) {
    status = 0;
    LineReader& r = g_reader;
    if (FIXEDTEXT::trimmedView(name) == "close") {
        r.file.close();
        return;
    }
    auto failure = [&]() {
        r.file.close();
        fail("TALVERON", 20, &r.name, "binread", status);
    };
    if (r.file.unit == 0) {
        std::uintmax_t size = 0;
        const std::string path = pathOf(name);
        const bool plain = isPlainFile(path, size);
        if (plain && size == 0) {
            deliver(kEnd, line);
            return;
        }
        r.name = keptName(name);
        if (!plain || !r.file.open(path)) return failure();
    }
    static std::string text;
    const int32_t got = nextLine(r.file, text, line.empty() ? kLongestLine : line.size());
    if (got < 0) return failure();
    if (got == 1 || text.find(kEnd) != std::string::npos) {
        r.file.close();
        deliver(kEnd, line);
        return;
    }
    deliver(text, line);
}

namespace TLV {

void BINWRITE(std::string_view name, std::string_view text, int32_t& status) {
    status = 0;
    LineWriter& w = g_toolboxWriter;
    if (!w.open() && !startFile(w, name)) {
        fail("TALVERON", 30, &w.name, "binwrite", status);
        return;
    }
    if (isEnd(text)) {
        if (!finishFile(w)) fail("TALVERON", 30, &w.name, "binwrite", status);
        return;
    }
    if (pathOf(name) != pathOf(w.name)) {
        fail("TALVERON", 30, &w.name, "binwrite", status);
        return;
    }
    if (!writeLine(w, text)) {
        giveUp(w);
        fail("TALVERON", 30, &w.name, "binwrite", status);
    }
}

}  // namespace TLV

namespace {

// The engine's messages of the line writer name no file: the line after
// the message names it with the operating system's reason.
void nameTheFile(std::string_view name, int error) {
    const std::string line = "  " + FIXEDTEXT::trimRight(name) + ": " + std::strerror(error != 0 ? error : EIO);
    CONSOLE::writeLine(line);
    CATLIN(line);
}

}  // namespace

void BINWRITE(std::string_view name, std::string_view text, int32_t& status) {
    status = 0;
    LineWriter& w = g_engineWriter;
    if (!w.open() && !startFile(w, name)) {
        const int error = errno;
        fail("BINWRITE", 10, nullptr, "binwrite", status);
        nameTheFile(name, error);
        return;
    }
    const std::string_view t = FIXEDTEXT::trimmedView(text);
    const bool closing = t.starts_with(kEnd);
    if (!closing || t.size() > kEnd.size()) {
        if (pathOf(name) != pathOf(w.name)) {
            fail("BINWRITE", 20, nullptr, "binwrite", status);
            return;
        }
        errno = 0;
        if (!writeLine(w, text)) {
            const int error = errno;
            giveUp(w);
            fail("BINWRITE", 30, nullptr, "binwrite", status);
            nameTheFile(w.name, error);
            return;
        }
    }
    if (!closing) return;
    errno = 0;
    if (!finishFile(w)) {
        const int error = errno;
        fail("BINWRITE", 40, nullptr, "binwrite", status);
        nameTheFile(w.name, error);
        return;
    }
    w.name.assign(kNameLength, ' ');
}

void BINWRITM(std::string_view name, int32_t& unit, std::string_view text, int32_t& status) {
    status = 0;
    if (unit == 0) {
        LineWriter w;
        if (!startFile(w, name)) {
            fail("TALVERON", 30, &w.name, "binwritm", status);
            return;
        }
        unit = w.work.unit;
        g_units[static_cast<size_t>(unit)] = std::move(w);
        if (FIXEDTEXT::isBlank(text)) return;
    }
    if (unit < UNITS::kFirstUnit || unit > UNITS::kLastUnit || !g_units[static_cast<size_t>(unit)].open()) {
        const std::string shown = keptName(name);
        fail("TALVERON", 30, &shown, "binwritm", status);
        return;
    }
    LineWriter& w = g_units[static_cast<size_t>(unit)];
    if (isEnd(text)) {
        if (!finishFile(w)) fail("TALVERON", 30, &w.name, "binwritm", status);
        return;
    }
    if (!writeLine(w, text)) {
        giveUp(w);
        fail("TALVERON", 30, &w.name, "binwritm", status);
    }
}

int32_t BINRECORD(std::string_view name) {
    std::uintmax_t size = 0;
    const std::string path = pathOf(name);
    if (!isPlainFile(path, size)) return -1;
    if (size == 0) return 0;
    BlockReader r;
    if (!r.open(path)) return -1;
    int32_t lines = 0;
    int previous = kLf;
    while (true) {
        const int c = r.next();
        if (c == -2) {
            r.close();
            return -1;
        }
        if (c == -1) break;
        if (c == kCr || (c == kLf && previous != kCr)) ++lines;
        previous = c;
    }
    r.close();
    if (previous != kCr && previous != kLf) ++lines;  // a last line without its line end
    return lines;
}

void resetTextLineFiles() {
    g_reader.file.close();
    g_reader = LineReader{};
    giveUp(g_toolboxWriter);
    giveUp(g_engineWriter);
    for (auto& w : g_units) giveUp(w);
    g_toolboxWriter = LineWriter{};
    g_engineWriter = LineWriter{};
}

VELDRA_SUBSYSTEM_AT(text_line_files, resetTextLineFiles, kOpenFiles)
