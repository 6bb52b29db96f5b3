/*
 * Draws a time diagram from a graphic block, with a second value axis for ISOSHUG and without one
 * for ISOSHUP, through one Drawer. The page is opened first, since the later steps map points by
 * the axes in PAGE. One walk over the block then counts the labelled single points and judges
 * their density, and a second one draws. If the density allows it and a placement service is set,
 * a further walk draws the placed labels from the second block. Frame, grid lines and label block
 * come last. All walks share the work arrays, which hold one element at a time.
 */
#include "isoshug.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "toolbox/compose/arrowhead.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/gratext.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/compose/gralinb.h"
#include "toolbox/compose/graphpages.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "redraw_symbols.h"
#include "value_label.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/compose/labelblock.h"
#include "toolbox/compose/pagefurniture.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

namespace DISPLAY {

// draw() clears labelledPoints and sets labelDensity anew for each drawing, but it only ever
// raises editedGraphic. That flag therefore lasts over several drawings until something outside
// draw(), such as resetTimeDraw(), clears it.
TimeDrawState TIMEDRAW;

// Puts back the services as well as the results: a label placement set before the reset has to be
// set again, otherwise draw() leaves the placement step out.
void resetTimeDraw() {
    TIMEDRAW = TimeDrawState{};
    timeDrawServices() = TimeDrawServices{};
}

// The static inside the function is built on the first call, so start-up code in other files can
// set a service whatever the initialisation order. Every call returns the same object.
TimeDrawServices& timeDrawServices() {
    static TimeDrawServices services;
    return services;
}

namespace {

using COMPOSE::PAGE;
using TLV::DRAW;

// Marks an absent value. The test is "greater than", so this number itself, anything below it and
// a NaN all count as no value.
constexpr float kNoValue = -5.0e37f;

// Layers are compared as whole strings, so the name is padded to 32 characters: 'y' gives ESC, "y"
// and 30 blanks.
std::string layerName(char c) {
    std::string s(32, ' ');
    s[0] = '\x1b';
    s[1] = c;
    return s;
}

// An empty string counts as blank too, since nothing other than a blank is found in it.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

bool realValue(float v) { return v > kNoValue; }

// One element as the block reader hands it out.
using Element = TLV::BlockElement;

// Serves one drawing. Each element goes through read(), noteAxis() and toPage() before element();
// legend, title and bar elements leave this path before toPage(), so their points are still in
// axis units. The spans only refer to the caller's arrays, which must outlive the Drawer.
class Drawer {
  public:
    // The usable size is the smallest of the given size and both array lengths, and not below 0,
    // so that a capacity given too large cannot lead past the shorter array.
    Drawer(bool plot, std::span<double> bx, std::span<double> by, int32_t size)
        : plot_(plot), bx_(bx), by_(by), size_(std::max(0, std::min<int32_t>(size, static_cast<int32_t>(std::min(bx.size(), by.size()))))) {}

    // Moves position on to the next element and loads its points into the work arrays, overwriting
    // the previous ones. Returns false for a positive status only; the end of the block is a
    // successful read with np below 1, which the callers test themselves.
    bool read(std::span<const double> xs, std::span<const double> ys, int32_t& position, Element& e,
              int32_t& status) {
        e.text.assign(32, ' ');
        TLV::ISOBLKRD(xs, ys, position, e, bx_, by_, size_, status);
        // Later loops run over np points of the work arrays, so it must not exceed their size.
        e.np = std::min(e.np, size_);
        return status <= 0;
    }

    // The axis a layer name selects (kind G); the time plot keeps one.
    void noteAxis(bool choose) {
        const std::string& layer = TLV::BLOCK.layer;
        if (layer == y_) axis_ = 1;
        else if (layer == z_) axis_ = 2;
        else return;
        if (choose || plot_) PAGE.currentValueAxis = axis_;
    }

    // Maps in place, so it must run exactly once per element read. noteAxis() has to come first,
    // because the selected axis decides the y mapping; with plot_ set the y axis is used whatever
    // the selector says. With offset 2 and factor 0.5, a value of 10 lands at 7.
    void toPage(int32_t n) {
        const COMPOSE::AxisTransform& tx = PAGE.xAxis;
        const COMPOSE::AxisTransform& ty = (!plot_ && PAGE.currentValueAxis == 2) ? PAGE.zAxis : PAGE.yAxis;
        for (int32_t k = 0; k < n; ++k) {
            bx_[static_cast<size_t>(k)] = tx.offset + tx.factor * bx_[static_cast<size_t>(k)];
            by_[static_cast<size_t>(k)] = ty.offset + ty.factor * by_[static_cast<size_t>(k)];
        }
    }

