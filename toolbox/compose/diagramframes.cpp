// The frames of the diagrams (plot kinds D and E).
#include "axisscale.h"
#include "foundation/base/caterror.h"
#include "frame_common.h"
#include "frames.h"
#include "toolbox/graphics/grastate.h"
#include "pagestate.h"
#include "toolbox/util/tlv_axis.h"

namespace COMPOSE {

namespace {

// The x labels below the frame and the vertical grid lines of the inner
// ticks. The covered end e advances also when texts are not written.
void xLabels(const TickTable& t, double xmin, double xmax, double ymin, double ymax) {
    const int32_t n = t.count;
    // The tests below read tick 1 and its label, so at least one interval is needed.
    if (n < 1) return;
    const double w = TLV::DRAW.charWidth, h = TLV::DRAW.charHeight;
    auto len = [&](int32_t i) { return static_cast<double>(textLength(t.labels[static_cast<size_t>(i)])); };
    auto at = [&](int32_t i) { return t.positions[static_cast<size_t>(i)]; };
    double e = xmin;
    // The first label starts at the frame corner and the second is centred on its tick. With
    // character width 2 and lengths 4 and 5, tick 1 must lie more than 14 from the corner, or the
    // first label is dropped and e stays at xmin. Leading blanks count in the lengths.
    if (at(1) > xmin + (len(0) + 0.6 * len(1)) * w) {
        frameText(xmin, ymin - 0.25 * h, 0.0f, 2, t.labels[0], 1);
        e = xmin + len(0) * w;
    }
    for (int32_t i = 1; i < n; ++i) {
        frameGridLine(at(i), ymin, at(i), ymax, true, true);
        // Half the label lies left of the tick; testing with 0.6 keeps a gap of a tenth of its
        // length to the text before it.
        if (at(i) - 0.6 * len(i) * w > e) {
            e = at(i) + 0.5 * len(i) * w;
            frameText(at(i), ymin - 0.25 * w, 0.0f, 3, t.labels[static_cast<size_t>(i)], 1);
        }
    }
    // The last label ends at the frame's right side, so its whole length must fit after e.
    if (xmax - len(n) * w > e) frameText(xmax, ymin - 0.25 * w, 0.0f, 4, t.labels[static_cast<size_t>(n)], 1);
}

void xTitle(double xmax, double ymin, std::string_view title) {
    const double t = TLV::DRAW.frameMargin, h = TLV::DRAW.charHeight;
    frameText(xmax, ymin - t + 0.1 * h, 0.0f, 6, title, 1);
    PAGE.bottomTitle = true;
}

// The frames call this before they switch clipping off, and it sets clipping on as a normal return
// does. The frame's name follows that of GNGSCA on the traceback.
void failed(const char* name, int32_t& status) {
    TLV::DRAW.clipping = true;
    status = 1;
    CATERR(name);
}

}  // namespace

// All axes are scaled before any text or line is drawn, so a refused axis leaves no half-drawn
// frame, though transforms and tables of axes already scaled have been replaced.
void GRAFRAMD(double xmin, double xmax, double ymin, double ymax, DiagramAxes& axes, int32_t& status) {
    // References, so that limits and steps rounded below reach the caller through axes.
    float &xlo = axes.xmin, &xhi = axes.xmax, &xstep = axes.xstep;
    float &ylo = axes.ymin, &yhi = axes.ymax, &ystep = axes.ystep;
    float &zlo = axes.zmin, &zhi = axes.zmax, &zstep = axes.zstep;
    const std::string_view xtitle = axes.xTitle, ytitle = axes.yTitle, ztitle = axes.zTitle;
    status = 0;
    selectCoordinateLayer();
    if (xstep == 0.0f) TLV::GEOSCA(xlo, xhi, xstep);
    TickTable& x = TICKS.x;
    // The count goes in as the cap and comes back as the number of intervals, or -1. It has to be
    // set before each call, or the previous page's result would act as the cap.
    x.count = 25;
    GNGSCA(xmin, xmax, xlo, xhi, xstep, PAGE.xAxis.offset, PAGE.xAxis.factor, x.positions, x.labels, x.count, status);
    if (status != 0) return failed("graframd", status);

    const bool hasY = !isBlankText(ytitle);
    const bool hasZ = !isBlankText(ztitle);
    if (hasY && hasZ) {
        // One step of 0 is enough to send both axes through the joint scaling, including an axis
        // whose step was given.
        if (ystep == 0.0f || zstep == 0.0f) TLV::GEOSCAD(ylo, yhi, zlo, zhi, ylo, yhi, zlo, zhi, ystep, zstep);
    } else if (hasY) {
        if (ystep == 0.0f) TLV::GEOSCA(ylo, yhi, ystep);
    } else if (zstep == 0.0f) {
        TLV::GEOSCA(zlo, zhi, zstep);
    }
    // A value axis with a blank title leaves its table and transform untouched, and the drawing
    // below tests the same flag before using the table.
    if (hasY) {
        TickTable& y = TICKS.y;
        y.count = 25;
        GNGSCA(ymin, ymax, ylo, yhi, ystep, PAGE.yAxis.offset, PAGE.yAxis.factor, y.positions, y.labels, y.count,
               status);
        if (status != 0) return failed("graframd", status);
    }
    if (hasZ) {
        TickTable& z = TICKS.z;
        z.count = 25;
        GNGSCA(ymin, ymax, zlo, zhi, zstep, PAGE.zAxis.offset, PAGE.zAxis.factor, z.positions, z.labels, z.count,
               status);
        if (status != 0) return failed("graframd", status);
    }
    const int32_t yColour = hasZ ? 4 : 1;
    // Titles and tick labels lie outside the frame rectangle, so clipping stays off until they are
    // written.
    TLV::DRAW.clipping = false;

    const double t = TLV::DRAW.frameMargin, w = TLV::DRAW.charWidth;
    if (frameTexts()) {
        xTitle(xmax, ymin, xtitle);
        const double middle = (ymin + ymax) / 2.0;
        if (hasY) frameText(xmin - t + 0.1 * w, middle, 90.0f, 3, ytitle, yColour);
        if (hasZ) frameText(xmax + t - 0.1 * w, middle, 270.0f, 3, ztitle, 2);
    } else {
        PAGE.bottomTitle = false;
    }

    // Emptied before the label calls, because those also record the grid lines; clearing between
    // them would lose the vertical ones.
    PAGE.gridLines.clear();
    xLabels(x, xmin, xmax, ymin, ymax);
    if (hasY) sideValueLabels(TICKS.y, xmin, xmax, ymin, ymax, false, !hasZ, yColour, true, true);
    // Store is false here, so only the y axis puts horizontal lines into the grid-line store, and
    // a page with a z axis alone records none.
    if (hasZ) sideValueLabels(TICKS.z, xmin, xmax, ymin, ymax, true, !hasY, 2, true, false);
    TLV::DRAW.clipping = true;
    status = 0;
}

void GRAFRAME(double xmin, double xmax, double ymin, double ymax, DiagramAxes& axes, int32_t& status) {
    float &xlo = axes.xmin, &xhi = axes.xmax, &xstep = axes.xstep;
    float &ylo = axes.ymin, &yhi = axes.ymax, &ystep = axes.ystep;
    const std::string_view xtitle = axes.xTitle, ytitle = axes.yTitle;
    status = 0;
    selectCoordinateLayer();
    const bool hasX = !isBlankText(xtitle);
    if (!hasX) {
        // A range of 0 to 50 gets step 5, and its limits are not rounded. The x axis is scaled
        // even without a title, since its transform is still needed.
        xstep = (xhi - xlo) / 10.0f;
    } else if (xstep == 0.0f) {
        TLV::GEOSCA(xlo, xhi, xstep);
    }
    TickTable& x = TICKS.x;
    // A tick table has 101 entries, so 100 intervals with their 101 ticks just fill it.
    x.count = 100;
    GNGSCA(xmin, xmax, xlo, xhi, xstep, PAGE.xAxis.offset, PAGE.xAxis.factor, x.positions, x.labels, x.count, status);
    if (status != 0) return failed("graframe", status);
    if (ystep == 0.0f) TLV::GEOSCA(ylo, yhi, ystep);
    TickTable& y = TICKS.y;
    y.count = 100;
    GNGSCA(ymin, ymax, ylo, yhi, ystep, PAGE.yAxis.offset, PAGE.yAxis.factor, y.positions, y.labels, y.count, status);
    if (status != 0) return failed("graframe", status);
    // Has to run after GNGSCA has written the labels and before leftValueLabels draws them.
    equalDecimals(y.labels, y.count);

    TLV::DRAW.clipping = false;
    if (hasX && frameTexts()) {
        xTitle(xmax, ymin, xtitle);
    } else {
        PAGE.bottomTitle = false;
    }
    const double t = TLV::DRAW.frameMargin, w = TLV::DRAW.charWidth;
    frameText(xmin + w - 3.0 * t, ymax + 0.5 * TLV::DRAW.labelLetterSize, 0.0f, 8, ytitle, 1);

    PAGE.gridLines.clear();
    // xLabels also draws the vertical grid lines, so a blank x title leaves these out as well.
    if (hasX) xLabels(x, xmin, xmax, ymin, ymax);
    // Passing hasX as the first flag leaves out the y label at ymin when the x axis has no title.
    leftValueLabels(y, xmin, xmax, ymin, ymax, hasX);
    TLV::DRAW.clipping = true;
    status = 0;
}

}  // namespace COMPOSE
