// Data of the coupling with the surface-water model Hydro_AS-2D that the
// build and run phases read: the switch and settings that the command line
// sets up, the mesh nodes of the Hydro_AS model, and the coupled elements,
// the boundary nodes of object type 13 that exchange water with it, each
// with the mesh nodes that lie in its finite volume. The coupling's
// routines are declared in hydro_as.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HYDRO_AS {

// Set when the coupling was prepared successfully.
extern bool COUPLING;
// Settings of the prepared coupling.
struct Settings {
    std::string exchangeFolder;
    std::string modelFolder;
    float timeStep = 0.0f;      // exchange time span, seconds (above 0 once prepared)
    bool upwardSeepage = true;  // the opposite of "-noseep"
    bool keepDat = false;
    std::string inputSystem;  // blank: no coordinate transformation
    std::string outputSystem;
};
extern Settings SETTINGS;

// Mesh nodes of the Hydro_AS model (node k at k - 1).
struct Mesh {
    std::vector<double> x, y;
};
extern Mesh MESH;

// The coupled elements: the coupled element number of every boundary node
// (node n at n - 1; j for the j-th coupled node, 0 for the others), and per
// coupled element (element j at j - 1) the Hydro_AS mesh nodes in its
// finite volume and one further integer that the exchange fills.
struct CoupledElements {
    std::vector<int32_t> elementOfNode;
    int32_t count = 0;
    std::vector<std::vector<int32_t>> meshNodes;
    std::vector<int32_t> further;
};
extern CoupledElements ELEMENTS;

// Back to the start state (tests).
void reset();

}  // namespace HYDRO_AS
