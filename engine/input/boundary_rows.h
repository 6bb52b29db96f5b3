// The rows of the boundary table that define the boundaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Where each boundary of "georbn" is defined: the table (the boundary table
// or its extension) and the record of its row, boundary j at j - 1 (a well,
// water or reach by its head row; an inflow of the ArcEGMO coupling by no
// row, record 0). Filled by the boundary nodes reader, for the refusals of
// the later readers that name a boundary's row.
struct BoundaryRow {
    std::string table;
    int32_t record = 0;
    // The earlier boundary of the same name and cell, 0 when none: the
    // later row's master data replace its, and no table can give this one
    // values of its own.
    int32_t sameAs = 0;
};
struct BoundaryRows {
    std::vector<BoundaryRow> rows;
    std::string table;  // the boundary table's file name
};
extern BoundaryRows BOUNDARY_ROWS;

// The row of boundary j (1-based), an empty one when none is known.
BoundaryRow boundaryRow(int32_t j);

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetBoundaryRows();
