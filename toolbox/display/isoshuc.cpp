#include "isoshuc.h"
#include "isoshuk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/caterror.h"
#include "display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/gratext.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/compose/gralinb.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "redraw_symbols.h"
#include "value_label.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/compose/labelblock.h"
#include "toolbox/compose/mappage.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/plotdev/grvprim.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_steps.h"
#include "toolbox/util/tlv_encode.h"
#include "foundation/base/utilit90.h"

namespace DISPLAY {

SectionRedrawState SECTIONREDRAW;

void resetSectionRedraw() {
    SECTIONREDRAW = SectionRedrawState{};
    sectionRedrawServices() = SectionRedrawServices{};
}

VELDRA_SUBSYSTEM(display_section_redraw, resetSectionRedraw)

SectionRedrawServices& sectionRedrawServices() {
    static SectionRedrawServices services;
    return services;
}

namespace {

using TLV::DRAW;
using TLV::Step;

constexpr float kNoValue = 5.0e37f;
constexpr char kEsc = '\x1B';

bool defined(float v) { return std::fabs(v) < kNoValue; }

bool strictlyInside(double x, double y) {
    const TLV::WorldWindow& p = DRAW.plan;
    return x > p.xmin && x < p.xmax && y > p.ymin && y < p.ymax;
}
bool insideOrOnBorder(double x, double y) {
    const TLV::WorldWindow& p = DRAW.plan;
    return x >= p.xmin && x <= p.xmax && y >= p.ymin && y <= p.ymax;
}

std::string encoded(float value) {
    std::string t;
    ISOENCOD(value, t);
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(t));
}

// The devices that write a value as the text of a line when the text is
// blank: the drawing devices always, the layered exports by their switch.
bool valueBecomesText() {
    switch (DRAW.device) {
        case TLV::kDeviceArcView: return SECTIONREDRAW.arcValueText;
        case TLV::kDeviceDxf: return SECTIONREDRAW.dxfValueText;
        case TLV::kDeviceDgn: return SECTIONREDRAW.dgnValueText;
        default: return true;
    }
}
bool drawingDevice() {
    const int32_t d = DRAW.device;
    return d == TLV::kDeviceScreen || d == TLV::kDeviceHpgl || d == TLV::kDeviceEps || d == TLV::kDeviceObject;
}

// Line drawn by its line type, without text: 1 and 2 solid and dashed, 3
// to 6 with markers, the others nothing.
void lineByType(std::span<const double> x, std::span<const double> y, int32_t n, int32_t type, int32_t colour) {
    switch (type) {
        case 1: case 2: TLV::GRAFCT(x, y, n, type, 0, colour); break;
        case 3: TLV::GRAFCT(x, y, n, 1, 7, colour); break;
        case 4: TLV::GRAFCT(x, y, n, 2, 7, colour); break;
        case 5: TLV::GRAFCT(x, y, n, 1, 8, colour); break;
        case 6: TLV::GRAFCT(x, y, n, 2, 8, colour); break;
        default:
            if (type < 2 && type != 0) TLV::GRAFCT(x, y, n, 1, 0, colour);
            break;
    }
}

// The open arrow head at the last point of a line (line type 9).
void arrowHead(std::span<const double> x, std::span<const double> y, int32_t n, int32_t colour) {
    if (n < 2) return;
    double length = 0.0;
    for (int32_t i = 1; i < n; ++i) length += std::hypot(x[i] - x[i - 1], y[i] - y[i - 1]);
    const double dx = x[n - 1] - x[n - 2], dy = y[n - 1] - y[n - 2];
    const double last = std::hypot(dx, dy);
    if (!(last > 0.0)) return;
    const double ux = dx / last, uy = dy / last, nx = -uy, ny = ux;
    const double w = DRAW.charWidth, h = DRAW.charHeight;
    const double a = std::min(std::sqrt(w * w + h * h) / 2.0, 0.15 * length);
    const double ex = x[n - 1], ey = y[n - 1];
    const std::array<double, 3> hx{ex - 2 * a * ux + a * nx, ex, ex - 2 * a * ux - a * nx};
    const std::array<double, 3> hy{ey - 2 * a * uy + a * ny, ey, ey - 2 * a * uy - a * ny};
    TLV::GRAFCT(hx, hy, 3, 1, 0, colour);
}

void lineWithText(std::span<const double> x, std::span<const double> y, int32_t n, int32_t type, int32_t colour,
                  const std::string& text) {
    const float t = DRAW.labelLetterSize;
    if (type == 9) TLV::GRATXTH(0.75f * t);
    // The label drawer draws no line of line type 9: an arrow's shaft is
    // solid (its head is drawn by the caller).
    const std::array<std::string, 1> texts{text};
    COMPOSE::GRALINB(x, y, n, type == 9 ? 1 : type, colour, texts, colour, 1, VIEW.lineLabelReset);
    if (type == 9) TLV::GRATXTH(t);
}

// Text elements: position by the anchor code, angle and size from the two
// points; written only when the points lie at least the text's length
// apart. fitted: a value above 1e35 fits the text to the distance.
// The box a drawn text covers, background margins included.
struct TextBox {
    double x0, x1, y0, y1;
    bool overlaps(const TextBox& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
};

// The height a text element is drawn at: the standard size times its
// factor; fitted, a value above 1e35 fits the text to the distance by the
// window's letter shape, on every device.
float textHeight(double dist, int32_t v, float value, bool fitted) {
    const float t = DRAW.labelLetterSize;
    if (fitted && value > 1.0e35f) {
        const auto share = static_cast<float>(TLV::fittedTextShare(dist, v, t));
        return share > 0.0f ? share * t : t;
    }
    const float factor = value < 0.1f || value > 10.0f ? 1.0f : value;
    return factor * t;
}

// The letters a text shows: without the blanks at either end (a line
// file keeps no leading blank) and without its quotes.
int32_t visibleLength(const std::string& text) {
    return TLV::visibleLength(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(text)));
}

// The box of a text of length and height (the current letter's width)
// at the anchor point: centred on it for the centring anchor, else any
// side of it; a turned text any way round it.
TextBox boxAt(double px, double py, int32_t anchor, float angle, double length, double height) {
    const double w = DRAW.charWidth;
    if (std::abs(anchor) == 1 && std::fabs(angle) < 0.01f)
        return {px - 0.5 * length - 0.2 * w, px + 0.5 * length + 0.2 * w, py - 0.7 * height, py + 0.7 * height};
    const double r = length + w + 1.2 * height;
    return {px - r, px + r, py - r, py + r};
}

void textElement(std::span<const double> x, std::span<const double> y, int32_t n, int32_t anchor, float value,
                 const std::string& text, int32_t colour, bool fitted, TextBox* drawn = nullptr) {
    if (n < 1) return;
    const double x2 = n >= 2 ? x[1] : x[0], y2 = n >= 2 ? y[1] : y[0];
    const int32_t a = std::abs(anchor);
    double px = 0.5 * (x[0] + x2), py = 0.5 * (y[0] + y2);
    if (a == 2 || a == 8 || a == 9) px = x[0], py = y[0];
    if (a == 4 || a == 5 || a == 6) px = x2, py = y2;
    if (!insideOrOnBorder(px, py)) return;
    const int32_t v = visibleLength(text);
    const double dist = std::hypot(x2 - x[0], y2 - y[0]);
    const float t = DRAW.labelLetterSize;
    const float angle = WINKEL(static_cast<float>(x2 - x[0]), static_cast<float>(y2 - y[0]));
    TLV::GRATXTH(textHeight(dist, v, value, fitted));
    if (TLV::textShows(dist, v, value, fitted)) {
        TLV::GRATXTP(px, py, angle, anchor, text, colour);
        if (drawn != nullptr) *drawn = boxAt(px, py, anchor, angle, v * DRAW.charWidth, DRAW.charHeight);
    }
    TLV::GRATXTH(t);
}

// A line of the note the head lines' group carries (a head line above the
// window) is placed, at the size it is drawn at, in the window's upper
// left: the highest row of the window, and in it the leftmost place, where
// its box lies inside the window clear of the texts drawn before it (the
// layers' labels, the note's line before); a later line starts below the
// one before. Without such a place it stays at the upper left. The two
// points are moved there, centred on the text, so that every export takes
// the place the window shows.
void placeNoteLine(std::span<double> x, std::span<double> y, float value, const std::string& text,
                   const std::vector<TextBox>& drawn, double& below) {
    const TLV::WorldWindow& p = DRAW.plan;
    const double dist = std::hypot(x[1] - x[0], y[1] - y[0]);
    const int32_t v = visibleLength(text);
    const float t = DRAW.labelLetterSize;
    TLV::GRATXTH(textHeight(dist, v, value, true));
    const double w = DRAW.charWidth, h = DRAW.charHeight, length = v * w;
    TLV::GRATXTH(t);
    const double margin = 0.5 * w, halfX = 0.5 * length + 0.2 * w, halfY = 0.7 * h;
    const double left = p.xmin + margin + halfX, right = p.xmax - margin - halfX;
    double cx = left, cy = std::min(below, p.ymax - margin) - halfY;
    bool found = false;
    for (double row = cy; !found && row - halfY >= p.ymin + margin && right >= left; row -= 0.25 * h) {
        // The texts across the row, by their left ends; the first gap
        // wide enough from the left.
        std::vector<std::pair<double, double>> across;
        for (const TextBox& b : drawn)
            if (b.y0 < row + halfY && row - halfY < b.y1) across.push_back({b.x0, b.x1});
        std::sort(across.begin(), across.end());
        double at = left;
        for (const auto& [a, b] : across) {
            if (at + halfX <= a) break;
            at = std::max(at, b + halfX);
        }
        if (at <= right) {
            cx = at;
            cy = row;
            found = true;
        }
    }
    x[0] = cx - 0.5 * dist, x[1] = cx + 0.5 * dist;
    y[0] = cy, y[1] = cy;
    below = cy - halfY;
}

// Which line of the head lines' note a text of their group is: 1 its first
// line, 2 the line right after it; 0 any other text (the user's own).
int32_t headNoteLine(std::string_view text, bool afterFirst) {
    for (int k = 0; k < 2; ++k) {
        if (text == kHeadNoteFirst[k]) return 1;
        if (afterFirst && text.starts_with(kHeadNoteSecond[k])) return 2;
    }
    return 0;
}

void resetExportAttributes() {
    SECTIONREDRAW.dxfValue = 0.0f;
    SECTIONREDRAW.dgnValue = 0.0;
    PLOTDEV::ArcObject& o = PLOTDEV::ARCDEV.object;
    o.labelName = std::string(16, ' ');
    o.text = std::string(32, ' ');
    o.value = -1.0e38;
    o.attributes.clear();
}

void frameAndGrid() {
    const TLV::WorldWindow p = DRAW.plan;
    if (DRAW.device != TLV::kDeviceArcView) {
        DRAW.plotLayers.current = 1;
        SECTIONREDRAW.frameMode = 2;
        const std::array<double, 5> fx{p.xmin, p.xmax, p.xmax, p.xmin, p.xmin};
        const std::array<double, 5> fy{p.ymin, p.ymin, p.ymax, p.ymax, p.ymin};
        TLV::GRALPW(1.0f);
        // Drawn again over the section; in a DXF or DGN file the page's
        // frame of the plan window stands already, once.
        const bool cad = DRAW.device == TLV::kDeviceDxf || DRAW.device == TLV::kDeviceDgn;
        if (!cad) TLV::GRAFCT(fx, fy, 5, 1, 0, 1);
        const auto& g = COMPOSE::PAGE.gridLines;
        const double h = DRAW.charHeight;
        if (TLV::LAYERS.gridState.load() == 2) {
            std::vector<double> xs, ys;
            for (int32_t i = 0; i < g.verticalCount; ++i) {
                const double gx = g.vertical[static_cast<size_t>(i)].x0;
                if (gx == p.xmin || gx == p.xmax) continue;
                xs.push_back(gx);
                const std::array<double, 2> tx{gx, gx}, lo{p.ymin, p.ymin + h}, hi{p.ymax, p.ymax - h};
                TLV::GRAFCT(tx, lo, 2, 1, 0, 9);
                TLV::GRAFCT(tx, hi, 2, 1, 0, 9);
            }
            for (int32_t i = 0; i < g.horizontalCount; ++i) {
                const double gy = g.horizontal[static_cast<size_t>(i)].y0;
                if (gy == p.ymin || gy == p.ymax) continue;
                ys.push_back(gy);
                const std::array<double, 2> ty{gy, gy}, le{p.xmin, p.xmin + h}, ri{p.xmax, p.xmax - h};
                TLV::GRAFCT(le, ty, 2, 1, 0, 9);
                TLV::GRAFCT(ri, ty, 2, 1, 0, 9);
            }
            const double arm = 0.6 * h;
            for (double cx : xs)
                for (double cy : ys) {
                    const std::array<double, 2> ax{std::max(p.xmin, cx - arm), std::min(p.xmax, cx + arm)};
                    const std::array<double, 2> ay{cy, cy};
                    const std::array<double, 2> bx{cx, cx};
                    const std::array<double, 2> by{std::max(p.ymin, cy - arm), std::min(p.ymax, cy + arm)};
                    TLV::GRAFCT(ax, ay, 2, 1, 0, 9);
                    TLV::GRAFCT(bx, by, 2, 1, 0, 9);
                }
        } else if (!cad) {
            // Drawn again over the section; a DXF or DGN file holds each
            // grid line once, as the frame wrote it, no twin over it.
            TLV::GRALPW(0.0f);
            for (int32_t i = 0; i < g.verticalCount; ++i) {
                const auto& l = g.vertical[static_cast<size_t>(i)];
                if (l.x0 == p.xmin || l.x0 == p.xmax) continue;
                const std::array<double, 2> lx{l.x0, l.x1}, ly{l.y0, l.y1};
                TLV::GRAFCT(lx, ly, 2, 2, 0, 1);
            }
            for (int32_t i = 0; i < g.horizontalCount; ++i) {
                const auto& l = g.horizontal[static_cast<size_t>(i)];
                if (l.y0 == p.ymin || l.y0 == p.ymax) continue;
                const std::array<double, 2> lx{l.x0, l.x1}, ly{l.y0, l.y1};
                TLV::GRAFCT(lx, ly, 2, 2, 0, 1);
            }
            TLV::GRALPW(1.0f);
        }
    }
    SECTIONREDRAW.frameMode = 0;
}

// The parameter label list of the screen: rectangles of model elements,
// their heights stretched by the exaggeration, with text and value.
void parameterLabels() {
    const double h = DRAW.charHeight, w = DRAW.charWidth;
    const float t = DRAW.labelLetterSize;
    const double e = DRAW.verticalExaggeration;
    for (const ParameterLabel& l : SECTIONREDRAW.parameterLabels) {
        if (l.element <= 0) continue;
        const double x0 = l.x0 - TLV::BLOCK.originX, x1 = l.x1 - TLV::BLOCK.originX;
        const double y0 = (l.y0 - TLV::BLOCK.originY) * e, y1 = (l.y1 - TLV::BLOCK.originY) * e;
        const std::array<double, 5> rx{x0, x1, x1, x0, x0}, ry{y0, y0, y1, y1, y0};
        TLV::GRAPFL(rx, ry, 5, l.fillColour == 0 ? DRAW.background : l.fillColour, 0, 0);
        const int32_t colour = l.textColour == 0 ? 1 : l.textColour;
        const double mx = 0.5 * (x0 + x1), my = 0.5 * (y0 + y1), quarter = 0.25 * (y1 - y0);
        const double width = std::fabs(x1 - x0);
        const auto write = [&](const std::string& text, double py) {
            if (!insideOrOnBorder(mx, py)) return;
            const int32_t v = LENGTH_S(text);
            float f = static_cast<float>(std::min(1.0, width / ((h / w) * std::max(1, v)) / t));
            if (f < 0.1f) f = 1.0f;
            TLV::GRATXTH(f * t);
            if (width >= v * TLV::fitWidth()) TLV::GRATXTP(mx, py, 0.0f, -3, text, colour);
            TLV::GRATXTH(t);
        };
        const std::string text = FIXEDTEXT::trimRight(l.text);
        if (!text.empty()) write(text, my + quarter);
        if (l.value > -5.0e37f) {
            std::string v;
            TLV::GETENCOD(l.value, v);
            write(FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(v)), my - quarter);
        }
    }
}

