// The hooks of the result output: the build and the flow step lie below the
// output layer and reach its routines through their service tables, which
// install() fills. The program calls it at start-up (engine/run,
// installAll).
#pragma once

namespace RESULT_OUTPUT {

// Fills the hooks of the routines of this layer:
//   BUILD_SERVICES.output            OUTPUT (the initial state at the end
//                                    of the build)
//   FLOW_SERVICES.topologyExtremes   updateExtremeGeometry (OUTTOPO_HEXTR
//                                    after every flow step)
void install();

}  // namespace RESULT_OUTPUT