    // Strict on all four sides: a point exactly on the window border is outside, and is neither
    // counted nor drawn as a single point.
    static bool inside(double x, double y) {
        const TLV::WorldWindow& p = DRAW.plan;
        return x > p.xmin && x < p.xmax && y > p.ymin && y < p.ymax;
    }

    // Splits a line type into dash and marker: 3 and 4 carry marker 7, 5 and 6 marker 8, odd types
    // being solid and even ones dashed. Type 6 thus becomes dash 2 with marker 8. Types above 6
    // draw nothing, which is why element() turns an arrow into type 1 before it comes here.
    static void lineByType(std::span<const double> x, std::span<const double> y, int32_t n, int32_t type,
                           int32_t colour) {
        int32_t dash = 0, marker = 0;
        if (type <= 2) dash = type;
        else if (type == 3) dash = 1, marker = 7;
        else if (type == 4) dash = 2, marker = 7;
        else if (type == 5) dash = 1, marker = 8;
        else if (type == 6) dash = 2, marker = 8;
        else return;
        TLV::GRAFCT(x, y, n, dash, marker, colour);
    }

    // The same labels_ list goes to every label of a drawing; it starts empty with each Drawer.
    void labelBox(double x, double y, const Element& e, int32_t colour) {
        drawValueLabel(labels_, x, y, e.value, FIXEDTEXT::trimRight(e.text), colour);
    }

