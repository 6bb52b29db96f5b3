// The hooks of the couplings to outside models: the flow step lies below
// this layer and asks through its service table whether a Hydro_AS
// coupling runs. The program calls install() at start-up (engine/run,
// installAll).
#pragma once

namespace COUPLINGS {

// Fills the hooks of the routines of this layer:
//   FLOW_SERVICES.hydroAsCoupling   HYDRO_AS::coupled
// Still empty, until their routines are built: FLOW_SERVICES.calcEffectVals
// (the wetted area of a Hydro_AS element) and FLOW_SERVICES.grimexk (the
// channel exchange with GRIMEX).
void install();

}  // namespace COUPLINGS
