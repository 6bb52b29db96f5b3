// The EPS device's drawing operations.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/gracolour.h"
#include "toolbox/graphics/grastate.h"
#include "greprim.h"
#include "toolbox/graphics/isosymb.h"
#include "foundation/base/utilit90.h"

namespace PLOTDEV {

namespace {

std::string num(double v) {
    return std::string(trimmed(GREREAL4STR(static_cast<float>(v))));
}

std::string xy(double x, double y) {
    return GREXY8STR(x, y);
}

void put(std::string_view text) {
    GREWRITE(text);
}

bool failed() {
    return EPSDEV.status != 0;
}

void width(int32_t n) {
    if (TLV::DRAW.lineWidth == n) return;
    TLV::DRAW.lineWidth = n;
    put("lw" + GREINT2STR(n));
}

std::string clipRectangle() {
    const TLV::WorldWindow& p = TLV::DRAW.plan;
    return "gs 0 0 " + xy(p.xmax, p.ymax) + " rc";
}

// Half the current line's width in world units: a line reaches out by it.
double reach() {
    static constexpr double kWidths[8] = {0.13, 0.18, 0.25, 0.35, 0.5, 1.0, 1.5, 2.0};  // mm, lw0 .. lw7
    const int32_t n = std::clamp(TLV::DRAW.lineWidth, 0, 7);
    return 0.5 * kWidths[n] * TLV::DRAW.plotScale / 1000.0;
}

// What an operation marks joins the drawn extent: a box in world units,
// cut to the plan window where the operation is clipped to it.
void inked(double left, double bottom, double right, double top, bool clipped) {
    const TLV::WorldWindow& p = TLV::DRAW.plan;
    if (clipped) {
        left = std::max(left, p.xmin);
        bottom = std::max(bottom, p.ymin);
        right = std::min(right, p.xmax);
        top = std::min(top, p.ymax);
        if (left > right || bottom > top) return;
    }
    GREINKED(left, bottom, right, top);
}

// The path of a polygon: "np" with the first point, "lt" for the others.
// Its points, widened by the line's reach, join the drawn extent.
void path(std::span<const double> x, std::span<const double> y, int32_t n, bool clipped = false) {
    put("np " + xy(x[0], y[0]) + " mt");
    for (int32_t i = 1; i < n && !failed(); ++i)
        put(xy(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]) + " lt");
    const auto [xl, xh] = std::minmax_element(x.begin(), x.begin() + n);
    const auto [yl, yh] = std::minmax_element(y.begin(), y.begin() + n);
    const double r = reach();
    inked(*xl - r, *yl - r, *xh + r, *yh + r, clipped);
}

// The letters of a text as the prolog places them: the box of the
// Courier glyphs (from -0.03 to 0.6 per letter and 0.12 beyond the last,
// from -0.25 to 0.81 of the size up), moved by the anchor's offsets along
// and across (0: centred on the box, 1: the box after the offset, -1: the
// box before it), turned by the angle about the text's point.
void textInked(double x, double y, double size, double letters, int along, double alongOffset, int across,
               double acrossOffset, double degrees, bool clipped) {
    const double wide = letters * 0.6 * size + 0.12 * size, high = 0.81 * size;
    const double low = -0.03 * size, under = -0.25 * size;
    const auto span = [](int kind, double offset, double extent, double least, double& from, double& to) {
        if (kind == 0) {
            from = -0.5 * extent + least;
            to = 0.5 * extent;
        } else if (kind > 0) {
            from = offset + least;
            to = offset + extent;
        } else {
            from = -extent - offset + least;
            to = -offset;
        }
    };
    double a0 = 0, a1 = 0, c0 = 0, c1 = 0;
    span(along, alongOffset, wide, low, a0, a1);
    span(across, acrossOffset, high, under, c0, c1);
    const double t = degrees * 3.14159265358979 / 180.0, c = std::cos(t), s = std::sin(t);
    double l = x, b = y, r = x, top = y;
    for (const double p : {a0, a1})
        for (const double q : {c0, c1}) {
            const double px = x + p * c - q * s, py = y + p * s + q * c;
            l = std::min(l, px);
            r = std::max(r, px);
            b = std::min(b, py);
            top = std::max(top, py);
        }
    inked(l, b, r, top, clipped);
}

int32_t count(std::span<const double> x, std::span<const double> y, int32_t n) {
    return std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
}

bool knownPattern(int32_t p) {
    return p >= 1 && p <= 6;
}

}  // namespace

