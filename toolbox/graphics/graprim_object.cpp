// The object file device (device 5): the picture as the elements of a line
// graphics file with the extension .tlo, in the coordinates of a placement
// rectangle onto which the page window is mapped.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "gradraw.h"
#include "graprim.h"
#include "graprim_local.h"
#include "isoblnwt.h"
#include "isosymb.h"
#include "foundation/base/routine.h"

namespace TLV {

namespace {

constexpr int32_t kBuffer = ObjectFileState::kBuffer;

ObjectFileState& object() {
    return DRAW.object;
}

// The point (x, y) in placement coordinates into buffer slot k.
void put(size_t k, double x, double y) {
    ObjectFileState& o = object();
    o.bufferX[k] = o.ox + o.sx * x;
    o.bufferY[k] = o.oy + o.sy * y;
}

// Writes one element of the first np buffer points; false after a failure
// (the writer has shown its message and given the file up).
bool element(int32_t np, int32_t pen, float value, int32_t colour, int32_t style, int32_t kind, std::string_view text) {
    ObjectFileState& o = object();
    int32_t status = 0;
    ISOBLNWT(o.fileName, np, pen, value, colour, style, kind, text,
             std::span<const double>(o.bufferX.data(), static_cast<size_t>(std::max(np, 0))),
             std::span<const double>(o.bufferY.data(), static_cast<size_t>(std::max(np, 0))), status);
    return status == 0;
}

// A failure while drawing: the routine's name on the traceback, and no
// further element, since the file is gone.
void failed(std::string_view routine) {
    CATERR(routine);
    object().errorSwitch = 1;
}

// Every element after the first comes without the title comment line.
void noComments() {
    LINEFILES.comments = 0;
}

// A line through n world points in the colour and width, as line elements
// of at most one buffer of points (a longer line goes on in the next
// element from the last point of the one before).
bool lineElements(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t pen) {
    int32_t start = 0;
    while (start < n - 1) {
        const int32_t count = std::min(n - start, kBuffer);
        for (int32_t k = 0; k < count; ++k)
            put(static_cast<size_t>(k), x[static_cast<size_t>(start + k)], y[static_cast<size_t>(start + k)]);
        noComments();
        if (!element(count, pen, kEmptyValue, colour, 1, 0, " ")) return false;
        start += count - 1;
    }
    return true;
}

// A solid area of n world points; false after a write failure. An area of
// more points than the buffer holds is refused with its message.
bool areaElement(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour) {
    if (n > kBuffer) {
        int32_t status = 0;
        CATMESS("GRAPHIK", 70, CatValues(), status);
        CATERR("grtpsh");
        return true;
    }
    for (int32_t k = 0; k < n; ++k) put(static_cast<size_t>(k), x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]);
    noComments();
    return element(n, 1, kEmptyValue, colour, 0, 1, " ");
}

// Pixel elements of the points strictly inside the plan window.
template <typename Point>
bool pixelElements(int32_t n, Point point, int32_t colour) {
    const WorldWindow& p = DRAW.plan;
    int32_t kept = 0;
    for (int32_t j = 1; j <= n; ++j) {
        double x = 0.0, y = 0.0;
        point(j, x, y);
        if (!(x > p.xmin && x < p.xmax && y > p.ymin && y < p.ymax)) continue;
        put(static_cast<size_t>(kept++), x, y);
        if (kept == kBuffer) {
            noComments();
            if (!element(kept, 0, kEmptyValue, colour, -1, 2, " ")) return false;
            kept = 0;
        }
    }
    if (kept == 0) return true;
    noComments();
    return element(kept, 0, kEmptyValue, colour, -1, 2, " ");
}

void dashPiece(double ax, double ay, double bx, double by) {
    const double x[2] = {ax, bx}, y[2] = {ay, by};
    GRTPL(2, x, y);
}

int32_t points(std::span<const double> x, std::span<const double> y, int32_t n) {
    return std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
}

// The object file's own operations, on which it hatches and draws its
// texts.
const DrawTarget kObject{GRTCOL, GRTLPW, GRTPL, GRTPFL, GRTTXT, GRTTXTDT};

}  // namespace

