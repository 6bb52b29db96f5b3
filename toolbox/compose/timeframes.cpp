// The frames of the time graphs (plot kinds G and P).
#include <algorithm>
#include <cmath>
#include <string>

#include "axisscale.h"
#include "foundation/base/caterror.h"
#include "frame_common.h"
#include "frames.h"
#include "toolbox/graphics/grastate.h"
#include "pagestate.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_calaxis.h"

namespace COMPOSE {

namespace {

// The code k alone selects a calendar axis. timeAxis and timeTitle both ask here, so the ticks and
// the title agree on the kind of axis.
bool calendarUnit(std::string_view unit) {
    return textLength(unit) == 1 && unit[0] == 'k';
}

// The time axis: its transform and tick table; numeric axes widen first
// and last to a round step.
void timeAxis(double xmin, double xmax, double origin, float& first, float& last, std::string_view unit,
              int32_t& status) {
    TickTable& t = TICKS.x;
    // count goes in as the highest index the table can take and comes back as the index of the
    // last tick, not as a number of ticks. timeLabels therefore runs up to and including it.
    t.count = TickTable::kEntries - 1;
    if (calendarUnit(unit)) {
        TLV::GNGKAL(xmin, xmax, origin, first, last, PAGE.xAxis.offset, PAGE.xAxis.factor, t.positions, t.labels,
                    t.count, status);
        return;
    }
    float step = 0.0f;
    // first and last are references into the caller's TimeAxes, so the widened range is what the
    // caller finds afterwards. The calendar branch leaves before this rounding.
    TLV::GEOSCA(first, last, step);
    GNGSCA(xmin, xmax, first, last, step, PAGE.xAxis.offset, PAGE.xAxis.factor, t.positions, t.labels, t.count,
           status);
}

// The title of a numeric time axis at the lower right of the frame.
void timeTitle(double xmax, double ymin, std::string_view unit) {
    if (calendarUnit(unit)) return;
    if (!frameTexts()) {
        PAGE.bottomTitle = false;
        return;
    }
    std::string title = INSTALL.language == 1 ? "time in " : "Zeit in ";
    // The unit is cut or padded to four characters. With the eight characters of either language's
    // prefix the title is 12 long, whatever the unit.
    std::string code(unit.substr(0, 4));
    code.resize(4, ' ');
    title += code;
    const double t = TLV::DRAW.frameMargin, h = TLV::DRAW.charHeight;
    frameText(xmax, ymin - t + 0.1 * h, 0.0f, 6, title, 1);
    PAGE.bottomTitle = true;
}

// The labels and grid lines of the time axis, below the frame. Ticks left
// of the frame (a calendar axis may start before it) are passed over.
void timeLabels(double xmin, double xmax, double ymin, double ymax) {
    // Works on the table that timeAxis filled, so that call must have succeeded first. Each label
    // is placed with regard to the end of the one before it, and inner labels also keep clear of
    // the space for the last one.
    const TickTable& t = TICKS.x;
    const int32_t n = t.count;
    int32_t first = 0;
    while (first <= n && t.positions[static_cast<size_t>(first)] <= xmin - 50.0) ++first;
    // With xmin 1000 a tick at 950 is passed over, while one at 960 is kept and counts as lying on
    // the left edge. If no tick is left, nothing is written.
    if (first > n) return;
    const double w = TLV::DRAW.charWidth;
    const double y = ymin - 0.25 * TLV::DRAW.charHeight;
    auto at = [&](int32_t i) { return t.positions[static_cast<size_t>(i)]; };
    auto len = [&](int32_t i) { return static_cast<double>(textLength(t.labels[static_cast<size_t>(i)])); };
    auto write = [&](double x, int32_t anchor, int32_t i) {
        frameText(x, y, 0.0f, anchor, t.labels[static_cast<size_t>(i)], 1);
    };

    // The x at which the last written label ends. The next label must begin to the right of it.
    double e = 0.0;
    const double x0 = at(first);
    // A tick this near the edge gets no grid line, and its label starts at xmin instead of being
    // centred.
    if (std::fabs(x0 - xmin) < 50.0) {
        write(xmin, 2, first);
        e = xmin + len(first) * w;
    } else {
        frameGridLine(x0, ymin, x0, ymax, true, true);
        // A centred label that would stick out to the left is moved to start at xmin. With
        // charWidth 100, four letters and a tick at xmin + 150, half the label is 200, so it is
        // moved and e becomes xmin + 400.
        if (x0 - 0.5 * len(first) * w > xmin) {
            write(x0, 3, first);
            e = x0 + 0.5 * len(first) * w;
        } else {
            write(xmin, 2, first);
            e = xmin + len(first) * w;
        }
    }
    if (n == first) return;
    // Where the last label begins if it is set flush with xmax. Inner labels have to end before
    // it.
    const double r = xmax - len(n) * w;
    for (int32_t i = first + 1; i < n; ++i) {
        frameGridLine(at(i), ymin, at(i), ymax, true, true);
        // The grid line is drawn in any case, only the label may drop out. Testing 0.6 of the
        // length on each side instead of half leaves a gap: five letters of width 100 reach 250
        // from the tick but need 300.
        if (at(i) - 0.6 * len(i) * w > e && at(i) + 0.6 * len(i) * w < r) {
            write(at(i), 3, i);
            e = at(i) + 0.5 * len(i) * w;
        }
    }
    const double xn = at(n);
    // Within 10 of the edge the label ends at xmax and no grid line is drawn. A last tick further
    // inside gets its line, and a label if there is room. One that lies 10 or more beyond xmax
    // gets neither.
    if (std::fabs(xn - xmax) < 10.0) {
        write(xmax, 4, n);
    } else if (xn < xmax) {
        frameGridLine(xn, ymin, xn, ymax, true, true);
        if (xn - 0.6 * len(n) * w > e && xn + 0.5 * len(n) * w <= xmax) write(xn, 3, n);
    }
}

// Both frames switch clipping off before their first step that can fail. Leaving through here
// switches it on again, and whatever code the failed step gave becomes 1.
void failed(const char* name, int32_t& status) {
    TLV::DRAW.clipping = true;
    status = 1;
    CATERR(name);
}

}  // namespace

// Time graph with a value axis on the left, on the right or on both sides. Scales are settled
// first, then the tick tables, then the drawing, so a failure returns before any text is written.
// Rounded ranges and steps go back to the caller through axes.
void GRAFRAMG(double xmin, double xmax, double ymin, double ymax, TimeAxes& axes, int32_t& status) {
    const double origin = axes.origin;
    float &first = axes.timeFrom, &last = axes.timeTo;
    float &leftMin = axes.yFrom, &leftMax = axes.yTo, &leftStep = axes.yStep;
    float &rightMin = axes.zFrom, &rightMax = axes.zTo, &rightStep = axes.zStep;
    const std::string_view unit = axes.code, leftTitle = axes.yTitle, rightTitle = axes.zTitle;
    status = 0;
    selectCoordinateLayer();
    TLV::DRAW.clipping = false;
    timeAxis(xmin, xmax, origin, first, last, unit, status);
    if (status != 0) return failed("graframg", status);

    // A blank title switches its side off: no tick table, no title and no labels.
    const bool left = !isBlankText(leftTitle);
    const bool right = !isBlankText(rightTitle);
    // A step of 0 asks for a round one. With two axes a single 0 is enough to send both through
    // GEOSCAD together, even if the other step was given.
    if (left && right && (leftStep == 0.0f || rightStep == 0.0f)) {
        TLV::GEOSCAD(leftMin, leftMax, rightMin, rightMax, leftMin, leftMax, rightMin, rightMax, leftStep, rightStep);
    } else if (left && !right && leftStep == 0.0f) {
        TLV::GEOSCA(leftMin, leftMax, leftStep);
    } else if (!left && rightStep == 0.0f) {
        TLV::GEOSCA(rightMin, rightMax, rightStep);
    }
    if (left) {
        TickTable& t = TICKS.y;
        t.count = 100;
        GNGSCA(ymin, ymax, leftMin, leftMax, leftStep, PAGE.yAxis.offset, PAGE.yAxis.factor, t.positions, t.labels,
               t.count, status);
        if (status != 0) return failed("graframg", status);
    }
    if (right) {
        TickTable& t = TICKS.z;
        t.count = 25;
        GNGSCA(ymin, ymax, rightMin, rightMax, rightStep, PAGE.zAxis.offset, PAGE.zAxis.factor, t.positions,
               t.labels, t.count, status);
        if (status != 0) return failed("graframg", status);
    }
    const int32_t leftColour = leftTitle.substr(0, 6) == "h in m" ? 4 : 1;

    const double t = TLV::DRAW.frameMargin, w = TLV::DRAW.charWidth;
    timeTitle(xmax, ymin, unit);
    const double middle = (ymin + ymax) / 2.0;
    // The titles stand outside the tick labels (a quarter letter off the
    // frame, one letter high), also where the frame's margin is narrower
    // than the two lines, as on a plot page.
    const double title = std::max(t - 0.5 * w, 0.25 * w + 2.1 * TLV::DRAW.charHeight);
    // With frameMargin 500, charWidth 100 and charHeight 150 the titles stand 450 off the frame.
    // With a margin of 200 the second term wins and gives 340.
    if (left) frameText(xmin - title, middle, 90.0f, 3, leftTitle, leftColour);
    if (right) frameText(xmax + title, middle, 270.0f, 3, rightTitle, 2);

    // Emptied before the first grid line of this graph, so that nothing stored for an earlier
    // frame remains.
    PAGE.gridLines.clear();
    timeLabels(xmin, xmax, ymin, ymax);
    if (left) sideValueLabels(TICKS.y, xmin, xmax, ymin, ymax, false, !right, leftColour, true, true);
    if (right) sideValueLabels(TICKS.z, xmin, xmax, ymin, ymax, true, !left, 2, !left, false);
    TLV::DRAW.clipping = true;
    status = 0;
}

// Time graph with one value axis, on the left. Its title is written level above the frame, not
// upright beside it as in GRAFRAMG.
void GRAFRAMP(double xmin, double xmax, double ymin, double ymax, TimeAxes& axes, int32_t& status) {
    const double origin = axes.origin;
    float &first = axes.timeFrom, &last = axes.timeTo;
    float &valueMin = axes.yFrom, &valueMax = axes.yTo, &valueStep = axes.yStep;
    const std::string_view unit = axes.code, title = axes.yTitle;
    status = 0;
    selectCoordinateLayer();
    TLV::DRAW.clipping = false;
    timeAxis(xmin, xmax, origin, first, last, unit, status);
    if (status != 0) return failed("graframp", status);

    if (valueStep == 0.0f) TLV::GEOSCA(valueMin, valueMax, valueStep);
    TickTable& v = TICKS.y;
    v.count = 100;
    GNGSCA(ymin, ymax, valueMin, valueMax, valueStep, PAGE.yAxis.offset, PAGE.yAxis.factor, v.positions, v.labels,
           v.count, status);
    if (status != 0) return failed("graframp", status);
    // Must come between GNGSCA, which fills the labels, and leftValueLabels, which writes them.
    equalDecimals(v.labels, v.count);

    const double t = TLV::DRAW.frameMargin, w = TLV::DRAW.charWidth;
    timeTitle(xmax, ymin, unit);
    frameText(xmin + w - 3.0 * t, ymax + 0.5 * TLV::DRAW.labelLetterSize, 0.0f, 8, title, 1);

    PAGE.gridLines.clear();
    timeLabels(xmin, xmax, ymin, ymax);
    leftValueLabels(v, xmin, xmax, ymin, ymax, true);
    TLV::DRAW.clipping = true;
    status = 0;
}

}  // namespace COMPOSE
