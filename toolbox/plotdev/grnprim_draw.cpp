// The DGN device's drawing operations: which elements each operation
// writes, with their coordinates, range, level and symbology.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grahatch.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "grnprim.h"
#include "toolbox/graphics/isosymb.h"
#include "plotdev_common.h"

namespace PLOTDEV {

namespace {

// Turns plot operations into DGN elements. Lines, areas, symbols and texts first pass writable(),
// then have their points converted to DGN coordinates; beginHeader clears the shared header in
// DGNDEV, setRange and the word counts fill it, and a WRIT function writes it with the data.
// Markers, hatched areas, circles and rectangles are built from these same operations. Colour and
// weight stay in DGNDEV between calls, so an operation leaves its own for the next one. The first
// failure, in a conversion or a writer, sets the device status, after which no further element is
// started.
bool g_rasterShown = false;

// Vertices of one line string: 95 new points after the first piece's 96.
constexpr int32_t kPieceStep = 95;
// Points of the largest shape; more become a complex shape.
constexpr int32_t kShapePoints = 97;

// Whether the current layer is written and the device has not failed.
bool writable() {
    const DgnDevice& d = DGNDEV;
    if (!d.open || d.status != 0) return false;
    // A layer that is not written has level 0, so its elements are dropped silently and the device
    // stays in order.
    return dgnLevel(TLV::DRAW.plotLayers.current) > 0;
}

// Limits n to what both spans hold: a negative count becomes 0 and one beyond the shorter span is
// cut to it, so the loops and copies that follow stay inside the data.
int32_t pointCount(std::span<const double> x, std::span<const double> y, int32_t n) {
    return std::clamp<int32_t>(n, 0, static_cast<int32_t>(std::min(x.size(), y.size())));
}

// The points in DGN coordinates; false after a point outside the file.
bool convert(std::span<const double> x, std::span<const double> y, int32_t n, std::vector<int32_t>& X,
             std::vector<int32_t>& Y) {
    X.resize(static_cast<size_t>(n));
    Y.resize(static_cast<size_t>(n));
    // toDgn has already shown its message and failed the device when it returns false, so callers
    // simply return; X and Y are then only partly filled.
    for (size_t k = 0; k < static_cast<size_t>(n); ++k)
        if (!toDgn(x[k], y[k], X[k], Y[k])) return false;
    return true;
}

// The header for the points first .. first + n - 1: their range widened by
// a tenth of the scale, the z range from the elevation (or 0).
void setRange(const std::vector<int32_t>& X, const std::vector<int32_t>& Y, size_t first, size_t n, bool zeroZ) {
    DgnDevice& d = DGNDEV;
    // Needs n of at least 1. The extremes are held in 64 bits because widening a point near the
    // 32-bit limit would otherwise overflow; the clamp below brings them back.
    int64_t x0 = X[first], x1 = X[first], y0 = Y[first], y1 = Y[first];
    for (size_t k = first; k < first + n; ++k) {
        x0 = std::min<int64_t>(x0, X[k]);
        x1 = std::max<int64_t>(x1, X[k]);
        y0 = std::min<int64_t>(y0, Y[k]);
        y1 = std::max<int64_t>(y1, Y[k]);
    }
    // The scale loses its fraction and the division is a whole-number one: a scale of 100 widens x
    // from 500..900 to 490..910, while a scale below 10 adds nothing.
    const int64_t L = static_cast<int64_t>(d.scale) / 10;
    const auto c = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int32_t z = zeroZ ? 0 : elevationUnits();
    d.header.range = {c(x0 - L), c(y0 - L), z, c(x1 + L), c(y1 + L), z};
}

// A fresh header of the type on the current layer's level.
void beginHeader(int32_t type) {
    DgnDevice& d = DGNDEV;
    // Every field goes back to its default, so no flag, weight or style of the previous element
    // carries over. It must therefore run before setRange and before any other header value is
    // set.
    d.header = DgnElementHeader{};
    d.header.type = type;
    d.header.level = dgnLevel(TLV::DRAW.plotLayers.current);
    d.header.isNew = true;
}

// Makes a writer's failure permanent: any positive status becomes 4 in the device, which
// writable() and the piece loops test. Zero and negative values change nothing.
void failed(int32_t status) {
    if (status > 0) DGNDEV.status = 4;
}

// Words of a line string of n points (header included).
int32_t lineStringWords(int32_t n) {
    // A point takes two 32-bit coordinates, or three in a 3D file, at two words each. In 2D, 95
    // points need 19 + 380 = 399 words.
    return 19 + (DGNDEV.threeD ? 6 : 4) * n;
}

// Cuts n points into the pieces of line strings: each calls piece(first,
// count) with 0-based first; consecutive pieces share a point.
template <typename F>
int32_t forPieces(int32_t n, F piece) {
    int32_t pieces = 0;
    for (int32_t i = 1;; i += kPieceStep) {
        // From the second piece on, the start steps back one point so that the pieces join without
        // a gap. For 200 points the pieces are 1..95, 95..190 and 190..200.
        const int32_t start = i == 1 ? 1 : i - 1;
        int32_t end = std::min(i + kPieceStep - 1, n);
        // A single point left over is taken into this piece instead of forming a two-point piece
        // of its own: 191 points give 1..95 and 95..191. A piece therefore has at most 97 points.
        if (end == n - 1) end = n;
        piece(static_cast<size_t>(start - 1), static_cast<size_t>(end - start + 1));
        ++pieces;
        if (end >= n) break;
    }
    return pieces;
}

// Writes one piece, either as a free line string with the current weight and the given style, or
// as a component of a complex shape, which has the complex bit, weight 1, style 0 and a z range of
// 0. It does not test the layer or the device status; the callers do.
void writeLineString(const std::vector<int32_t>& X, const std::vector<int32_t>& Y, size_t first, size_t n,
                     bool component, int32_t style) {
    DgnDevice& d = DGNDEV;
    beginHeader(4);
    setRange(X, Y, first, n, component);
    const auto count = static_cast<int32_t>(n);
    // The count leaves out the element's first two words, and the attribute index is 14 less
    // again: 95 points in 2D give 397 and 383.
    d.header.wordsToFollow = lineStringWords(count) - 2;
    d.header.attributeIndex = d.header.wordsToFollow - 14;
    d.header.colour = d.colour;
    if (component) {
        d.header.complexBit = 1;
        d.header.weight = 1;
    } else {
        d.header.holeSolid = true;
        d.header.weight = d.weight;
        d.header.style = style;
    }
    int32_t status = 0;
    WRITPOLY(std::span<const int32_t>(X).subspan(first, n), std::span<const int32_t>(Y).subspan(first, n), count, 0,
             false, status);
    failed(status);
}

// The points of a circle: 180 points at 2, 4, ..., 360 degrees.
void circle(double x, double y, double r, std::vector<double>& cx, std::vector<double>& cy) {
    cx.clear();
    cy.clear();
    for (int k = 1; k <= 180; ++k) {
        const double a = 2.0 * k * 3.14159 / 180.0;
        cx.push_back(x + r * std::cos(a));
        cy.push_back(y + r * std::sin(a));
    }
}

// Closes the outline by repeating the first point, unless the last already equals it exactly, and
// passes it to GRNAREA in the current colour. Fewer than three points draw nothing; n must not
// exceed either span.
void closedArea(std::span<const double> x, std::span<const double> y, int32_t n) {
    if (n < 3) return;
    std::vector<double> cx(x.begin(), x.begin() + n), cy(y.begin(), y.begin() + n);
    if (cx.front() != cx.back() || cy.front() != cy.back()) {
        cx.push_back(cx.front());
        cy.push_back(cy.front());
    }
    GRNAREA(cx, cy, static_cast<int32_t>(cx.size()));
}

// Hatches 1 to 4 are single patterns, 5 combines 1 and 2, and 6 combines 3 and 4; any other value
// draws nothing. Each pattern works on a fresh copy of the points, so one pass cannot disturb the
// next.
void hatchLines(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t hatch) {
    std::vector<int32_t> patterns;
    if (hatch >= 1 && hatch <= 4) patterns = {hatch};
    if (hatch == 5) patterns = {1, 2};
    if (hatch == 6) patterns = {3, 4};
    for (const int32_t p : patterns) {
        std::vector<double> hx(x.begin(), x.begin() + n), hy(y.begin(), y.begin() + n);
        TLV::GRAPFLU(hx, hy, n, colour, p);
    }
}

// Without clipping nothing counts as outside. With strict a point on the plan's border is outside,
// as for markers; otherwise the border belongs to the plan, as for symbols and texts.
bool outsidePlan(double x, double y, bool strict) {
    if (!TLV::DRAW.clipping) return false;
    const TLV::WorldWindow& p = TLV::DRAW.plan;
    if (strict) return !(x > p.xmin && x < p.xmax && y > p.ymin && y < p.ymax);
    return x < p.xmin || x > p.xmax || y < p.ymin || y > p.ymax;
}

void symbolOutline(int32_t symbol, double x, double y, float size) {
    std::array<double, TLV::kSymbolPoints> sx{}, sy{};
    int32_t n = 0;
    TLV::ISOSYMB(symbol, x, y, size, sx, sy, n);
    if (n >= 2) GRNPOLY(sx, sy, n, 1);
}

// Writes one text element at the start point (world units).
void textElement(double sx, double sy, float height, float width, float angle, int32_t alignment,
                 std::string_view text, int32_t colour) {
    DgnDevice& d = DGNDEV;
    if (!writable()) return;
    const auto chars = static_cast<int32_t>(std::min<size_t>(trimmed(text).size(), 255));
    // The range is a square reaching the full text length to each side of the start, so it does
    // not depend on angle or alignment: 10 characters of width 2 reach 20 world units each way.
    const double e = static_cast<double>(static_cast<float>(chars) * width);
    std::vector<int32_t> X, Y;
    const double xs[2] = {sx - e, sx + e}, ys[2] = {sy - e, sy + e};
    int32_t ox = 0, oy = 0;
    if (!convert(xs, ys, 2, X, Y) || !toDgn(sx, sy, ox, oy)) return;
    beginHeader(17);
    setRange(X, Y, 0, 2, false);
    // Two characters share a word and an odd last one takes a word of its own: 5 characters need 3
    // words, giving 31 words to follow in 2D.
    d.header.wordsToFollow = (chars + 1) / 2 + (d.threeD ? 36 : 28);
    d.header.attributeIndex = d.header.wordsToFollow - 14;
    d.colour = dgnColour(colour);
    TLV::DRAW.currentColour = d.colour;
    d.header.colour = d.colour;
    int32_t status = 0;
    WRITTEXT(ox, oy, height, width, angle, alignment, text, status);
    failed(status);
}

}  // namespace

// The current colour in the drawing state holds the DGN colour index here, not the program's
// colour number.
void GRNCOL(int32_t colour) {
    DGNDEV.colour = dgnColour(colour);
    TLV::DRAW.currentColour = DGNDEV.colour;
}

void GRNLPW(float width) {
    // Rounds to the nearest whole width and takes one off, never going below 0: width 1 gives
    // weight 0, 2.4 gives 1 and 2.5 gives 2.
    DGNDEV.weight = std::max(0, static_cast<int32_t>(width - 0.5f));
}

// The width is six sevenths of the height. The height set here also sizes the markers of GRNMAR,
// and both values size the texts of GRNTXTP.
void GRNTXTH(float height) {
    TLV::DRAW.charHeight = height;
    TLV::DRAW.charWidth = height * 0.8571428f;
}

void GRNPOLY(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind) {
    n = pointCount(x, y, n);
    // A polyline starting beyond 1e12 is skipped here, before the conversion, where a point
    // outside the file would fail the whole device.
    if (n < 2 || std::fabs(x[0]) > 1.0e12 || !writable()) return;
    std::vector<int32_t> X, Y;
    if (!convert(x, y, n, X, Y)) return;
    DgnDevice& d = DGNDEV;
    const int32_t style = lineKind == 1 ? 0 : 3;
    if (n == 2) {
        beginHeader(3);
        setRange(X, Y, 0, 2, false);
        // A line has no point count word, so its 2D element is 18 + 8 = 26 words long, of which 24
        // follow the first two.
        d.header.wordsToFollow = d.threeD ? 28 : 24;
        d.header.attributeIndex = d.header.wordsToFollow - 14;
        d.header.colour = d.colour;
        d.header.weight = d.weight;
        d.header.style = style;
        const int32_t lx[2] = {X[0], X[1]}, ly[2] = {Y[0], Y[1]};
        int32_t status = 0;
        WRITLINE(lx, ly, status);
        failed(status);
        return;
    }
    forPieces(n, [&](size_t first, size_t count) {
        // A failed piece sets the device status, and the remaining pieces are then passed over.
        if (d.status == 0) writeLineString(X, Y, first, count, false, style);
    });
}

void GRNAREA(std::span<const double> x, std::span<const double> y, int32_t n) {
    n = pointCount(x, y, n);
    if (n < 2 || !writable()) return;
    std::vector<int32_t> X, Y;
    if (!convert(x, y, n, X, Y)) return;
    DgnDevice& d = DGNDEV;
    const int32_t perPoint = d.threeD ? 6 : 4;
    int32_t status = 0;
    if (n <= kShapePoints) {
        beginHeader(6);
        setRange(X, Y, 0, static_cast<size_t>(n), true);
        // Eight words more than a plain line string of n points, for the attribute data after the
        // points; the attribute index still marks the end of the points. A rectangle of 5 points
        // in 2D gives 45 and 23.
        d.header.wordsToFollow = perPoint * n + 25;
        d.header.attributeIndex = perPoint * n + 3;
        d.header.attributes = true;
        d.header.colour = d.colour;
        WRITPOLY(X, Y, n, d.colour, true, status);
        failed(status);
        return;
    }
    beginHeader(14);
    setRange(X, Y, 0, static_cast<size_t>(n), true);
    d.header.wordsToFollow = 30;
    d.header.attributeIndex = 8;
    d.header.attributes = true;
    d.header.weight = 1;
    d.header.colour = d.colour;
    int32_t position = 0;
    // The total length and component count are not known until the pieces are written, so the
    // header goes out first and its position is kept for the two putWord calls.
    WRITKOMP(d.colour, true, position, status);
    if (status != 0) return failed(status);
    // The header's words after its word 18, then every component.
    int32_t total = 32 - 19;
    const int32_t components = forPieces(n, [&](size_t first, size_t count) {
        if (d.status != 0) return;
        writeLineString(X, Y, first, count, true, 0);
        total += lineStringWords(static_cast<int32_t>(count));
    });
    if (d.status != 0) return;
    // Reached only when every component was written. For 200 points in 2D the pieces take 399, 403
    // and 63 words, so the total is 13 + 865 = 878 with 3 components.
    putWord(position, total);
    putWord(position + 1, components);
}

void GRNPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
            int32_t hatch) {
    n = pointCount(x, y, n);
    DgnDevice& d = DGNDEV;
    if (hatch == 0) {
        int32_t code = colour;
        const int32_t m = std::abs(shade);
        // A shade of 2 to 99 on a basic colour picks an entry from that colour's shades: colour 2
        // with shade 45 gives 20 + 54 / 10 = 25. The sign of the shade has no effect on a solid
        // fill.
        if (colour >= 1 && colour <= 8 && m >= 2 && m <= 99) code = colour * 10 + (m + 9) / 10;
        if (code > TLV::DRAW.colourLimit) code = colour;
        if (n < 3) return;
        d.colour = dgnColour(code);
        closedArea(x, y, n);
        return;
    }
    // With a hatch, a negative shade asks for a background fill; it is written ahead of the hatch
    // lines and the outline.
    if (shade < 0 && n >= 3) {
        d.colour = dgnColour(TLV::DRAW.background);
        closedArea(x, y, n);
    }
    hatchLines(x, y, n, colour, hatch);
    // Set after the hatching, so that no colour or weight left by the hatch lines reaches the
    // outline. The weight stays 0 after the call.
    d.weight = 0;
    d.colour = dgnColour(colour);
    if (n < 2) return;
    GRNPOLY(x, y, n, 1);
    const auto last = static_cast<size_t>(n - 1);
    // An open outline gets its closing side as a separate line element.
    if (x[0] != x[last] || y[0] != y[last]) {
        const double lx[2] = {x[0], x[last]}, ly[2] = {y[0], y[last]};
        GRNPOLY(lx, ly, 2, 1);
    }
}