// What the steps of a section redraw share.
struct ShucRun {
    const GraphicArrays& g;
    Window& view;
    float& exaggeration;
    std::span<double> x, y;
    int32_t device = 0;
    bool screen = false;
    int32_t maxPoints = 0;
    float h = 0.0f, w = 0.0f;
    int32_t colourLimit = 0;
    int32_t pos = 0;
    TLV::BlockElement element{};
    // Labelled single points inside the window; -1 when too many to label.
    int32_t n = 0;
    std::string caption{};
    std::vector<std::array<double, 2>> valueLabels{};  // the value labels drawn
    // The texts drawn so far, and the lower edge of the head note's last
    // line (the window's top before one).
    std::vector<TextBox> texts{};
    double noteBelow = 1.0e300;
    bool noteFirstDrawn = false;  // the text before was the note's first line

    // The next element of the block at pos; false after a message.
    bool read(int32_t& status) {
        TLV::ISOBLKRD(g.isoxgraf, g.isoygraf, pos, element, x, y, maxPoints, status);
        return status <= 0;
    }
    void progress() const {
        if (screen) return;
        const double total = static_cast<double>(VIEW.lastRedrawSlots + SECTIONREDRAW.labelSlots);
        if (total > 0.0) TLV::GEOWORK(caption, static_cast<float>(std::min(100.0, 100.0 * pos / total)));
    }
};

