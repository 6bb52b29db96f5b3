#include "display_install.h"

#include "isograph.h"
#include "isoschag.h"

namespace DISPLAY {

void install() {
    // Each part of the display layer sets its hooks here.
    COMPOSE::viewerServices().timeGraph = viewTimeGraph;
    COMPOSE::viewerServices().timePlot = viewTimePlot;
}

}  // namespace DISPLAY
