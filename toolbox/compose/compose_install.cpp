#include "compose_install.h"

#include "toolbox/graphics/grastate.h"
#include "isograph.h"
#include "pagestate.h"
#include "toolbox/launcher/talveron.h"
#include "tlvtitle.h"

namespace COMPOSE {

namespace {

void unsetLabelCorners() {
    PAGE.labelCornerX = kUnset;
    PAGE.labelCornerY = kUnset;
    PAGE.legendCornerX = kUnset;
    PAGE.legendCornerY = kUnset;
}

// The page opener's own page window, once a screen page opener has set it;
// the view window stays before that.
void pageWindowX(double& x0, double& x1) {
    if (PAGE.pageGeometry != 1 || !(PAGE.pageX1 > PAGE.pageX0)) return;
    x0 = PAGE.pageX0;
    x1 = PAGE.pageX1;
}

}  // namespace

void install() {
    TLV::GraphicsServices& services = TLV::graphicsServices();
    services.unsetLabelCorners = unsetLabelCorners;
    services.pageWindowX = pageWindowX;
    // The launcher's title pass: the title graphic and its display.
    TLV::titleServices().compose = ISOTITRP;
    TLV::titleServices().show = ISOGRAPH;
}

}  // namespace COMPOSE
