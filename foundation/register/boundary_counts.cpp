/*
 * Defines the two records of boundary counts and registers the reset that zeroes both.
 */
#include "boundary_counts.h"

#include "foundation/base/subsystem.h"

BoundaryCounts BOUNDARY_COUNTS;
BoundaryNodeCounts BOUNDARY_NODES;

void resetBoundaryCounts() {
    BOUNDARY_COUNTS = BoundaryCounts{};
    BOUNDARY_NODES = BoundaryNodeCounts{};
}

VELDRA_SUBSYSTEM(boundary_counts, resetBoundaryCounts)
