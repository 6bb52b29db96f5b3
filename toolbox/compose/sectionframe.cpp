#include "sectionframe.h"

#include <cmath>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "frame_local.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "mapframe.h"
#include "pagefurniture.h"
#include "pagestate.h"
#include "toolbox/util/tlv_axis.h"

namespace COMPOSE {

namespace {

using namespace FRAME;
using TLV::DRAW;

constexpr int32_t kMostLines = 10000;

// A grid line: on an edge of the plan window solid in colour 1 with the
// current width (none in a file of elements, see sideInElementFile), inside
// dashed in colour 9 with width 0 and 1.0 after.
void sectionLine(double x0, double y0, double x1, double y1, bool edge) {
    if (edge) {
        if (!elementFile()) frameLine(x0, y0, x1, y1, 1, 1);
        return;
    }
    TLV::GRALPW(0.0f);
    frameLine(x0, y0, x1, y1, 2, 9);
    TLV::GRALPW(1.0f);
}

// The window by which a section's axes are numbered, so that every file
// numbers them as the window does: on the screen the page's own; on a
// plot device the window that showed the graphic (or would show it, for a
// graphic exported without being shown; DRAW.fit...): its plan window,
// which decides the distances' step, and its letters, by which the
// numbers are spaced, the heights' at the window's exaggeration. Without
// one the page's own.
struct AxisWindow {
    double x0 = 0.0, x1 = 0.0;  // the window's plan window
    double w = 0.0;             // its letter width
    double e = 1.0;             // its exaggeration
};

AxisWindow axisWindow(double xmin, double xmax, float exaggeration) {
    AxisWindow a{xmin, xmax, DRAW.charWidth, static_cast<double>(exaggeration)};
    if (DRAW.device != TLV::kDeviceScreen && DRAW.fitLetterWidth > 0.0f && DRAW.fitPlanWidth > 0.0 &&
        DRAW.fitExaggeration > 0.0f) {
        a.x0 = DRAW.fitPlanLeft;
        a.x1 = DRAW.fitPlanLeft + DRAW.fitPlanWidth;
        a.w = static_cast<double>(TLV::fitWidth());
        a.e = static_cast<double>(DRAW.fitExaggeration);
    }
    return a;
}

// Distances above 1:5000: a kilometre grid, every 100 m on a section
// whose window is shorter than 300 base steps; the base step that of the
// window's scale (gridScale), whatever the plot's (a plot at 1:50000 of
// a window at 1:10000 had its base step doubled, the window's 3000 m under
// 300 such steps, and so its lines every 100 m).
void kilometreDistances(double xmin, double xmax, double ymin, double ymax, int32_t plotScale, int32_t type,
                        const AxisWindow& window) {
    const int32_t scale = gridScale(plotScale);
    const double h = DRAW.charHeight, w = DRAW.charWidth, fit = window.w;
    const double X0 = roundAway(xmin), X1 = roundAway(xmax);
    const auto e = static_cast<int64_t>(X0);
    int64_t k = (e % 100000) / 1000;
    double a = 10.0;
    if (scale >= 200000) {
        a = 80.0, k = (k + 7) / 8 * 8;
    } else if (scale >= 100000) {
        a = 40.0, k = (k + 3) / 4 * 4;
    } else if (scale >= 50000) {
        a = 20.0, k = (k + 1) / 2 * 2;
    }
    const double step = roundAway(window.x0) + 300.0 * a > roundAway(window.x1) ? 100.0 : 100.0 * a;
    double x = static_cast<double>((e / 100000) * 100000 + 1000 * k);
    if (x < X0) x += std::ceil((X0 - x) / step) * step;
    double lastEnd = xmin - 2.0 * fit;
    for (int32_t count = 0; x <= X1 && count < kMostLines; x += step, ++count) {
        const std::string text = integerText(x, 7);
        int32_t below = 3, above = 7;
        if (x == X0) {
            below = 2, above = 8;
        } else if (x == X1) {
            below = 4, above = 6;
        }
        // Spaced by the window's letters, and inside the frame by the
        // page's own.
        double from = 0.0, to = 0.0, start = 0.0, end = 0.0;
        labelExtent(x, below, visibleLength(text), fit, from, to);
        labelExtent(x, below, visibleLength(text), w, start, end);
        const bool labelled = type <= 2 && from >= lastEnd + fit && to <= xmax && end <= xmax;
        if (labelled) TLV::GRATXTP(x, ymin - 0.25 * h, 0.0f, below, text, 1);
        if (type == 1) sectionLine(x, ymin, x, ymax, x == xmin || x == xmax);
        if (labelled) {
            TLV::GRATXTP(x, ymax + 0.25 * h, 0.0f, above, text, 1);
            lastEnd = to;
        }
        PAGE.gridLines.recordVertical(x, x, ymin, ymax);
    }
}

// A tick label: blank when the step is 1 or more and the value has a
// first decimal other than 0, else the short text of the value.
std::string tickLabel(double value, double step) {
    std::string text(11, ' ');
    double position = 0.0;
    GNGSCAS(value, value, step, 0.0, 1.0f, std::span<double>(&position, 1), std::span<std::string>(&text, 1), 0,
            11);
    return text;
}

// Distances up to 1:5000: a round tick step.
void tickDistances(double xmin, double xmax, double ymin, double ymax, int32_t type) {
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    double lo = xmin, hi = xmax, s = 0.0;
    TLV::GEOSCA8(lo, hi, s);
    auto n = static_cast<int32_t>(roundAway((xmax - xmin) / s));
    if (n >= 10) {
        s *= 2.0;
        n /= 2;
    }
    const double tolerance = 1e-9 * (xmax - xmin);
    double lastEnd = xmin;
    for (int32_t i = 0; i <= n; ++i) {
        const double x = xmin + i * s;
        // A tick past the edge of a window that is no whole number of steps
        // is not drawn.
        if (x > xmax + tolerance) break;
        bottomTopTickLabel(i, x, tickLabel(x, s), xmin, xmax, ymin, ymax, h, w, type, lastEnd);
        if (type == 1) sectionLine(x, ymin, x, ymax, i == 0 || std::fabs(x - xmax) <= tolerance);
        PAGE.gridLines.recordVertical(x, x, ymin, ymax);
    }
}

// Elevations on every scale: values y / e at their world positions,
// spaced as the window spaces them (its letters at its exaggeration).
void elevations(double xmin, double xmax, double ymin, double ymax, float e, int32_t type,
                const AxisWindow& window) {
    const double w = DRAW.charWidth;
    // A height of the page in the window's units.
    const double toWindow = window.e / static_cast<double>(e), fit = window.w;
    float u = static_cast<float>(ymin) / e, v = static_cast<float>(ymax) / e, s = 0.0f;
    TLV::GEOSCA(u, v, s);
    auto n = static_cast<int32_t>(roundAway(static_cast<double>((v - u) / s)));
    if (n >= 10) {
        s *= 2.0f;
        n /= 2;
        v = u + static_cast<float>(n) * s;
    }
    double lastTop = ymin * toWindow;
    // The first and the last value may lie inside the window (a range
    // rounded out to whole steps): their grid lines are drawn as every
    // other one; on an edge the frame's side stands in their place.
    const double tolerance = 1e-6 * (ymax - ymin);
    for (int32_t i = 0; i <= n; ++i) {
        const double z = static_cast<double>(u) + i * static_cast<double>(s);
        const double y = static_cast<double>(e) * z;
        const std::string text = tickLabel(z, static_cast<double>(s));
        const double length = visibleLength(text);
        if (i == 0) {
            if (ymin <= y) {
                if (type <= 2) {
                    TLV::GRATXTP(xmin - 0.25 * w, y, 90.0f, 8, text, 1);
                    TLV::GRATXTP(xmax + 0.25 * w, y, 270.0f, 6, text, 1);
                }
                lastTop = y * toWindow + length * fit;
                if (type == 1 && y > ymin + tolerance) sectionLine(xmin, y, xmax, y, false);
                PAGE.gridLines.recordHorizontal(xmin, xmax, y, y);
            } else {
                lastTop = ymin * toWindow;
            }
        } else if (i < n) {
            if (!(y > ymin && y < ymax)) continue;
            if (type == 1) sectionLine(xmin, y, xmax, y, false);
            PAGE.gridLines.recordHorizontal(xmin, xmax, y, y);
            if (type <= 2 && lastTop < y * toWindow - 0.6 * length * fit) {
                TLV::GRATXTP(xmin - 0.25 * w, y, 90.0f, 7, text, 1);
                TLV::GRATXTP(xmax + 0.25 * w, y, 270.0f, 7, text, 1);
                lastTop = y * toWindow + 0.5 * length * fit;
            }
        } else if (y <= ymax && lastTop < y * toWindow - length * fit) {
            if (type <= 2) {
                TLV::GRATXTP(xmin - 0.25 * w, y, 90.0f, 6, text, 1);
                TLV::GRATXTP(xmax + 0.25 * w, y, 270.0f, 8, text, 1);
            }
            if (type == 1 && y < ymax - tolerance) sectionLine(xmin, y, xmax, y, false);
            PAGE.gridLines.recordHorizontal(xmin, xmax, y, y);
        }
    }
}

}  // namespace

void GRAFRAMC(double xmin, double xmax, double ymin, double ymax, float exaggeration, int32_t scale,
              int32_t& status) {
    status = 0;
    if (!(exaggeration > 0.0f) || !std::isfinite(exaggeration)) {
        CatValues values;
        values.r(exaggeration);
        CATMESS("GRAPHIK", 330, values, status);
        status = 1;
        CATERR("graframc");
        return;
    }
    if (scale <= 0) {
        CatValues values;
        values.i(scale);
        CATMESS("GRAPHIK", 320, values, status);
        status = 1;
        CATERR("graframc");
        return;
    }
    const int32_t device = DRAW.device;
    if (device == TLV::kDeviceArcView || device == TLV::kDeviceDxf) selectCoordinatesLayer();
    TLV::GRALPW(0.0f);
    PAGE.gridLines.clear();
    const int32_t type = TLV::LAYERS.gridState.load();
    if (type <= 2) {
        const AxisWindow window = axisWindow(xmin, xmax, exaggeration);
        if (scale > 5000)
            kilometreDistances(xmin, xmax, ymin, ymax, scale, type, window);
        else
            tickDistances(xmin, xmax, ymin, ymax, type);
        elevations(xmin, xmax, ymin, ymax, exaggeration, type, window);
    }
    PAGE.bottomTitle = false;
}

}  // namespace COMPOSE
