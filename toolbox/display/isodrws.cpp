/*
 * Walks the drawing block from its first slot and paints the elements it finds, choosing the
 * graphics call by element kind. ISODRWS steps from header to header, copies an element's points
 * into scratch buffers, maps them to the page when asked, and hands header, text and points to
 * drawElement. That function settles the colour, wipes the capture markers and branches into line,
 * area, point or text; single points go on to symbol and pointLabel. Pen width and text height are
 * shared settings of the graphics layer, so a branch that changes one sets it back before the next
 * element.
 */
#include "isodrws.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "toolbox/compose/arrowhead.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/gratext.h"
#include "toolbox/graphics/graline.h"
#include "foundation/formats/graphic_block.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isosymb.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/base/utilit90.h"

namespace DISPLAY {

namespace {

using TLV::DRAW;

// One symbol at the point: filled forms through GRAPFL, the others as
// their outline.
void symbol(int32_t number, double x, double y, float size, int32_t colour) {
    std::array<double, TLV::kSymbolPoints> ox{}, oy{};
    // The arc takes its angles from the arrays: the whole circle.
    ox[0] = 0.0;
    oy[0] = 360.0;
    int32_t m = 0;
    TLV::ISOSYMB(number, x, y, size, ox, oy, m);
    if (m < 1) return;
    if (TLV::filledSymbol(number))
        TLV::GRAPFL(ox, oy, m, colour, 1, 0);
    else
        TLV::GRAFCT(ox, oy, m, 1, 0, colour);
}

// The label of a single point: above it, or boxed with the attribute texts.
void pointLabel(double x, double y, int32_t number, float s, const std::string& text, int32_t textLength,
                int32_t colour) {
    const float ch = DRAW.charHeight, cw = DRAW.charWidth;
    // The count is held to the size of the table, so the loops below cannot index past it; a
    // negative count means no attributes.
    const int32_t attributes = std::clamp(TLV::LINEFILES.extraCount, 0, static_cast<int32_t>(TLV::LINEFILES.extra.size()));
    if (attributes == 0) {
        // Symbol 6 needs twice the clearance: with s = 2 and ch = 1 its label sits 4.5 above the
        // point, that of other symbols 2.5.
        const double above = number == 6 ? 2.0 * s + 0.5 * ch : s + 0.5 * ch;
        TLV::GRATXTP(x, y + above, 0.0f, 1, text, colour);
        return;
    }
    // The widest of the text and the attribute texts sets the box width, with one character width
    // added as margin.
    int32_t m = textLength;
    for (int32_t k = 0; k < attributes; ++k) {
        const std::string a = FIXEDTEXT::trimRight(TLV::LINEFILES.extra[static_cast<size_t>(k)]);
        const auto len = static_cast<int32_t>(TLV::unquoted(a).size());
        m = std::max(m, len);
    }
    const double w = (m + 1) * static_cast<double>(cw);
    const double h = 1.2 * ch * (attributes + 1);
    const double left = x - w / 2.0, right = left + w;
    const double bottom = y + 1.5 * s, top = bottom + h;
    // One stroke draws stem and box: from the point up to the middle of the bottom edge, round the
    // box and back to that middle, hence seven vertices.
    const std::array<double, 7> bx{x, x, left, left, right, right, x};
    const std::array<double, 7> by{y, bottom, bottom, top, top, bottom, bottom};
    TLV::GRAFCT(bx, by, 7, 1, 0, colour);
    // The rule lies halfway between the text row, 0.65 ch below the top, and the first attribute
    // row, 1.9 ch below it.
    const std::array<double, 2> sx{left, right}, sy{top - 1.275 * ch, top - 1.275 * ch};
    TLV::GRAFCT(sx, sy, 2, 1, 0, colour);
    TLV::GRATXTP((left + right) / 2.0, top - 0.65 * ch, 0.0f, 1, text, colour);
    for (int32_t k = 0; k < attributes; ++k)
        TLV::GRATXTP((left + right) / 2.0, top - 1.9 * ch - k * static_cast<double>(ch), 0.0f, 1,
                     FIXEDTEXT::trimRight(TLV::LINEFILES.extra[static_cast<size_t>(k)]), 1);
}

void drawElement(const GRAFBLOCK::Header& e, const std::string& text, std::span<const double> x,
                 std::span<const double> y) {
    const int32_t n = e.np;
    int32_t c = e.first;
    if (e.kind == 1 && c == 0)
        c = DRAW.background;
    else if (c < 1 || c > DRAW.colourLimit)
        c = 1;
    // The wipe has to come before the element itself; done later, the background markers would cut
    // holes into the fresh drawing.
    TLV::GRAFCT(x, y, n, 0, 3, DRAW.background);
    const float ch = DRAW.charHeight, cw = DRAW.charWidth;
    const float diagonal = std::sqrt(ch * ch + cw * cw);
    switch (e.kind) {
        case 0: {
            TLV::GRALPW(static_cast<float>(std::clamp(e.pen, 1, 7)));
            int32_t line = 0, marker = 0;
            switch (e.second) {
                case 1: line = 1; break;
                case 2: line = 2; break;
                case 3: line = 1; marker = 7; break;
                case 4: line = 2; marker = 7; break;
                case 5: line = 1; marker = 8; break;
                case 6: line = 2; marker = 8; break;
                case 9: line = 1; break;
                default: break;
            }
            if (e.second == 9) COMPOSE::arrowHead(x, y, n, c);
            if (line != 0) TLV::GRAFCT(x, y, n, line, marker, c);
            TLV::GRALPW(1.0f);
            break;
        }
        case 1:
            if (n >= 3) TLV::GRAPFL(x, y, n, c, e.pen, e.second);
            break;
        case 2: {
            const int32_t number = e.second;
            // With ch = 3 and cw = 4 the diagonal is 5, so s is about 2.35, or about 1.15 for
            // symbol 10.
            const float s = (number == 10 ? 0.2305f : 0.4709f) * diagonal;
            if (n >= 2) {
                for (int32_t k = 0; k < n; ++k) {
                    if (number != 0)
                        symbol(number, x[k], y[k], s, c);
                    else
                        TLV::GRAFCT(x.subspan(static_cast<size_t>(k), 1), y.subspan(static_cast<size_t>(k), 1), 1, 0,
                                    7, c);
                }
            } else {
                const TLV::WorldWindow& p = DRAW.plan;
                // The negated test also turns away a coordinate that is not a number; the break
                // leaves the case with neither symbol nor label drawn.
                if (!(x[0] > p.xmin && x[0] < p.xmax && y[0] > p.ymin && y[0] < p.ymax)) break;
                symbol(number, x[0], y[0], s, c);
                if (e.textLength >= 1) pointLabel(x[0], y[0], number, s, text, e.textLength, c);
            }
            break;
        }
        case 3: {
            if (n != 2) break;
            const int32_t code = e.pen;
            double ax = (x[0] + x[1]) / 2.0, ay = (y[0] + y[1]) / 2.0;
            if (code == 2 || code == 8 || code == 9) {
                ax = x[0];
                ay = y[0];
            } else if (code == 4 || code == 5 || code == 6) {
                ax = x[1];
                ay = y[1];
            }
            const float angle = WINKEL(static_cast<float>(x[1] - x[0]), static_cast<float>(y[1] - y[0]));
            const float factor = std::isfinite(e.value) && e.value > 0.0f && e.value < 5.0e37f ? e.value : 1.0f;
            TLV::GRATXTH(factor * DRAW.labelLetterSize);
            TLV::GRATXTP(ax, ay, angle, code, text, c);
            TLV::GRATXTH(DRAW.labelLetterSize);
            break;
        }
        default:
            break;
    }
}

}  // namespace

void ISODRWS(std::span<const double> xs, std::span<const double> ys, int32_t /*capacity*/, bool axisMapping) {
    const size_t slots = std::min(xs.size(), ys.size());
    // The buffers are static so that their memory is reused from element to element and call to
    // call; two calls must therefore not run at the same time.
    static std::vector<double> px, py;
    size_t at = 0;
    while (at + GRAFBLOCK::kHeaderSlots <= slots) {
        const GRAFBLOCK::Header e = GRAFBLOCK::readHeader(xs, at);
        // Comment and control elements are stepped over before the point count is looked at, since
        // a count of 0 in them must not end the walk.
        if (e.kind == GRAFBLOCK::kCommentKind) {
            at += GRAFBLOCK::kCommentSlots;
            continue;
        }
        if (e.kind == GRAFBLOCK::kControlKind) {
            at += GRAFBLOCK::kHeaderSlots;
            continue;
        }
        if (e.np <= 0) return;
        // With the header at slot 0, one attribute block and 5 points, the points start at slot 8
        // and the next header is at slot 13.
        const size_t first = at + GRAFBLOCK::kHeaderSlots + 4 * static_cast<size_t>(GRAFBLOCK::textBlocks(e.kind, e.pen));
        const auto n = static_cast<size_t>(e.np);
        if (first + n > slots) return;
        const int32_t length = std::clamp(e.textLength, 0, GRAFBLOCK::kMaxText);
        const std::string text =
            length > 0 ? GRAFBLOCK::getText(ys, at, static_cast<size_t>(length)) : std::string(1, ' ');
        px.assign(xs.begin() + static_cast<std::ptrdiff_t>(first), xs.begin() + static_cast<std::ptrdiff_t>(first + n));
        py.assign(ys.begin() + static_cast<std::ptrdiff_t>(first), ys.begin() + static_cast<std::ptrdiff_t>(first + n));
        if (axisMapping) {
            const COMPOSE::AxisTransform& tx = COMPOSE::PAGE.xAxis;
            const COMPOSE::AxisTransform& ty = COMPOSE::PAGE.yAxis;
            for (size_t k = 0; k < n; ++k) {
                px[k] = tx.offset + tx.factor * px[k];
                py[k] = ty.offset + ty.factor * py[k];
            }
        }
        GRAFBLOCK::Header h = e;
        // drawElement decides on a label, and pointLabel sizes its box, by this length, so they
        // get the clamped one that getText was called with.
        h.textLength = length;
        drawElement(h, text, px, py);
        at = first + n;
    }
}

}  // namespace DISPLAY