// 1. Set-up.
Step setUp(ShucRun& r, int32_t& status) {
    double &xmin = r.view[0], &xmax = r.view[1], &ymin = r.view[2], &ymax = r.view[3];
    const int32_t device = r.device;
    VIEW.lineLabelReset = true;
    SECTIONREDRAW.dgnValueText = device != TLV::kDeviceDgn ? true : SECTIONREDRAW.dgnValueText;
    if (device == TLV::kDeviceArcView)
        SECTIONREDRAW.dxfValueText = SECTIONREDRAW.arcValueText;
    else if (device != TLV::kDeviceDxf)
        SECTIONREDRAW.dxfValueText = true;
    if (r.screen) SECTIONREDRAW.rasterDrawn = false;
    DRAW.textBackground = true;
    TLV::setGraphicFileName(FIXEDTEXT::fit(r.g.name, 256));
    COMPOSE::GRAOPIS(xmin, xmax, ymin, ymax, r.exaggeration, status);
    if (status > 0) return Step::fail;
    r.h = DRAW.charHeight;
    r.w = DRAW.charWidth;
    r.colourLimit = DRAW.colourLimit;
    return Step::next;
}

// 2. Counting walk: labelled single points inside the window.
Step countLabelledPoints(ShucRun& r, int32_t& status) {
    auto& [np, pen, value, colour, style, kind, text] = r.element;
    SECTIONREDRAW.frameMode = 0;
    SECTIONREDRAW.labelledPoints = false;
    int32_t& n = r.n;
    n = 0;
    for (;;) {
        if (!r.read(status)) return Step::fail;
        if (np < 1) break;
        if (np == 1 && kind == 2 && style != -1 && (value > -5.0e37f || !FIXEDTEXT::isBlank(text))) {
            SECTIONREDRAW.labelledPoints = true;
            if (strictlyInside(r.x[0], r.y[0])) ++n;
        }
    }
    const double s = 2.0 * std::sqrt(static_cast<double>(n));
    if (s * r.w >= DRAW.plan.xmax - DRAW.plan.xmin || s * r.h >= DRAW.plan.ymax - DRAW.plan.ymin || n > 20000)
        n = -1;

    if (!r.screen) {
        r.caption = progressCaption(r.g.name, r.device);
        TLV::GEOWORK(r.caption, 0.0f);
    }
    return Step::next;
}

