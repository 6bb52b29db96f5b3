// The DXF device's drawing operations: entities written group by group
// into the file of the current layer.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grahatch.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "grdprim.h"
#include "toolbox/graphics/isosymb.h"
#include "plotdev_common.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/base/tlv_text.h"
#include "toolbox/util/tlv_triangulate.h"
#include "foundation/base/utilit90.h"

namespace PLOTDEV {

namespace {

// Indexed by the colour number less one: colour 1 gives 18 and colour 90 gives 254. The order of
// the entries is the mapping, so none may be inserted or moved.
constexpr std::array<int32_t, 90> kDxfColours{
    18,  1,   3,   5,   2,   4,   6,   30,  251, 252, 253, 252, 252, 251, 251, 251, 250, 250, 19,  21,
    30,  20,  20,  1,   1,   1,   240, 240, 230, 71,  70,  80,  80,  3,   3,   3,   100, 100, 110, 151,
    150, 160, 160, 5,   5,   5,   180, 180, 190, 51,  70,  60,  60,  2,   2,   2,   40,  40,  30,  131,
    110, 120, 120, 4,   4,   4,   140, 140, 150, 211, 230, 220, 220, 6,   6,   6,   200, 200, 190, 31,
    41,  40,  40,  30,  30,  30,  32,  32,  34,  254};

// Shared by GRDPIXEL and GRDPIXEP, so that the raster message comes once for both together until
// resetDxfRaster clears it.
bool g_rasterShown = false;

// Limits a point count to what both spans hold, and a negative one to 0: n = 5 with 4 x and 6 y
// values gives 4. The public functions pass n through here before they index.
int32_t count(std::span<const double> x, std::span<const double> y, int32_t n) {
    return std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
}

// The offset selects which point of the entity is meant: 0 writes groups 10, 20, 30 and 1 writes
// 11, 21, 31. The height is the device's current elevation, the same for each point of an entity.
void xyz(int32_t offset, double x, double y) {
    GRDWRTD(10 + offset, x);
    GRDWRTD(20 + offset, y);
    GRDWRTD(30 + offset, DXFDEV.elevation);
}

void line(double x1, double y1, double x2, double y2) {
    GRDWRTT(0, "LINE");
    GRDWRTT(8, "");
    GRDWRTI(62, DXFDEV.dxfColour);
    xyz(0, x1, y1);
    xyz(1, x2, y2);
}

// GRDLINE: a LINE, clipped to the plan window while the clipping switch is on.
void clippedLine(double x1, double y1, double x2, double y2) {
    const TLV::DrawingState& s = TLV::DRAW;
    if (!s.clipping) return line(x1, y1, x2, y2);
    const std::array<double, 2> ix{x1, x2}, iy{y1, y2};
    std::array<double, 8> ox{}, oy{};
    // CLIPL returns its count in ox[0] and the points from index 1 on, which is why the line is
    // drawn from elements 1 and 2. A count below 2 means that nothing of the segment is left in
    // the window.
    CLIPL(s.plan.xmin, s.plan.xmax, s.plan.ymin, s.plan.ymax, ix, iy, 2, ox, oy, 8);
    if (static_cast<int32_t>(ox[0]) >= 2) line(ox[1], oy[1], ox[2], oy[2]);
}

// A POLYLINE of the points; closed: group 70 1 and the last point always.
void polyline(std::span<const double> x, std::span<const double> y, int32_t n, const char* type, bool closed) {
    DxfDevice& d = DXFDEV;
    GRDWRTT(0, "POLYLINE");
    GRDWRTT(8, "");
    if (!closed) GRDWRTT(6, type);
    // Value 1 closes the polyline. Value 128 runs the line type pattern on through the vertices,
    // so that dashes do not start afresh at each one.
    GRDWRTI(70, closed ? 1 : 128);
    GRDWRTI(66, 1);
    GRDWRTI(62, d.dxfColour);
    GRDWRTR(40, d.lineWidth);
    GRDWRTR(41, d.lineWidth);
    // The first point is read before the loop, so callers must pass at least one.
    xyz(0, x[0], y[0]);
    double lx = 0, ly = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double px = x[static_cast<size_t>(i)], py = y[static_cast<size_t>(i)];
        const bool last = closed && i == n - 1;
        // A point equal to the one last written is dropped. For the points A, A, B, B an open
        // polyline gets A, B; a closed one gets A, B, B, because its last point is exempt.
        if (i > 0 && !last && px == lx && py == ly) continue;
        GRDWRTT(0, "VERTEX");
        GRDWRTT(8, "");
        xyz(0, px, py);
        lx = px;
        ly = py;
    }
    GRDWRTT(0, "SEQEND");
}

// Takes the corners in order round the outline. DXF wants the third and fourth of a SOLID
// crosswise, hence x[3] before x[2]; written in ring order, a square would come out as a bow tie.
// A triangle is passed by repeating one of its corners.
void solid(const std::array<double, 4>& x, const std::array<double, 4>& y) {
    GRDWRTT(0, "SOLID");
    GRDWRTT(8, "");
    GRDWRTI(62, DXFDEV.dxfColour);
    xyz(0, x[0], y[0]);
    xyz(1, x[1], y[1]);
    xyz(2, x[3], y[3]);
    xyz(3, x[2], y[2]);
}

void circle(double x, double y, double r) {
    GRDWRTT(0, "CIRCLE");
    GRDWRTT(8, "");
    GRDWRTI(62, DXFDEV.dxfColour);
    xyz(0, x, y);
    GRDWRTR(40, static_cast<float>(r));
}

// The angles are whole degrees, and DXF draws the arc counterclockwise from the first to the
// second.
void arc(double x, double y, double r, int32_t from, int32_t to) {
    GRDWRTT(0, "ARC");
    GRDWRTT(8, "");
    GRDWRTI(62, DXFDEV.dxfColour);
    xyz(0, x, y);
    GRDWRTR(40, static_cast<float>(r));
    GRDWRTI(50, from);
    GRDWRTI(51, to);
}

// A colour outside 1..90 is ignored and the previous one stays in force. The two fields are set
// together, as the entities take only dxfColour.
void select(int32_t colour) {
    if (colour < 1 || colour > 90) return;
    DXFDEV.colour = colour;
    DXFDEV.dxfColour = kDxfColours[static_cast<size_t>(colour - 1)];
}

// Turns a base colour 1..8 and a shade, whose sign is ignored, into one of the tints from 11 up.
// Shade 0, a shade beyond the last step or a tint above the colour limit gives the base colour
// back.
int32_t tint(int32_t c, int32_t s) {
    int32_t t = c;
    const int32_t a = std::abs(s);
    if (c == 1 || c == 8) {
        static constexpr int32_t kStep[8] = {0, 1, 3, 4, 5, 6, 7, 8};
        // Steps of 12, rounded up: shade 50 gives k = 5, and colour 1 becomes 10 + 6 = 16. Shades
        // above 84 give k = 8 and leave the colour as it is.
        const int32_t k = (a + 11) / 12;
        if (k >= 1 && k <= 7) t = 10 * c + kStep[k];
    } else if (c >= 2 && c <= 7) {
        // Steps of 20, rounded up, onto the odd tints: shade 50 gives k = 3, and colour 3 becomes
        // 30 + 5 = 35.
        const int32_t k = (a + 19) / 20;
        if (k >= 1 && k <= 5) t = 10 * c + 2 * k - 1;
    }
    return t > TLV::DRAW.colourLimit ? c : t;
}

// GRDPLF: a solid fill as SOLIDs (the last point repeats the first).
void solidFill(std::span<const double> xs, std::span<const double> ys, int32_t n) {
    if (n < 3) return;
    ++DXFDEV.areaCount;
    // Works on copies, since the thinning below removes points. The caller must have limited n to
    // the spans.
    std::vector<double> x(xs.begin(), xs.begin() + n), y(ys.begin(), ys.begin() + n);
    // Removes the middle one of three successive points with the same key coordinate, that is,
    // points along a vertical or horizontal edge. A point already marked starts no new triple, so
    // a run of five keeps its first, third and fifth. The first and last points are never marked,
    // which keeps a closed ring closed.
    const auto thin = [&](const std::vector<double>& key) {
        std::vector<bool> marked(x.size(), false);
        for (size_t i = 0; i + 2 < x.size(); ++i)
            if (!marked[i] && key[i] == key[i + 1] && key[i + 1] == key[i + 2]) marked[i + 1] = true;
        std::vector<double> nx, ny;
        for (size_t i = 0; i < x.size(); ++i)
            if (!marked[i]) {
                nx.push_back(x[i]);
                ny.push_back(y[i]);
            }
        x.swap(nx);
        y.swap(ny);
    };
    // Lists of five points or fewer are left alone, so that a closed rectangle still reaches the
    // test for a single SOLID below. The second call sees the points already thinned by the first.
    if (x.size() > 5) thin(x);
    if (x.size() > 5) thin(y);
    const auto m = static_cast<int32_t>(x.size());
    const auto quad = [&](int32_t a, int32_t b, int32_t c, int32_t e) {
        solid({x[static_cast<size_t>(a)], x[static_cast<size_t>(b)], x[static_cast<size_t>(c)], x[static_cast<size_t>(e)]},
              {y[static_cast<size_t>(a)], y[static_cast<size_t>(b)], y[static_cast<size_t>(c)], y[static_cast<size_t>(e)]});
    };
    if (m == 3) return quad(0, 1, 2, 0);
    if (m == 4) return quad(0, 1, 2, 3);
    if (m == 5 && x[0] == x[4] && y[0] == y[4]) return quad(0, 1, 2, 3);
    // The closing point is not counted as a corner.
    int32_t points = m - 1;
    // A polygon of five corners or more: one SOLID per triangle, those of
    // the centroid included; the outline when it cannot be cut.
    const int32_t maximum = 2 * (points + 1);
    std::vector<int32_t> triangles(static_cast<size_t>(3 * maximum));
    std::vector<std::array<double, 2>> corners;
    int32_t made = 0, status = 0;
    TLV::FLATOTRI(x, y, points, triangles, maximum, made, corners, status);
    // A work area too small for the triangulation has shown its message;
    // the polygon is drawn as its outline below, like one that cannot be cut.
    if (status > 0) made = 0;
    if (made > 0) {
        for (int32_t k = 0; k < made; ++k) {
            // The triangle indices count from 1 and refer to the corner list filled by the
            // triangulation, not to x and y.
            const auto& a = corners[static_cast<size_t>(triangles[static_cast<size_t>(3 * k)] - 1)];
            const auto& b = corners[static_cast<size_t>(triangles[static_cast<size_t>(3 * k + 1)] - 1)];
            const auto& c = corners[static_cast<size_t>(triangles[static_cast<size_t>(3 * k + 2)] - 1)];
            solid({a[0], b[0], c[0], a[0]}, {a[1], b[1], c[1], a[1]});
        }
        return;
    }
    // Set again after the call, so that the next test rests on the polygon's own corner count.
    points = m - 1;
    if (made == 0 && (points == 3 || points == 4)) return points == 3 ? quad(0, 1, 2, 0) : quad(0, 1, 2, 3);
    polyline(x, y, m, "CONTINUOUS", true);
    ++DXFDEV.closedPolygonCount;
}

// Hatches 1 to 4 are single passes, 5 is 1 and 2 crossed, 6 is 3 and 4 crossed; other codes draw
// nothing. The caller must have limited n to the spans.
void hatchLines(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t hatch) {
    std::vector<double> hx(x.begin(), x.begin() + n), hy(y.begin(), y.begin() + n);
    const auto one = [&](int32_t h) {
        // Each pass gets fresh copies, so the second direction of a crossed hatch starts from the
        // same outline as the first.
        std::vector<double> cx = hx, cy = hy;
        TLV::GRAPFLU(cx, cy, n, colour, h);
    };
    if (hatch >= 1 && hatch <= 4) one(hatch);
    if (hatch == 5) {
        one(1);
        one(2);
    }
    if (hatch == 6) {
        one(3);
        one(4);
    }
}

// Needs n of at least 1. The colour is selected anew because a background fill may have come
// before. An outline whose last point differs from its first gets the missing edge as a line of
// its own.
void outline(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour) {
    select(colour);
    GRDPL(n, x, y);
    if (x[0] != x[static_cast<size_t>(n - 1)] || y[0] != y[static_cast<size_t>(n - 1)]) {
        const std::array<double, 2> cx{x[0], x[static_cast<size_t>(n - 1)]}, cy{y[0], y[static_cast<size_t>(n - 1)]};
        GRDPL(2, cx, cy);
    }
}

// Expects the angle in radians and writes degrees: 1.570796 becomes 90. Text beyond 128 characters
// is cut off.
void text(double x, double y, float h, const std::string& shown, double angleRadians) {
    GRDWRTT(0, "TEXT");
    GRDWRTT(8, "");
    GRDWRTI(62, DXFDEV.dxfColour);
    xyz(0, x, y);
    GRDWRTR(40, h);
    GRDWRTT(1, shown.substr(0, 128));
    GRDWRTR(50, static_cast<float>(180.0 * angleRadians / 3.141593));
    GRDWRTI(41, 1);
}

// Points on the window's edge count as inside.
bool inside(double x, double y) {
    const TLV::WorldWindow& p = TLV::DRAW.plan;
    return x >= p.xmin && x <= p.xmax && y >= p.ymin && y <= p.ymax;
}

}  // namespace

