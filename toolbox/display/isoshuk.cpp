/*
 * Redraws a map on the current device from a graphic block. ISOSHUK hands seven steps to
 * TLV::runSteps, and they share one ShukRun: one walk over the block counts labelled single
 * points, a second draws the elements by kind (0 line, 1 area, 2 points, 3 text), and a third
 * draws the label block an installed placement hook has filled. Layer, value and attributes reach
 * the export devices through global records, so these are set before the drawing call they belong
 * to. For HPGL, EPS and object files the block is moved in place to the window's corner and moved
 * back on finish, menu stop and failure. Raster pixels collect in a buffer of one colour, which
 * must be flushed before another kind of element draws, or the drawing order changes.
 */
#include "isoshuk.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/compose/gralinb.h"
#include "toolbox/graphics/gratext.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "redraw_symbols.h"
#include "value_label.h"
#include "toolbox/plotdev/grdprim.h"
#include "toolbox/plotdev/grhprim.h"
#include "toolbox/plotdev/grnprim.h"
#include "toolbox/plotdev/grvprim.h"
#include "toolbox/plotdev/plot_layers.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/compose/labelblock.h"
#include "toolbox/compose/mapframe.h"
#include "toolbox/compose/pagefurniture.h"
#include "toolbox/compose/mappage.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/routine.h"
#include "foundation/base/safefile.h"
#include "foundation/base/subsystem.h"
#include "toolbox/util/tlv_numbers.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/base/tlv_steps.h"
#include "foundation/base/utilit90.h"

