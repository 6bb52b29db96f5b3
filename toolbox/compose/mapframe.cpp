#include "mapframe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "frame_local.h"
#include "toolbox/base/tlv_caterror.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "foundation/numerics/kootrans.h"
#include "foundation/numerics/ntv2_methods.h"
#include "pagefurniture.h"
#include "pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/numberfit.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_encode.h"
#include "foundation/base/messagepath.h"

namespace COMPOSE {

MapFrameState MAPFRAME;

namespace FRAME {

std::string integerText(double value, int32_t width) {
    // A label grows for its number: the whole number, also past the width.
    const NUMBERFIT::Fitted f = NUMBERFIT::fixed(std::trunc(value) + 0.0, 1, 0);  // no "-0"
    if (!f.written()) return std::string(static_cast<size_t>(width), '*');
    return f.text;
}

void bottomTopTickLabel(int32_t i, double x, const std::string& text, double xmin, double xmax, double ymin,
                        double ymax, double h, double w, int32_t type, double& lastEnd) {
    const double length = visibleLength(text);
    if (i == 0) {
        if (type <= 2) {
            TLV::GRATXTP(xmin, ymin - 0.25 * h, 0.0f, 2, text, 1);
            TLV::GRATXTP(xmin, ymax + 0.25 * h, 0.0f, 8, text, 1);
        }
        lastEnd = xmin + 1.25 * length * w;
    } else if (type <= 2 && x - 0.75 * length * w > lastEnd && x + 1.25 * length * w < xmax) {
        TLV::GRATXTP(x, ymin - 0.25 * w, 0.0f, 3, text, 1);
        TLV::GRATXTP(x, ymax + 0.25 * w, 0.0f, 7, text, 1);
        lastEnd = x + 0.75 * length * w;
    }
}

void frameLine(double x0, double y0, double x1, double y1, int32_t kind, int32_t colour) {
    const double x[2] = {x0, x1}, y[2] = {y0, y1};
    TLV::GRAFCT(x, y, 2, kind, 0, colour);
}

int32_t gridScale(int32_t scale) {
    return TLV::DRAW.device != TLV::kDeviceScreen && TLV::DRAW.fitPlanScale > 0 ? TLV::DRAW.fitPlanScale : scale;
}

bool sideInElementFile(double at, double lo, double hi) {
    const double tolerance = 1e-9 * (hi - lo);
    return elementFile() &&
           (std::fabs(at - lo) <= tolerance || std::fabs(at - hi) <= tolerance);
}

}  // namespace FRAME


namespace {

using namespace FRAME;
using TLV::DRAW;

constexpr double kNone = -1.0e38;
// Lines a frame draws in one direction at most: a plan window far wider
// than its scale (a plot file of another extent than the screen page)
// would otherwise draw without end.
constexpr int32_t kMostLines = 10000;

int32_t typeCode() {
    return TLV::LAYERS.gridState.load();
}

// What turns a stored point into its real coordinates: the coordinate
// offset of the drawing state and the plot offset of a plot-file page,
// whose map is drawn from its lower-left corner.
double realOffsetX() {
    return DRAW.offsetX + PAGE.plotOffsetX;
}
double realOffsetY() {
    return DRAW.offsetY + PAGE.plotOffsetY;
}

// A straight line of the kilometre frame in the current colour, with line
// width 0 and 1.0 set again afterwards.
void kilometreLine(double x0, double y0, double x1, double y1) {
    const double x[2] = {x0, x1}, y[2] = {y0, y1};
    TLV::GRALPW(0.0f);
    TLV::GRAPL(2, x, y);
    TLV::GRALPW(1.0f);
}

// A grid line of the tick frame: solid in colour 1; the first keeps the
// current line width, the others are drawn with width 0 and 1.0 after.
void tickLine(double x0, double y0, double x1, double y1, bool first) {
    if (!first) TLV::GRALPW(0.0f);
    frameLine(x0, y0, x1, y1, 1, 1);
    if (!first) TLV::GRALPW(1.0f);
}

// ---------------------------------------------------------------------------
// Tick frame (scale 1:500 and larger)

// The round step and the tick count of a range.
void tickStep(double lo, double hi, double& step, int32_t& n) {
    double a = lo, b = hi;
    step = 0.0;
    TLV::GEOSCA8(a, b, step);
    n = static_cast<int32_t>(roundAway((hi - lo) / step));
    if (n >= 10) {
        step *= 2.0;
        n /= 2;
    }
}

void tickFrame(double xmin, double xmax, double ymin, double ymax) {
    const int32_t type = typeCode();
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    const double offX = realOffsetX(), offY = realOffsetY();
    GridLineStore& store = PAGE.gridLines;

    // x ticks.
    double s = 0.0;
    int32_t n = 0;
    tickStep(xmin, xmax, s, n);
    std::vector<double> pos(static_cast<size_t>(n + 1));
    std::vector<std::string> label(static_cast<size_t>(n + 1));
    GNGSCAS(xmin, xmax, s, offX, 1.0f, pos, label, n, 11);
    const double tolX = 1e-9 * (xmax - xmin);
    double lastEnd = xmin;
    for (int32_t i = 0; i <= n; ++i) {
        const double x = pos[static_cast<size_t>(i)];
        // A tick past the edge of a window that is no whole number of steps
        // is not drawn.
        if (x > xmax + tolX) break;
        bottomTopTickLabel(i, x, label[static_cast<size_t>(i)], xmin, xmax, ymin, ymax, h, w, type, lastEnd);
        if (type == 1 && !sideInElementFile(x, xmin, xmax)) tickLine(x, ymin, x, ymax, i == 0);
        if (type <= 2) store.recordVertical(x, x, ymin, ymax);
    }

    // y ticks.
    tickStep(ymin, ymax, s, n);
    pos.assign(static_cast<size_t>(n + 1), 0.0);
    label.assign(static_cast<size_t>(n + 1), std::string());
    GNGSCAS(ymin, ymax, s, offY, 1.0f, pos, label, n, 11);
    const double tolY = 1e-9 * (ymax - ymin);
    lastEnd = ymin;
    for (int32_t i = 0; i <= n; ++i) {
        const double y = pos[static_cast<size_t>(i)];
        if (y > ymax + tolY) break;
        const std::string& text = label[static_cast<size_t>(i)];
        const double length = visibleLength(text);
        if (i == 0) {
            if (type <= 2) {
                TLV::GRATXTP(xmin - 0.25 * w, ymin, 90.0f, 8, text, 1);
                TLV::GRATXTP(xmax + 0.25 * w, ymin, 270.0f, 6, text, 1);
            }
            lastEnd = ymin + 1.25 * length * w;
        } else if (type <= 2 && y - 0.75 * length * w > lastEnd && y + 1.25 * length * w < ymax) {
            TLV::GRATXTP(xmin - 0.25 * w, y, 90.0f, 7, text, 1);
            TLV::GRATXTP(xmax + 0.25 * w, y, 270.0f, 7, text, 1);
            lastEnd = y + 0.75 * length * w;
        }
        if (type == 1 && !sideInElementFile(y, ymin, ymax)) tickLine(xmin, y, xmax, y, i == 0);
        if (type <= 2) store.recordHorizontal(xmin, xmax, y, y);
    }
}

// ---------------------------------------------------------------------------
// Kilometre frame (scale above 1:500)

// The grid step and the start kilometre k (within its 100-kilometre
// square) of the scale.
void kilometreStep(int32_t scale, int64_t k, double& step, int64_t& start) {
    start = k;
    if (scale <= 2000) {
        step = 100.0;
    } else if (scale <= 5000) {
        step = 250.0;
    } else if (scale <= 10000) {
        step = 500.0;
    } else if (scale <= 50000) {
        step = 1000.0;
    } else if (scale < 100000) {
        step = 2000.0;
        start = (k + 1) / 2 * 2;
    } else if (scale < 200000) {
        step = 4000.0;
        start = (k + 3) / 4 * 4;
    } else {
        step = 8000.0;
        start = (k + 7) / 8 * 8;
    }
}

// The first grid value of an edge: the start kilometre of the edge's
// 100-kilometre square, raised by whole steps to the first value not below
// the rounded edge.
double firstLine(double edge, int32_t scale, double& step) {
    const auto e = static_cast<int64_t>(edge);
    const int64_t k = (e % 100000) / 1000;
    int64_t start = 0;
    kilometreStep(scale, k, step, start);
    double first = static_cast<double>((e / 100000) * 100000 + start * 1000);
    if (first < edge) first += std::ceil((edge - first) / step) * step;
    return first;
}

// One row of kilometre labels along an axis: the rule that drops a label
// which would overlap the one before or reach past the far edge.
struct LabelRow {
    double lastEnd;
    double w;
    double far;
    bool strictStart;  // x: a start left of lastEnd + w drops; y: at or below
    bool fits(double from, double to) const {
        const bool startOk = strictStart ? !(from < lastEnd + w) : from > lastEnd + w;
        return startOk && !(to > far);
    }
};

void kilometreFrame(double xmin, double xmax, double ymin, double ymax, int32_t plotScale) {
    const int32_t scale = gridScale(plotScale);
    const int32_t type = typeCode();
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    const double offX = realOffsetX(), offY = realOffsetY();
    GridLineStore& store = PAGE.gridLines;
    // The grid follows the real coordinates; it is drawn at stored ones.
    const double X0 = roundAway(xmin + offX), X1 = roundAway(xmax + offX);
    const double Y0 = roundAway(ymin + offY), Y1 = roundAway(ymax + offY);

    // Vertical lines.
    double step = 0.0;
    double gx = firstLine(X0, scale, step);
    LabelRow row{xmin - 2.0 * w, w, xmax, true};
    for (int32_t count = 0; gx <= X1 && count < kMostLines; gx += step, ++count) {
        const double x = gx - offX;
        const std::string text = integerText(gx, 8);
        int32_t below = 3, above = 7;
        if (gx == X0) {
            below = 2, above = 8;
        } else if (gx == X1) {
            below = 4, above = 6;
        }
        double from = 0.0, to = 0.0;
        labelExtent(x, below, visibleLength(text), w, from, to);
        const bool labelled = type <= 2 && row.fits(from, to);
        if (labelled) TLV::GRATXTP(x, ymin - 0.25 * h, 0.0f, below, text, 1);
        if (type == 1 && !sideInElementFile(x, xmin, xmax)) kilometreLine(x, ymin, x, ymax);
        if (labelled) {
            TLV::GRATXTP(x, ymax + 0.25 * h, 0.0f, above, text, 1);
            row.lastEnd = to;
        }
        if (type <= 2) store.recordVertical(x, x, ymin, ymax);
    }

    // Horizontal lines.
    double gy = firstLine(Y0, scale, step);
    row = LabelRow{ymin - 2.0 * w, w, ymax, false};
    for (int32_t count = 0; gy <= Y1 && count < kMostLines; gy += step, ++count) {
        const double y = gy - offY;
        const std::string text = integerText(gy, 8);
        int32_t left = 7, right = 7;
        if (gy == Y0) {
            left = 8, right = 6;
        } else if (gy == Y1) {
            left = 6, right = 8;
        }
        double from = 0.0, to = 0.0;
        labelExtent(y, left, visibleLength(text), w, from, to);
        if (type <= 2 && row.fits(from, to)) {
            TLV::GRATXTP(xmin - 0.25 * w, y, 90.0f, left, text, 1);
            TLV::GRATXTP(xmax + 0.25 * w, y, 270.0f, right, text, 1);
            row.lastEnd = to;
        }
        if (type == 1 && !sideInElementFile(y, ymin, ymax)) kilometreLine(xmin, y, xmax, y);
        if (type <= 2) store.recordHorizontal(xmin, xmax, y, y);
    }
}

// ---------------------------------------------------------------------------
// UTM labels

const KOOTRANS::ZONE& stripZone() {
    return MAPFRAME.strip == 3 ? KOOTRANS::gk3 : MAPFRAME.strip == 4 ? KOOTRANS::gk4 : KOOTRANS::gk5;
}
const KOOTRANS::ZONE& utmZone() {
    return MAPFRAME.zone == 33 ? KOOTRANS::utm33 : KOOTRANS::utm32;
}

// Whether geographic coordinates lie inside the grid-shift file's area.
bool covered(double b, double l) {
    int32_t cls = 6;
    const int32_t grid = NTV2_METHODS::FIND_REC(b, l, cls);
    return grid != 0 && cls != 6;
}

// Gauss-Krueger (northing h, easting r) to UTM; false outside the grid.
bool toUtm(double h, double r, double& H, double& R) {
    double b = 0.0, l = 0.0;
    KOOTRANS::HR2BL(h, r, KOOTRANS::bessel, stripZone(), b, l);
    if (!covered(b, l)) return false;
    int32_t status = 0;
    KOOTRANS::GK2UTM(b, l, status);
    if (status != 0) return false;
    KOOTRANS::BL2HR(b, l, KOOTRANS::grs80, utmZone(), H, R);
    return true;
}

// UTM (northing H, easting R) back to Gauss-Krueger; false outside the
// grid.
bool toGaussKrueger(double H, double R, double& h, double& r) {
    double b = 0.0, l = 0.0;
    KOOTRANS::HR2BL(H, R, KOOTRANS::grs80, utmZone(), b, l);
    if (!covered(b, l)) return false;
    int32_t status = 0;
    KOOTRANS::UTM2GK(b, l, status);
    if (status != 0) return false;
    KOOTRANS::BL2HR(b, l, KOOTRANS::bessel, stripZone(), h, r);
    return true;
}

// Rounds down to a multiple of 100 (toward zero).
double hundreds(double v) {
    return std::trunc(v / 100.0) * 100.0;
}

// The UTM ticks of one edge. Points halfway between the recorded lines
// (stride c) on the edge are carried to UTM, their value rounded down to
// 100 and the edge position of that value found by iteration.
void utmTicks(bool top, double xmin, double ymax) {
    const GridLineStore& store = PAGE.gridLines;
    const int32_t V = top ? store.verticalCount : store.horizontalCount;
    int32_t c = 2, m = V / 2;
    while (m > 24) {
        m /= 2;
        c *= 2;
    }
    const int32_t ticks = std::min((V + c - 1) / c, MapFrameState::kTicks);
    const double offX = realOffsetX(), offY = realOffsetY();
    for (int32_t j = 1; j <= ticks; ++j) {
        const int32_t a = 1 + (j - 1) * c, b = std::min(2 + (j - 1) * c, V);
        const auto& la = top ? store.vertical[static_cast<size_t>(a - 1)] : store.horizontal[static_cast<size_t>(a - 1)];
        const auto& lb = top ? store.vertical[static_cast<size_t>(b - 1)] : store.horizontal[static_cast<size_t>(b - 1)];
        double position = kNone, value = kNone;
        // The edge point in real coordinates.
        const double ex = top ? 0.5 * (la.x0 + lb.x0) + offX : xmin + offX;
        const double ey = top ? ymax + offY : 0.5 * (la.y0 + lb.y0) + offY;
        double H = 0.0, R = 0.0, gh = 0.0, gr = 0.0;
        bool inside = toUtm(ey, ex, H, R);
        if (inside) {
            if (top)
                R = hundreds(R);
            else
                H = hundreds(H);
            inside = toGaussKrueger(H, R, gh, gr);
            for (int32_t pass = 0; inside && pass < 100; ++pass) {
                const double d = top ? ey - gh : ex - gr;
                if (std::fabs(d) <= 0.05) break;
                if (top)
                    H += 0.99 * d;
                else
                    R += 0.99 * d;
                inside = toGaussKrueger(H, R, gh, gr);
            }
        }
        if (inside) {
            position = top ? gr - offX : gh - offY;
            value = top ? R : H;
        } else {
            ++MAPFRAME.outside;
        }
        const auto k = static_cast<size_t>(j - 1);
        if (top) {
            MAPFRAME.topX[k] = position;
            MAPFRAME.topEasting[k] = value;
        } else {
            MAPFRAME.leftY[k] = position;
            MAPFRAME.leftNorthing[k] = value;
        }
    }
    (top ? MAPFRAME.topCount : MAPFRAME.leftCount) = ticks;
}

// The text of a UTM easting: the zone's first digit and the seven-digit
// easting (which carries zone - 30 in front), of which the last `digits`
// remain.
std::string eastingText(double easting, int32_t digits) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d%07lld", MAPFRAME.zone / 10,
                  static_cast<long long>(std::trunc(easting)) % 10000000);
    std::string text = buffer;
    const auto keep = static_cast<size_t>(std::clamp(digits, 1, static_cast<int32_t>(text.size())));
    return text.substr(text.size() - keep);
}

