/*
 * Moves elements one at a time between the block and line graphics files, each loop emitting in
 * one order: a layer control element when the layer changes, a pen-scale control element when one
 * is pending, then the element itself. Layer, pen scale and comment lines travel through the
 * globals BLOCK and LINEFILES, not through arguments, so no other element may be read between a
 * read and its write. copyBlock holds this loop for elements from the block; ISOBLDRW and ISOBLNRP
 * repeat it for elements read from a file. A status above 0 means failure and ends the run.
 */
#include "isoblrg.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "grastate.h"
#include "isoblk.h"
#include "tlv_isoblnrd.h"
#include "isoblnwt.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

namespace {

using Element = TLV::BlockElement;

// The copy pass over the block: for every drawable element, a layer
// control element where the layer changes, a pen-scale control element
// while one is pending, then the element. write(np, e, x, y) writes one
// element to the target; between elements the comment table is emptied.
bool copyBlock(std::span<const double> xs, std::span<const double> ys, std::span<double> x, std::span<double> y,
               int32_t maxPoints, std::string& lastLayer,
               const std::function<bool(const Element&, std::span<const double>, std::span<const double>)>& write,
               const std::function<void(bool first)>& beforeElement, int32_t& status) {
    int32_t p = 0;
    bool first = true;
    for (;;) {
        Element e;
        ISOBLKRD(xs, ys, p, e, x, y, maxPoints, status);
        if (e.np <= 0) return true;
        if (e.kind == 1 && !FIXEDTEXT::isBlank(BLOCK.tag)) e.text = BLOCK.tag;  // the area's label stays
        beforeElement(first);
        first = false;
        // Callers start lastLayer with 32 blanks, so leading elements on a layer of 32 blanks get
        // no control element. The string belongs to the caller because ISOBLDRW carries it from
        // one pass into the next.
        if (BLOCK.layer != lastLayer) {
            lastLayer = BLOCK.layer;
            if (!write(Element{.kind = -1, .text = lastLayer}, {}, {})) return false;
        }
        if (LINEFILES.pendingPen) {
            const std::string pen = penScaleText(LINEFILES.penScale);
            if (!write(Element{.kind = -1, .text = pen}, {}, {})) return false;
            LINEFILES.pendingPen = false;
        }
        const auto n = static_cast<size_t>(e.np);
        if (!write(e, x.first(n), y.first(n))) return false;
        LINEFILES.comments = 0;
    }
}

// Fits ISOBLNWT to copyBlock's write callback. The pen goes in as a local copy, so e keeps its
// value whatever the call does with the argument. written records that the writer was called, even
// when it failed; callers look at it only after success, to decide whether there is a file to
// close.
bool fileWrite(std::string_view file, const Element& e, std::span<const double> x, std::span<const double> y,
               bool& written, int32_t& status) {
    int32_t pen = e.pen;
    ISOBLNWT(file, e.np, pen, e.value, e.colour, e.type, e.kind, e.text, x, y, status);
    written = true;
    return status <= 0;
}

// A blank name with 0 points tells the writer to finish the open file. The file is put in place
// only then, so callers must check this status as they do that of a write.
void closeFile(int32_t& status) {
    int32_t pen = 0;
    ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
}

}  // namespace

// Works in two phases: the pass reads xs, ys to the end while filling x2, y2, and only then goes
// the result back. Rebuilding in place could overwrite elements not yet read, since control
// elements are added on the way.
void ISOBLKRG(std::span<double> xs, std::span<double> ys, std::span<double> x2, std::span<double> y2,
              int32_t capacity2, std::span<double> x, std::span<double> y, int32_t maxPoints, int32_t& newLength,
              int32_t& status) {
    status = 0;
    int32_t q = 0;
    std::string lastLayer(32, ' ');
    const bool ok = copyBlock(
        xs, ys, x, y, maxPoints, lastLayer,
        [&](const Element& e, std::span<const double> px, std::span<const double> py) {
            ISOBLKWT(x2, y2, q, e, px, py, capacity2, status);
            return status <= 0;
        },
        [](bool) {}, status);
    if (!ok) {
        CATERR("isoblkrg");
        return;
    }
    newLength = q;
    // The 4 slots after q are the end header, which has to travel with the elements. With q = 120,
    // slots 0 to 123 are copied, or fewer when one of the four arrays is shorter.
    const auto n = std::min({static_cast<size_t>(q) + 4, xs.size(), ys.size(), x2.size(), y2.size()});
    std::copy_n(x2.begin(), n, xs.begin());
    std::copy_n(y2.begin(), n, ys.begin());
    BLOCK.blockLength = q;
}