// Unlike select, this answers a colour outside 1..90 with 0 and leaves the device unchanged.
int32_t dxfColour(int32_t colour) {
    return colour >= 1 && colour <= 90 ? kDxfColours[static_cast<size_t>(colour - 1)] : 0;
}

void GRDCOL(int32_t colour) {
    select(colour);
}

void GRDLPW(float width) {
    // Rounds to the nearest index for the usual positive widths. Index 0 matters beyond the table,
    // because GRDPL then writes two-point lines as LINE.
    const auto n = static_cast<int32_t>(width + 0.5f);
    TLV::DRAW.lineWidth = n;
    DXFDEV.widthIndex = n;
    static constexpr float kWidths[8] = {0.00013f, 0.00018f, 0.00025f, 0.00035f, 0.0005f, 0.001f, 0.0015f, 0.002f};
    // An index outside 1..7 gets the thinnest width. The table is in plot units and the scale
    // turns it into world units: width 3.4 gives index 3, and 0.00035 at scale 1000 is 0.35.
    const float f = n >= 1 && n <= 7 ? kWidths[n] : 0.00013f;
    DXFDEV.lineWidth = f * static_cast<float>(TLV::DRAW.plotScale);
}

// The character width follows the height by the ratio in the settings, so the text extents in
// GRDTXTP change with both.
void GRDTXTH(float height) {
    TLV::DRAW.charHeight = height;
    TLV::DRAW.charWidth = height * DXFSET.widthRatio;
}

