/*
 * Draws the element block of a diagram on the current device, with one value axis through ISOSHUE
 * or two through ISOSHUD. Both build a short-lived Redraw and hand it to run, which opens the page
 * and walks the block twice, first to count labelled points and then to draw. Each element is read
 * into the caller's work arrays, turned into page units in place and passed to the routine for its
 * kind, so it must be finished before the next read. Labels, frame, grid and title block follow
 * the main walk. Control also travels through the shared DRAW, PAGE, VIEW and DIAGRAMREDRAW, so
 * the order of the steps matters.
 */
#include "isoshud.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "toolbox/compose/arrowhead.h"
#include "foundation/base/caterror.h"
#include "display_state.h"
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
#include "isoshuk.h"
#include "toolbox/compose/labelblock.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_encode.h"
#include "foundation/base/utilit90.h"

namespace DISPLAY {

// Set back to defaults by each run once its page is open. point() reads labelCount from here, so
// the counting walk has to store it before the main walk starts.
DiagramRedrawState DIAGRAMREDRAW;

void resetDiagramRedraw() { DIAGRAMREDRAW = DiagramRedrawState{}; }

VELDRA_SUBSYSTEM(display_diagram_redraw, resetDiagramRedraw)

namespace {

using COMPOSE::PAGE;
using TLV::DRAW;

// A value of -1.0e38 fails both tests below, while +1.0e38 passes present() but fails valid().
// Comparing with a bound avoids an exact float comparison.
constexpr float kNoValue = 5.0e37f;

// Escape, the letter and 30 blanks. The blanks matter because the layers are compared with ==,
// which also compares the length.
std::string layerName(char c) {
    std::string s(32, ' ');
    s[0] = '\x1b';
    s[1] = c;
    return s;
}

// A value counts as present above -5e37 (labelled points, pixel runs) and
// as valid below 5e37 in size (encoded texts, value labels).
bool present(float v) { return v > -kNoValue; }
bool valid(float v) { return std::fabs(v) < kNoValue; }

// Blanks go from both ends because the callers take an empty result as "no text" and measure or
// centre what is left.
std::string encoded(float value) {
    std::string t;
    ISOENCOD(value, t);
    return FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(t));
}

// One element as the block reader hands it out.
using Element = TLV::BlockElement;

// Serves a single run: the label positions and the title and legend counters build up from element
// to element and are not cleared. The flag single_ selects the form with one value axis, which
// adds titles, legend and bar texts and ignores the axis layers.
class Redraw {
  public:
    // The point limit is the smallest of the given capacity and both array sizes, and at least 0:
    // capacity 500 with arrays of 400 and 450 gives 400.
    Redraw(bool single, std::span<double> x, std::span<double> y, int32_t capacity)
        : single_(single), own_(single ? "isoshue" : "isoshud"), x_(x), y_(y),
          max_(std::max(0, std::min({capacity, static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size())}))) {}

    void run(std::string_view name, double x0, double x1, double y0, double y1, std::span<double> xs,
             std::span<double> ys, int32_t blockSize, std::span<double> labelX, std::span<double> labelY,
             int32_t labelCapacity, float& xmin, float& xmax, float& xstep, float& ymin, float& ymax, float& ystep,
             float* zmin, float* zmax, float* zstep, std::string_view xTitle, std::string_view yTitle,
             std::string_view zTitle, int32_t& status);

  private:
    // Returns false only on a failure, already put on the traceback, and the caller then has to
    // leave with status as it is. The end of the block is not a failure: it comes back as true
    // with a point count below 1.
    bool read(std::span<const double> xs, std::span<const double> ys, int32_t& position, Element& e,
              int32_t& status) {
        TLV::ISOBLKRD(xs, ys, position, e, x_, y_, max_, status);
        // Points beyond the work arrays are dropped, so that the loops and spans built from np
        // stay inside them. With a limit of 0 a positive count becomes 0, which the walks take as
        // the end.
        e.np = std::min(e.np, max_);
        if (status > 0) {
            CATERR(own_);
            return false;
        }
        return true;
    }