    // Draws one element whose points are in page units.
    void element(Element e, bool placedLabels) {
        const int32_t n = e.np;
        std::span<const double> x(bx_.data(), static_cast<size_t>(n)), y(by_.data(), static_cast<size_t>(n));
        int32_t colour = e.colour > DRAW.colourLimit ? 1 : e.colour;
        const float ch = DRAW.charHeight, cw = DRAW.charWidth, standard = DRAW.labelLetterSize;
        if (placedLabels && e.kind != 0 && e.kind != 3) return;
        switch (e.kind) {
            case 0: {
                // A five-point line with colour 0, type 0 and no value is left out. This must be
                // tested before colour and type get their defaults below, which would hide the
                // condition.
                if (n == 5 && colour == 0 && e.type == 0 && !realValue(e.value)) return;
                if (placedLabels && colour < 1) return;
                if (colour <= 0) colour = 1;
                int32_t type = e.type == 0 ? 1 : e.type;
                // The pen is the line width here, held to 1..7: pen 0 draws with 1 and pen 12 with
                // 7. The width is set back to 1 after the line, so that it does not carry over to
                // the next element.
                TLV::GRALPW(static_cast<float>(std::clamp(e.pen, 1, 7)));
                // A text takes precedence; the value is written along the line only when there is
                // none.
                if (blank(e.text) && realValue(e.value)) {
                    std::string t;
                    ISOENCOD(e.value, t);
                    e.text = t;
                }
                if (type == 9) {
                    COMPOSE::arrowHead(x, y, n, colour);
                    type = 1;
                }
                if (!blank(e.text)) {
                    // Asks e.type, not type, which is already 1 for an arrow at this point. Arrow
                    // texts get three quarters of the standard letter size, which is restored
                    // afterwards.
                    if (e.type == 9) TLV::GRATXTH(0.75f * standard);
                    const std::array<std::string, 1> texts{FIXEDTEXT::trimRight(e.text)};
                    COMPOSE::GRALINB(x, y, n, type, colour, texts, colour, 1, lineReset_);
                    if (e.type == 9) TLV::GRATXTH(standard);
                } else {
                    lineByType(x, y, n, type, colour);
                }
                TLV::GRALPW(1.0f);
                return;
            }
            case 1: {
                // Areas without a colour take the background colour, whereas lines, points and
                // texts fall back to colour 1.
                if (colour <= 0) colour = DRAW.background;
                TLV::GRAPFL(x, y, n, colour, e.pen, e.type);
                std::string t = e.text;
                if (blank(t) && realValue(e.value)) ISOENCOD(e.value, t);
                if (!blank(t)) {
                    const TLV::WorldWindow& p = DRAW.plan;
                    COMPOSE::GRAPTXT(x, y, n, FIXEDTEXT::trimRight(t), p.xmin, p.xmax, p.ymin, p.ymax);
                }
                return;
            }
            case 2: {
                if (colour <= 0) colour = 1;
                // Point sets are drawn without the window test and the density rule that apply to
                // single points below.
                if (n > 1) {
                    if (e.type >= 1) {
                        for (int32_t k = 0; k < n; ++k)
                            TLV::GRASYMB(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)], e.type,
                                         symbolSize(e.type), colour);
                    } else if (e.type == -1) {
                        // With a value, the points are pairs bounding runs of one colour, and the
                        // value rounded to the nearest whole number is that colour: 6.7 gives 7.
                        // Without a value each point is a pixel in the element's colour.
                        if (realValue(e.value))
                            rasterRuns(n, static_cast<int32_t>(e.value + 0.5f));
                        else
                            TLV::GRAPIXEL(n, x, y, colour);
                    } else {
                        for (int32_t k = 0; k < n; ++k)
                            TLV::GRAFCT(x.subspan(static_cast<size_t>(k), 1), y.subspan(static_cast<size_t>(k), 1),
                                        1, 0, 7, colour);
                    }
                    return;
                }
                if (!inside(x[0], y[0])) return;
                int32_t symbol = e.type;
                // When the count walk found the points too dense, every single point gets symbol
                // 10 instead of its own. Type -1 is exempt, as it stands for a boxed label or a
                // pixel.
                if (density_ == -1 && symbol != -1) symbol = 10;
                if (symbol == -1) {
                    if (!blank(e.text) || realValue(e.value)) labelBox(x[0], y[0], e, colour);
                    else TLV::GRAPIXEL(1, x, y, colour);
                    return;
                }
                if (symbol >= 1) TLV::GRASYMB(x[0], y[0], symbol, symbolSize(symbol), colour);
                else TLV::GRAFCT(x, y, 1, 0, 7, colour);
                return;
            }
            case 3: {
                if (n < 2) return;
                if (colour <= 0) colour = 1;
                // The size of pen chooses the anchor, whatever its sign: 2, 8 and 9 take the first
                // point, 4, 5 and 6 the second, all others the middle between them. The anchor
                // alone decides whether the text lies in the window; here the border still counts
                // as inside.
                const int32_t a = std::abs(e.pen);
                double ax = 0.5 * (x[0] + x[1]), ay = 0.5 * (y[0] + y[1]);
                if (a == 2 || a == 8 || a == 9) ax = x[0], ay = y[0];
                else if (a == 4 || a == 5 || a == 6) ax = x[1], ay = y[1];
                const TLV::WorldWindow& p = DRAW.plan;
                if (ax < p.xmin || ax > p.xmax || ay < p.ymin || ay > p.ymax) return;
                const float angle = WINKEL(static_cast<float>(x[1] - x[0]), static_cast<float>(y[1] - y[0]));
                // The value of a text element is a letter size factor: 0.5 writes half the
                // standard size. Outside 0.1..10, and so also for an absent value, the factor is
                // 1.
                const float factor = (e.value >= 0.1f && e.value <= 10.0f) ? e.value : 1.0f;
                TLV::GRATXTH(factor * standard);
                const std::string t = FIXEDTEXT::trimRight(e.text);
                const int32_t len = TLV::visibleLength(t);
                const double width = len * static_cast<double>(DRAW.charWidth);
                // A text longer than the distance between its two points is dropped, not
                // shortened. The letter size has to be set before the width is taken, and is
                // restored in either case.
                if (std::hypot(x[1] - x[0], y[1] - y[0]) >= width) TLV::GRATXTP(ax, ay, angle, e.pen, t, colour);
                TLV::GRATXTH(standard);
                (void)ch;
                (void)cw;
                return;
            }
            default:
                return;
        }
    }

