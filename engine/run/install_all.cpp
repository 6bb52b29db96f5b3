#include "install_all.h"

#include "contours_install.h"
#include "coupling_install.h"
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
}
