/*
 * Draws numbered points with their outline and labels, and sorts integers. The point display is a
 * loop over a window: each pass opens the graphic for the window, draws background, outline,
 * markers and labels in that order, and takes the rectangle the user drags as the next window. A
 * window that has become too small leads to the question that either restores the full extent or
 * ends the display. The label routine draws on a device that is already open and shares the label
 * text with the display.
 */
#include "flapkt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/display/isotop.h"
#include "toolbox/compose/mappage.h"
#include "measured_tools.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace TLV {

std::string pointNumberLabel(int32_t number) {
    // A label grows for its number: every digit, also past five.
    return std::to_string(number);
}

void FLAPKT(std::string_view title, std::span<const double> x, std::span<const double> y,
            std::span<const int32_t> numbers, int32_t np, std::span<const int32_t> outline, int32_t c,
            std::string_view background, int32_t& status) {
    status = 0;
    np = std::max(0, std::min({np, static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size()),
                               static_cast<int32_t>(numbers.size())}));
    c = std::max(0, std::min(c, static_cast<int32_t>(outline.size())));
    // The limits start reversed, so the first point sets all four. Without points they stay
    // reversed, the width is negative and the question comes before anything is drawn.
    double ex0 = 1.0e38, ex1 = -1.0e38, ey0 = 1.0e38, ey1 = -1.0e38;
    for (int32_t i = 0; i < np; ++i) {
        ex0 = std::min(ex0, x[static_cast<size_t>(i)]);
        ex1 = std::max(ex1, x[static_cast<size_t>(i)]);
        ey0 = std::min(ey0, y[static_cast<size_t>(i)]);
        ey1 = std::max(ey1, y[static_cast<size_t>(i)]);
    }
    // Indexed by the point number itself, from 1, hence one element more than there are points.
    std::vector<bool> onOutline(static_cast<size_t>(np) + 1, false);
    for (int32_t k = 0; k < c; ++k) {
        const int32_t i = outline[static_cast<size_t>(k)];
        if (i >= 1 && i <= np) onOutline[static_cast<size_t>(i)] = true;
    }
    auto px = [&](int32_t i) { return x[static_cast<size_t>(i - 1)]; };
    auto py = [&](int32_t i) { return y[static_cast<size_t>(i - 1)]; };
    auto valid = [&](int32_t i) { return i >= 1 && i <= np; };
    double x1 = ex0, x2 = ex1, y1 = ey0, y2 = ey1;
    const bool en = english();
    for (;;) {
        // Written as a negation so that a NaN width also ends in the question instead of opening a
        // graphic.
        if (!(x2 - x1 > 10.0 || y2 - y1 > 10.0)) {
            if (DAFFIRM(en ? "Do you want to see all points" : "Wollen Sie alle Punkte sehen", 2)) {
                GRACLR();
                x1 = ex0, x2 = ex1, y1 = ey0, y2 = ey1;
                continue;
            }
            GRASTP();
            status = 0;
            return;
        }
        const double dx = x2 - x1, dy = y2 - y1;
        // A margin of a fiftieth on each side keeps edge points off the frame: 0 to 500 is opened
        // as -10 to 510.
        COMPOSE::GRAOPIS(x1 - dx / 50, x2 + dx / 50, y1 - dy / 50, y2 + dy / 50, 1.0f, status);
        if (status > 0) {
            CATERR("flapkt");
            return;
        }
        GRALEG(title);
        std::vector<double> bx(10000), by(10000);
        DISPLAY::ISOTOP(background, bx, by, 10000, status);
        if (status > 0) {
            CATERR("flapkt");
            return;
        }
        if (c > 2)
            for (int32_t k = 0; k < c; ++k) {
                // The modulo joins the last outline point back to the first.
                const int32_t a = outline[static_cast<size_t>(k)], b = outline[static_cast<size_t>((k + 1) % c)];
                if (!valid(a) || !valid(b)) continue;
                const std::array<double, 2> lx{px(a), px(b)}, ly{py(a), py(b)};
                GRAFCT(lx, ly, 2, 1, 3, 2);
            }
        for (int32_t i = 1; i <= np; ++i) {
            if (onOutline[static_cast<size_t>(i)]) continue;
            const std::array<double, 1> lx{px(i)}, ly{py(i)};
            GRAFCT(lx, ly, 1, 0, 3, 4);
        }
        const double t = DRAW.charHeight;
        for (int32_t k = 0; k < c; ++k) {
            const int32_t p = outline[static_cast<size_t>(k)];
            const int32_t next = outline[static_cast<size_t>((k + 1) % c)], prev = outline[static_cast<size_t>((k + c - 1) % c)];
            if (!valid(p) || !valid(next) || !valid(prev)) continue;
            // The label follows the direction from the previous to the next outline point and
            // stands one character height to its left. With a difference of (30, 40), d is 50 and
            // a height of 5 moves the label by (-4, 3). Left is the inner side of an outline that
            // runs counterclockwise and the outer side of a clockwise one.
            const double ddx = px(next) - px(prev), ddy = py(next) - py(prev);
            const double d = std::sqrt(ddx * ddx + ddy * ddy);
            double lx = px(p), ly = py(p);
            float angle = 0.0f;
            // With one or two outline points, previous and next are the same point, so d is 0 and
            // the label stays level on the point.
            if (d > 0.0) {
                lx += t * (-ddy / d);
                ly += t * (ddx / d);
                angle = WINKEL(static_cast<float>(ddx), static_cast<float>(ddy));
            }
            GRATXTP(lx, ly, angle, 1, pointNumberLabel(numbers[static_cast<size_t>(p - 1)]), 2);
        }
        for (int32_t i = 1; i <= np; ++i) {
            if (onOutline[static_cast<size_t>(i)]) continue;
            GRATXTP(px(i), py(i) + t, 0.0f, 1, pointNumberLabel(numbers[static_cast<size_t>(i - 1)]), 4);
        }
        // If GRAREC leaves these at 0, the next window has no size and the loop goes to the
        // question.
        double r1 = 0.0, r2 = 0.0, r3 = 0.0, r4 = 0.0;
        GRAREC(r1, r2, r3, r4);
        if (REQUESTS.tool || REQUESTS.project || REQUESTS.exit) {
            // No more input can come: the display ends.
            GRASTP();
            return;
        }
        x1 = r1, x2 = r2, y1 = r3, y2 = r4;
    }
}