void ISOBLKRW(std::string_view file, std::span<const double> xs, std::span<const double> ys, std::span<double> x,
              std::span<double> y, int32_t maxPoints, int32_t& status) {
    status = 0;
    std::string lastLayer(32, ' ');
    bool written = false;
    const bool ok = copyBlock(
        xs, ys, x, y, maxPoints, lastLayer,
        [&](const Element& e, std::span<const double> px, std::span<const double> py) {
            return fileWrite(file, e, px, py, written, status);
        },
        [](bool) {}, status);
    if (!ok) {
        // Dropped, not closed: closing would put a partial file in place.
        abandonLineFile();
        CATERR("isoblkrw");
        return;
    }
    // Without a drawable element the writer was not called, so there is nothing to close and this
    // routine creates no file.
    if (written) {
        closeFile(status);
        if (status > 0) CATERR("isoblkrw");
    }
}

void ISOBLDRW(std::string_view file, std::span<const double> xs, std::span<const double> ys, std::span<double> x,
              std::span<double> y, int32_t maxPoints, int32_t& status) {
    status = 0;
    const std::string name = FIXEDTEXT::trimRight(file);
    const bool binary = LINEFILES.binary;
    LINEFILES.binary = false;
    bool written = false;
    // Shared by both passes below: when the file's last element and the block's first one lie on
    // the same layer, no second layer control element is written between them.
    std::string lastLayer(32, ' ');
    // Every return after the switch to text form has to go through here, or LINEFILES.binary would
    // stay false for later writers.
    auto done = [&](bool failed) {
        if (failed) {
            abandonLineFile();
            CATERR("isobldrw");
        }
        LINEFILES.binary = binary;
    };
    auto write = [&](const Element& e, std::span<const double> px, std::span<const double> py) {
        return fileWrite(name, e, px, py, written, status);
    };
    // 2.-3. The file's present elements first, read from the file itself:
    // the writer puts the new file in place only when it is closed.
    std::error_code ec;
    bool append = std::filesystem::is_regular_file(name, ec);
    // Only a name whose last three characters are exactly "drw" raises the question; for other
    // names an existing file is extended without asking. If the user declines, the old elements
    // are not copied and the new file takes the place of the old one on closing.
    if (append && name.size() >= 3 && name.substr(name.size() - 3) == "drw") append = DAFFIRM("Append " + name, 2);
    if (append) {
        // ISOBLNRD blanks its name argument at the end of the file, which is how the loop stops,
        // so it gets a copy; name is still needed for writing.
        std::string source = name;
        Element e;
        for (;;) {
            // The read call has no point limit of its own, so the span is cut to maxPoints, at
            // least 1. Repeating this in each round changes nothing.
            x = x.first(std::min<size_t>(x.size(), static_cast<size_t>(std::max(maxPoints, 1))));
            ISOBLNRD(source, e.np, e.pen, e.value, e.colour, e.type, e.kind, e.text, x, y, status);
            if (status > 0) return done(true);
            if (FIXEDTEXT::isBlank(source)) break;
            // Pending pen scale and comments are left standing here, so they go out with the next
            // element that has points.
            if (e.np <= 0) continue;
            if (BLOCK.layer != lastLayer) {
                lastLayer = BLOCK.layer;
                if (!write(Element{.kind = -1, .text = lastLayer}, {}, {})) return done(true);
            }
            if (LINEFILES.pendingPen) {
                LINEFILES.pendingPen = false;
                if (!write(Element{.kind = -1, .text = penScaleText(LINEFILES.penScale)}, {}, {}))
                    return done(true);
            }
            const auto n = static_cast<size_t>(e.np);
            if (!write(e, x.first(n), y.first(n))) return done(true);
            LINEFILES.comments = 0;
        }
    }
    // 4. The block, with the drawing origin added back.
    const double ox = BLOCK.originX, oy = BLOCK.originY;
    const bool ok = copyBlock(
        xs, ys, x, y, maxPoints, lastLayer,
        [&](const Element& e, std::span<const double> px, std::span<const double> py) {
            // The shift is made in copies, as the points arrive as read-only views. With an origin
            // of 1000, a stored 20.5 is written as 1020.5. Control elements come with empty spans
            // and pass through unchanged.
            std::vector<double> sx(px.begin(), px.end()), sy(py.begin(), py.end());
            for (size_t k = 0; k < sx.size(); ++k) {
                sx[k] += ox;
                sy[k] += oy;
            }
            return write(e, sx, sy);
        },
        [&](bool first) {
            LineFileTables& t = LINEFILES;
            // Runs after the read and before the first write for that element, so comment lines
            // that came from the block are dropped and do not mix with the header lines.
            t.comments = 0;
            if (!first) return;
            const float v = DRAW.verticalExaggeration;
            if (v > 1.0f) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
                t.comment[static_cast<size_t>(t.comments++)] = FIXEDTEXT::fit(std::string("*cut: ") + buf, 72);
            }
            // The comment table takes five lines in all. With a cut line and five headers, only
            // the first four headers fit.
            for (int32_t k = 0; k < std::clamp(t.headers, 0, 5) && t.comments < 5; ++k)
                t.comment[static_cast<size_t>(t.comments++)] = FIXEDTEXT::fit(t.header[static_cast<size_t>(k)], 72);
        },
        status);
    if (!ok) return done(true);
    if (written) {
        closeFile(status);
        if (status > 0) return done(true);
    }
    done(false);
}