// Takes any two opposite corners; sorting them gives a rectangle that is already closed, so it
// goes to GRNAREA without closedArea.
void GRNFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t hatch) {
    const double x0 = std::min(x[0], x[1]), x1 = std::max(x[0], x[1]);
    const double y0 = std::min(y[0], y[1]), y1 = std::max(y[0], y[1]);
    const double rx[5] = {x0, x1, x1, x0, x0}, ry[5] = {y0, y0, y1, y1, y0};
    DgnDevice& d = DGNDEV;
    if (hatch == 0) {
        d.colour = dgnColour(colour);
        GRNAREA(rx, ry, 5);
        return;
    }
    hatchLines(rx, ry, 5, colour, hatch);
    d.weight = 0;
    d.colour = dgnColour(colour);
    GRNPOLY(rx, ry, 5, 1);
}

void GRNMAR(double x, double y, int32_t kind, int32_t colour) {
    // Kinds above 8 are drawn as the star of kind 3; kinds below 1 draw nothing.
    if (kind > 8) kind = 3;
    if (kind < 1 || outsidePlan(x, y, true)) return;
    DgnDevice& d = DGNDEV;
    d.colour = dgnColour(colour);
    const double h = TLV::DRAW.charHeight;
    std::vector<double> cx, cy;
    const auto cross = [&](double r) {
        const double ax[2] = {x - r, x + r}, ay[2] = {y - r, y + r};
        const double bx[2] = {x - r, x + r}, by[2] = {y + r, y - r};
        GRNPOLY(ax, ay, 2, 1);
        GRNPOLY(bx, by, 2, 1);
    };
    switch (kind) {
        case 1:
            circle(x, y, h / 25.0, cx, cy);
            GRNAREA(cx, cy, static_cast<int32_t>(cx.size()));
            break;
        case 2:
            symbolOutline(0, x, y, static_cast<float>(h));
            break;
        case 3:
            // A plus sign with its diagonal cross (the star of the other
            // plot devices).
            symbolOutline(0, x, y, static_cast<float>(h));
            // The factor comes to one half: with a character height of 4 the diagonals run from 2
            // below to 2 above the centre in both x and y.
            cross(h * 0.7071067811865476 / std::sqrt(2.0));
            break;
        case 4:
            circle(x, y, h, cx, cy);
            // The circle is closed: its last point at 360 degrees meets the
            // first at 2 degrees.
            cx.push_back(cx.front());
            cy.push_back(cy.front());
            GRNPOLY(cx, cy, static_cast<int32_t>(cx.size()), 1);
            break;
        case 5:
            cross(h * 0.7071067811865476 / std::sqrt(2.0));
            break;
        case 6: {
            const double dx[5] = {x - h, x, x + h, x, x - h}, dy[5] = {y, y + h, y, y - h, y};
            GRNPOLY(dx, dy, 5, 1);
            break;
        }
        case 7:
            symbolOutline(0, x, y, static_cast<float>(h / 5.0));
            break;
        case 8:
            cross(h / 5.0);
            break;
        default:
            break;
    }
}

