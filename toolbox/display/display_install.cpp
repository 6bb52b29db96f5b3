#include "display_install.h"

#include "isoshuk.h"
#include "redraw_hooks.h"

namespace DISPLAY {

void install() {
    // Each part of the display layer sets its hooks here.
    // The repaints of the editors: the map redraw.
    redrawServices().map = ISOSHUK;
}

}  // namespace DISPLAY
