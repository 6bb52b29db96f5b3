/*
 * Owns the global waters list and the reset that empties it.
 */
#include "waters_list.h"

#include "foundation/base/subsystem.h"

std::vector<WatersRecord> WATERS;

void resetWatersList() {
    WATERS.clear();
}

VELDRA_SUBSYSTEM(waters_list, resetWatersList)
