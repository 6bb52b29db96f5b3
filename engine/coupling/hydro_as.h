// Coupling with the surface-water model Hydro_AS-2D: the set-up from the
// command line and the switch that the build and run phases read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace HYDRO_AS {

// Set when the coupling was prepared successfully.
extern bool COUPLING;
// Settings of the prepared coupling.
struct Settings {
    std::string exchangeFolder;
    std::string modelFolder;
    float timeStep = 0.0f;      // seconds
    bool upwardSeepage = true;  // the opposite of "-noseep"
    bool keepDat = false;
    std::string inputSystem;  // blank: no coordinate transformation
    std::string outputSystem;
};
extern Settings SETTINGS;
// Back to the start state (tests).
void reset();

// Prepares the coupling; status 1 after a message for a missing folder or a
// missing transformation grid file.
void INITHYDROCOUPLING(std::string_view exchangeFolder, std::string_view modelFolder, float timeStep,
                       bool noSeepage, bool keepDat, std::string_view inputSystem,
                       std::string_view outputSystem, int32_t& status);
// Reads the mesh nodes of the Hydro_AS model at start.
void READHYDRONODES(int32_t& status);

}  // namespace HYDRO_AS
