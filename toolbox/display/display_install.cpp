#include "display_install.h"

#include "isograph.h"
#include "isoschau.h"
#include "isoschag.h"

namespace DISPLAY {

void install() {
    // Each part of the display layer sets its hooks here.
    COMPOSE::viewerServices().map = mapViewer;
    COMPOSE::viewerServices().timeGraph = viewTimeGraph;
    COMPOSE::viewerServices().timePlot = viewTimePlot;
}

}  // namespace DISPLAY
