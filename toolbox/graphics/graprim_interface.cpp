// The device-independent drawing operations: each hands its call to the
// device of the device number, after the steps that all devices share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "gracolour.h"
#include "graprim.h"
#include "graprim_local.h"
#include "gratext.h"
#include "toolbox/util/tlv_geometry.h"
#include "toolbox/base/tlv_text.h"

namespace TLV {

namespace {

bool isPlotDevice(int32_t device) {
    return device == kDeviceArcView || device == kDeviceHpgl || device == kDeviceEps || device == kDeviceDxf ||
           device == kDeviceDgn;
}

// The installed driver of the current plot file device, nullptr for the
// screen, the object file, a driver not installed and other numbers.
const PlotDevice* plotDevice() {
    if (!isPlotDevice(DRAW.device)) return nullptr;
    return graphicsServices().devices[static_cast<size_t>(DRAW.device)];
}

// Scratch of the fills: a copy of the polygon for the clipper and the
// closed copy, and the clipped pieces (with one slot to close the last).
struct FillWork {
    static constexpr int32_t kPieces = 32767;
    std::vector<double> x, y;
    std::vector<double> closedX, closedY;
    std::vector<double> pieceX = std::vector<double>(kPieces + 2), pieceY = std::vector<double>(kPieces + 2);
};
FillWork g_fill;

// Hands a polygon (closed or not, as it is) to the device.
void handFill(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
              int32_t pattern) {
    if (DRAW.device == kDeviceScreen) return GRWPFL(x, y, n, colour, shade, pattern);
    if (DRAW.device == kDeviceObject) return GRTPFL(x, y, n, colour, shade, pattern);
    const PlotDevice* d = plotDevice();
    if (d == nullptr) return;
    if (DRAW.device == kDeviceEps) {
        if (pattern < 1) {
            if (d->fillSolid != nullptr) d->fillSolid(x, y, n, colour, shade);
            return;
        }
        if (shade < 0 && d->fillSolid != nullptr) d->fillSolid(x, y, n, DRAW.background, 0);
        if (d->fillHatched != nullptr) d->fillHatched(x, y, n, colour, pattern);
        return;
    }
    if (d->fill != nullptr) d->fill(x, y, n, colour, shade, pattern);
}

int32_t shadeRule(int32_t shade, int32_t pattern) {
    if (pattern == 0 && DRAW.device != kDeviceHpgl && (std::abs(shade) < 2 || std::abs(shade) > 98)) return 0;
    return shade;
}

int32_t points(std::span<const double> x, std::span<const double> y, int32_t n) {
    return std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
}

}  // namespace

void GRAOPIWS(int32_t flag, int32_t& status) {
    GRASETCOL();
    DRAW.insertionX = DRAW.insertionY = -1.0e38;
    switch (DRAW.device) {
        case kDeviceScreen:
            GRWOPIWS(status);
            return;
        case kDeviceObject:
            GRTOPIWS(flag, status);
            return;
        default:
            break;
    }
    if (!isPlotDevice(DRAW.device)) return;
    const PlotDevice* d = plotDevice();
    if (d == nullptr || d->open == nullptr) {
        CatValues values;
        values.i(DRAW.device);
        CATMESS("GRAPHIK", 140, values, status);
        status = 1;
        CATERR("graopiws");
        return;
    }
    d->open(flag, status);
}

void GRASTP() {
    if (DRAW.device == kDeviceScreen) return GRWSTP();
    if (DRAW.device == kDeviceObject) return GRTSTP();
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->stop != nullptr) d->stop();
}

void GRACOL(int32_t colour) {
    if (DRAW.device == kDeviceScreen) return GRWCOL(colour);
    if (DRAW.device == kDeviceObject) return GRTCOL(colour);
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->colour != nullptr) d->colour(colour);
}

void GRALPW(float width) {
    if (DRAW.device == kDeviceScreen) return GRWLPW(width);
    if (DRAW.device == kDeviceObject) return GRTLPW(width);
    // A plot device compares the new class with the one it wrote last, so
    // the class is kept only after the device has seen the call (the text
    // routines restore it from there).
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->lineWidth != nullptr) {
        d->lineWidth(width);
        DRAW.lineWidth = static_cast<int32_t>(width + 0.5f);
    }
}