    // Whether a comment line of the last read names an edit layer
    // ("*file: " and a name ending in ".edt").
    static bool editLayerComment() {
        // Clamped before use because the count serves as the loop bound for indexing the comment
        // lines.
        const int32_t comments = std::clamp(TLV::LINEFILES.comments, 0, 5);
        for (size_t k = 0; k < static_cast<size_t>(comments); ++k) {
            const std::string c = FIXEDTEXT::trimRight(TLV::LINEFILES.comment[k]);
            // A line such as "*file: a.edt" matches. The length test keeps size() - 4 from
            // wrapping below zero.
            if (c.rfind("*file: ", 0) == 0 && c.size() >= 4 && c.compare(c.size() - 4, 4, ".edt") == 0) return true;
        }
        return false;
    }

    // The axis layers select the axis of the following elements.
    void noteAxis() {
        // Other layers leave the axis as it is, so a choice holds for all following elements until
        // the next axis layer. Each walk over the block therefore has to start again from axis 1.
        const std::string& layer = TLV::BLOCK.layer;
        if (FIXEDTEXT::isBlank(layer)) return;
        if (layer == yLayer_)
            PAGE.currentValueAxis = 1;
        else if (layer == zLayer_)
            PAGE.currentValueAxis = 2;
    }

    // The element's points to page units, in the point arrays.
    void toPage(int32_t n) {
        // Works in place, so it may run only once per read: with offset 2 and factor 0.5 a 10
        // becomes 7, and a second call would make it 5.5. The value axis must have been noted
        // before.
        const COMPOSE::AxisTransform& tx = PAGE.xAxis;
        const COMPOSE::AxisTransform& ty = PAGE.currentValueAxis == 2 ? PAGE.zAxis : PAGE.yAxis;
        for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
            x_[k] = tx.offset + tx.factor * x_[k];
            y_[k] = ty.offset + ty.factor * y_[k];
        }
    }

    // Used for counting labelled points as well as for drawing single points, so a point exactly
    // on the frame is neither counted nor drawn.
    static bool strictlyInside(double x, double y) {
        const TLV::WorldWindow& p = DRAW.plan;
        return x > p.xmin && x < p.xmax && y > p.ymin && y < p.ymax;
    }
    // Texts use this wider test, so one anchored exactly on the frame is still written.
    static bool insideOrOnEdge(double x, double y) {
        const TLV::WorldWindow& p = DRAW.plan;
        return x >= p.xmin && x <= p.xmax && y >= p.ymin && y <= p.ymax;
    }

    // A line without text by its line type: 1 and 2 solid and dashed, 3 to
    // 6 with markers 7 or 8; other types draw nothing.
    static void lineByType(std::span<const double> x, std::span<const double> y, int32_t n, int32_t type,
                           int32_t colour) {
        switch (type) {
            case 1: case 2: TLV::GRAFCT(x, y, n, type, 0, colour); break;
            case 3: TLV::GRAFCT(x, y, n, 1, 7, colour); break;
            case 4: TLV::GRAFCT(x, y, n, 2, 7, colour); break;
            case 5: TLV::GRAFCT(x, y, n, 1, 8, colour); break;
            case 6: TLV::GRAFCT(x, y, n, 2, 8, colour); break;
            default: break;
        }
    }

    static int32_t textLength(const std::string& t) { return TLV::visibleLength(t); }

    // Views into the work arrays, valid until the next read or conversion. n must lie between 0
    // and max_, as a negative count would turn into a huge size.
    std::span<const double> px(int32_t n) const { return {x_.data(), static_cast<size_t>(n)}; }
    std::span<const double> py(int32_t n) const { return {y_.data(), static_cast<size_t>(n)}; }

    // Expects page units and a settled colour. A text of its own goes before the value, and the
    // value's text is used only when the text is blank.
    void line(Element& e) {
        const int32_t n = e.np;
        int32_t type = e.type == 0 ? 1 : e.type;
        TLV::GRALPW(static_cast<float>(std::clamp(e.pen, 1, 7)));
        std::string text = FIXEDTEXT::trimRight(e.text);
        if (text.empty() && valid(e.value)) text = encoded(e.value);
        const bool arrow = type == 9;
        if (arrow) {
            COMPOSE::arrowHead(px(n), py(n), n, e.colour);
            // The line itself goes on as solid, since lineByType draws nothing for type 9 and the
            // arrow would be left without its shaft.
            type = 1;
        }
        if (!text.empty()) {
            const float standard = DRAW.labelLetterSize;
            // The text beside an arrow is written at three quarters of the letter size, and the
            // standard size is put back straight after, because the setting is shared.
            if (arrow) TLV::GRATXTH(0.75f * standard);
            const std::array<std::string, 1> texts{text};
            COMPOSE::GRALINB(px(n), py(n), n, type, e.colour, texts, e.colour, 1, VIEW.lineLabelReset);
            if (arrow) TLV::GRATXTH(standard);
        } else {
            lineByType(px(n), py(n), n, type, e.colour);
        }
        // Back to width 1, so that the next element does not inherit this line's width.
        TLV::GRALPW(1.0f);
    }

    // Fills first and writes afterwards, otherwise the fill would cover the text.
    void area(const Element& e, bool barLabels) {
        const int32_t n = e.np;
        TLV::GRAPFL(px(n), py(n), n, e.colour, e.pen, e.type);
        std::string text = FIXEDTEXT::trimRight(e.text);
        if (text.empty() && valid(e.value)) text = encoded(e.value);
        if (text.empty()) return;
        const TLV::WorldWindow p = DRAW.plan;
        const COMPOSE::AxisTransform& ty = PAGE.yAxis;
        // The exact comparison works because toPage gives offset + factor * 0, which is the offset
        // itself, for a value of 0. The count of 5 is tested first, so both points exist.
        if (barLabels && n == 5 && y_[0] == ty.offset && y_[1] == ty.offset) {
            // A bar standing on y 0: its text under the frame, when it fits
            // between the frame's sides.
            const double bx = 0.5 * (x_[0] + x_[1]);
            // Half the text width: 10 characters of width 2 reach 10 to each side, so a bar
            // centred at 50 needs frame sides below 40 and above 60. A text that does not fit is
            // left out.
            const double half = 0.5 * textLength(text) * DRAW.charWidth;
            if (bx - half > p.xmin && bx + half < p.xmax) {
                // The text lies below the plan window and would be cut away with clipping on.
                DRAW.clipping = false;
                TLV::GRATXTP(bx, p.ymin - 0.9 * DRAW.labelLetterSize, 0.0f, 1, text, 1);
                DRAW.clipping = true;
            }
            return;
        }
        COMPOSE::GRAPTXT(px(n), py(n), n, text, p.xmin, p.xmax, p.ymin, p.ymax);
    }

    void valueLabel(double x, double y, const Element& e) {
        drawValueLabel(placed_, x, y, e.value, FIXEDTEXT::trimRight(e.text), e.colour);
    }

    // Two or more points are drawn without a window test here, while a single point must lie
    // strictly inside. Several points get neither value label nor placed label.
    void point(const Element& e) {
        const int32_t n = e.np;
        if (n >= 2) {
            const float size = symbolSize(e.type);
            if (e.type >= 1) {
                for (size_t k = 0; k < static_cast<size_t>(n); ++k) TLV::GRASYMB(x_[k], y_[k], e.type, size, e.colour);
            } else if (e.type == -1) {
                if (present(e.value)) {
                    const std::span<const double, 2> x2(x_.data(), 2), y2(y_.data(), 2);
                    // Adding 0.5 before the cut to an integer rounds a positive value: 11.6
                    // becomes 12.1 and then 12. The first two points alone are handed over.
                    TLV::GRAPIXEP(static_cast<int32_t>(e.value + 0.5f), x2, y2, e.colour);
                } else {
                    TLV::GRAPIXEL(n, px(n), py(n), e.colour);
                }
            } else {
                // One call per point, so that markers are set without a line joining them. Type 0
                // and types below -1 come here.
                for (size_t k = 0; k < static_cast<size_t>(n); ++k)
                    TLV::GRAFCT(px(n).subspan(k, 1), py(n).subspan(k, 1), 1, 0, 7, e.colour);
            }
            return;
        }
        if (!strictlyInside(x_[0], y_[0])) return;
        int32_t symbol = e.type;
        // A count of -1 means the labelled points are too many or too dense to label. Single
        // points other than symbol -1 then all get symbol 10.
        if (DIAGRAMREDRAW.labelCount == -1 && symbol != -1) symbol = 10;
        // Symbol -1 with neither text nor valid value has nothing to put in a box and goes on to
        // GRASYMB as it is.
        if (symbol == -1 && (!FIXEDTEXT::isBlank(e.text) || valid(e.value)))
            valueLabel(x_[0], y_[0], e);
        else
            TLV::GRASYMB(x_[0], y_[0], symbol, symbolSize(symbol), e.colour);
    }

    // A text element uses its fields differently: pen holds the position code and value the letter
    // size factor. With one point the distance is 0, so a text with visible characters is not
    // written.
    void text(const Element& e) {
        const int32_t n = e.np;
        const double x2 = n >= 2 ? x_[1] : x_[0], y2 = n >= 2 ? y_[1] : y_[0];
        const int32_t a = std::abs(e.pen);
        double ax = 0.5 * (x_[0] + x2), ay = 0.5 * (y_[0] + y2);
        // The anchor follows the size of the code: 2, 8 and 9 take the first point, 4, 5 and 6 the
        // second, others the middle. Between (0, 0) and (10, 0), code 1 gives (5, 0) and code 4
        // gives (10, 0).
        if (a == 2 || a == 8 || a == 9) ax = x_[0], ay = y_[0];
        else if (a == 4 || a == 5 || a == 6) ax = x2, ay = y2;
        if (!insideOrOnEdge(ax, ay)) return;
        const float angle = WINKEL(static_cast<float>(x2 - x_[0]), static_cast<float>(y2 - y_[0]));
        const float standard = DRAW.labelLetterSize;
        // A value from 0.1 to 10 scales the letters, so 2 doubles them. Anything else, a missing
        // value included, means standard size.
        const float factor = e.value >= 0.1f && e.value <= 10.0f ? e.value : 1.0f;
        TLV::GRATXTH(factor * standard);
        const std::string t = FIXEDTEXT::trimRight(e.text);
        // With a fit width of 1.5, a text of 8 characters needs its points at least 12 apart.
        if (std::hypot(x2 - x_[0], y2 - y_[0]) >= textLength(t) * static_cast<double>(TLV::fitWidth()))
            TLV::GRATXTP(ax, ay, angle, e.pen, t, e.colour);
        TLV::GRATXTH(standard);
    }

    void draw(Element& e, bool barLabels) {
        switch (e.kind) {
            case 0: line(e); break;
            case 1: area(e, barLabels); break;
            case 2: point(e); break;
            case 3: text(e); break;
            default: break;
        }
    }

    // Title and legend elements leave the main walk before its colour rules, so they get this
    // simpler one: with a limit of 15, both 0 and 16 become 1.
    static int32_t elementColour(int32_t colour) {
        return colour <= 0 || colour > DRAW.colourLimit ? 1 : colour;
    }

    // ISOSHUE: a title line of the title layer above the frame.
    void titleLine(const Element& e) {
        // Only the first two texts are written, later ones are dropped. The counter rises first,
        // so 1 means the upper line.
        if (e.kind != 3 || titles_ >= 2) return;
        ++titles_;
        DRAW.clipping = false;
        const TLV::WorldWindow p = DRAW.plan;
        const double standard = DRAW.labelLetterSize;
        const std::string t = FIXEDTEXT::trimRight(e.text);
        const int32_t colour = elementColour(e.colour);
        if (DRAW.device == TLV::kDeviceObject) {
            const double y = p.ymax + (titles_ == 1 ? 3.3 : 1.8) * standard;
            TLV::GRATXTP(p.xmin - 3.0 * DRAW.frameMargin + DRAW.charWidth, y, 0.0f, 8, t, colour);
        } else {
            // With a letter size of 2 and the frame's top at 100, the lines stand at 108.6 and
            // 104.6 with letters of 2.5. The object device gets 106.6 and 103.6 in standard size.
            const double y = p.ymax + (titles_ == 1 ? 4.3 : 2.3) * standard;
            TLV::GRATXTH(static_cast<float>(1.25 * standard));
            TLV::GRATXTP(p.xmin, y, 0.0f, 8, t, colour);
            TLV::GRATXTH(static_cast<float>(standard));
        }
    }

    // ISOSHUE: a legend entry above the frame, four to a column.
    void legendEntry(const Element& e) {
        // Takes only text, kind, type and colour from the element. Its place comes from the
        // running number, so the order in the block decides the order in the legend.
        const int32_t k = ++legends_;
        DRAW.clipping = false;
        const float standard = DRAW.labelLetterSize;
        TLV::GRATXTH(0.75f * standard);
        const double tw = DRAW.charWidth, m = DRAW.frameMargin;
        const TLV::WorldWindow p = DRAW.plan;
        const bool first = k <= 4;
        const double row = first ? k : k - 4;
        // With the top at 100 and a margin of 10, entry 1 stands at 116 and entry 4 at 104. Entry
        // 5 starts again at 116 in the column to the left.
        const double y = p.ymax + (1.0 - row / 5.0) * 2.0 * m;
        const double textX = p.xmax - (first ? 15.0 : 50.0) * tw;
        // Three points over 16 character widths: a line sample runs through them, a point sample
        // sets its symbol on each.
        const std::array<double, 3> sx = first ? std::array<double, 3>{p.xmax - 33 * tw, p.xmax - 25 * tw, p.xmax - 17 * tw}
                                               : std::array<double, 3>{p.xmax - 69 * tw, p.xmax - 61 * tw, p.xmax - 53 * tw};
        const std::array<double, 3> sy{y, y, y};
        const int32_t colour = elementColour(e.colour);
        TLV::GRATXTP(textX, y, 0.0f, 9, FIXEDTEXT::trimRight(e.text), colour);
        if (e.kind == 0 && e.type >= 1 && e.type <= 6) {
            lineByType(sx, sy, 3, e.type, colour);
        } else if (e.kind == 2) {
            for (size_t s = 0; s < 3; ++s) {
                if (e.type != 0)
                    TLV::GRASYMB(sx[s], sy[s], e.type, symbolSize(e.type), colour);
                else
                    TLV::GRAFCT(std::span<const double>(&sx[s], 1), std::span<const double>(&sy[s], 1), 1, 0, 7,
                                colour);
            }
        }
        TLV::GRATXTH(standard);
        DRAW.clipping = true;
    }

    bool single_;
    const char* own_;
    // Borrowed from the caller. They hold block coordinates after read and page units after
    // toPage, and serve the label placement as buffers once the main walk is over.
    std::span<double> x_, y_;
    int32_t max_;
    const std::string yLayer_ = layerName('y'), zLayer_ = layerName('z');
    std::vector<std::array<double, 2>> placed_;  // the value labels drawn
    // Copied to DIAGRAMREDRAW only at the end, so a run that stops early leaves zeros there.
    int32_t titles_ = 0, legends_ = 0;
};