namespace DISPLAY {

// Outlives the single redraw. Apart from the reset, arcValueText and extshape are only read in
// this code, while labelSlots, gaugeList, rasterDrawn and valueLabels are results left behind.
// valueLabels is written in the last step, so a redraw that stops or fails earlier leaves the
// previous list standing.
MapRedrawState MAPREDRAW;

// The static is built on the first call, so a hook can be installed during static initialisation
// whatever the order of the translation units. A hook left empty makes the redraw skip its part.
MapRedrawServices& mapRedrawServices() {
    static MapRedrawServices services;
    return services;
}

// Drops the installed hooks together with the state: after a reset, label placement, parameter
// overlay and object replay are skipped until they are installed again.
void resetMapRedraw() {
    MAPREDRAW = MapRedrawState{};
    mapRedrawServices() = MapRedrawServices{};
}

// Works from TLV::BLOCK.exportLayer, which belongs to the element read last, so it has to run
// before the next read. Devices without export layers leave the current layer untouched.
void elementExportLayer(int32_t device) {
    if (device != TLV::kDeviceArcView && device != TLV::kDeviceDxf && device != TLV::kDeviceDgn) return;
    TLV::PlotLayers& layers = TLV::DRAW.plotLayers;
    layers.current = TLV::BLOCK.exportLayer;
    if (layers.current != 0) return;
    // The count is capped at the size of the name table. Layer numbers start at 1 and 0 means
    // none: a match at index 2 makes layer 3 current. Without a match the current layer stays 0
    // and nothing is reported.
    for (int32_t i = 0; i < std::min(layers.count, TLV::PlotLayers::kLayers); ++i) {
        if (FIXEDTEXT::trimRight(layers.names[static_cast<size_t>(i)]) == "tlvself") {
            layers.current = i + 1;
            PLOTDEV::sayObjectsWithoutLayer();
            return;
        }
    }
}

namespace {

using TLV::DRAW;
using TLV::Step;

// Lower bound of a one-sided test: value > kNoValue also accepts huge positive numbers, while
// defined() refuses both ends. 1.0e38 therefore passes the first test and fails the second, so the
// two are not interchangeable.
constexpr float kNoValue = -5.0e37f;

// A NaN fails the comparison and so counts as undefined.
bool defined(float value) {
    return std::fabs(value) < 5.0e37f;
}

bool exportDevice(int32_t device) {
    return device == TLV::kDeviceArcView || device == TLV::kDeviceDxf || device == TLV::kDeviceDgn;
}

std::string shortText(float value) {
    std::string t;
    ISOENCOD(value, t);
    return FIXEDTEXT::trimRight(t);
}

// Used both for counting labelled points and for drawing single points, so that the count matches
// what is drawn. A point exactly on the window's edge is out.
bool strictlyInside(double x, double y) {
    const TLV::WorldWindow& p = DRAW.plan;
    return x > p.xmin && x < p.xmax && y > p.ymin && y < p.ymax;
}

// Texts use this wider test: a text anchored exactly on the window's edge is still written, where
// a point symbol would be dropped.
bool insideOrOn(double x, double y) {
    const TLV::WorldWindow& p = DRAW.plan;
    return x >= p.xmin && x <= p.xmax && y >= p.ymin && y <= p.ymax;
}

using TLV::visibleLength;

// One redraw's working state.
struct Redraw {
    int32_t device = TLV::kDeviceScreen;
    // Views, not owners: they look into the caller's raster arrays or into the one-pixel fallback
    // of ShukRun.
    std::span<double> rasterX, rasterY;
    int32_t rasterCapacity = 0;
    int32_t pending = 0;        // pixels waiting in the raster buffer
    // Has a meaning only while pending is above 0; the buffer holds a single colour at a time.
    int32_t pendingColour = 0;
    int32_t labelCount = 0;     // labelled single points inside the window; -1: no labels placed
    // Handed to takeValueLabelPlace and drawValueLabel through the whole redraw, then copied to
    // MAPREDRAW at the end.
    std::vector<std::array<double, 2>> valueLabels;
    bool lineLabelReset = true;
    // Replaced by the next readElement, so they must be copied into the export record before
    // another element is read.
    std::vector<std::string> attributes;  // attribute texts of the element just read
};

PLOTDEV::ArcObject& arcRecord() {
    return PLOTDEV::ARCDEV.object;
}

// Blank text and -1.0e38 stand for "none". Symbol, fill mode and label position are not touched,
// so a caller that needs them has to set them itself.
void clearArcRecord() {
    PLOTDEV::ArcObject& r = arcRecord();
    r.labelName = std::string(16, ' ');
    r.text = std::string(32, ' ');
    r.value = -1.0e38;
    r.attributes.clear();
}

// Export attributes back to "none" before each element.
void resetExportAttributes() {
    // Point and text elements set no DXF or DGN value of their own. Without this reset they would
    // inherit the elevation of the line or area before them.
    MAPREDRAW.dxfValue = 0.0;
    MAPREDRAW.dgnValue = 0.0f;
    PLOTDEV::DXFDEV.elevation = 0.0;
    PLOTDEV::DGNDEV.elevation = 0.0f;
    clearArcRecord();
}

// The copy in MAPREDRAW and the elevation of the device are kept equal by going through this
// function; the same holds for the DGN pair below.
void setDxfValue(double v) {
    MAPREDRAW.dxfValue = v;
    PLOTDEV::DXFDEV.elevation = v;
}
void setDgnValue(float v) {
    MAPREDRAW.dgnValue = v;
    PLOTDEV::DGNDEV.elevation = v;
}

// The element's layer (as the block reader found it) becomes the current
// export layer; an element without a layer goes onto the layer "tlvself"
// of the export layer list, when the list has one.
void selfLayer(const Redraw& r) {
    elementExportLayer(r.device);
}

// Draws the waiting pixels in their common colour. It must also run at the end of the block,
// otherwise the last batch would never be drawn.
void flushRaster(Redraw& r) {
    if (r.pending > 0) TLV::GRAPIXEL(r.pending, r.rasterX, r.rasterY, r.pendingColour);
    r.pending = 0;
}

// Appends pixels to the raster buffer; a batch that does not fit after
// the pending pixels starts a new buffer, and one larger than the whole
// buffer is drawn at once.
template <class Fill>
void appendPixels(Redraw& r, int32_t k, Fill fill) {
    if (k < 1) return;
    // The test uses >=, so pending stays below the capacity. With capacity 100 and 60 pixels
    // waiting, a batch of 40 flushes first and then starts at index 0. With the fallback capacity
    // of 1, any batch takes the direct path below.
    if (r.pending + k >= r.rasterCapacity) flushRaster(r);
    if (k >= r.rasterCapacity) {
        std::vector<double> px(static_cast<size_t>(k)), py(static_cast<size_t>(k));
        for (int32_t j = 0; j < k; ++j) fill(j, px[static_cast<size_t>(j)], py[static_cast<size_t>(j)]);
        TLV::GRAPIXEL(k, px, py, r.pendingColour);
        return;
    }
    for (int32_t j = 0; j < k; ++j)
        fill(j, r.rasterX[static_cast<size_t>(r.pending + j)], r.rasterY[static_cast<size_t>(r.pending + j)]);
    r.pending += k;
}

// Has two forms. With a value, the value is a number of pixels spread evenly between the first two
// points; without one, each point given is a pixel of its own.
void rasterSet(Redraw& r, std::span<const double> x, std::span<const double> y, int32_t np, float value,
               int32_t colour) {
    if (r.device == TLV::kDeviceScreen) MAPREDRAW.rasterDrawn = {true, true};
    // The flush comes before pendingColour changes; otherwise the waiting pixels would be drawn in
    // the new element's colour.
    if (r.pending > 0 && colour != r.pendingColour) flushRaster(r);
    r.pendingColour = colour;
    if (value > kNoValue) {
        // Rounded to the nearest count: 4.6 gives 5 pixels, and a value below 0.5 draws nothing.
        const int32_t k = static_cast<int32_t>(value + 0.5f);
        if (k < 1) return;
        const double ax = x[0], ay = y[0];
        const double bx = np > 1 ? x[1] : ax, by = np > 1 ? y[1] : ay;
        appendPixels(r, k, [&](int32_t j, double& px, double& py) {
            // Both ends are included: 5 pixels from x = 0 to x = 8 fall on 0, 2, 4, 6 and 8. A
            // single pixel stays on the first point, which also avoids dividing by zero.
            const double f = k > 1 ? static_cast<double>(j) / static_cast<double>(k - 1) : 0.0;
            px = ax + f * (bx - ax);
            py = ay + f * (by - ay);
        });
    } else {
        appendPixels(r, np, [&](int32_t j, double& px, double& py) {
            px = x[static_cast<size_t>(j)];
            py = y[static_cast<size_t>(j)];
        });
    }
}

// Turns an undefined value into the record's own "none" of -1.0e38. The name is brought to 16
// characters; text, attributes and symbol are left to the caller.
void fillArcPoint(std::string_view name, double x, double y, double value) {
    PLOTDEV::ArcObject& o = arcRecord();
    o.labelName = FIXEDTEXT::fit(name, 16);
    o.labelX = x;
    o.labelY = y;
    o.value = std::fabs(value) < 5.0e37 ? value : -1.0e38;
}


// Collects name and value text, in that order, as attribute texts for the shape export. With
// extshape set, the label becomes a bare point carrying these texts; otherwise drawValueLabel
// draws it.
void valueLabel(Redraw& r, double x0, double y0, float value, const std::string& name, int32_t colour) {
    const std::string vt = TLV::valueLabelText(value);
    std::vector<std::string> texts;
    if (!name.empty()) texts.push_back(FIXEDTEXT::fit(name, 32));
    if (!vt.empty()) texts.push_back(FIXEDTEXT::fit(vt, 32));
    const bool arc = r.device == TLV::kDeviceArcView;
    if (arc && MAPREDRAW.extshape) {
        // A refused place ends the label before the record is touched, so no point is written for
        // it.
        if (!TLV::takeValueLabelPlace(r.valueLabels, x0, y0)) return;
        clearArcRecord();
        fillArcPoint("*dummy*", x0, y0, value);
        arcRecord().symbol = -1;
        arcRecord().attributes = texts;
        PLOTDEV::GRVPP(x0, y0);
        return;
    }
    ValueLabelStyle style{.polygonBox = true, .beforeTexts = nullptr};
    if (arc) {
        clearArcRecord();
        // The lambda holds references to locals of this function, so it may run only while this
        // call lasts.
        style.beforeTexts = [&] {
            fillArcPoint("*dummy*", x0, y0, value);
            arcRecord().attributes = texts;
        };
    }
    drawValueLabel(r.valueLabels, x0, y0, value, name, colour, style);
}

// Branches on the point count first, then on the symbol: 1 and above draws symbols, -1 raster
// pixels or a value label. For several points, other symbols become hairline dots, and neither
// attributes nor the window test apply; both concern single points.
void pointElement(Redraw& r, std::span<const double> x, std::span<const double> y, int32_t np, float value,
                  int32_t colour, int32_t symbol, const std::string& text) {
    if (colour <= 0) colour = 1;
    const bool arc = r.device == TLV::kDeviceArcView;
    if (np >= 2) {
        if (symbol >= 1) {
            if (arc) clearArcRecord();
            const float size = symbolSize(symbol);
            for (int32_t i = 0; i < np; ++i)
                TLV::GRASYMB(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)], symbol, size, colour);
        } else if (symbol == -1) {
            rasterSet(r, x, y, np, value, colour);
        } else {
            TLV::GRALPW(0.0f);
            for (int32_t i = 0; i < np; ++i)
                TLV::GRAFCT(x.subspan(static_cast<size_t>(i), 1), y.subspan(static_cast<size_t>(i), 1), 1, 1, 7,
                            colour);
            TLV::GRALPW(1.0f);
        }
        return;
    }
    // mainWalk repeats this condition in continuesRaster. The two must agree, or the buffer would
    // be flushed at every lone pixel, or kept across an element that draws something else.
    if (symbol == -1 && (text.empty() && !defined(value))) {
        // A lone raster pixel without a value.
        rasterSet(r, x, y, np, value, colour);
        return;
    }
    const double x0 = x[0], y0 = y[0];
    if (!strictlyInside(x0, y0)) return;
    // A count of -1 marks the map as crowded: single points then take symbol 10 whatever their own
    // symbol was. Value labels keep -1 and so keep their branch.
    if (r.labelCount == -1 && symbol != -1) symbol = 10;
    const float size = symbolSize(symbol);
    const bool labelled = !text.empty() || value > kNoValue;
    if (symbol == -1) {
        valueLabel(r, x0, y0, value, text, colour);
        return;
    }
    // The record is filled before GRASYMB. A point without text goes out under the name "*dummy*",
    // even when it has a value.
    if (arc) {
        fillArcPoint(labelled && !text.empty() ? std::string_view(text).substr(0, 16) : "*dummy*", x0, y0, value);
        arcRecord().attributes = r.attributes;
        arcRecord().symbol = symbol;
    }
    TLV::GRASYMB(x0, y0, symbol, size, colour);
}

