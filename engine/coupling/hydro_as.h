// Coupling with the surface-water model Hydro_AS-2D: the set-up from the
// command line. Its switch and settings, which the build and run phases
// read, are in hydro_as_data.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hydro_as_data.h"

namespace HYDRO_AS {

// Prepares the coupling; status 1 after a message for a missing folder or a
// missing transformation grid file.
void INITHYDROCOUPLING(std::string_view exchangeFolder, std::string_view modelFolder, float timeStep,
                       bool noSeepage, bool keepDat, std::string_view inputSystem,
                       std::string_view outputSystem, int32_t& status);
// Reads the mesh nodes of the Hydro_AS model at start.
void READHYDRONODES(int32_t& status);
// Whether the coupling was prepared (the flow step's hook asks it).
bool coupled();

// The turns of the Hydro_AS-2D exchange that the callback runs: whether
// Hydro_AS has finished its step ("hydro_as.finished"), the reading of its
// water levels, the writing of the discharges and the hand-back. status 1
// after a message while the exchange files are not built in this version.
bool WAITFORHYDRO_AS();
void READWSPL(int32_t& status);
void WRITEQ4HYDRO(int32_t& status);
void CONTINUEHYDRO_AS(int32_t& status);

}  // namespace HYDRO_AS
