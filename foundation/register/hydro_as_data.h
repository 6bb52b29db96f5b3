// Data of the coupling with the surface-water model Hydro_AS-2D that the
// build and run phases read: the switch and settings that the command line
// sets up, the mesh nodes of the Hydro_AS model with their water levels and
// discharges, the coupled elements (the boundary nodes of object type 13
// that exchange water with it, each with the mesh nodes that lie in its
// finite volume) and the header lines kept from the last "wspl.dat". The
// coupling's routines are declared in hydro_as.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace HYDRO_AS {

// Set when the coupling was prepared successfully.
extern bool COUPLING;

// Coordinate systems of "-coord": none, Gauss-Krueger zones 3 to 5 on the
// Bessel ellipsoid, UTM zones 32 and 33 on GRS80.
enum class CoordinateSystem { None, Gk3, Gk4, Gk5, Utm32, Utm33 };

// Settings of the prepared coupling.
struct Settings {
    std::string exchangeFolder;  // ends with the path separator once prepared
    std::string modelFolder;     // ends with the path separator once prepared
    float timeStep = 0.0f;       // exchange time span, seconds (above 0 once prepared)
    bool upwardSeepage = true;   // the opposite of "-noseep"
    bool keepDat = false;        // "-keepdat": every "feflow-in.dat" is kept as a copy
    std::string inputSystem;     // the two names of "-coord" as given (blank: none)
    std::string outputSystem;
    // The mesh coordinates are transformed from the input to the output
    // system; with a datum shift between the two (one Gauss-Krueger, one
    // UTM) in the direction of forwardShift (true: Gauss-Krueger to UTM).
    bool transformation = false;
    CoordinateSystem input = CoordinateSystem::None;
    CoordinateSystem output = CoordinateSystem::None;
    bool datumShift = false;
    bool forwardShift = false;
    std::string gridShiftFile;  // the NTv2 grid "beta2007.gsb" of the installation
};
extern Settings SETTINGS;

// Water-level markers of a mesh node.
inline constexpr double kDryNode = -1e38;      // no water level, no discharge
inline constexpr double kSeepageNode = -1e34;  // no water level, but it receives discharge

// Mesh nodes of the Hydro_AS model (node k at k - 1), in the order of the
// values of "wspl.dat" and "feflow-in.dat": coordinates in the model's
// system, elevation, volume (the node's weight), water level (or a marker)
// and the discharge handed to Hydro_AS (m3/d).
struct Mesh {
    std::vector<double> x, y, z, volume, waterLevel, discharge;
};
extern Mesh MESH;

// The coupled elements: the coupled element number of every boundary node
// (node n at n - 1; j for the j-th coupled node, 0 for the others), and per
// coupled element (element j at j - 1) the Hydro_AS mesh nodes in its
// finite volume and the sum of the node volumes that took part in its last
// effective water level.
struct CoupledElements {
    std::vector<int32_t> elementOfNode;
    int32_t count = 0;
    std::vector<std::vector<int32_t>> meshNodes;
    std::vector<float> wetVolume;
};
extern CoupledElements ELEMENTS;

// What the turns keep from one "wspl.dat" to the next.
struct Exchange {
    std::string countLine;  // the "NC" line (15 characters at most)
    std::string nameLine;   // the "NAME" line with "wspl" replaced by "feflow_in"
    std::string timeUnit;   // the text after "TIMEUNIT" (10 characters at most)
    int32_t timeStamp = -2147483647;
    int32_t previousTimeStamp = 0;
    bool answered = false;  // a turn's levels have been read
};
extern Exchange EXCHANGE;

// Back to the start state (tests).
void reset();

}  // namespace HYDRO_AS