// Strokes an open head of three points at the end of the line, pointing along its last segment.
void arrowHead(std::span<const double> x, std::span<const double> y, int32_t np, int32_t colour) {
    if (np < 2) return;
    double total = 0.0;
    for (int32_t i = 1; i < np; ++i)
        total += std::hypot(x[static_cast<size_t>(i)] - x[static_cast<size_t>(i - 1)],
                            y[static_cast<size_t>(i)] - y[static_cast<size_t>(i - 1)]);
    const double ex = x[static_cast<size_t>(np - 1)], ey = y[static_cast<size_t>(np - 1)];
    const double dx = ex - x[static_cast<size_t>(np - 2)], dy = ey - y[static_cast<size_t>(np - 2)];
    const double len = std::hypot(dx, dy);
    // A last segment of length zero has no direction and gets no head. Written with a negation,
    // the test also stops a NaN length.
    if (!(len > 0.0)) return;
    const double ux = dx / len, uy = dy / len, px = -uy, py = ux;
    const double w = DRAW.charWidth, h = DRAW.charHeight;
    // Half the letter's diagonal, but no more than 15 percent of the line's length, so that short
    // arrows keep a visible shaft. A letter of 3 by 4 gives 2.5; on a line of length 10 the limit
    // is 1.5, and the head becomes 3 long and 3 wide.
    const double a = std::min(std::sqrt(w * w + h * h) / 2.0, 0.15 * total);
    const double hx[3] = {ex - 2 * a * ux + a * px, ex, ex - 2 * a * ux - a * px};
    const double hy[3] = {ey - 2 * a * uy + a * py, ey, ey - 2 * a * uy - a * py};
    TLV::GRAFCT(hx, hy, 3, 1, 0, colour);
}

// A line by its type, without text.
void plainLine(std::span<const double> x, std::span<const double> y, int32_t np, int32_t type, int32_t colour) {
    // Types 3 to 6 split into a line style and a seventh or eighth drawing mode: 3 gives style 1
    // with mode 7, 4 gives 2 with 7, 5 gives 1 with 8, 6 gives 2 with 8. Types 7, 8 and above 9
    // draw nothing here.
    if (type == 9) {
        arrowHead(x, y, np, colour);
        TLV::GRAFCT(x, y, np, 1, 0, colour);
    } else if (type < 3) {
        TLV::GRAFCT(x, y, np, type, 0, colour);
    } else if (type <= 6) {
        TLV::GRAFCT(x, y, np, type % 2 == 1 ? 1 : 2, type <= 4 ? 7 : 8, colour);
    }
}

void textLine(Redraw& r, std::span<const double> x, std::span<const double> y, int32_t np, int32_t type,
              int32_t colour, const std::string& text) {
    const float t = DRAW.labelLetterSize;
    // An arrow keeps its head and its solid shaft when it carries a text
    // (flow arrows carry their speed): the label drawer draws no line of
    // line type 9.
    if (type == 9) {
        arrowHead(x, y, np, colour);
        TLV::GRATXTH(0.75f * t);
    }
    // Cut or padded to 32 characters, so a longer text loses its end.
    const std::string texts[1] = {FIXEDTEXT::fit(text, 32)};
    // Type 9 is passed on as 1, which makes the label drawer draw the solid shaft around the text.
    // The smaller letters set for arrows are put back right after.
    COMPOSE::GRALINB(x, y, np, type == 9 ? 1 : type, colour, texts, colour, 1, r.lineLabelReset);
    if (type == 9) TLV::GRATXTH(t);
}

void lineElement(Redraw& r, std::span<const double> x, std::span<const double> y, int32_t np, int32_t pen,
                 float value, int32_t colour, int32_t type, std::string text) {
    // This test must precede the replacement of type 0 below. A line with neither colour nor type
    // is dropped before it takes a layer or changes the pen; one with a type but no colour is
    // drawn in colour 1.
    if (colour <= 0) {
        if (type == 0) return;
        colour = 1;
    }
    if (type == 0) type = 1;
    TLV::GRALPW(static_cast<float>(std::clamp(pen, 1, 7)));
    const bool hasValue = defined(value);
    // Decides whether the value of a line without text is written along it. The export devices
    // take it from their own switch; elsewhere it is always written.
    bool valueText = true;
    switch (r.device) {
        case TLV::kDeviceArcView: {
            valueText = MAPREDRAW.arcValueText;
            PLOTDEV::ArcObject& o = arcRecord();
            // Stored before the value may be turned into text further down, so the record's text
            // stays blank for a line that has just a value.
            o.text = FIXEDTEXT::fit(text, 32);
            o.symbol = type;
            o.value = hasValue ? static_cast<double>(value) : -1.0e38;
            break;
        }
        case TLV::kDeviceDxf:
            valueText = MAPREDRAW.dxfValueText;
            setDxfValue(hasValue ? static_cast<double>(value) : 0.0);
            // With value texts switched off, a line that carries its own text goes out at
            // elevation 0: value 12.5 with text "A" gives 0, while value 12.5 without text keeps
            // 12.5.
            if (!valueText && !text.empty()) setDxfValue(0.0);
            break;
        case TLV::kDeviceDgn:
            valueText = MAPREDRAW.dgnValueText;
            setDgnValue(hasValue ? value : 0.0f);
            break;
        default:
            break;
    }
    if (valueText && text.empty() && hasValue) text = shortText(value);
    selfLayer(r);
    if (!text.empty())
        textLine(r, x, y, np, type, colour, text);
    else
        plainLine(x, y, np, type, colour);
    TLV::GRALPW(1.0f);
}

