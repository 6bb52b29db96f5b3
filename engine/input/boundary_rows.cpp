#include "boundary_rows.h"

#include "foundation/base/subsystem.h"

BoundaryRows BOUNDARY_ROWS;

BoundaryRow boundaryRow(int32_t j) {
    if (j < 1 || static_cast<size_t>(j) > BOUNDARY_ROWS.rows.size()) return {};
    return BOUNDARY_ROWS.rows[static_cast<size_t>(j - 1)];
}

void resetBoundaryRows() {
    BOUNDARY_ROWS = BoundaryRows{};
}

VELDRA_SUBSYSTEM(boundary_rows, resetBoundaryRows)
