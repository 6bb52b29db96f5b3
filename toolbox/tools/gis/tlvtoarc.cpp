/*
 * Turns a line graphics file into ArcInfo generate text in two phases joined by the display's
 * block. TLVTOARC reads the file element by element through the caller's x and y, copies the
 * elements into xs and ys and gathers their extent for the limits dialog. ARCWRITE then walks the
 * block twice, reusing x and y as work space, and passes lines or their clipped pieces to
 * ARCLINWT. That function collects text in the shared g_arc, so one output is built at a time, and
 * nothing reaches the disk until the closing call with np 0.
 */
#include "tlvtoarc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "toolbox/dialog/getlimits.h"
#include "gis_files.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isopshow.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/base/tlv_screen.h"
#include "tlvother.h"

namespace GIS {

namespace {

namespace fs = std::filesystem;

// The file being written by ARCLINWT: its name and its bytes, written as a
// whole when it is closed.
struct ArcFile {
    bool open = false;
    std::string name, bytes;
};
// Kept between calls of ARCLINWT. A failure has to reset it, or the next export would append to
// the remains of the last one.
ArcFile g_arc;

// The shortest text that reads back as the same double.
std::string exact(double v) {
    // The shortest form of a double needs at most 24 characters, so the buffer suffices and the
    // error code is not read. to_chars takes the shorter of fixed and scientific notation: 0.1
    // stays 0.1, but 3000000 becomes 3e+06.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

}  // namespace

std::string arcName(std::string_view input) {
    const std::string name = FIXEDTEXT::trimRight(input);
    const size_t dot = name.find_last_of('.');
    const size_t sep = name.find_last_of(INSTALL.pathSeparator);
    // The dot must stand behind the last path separator. "map.lin" has 7 - 3 = 4 and gives
    // "map.arc"; "map.data" has 8 - 3 = 5 and gives "map.data.arc".
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep) && name.size() - dot <= 4)
        return name.substr(0, dot) + ".arc";
    return name + ".arc";
}

int64_t arcLineNumber(float value) {
    // The negated comparison also sends NaN to 0, since every comparison with NaN is false.
    if (!(static_cast<double>(value) > -5.0e37)) return 0;
    // 0.125 gives 12.5 and so 13, -0.125 gives -13.
    const double n = std::round(static_cast<double>(value) * 100.0);
    // A large float times 100 exceeds int64_t, and converting it would be undefined; the clamp
    // keeps it in range.
    return static_cast<int64_t>(std::clamp(n, -9.0e18, 9.0e18));
}

void ARCLINWT(std::string_view output, int32_t np, int64_t number, std::span<const double> x,
              std::span<const double> y, int32_t& status) {
    status = 0;
    auto fail = [&](const std::string& name) {
        g_arc = ArcFile{};
        nameMessage("TLVTOOLS", 30, name, status);
        CATERR("arclinwt");
    };
    // A call with np 0 opens a file too, so a graphic without usable lines still gives a file with
    // a single "END".
    if (!g_arc.open) {
        g_arc = ArcFile{};
        g_arc.name = FIXEDTEXT::trimRight(output);
        std::error_code ec;
        if (fs::exists(g_arc.name, ec) && !fs::remove(g_arc.name, ec)) return fail(g_arc.name);
        g_arc.open = true;
    }
    if (np > 0) {
        char head[32];
        std::snprintf(head, sizeof head, "%6lld\r\n", static_cast<long long>(number));
        g_arc.bytes += head;
        // The shortest length wins, so an np beyond the spans cuts the line instead of reading
        // past their end.
        const size_t n = std::min({static_cast<size_t>(np), x.size(), y.size()});
        for (size_t k = 0; k < n; ++k) g_arc.bytes += " " + exact(x[k]) + " " + exact(y[k]) + "\r\n";
        g_arc.bytes += "END\r\n";
        return;
    }
    g_arc.bytes += "END\r\n";
    // Copied because g_arc is emptied before the failure message needs the name.
    const std::string name = g_arc.name;
    const bool written = SAFEFILE::writeFile(name, g_arc.bytes);
    g_arc = ArcFile{};
    if (!written) fail(name);
}