// Reads the number of an ESC text into an export value; an unreadable
// number leaves no value behind (and is reported at the end).
bool readNumber(const std::string& text, double& value) {
    std::string t = text;
    int32_t flag = 0;
    double v = 0.0;
    TLV::GEOREA8(t, v, flag);
    // Infinity and NaN are refused as well, even when the reader raises no flag. The caller's
    // variable keeps its old content on failure.
    if (flag != 0 || !std::isfinite(v)) {
        MAPREDRAW.unreadableNumbers.push_back(FIXEDTEXT::trimRight(text));
        return false;
    }
    value = v;
    return true;
}

// Fills first and writes afterwards, so that the text lies on top of the fill. The exported value
// comes from the element, or from a number in the text when that starts with ESC.
void areaElement(Redraw& r, std::span<const double> x, std::span<const double> y, int32_t np, int32_t pen,
                 float value, int32_t colour, int32_t type, std::string text) {
    if (colour == 0) colour = DRAW.background;
    // An ESC text is a number for the export, such as the selection number lookAtComments puts
    // there, and not a label. Devices without an export value discard it.
    if (!text.empty() && text[0] == '\x1b') {
        const std::string number = text.substr(1);
        double v = 0.0;
        switch (r.device) {
            case TLV::kDeviceArcView:
                arcRecord().value = readNumber(number, v) ? v : -1.0e38;
                break;
            case TLV::kDeviceDxf:
                setDxfValue(readNumber(number, v) ? v : 0.0);
                break;
            case TLV::kDeviceDgn:
                setDgnValue(readNumber(number, v) ? static_cast<float>(v) : 0.0f);
                break;
            default:
                break;
        }
        // Cleared so that the number is not written on the map. If the element also has a defined
        // value, that value is still written below.
        text.clear();
        if (r.device == TLV::kDeviceArcView) {
            arcRecord().fillMode = type;
        }
    } else {
        switch (r.device) {
            case TLV::kDeviceArcView: {
                PLOTDEV::ArcObject& o = arcRecord();
                o.fillMode = type;
                o.value = defined(value) ? static_cast<double>(value) : -1.0e38;
                // A tag of the block takes precedence over the area's own text in the shape
                // record; the text written on the map does not change.
                const std::string tag = FIXEDTEXT::trimRight(TLV::BLOCK.tag);
                o.text = FIXEDTEXT::fit(tag.empty() ? text : tag, 32);
                break;
            }
            case TLV::kDeviceDxf:
                setDxfValue(defined(value) ? static_cast<double>(value) : 0.0);
                break;
            case TLV::kDeviceDgn:
                setDgnValue(defined(value) ? value : 0.0f);
                break;
            default:
                break;
        }
    }
    selfLayer(r);
    TLV::GRAPFL(x, y, np, colour, pen, type);
    if (text.empty() && defined(value)) text = shortText(value);
    if (!text.empty())
        COMPOSE::GRAPTXT(x, y, np, text, DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax);
}

// The text position: the midpoint, or the first or second point by the
// anchor code.
void textPosition(std::span<const double> x, std::span<const double> y, int32_t np, int32_t anchor, double& px,
                  double& py) {
    // The sign of the code plays no part in the position. For points at x = 0 and x = 10, code 2
    // gives 0, code 5 gives 10 and code 1 gives 5. With a single point the three results coincide.
    const int32_t a = std::abs(anchor);
    const double x1 = np > 1 ? x[1] : x[0], y1 = np > 1 ? y[1] : y[0];
    px = (x[0] + x1) / 2.0;
    py = (y[0] + y1) / 2.0;
    if (a == 2 || a == 8 || a == 9) {
        px = x[0];
        py = y[0];
    } else if (a == 4 || a == 5 || a == 6) {
        px = x1;
        py = y1;
    }
}

// Here value is a factor on the letter size, not a quantity to display. The main walk and the
// label pass share the code but differ in layer handling, in the lower limit of the factor and in
// the fitting of letters.
void textElement(Redraw& r, std::span<const double> x, std::span<const double> y, int32_t np, int32_t anchor,
                 float value, int32_t colour, const std::string& text, bool labelPass) {
    if (colour <= 0 || colour > DRAW.colourLimit) colour = 1;
    const double x1 = np > 1 ? x[1] : x[0], y1 = np > 1 ? y[1] : y[0];
    // In the label pass the layer has already been chosen by the caller and must not be
    // overwritten.
    if (!labelPass) {
        selfLayer(r);
        if (r.device == TLV::kDeviceArcView) {
            clearArcRecord();
            PLOTDEV::ArcObject& o = arcRecord();
            o.labelX = (x[0] + x1) / 2.0;
            o.labelY = (y[0] + y1) / 2.0;
            o.text = FIXEDTEXT::fit(text, 32);
        }
    }
    double px = 0.0, py = 0.0;
    textPosition(x, y, np, anchor, px, py);
    if (!insideOrOn(px, py)) return;
    const float t = DRAW.labelLetterSize;
    const int32_t v = visibleLength(text);
    const double d = std::hypot(x1 - x[0], y1 - y[0]);
    float factor = value;
    // A huge value asks for letters fitted to the distance between the two points, computed from
    // that distance, the visible characters and the normal letter size.
    if (!labelPass && value > 1.0e35f) {
        factor = static_cast<float>(TLV::fittedTextShare(d, v, t));
    }
    const float low = labelPass ? 0.1f : 0.01f;
    // A factor outside the range falls back to the normal size and is not clamped. A factor of
    // 0.05 is kept in the main walk but becomes 1 in the label pass; 20 becomes 1 in both.
    if (factor < low || factor > 10.0f) factor = 1.0f;
    const float angle = WINKEL(static_cast<float>(x1 - x[0]), static_cast<float>(y1 - y[0]));
    TLV::GRATXTH(factor * t);
    // Written where the window's letters fit, whatever the device.
    if (TLV::textShows(d, v, value, !labelPass, low, labelPass ? 1.05 : 1.0))
        TLV::GRATXTP(px, py, angle, anchor, text, colour);
    // Restored whether or not the text was written, because labelLetterSize is what later elements
    // expect to be in force.
    TLV::GRATXTH(t);
}

