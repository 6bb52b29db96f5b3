// The elementary areas of the coupled hydrological model ArcEGMO ("#efl"):
// the list of model cells, each with the id of the elementary area that
// holds it. Its reader (the "#efl" input) fills it; when it is present, the
// model build assigns every finite volume to its area and the flow step
// averages the heads per area (the couplings).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct ElementaryAreas {
    // The list was read in this run; its presence switches the head
    // averaging per area on.
    bool present = false;
    // One entry per data row of the table, in table order: magnifier (0 the
    // global grid), column, row, elementary-area id (1 .. number of entries).
    std::vector<std::array<int32_t, 4>> entries;
};
extern ElementaryAreas ELEMENTARY_AREAS;

// Returns the list to its start state (registered with the subsystem
// registry).
void resetElementaryAreas();
