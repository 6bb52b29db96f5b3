// The coordinates and long names of the single conditions and wells.
#pragma once

#include <string>
#include <vector>

#include "foundation/register/no_value.h"

// Coordinates and long names of the single conditions and wells (ns + nw
// records), kept when the boundary table has the fields x, y and name_ext:
// x, y and name of a row that gives a place (x or y not 0), and the row's
// long name whether it gives a place or not (a well's name in the
// results).
struct BoundaryCoordinate {
    float x = kNoValue, y = kNoValue;
    std::string name = std::string(16, ' ');
    std::string longName = std::string(16, ' ');
};
struct BoundaryCoordinateList {
    bool allocated = false;
    std::vector<BoundaryCoordinate> records;  // record j - 1 for boundary j
};
extern BoundaryCoordinateList BOUNDARY_COORDINATES;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetBoundaryCoordinates();