void ARCWRITE(std::span<double> xs, std::span<double> ys, std::string_view output, double xmin, double xmax,
              double ymin, double ymax, std::span<double> x, std::span<double> y, int32_t capacity,
              int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (g_arc.open) g_arc = ArcFile{};
        CATERR("arcwrite");
    };
    // Only the x limits decide. TLVTOARC returns on equal x limits before it calls here, so its
    // exports are always clipped.
    const bool clip = !(xmin == 0.0 && xmax == 0.0);
    std::vector<double> px(65534), py(65534);
    const int32_t room = std::min({capacity, static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size())});
    int64_t counter = 1;
    // Writes one element, whole or as its pieces inside the limits; areas
    // take the counter for every piece.
    auto write = [&](int32_t np, int64_t number, bool area) {
        const auto n = static_cast<size_t>(np);
        if (!clip) {
            ARCLINWT(output, np, number, x.first(n), y.first(n), status);
            if (area) ++counter;
            return status <= 0;
        }
        float value = 0.0f;
        // ISOCLIP leaves its pieces one after the other, each as a count in px followed by that
        // many points in px and py. The zeros give the walk below its end mark and remove the
        // counts of the previous element.
        std::fill(px.begin(), px.end(), 0.0);
        ISOCLIP({xmin, xmax, ymin, ymax}, x.first(n), y.first(n), np, px, py, 32767, 0, 0, value, "");
        // With px = 3, x, x, x, 2, x, x, 0 the walk finds counts at 0 and 4 and stops at 7.
        for (size_t at = 0; at < px.size() && px[at] > 0.0;) {
            const auto m = static_cast<size_t>(px[at]);
            if (m >= 2) {
                ARCLINWT(output, static_cast<int32_t>(m), area ? counter : number,
                         std::span<const double>(px).subspan(at + 1, m), std::span<const double>(py).subspan(at + 1, m),
                         status);
                if (status > 0) return false;
                if (area) ++counter;
            }
            at += m + 1;
        }
        return true;
    };
    // Kind 0 goes out in the first pass and kind 1 in the second. The counter is not reset between
    // them, so the areas continue the numbers of the lines without value.
    for (const int32_t pass : {0, 1}) {
        int32_t position = 0;
        TLV::BlockElement e;
        bool first = true;
        for (;;) {
            TLV::ISOBLKRD(xs, ys, position, e, x, y, room, status);
            if (status > 0) return fail();
            if (e.np <= 0) break;
            if (first) {
                // Only the first element of the block is tested for being the frame; a later one
                // of the same look is exported.
                first = false;
                if (TLV::ISCOOFRAME(e.np, e.pen, e.value, e.colour, e.type, e.kind)) continue;
            }
            if (e.np < 2 || e.kind != pass) continue;
            if (pass == 0) {
                const int64_t number = static_cast<double>(e.value) > -5.0e37 ? arcLineNumber(e.value) : counter;
                if (!write(e.np, number, false)) return fail();
                // Moved once, after all pieces of the line are written, so that they share one
                // number.
                if (!(static_cast<double>(e.value) > -5.0e37)) ++counter;
            } else {
                if (!write(e.np, counter, true)) return fail();
            }
        }
    }
    ARCLINWT(output, 0, 0, {}, {}, status);
    if (status > 0) return fail();
    TLV::DAFFIRM(savedText(FIXEDTEXT::trimRight(output)), 1);
}

void TLVTOARC(std::string& file, std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR("tlvtoarc");
    };
    std::string name = FIXEDTEXT::trimRight(file);
    if (name.empty()) {
        std::string full;
        const int32_t result = selectLineGraphic(full, status);
        // Result 130 is reported as a failure; any other result but 0 ends the tool quietly.
        if (result == 130) return fail();
        if (result != 0) return;
        name = full;
        file = name;
    }
    const std::string output = arcName(name);
    std::span<double> xs, ys;
    int32_t n = 0;
    if (!DISPLAY::graphicBlock(xs, ys, n, status)) return fail();
    const int32_t room = std::min(static_cast<int32_t>(std::min(x.size(), y.size())), kPoints);
    // The loop below ends when the reader has blanked this name, so it works on a copy.
    std::string reading = name;
    int32_t position = 0;
    // Starts inside out, so the first point sets all four sides.
    double box[4] = {1e38, -1e38, 1e38, -1e38};
    for (;;) {
        TLV::BlockElement e;
        TLV::ISOBLNRD(reading, e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text, x.first(static_cast<size_t>(room)),
                      y.first(static_cast<size_t>(room)), status);
        if (status > 0) return fail();
        if (e.np == 0 && FIXEDTEXT::isBlank(reading)) break;
        // Elements without points are dropped, except those of kind -1, which enter the block but
        // add nothing to the extent.
        if (e.np <= 0 && e.kind != -1) continue;
        TLV::ISOBLKWT(xs, ys, position, e, x, y, n, status);
        if (status > 0) return fail();
        for (int32_t k = 0; k < e.np; ++k) {
            box[0] = std::min(box[0], x[static_cast<size_t>(k)]);
            box[1] = std::max(box[1], x[static_cast<size_t>(k)]);
            box[2] = std::min(box[2], y[static_cast<size_t>(k)]);
            box[3] = std::max(box[3], y[static_cast<size_t>(k)]);
        }
    }
    if (position == 0) {
        // Nothing read (a missing file): an empty block.
        TLV::BlockElement none;
        // Without this element ARCWRITE would read whatever the block held before.
        none.np = 0;
        none.kind = -1;
        TLV::ISOBLKWT(xs, ys, position, none, x, y, n, status);
        if (status > 0) return fail();
    }
    // The dialog proposes the extent.
    double xmin = box[0], xmax = box[1], ymin = box[2], ymax = box[3];
    OPTDLG::GETLIMIT(box[0], box[1], box[2], box[3], xmin, xmax, ymin, ymax);
    if (xmin == xmax || ymin == ymax) return;
    ARCWRITE(xs, ys, output, xmin, xmax, ymin, ymax, x.first(static_cast<size_t>(room)), y.first(static_cast<size_t>(room)),
             room, status);
    if (status > 0) fail();
}

}  // namespace GIS