void GRDTXTDT(std::string_view in, std::string& out) {
    out.assign(in.size(), ' ');
    TLV::GEOASTOAN(in, out);
}

void GRDPL(int32_t n, std::span<const double> x, std::span<const double> y) {
    n = count(x, y, n);
    if (n < 2) return;
    // A LINE carries no width, so it serves only for a two-point line at width index 0. Only this
    // path is clipped to the window; a polyline is written whole.
    if (TLV::DRAW.lineWidth == 0 && n == 2) return clippedLine(x[0], y[0], x[1], y[1]);
    polyline(x, y, n, "CONTINUOUS", false);
}

void GRDPLU(int32_t n, std::span<const double> x, std::span<const double> y) {
    n = count(x, y, n);
    if (n < 2) return;
    // Even two points become a polyline here, since the LINE written by this device names no line
    // type and would lose the dashes.
    polyline(x, y, n, "DASHED", false);
}

void GRDPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
            int32_t hatch) {
    DxfDevice& d = DXFDEV;
    n = count(x, y, n);
    if (hatch == 0) {
        if (!DXFSET.closedPolygons) {
            // The shade is expressed by the colour itself; with closed polygons, below, the base
            // colour is kept and the shade goes into fillStyle instead.
            select(tint(colour, shade));
            return solidFill(x, y, n);
        }
        select(colour);
        d.hatchCode = 0;
        if (n < 3) {
            d.fillStyle = 0;
            return;
        }
        // Set only while the polyline is written and cleared afterwards, so that later entities do
        // not inherit the fill.
        d.fillStyle = std::abs(shade);
        polyline(x, y, n, "CONTINUOUS", true);
        d.fillStyle = 0;
        return;
    }
    if (n < 2) return;
    // Up to four points, or a closed ring of four corners, are hatched line by line even when
    // closed polygons are set; larger outlines become one polyline with the hatch code in the
    // device state.
    const bool ring5 = n == 5 && x[0] == x[4] && y[0] == y[4];
    if (DXFSET.closedPolygonSetting && n > 4 && !ring5) {
        select(colour);
        d.fillStyle = 0;
        d.hatchCode = hatch;
        polyline(x, y, n, "CONTINUOUS", true);
        d.hatchCode = 0;
        return;
    }
    // A negative shade asks for an opaque hatch. The background fill has to be written first, or
    // it would cover the hatch lines and the outline.
    if (shade < 0) {
        select(TLV::DRAW.background);
        solidFill(x, y, n);
    }
    hatchLines(x, y, n, colour, hatch);
    outline(x, y, n, colour);
}

void GRDFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t hatch) {
    TLV::DrawingState& s = TLV::DRAW;
    const bool clipping = s.clipping;
    // The rectangle is drawn unclipped. The switch is restored at the end, so a return added in
    // between would leave clipping off for the rest of the drawing.
    s.clipping = false;
    const double x0 = std::min(x[0], x[1]), x1 = std::max(x[0], x[1]), y0 = std::min(y[0], y[1]),
                 y1 = std::max(y[0], y[1]);
    // Builds a closed ring from two opposite corners given in either order: x 10, 2 and y 1, 5
    // give (2,1), (10,1), (10,5), (2,5), (2,1).
    const std::array<double, 5> rx{x0, x1, x1, x0, x0}, ry{y0, y0, y1, y1, y0};
    if (hatch == 0) {
        select(colour);
        if (DXFSET.closedPolygons) {
            DXFDEV.fillStyle = DXFDEV.hatchCode = 0;
            polyline(rx, ry, 5, "CONTINUOUS", true);
        } else {
            solidFill(rx, ry, 5);
        }
    } else {
        hatchLines(rx, ry, 5, colour, hatch);
        outline(rx, ry, 5, colour);
    }
    s.clipping = clipping;
}

void GRDMAR(double x, double y, int32_t kind, int32_t colour) {
    // Kinds above 8 are drawn as kind 3, while those below 1 draw nothing. The size comes from the
    // current character height, so GRDTXTH also changes the markers.
    if (kind > 8) kind = 3;
    if (kind < 1) return;
    select(colour);
    const double s = TLV::DRAW.charHeight;
    switch (kind) {
        case 1:
            circle(x, y, s / 25.0);
            break;
        case 2:
            GRDSYMB(x, y, 0, static_cast<float>(s), colour);
            break;
        case 3:
            GRDSYMB(x, y, 9, static_cast<float>(s), colour);
            break;
        case 4:
            GRDSYMB(x, y, 1, static_cast<float>(s), colour);
            break;
        case 5: {
            // The factor is the cosine of 45 degrees, so the diagonal arms have length s, like the
            // upright arms of kind 2.
            const double e = 0.70710677 * s;
            clippedLine(x - e, y + e, x + e, y - e);
            clippedLine(x - e, y - e, x + e, y + e);
            break;
        }
        case 6: {
            // The first corner is repeated at the end, because GRDPL writes an open polyline.
            const std::array<double, 5> px{x - s, x, x + s, x, x - s}, py{y, y + s, y, y - s, y};
            GRDPL(5, px, py);
            break;
        }
        case 7:
            GRDSYMB(x, y, 0, static_cast<float>(s / 5.0), colour);
            break;
        default: {
            const double e = s / 5.0;
            GRDPL(2, std::array<double, 2>{x - e, x + e}, std::array<double, 2>{y - e, y + e});
            GRDPL(2, std::array<double, 2>{x - e, x + e}, std::array<double, 2>{y + e, y - e});
            break;
        }
    }
}