// The frame of the plan window and the coordinate grid, on every device:
// a hidden grid as its ticks at the window's edges and crosses at its
// nodes (in the shapefiles too), so that every plot file of a map holds
// the grid its window shows.
void frameAndGrid() {
    // Runs after the elements, so the frame and grid lie over the map. frameDrawing stays 2 for
    // the duration and must return to 0.
    const TLV::WorldWindow p = DRAW.plan;
    // Frame and grid go onto the first layer, not onto the one the last element left current.
    DRAW.plotLayers.current = 1;
    MAPREDRAW.frameDrawing = 2;
    const double fx[5] = {p.xmin, p.xmax, p.xmax, p.xmin, p.xmin};
    const double fy[5] = {p.ymin, p.ymin, p.ymax, p.ymax, p.ymin};
    TLV::GRALPW(1.0f);
    // Drawn again over the map; in a file of elements (DXF, DGN and the
    // shapefiles) the page's frame of the plan window stands already, once.
    const bool cad = COMPOSE::elementFile();
    if (!cad) TLV::GRAFCT(fx, fy, 5, 1, 0, 1);
    const COMPOSE::GridLineStore& g = COMPOSE::PAGE.gridLines;
    auto stroke = [](double a, double b, double c, double d, int32_t colour) {
        const double sx[2] = {a, c}, sy[2] = {b, d};
        TLV::GRAFCT(sx, sy, 2, 1, 0, colour);
    };
    if (TLV::LAYERS.gridState.load() == 2) {
        // Ticks and arms one letter of the plot long, on every device.
        const double h = TLV::askedLetterHeight();
        std::vector<double> xs, ys;
        for (int32_t i = 0; i < g.verticalCount; ++i) {
            const double gx = g.vertical[static_cast<size_t>(i)].x0;
            // A grid line on the window's edge coincides with the frame. It gets no ticks and,
            // being left out of the list, no crosses either.
            if (gx == p.xmin || gx == p.xmax) continue;
            xs.push_back(gx);
            stroke(gx, p.ymin, gx, p.ymin + h, 9);
            stroke(gx, p.ymax, gx, p.ymax - h, 9);
        }
        for (int32_t i = 0; i < g.horizontalCount; ++i) {
            const double gy = g.horizontal[static_cast<size_t>(i)].y0;
            if (gy == p.ymin || gy == p.ymax) continue;
            ys.push_back(gy);
            stroke(p.xmin, gy, p.xmin + h, gy, 9);
            stroke(p.xmax, gy, p.xmax - h, gy, 9);
        }
        // Combines the inner vertical and horizontal lines. Arms are cut at the window: with h =
        // 2, a left edge at 0 and a node at x = 1, the horizontal arm runs from 0 to 3.
        for (double gx : xs)
            for (double gy : ys) {
                stroke(std::max(gx - h, p.xmin), gy, std::min(gx + h, p.xmax), gy, 9);
                stroke(gx, std::max(gy - h, p.ymin), gx, std::min(gy + h, p.ymax), 9);
            }
    } else if (!cad) {
        // Drawn again over the map; a DXF or DGN file holds each grid line
        // once, as the frame wrote it, no twin over it.
        TLV::GRALPW(0.0f);
        for (int32_t i = 0; i < g.verticalCount; ++i) {
            const COMPOSE::GridLine& l = g.vertical[static_cast<size_t>(i)];
            if (l.x0 == p.xmin || l.x0 == p.xmax) continue;
            stroke(l.x0, l.y0, l.x1, l.y1, 1);
        }
        for (int32_t i = 0; i < g.horizontalCount; ++i) {
            const COMPOSE::GridLine& l = g.horizontal[static_cast<size_t>(i)];
            if (l.y0 == p.ymin || l.y0 == p.ymax) continue;
            stroke(l.x0, l.y0, l.x1, l.y1, 1);
        }
    }
    TLV::GRALPW(1.0f);
    MAPREDRAW.frameDrawing = 0;
}


// The last three characters of the trimmed name replaced by "pof"; empty
// for a name of three characters or fewer.
std::string gaugeLabelFile(std::string_view name) {
    // Relies on an ending of three characters: "map.plt" becomes "map.pof". The empty result for
    // short names tells removeGaugeLabelFile that there is nothing to remove.
    std::string t = FIXEDTEXT::trimRight(name);
    if (t.size() <= 3) return std::string();
    t.replace(t.size() - 3, 3, "pof");
    return t;
}

// Removed through the safe replace: within an export's set of files the
// list goes when the set is put in place, and stays when it is given up.
bool removeGaugeLabelFile(const std::string& file) {
    // True means that no old list is in the way. A false result reports the file and makes
    // placeLabels skip the placement.
    if (file.empty()) return true;
    std::error_code ec;
    std::string waiting;
    // A file known to SAFEFILE with an empty waiting name counts as removed, although it may still
    // be on disk until the export's set is put in place.
    if (SAFEFILE::waiting(file, waiting) && waiting.empty()) return true;
    // The error code is checked too: a query that fails is not taken as proof that the file is
    // absent.
    if (!std::filesystem::exists(file, ec) && !ec) return true;
    if (SAFEFILE::removeFile(file) &&
        ((SAFEFILE::waiting(file, waiting) && waiting.empty()) || (!std::filesystem::exists(file, ec) && !ec)))
        return true;
    const std::string text = INSTALL.language == 1
                                 ? "File " + file + " could not be deleted!"
                                 : "Datei " + file + " konnte nicht gel\xF6scht werden!";
    TLV::DAFFIRM(text, 1);
    return false;
}

// The comment lines after a read: the edit layer and the selection number
// of areas.
void lookAtComments(int32_t kind, std::string& text) {
    // Reads the comment table filled by the latest read, so it must run before the next one. At
    // most the first five lines are examined.
    const TLV::LineFileTables& t = TLV::LINEFILES;
    for (int32_t i = 0; i < std::min<int32_t>(t.comments, 5); ++i) {
        const std::string& line = t.comment[static_cast<size_t>(i)];
        if (line.rfind("*file: ", 0) == 0) {
            // Only sets the flag; a block without such a line leaves editLayer as it was.
            const std::string tr = FIXEDTEXT::trimRight(line);
            if (tr.size() >= 4 && tr.compare(tr.size() - 4, 4, ".edt") == 0) TLV::BLOCK.editLayer = true;
        }
    }
    if (kind != 1) return;
    for (int32_t i = 0; i < std::min<int32_t>(t.comments, 5); ++i) {
        const std::string& line = t.comment[static_cast<size_t>(i)];
        if (line.rfind("*isel:", 0) == 0) {
            // Takes columns 13 to 20. Padding to 20 first keeps substr valid on short lines.
            // "*isel:" followed by six blanks and "      42" gives ESC plus "      42", which
            // areaElement reads as a number. A later matching line replaces an earlier one.
            const std::string cols = FIXEDTEXT::fit(line, 20).substr(12, 8);
            text = std::string(1, '\x1b') + cols;
        }
    }
}

using Element = TLV::BlockElement;

// Reads the next element with its attribute texts.
void readElement(std::span<const double> xs, std::span<const double> ys, int32_t& position, Element& e,
                 std::span<double> x, std::span<double> y, int32_t maxPoints, Redraw& r, int32_t& status) {
    TLV::ISOBLKRD(xs, ys, position, e, x, y, maxPoints, status);
    r.attributes.clear();
    // For points the pen carries the number of attribute texts plus one: a pen of 4 or -4
    // announces three. The number is limited by the texts actually read and by 20.
    if (e.kind == 2 && std::abs(e.pen) >= 2) {
        const int32_t n = std::min<int32_t>(std::abs(e.pen) - 1, TLV::LINEFILES.extraCount);
        for (int32_t i = 0; i < std::min(n, 20); ++i)
            r.attributes.push_back(FIXEDTEXT::fit(TLV::LINEFILES.extra[static_cast<size_t>(i)], 32));
    }
}

