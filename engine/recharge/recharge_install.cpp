/*
 * Puts the addresses of VERMGWR and RAVSICK and the sub-layer count into the service tables; their
 * callers need install() run first.
 */
#include "recharge_install.h"

#include "engine/modelbuild/build_services.h"
#include "engine/flow/flow_services.h"
#include "sickv.h"
#include "vermgwr.h"

namespace RECHARGE {

void install() {
    BUILD_SERVICES.vermgwr = &VERMGWR;
    FLOW_SERVICES.ravsick = &RAVSICK;
    FLOW_SERVICES.seepageSlices = kSeepageSublayers;
}

}  // namespace RECHARGE