    // Colour runs of a raster: each pair of points one run.
    void rasterRuns(int32_t n, int32_t colour) {
        for (int32_t k = 0; k + 1 < n; k += 2) {
            const std::array<double, 2> rx{bx_[static_cast<size_t>(k)], bx_[static_cast<size_t>(k) + 1]};
            const std::array<double, 2> ry{by_[static_cast<size_t>(k)], by_[static_cast<size_t>(k) + 1]};
            TLV::GRAPIXEP(2, rx, ry, colour);
        }
    }

    // Writes one entry above the window: the text, and to its left a sample of three points drawn
    // as a line or as symbols. Only kind, type, colour and text are used, not the element's own
    // points.
    void legend(const Element& e, int32_t entry) {
        const double m = DRAW.frameMargin, standard = DRAW.labelLetterSize;
        const TLV::WorldWindow p = DRAW.plan;
        int32_t column = 1, row = entry;
        if (plot_) {
            // The plot fills columns of four from the right edge leftwards. Entry 6 gives column 1
            // + 5/4 = 2 and row 6 - 4 = 2, so its height above the window is 2.0 * m * (1 - 2/5) =
            // 1.2 * m.
            column = 1 + (entry - 1) / 4;
            row = entry - 4 * (column - 1);
        }
        // The entry lies outside the plan window, so clipping is off until it is written.
        DRAW.clipping = false;
        TLV::GRATXTH(static_cast<float>(0.75 * standard));
        const double cw = DRAW.charWidth;
        const double y = p.ymax + (plot_ ? 2.0 : 2.1) * m * (1.0 - row / 5.0);
        const int32_t colour = e.colour <= 0 ? 1 : (e.colour > DRAW.colourLimit ? 1 : e.colour);
        TLV::GRATXTP(p.xmax - 15.0 * cw - 35.0 * cw * (column - 1), y, 0.0f, 9, FIXEDTEXT::trimRight(e.text), colour);
        const double shift = -36.0 * cw * (column - 1);
        const std::array<double, 3> sx{p.xmax - 33.0 * cw + shift, p.xmax - 25.0 * cw + shift,
                                       p.xmax - 17.0 * cw + shift};
        const std::array<double, 3> sy{y, y, y};
        if (e.kind == 0) {
            if (e.type >= 1 && e.type <= 6) lineByType(sx, sy, 3, e.type, colour);
        } else if (e.kind == 2) {
            for (size_t k = 0; k < 3; ++k) {
                if (e.type == 0)
                    TLV::GRAFCT(std::span<const double>(&sx[k], 1), std::span<const double>(&sy[k], 1), 1, 0, 7,
                                colour);
                else
                    TLV::GRASYMB(sx[k], sy[k], e.type, symbolSize(e.type), colour);
            }
        }
        TLV::GRATXTH(static_cast<float>(standard));
        DRAW.clipping = true;
    }

    void titleLine(const Element& e, int32_t line) {
        const double m = DRAW.frameMargin, standard = DRAW.labelLetterSize;
        const TLV::WorldWindow p = DRAW.plan;
        const int32_t colour = e.colour <= 0 ? 1 : (e.colour > DRAW.colourLimit ? 1 : e.colour);
        DRAW.clipping = false;
        double y = p.ymax + (line == 1 ? 3.0 : (plot_ ? 1.5 : 1.2)) * standard;
        const std::string t = FIXEDTEXT::trimRight(e.text);
        if (DRAW.device == TLV::kDeviceObject) {
            const double x = p.xmin - (DRAW.diagramPage ? 3.0 : 1.0) * m + DRAW.charWidth;
            TLV::GRATXTP(x, y, 0.0f, 8, t, colour);
        } else {
            double x = p.xmin;
            if (plot_) {
                if (line == 1) y += 0.25 * standard;
                y += 0.5 * standard;
            } else {
                y += 0.05 * standard;
            }
            TLV::GRATXTH(static_cast<float>(1.25 * standard));
            if (!plot_) x = p.xmin + 0.75 * DRAW.charWidth;
            TLV::GRATXTP(x, y, 0.0f, 8, t, colour);
            TLV::GRATXTH(static_cast<float>(standard));
        }
        DRAW.clipping = true;
    }