// Raster elements (type -1) do not count, even when they carry text, because they become value
// labels. The value test is the one-sided one.
bool labelledSinglePoint(const Element& e) {
    return e.np == 1 && e.kind == 2 && e.type != -1 &&
           (!FIXEDTEXT::isBlank(e.text) || e.value > kNoValue);
}

void reportUnreadable() {
    if (MAPREDRAW.unreadableNumbers.empty()) return;
    // The German literal is split because a hexadecimal escape takes in all hex digits that
    // follow; joined, the "c" would become part of the character code.
    std::string text = INSTALL.language == 1 ? "The number of an exported area cannot be read: "
                                             : "Die Zahl einer exportierten Fl\xE4" "che ist nicht lesbar: ";
    text += MAPREDRAW.unreadableNumbers.front();
    TLV::DAFFIRM(text, 1);
}

}  // namespace

// Builds the progress text from the file name without its folder: "maps/town.plt" on the shape
// device gives "Write town.shp". Devices without an entry in the switch keep the name's own
// ending.
std::string progressCaption(std::string_view name, int32_t device) {
    const std::string trimmed = FIXEDTEXT::trimRight(name);
    const size_t slash = trimmed.find_last_of('/');
    std::string caption = "Write " + (slash == std::string::npos ? trimmed : trimmed.substr(slash + 1));
    // Cut before the ending is exchanged, so that a long name still shows the device's ending
    // within the 60 characters.
    if (caption.size() > 60) caption.resize(60);
    const char* ext = nullptr;
    switch (device) {
        case TLV::kDeviceArcView: ext = "shp"; break;
        case TLV::kDeviceHpgl: ext = "gl2"; break;
        case TLV::kDeviceEps: ext = "eps"; break;
        case TLV::kDeviceObject: ext = "tlo"; break;
        case TLV::kDeviceDgn: ext = "dgn"; break;
        default: break;
    }
    if (ext != nullptr && caption.size() >= 3) caption.replace(caption.size() - 3, 3, ext);
    return caption;
}