void GRECOL(int32_t colour) {
    TLV::DrawingState& d = TLV::DRAW;
    if (colour == d.currentColour) return;
    if (colour != 0 && !(colour >= 1 && colour <= 92 && d.defined[static_cast<size_t>(colour)])) return;
    d.currentColour = colour;
    put("Color" + GREINT2STR(colour) + " sc");
}

void GRELPW(float w) {
    width(static_cast<int32_t>(w + 0.5f));
}

void GRETXTH(float height) {
    TLV::DRAW.charHeight = 1.4f * height;
    TLV::DRAW.charWidth = 0.6f * TLV::DRAW.charHeight;
    put(num(TLV::DRAW.charHeight) + " SizeFont");
}

void GREPL(int32_t n, std::span<const double> x, std::span<const double> y) {
    n = count(x, y, n);
    if (n < 2 || failed()) return;
    path(x, y, n);
    put("st");
}

void GREPLU(int32_t n, std::span<const double> x, std::span<const double> y) {
    n = count(x, y, n);
    if (n < 2 || failed()) return;
    const double b = TLV::DRAW.labelLetterSize;
    put("gs [" + num(0.7 * 3.0 * b) + " " + num(0.3 * 3.0 * b) + "] 0 setdash");
    GREPL(n, x, y);
    put("gr");
}

void GREPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t pattern) {
    n = count(x, y, n);
    if (n < 1 || failed()) return;
    GRECOL(colour);
    const bool clip = TLV::DRAW.clipping;
    if (clip) put(clipRectangle());
    path(x, y, n, clip);
    if (failed()) return;
    // A pattern the prolog does not hold fills solidly.
    if (knownPattern(pattern)) {
        put("cp gs cc Muster" + GREINT2STR(pattern) + " sp fl gr st");
    } else {
        put("cp fl");
    }
    if (clip) put(" gr");
}

void GREPFS(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade) {
    if (shade < 0) GREPFL(x, y, n, TLV::DRAW.background, 0);
    // A tint for the shades 2 to 98 only, as on every other device; a plain
    // fill (shade 0) keeps the colour itself.
    int32_t fill = colour;
    const int32_t m = std::abs(shade);
    if (colour >= 1 && colour <= 8 && m >= 2 && m <= 98) {
        const int32_t tint = 10 * colour + (m + 9) / 10;
        if (tint < TLV::DRAW.colourLimit) fill = tint;
    }
    GREPFL(x, y, n, fill, 0);
}

void GREPFF(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour) {
    n = count(x, y, n);
    if (n < 1 || failed()) return;
    GRECOL(colour);
    path(x, y, n);
    put("cp fl");
}

void GREFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t pattern) {
    if (failed()) return;
    GRECOL(colour);
    const std::string r = xy(x[0], y[0]) + " " + num(x[1] - x[0]) + " " + num(y[1] - y[0]);
    inked(std::min(x[0], x[1]), std::min(y[0], y[1]), std::max(x[0], x[1]), std::max(y[0], y[1]), false);
    if (knownPattern(pattern)) {
        put("gs");
        put(r + " rf");
        put("cc Muster" + GREINT2STR(pattern) + " sp");
        put(r + " rf");
        put("gr");
    } else {
        put(r + " rf");
    }
}

void GREMAR(double x, double y, int32_t kind, int32_t colour) {
    if (kind > 8) kind = 3;
    if (kind < 1 || failed()) return;
    width(0);
    GRECOL(colour);
    float r = TLV::DRAW.charHeight;
    if (kind == 8) {
        r *= 0.5f;
        kind = 5;
    }
    put(xy(x, y) + " " + num(r) + " Marker" + GREINT2STR(kind));
    const double m = r + reach();
    inked(x - m, y - m, x + m, y + m, false);
    width(1);
}

void GRESYMB(double x, double y, int32_t kind, float size, int32_t colour) {
    const TLV::DrawingState& d = TLV::DRAW;
    if (failed()) return;
    if (d.clipping && !(x > d.plan.xmin && x < d.plan.xmax && y >= d.plan.ymin && y <= d.plan.ymax)) return;
    const std::string at = xy(x, y) + " " + num(size);
    // The prolog's symbols reach up to twice their size from their point.
    const double m = 2.0 * size + reach();
    inked(x - m, y - m, x + m, y + m, false);
    const auto baseLine = [&] {
        const std::array<double, 2> bx{x - 0.886 * size, x + 0.886 * size}, by{y - size, y - size};
        GREPL(2, bx, by);
    };
    std::array<double, TLV::kSymbolPoints> ox{}, oy{};
    int32_t n = 0;
    if (kind >= 0 && kind <= 15) {
        width(0);
        GRECOL(colour);
        put(at + " Symbol" + GREINT2STR(kind));
        width(1);
    } else if (kind == 16 || kind == 17) {
        TLV::ISOSYMB(kind, x, y, size, ox, oy, n);
        width(0);
        GRECOL(colour);
        GREPL(n, ox, oy);
        width(1);
    } else if (kind == 18) {
        width(0);
        GRECOL(colour);
        put(at + " Symbol13");
        width(1);
        baseLine();
    } else if (kind >= 21 && kind <= 25) {
        width(0);
        GRECOL(colour);
        put(at + " Symbol" + GREINT2STR(kind));
        width(1);
    } else if (kind == 26 || kind == 27) {
        TLV::ISOSYMB(kind, x, y, size, ox, oy, n);
        GREPFL(ox, oy, n, colour, 0);
    } else if (kind == 28) {
        width(0);
        GRECOL(colour);
        put(at + " Symbol23");
        width(1);
        baseLine();
    }
}