    // Draws a bar beside the window, left of its lower-x edge by an amount set by the frame
    // margin. The caller must not have run toPage(), because the heights are mapped here, from
    // points 1 and 3 only.
    void bar(const Element& e) {
        const double m = DRAW.frameMargin, cw = DRAW.charWidth;
        const TLV::WorldWindow p = DRAW.plan;
        if (e.np < 3) return;  // a bar needs its bottom (first) and top (third) point
        double left, right;
        // Bars alternate between a wide one, 4 character widths, and a narrow one, 2 widths. Both
        // are centred on the same line at 3 widths, so a narrow bar lies inside the wide one
        // before it.
        if (!barToggle_) left = p.xmin + cw - 3.0 * m, right = p.xmin + 5.0 * cw - 3.0 * m;
        else left = p.xmin + 2.0 * cw - 3.0 * m, right = p.xmin + 4.0 * cw - 3.0 * m;
        barToggle_ = !barToggle_;
        const COMPOSE::AxisTransform& ty = PAGE.yAxis;
        // Clamping cuts the bar to the window height. A bar wholly above or below it ends with top
        // equal to bottom and is not filled, though its text is still written.
        const double bottom = std::clamp(ty.offset + ty.factor * by_[0], p.ymin, p.ymax);
        const double top = std::clamp(ty.offset + ty.factor * by_[2], p.ymin, p.ymax);
        DRAW.clipping = false;
        if (top > bottom) {
            const std::array<double, 5> rx{left, right, right, left, left}, ry{bottom, bottom, top, top, bottom};
            TLV::GRAPFL(rx, ry, 5, e.colour > 0 ? e.colour : DRAW.background, e.pen, e.type);
        }
        if (!blank(e.text))
            TLV::GRATXTP(0.5 * (left + right), 0.5 * (bottom + top), 90.0f, -1, FIXEDTEXT::trimRight(e.text), 1);
        DRAW.clipping = true;
    }

    void draw(double px0, double px1, double py0, double py1, std::span<const double> xs,
              std::span<const double> ys, int32_t capacity, std::span<double> xs2, std::span<double> ys2,
              int32_t capacity2, double origin, float t0, float t1, float f0, float f1, float fs, float s0, float s1,
              float ss, std::string_view unit, std::string_view firstText, std::string_view secondText,
              int32_t& status);

  private:
    bool plot_;
    std::span<double> bx_, by_;
    int32_t size_;
    std::string y_ = layerName('y'), z_ = layerName('z');
    int32_t axis_ = 1;
    // Number of labelled single points inside the window, or -1 when they are too dense. It is set
    // by the count walk and must be known before element() draws single points.
    int32_t density_ = 0;
    bool barToggle_ = false;
    bool lineReset_ = true;
    std::vector<std::array<double, 2>> labels_;
};