// The axis limits and steps go in as wishes and come back as the page opener left them. The three
// z pointers may be null only in the single form. A positive status reports a failure; a menu
// event ends the run early with status 0.
void Redraw::run(std::string_view name, double x0, double x1, double y0, double y1, std::span<double> xs,
                 std::span<double> ys, int32_t blockSize, std::span<double> labelX, std::span<double> labelY,
                 int32_t labelCapacity, float& xmin, float& xmax, float& xstep, float& ymin, float& ymax,
                 float& ystep, float* zmin, float* zmax, float* zstep, std::string_view xTitle,
                 std::string_view yTitle, std::string_view zTitle, int32_t& status) {
    // 1. Start.
    TLV::setGraphicFileName(FIXEDTEXT::fit(name, 256));
    DRAW.textBackground = true;
    VIEW.lineLabelReset = true;
    const std::string x32 = FIXEDTEXT::fit(xTitle, 32), y32 = FIXEDTEXT::fit(yTitle, 32);
    if (single_) {
        COMPOSE::DiagramAxes a{xmin, xmax, xstep, ymin, ymax, ystep, 0.0f, 0.0f, 0.0f, x32, y32, {}};
        COMPOSE::GRAOPIE(x0, x1, y0, y1, a, status);
        xmin = a.xmin, xmax = a.xmax, xstep = a.xstep, ymin = a.ymin, ymax = a.ymax, ystep = a.ystep;
    } else {
        const std::string z32 = FIXEDTEXT::fit(zTitle, 32);
        // The copies are written back before the status is tested, so the caller sees the opener's
        // values even when it fails.
        COMPOSE::DiagramAxes a{xmin, xmax, xstep, ymin, ymax, ystep, *zmin, *zmax, *zstep, x32, y32, z32};
        COMPOSE::GRAOPID(x0, x1, y0, y1, a, status);
        xmin = a.xmin, xmax = a.xmax, xstep = a.xstep, ymin = a.ymin, ymax = a.ymax, ystep = a.ystep;
        *zmin = a.zmin, *zmax = a.zmax, *zstep = a.zstep;
    }
    if (status > 0) {
        CATERR(own_);
        return;
    }
    status = 0;
    const std::span<const double> bx(xs.data(), xs.size()), by(ys.data(), ys.size());
    const TLV::WorldWindow p = DRAW.plan;
    const int32_t limit = DRAW.colourLimit;
    const std::string titleLayer = layerName('t'), legendLayer = layerName('r');
    // Texts under the bars take the place of an x title, so they are written only when that title
    // is blank.
    const bool barLabels = single_ && FIXEDTEXT::isBlank(xTitle);
    // Cleared only after the page has opened, so a failed opener leaves the state of the previous
    // redraw.
    DIAGRAMREDRAW = DiagramRedrawState{};

    // 2. Counting walk: the labelled single points inside the plan window.
    Element e{.text = std::string(32, ' ')};
    int32_t position = 0, count = 0;
    PAGE.currentValueAxis = 1;
    for (;;) {
        if (!read(bx, by, position, e, status)) return;
        if (e.np < 1) break;
        if (!single_) noteAxis();
        // Symbol -1 is left out because point() draws its label itself. A point outside the window
        // sets labelledPoints but does not raise the count.
        if (e.np == 1 && e.kind == 2 && e.type != -1 && (present(e.value) || !FIXEDTEXT::isBlank(e.text))) {
            DIAGRAMREDRAW.labelledPoints = true;
            toPage(1);
            if (strictlyInside(x_[0], y_[0])) ++count;
        }
    }
    const double root = std::sqrt(static_cast<double>(count));
    // Treats the labels as a square of root by root: 400 points with a character height of 3 need
    // 3 * 3 * 20 = 180, so a window 170 wide gives -1. That also turns off the label placement
    // below.
    if (3.0 * DRAW.charHeight * root >= p.xmax - p.xmin || 2.0 * DRAW.charWidth * root >= p.ymax - p.ymin ||
        count > 20000)
        count = -1;
    DIAGRAMREDRAW.labelCount = count;

    // 3. Main walk; the frame element with which the block begins is not
    // drawn, nor a later frame (that of a joined layer file).
    position = 0;
    // The counting walk may have ended on the second value axis, which would shift the first
    // elements of this walk.
    PAGE.currentValueAxis = 1;
    if (!read(bx, by, position, e, status)) return;
    if (!single_) noteAxis();
    // ISOSHUE: the title and legend layers are written above the frame.
    const auto titleOrLegend = [&](bool legend) {
        // True means the element is dealt with, even if titleLine wrote nothing, so it must not
        // reach the normal drawing as well.
        if (!single_ || e.np < 1) return false;
        const std::string& layer = TLV::BLOCK.layer;
        if (layer == titleLayer) {
            DRAW.clipping = false;
            titleLine(e);
            DRAW.clipping = true;
            return true;
        }
        if (legend && layer == legendLayer) {
            legendEntry(e);
            return true;
        }
        return false;
    };
    while (e.np > 0) {
        // Leaves before the slot count, labels, frame, grid and title block, so what has been
        // drawn so far stays as a partial picture.
        if (TLV::REQUESTS.menuEvent.load()) {
            status = 0;
            return;
        }
        if (!read(bx, by, position, e, status)) return;
        if (!single_) noteAxis();
        if (titleOrLegend(true)) continue;
        if (e.np > 0 && TLV::ISCOOFRAME(e.np, e.pen, e.value, e.colour, e.type, e.kind)) {
            // The comment lines of a joined layer file come with its frame
            // (the reader keeps those of the last read only): an edit layer
            // is recognised from the frame's and the next element's lines.
            const bool edited = editLayerComment();
            if (!read(bx, by, position, e, status)) return;
            if (edited || editLayerComment()) TLV::BLOCK.editLayer = true;
            if (!single_) noteAxis();
            if (titleOrLegend(false)) continue;
        }
        if (e.np < 1) break;
        // Comes after the frame test and the axis choice, since the first looks at the element as
        // read and the second decides the transform used.
        toPage(e.np);
        // Colours: above the highest number colour 1; an area of colour 0
        // or below in the background colour; an invisible frame line (five
        // points, colour 0, line type 0, no value) is not drawn (ISOSHUE:
        // only a true frame element); everything else of colour 0 or below
        // in colour 1.
        if (e.colour > limit) e.colour = 1;
        if (e.colour <= 0) {
            if (e.kind == 1) {
                e.colour = DRAW.background > limit ? 1 : DRAW.background;
            } else if (e.kind == 0 && e.colour == 0 &&
                       (single_ ? TLV::ISCOOFRAME(e.np, e.pen, e.value, e.colour, e.type, e.kind)
                                : e.np == 5 && e.type == 0 && !present(e.value))) {
                continue;
            } else {
                e.colour = 1;
            }
        }
        draw(e, barLabels);
    }
    // 4. The slots walked.
    VIEW.lastRedrawSlots = position;

    // 5. The labels of the labelled single points.
    if (count > 0 && mapRedrawServices().labelPlacement) {
        // Reached only with a positive count and a hook in place. The hook gets the work arrays as
        // buffers, which is possible here because no element is held in them any more.
        LabelPlacement call;
        call.setBlock(xs, ys, blockSize);
        call.setLabels(labelX, labelY, labelCapacity);
        call.setWindow(p.xmin, p.ymin, p.xmax, p.ymax);
        call.pitch = 1.2f * DRAW.charHeight;
        call.charWidth = DRAW.charWidth;
        call.setBuffers(x_, y_, max_);
        mapRedrawServices().labelPlacement(call, status);
        if (status > 0) {
            CATERR(own_);
            return;
        }
        DIAGRAMREDRAW.labelSlots = call.slots;
        const std::span<const double> lx(labelX.data(), labelX.size()), ly(labelY.data(), labelY.size());
        int32_t at = 0;
        for (;;) {
            if (!read(lx, ly, at, e, status)) return;
            if (e.np == 0) break;
            noteAxis();
            // Here only 0 ends the walk and a negative count is passed over, unlike the walks over
            // the main block, which end at either.
            if (e.np < 0) continue;
            toPage(e.np);
            if (e.kind == 0) {
                // The main walk raises such colours to 1; a label line without a positive colour
                // is left undrawn instead.
                if (e.colour < 1) continue;
                if (e.colour > limit) e.colour = 1;
                line(e);
            } else if (e.kind == 3) {
                if (e.colour == 0 || e.colour > limit) e.colour = 1;
                text(e);
            }
        }
    }

    // 6. Frame and grid lines (not on DXF).
    if (DRAW.device != TLV::kDeviceDxf) {
        TLV::GRALPW(0.0f);
        const std::array<double, 5> fx{p.xmin, p.xmax, p.xmax, p.xmin, p.xmin}, fy{p.ymin, p.ymin, p.ymax, p.ymax, p.ymin};
        TLV::GRAFCT(fx, fy, 5, 1, 0, 1);
        const int32_t dash = DRAW.device == TLV::kDeviceObject ? 1 : 2;
        const COMPOSE::GridLineStore& g = PAGE.gridLines;
        for (size_t k = 0; k < static_cast<size_t>(g.verticalCount); ++k) {
            const COMPOSE::GridLine& l = g.vertical[k];
            // A grid line on a frame side would be drawn over the frame in colour 9. The
            // comparison is exact, so only lines at precisely that position are skipped.
            if (l.x0 == p.xmin || l.x0 == p.xmax) continue;
            const std::array<double, 2> lx{l.x0, l.x1}, ly{l.y0, l.y1};
            TLV::GRAFCT(lx, ly, 2, dash, 0, 9);
        }
        for (size_t k = 0; k < static_cast<size_t>(g.horizontalCount); ++k) {
            const COMPOSE::GridLine& l = g.horizontal[k];
            if (l.y0 == p.ymin || l.y0 == p.ymax) continue;
            const std::array<double, 2> lx{l.x0, l.x1}, ly{l.y0, l.y1};
            TLV::GRAFCT(lx, ly, 2, dash, 0, 9);
        }
        // The frame and grid were drawn with width 0, which must not carry over to the title
        // block.
        TLV::GRALPW(1.0f);
    }
    // 7. The title block.
    DIAGRAMREDRAW.titleLines = titles_;
    DIAGRAMREDRAW.legendEntries = legends_;
    COMPOSE::GRALABEL();
    status = 0;
}

}  // namespace