void GRETXT(double x, double y, float height, float w, float angle, char c, int32_t colour) {
    if (failed()) return;
    put(num(height) + " SizeFont");
    put("/dx " + num(0.25 * height) + " def");
    put("/dy " + num(0.25 * w) + " def");
    if (c == ' ' || failed()) return;
    std::string text;
    GRETXTDT(std::string_view(&c, 1), text);
    GRECOL(colour);
    put(TLV::DRAW.clipping ? clipRectangle() : std::string("gs"));
    put("0 0 mt (" + text + ") dup true charpath pathbbox np");
    put("pop dy exch");
    put("4 div neg exch");
    put(xy(x, y) + " mt " + num(180.0 * angle / 3.14159) + " rotate rmoveto pop pop show");
    put("gr");
    // Moved back by a quarter of the letter's box along, by dy across.
    const double wide = 0.72 * height;
    textInked(x, y, height, 1.0, 1, -0.25 * wide, 1, 0.25 * w, 180.0 * angle / 3.14159, TLV::DRAW.clipping);
}

void GRETXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour) {
    TLV::DrawingState& d = TLV::DRAW;
    if (failed()) return;
    const int32_t a = std::abs(anchor) >= 1 && std::abs(anchor) <= 9 ? std::abs(anchor) : 1;
    const std::string_view t = trimmed(text);
    const bool quoted = !t.empty() && t.front() == '"';
    if (anchor < 0 && !t.empty()) {
        double c = std::cos(3.14159 * angle / 180.0), s = std::sin(3.14159 * angle / 180.0);
        if (std::fabs(3.14159 * angle / 180.0) < 0.01) {
            c = 1.0;
            s = 0.0;
        }
        const double Y = d.charHeight, tw = d.charWidth;
        const double n = LENGTH_S(t) - (quoted ? 2 : 0);
        const double u = n * tw;
        static constexpr double kAlong[10] = {0, -0.5, 0, -0.5, -1, -1, -1, -0.5, 0, 0};
        static constexpr double kAcross[10] = {0, -0.5, -1, -1, -1, -0.5, 0, 0, 0, -0.5};
        const auto rot = [&](double p, double q, double& rx, double& ry) {
            rx = p * c - q * s;
            ry = p * s + q * c;
        };
        double ax = 0, ay = 0;
        rot(kAlong[a] * u, kAcross[a] * Y, ax, ay);
        ax += x;
        ay += y;
        std::array<double, 5> bx{}, by{};
        const double px[4] = {-0.2 * tw, u + 0.2 * tw, u + 0.2 * tw, -0.2 * tw};
        const double py[4] = {-0.2 * Y, -0.2 * Y, 1.2 * Y, 1.2 * Y};
        for (int k = 0; k < 4; ++k) {
            double rx = 0, ry = 0;
            rot(px[k], py[k], rx, ry);
            bx[static_cast<size_t>(k)] = ax + rx;
            by[static_cast<size_t>(k)] = ay + ry;
        }
        bx[4] = bx[0];
        by[4] = by[0];
        GRECOL(d.background);
        path(bx, by, 5);
        put("cp fl");
    }
    put("/dx " + num(0.25 * d.charHeight) + " def");
    put("/dy " + num(0.25 * d.charWidth) + " def");
    if (t.empty() || failed()) return;
    std::string shown;
    GRETXTDT(quoted && t.size() >= 2 ? t.substr(1, t.size() - 2) : (quoted ? std::string_view{} : t), shown);
    GRECOL(colour);
    put(d.clipping ? clipRectangle() : std::string("gs"));
    put("0 0 mt (" + shown + ") dup true charpath pathbbox np");
    static constexpr const char* kFirst[10] = {"",
                                               "2 div neg exch",
                                               "neg dy sub exch",
                                               "neg dy sub exch",
                                               "neg dy sub exch",
                                               "2 div neg exch",
                                               "pop dy exch",
                                               "pop dy exch",
                                               "pop dy exch",
                                               "2 div neg exch"};
    static constexpr const char* kSecond[10] = {"",
                                                "2 div neg exch",
                                                "pop dx exch",
                                                "2 div neg exch",
                                                "neg dx sub exch",
                                                "neg dx sub exch",
                                                "neg dx sub exch",
                                                "2 div neg exch",
                                                "pop dx exch",
                                                "pop dx exch"};
    put(kFirst[a]);
    put(kSecond[a]);
    put(xy(x, y) + " mt " + num(angle) + " rotate rmoveto pop pop show");
    put("gr");
    // Along: centred (1, 3, 7), after dx (2, 8, 9) or before it (4, 5, 6);
    // across: centred (1, 5, 9), below dy (2, 3, 4) or above it (6, 7, 8).
    static constexpr int kAlongKind[10] = {0, 0, 1, 0, -1, -1, -1, 0, 1, 1};
    static constexpr int kAcrossKind[10] = {0, 0, -1, -1, -1, 0, 1, 1, 1, 0};
    textInked(x, y, d.charHeight, static_cast<double>(LENGTH_S(t) - (quoted ? 2 : 0)), kAlongKind[a],
              0.25 * d.charHeight, kAcrossKind[a], 0.25 * d.charWidth, angle, d.clipping);
}

