#include "install_all.h"

#include "boundary_control.h"
#include "contours_install.h"
#include "coupling_install.h"
#include "flow_services.h"
#include "graphics_install.h"
#include "output_install.h"
#include "pident.h"
#include "recharge_install.h"
#include "transport.h"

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
