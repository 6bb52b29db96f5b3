/*
 * Plain pointer assignments connect two output routines to the build and flow service tables.
 */
#include "output_install.h"

#include "engine/modelbuild/build_services.h"
#include "engine/flow/flow_services.h"
#include "output.h"
#include "output_topology.h"

namespace RESULT_OUTPUT {

// Calling it again only stores the same two addresses.
void install() {
    BUILD_SERVICES.output = &OUTPUT;
    FLOW_SERVICES.topologyExtremes = &updateExtremeGeometry;
}

}  // namespace RESULT_OUTPUT
