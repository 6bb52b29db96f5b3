#include "display_install.h"

#include "isograph.h"
#include "isoschac.h"

namespace DISPLAY {

void install() {
    // Each part of the display layer sets its hooks here.
    COMPOSE::viewerServices().section = sectionViewer;
    COMPOSE::viewerServices().diagram = diagramViewer;
}

}  // namespace DISPLAY
