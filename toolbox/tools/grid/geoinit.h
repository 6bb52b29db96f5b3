// The initial parameter tables of a new grid: a rectangular aquifer with a
// regular grid, one record per grid node and layer, uniform start values.
//
// The table is named folder (geodbs) + the table prefix + "pa00.dbf" (the
// current layout, two-digit magnifier codes) or "par0.dbf" (the older
// layout, one-character codes). Its records come row by row (jz = 1 ..
// n + 1), within a row column by column (is = 1 .. m + 1), the layers of a
// node next to each other (mg = 1 .. l); the nodes of the last column and
// of the last row carry only their coordinates and indices (edge records).
// Node coordinates are x(1) = xmin, x(j + 1) = x(j) + (xmax - xmin) / m,
// and so for y; layer bottoms z(l) = 0, z(k) = z(k + 1) + T.
//
// Every value is checked against its field before the table is begun: a
// value that does not fit (a coordinate of eight digits before the point in
// X or Y, 11.3; an elevation above 9999.99 in ZU, 7.2) is refused with
// TALVERON 230 naming the field, and nothing is written. The table is
// written beside its place and put there complete (the dBase layer's
// replacement): a failure leaves an earlier table as it was.
#pragma once

#include <cstdint>

namespace GRID {

// Asks the aquifer's dimensions (GETABMAQ); sets m, n, l and the layout
// kind of the grid description from them and writes the table of the
// layout. A cancelled dialog writes nothing (status 0, m = 0). status is
// the writer's (positive after its message, "geoinit" on the traceback), so
// that a caller does not go on with a table that is not there.
void GEOINIT(int32_t& status);

// The writers of the two layouts over m, n and l of the grid description;
// T the thickness of every layer, h0 the initial head. Show the table's
// path followed by " saved" when it is written.
void WRITE_PANEW(double xmin, double xmax, double ymin, double ymax, float thickness, float h0, int32_t& status);
void WRITE_PAOLD(double xmin, double xmax, double ymin, double ymax, float thickness, float h0, int32_t& status);

}  // namespace GRID
