#include "path_lines.h"

#include "subsystem.h"

PathLineState PATH_LINES;

void resetPathLines() {
    PATH_LINES = PathLineState{};
}

VELDRA_SUBSYSTEM(path_lines, resetPathLines)
