// The HP-GL/2 device's drawing operations: lines, fills, rectangles,
// markers, symbols, texts and raster dots.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/gracolour.h"
#include "toolbox/graphics/grahatch.h"
#include "toolbox/graphics/grastate.h"
#include "grhprim.h"
#include "toolbox/graphics/isosymb.h"
#include "foundation/base/utilit90.h"

namespace PLOTDEV {

namespace {

// Clamps the caller's n to the shorter of the two arrays and to zero or more, so that the index
// loops of the callers stay in range: n = 5 with 4 x values and 6 y values gives 4.
int32_t count(std::span<const double> x, std::span<const double> y, int32_t n) {
    return std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
}

// Positions come out as offsets from the plan window's lower-left corner. Lengths such as a radius
// must go through GRHDTOC instead, or the corner would be subtracted from them.
std::string pt(double x, double y) {
    return GRHXTOC(x) + "," + GRHYTOC(y);
}

// Relies on the pen being up at the start, since PA would otherwise draw a line to the first
// point. The closing PU keeps that rule for the next operation.
void stroke(double a, double b, double c, double d) {
    GRHWRT("PA" + pt(a, b));
    GRHWRT("PD" + pt(c, d) + "PU");
}

void circle(double x, double y, double r) {
    GRHWRT("PA" + pt(x, y));
    GRHWRT("CI" + GRHDTOC(r));
}

// The polygon of a fill: "PA" first point "PM0PD", the others, "PM2".
void polygon(std::span<const double> x, std::span<const double> y, int32_t n) {
    GRHWRT("PA" + pt(x[0], y[0]) + "PM0PD");
    for (int32_t i = 1; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        // The comma at the end of a piece makes GRHWRT join the next pair without a blank, so the
        // coordinate list can run on over several output lines.
        GRHWRT(pt(x[k], y[k]) + (i == n - 1 ? "PM2" : ","));
    }
}

// GRHSYMB and the blanking in GRHPFL set this around their calls and put it back to false, not to
// its earlier value, so such sections must not be nested.
bool g_shadingOff = false;  // the shading flag treated as clear (symbols, blanking)

bool shading() {
    return HPGLSET.shading && !g_shadingOff;
}

// Writes the command even when the value is unchanged, unlike GRHSHAD. GRHFILI needs this because
// its hatch types are not noted in fillValue.
void fillType(int32_t background) {
    HPGLDEV.fillValue = background;
    GRHWRT(background == 0 ? std::string("FT") : "FT10," + GRHITOC(background));
}

// The n points as one pen-down line in the line type (its command),
// points closer than 0.001 to the last one written left out but the last;
// the end command after the last point.
void polyline(int32_t n, std::span<const double> x, std::span<const double> y, std::string_view lineType,
              std::string_view end) {
    double lx = x[0], ly = y[0];
    GRHWRT(std::string(lineType) + "PA" + pt(lx, ly) + "PD");
    for (int32_t i = 1; i < n; ++i) {
        const auto k = static_cast<size_t>(i);
        const bool last = i == n - 1;
        // The distance |dx| + |dy| is taken from the last point written, not the last one read, so
        // tiny steps add up: with steps of 0.0004 in x two points are dropped and the third, at
        // 0.0012, is written. The last point is exempt because it carries the end command that
        // lifts the pen.
        if (!last && std::fabs(x[k] - lx) + std::fabs(y[k] - ly) <= 0.001) continue;
        lx = x[k];
        ly = y[k];
        GRHWRT(pt(lx, ly) + (last ? std::string(end) : std::string(",")));
    }
}

}  // namespace

void GRHPL(int32_t n, std::span<const double> x, std::span<const double> y) {
    n = count(x, y, n);
    if (n < 1) return;
    polyline(n, x, y, "LT", "PU");
}

void GRHPLU(int32_t n, std::span<const double> x, std::span<const double> y) {
    n = count(x, y, n);
    if (n < 2 || (n == 2 && std::fabs(y[1] - y[0]) + std::fabs(x[1] - x[0]) < 0.001)) return;
    // The end command lifts the pen and then selects the solid line type again; without it the
    // strokes of later markers and symbols, which name no line type, would come out dashed.
    polyline(n, x, y, "LT3,4,1", "PULT");
}

void GRHSHAD(int32_t percent) {
    // fillValue mirrors the fill type last written, so an unchanged percentage costs no command.
    // Code that writes FT by itself must keep the mirror in step, or a change that is needed gets
    // skipped here.
    if (percent == HPGLDEV.fillValue) return;
    HPGLDEV.fillValue = percent;
    GRHWRT(percent == 0 ? std::string("FT") : "FT10," + GRHITOC(percent));
}

// Fills with the pen and fill type in force, so callers select both first.
void GRHRECS(double x1, double y1, double x2, double y2) {
    GRHWRT("PA" + pt(x1, y1));
    GRHWRT("RA" + pt(x2, y2));
}

void GRHPFF(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour) {
    n = count(x, y, n);
    if (n < 1) return;
    GRHCOL(colour);
    if (shading()) {
        // With shading on, a full fill is still toned down: 30 percent on a plotter, 50 percent
        // otherwise. With shading off, a percentage left by an earlier fill is reset to solid.
        const int32_t wanted = HPGLSET.plotter ? 30 : 50;
        if (wanted != HPGLDEV.fillValue) GRHSHAD(wanted);
    } else if (HPGLDEV.fillValue != 0) {
        GRHSHAD(0);
    }
    // Recognises a closed rectangle parallel to the axes whose first edge is horizontal, such as
    // (0,0) (4,0) (4,2) (0,2) (0,0), and writes it as one RA command. The same rectangle started
    // along its vertical edge takes the polygon path. Colour 0 is kept out because it needs the TR
    // commands below.
    if (n == 5 && colour != 0 && TLV::DRAW.clipping && x[0] == x[3] && x[1] == x[2] && y[0] == y[1] &&
        y[2] == y[3]) {
        const auto [xlo, xhi] = std::minmax({x[0], x[1], x[2], x[3]});
        const auto [ylo, yhi] = std::minmax({y[0], y[1], y[2], y[3]});
        GRHRECS(xlo, ylo, xhi, yhi);
        return;
    }
    // Pen 0 is white, and white is see-through in the transparency mode that TR1 selects. TR0
    // makes the fill cover what lies beneath it, and TR1 must follow so that later output behaves
    // as before.
    if (colour == 0) GRHWRT("TR0");
    polygon(x, y, n);
    GRHWRT("FPPU");
    if (colour == 0) GRHWRT("TR1");
}

void GRHPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
            int32_t pattern) {
    n = count(x, y, n);
    // Clears the area with pen 0. Shading is held off meanwhile, since a 30 or 50 percent fill
    // would let the drawing beneath show through.
    const auto blank = [&] {
        g_shadingOff = true;
        GRHPFF(x, y, n, 0);
        g_shadingOff = false;
    };
    // A negative shade asks for the area to be blanked first, both here and in the shaded branch.
    // With a pattern the amount of the shade plays no further part.
    if (pattern != 0) {
        if (shade < 0) blank();
        // Hatches copies of the points, so the caller's arrays stay as they are for the outline
        // drawn afterwards.
        const auto hatch = [&](int32_t h) {
            std::vector<double> hx(x.begin(), x.begin() + n), hy(y.begin(), y.begin() + n);
            TLV::GRAPFLU(hx, hy, n, colour, h);
        };
        if (pattern >= 1 && pattern <= 4) hatch(pattern);
        // Patterns 5 and 6 are crossed hatches, built from the single hatches 1 and 2 or 3 and 4.
        // A number outside 1 to 6 leaves just the outline.
        if (pattern == 5) {
            hatch(1);
            hatch(2);
        }
        if (pattern == 6) {
            hatch(3);
            hatch(4);
        }
        GRHCOL(colour);
        if (n < 1) return;
        GRHPL(n, x, y);
        // GRHPL does not close a figure, so an outline whose ends differ gets one more line
        // between its first and last point.
        if (x[0] != x[static_cast<size_t>(n - 1)] || y[0] != y[static_cast<size_t>(n - 1)])
            GRHPL(2, std::array<double, 2>{x[0], x[static_cast<size_t>(n - 1)]},
                  std::array<double, 2>{y[0], y[static_cast<size_t>(n - 1)]});
        return;
    }
    if (shade < 0) blank();
    const int32_t m = std::abs(shade);
    // Percentages too near the ends of the scale count as a full fill in the colour itself: 0, 1,
    // 99 and 100 all go to GRHPFF.
    if (m < 2 || m > 98) return GRHPFF(x, y, n, colour);
    if (n < 3) return;
    int32_t pen = colour;
    if (shading()) {
        // Printers get a range squeezed upwards so that light shades stay visible: 2 becomes 26,
        // 40 becomes 55 and 98 stays 98 in whole-number arithmetic. Plotters take the percentage
        // as given.
        HPGLDEV.shadingPercent = HPGLSET.plotter ? m : 3 * m / 4 + 25;
    } else if (colour >= 1 && colour <= 8) {
        // Without shading the tint is a pen of its own, ten for each base colour, with the
        // percentage rounded up to tens: colour 3 at 40 percent is pen 30 + 49 / 10 = 34. The fill
        // type is then solid, as the tint is already in the pen.
        pen = 10 * colour + (m + 9) / 10;
    }
    GRHCOL(pen);
    GRHSHAD(shading() ? HPGLDEV.shadingPercent : 0);
    polygon(x, y, n);
    GRHWRT("FPPU");
}

void GRHFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t hatch) {
    // The two corners may come in either order; sorting them fixes the lower-left and upper-right
    // corner for both branches.
    const double x0 = std::min(x[0], x[1]), x1 = std::max(x[0], x[1]), y0 = std::min(y[0], y[1]),
                 y1 = std::max(y[0], y[1]);
    GRHCOL(colour);
    if (hatch == 0) {
        if (HPGLDEV.fillValue != 0) {
            HPGLDEV.fillValue = 0;
            GRHWRT("FT");
        }
        if (colour == 0) GRHWRT("TR0");
        GRHRECS(x0, y0, x1, y1);
        if (colour == 0) GRHWRT("TR1");
        return;
    }
    // Hatch lines are drawn with the thinnest pen. The width is set here and not through GRHLPW,
    // so the drawing state and rememberedWidth must both be changed along with the command.
    TLV::DRAW.lineWidth = 0;
    if (HPGLDEV.rememberedWidth != 0) {
        HPGLDEV.rememberedWidth = 0;
        GRHWRT("PW.13");
    }
    GRHWRT("PA" + pt(x0, y0) + "PM0PD");
    GRHWRT(pt(x1, y0) + ",");
    GRHWRT(pt(x1, y1) + ",");
    GRHWRT(pt(x0, y1) + ",");
    GRHWRT(pt(x0, y0) + "PM2");
    const int32_t bg = TLV::DRAW.background;
    if (bg != HPGLDEV.fillValue) fillType(bg);
    // Hatch spacing in world units, a thousandth of the plot scale but at least 5: scale 10000
    // gives 10, scale 1000 gives 5.
    const float sp = std::max(5.0f, static_cast<float>(TLV::DRAW.plotScale) * 0.001f);
    // Indexed by the hatch number, with entry 0 unused. Hatches 1 to 4 are parallel lines (FT3) at
    // 90, 0, 45 and 135 degrees; 5 and 6 are crossed lines (FT4) at 0 and 45 degrees.
    static constexpr int32_t kAngles[7] = {-1, 90, 0, 45, 135, 0, 45};
    const std::string angle = hatch >= 1 && hatch <= 6 ? GRHITOC(kAngles[hatch]) : std::string{};
    GRHWRT(std::string(hatch <= 4 ? "FT3," : "FT4,") + GRHRTOC(sp) + "," + angle + "FPEPPU");
    // The hatch type just written is unknown to fillValue, so the fill type has to be written
    // again even if the number is the same; otherwise the next fill would come out hatched.
    fillType(bg);
    // Width 1 is left in force whatever it was before the call, so a caller drawing on with
    // another width has to set it again.
    TLV::DRAW.lineWidth = 1;
    if (HPGLDEV.rememberedWidth != 1) {
        HPGLDEV.rememberedWidth = 1;
        GRHWRT("PW.18");
    }
}

