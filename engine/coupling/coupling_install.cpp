#include "coupling_install.h"

#include "flow_services.h"
#include "hydro_as.h"

namespace COUPLINGS {

void install() {
    FLOW_SERVICES.hydroAsCoupling = &HYDRO_AS::coupled;
}

}  // namespace COUPLINGS
