/*
 * Writes a diagram or time graph out as line files in its own value units. The public functions
 * share one routine, which reads the block twice: first its leading frames, for the axis limits,
 * then from the start again, to clip and write the elements. Block reader and line writer work
 * through the shared BLOCK and LINEFILES state, so the current layer and comment lines are those
 * of the latest read. Curves are scaled to a plot rectangle, clipped there and scaled back before
 * writing. Old files of the name are removed only after the limits are settled, and the label and
 * legend files follow last.
 */
#include "isoothed.h"

#include <cerrno>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/linegraphics/geoisolin.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/geoutil_text.h"
#include "foundation/formats/graphic_block.h"
#include "grastate.h"
#include "isoblk.h"
#include "isoblnwt.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/register/arrays.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"
#include "toolbox/base/tlv_files.h"

namespace TLV {

namespace {

namespace fs = std::filesystem;

// Three letters a kind, so kind k starts at 3 * k. The order matters: the removal of old files
// runs through twelve kinds, the "*file:" lines are matched against the first nine, which leaves
// out lab, leg and pof.
constexpr std::string_view kKinds = "blstoparrblnlinpegreswlkedtlablegpof";
// The layer names are an escape character and a letter. BLOCK.layer is compared with them filled
// up to 32 characters, so an unpadded comparison would not match.
const std::string kYLayer = std::string("\x1b") + "y";
const std::string kZLayer = std::string("\x1b") + "z";

bool begins(std::string_view line, std::string_view key) {
    return line.size() >= key.size() && line.compare(0, key.size(), key) == 0;
}

// The 32 characters after the colon, one blank after it skipped.
std::string axisText(const std::string& line) {
    // "*ydim: m" gives "m" and 31 blanks; a line without a colon gives 32 blanks, which later
    // counts as no axis text.
    const size_t colon = line.find(':');
    std::string rest = colon == std::string::npos ? std::string() : line.substr(colon + 1);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    return FIXEDTEXT::fit(rest, 32);
}

std::string encode(float v) {
    std::string t;
    ISOENCOD(v, t);
    return FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(t));
}

using Element = TLV::BlockElement;

// 2. The axis texts of the comment lines (x or time, y, z) and, for a time
// axis, the origin of its dates.
void axisTexts(bool time, std::array<std::string, 3>& texts, double& origin) {
    // The lines are filled to 72 characters first, so the fixed positions read below exist even in
    // a short line. When a key comes twice, the later line wins.
    for (int32_t k = 0; k < LINEFILES.comments; ++k) {
        const std::string line = FIXEDTEXT::fit(LINEFILES.comment[static_cast<size_t>(k)], 72);
        if (begins(line, "*xdim:")) {
            texts[0] = axisText(line);
        } else if (time && begins(line, "*tdim:")) {
            // "*tdim:" takes positions 0 to 5, so the letter k is looked for directly after the
            // colon or one blank later. It selects dates counted from 01.01.2000; other units get
            // the origin 0.
            if (line[6] == 'k' || line[7] == 'k') {
                texts[0] = FIXEDTEXT::fit("k 01.01.2000", 32);
                std::string d = "01.01.2000";
                GEODAD(d, origin, 1);
            } else {
                // Four characters after the colon are the unit. If the second is blank, the rest
                // is cleared: "d xy" becomes "d", while " h" keeps its leading blank and its
                // letter.
                std::string unit = line.substr(6, 4) + " ";
                if (unit[1] == ' ') unit[2] = unit[3] = ' ';
                texts[0] = FIXEDTEXT::fit(unit, 32);
                origin = 0.0;
            }
        } else if (begins(line, "*ydim:")) {
            texts[1] = axisText(line);
        } else if (begins(line, "*zdim:")) {
            texts[2] = axisText(line);
        }
    }
}

// 7. The files of an earlier export of the name go first; false (GRAPHIK
// 20, status) when one cannot be removed.
bool removeStaleFiles(const std::string& name, int32_t& status) {
    // The last three letters of the name are exchanged for each kind: b.lin leads to b.bls, b.top
    // and so on. A file that does not exist sets no error code in fs::remove, so a first export
    // passes. Files removed before a failure stay removed.
    for (size_t k = 0; k < 12; ++k) {
        const std::string stem = FIXEDTEXT::trimRight(name);
        const std::string old = (stem.size() >= 3 ? stem.substr(0, stem.size() - 3) : stem) + std::string(kKinds.substr(3 * k, 3));
        std::error_code ec;
        fs::remove(old, ec);
        if (ec) {
            CatValues v;
            v.a(FIXEDTEXT::fit(old, 64), 64);
            CATMESS("GRAPHIK", 20, v, status);
            return false;
        }
    }
    return true;
}

// 17. A label or legend file beside the export: the lines of the named
// array (count of them, or all when count is negative) with CR LF; false
// (GRAPHIK 30, status) when it cannot be written.
bool sideFile(const std::string& name, const char* array, int32_t count, const char* kind, int32_t& status) {
    // An array that is not there is no failure: no side file is written and the export goes on.
    const int32_t index = MEMNR(array);
    if (index == 0) return true;
    // The array's first dimension is its number of lines.
    if (count < 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, d1, d2, d3, d4, status);
        if (status > 0) return false;
        count = d1;
    }
    std::string bytes;
    for (int32_t k = 1; k <= count; ++k) {
        std::string text(72, ' ');
        MEMRC1(index, text, k, k, status);
        if (status > 0) return false;
        bytes += FIXEDTEXT::trimRight(text) + "\r\n";
    }
    const std::string stem = FIXEDTEXT::trimRight(name);
    const std::string file = (stem.size() >= 3 ? stem.substr(0, stem.size() - 3) : stem) + kind;
    if (SAFEFILE::writeFile(file, bytes)) return true;
    // errno is passed on directly after the failed write, before another call can change it.
    FILEFAILURE::show("GRAPHIK", 30, file, errno, status);
    return false;
}

