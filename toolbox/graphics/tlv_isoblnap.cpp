/*
 * Writes line graphics files element by element and makes changed copies of them. Appending keeps
 * one file open in g_append from call to call, until a call with no points and a kind other than
 * -1 closes it; comment lines, header lines and a pending pen scale wait in LINEFILES until they
 * are written. The two copies run the reader and the writer in one loop, one clipping to a window,
 * the other thinning lines and joining those that continue each other. Both put layer changes and
 * pen scales before the element they apply to. The layer visibility list is written separately in
 * one step.
 */
#include "tlv_isoblnap.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/linegraphics/line_window_copy.h"
#include "foundation/formats/graphic_block.h"
#include "grastate.h"
#include "isoblk.h"
#include "tlv_isoblnrd.h"
#include "isoblnwt.h"
#include "foundation/formats/linefile_appender.h"
#include "foundation/formats/linefile_layout.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace TLV {

namespace {

namespace fs = std::filesystem;
using LINEFILE::Form;
using LINEFILE::Record;

// The file being appended to, and the text style of its point lines.
struct Appending {
    LINEFILE::Appender file;
    LineTextStyle style;
};
Appending g_append;

// Text lines of the tool box end in CR LF.
constexpr std::string_view kLineEnd = "\r\n";

void fileMessage(std::string_view section, int32_t number, std::string_view name, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::fit(FIXEDTEXT::trimRight(name), 64), 64);
    CATMESS(section, number, v, status);
    if (status <= 0) status = 1;
}

void appendFailed(int32_t& status) {
    const int error = errno;  // of the step that failed
    Appending& a = g_append;
    FILEFAILURE::show("GRAPHIK", 30, a.file.name(), error, status);
    // The name is still needed for the message above, so the file is given up only afterwards.
    // With nothing open, the next ISOBLNAP call starts afresh.
    a.file.discard();
    a.style = LineTextStyle{};
    CATERR("isoblnap");
}

bool putRecord(const Record& r) {
    return g_append.file.putRecord(r);
}

bool putLine(std::string_view line) {
    return g_append.file.putLine(line, kLineEnd);
}

bool openAppend(std::string_view file, std::string_view text) {
    Appending& a = g_append;
    a.style = LineTextStyle{};
    if (!a.file.open(file, LINEFILES.binary)) return false;
    // The object style is settled once, at the opening, from the text of the first call; texts of
    // later elements do not change it.
    if (a.file.form() == Form::Text && text.find("TLV-Objekt") != std::string_view::npos)
        a.style.style = LINEFILE::kObject;
    return true;
}

bool writeComments() {
    Appending& a = g_append;
    LineFileTables& t = LINEFILES;
    const int32_t count = std::clamp(t.comments, 0, 5);
    // The count is cleared before the lines go out, so they are not written a second time by the
    // next call, even after a failure.
    t.comments = 0;
    for (int32_t k = 0; k < count; ++k) {
        const std::string line = FIXEDTEXT::fit(t.comment[static_cast<size_t>(k)], 72);
        if (a.file.form() == Form::Text) {
            // The style is shown each comment line in turn and its answer decides whether the line
            // is written. The other forms leave out a title line that has no text.
            if (a.style.comment(line) && !putLine(line)) return false;
        } else if (FIXEDTEXT::trimRight(line) != "*title:" && !putRecord(LINEFILE::commentRecord(line))) {
            return false;
        }
    }
    return true;
}

// Text form: the file header lines first, then the comment lines that are
// not axis lines, as long as five lines hold them.
void mergeHeaderLines() {
    LineFileTables& t = LINEFILES;
    const int32_t h = std::clamp(t.headers, 0, 5);
    if (h == 0) return;
    // The lines are gathered in a list of their own because the result goes back into the comment
    // table they partly come from. With 3 header lines and the comments "*xdim:", A, B and C, the
    // table ends as the 3 headers, A and B; C no longer fits.
    std::vector<std::string> lines(t.header.begin(), t.header.begin() + h);
    for (int32_t k = 0; k < std::clamp(t.comments, 0, 5) && lines.size() < 5; ++k) {
        const std::string& l = t.comment[static_cast<size_t>(k)];
        if (LINEFILE::hasTag(l, "*tdim:") || LINEFILE::hasTag(l, "*xdim:") || LINEFILE::hasTag(l, "*ydim:") ||
            LINEFILE::hasTag(l, "*zdim:"))
            continue;
        lines.push_back(l);
    }
    t.comments = static_cast<int32_t>(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) t.comment[k] = FIXEDTEXT::fit(lines[k], 72);
}

