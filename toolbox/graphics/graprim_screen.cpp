// The screen window's drawing primitives (device 2 of the drawing
// interface): world coordinates become window coordinates (minus the page
// window's lower left corner), colour numbers palette entries.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "gradraw.h"
#include "graprim.h"
#include "graprim_local.h"
#include "isosymb.h"
#include "toolbox/base/tlv_text.h"
#include "foundation/base/utilit90.h"

namespace TLV {

namespace {

// Scratch of the window coordinates of a polyline.
std::vector<double> g_wx, g_wy;

// Fills the shared scratch with exactly n points, so callers can pass the whole vectors on as a
// polygon. The next call overwrites them, and n must not exceed either span.
void toWindow(std::span<const double> x, std::span<const double> y, int32_t n) {
    g_wx.resize(static_cast<size_t>(n));
    g_wy.resize(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        g_wx[static_cast<size_t>(k)] = x[static_cast<size_t>(k)] - DRAW.page.xmin;
        g_wy[static_cast<size_t>(k)] = y[static_cast<size_t>(k)] - DRAW.page.ymin;
    }
}

// Half the width of a band of the line width class.
double halfWidth(int32_t widthClass) {
    // Widths grow with the character height, so a height of 0 leaves no band at all. At height
    // 0.5, class 3 gives 0.035, a band 0.07 wide. Classes 0 and 1 do not get here, because
    // screenLines draws them as thin lines.
    const double h = DRAW.charHeight;
    switch (widthClass) {
        case 2: return 0.04 * h;
        case 3: return 0.07 * h;
        case 4: return 0.1 * h;
        case 5: return 0.2 * h;
        case 6: return 0.3 * h;
        default: return 0.4 * h;
    }
}

// Thin strokes of a marker, relative to its point (window coordinates).
void stroke(double x, double y, double ax, double ay, double bx, double by) {
    PLATFORM::moveTo(x + ax, y + ay);
    PLATFORM::lineTo(x + bx, y + by);
}

// s is the arm length of the full-size markers. The diagonal arms use s times 0.7071 in x and y,
// which makes them as long as the straight ones.
void markerShape(double x, double y, int32_t type, double s) {
    const double d = 0.7071 * s;
    switch (type) {
        case 1:
            stroke(x, y, -0.2 * s, 0, 0.2 * s, 0);
            stroke(x, y, 0, -0.2 * s, 0, 0.2 * s);
            break;
        case 2:
            stroke(x, y, -s, 0, s, 0);
            stroke(x, y, 0, -s, 0, s);
            break;
        case 3:
            stroke(x, y, -s, 0, s, 0);
            stroke(x, y, -d, -d, d, d);
            stroke(x, y, -d, d, d, -d);
            break;
        case 4: {
            // Twelve corners, 30 degrees apart, stand in for a circle; 0.866025 is the sine of 60
            // degrees, and the thirteenth point repeats the first to close it.
            const double c = 0.866025;
            const double u[13] = {-1, -c, -0.5, 0, 0.5, c, 1, c, 0.5, 0, -0.5, -c, -1};
            const double v[13] = {0, 0.5, c, 1, c, 0.5, 0, -0.5, -c, -1, -c, -0.5, 0};
            PLATFORM::moveTo(x + u[0] * s, y + v[0] * s);
            for (int k = 1; k < 13; ++k) PLATFORM::lineTo(x + u[k] * s, y + v[k] * s);
            break;
        }
        case 5:
            stroke(x, y, -d, -d, d, d);
            stroke(x, y, -d, d, d, -d);
            break;
        case 6:
            PLATFORM::moveTo(x - s, y);
            PLATFORM::lineTo(x, y + s);
            PLATFORM::lineTo(x + s, y);
            PLATFORM::lineTo(x, y - s);
            PLATFORM::lineTo(x - s, y);
            break;
        case 7:
            stroke(x, y, -0.25 * s, 0, 0.25 * s, 0);
            stroke(x, y, 0, -0.25 * s, 0, 0.25 * s);
            break;
        case 8:
            stroke(x, y, -0.25 * s, -0.25 * s, 0.25 * s, 0.25 * s);
            stroke(x, y, -0.25 * s, 0.25 * s, 0.25 * s, -0.25 * s);
            break;
        default:
            break;
    }
}

// The screen's own operations, on which it hatches and draws its texts.
const DrawTarget kScreen{GRWCOL, GRWLPW, GRWPL, GRWPFL, GRWTXT, GRWTXTDT};

// The hatches of a fill style (1-4 one, 5 hatches 1 and 2, 6 hatches 3 and
// 4) on a copy of the points, which the hatching may change.
std::vector<double> g_hx, g_hy;

// Points stay in world coordinates here. Hatch lines drawn through kScreen go by way of GRWPL,
// which overwrites g_wx and g_wy, so the hatching needs scratch of its own.
void hatch(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t style) {
    std::vector<double>& hx = g_hx;
    std::vector<double>& hy = g_hy;
    hx.assign(x.begin(), x.begin() + n);
    hy.assign(y.begin(), y.begin() + n);
    if (style >= 1 && style <= 4) {
        hatchPolygon(kScreen, hx, hy, n, colour, style);
    } else if (style == 5 || style == 6) {
        hatchPolygon(kScreen, hx, hy, n, colour, style == 5 ? 1 : 3);
        hatchPolygon(kScreen, hx, hy, n, colour, style == 5 ? 2 : 4);
    }
}

// The outline of world points in a colour (outside 1..90: the current one).
void outline(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, bool close) {
    selectColour(colour, false);
    toWindow(x, y, n);
    // The closing point is added only when the ends differ, and n grows with it so that
    // screenLines draws the last side.
    if (close && n > 1 && (g_wx.front() != g_wx.back() || g_wy.front() != g_wy.back())) {
        g_wx.push_back(g_wx.front());
        g_wy.push_back(g_wy.front());
        ++n;
    }
    screenLines(g_wx, g_wy, n);
}

// Pixel batch of the raster routines.
constexpr size_t kBatch = 8192;
std::array<PLATFORM::PixelEntry, kBatch> g_batch;
size_t g_batchCount = 0;

// Packs the batch in place, which works because kept never runs ahead of k, then sends and empties
// it. An empty batch sends nothing.
void flush() {
    // Consecutive duplicates are left out.
    size_t kept = 0;
    // Only neighbours are compared, and only by position: (3,4), (3,4), (5,4), (3,4) sends three
    // pixels. The colour can be left out of the test because each raster call uses a single one.
    for (size_t k = 0; k < g_batchCount; ++k) {
        if (kept > 0 && g_batch[kept - 1].x == g_batch[k].x && g_batch[kept - 1].y == g_batch[k].y) continue;
        g_batch[kept++] = g_batch[k];
    }
    if (kept > 0) PLATFORM::setPixels(std::span<const PLATFORM::PixelEntry>(g_batch.data(), kept));
    g_batchCount = 0;
}

// Clamped before the cast, since converting a value outside the range of int16_t is undefined;
// 40000.7 gives 32767.
int16_t to16(double v) {
    const double t = std::trunc(v);
    return static_cast<int16_t>(std::clamp(t, -32768.0, 32767.0));
}

// The pixel transform of the plan window; false when the plan window has
// no extent.
bool pixelTransform() {
    ScreenPrimitives& p = PRIMITIVES;
    const WorldWindow& w = DRAW.plan;
    if (!(w.xmax != w.xmin) || !(w.ymax != w.ymin)) return false;
    // The transform is kept until stale is set, so a change to the plan, the page or the window
    // must set it, or pixels land by the old scale.
    if (!p.stale) return true;
    int32_t px1 = 0, py1 = 0, px2 = 0, py2 = 0;
    // The platform's own mapping is read back by moving the pen to two opposite plan corners and
    // asking for its pixel. The pen stays at the second corner.
    PLATFORM::moveTo(w.xmin - DRAW.page.xmin, w.ymin - DRAW.page.ymin);
    PLATFORM::currentPixel(px1, py1);
    PLATFORM::moveTo(w.xmax - DRAW.page.xmin, w.ymax - DRAW.page.ymin);
    PLATFORM::currentPixel(px2, py2);
    const double dx = w.xmax - w.xmin, dy = w.ymax - w.ymin;
    // The straight line through both corners; the added 0.5 makes the later truncation round. For
    // a plan from 10 to 20 on pixels 100 to 300 the scale is 20 and the offset -99.5, so x = 10
    // gives 100.5 and then pixel 100.
    p.scaleX = (px2 - px1) / dx;
    p.offsetX = (px1 * w.xmax - w.xmin * px2) / dx + 0.5;
    p.scaleY = (py2 - py1) / dy;
    p.offsetY = (py1 * w.ymax - w.ymin * py2) / dy + 0.5;
    p.left = to16(px1);
    p.right = to16(px2);
    // The top comes from the upper plan corner, because pixel rows count downwards.
    p.top = to16(py2);
    p.bottom = to16(py1);
    p.stale = false;
    return true;
}

// Needs a valid pixelTransform and the colour already set by GRWCOL, as each entry takes the
// current palette slot. Pixels on the plan's edge itself are dropped, not only those beyond it.
void addPixel(double x, double y) {
    const ScreenPrimitives& p = PRIMITIVES;
    const int16_t px = to16(p.scaleX * x + p.offsetX), py = to16(p.scaleY * y + p.offsetY);
    if (!(p.left < px && px < p.right && p.top < py && py < p.bottom)) return;
    // A full batch is sent before the new entry is stored, so a run may be longer than the batch.
    if (g_batchCount == kBatch) flush();
    g_batch[g_batchCount++] = PLATFORM::PixelEntry{px, py, static_cast<int16_t>(DRAW.currentColour)};
}

// Lets layDashes draw each dash through GRWPL, with its colour and line width.
void dashPiece(double ax, double ay, double bx, double by) {
    const double x[2] = {ax, bx}, y[2] = {ay, by};
    GRWPL(2, x, y);
}

}  // namespace

// Takes window coordinates and expects the colour to be selected already. Thin lines are one pen
// path; wider ones are a separate filled rectangle for each segment, with nothing added at the
// joints.
void screenLines(std::span<const double> wx, std::span<const double> wy, int32_t n) {
    if (n < 1) return;
    if (DRAW.lineWidth < 2) {
        PLATFORM::moveTo(wx[0], wy[0]);
        for (int32_t k = 1; k < n; ++k) PLATFORM::lineTo(wx[static_cast<size_t>(k)], wy[static_cast<size_t>(k)]);
        return;
    }
    const double t = halfWidth(DRAW.lineWidth);
    for (int32_t k = 1; k < n; ++k) {
        const double px = wx[static_cast<size_t>(k - 1)], py = wy[static_cast<size_t>(k - 1)];
        const double qx = wx[static_cast<size_t>(k)], qy = wy[static_cast<size_t>(k)];
        const double length = std::hypot(qx - px, qy - py);
        // A repeated point has no direction, and the division below would fail on it.
        if (!(length > 0.0)) continue;
        // The offset is at right angles to the segment and t long. From (0,0) to (10,0) with t = 1
        // it is (0,-1), which gives a band from y = -1 to y = 1.
        const double ox = t * (qy - py) / length, oy = t * (px - qx) / length;
        const double bx[5] = {px + ox, qx + ox, qx - ox, px - ox, px + ox};
        const double by[5] = {py + oy, qy + oy, qy - oy, py - oy, py + oy};
        PLATFORM::polygon(true, bx, by);
    }
}

// Only records the palette slot; the platform learns of it when a drawing call selects the colour.
// Numbers outside 1..90 keep the current one.
void GRWCOL(int32_t colour) {
    if (colour >= 1 && colour <= 90) DRAW.currentColour = screenSlot(colour);
}

void GRWCLR() {}

void GRWLPW(float width) {
    // Rounds to the nearest class: 2.4 gives 2, 2.5 gives 3.
    DRAW.lineWidth = static_cast<int32_t>(width + 0.5f);
}

void GRWTXTH(float height) {
    // Besides the text, this height sets the width of thick lines and the length of dashes.
    DRAW.charHeight = height;
    DRAW.charWidth = height * 0.8571428f;
}

// The two points are opposite corners in either order. A solid fill has no outline, while a
// hatched one gets its outline last, on top of the hatch lines.
void GRWFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t style) {
    const double x0 = std::min(x[0], x[1]), x1 = std::max(x[0], x[1]);
    const double y0 = std::min(y[0], y[1]), y1 = std::max(y[0], y[1]);
    const double rx[5] = {x0, x1, x1, x0, x0}, ry[5] = {y0, y0, y1, y1, y0};
    if (style == 0) {
        selectColour(colour, true);
        toWindow(rx, ry, 5);
        PLATFORM::polygon(true, g_wx, g_wy);
        return;
    }
    hatch(rx, ry, 5, colour, style);
    outline(rx, ry, 5, colour, false);
}

void GRWPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
            int32_t style) {
    // A count beyond the shorter span is cut down and a negative one becomes 0.
    n = std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
    if (style == 0) {
        int32_t fill = colour;
        const int32_t magnitude = std::abs(shade);
        // Shades 2 to 99 choose one of ten numbers that follow the base colour: colour 3 with
        // shade 50 gives 30 + 59 / 10 = 35. If the palette does not reach that far, the plain
        // colour is used.
        if (colour >= 1 && colour <= 8 && magnitude >= 2 && magnitude <= 99) {
            fill = 10 * colour + (magnitude + 9) / 10;
            if (fill > DRAW.colourLimit) fill = colour;
        }
        if (n < 3) return;
        selectColour(fill, true);
        toWindow(x, y, n);
        PLATFORM::polygon(true, g_wx, g_wy);
        return;
    }
    // A negative shade clears the area to the background first, so that nothing underneath shows
    // between the hatch lines.
    if (shade < 0 && n >= 3) {
        selectColour(DRAW.background, true);
        toWindow(x, y, n);
        PLATFORM::polygon(true, g_wx, g_wy);
    }
    if (n >= 1) hatch(x, y, n, colour, style);
    outline(x, y, n, colour, true);
}

void GRWPL(int32_t n, std::span<const double> x, std::span<const double> y) {
    n = std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
    selectCurrentColour();
    toWindow(x, y, n);
    screenLines(g_wx, g_wy, n);
}

