/*
 * Defines the shared discretisation record; a reset replaces it whole.
 */
#include "divier_data.h"

#include "foundation/base/subsystem.h"

DivierData DIVIERDATA;

void resetDivierData() {
    DIVIERDATA = DivierData{};
}

VELDRA_SUBSYSTEM(discretisation, resetDivierData)
