// The module data of the contour lines, their hooks and the small helpers
// of their shared types.
#include "contour_state.h"

#include "contour_data.h"
#include "contour_services.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/subsystem.h"

// Holds the run-wide contour state and the hook table, and reads a cell's level and layer for the
// selection flags.
ContourState CONTOUR_STATE;
ContourServices CONTOUR_SERVICES;

void resetContourState() {
    // Sets optionsPending again and empties the list cache; CONTOUR_SERVICES keeps its hooks.
    CONTOUR_STATE = ContourState{};
}

VELDRA_SUBSYSTEM(contours, resetContourState)

void cellLevelAndLayer(const CellRecord& cell, int32_t& level, int32_t& layer) {
    if (cell.refinement >= 0) {
        level = cell.refinement;
        // The sign is dropped: layer -3 gives 3.
        layer = cell.layer < 0 ? -cell.layer : cell.layer;
        return;
    }
    // With a negative refinement, column holds the packed key; the unpacked column and row are
    // discarded.
    int32_t key = cell.column, column = 0, row = 0;
    INDEXPK(2, key, level, column, row, layer);
}

bool LayerSelection::selected(int32_t level, int32_t layer) const {
    return CONTOURGRID::layerFlag(flags, level, layer);
}

void LayerSelection::set(int32_t level, int32_t layer) {
    CONTOURGRID::setLayerFlag(flags, level, layer, true);
}