bool appendElement(int32_t np, int32_t& pen, float value, int32_t first, int32_t second, int32_t kind,
                   std::string_view text, std::span<const double> x, std::span<const double> y) {
    Appending& a = g_append;
    LineFileTables& t = LINEFILES;
    // A pen scale is a record of its own, without points and of kind -1, and has to stand before
    // the element it applies to. In the text form the flag is left set.
    if (a.file.form() != Form::Text && t.pendingPen) {
        const LINEFILE::ElementHeader p{0, 0, 0.0f, 0, 0, -1, penScaleText(t.penScale)};
        t.pendingPen = false;
        if (!putRecord(LINEFILE::headerRecord(a.file.form(), p, {}, {}))) return false;
    }
    // For kind 2 the size of pen tells how many further text lines follow: -4 means 3, and 30 is
    // first limited to 21 and means 20. Since pen is a reference, the caller sees the limited
    // value.
    if (kind == 2) pen = std::clamp(pen, -21, 21);
    const int32_t extra = kind == 2 && std::abs(pen) > 1 ? std::abs(pen) - 1 : 0;
    if (extra > 0) t.extraCount = extra;
    const LINEFILE::ElementHeader h{np, pen, value, first, second, kind, std::string(text)};
    return a.file.element(
        h, extra, [&](int32_t k) -> const std::string& { return t.extra[static_cast<size_t>(k)]; }, x, y,
        [&](double px, double py) { return a.style.pointLine(px, py); }, kLineEnd);
}

}  // namespace

void ISOBLNAP(std::string_view file, int32_t np, int32_t& pen, float value, int32_t first, int32_t second,
              int32_t kind, std::string_view text, std::span<const double> x, std::span<const double> y,
              int32_t& status) {
    status = 0;
    Appending& a = g_append;
    if (!a.file.isOpen()) {
        // No points means closing unless the kind is -1, which marks a control record that also
        // has none. The same distinction is used for closing below.
        if (np == 0 && kind != -1) return;  // nothing open: nothing to close
        if (!openAppend(file, text)) return appendFailed(status);
        if (a.file.form() == Form::Text) mergeHeaderLines();
    }
    const bool closing = np == 0 && kind != -1;
    // In the text form the comments wait for the first element or control record; a negative np or
    // a closing call leaves them in the table. The other forms write them at any call, so a
    // negative np opens the file and writes just the comments.
    if (a.file.form() != Form::Text || (!closing && np >= 0)) {
        if (!writeComments()) return appendFailed(status);
    }
    if (np < 0) return;
    if (closing) {
        if (!a.file.close()) return appendFailed(status);
        a.file.discard();
        a.style = LineTextStyle{};
        return;
    }
    // A count beyond the shorter coordinate span is cut down, so the element cannot read past
    // either of them.
    np = std::min<int32_t>(np, static_cast<int32_t>(std::min(x.size(), y.size())));
    if (!appendElement(np, pen, value, first, second, kind, text, x, y)) return appendFailed(status);
}

void resetLineFileAppend() {
    g_append.file.discard();
    g_append.style = LineTextStyle{};
}

namespace {

// The refusals of the copies: the target equal to the source, a source
// that is not there.
bool copyRefused(const std::string& in, const std::string& out, const char* routine, int32_t& status) {
    // The same file under another name (a link, another spelling of the
    // path) would be emptied by the copy before it is read.
    if (SAMEFILE(in, out)) {
        fileMessage("TALVERON", 190, out, status);
        CATERR(routine);
        return true;
    }
    std::error_code ec;
    // A directory is refused like a missing file, and so is a path whose inquiry fails, since the
    // result is then false as well.
    if (!fs::is_regular_file(in, ec)) {
        fileMessage("GRAPHIK", 20, in, status);
        CATERR(routine);
        return true;
    }
    return false;
}

void closeTarget(int32_t& status) {
    int32_t pen = 0;
    ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
}

}  // namespace