void Drawer::draw(double px0, double px1, double py0, double py1, std::span<const double> xs,
                  std::span<const double> ys, int32_t capacity, std::span<double> xs2, std::span<double> ys2,
                  int32_t capacity2, double origin, float t0, float t1, float f0, float f1, float fs, float s0,
                  float s1, float ss, std::string_view unit, std::string_view firstText, std::string_view secondText,
                  int32_t& status) {
    const char* own = plot_ ? "isoshup" : "isoshug";
    lineReset_ = true;
    DRAW.textBackground = true;
    // The page names the graphic's file in its file line; its title stays
    // the graphic's own (its "*title:" line), so that the file name is
    // neither written a second time below the frame nor left behind for
    // the pages after this one.
    status = 0;
    // The page opener works on this local copy, so the axes of the caller stay as they were given.
    COMPOSE::TimeAxes a{origin, t0, t1, f0, f1, fs, s0, s1, ss, unit, firstText, secondText};
    if (plot_)
        COMPOSE::GRAOPIP(px0, px1, py0, py1, a, status);
    else
        COMPOSE::GRAOPIG(px0, px1, py0, py1, a, status);
    t0 = a.timeFrom, t1 = a.timeTo, f0 = a.yFrom, f1 = a.yTo, fs = a.yStep, s0 = a.zFrom, s1 = a.zTo, ss = a.zStep;
    if (status > 0) {
        CATERR(own);
        return;
    }
    TIMEDRAW.labelledPoints = false;
    const std::string legendLayer = layerName('r'), titleLayer = layerName('t'), barLayer = layerName('l');

    // Count the labelled single points inside the plot window. Every walk
    // of a block starts on the first value axis: elements before the first
    // axis layer belong to it, whatever the previous drawing left selected.
    int32_t position = 0, count = 0;
    PAGE.currentValueAxis = 1;
    Element e;
    for (;;) {
        if (!read(xs, ys, position, e, status)) {
            CATERR(own);
            return;
        }
        if (e.np < 1) break;
        if (!plot_ && !blank(TLV::BLOCK.layer)) noteAxis(true);
        // The same label test as when drawing: a text or a value makes a point labelled. Points
        // outside the window still set labelledPoints but are not counted. Type -1 is left out, as
        // element() draws its label itself.
        if (e.np == 1 && e.kind == 2 && e.type != -1 && (realValue(e.value) || !blank(e.text))) {
            TIMEDRAW.labelledPoints = true;
            toPage(1);
            if (inside(bx_[0], by_[0])) ++count;
        }
    }
    const TLV::WorldWindow& p = DRAW.plan;
    // Takes the points as a square grid with root points per side. With a character height of 0.25
    // and a window 15 wide, 400 points give 3 * 0.25 * 20 = 15, which is already too dense. A
    // count of 0 stays 0 in an ordinary window and simply means there is nothing to place.
    const double root = std::sqrt(static_cast<double>(count));
    if (3.0 * DRAW.charHeight * root >= p.xmax - p.xmin || 2.0 * DRAW.charWidth * root >= p.ymax - p.ymin) count = -1;
    if (count > 20000) count = -1;
    density_ = count;
    TIMEDRAW.labelDensity = count;

    // Draw.
    position = 0;
    PAGE.currentValueAxis = 1;
    int32_t legendCount = 0, titleCount = 0;
    barToggle_ = false;
    for (;;) {
        // Asked before each element, so that a menu event stops a long drawing early. What is
        // drawn so far stays, without frame or label block, and the stop is not reported as a
        // failure.
        if (TLV::REQUESTS.menuEvent) {
            status = 0;
            return;
        }
        if (!read(xs, ys, position, e, status)) {
            CATERR(own);
            return;
        }
        const std::string layer = TLV::BLOCK.layer;
        if (!blank(layer) && e.np > 0) {
            if (!plot_) noteAxis(true);
            // Legend and title elements are used up here, even those beyond the limit of 16 or 4
            // entries and two title lines; otherwise they would be drawn as ordinary elements of
            // the diagram.
            if (layer == legendLayer) {
                ++legendCount;
                if (legendCount <= (plot_ ? 16 : 4)) legend(e, legendCount);
                continue;
            }
            if (layer == titleLayer) {
                if (e.kind == 3 && titleCount < 2) titleLine(e, ++titleCount);
                continue;
            }
            if (plot_ && layer == barLayer) {
                bar(e);
                continue;
            }
        }
        // A coordinate frame stored in the block is not drawn, since the page has its own axes.
        // The next element takes its place and goes straight on to the drawing below, so its axis
        // layer has to be noted here.
        if (TLV::ISCOOFRAME(e.np, e.pen, e.value, e.colour, e.type, e.kind)) {
            // The block reader keeps the comment lines of its last read only,
            // and those of a joined layer file come with its frame: look at
            // them before and after the element that replaces the frame.
            const auto edited = [] {
                for (int32_t k = 0; k < std::min<int32_t>(TLV::LINEFILES.comments, 5); ++k) {
                    const std::string c = FIXEDTEXT::trimRight(TLV::LINEFILES.comment[static_cast<size_t>(k)]);
                    // The length is tested before the subtraction, which would wrap round for a
                    // text shorter than four characters.
                    if (c.rfind("*file: ", 0) == 0 && c.size() >= 4 && c.compare(c.size() - 4, 4, ".edt") == 0)
                        return true;
                }
                return false;
            };
            const bool withFrame = edited();
            if (!read(xs, ys, position, e, status)) {
                CATERR(own);
                return;
            }
            if (withFrame || edited()) TIMEDRAW.editedGraphic = true;
            if (!plot_ && !blank(TLV::BLOCK.layer)) noteAxis(true);
        }
        if (e.np < 1) break;
        toPage(e.np);
        element(e, false);
    }
    TLV::BLOCK.lastElement = position;

    // Labels placed beside their points into the second block.
    if (density_ > 0 && timeDrawServices().placeLabels) {
        LabelPlacement call;
        call.setBlock(xs, ys, capacity);
        call.setLabels(xs2, ys2, capacity2);
        // Both minima come first here, then both maxima, unlike the x pair and y pair order used
        // for GRAPTXT.
        call.setWindow(p.xmin, p.ymin, p.xmax, p.ymax);
        call.pitch = 1.2f * DRAW.charHeight;
        call.charWidth = DRAW.charWidth;
        call.setBuffers(bx_, by_, size_);
        timeDrawServices().placeLabels(call, status);
        if (status > 0) {
            CATERR(own);
            return;
        }
        int32_t at2 = 0;
        PAGE.currentValueAxis = 1;
        for (;;) {
            if (!read(xs2, ys2, at2, e, status)) {
                CATERR(own);
                return;
            }
            if (e.np < 1) break;
            if (!blank(TLV::BLOCK.layer)) noteAxis(!plot_);
            toPage(e.np);
            element(e, true);
        }
    }

    // Frame and grid lines over the drawing, then the label block.
    if (DRAW.device != TLV::kDeviceDxf) {
        TLV::GRALPW(0.0f);
        const std::array<double, 5> fx{p.xmin, p.xmax, p.xmax, p.xmin, p.xmin}, fy{p.ymin, p.ymin, p.ymax, p.ymax, p.ymin};
        TLV::GRAFCT(fx, fy, 5, 1, 0, 1);
        const int32_t dash = DRAW.device == TLV::kDeviceObject ? 1 : 2;
        const COMPOSE::GridLineStore& g = PAGE.gridLines;
        for (int32_t k = 0; k < g.verticalCount; ++k) {
            const COMPOSE::GridLine& l = g.vertical[static_cast<size_t>(k)];
            // A grid line exactly on the window edge would be drawn over the frame, so it is left
            // out.
            if (l.x0 == p.xmin || l.x0 == p.xmax) continue;
            const std::array<double, 2> lx{l.x0, l.x1}, ly{l.y0, l.y1};
            TLV::GRAFCT(lx, ly, 2, dash, 0, 9);
        }
        for (int32_t k = 0; k < g.horizontalCount; ++k) {
            const COMPOSE::GridLine& l = g.horizontal[static_cast<size_t>(k)];
            if (l.y0 == p.ymin || l.y0 == p.ymax) continue;
            const std::array<double, 2> lx{l.x0, l.x1}, ly{l.y0, l.y1};
            TLV::GRAFCT(lx, ly, 2, dash, 0, 9);
        }
        TLV::GRALPW(1.0f);
    }
    COMPOSE::GRALABEL();
    // read() lets a negative status pass as success; it is cleared here so that callers see 0 for
    // every completed drawing.
    status = 0;
}

}  // namespace