void GRHMAR(double x, double y, int32_t kind, int32_t colour) {
    // Kinds above 8 are drawn as kind 3, and kinds below 1 draw nothing, so the default branch of
    // the switch is reached by kind 8 alone.
    if (kind > 8) kind = 3;
    if (kind < 1) return;
    GRHCOL(colour);
    // The character height is the reach to each side of the centre, so a plain cross is two
    // character heights across.
    const double s = TLV::DRAW.charHeight;
    const auto cross = [&](double h) {
        stroke(x - h, y, x + h, y);
        stroke(x, y - h, x, y + h);
    };
    switch (kind) {
        case 1:
            cross(s / 25.0);
            break;
        case 2:
            cross(s);
            break;
        case 3:
            cross(s);
            stroke(x - 0.707107 * s, y + 0.707107 * s, x + 0.707107 * s, y - 0.707107 * s);
            break;
        case 4:
            circle(x, y, s);
            break;
        case 5: {
            // 0.707107 is half the square root of 2: it makes the slanted arms as long as the
            // upright ones of kind 2.
            const double d = 0.707107 * s;
            stroke(x - d, y + d, x + d, y - d);
            stroke(x + d, y + d, x - d, y - d);
            break;
        }
        case 6:
            GRHPL(5, std::array<double, 5>{x - s, x, x + s, x, x - s}, std::array<double, 5>{y, y + s, y, y - s, y});
            break;
        case 7:
            cross(s / 3.0);
            break;
        default: {
            const double h = s / 2.0;
            GRHPL(2, std::array<double, 2>{x - h, x + h}, std::array<double, 2>{y - h, y + h});
            GRHPL(2, std::array<double, 2>{x - h, x + h}, std::array<double, 2>{y + h, y - h});
            break;
        }
    }
}

