// The device-independent drawing operations: each hands its call to the
// device of the device number, after the steps that all devices share; the
// fills, hatches and stroke texts draw on the current device's operations
// (gradraw.h).
#include <algorithm>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/geoutil_text.h"
#include "gracolour.h"
#include "gradraw.h"
#include "grahatch.h"
#include "graprim.h"
#include "graprim_local.h"
#include "gratext.h"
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

int32_t points(std::span<const double> x, std::span<const double> y, int32_t n) {
    return std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
}

// The current device's operations, for the drawing that the devices share.
const DrawTarget kDispatch{GRACOL, GRALPW, GRAPL, handFill, GRATXT, GRATXTDT};

// A GIS takes a text as the point of its anchor with the text as its
// attribute, never as the lines of its letters: on the ArcView text device
// every text, stroke-font and marked-up alike, goes to the device's text
// operation, without its markup characters. False on every other device.
bool textAsPoint(double x, double y, float degrees, int32_t anchor, std::string_view text, int32_t colour) {
    if (DRAW.device != kDeviceArcView) return false;
    const PlotDevice* d = plotDevice();
    if (d == nullptr || d->text == nullptr) return true;
    std::string plain;
    for (const char c : text)
        if (c != '{' && c != '}' && c != '[' && c != ']') plain.push_back(c);
    d->text(x, y, degrees, anchor, plain, colour);
    return true;
}

float degreesOf(float radians) {
    return radians * 180.0f / 3.1416f;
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
    DRAW.askedTextHeight = height;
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
    fillInPlan(kDispatch, x, y, n, colour, shade, pattern);
}

void GRAPFU(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour, int32_t& shade,
            int32_t pattern) {
    shade = fillShade(shade, pattern);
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
    // The shapefiles declare the tool box's own code page: the text as
    // it is, not in the DOS code page of the stroke font.
    if (textAsPoint(x, y, angle, anchor, text, colour)) return;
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
        return markupText(kDispatch, x, y, DRAW.charHeight, DRAW.charWidth, angle, anchor, working, colour);
    if (DRAW.device == kDeviceScreen) return GRWTXTP(x, y, angle, anchor, working, colour);
    if (DRAW.device == kDeviceObject) return GRTTXTP(x, y, angle, anchor, working, colour);
    const PlotDevice* d = plotDevice();
    if (DRAW.device == kDeviceHpgl && working.find('|') != std::string::npos) {
        strokeText(kDispatch, x, y, DRAW.charHeight, DRAW.charWidth, angle * 3.1416f / 180.0f, anchor, working,
                   colour, 0.0f);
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

void GRAPFLU(std::span<double> x, std::span<double> y, int32_t n, int32_t colour, int32_t pattern) {
    hatchPolygon(kDispatch, x, y, n, colour, pattern);
}

void GRATXTB(double x, double y, float height, float width, float angle, int32_t anchor, std::string_view text,
             int32_t colour, float penWidth) {
    if (textAsPoint(x, y, degreesOf(angle), anchor, text, colour)) return;
    strokeText(kDispatch, x, y, height, width, angle, anchor, text, colour, penWidth);
}

void GRATXTBU(double x, double y, float height, float width, float angle, std::string_view text, int32_t colour,
              float penWidth) {
    if (textAsPoint(x, y, degreesOf(angle), 8, text, colour)) return;
    strokeTextFrom(kDispatch, x, y, height, width, angle, text, colour, penWidth);
}

void GRATXTE(double x, double y, float height, float width, float angle, int32_t anchor, std::string_view text,
             int32_t colour) {
    if (textAsPoint(x, y, angle, anchor, text, colour)) return;
    markupText(kDispatch, x, y, height, width, angle, anchor, text, colour);
}

void GRATXTEU(double x, double y, float height, float width, float angle, std::string_view text, int32_t colour) {
    if (textAsPoint(x, y, degreesOf(angle), 8, text, colour)) return;
    markupTextFrom(kDispatch, x, y, height, width, angle, text, colour);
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