void GRATXTH(float height) {
    if (DRAW.device == kDeviceScreen) return GRWTXTH(height);
    if (DRAW.device == kDeviceObject) return GRTTXTH(height);
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->textHeight != nullptr) d->textHeight(height);
}

void GRATXTDT(std::string_view in, std::string& out) {
    if (DRAW.device == kDeviceScreen) return GRWTXTDT(in, out);
    if (DRAW.device == kDeviceObject) return GRTTXTDT(in, out);
    if (DRAW.device == kDeviceDgn) {
        out.clear();
        GEOANTOAS(in, out);
        return;
    }
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->convertText != nullptr) d->convertText(in, out);
}

void GRAPL(int32_t n, std::span<const double> x, std::span<const double> y) {
    n = points(x, y, n);
    if (n < 2) return;
    if (DRAW.device == kDeviceScreen) return GRWPL(n, x, y);
    if (DRAW.device == kDeviceObject) return GRTPL(n, x, y);
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->polyline != nullptr) d->polyline(n, x, y);
}

void GRAPLU(int32_t n, std::span<const double> x, std::span<const double> y) {
    n = points(x, y, n);
    if (n < 2) return;
    if (DRAW.device == kDeviceScreen) return GRWPLU(n, x, y);
    if (DRAW.device == kDeviceObject) return GRTPLU(n, x, y);
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->dashed != nullptr) d->dashed(n, x, y);
}

void GRAPFL(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t shade,
            int32_t pattern) {
    n = points(x, y, n);
    shade = shadeRule(shade, pattern);
    if (n < 3) return;
    FillWork& f = g_fill;
    if (!DRAW.clipping) {
        if (x[0] == x[static_cast<size_t>(n - 1)] && y[0] == y[static_cast<size_t>(n - 1)])
            return handFill(x, y, n, colour, shade, pattern);
        f.closedX.assign(x.begin(), x.begin() + n);
        f.closedY.assign(y.begin(), y.begin() + n);
        f.closedX.push_back(x[0]);
        f.closedY.push_back(y[0]);
        return handFill(f.closedX, f.closedY, n + 1, colour, shade, pattern);
    }
    f.x.assign(x.begin(), x.begin() + n);
    f.y.assign(y.begin(), y.begin() + n);
    f.pieceX[0] = f.pieceY[0] = 0.0;
    int32_t count = FillWork::kPieces;
    CLIPF(DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax, f.x, f.y, n,
          std::span<double>(f.pieceX).first(FillWork::kPieces), std::span<double>(f.pieceY).first(FillWork::kPieces),
          count);
    size_t at = 0;
    while (at + 1 < f.pieceX.size()) {
        const auto k = static_cast<int32_t>(f.pieceX[at]);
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
                handFill(std::span<const double>(f.pieceX).subspan(first, static_cast<size_t>(k + 1)),
                         std::span<const double>(f.pieceY).subspan(first, static_cast<size_t>(k + 1)), k + 1, colour,
                         shade, pattern);
                f.pieceX[end] = savedX;
                f.pieceY[end] = savedY;
            } else {
                handFill(std::span<const double>(f.pieceX).subspan(first, static_cast<size_t>(k)),
                         std::span<const double>(f.pieceY).subspan(first, static_cast<size_t>(k)), k, colour, shade,
                         pattern);
            }
        }
        at = end;
    }
}

void GRAPFU(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t& shade,
            int32_t pattern) {
    shade = shadeRule(shade, pattern);
    handFill(x, y, points(x, y, n), colour, shade, pattern);
}

void GRAFILI(std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour, int32_t pattern) {
    if (DRAW.device == kDeviceScreen) return GRWFILI(x, y, colour, pattern);
    if (DRAW.device == kDeviceObject) return GRTFILI(x, y, colour, pattern);
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->rectangle != nullptr) d->rectangle(x, y, colour, pattern);
}

void GRAMAR(double x, double y, int32_t type, int32_t colour) {
    if (DRAW.device == kDeviceScreen) return GRWMAR(x, y, type, colour);
    if (DRAW.device == kDeviceObject) return GRTMAR(x, y, type, colour);
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->marker != nullptr) d->marker(x, y, type, colour);
}