namespace {

// What the steps of a map redraw share.
struct ShukRun {
    const GraphicArrays& g;
    // The caller's window in the order xmin, xmax, ymin, ymax.
    Window& view;
    std::span<double> x, y;
    int32_t maxPoints = 0;
    Redraw r{};
    // Raster buffer for callers that supply none. The spans in r may point into these vectors, so
    // the structure must not be copied, nor the vectors resized, once setUp is done.
    std::vector<double> ownRasterX{}, ownRasterY{};
    bool shifted = false;
    // Stay 0 on devices that do not shift, so that the page can be opened with the same
    // subtraction everywhere.
    double sx = 0.0, sy = 0.0;
    Element e{};
    int32_t position = 0;
    bool fileDevice = false;
    std::string caption{};
    // Denominator of the progress percentage, kept at 1 or more.
    float total = 1.0f;
};

// The block shifted back to world values and the page offsets cleared.
void unshift(ShukRun& s) {
    // ISOBLKSH moves the block by BLOCK.originX and originY, so changing their signs undoes the
    // shift: 1000 and 500 become -1000 and -500. Since both end at 0, a second call moves nothing.
    if (s.shifted && (TLV::BLOCK.originX != 0.0 || TLV::BLOCK.originY != 0.0)) {
        TLV::BLOCK.originX = -TLV::BLOCK.originX;
        TLV::BLOCK.originY = -TLV::BLOCK.originY;
        // A status of its own, so that the shift back cannot overwrite the error that led here.
        int32_t st = 0;
        TLV::ISOBLKSH(s.g.isoxgraf, s.g.isoygraf, st);
    }
    TLV::BLOCK.originX = 0.0;
    TLV::BLOCK.originY = 0.0;
    COMPOSE::PAGE.plotOffsetX = 0.0;
    COMPOSE::PAGE.plotOffsetY = 0.0;
}

// 1. The raster buffer, the value-text switches and the raster flags.
Step setUp(ShukRun& s, int32_t&) {
    Redraw& r = s.r;
    const GraphicArrays& g = s.g;
    r.device = DRAW.device;
    // The smallest of the two array lengths and the stated capacity, so neither array can be
    // overrun. Only an empty array gives 0, as the stated capacity counts as at least 1.
    const size_t rcap =
        std::min({g.rasterX.size(), g.rasterY.size(), static_cast<size_t>(std::max(g.rasterCapacity, 1))});
    r.rasterX = g.rasterX.first(rcap);
    r.rasterY = g.rasterY.first(rcap);
    r.rasterCapacity = static_cast<int32_t>(rcap);
    if (rcap == 0) {
        s.ownRasterX.resize(1);
        s.ownRasterY.resize(1);
        r.rasterX = s.ownRasterX;
        r.rasterY = s.ownRasterY;
        r.rasterCapacity = 1;
    }
    // Upper limit for the points of one element, handed to the block reader and to the label
    // placement; a negative work capacity counts as 0.
    s.maxPoints = static_cast<int32_t>(
        std::min({s.x.size(), s.y.size(), static_cast<size_t>(std::max(g.workCapacity, 0))}));
    MAPREDRAW.unreadableNumbers.clear();

    // Puts the value-text switches of the other devices back to true, so that a choice made for
    // one export does not carry over. The current device's own switch is left alone; on the shape
    // device the DXF switch follows arcValueText.
    switch (r.device) {
        case TLV::kDeviceDxf: MAPREDRAW.dgnValueText = true; break;
        case TLV::kDeviceDgn: MAPREDRAW.dxfValueText = true; break;
        case TLV::kDeviceArcView:
            MAPREDRAW.dgnValueText = true;
            MAPREDRAW.dxfValueText = MAPREDRAW.arcValueText;
            break;
        default:
            MAPREDRAW.dxfValueText = true;
            MAPREDRAW.dgnValueText = true;
            break;
    }
    if (r.device == TLV::kDeviceScreen) MAPREDRAW.rasterDrawn = {false, false};
    DRAW.textBackground = true;
    return Step::next;
}

// 2. The shift of the plot-file devices, and the page opened.
Step shiftAndOpen(ShukRun& s, int32_t& status) {
    // The block moves in place, so the caller's arrays hold shifted coordinates until unshift
    // runs.
    double &xmin = s.view[0], &xmax = s.view[1], &ymin = s.view[2], &ymax = s.view[3];
    const int32_t device = s.r.device;
    s.shifted = device == TLV::kDeviceHpgl || device == TLV::kDeviceEps || device == TLV::kDeviceObject;
    double &sx = s.sx, &sy = s.sy;
    if (s.shifted) {
        sx = xmin;
        sy = ymin;
        // Block origin and page offset get the same amounts and must stay equal, or elements and
        // page would drift apart. A window from x = 1000 to 1400 opens as a page from 0 to 400.
        TLV::BLOCK.originX = sx;
        TLV::BLOCK.originY = sy;
        COMPOSE::PAGE.plotOffsetX = sx;
        COMPOSE::PAGE.plotOffsetY = sy;
        TLV::ISOBLKSH(s.g.isoxgraf, s.g.isoygraf, status);
        if (status > 0) return Step::fail;
    }
    // Set before the page opens; placeLabels asks for the name again afterwards and derives the
    // list file from it.
    TLV::setGraphicFileName(FIXEDTEXT::fit(s.g.name, 256));
    COMPOSE::GRAOPIS(xmin - sx, xmax - sx, ymin - sy, ymax - sy, 1.0f, status);
    return status > 0 ? Step::fail : Step::next;
}

// 3. Counting walk.
Step countLabelledPoints(ShukRun& s, int32_t& status) {
    Redraw& r = s.r;
    Element& e = s.e;
    MAPREDRAW.frameDrawing = 0;
    MAPREDRAW.labelledPoints = false;
    // Every walk has to start at position 0; the reader carries the position on, and an element
    // without points ends the block.
    s.position = 0;
    for (;;) {
        readElement(s.g.isoxgraf, s.g.isoygraf, s.position, e, s.x, s.y, s.maxPoints, r, status);
        if (status > 0) return Step::fail;
        if (e.np < 1) break;
        if (labelledSinglePoint(e)) {
            // Set for points outside the window too, unlike the count, which takes only those
            // strictly inside.
            MAPREDRAW.labelledPoints = true;
            if (strictlyInside(s.x[0], s.y[0])) ++r.labelCount;
        }
    }
    const TLV::WorldWindow& plan = DRAW.plan;
    // Compares the room for letters along each side with the window. For 100 points q is 20; with
    // letters 3 wide that is 60, so a window 60 wide or narrower counts as crowded. More than
    // 20000 points are crowded at any size.
    const double q = 2.0 * std::sqrt(static_cast<double>(r.labelCount));
    // Crowded by the window's letters, whatever the device.
    float h = 0.0f, w = 0.0f;
    TLV::fitLetter(h, w);
    if (q * w >= plan.xmax - plan.xmin || q * h >= plan.ymax - plan.ymin ||
        r.labelCount > 20000)
        r.labelCount = -1;
    return Step::next;
}

// 4. The gauge label list file and the label placement.
Step placeLabels(ShukRun& s, int32_t& status) {
    const GraphicArrays& g = s.g;
    const TLV::WorldWindow& plan = DRAW.plan;
    // The list goes beside the file the opened page names: the export's
    // own file, also where the device draws into files of other names (the
    // shapefile export's text files in the temporary folder).
    // A placement on a file device writes the new list or removes the old
    // one itself, in the export's set of files; otherwise the old list goes
    // here.
    const std::string gauge = gaugeLabelFile(TLV::graphicFileName());
    // False for a count of 0 as well as for the crowded mark of -1.
    const bool placing = s.r.labelCount > 0 && mapRedrawServices().labelPlacement;
    // The order matters: when a placement will run on a file device, the short circuit keeps the
    // old list from being removed here.
    const bool gaugeGone = (placing && s.r.device != TLV::kDeviceScreen) || removeGaugeLabelFile(gauge);
    MAPREDRAW.labelSlots = 0;
    MAPREDRAW.gaugeList.clear();
    if (placing && gaugeGone) {
        // On the screen the list name is blank, so no gauge list is named there.
        const std::string file = s.r.device == TLV::kDeviceScreen ? std::string(1, ' ') : gauge;
        LabelPlacement call;
        call.setBlock(g.isoxgraf, g.isoygraf, g.blockCapacity);
        call.setLabels(g.labelX, g.labelY, g.labelCapacity);
        call.listName = FIXEDTEXT::fit(file, 256);
        call.setWindow(plan.xmin, plan.ymin, plan.xmax, plan.ymax);
        // Placed by the window's letters, so that every device labels the
        // gauges the window labels, in the same places.
        float h = 0.0f, w = 0.0f;
        TLV::fitLetter(h, w);
        call.pitch = 1.35f * h;
        call.charWidth = w;
        call.setBuffers(s.x, s.y, s.maxPoints);
        mapRedrawServices().labelPlacement(call, status);
        if (status > 0) return Step::fail;
        MAPREDRAW.labelSlots = call.slots;
        // The name is read back from the call: a blank one after the placement leaves gaugeList
        // empty.
        if (!FIXEDTEXT::isBlank(call.listName)) MAPREDRAW.gaugeList = FIXEDTEXT::trimRight(call.listName);
    }

    s.fileDevice = s.r.device != TLV::kDeviceScreen;
    s.caption = progressCaption(g.name, s.r.device);
    if (s.fileDevice) TLV::GEOWORK(s.caption, 0.0f);
    // An estimate, since the length of the block is not known beforehand: the slots of the last
    // completed main walk plus those of the labels. With 800 and 200, position 400 shows 40
    // percent. A longer block is held at 100.
    s.total = static_cast<float>(std::max(1, VIEW.lastRedrawSlots + MAPREDRAW.labelSlots));
    return Step::next;
}

// 5. Main walk; a menu event ends the redraw quietly.
Step mainWalk(ShukRun& s, int32_t& status) {
    Redraw& r = s.r;
    Element& e = s.e;
    std::span<double> x = s.x, y = s.y;
    const std::span<double> xs = s.g.isoxgraf, ys = s.g.isoygraf;
    int32_t& position = s.position;
    position = 0;
    for (;;) {
        // Tested before each read. ISOSHUK shifts the block back only after a failure, so this way
        // out must do it itself. Waiting pixels are not drawn, and lastRedrawSlots keeps its
        // former number.
        if (TLV::REQUESTS.menuEvent.load()) {
            unshift(s);
            status = 0;
            return Step::stop;
        }
        readElement(xs, ys, position, e, x, y, s.maxPoints, r, status);
        if (status > 0) return Step::fail;
        lookAtComments(e.kind, e.text);
        if (s.fileDevice)
            TLV::GEOWORK(s.caption, std::min(100.0f, 100.0f * static_cast<float>(position) / s.total));
        // An element recognised by ISCOOFRAME is replaced by its successor, which is drawn without
        // being tested again. Its comment lines have to be looked at separately, since the second
        // read refills the table.
        if (TLV::ISCOOFRAME(e.np, e.pen, e.value, e.colour, e.type, e.kind)) {
            readElement(xs, ys, position, e, x, y, s.maxPoints, r, status);
            if (status > 0) return Step::fail;
            lookAtComments(e.kind, e.text);
        }
        resetExportAttributes();
        // The end of the block is the last chance to draw waiting pixels, as no further element
        // will trigger a flush.
        if (e.np < 1) {
            flushRaster(r);
            break;
        }
        if (e.colour > DRAW.colourLimit) e.colour = 1;
        // The buffer stays open only if the element will add pixels of the same colour. Colours of
        // 0 and below are compared as 1 because pointElement draws them so.
        const bool continuesRaster = e.kind == 2 && e.type == -1 && r.pending > 0 &&
                                     std::max(e.colour, 1) == r.pendingColour &&
                                     (e.np >= 2 || (FIXEDTEXT::isBlank(e.text) && !defined(e.value)));
        if (!continuesRaster) flushRaster(r);
        const std::string text = FIXEDTEXT::trimRight(e.text);
        // Lines, areas and texts take their layer where they are drawn (a
        // line drawn in no colour, as a second frame of the plan window,
        // goes onto no layer and says nothing of one).
        if (e.kind == 2 && e.np >= 2) selfLayer(r);
        switch (e.kind) {
            case 0: lineElement(r, x, y, e.np, e.pen, e.value, e.colour, e.type, text); break;
            case 1: areaElement(r, x, y, e.np, e.pen, e.value, e.colour, e.type, text); break;
            case 2:
                // A single point outside the window is not drawn, and so takes no layer and
                // reports none missing.
                if (e.np == 1 && strictlyInside(x[0], y[0])) selfLayer(r);
                pointElement(r, x, y, e.np, e.value, e.colour, e.type, text);
                break;
            case 3: textElement(r, x, y, e.np, e.pen, e.value, e.colour, text, false); break;
            default: break;
        }
    }
    // Reached only by a complete walk. It serves as the offset for the progress of the label pass
    // and as the estimate for the next redraw.
    VIEW.lastRedrawSlots = position;
    return Step::next;
}

// 6. Label pass.
Step labelPass(ShukRun& s, int32_t& status) {
    // Walks the separate label arrays, which hold something only after a successful placement in
    // this redraw; placeLabels sets labelSlots to 0 beforehand.
    if (MAPREDRAW.labelSlots <= 0) return Step::next;
    Redraw& r = s.r;
    Element& e = s.e;
    std::span<double> x = s.x, y = s.y;
    const TLV::WorldWindow& plan = DRAW.plan;
    int32_t lp = 0;
    for (;;) {
        readElement(s.g.labelX, s.g.labelY, lp, e, x, y, s.maxPoints, r, status);
        if (status > 0) return Step::fail;
        if (e.np < 1) break;
        // A label goes on its gauge's layer, which the label block names
        // (not on the layer the main walk ended on).
        if (exportDevice(r.device) && TLV::BLOCK.exportLayer != 0) DRAW.plotLayers.current = TLV::BLOCK.exportLayer;
        if (s.fileDevice)
            TLV::GEOWORK(s.caption,
                         std::min(100.0f, 100.0f * static_cast<float>(VIEW.lastRedrawSlots + lp) / s.total));
        std::string text = FIXEDTEXT::trimRight(e.text);
        switch (e.kind) {
            case 0: {
                // Unlike in the main walk, a line without colour is dropped here even if it has a
                // type.
                if (e.colour <= 0) break;
                if (e.colour > DRAW.colourLimit) e.colour = 1;
                if (e.type == 0) e.type = 1;
                TLV::GRALPW(static_cast<float>(std::clamp(e.pen, 1, 7)));
                if (text.empty() && defined(e.value)) text = shortText(e.value);
                if (text.empty())
                    plainLine(x, y, e.np, e.type, e.colour);
                else
                    textLine(r, x, y, e.np, e.type, e.colour, text);
                TLV::GRALPW(1.0f);
                break;
            }
            case 1:
                TLV::GRAPFL(x, y, e.np, e.colour == 0 ? DRAW.background : e.colour, e.pen, e.type);
                if (text.empty() && defined(e.value)) text = shortText(e.value);
                if (!text.empty()) COMPOSE::GRAPTXT(x, y, e.np, text, plan.xmin, plan.xmax, plan.ymin, plan.ymax);
                break;
            case 2:
                // A point in the label block draws nothing. It only loads name, position and
                // attributes into the shape record.
                if (r.device == TLV::kDeviceArcView) {
                    fillArcPoint(text.empty() ? "*dummy*" : std::string_view(text).substr(0, 16), x[0], y[0],
                                 -1.0e38);
                    arcRecord().attributes = r.attributes;
                }
                break;
            case 3: textElement(r, x, y, e.np, e.pen, e.value, e.colour, text, true); break;
            default: break;
        }
    }
    return Step::next;
}

// 7. Screen overlay, frame, grid, object-file overlay, title block.
Step finish(ShukRun& s, int32_t& status) {
    const int32_t device = s.r.device;
    const std::string_view name = s.g.name;
    if (device == TLV::kDeviceScreen && mapRedrawServices().parameterOverlay) mapRedrawServices().parameterOverlay();
    if (device == TLV::kDeviceHpgl) PLOTDEV::GRHMESS();
    frameAndGrid();
    MAPREDRAW.frameDrawing = 0;
    // Looks for ".tlo" anywhere in the graphic's name, not just at its end, and does not depend on
    // the current device.
    if (FIXEDTEXT::trimRight(name).find(".tlo") != std::string::npos && mapRedrawServices().objectReplay) {
        mapRedrawServices().objectReplay(name, s.x, s.y, s.g.workCapacity, status);
        if (status > 0) return Step::fail;
    }
    COMPOSE::GRALABEL();
    MAPREDRAW.valueLabels = s.r.valueLabels;
    reportUnreadable();
    if (s.fileDevice) TLV::GEOWORK(s.caption, 100.0f);
    // Comes after the last drawing call, because it also clears the page offsets the page was
    // opened with.
    unshift(s);
    status = 0;
    return Step::next;
}

}  // namespace

// On failure the positive status is kept for the caller, the block is shifted back and "isoshuk"
// is passed to CATERR. A menu stop is not a failure: it returns status 0 without that entry.
void ISOSHUK(const GraphicArrays& g, Window& view, int32_t& status) {
    status = 0;
    ShukRun s{g, view, g.xWork, g.yWork};
    // The order is fixed: the window tests need the opened page, the placement needs the count,
    // and the label pass needs the slots of the placement and of the main walk.
    const Step ended = TLV::runSteps(
        s, status, {setUp, shiftAndOpen, countLabelledPoints, placeLabels, mainWalk, labelPass, finish});
    if (ended == Step::fail) {
        unshift(s);
        CATERR("isoshuk");
    }
}

}  // namespace DISPLAY

VELDRA_SUBSYSTEM(map_redraw, DISPLAY::resetMapRedraw)