// Puts the element onto its own layer of the layered exports (one without
// a layer where the export list has no "tlvself" for it stays where it was).
void takeExportLayer(const ShucRun& r) {
    const int32_t before = DRAW.plotLayers.current;
    elementExportLayer(r.device);
    if (DRAW.plotLayers.current == 0) DRAW.plotLayers.current = before;
}

void drawLine(ShucRun& r, std::span<const double> px, std::span<const double> py) {
    auto& [np, pen, value, colour, style, kind, text] = r.element;
    if (colour < 0) colour = 1;
    if (colour == 0 && style == 0) return;
    takeExportLayer(r);
    if (colour == 0) colour = 1;
    if (style == 0) style = 1;
    TLV::GRALPW(static_cast<float>(std::clamp(pen, 1, 7)));
    SECTIONREDRAW.dxfValue = defined(value) ? value : 0.0f;
    SECTIONREDRAW.dgnValue = defined(value) ? value : 0.0;
    PLOTDEV::ARCDEV.object.text = FIXEDTEXT::fit(text, 32);
    PLOTDEV::ARCDEV.object.value = defined(value) ? value : -1.0e38;
    std::string label = FIXEDTEXT::trimRight(text);
    if (FIXEDTEXT::isBlank(text) && defined(value) && valueBecomesText()) label = encoded(value);
    if (style == 9) {
        arrowHead(px, py, np, colour);
        if (label.empty()) TLV::GRAFCT(px, py, np, 1, 0, colour);
    }
    if (!label.empty())
        lineWithText(px, py, np, style, colour, label);
    else if (style != 9)
        lineByType(px, py, np, style, colour);
    TLV::GRALPW(1.0f);
}