void utmLabels(double xmin, double xmax, double ymin, double ymax) {
    MAPFRAME.topCount = MAPFRAME.leftCount = 0;
    utmTicks(true, xmin, ymax);
    utmTicks(false, xmin, ymax);
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    const int32_t colour = TLV::PLOT.mapFrameColour;
    if (typeCode() <= 2) {
        LabelRow row{xmin - 2.0 * w, w, xmax, true};
        for (int32_t i = 0; i < MAPFRAME.topCount; ++i) {
            const double x = MAPFRAME.topX[static_cast<size_t>(i)];
            if (x <= kNone * 0.5) continue;
            const std::string text = eastingText(MAPFRAME.topEasting[static_cast<size_t>(i)], TLV::PLOT.mapFrameCount);
            const int32_t anchor = std::fabs(x - xmin) <= 10.0 ? 8 : std::fabs(x - xmax) <= 10.0 ? 6 : 7;
            double from = 0.0, to = 0.0;
            labelExtent(x, anchor, visibleLength(text), w, from, to);
            if (!row.fits(from, to)) continue;
            TLV::GRATXTP(x, ymax + 1.8 * h, 0.0f, anchor, text, colour);
            row.lastEnd = to;
        }
        row = LabelRow{ymin - 2.0 * w, w, ymax, false};
        for (int32_t j = 0; j < MAPFRAME.leftCount; ++j) {
            const double y = MAPFRAME.leftY[static_cast<size_t>(j)];
            if (y <= kNone * 0.5) continue;
            const std::string text = integerText(MAPFRAME.leftNorthing[static_cast<size_t>(j)], 8);
            const int32_t anchor = std::fabs(y - ymin) <= 20.0 ? 8 : std::fabs(y - ymax) <= 20.0 ? 6 : 7;
            double from = 0.0, to = 0.0;
            labelExtent(y, anchor, visibleLength(text), w, from, to);
            if (!row.fits(from, to)) continue;
            TLV::GRATXTP(xmin - 2.2 * w, y, 90.0f, anchor, text, colour);
            row.lastEnd = to;
        }
    }
    // The node grid for the drawer.
    const double offX = realOffsetX(), offY = realOffsetY();
    for (int32_t j = 0; j < MAPFRAME.leftCount; ++j)
        for (int32_t i = 0; i < MAPFRAME.topCount; ++i) {
            const auto k = static_cast<size_t>(i + MapFrameState::kTicks * j);
            MAPFRAME.nodeX[k] = MAPFRAME.nodeY[k] = kNone;
            const double e = MAPFRAME.topEasting[static_cast<size_t>(i)];
            const double n = MAPFRAME.leftNorthing[static_cast<size_t>(j)];
            if (e <= kNone * 0.5 || n <= kNone * 0.5) continue;
            double gh = 0.0, gr = 0.0;
            if (!toGaussKrueger(n, e, gh, gr)) {
                ++MAPFRAME.outside;
                continue;
            }
            MAPFRAME.nodeX[k] = gr - offX;
            MAPFRAME.nodeY[k] = gh - offY;
        }
}

