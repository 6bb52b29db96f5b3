#include "install_all.h"

#include "contours_install.h"
#include "coupling_install.h"
#include "output_install.h"

void installAll() {
    RESULT_OUTPUT::install();
    CONTOURS::install();
    COUPLINGS::install();
}
