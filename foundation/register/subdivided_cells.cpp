/*
 * Keeps the subdivided-cell table, whose count in element 0 exists even after a reset.
 */
#include "subdivided_cells.h"

#include "foundation/base/subsystem.h"

std::vector<int32_t> SUBDIVIDED_CELLS{0};

void resetSubdividedCells() {
    SUBDIVIDED_CELLS.assign(1, 0);
}

VELDRA_SUBSYSTEM(subdivided_cells, resetSubdividedCells)