void GRHSYMB(double x, double y, int32_t symbol, float size, int32_t colour) {
    const TLV::WorldWindow& p = TLV::DRAW.plan;
    // With clipping on, the centre alone decides; it must lie strictly inside in x, while in y the
    // window's edges still count as inside.
    if (TLV::DRAW.clipping && !(x > p.xmin && x < p.xmax && y >= p.ymin && y <= p.ymax)) return;
    GRHCOL(colour);
    // Filled symbols must come out solid even in a shaded plot. The flag is cleared after the
    // switch, so a return from inside it would leave shading off for the rest of the plot.
    g_shadingOff = true;
    const double s = size;
    // Offsets are multiples of the symbol size around the centre. GRHPL and GRHPFF are given
    // closed lists, so the first offset is repeated at the end.
    const auto ring = [&](std::initializer_list<double> ox, std::initializer_list<double> oy, bool filled) {
        std::vector<double> vx, vy;
        for (double v : ox) vx.push_back(x + v * s);
        for (double v : oy) vy.push_back(y + v * s);
        if (filled) {
            GRHPFF(vx, vy, static_cast<int32_t>(vx.size()), colour);
        } else {
            GRHPL(static_cast<int32_t>(vx.size()), vx, vy);
        }
    };
    std::array<double, TLV::kSymbolPoints> ox{}, oy{};
    int32_t n = 0;
    switch (symbol) {
        case 0:
            stroke(x - s, y, x + s, y);
            stroke(x, y - s, x, y + s);
            break;
        case 1:
        case 11:
            circle(x, y, s);
            break;
        case 2:
        case 4: {
            circle(x, y, s);
            // The bar touches the circle at its top for symbol 2 and at its bottom for symbol 4,
            // and sticks out by a quarter of the radius on each side.
            const double yy = symbol == 2 ? y + s : y - s;
            stroke(x - 1.25 * s, yy, x + 1.25 * s, yy);
            break;
        }
        case 3:
            circle(x, y, s);
            stroke(x - 1.75 * s, y, x - s, y);
            stroke(x + s, y, x + 1.75 * s, y);
            break;
        case 5: {
            circle(x, y, s);
            // The ticks run along the diagonals from the circle to 1.75 radii (1.75 * 0.7071 =
            // 1.2374), the same length as the level ticks of symbol 3.
            const double c = 1.2374368670764582 * s, d = 0.7071067811865476 * s;
            stroke(x - c, y + c, x - d, y + d);
            stroke(x + c, y + c, x + d, y + d);
            stroke(x - c, y - c, x - d, y - d);
            stroke(x + c, y - c, x + d, y - d);
            break;
        }
        case 6:
            GRHWRT("PA" + pt(x, y));
            GRHWRT("CI" + GRHDTOC(s) + "PU");
            // AA takes the arc's centre and sweep and starts at the pen position. From the
            // circle's top a quarter turn clockwise ends at (x + s, y + 2s); the second arc
            // mirrors it from the bottom to (x - s, y - 2s).
            GRHWRT("PA" + pt(x, y + s) + "PDAA");
            GRHWRT(pt(x + s, y + s) + ",-90PU");
            GRHWRT("PA" + pt(x, y - s) + "PDAA");
            GRHWRT(pt(x - s, y - s) + ",-90PU");
            stroke(x, y + s, x, y - s);
            break;
        case 7:
        case 8:
            circle(x, y, s);
            // A half circle of 0.75 radii that starts on the right: 180 degrees runs over the top
            // for symbol 7, -180 under the bottom for symbol 8.
            GRHWRT("PA" + pt(x + 0.75 * s, y) + "PDAA");
            GRHWRT(pt(x, y) + (symbol == 7 ? ",180PU" : ",-180PU"));
            stroke(x - s, y, x - 0.5 * s, y);
            stroke(x + 0.5 * s, y, x + s, y);
            circle(x, y, 0.5 * s);
            break;
        case 9: {
            const double c = 0.707107 * s;
            stroke(x - s, y, x + s, y);
            stroke(x, y - s, x, y + s);
            stroke(x - c, y + c, x + c, y - c);
            stroke(x - c, y - c, x + c, y + c);
            break;
        }
        case 10:
        case 21:
            // Goes to GRHSHAD directly, so the 90 percent fill applies although shading is held
            // off. It stays noted in fillValue, which lets the next fill through GRHPFF put its
            // own type back.
            GRHSHAD(90);
            GRHWRT("PA" + pt(x, y));
            GRHWRT("WG" + GRHDTOC(s) + ",0,360EP");
            break;
        case 12:
        case 22:
            ring({0, 0.866, -0.866, 0}, {1, -0.5, -0.5, 1}, symbol == 22);
            break;
        case 13:
        case 23:
        case 18:
        case 28:
            ring({0, 0.866, -0.866, 0}, {-1, 0.5, 0.5, -1}, symbol == 23 || symbol == 28);
            if (symbol == 18 || symbol == 28)
                GRHPL(2, std::array<double, 2>{x - 0.886 * s, x + 0.886 * s}, std::array<double, 2>{y - s, y - s});
            break;
        case 14:
        case 24:
            ring({-0.866, -0.866, 0.866, 0.866, -0.866}, {-0.866, 0.866, 0.866, -0.866, -0.866}, symbol == 24);
            break;
        case 15:
        case 25:
            ring({0, -1, 0, 1, 0}, {-1, 0, 1, 0, -1}, symbol == 25);
            break;
        case 16:
        case 17:
        case 26:
        case 27:
            // ISOSYMB supplies the points and their number for these shapes; 26 and 27 are then
            // filled, 16 and 17 drawn as outlines.
            TLV::ISOSYMB(symbol, x, y, size, ox, oy, n);
            if (symbol >= 26) {
                GRHPFF(ox, oy, n, colour);
            } else {
                GRHPL(n, ox, oy);
            }
            break;
        default:
            break;
    }
    g_shadingOff = false;
}