void GRTOPIWS(int32_t, int32_t& status) {
    ObjectFileState& o = object();
    // An object file still open after an earlier failure is given up.
    if (lineFileOpen()) abandonLineFile();
    WorldWindow& page = DRAW.page;
    // A page window without extent gets one unit, so that no scale divides
    // by zero.
    if (!(page.xmax - page.xmin > 0.0)) page.xmax = page.xmin + 1.0;
    if (!(page.ymax - page.ymin > 0.0)) page.ymax = page.ymin + 1.0;
    o.sx = (o.x1 - o.x0) / (page.xmax - page.xmin);
    o.ox = o.x0 - o.sx * page.xmin;
    o.sy = (o.y1 - o.y0) / (page.ymax - page.ymin);
    o.oy = o.y0 - o.sy * page.ymin;

    const std::string name = graphicFileName();
    const std::string title = FIXEDTEXT::fit("*objekt: " + name, 72);
    if (name.empty()) {
        o.fileName.clear();
    } else if (name.size() < 3) {
        o.fileName = name + ".tlo";
    } else {
        o.fileName = name.substr(0, name.size() - 3) + "tlo";
    }
    DRAW.colourLimit = 255;
    DRAW.background = 0;
    DRAW.frameMargin = 3.0f * DRAW.labelLetterSize;

    LINEFILES.comment[0] = title;
    LINEFILES.comments = 1;
    LINEFILES.headers = 0;

    bool ok = !o.fileName.empty();
    if (!ok) {
        // Without a graphic there is no name for the object file.
        CatValues values;
        values.a(o.fileName, 64);
        int32_t shown = 0;
        CATMESS("GRAPHIK", 30, values, shown);
    }
    if (ok) {
        o.bufferX[0] = o.bufferY[0] = 0.0;
        ok = element(0, 0, 0.0f, 0, 0, -1, FIXEDTEXT::fit(INSTALL.language == 1 ? "TLV-Object" : "TLV-Objekt", 16));
    }
    const double fx[5] = {page.xmin, page.xmax, page.xmax, page.xmin, page.xmin};
    const double fy[5] = {page.ymin, page.ymin, page.ymax, page.ymax, page.ymin};
    if (ok) {
        for (size_t k = 0; k < 5; ++k) put(k, fx[k], fy[k]);
        noComments();
        ok = element(5, 1, kEmptyValue, 1, 0, 0, " ");
    }
    if (ok) {
        noComments();
        ok = element(5, 1, kEmptyValue, DRAW.background, 0, 1, " ");
    }
    if (ok) {
        o.errorSwitch = 0;
        status = 0;
        return;
    }
    CATERR("grtopiws");
    o.errorSwitch = 1;
    status = 1;
}

void GRTSTP() {
    ObjectFileState& o = object();
    if (o.errorSwitch != 0) return;
    int32_t pen = 0;
    noComments();
    if (!element(0, pen, 0.0f, 0, 0, 0, " ")) o.errorSwitch = 1;
}

void GRTPL(int32_t n, std::span<const double> x, std::span<const double> y) {
    if (object().errorSwitch != 0) return;
    n = points(x, y, n);
    if (n < 2) return;
    if (!lineElements(x, y, n, DRAW.currentColour, DRAW.lineWidth)) failed("grtpl");
}

void GRTPLU(int32_t n, std::span<const double> x, std::span<const double> y) {
    if (object().errorSwitch != 0) return;
    layDashes(n, x, y, GRTPL, dashPiece);
}

void GRTPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t,
            int32_t pattern) {
    if (object().errorSwitch != 0) return;
    n = points(x, y, n);
    if (pattern == 0) return GRTPSH(x, y, n, colour);
    if (n < 1) return;
    std::vector<double> hx(x.begin(), x.begin() + n), hy(y.begin(), y.begin() + n);
    if (pattern >= 1 && pattern <= 4) {
        hatchPolygon(kObject, hx, hy, n, colour, pattern);
    } else if (pattern == 5 || pattern == 6) {
        hatchPolygon(kObject, hx, hy, n, colour, pattern == 5 ? 1 : 3);
        hatchPolygon(kObject, hx, hy, n, colour, pattern == 5 ? 2 : 4);
    }
    if (object().errorSwitch != 0) return;
    DRAW.currentColour = colour;
    if (n >= 2 && !lineElements(x, y, n, colour, DRAW.lineWidth)) return failed("grtpl");
    if (n >= 2 && (x[0] != x[static_cast<size_t>(n - 1)] || y[0] != y[static_cast<size_t>(n - 1)])) {
        const double cx[2] = {x[0], x[static_cast<size_t>(n - 1)]}, cy[2] = {y[0], y[static_cast<size_t>(n - 1)]};
        if (!lineElements(cx, cy, 2, colour, DRAW.lineWidth)) failed("grtpl");
    }
}

void GRTPSH(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour) {
    if (object().errorSwitch != 0) return;
    n = points(x, y, n);
    if (n < 3) return;
    DRAW.currentColour = colour;
    if (!areaElement(x, y, n, colour)) failed("grtpsh");
}

void GRTFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t pattern) {
    if (object().errorSwitch != 0) return;
    const double x0 = std::min(x[0], x[1]), x1 = std::max(x[0], x[1]);
    const double y0 = std::min(y[0], y[1]), y1 = std::max(y[0], y[1]);
    const double rx[5] = {x0, x1, x1, x0, x0}, ry[5] = {y0, y0, y1, y1, y0};
    for (size_t k = 0; k < 5; ++k) put(k, rx[k], ry[k]);
    noComments();
    if (!element(5, -1, kEmptyValue, colour, pattern, 1, " ")) failed("grtfili");
}

