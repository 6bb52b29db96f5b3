#include "install_all.h"

#include "contours_install.h"
#include "coupling_install.h"
#include "output_install.h"
#include "transport.h"
#include "recharge_install.h"

void installAll() {
    RESULT_OUTPUT::install();
    CONTOURS::install();
    COUPLINGS::install();
    TRANSPORT::install();
    RECHARGE::install();
}
