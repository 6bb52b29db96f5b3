/*
 * Holds the shared coordinate list; its registered reset replaces it by an empty one.
 */
#include "boundary_coordinates.h"

#include "foundation/base/subsystem.h"

BoundaryCoordinateList BOUNDARY_COORDINATES;

void resetBoundaryCoordinates() {
    BOUNDARY_COORDINATES = BoundaryCoordinateList{};
}

VELDRA_SUBSYSTEM(boundary_coordinates, resetBoundaryCoordinates)
