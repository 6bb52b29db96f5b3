/*
 * Draws lines with labels cut into them, and writes area names, filled rectangles and the header
 * bar. GRALINB clips a line to the plan window and hands the pieces to GRALINC, which picks the
 * label places and draws the stretches between them with plain and the labelled chords with label.
 * The occupancy grid in g_labels lasts from call to call, so labels of different lines keep clear
 * of each other until a reset; the label texts there are refilled by each GRALINC call.
 */
#include "gralinb.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/grvprim.h"
#include "foundation/base/fixedtext.h"
#include "pagestate.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace COMPOSE {

using TLV::DRAW;

namespace {

// Indices run from 0 to 400 inclusive, hence one more than the factor 400 in cellIndex.
constexpr int32_t kCells = 401;
constexpr size_t kSlotLength = 32;
constexpr int32_t kSlots = 3;

struct LineLabels {
    std::array<uint8_t, static_cast<size_t>(kCells) * kCells> grid{};
    std::array<std::string, kSlots> slots;  // 32 characters each
    int32_t slotCount = 0;
    int32_t current = 0;  // the slot of the current label text
    // The clip buffer of the labelled lines, apart from the common
    // polyline's so that the pieces drawn from it never refill it.
    std::array<double, TLV::kClipBuffer> clipX{}, clipY{};
};
// One instance serves all lines, so calls must follow one another and not overlap.
LineLabels g_labels;

int32_t cellIndex(double value, double low, double high) {
    // An empty or reversed range, or a NaN bound, falls into cell 0 instead of dividing by zero.
    if (!(high > low)) return 0;
    const double q = 400.0 * (value - low) / (high - low);
    if (!(q > 0.0)) return 0;  // also NaN
    // Tested before rounding, so a value far outside cannot overflow lround. In a range of 0 to
    // 100 the value 30 gives cell 120, and 0.125 gives 0.5, rounded up to cell 1.
    if (q >= 400.0) return 400;
    return static_cast<int32_t>(std::lround(q));
}

// Returns a reference so that the same call serves for testing and for marking. labelCell holds
// both indices to 0..400, so the access stays inside the grid.
uint8_t& cell(double x, double y) {
    int32_t column = 0, row = 0;
    labelCell(x, y, column, row);
    return g_labels.grid[static_cast<size_t>(row) * kCells + static_cast<size_t>(column)];
}

int32_t mapKind(int32_t kind) {
    if (kind == 3 || kind == 5) return 1;
    if (kind == 4 || kind == 6) return 2;
    return kind;
}

// Points first..last (1-based) drawn plainly.
void plain(std::span<const double> x, std::span<const double> y, int32_t first, int32_t last, int32_t kind,
           int32_t colour) {
    // A stretch of one point or none draws nothing, so callers need not test for it. Points 3 to 7
    // become 5 points from index 2.
    if (last <= first) return;
    const auto from = static_cast<size_t>(first - 1), count = static_cast<size_t>(last - first + 1);
    TLV::GRAFCT(x.subspan(from, count), y.subspan(from, count), last - first + 1, kind, 0, colour);
}

// The label on the chord from (ax, ay) to (bx, by): the line up to the gap
// on both sides, the text of the current slot in the gap.
void label(double ax, double ay, double bx, double by, int32_t kind, int32_t lineColour,
           int32_t labelColour) {
    const std::string& text = g_labels.slots[static_cast<size_t>(g_labels.current)];
    const double mx = 0.5 * (ax + bx), my = 0.5 * (ay + by);
    const double length = std::hypot(bx - ax, by - ay);
    // Coinciding ends leave the direction at zero, and both line parts then meet at the midpoint.
    double ux = 0.0, uy = 0.0;
    if (length > 0.0) {
        ux = (bx - ax) / length;
        uy = (by - ay) / length;
    }
    // Half the gap, which is one character wider than the text: 5 characters of width 2 give 6 on
    // either side of the midpoint.
    const double half = 0.5 * static_cast<double>(LENGTH(text) + 1) * static_cast<double>(DRAW.charWidth);
    const double lx[2] = {ax, mx - half * ux}, ly[2] = {ay, my - half * uy};
    TLV::GRAFCT(lx, ly, 2, kind, 0, lineColour);
    const double rx[2] = {bx, mx + half * ux}, ry[2] = {by, my + half * uy};
    TLV::GRAFCT(rx, ry, 2, kind, 0, lineColour);
    // The differences are formed in double and narrowed afterwards, so large coordinates do not
    // lose the short distance between the ends.
    const float angle = WINKEL(static_cast<float>(bx - ax), static_cast<float>(by - ay));
    TLV::GRATXTP(mx, my, angle, 1, text, labelColour);
}

// Carries the arguments of GRALINB through the untyped context pointer of the clipper. reset is a
// pointer to the caller's switch: the first piece clears the grid and turns it off, so later
// pieces of the same line keep the labels already set.
struct PieceArguments {
    int32_t kind, lineColour, labelColour, count;
    std::span<const std::string> texts;
    bool* reset;
};

}  // namespace

