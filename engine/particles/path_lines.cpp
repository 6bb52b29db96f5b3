/*
 * Holds the shared path-line state and registers its reset.
 */
#include "path_lines.h"

#include "foundation/base/subsystem.h"

PathLineState PATH_LINES;

void resetPathLines() {
    // Also empties times and clears locatePending.
    PATH_LINES = PathLineState{};
}

VELDRA_SUBSYSTEM(path_lines, resetPathLines)