// The step of an axis frame's text (0 when it reads as no number).
float stepOf(const std::string& t) {
    std::string s = t;
    float v = 0.0f;
    int32_t flag = 0;
    GEOREA(s, v, flag);
    return flag == 0 ? v : 0.0f;
}

// 2.-5. The limits of an axis frame: x from the first frame, the value axis
// (y, or z in the z layer) from each with its step.
void takeFrame(bool first, const Element& e, std::span<const double> x, std::span<const double> y,
               std::array<float, 9>& lim) {
    // The start values lie beyond the usual data, so that the first point replaces both. An
    // element without points leaves them as they are.
    float lo = 1e38f, hi = -1e38f;
    for (int32_t k = 0; k < std::min(e.np, 5); ++k) {
        if (first) {
            lim[0] = std::min(lim[0], static_cast<float>(x[static_cast<size_t>(k)]));
            lim[1] = std::max(lim[1], static_cast<float>(x[static_cast<size_t>(k)]));
        }
        lo = std::min(lo, static_cast<float>(y[static_cast<size_t>(k)]));
        hi = std::max(hi, static_cast<float>(y[static_cast<size_t>(k)]));
    }
    // The layer is that of the element read last, so this must run before the next block read. A
    // layer other than z counts as y.
    const bool z = BLOCK.layer == FIXEDTEXT::fit(kZLayer, 32);
    float* a = z ? &lim[6] : &lim[3];
    if (first) {
        a[0] = lo;
        a[1] = hi;
        a[2] = stepOf(e.text);
    } else {
        // A later frame can only widen the range, and its step is taken only where none is known
        // yet.
        a[0] = std::min(a[0], lo);
        a[1] = std::max(a[1], hi);
        if (a[2] == 0.0f) a[2] = stepOf(e.text);
    }
}

// A value on a limit as a double against the limit's single-precision
// value (a few of its units in the last place off) is put on the limit, so
// that a curve or point on a limit stays.
double onLimit(double v, double a, double b) {
    // The tolerance is relative for large limits and 1e-6 for limits between -1 and 1. With an
    // upper limit of 100, 100.00005 becomes 100, while 100.001 stays outside and is left to the
    // clipping. Limits given in falling order work too.
    const double low = std::min(a, b), high = std::max(a, b);
    if (v < low && low - v <= 1.0e-6 * std::max(1.0, std::fabs(low))) return low;
    if (v > high && v - high <= 1.0e-6 * std::max(1.0, std::fabs(high))) return high;
    return v;
}