void labelCell(double x, double y, int32_t& column, int32_t& row) {
    column = cellIndex(x, DRAW.plan.xmin, DRAW.plan.xmax);
    row = cellIndex(y, DRAW.plan.ymin, DRAW.plan.ymax);
}

bool labelCellTaken(int32_t column, int32_t row) {
    // Indices outside the grid are answered with false rather than read.
    if (column < 0 || column >= kCells || row < 0 || row >= kCells) return false;
    return g_labels.grid[static_cast<size_t>(row) * kCells + static_cast<size_t>(column)] != 0;
}

void GRALINB(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind,
             int32_t lineColour, std::span<const std::string> texts, int32_t labelColour, int32_t count,
             bool& reset) {
    if (DRAW.lineWidth == 2) TLV::GRALPW(1.0f);
    if (DRAW.device == TLV::kDeviceArcView && PLOTDEV::ARCDEV.open) {
        // A GIS takes a labelled line whole, its text an attribute of the
        // line: not cut at the label, no letters drawn.
        std::string& text = PLOTDEV::ARCDEV.object.text;
        // The text of the shared export object is lent to this one line and put back afterwards. A
        // text already set there wins over the label texts. The grid and reset are not touched on
        // this path.
        const std::string kept = text;
        if (FIXEDTEXT::isBlank(text) && count > 0 && !texts.empty()) text = FIXEDTEXT::fit(texts[0], 32);
        std::pair<int32_t, int32_t> line{mapKind(lineKind), lineColour};
        TLV::drawInPlan(
            x, y, n, g_labels.clipX, g_labels.clipY,
            [](void* context, int32_t points, std::span<const double> px, std::span<const double> py) {
                const auto& [k, colour] = *static_cast<std::pair<int32_t, int32_t>*>(context);
                TLV::GRAFCT(px, py, points, k, 0, colour);
            },
            &line);
        text = kept;
        return;
    }
    // Lives on the stack of this call, so the callback may use it just while drawInPlan runs.
    PieceArguments a{mapKind(lineKind), lineColour, labelColour, count, texts, &reset};
    TLV::drawInPlan(
        x, y, n, g_labels.clipX, g_labels.clipY,
        [](void* context, int32_t points, std::span<const double> px, std::span<const double> py) {
            auto& p = *static_cast<PieceArguments*>(context);
            GRALINC(px, py, points, p.kind, p.lineColour, p.texts, p.labelColour, p.count, *p.reset);
        },
        &a);
}

