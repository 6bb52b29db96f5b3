#include "graphpages.h"

#include <algorithm>
#include <array>
#include <string>

#include "foundation/base/caterror.h"
#include "frame_common.h"
#include "frames.h"
#include "mappage.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "pagefurniture.h"
#include "pagestate.h"

namespace COMPOSE {

namespace {

using TLV::DRAW;

enum class Kind { TimeGraph, TimePlot, Diagram, DiagramSingle };

// The page scale that the screen pages of time graphs and of diagrams of
// one value axis set, and at which diagrams are drawn on plot files.
constexpr int32_t kGraphScale = 100000;

bool wideMargins(Kind kind) {
    return kind == Kind::TimePlot || kind == Kind::DiagramSingle;
}

// The edge of a fill just inside a page edge: the smallest step (from the
// extent / 1e8, doubled) that still moves the edge.
double inside(double edge, double extent, double direction) {
    double e = extent / 1.0e8;
    if (!(e > 0.0)) return edge;
    while (edge + direction * e == edge) e *= 2.0;
    return edge + direction * e;
}

void closedRectangle(double x0, double x1, double y0, double y1) {
    const double x[5] = {x0, x1, x1, x0, x0}, y[5] = {y0, y0, y1, y1, y0};
    TLV::GRAPL(5, x, y);
}

// The right end of the outer box of kinds G and D: beyond a side label
// block when there is one (an unset label block corner becomes (xmax,
// ymin) first).
double outerRight(double xmax, double t) {
    double right = xmax + t;
    const int32_t n = DRAW.labelBlockSize;
    if (n != 0) {
        double cx = 0.0, cy = 0.0;
        labelBlockCorner(cx, cy);
        if (PAGE.sideLabelBlock) right = std::max(cx, xmax) + 2.0 * t + static_cast<double>(0.06f * static_cast<float>(n));
    }
    return right;
}

// Steps of every page up to its frame: device, geometry, background, page
// state, layer, outer box, frame line and the emptied grid-line store.
// false after the device failed to open (its message shown).
bool openPage(Kind kind, const TLV::WorldWindow& frame, const char* name, int32_t& status) {
    status = 0;
    const bool screen = DRAW.device == TLV::kDeviceScreen;
    const int32_t redraw = startPage();
    DRAW.diagramPage = wideMargins(kind);
    const double xmin = frame.xmin, xmax = frame.xmax, ymin = frame.ymin, ymax = frame.ymax;
    const int32_t n = DRAW.labelBlockSize;
    const bool side = n > 0 && PAGE.sideLabelBlock;
    const double block = static_cast<double>(0.06f * static_cast<float>(n));

    if (screen) {
        TLV::GRWINDOW();
        const double w = TLV::SCREENWIN.width, h = TLV::SCREENWIN.height;
        const auto c = static_cast<float>(TLV::REQUESTS.charHeight.load());
        const float u = c * static_cast<float>(std::max(0.75 * (xmax - xmin) / w, (ymax - ymin) / h));
        const float tf = 3.0f * u;
        const double t = tf;
        switch (kind) {
            case Kind::TimeGraph:
                PAGE.pageX0 = xmin - t, PAGE.pageX1 = xmax + t;
                PAGE.pageY0 = ymin - 3.5 * t, PAGE.pageY1 = ymax + 2.5 * t;
                break;
            case Kind::TimePlot:
            case Kind::DiagramSingle:
                PAGE.pageX0 = xmin - 3.0 * t;
                PAGE.pageX1 = xmax + 0.5 * t + (kind == Kind::DiagramSingle && side ? t + block : 0.0);
                PAGE.pageY0 = ymin - 3.5 * t, PAGE.pageY1 = ymax + 2.5 * t;
                break;
            case Kind::Diagram: {
                const double cornerX = PAGE.labelCornerX <= kUnsetLimit ? xmax : PAGE.labelCornerX;
                PAGE.pageX0 = xmin - 1.5 * t;
                PAGE.pageX1 = side ? std::max(cornerX, xmax) + 2.5 * t + block : xmax + 1.5 * t;
                PAGE.pageY0 = ymin - 3.5 * t, PAGE.pageY1 = ymax + 1.5 * t;
                break;
            }
        }
        DRAW.page = TLV::WorldWindow{PAGE.pageX0, PAGE.pageX1, PAGE.pageY0, PAGE.pageY1};
        DRAW.plan = frame;
        DRAW.frameMargin = tf;
        TLV::GRAOPIWS(redraw, status);
        const auto height = static_cast<float>(PAGE.pageY1 - PAGE.pageY0);
        const int32_t mode = DRAW.textSizeMode;
        DRAW.labelLetterSize = mode == 0 ? height / 100.0f : mode >= 3 ? height / 125.0f : u;
        PAGE.pageGeometry = 1;
        PAGE.screenPageScale = kind == Kind::Diagram ? DRAW.plotScale : kGraphScale;
    } else {
        DRAW.plan = frame;
        if (DRAW.device == TLV::kDeviceObject) {
            const double t = 3.0 * static_cast<double>(DRAW.labelLetterSize);
            switch (kind) {
                case Kind::TimeGraph:
                    DRAW.page = TLV::WorldWindow{xmin - t, xmax + t, ymin - t, ymax + t};
                    break;
                case Kind::TimePlot:
                    DRAW.page = TLV::WorldWindow{xmin - 3.0 * t, xmax + 0.5 * t, ymin - t, ymax + 2.0 * t};
                    break;
                case Kind::Diagram:
                    DRAW.plan = TLV::WorldWindow{xmin - 1.5 * t, xmax + 1.5 * t + (side ? t + block : 0.0),
                                                 ymin - 1.5 * t, ymax + 1.5 * t};
                    break;
                case Kind::DiagramSingle:
                    DRAW.plan = TLV::WorldWindow{xmin - 3.0 * t, xmax + 0.5 * t + (side ? t + block : 0.0),
                                                 ymin - t, ymax + 2.0 * t};
                    break;
            }
        } else if (kind == Kind::TimeGraph || kind == Kind::TimePlot) {
            DRAW.page = frame;
        }
        if (kind == Kind::DiagramSingle) DRAW.page = DRAW.plan;
        // Time graphs and single-axis diagrams reproduce the screen page's
        // scale, which their screen page sets to 1:100000; before any screen
        // page they take that scale too.
        if (PAGE.exportScale > 0) {
            DRAW.plotScale = PAGE.exportScale;
        } else if (kind == Kind::Diagram) {
            DRAW.plotScale = kGraphScale;
        } else {
            DRAW.plotScale = PAGE.screenPageScale > 0 ? PAGE.screenPageScale : kGraphScale;
        }
        // The plot file opens its page with the margins of the page's kind:
        // the wider ones of a single value axis, whose labels, axis title
        // and file line stand further left and above, within its frame.
        const bool frameFlag = DRAW.plotPage.frameFlag;
        DRAW.plotPage.frameFlag = wideMargins(kind);
        TLV::GRAOPIWS(redraw, status);
        DRAW.plotPage.frameFlag = frameFlag;
    }
    if (status != 0) {
        sayPlotFileNotOpened(status);
        CATERR(name);
        return false;
    }
    if (screen) {
        PAGE.screenPageOpen = true;
        TLV::GRACOL(1);
        const double fx[2] = {inside(PAGE.pageX0, PAGE.pageX1 - PAGE.pageX0, 1.0),
                              inside(PAGE.pageX1, PAGE.pageX1 - PAGE.pageX0, -1.0)};
        const double fy[2] = {inside(PAGE.pageY0, PAGE.pageY1 - PAGE.pageY0, 1.0),
                              inside(PAGE.pageY1, PAGE.pageY1 - PAGE.pageY0, -1.0)};
        TLV::GRAFILI(fx, fy, DRAW.background, 0);
    }
    const double t = DRAW.frameMargin;
    DRAW.clipping = false;
    DRAW.plan = frame;
    TLV::PRIMITIVES.promptFields = 0;
    TLV::REQUESTS.promptField = 0;
    DRAW.verticalExaggeration = 1.0f;
    TLV::GRATXTH(DRAW.labelLetterSize);
    if (screen) keepWindowLetter();
    selectCoordinateLayer();

    TLV::GRACOL(DRAW.background);
    TLV::GRACOL(1);
    switch (kind) {
        case Kind::TimeGraph:
            closedRectangle(xmin - t, outerRight(xmax, t), ymin - t, ymax + 2.0 * t);
            break;
        case Kind::Diagram:
            closedRectangle(xmin - t, outerRight(xmax, t), ymin - t, ymax + t);
            break;
        case Kind::TimePlot:
        case Kind::DiagramSingle:
            closedRectangle(xmin - 3.0 * t, xmax + 0.5 * t, ymin - t, ymax + 2.0 * t);
            break;
    }
    closedRectangle(xmin, xmax, ymin, ymax);
    PAGE.gridLines.clear();
    return true;
}

// Steps after the frame: logo and file line (not on the object file), the
// title, clipping on.
void finishPage(Kind kind, const TLV::WorldWindow& frame, int32_t& status) {
    DRAW.clipping = false;
    if (DRAW.device != TLV::kDeviceObject) {
        const double t = DRAW.frameMargin;
        const bool wide = wideMargins(kind);
        const double top = kind == Kind::TimeGraph ? 1.49 : kind == Kind::Diagram ? 0.48 : 1.48;
        drawLogo(frame.xmin - (wide ? 2.48 : 0.48) * t, frame.ymax + top * t, static_cast<float>(t));
        const double lineX = wide ? frame.xmin - 2.0 * t : frame.xmin + 0.1 * t;
        const double lineY = frame.ymax + (wide ? 1.9 : kind == Kind::TimeGraph ? 1.88 : 0.9) * t;
        drawFileLine(fileLineText(false, 0, 1.0f), lineX, lineY, frame.xmin, frame.xmax);
    }
    TLV::GRATXTH(DRAW.labelLetterSize);
    GRATITLE();
    DRAW.clipping = true;
    status = 0;
}

bool frameFailed(const char* name, int32_t status) {
    if (status == 0) return false;
    CATERR(name);
    return true;
}

}  // namespace

void GRAOPIG(double xmin, double xmax, double ymin, double ymax, TimeAxes& axes, int32_t& status) {
    const TLV::WorldWindow frame{xmin, xmax, ymin, ymax};
    if (!openPage(Kind::TimeGraph, frame, "graopig", status)) return;
    GRAFRAMG(xmin, xmax, ymin, ymax, axes, status);
    if (frameFailed("graopig", status)) return;
    finishPage(Kind::TimeGraph, frame, status);
}

void GRAOPIP(double xmin, double xmax, double ymin, double ymax, TimeAxes& axes, int32_t& status) {
    const TLV::WorldWindow frame{xmin, xmax, ymin, ymax};
    if (!openPage(Kind::TimePlot, frame, "graopip", status)) return;
    GRAFRAMP(xmin, xmax, ymin, ymax, axes, status);
    if (frameFailed("graopip", status)) return;
    finishPage(Kind::TimePlot, frame, status);
}

void GRAOPID(double xmin, double xmax, double ymin, double ymax, DiagramAxes& axes, int32_t& status) {
    const TLV::WorldWindow frame{xmin, xmax, ymin, ymax};
    if (!openPage(Kind::Diagram, frame, "graopid", status)) return;
    GRAFRAMD(xmin, xmax, ymin, ymax, axes, status);
    if (frameFailed("graopid", status)) return;
    finishPage(Kind::Diagram, frame, status);
}

void GRAOPIE(double xmin, double xmax, double ymin, double ymax, DiagramAxes& axes, int32_t& status) {
    const TLV::WorldWindow frame{xmin, xmax, ymin, ymax};
    if (!openPage(Kind::DiagramSingle, frame, "graopie", status)) return;
    GRAFRAME(xmin, xmax, ymin, ymax, axes, status);
    if (frameFailed("graopie", status)) return;
    finishPage(Kind::DiagramSingle, frame, status);
}

}  // namespace COMPOSE
