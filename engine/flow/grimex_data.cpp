/*
 * Holds the shared exchange record; a reset replaces it whole, re-arming firstChannelCall.
 */
#include "grimex_data.h"

#include "foundation/base/subsystem.h"

GrimexData GRIMEX_DATA;

void resetGrimexData() {
    GRIMEX_DATA = GrimexData{};
}

VELDRA_SUBSYSTEM(grimex_data, resetGrimexData)