namespace {

// The character-size command of the height; written when it changed.
void setUp(float h) {
    TLV::DRAW.charHeight = h;
    TLV::DRAW.charWidth = 0.8571428f * h;
    // SI wants the size in centimetres on paper: a height of 2.5 at scale 1000 gives 0.25, written
    // as SI0.150,0.250. A scale below 1 counts as 1, which avoids a division by zero.
    const float c = h * 100.0f / static_cast<float>(std::max(1, TLV::DRAW.plotScale));
    const auto field = [](float v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%5.3f", static_cast<double>(v));
        std::string t = buffer;
        if (!t.empty() && t[0] == ' ') t[0] = '0';
        return t;
    };
    const std::string cmd = "SI" + field(0.6f * c) + "," + field(c) + "SD1,39,6,0SL";
    // Tested after the character height and width have been stored, so the drawing state follows
    // the call even when no command is needed.
    if (cmd == HPGLDEV.textSetup) return;
    HPGLDEV.textSetup = cmd;
    GRHWRT(cmd);
}

}  // namespace

void GRHTXTH(float height) {
    setUp(height);
}

void GRHTXTDT(std::string_view in, std::string& out) {
    static constexpr unsigned char kDos[9] = {132, 148, 129, 142, 153, 154, 225, 230, 92};
    static constexpr unsigned char kWin[9] = {228, 246, 252, 196, 214, 220, 223, 181, 92};
    static constexpr char kWritten[9] = {'{', '|', '}', '[', '\\', ']', '~', 'u', '/'};
    const std::string_view t = trimmed(in);
    // The result keeps the length of the input, padded with blanks. It is overwritten before the
    // input is read, so out must not be the string that in refers to.
    out.assign(std::max(in.size(), t.size()), ' ');
    for (size_t i = 0; i < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        char w = t[i];
        // Both input tables share one index: byte 132 or 228 becomes '{'. A backslash becomes '/',
        // since the backslash code itself is used as the output for 153 and 214. The comparison
        // uses the byte as read, so a replacement is not replaced again.
        for (int k = 0; k < 9; ++k)
            if (c == kDos[k] || c == kWin[k]) w = kWritten[k];
        out[i] = w;
    }
}

