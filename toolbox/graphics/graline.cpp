/*
 * Draws curves, their markers and a legend band in world coordinates, keeping curves within the
 * plan window while DRAW.clipping is on. The curve routines set the colour and pass their points
 * to drawInPlan, which hands each visible piece to a callback that picks the polyline routine.
 * That path shares one pair of clip buffers, so a callback must not start another curve while its
 * piece is in use. The legend switches clipping off for its own drawing and on again at the end.
 */
#include "graline.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/utilities/geoutil.h"
#include "graprim.h"
#include "grastate.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_screen.h"

namespace TLV {

namespace {

std::array<double, kClipBuffer> g_clipX{}, g_clipY{};

bool insidePlan(double x, double y) {
    return x >= DRAW.plan.xmin && x <= DRAW.plan.xmax && y >= DRAW.plan.ymin && y <= DRAW.plan.ymax;
}

// The callback is a plain function pointer and cannot capture, so the dash flag travels through
// the context pointer.
void clipOrDraw(std::span<const double> x, std::span<const double> y, int32_t n, bool dashed) {
    bool dashes = dashed;
    drawInPlan(x, y, n, g_clipX, g_clipY,
               [](void* context, int32_t count, std::span<const double> px, std::span<const double> py) {
                   if (*static_cast<const bool*>(context)) {
                       GRAPLU(count, px, py);
                   } else {
                       GRAPL(count, px, py);
                   }
               },
               &dashes);
}

int32_t pointCount(std::span<const double> x, std::span<const double> y, int32_t n) {
    // A negative n counts as 0, and n never exceeds the shorter array.
    return std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
}

}  // namespace

void drawInPlan(std::span<const double> x, std::span<const double> y, int32_t n, std::span<double> bufferX,
                std::span<double> bufferY, PieceDrawer draw, void* context) {
    n = std::max(0, std::min<int32_t>(n, static_cast<int32_t>(std::min(x.size(), y.size()))));
    bool whole = !DRAW.clipping;
    if (!whole) {
        whole = true;
        // The window is a rectangle, so when all points lie inside, the lines between them do too
        // and the caller's points can be drawn without a copy.
        for (int32_t k = 0; k < n && whole; ++k) whole = insidePlan(x[static_cast<size_t>(k)], y[static_cast<size_t>(k)]);
    }
    if (whole) {
        if (n > 1) draw(context, n, x.first(static_cast<size_t>(n)), y.first(static_cast<size_t>(n)));
        return;
    }
    const size_t room = std::min(bufferX.size(), bufferY.size());
    // Even one segment needs four entries: its count, two points and the closing 0.
    if (room < 4) return;
    const auto capacity = static_cast<int32_t>(std::min<size_t>(room - 1, kClipBuffer - 1));
    // The run length that the buffer holds for sure: 3 entries a segment
    // and the closing 0.
    const int32_t run = std::max<int32_t>(2, std::min(kClipRun, (capacity - 1) / 3));
    // Neighbouring runs share a point, so no segment is lost between them: 10 points in runs of 4
    // start at 0, 3 and 6.
    for (int32_t first = 0; first + 1 < n; first += run - 1) {
        const int32_t count = std::min(run, n - first);
        const auto from = static_cast<size_t>(first), length = static_cast<size_t>(count);
        CLIPL(DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax, x.subspan(from, length),
              y.subspan(from, length), count, bufferX, bufferY, capacity);
        size_t at = 0;
        while (at < room) {
            // Despite its name this is the number of points in the next piece, not a number of
            // pieces.
            const auto pieces = static_cast<int32_t>(bufferX[at]);
            if (pieces <= 0 || at + 1 + static_cast<size_t>(pieces) > room) break;
            if (pieces > 1)
                draw(context, pieces, bufferX.subspan(at + 1, static_cast<size_t>(pieces)),
                     bufferY.subspan(at + 1, static_cast<size_t>(pieces)));
            at += 1 + static_cast<size_t>(pieces);
        }
    }
}

void GRAFCT(std::span<const double> x, std::span<const double> y, int32_t n, int32_t lineKind, int32_t markerKind,
            int32_t colour) {
    n = pointCount(x, y, n);
    if (lineKind == 1 || lineKind == 2) {
        GRACOL(colour);
        clipOrDraw(x, y, n, lineKind == 2);
    }
    if (markerKind == 0) return;
    bool dense = false;
    // Only a curve with a line kind above 0 and at least 59 points is tested; otherwise the
    // markers are drawn without a question.
    if (lineKind > 0 && n >= 59) {
        int32_t inside = 0;
        double sum = 0.0;
        for (int32_t k = 0; k < n; ++k) {
            const double xk = x[static_cast<size_t>(k)], yk = y[static_cast<size_t>(k)];
            if (!insidePlan(xk, yk)) continue;
            ++inside;
            // The distance counts for a point inside the window even when its predecessor lies
            // outside.
            if (k > 0) sum += std::hypot(xk - x[static_cast<size_t>(k - 1)], yk - y[static_cast<size_t>(k - 1)]);
        }
        // Dense means that the mean distance is below two character widths: 100 points at a width
        // of 0.2 give 20, which exceeds half of any length under 40.
        dense = static_cast<float>(inside) * DRAW.charWidth > static_cast<float>(0.5 * sum);
    }
    // The answer is kept in DRAW and serves later dense curves too, as long as markerAsked stays
    // set.
    if (dense && !DRAW.markerAsked) {
        DRAW.markerAsked = true;
        DRAW.markerAnswer =
            DAFFIRM(INSTALL.language == 1 ? "Too many markers found. Would you like to see all markers?"
                                          : "Sollen Marker gezeigt werden, obwohl sie sehr dicht beieinander liegen?",
                    2);
    }
    if (dense && !DRAW.markerAnswer) return;
    for (int32_t k = 0; k < n; ++k) {
        const double xk = x[static_cast<size_t>(k)], yk = y[static_cast<size_t>(k)];
        // Only the marker's own point is tested, not the extent of its symbol.
        if (DRAW.clipping && !insidePlan(xk, yk)) continue;
        GRAMAR(xk, yk, markerKind, colour);
    }
}

void GRAFCTU(std::span<const double> x, std::span<const double> y, int32_t n, int32_t on, int32_t colour) {
    // A switched-off curve leaves the current colour alone as well.
    if (on <= 0) return;
    GRACOL(colour);
    clipOrDraw(x, y, pointCount(x, y, n), true);
}

void GRAFCTN(std::span<const double> x, std::span<const double> y, int32_t n, int32_t on, int32_t colour) {
    if (on <= 0) return;
    GRACOL(colour);
    clipOrDraw(x, y, pointCount(x, y, n), false);
}

void GRALEG(std::string_view text) {
    // The band is placed by the page window and may lie outside the plan window, where clipping
    // would remove it.
    DRAW.clipping = false;
    GRATXTH(1.25f * DRAW.labelLetterSize);
    // Read after the new height is set, because the band and the text position are measured in it.
    const double h = DRAW.charHeight;
    // The band spans the view window on a screen no more than twice as wide
    // as high at the text size modes 1 and 2, else the page window.
    double x0 = DRAW.page.xmin, x1 = DRAW.page.xmax;
    const double y0 = DRAW.page.ymin;
    const bool view = (DRAW.textSizeMode == 1 || DRAW.textSizeMode == 2) && SCREENWIN.width <= 2.0 * SCREENWIN.height;
    if (!view && graphicsServices().pageWindowX != nullptr) graphicsServices().pageWindowX(x0, x1);
    // With y0 = 0 and h = 4 the band runs from 12 to 20 and the text is placed at 16, halfway up.
    const double bx[2] = {x0, x1}, by[2] = {y0 + 3.0 * h, y0 + 5.0 * h};
    GRAFILI(bx, by, DRAW.background, 0);
    GRATXTP(0.5 * (x0 + x1), y0 + 4.0 * h, 0.0f, 1, text, 1);
    GRATXTH(DRAW.labelLetterSize);
    // Clipping is on after the call, whatever it was before.
    DRAW.clipping = true;
}

}  // namespace TLV