void drawArea(ShucRun& r, std::span<const double> px, std::span<const double> py) {
    auto& [np, pen, value, colour, style, kind, text] = r.element;
    const int32_t device = r.device;
    if (colour == 0) colour = DRAW.background;
    std::string area = text;
    if (device != TLV::kDeviceArcView && area.size() >= 11 && (area[9] == ':' || area[10] == ':'))
        value = -1.0e38f;
    else if (device != TLV::kDeviceArcView && area.size() == 10 && area[9] == ':')
        value = -1.0e38f;
    if (!area.empty() && area[0] == kEsc) {
        area[0] = ' ';
        int32_t flag = 0;
        if (device == TLV::kDeviceDxf || device == TLV::kDeviceArcView) {
            double v8 = 0.0;
            TLV::GEOREA8(area, v8, flag);
            if (device == TLV::kDeviceDxf)
                SECTIONREDRAW.dxfValue = static_cast<float>(v8);
            else
                PLOTDEV::ARCDEV.object.value = v8;
        } else {
            float v = 0.0f;
            TLV::GEOREA(area, v, flag);
            if (device == TLV::kDeviceDgn)
                SECTIONREDRAW.dgnValue = v;
            else
                value = v;
        }
        area = std::string(32, ' ');
    } else {
        SECTIONREDRAW.dxfValue = defined(value) ? value : 0.0f;
        SECTIONREDRAW.dgnValue = defined(value) ? value : 0.0;
        PLOTDEV::ARCDEV.object.text = FIXEDTEXT::fit(area, 32);
        PLOTDEV::ARCDEV.object.value = defined(value) ? value : -1.0e38;
    }
    PLOTDEV::ARCDEV.object.fillPattern = style;
    std::string areaText = FIXEDTEXT::trimRight(area);
    if (areaText.empty() && defined(value) && drawingDevice()) areaText = encoded(value);
    TLV::GRAPFL(px, py, np, colour, pen, style);
    if (!areaText.empty())
        COMPOSE::GRAPTXT(px, py, np, areaText, DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax);
}