void ISOSHUG(const GraphicArrays& g, const Window& frame, const TimeAxes& a, int32_t& status) {
    Drawer d(false, g.xWork, g.yWork, g.workCapacity);
    d.draw(frame[0], frame[1], frame[2], frame[3], g.isoxgraf, g.isoygraf, g.blockCapacity, g.labelX,
           g.labelY, g.labelCapacity, a.origin, a.timeFrom, a.timeTo, a.yFrom, a.yTo, a.yStep, a.zFrom, a.zTo,
           a.zStep, a.code, a.yTitle, a.zTitle, status);
}

// Passes zero limits and no title for the second axis. The true given to the Drawer also selects
// the bar layer, the four-column legend and the plot's title spacing.
void ISOSHUP(const GraphicArrays& g, const Window& frame, const TimeAxes& a, int32_t& status) {
    Drawer d(true, g.xWork, g.yWork, g.workCapacity);
    d.draw(frame[0], frame[1], frame[2], frame[3], g.isoxgraf, g.isoygraf, g.blockCapacity, g.labelX,
           g.labelY, g.labelCapacity, a.origin, a.timeFrom, a.timeTo, a.yFrom, a.yTo, a.yStep, 0.0f, 0.0f, 0.0f,
           a.code, a.yTitle, std::string_view(), status);
}

}  // namespace DISPLAY

VELDRA_SUBSYSTEM(time_drawers, DISPLAY::resetTimeDraw)
