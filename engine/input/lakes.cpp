#include "lakes.h"

#include "subsystem.h"

std::vector<LakeRecord> LAKES;

void resetLakes() {
    LAKES.clear();
}

VELDRA_SUBSYSTEM(lakes, resetLakes)
