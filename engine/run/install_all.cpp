#include "install_all.h"

#include "coupling_install.h"
#include "output_install.h"
#include "transport.h"
#include "recharge_install.h"

void installAll() {
    RESULT_OUTPUT::install();
    COUPLINGS::install();
    TRANSPORT::install();
    RECHARGE::install();
}
