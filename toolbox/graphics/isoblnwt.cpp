#include "isoblnwt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "caterror.h"
#include "fixedtext.h"
#include "geoutil.h"
#include "safefile.h"
#include "subsystem.h"
#include "tlv_numbers.h"
#include "utilit90.h"

namespace TLV {

LineFileTables LINEFILES;

namespace {

constexpr size_t kRecord = 80;
using Record = std::array<uint8_t, kRecord>;

// Point-line layouts of the text form.
enum Style { kPlain = 1, kCut = 2, kCalendar = 3, kExponent = 4, kObject = 5 };

struct Writer {
    SAFEFILE::Replacement file;
    std::string name;  // its first 64 characters, for messages
    bool binary = false;
    int32_t records = 0;  // the number of the last record written
    bool titleWritten = false;
    int32_t style = kPlain;
    double cutDivisor = 1.0;
    double baseDate = 0.0;
    bool failed = false;
};
Writer g_writer;

void put32(Record& r, size_t at, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    r[at] = static_cast<uint8_t>(u & 0xFF);
    r[at + 1] = static_cast<uint8_t>((u >> 8) & 0xFF);
    r[at + 2] = static_cast<uint8_t>((u >> 16) & 0xFF);
    r[at + 3] = static_cast<uint8_t>((u >> 24) & 0xFF);
}

void putReal(Record& r, size_t at, float v) {
    uint32_t u = 0;
    std::memcpy(&u, &v, 4);
    put32(r, at, static_cast<int32_t>(u));
}

void putDouble(Record& r, size_t at, double v) {
    uint64_t u = 0;
    std::memcpy(&u, &v, 8);
    for (size_t k = 0; k < 8; ++k) r[at + k] = static_cast<uint8_t>((u >> (8 * k)) & 0xFF);
}

// The characters as character words from byte at on.
void putText(Record& r, size_t at, std::string_view text) {
    const auto words = static_cast<int32_t>((text.size() + 3) / 4);
    std::array<int32_t, 18> packed{};
    MOVCTI(text, std::span<int32_t>(packed.data(), static_cast<size_t>(words)), static_cast<int32_t>(text.size()));
    for (int32_t w = 0; w < words; ++w) put32(r, at + 4 * static_cast<size_t>(w), packed[static_cast<size_t>(w)]);
}

std::FILE* handle() {
    return UNITS::handle(g_writer.file.unit);
}

void writeRecord(const Record& r) {
    Writer& w = g_writer;
    if (w.failed) return;
    std::FILE* f = handle();
    if (f == nullptr || std::fwrite(r.data(), 1, r.size(), f) != r.size()) {
        w.failed = true;
        return;
    }
    ++w.records;
}

void writeLine(std::string_view text) {
    Writer& w = g_writer;
    if (w.failed) return;
    std::FILE* f = handle();
    const std::string_view t = FIXEDTEXT::trimmedView(text);
    if (f == nullptr || std::fwrite(t.data(), 1, t.size(), f) != t.size() || std::fputs("\r\n", f) == EOF)
        w.failed = true;
}

// Shows the failure, gives the file up and sets the status.
void fail(int32_t& status) {
    Writer& w = g_writer;
    const std::string name = w.name;
    SAFEFILE::discard(w.file);
    w = Writer{};
    CatValues values;
    values.a(name, 64);
    CATMESS("GRAPHIK", 30, values, status);
    status = 1;
    CATERR("isoblnwt");
}

std::string integer(int64_t value, size_t width) {
    std::string s = std::to_string(value);
    if (s.size() >= width) return s;
    return std::string(width - s.size(), ' ') + s;
}

// A number in a fixed field; wider when it does not fit.
std::string fixed(double value, int32_t width, int32_t decimals) {
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
    if (n < 0) return std::string(static_cast<size_t>(width), '*');
    return text;
}

// A number in exponent form (1P, Ew.d); wider when it does not fit.
std::string exponent(double value, int32_t width, int32_t decimals) {
    std::string s = exponentText(value, width, decimals);
    if (s.find('*') != std::string::npos) s = exponentText(value, 0, decimals);
    return s;
}

// Two fields of a line, a blank between them when the second fills its
// field, so that the line reads back.
std::string joined(const std::string& first, const std::string& second) {
    if (!second.empty() && second[0] != ' ') return first + " " + second;
    return first + second;
}

bool startsWith(std::string_view text, std::string_view head) {
    return text.size() >= head.size() && FIXEDTEXT::lowerCopy(text.substr(0, head.size())) == head;
}

// The point-line layout that a written comment line sets.
void commentSetsStyle(std::string_view line) {
    Writer& w = g_writer;
    if (startsWith(line, "*cut:")) {
        std::string rest(line.size() > 5 ? line.substr(5) : std::string_view());
        double v = 0.0;
        int32_t flag = 0;
        GEOREA8(rest, v, flag);
        w.style = kCut;
        w.cutDivisor = (flag == 0 && v != 0.0) ? 1.0 / v : 1.0;
    } else if (startsWith(line, "*tdim:")) {
        w.style = kExponent;
        const std::string padded = FIXEDTEXT::fit(line, 20);
        if (padded[6] == 'k' || padded[7] == 'k') {
            // Dates in the point lines; without a date of its own the file
            // counts from 01.01.2000, as the reader takes it.
            std::string date = FIXEDTEXT::trimLeft(padded.substr(8, 12));
            date = FIXEDTEXT::fit(date, 10);
            if (FIXEDTEXT::isBlank(date)) date = "01.01.2000";
            double base = 0.0;
            ::GEODAD(date, base, 1);
            w.baseDate = base;
            w.style = kCalendar;
        }
    } else if (startsWith(line, "*xdim:")) {
        w.style = kExponent;
    }
}

bool exactlyTitle(std::string_view line) {
    return FIXEDTEXT::trimRight(line) == "*title:";
}

// The comment table ahead of the element, then emptied.
void writeComments() {
    LineFileTables& t = LINEFILES;
    Writer& w = g_writer;
    for (int32_t k = 0; k < std::clamp(t.comments, 0, 5); ++k) {
        const std::string line = FIXEDTEXT::fit(t.comment[static_cast<size_t>(k)], 72);
        if (exactlyTitle(line) || FIXEDTEXT::isBlank(line)) continue;
        if (w.binary) {
            Record r{};
            put32(r, 0, -32768);
            putText(r, 4, line);
            writeRecord(r);
            continue;
        }
        if (startsWith(line, "*title:")) {
            if (w.titleWritten) continue;
            w.titleWritten = true;
        }
        writeLine(line);
        commentSetsStyle(line);
    }
    t.comments = 0;
}

void open(std::string_view fileName, std::string_view text, int32_t& status) {
    Writer& w = g_writer;
    w = Writer{};
    if (text.find("TLV-Objekt") != std::string_view::npos) w.style = kObject;
    w.name = FIXEDTEXT::fit(fileName, 64);
    w.binary = LINEFILES.binary;
    if (!SAFEFILE::begin(FIXEDTEXT::trimRight(fileName), true, w.file)) return fail(status);
    if (w.binary) {
        Record r{};
        putText(r, 0, "binary  ");
        writeRecord(r);
    }
    if (w.failed) return fail(status);
    // The carried header lines come first, then the comments that are no
    // axis lines, five at most.
    LineFileTables& t = LINEFILES;
    if (t.headers >= 1) {
        std::array<std::string, 5> merged;
        int32_t count = 0;
        for (int32_t k = 0; k < std::min(t.headers, 5); ++k) merged[static_cast<size_t>(count++)] = t.header[static_cast<size_t>(k)];
        for (int32_t k = 0; k < std::clamp(t.comments, 0, 5) && count < 5; ++k) {
            const std::string& line = t.comment[static_cast<size_t>(k)];
            if (startsWith(line, "*tdim:") || startsWith(line, "*xdim:") || startsWith(line, "*ydim:") ||
                startsWith(line, "*zdim:"))
                continue;
            merged[static_cast<size_t>(count++)] = line;
        }
        t.comment = merged;
        t.comments = count;
    }
}

void close(int32_t& status) {
    Writer& w = g_writer;
    if (!w.file.active()) return;
    if (w.binary && !w.failed) {
        const int32_t end = w.records + 1;
        std::FILE* f = handle();
        Record first{};
        if (f == nullptr || std::fseek(f, 0, SEEK_SET) != 0 || std::fread(first.data(), 1, kRecord, f) != kRecord) {
            w.failed = true;
        } else {
            put32(first, 76, end);
            if (std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(first.data(), 1, kRecord, f) != kRecord ||
                std::fseek(f, 0, SEEK_END) != 0) {
                w.failed = true;
            } else {
                Record eof{};
                putText(eof, 0, "eof ");
                writeRecord(eof);
            }
        }
    }
    if (w.failed || !SAFEFILE::commit(w.file)) return fail(status);
    w = Writer{};
}

void writeBinary(int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
                 std::string_view text, std::span<const double> x, std::span<const double> y) {
    LineFileTables& t = LINEFILES;
    if (t.pendingPen) {
        Record r{};
        put32(r, 20, -1);
        put32(r, 24, 5);
        char scale[8];
        std::snprintf(scale, sizeof scale, "%3.1f", static_cast<double>(std::clamp(t.penScale, 0.1f, 5.0f)));
        std::string control = "\x1bp";
        control += std::string(scale).substr(0, 3);
        putText(r, 28, control);
        writeRecord(r);
        t.pendingPen = false;
    }
    const bool point = kind == 2;
    if (point) t.extraCount = 20;
    const std::string_view label = FIXEDTEXT::trimmedView(text).substr(0, 32);
    const auto length = static_cast<int32_t>(label.size());
    const int32_t words = (length + 3) / 4;
    Record r{};
    put32(r, 0, np);
    put32(r, 4, pen);
    putReal(r, 8, value);
    put32(r, 12, colour);
    put32(r, 16, style);
    put32(r, 20, kind);
    put32(r, 24, length);
    putText(r, 28, label);
    const size_t start = 16 * static_cast<size_t>((7 + words + 3) / 4);
    const bool inline_ = start + 16 * static_cast<size_t>(np) <= 64;
    if (inline_) {
        for (int32_t k = 0; k < np; ++k) {
            putDouble(r, start + 16 * static_cast<size_t>(k), x[static_cast<size_t>(k)]);
            putDouble(r, start + 16 * static_cast<size_t>(k) + 8, y[static_cast<size_t>(k)]);
        }
    }
    writeRecord(r);
    if (point && std::abs(pen) >= 2) {
        const int32_t lines = std::abs(pen) - 1;
        for (int32_t k = 0; k < lines; k += 2) {
            Record e{};
            putText(e, 0, FIXEDTEXT::fit(t.extra[static_cast<size_t>(k)], 32));
            if (k + 1 < lines) putText(e, 32, FIXEDTEXT::fit(t.extra[static_cast<size_t>(k + 1)], 32));
            writeRecord(e);
        }
    }
    if (!inline_) {
        for (int32_t k = 0; k < np; k += 5) {
            Record p{};
            for (int32_t j = 0; j < 5 && k + j < np; ++j) {
                putDouble(p, 16 * static_cast<size_t>(j), x[static_cast<size_t>(k + j)]);
                putDouble(p, 16 * static_cast<size_t>(j) + 8, y[static_cast<size_t>(k + j)]);
            }
            writeRecord(p);
        }
    }
}

void writeText(int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind,
               std::string_view text, std::span<const double> x, std::span<const double> y) {
    Writer& w = g_writer;
    LineFileTables& t = LINEFILES;
    const bool point = kind == 2;
    std::string header = integer(np, 6);
    header = joined(header, integer(pen, 4));
    header = joined(header, exponent(value, 13, 5));
    header = joined(header, integer(colour, 4));
    header = joined(header, integer(style, point ? 5 : 4));
    header = joined(header, integer(kind, point ? 5 : 4));
    if (!FIXEDTEXT::isBlank(text)) header = FIXEDTEXT::fit(header, 40) + FIXEDTEXT::fit(text, 32);
    writeLine(header);
    if (point && std::abs(pen) >= 2) {
        t.extraCount = std::abs(pen) - 1;
        for (int32_t k = 0; k < t.extraCount; k += 2) {
            std::string line = FIXEDTEXT::fit(t.extra[static_cast<size_t>(k)], 32);
            if (k + 1 < t.extraCount) line += FIXEDTEXT::fit(t.extra[static_cast<size_t>(k + 1)], 32);
            writeLine(line);
        }
    }
    for (int32_t k = 0; k < np; ++k) {
        const double xk = x[static_cast<size_t>(k)], yk = y[static_cast<size_t>(k)];
        std::string line;
        switch (w.style) {
            case kCut: {
                line = joined(fixed(xk, 11, 3), fixed(yk * w.cutDivisor, 12, 3));
                for (size_t col : {size_t{6}, size_t{18}})
                    if (line.size() > col && line[col] == ' ') line[col] = '0';
                break;
            }
            case kCalendar: {
                std::string date(10, ' ');
                auto seconds = static_cast<float>(xk);
                ::GEODAT(date, seconds, 2, w.baseDate);
                line = joined(" " + FIXEDTEXT::fit(date, 10) + " ", exponent(yk, 13, 6));
                break;
            }
            case kExponent:
            case kObject:
                line = joined(exponent(xk, 15, 8), exponent(yk, 16, 8));
                break;
            default:
                line = joined(fixed(xk, 13, 5), fixed(yk, 14, 5));
                break;
        }
        writeLine(line);
    }
}

}  // namespace

void ISOBLNWT(std::string_view fileName, int32_t np, int32_t& pen, float value, int32_t colour, int32_t style,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status) {
    status = 0;
    Writer& w = g_writer;
    if (!w.file.active()) {
        if (FIXEDTEXT::isBlank(fileName)) return;
        open(fileName, text, status);
        if (status != 0) return;
    }
    if (np < 0) return;
    if (np == 0 && kind != -1) return close(status);
    np = std::min<int32_t>(np, static_cast<int32_t>(std::min(x.size(), y.size())));
    if (kind == 2) pen = std::clamp(pen, -21, 21);
    writeComments();
    if (w.binary) {
        writeBinary(np, pen, value, colour, style, kind, text, x, y);
    } else {
        writeText(np, pen, value, colour, style, kind, text, x, y);
    }
    if (w.failed) fail(status);
}

bool lineFileOpen() {
    return g_writer.file.active();
}

void abandonLineFile() {
    SAFEFILE::discard(g_writer.file);
    g_writer = Writer{};
}

void resetLineFileWriter() {
    SAFEFILE::discard(g_writer.file);
    g_writer = Writer{};
    LINEFILES = LineFileTables{};
}

}  // namespace TLV

VELDRA_SUBSYSTEM_AT(line_graphics_files, TLV::resetLineFileWriter, kOpenFiles)
