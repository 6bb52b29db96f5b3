#include "build_services.h"
#include "pident.h"

namespace PARAMETER_IDENTIFICATION {

void install() {
    BUILD_SERVICES.pidset = &PIDSET;
}

}  // namespace PARAMETER_IDENTIFICATION
