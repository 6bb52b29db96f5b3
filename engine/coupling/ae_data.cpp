/*
 * Defines the coupling's run-wide records and registers their common reset.
 */
#include "ae_data.h"

#include "foundation/base/subsystem.h"

AeData AE_DATA;
AeArea AE_AREA;

void resetAeData() {
    AE_DATA = AeData{};
    AE_AREA = AeArea{};
}

VELDRA_SUBSYSTEM(ae_data, resetAeData)
