// The helpers of the drawing interface that its devices share
// (graprim_local.h): the clipped fill (gradraw.h), the dashes of a dashed
// polyline, the pixels of a raster run and the selection of the screen's
// colours. They stand below the devices and the dispatch to them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "gradraw.h"
#include "graprim_local.h"
#include "graprim.h"
#include "grastate.h"
#include "toolbox/util/tlv_geometry.h"

namespace TLV {

namespace {

// The screen colour map of the colour numbers 1..90.
constexpr std::array<int32_t, 91> kSlots = [] {
    // Built at compile time. Entry 0 stays 0 but is never handed out, because screenSlot rejects
    // colour 0.
    std::array<int32_t, 91> s{};
    s[1] = 0;
    s[2] = 12;
    s[3] = 10;
    s[4] = 9;
    s[5] = 14;
    s[6] = 11;
    s[7] = 13;
    s[8] = 85;
    s[9] = s[10] = 90;
    // Colours 11 to 19 move up by 80, so 15 becomes slot 95; this keeps them clear of the low
    // slots given to the base colours above.
    for (int32_t c = 11; c <= 19; ++c) s[static_cast<size_t>(c)] = c + 80;
    for (int32_t c = 20; c <= 89; ++c) s[static_cast<size_t>(c)] = c;
    s[90] = 15;
    return s;
}();

// Scratch of the fills: a copy of the polygon for the clipper and the
// closed copy, and the clipped pieces (with one slot to close the last).
struct FillWork {
    // The clipper is given this many entries, while the arrays hold two more. A piece that ends at
    // the clipper's limit therefore still has a slot behind it.
    static constexpr int32_t kPieces = 32767;
    std::vector<double> x, y;
    std::vector<double> closedX, closedY;
    std::vector<double> pieceX = std::vector<double>(kPieces + 2), pieceY = std::vector<double>(kPieces + 2);
};
FillWork g_fill;

}  // namespace

int32_t fillShade(int32_t shade, int32_t pattern) {
    // For a solid fill, shades next to either end count as the full colour: 1, -1 and 99 become 0,
    // while 50 stays. Patterned fills and the HPGL device keep the shade as given.
    if (pattern == 0 && DRAW.device != kDeviceHpgl && (std::abs(shade) < 2 || std::abs(shade) > 98)) return 0;
    return shade;
}

// Hands the target closed polygons only. Without clipping the polygon goes through whole, with its
// first point repeated if needed; with clipping each piece that CLIPF leaves is passed on
// separately. Fewer than three points draw nothing.
void fillInPlan(const DrawTarget& target, std::span<const double> x, std::span<const double> y, int32_t n,
                int32_t colour, int32_t shade, int32_t pattern) {
    n = std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
    shade = fillShade(shade, pattern);
    if (n < 3) return;
    FillWork& f = g_fill;
    if (!DRAW.clipping) {
        if (x[0] == x[static_cast<size_t>(n - 1)] && y[0] == y[static_cast<size_t>(n - 1)])
            return target.fill(x, y, n, colour, shade, pattern);
        f.closedX.assign(x.begin(), x.begin() + n);
        f.closedY.assign(y.begin(), y.begin() + n);
        f.closedX.push_back(x[0]);
        f.closedY.push_back(y[0]);
        return target.fill(f.closedX, f.closedY, n + 1, colour, shade, pattern);
    }
    f.x.assign(x.begin(), x.begin() + n);
    f.y.assign(y.begin(), y.begin() + n);
    // A count of 0 in front ends the loop below at once if the clipper writes no piece.
    f.pieceX[0] = f.pieceY[0] = 0.0;
    int32_t count = FillWork::kPieces;
    CLIPF(DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax, f.x, f.y, n,
          std::span<double>(f.pieceX).first(FillWork::kPieces), std::span<double>(f.pieceY).first(FillWork::kPieces),
          count);
    size_t at = 0;
    while (at + 1 < f.pieceX.size()) {
        // Each piece is its point count, held in pieceX, followed by that many points. A count of
        // 4 in slot 0 puts its points in slots 1 to 4 and the next count in slot 5.
        const auto k = static_cast<int32_t>(f.pieceX[at]);
        // Zero or less ends the list, and so does a count above twice the input points, which is
        // not taken for a piece.
        if (k <= 0 || k > 2 * n) break;
        const size_t first = at + 1, end = first + static_cast<size_t>(k);
        if (end >= f.pieceX.size()) break;
        if (k >= 3) {
            const bool open = f.pieceX[first] != f.pieceX[end - 1] || f.pieceY[first] != f.pieceY[end - 1];
            if (open) {
                // The slot after the piece closes it for the call.
                const double savedX = f.pieceX[end], savedY = f.pieceY[end];
                f.pieceX[end] = f.pieceX[first];
                f.pieceY[end] = f.pieceY[first];
                target.fill(std::span<const double>(f.pieceX).subspan(first, static_cast<size_t>(k + 1)),
                            std::span<const double>(f.pieceY).subspan(first, static_cast<size_t>(k + 1)), k + 1,
                            colour, shade, pattern);
                // The borrowed slot may hold the count of the next piece, so it must be restored
                // before the loop moves on to it.
                f.pieceX[end] = savedX;
                f.pieceY[end] = savedY;
            } else {
                target.fill(std::span<const double>(f.pieceX).subspan(first, static_cast<size_t>(k)),
                            std::span<const double>(f.pieceY).subspan(first, static_cast<size_t>(k)), k, colour,
                            shade, pattern);
            }
        }
        at = end;
    }
}

// Walks the line in equal pieces, alternately drawn and skipped. Lines shorter than 12 dash units
// go to solid undivided.
void layDashes(int32_t n, std::span<const double> x, std::span<const double> y,
               void (*solid)(int32_t, std::span<const double>, std::span<const double>),
               void (*dash)(double, double, double, double)) {
    n = std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
    if (n < 2) return;
    double length = 0.0;
    for (int32_t k = 1; k < n; ++k)
        length += std::hypot(x[static_cast<size_t>(k)] - x[static_cast<size_t>(k - 1)],
                             y[static_cast<size_t>(k)] - y[static_cast<size_t>(k - 1)]);
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    // A third of the character's diagonal: a height of 3 and a width of 4 give 1.665.
    const double unit = 0.333 * std::sqrt(h * h + w * w);
    // Without a character size the line has no dash unit: solid.
    if (!(unit > 0.0) || !(length / unit >= 12.0)) return solid(n, x, y);
    auto m = static_cast<int64_t>(length / unit + 0.5);
    const bool closed = x[0] == x[static_cast<size_t>(n - 1)] && y[0] == y[static_cast<size_t>(n - 1)];
    // An open line gets an odd number of pieces, so it starts and ends with a dash. A closed one
    // gets an even number, so that a gap meets the first dash. An open line of length 10 with unit
    // 0.5 goes from 20 to 21 pieces of about 0.476.
    if (!closed && m % 2 == 0) ++m;
    if (closed && m % 2 == 1) --m;
    const double d = length / static_cast<double>(m);
    bool down = true;
    // What is left of the current piece. It carries over at corners: with d = 3 and a first
    // segment of 4, the gap has used 1 at the corner and still has 2 to go.
    double r = d;
    double cx = x[0], cy = y[0];
    for (int32_t k = 1; k < n; ++k) {
        const double qx = x[static_cast<size_t>(k)], qy = y[static_cast<size_t>(k)];
        for (;;) {
            const double u = std::hypot(qx - cx, qy - cy);
            if (r <= u && u > 0.0) {
                const double ex = cx + (qx - cx) * (r / u), ey = cy + (qy - cy) * (r / u);
                if (down) dash(cx, cy, ex, ey);
                down = !down;
                r = d;
                cx = ex;
                cy = ey;
                continue;
            }
            // A dash that reaches a corner is drawn in two calls, one on each side. Repeated
            // points have u = 0 and draw nothing.
            if (down && u > 0.0) dash(cx, cy, qx, qy);
            r -= u;
            cx = qx;
            cy = qy;
            break;
        }
    }
}

void runPoint(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t j, double& px,
              double& py) {
    // A run of one pixel has no spacing: its pixel lies at the first point.
    if (n <= 1) {
        px = x[0];
        py = y[0];
        return;
    }
    // j runs from 1 to n, so the ends are met exactly; with n = 5 from 0 to 8, j = 3 gives 4.
    const double f = static_cast<double>(j - 1) / static_cast<double>(n - 1);
    px = x[0] + (x[1] - x[0]) * f;
    py = y[0] + (y[1] - y[0]) * f;
}

int32_t screenSlot(int32_t colour) {
    return colour >= 1 && colour <= 90 ? kSlots[static_cast<size_t>(colour)] : -1;
}

void selectCurrentColour() {
    // All 64 bits set means a full fill, so no earlier mask shows through.
    PLATFORM::setFillMask(~uint64_t{0});
    PLATFORM::setColourIndex(DRAW.currentColour);
}

// A direct colour above 90 goes to the platform as RGB and leaves the current palette slot alone,
// so the next selectCurrentColour returns to that slot. Other numbers outside 1..90 select the
// current slot again.
void selectColour(int32_t colour, bool direct) {
    PLATFORM::setFillMask(~uint64_t{0});
    if (direct && colour > 90) {
        PLATFORM::setColourRgb(colour);
        return;
    }
    if (colour >= 1 && colour <= 90) DRAW.currentColour = screenSlot(colour);
    PLATFORM::setColourIndex(DRAW.currentColour);
}

}  // namespace TLV
