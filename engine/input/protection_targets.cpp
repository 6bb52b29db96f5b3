#include "protection_targets.h"

#include "subsystem.h"

std::vector<ProtectionTarget> PROTECTION_TARGETS;

void resetProtectionTargets() {
    PROTECTION_TARGETS.clear();
}

VELDRA_SUBSYSTEM(protection_targets, resetProtectionTargets)