void drawSymbols(ShucRun& r, std::span<const double> px, std::span<const double> py) {
    auto& [np, pen, value, colour, style, kind, text] = r.element;
    std::span<double> x = r.x, y = r.y;
    if (np >= 2) {
        if (colour == 0) colour = 1;
        const float size = symbolSize(style);
        if (style > 0) {
            for (int32_t i = 0; i < np; ++i) TLV::GRASYMB(x[i], y[i], style, size, colour);
        } else if (style == -1) {
            if (r.screen) SECTIONREDRAW.rasterDrawn = true;
            if (value > -5.0e37f) {
                const int32_t k = static_cast<int32_t>(value + 0.5f);
                const std::span<const double, 2> x2(x.data(), 2), y2(y.data(), 2);
                TLV::GRAPIXEP(k, x2, y2, colour);
            } else {
                TLV::GRAPIXEL(np, px, py, colour);
            }
        } else {
            for (int32_t i = 0; i < np; ++i)
                TLV::GRAFCT(px.subspan(static_cast<size_t>(i), 1), py.subspan(static_cast<size_t>(i), 1), 1, 0, 7,
                            colour);
        }
        return;
    }
    if (colour <= 0) colour = 1;
    if (!strictlyInside(x[0], y[0])) return;
    const bool blankText = FIXEDTEXT::isBlank(text);
    const std::string trimmed = FIXEDTEXT::trimRight(text);
    int32_t symbol = style;
    if (r.n == -1 && symbol != -1) symbol = 10;
    const float size = symbolSize(symbol);
    PLOTDEV::ArcObject& o = PLOTDEV::ARCDEV.object;
    if (symbol != -1) {
        o.labelName = FIXEDTEXT::fit(blankText ? std::string("*dummy*") : trimmed, 16);
        o.labelX = x[0];
        o.labelY = y[0];
        o.value = defined(value) ? value : -1.0e38;
    }
    if (blankText && !defined(value)) {
        TLV::GRASYMB(x[0], y[0], symbol, size, colour);
    } else if (symbol == -1) {
        drawValueLabel(r.valueLabels, x[0], y[0], value, trimmed, colour);
    } else {
        if (r.device == TLV::kDeviceArcView) {
            if (symbol == 10) TLV::GRASYMB(x[0], y[0], 19, size, colour);
            if (symbol > 20) TLV::GRASYMB(x[0], y[0], symbol - 10, size, colour);
        }
        TLV::GRASYMB(x[0], y[0], symbol, size, colour);
    }
}