void GRNSYMB(double x, double y, int32_t symbol, float size, int32_t colour) {
    if (outsidePlan(x, y, false)) return;
    std::array<double, TLV::kSymbolPoints> sx{}, sy{};
    int32_t n = 0;
    TLV::ISOSYMB(symbol, x, y, size, sx, sy, n);
    // An empty symbol returns before the current colour is changed.
    if (n <= 0) return;
    DGNDEV.colour = dgnColour(colour);
    if (TLV::filledSymbol(symbol)) {
        closedArea(sx, sy, n);
        return;
    }
    GRNPOLY(sx, sy, n, 1);
}

void GRNTXTP(double x, double y, float angle, int32_t alignment, std::string_view text, int32_t colour) {
    std::string t = FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(text));
    if (t.empty()) return;
    // The limit of 128 characters applies before the quotes are removed, so they count towards it.
    if (t.size() > 128) t.resize(128);
    t = PLOTDEV::unquoted(t);
    const TLV::DrawingState& s = TLV::DRAW;
    const float H = s.charHeight, W = s.charWidth;
    const float a = angle * 3.14159f / 180.0f;
    // Angles under 0.01 radians, about 0.57 degrees, count as level for the start point and the
    // background box.
    const double sn = std::fabs(a) < 0.01f ? 0.0 : std::sin(static_cast<double>(a));
    const double cs = std::fabs(a) < 0.01f ? 1.0 : std::cos(static_cast<double>(a));
    const auto chars = static_cast<int32_t>(trimmed(t).size());
    // The fraction of the length is dropped: 7 characters of width 1.5 count as 10 world units,
    // not 10.5, in the alignment and the box.
    const double L = std::trunc(static_cast<double>(static_cast<float>(chars) * W));
    static constexpr double kAlong[9] = {-0.5, 0.0, -0.5, -1.0, -1.0, -1.0, -0.5, 0.0, 0.0};
    static constexpr double kAcross[9] = {-0.5, -1.0, -1.0, -1.0, -0.5, 0.0, 0.0, 0.0, -0.5};
    const int32_t code = std::abs(alignment);
    double sx = 0.0, sy = 0.0;
    if (code >= 1 && code <= 9) {
        // The tables give the shift from the alignment point to the text's lower left start, in
        // text lengths and heights: code 1 centres the text, and 2 to 9 run clockwise from its
        // upper left. Code 4 with length 10, height 2 and no rotation starts at (x - 10, y - 2).
        const double along = kAlong[code - 1] * L, across = kAcross[code - 1] * static_cast<double>(H);
        sx = x + along * cs - across * sn;
        sy = y + along * sn + across * cs;
    }
    // A negative alignment asks for a background box, reaching 0.2 of a character beyond the text
    // on each side and turned with it. It is written before the text, which then sets its own
    // colour.
    if (alignment < 0 && s.textBackground && writable()) {
        const double w = W, h = H;
        const double bx0 = -0.2 * w, bx1 = L + 0.2 * w, by0 = -0.2 * h, by1 = 1.2 * h;
        const double ux[5] = {bx0, bx1, bx1, bx0, bx0}, uy[5] = {by0, by0, by1, by1, by0};
        std::array<double, 5> px{}, py{};
        for (size_t k = 0; k < 5; ++k) {
            px[k] = sx + ux[k] * cs - uy[k] * sn;
            py[k] = sy + ux[k] * sn + uy[k] * cs;
        }
        TLV::GRAPFL(px, py, 5, s.background, 1, 0);
    }
    // The start point decides here, not the alignment point the caller gave.
    if (outsidePlan(sx, sy, false)) return;
    textElement(sx, sy, H, W, a, code, t, colour);
}

