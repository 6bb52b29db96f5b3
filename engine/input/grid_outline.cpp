/*
 * Holds the shared grid outline, reset to zero dimensions without boundaries.
 */
#include "grid_outline.h"

#include "foundation/base/subsystem.h"

GridOutline GRID_OUTLINE;

void resetGridOutline() {
    GRID_OUTLINE = GridOutline{};
}

VELDRA_SUBSYSTEM(grid_outline, resetGridOutline)