// Reports the points outside the grid-shift file's area, once for a plan
// window (the screen redraws its page on every zoom and layer switch).
void reportOutside(double xmin, double xmax, double ymin, double ymax) {
    if (MAPFRAME.outside == 0) return;
    const std::array<double, 4> window{xmin, xmax, ymin, ymax};
    if (MAPFRAME.reported && MAPFRAME.reportedWindow == window) return;
    MAPFRAME.reported = true;
    MAPFRAME.reportedWindow = window;
    CatValues values;
    const int32_t number = TLV::countedMessage(340, MAPFRAME.outside, values);
    int32_t shown = 0;
    CATMESS("GRAPHIK", number, values, shown);
}

// Sets the UTM state up once: the grid-shift file, the zone and the strip
// of the map. False after a failure (its message shown).
bool utmSetUp(double xmin, int32_t& status) {
    if (MAPFRAME.utmReady) return true;
    const std::string file = gridShiftFile();
    KOOTRANS::INIT_VARS(file, status);
    if (status != 0) {
        CatValues values;
        values.a(shortenedPath(file), 64);
        int32_t shown = 0;
        CATMESS("GRAPHIK", 20, values, shown);
        status = 1;
        CATERR("tlktrans");
        return false;
    }
    MAPFRAME.zone = FIXEDTEXT::trimRight(TLV::PLOT.mapFrameName) == "utm33" ? 33 : 32;
    if (xmin > 1000000.0) {
        const auto strip = static_cast<int32_t>(std::trunc(xmin / 1000000.0));
        if (strip >= 3 && strip <= 5) {
            MAPFRAME.strip = strip;
            MAPFRAME.utmReady = true;
        }
    }
    return true;
}

}  // namespace