void GRHTXT(double x, double y, float height, float width, float angle, char c, int32_t colour) {
    double co = 1.0, si = 0.0;
    // The angle is in radians here, but in degrees in GRHTXTP. Below 0.01 the text is written
    // exactly level.
    if (std::fabs(angle) >= 0.01f) {
        co = std::cos(angle);
        si = std::sin(angle);
    }
    const TLV::WorldWindow& p = TLV::DRAW.plan;
    if (TLV::DRAW.clipping) {
        const double H = TLV::DRAW.charHeight;
        const double cx[4] = {x, x + width * co, x - H * si, x - H * si + width * co};
        const double cy[4] = {y, y + width * si, y + H * co, y + H * co + width * si};
        for (int k = 0; k < 4; ++k)
            if (cx[k] < p.xmin || cx[k] > p.xmax || cy[k] < p.ymin || cy[k] > p.ymax) return;
    }
    setUp(height);
    GRHCOL(colour);
    GRHWRT("DI" + GRHDTOC(co) + "," + GRHDTOC(si));
    // The start point is moved a quarter of the height at right angles to the writing direction:
    // at angle 0 and height 4 it lies 1 unit lower.
    GRHWRT("LO11PA" + GRHDTOC(static_cast<float>(x - p.xmin + 0.25 * height * si)) + "," +
           GRHDTOC(static_cast<float>(y - p.ymin - 0.25 * height * co)));
    GRHWRT(std::string("LB") + c + "\x03" "PU");
}

void GRHTXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour) {
    if (trimmed(text).empty()) return;
    const TLV::DrawingState& s = TLV::DRAW;
    // A plot without a letter height of its own takes the character height
    // (a character size of 0 is no valid command).
    if (HPGLDEV.textSetup.find("SD") == std::string::npos)
        setUp(s.labelLetterSize > 0.0f ? s.labelLetterSize : s.charHeight);
    // The sign of the anchor asks for a blanked background; its size picks the position from 1 to
    // 9, and other values fall back to 1.
    const int32_t a = std::abs(anchor) >= 1 && std::abs(anchor) <= 9 ? std::abs(anchor) : 1;
    std::string copy;
    GRHTXTDT(text, copy);
    copy = std::string(trimmed(copy)).substr(0, 192);
    const double r = 3.14159 * angle / 180.0;
    double co = 1.0, si = 0.0;
    if (std::fabs(r) >= 0.01) {
        co = std::cos(r);
        si = std::sin(r);
    }
    const double W = s.charWidth, H = s.charHeight;
    double L = LENGTH_S(copy) * W;
    const bool quoted = !copy.empty() && copy[0] == '"';
    // A text that starts with a quote is taken to end with one too. Neither is drawn, so the
    // length used for the box loses two characters.
    if (quoted) L -= 2.0 * W;
    // Shift from the anchor point to the text's lower-left corner, in text lengths and character
    // heights. Anchor 5 with length 10 and height 2 at angle 0 starts at x - 10, y - 1. The shift
    // serves the box alone, as the LO command of the same index places the label itself.
    static constexpr double kAlong[10] = {0, -0.5, 0, -0.5, -1, -1, -1, -0.5, 0, 0};
    static constexpr double kUp[10] = {0, -0.5, -1.5, -1.5, -1.5, -0.5, 0.5, 0.5, 0.5, -0.5};
    static constexpr const char* kOrigin[10] = {"", "LO15", "LO13", "LO16", "LO19", "LO18", "LO17", "LO14", "LO11", "LO12"};
    const double ox = x + kAlong[a] * L * co - kUp[a] * H * si, oy = y + kAlong[a] * L * si + kUp[a] * H * co;
    const auto at = [&](double along, double up, double& px, double& py) {
        px = ox + along * co - up * si;
        py = oy + along * si + up * co;
    };
    std::array<double, 5> bx{}, by{};
    // The box is a fifth of a character larger than the text on each side. With clipping on, one
    // corner outside the plan window drops the whole label, background included.
    at(-0.2 * W, -0.2 * H, bx[0], by[0]);
    at(L + 0.2 * W, -0.2 * H, bx[1], by[1]);
    at(L + 0.2 * W, 1.2 * H, bx[2], by[2]);
    at(-0.2 * W, 1.2 * H, bx[3], by[3]);
    bx[4] = bx[0];
    by[4] = by[0];
    if (s.clipping) {
        for (int k = 0; k < 4; ++k)
            if (bx[static_cast<size_t>(k)] < s.plan.xmin || bx[static_cast<size_t>(k)] > s.plan.xmax ||
                by[static_cast<size_t>(k)] < s.plan.ymin || by[static_cast<size_t>(k)] > s.plan.ymax)
                return;
    }
    // Must come before the label, which it would otherwise cover.
    if (anchor < 0) GRHPFF(bx, by, 5, s.background);
    GRHCOL(colour);
    GRHWRT("DI" + GRHDTOC(co) + "," + GRHDTOC(si));
    GRHWRT(std::string(kOrigin[a]) + "PA" + pt(x, y));
    std::string label = copy;
    if (quoted) label = copy.size() >= 3 ? copy.substr(1, copy.size() - 2) : std::string{};
    GRHWRT("LB" + label + "\x03" "PU");
}

