/*
 * Holds the chosen projection entry; the registered reset returns it to none.
 */
#include "projection.h"

#include "foundation/base/subsystem.h"

int32_t PROJECTION_CODE = 0;

void resetProjection() {
    PROJECTION_CODE = 0;
}

VELDRA_SUBSYSTEM(projection, resetProjection)