// The common export. Each way out puts LINEFILES.binary back; a cancel leaves status at what the
// reads gave and happens before a file is touched.
void export_(bool time, std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints,
             std::span<double> xs, std::span<double> ys, bool& cancelled, int32_t& status, bool dialog = true) {
    status = 0;
    cancelled = false;
    const char* routine = time ? "isootheg" : "isoothed";
    const bool binary = LINEFILES.binary;
    LINEFILES.binary = false;
    auto restore = [&] {
        LINEFILES.binary = binary;
    };
    // Callers return at once after this. It makes status positive even if the failing step left it
    // at 0, and drops a half-written line file.
    auto fail = [&] {
        if (status <= 0) status = 1;
        if (lineFileOpen()) abandonLineFile();
        restore();
        CATERR(routine);
    };
    // At least five points are asked for, as a frame has five, but never more than the work arrays
    // hold.
    const size_t room = std::min({x.size(), y.size(), static_cast<size_t>(std::max(maxPoints, 5))});
    x = x.first(room);
    y = y.first(room);
    std::array<std::string, 3> texts{std::string(32, ' '), std::string(32, ' '), std::string(32, ' ')};
    double origin = 0.0;
    int32_t valueAxis = 1;
    // Layers other than y and z leave the axis unchanged, so a curve in such a layer is scaled by
    // the axis layer met last.
    auto axisOf = [&] {
        if (BLOCK.layer == FIXEDTEXT::fit(kYLayer, 32)) valueAxis = 1;
        if (BLOCK.layer == FIXEDTEXT::fit(kZLayer, 32)) valueAxis = 2;
    };
    // 2. The first frame and the axis lines.
    int32_t p = 0;
    Element e;
    ISOBLKRD(xs, ys, p, e, x, y, 5, status);
    axisTexts(time, texts, origin);
    // Three groups of lower limit, upper limit and step: 0 to 2 for x, 3 to 5 for y, 6 to 8 for z.
    std::array<float, 9> lim{1e38f, -1e38f, 0.0f, 1e38f, -1e38f, 0.0f, 1e38f, -1e38f, 0.0f};
    takeFrame(true, e, x, y, lim);
    // A "*zdim:" text that is not blank is what announces a second frame in the block.
    const bool twoAxes = !FIXEDTEXT::isBlank(texts[2]);
    if (twoAxes) {
        ISOBLKRD(xs, ys, p, e, x, y, 5, status);
        takeFrame(false, e, x, y, lim);
    }
    // 6. The limits dialog.
    lim[2] = 0.0f;
    // Without the dialog the limits and steps are the frames' own.
    if (dialog && !FIXEDTEXT::isBlank(texts[1])) {
        // With one axis the z limits are set to a far-off marker and the y step stays that of the
        // frame. With two axes both steps start at 0, so they must come from the dialog.
        if (!twoAxes) {
            lim[6] = lim[7] = -1e38f;
            lim[8] = 0.0f;
        } else {
            lim[5] = lim[8] = 0.0f;
        }
        if (graphicsServices().diagramLimits != nullptr) graphicsServices().diagramLimits(time, twoAxes, origin, lim, texts);
        // This test has to stay ahead of the removal of old files, so that a cancelled export
        // keeps them.
        if (lim[5] == 0.0f) {
            cancelled = true;
            restore();
            return;
        }
    }
    // 7. Stale files.
    if (!removeStaleFiles(name, status)) return fail();
    // 8. Header lines and the plot space.
    const double W = MEMNR(ARR::isolab) != 0 && MEMNR(ARR::isoleg) != 0 ? 40000.0 : 45000.0;
    // A y limit at the far negative marker means no value axis, and then no header lines are set.
    if (lim[3] > -5e37f) {
        LINEFILES.headers = twoAxes ? 3 : 2;
        LINEFILES.header[0] = FIXEDTEXT::fit((time ? "*tdim: " : "*xdim: ") + texts[0], 72);
        LINEFILES.header[1] = FIXEDTEXT::fit("*ydim: " + texts[1], 72);
        if (twoAxes) LINEFILES.header[2] = FIXEDTEXT::fit("*zdim: " + texts[2], 72);
    }
    const double x0 = lim[0], x1 = lim[1], y0 = lim[3], y1 = lim[4], z0 = lim[6], z1 = lim[7];
    auto span = [](double a, double b) { return b != a ? b - a : 1.0; };
    // Example: 2.5 on an axis from 0 to 10 with size 30000 becomes 7500, and fromPlot gives 2.5
    // again. Equal limits count as a span of 1, which avoids a division by zero.
    auto toPlot = [&](double v, double lo, double hi, double size) { return (v - lo) / span(lo, hi) * size; };
    auto fromPlot = [&](double v, double lo, double hi, double size) { return lo + v / size * span(lo, hi); };
    std::vector<double> px(65534), py(65534), bx(room), by(room);
    // 10. The frames once more.
    std::string out = FIXEDTEXT::trimRight(name), open, lastLayer(32, ' ');
    // Reading starts over, and the frames already evaluated are passed again, so that the loop
    // begins with the element behind them.
    p = 0;
    ISOBLKRD(xs, ys, p, e, x, y, static_cast<int32_t>(room), status);
    if (twoAxes) ISOBLKRD(xs, ys, p, e, x, y, static_cast<int32_t>(room), status);
    // Writes to the file named by out and notes that name in open, which the loop compares to see
    // when the kind of file changes.
    auto put = [&](int32_t np, int32_t pen, float value, int32_t first, int32_t second, int32_t kind,
                   const std::string& text, std::span<const double> wx, std::span<const double> wy) {
        int32_t pp = pen;
        ISOBLNWT(out, np, pp, value, first, second, kind, text, wx, wy, status);
        open = out;
        return status <= 0;
    };
    // A closed rectangle of five points, from the lower left corner round and back. It takes the
    // colour of the element just read, and the step goes along as its text, where takeFrame finds
    // it.
    auto frame = [&](double lo, double hi, const std::string& stepText) {
        const double fx[5] = {x0, x1, x1, x0, x0}, fy[5] = {lo, lo, hi, hi, lo};
        return put(5, 1, -1.0e38f, e.colour, 0, 0, stepText, fx, fy);
    };
    for (;;) {
        ISOBLKRD(xs, ys, p, e, x, y, static_cast<int32_t>(room), status);
        axisOf();
        bool skip = false;
        for (int32_t k = 0; k < LINEFILES.comments && !skip; ++k) {
            std::string line = FIXEDTEXT::trimRight(LINEFILES.comment[static_cast<size_t>(k)]);
            if (!begins(line, "*file: ")) continue;
            bool title = false;
            for (int32_t m = 0; m < LINEFILES.comments; ++m)
                title |= begins(LINEFILES.comment[static_cast<size_t>(m)], "*title:") ||
                         begins(LINEFILES.comment[static_cast<size_t>(m)], "*titel:");
            title = title && !FIXEDTEXT::isBlank(BLOCK.title);
            // Three of the last four characters are compared, so both ".lin" and ".liv" count.
            const bool li = line.size() >= 4 && line.compare(line.size() - 4, 3, ".li") == 0;
            // The "*file:" line is taken out by moving the later ones down. k steps back because
            // the next line now stands in its place.
            if (title || !li) {
                for (int32_t m = k; m + 1 < LINEFILES.comments; ++m)
                    LINEFILES.comment[static_cast<size_t>(m)] = LINEFILES.comment[static_cast<size_t>(m + 1)];
                --LINEFILES.comments;
                --k;
            } else {
                // The line becomes the title line instead: eight characters of key and 64 of title
                // fill the 72.
                LINEFILES.comment[static_cast<size_t>(k)] = FIXEDTEXT::fit("*title: " + FIXEDTEXT::fit(BLOCK.title, 64), 72);
            }
            if (line.size() >= 4 && line.compare(line.size() - 4, 4, ".liv") == 0) line.replace(line.size() - 4, 4, ".lin");
            for (size_t kind = 0; kind < 9; ++kind) {
                const std::string ext = "." + std::string(kKinds.substr(3 * kind, 3));
                if (line.size() < ext.size() || line.compare(line.size() - ext.size(), ext.size(), ext) != 0) continue;
                const std::string stem = FIXEDTEXT::trimRight(name);
                const std::string next = (stem.size() >= 4 ? stem.substr(0, stem.size() - 4) : stem) + ext;
                // A layer of another kind goes into its own file.
                if (lineFileOpen() && next != open) {
                    int32_t pp = 0;
                    ISOBLNWT(" ", 0, pp, 0.0f, 0, 0, 0, " ", {}, {}, status);
                    if (status > 0) return fail();
                }
                out = next;
                if (ext == ".lin") {
                    // The lin part must begin with a five-point frame that carries a value below
                    // the limit; otherwise the export fails with message 130.
                    if (!(e.np == 5 && static_cast<double>(e.value) < GRAFBLOCK::kNoValueLimit)) {
                        CATMESS("GRAPHIK", 130, CatValues(), status);
                        return fail();
                    }
                    // No points and kind -1 write a layer name instead of an element. The old
                    // frame is replaced by one with the chosen limits.
                    if (!put(0, 0, 0.0f, 0, 0, -1, kYLayer, {}, {}) || !frame(y0, y1, encode(lim[5]))) return fail();
                    lastLayer = FIXEDTEXT::fit(kYLayer, 32);
                    if (twoAxes) {
                        ISOBLKRD(xs, ys, p, e, x, y, static_cast<int32_t>(room), status);
                        if (e.np == 5 && static_cast<double>(e.value) < GRAFBLOCK::kNoValueLimit) {
                            // Small steps of a time graph get six decimals: 0.25 is written as
                            // "0.250000".
                            const std::string step = time && lim[8] < 0.99999f ? FIXEDTEXT::trimLeft(GETENCODL(lim[8]))
                                                                               : encode(lim[8]);
                            if (!put(0, 0, 0.0f, 0, 0, -1, kZLayer, {}, {}) || !frame(z0, z1, step)) return fail();
                            lastLayer = FIXEDTEXT::fit(kZLayer, 32);
                        }
                    }
                    // The element in hand was a frame and is now replaced, so the loop goes on to
                    // the next read instead of writing it.
                    skip = true;
                }
                break;
            }
        }
        if (skip) continue;
        axisOf();
        // Up to two coordinate frames are passed over here, so they do not appear as curves.
        for (int round = 0;
             round < 2 && e.np > 0 && ISCOOFRAME(e.np, e.pen, e.value, e.colour, e.type, e.kind); ++round)
            ISOBLKRD(xs, ys, p, e, x, y, static_cast<int32_t>(room), status);
        if (BLOCK.layer != lastLayer) {
            lastLayer = BLOCK.layer;
            if (!put(0, 0, 0.0f, 0, 0, -1, lastLayer, {}, {})) return fail();
        }
        if (e.np <= 0) break;
        const bool zAxis = valueAxis == 2;
        const double lo = zAxis ? z0 : y0, hi = zAxis ? z1 : y1;
        const auto n = static_cast<size_t>(e.np);
        // Values are put on the limit before scaling, or rounding alone could push a curve along
        // the edge out of the rectangle.
        for (size_t k = 0; k < n; ++k) {
            bx[k] = toPlot(onLimit(x[k], x0, x1), x0, x1, W);
            by[k] = toPlot(onLimit(y[k], lo, hi), lo, hi, 30000.0);
        }
        if (e.np == 1) {
            const std::string l = FIXEDTEXT::fit(BLOCK.layer, 32);
            // Points in the escape layers r, l and t are written even outside the limits. Other
            // points must lie inside. Both keep their original coordinates, without the way
            // through plot units.
            const bool free = l[0] == '\x1b' && (l[1] == 'r' || l[1] == 'l' || l[1] == 't') && l[2] == ' ';
            const bool inside = bx[0] >= 0 && bx[0] <= W && by[0] >= 0 && by[0] <= 30000.0;
            if ((free || inside) &&
                !put(1, e.pen, e.value, e.colour, e.type, e.kind, e.text, x.first(1), y.first(1)))
                return fail();
            continue;
        }
        // ISOCLIP works on a copy of the value, and that copy is written with the pieces.
        float clipped = e.value;
        ISOCLIP({.xmin = 0.0, .xmax = W, .ymin = 0.0, .ymax = 30000.0}, std::span<const double>(bx).first(n),
                std::span<const double>(by).first(n), e.np, px, py, 32767, e.type, e.kind, clipped,
                BLOCK.layer);
        // The clipped pieces lie one behind the other, each led by its point count in px. A count
        // of 3 at place 0 has its points at 1 to 3 and the next count at 4; a count of 0 or less
        // ends the list.
        for (size_t at = 0; at < px.size() && px[at] > 0.0;) {
            const auto m = static_cast<size_t>(px[at]);
            for (size_t k = 0; k < m; ++k) {
                px[at + 1 + k] = fromPlot(px[at + 1 + k], x0, x1, W);
                py[at + 1 + k] = fromPlot(py[at + 1 + k], lo, hi, 30000.0);
            }
            if (m > 0 && !put(static_cast<int32_t>(m), e.pen, clipped, e.colour, e.type, e.kind, e.text,
                              std::span<const double>(px).subspan(at + 1, m),
                              std::span<const double>(py).subspan(at + 1, m)))
                return fail();
            at += m + 1;
        }
    }
    if (lineFileOpen()) {
        int32_t pp = 0;
        ISOBLNWT(" ", 0, pp, 0.0f, 0, 0, 0, " ", {}, {}, status);
        if (status > 0) return fail();
    }
    // 17. Label and legend files.
    if (!sideFile(name, ARR::isolab, 21, "lab", status) || !sideFile(name, ARR::isoleg, -1, "leg", status))
        return fail();
    // 18. The message.
    const std::string stem = FIXEDTEXT::trimRight(name);
    // The caller gets the name back with the ending "lin", whichever kinds of file were written.
    name = (stem.size() >= 3 ? stem.substr(0, stem.size() - 3) : stem) + "lin";
    DAFFIRM(TLV::shownName(name) + (INSTALL.language == 1 ? " saved" : " gespeichert"), 1);
    // Cleared only here, after the last file, so a failed or cancelled export still counts the
    // graphic as changed.
    BLOCK.graphicChanged = false;
    restore();
}

}  // namespace

