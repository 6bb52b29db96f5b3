/*
 * Holds the global list of lake records; a reset empties it.
 */
#include "lakes.h"

#include "foundation/base/subsystem.h"

std::vector<LakeRecord> LAKES;

void resetLakes() {
    LAKES.clear();
}

VELDRA_SUBSYSTEM(lakes, resetLakes)
