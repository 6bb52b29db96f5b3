// Appending to a line graphics file and copying one into another.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/linegraphics/line_annex.h"
#include "foundation/linegraphics/line_window_copy.h"
#include "foundation/formats/linefile_appender.h"
#include "foundation/formats/linefile_layout.h"
#include "linegraphics.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace {

namespace fs = std::filesystem;
using LINEFILE::Form;
using LINEFILE::Record;

// The file being appended to, and the text style of its point lines.
struct Appending {
    // The file stays open from one ISOBLNAP call to the next, and the style beside it is valid
    // only for that open file. Both are therefore reset together wherever the file is discarded.
    LINEFILE::Appender file;
    LineTextStyle text;
};
Appending g_append;

// The file's name and form go into the message before discard is called. CATMESS may leave status
// at zero or below, so it is raised to 4 and the caller sees a failure in any case.
void fail(int32_t& status) {
    Appending& a = g_append;
    CatValues v;
    v.a(FIXEDTEXT::fit(a.file.name(), 64), 64);
    CATMESS(a.file.form() == Form::Text ? "GRAPHIK" : "GEOISOL", 30, v, status);
    if (status <= 0) status = 4;
    a.file.discard();
    a.text = LineTextStyle{};
    CATERR("isoblnap");
}

// On failure the trimmed name is put into the appender, because fail takes the name for its
// message from there. The object style needs a text form file and the word TLV-Objekt in the text
// of the opening call; later calls do not change it.
bool openAppend(std::string_view file, std::string_view text) {
    Appending& a = g_append;
    a.text = LineTextStyle{};
    // The form of a missing file is reported as the switch gives it.
    if (!a.file.open(file, INSTALL.binaryArrayFiles)) {
        a.file.setName(FIXEDTEXT::trimRight(file));
        return false;
    }
    if (a.file.form() == Form::Text && text.find("TLV-Objekt") != std::string_view::npos)
        a.text.style = LINEFILE::kObject;
    return true;
}

// Pending comment lines go out ahead of the element. False means a write failed, and the caller
// then discards the file through fail.
bool appendElement(int32_t np, int32_t pen, float value, int32_t colour, int32_t type, int32_t kind,
                   std::string_view text, std::span<const double> x, std::span<const double> y) {
    Appending& a = g_append;
    LineFileAnnex& annex = LINE_ANNEX;
    const int32_t pending = std::clamp(annex.ncom, 0, 5);
    // The count is cleared before the first write, so the lines are not written a second time with
    // a later element, even if this write fails.
    annex.ncom = 0;
    for (int32_t k = 0; k < pending; ++k) {
        const std::string& line = annex.comline[static_cast<size_t>(k)];
        if (a.file.form() == Form::Text) {
            // A line that the style's comment method turns down is skipped without counting as an
            // error.
            if (a.text.comment(line) && !a.file.putLine(FIXEDTEXT::fit(line, 72), "\n")) return false;
        } else if (!a.file.putRecord(LINEFILE::commentRecord(line))) {
            return false;
        }
    }
    // For kind 2 the pen also carries the number of extra text lines, its magnitude less one. Pen
    // -6 gives 5 lines and pen 1 gives none; the clamp to 21 limits the number to 20.
    if (kind == 2) pen = std::clamp(pen, -21, 21);
    const int32_t attributes = kind == 2 && std::abs(pen) > 1 ? std::abs(pen) - 1 : 0;
    if (attributes > 0) annex.natt = attributes;
    const LINEFILE::ElementHeader h{np, pen, value, colour, type, kind, std::string(text)};
    return a.file.element(
        h, attributes, [&](int32_t k) -> const std::string& { return annex.atttext[static_cast<size_t>(k)]; }, x, y,
        [&](double px, double py) { return a.text.pointLine(px, py); }, "\n");
}

}  // namespace

// The sign of np and the kind choose the action. Negative np does nothing, np 0 with a kind other
// than -1 closes the file, and np 0 with kind -1 is written as an element without points. The file
// name counts only while nothing is open; after that, elements go to the open file whatever name
// is passed.
void ISOBLNAP(std::string_view file, int32_t np, int32_t pen, float value, int32_t colour, int32_t type,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status) {
    status = 0;
    Appending& a = g_append;
    if (!a.file.isOpen()) {
        if (np < 0) return;
        if (np == 0 && kind != -1) return;  // nothing open: nothing to close
        if (!openAppend(file, text)) return fail(status);
    }
    if (np < 0) return;
    if (np == 0 && kind != -1) {
        // The name is copied first and set again after a failed close, so that the message can
        // still show it.
        const std::string name = a.file.name();
        if (!a.file.close()) {
            a.file.setName(name);
            return fail(status);
        }
        a.file.discard();
        a.text = LineTextStyle{};
        return;
    }
    // The count is cut to the shorter coordinate span: np 7 with five x values writes 5 points.
    np = std::min<int32_t>(np, static_cast<int32_t>(std::min(x.size(), y.size())));
    if (!appendElement(np, pen, value, colour, type, kind, text, x, y)) return fail(status);
}

