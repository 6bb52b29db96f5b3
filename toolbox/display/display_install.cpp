#include "display_install.h"

namespace DISPLAY {

void install() {
    // Each part of the display layer sets its hooks here.
}

}  // namespace DISPLAY
