// The rectangle the user drags on the screen window (GRAREC, GRWREC): the
// first corner where the mouse is pressed or clicked, the box drawn over a
// saved image of its background while the mouse moves. It stands above the
// drawing built on the primitives, which draws its outline.
#include <algorithm>
#include <span>

#include "foundation/store/area.h"
#include "graline.h"
#include "graprim.h"

namespace TLV {

namespace {

// Marks the first corner: marker 2 in colour 1, wherever it lies.
void markCorner(double x, double y) {
    // GRWMAR drops a marker that is not strictly inside the plan while clipping is on. The first
    // corner is clamped to the plan and may lie exactly on its edge, so clipping is off for this
    // one call and then put back as it was.
    const bool clipping = DRAW.clipping;
    DRAW.clipping = false;
    GRWMAR(x, y, 2, 1);
    DRAW.clipping = clipping;
}

// The box outline in colour 1, thin and without clipping.
void boxOutline(double x0, double x1, double y0, double y1) {
    const double bx[5] = {x0, x1, x1, x0, x0}, by[5] = {y0, y0, y1, y1, y0};
    const int32_t width = DRAW.lineWidth;
    DRAW.lineWidth = 1;
    DRAW.clipping = false;
    GRAFCT(bx, by, 5, 1, 0, 1);
    DRAW.clipping = true;
    DRAW.lineWidth = width;
}

// Runs one pick from first press to finished box. The corners come back ordered (x1 <= x2, y1 <=
// y2), or all zero when mouseState is 2 or the box is too small. They stay untouched when a prompt
// field is pending or hit, on exit, and when a menu event ends the drag.
void rectangleCore(double& x1, double& x2, double& y1, double& y2) {
    if (REQUESTS.promptField != 0) return;
    const WorldWindow& plan = DRAW.plan;
    // The start position is the middle of the plan, two margins below it. With a positive margin
    // it counts as outside by the test further down.
    double fx = 0.5 * (plan.xmin + plan.xmax), fy = plan.ymin - 2.0 * DRAW.frameMargin;
    GRWMAUS(fx, fy);
    if (REQUESTS.mouseState == 2) {
        x1 = x2 = y1 = y2 = 0.0;
        return;
    }
    if (REQUESTS.mouseState == 3 || REQUESTS.exit) return;
    const double m = DRAW.frameMargin;
    // Extra width to the right of the plan that the box may also cover; zero when there is no
    // label block.
    const double e = DRAW.labelBlockSize != 0 ? DRAW.labelBlockWidth + m : 0.0;
    const bool outside = fx < plan.xmin - m || fx > plan.xmax + DRAW.labelBlockWidth + m || fy < plan.ymin - m ||
                         fy > plan.ymax + m;
    const ScreenPrimitives& prim = PRIMITIVES;
    // At most 16 right edges are looked at, and the last of them bounds the whole row of fields.
    if (outside && prim.promptFields > 0 && fy >= prim.promptBottom && fy <= prim.promptTop &&
        fx <= prim.promptRight[static_cast<size_t>(std::min(prim.promptFields, 16) - 1)]) {
        // The edges are searched from left to right and the first one at or beyond fx wins,
        // numbered from 1. With edges at 10, 20 and 30, fx = 15 gives field 2.
        for (int32_t k = 0; k < std::min(prim.promptFields, 16); ++k) {
            if (prim.promptRight[static_cast<size_t>(k)] >= fx) {
                REQUESTS.promptField = k + 1;
                return;
            }
        }
    }
    // The inner max keeps the upper bound from falling below the lower one, for which std::clamp
    // is undefined.
    auto clampX = [&](double v) { return std::clamp(v, plan.xmin, std::max(plan.xmin, plan.xmax + e)); };
    auto clampY = [&](double v) { return std::clamp(v, plan.ymin, std::max(plan.ymin, plan.ymax)); };
    fx = clampX(fx);
    fy = clampY(fy);
    const int32_t start = screenClock();

    // The save-under: an image of the box's background in the work area.
    const double L = DRAW.page.xmin, B = DRAW.page.ymin;
    // Sized for the largest possible box, the plan plus the extra width, so that one request
    // serves the whole drag. The request is rounded up to units of 8 bytes: 20 bytes become 3
    // units.
    const int64_t areaBytes = PLATFORM::imageSize(plan.xmin - L, plan.ymax - B, plan.xmax + e - L, plan.ymin - B);
    const int64_t address = areaBytes > 0 ? IAREA((areaBytes + 7) / 8) : 0;
    std::span<uint8_t> image;
    if (address != 0) {
        const auto raw = AREA::bytes(address, static_cast<size_t>(areaBytes));
        image = AREA::viewAs<uint8_t>(raw);
    }
    // Without a save-under no box follows the mouse: the first corner gets a marker, and the
    // outline appears only at the end.
    bool saveUnder = DRAW.colourLimit <= 257 && address != 0 && areaBytes != 0;
    if (!saveUnder) markCorner(fx, fy);
    bool stored = false;
    double bx0 = fx, bx1 = fx, by0 = fy, by1 = fy;  // the box drawn last
    bool modeFixed = false, dragMode = false;
    double lastX = fx, lastY = fy;
    bool moved = false;
    constexpr int32_t mask = PLATFORM::kMouseLeftDown | PLATFORM::kMouseLeftUp | PLATFORM::kMouseMove;
    for (;;) {
        if (REQUESTS.promptField != 0) break;
        PLATFORM::MouseEvent event;
        if (!PLATFORM::waitMouse(mask, event)) {
            // With menuEvent set, an event of kind 0 leaves through the branch below, which first
            // puts the background back.
            REQUESTS.exit = true;
            REQUESTS.menuEvent = true;
            REQUESTS.mouseState = 3;
        }
        if (event.kind == 0) {
            // A menu command or the end of input: the drag is given up.
            if (REQUESTS.menuEvent) {
                int64_t size = static_cast<int64_t>(image.size());
                if (stored) GRWIMAGE(bx0, by0, bx1, by1, 2, image, size);
                return;
            }
            continue;
        }
        // Pixels are scaled to the page, and y is turned over because pixel rows count downwards.
        // With a page from 0 to 20 and a window 400 high, row 100 gives y = 15.
        const double mx = clampX(DRAW.page.xmin + event.px * (DRAW.page.xmax - DRAW.page.xmin) / SCREENWIN.width);
        const double my = clampY(DRAW.page.ymin +
                                 (SCREENWIN.height - event.py) * (DRAW.page.ymax - DRAW.page.ymin) / SCREENWIN.height);
        // The mode is decided once, at the first event more than 50 clock units after the start.
        // If the left button alone is still down, its release ends the box; otherwise the next
        // left press does. Earlier events cannot end it, so the release of a quick click is
        // ignored.
        if (!modeFixed && screenClock() - start > 50) {
            modeFixed = true;
            dragMode = (event.keyState & (PLATFORM::kStateLeft | PLATFORM::kStateRight | PLATFORM::kStateShift |
                                          PLATFORM::kStateControl)) == PLATFORM::kStateLeft;
        }
        const bool ends = modeFixed && (dragMode ? event.kind == PLATFORM::kMouseLeftUp
                                                 : event.kind == PLATFORM::kMouseLeftDown);
        if (ends) {
            x1 = std::min(fx, mx);
            x2 = std::max(fx, mx);
            y1 = std::min(fy, my);
            y2 = std::max(fy, my);
            // A box narrower or lower than 0.5 percent of the plan counts as no box: in a plan 200
            // wide, anything under 1.
            if (x2 - x1 < 0.005 * (plan.xmax - plan.xmin) || y2 - y1 < 0.005 * (plan.ymax - plan.ymin)) {
                x1 = x2 = y1 = y2 = 0.0;
            } else {
                // A box wholly to the right of the plan is stretched back into it. With a plan
                // from 0 to 100 and e = 30, x1 becomes 100 - min(10, 15) = 90.
                if (DRAW.labelBlockCutOut && x1 > plan.xmax)
                    x1 = plan.xmax - std::min(0.1 * (plan.xmax - plan.xmin), 0.5 * e);
                if (x2 < DRAW.labelBlockLeft) DRAW.labelBlockCutOut = false;
            }
            if (!stored) boxOutline(std::min(fx, mx), std::max(fx, mx), std::min(fy, my), std::max(fy, my));
            screenPause(0.5f);
            return;
        }
        // The first event passes even if it lies on the starting corner; after that, only a
        // changed position redraws the box.
        if (moved && mx == lastX && my == lastY) continue;
        moved = true;
        lastX = mx;
        lastY = my;
        // The old background must be back before the next one is saved, or the old outline would
        // become part of the new image.
        if (stored) {
            int64_t size = static_cast<int64_t>(image.size());
            GRWIMAGE(bx0, by0, bx1, by1, 2, image, size);
            stored = false;
        }
        bx0 = std::min(fx, mx);
        bx1 = std::max(fx, mx);
        by0 = std::min(fy, my);
        by1 = std::max(fy, my);
        if (saveUnder) {
            int64_t size = static_cast<int64_t>(image.size());
            GRWIMAGE(bx0, by0, bx1, by1, 1, image, size);
            // A size of 0 after the call means nothing was saved. The rest of the drag then goes
            // on with the marker alone.
            if (size == 0) {
                saveUnder = false;
                markCorner(fx, fy);
            } else {
                stored = true;
                boxOutline(bx0, bx1, by0, by1);
            }
        }
    }
}

}  // namespace

// Works on the screen device only and leaves the corners alone on others. The block is opened
// before the core requests its image space, and closed only if opening reported status 0.
void GRAREC(double& x1, double& x2, double& y1, double& y2) {
    if (DRAW.device != kDeviceScreen) return;
    int32_t status = 0;
    AREABOPN("grwrec", status);
    rectangleCore(x1, x2, y1, y2);
    if (status == 0) AREABCLS("grwrec", status);
}

// The same pick without the device test and without a block around the image request; both are up
// to the caller.
void GRWREC(double& x1, double& x2, double& y1, double& y2) {
    rectangleCore(x1, x2, y1, y2);
}

}  // namespace TLV