void GRALINC(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind,
             int32_t lineColour, std::span<const std::string> texts, int32_t labelColour, int32_t count,
             bool& reset) {
    n = std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
    // Done before the test for short pieces, so even a piece of fewer than two points clears the
    // grid.
    if (reset) {
        g_labels.grid.fill(0);
        reset = false;
    }
    // The label texts, at most three of 32 characters.
    g_labels.slotCount = std::clamp(std::min<int32_t>(count, static_cast<int32_t>(texts.size())), 0, kSlots);
    int32_t longest = 0;
    // Runs over all the slots, not just the filled ones, so that texts of an earlier call are
    // blanked.
    for (int32_t k = 0; k < kSlots; ++k) {
        std::string& slot = g_labels.slots[static_cast<size_t>(k)];
        // Filled in place: the slots keep their room from call to call.
        const std::string_view text =
            k < g_labels.slotCount ? std::string_view(texts[static_cast<size_t>(k)]).substr(0, kSlotLength)
                                   : "";
        slot.assign(text);
        slot.resize(kSlotLength, ' ');
        if (k < g_labels.slotCount) longest = std::max(longest, LENGTH(slot));
    }
    // Each piece begins again with the first text.
    g_labels.current = 0;
    // The length of the longest text on the map; the shortness test, the spacing and the chord all
    // rest on it.
    const double t = static_cast<double>(longest) * static_cast<double>(DRAW.charWidth);
    if (n < 2) return;

    auto px = [&](int32_t i) { return x[static_cast<size_t>(i - 1)]; };
    auto py = [&](int32_t i) { return y[static_cast<size_t>(i - 1)]; };
    auto distance = [&](int32_t i, int32_t k) { return std::hypot(px(k) - px(i), py(k) - py(i)); };
    double total = 0.0;
    for (int32_t i = 1; i < n; ++i) total += distance(i, i + 1);
    // With 10 characters of width 2, t is 20 and a piece shorter than 40 stays without a label.
    if (2.0 * t > total) {
        plain(x, y, 1, n, lineKind, lineColour);
        return;
    }

    if (n == 2) {
        if (DRAW.clipping) {
            uint8_t& c = cell(0.5 * (px(1) + px(2)), 0.5 * (py(1) + py(2)));
            if (c != 0) {
                plain(x, y, 1, 2, lineKind, lineColour);
                return;
            }
            c = 255;
        }
        label(px(1), py(1), px(2), py(2), lineKind, lineColour, labelColour);
        return;
    }

    const double width = DRAW.plan.xmax - DRAW.plan.xmin;
    // A line of 60 in a window 100 wide gives floor(1.5 + 3) = 4, so the spacing below is 60 / 5 =
    // 12 less half a text. The cap and the width test keep the quotient finite.
    const double parts = width > 0.0 ? std::min(std::floor(1.5 + 5.0 * total / width), 1.0e9) : 1.0;
    const double spacing = total / (parts + 1.0) - 0.5 * t;
    int32_t v = 1;
    // v is the first point not yet drawn from. Each pass returns or moves v forward, so the loop
    // ends.
    while (v < n) {
        // The first point past the spacing.
        int32_t c = n;
        double sum = 0.0;
        for (int32_t j = v + 1; j <= n; ++j) {
            sum += distance(j - 1, j);
            if (sum > spacing) {
                c = j;
                break;
            }
        }
        // No room for a further label when the spacing is not passed before the last point.
        if (c == n) {
            plain(x, y, v, n, lineKind, lineColour);
            return;
        }
        int32_t at = 0, to = 0;
        bool turned = false;
        // Tries one start point after another until a chord with a free cell is found; at stays 0
        // while there is none.
        for (int32_t i = c; i <= n - 1 && at == 0; ++i) {
            const float segment =
                WINKEL(static_cast<float>(px(i + 1) - px(i)), static_cast<float>(py(i + 1) - py(i)));
            // k becomes the first point more than 1.5 text lengths from i in a straight line, not
            // along the curve.
            int32_t k = i + 1;
            while (k <= n && !(distance(i, k) > 1.5 * t)) ++k;
            if (k > n) continue;
            const float chord = WINKEL(static_cast<float>(px(k) - px(i)), static_cast<float>(py(k) - py(i)));
            // A bend ends the whole search, whereas an occupied cell below just moves it to the
            // next start point.
            if (std::fabs(chord - segment) > 5.0f) {
                turned = true;
                break;
            }
            if (cell(0.5 * (px(i) + px(k)), 0.5 * (py(i) + py(k))) != 0) continue;
            at = i;
            to = k;
        }
        // Draws a single segment and measures the spacing anew from the next point, so the label
        // place creeps past the bend.
        if (turned) {
            plain(x, y, v, v + 1, lineKind, lineColour);
            ++v;
            continue;
        }
        if (at == 0) {
            plain(x, y, v, n, lineKind, lineColour);
            return;
        }
        plain(x, y, v, at, lineKind, lineColour);
        // Marked at the chord's midpoint, the same cell that was tested, so that later labels see
        // it.
        cell(0.5 * (px(at) + px(to)), 0.5 * (py(at) + py(to))) = 255;
        label(px(at), py(at), px(to), py(to), lineKind, lineColour, labelColour);
        // Three texts run 0, 1, 2, 0. The guard also keeps a slot count of 0 out of the remainder.
        if (g_labels.slotCount > 1) g_labels.current = (g_labels.current + 1) % g_labels.slotCount;
        // The next stretch starts at the chord's end, so the line stays joined; the points between
        // were replaced by the chord.
        v = to;
    }
}