// 2.5 gives "2.500000" and 0.00005 gives "5.000000E-05" behind two blanks. Six decimals would
// leave few or no digits of values below 1e-4.
std::string GETENCODL(float value) {
    char buf[48];
    if (value == 0.0f)
        std::snprintf(buf, sizeof buf, " 0.000000");
    else if (std::fabs(value) < 1e-4f)
        std::snprintf(buf, sizeof buf, "%14.6E", static_cast<double>(value));
    else
        std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(value));
    return FIXEDTEXT::fit(buf, 32);
}

void ISOOTHED(std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
              std::span<double> ys, int32_t capacity, bool& cancelled, int32_t& status) {
    (void)capacity;
    export_(false, name, x, y, maxPoints, xs, ys, cancelled, status);
}

void ISOOTHEG(std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
              std::span<double> ys, int32_t capacity, bool& cancelled, int32_t& status) {
    (void)capacity;
    export_(true, name, x, y, maxPoints, xs, ys, cancelled, status);
}

void ISOOTHEGLIN(std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
                 std::span<double> ys, int32_t& status) {
    bool cancelled = false;
    // Without the dialog the cancel branch is not reached, so the local flag stays false and need
    // not be handed back.
    export_(true, name, x, y, maxPoints, xs, ys, cancelled, status, false);
}

}  // namespace TLV