void resetIsoblnap() {
    g_append.file.discard();
    g_append.text = LineTextStyle{};
}

VELDRA_SUBSYSTEM_AT(line_graphics_appender, resetIsoblnap, kOpenFiles)

// ---------------------------------------------------------------------------

void ISOBLNRW(std::string_view source, std::string_view target, double xmin, double xmax, double ymin, double ymax,
              std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    const std::string in = FIXEDTEXT::trimRight(source), out = FIXEDTEXT::trimRight(target);
    auto fail = [&](int32_t number, const std::string& name) {
        CatValues v;
        v.a(FIXEDTEXT::fit(name, 64), 64);
        CATMESS("GEOISOL", number, v, status);
        if (status <= 0) status = 4;
        CATERR("isoblnrw");
    };
    // Copying a file onto itself is a successful no-op; going on would write to the file being
    // read.
    if (in == out) return;
    std::error_code ec;
    const bool exists = fs::exists(in, ec);
    if (ec) return fail(20, in);
    if (!exists) {
        // A missing source means an empty result, so an old target is removed rather than left
        // with outdated lines.
        const bool there = fs::exists(out, ec);
        if (ec) return fail(30, out);
        if (there && !fs::remove(out, ec)) return fail(30, out);
        return;
    }
    const size_t maxn = std::min(x.size(), y.size());
    std::vector<double> px(2 * maxn + 4), py(2 * maxn + 4);
    bool pendingFrame = out.find(".liv") != std::string::npos;
    // The window is switched off only when both ranges are empty. One range of zero width with a
    // proper other one still clips.
    const bool window = !(xmin == xmax && ymin == ymax);
    const ClipWindow clip{.xmin = xmin, .xmax = xmax, .ymin = ymin, .ymax = ymax};
    // The 32 blanks equal the object name the reader sets on opening a file, so no name element is
    // written until a real name turns up.
    std::string lastObject(32, ' ');
    bool written = false;
    std::string name = in + std::string(256 > in.size() ? 256 - in.size() : 0, ' ');
    LineElementHeader e;
    auto write = [&](int32_t np, float value, std::span<const double> wx, std::span<const double> wy) {
        ISOBLNWT(out, np, e.pen, value, e.colour, e.type, e.kind, e.text, wx, wy, status);
        written = true;
    };
    for (;;) {
        ISOBLNRD(name, e, x, y, status);
        if (status > 0) {
            CATERR("isoblnrw");
            if (written) ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
            return;
        }
        if (FIXEDTEXT::isBlank(name)) break;
        if (e.np <= 0) continue;
        const int32_t np = std::min<int32_t>(e.np, static_cast<int32_t>(maxn));
        // Only the first element that looks like a frame is replaced, and only for a target name
        // containing .liv. Its corners are then set from the window instead of being clipped like
        // other elements.
        if (pendingFrame && e.np == 5 && e.pen == 1 && e.colour <= 1 && e.type == 0 && e.kind == 0 &&
            e.value < -5e37f) {
            pendingFrame = false;
            LINEWINDOW::placeFrame(clip, x, y);
            write(5, e.value, x.first(5), y.first(5));
            continue;
        }
        // The object name is repeated in the target only when it changes, as an element with np 0
        // and kind -1 ahead of the elements it covers.
        if (LINE_ANNEX.objectName != lastObject) {
            lastObject = LINE_ANNEX.objectName;
            ISOBLNWT(out, 0, 0, 0.0f, 0, 0, -1, lastObject, {}, {}, status);
            written = true;
        }
        LINEWINDOW::copyElement(clip, window, x, y, np, e.type, e.kind, e.value, lastObject, px, py,
                                [&](int32_t m, float value, std::span<const double> wx, std::span<const double> wy) {
                                    write(m, value, wx, wy);
                                    return true;
                                });
    }
    // The call with np 0 and kind 0 ends the output. It is left out when nothing was written.
    if (written) ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
}