void GRAPTXT(std::span<const double> x, std::span<const double> y, int32_t n, std::string_view text,
             double xmin, double xmax, double ymin, double ymax) {
    n = std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size())));
    const int32_t h = LENGTH(text);
    if (n < 3 || h == 0) return;
    double sx = 0.0, sy = 0.0;
    double lx = 1e300, hx = -1e300, ly = 1e300, hy = -1e300;
    // Leaves out the closing point, which would weigh the first vertex twice: a square from 0 to
    // 10 has the mean 20 / 4 = 5, not 20 / 5 = 4.
    for (int32_t k = 0; k < n - 1; ++k) {
        const double xk = x[static_cast<size_t>(k)], yk = y[static_cast<size_t>(k)];
        sx += xk;
        sy += yk;
        lx = std::min(lx, xk);
        hx = std::max(hx, xk);
        ly = std::min(ly, yk);
        hy = std::max(hy, yk);
    }
    const double mx = sx / (n - 1), my = sy / (n - 1);
    // The negated form also rejects a NaN mean.
    if (!(xmin < mx && mx < xmax && ymin < my && my < ymax)) return;
    const double dx = hx - lx, dy = hy - ly;
    const float base = DRAW.labelLetterSize;
    if (!(base > 0.0f) || !(DRAW.charWidth > 0.0f)) return;
    const double r = TLV::fittedTextShare(dx, h + 1, base);
    TLV::GRATXTH(r < 0.1 ? base : static_cast<float>(r) * base);
    // Reads the character size after GRATXTH, so the test applies to the height really set,
    // including the base height kept for a tiny share.
    if (dx > h * static_cast<double>(DRAW.charWidth) && dy > static_cast<double>(DRAW.charHeight))
        TLV::GRATXTP(mx, my, 0.0f, 1, text, 1);
    TLV::GRATXTH(base);
}

void GRAFIL(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t pattern) {
    // Sorted first, because the cut below relies on x0 and y0 being the lower bounds.
    double x0 = std::min(x[0], x[1]), x1 = std::max(x[0], x[1]);
    double y0 = std::min(y[0], y[1]), y1 = std::max(y[0], y[1]);
    if (DRAW.clipping) {
        x0 = std::max(x0, DRAW.plan.xmin);
        x1 = std::min(x1, DRAW.plan.xmax);
        y0 = std::max(y0, DRAW.plan.ymin);
        y1 = std::min(y1, DRAW.plan.ymax);
        // A rectangle that just touches the window's edge has no width or height left and is
        // dropped too.
        if (x0 >= x1 || y0 >= y1) return;
    }
    const double bx[2] = {x0, x1}, by[2] = {y0, y1};
    TLV::GRAFILI(bx, by, colour, pattern);
}

void GRAHEADER(std::string_view title) {
    // The band lies above the page window, where clipping to the plan window would remove it.
    DRAW.clipping = false;
    const float base = DRAW.labelLetterSize;
    TLV::GRATXTH(1.3f * base);
    const double h = DRAW.charHeight;
    // With h = 10 and the page top at 200 the band runs from 201 to 221 and the title is placed at
    // 210.5.
    const double x0 = PAGE.pageX0, x1 = PAGE.pageX1, top = PAGE.pageY1;
    const double bx[2] = {x0, x1}, by[2] = {top + 0.1 * h, top + 2.1 * h};
    TLV::GRAFILI(bx, by, DRAW.background, 0);
    TLV::GRATXTP(0.5 * (x0 + x1), top + 1.05 * h, 0.0f, 1, title, 1);
    TLV::GRATXTH(base);
    DRAW.clipping = true;
}

void resetLineLabels() {
    g_labels.grid.fill(0);
    // Left empty here; the next GRALINC pads them to 32 characters again.
    for (auto& slot : g_labels.slots) slot.clear();
    g_labels.slotCount = 0;
    g_labels.current = 0;
}

}  // namespace COMPOSE

VELDRA_SUBSYSTEM(line_labels, COMPOSE::resetLineLabels)