void ISOBLNRP(std::string_view file, std::string_view reference, int32_t& position, double xmin, double xmax,
              double ymin, double ymax, const BlockBuffers& buffers, int32_t& status) {
    auto [x, y, maxPoints, xs, ys, capacity] = buffers;
    status = 0;
    const size_t room = static_cast<size_t>(std::max(maxPoints, 1));
    // Clipping can cut one line into several pieces, each stored behind its own count, hence more
    // room than the source points need.
    std::vector<double> px(2 * room + 4), py(2 * room + 4);
    // 2. The "*file:" line.
    std::string fileLine;
    const std::string ref = FIXEDTEXT::trimRight(reference);
    if (!ref.empty()) {
        std::string shown = ref;
        // "*file: " takes 7 of the 72 characters, so a name of 64 still fits whole.
        if (shown.size() > 64) {
            const size_t cut = shown.find_last_of(INSTALL.pathSeparator);
            if (cut != std::string::npos) shown = shown.substr(cut + 1);
        }
        fileLine = FIXEDTEXT::fit("*file: " + shown, 72);
    }
    // Clipping is off only when both extents are zero: 5, 5, 0, 10 still clips, 0, 0, 0, 0 does
    // not.
    const bool window = xmin != xmax || ymin != ymax;
    std::string lastLayer(32, ' ');
    std::string name = FIXEDTEXT::trimRight(file);
    // Ends the read under the name "close". Its status goes into ignored, so the caller still sees
    // the one that caused the failure.
    auto fail = [&, &x = x, &y = y] {
        std::string close = "close";
        int32_t ignored = 0, np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        ISOBLNRD(close, np, pen, value, first, second, kind, text, x, y, ignored);
        CATERR("isoblnrp");
    };
    // position is the caller's own variable, and elements appended before a failure are not taken
    // back.
    auto append = [&, &capacity = capacity, &xs = xs, &ys = ys](
                      int32_t np, int32_t pen, float value, int32_t first, int32_t second, int32_t kind,
                      const std::string& text, std::span<const double> ax, std::span<const double> ay) {
        ISOBLKWT(xs, ys, position, {np, pen, value, first, second, kind, std::string(text)}, ax, ay, capacity,
                 status);
        return status <= 0;
    };
    for (;;) {
        int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
        float value = 0.0f;
        std::string text;
        ISOBLNRD(name, np, pen, value, first, second, kind, text, x.first(std::min(x.size(), room)), y, status);
        if (status > 0) return fail();
        if (FIXEDTEXT::isBlank(name)) break;
        if (np <= 0) continue;
        // Offered again for each element until one has been appended; elements outside the window
        // must not use up the line. Emptying the comment table at the end of each round keeps it
        // from being doubled.
        if (!fileLine.empty()) pushCommentLine(fileLine);
        if (BLOCK.layer != lastLayer) {
            lastLayer = BLOCK.layer;
            if (!append(0, 0, 0.0f, 0, 0, -1, lastLayer, {}, {})) return fail();
        }
        if (LINEFILES.pendingPen) {
            const std::string p = penScaleText(LINEFILES.penScale);
            LINEFILES.pendingPen = false;
            if (!append(0, 0, 0.0f, 0, 0, -1, p, {}, {})) return fail();
        }
        const auto n = static_cast<size_t>(np);
        bool appended = false;
        if (!window) {
            if (!append(np, pen, value, first, second, kind, text, x.first(n), y.first(n))) return fail();
            appended = true;
        } else if (np == 1) {
            // A single point has no line to cut, so it is tested directly; points on the window's
            // edge count as inside.
            if (x[0] >= xmin && x[0] <= xmax && y[0] >= ymin && y[0] <= ymax) {
                if (!append(1, pen, value, first, second, kind, text, x.first(1), y.first(1))) return fail();
                appended = true;
            }
        } else {
            // ISOCLIP gets a copy of value, and the pieces are written with whatever it leaves
            // there.
            float clipped = value;
            ISOCLIP({.xmin = xmin, .xmax = xmax, .ymin = ymin, .ymax = ymax}, x, y, np, px, py,
                    static_cast<int32_t>(px.size()), second, kind, clipped, lastLayer);
            // px holds the pieces packed as count, then points, with 0 at the end. Counts 3 and 2
            // stand at slots 0 and 4, and the 0 at slot 7 stops the loop. y values sit at the same
            // slots of py.
            for (size_t at = 0; at < px.size() && px[at] > 0.0;) {
                const auto m = static_cast<size_t>(px[at]);
                if (m > 0) {
                    if (!append(static_cast<int32_t>(m), pen, clipped, first, second, kind, text,
                                std::span<const double>(px).subspan(at + 1, m),
                                std::span<const double>(py).subspan(at + 1, m)))
                        return fail();
                    appended = true;
                }
                at += m + 1;
            }
        }
        if (appended) fileLine.clear();
        LINEFILES.comments = 0;
    }
}

}  // namespace TLV
