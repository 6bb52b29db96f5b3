/*
 * Keeps the one shared page record; a corner first read while unset is taken from the plan window
 * and stored, so later window changes do not move it.
 */
#include "pagestate.h"

#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "foundation/base/subsystem.h"

namespace COMPOSE {

PageState PAGE;

void labelBlockCorner(double& x, double& y) {
    // One unset coordinate replaces both: x 5 with y -1.0e38 gives (xmax, ymin).
    if (PAGE.labelCornerX <= kUnsetLimit || PAGE.labelCornerY <= kUnsetLimit) {
        PAGE.labelCornerX = TLV::DRAW.plan.xmax;
        PAGE.labelCornerY = TLV::DRAW.plan.ymin;
    }
    x = PAGE.labelCornerX;
    y = PAGE.labelCornerY;
}

void legendCorner(double& x, double& y) {
    if (PAGE.legendCornerX <= kUnsetLimit || PAGE.legendCornerY <= kUnsetLimit) {
        PAGE.legendCornerX = TLV::DRAW.plan.xmax;
        PAGE.legendCornerY = TLV::DRAW.plan.ymax;
    }
    x = PAGE.legendCornerX;
    y = PAGE.legendCornerY;
}

void resetPageState() {
    // Corners become unset again, so their next reading takes the plan window current then.
    PAGE = PageState{};
}

int32_t startPage() {
    // A redraw leaves pageGeometry as it was.
    if (PAGE.screenPageOpen) {
        TLV::GRACLR();
        return 1;
    }
    PAGE.pageGeometry = 0;
    PAGE.screenPageOpen = false;
    return 0;
}

}  // namespace COMPOSE

VELDRA_SUBSYSTEM(page_state, COMPOSE::resetPageState)