void GRDSYMB(double x, double y, int32_t symbol, float size, int32_t colour) {
    // The window test looks at the centre only. Circles, arcs and solids of a symbol near the edge
    // are therefore written whole, while its straight strokes are clipped one by one.
    if (TLV::DRAW.clipping && !inside(x, y)) return;
    select(colour);
    // The size is a radius, not a diameter; g is its part along x and y on a 45 degree diagonal.
    const double d = size, g = 0.7071067811865476 * d;
    const auto L = clippedLine;
    // Sets the thinnest width in all three places that hold it, as GRDPL decides by the drawing
    // state and polyline by the device. It stays in force after the symbol until a width is set
    // again.
    const auto thin = [] {
        TLV::DRAW.lineWidth = 0;
        DXFDEV.widthIndex = 0;
        DXFDEV.lineWidth = 0.00013f * static_cast<float>(TLV::DRAW.plotScale);
    };
    std::array<double, TLV::kSymbolPoints> ox{}, oy{};
    int32_t n = 0;
    switch (symbol) {
        case 0:
            L(x - d, y, x + d, y);
            L(x, y - d, x, y + d);
            break;
        case 1:
        case 11:
            circle(x, y, d);
            break;
        case 2:
            circle(x, y, d);
            L(x - d, y + d, x + d, y + d);
            break;
        case 3:
            circle(x, y, d);
            L(x - 1.5 * d, y, x - d, y);
            L(x + d, y, x + 1.5 * d, y);
            break;
        case 4:
            circle(x, y, d);
            L(x - d, y - d, x + d, y - d);
            break;
        case 5:
            circle(x, y, d);
            L(x - 1.5 * g, y + 1.5 * g, x - g, y + g);
            L(x + 1.5 * g, y + 1.5 * g, x + g, y + g);
            L(x - 1.5 * g, y - 1.5 * g, x - g, y - g);
            L(x + 1.5 * g, y - 1.5 * g, x + g, y - g);
            break;
        case 6:
            circle(x, y, d);
            // This arc ends at (x, y + d), the top of the circle, and the next one ends at its
            // bottom, (x, y - d).
            arc(x + d, y + d, d, 90, 180);
            arc(x - d, y - d, d, 270, 360);
            break;
        case 7:
        case 8:
            circle(x, y, d);
            // Symbol 7 gets the upper half circle, symbol 8 the lower one.
            arc(x, y, 0.75 * d, symbol == 7 ? 0 : 180, symbol == 7 ? 180 : 360);
            L(x - d, y, x - 0.5 * d, y);
            L(x + 0.5 * d, y, x + d, y);
            circle(x, y, 0.5 * d);
            break;
        case 9:
            L(x - d, y, x + d, y);
            L(x - g, y + g, x + g, y - g);
            L(x - g, y - g, x + g, y + g);
            break;
        case 10:
        case 21:
            // The disc is made of 30 triangular wedges of 12 degrees each. With closed polygons
            // set, only the circle is written.
            if (!DXFSET.closedPolygons) {
                double cx = x, cy = y;
                // With large coordinates the centre of the wedges is rounded to whole units:
                // 3500000.6 becomes 3500001. The circle around them keeps the exact centre.
                if (x > 1000000.0) {
                    cx = std::trunc(x + 0.5);
                    cy = std::trunc(y + 0.5);
                }
                for (int i = 1; i <= 30; ++i) {
                    const float a0 = static_cast<float>(12 * (i - 1)) * 3.14159f / 180.0f,
                                a1 = static_cast<float>(12 * i) * 3.14159f / 180.0f;
                    solid({cx, cx + d * std::cos(a0), cx + d * std::cos(a1), cx},
                          {cy, cy + d * std::sin(a0), cy + d * std::sin(a1), cy});
                }
            }
            circle(x, y, d);
            break;
        case 12:
        case 18:
        case 13: {
            // The sign turns the triangle: its tip lies d above the centre for symbol 12 and d
            // below it for 13 and 18. Symbol 18 adds a line through the tip.
            const double s = symbol == 12 ? 1.0 : -1.0;
            L(x, y + s * d, x + 0.886 * d, y - s * 0.5 * d);
            L(x + 0.886 * d, y - s * 0.5 * d, x - 0.886 * d, y - s * 0.5 * d);
            L(x - 0.886 * d, y - s * 0.5 * d, x, y + s * d);
            if (symbol == 18) L(x - 0.886 * d, y - d, x + 0.886 * d, y - d);
            break;
        }
        case 14: {
            // Half the side of the square. The side of 1.772 d gives an area of about 3.14 d², the
            // same as the circle of symbol 1.
            const double q = 0.886 * d;
            L(x - q, y - q, x - q, y + q);
            L(x - q, y + q, x + q, y + q);
            L(x + q, y + q, x + q, y - q);
            L(x + q, y - q, x - q, y - q);
            break;
        }
        case 15:
            L(x, y - d, x - d, y);
            L(x - d, y, x, y + d);
            L(x, y + d, x + d, y);
            L(x + d, y, x, y - d);
            break;
        case 16:
        case 17:
            // Must come before GRDPL, which reads the width when it chooses the entity.
            thin();
            TLV::ISOSYMB(symbol, x, y, size, ox, oy, n);
            GRDPL(n, ox, oy);
            break;
        case 22:
            solid({x, x + 0.866 * d, x - 0.866 * d, x - 0.866 * d}, {y + d, y - 0.5 * d, y - 0.5 * d, y - 0.5 * d});
            break;
        case 23:
            solid({x, x + 0.866 * d, x - 0.866 * d, x}, {y - d, y + 0.5 * d, y + 0.5 * d, y - d});
            break;
        case 24: {
            const double q = 0.866 * d;
            solid({x - q, x - q, x + q, x + q}, {y - q, y + q, y + q, y - q});
            break;
        }
        case 25:
            solid({x, x - d, x, x + d}, {y - d, y, y + d, y});
            break;
        case 26:
        case 27:
            thin();
            TLV::ISOSYMB(symbol, x, y, size, ox, oy, n);
            // Goes through the general fill, so it becomes solids or a closed polyline by the
            // settings; symbols 22 to 25 and 28 are SOLIDs in either case. Shade 0 keeps the
            // colour untinted.
            GRDPFL(ox, oy, n, colour, 0, 0);
            break;
        case 28:
            solid({x, x + 0.866 * d, x - 0.866 * d, x - 0.866 * d}, {y - d, y + 0.5 * d, y + 0.5 * d, y + 0.5 * d});
            L(x - 0.886 * d, y - d, x + 0.886 * d, y - d);
            break;
        default:
            break;
    }
}