// The point is the text's start as it stands, with no shift for the alignment, and the angle
// passes through unconverted, whereas GRNTXTP turns degrees into radians first.
void GRNTXT(double x, double y, float height, float width, float angle, int32_t alignment, char c, int32_t colour) {
    if (outsidePlan(x, y, false)) return;
    textElement(x, y, height, width, angle, alignment, std::string_view(&c, 1), colour);
}

// Shares its flag with GRNPIXEP, so the two together show one message until resetDgnRaster clears
// it.
void GRNPIXEL() {
    informOnce(g_rasterShown, "Tiff ignored (DGN-output)", "Tiffs werden bei der DGN-Ausgabe ignoriert");
}

void GRNPIXEP(int32_t /*n*/, std::span<const double, 2> /*x*/, std::span<const double, 2> /*y*/,
              int32_t /*colour*/) {
    informOnce(g_rasterShown, "Tiff ignored (DGN-output)", "Tiffs werden bei der DGN-Ausgabe ignoriert");
}

void GRNKREIS(double x, double y, float radius, bool filled) {
    std::vector<double> cx, cy;
    circle(x, y, radius, cx, cy);
    if (filled) return GRNAREA(cx, cy, static_cast<int32_t>(cx.size()));
    GRNPOLY(cx, cy, static_cast<int32_t>(cx.size()), 1);
}

// Fewer than three points leave the current colour unchanged as well.
void GRNPSH(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour) {
    n = pointCount(x, y, n);
    if (n <= 2) return;
    DGNDEV.colour = dgnColour(colour);
    closedArea(x, y, n);
}

// Shade codes in GRNPFL reach at most 8 * 10 + 10 = 90, so under this limit none of them falls
// back to the plain colour.
void GRNSETCL() {
    TLV::DRAW.background = 90;
    TLV::DRAW.colourLimit = 255;
}

void resetDgnRaster() {
    g_rasterShown = false;
}

}  // namespace PLOTDEV
