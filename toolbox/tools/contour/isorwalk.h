// The particles of a random-walk run on a contour map (the hook isorwalk):
// the particles of the saved cloud ("walpoint": per particle the position
// code, the packed place of its layer and refinement, PLACECODE::pack;
// x and y) that lie in the map's layers, as
// groups of point symbols in the particle layer "iso.wlk" of the temporary
// folder under the layer "random-walk".
#pragma once

#include <cstdint>
#include <span>

#include "isogrid.h"

namespace GEOISOL {

// The arguments of ISORWALK.
struct IsorwalkArguments {
    // The layer selection of the map; none selects nothing.
    const LayerTable* layerSelection = nullptr;
    // walpoint: nv values per particle, np particles.
    std::span<const double> walpoint;
    int32_t nv = 0, np = 0;
    // The most points of one group element (at most 5000).
    int32_t groupSize = 5000;
    int32_t colour = 0;
};

// A particle counts when its position code is below 10000 and names a
// cell (PLACECODE::particlePlace) whose layer of its refinement is shown;
// a code of 0 has no layer and is left out. Coordinates are scaled by 100 for a map
// in centimetres. Status 0, else positive after the writer's message with
// "isorwalk" on the traceback.
void ISORWALK(const IsorwalkArguments& arguments, int32_t& status);

}  // namespace GEOISOL