void GRDTXT(double x, double y, float height, float width, float angle, char c, int32_t colour) {
    if (TLV::DRAW.clipping && !inside(x, y)) return;
    double co = 1.0, si = 0.0;
    // The angle is in radians here. Below 0.01 the small offset is computed as for level text,
    // though the angle itself is still written to the entity.
    if (std::fabs(angle) >= 0.01f) {
        co = std::cos(angle);
        si = std::sin(angle);
    }
    select(colour);
    text(x + 0.05 * width * co, y + 0.05 * height * si, height, std::string(1, c), angle);
}

void GRDTXTP(double x, double y, float angle, int32_t anchor, std::string_view t, int32_t colour) {
    const TLV::DrawingState& s = TLV::DRAW;
    if (trimmed(t).empty()) return;
    const double H = s.charHeight, W = s.charWidth;
    std::string converted;
    // Blanks at both ends are removed before the length is taken, since they would shift centred
    // and right-aligned text.
    GRDTXTDT(FIXEDTEXT::trimLeft(std::string(t)), converted);
    converted = std::string(trimmed(converted));
    // The angle comes in degrees, unlike that of GRDTXT, and is turned into radians for text().
    const double a = 3.14159 * angle / 180.0;
    double co = 1.0, si = 0.0;
    if (std::fabs(a) >= 0.01) {
        co = std::cos(a);
        si = std::sin(a);
    }
    const std::string written = PLOTDEV::unquoted(converted);
    double L = static_cast<double>(written.size()) * W;
    // The length counts in whole units: 7 characters of width 2.5 give 17.5, taken as 17.
    L = std::trunc(L);
    // Shifts from the anchor point to the lower left corner of the text, as parts of its length
    // and height. Code 4 puts the anchor at the upper right: at (100, 50) with L = 12, H = 3 and
    // no rotation the text starts at (88, 47).
    static constexpr double kAlong[10] = {0, -0.5, 0, -0.5, -1, -1, -1, -0.5, 0, 0};
    static constexpr double kAcross[10] = {0, -0.5, -1, -1, -1, -0.5, 0, 0, 0, -0.5};
    // The sign only asks for the background box; the position comes from the absolute value, and
    // codes beyond 9 count as 0.
    const int32_t code = std::abs(anchor) <= 9 ? std::abs(anchor) : 0;
    const double along = kAlong[code] * L, across = kAcross[code] * H;
    const double A = x + along * co - across * si, B = y + along * si + across * co;
    // A text placed within the plan window is kept whole, as the window
    // shows it, though its letters reach over the frame.
    if (s.clipping && !inside(x, y)) return;
    // The box reaches 0.2 of a character beyond the text on each side and turns with it. It is
    // written before the text, which would otherwise be covered.
    if (anchor < 0 && s.textBackground) {
        const auto corner = [&](double p, double q, double& cx, double& cy) {
            cx = A + p * co - q * si;
            cy = B + p * si + q * co;
        };
        std::array<double, 5> bx{}, by{};
        corner(-0.2 * W, -0.2 * H, bx[0], by[0]);
        corner(L + 0.2 * W, -0.2 * H, bx[1], by[1]);
        corner(L + 0.2 * W, 1.2 * H, bx[2], by[2]);
        corner(-0.2 * W, 1.2 * H, bx[3], by[3]);
        bx[4] = bx[0];
        by[4] = by[0];
        TLV::GRAPFL(bx, by, 5, s.background, 1, 0);
    }
    // Selected only now, after the box has been filled in the background colour.
    select(colour);
    text(A + 0.05 * W * co, B + 0.05 * H * si, static_cast<float>(H), written, a);
}

void GRDPIXEL(int32_t, std::span<const double>, std::span<const double>, int32_t) {
    informOnce(g_rasterShown, "Tiff ignored in DXF-output", "Tiffs werden bei der DXF-Ausgabe ignoriert");
}

void GRDPIXEP(int32_t, std::span<const double, 2>, std::span<const double, 2>, int32_t) {
    informOnce(g_rasterShown, "Tiff ignored in DXF-output", "Tiffs werden bei der DXF-Ausgabe ignoriert");
}

void resetDxfRaster() {
    g_rasterShown = false;
}

}  // namespace PLOTDEV
