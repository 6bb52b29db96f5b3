#include "pavier_data.h"

#include "foundation/base/subsystem.h"

PavierData PAVIERDATA;

void resetPavierData() {
    PAVIERDATA = PavierData{};
}

VELDRA_SUBSYSTEM(element_parameters, resetPavierData)