void GNGSCAS(double lo, double, double step, double offset, float factor, std::span<double> positions,
             std::span<std::string> labels, int32_t n, int32_t length) {
    if (n < 0) return;
    const auto last = std::min<int64_t>(n, static_cast<int64_t>(std::min(positions.size(), labels.size())) - 1);
    for (int64_t i = 0; i <= last; ++i) {
        const double a = lo + offset + static_cast<double>(i) * step;
        const auto k = static_cast<size_t>(i);
        positions[k] = static_cast<double>(factor) * (a - offset);
        std::string& text = labels[k];
        text.assign(static_cast<size_t>(std::max(length, 0)), ' ');
        const double tenth = std::trunc(10.0 * a);
        if (step >= 1.0 && std::fmod(tenth, 10.0) != 0.0) continue;
        TLV::GETENCOD8(a, text);
    }
}

std::string gridShiftFile() {
    std::string root = FIXEDTEXT::trimRight(INSTALL.rootFolder);
    if (!root.empty() && root.back() != INSTALL.pathSeparator) root.push_back(INSTALL.pathSeparator);
    return root + "database" + INSTALL.pathSeparator + "beta2007.gsb";
}

void GRAFRAMS(double xmin, double xmax, double ymin, double ymax, int32_t scale, int32_t& status) {
    status = 0;
    if (scale <= 0) {
        CatValues values;
        values.i(scale);
        CATMESS("GRAPHIK", 320, values, status);
        status = 1;
        CATERR("graframs");
        return;
    }
    // 1. The UTM outputs of the last frame go.
    MAPFRAME.topCount = MAPFRAME.leftCount = 0;
    MAPFRAME.topX.fill(kNone);
    MAPFRAME.topEasting.fill(kNone);
    MAPFRAME.leftY.fill(kNone);
    MAPFRAME.leftNorthing.fill(kNone);
    MAPFRAME.nodeX.fill(kNone);
    MAPFRAME.nodeY.fill(kNone);
    MAPFRAME.outside = 0;
    // 2. The datum transformation, once.
    if (TLV::PLOT.mapFrameOn && !utmSetUp(xmin + realOffsetX(), status)) return;
    // 3. The coordinates layer of the layered exports.
    const int32_t device = DRAW.device;
    if (device == TLV::kDeviceArcView || device == TLV::kDeviceDxf) selectCoordinatesLayer();
    // 4. Labels 1.75 mm high on paper.
    if (device >= TLV::kDeviceHpgl && device <= TLV::kDeviceDgn) TLV::GRATXTH(0.00175f * static_cast<float>(scale));
    // 5. The grid-line store is rebuilt.
    PAGE.gridLines.clear();

    if (typeCode() <= 2) {
        if (scale <= 500) {
            tickFrame(xmin, xmax, ymin, ymax);
        } else {
            kilometreFrame(xmin, xmax, ymin, ymax, scale);
            if (TLV::PLOT.mapFrameOn && MAPFRAME.utmReady) {
                utmLabels(xmin, xmax, ymin, ymax);
                reportOutside(xmin, xmax, ymin, ymax);
            }
        }
    }
    TLV::GRATXTH(DRAW.labelLetterSize);
    PAGE.bottomTitle = false;
}

void resetMapFrame() {
    MAPFRAME = MapFrameState{};
}

}  // namespace COMPOSE

VELDRA_SUBSYSTEM(map_frame, COMPOSE::resetMapFrame)
