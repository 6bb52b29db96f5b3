#include "engine/modelbuild/build_services.h"
#include "engine/output/output_hooks.h"
#include "pident.h"
#include "statistics.h"

namespace PARAMETER_IDENTIFICATION {

void install() {
    BUILD_SERVICES.pidset = &PIDSET;
    OUTPUT_SERVICES.statistics = &STATISTICS::PRINT_STATS;
}

}  // namespace PARAMETER_IDENTIFICATION