namespace {

void pixels(std::vector<double>& x, std::vector<double>& y, int32_t colour) {
    HpglDevice& d = HPGLDEV;
    const TLV::WorldWindow& p = TLV::DRAW.plan;
    const auto n = static_cast<int32_t>(x.size());
    // Size of one raster dot in world units: 0.0254 / 300 * 1000 is about 0.085 at 300 dpi and
    // scale 1000. Points closer than this cannot be told apart on paper.
    const double g = static_cast<double>(0.0254f / HPGLSET.rasterResolution * static_cast<float>(TLV::DRAW.plotScale));
    const double e = std::max(p.xmax - p.xmin, p.ymax - p.ymin);
    // The number format follows the window's larger side, as offsets can grow to that size. Tenths
    // are given up for large windows and for dots coarser than 0.75.
    int layout = 0;  // 0 f6.1, 5, 6, 7 integer widths
    if (e > 999999) {
        layout = 7;
    } else if (e > 99999) {
        layout = 6;
    } else if (e >= 9999 || g > 0.75) {
        layout = 5;
    }
    if (n > 0) TLV::GRASORT(x, y, n);
    for (int32_t i = 0; i < n; ++i) {
        const auto a = static_cast<size_t>(i);
        if (x[a] < -5.0e37) continue;
        double sx = x[a], sy = y[a];
        int32_t m = 1;
        // Joins the later points within one dot in both directions into the average of the group:
        // 10.00 and 10.05 at equal y become 10.025. Stopping at the first x too far away relies on
        // the points being in x order. Absorbed points are marked by a huge negative x, which the
        // loops skip.
        for (int32_t j = i + 1; j < n; ++j) {
            const auto b = static_cast<size_t>(j);
            if (x[b] < -5.0e37 || !(std::fabs(x[a] - x[b]) < g)) break;
            if (std::fabs(y[a] - y[b]) < g) {
                sx += x[b];
                sy += y[b];
                ++m;
                x[b] = -1.0e38;
            }
        }
        x[a] = sx / m;
        y[a] = sy / m;
    }
    GRHCOL(colour);
    std::string group;
    int32_t inGroup = 0, written = 0;
    const auto value = [&](double v) {
        char buffer[64];
        if (layout == 0) {
            std::snprintf(buffer, sizeof buffer, "%6.1f,", v);
        } else {
            std::snprintf(buffer, sizeof buffer, "%*lld,", layout, static_cast<long long>(v));
        }
        return std::string(buffer);
    };
    for (int32_t i = 0; i < n; ++i) {
        const auto a = static_cast<size_t>(i);
        if (x[a] < -5.0e37) continue;
        if (!(x[a] > p.xmin && x[a] < p.xmax && y[a] > p.ymin && y[a] < p.ymax)) continue;
        // The symbol-mode command waits for the first dot inside the window, so a call whose dots
        // all fall outside adds none. The noted size lacks "SD", which makes the next label set
        // its character size again.
        if (written == 0) {
            if (d.textSetup != "SI..05,.05") {
                d.textSetup = "SI..05,.05";
                GRHWRT("SM.SI.05,.05PA");
            } else {
                GRHWRT("SM.PA");
            }
            // The dot groups go straight to the file, past GRHWRT. The pending line has to be
            // written first, or the dots would precede the command that starts them.
            if (d.line.size() > 1) {
                if (!d.file.line(d.line)) d.status = 20;
                d.line = ",";
            }
        }
        ++written;
        // Offsets from the plan window's corner, as every other command.
        group += value(x[a] - p.xmin) + value(y[a] - p.ymin);
        if (++inGroup == 32) {
            if (!d.file.line(group)) d.status = 20;
            group.clear();
            inGroup = 0;
        }
    }
    if (inGroup > 0 && !d.file.line(group)) d.status = 20;
    // Leaves symbol mode, without which later PA and PD positions would be marked with dots as
    // well. The pending line is emptied because its content is already in the file.
    if (written > 0) {
        d.line.clear();
        if (!d.file.line("PU,SM;")) d.status = 20;
    }
}

}  // namespace

void GRHPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour) {
    n = count(x, y, n);
    // Works on copies because the dots are sorted, averaged and marked in place.
    std::vector<double> px(x.begin(), x.begin() + n), py(y.begin(), y.begin() + n);
    pixels(px, py, colour);
}

void GRHPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour) {
    if (n < 2) return;
    std::vector<double> px(static_cast<size_t>(n)), py(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
        // Spreads n dots evenly with both ends included: n = 5 gives the fractions 0, 0.25, 0.5,
        // 0.75 and 1. Fewer than two dots are refused above, since n - 1 is the divisor.
        const double f = static_cast<double>(k) / static_cast<double>(n - 1);
        px[static_cast<size_t>(k)] = x[0] + (x[1] - x[0]) * f;
        py[static_cast<size_t>(k)] = y[0] + (y[1] - y[0]) * f;
    }
    pixels(px, py, colour);
}

}  // namespace PLOTDEV
