// The writer of new line graphics files (text form).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "caterror.h"
#include "fixedtext.h"
#include "geoisolin.h"
#include "safefile.h"
#include "subsystem.h"
#include "utilit90.h"

namespace {

struct Writer {
    SAFEFILE::Replacement file;  // the open file, written under a temporary name
    std::string name;            // its name for messages (64 characters)
    bool failed = false;         // a line could not be written
};
Writer g_writer;

// A number in the given printf form and width; asterisks when it does not fit.
std::string number(const char* format, double value, size_t width) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, static_cast<int>(width), value);
    if (n < 0 || static_cast<size_t>(n) > width) return std::string(width, '*');
    return text;
}

std::string integer(int64_t value, size_t width) {
    std::string s = std::to_string(value);
    if (s.size() > width) return std::string(width, '*');
    return std::string(width - s.size(), ' ') + s;
}

void line(const std::string& text) {
    Writer& w = g_writer;
    if (w.failed) return;
    std::FILE* f = UNITS::handle(w.file.unit);
    const std::string trimmed = FIXEDTEXT::trimRight(text);
    if (f == nullptr || std::fwrite(trimmed.data(), 1, trimmed.size(), f) != trimmed.size() ||
        std::fputc('\n', f) == EOF)
        w.failed = true;
}

// Shows the write failure, gives the file up and sets the status.
void fail(int32_t& status) {
    Writer& w = g_writer;
    CatValues values;
    values.a(w.name, 64);
    CATMESS("GEOISOL", 30, values, status);
    if (status == 0) status = 4;
    SAFEFILE::discard(w.file);
    w = Writer{};
    CATERR("isoblnwt");
}

}  // namespace

void ISOBLNWT(std::string_view fileName, int32_t np, int32_t pen, float value, int32_t colour,
              int32_t lineType, int32_t kind, std::string_view text, std::span<const double> x,
              std::span<const double> y, int32_t& status) {
    status = 0;
    Writer& w = g_writer;
    if (np < 0) return;
    if (np == 0 && kind != -1) {
        // Close request.
        if (!w.file.active()) return;
        if (w.failed || !SAFEFILE::commit(w.file)) return fail(status);
        w = Writer{};
        return;
    }
    if (!w.file.active()) {
        if (FIXEDTEXT::trimRight(fileName).empty()) return;
        w = Writer{};
        w.name = FIXEDTEXT::fit(fileName, 64);
        if (!SAFEFILE::begin(FIXEDTEXT::trimRight(fileName), true, w.file)) return fail(status);
    }
    // Header line.
    const bool point = kind == 2;
    std::string header = integer(np, 5) + integer(point ? std::clamp(pen, -21, 21) : pen, 4) +
                         number("%*.5E", value, 13) + integer(colour, 4) + integer(lineType, point ? 5 : 4) +
                         integer(kind, point ? 5 : 4);
    header = FIXEDTEXT::fit(header, 40) + FIXEDTEXT::fit(FIXEDTEXT::trimRight(text), 32);
    line(header);
    const size_t points = std::min({static_cast<size_t>(np), x.size(), y.size()});
    for (size_t k = 0; k < points; ++k) line(number("%*.5f", x[k], 13) + number("%*.5f", y[k], 14));
    if (w.failed) return fail(status);
}

void resetIsoblnwt() {
    SAFEFILE::discard(g_writer.file);
    g_writer = Writer{};
}

VELDRA_SUBSYSTEM_AT(line_graphics_writer, resetIsoblnwt, kOpenFiles)