// 3. Main walk; the frame element with which the block begins is not drawn.
Step mainWalk(ShucRun& r, int32_t& status) {
    auto& [np, pen, value, colour, style, kind, text] = r.element;
    std::span<double> x = r.x, y = r.y;
    r.pos = 0;
    if (!r.read(status)) return Step::fail;
    if (np >= 1) {
        for (;;) {
            if (TLV::REQUESTS.menuEvent.load()) {
                status = 0;
                return Step::stop;
            }
            if (!r.read(status)) return Step::fail;
            r.progress();
            if (np >= 1 && TLV::ISCOOFRAME(np, pen, value, colour, style, kind)) {
                if (!r.read(status)) return Step::fail;
            }
            resetExportAttributes();
            if (np < 1) break;
            // A line takes its layer where it is drawn (one in no colour
            // and without line type goes onto none and says nothing of one).
            if (kind != 0) takeExportLayer(r);
            if (colour > r.colourLimit) colour = 1;
            const std::span<const double> px(x.data(), static_cast<size_t>(np));
            const std::span<const double> py(y.data(), static_cast<size_t>(np));
            switch (kind) {
                case 0: drawLine(r, px, py); break;
                case 1: drawArea(r, px, py); break;
                case 2: drawSymbols(r, px, py); break;
                case 3: {
                    if (colour == 0) colour = 1;
                    const std::string trimmed = FIXEDTEXT::trimRight(text);
                    const bool group = np >= 2 && FIXEDTEXT::trimRight(TLV::BLOCK.layer) == "h";
                    const int32_t note = group ? headNoteLine(trimmed, r.noteFirstDrawn) : 0;
                    r.noteFirstDrawn = note == 1;
                    if (note > 0) placeNoteLine(x, y, value, trimmed, r.texts, r.noteBelow);
                    PLOTDEV::ARCDEV.object.labelX = np >= 2 ? 0.5 * (x[0] + x[1]) : x[0];
                    PLOTDEV::ARCDEV.object.labelY = np >= 2 ? 0.5 * (y[0] + y[1]) : y[0];
                    PLOTDEV::ARCDEV.object.text = FIXEDTEXT::fit(text, 32);
                    TextBox box{1.0, 0.0, 0.0, 0.0};  // empty until drawn
                    textElement(px, py, np, pen, value, trimmed, colour, true, &box);
                    if (box.x0 <= box.x1) r.texts.push_back(box);
                    break;
                }
                default: break;
            }
        }
    }
    VIEW.lastRedrawSlots = r.pos;
    return Step::next;
}