void mapSymbol(int32_t& number, float& size) {
    if (number >= 31 && number <= 39) {
        size = static_cast<float>(DRAW.plotScale * 0.001 * (0.5 + 0.25 * (number - 31)));
        number = 21;
    } else if (number == 50) {
        size = 0.49f * size;
        number = 10;
    }
}

void GRASYMB(double x, double y, int32_t number, float size, int32_t colour) {
    mapSymbol(number, size);
    if (DRAW.device == kDeviceScreen) return GRWSYMB(x, y, number, size, colour);
    if (DRAW.device == kDeviceObject) return GRTSYMB(x, y, number, size, colour);
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->symbol != nullptr) d->symbol(x, y, number, size, colour);
}

void GRATXT(double x, double y, float height, float width, float angle, char c, int32_t colour) {
    if (DRAW.device == kDeviceScreen) return GRWTXT(x, y, height, width, angle, c, colour);
    if (DRAW.device == kDeviceObject) return GRTTXT(x, y, height, width, angle, c, colour);
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->character != nullptr)
        d->character(x, y, height, width, angle, c, colour);
}

void GRATXTP(double x, double y, float angle, int32_t anchor, std::string_view text, int32_t colour) {
    std::string working;
    // The EPS device turns the letters back and keeps every backslash as
    // written: a slash of the text (a unit as "m3/d") stays a slash.
    if (DRAW.device == kDeviceEps) {
        static const CODEPAGE::ByteMap kLetters = CODEPAGE::windowsToDos();
        CODEPAGE::mapBytes(text, working, kLetters);
    } else {
        GEOANTOAS(text, working);
    }
    if (text.find_first_of("{}[]") != std::string_view::npos)
        return GRATXTE(x, y, DRAW.charHeight, DRAW.charWidth, angle, anchor, working, colour);
    if (DRAW.device == kDeviceScreen) return GRWTXTP(x, y, angle, anchor, working, colour);
    if (DRAW.device == kDeviceObject) return GRTTXTP(x, y, angle, anchor, working, colour);
    const PlotDevice* d = plotDevice();
    if (DRAW.device == kDeviceHpgl && working.find('|') != std::string::npos) {
        GRATXTB(x, y, DRAW.charHeight, DRAW.charWidth, angle * 3.1416f / 180.0f, anchor, working, colour, 0.0f);
        return;
    }
    if (d == nullptr || d->text == nullptr) return;
    if (DRAW.device == kDeviceDgn) {
        // Spelt out, an umlaut takes two letters.
        std::string back(2 * working.size(), ' ');
        if (DRAW.dgnUmlauts) {
            GEOASTOAT(working, back);
        } else {
            GEOASTOAN(working, back);
        }
        return d->text(x, y, angle, anchor, FIXEDTEXT::trimRight(back), colour);
    }
    d->text(x, y, angle, anchor, working, colour);
}

void GRAPIXEL(int32_t n, std::span<const double> x, std::span<const double> y, int32_t colour) {
    n = points(x, y, n);
    if (n < 1) return;
    if (DRAW.device == kDeviceScreen) return GRWPIXEL(n, x, y, colour);
    if (DRAW.device == kDeviceObject) return GRTPIXEL(n, x, y, colour);
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->pixels != nullptr) d->pixels(n, x, y, colour);
}

void GRAPIXEP(int32_t n, std::span<const double, 2> x, std::span<const double, 2> y, int32_t colour) {
    if (n < 1) return;
    if (DRAW.device == kDeviceScreen) return GRWPIXEP(n, x, y, colour);
    if (DRAW.device == kDeviceObject) return GRTPIXEP(n, x, y, colour);
    if (const PlotDevice* d = plotDevice(); d != nullptr && d->pixelRun != nullptr) d->pixelRun(n, x, y, colour);
}

void GRATXTR(std::string_view prompt, std::string& text) {
    if (DRAW.device == kDeviceScreen) GRWTXTR(prompt, text);
}

void GRAEXIT(bool ask) {
    if (DRAW.device == kDeviceScreen) GRWEXIT(ask);
}

void GRACLR() {}

void GRACLS() {}

}  // namespace TLV