// Each label loop also stops at the end of its own list, so a short list of numbers or values
// leaves the remaining points without that label. The offsets of 0.6 character heights keep the
// two texts apart on either side of the point.
void FLAPZ(std::span<const double> x, std::span<const double> y, std::span<const float> values,
           std::span<const int32_t> numbers, int32_t n, bool numbersShown, bool valuesShown, int32_t& status) {
    status = 0;
    const double t = DRAW.charHeight;
    n = std::max(0, std::min({n, static_cast<int32_t>(x.size()), static_cast<int32_t>(y.size())}));
    if (numbersShown)
        for (int32_t i = 0; i < n && i < static_cast<int32_t>(numbers.size()); ++i)
            GRATXTP(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)] + 0.6 * t, 0.0f, 1,
                    pointNumberLabel(numbers[static_cast<size_t>(i)]), 1);
    if (valuesShown)
        for (int32_t i = 0; i < n && i < static_cast<int32_t>(values.size()); ++i) {
            std::string text;
            ISOENCOD(values[static_cast<size_t>(i)], text);
            GRATXTP(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)] - 0.6 * t, 0.0f, 1, FIXEDTEXT::fit(text, 20), 4);
        }
}

// A count that is negative or beyond the span is cut to fit, so nothing outside the values is
// touched.
void FLASOR(std::span<int32_t> values, int32_t n) {
    n = std::max(0, std::min(n, static_cast<int32_t>(values.size())));
    std::sort(values.begin(), values.begin() + n);
}

}  // namespace TLV