// 4. Label pass.
Step labelPass(ShucRun& r, int32_t& status) {
    if (r.n <= 0 || sectionRedrawServices().labelPlacement == nullptr) return Step::next;
    auto& [np, pen, value, colour, style, kind, text] = r.element;
    std::span<double> x = r.x, y = r.y;
    std::span<double> labelX = r.g.labelX, labelY = r.g.labelY;
    LabelPlacement call;
    call.setBlock(r.g.isoxgraf, r.g.isoygraf, r.g.blockCapacity);
    call.setLabels(labelX, labelY, r.g.labelCapacity);
    call.setWindow(DRAW.plan.xmin, DRAW.plan.ymin, DRAW.plan.xmax, DRAW.plan.ymax);
    call.pitch = 1.2f * r.h;
    call.charWidth = r.w;
    call.setBuffers(x, y, r.maxPoints);
    sectionRedrawServices().labelPlacement(call, status);
    if (status > 0) return Step::fail;
    SECTIONREDRAW.labelSlots = call.slots;
    int32_t lp = 0;
    const std::span<const double> lx(labelX.data(), labelX.size()), ly(labelY.data(), labelY.size());
    for (;;) {
        TLV::ISOBLKRD(lx, ly, lp, r.element, x, y, r.maxPoints, status);
        if (status > 0) return Step::fail;
        if (np < 1) break;
        // A label goes on its point's layer, which the label block names.
        if (TLV::BLOCK.exportLayer != 0) elementExportLayer(r.device);
        if (!r.screen) {
            const double total = static_cast<double>(VIEW.lastRedrawSlots + call.slots);
            if (total > 0.0)
                TLV::GEOWORK(r.caption, static_cast<float>(100.0 * (VIEW.lastRedrawSlots + lp) / total));
        }
        const std::span<const double> px(x.data(), static_cast<size_t>(np));
        const std::span<const double> py(y.data(), static_cast<size_t>(np));
        std::string label = FIXEDTEXT::trimRight(text);
        if (kind == 0) {
            if (colour <= 0) continue;
            if (colour > r.colourLimit) colour = 1;
            if (style == 0) style = 1;
            TLV::GRALPW(static_cast<float>(std::clamp(pen, 1, 7)));
            if (label.empty() && defined(value)) label = encoded(value);
            if (label.empty()) {
                if (style == 9) {
                    arrowHead(px, py, np, colour);
                    TLV::GRAFCT(px, py, np, 1, 0, colour);
                } else {
                    lineByType(px, py, np, style, colour);
                }
            } else {
                if (style == 9) arrowHead(px, py, np, colour);
                lineWithText(px, py, np, style, colour, label);
            }
            TLV::GRALPW(1.0f);
        } else if (kind == 1) {
            if (colour == 0) colour = DRAW.background;
            TLV::GRAPFL(px, py, np, colour, pen, style);
            if (label.empty() && defined(value)) label = encoded(value);
            if (!label.empty())
                COMPOSE::GRAPTXT(px, py, np, label, DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax);
        } else if (kind == 3) {
            if (colour == 0 || colour > r.colourLimit) colour = 1;
            textElement(px, py, np, pen, value, label, colour, false);
        }
    }
    return Step::next;
}

// 5. Parameter labels, frame and grid, legend.
Step finish(ShucRun& r, int32_t& status) {
    if (r.screen) parameterLabels();
    frameAndGrid();
    COMPOSE::GRALABEL();
    if (!r.screen) TLV::GEOWORK(r.caption, 100.0f);
    status = 0;
    return Step::next;
}

}  // namespace

void ISOSHUC(const GraphicArrays& g, Window& view, float& exaggeration, int32_t& status) {
    ShucRun r{g, view, exaggeration, g.xWork, g.yWork};
    r.device = DRAW.device;
    r.screen = r.device == TLV::kDeviceScreen;
    r.maxPoints = std::max(
        0, std::min({g.workCapacity, static_cast<int32_t>(r.x.size()), static_cast<int32_t>(r.y.size())}));
    if (TLV::runSteps(r, status, {setUp, countLabelledPoints, mainWalk, labelPass, finish}) == Step::fail)
        CATERR("isoshuc");
}

}  // namespace DISPLAY
