// The hooks of the couplings to outside models: the flow step lies below
// this layer and calls the couplings through its service table, the model
// build through its own. The program calls install() at start-up (engine/run,
// installAll).
#pragma once

namespace COUPLINGS {

// Fills the hooks of the routines of this layer:
//   FLOW_SERVICES.hydroAsCoupling        HYDRO_AS::coupled
//   FLOW_SERVICES.calcEffectVals         HYDRO_AS::CALCEFFECTVALS
//   FLOW_SERVICES.assignQ2HydroNodes     HYDRO_AS::ASSIGNQ2HYDRONODES
//   FLOW_SERVICES.grimexk                GRIMEXK (the channel exchange with GRIMEX)
//   FLOW_SERVICES.wasimZones, Heads      WASIM::WASZGRDR, WASHGRDW
//   FLOW_SERVICES.wasimDischarges        WASIM::WASITABR
//   FLOW_SERVICES.wasimRecharge          WASIM::WASGGRDR
//   FLOW_SERVICES.siwaproHeads, Recharge SIWAPRO::SIWAHWT, SIWAGWNRD
//   FLOW_SERVICES.arcegmoInput, Output   EGMOINP, EGMOOUT
//   FLOW_SERVICES.elementaryHeads        CALC_H_DATA
//   FLOW_SERVICES.writeElementaryHeads   WRITE_H_DATA
//   BUILD_SERVICES.egmotab               EGMOTAB
//   BUILD_SERVICES.elementaryAreas       CREATE_EFL_NZ and the first CALC_H_DATA
void install();

}  // namespace COUPLINGS