// The form with two value axes: it passes the z fields by address, since run reads and writes
// them, and lets the axis layers choose the scale of each element.
void ISOSHUD(const GraphicArrays& g, Window& frame, DiagramAxes& a, int32_t& status) {
    Redraw r(false, g.xWork, g.yWork, g.workCapacity);
    r.run(g.name, frame[0], frame[1], frame[2], frame[3], g.isoxgraf, g.isoygraf, g.blockCapacity, g.labelX,
          g.labelY, g.labelCapacity, a.xmin, a.xmax, a.xstep, a.ymin, a.ymax, a.ystep, &a.zmin, &a.zmax, &a.zstep,
          a.xTitle, a.yTitle, a.zTitle, status);
}

// The form with one value axis. Null z pointers are allowed because run touches them only in the
// other branch, and all values use the y axis in the main walk.
void ISOSHUE(const GraphicArrays& g, Window& frame, DiagramAxes& a, int32_t& status) {
    Redraw r(true, g.xWork, g.yWork, g.workCapacity);
    r.run(g.name, frame[0], frame[1], frame[2], frame[3], g.isoxgraf, g.isoygraf, g.blockCapacity, g.labelX,
          g.labelY, g.labelCapacity, a.xmin, a.xmax, a.xstep, a.ymin, a.ymax, a.ystep, nullptr, nullptr, nullptr,
          a.xTitle, a.yTitle, std::string_view(), status);
}

}  // namespace DISPLAY