// The dashed form of GRWPL. Lines too short for a dash pattern are handed to GRWPL whole.
void GRWPLU(int32_t n, std::span<const double> x, std::span<const double> y) {
    layDashes(n, x, y, GRWPL, dashPiece);
}

void GRWMAR(double x, double y, int32_t type, int32_t colour) {
    // Types above 8 are drawn as the star, and those below 1 not at all.
    if (type > 8) type = 3;
    if (type < 1) return;
    const WorldWindow& p = DRAW.plan;
    // A marker exactly on the plan's edge is dropped, whereas GRWSYMB keeps a symbol there.
    if (DRAW.clipping && !(x > p.xmin && x < p.xmax && y > p.ymin && y < p.ymax)) return;
    selectColour(colour, false);
    // The arm is 1/250 of the plan's diagonal: in a plan of 300 by 400 it is 2.
    const double s = std::hypot(p.xmax - p.xmin, p.ymax - p.ymin) / 250.0;
    markerShape(x - DRAW.page.xmin, y - DRAW.page.ymin, type, s);
}

void GRWSYMB(double x, double y, int32_t number, float size, int32_t colour) {
    const WorldWindow& p = DRAW.plan;
    if (DRAW.clipping && !(x >= p.xmin && x <= p.xmax && y >= p.ymin && y <= p.ymax)) return;
    // One slot more than ISOSYMB is given, so a filled symbol that uses every point can still be
    // closed.
    std::array<double, kSymbolPoints + 1> sx{}, sy{};
    // The arc takes its angles from the arrays: the whole circle.
    sx[0] = 0.0;
    sy[0] = 360.0;
    int32_t n = 0;
    ISOSYMB(number, x - DRAW.page.xmin, y - DRAW.page.ymin, size, std::span<double>(sx).first(kSymbolPoints),
            std::span<double>(sy).first(kSymbolPoints), n);
    if (filledSymbol(number)) {
        if (n < 3) return;
        selectColour(colour, false);
        if (sx[0] != sx[static_cast<size_t>(n - 1)] || sy[0] != sy[static_cast<size_t>(n - 1)]) {
            sx[static_cast<size_t>(n)] = sx[0];
            sy[static_cast<size_t>(n)] = sy[0];
            ++n;
        }
        PLATFORM::polygon(true, std::span<const double>(sx).first(static_cast<size_t>(n)),
                          std::span<const double>(sy).first(static_cast<size_t>(n)));
        return;
    }
    selectColour(colour, false);
    screenLines(sx, sy, n);
}

