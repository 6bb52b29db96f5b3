#include "graph_masks.h"

#include "subsystem.h"

BoundaryGraphMask GMASKE;
ObservationGraphMask MMASKE;

void resetGraphMasks() {
    GMASKE = BoundaryGraphMask{};
    MMASKE = ObservationGraphMask{};
}

VELDRA_SUBSYSTEM(graph_masks, resetGraphMasks)
