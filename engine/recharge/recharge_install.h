// The hooks of the recharge subsystem: the model build and the flow step lie
// below this layer and reach the soil-water-balance recharge model and the
// seepage through the unsaturated zone through their service tables. The
// program calls install() at start-up (engine/run, installAll).
#pragma once

namespace RECHARGE {

// Fills the hooks of the routines of this layer:
//   BUILD_SERVICES.vermgwr       VERMGWR (the build's initial recharge and
//                                the flow step's recharge per sub-step)
//   FLOW_SERVICES.ravsick        RAVSICK (seepage below river sections)
//   FLOW_SERVICES.seepageSlices  the five sub-layers of "sovwsag"
void install();

}  // namespace RECHARGE
