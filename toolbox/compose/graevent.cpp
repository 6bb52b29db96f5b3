/*
 * Draws the button bar at the foot of the page and runs the mouse dialogues of the screen.
 * GRAEVENT lays out the buttons and leaves their bounds and count in PRIMITIVES, where GRAEVASK
 * reads them to turn a click into a button number, so the bar has to be drawn before it is asked.
 * GRALIN and GRAPKT wait through waitClick, as GRAEVASK does, and give up when it returns false;
 * GRAPOINT goes through GRAMOUSE instead and watches TLV::MOUSE.editorMode.
 */
#include "graevent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "foundation/base/fixedtext.h"
#include "foundation/base/numberfit.h"
#include "toolbox/graphics/graline.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/gratext.h"
#include "pagestate.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_screen.h"
#include "foundation/base/utilit90.h"

namespace COMPOSE {

using TLV::DRAW;
using TLV::PRIMITIVES;
using TLV::REQUESTS;

namespace {

// The x range of the bar and the strip.
void stripRange(double& x0, double& x1) {
    const int32_t mode = DRAW.textSizeMode;
    if ((mode == 1 || mode == 2) && TLV::SCREENWIN.width <= 2.0 * TLV::SCREENWIN.height) {
        x0 = DRAW.page.xmin;
        x1 = DRAW.page.xmax;
    } else {
        x0 = PAGE.pageX0;
        x1 = PAGE.pageX1;
    }
}


// One message in the message strip, cut to its length.
void showMessage(std::string_view message) {
    TLV::GRALEG(FIXEDTEXT::fit(message, kMessageLength));
}

// Waits for a click on the screen; false when the wait ended without one
// (another device, a menu command, no input left).
bool waitClick(double& x, double& y) {
    // Off the screen x and y stay untouched. After GRAMAUS they may have changed even when the
    // result is false, so callers pass copies or set their points afresh.
    if (DRAW.device != TLV::kDeviceScreen) return false;
    TLV::GRAMAUS(x, y);
    return !REQUESTS.menuEvent;
}

// The edges count as inside; a NaN coordinate counts as outside.
bool insidePlan(double x, double y) {
    return x >= DRAW.plan.xmin && x <= DRAW.plan.xmax && y >= DRAW.plan.ymin && y <= DRAW.plan.ymax;
}

// The point of the set nearest to (x, y), 1-based; 0 when none lies closer
// than 1e38 (squared).
int32_t nearest(double x, double y, std::span<const double> xs, std::span<const double> ys, int32_t n) {
    int32_t best = 0;
    double bestDistance = 1.0e38;
    for (int32_t k = 0; k < n; ++k) {
        const double dx = xs[static_cast<size_t>(k)] - x, dy = ys[static_cast<size_t>(k)] - y;
        const double d = dx * dx + dy * dy;
        // The strict comparison keeps the first of several equally near points, and a NaN distance
        // is passed over.
        if (d < bestDistance) {
            bestDistance = d;
            best = k + 1;
        }
    }
    return best;
}

// A whole number right-aligned in the width; a message shows a number too
// wide for it whole (the message grows), one that is no number as
// asterisks.
std::string rightAligned(double value, int width) {
    const NUMBERFIT::Fitted f = NUMBERFIT::fixed(std::trunc(value) + 0.0, width, 0);  // no "-0"
    return f.written() ? f.text : std::string(static_cast<size_t>(width), '*');
}

}  // namespace

std::string pointMessage(std::string_view text, double x, double y) {
    return FIXEDTEXT::trimRight(text) + " " + rightAligned(x, 8) + ", " + rightAligned(y, 8);
}

std::string pickMessage(std::string_view text, int32_t number, std::string_view name, float value) {
    std::string message = FIXEDTEXT::trimRight(text) + " ";
    if (FIXEDTEXT::isBlank(name)) {
        message += rightAligned(number, 5);
    } else {
        message += name;
    }
    // NaN fails this test as well, so the message then ends after the name or number.
    if (std::fabs(value) < 5.0e37f) {
        std::string encoded;
        ISOENCOD(value, encoded);
        // Trimmed again because a name may carry trailing blanks, which would otherwise stand
        // before the comma.
        message = FIXEDTEXT::trimRight(message) + ", " + FIXEDTEXT::fit(encoded, 12);
    }
    return message;
}

void GRAEVENT(std::span<const std::string> texts, int32_t n, int32_t mode) {
    // The bar is placed by the page bounds, not the plan window, so clipping must be off while it
    // is drawn.
    DRAW.clipping = false;
    const float base = DRAW.labelLetterSize;
    TLV::GRATXTH(1.25f * base);
    // Taken after GRATXTH, so both follow the enlarged text height: a is the letter height, f the
    // width of one character. With a charHeight of 8, a is 10, f about 8.57, and the bar runs from
    // 5 to 25 above the page bottom.
    const double a = 1.25 * static_cast<double>(DRAW.charHeight);
    const double f = 0.8571428 * a;
    double x0 = 0.0, x1 = 0.0;
    stripRange(x0, x1);
    const double y0 = PAGE.pageY0;
    const double bottom = y0 + 0.5 * a, top = y0 + 2.5 * a;
    {
        const double bx[2] = {x0, x1}, by[2] = {bottom, top};
        TLV::GRAFILI(bx, by, DRAW.background, 0);
    }
    // Zeroed before anything can skip the drawing: in mode 2, or without texts, GRAEVASK then
    // finds no bar and returns 0 at once.
    PRIMITIVES.promptFields = 0;
    REQUESTS.promptField = 0;
    // Keeps the loops below inside texts, bounds and promptRight; a negative n stays negative and
    // draws no button.
    n = std::min({n, kButtons, static_cast<int32_t>(texts.size())});
    if (mode != 2 && n >= 1 && f > 0.0) {
        // Characters a button holds, and the longest text.
        const double room = ((x1 - x0) / f - 1.0) / n;
        // A strip 100 characters wide with 5 buttons gives (100 - 1) / 5 = 19.8, so 19 characters.
        // The minimum is taken before the cast so that a huge ratio cannot overflow the integer.
        const int32_t u =
            room > 0.0 ? static_cast<int32_t>(std::min(room, static_cast<double>(kButtonText))) : 0;
        int32_t longest = 0;
        for (int32_t i = 0; i < n; ++i)
            longest = std::max(
                longest, LENGTH(std::string_view(texts[static_cast<size_t>(i)]).substr(0, kButtonText)));
        const int32_t v = std::min(longest, u);
        const double w = (v + 1) * f;
        std::array<double, kButtons + 1> bounds{};
        // Half the total width left of the strip's centre: 4 buttons of 9 + 1 characters at f = 8
        // are 320 wide and start 160 left of it.
        bounds[0] = 0.5 * (x0 + x1) - 0.5 * (v + 1) * f * n;
        for (int32_t i = 1; i <= n; ++i)
            bounds[static_cast<size_t>(i)] = bounds[static_cast<size_t>(i - 1)] + w;
        const double bx[2] = {bounds[0], bounds[static_cast<size_t>(n)]}, by[2] = {bottom, top};
        TLV::GRAFILI(bx, by, 4, 0);
        for (int32_t i = 1; i <= n; ++i) {
            const double left = bounds[static_cast<size_t>(i - 1)], right = bounds[static_cast<size_t>(i)];
            const double ox[5] = {left, right, right, left, left}, oy[5] = {bottom, bottom, top, top, bottom};
            TLV::GRACOL(5);
            TLV::GRAPL(5, ox, oy);
            const std::string cut(
                std::string_view(texts[static_cast<size_t>(i - 1)]).substr(0, static_cast<size_t>(v)));
            const bool quoted = !cut.empty() && cut[0] == '"';
            // The quote marks are not drawn, so they must not count in the centring: "Stop" with
            // its quotes has 6 characters but is centred as 4. A lone quote mark is held at 0.
            const int32_t visible = std::max(0, LENGTH_S(cut) - (quoted ? 2 : 0));
            const double width = visible * f;
            TLV::GRATXTBU(0.5 * (left + right) - 0.5 * width, 0.5 * (bottom + top) - 0.5 * a,
                          static_cast<float>(a), static_cast<float>(f), 0.0f, cut, 5, 2.0f);
        }
        TLV::GRACOL(1);
        PRIMITIVES.promptFields = n;
        // One left edge and n right edges describe the whole bar, as each button begins where the
        // one before it ends.
        PRIMITIVES.promptLeft = bounds[0];
        for (int32_t i = 1; i <= n; ++i)
            PRIMITIVES.promptRight[static_cast<size_t>(i - 1)] = bounds[static_cast<size_t>(i)];
        PRIMITIVES.promptBottom = bottom;
        PRIMITIVES.promptTop = top;
        REQUESTS.promptField = 0;
        const int32_t start = TLV::screenClock();
        while (TLV::screenClock() - start < 33) TLV::screenPause(0.01f);
    }
    // Undone on every path, also when no button was drawn.
    TLV::GRATXTH(base);
    DRAW.clipping = true;
}

void GRAEVASK(int32_t& button) {
    button = 0;
    // The count comes from shared state, so it is held to kButtons before it indexes promptRight.
    const int32_t n = std::min(PRIMITIVES.promptFields, kButtons);
    if (n <= 0) return;
    const double left = PRIMITIVES.promptLeft, right = PRIMITIVES.promptRight[static_cast<size_t>(n - 1)];
    const double bottom = PRIMITIVES.promptBottom, top = PRIMITIVES.promptTop;
    for (;;) {
        double x = 0.5 * (left + right), y = 0.5 * (bottom + top);
        if (!waitClick(x, y)) return;
        // A click beside the bar starts another wait, again from the bar's centre.
        if (x < left || x > right || y < bottom || y > top) continue;
        for (int32_t i = 1; i <= n; ++i) {
            // Bounds rise from left to right, so the first one not below x names the button: with
            // right bounds 80 and 160, x = 80 gives 1 and x = 81 gives 2.
            if (x <= PRIMITIVES.promptRight[static_cast<size_t>(i - 1)]) {
                button = i;
                return;
            }
        }
    }
}

bool GRALIN(double& x1, double& y1, double& x2, double& y2) {
    showMessage(INSTALL.language == 1 ? "Please, use the mouse to mark a line"
                                      : "Nutzen Sie die Maus zum Markieren einer Geraden");
    const TLV::WorldWindow& plan = DRAW.plan;
    const double cx = 0.5 * (plan.xmin + plan.xmax), cy = 0.5 * (plan.ymin + plan.ymax);
    x1 = cx;
    y1 = cy;
    for (;;) {
        if (!waitClick(x1, y1)) break;
        TLV::GRAMAR(x1, y1, 2, 16);
        // The second wait starts from the first point.
        x2 = x1;
        y2 = y1;
        if (!waitClick(x2, y2)) break;
        TLV::GRAMAR(x1, y1, 2, 0);
        if (insidePlan(x1, y1) && insidePlan(x2, y2)) {
            // Both differences must be small. In a plan window of 200 by 100 the limits are 2 and
            // 1: points 1.5 and 0.5 apart merge, points 1.5 and 1.2 apart stay a line.
            if (std::fabs(x2 - x1) < 0.01 * (plan.xmax - plan.xmin) &&
                std::fabs(y2 - y1) < 0.01 * (plan.ymax - plan.ymin)) {
                x2 = x1;
                y2 = y1;
            }
            return true;
        }
    }
    // Overwrites whatever an interrupted wait left, so a half-marked line does not reach the
    // caller.
    x1 = x2 = cx;
    y1 = y2 = cy;
    return false;
}

bool GRAPKT(std::string_view text, double& x, double& y) {
    for (;;) {
        showMessage(pointMessage(text, x, y));
        // Copies, so that x and y change after a completed click and not before.
        double px = x, py = y;
        if (!waitClick(px, py)) return false;
        x = px;
        y = py;
        TLV::GRAMAR(x, y, 2, 1);
        showMessage(pointMessage(text, x, y));
        if (TLV::DAFFIRM(
                INSTALL.language == 1 ? "Do you want to use this point" : "Wollen Sie diesen Punkt benutzen",
                2))
            return true;
        // Draws the rejected mark over in the background colour; x and y keep its place, from
        // which the next round starts.
        TLV::GRAMAR(x, y, 2, DRAW.background);
    }
}

void GRAPOINT(std::string_view text, double& x, double& y, std::span<const int32_t> numbers,
              std::span<const double> xs, std::span<const double> ys, std::span<const float> values,
              std::span<const int32_t> names, int32_t n, int32_t& mode, bool& result) {
    n = std::max(0, std::min({n, static_cast<int32_t>(numbers.size()), static_cast<int32_t>(xs.size()),
                              static_cast<int32_t>(ys.size()), static_cast<int32_t>(values.size()),
                              static_cast<int32_t>(names.size() / 4)}));
    const TLV::WorldWindow& plan = DRAW.plan;
    // Written as a negated test so that a NaN coordinate is also moved to the centre.
    if (!(x >= plan.xmin && x <= plan.xmax)) x = 0.5 * (plan.xmin + plan.xmax);
    if (!(y >= plan.ymin && y <= plan.ymax)) y = 0.5 * (plan.ymin + plan.ymax);
    if (n >= 1) {
        const int32_t o = nearest(x, y, xs, ys, n);
        // With no point nearer than 1e19 (1e38 squared) the index is 0 and the position stays as
        // it is.
        if (o > 0) {
            x = xs[static_cast<size_t>(o - 1)];
            y = ys[static_cast<size_t>(o - 1)];
        }
    }
    // A mode chosen in a mode menu during this wait ends the picking.
    const int32_t editorMode = TLV::MOUSE.editorMode;
    // Set to 0 so that any other value after GRAMOUSE must come from this wait; the former mode is
    // put back when none was chosen.
    TLV::MOUSE.editorMode = 0;
    TLV::GRAMOUSE(plan.xmin, plan.xmax, plan.ymin, plan.ymax, x, y);
    if (TLV::MOUSE.editorMode != 0) {
        result = true;
        return;
    }
    TLV::MOUSE.editorMode = editorMode;
    result = false;
    if (mode != 2) return;
    // Searched anew from the picked position; x and y themselves are not moved onto the point
    // found.
    const int32_t o = n >= 1 ? nearest(x, y, xs, ys, n) : 0;
    if (o == 0) {
        mode = 0;
        return;
    }
    std::string name;
    // Four words hold one name, so the name of point 3 starts at word 8.
    MOVITC(names.subspan(static_cast<size_t>(4 * (o - 1)), 4), name, 16);
    showMessage(
        pickMessage(text, numbers[static_cast<size_t>(o - 1)], name, values[static_cast<size_t>(o - 1)]));
    // The request and the answer share this argument: a caller has to set mode to 2 again before
    // the next pick.
    mode = o;
}

}  // namespace COMPOSE
