#include "install_all.h"

#include "engine/modelbuild/boundary_control.h"
#include "engine/contours/contours_install.h"
#include "engine/coupling/coupling_install.h"
#include "engine/flow/flow_services.h"
#include "engine/graphics/graphics_install.h"
#include "engine/output/output_install.h"
#include "engine/identification/pident.h"
#include "engine/recharge/recharge_install.h"
#include "engine/transport/transport.h"

void installAll() {
    RESULT_OUTPUT::install();
    CONTOURS::install();
    LINE_GRAPHICS::install();
    COUPLINGS::install();
    PARAMETER_IDENTIFICATION::install();
    TRANSPORT::install();
    RECHARGE::install();
    // The model build lies below the flow step and cannot fill the flow
    // step's hook itself: its time-limited activity table goes in here.
    FLOW_SERVICES.timeLimitedActive = &timeLimitedActive;
}
