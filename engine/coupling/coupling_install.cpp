/*
 * Stores the addresses of the coupling routines in two service tables; no coupling runs here, and
 * a repeated call just writes the same pointers again.
 */
#include "coupling_install.h"

#include "engine/modelbuild/build_services.h"
#include "efl_heads.h"
#include "egmo_setup.h"
#include "egmotab.h"
#include "engine/flow/flow_services.h"
#include "grimexk.h"
#include "hydro_as.h"
#include "siwapro.h"
#include "wasim.h"

namespace COUPLINGS {

void install() {
    FLOW_SERVICES.hydroAsCoupling = &HYDRO_AS::coupled;
    FLOW_SERVICES.calcEffectVals = &HYDRO_AS::CALCEFFECTVALS;
    FLOW_SERVICES.assignQ2HydroNodes = &HYDRO_AS::ASSIGNQ2HYDRONODES;
    FLOW_SERVICES.grimexk = &GRIMEXK;
    FLOW_SERVICES.wasimZones = &WASIM::WASZGRDR;
    FLOW_SERVICES.wasimHeads = &WASIM::WASHGRDW;
    FLOW_SERVICES.wasimDischarges = &WASIM::WASITABR;
    FLOW_SERVICES.wasimRecharge = &WASIM::WASGGRDR;
    FLOW_SERVICES.siwaproHeads = &SIWAPRO::SIWAHWT;
    FLOW_SERVICES.siwaproRecharge = &SIWAPRO::SIWAGWNRD;
    FLOW_SERVICES.arcegmoInput = &EGMOINP;
    FLOW_SERVICES.arcegmoOutput = &EGMOOUT;
    // Has no effect until the elementaryAreas hook below has sized EFL_HEADS: with eflNz empty,
    // CALC_H_DATA loops over zero volumes. Each later call adds one sample per area, until
    // writeElementaryHeads clears the means.
    FLOW_SERVICES.elementaryHeads = &CALC_H_DATA;
    FLOW_SERVICES.writeElementaryHeads = &WRITE_H_DATA;
    BUILD_SERVICES.egmotab = &EGMOTAB;
    BUILD_SERVICES.elementaryAreas = &ELEMENTARYAREASBUILD;
}

}  // namespace COUPLINGS
