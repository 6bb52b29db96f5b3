/*
 * Holds both graph masks; one reset empties them and clears their allocated flags.
 */
#include "graph_masks.h"

#include "foundation/base/subsystem.h"

BoundaryGraphMask GMASKE;
ObservationGraphMask MMASKE;

void resetGraphMasks() {
    GMASKE = BoundaryGraphMask{};
    MMASKE = ObservationGraphMask{};
}

VELDRA_SUBSYSTEM(graph_masks, resetGraphMasks)