namespace {

struct PixelWork {
    std::vector<double> x, y;
};
PixelWork g_pixels;

void writePixels(std::span<double> x, std::span<double> y, int32_t n, int32_t colour) {
    const TLV::DrawingState& d = TLV::DRAW;
    if (failed() || n < 1) return;
    const TLV::WorldWindow& p = d.plan;
    const double extent = std::max(p.xmax - p.xmin, p.ymax - p.ymin);
    int w = 7;
    if (extent > 999999) {
        w = 10;
    } else if (extent > 99999) {
        w = 9;
    } else if (extent >= 9999 || EPSSET.rasterCell > 0.75f) {
        w = 8;
    }
    TLV::GRASORT(x, y, n);
    const double cell = EPSSET.rasterCell;
    for (int32_t i = 0; i + 1 < n; ++i) {
        const auto a = static_cast<size_t>(i);
        if (x[a] < -5.0e37) continue;
        for (int32_t j = i + 1; j < n; ++j) {
            const auto b = static_cast<size_t>(j);
            if (x[b] < -5.0e37) continue;
            if (!(std::fabs(x[b] - x[a]) < cell)) break;
            if (std::fabs(y[b] - y[a]) < cell) x[b] = -1.0e38;
        }
    }
    std::vector<std::pair<double, double>> kept;
    for (int32_t i = 0; i < n; ++i) {
        const auto a = static_cast<size_t>(i);
        if (x[a] < -5.0e37) continue;
        if (x[a] > p.xmin && x[a] < p.xmax && y[a] > p.ymin && y[a] < p.ymax) kept.emplace_back(x[a], y[a]);
    }
    if (kept.empty()) return;
    GRECOL(colour);
    width(0);
    // A dot is a cross of 0.1 units each way.
    for (const auto& [px, py] : kept) inked(px - 0.1 - reach(), py - 0.1 - reach(), px + 0.1 + reach(), py + 0.1 + reach(), false);
    std::string line;
    char buffer[64];
    for (size_t k = 0; k < kept.size(); ++k) {
        std::snprintf(buffer, sizeof buffer, "%*.1f%*.1f Pix", w, kept[k].first - p.xmin, w,
                      kept[k].second - p.ymin);
        line += buffer;
        if (k % 10 == 9 || k + 1 == kept.size()) {
            put(line);
            line.clear();
        }
    }
    width(1);
}

}  // namespace

void GREPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour) {
    n = count(x, y, n);
    g_pixels.x.assign(x.begin(), x.begin() + n);
    g_pixels.y.assign(y.begin(), y.begin() + n);
    writePixels(g_pixels.x, g_pixels.y, n, colour);
}

void GREPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour) {
    if (n < 2) return;
    g_pixels.x.resize(static_cast<size_t>(n));
    g_pixels.y.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(n - 1);
        g_pixels.x[static_cast<size_t>(i)] = x[0] + (x[1] - x[0]) * f;
        g_pixels.y[static_cast<size_t>(i)] = y[0] + (y[1] - y[0]) * f;
    }
    writePixels(g_pixels.x, g_pixels.y, n, colour);
}

}  // namespace PLOTDEV