void ISOBLNRW(std::string_view source, std::string_view target, double xmin, double xmax, double ymin, double ymax,
              std::span<double> x, std::span<double> y, int32_t& status) {
    status = 0;
    const std::string in = FIXEDTEXT::trimRight(source), out = FIXEDTEXT::trimRight(target);
    if (copyRefused(in, out, "isoblnrw", status)) return;
    const size_t cap = std::min(x.size(), y.size());
    std::vector<double> px(2 * cap + 4), py(2 * cap + 4);
    bool liv = out.find(".liv") != std::string::npos;
    // A window without any extent stands for no window: four zeros copy the elements unclipped. If
    // only one direction has no extent, the window still counts.
    const bool window = !(xmin == xmax && ymin == ymax);
    const ClipWindow clip{.xmin = xmin, .xmax = xmax, .ymin = ymin, .ymax = ymax};
    std::string layer(32, ' ');
    bool written = false;
    std::string name = in;
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text;
    // The reader is told to close so that the source does not stay open. Its status goes into a
    // separate variable, which preserves the one that caused the failure.
    auto fail = [&] {
        CATERR("isoblnrw");
        std::string close = "close";
        int32_t ignored = 0;
        ISOBLNRD(close, np, pen, value, first, second, kind, text, x, y, ignored);
        if (written) abandonLineFile();
    };
    auto write = [&](int32_t n, float v, std::span<const double> wx, std::span<const double> wy) {
        ISOBLNWT(out, n, pen, v, first, second, kind, text, wx, wy, status);
        // Set even when the write failed, because a target may have been begun and fail must then
        // abandon it.
        written = true;
        return status <= 0;
    };
    auto control = [&](const std::string& t) {
        int32_t p0 = 0;
        ISOBLNWT(out, 0, p0, 0.0f, 0, 0, -1, t, {}, {}, status);
        written = true;
        return status <= 0;
    };
    for (;;) {
        ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, status);
        if (status > 0) return fail();
        // The reader takes the file name in name and hands it back blank at the end of the file. A
        // record without points is passed over, not taken as the end.
        if (FIXEDTEXT::isBlank(name) || np < 1) {
            if (FIXEDTEXT::isBlank(name)) break;
            continue;
        }
        // This comes before the clipping, so the window must be given in the enlarged unit: a
        // point at 12.5 is compared as 1250.
        if (BLOCK.centimetreSwitch == 2)
            for (int32_t k = 0; k < np; ++k) {
                x[static_cast<size_t>(k)] *= 100.0;
                y[static_cast<size_t>(k)] *= 100.0;
            }
        // For a ".liv" target the first coordinate frame is replaced by one laid around the
        // window, with 5 points. Clearing liv lets later frames pass as ordinary elements.
        if (liv && ISCOOFRAME(np, pen, value, first, second, kind)) {
            liv = false;
            LINEWINDOW::placeFrame(clip, x, y);
            if (!write(5, value, x.first(5), y.first(5))) return fail();
            continue;
        }
        // A control record is written only when the layer changes. The comparison starts from 32
        // blanks, so elements in such a blank layer at the beginning produce none.
        if (BLOCK.layer != layer) {
            layer = BLOCK.layer;
            if (!control(layer)) return fail();
        }
        if (LINEFILES.pendingPen) {
            LINEFILES.pendingPen = false;
            if (!control(penScaleText(LINEFILES.penScale))) return fail();
        }
        if (!LINEWINDOW::copyElement(clip, window, x, y, np, second, kind, value, layer, px, py, write))
            return fail();
    }
    // Without any output there is no target to close.
    if (written) {
        closeTarget(status);
        if (status > 0) CATERR("isoblnrw");
    }
}

