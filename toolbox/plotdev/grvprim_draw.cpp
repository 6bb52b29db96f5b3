// The ArcView text device's drawing operations: settings recorded in the
// object attributes, and lines, areas and points written as objects of the
// current layer.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "grvprim.h"
#include "toolbox/graphics/isosymb.h"
#include "plotdev_common.h"

namespace PLOTDEV {

namespace {

bool g_rasterShown = false;

int32_t count(std::span<const double> x, std::span<const double> y, int32_t n) {
    return std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
}

// Whether a point lies outside the clip window while clipping is on.
bool clippedAway(double x, double y) {
    const TLV::DrawingState& s = TLV::DRAW;
    return s.clipping && (x < s.plan.xmin || x > s.plan.xmax || y < s.plan.ymin || y > s.plan.ymax);
}

// The outline of a map symbol around (x, y): the symbol routine works
// relative to the clip window's lower-left corner.
int32_t outline(int32_t symbol, double x, double y, float size, std::array<double, TLV::kSymbolPoints>& ox,
                std::array<double, TLV::kSymbolPoints>& oy) {
    const TLV::WorldWindow& w = TLV::DRAW.plan;
    int32_t n = 0;
    TLV::ISOSYMB(symbol, x - w.xmin, y - w.ymin, size, ox, oy, n);
    n = std::clamp(n, 0, TLV::kSymbolPoints);
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        ox[i] += w.xmin;
        oy[i] += w.ymin;
    }
    return n;
}

// Writes an outline as a line or an area with fill pattern and mode 0; the
// fill pattern is restored afterwards, the fill mode stays 0.
void writeOutline(bool area, const std::array<double, TLV::kSymbolPoints>& ox,
                  const std::array<double, TLV::kSymbolPoints>& oy, int32_t n) {
    ArcObject& o = ARCDEV.object;
    const int32_t pattern = o.fillPattern;
    o.fillPattern = 0;
    o.fillMode = 0;
    if (area) {
        GRVPG(n, ox, oy);
    } else if (n >= 2) {
        GRVPL(n, ox, oy);
    }
    o.fillPattern = pattern;
}

// Runs the stroke text with the text attribute filled from the text when
// it is blank, and blank again afterwards.
template <class Draw>
void withText(std::string_view text, Draw draw) {
    ArcObject& o = ARCDEV.object;
    const bool fill = FIXEDTEXT::trimRight(o.text).empty();
    if (fill) o.text = FIXEDTEXT::fit(text, std::max<size_t>(32, FIXEDTEXT::trimRight(text).size()));
    draw();
    if (fill) o.text = std::string(32, ' ');
}

}  // namespace

void GRVCOL(int32_t colour) {
    ARCDEV.object.colour = colour;
}

void GRVLPW(float width) {
    TLV::DRAW.lineWidth = static_cast<int32_t>(width + 0.5f);
}

void GRVTXTH(float height) {
    TLV::DRAW.charHeight = height;
    TLV::DRAW.charWidth = height * 0.8571428f;
}

void GRVTXTDT(std::string_view in, std::string& out) {
    // The text files take the text as it is.
    out = out.empty() ? std::string(in) : FIXEDTEXT::fit(in, out.size());
}

void GRVPL(int32_t n, std::span<const double> x, std::span<const double> y) {
    writeArcObject(kArcLines, x, y, count(x, y, n));
}

void GRVPLU(int32_t n, std::span<const double> x, std::span<const double> y) {
    // The dash pattern has no place in the record: a solid line.
    GRVPL(n, x, y);
}

void GRVPG(int32_t n, std::span<const double> x, std::span<const double> y) {
    writeArcObject(kArcAreas, x, y, count(x, y, n));
}

void GRVPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t pattern,
            int32_t mode) {
    ArcObject& o = ARCDEV.object;
    o.colour = colour;
    o.fillPattern = pattern;
    o.fillMode = mode;
    n = count(x, y, n);
    if (n < 3) return;
    // The ring runs with the first point left of or below the second, and
    // closed (a copy: the caller's points stay as they are).
    std::vector<double> px(x.begin(), x.begin() + n), py(y.begin(), y.begin() + n);
    if (px[0] >= px[1] && py[0] >= py[1]) {
        std::reverse(px.begin(), px.end());
        std::reverse(py.begin(), py.end());
    }
    if (px.front() != px.back() || py.front() != py.back()) {
        px.push_back(px.front());
        py.push_back(py.front());
    }
    GRVPG(static_cast<int32_t>(px.size()), px, py);
}

void GRVFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t mode) {
    ArcObject& o = ARCDEV.object;
    o.colour = colour;
    o.fillMode = mode;
    o.fillPattern = 0;
    const double x0 = std::min(x[0], x[1]), x1 = std::max(x[0], x[1]);
    const double y0 = std::min(y[0], y[1]), y1 = std::max(y[0], y[1]);
    const std::array<double, 5> px{x0, x1, x1, x0, x0}, py{y0, y0, y1, y1, y0};
    writeArcObject(kArcAreas, px, py, 5);
}

void GRVPP(double x, double y) {
    const std::array<double, 1> px{x}, py{y};
    writeArcObject(kArcPoints, px, py, 1);
}

void GRVMAR(double x, double y, int32_t kind, int32_t colour) {
    ARCDEV.object.colour = colour;
    const double h = TLV::DRAW.charHeight;
    std::array<double, TLV::kSymbolPoints> ox{}, oy{};
    const auto symbolOutline = [&](int32_t symbol, double size) {
        if (clippedAway(x, y)) return;
        const int32_t n = outline(symbol, x, y, static_cast<float>(size), ox, oy);
        writeOutline(false, ox, oy, n);
    };
    const auto cross = [&](double d, bool risingFirst) {
        const std::array<double, 2> fx{x - d, x + d}, fy{y + d, y - d}, rx{x - d, x + d}, ry{y - d, y + d};
        if (risingFirst) GRVPL(2, rx, ry);
        GRVPL(2, fx, fy);
        if (!risingFirst) GRVPL(2, rx, ry);
    };
    switch (kind) {
        case 1:
            return symbolOutline(0, h / 25.0);
        case 2:
            return symbolOutline(0, h);
        case 3:
            return symbolOutline(9, h);
        case 4:
            return symbolOutline(1, h);
        case 5:
            return cross(h * 0.7071067811865476, false);
        case 6: {
            const std::array<double, 5> px{x - h, x, x + h, x, x - h}, py{y, y + h, y, y - h, y};
            return GRVPL(5, px, py);
        }
        case 7:
            return symbolOutline(0, h / 3.0);
        case 8:
            return cross(h * 0.5, true);
        default:
            return;
    }
}

void GRVSYMB(double x, double y, int32_t symbol, float size, int32_t colour) {
    if (clippedAway(x, y)) return;
    ArcObject& o = ARCDEV.object;
    if (ARCSET.extendedNames && (symbol == -8 || symbol == 10 || symbol == 21)) {
        o.symbol = symbol;
        o.colour = colour;
        return GRVPP(x, y);
    }
    std::array<double, TLV::kSymbolPoints> ox{}, oy{};
    const int32_t n = outline(symbol == 19 ? 10 : symbol, x, y, size, ox, oy);
    o.colour = colour;
    if (n < 1) return;
    writeOutline(symbol == 10 || symbol > 20, ox, oy, n);
}

// Texts are no letter strokes in a GIS: a text is the point of its anchor
// with the text as its attribute, in the layer's point file; a lone
// character is not written.
void GRVTXT(double, double, float, float, float, char, int32_t) {}

void GRVTXTP(double x, double y, float, int32_t, std::string_view text, int32_t colour) {
    if (FIXEDTEXT::trimRight(text).empty() || clippedAway(x, y)) return;
    ArcObject& o = ARCDEV.object;
    const int32_t kept = o.colour, symbol = o.symbol;
    o.colour = colour;
    o.symbol = 0;
    withText(text, [&] { GRVPP(x, y); });
    o.colour = kept;
    o.symbol = symbol;
}

void GRVPIXEL(int32_t, std::span<const double>, std::span<const double>, int32_t) {
    informOnce(g_rasterShown, "Tiff ignored (Arcview-output)", "Tiffs werden bei der Arcview-Ausgabe ignoriert");
}

void GRVPIXEP(int32_t, std::span<const double, 2>, std::span<const double, 2>, int32_t) {
    informOnce(g_rasterShown, "Tiff ignored (Arcview-output)", "Tiffs werden bei der Arcview-Ausgabe ignoriert");
}

void resetArcViewRaster() {
    g_rasterShown = false;
}

}  // namespace PLOTDEV
