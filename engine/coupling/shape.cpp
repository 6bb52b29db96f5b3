/*
 * Writes a polygon shapefile and its index as one stream, driven by repeated ARCWRIT calls: mode
 * 1, then mode 2 for each shape, then mode 3. The stream lives in g_writer between the calls, so a
 * single stream can be under way at a time. Bytes reach both files through append, which also
 * counts their length; finish puts that length into the header and commits the replacement.
 * Failures in ARCWRIT go through fail, which discards both files and leaves the writer closed.
 */
#include "shape.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace {

// One of the two files of the stream: its replacement under way and its
// length so far in 16-bit words.
struct Stream {
    SAFEFILE::Replacement file;
    int64_t words = 0;
};

struct ArcWriter {
    Stream main, index;
    int32_t records = 0;
    // Starts behind the 100 header bytes, which are 50 words; its value goes into the index entry
    // before it moves on.
    int64_t nextOffset = 50;  // offset of the next main-file record, 16-bit words
    bool open = false;
};
ArcWriter g_writer;

// The discards come before the reset because the replacements to discard are held in g_writer
// itself.
void giveUp() {
    SAFEFILE::discard(g_writer.main.file);
    SAFEFILE::discard(g_writer.index.file);
    g_writer = ArcWriter{};
}

void fail(int32_t& status) {
    giveUp();
    status = 1;
    CATERR("arcwrit");
}

// Shifts rather than copies memory, so the high byte comes first on any machine: 9994 (0x270A)
// gives 00 00 27 0A.
void putBig(unsigned char* at, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    at[0] = static_cast<unsigned char>(u >> 24);
    at[1] = static_cast<unsigned char>(u >> 16);
    at[2] = static_cast<unsigned char>(u >> 8);
    at[3] = static_cast<unsigned char>(u);
}
template <class T>
void putLittle(unsigned char* at, T value) {
    // The engine runs on little-endian machines only (checked at start).
    std::memcpy(at, &value, sizeof value);
}

// Counts whole 16-bit words, so each piece must have an even number of bytes; the pieces written
// here have 100, 44, 16, 8 or 4.
bool append(Stream& s, const unsigned char* bytes, size_t size) {
    std::FILE* f = UNITS::handle(s.file.unit);
    if (f == nullptr || std::fwrite(bytes, 1, size, f) != size) return false;
    s.words += static_cast<int64_t>(size / 2);
    return true;
}

// The file length (16-bit words) into bytes 24-27 of the header, then the
// file put in place.
bool finish(Stream& s) {
    std::FILE* f = UNITS::handle(s.file.unit);
    unsigned char length[4];
    putBig(length, static_cast<int32_t>(s.words));
    // The seek leaves the file position inside the header, so no record may be appended after
    // this.
    if (f == nullptr || std::fseek(f, 24, SEEK_SET) != 0 || std::fwrite(length, 1, 4, f) != 4) return false;
    return SAFEFILE::commit(s.file);
}

}  // namespace

namespace SHAPEFILE {

void resetArcWriter() {
    giveUp();
}

void ARCWRIT(std::string_view path, int32_t mode, int32_t type, std::span<const double> x,
             std::span<const double> y, int32_t n, int32_t count, int32_t& status) {
    ArcWriter& w = g_writer;
    if (mode == 1) {
        // A start while another stream is open drops the unfinished one.
        giveUp();
        std::string target = FIXEDTEXT::trimRight(path);
        if (target.empty() || x.size() < 2 || y.size() < 2) return fail(status);
        std::string indexTarget = target;
        // "net.shp" gives "net.shx". The test for an empty target must come first, as back() needs
        // at least one character.
        indexTarget.back() = 'x';
        if (!SAFEFILE::begin(target, true, w.main.file) || !SAFEFILE::begin(indexTarget, true, w.index.file))
            return fail(status);
        std::array<unsigned char, 100> header{};
        putBig(header.data(), 9994);
        putLittle(header.data() + 28, int32_t{1000});
        putLittle(header.data() + 32, type);
        // The caller passes x = (min, max) and y = (min, max); the header wants both minima before
        // both maxima, hence the alternation.
        putLittle(header.data() + 36, x[0]);
        putLittle(header.data() + 44, y[0]);
        putLittle(header.data() + 52, x[1]);
        putLittle(header.data() + 60, y[1]);
        if (!append(w.main, header.data(), header.size()) || !append(w.index, header.data(), header.size()))
            return fail(status);
        w.open = true;
        return;
    }
    if (mode == 2) {
        if (!w.open || n < 0 || x.size() < static_cast<size_t>(n) || y.size() < static_cast<size_t>(n))
            return fail(status);
        // The content leaves out the 8-byte record header: 44 + 4 + 16 n bytes are 24 + 8 n words.
        // With n = 4 that is 56, and the offset moves on by 60, from 50 to 110 for the second
        // record.
        const int32_t content = 24 + 8 * n;
        ++w.records;
        unsigned char head[8];
        putBig(head, w.records);
        putBig(head + 4, content);
        unsigned char entry[8];
        putBig(entry, static_cast<int32_t>(w.nextOffset));
        putBig(entry + 4, content);
        w.nextOffset += 8 * int64_t{n} + 28;
        // An inverted box, so that the first point sets all four sides. With n = 0 the record
        // keeps these start values.
        double xmin = 1e38, ymin = 1e38, xmax = -1e38, ymax = -1e38;
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            xmin = std::min(xmin, x[i]);
            xmax = std::max(xmax, x[i]);
            ymin = std::min(ymin, y[i]);
            ymax = std::max(ymax, y[i]);
        }
        unsigned char body[44];
        putLittle(body, type);
        putLittle(body + 4, xmin);
        putLittle(body + 12, ymin);
        putLittle(body + 20, xmax);
        putLittle(body + 28, ymax);
        putLittle(body + 36, int32_t{1});
        putLittle(body + 40, n);
        unsigned char start[4]{};
        if (!append(w.main, head, 8) || !append(w.main, body, 44) || !append(w.main, start, 4) ||
            !append(w.index, entry, 8))
            return fail(status);
        for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
            unsigned char point[16];
            putLittle(point, x[i]);
            putLittle(point + 8, y[i]);
            if (!append(w.main, point, 16)) return fail(status);
        }
        return;
    }
    if (mode == 3) {
        if (!w.open) return fail(status);
        // Compared before either file is finished, so a wrong count has not yet replaced a target.
        if (w.records != count) {
            CONSOLE::writeFree(std::to_string(w.records) + " " + std::to_string(count));
            REPORTPAUSE("Schwerer Fehler in ARCWRIT -> UVTZ");
            return fail(status);
        }
        if (!finish(w.main) || !finish(w.index)) return fail(status);
        // Closes the writer after both commits; a further mode 2 or 3 fails until a new start.
        giveUp();
    }
}

}  // namespace SHAPEFILE

VELDRA_SUBSYSTEM(arc_writer, SHAPEFILE::resetArcWriter)
