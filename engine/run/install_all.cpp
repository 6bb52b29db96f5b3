#include "install_all.h"

#include "coupling_install.h"
#include "output_install.h"

void installAll() {
    RESULT_OUTPUT::install();
    COUPLINGS::install();
}