void ISOBLNRV(std::string_view source, std::string_view target, std::span<double> x, std::span<double> y,
              int32_t& status) {
    status = 0;
    const std::string in = FIXEDTEXT::trimRight(source), out = FIXEDTEXT::trimRight(target);
    if (copyRefused(in, out, "isoblnrv", status)) return;
    // The line that is still growing. It is kept back until something arrives that does not
    // continue it, and must go out before any other record, otherwise the order of the elements
    // and their layer would change.
    struct Held {
        bool held = false;
        int32_t pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        std::vector<double> x, y;
    } held;
    std::string layer(32, ' ');
    bool written = false;
    std::string name = in;
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text;
    auto put = [&](int32_t n, int32_t p, float v, int32_t a1, int32_t a2, int32_t k, const std::string& t,
                   std::span<const double> wx, std::span<const double> wy) {
        int32_t pp = p;
        ISOBLNWT(out, n, pp, v, a1, a2, k, t, wx, wy, status);
        written = true;
        return status <= 0;
    };
    auto release = [&] {
        if (!held.held) return true;
        held.held = false;
        return put(static_cast<int32_t>(held.x.size()), held.pen, held.value, held.first, held.second, held.kind,
                   held.text, held.x, held.y);
    };
    auto fail = [&] {
        CATERR("isoblnrv");
        std::string close = "close";
        int32_t ignored = 0;
        ISOBLNRD(close, np, pen, value, first, second, kind, text, x, y, ignored);
        if (written) abandonLineFile();
    };
    for (;;) {
        ISOBLNRD(name, np, pen, value, first, second, kind, text, x, y, status);
        if (status > 0) return fail();
        if (FIXEDTEXT::isBlank(name)) break;
        if (np < 1) continue;
        if (BLOCK.layer != layer) {
            if (!release()) return fail();
            layer = BLOCK.layer;
            if (!put(0, 0, 0.0f, 0, 0, -1, layer, {}, {})) return fail();
        }
        if (LINEFILES.pendingPen) {
            if (!release()) return fail();
            LINEFILES.pendingPen = false;
            if (!put(0, 0, 0.0f, 0, 0, -1, penScaleText(LINEFILES.penScale), {}, {})) return fail();
            LINEFILES.penScale = 1.0f;
        }
        std::vector<double> ex(x.begin(), x.begin() + np), ey(y.begin(), y.begin() + np);
        if (kind == 0 || kind == 1) {
            // Thinning: a point closer than sqrt(0.5) to the reference drops
            // the point before it.
            std::vector<bool> drop(ex.size(), false);
            // The far away reference makes the first point become the reference itself.
            double rx = 1e10, ry = 1e10;
            for (size_t k = 0; k < ex.size(); ++k) {
                const double dx = ex[k] - rx, dy = ey[k] - ry;
                if (dx * dx + dy * dy < 0.5) {
                    // Points at x = 0, 0.5, 0.6 and 2 with equal y leave 0.6 and 2: a cluster
                    // shrinks to its last point. The final point of a line is never dropped, as
                    // only the one before the current point is marked.
                    if (k > 0) drop[k - 1] = true;
                } else {
                    rx = ex[k];
                    ry = ey[k];
                }
            }
            std::vector<double> tx, ty;
            for (size_t k = 0; k < ex.size(); ++k)
                if (!drop[k]) {
                    tx.push_back(ex[k]);
                    ty.push_back(ey[k]);
                }
            ex.swap(tx);
            ey.swap(ty);
            // Kind 1 needs three points and kind 0 two; what falls below vanishes without
            // releasing the held line, so a later piece can still join it. The check also ensures
            // that front() below finds a point.
            if ((kind == 1 && ex.size() < 3) || (kind == 0 && ex.size() < 2)) continue;
        }
        // Brought to 32 characters first, because it is compared with the held text, which has the
        // same length.
        const std::string t = FIXEDTEXT::fit(text, 32);
        if (kind != 0) {
            if (!release()) return fail();
            if (!put(static_cast<int32_t>(ex.size()), pen, value, first, second, kind, t, ex, ey)) return fail();
            continue;
        }
        // The ends must agree exactly, without tolerance, and all attributes must match. The
        // shared point is kept once: 3 points and 5 points make 7. The limit counts it twice, so
        // 6000 and 4000 points are not joined.
        if (held.held && held.x.back() == ex.front() && held.y.back() == ey.front() && held.pen == pen &&
            held.value == value && held.first == first && held.second == second && held.text == t &&
            held.x.size() + ex.size() < 10000) {
            held.x.insert(held.x.end(), ex.begin() + 1, ex.end());
            held.y.insert(held.y.end(), ey.begin() + 1, ey.end());
            continue;
        }
        if (!release()) return fail();
        held = Held{true, pen, first, second, kind, value, t, ex, ey};
    }
    // The last line is still held when the source ends and would be lost without this.
    if (!release()) return fail();
    if (written) {
        closeTarget(status);
        if (status > 0) CATERR("isoblnrv");
    }
}

void ISOLAYVWT(std::string_view graphic, int32_t layers, int32_t mode, int32_t& status) {
    status = 0;
    std::string name = FIXEDTEXT::trimRight(graphic);
    // The last three characters are exchanged: "plan.lin" becomes "plan.lay". A name shorter than
    // that gets "lay" added.
    name = (name.size() >= 3 ? name.substr(0, name.size() - 3) : name) + "lay";
    std::string bytes;
    const int32_t count = std::clamp(layers, 0, LayerTable::kLayers);
    for (int32_t k = 0; k < count; ++k) {
        const bool visible = LAYERS.visible[static_cast<size_t>(k)];
        // Mode 1 lists hidden layers too, marked "i"; otherwise they are left out and the list
        // holds just visible ones.
        if (!visible && mode != 1) continue;
        bytes += FIXEDTEXT::fit(LAYERS.names[static_cast<size_t>(k)], 32) + " " + (visible ? "v" : "i") + "\r\n";
    }
    if (!SAFEFILE::writeFile(name, bytes)) {
        FILEFAILURE::show("GRAPHIK", 30, name, errno, status);
        status = 1;
        CATERR("isocfgwt");
    }
}

}  // namespace TLV

VELDRA_SUBSYSTEM_AT(line_graphics_append, TLV::resetLineFileAppend, kOpenFiles)