void GRTMAR(double x, double y, int32_t type, int32_t colour) {
    if (object().errorSwitch != 0) return;
    if (type > 8) type = 3;
    if (type < 1) return;
    const WorldWindow& p = DRAW.plan;
    if (!(x > p.xmin && x < p.xmax && y > p.ymin && y < p.ymax)) return;
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    const double s = 0.5 * std::sqrt(h * h + w * w), d = 0.7071 * s;
    auto strokeOf = [&](std::initializer_list<double> us, std::initializer_list<double> vs) {
        size_t k = 0;
        auto v = vs.begin();
        for (double u : us) put(k++, x + u, y + *v++);
        noComments();
        return element(static_cast<int32_t>(k), 1, kEmptyValue, colour, 1, 0, " ");
    };
    bool ok = true;
    switch (type) {
        case 1:
            ok = strokeOf({-0.2 * s, 0.2 * s}, {0, 0}) && strokeOf({0, 0}, {-0.2 * s, 0.2 * s});
            break;
        case 2:
            ok = strokeOf({-s, s}, {0, 0}) && strokeOf({0, 0}, {-s, s});
            break;
        case 3:
            ok = strokeOf({-s, s}, {0, 0}) && strokeOf({-d, d}, {-d, d}) && strokeOf({-d, d}, {d, -d});
            break;
        case 4: {
            const double c = 0.866025;
            ok = strokeOf({-s, -c * s, -0.5 * s, 0, 0.5 * s, c * s, s, c * s, 0.5 * s, 0, -0.5 * s, -c * s, -s},
                          {0, 0.5 * s, c * s, s, c * s, 0.5 * s, 0, -0.5 * s, -c * s, -s, -c * s, -0.5 * s, 0});
            break;
        }
        case 5:
            ok = strokeOf({-d, d}, {-d, d}) && strokeOf({-d, d}, {d, -d});
            break;
        case 6:
            ok = strokeOf({-s, 0, s, 0, -s}, {0, s, 0, -s, 0});
            break;
        case 7:
            ok = strokeOf({-0.5 * s, 0.5 * s}, {0, 0}) && strokeOf({0, 0}, {-0.5 * s, 0.5 * s});
            break;
        case 8:
            ok = strokeOf({-0.5 * s, 0.5 * s}, {-0.5 * s, 0.5 * s}) && strokeOf({-0.5 * s, 0.5 * s}, {0.5 * s, -0.5 * s});
            break;
        default:
            break;
    }
    if (!ok) failed("grtmar");
}

void GRTSYMB(double x, double y, int32_t number, float size, int32_t colour) {
    if (object().errorSwitch != 0) return;
    const WorldWindow& p = DRAW.plan;
    if (DRAW.clipping && !(x >= p.xmin && x <= p.xmax && y >= p.ymin && y <= p.ymax)) return;
    std::array<double, kSymbolPoints> sx{}, sy{};
    // The arc takes its angles from the arrays: the whole circle.
    sx[0] = 0.0;
    sy[0] = 360.0;
    int32_t n = 0;
    ISOSYMB(number, x, y, size, sx, sy, n);
    DRAW.currentColour = colour;
    if (filledSymbol(number)) {
        if (n < 3) return;
        if (!areaElement(sx, sy, n, colour)) failed("grtpsh");
        return;
    }
    if (n < 2) return;
    if (!lineElements(sx, sy, n, colour, DRAW.lineWidth)) failed("grtpl");
}

void GRTPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour) {
    if (object().errorSwitch != 0) return;
    n = points(x, y, n);
    auto point = [&](int32_t j, double& px, double& py) {
        px = x[static_cast<size_t>(j - 1)];
        py = y[static_cast<size_t>(j - 1)];
    };
    if (!pixelElements(n, point, colour)) failed("grtpixel");
}

void GRTPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour) {
    if (object().errorSwitch != 0) return;
    auto point = [&](int32_t j, double& px, double& py) { runPoint(n, x, y, j, px, py); };
    if (!pixelElements(n, point, colour)) failed("grtpixep");
}

void GRTCOL(int32_t colour) {
    DRAW.currentColour = colour;
}

void GRTLPW(float width) {
    DRAW.lineWidth = static_cast<int32_t>(width + 0.5f);
}

void GRTTXTH(float height) {
    DRAW.charHeight = height;
    DRAW.charWidth = 0.8571428f * height;
}

void GRTTXTDT(std::string_view in, std::string& out) {
    out = std::string(in);
}

void GRTSETCL() {
    DRAW.colourLimit = 255;
    DRAW.background = 0;
}

void GRTCLR() {}

void GRTCLS() {}

void GRTTXT(double x, double y, float height, float width, float angle, char c, int32_t colour) {
    strokeTextFrom(kObject, x, y, height, width, angle, std::string_view(&c, 1), colour, 1.0f);
}

void GRTTXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour) {
    strokeText(kObject, x, y, DRAW.charHeight, DRAW.charWidth, angle * 3.1416f / 180.0f, anchor, text, colour,
               1.0f);
}

}  // namespace TLV
