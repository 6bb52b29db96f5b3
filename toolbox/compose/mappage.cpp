#include "mappage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "frame_local.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/plotdev/grhprim.h"
#include "foundation/base/filefailure.h"
#include "toolbox/plotdev/plot_output.h"
#include "toolbox/graphics/isoblk.h"
#include "mapframe.h"
#include "pagefurniture.h"
#include "pagestate.h"
#include "sectionframe.h"
#include "toolbox/util/tlv_axis.h"

namespace COMPOSE {

namespace {

using TLV::DRAW;

// The edge of a fill just inside a page edge: the smallest step e (from
// the extent / 1e8, doubled) that still moves the edge.
double inside(double edge, double extent, double direction) {
    double e = extent / 1.0e8;
    if (!(e > 0.0)) return edge;
    while (edge + direction * e == edge) e *= 2.0;
    return edge + direction * e;
}

// Rounds a corner of a page above 1:500 to the kilometre grid unless it
// lies within 9.9 of a multiple of 250 or of 100.
bool nearRound(double v) {
    for (double m : {250.0, 100.0})
        if (std::fabs(v - FRAME::roundAway(v / m) * m) <= 9.9) return true;
    return false;
}

// Down and up to the unit, below zero too (a model in local coordinates).
double roundDown(double v, double unit) {
    return std::floor(v / unit) * unit;
}

double roundUp(double v, double unit) {
    return std::ceil(v / unit) * unit;
}

// The plan window of a screen page.
void roundPlan(double& xmin, double& xmax, double& ymin, double& ymax, int32_t scale, float e, bool section) {
    if (scale <= 500) {
        double s = 0.0;
        TLV::GEOSCA8(xmin, xmax, s);
        // More than ten steps: the step is doubled, and the upper limit
        // moves to a whole number of double steps. It is raised to the next
        // one, so that an odd count never cuts the last step of the drawing
        // off the window.
        auto n = static_cast<int32_t>(FRAME::roundAway((xmax - xmin) / s));
        if (n > 10) xmax = xmin + ((n + 1) / 2) * 2.0 * s;
        if (!section) {
            TLV::GEOSCA8(ymin, ymax, s);
            n = static_cast<int32_t>(std::trunc((ymax - ymin) / s + 0.5));
            if (n > 10) ymax = ymin + ((n + 1) / 2) * 2.0 * s;
        }
    } else {
        const double unit = scale > 5000 ? 1000.0 : 100.0;
        if (!nearRound(xmin)) xmin = roundDown(xmin, unit);
        if (!nearRound(xmax)) xmax = roundUp(xmax, unit);
        if (!section) {
            if (!nearRound(ymin)) ymin = roundDown(ymin, unit);
            if (!nearRound(ymax)) ymax = roundUp(ymax, unit);
        }
    }
    if (section) {
        float lo = static_cast<float>(ymin) / e, hi = static_cast<float>(ymax) / e, step = 0.0f;
        TLV::GEOSCA(lo, hi, step);
        ymin = static_cast<double>(e * lo);
        ymax = static_cast<double>(e * hi);
    }
}

void refused(int32_t number, const CatValues& values, int32_t& status) {
    CATMESS("GRAPHIK", number, values, status);
    status = 1;
    CATERR("graopis");
}

}  // namespace

void sayPlotFileNotOpened(int32_t& status) {
    const std::string name = TLV::graphicFileName();
    if (PLOTDEV::lastWriteError() != 0) {
        FILEFAILURE::show("GRAPHIK", 30, name, PLOTDEV::lastWriteError(), status);
    } else {
        CatValues values;
        values.a(name.substr(0, std::min<size_t>(name.size(), 64)), 64);
        CATMESS("GRAPHIK", 30, values, status);
    }
    status = 1;
}

namespace {

// The x of the side label block's corner (unset: the plan window's right
// edge).
double sideCornerX(double xmax) {
    return PAGE.labelCornerX <= kUnsetLimit ? xmax : PAGE.labelCornerX;
}

void closedRectangle(double x0, double x1, double y0, double y1) {
    const double x[5] = {x0, x1, x1, x0, x0}, y[5] = {y0, y0, y1, y1, y0};
    TLV::GRAPL(5, x, y);
}

}  // namespace

ScreenLetters screenLetters(double x0, double x1, double y0, double y1, bool utm) {
    const double W = TLV::SCREENWIN.width, H = TLV::SCREENWIN.height;
    const auto characters = static_cast<float>(TLV::REQUESTS.charHeight.load());
    ScreenLetters l;
    l.unit = characters * static_cast<float>(std::max(0.75 * (x1 - x0) / W, (y1 - y0) / H));
    const double td = 3.0f * l.unit;
    const double pageY0 = y0 - 3.5 * td, pageY1 = y1 + (utm ? 2.5 : 1.5) * td;
    const auto height = static_cast<float>(pageY1 - pageY0);
    const int32_t mode = DRAW.textSizeMode;
    l.base = mode == 0 ? height / 100.0f : mode >= 3 ? height / 125.0f : l.unit;
    return l;
}

void keepWindowLetter() {
    DRAW.fitLetterHeight = DRAW.charHeight;
    DRAW.fitLetterWidth = DRAW.charWidth;
    DRAW.fitPlanWidth = DRAW.plan.xmax - DRAW.plan.xmin;
    DRAW.fitPlanLeft = DRAW.plan.xmin;
    DRAW.fitPlanHeight = DRAW.plan.ymax - DRAW.plan.ymin;
    DRAW.fitPlanBottom = DRAW.plan.ymin;
    DRAW.fitExaggeration = DRAW.verticalExaggeration;
    DRAW.fitPlanScale = DRAW.plotScale;
}

void keepWindowLetterOf(double xmin, double xmax, double ymin, double ymax, float exaggeration, bool section) {
    DRAW.fitLetterHeight = DRAW.fitLetterWidth = 0.0f;
    DRAW.fitPlanWidth = DRAW.fitPlanLeft = 0.0;
    DRAW.fitPlanBottom = DRAW.fitPlanHeight = 0.0;
    DRAW.fitExaggeration = 0.0f;
    DRAW.fitPlanScale = 0;
    if (!(TLV::SCREENWIN.width > 0.0) || !(TLV::SCREENWIN.height > 0.0) || !(exaggeration > 0.0f)) return;
    auto scale = static_cast<int32_t>(std::min(3.5 * std::max(xmax - xmin, ymax - ymin), 2.0e9));
    TLV::GEOSCALI(scale);
    roundPlan(xmin, xmax, ymin, ymax, scale, exaggeration, section);
    const float base = screenLetters(xmin, xmax, ymin, ymax, TLV::PLOT.mapFrameOn).base;
    // The screen's letter of that height, the current letter kept.
    const float height = DRAW.charHeight, width = DRAW.charWidth;
    TLV::GRWTXTH(base);
    keepWindowLetter();
    DRAW.fitPlanWidth = xmax - xmin;
    DRAW.fitPlanLeft = xmin;
    DRAW.fitPlanHeight = ymax - ymin;
    DRAW.fitPlanBottom = ymin;
    DRAW.fitExaggeration = exaggeration;
    DRAW.fitPlanScale = scale;
    DRAW.charHeight = height, DRAW.charWidth = width;
}

void GRAOPIS(double xmin, double xmax, double ymin, double ymax, float exaggeration, int32_t& status) {
    status = 0;
    if (!(exaggeration > 0.0f) || !std::isfinite(exaggeration)) {
        CatValues values;
        values.r(exaggeration);
        refused(330, values, status);
        return;
    }
    const bool screen = DRAW.device == TLV::kDeviceScreen;
    if (!screen && PAGE.screenPageScale <= 0) {
        CatValues values;
        values.i(PAGE.screenPageScale);
        refused(320, values, status);
        return;
    }
    const bool section = TLV::BLOCK.section;
    const bool utm = TLV::PLOT.mapFrameOn;
    const int32_t N = DRAW.labelBlockSize;

    // 1. A redraw of the open screen page, or a fresh page.
    const int32_t redraw = startPage();
    DRAW.diagramPage = false;
    DRAW.currentColour = 1;

    double x0 = xmin, x1 = xmax, y0 = ymin, y1 = ymax;
    int32_t scale = 0;
    if (screen) {
        // 2. Scale, plan window, window, frame unit and page window.
        scale = static_cast<int32_t>(std::min(3.5 * std::max(xmax - xmin, ymax - ymin), 2.0e9));
        TLV::GEOSCALI(scale);
        if (PAGE.keepWindow)
            PAGE.keepWindow = false;
        else
            roundPlan(x0, x1, y0, y1, scale, exaggeration, section);
        TLV::GRWINDOW();
        const ScreenLetters letters = screenLetters(x0, x1, y0, y1, utm);
        const float t = 3.0f * letters.unit;
        const double td = t;
        PAGE.pageX0 = x0 - 1.5 * td;
        PAGE.pageY0 = y0 - 3.5 * td;
        PAGE.pageX1 = x1 + 1.5 * td;
        if (N > 0 && PAGE.sideLabelBlock)
            PAGE.pageX1 = std::max(sideCornerX(x1), x1) + 2.5 * td + static_cast<double>(0.06f * static_cast<float>(N));
        PAGE.pageY1 = y1 + (utm ? 2.5 : 1.5) * td;
        DRAW.plan = TLV::WorldWindow{x0, x1, y0, y1};
        DRAW.page = TLV::WorldWindow{PAGE.pageX0, PAGE.pageX1, PAGE.pageY0, PAGE.pageY1};
        DRAW.frameMargin = t;
        DRAW.plotScale = scale;
        TLV::GRAOPIWS(redraw, status);
        DRAW.labelLetterSize = letters.base;
        PAGE.screenPageScale = scale;
        PAGE.pageGeometry = 1;
    } else {
        // 3. A plot file reproduces the last screen page.
        scale = PAGE.screenPageScale;
        DRAW.plan = TLV::WorldWindow{x0, x1, y0, y1};
        DRAW.plotScale = scale;
        TLV::GRAOPIWS(redraw, status);
    }
    // 4. The device could not be opened (a reason of its input it said
    // itself is not said again as a write that failed).
    if (status != 0 && PLOTDEV::refusalSaid()) {
        status = 1;
        CATERR("graopis");
        return;
    }
    if (status != 0) {
        sayPlotFileNotOpened(status);
        CATERR("graopis");
        return;
    }
    if (screen) PAGE.screenPageOpen = true;
    const double t = DRAW.frameMargin;
    const float base = DRAW.labelLetterSize;

    // 5. The page's background, just inside the page window.
    if (screen) {
        const double fx[2] = {inside(PAGE.pageX0, PAGE.pageX1 - PAGE.pageX0, 1.0),
                              inside(PAGE.pageX1, PAGE.pageX1 - PAGE.pageX0, -1.0)};
        const double fy[2] = {inside(PAGE.pageY0, PAGE.pageY1 - PAGE.pageY0, 1.0),
                              inside(PAGE.pageY1, PAGE.pageY1 - PAGE.pageY0, -1.0)};
        TLV::GRAFILI(fx, fy, DRAW.background, 0);
    }
    // 6. Exaggeration, clipping off, no buttons, the base text height.
    DRAW.verticalExaggeration = exaggeration;
    DRAW.clipping = false;
    TLV::PRIMITIVES.promptFields = 0;
    TLV::REQUESTS.promptField = 0;
    TLV::GRATXTH(base);
    if (screen) keepWindowLetter();
    // 7. The page goes to the coordinates layer of the layered exports.
    const int32_t device = DRAW.device;
    if (device == TLV::kDeviceArcView || device == TLV::kDeviceDxf || device == TLV::kDeviceDgn)
        selectCoordinatesLayer();
    // 8. The outer frame and the frame of the drawing area.
    TLV::GRACOL(DRAW.background);
    TLV::GRACOL(1);
    double right = x1 + t;
    if (N != 0) {
        double cx = 0.0, cy = 0.0;
        labelBlockCorner(cx, cy);
        if (PAGE.sideLabelBlock) right = std::max(cx, x1) + 2.0 * t + static_cast<double>(0.06f * static_cast<float>(N));
    }
    closedRectangle(x0 - (utm ? 1.25 : 1.0) * t, right, y0 - t, y1 + (utm ? 1.875 : 1.0) * t);
    closedRectangle(x0, x1, y0, y1);
    // 9. The coordinate frame.
    if (section)
        GRAFRAMC(x0, x1, y0, y1, exaggeration, scale, status);
    else
        GRAFRAMS(x0, x1, y0, y1, scale, status);
    if (status != 0) {
        CATERR("graopis");
        return;
    }
    // 10. The logo.
    if (utm)
        drawLogo(x0 - 0.7 * t, y1 + 1.35 * t, static_cast<float>(t));
    else
        drawLogo(x0 - 0.48 * t, y1 + 0.48 * t, static_cast<float>(t));
    // 11. The file line.
    const bool scalePart = TLV::LAYERS.gridState.load() <= 2 &&
                           ((device != TLV::kDeviceScreen && device != TLV::kDeviceEps) || PAGE.scaleText) &&
                           !PAGE.noScale;
    const std::string line = fileLineText(scalePart, scale, exaggeration);
    drawFileLine(line, x0 + 0.1 * t, y1 + (utm ? 1.7 : 0.9) * t, x0, x1);
    // 12. The title, the join mark of HP-GL/2, clipping on.
    TLV::GRATXTH(base);
    GRATITLE();
    if (device == TLV::kDeviceHpgl) PLOTDEV::GRHMESS();
    DRAW.clipping = true;
    status = 0;
}

}  // namespace COMPOSE
