/*
 * Holds the single shared display state and restores its default values.
 */
#include "display_state.h"

#include "foundation/base/subsystem.h"

namespace DISPLAY {

DisplayState VIEW;

void resetDisplayState() {
    VIEW = DisplayState{};
}

}  // namespace DISPLAY

VELDRA_SUBSYSTEM(display_state, DISPLAY::resetDisplayState)