void GRWTXT(double x, double y, float height, float width, float angle, char c, int32_t colour) {
    // The view points at the parameter c, so it is valid only during this call. The angle goes on
    // unchanged, while GRWTXTP converts its own from degrees to radians.
    strokeTextFrom(kScreen, x, y, height, width, angle, std::string_view(&c, 1), colour, 1.0f);
}

void GRWTXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour) {
    strokeText(kScreen, x, y, DRAW.charHeight, DRAW.charWidth, angle * 3.1416f / 180.0f, anchor, text, colour,
               1.0f);
}

void GRWTXTDT(std::string_view in, std::string& out) {
    out.clear();
    GEOANTOAS(in, out);
}

void GRWTXTR(std::string_view prompt, std::string& text) {
    // Without a text service the caller's text stays as it was.
    if (graphicsServices().getText != nullptr) graphicsServices().getText(prompt, text);
}

void GRWPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour) {
    n = std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
    // The colour comes first, because addPixel copies the current slot into each entry.
    GRWCOL(colour);
    if (!pixelTransform()) return;
    g_batchCount = 0;
    for (int32_t k = 0; k < n; ++k) addPixel(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]);
    flush();
}

// Draws n pixels evenly spaced from the first point to the second, both included; with n below 1
// nothing is drawn.
void GRWPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour) {
    GRWCOL(colour);
    if (!pixelTransform()) return;
    g_batchCount = 0;
    for (int32_t j = 1; j <= n; ++j) {
        double px = 0.0, py = 0.0;
        runPoint(n, x, y, j, px, py);
        addPixel(px, py);
    }
    flush();
}

void GRWELLIPSE(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour) {
    GRWCOL(colour);
    selectCurrentColour();
    PLATFORM::ellipse(false, x[0], y[0], x[1], y[1]);
}

void GRWELLIPSF(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour) {
    selectColour(colour, false);
    PLATFORM::ellipse(true, x[0], y[0], x[1], y[1]);
}

void GRWSTP() {
    // The loop counts through the menu numbers, so the constants from kMenuFile to kMenuLayer have
    // to stay consecutive.
    for (int32_t menu = kMenuFile; menu <= kMenuLayer; ++menu) PLATFORM::modifyMenuFlags(menu, 0, PLATFORM::kMenuGreyed);
}

// ---------------------------------------------------------------------------
// The rectangle picker

int32_t screenClock() {
    // An installed clock replaces MUHR. It has to count in the same unit, since the rectangle
    // picker compares differences with a fixed 50.
    return PRIMITIVES.clock != nullptr ? PRIMITIVES.clock() : MUHR();
}

void screenPause(float seconds) {
    if (PRIMITIVES.pause != nullptr) {
        PRIMITIVES.pause(seconds);
    } else {
        WARTE(seconds);
    }
}

}  // namespace TLV
